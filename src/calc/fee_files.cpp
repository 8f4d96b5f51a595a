#include "calc/fee_files.h"

#include <QColor>
#include <QSet>
#include <cmath>

#include "calc/fee_display.h"
#include "calc/fee_table_rows.h"
#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/detail_grids.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

const QString kFylist = QStringLiteral("fylist");
const QString kNotFound = QStringLiteral("没有找到子目取费文件");
const QString kNothingToTake = QStringLiteral("对不起！引用的文件没有相关内容！");
const QString kSeparateQuestion = QStringLiteral("是否把当前子目设置为单独取费!");
const QString kOwnProgram = QStringLiteral("子目费用文件");

// The columns of the fee-program grid after the row number.
const QStringList& programcaptions() {
    static const QStringList c = {QStringLiteral("代号"),   QStringLiteral("费用名称"), QStringLiteral("计算公式"),
                                  QStringLiteral("说明"),   QStringLiteral("费率1"),    QStringLiteral("费率2"),
                                  QStringLiteral("费率3"),  QStringLiteral("费率4"),    QStringLiteral("金额"),
                                  QStringLiteral("费用代码"), QStringLiteral("顺序"),    QStringLiteral("费率说明"),
                                  QStringLiteral("row"),    QStringLiteral("LayerID"),  QStringLiteral("stid")};
    return c;
}

bool ready(const ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

// A list item's id as a whole number; none for an empty or other text.
std::optional<int> wholeid(const QString& id) {
    bool ok = false;
    const double v = id.trimmed().toDouble(&ok);
    if (!ok || v != std::floor(v) || std::abs(v) > 1e9) return std::nullopt;
    return int(v);
}

// The fee columns f1 … f40 of one item for the program grid's amounts.
void showitemfees(ProjectSession& s, grid::GridData& g) {
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    if (!sheet) return;
    const auto id = sheet::gridrowid(*sheet, sheet->currentRow());
    if (!id) return;
    QStringList columns;
    for (int n = 1; n <= 40; ++n) columns << QStringLiteral("f%1").arg(n);
    try {
        db::Recordset rs = s.projectdb->query(
            QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(columns.join(QStringLiteral(", "))), {*id});
        if (rs.eof()) return;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            // The n-th program row shows the item's f<n>; only 1 … 40 exist.
            bool ok = false;
            const int n = g.text(r, 0).trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 40) continue;
            g.setText(r, 9, sheet::detail::celltext(rs.field(n - 1)));
        }
    } catch (const db::DbError&) {
        // An item sheet without fee columns shows the stored amounts.
    }
}

QString storedname(db::Database& d, qint64 unit, const QString& where, const QVariant& id) {
    try {
        return d.scalar(QStringLiteral("SELECT mc FROM fylist WHERE id = ? AND glid = ? AND %1").arg(where),
                        {id, unit})
            .toString();
    } catch (const db::DbError&) {
        return {};
    }
}

// Renames an fylist row of one kind; the name the list shows afterwards.
QString rename(ProjectSession& s, const QString& id, const QString& name, const QString& kind,
               const QString& fallback) {
    if (!ready(s) || !s.projectdb->hasTable(kFylist)) return fallback;
    db::Database& d = *s.projectdb;
    const auto n = wholeid(id);
    if (!n) return fallback;
    const QString stored = storedname(d, *s.curunit, kind, *n);
    const QString shown = stored.isEmpty() ? fallback : stored;
    // A cancelled edit (no text) keeps the name.
    if (name.trimmed().isEmpty()) return shown;
    try {
        if (d.execute(QStringLiteral("UPDATE fylist SET mc = ? WHERE id = ? AND glid = ? AND %1").arg(kind),
                      {name, *n, *s.curunit}) == 0)
            return shown;  // no such row: nothing is stored, the list shows what is
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("改名未能保存："));
        return shown;
    }
    return name;
}

// The rows of a summary file in a project file: hzb of the unit, file 0.
QList<QVariantMap> summaryrows(db::Database& src, qint64 unit) {
    QList<QVariantMap> rows;
    for (db::Recordset rs = src.query(
             QStringLiteral("SELECT * FROM hzb WHERE glid = ? AND syid = 0 ORDER BY LayerID, stid"), {unit});
         !rs.eof(); rs.moveNext()) {
        QVariantMap row;
        for (const QString& f : rs.fieldNames()) row.insert(f.toLower(), rs.field(f));
        rows << row;
    }
    return rows;
}

}  // namespace

FeeFileViews& feefileviews() {
    static FeeFileViews views;
    return views;
}

QString feefileid(double id) { return QString::number(id, 'g', 15); }

