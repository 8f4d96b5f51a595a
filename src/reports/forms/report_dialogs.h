#pragma once
// The small report dialogs:
//  - Frmsetym "设置页眉页脚": the project's page settings (page_settings.h);
//    every change goes into the session's entries at once (Cancel keeps
//    them for the open project), OK stores them, sets the page counter to
//    1 and reloads the report shown;
//  - Frmdy "打印": prints the bills of a bill-paged report (all, the one
//    shown, a range or a list), each bill its own job, with copies and
//    collation;
//  - Frmbcde "选择输出的补充子目": the supplementary quota items of the
//    current unit ("code\name"); OK puts the chosen code into its tag, OK
//    and Cancel hide it.
#include <QDialog>
#include <functional>
#include <optional>

#include "reports/forms/report_print.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

namespace gj::project {
class ProjectSession;
}

namespace gj::reports {

class ProjectReport;

class Frmsetym : public QDialog {
    Q_OBJECT
public:
    // `reload` loads the report selected in the report tree again (mode 1).
    Frmsetym(project::ProjectSession& session, std::function<void()> reload, QWidget* parent = nullptr);
    void linklogo();    // 链接图标
    void removelogo();  // 删除图标
    void ok();

private:
    project::ProjectSession& m_session;
    std::function<void()> m_reload;
    QLabel* m_image = nullptr;
};

class Frmdy : public QDialog {
    Q_OBJECT
public:
    // `bills`: the bill count of the report (the dialog's tag). The 打印机
    // box names the printer that prints (printerinuse of the report's own
    // among `printers`); without any, it says so, 确定 is off and the
    // chosen bills go to one PDF file instead (输出PDF).
    Frmdy(ProjectReport& report, int bills, QWidget* parent = nullptr, const Printers& printers = installedprinters());
    // Prints one bill's run on the printer named, without a dialog. Tests
    // replace it.
    std::function<bool(ProjectReport&)> printer;
    void ok();
    // 输出PDF: the chosen bills, in order, into one PDF file the user names
    // (in 导出格式); told when written.
    void pdf();
    QString printername() const { return m_printername; }
    QList<int> printed() const { return m_printed; }

private:
    // The bills the range boxes choose; nothing (and told) when they name
    // none.
    std::optional<QList<int>> chosenbills();

    ProjectReport& m_report;
    int m_bills = 0;
    QString m_printername;
    QList<int> m_printed;
};

// What the 打印机 box shows when no printer is installed.
inline const QString kNoPrinter = QStringLiteral("未安装打印机，可输出为PDF文件");

class Frmbcde : public QDialog {
    Q_OBJECT
public:
    explicit Frmbcde(QWidget* parent = nullptr);
    // Fills the list with the current unit's supplementary items.
    void fill(project::ProjectSession& session);
    QString tag() const { return m_tag; }
    QListWidget* list() const { return m_list; }
    void ok();
    void cancel();

private:
    QListWidget* m_list = nullptr;
    QString m_tag;
};

// The choice of the initialise handler (commands_hooks().frmbcde): shows
// the program's one Frmbcde modally, filled for the session's unit, keeps
// its list in reportstate().supplementitems and returns its tag.
QString choosesupplement(project::ProjectSession& session);

// The report bar's print: a report paged by bill (billpagecount not 0)
// outside a supplementary-item run goes through Frmdy; any other prints
// with the printer dialog. Returns whether anything was printed.
bool printfromreportbar(ProjectReport& report, QWidget* parent);

// Fills the report hooks these dialogs serve.
void installreportdialogs();

}  // namespace gj::reports
