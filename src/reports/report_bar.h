#pragma once
// The report bar of the report tab (ABar1(3)): its tools in their order and
// what each click does, over the window's session and report. What needs
// the window (the report tree's nodes and ticks, questions, file dialogs,
// printing, opening files, the viewer's zoom and pages, the page-settings
// dialog) goes through a ReportBarPort, so the commands run and are tested
// without one.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class ProjectReport;

struct ReportBarTool {
    const char* name;
    const char* caption;  // empty: picture only
    const char* tooltip;
    bool toggle;
    bool separatorafter;
};
// The 22 tools in their order on the bar.
const QList<ReportBarTool>& reportbartools();

// A node of the report tree as the bar sees it, in the tree's order.
struct ReportBarNode {
    QString key;   // "k" + number + "-" + class
    QString text;  // the report's title
    bool folder = false;
    bool checked = false;
};

class ReportBarPort {
public:
    virtual ~ReportBarPort() = default;
    // The report tree: every node in tree order; the selected one.
    virtual QList<ReportBarNode> reportnodes() = 0;
    virtual std::optional<ReportBarNode> selectedreport() = 0;
    virtual void setreportchecked(const QString& key, bool checked) = 0;
    // Removes the node; the tree selects a neighbour.
    virtual void removereportnode(const QString& key) = 0;
    // Rebuilds the tree from bb (loadbb).
    virtual void rebuildreporttree() = 0;
    // Yes/No.
    virtual bool ask(const QString& question) = 0;
    // File dialogs: the chosen path, empty when cancelled.
    virtual QString openfile(const QString& folder, const QString& title, const QString& filter) = 0;
    virtual QString savefile(const QString& folder, const QString& title, const QString& filter,
                             const QString& proposed) = 0;
    // Prints the report that has run: without a dialog (batch), or the
    // shown report with its print dialog (Frmdy for a bill-paged one).
    virtual bool printreport(ProjectReport& report, bool dialog) = 0;
    // Opens a document or a folder with the desktop; false when no program
    // showed it.
    virtual bool opendocument(const QString& path) = 0;
    virtual void showpagesettings() = 0;
    virtual void showdesigner() = 0;  // frmbbsj over the loaded report
    virtual void zoom(bool in) = 0;
    virtual void turnpage(bool forward) = 0;
    virtual void setfullscreen(bool on) = 0;
    // Tells the user in a message: a refusal or failure (warning icon), or
    // what was done (information icon).
    virtual void tell(const QString& text) = 0;
    virtual void inform(const QString& text) { tell(text); }
    // Shows a line in the status band.
    virtual void status(const QString& text) = 0;
};

// What a click did, for callers and tests.
struct ReportBarResult {
    QStringList printed;   // titles printed or exported, "unit|title" in a batch print
    QStringList failed;    // reports that could not be loaded or written
    QString folder;        // an export's folder
    QString file;          // the file or folder an export told of (the merged workbook of a batch)
    bool opened = false;   // whether a program showed it
};

class ReportBar {
public:
    ReportBar(project::ProjectSession& session, ProjectReport& report, ReportBarPort& port);

    // A click on tool `name`; other names do nothing. `checked` is a
    // toggle's new state.
    ReportBarResult click(const QString& name, bool checked = false);

    // The commands, one by one.
    void newentry(const QString& caption);  // butwjj, butnew
    void properties();                      // butname
    void deletereport();                    // butdelete
    void openscheme();                      // butdkfa
    void savescheme();                      // butbcfa
    void savetemplate();                    // butsave
    void design();                          // butset
    ReportBarResult print();                // butprint
    ReportBarResult exportreports(bool excel);  // butexcel, butpdf
    void page(bool forward);                // butup, butnext
    void toggle(const QString& name, bool on);  // butdj, butline, butblank, butbh, butxs

private:
    struct Row;
    std::optional<Row> selectedrow();
    // Prints the loaded report without a dialog, every bill of a report
    // paged by bill; false when a job did not print.
    bool printeverybill();
    QList<ReportBarNode> checkedreports();
    // An export has written `path`: opens it and tells where it is, in the
    // status band, and in a message when no program showed it.
    void told(const QString& written, const QString& path, ReportBarResult& result);
    QString programfolder() const;

    project::ProjectSession& m_session;
    ProjectReport& m_report;
    ReportBarPort& m_port;
};

// A title as a plain file name (separators, reserved characters and ".."
// replaced by "_"; empty becomes "报表").
QString plainfilename(const QString& title);

}  // namespace gj::reports