FeeFileLists feefilelists(db::Database& db, qint64 unit) {
    FeeFileLists out;
    out.summaries.append({QStringLiteral("默认取费"), QStringLiteral("0")});
    if (!db.hasTable(kFylist)) return out;
    try {
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT id, mc FROM fylist WHERE lb <> -1 AND glid = ? ORDER BY id"), {unit});
             !rs.eof(); rs.moveNext())
            out.programs.append({rs.text(QStringLiteral("mc")), feefileid(rs.number(QStringLiteral("id")))});
        if (!out.programs.isEmpty()) {
            out.sheetdropdown = QStringLiteral("0\t不取费|");
            for (const FeeFileItem& p : out.programs)
                out.sheetdropdown += p.id + QLatin1Char('\t') + p.name + QLatin1Char('|');
        }
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT id, mc FROM fylist WHERE lb = -1 AND glid = ? ORDER BY id"), {unit});
             !rs.eof(); rs.moveNext()) {
            const QString id = feefileid(rs.number(QStringLiteral("id")));
            if (id == QStringLiteral("0"))
                out.summaries.first().name = rs.text(QStringLiteral("mc"));
            else
                out.summaries.append({rs.text(QStringLiteral("mc")), id});
        }
    } catch (const db::DbError&) {
        // An unreadable list shows what could be read.
    }
    return out;
}

QString xszjb(ProjectSession& s, const QString& fy) {
    if (!ready(s)) return kNotFound;
    db::Database& d = *s.projectdb;
    const QString id = fy.trimmed() == QStringLiteral("0") ? QString::number(s.cursheet) : fy.trimmed();
    if (grid::GridData* g = s.window.mstj(6); g && d.hasTable(QStringLiteral("zjb"))) {
        // 2. - 3. The program's rows; rates are input cells; row hidden.
        g->setColCount(16);
        feegridcaptions(*g, programcaptions());
        // Widths that keep the amounts (金额) in view beside the program
        // list and its buttons on a laptop's screen: the rates and the note
        // take what their short texts need. A width the user gave a column
        // stays; the grid still widens a column for a figure wider than it.
        static constexpr int kProgramWidths[] = {900, 1500, 1800, 1200, 750, 750, 750, 750, 1400};
        for (int c = 1; c <= 9; ++c)
            if (g->colWidthTwips(c) < 0) g->setColWidthTwips(c, kProgramWidths[c - 1]);
        if (sheet::gridfromsql(d, *g,
                               QStringLiteral("SELECT mc1, mc, gs, note, fl1, fl2, fl3, fl4, je, dh, dh1, st, \"row\", "
                                              "LayerID, stid FROM zjb WHERE fy = ? AND glid = ? ORDER BY LayerID, stid"),
                               1, {id, *s.curunit})) {
            const int first = g->fixedRows(), last = g->rowCount() - 1;
            if (last >= first) g->setBackColor(grid::CellRange{first, 5, last, 8}, feeratecolour());
            g->setColHidden(13, true);
            // 5. The current item's fee columns in the amount column, as
            // money in the project's total format.
            g->setColFormat(9, s.totalfmt);
            g->setColAlignment(9, Qt::AlignRight | Qt::AlignVCenter);
            showitemfees(s, *g);
        }
    }
    // 4. The program's name.
    QString name = kNotFound;
    bool numeric = false;
    const double number = id.toDouble(&numeric);  // a text that is no number names no file
    if (numeric && d.hasTable(kFylist)) {
        try {
            db::Recordset rs =
                d.query(QStringLiteral("SELECT mc FROM fylist WHERE id = ? AND glid = ?"), {number, *s.curunit});
            if (!rs.eof()) name = rs.text(QStringLiteral("mc"));
        } catch (const db::DbError&) {
        }
    }
    if (const auto& shown = feefileviews().programshown) shown(s, name);
    return name;
}

FeeFileLists loadfylist(ProjectSession& s) {
    if (!ready(s)) return {};
    FeeFileLists lists = feefilelists(*s.projectdb, *s.curunit);
    if (!lists.programs.isEmpty()) {
        for (int n : {1, 10})
            if (grid::GridData* g = s.window.mstj(n); g && g->colCount() > 6) g->setColComboList(6, lists.sheetdropdown);
        xszjb(s, QString::number(s.curfeefile));
    }
    if (const auto& loaded = feefileviews().listsloaded) loaded(s, lists);
    return lists;
}

QString pickfeeprogram(ProjectSession& s, const QString& id) {
    s.curfeefile = wholeid(id).value_or(1);
    return xszjb(s, QString::number(s.curfeefile));
}

