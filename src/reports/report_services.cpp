/*
 * Fills the project database's working tables that reports read, and loads a chosen report's
 * template and runs it. The table steps work on the current unit and do nothing when no project or
 * unit is open. Loading goes from the tree selection to the rows of table bb, then to a template
 * held as text or found as a file, and ends in a run with the session attached to the event
 * handlers. One program-wide state carries the ready mark of the resource tables and the running
 * page number from one report to the next.
 */
#include "reports/report_services.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "reports/command_hooks.h"
#include "reports/report_events.h"

namespace gj::reports {

ReportState& reportstate() {
    static ReportState s;
    return s;
}

ProjectReport::ProjectReport() = default;
ProjectReport::~ProjectReport() = default;

// Rebuilds fbmc from the current unit's tjb rows. The table is emptied whole, so it holds one unit
// at a time, and a database without it is left alone.
void preparereportrows(project::ProjectSession& session) {
    if (!session.projectdb || !session.curunit) return;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(QStringLiteral("fbmc"))) return;
    const bool unitprice = session.unitpricemode != 0;
    // id1 is there in the current layout only.
    const bool withid1 = unitprice && db.hasColumn(QStringLiteral("fbmc"), QStringLiteral("id1"));
    QString columns = QStringLiteral("id, zj, fbid, deh, mc, lb, lbid, dw, dj, gcl, hj, sbf, bg, syid");
    if (withid1) columns += QStringLiteral(", id1");
    // A null hj or sbf counts as 0, so a row with only one of them filled still passes. The test
    // is on the sum: hj 5 with sbf -5 gives 0 and the row is left out.
    QString where = QStringLiteral("glid = ? AND delb = 0 AND ifnull(hj, 0) + ifnull(sbf, 0) <> 0");
    if (unitprice) where += QStringLiteral(" AND lbid > 1");

    db::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM fbmc"));
    // The same column list serves both the INSERT and the SELECT, which keeps the two in step when
    // id1 is added. The rows go in by bg, then syid.
    db.execute(QStringLiteral("INSERT INTO fbmc (%1) SELECT %1 FROM tjb WHERE %2 ORDER BY bg, syid").arg(columns, where),
               {*session.curunit});
    t.commit();
}

// Fills rcjsl1 with the unit's resource quantities and completes cjphb. True also covers having
// nothing to do: already marked ready, no open project or no unit. False means a database error,
// with its text in `error` when given.
bool loadbbset(project::ProjectSession& session, QString* error) {
    ReportState& state = reportstate();
    if (state.reportsetready == -1) return true;
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return true;
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;
    try {
        db::Transaction t(db);
        db.execute(QStringLiteral("DELETE FROM rcjsl1"));
        // One row per id1 and resource, summed over the tjb rows that share the id1: shl 2, xs 1.5
        // and gcl 10 add 2 * 1.5 * 10 = 30.
        db.execute(QStringLiteral("INSERT INTO rcjsl1 (id1, cjid, shl) SELECT tjb.id1, hlb.cjid, "
                                  "sum(hlb.shl * hlb.xs * tjb.gcl) FROM hlb INNER JOIN tjb ON hlb.id = tjb.id "
                                  "WHERE tjb.glid = ? GROUP BY tjb.id1, hlb.cjid"),
                   {unit});
        if (session.optionflags[10] == 0)
            db.execute(QStringLiteral("DELETE FROM rcjsl1 WHERE cjid IN ('glf', 'lr', 'ly')"));
        // Main materials and labour in 工时 are their own mix of one.
        QStringList missing;
        // The codes are collected first and inserted after the loop, so cjphb does not change
        // while it is being tested. A code found in either column, phid or cjid, is not added.
        for (db::Recordset rs = db.query(QStringLiteral("SELECT cjid FROM cjb WHERE zc <> 0 OR (cjlb = 1 AND dw = ?)"),
                                         {QStringLiteral("工时")});
             !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("cjid"));
            if (db.scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = ? OR cjid = ?"), {code, code})
                    .toLongLong() == 0)
                missing << code;
        }
        for (const QString& code : missing)
            db.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, 1)"), {code, code});
        if (session.unitpricemode != 0) {
            // A measure bill priced like a sheet-1 bill takes that bill's resources.
            QList<std::pair<QString, qint64>> measures;
            for (db::Recordset rs = db.query(QStringLiteral("SELECT debh, id1 FROM tjb WHERE glid = ? AND bg = 10 "
                                                            "AND lb = ? AND debh IS NOT NULL"),
                                             {unit, QStringLiteral("清单")});
                 !rs.eof(); rs.moveNext())
                measures.append({rs.text(QStringLiteral("debh")), qint64(rs.number(QStringLiteral("id1")))});
            for (const auto& [debh, id1] : measures) {
                // Several sheet-1 bills may share the code; ordering by id puts the lowest id
                // first. A measure bill without such a counterpart is skipped.
                const QVariant bill = db.scalar(QStringLiteral("SELECT id1 FROM tjb WHERE deh = ? AND bg = 1 AND lb = ? "
                                                               "AND glid = ? ORDER BY id"),
                                                {debh, QStringLiteral("清单"), unit});
                if (!bill.isValid() || bill.isNull()) continue;
                // The quantities are summed from the sheet-1 bill's rows but stored under the
                // measure bill's own id1.
                db.execute(QStringLiteral("INSERT INTO rcjsl1 (id1, cjid, shl) SELECT ?, hlb.cjid, "
                                          "sum(hlb.shl * hlb.xs * tjb.gcl) FROM hlb INNER JOIN tjb ON hlb.id = tjb.id "
                                          "WHERE tjb.glid = ? AND tjb.id1 = ? AND tjb.bg = 1 GROUP BY hlb.cjid"),
                           {id1, unit, bill});
            }
        }
        t.commit();
        // Set only after the commit, so a run that failed earlier is tried again at the next call.
        state.reportsetready = -1;
    } catch (const db::DbError& e) {
        state.reportsetready = 0;
        if (error) *error = e.message();
        return false;
    }
    return true;
}

