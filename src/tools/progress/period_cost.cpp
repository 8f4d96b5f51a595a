#include "tools/progress/period_cost.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <new>

#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/out_of_memory.h"
#include "project/project_copy.h"
#include "project/project_open.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "tools/progress/progress_file.h"
#include "tools/progress/progress_quantities.h"

namespace gj::tools {

QString periodprojectfor(const QString& programfolder, const QString& period) {
    const QString name = period.trimmed() + QStringLiteral(".vxqd");
    if (!common::plainfilename(name) || name.startsWith(QLatin1Char('.'))) return {};
    return QDir(programfolder).filePath(QStringLiteral("我的工程文件/") + name);
}

namespace {

// Whether a row of kind `lb` takes the period's quantity: bills and item
// rows do. A heading (工程, 单项, 分部, 分项, 子项, 内容 …) only groups what
// stands under it; its per-unit amounts are its children's sums divided by
// its own quantity and multiplied by it again above, so it keeps the
// quantity the project gives it. A heading left at 0 in the period would
// drop its labour, materials and machines from the unit's totals, and every
// fee worked out of them; a share typed on a 分部 is no quantity of its own.
bool takesperiodquantity(const QString& lb) { return lb == QStringLiteral("清单") || calc::isitemkind(lb); }

// The copy's bills and items take the period's quantities (none counts as
// 0), as a quantity typed into the row: its 计算式 no longer works out the
// project's quantity, and its one quantity line is the period's, in the
// base unit of the lines (none at 0). Every row is marked for repricing.
void writequantities(db::Database& progress, const QString& column, db::Database& copy) {
    db::Transaction tx(copy);
    const bool lines = copy.hasTable(QStringLiteral("gcl"));
    const QString update = copy.hasColumn(QStringLiteral("tjb"), QStringLiteral("jsgs"))
                               ? QStringLiteral("UPDATE tjb SET gcl = ?, jsgs = NULL WHERE id = ?")
                               : QStringLiteral("UPDATE tjb SET gcl = ? WHERE id = ?");
    db::Recordset rs = progress.query(QStringLiteral("SELECT id, ifnull(%1, 0) AS q FROM tjb").arg(column));
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant id = rs.field(QStringLiteral("id"));
        db::Recordset row = copy.query(QStringLiteral("SELECT lb, dw FROM tjb WHERE id = ?"), {id});
        if (row.eof() || !takesperiodquantity(row.text(QStringLiteral("lb")))) continue;
        const double q = rs.number(QStringLiteral("q"));
        copy.execute(update, {q, id});
        if (!lines) continue;
        copy.execute(QStringLiteral("DELETE FROM gcl WHERE id = ?"), {id});
        QString unit = row.text(QStringLiteral("dw"));
        const double base = q * common::unitfactor(unit);
        if (base != 0)
            copy.execute(QStringLiteral("INSERT INTO gcl (id, \"row\", gs, gcl) VALUES (?, 1, ?, ?)"),
                         {id, num::plainText(base), base});
    }
    copy.execute(QStringLiteral("UPDATE tjb SET zjid = 0"));
    tx.commit();
}

}  // namespace

PeriodProject buildperiodproject(db::Database& progress, const QString& projectpath, const QString& period,
                                 const QString& target, const QString& programfolder, const QString& regioncode) {
    PeriodProject r;
    if (!common::fileexists(projectpath)) {
        r.message = kProgressProjectMissing;
        return r;
    }
    const std::optional<QString> column = periodcolumn(progress, period);
    if (!column) {
        r.message = QStringLiteral("进度文件中没有工期[%1]的工程量。").arg(period);
        return r;
    }
    // The copy is made and recalculated beside the target, which it replaces
    // only when it is complete.
    QTemporaryDir work(QFileInfo(target).absolutePath() + QStringLiteral("/~$jd-XXXXXX"));
    if (!work.isValid()) {
        r.message = QStringLiteral("不能建立临时文件夹：") + QFileInfo(target).absolutePath();
        return r;
    }
    const QString temp = work.filePath(QStringLiteral("period.vxqd"));
    try {
        project::copyprojectfile(projectpath, temp);
        {
            db::Database copy;
            copy.open(temp, db::OpenMode::ReadWrite);
            writequantities(progress, *column, copy);
        }
        project::ProjectSession session(project::WindowSlots::kSlotCount);
        project::OpenContext ctx;
        ctx.programfolder = programfolder;
        ctx.regioncode = regioncode;
        ctx.userfile = projectpath;
        const project::OpenResult opened = project::openfile(session, temp, ctx);
        if (!opened.ok() || !session.projectdb) {
            r.message = opened.message.isEmpty() ? project::kBadProjectFormat : opened.message;
            return r;
        }
        project::recalcproject(session);
        r.total = projecttotals(*session.projectdb).total;
        session.closedatabases();
        if (target != temp) project::copyprojectfile(temp, target);
    } catch (const project::CopyError& e) {
        r.message = e.textwith(QStringLiteral("不能写入工程文件："));
        return r;
    } catch (const db::DbError& e) {
        r.message = e.message();
        return r;
    } catch (const std::bad_alloc&) {
        // The opening of the copy refuses a project it has no memory for.
        r.message = ui::kOutOfMemory;
        return r;
    }
    r.ok = true;
    return r;
}

PeriodProject periodcost(db::Database& progress, const QString& projectpath, const QString& period,
                         const QString& programfolder, const QString& regioncode) {
    QTemporaryDir work;
    if (!work.isValid()) {
        PeriodProject r;
        r.message = QStringLiteral("不能建立临时文件夹。");
        return r;
    }
    PeriodProject r = buildperiodproject(progress, projectpath, period, work.filePath(QStringLiteral("cost.vxqd")),
                                         programfolder, regioncode);
    if (!r.ok) return r;
    const QString total = num::format(r.total, QStringLiteral("0.00"));
    setperiodfield(progress, period, QStringLiteral("gq"), total);
    const QString jd = periodfield(progress, period, QStringLiteral("jd")).value_or(QString());
    const QString fk = periodfield(progress, period, QStringLiteral("fk")).value_or(QString());
    if (const auto bf = completiontext(total, jd)) setperiodfield(progress, period, QStringLiteral("bf"), *bf);
    if (const auto sk = receivabletext(total, fk)) setperiodfield(progress, period, QStringLiteral("sk"), *sk);
    return r;
}

}  // namespace gj::tools