QString renamefeeprogram(ProjectSession& s, const QString& id, const QString& name) {
    if (const auto n = wholeid(id)) s.curfeefile = *n;
    return rename(s, id, name, QStringLiteral("lb <> -1"), QString());
}

void pickfeesummary(ProjectSession& s, const QString& id) {
    s.feesummaryfile = wholeid(id).value_or(0);
    xsjfb(s, s.feesummaryfile);
}

QString renamefeesummary(ProjectSession& s, const QString& id, const QString& name) {
    const QString fallback = wholeid(id).value_or(-1) == 0 ? QStringLiteral("默认取费") : QString();
    return rename(s, id, name, QStringLiteral("lb = -1"), fallback);
}

std::optional<int> newfeefileid(db::Database& d, qint64 unit) {
    QSet<int> taken;
    int largest = 0;
    if (d.hasTable(kFylist))
        for (db::Recordset rs = d.query(QStringLiteral("SELECT id FROM fylist WHERE glid = ?"), {unit}); !rs.eof();
             rs.moveNext()) {
            const double v = rs.number(QStringLiteral("id"));
            taken.insert(int(v));
            if (v < 26 && v != 10 && v != 19 && v > largest) largest = int(v);
        }
    // A program id in use by zjb rows without a list row is taken too (a
    // sheet's default program 1 or 10).
    if (d.hasTable(QStringLiteral("zjb")))
        for (db::Recordset rs =
                 d.query(QStringLiteral("SELECT DISTINCT fy FROM zjb WHERE glid = ?"), {unit});
             !rs.eof(); rs.moveNext())
            if (const auto n = wholeid(rs.text(QStringLiteral("fy")))) taken.insert(*n);
    int id = largest + 1;
    if (id == 10) id = 11;
    if (id == 19) id = 20;
    if (id < 26 && !taken.contains(id)) return id;
    // Ids of 26 and more belong to other fee files (sheet 30's, …).
    for (int n = 2; n <= 25; ++n)
        if (n != 10 && n != 19 && !taken.contains(n)) return n;
    return std::nullopt;
}

int separatefeefile(ProjectSession& s) {
    if (!ready(s)) return 0;
    db::Database& d = *s.projectdb;
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    grid::GridData* program = s.window.mstj(6);
    if (!sheet || !program || sheet->colCount() < 7) return 0;
    const qint64 unit = *s.curunit;
    // 1. A 子目 or 主材 row.
    const int current = sheet->currentRow();
    const QString kind = sheet->text(current, 3).trimmed();
    if (kind != QStringLiteral("子目") && kind != QStringLiteral("主材")) return 0;
    const auto itemid = sheet::gridrowid(*sheet, current);
    if (!itemid) return 0;
    // 2. Not already on a program of its own.
    const QString fy = d.scalar(QStringLiteral("SELECT fy FROM tjb WHERE id = ?"), {*itemid}).toString().trimmed();
    if (!fy.isEmpty()) {
        const auto n = wholeid(fy);
        if (n && storedname(d, unit, QStringLiteral("1 = 1"), *n).contains(QStringLiteral("子目费用"))) return 0;
    }
    // 3. - 4.
    if (ui::ask(kSeparateQuestion, ui::Style::Question) != ui::Answer::Yes) return 0;
    const std::optional<int> newid = newfeefileid(d, unit);
    if (!newid) {
        ui::tell(QStringLiteral("本单位工程的子目取费文件已满，不能再单独取费！"), ui::Style::Exclamation);
        return 0;
    }
    // 6. The program the rate was typed into: the one the panel shows,
    // which holds the typed rate by now. It is the row's own program as a
    // rule; when the panel shows another one (picked in the list), the
    // item gets that program with the rate typed, as the user saw it.
    const QString source = shownprogram(s);
    // 8. The selected rows, from top to bottom, that are items.
    const grid::CellRange sel = sheet->selection().normalized();
    QList<int> rows;
    for (int r = std::max(sel.row1, sheet->fixedRows()); r <= sel.row2 && r < sheet->rowCount(); ++r) rows << r;
    const int programrow = program->currentRow();
    const QString edited = program->text(programrow, 5);
    QList<int> moved;
    try {
        db::Transaction t(d);
        // 5.
        d.execute(QStringLiteral("INSERT INTO fylist (glid, mc, id, lb) VALUES (?, ?, ?, ?)"),
                  {unit, kOwnProgram, *newid, s.cursheet});
        // 6. Every field of the source rows but stid.
        QStringList fields;
        for (const db::ColumnInfo& c : d.columns(QStringLiteral("zjb"))) {
            const QString n = c.name.toLower();
            if (n != QLatin1String("stid") && n != QLatin1String("glid") && n != QLatin1String("fy"))
                fields << d.quotedColumn(QStringLiteral("zjb"), c.name);
        }
        const QString list = fields.join(QStringLiteral(", "));
        d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, %1) SELECT ?, ?, %1 FROM zjb WHERE glid = ? AND fy = ? "
                                 "ORDER BY \"row\", stid")
                      .arg(list),
                  {unit, QString::number(*newid), unit, source});
        // 7. The program shown gets its rate back: the typed rate lives
        // only in the copy.
        if (programrow >= program->fixedRows() && programrow < program->rowCount()) {
            const sheet::AuxCellResult back =
                sheet::saveauxcell(s, *program, 6, QStringLiteral("zjb"), {}, programrow, 5, s.editoldtext);
            if (back.outcome == sheet::AuxStore::Failed) throw db::DbError(back.message);
        }
        // 8.
        for (int r : rows) {
            const auto id = sheet::gridrowid(*sheet, r);
            if (!id) continue;
            const QString lb = d.scalar(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {*id}).toString().trimmed();
            if (lb != QStringLiteral("子目") && lb != QStringLiteral("主材")) continue;
            d.execute(QStringLiteral("UPDATE tjb SET fy = ?, zjid = 0 WHERE id = ?"), {QString::number(*newid), *id});
            moved << r;
        }
        t.commit();
    } catch (const db::DbError& e) {
        if (programrow >= program->fixedRows() && programrow < program->rowCount())
            program->setText(programrow, 5, edited);
        ui::tellfailure(e, QStringLiteral("单独取费未能完成，数据未作修改："));
        return 0;
    }
    for (int r : moved) {
        sheet->setText(r, 6, QString::number(*newid));
        sheet->setForeColor({r, 2, r, sheet->colCount() - 1}, QColor(255, 0, 0));
    }
    // The new program is compiled before its items are priced again.
    s.feetablesdirty = true;
    // 9.
    s.curfeefile = *newid;
    loadfylist(s);
    xszjb(s, QString::number(*newid));
    return *newid;
}

