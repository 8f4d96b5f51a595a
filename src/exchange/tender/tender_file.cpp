#include "exchange/tender/tender_file.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "project/password.h"
#include "project/project_save.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/sheet_services.h"

namespace gj::exchange {
namespace {

const QString kProjectsFolder = QStringLiteral("我的工程文件");

// Runs the statement when its table is in the project; an older project
// may lack one (qtgzf), and the rest goes on.
void run(db::Database& d, const char* table, const char* sql) {
    if (!d.hasTable(QString::fromLatin1(table))) return;
    d.execute(QString::fromUtf8(sql));
}

// The window's database gets the content of the file it was saved to: the
// tender statements are undone when the tender file cannot be written, so
// that a later save cannot put them into the user's estimate.
bool restorefrom(db::Database& working, const QString& file) {
    db::Database saved;
    try {
        saved.open(file, db::OpenMode::ReadOnly);
    } catch (const db::DbError&) {
        return false;
    }
    sqlite3_backup* b = sqlite3_backup_init(working.handle(), "main", saved.handle(), "main");
    if (!b) return false;
    const int step = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return step == SQLITE_DONE;
}

QString tenderfailed(const QString& why) { return QStringLiteral("招标文件未能生成：") + why; }

}  // namespace

void cleartenderdata(db::Database& d, const TenderOptions& o) {
    // The sub-options of 1.导出定额子目 are read only when it is ticked.
    // Amounts of the summaries and fee tables.
    run(d, "xtbl", "UPDATE xtbl SET je = 0");
    run(d, "hzb", "UPDATE hzb SET je = 0");
    run(d, "csxmb", "UPDATE csxmb SET je = 0");
    run(d, "qtcsf", "UPDATE qtcsf SET je = 0");
    run(d, "qtgzf", "UPDATE qtgzf SET je = 0");
    run(d, "gcxx", "UPDATE gcxx SET nr = '0' WHERE syid = '0107'");

    if (!o.items) {
        // Bills, headings and work contents stay, without prices.
        run(d, "tjb", "DELETE FROM tjb WHERE delb >= 3 AND lb <> '内容'");
        run(d, "tjb", "UPDATE tjb SET dj = 0, hj = 0");
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb"})
            if (d.hasTable(QString::fromLatin1(t))) d.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    } else {
        // Every row is priced again when the file is rolled up.
        run(d, "tjb", "UPDATE tjb SET zjid = 0");
        if (!o.quantities) {
            run(d, "tjb", "UPDATE tjb SET gcl = 0 WHERE delb >= 3 AND lb <> '内容'");
            run(d, "tjb", "UPDATE tjb SET jsgs = '' WHERE delb >= 3");
            run(d, "tjb", "UPDATE tjb SET dj = 0, hj = 0, zcf = 0, dezcf = 0, jgc = 0, dejgc = 0");
        }
        if (!o.marketprices) {
            // Market prices fall back to the quota prices.
            run(d, "hlb", "UPDATE hlb SET scdj = dedj");
            run(d, "cjb", "UPDATE cjb SET scdj = dedj");
            run(d, "rcj", "UPDATE rcj SET scdj = dedj");
        }
        if (!o.conversions) run(d, "hsb", "DELETE FROM hsb");
        if (!o.itemfees) {
            run(d, "gcf", "DELETE FROM gcf");
            run(d, "tjb", "DELETE FROM tjb WHERE lb = '费用'");
        }
    }

    // The price list, in both cases.
    if (!o.mainmaterials) {
        run(d, "cjb", "DELETE FROM cjb WHERE zc <> 0");
        run(d, "rcj", "DELETE FROM rcj WHERE zc <> 0");
    }
    if (!o.bidmaterials) {
        run(d, "cjb", "DELETE FROM cjb WHERE zcf = '评标材料'");
        run(d, "rcj", "DELETE FROM rcj WHERE zcf = '评标材料'");
    }
    if (!o.ownersupplied) {
        run(d, "cjb", "DELETE FROM cjb WHERE zcf = '甲供材'");
        run(d, "rcj", "DELETE FROM rcj WHERE zcf = '甲供材'");
    }

    project::writextxx(d, QStringLiteral("计价方式"), QStringLiteral("2"), project::RowWrite::AddWhenMissing);
    if (!o.password.isEmpty()) project::setprojectpassword(d, o.password);
}

QString tenderfilepath(const QString& programfolder, const QString& title) {
    if (title.contains(kTenderMark)) return {};
    return QDir(QDir(programfolder).filePath(kProjectsFolder)).filePath(title + kTenderMark + QStringLiteral(".vxqd"));
}

QString tenderreplacequestion(const QString& file) {
    return QStringLiteral("招标文件[") + QDir::toNativeSeparators(file) + QStringLiteral("]已存在,是否替换?");
}

TenderResult maketenderfile(project::ProjectSession& s, const TenderOptions& options, const TenderServices& services) {
    TenderResult r;
    if (!s.projectdb || !s.projectdb->isOpen()) return r;
    // The user's file keeps the full estimate.
    if (!services.save || !services.save(s) || s.projectpath.isEmpty()) return r;
    const QString saved = s.projectpath;
    const QString target = tenderfilepath(services.programfolder, common::filetitle(saved));
    if (!target.isEmpty() && QFileInfo::exists(target) &&
        ui::ask(tenderreplacequestion(target), ui::Style::QuestionExclamation) != ui::Answer::Yes)
        return r;

    const int oldmode = s.pricingmode;
    const int oldsheet = s.cursheet;
    db::Database& d = *s.projectdb;
    try {
        db::Transaction tx(d);
        cleartenderdata(d, options);
        s.pricingmode = 2;
        sheet::setjjlb(s, 2, QString());
        s.cursheet = 1;
        calc::rollupsheet(s, 1);
        s.cursheet = 10;
        calc::rollupsheet(s, 1);
        s.cursheet = oldsheet;
        tx.commit();
    } catch (const db::DbError& e) {
        s.pricingmode = oldmode;
        s.cursheet = oldsheet;
        sheet::setjjlb(s, oldmode, QString());
        ui::tell(tenderfailed(e.message()), ui::Style::Exclamation);
        r.outcome = TenderOutcome::Failed;
        return r;
    }
    if (target.isEmpty()) {
        r.outcome = TenderOutcome::InPlace;
        return r;
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (services.saveas && services.saveas(s, target)) {
        // The file itself carries the name the save-as gave the project.
        services.save(s);
        r.outcome = TenderOutcome::Written;
        r.file = target;
        return r;
    }
    // Not written (the save-as told why): the window goes back to the
    // estimate as it was saved.
    r.outcome = TenderOutcome::Failed;
    s.pricingmode = oldmode;
    if (!restorefrom(d, saved))
        ui::tell(tenderfailed(QStringLiteral("工程未能恢复为保存时的内容，请关闭工程且不要保存，再重新打开。")),
                 ui::Style::Exclamation);
    sheet::setjjlb(s, oldmode, QString());
    return r;
}

}  // namespace gj::exchange
