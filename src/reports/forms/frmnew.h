#pragma once
// Frmnew: the catalogue dialog of the report bar, with one of three
// captions: "新建报表" and "新建文件夹" add an entry beside or inside the
// report tree's selected node, "报表属性" changes the selected report's
// title, template file and remark (report_catalogue.h holds the rules).
// Its template list holds the full path of every template of the program
// folder's 报表文件; choosing one (or a file through "...") names the
// report after the file. OK changes the catalogue, rebuilds the report
// tree with the entry selected (ticks kept), sets the page counter to 1 and
// loads the entry into the report tab silently; a refusal keeps the dialog
// open.
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class Frmnew : public QDialog {
    Q_OBJECT
public:
    Frmnew(project::ProjectSession& session, const QString& caption, QWidget* parent = nullptr);

    QLineEdit* name() const { return m_name; }                // Text1(0)
    QComboBox* templatelist() const { return m_template; }    // Combb(0)
    QComboBox* classlist() const { return m_class; }          // Combb(1)
    QPlainTextEdit* remark() const { return m_remark; }       // Text1(1)

    // A template of the list chosen: the name becomes its file title.
    void choosetemplate(int index);
    // "...": the file dialog on 报表文件.
    void browse();
    // OK; false when refused (the dialog stays).
    bool ok();

private:
    project::ProjectSession& m_session;
    QLineEdit* m_name = nullptr;
    QComboBox* m_template = nullptr;
    QComboBox* m_class = nullptr;
    QPlainTextEdit* m_remark = nullptr;
};

// The report tree of the session's window rebuilt from the catalogue, its
// ticked reports ticked again, the report of that title and class selected
// (also in session.window.reportselected). Returns the node's key, empty
// when there is none.
QString showcatalogueentry(project::ProjectSession& session, const QString& name, int cls);

// The report bar's slot: Frmnew modal over the session's window (`run`
// drives it in tests; exec by default).
void showfrmnew(project::ProjectSession& session, const QString& caption,
                const std::function<void(Frmnew&)>& run = {});

// Fills the report bar's slots of the catalogue dialog and the designer.
void installcatalogueforms();

}  // namespace gj::reports