bool importfeesummary(ProjectSession& s, const QString& file) {
    if (!ready(s)) return false;
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    const int summary = s.feesummaryfile;
    try {
        // 1. Read-only, after the project-file check, without password.
        project::SideSlot side = project::windowslots().openside(file);
        db::Database& src = side.db();
        QList<QVariantMap> rows;
        if (src.hasTable(QStringLiteral("hzb"))) {
            // 2. The unit on the same quota library, else 3.
            qint64 from = 3;
            if (src.hasTable(QStringLiteral("gcgl"))) {
                const QVariant v = src.scalar(QStringLiteral("SELECT stid FROM gcgl WHERE dek = ? ORDER BY stid"),
                                              {s.libraries.quotalibname});
                if (v.isValid() && !v.isNull()) from = v.toLongLong();
            }
            // 3.
            rows = summaryrows(src, from);
            if (rows.isEmpty()) rows = summaryrows(src, unit);
        }
        if (rows.isEmpty()) {
            ui::tell(kNothingToTake, ui::Style::Information);
            return false;
        }
        // 4. - 5. The columns both files have.
        QStringList fields;
        for (const db::ColumnInfo& c : d.columns(QStringLiteral("hzb"))) {
            const QString n = c.name.toLower();
            if (n == QLatin1String("stid") || n == QLatin1String("glid") || n == QLatin1String("syid")) continue;
            if (rows.first().contains(n)) fields << c.name;
        }
        QStringList quoted, marks;
        for (const QString& f : fields) {
            quoted << d.quotedColumn(QStringLiteral("hzb"), f);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO hzb (glid, syid%1) VALUES (?, ?%2)")
                                   .arg(fields.isEmpty() ? QString() : QStringLiteral(", ") + quoted.join(QStringLiteral(", ")),
                                        fields.isEmpty() ? QString() : QStringLiteral(", ") + marks.join(QStringLiteral(", ")));
        db::Transaction t(d);
        d.execute(QStringLiteral("DELETE FROM hzb WHERE glid = ? AND syid = ?"), {unit, summary});
        for (const QVariantMap& row : rows) {
            QVariantList values = {unit, summary};
            for (const QString& f : fields) values << row.value(f.toLower());
            d.execute(insert, values);
        }
        t.commit();
    } catch (const project::ProjectError& e) {
        ui::tellfailure(e);
        return false;
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("引用取费文件未能完成，数据未作修改："));
        return false;
    }
    // 6.
    jfjs(s, QStringLiteral("hzb"), QString::number(summary), 2);
    return true;
}

}  // namespace gj::calc
