#pragma once
// Folder reports/: the report tree, the report work rows and the window's
// report counters and viewer. Calls libraries/ and project/; the report
// dialogs are reached through command_hooks.h.
//
// What the project window needs of the report part before that part is
// complete: the window's report object, the shared report counters, the
// report work rows, loading a report into the window's viewer and the
// window's report timer.
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

inline const QString kNoReportFile = QStringLiteral("没有发现报表文件,请选择[报表属性]设置报表");

// The shared report state: the first page number of the next report, the
// bill item per-item reports filter on, and whether a report's settings
// have been applied.
struct ReportState {
    int pagecounter = 1;
    qint64 reportitemid = 0;
    int reportsetready = 0;
};
ReportState& reportstate();

// The project window's report object (Fortb.Report): the report loaded
// into its viewer.
struct ProjectReport {
    QString name;          // bb.mc of the report loaded
    QString templatetext;  // bb.bb when the database keeps the template
    QString templatepath;  // else the template file under 报表文件
    bool loaded = false;
};

// Empties the report work table fbmc and refills it from the current unit's
// tjb rows with delb 0 and hj + sbf not 0, by bg and syid; in unit-price
// mode only rows with lbid > 1, and with their id1.
void preparereportrows(project::ProjectSession& session);

enum class ViewLoad { Nothing, Loaded, NoTemplate };
// Loads the report `name` (its bb row by title and the window's pricing
// mode) for mode 1 (the window's viewer) or 3 (the preview window). Every
// mode but 3 resets reportitemid. A name without a report loads nothing; a
// report without its template says kNoReportFile.
ViewLoad loadview(project::ProjectSession& session, ProjectReport& report, int mode, const QString& name,
                  const QString& key = {});

// A tick of the window's 100 ms timer Timer1; returns whether it keeps
// running (the report side does its deferred work here).
bool timer1tick(project::ProjectSession& session, ProjectReport& report);

}  // namespace gj::reports
