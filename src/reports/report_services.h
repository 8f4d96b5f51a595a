#pragma once
// Folder reports/: the report tree, the report work rows and the window's
// report object, counters and viewer load. Calls libraries/ and project/;
// the report dialogs are reached through command_hooks.h. The report
// engine itself (definitions, runs, pages, PDF and xlsx) is reports/engine.
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "reports/engine/report.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

inline const QString kNoReportFile = QStringLiteral("没有发现报表文件,请选择[报表属性]设置报表");

// The shared report state: the first page number of the next report, the
// bill item per-item reports filter on, whether the per-bill resource
// quantities are current (-1), whether a supplementary-item report runs
// with an item chosen (-1), whether reports are being exported to
// spreadsheets (-1), and whether the current fetch filled the resource
// quantities its query reads (1).
struct ReportState {
    int pagecounter = 1;
    qint64 reportitemid = 0;
    int reportsetready = 0;
    int supplementmode = 0;
    int excelexporting = 0;
    int fetchprepared = 0;
    // The supplementary-item choice (Frmbcde): its list, each item
    // code + "\" + name, and the chosen code (its tag; empty: none).
    QStringList supplementitems;
    QString supplementcode;
};
ReportState& reportstate();

// The project window's report object (Fortb.Report): the engine's report
// with what the window keeps beside it. Both viewers (the report tab's and
// the preview window's) show its pages.
class ProjectReport : public Report {
public:
    ProjectReport();
    ~ProjectReport() override;

    QString name;  // bb.mc of the report last loaded
    // ABar1(3).Tag: the template file of the last load from a file; empty
    // after a load from a stored definition.
    QString templatepath;
    // GRPrintViewer1.Tag: the bill a bill-paged report shows; "1" after a load.
    QString viewertag = QStringLiteral("1");
    // butsave (另存报表文件) is enabled.
    bool savable = true;
    // The viewer the last load went to: 1 the report tab's, 3 the preview's.
    int viewer = 1;
    // Why the last load failed, for callers that list failures (a batch).
    QString error;
    // The window's handlers of the report events; loadview installs the
    // default ones (ProjectReportEvents) when none are set.
    std::unique_ptr<ReportEvents> handlers;
    // The report bar's toggles the report events read: composite unit prices
    // (butdj), bold grid (butline), blank rows filling the last page
    // (butblank), page numbers (butbh).
    // The window sets them from its bar; all up without one.
    struct Toggles {
        bool compositeprices = false;
        bool boldgrid = false;
        bool blankrows = false;
        bool pagenumbers = false;
    } toggles;
    // The bills of the unit while the report is paged by bill, else 0 (the
    // report bar's print offers the bills then); each window's own.
    int billpagecount = 0;
    // The running page number (编页) of the report's first page: the page
    // counter when the report was loaded. Every later run numbers from it (a
    // print, a file, each bill of a bill-paged report after the bills before
    // it), whatever the counter has reached since.
    int firstpage = 1;
    // What the last run could not do, for the status band (a report
    // parameter its query names that the report does not have).
    QString status;
    // Raised after every load (pages made or the viewer stopped): the window
    // shows the pages in the viewer of `viewer` and the tool states.
    std::function<void(ProjectReport&)> shown;
};

// loadbbset: the per-bill resource quantities of the current unit in
// rcjsl1 (bill id1, resource, quantity), once until reportsetready is
// cleared; without option 10 the management-fee, profit and ly pseudo
// resources are left out; main materials and labour in 工时 without a
// cjphb row get one (phid = cjid = code, sl 1), kept in the project; in
// unit-price mode each measure bill (sheet 10) that names a sheet-1 bill
// in debh takes that bill's resources. One transaction; a database failure
// leaves rcjsl1 as it was and reportsetready cleared, and gives false with
// what the database said in `error`.
bool loadbbset(project::ProjectSession& session, QString* error = nullptr);

// Empties the report work table fbmc and refills it from the current unit's
// tjb rows with delb 0 and hj + sbf not 0, by bg and syid; in unit-price
// mode only rows with lbid > 1, and with their id1.
void preparereportrows(project::ProjectSession& session);

// The template file of a stored path (bb.path): the path itself when it is
// an existing file; else the same name looked for in the program folder's
// 报表文件 (a path from another machine is taken from "报表文件" on, a
// plain name directly in that folder). Nothing outside the program
// folder's 报表文件 is taken from a relative path.
std::optional<QString> templatefile(const QString& stored);

// What a load did: nothing (folder node, no selection, no such report),
// pages made, no template (a missing template file), or a template refused
// (damaged, foreign, newer or oversized: said by name).
enum class ViewLoad { Nothing, Loaded, NoTemplate, Refused };

// loadview(mode, name, key): loads the report titled `name` of the report
// tree's class into a viewer and runs it.
//  - mode 3: the preview window's viewer (reportitemid kept); 1: the report
//    tab's, with a message and the "报表属性" dialog when the template is
//    missing; 0: the report tab's, silently (batch print and export). Every
//    mode but 3 sets reportitemid to 0.
//  - Nothing is loaded while the report tree's selected node is a folder or
//    none is selected (session.window.reportselected).
//  - key: a node key "k" + position + "-" + class; empty: the selected
//    node's key, written back. The row is looked up by title and class, else
//    by title in class 5; its stored definition (bb.bb, longer than 10
//    characters) goes before its template file (bb.path, else the path of
//    the next such row); a stored path that does not exist is looked for
//    again in the program folder's 报表文件 (from "报表文件" on, or a plain
//    name), and only .vxbb files are read.
//  - Every load sets the viewer's tag to "1", empties the bar's tag (the
//    template path after a load from a file) and the slot count text, stops
//    the window's viewer; a load that makes pages adds their count to
//    pagecounter. savable (butsave) is false only after the mode-1 message.
ViewLoad loadview(project::ProjectSession& session, ProjectReport& report, int mode, const QString& name,
                  QString& key);
ViewLoad loadview(project::ProjectSession& session, ProjectReport& report, int mode, const QString& name,
                  const QString& key = {});

// loadview of the report tree's selected node (its caption, its key): what
// a click, the report tab's opening, a change of unit and the settings
// dialog load. Nothing without a selection.
ViewLoad loadselected(project::ProjectSession& session, ProjectReport& report, int mode);

// The class of a report-tree key: the text after its first "-"; 0 without.
int keyclass(const QString& key);

// A node of the report tree as the tick of Timer1 sees it.
struct ReportNodeMark {
    QString key;
    QString caption;
    bool checked = false;
};
// The tick of the window's 100 ms timer Timer1: ticks every node whose
// report (class from its key, title from its caption) is marked "已输出";
// never unticks. Then the tree's tag becomes "1" (the tick is done for the
// life of the window). Returns false: the timer stops.
bool timer1tick(project::ProjectSession& session, QList<ReportNodeMark>& nodes);

}  // namespace gj::reports
