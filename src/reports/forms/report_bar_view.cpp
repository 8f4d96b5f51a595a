/*
 * Puts the report tools on a tool bar and links them to the window's tree, viewer and dialogs.
 * fillreportbar() has to run first, because the ReportBarWindow constructor connects the actions
 * it finds on the bar. A click travels by the action's object name to ReportBar, which calls back
 * through the port methods here. Tree and viewer may be null; the methods that use them then do
 * nothing or return an empty result.
 */
#include "reports/forms/report_bar_view.h"

#include <QAction>
#include <QKeySequence>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/common/shared_procedures.h"
#include "platform/ui/desktop_open.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "reports/command_hooks.h"
#include "reports/forms/report_dialogs.h"
#include "reports/forms/report_print.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"

namespace gj::reports {

namespace {

// The key of each tool: Alt plus the letter its caption shows (Alt plus
// PgUp and PgDn turn the pages). The letters of the main window's menus
// (F, E, X, S, G, W, H) are left to them.
const std::pair<const char*, int> kToolKeys[] = {
    {"butwjj", Qt::Key_K},  {"butnew", Qt::Key_N},   {"butdelete", Qt::Key_R}, {"butsave", Qt::Key_A},
    {"butname", Qt::Key_T}, {"butdkfa", Qt::Key_O},  {"butbcfa", Qt::Key_V},   {"butprint", Qt::Key_P},
    {"butexcel", Qt::Key_L}, {"butpdf", Qt::Key_D},  {"butset", Qt::Key_J},    {"butck", Qt::Key_Q},
    {"butbig", Qt::Key_I},  {"butsmall", Qt::Key_U}, {"butup", Qt::Key_PageUp}, {"butnext", Qt::Key_PageDown},
    {"butdj", Qt::Key_Z},   {"butline", Qt::Key_B},  {"butym", Qt::Key_Y},     {"butbh", Qt::Key_M},
    {"butxs", Qt::Key_C},   {"butblank", Qt::Key_1},
};

}  // namespace

void fillreportbar(QToolBar* bar, QWidget* pane) {
    for (const ReportBarTool& t : reportbartools()) {
        QAction* a = bar->addAction(QString::fromUtf8(t.caption));
        // The object name is what a click later hands to ReportBar, so it must stay equal to the
        // tool's name.
        a->setObjectName(QString::fromLatin1(t.name));
        a->setToolTip(QString::fromUtf8(t.tooltip));
        if (!*t.caption) a->setText(QString::fromUtf8(t.tooltip));  // a name for the picture-only tools
        a->setCheckable(t.toggle);
        if (t.separatorafter) bar->addSeparator();
        // Without a pane there is nowhere to listen for keys, so captions and tips stay free of
        // them as well.
        if (!pane) continue;
        for (const auto& [name, key] : kToolKeys) {
            // A tool missing from the key table gets no shortcut and is otherwise complete.
            if (qstrcmp(name, t.name) != 0) continue;
            // A letter shows in the caption; a picture-only tool and the
            // page keys say theirs in the tip.
            const QString keyname = QKeySequence(Qt::ALT | Qt::Key(key)).toString(QKeySequence::NativeText);
            // Qt's codes for digits and letters equal their characters, Key_K being 0x4B, so
            // QChar(key) gives the letter. Key_PageUp lies far above Key_Z and takes the tooltip
            // branch.
            if (*t.caption && key >= Qt::Key_0 && key <= Qt::Key_Z)
                a->setText(ui::withaccesskey(a->text(), QChar(key)));
            else
                a->setToolTip(a->toolTip() + QStringLiteral(" (") + keyname + QLatin1Char(')'));
            ui::panekey(pane, a, key);
        }
    }
}

namespace {

ReportBarNode nodeof(const QTreeWidgetItem* item) {
    // Filled by position: key, title, folder flag and tick must keep the order of ReportBarNode.
    return {item->data(0, Qt::UserRole).toString(), item->text(0),
            item->data(0, Qt::UserRole + 1).toInt() == kReportFolderImage, item->checkState(0) == Qt::Checked};
}

// Lists a parent before its children and siblings from top to bottom, using a stack instead of
// recursion. Pushing in reverse makes takeLast() return the upper sibling first: roots A (with A1,
// A2) and B give A, A1, A2, B. The result is a snapshot of pointers, valid while no item is
// deleted.
QList<QTreeWidgetItem*> treeorder(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> out;
    QList<QTreeWidgetItem*> pending;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) pending << tree->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        out << item;
        for (int i = item->childCount() - 1; i >= 0; --i) pending << item->child(i);
    }
    return out;
}

// The extension a dialog filter names ("报表方案|*.vxfa|" gives vxfa).
QString filterextension(const QString& filter) {
    // The first pattern alone counts: "图片|*.bmp;*.ico|" gives bmp. A filter without "*." gives an
    // empty extension.
    const int at = int(filter.indexOf(QStringLiteral("*.")));
    if (at < 0) return {};
    QString ext = filter.mid(at + 2);
    const int end = int(ext.indexOf(QRegularExpression(QStringLiteral("[|;]"))));
    return end < 0 ? ext : ext.left(end);
}

}  // namespace