// The class is the number after the first dash: "12-3" gives 3, and a key without a dash gives 0.
int keyclass(const QString& key) {
    const qsizetype dash = key.indexOf(QLatin1Char('-'));
    return dash < 0 ? 0 : int(num::val(key.mid(dash + 1)));
}

namespace {

struct CatalogueRow {
    QString path;
    QString bb;
};

// Rows come in rowid order, which matters because loadview looks at the first and falls back on
// the second.
QList<CatalogueRow> cataloguerows(db::Database& db, const QString& name, int cls) {
    QList<CatalogueRow> rows;
    db::Recordset rs = db.query(QStringLiteral("SELECT path, bb FROM bb WHERE mc = ? AND jjlb = ? ORDER BY rowid"),
                                {name, cls});
    for (; !rs.eof(); rs.moveNext()) rows.append({rs.text(QStringLiteral("path")), rs.text(QStringLiteral("bb"))});
    return rows;
}

void notify(ProjectReport& report) {
    if (report.shown) report.shown(report);
}

}  // namespace

// Finds a stored template path on this machine. An existing absolute file is taken as it is;
// otherwise the part from 报表文件 on is looked up under the program folder, so "D:\x\报表文件\a\b"
// becomes "报表文件/a/b" there. A path without that folder name is looked up inside 报表文件. The result
// is empty unless it is an existing file.
std::optional<QString> templatefile(const QString& stored) {
    const QString path = stored.trimmed();
    if (path.isEmpty()) return std::nullopt;
    if (QFileInfo(path).isAbsolute() && QFileInfo(path).isFile()) return path;
    const QString home = files::ProgramFolder::home();
    if (home.isEmpty()) return std::nullopt;
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QStringLiteral("报表文件");
    std::optional<QString> file;
    if (const qsizetype at = slashed.indexOf(folder); at >= 0) {
        const QString rest = slashed.mid(at);
        // The folder name must be followed by a slash; a longer name that merely begins with it
        // finds nothing.
        if (rest.size() > folder.size() && rest.at(folder.size()) == QLatin1Char('/'))
            file = files::ProgramFolder::inside(home, rest);
    } else {
        file = files::ProgramFolder::fileIn(QDir(home).filePath(folder), slashed);
    }
    if (!file || !QFileInfo(*file).isFile()) return std::nullopt;
    return file;
}

ViewLoad loadview(project::ProjectSession& session, ProjectReport& report, int mode, const QString& name,
                  const QString& key) {
    // Works on a copy, so the caller does not see the key that the other overload fills in.
    QString k = key;
    return loadview(session, report, mode, name, k);
}

