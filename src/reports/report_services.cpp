#include "reports/report_services.h"

#include <QFileInfo>

#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::reports {

ReportState& reportstate() {
    static ReportState s;
    return s;
}

void preparereportrows(project::ProjectSession& session) {
    if (!session.projectdb || !session.curunit) return;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(QStringLiteral("fbmc"))) return;
    const bool unitprice = session.unitpricemode != 0;
    // id1 is there in the current layout only.
    const bool withid1 = unitprice && db.hasColumn(QStringLiteral("fbmc"), QStringLiteral("id1"));
    QString columns = QStringLiteral("id, zj, fbid, deh, mc, lb, lbid, dw, dj, gcl, hj, sbf, bg, syid");
    if (withid1) columns += QStringLiteral(", id1");
    QString where = QStringLiteral("glid = ? AND delb = 0 AND ifnull(hj, 0) + ifnull(sbf, 0) <> 0");
    if (unitprice) where += QStringLiteral(" AND lbid > 1");

    db::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM fbmc"));
    db.execute(QStringLiteral("INSERT INTO fbmc (%1) SELECT %1 FROM tjb WHERE %2 ORDER BY bg, syid").arg(columns, where),
               {*session.curunit});
    t.commit();
}

ViewLoad loadview(project::ProjectSession& session, ProjectReport& report, int mode, const QString& name,
                  const QString& /*key*/) {
    if (mode != 3) reportstate().reportitemid = 0;
    if (name.isEmpty() || !session.projectdb || !session.projectdb->hasTable(QStringLiteral("bb")))
        return ViewLoad::Nothing;
    db::Recordset rs = session.projectdb->query(
        QStringLiteral("SELECT mc, path, bb FROM bb WHERE mc = ? AND jjlb IN (?, 5, 6) ORDER BY jjlb"),
        {name, session.pricingmode});
    // A folder of the report tree has no report of its own.
    if (rs.eof()) return ViewLoad::Nothing;

    ProjectReport loaded;
    loaded.name = name;
    const QString text = rs.text(QStringLiteral("bb"));
    if (text.size() > 10) {
        loaded.templatetext = text;
    } else {
        const auto file = files::ProgramFolder::fileIn(files::ProgramFolder::home() + QStringLiteral("/报表文件"),
                                                       rs.text(QStringLiteral("path")));
        if (!file || !QFileInfo(*file).isFile()) {
            ui::tell(kNoReportFile, ui::Style::Information);
            return ViewLoad::NoTemplate;
        }
        loaded.templatepath = *file;
    }
    loaded.loaded = true;
    report = loaded;
    return ViewLoad::Loaded;
}

bool timer1tick(project::ProjectSession& /*session*/, ProjectReport& /*report*/) {
    // Nothing is deferred until the report engine is in place.
    return false;
}

}  // namespace gj::reports