// m_bar receives this object as its port while it is still being built. The tree, viewer, pane and
// owner members are set before it, m_statusband after it.
ReportBarWindow::ReportBarWindow(project::ProjectSession& session, ProjectReport& report, QToolBar* bar,
                                 QTreeWidget* tree, ReportViewer* viewer, QList<QWidget*> treepanes, QWidget* owner)
    : QObject(owner),
      m_session(session),
      m_report(report),
      m_tree(tree),
      m_viewer(viewer),
      m_treepanes(std::move(treepanes)),
      m_owner(owner),
      m_bar(session, report, *this) {
    for (QAction* a : bar->actions()) {
        // Separators are actions too and carry no command; an action without a name could not be
        // told apart by ReportBar.
        if (a->isSeparator() || a->objectName().isEmpty()) continue;
        const QString name = a->objectName();
        // triggered follows clicks and shortcuts but not setChecked(), so code can set a toggle
        // without running its command. The name is captured by value because the slot outlives the
        // loop.
        connect(a, &QAction::triggered, this, [this, name](bool checked) { m_bar.click(name, checked); });
    }
}

ReportBarWindow::~ReportBarWindow() = default;

QList<ReportBarNode> ReportBarWindow::reportnodes() {
    QList<ReportBarNode> out;
    if (!m_tree) return out;
    for (const QTreeWidgetItem* item : treeorder(m_tree)) out << nodeof(item);
    return out;
}

std::optional<ReportBarNode> ReportBarWindow::selectedreport() {
    // The tree's current item counts as the selection, whether or not it is ticked.
    if (!m_tree || !m_tree->currentItem()) return std::nullopt;
    return nodeof(m_tree->currentItem());
}

void ReportBarWindow::setreportchecked(const QString& key, bool checked) {
    if (!m_tree) return;
    // Goes through the whole tree without stopping, so nodes that share a key are set alike.
    for (QTreeWidgetItem* item : treeorder(m_tree))
        if (item->data(0, Qt::UserRole).toString() == key) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void ReportBarWindow::removereportnode(const QString& key) {
    if (!m_tree) return;
    for (QTreeWidgetItem* item : treeorder(m_tree))
        if (item->data(0, Qt::UserRole).toString() == key) {
            // Deleting an item deletes its children as well, which leaves dangling pointers in the
            // list being walked; the loop must end here.
            delete item;  // the tree selects a neighbour
            return;
        }
}

void ReportBarWindow::rebuildreporttree() {
    // While the hook is unset the tree stays as it is.
    if (const auto& loadbb = project::unitloadhooks().loadbb) loadbb(m_session);
}

// An answer other than Yes counts as a refusal.
bool ReportBarWindow::ask(const QString& question) { return ui::ask(question) == ui::Answer::Yes; }

QString ReportBarWindow::openfile(const QString& folder, const QString& title, const QString& filter) {
    const QString ext = filterextension(filter);
    // Mode 1 opens a file, mode 2 in savefile() saves one; the extension comes from the filter so
    // that the two cannot disagree.
    return common::filedialog({}, 1, folder, title, filter, ext, ext);
}

QString ReportBarWindow::savefile(const QString& folder, const QString& title, const QString& filter,
                                  const QString& proposed) {
    const QString ext = filterextension(filter);
    return common::filedialog(proposed, 2, folder, title, filter, ext, ext);
}

bool ReportBarWindow::printreport(ProjectReport& report, bool dialog) {
    // With a dialog, a report paged by bill may get the bill choice of Frmdy; without one it goes
    // straight to printing. The qualified name is needed because this method hides the free
    // function.
    return dialog ? printfromreportbar(report, m_owner) : reports::printreport(report, m_owner, false);
}

bool ReportBarWindow::opendocument(const QString& path) { return ui::opendocument(path); }

void ReportBarWindow::showpagesettings() {
    // Frmsetym calls this back after OK has stored the settings, so the selected report is loaded
    // with the new ones; Cancel does not call it.
    Frmsetym dialog(m_session, [this] { loadselected(m_session, m_report, 1); }, m_owner);
    dialog.exec();
}

void ReportBarWindow::showdesigner() {
    if (const auto& frmbbsj = commandhooks().frmbbsj) frmbbsj(m_session);
}

void ReportBarWindow::zoom(bool in) {
    if (!m_viewer) return;
    if (in)
        m_viewer->zoomin();
    else
        m_viewer->zoomout();
}

void ReportBarWindow::turnpage(bool forward) {
    if (m_viewer) m_viewer->setcurrentpage(m_viewer->currentpage() + (forward ? 1 : -1));
}

void ReportBarWindow::setfullscreen(bool on) {
    // The panes are hidden, not removed, so leaving full display brings them back as they were.
    // Null entries are skipped.
    for (QWidget* w : m_treepanes)
        if (w) w->setVisible(!on);
}

void ReportBarWindow::tell(const QString& text) { ui::tell(text, ui::Style::Exclamation); }

void ReportBarWindow::inform(const QString& text) { ui::tell(text, ui::Style::Information); }

void ReportBarWindow::status(const QString& text) {
    // Text sent before setstatusband() is called is dropped.
    if (m_statusband) m_statusband(text);
}

}  // namespace gj::reports