// An empty key is replaced by the selected node's, which the caller gets back. With no selection,
// or a folder selected, the report stays untouched; every later exit has reset it and notifies its
// listener.
ViewLoad loadview(project::ProjectSession& session, ProjectReport& report, int mode, const QString& name,
                  QString& key) {
    const auto& selected = session.window.reportselected;
    if (!selected || selected->folder) return ViewLoad::Nothing;
    if (key.isEmpty()) key = selected->key;
    const int cls = keyclass(key);

    QList<CatalogueRow> rows;
    if (session.projectdb && session.projectdb->isOpen()) {
        try {
            if (session.projectdb->hasTable(QStringLiteral("bb"))) {
                rows = cataloguerows(*session.projectdb, name, cls);
                // A name not listed under the key's class is looked up under class 5.
                if (rows.isEmpty()) rows = cataloguerows(*session.projectdb, name, 5);
            }
        } catch (const db::DbError&) {
            rows.clear();
        }
    }

    // The viewers stop; the report takes the load's tags.
    report.viewertag = QStringLiteral("1");
    report.templatepath.clear();
    report.clearpages();
    report.setproperty(QStringLiteral("slotcount"), QString());
    report.error.clear();
    report.savable = true;
    report.viewer = mode == 3 ? 3 : 1;
    if (mode != 3) reportstate().reportitemid = 0;
    report.name = name;

    if (rows.isEmpty()) {
        report.unload();
        notify(report);
        return ViewLoad::Nothing;
    }

    TemplateError error;
    bool loaded = false;
    QString file;
    // More than 10 characters in bb count as the template itself and path is ignored; anything
    // shorter sends the search to the path.
    if (rows[0].bb.size() > 10) {
        loaded = report.loadfromtext(rows[0].bb.toUtf8(), name, &error);
    } else {
        QString path = rows[0].path;
        if (path.trimmed().isEmpty() && rows.size() > 1) path = rows[1].path;
        if (const auto found = templatefile(path)) {
            file = *found;
            loaded = report.loadfromfile(file, &error);
        }
        // `file` is still empty only when no template file was found. One that was found but would
        // not load goes on to the refusal below.
        if (file.isEmpty()) {
            report.unload();
            if (mode == 1) {
                ui::tell(kNoReportFile, ui::Style::Information);
                report.savable = false;
            }
            report.error = kNoReportFile;
            notify(report);
            if (mode == 1)
                if (const auto& frmnew = commandhooks().frmnew) frmnew(session, QStringLiteral("报表属性"));
            return ViewLoad::NoTemplate;
        }
    }
    if (!loaded) {
        report.unload();
        report.error = error.message;
        // Mode 0 stays silent; the reason is then only in report.error.
        if (mode != 0) ui::tell(error.message, ui::Style::Exclamation);
        notify(report);
        return ViewLoad::Refused;
    }

    report.templatepath = file;
    // The handlers are made once and kept for later loads, but the session is set each time, since
    // it may differ from the last one.
    if (!report.handlers) report.handlers = std::make_unique<ProjectReportEvents>();
    if (auto* plain = dynamic_cast<ProjectReportEvents*>(report.handlers.get())) plain->session = &session;
    report.setevents(report.handlers.get());
    // Pages are numbered on across reports: starting at 5 with 4 pages, the next report starts at
    // 9. The count is read after run, which makes the pages.
    report.firstpage = reportstate().pagecounter;
    report.run();
    reportstate().pagecounter = report.firstpage + report.pagecount();
    notify(report);
    return ViewLoad::Loaded;
}

// The empty key makes loadview take the selected node's own.
ViewLoad loadselected(project::ProjectSession& session, ProjectReport& report, int mode) {
    const auto& selected = session.window.reportselected;
    if (!selected) return ViewLoad::Nothing;
    QString key;
    return loadview(session, report, mode, selected->text, key);
}

// Ticks the nodes whose report is marked 已输出 in bb under the class of the node's key. Ticks are
// only added, never removed, and the tag is set even when no project is open.
bool timer1tick(project::ProjectSession& session, QList<ReportNodeMark>& nodes) {
    if (session.projectdb && session.projectdb->isOpen()) {
        try {
            if (session.projectdb->hasTable(QStringLiteral("bb")))
                for (ReportNodeMark& node : nodes) {
                    const QVariant found = session.projectdb->scalar(
                        QStringLiteral("SELECT count(*) FROM bb WHERE jjlb = ? AND note = '已输出' AND mc = ?"),
                        {keyclass(node.key), node.caption});
                    if (found.toLongLong() > 0) node.checked = true;
                }
        } catch (const db::DbError&) {
            // A damaged catalogue ticks nothing more.
        }
    }
    session.window.reporttreetag = QStringLiteral("1");
    return false;
}

}  // namespace gj::reports
