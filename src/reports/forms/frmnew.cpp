/*
 * Runs the dialog that adds a report or folder to the catalogue or changes a report's properties,
 * and carries the result into the window. The caption picks the mode twice: the constructor
 * presets the boxes by it, and ok() chooses the catalogue call by it. Once the catalogue has taken
 * a change, showcatalogueentry() rebuilds the tree, puts the ticks back and moves the session's
 * selected node. The key it returns is what the report tab then loads, so the catalogue change has
 * to come first.
 */
#include "reports/forms/frmnew.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "libraries/forms/library_pane.h"
#include "libraries/library_tree.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/ui/desktop_pictures.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "reports/command_hooks.h"
#include "reports/forms/dialog_buttons.h"
#include "reports/forms/frmbbsj.h"
#include "reports/report_catalogue.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"

namespace gj::reports {

namespace {

QString templatefolder() { return QDir(files::ProgramFolder::home()).filePath(QStringLiteral("报表文件")); }

// A caption without 新建 counts as properties mode, so a further caption for adding must contain it,
// or OK would change the selected report.
bool propertiesmode(const QString& caption) { return !caption.contains(QStringLiteral("新建")); }

// The class an entry gets: the selected node's, else the window's pricing mode.
int entryclass(const project::ProjectSession& s) {
    // A key is asked for its class only when it holds a hyphen; with no selected node, or a key
    // without a hyphen, the pricing mode stands in.
    const auto& node = s.window.reportselected;
    if (node && node->key.contains(QLatin1Char('-'))) return keyclass(node->key);
    return s.pricingmode;
}

}  // namespace

Frmnew::Frmnew(project::ProjectSession& session, const QString& caption, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmnew"));
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this, grid](const char* text, int row) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        grid->addWidget(l, row, 0, Qt::AlignTop);
    };
    label("报表名称:", 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1(0)"));
    grid->addWidget(m_name, 0, 1, 1, 2);
    label("报表文件:", 1);
    m_template = new QComboBox(this);
    m_template->setObjectName(QStringLiteral("Combb(0)"));
    m_template->setEditable(true);
    m_template->setMinimumContentsLength(40);
    grid->addWidget(m_template, 1, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("cmdex(0)"));
    grid->addWidget(browse, 1, 2);
    label("报表类别:", 2);
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("Combb(1)"));
    m_class->addItems(reportclasses());
    // The entry keeps the class of the place it is made in (or of the
    // report): the list shows it.
    m_class->setEnabled(false);
    grid->addWidget(m_class, 2, 1, 1, 2);
    label("备注:", 3);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Text1(1)"));
    m_remark->setFixedHeight(80);
    grid->addWidget(m_remark, 3, 1, 1, 2);
    v->addLayout(grid);
    QPushButton* okbutton = okcancelrow(this, v, QStringLiteral("cmdex(1)"), QStringLiteral("cmdex(2)")).first;

    QFont f(ui::cjkfamily());
    f.setPointSize(9);
    // Reaches only the widgets that exist by now; one created further down would keep the dialog's
    // own font.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(f);

    // The templates of 报表文件, by their full paths.
    const QDir folder(templatefolder());
    for (const QString& file : folder.entryList({QStringLiteral("*.vxbb")}, QDir::Files, QDir::Name))
        m_template->addItem(folder.filePath(file));
    // A combo box makes its first item current when it is filled, so both calls are needed for the
    // dialog to open without a template.
    m_template->setCurrentIndex(-1);
    m_template->setEditText(QString());

    int cls = entryclass(m_session);
    if (propertiesmode(caption) && m_session.projectdb) {
        // The stored row also overrides the class taken from the tree node. Without a row the
        // boxes stay blank, as they do for a new entry.
        if (const auto row = selectedreportrow(*m_session.projectdb, m_session.window.reportselected)) {
            m_name->setText(row->name);
            m_template->setEditText(row->path);
            m_remark->setPlainText(row->note);
            cls = row->cls;
        }
    }
    // Class n stands at index n - 1, so class 3 selects index 2. A class outside 1 to count()
    // leaves nothing selected, and ok() then reads an empty class text.
    m_class->setCurrentIndex(cls >= 1 && cls <= m_class->count() ? cls - 1 : -1);

    // activated reports a user's choice and not a change made by code, so presetting the template
    // box does not replace the stored title.
    connect(m_template, &QComboBox::activated, this, &Frmnew::choosetemplate);
    connect(browse, &QPushButton::clicked, this, &Frmnew::browse);
    connect(okbutton, &QPushButton::clicked, this, [this] { ok(); });
}

void Frmnew::choosetemplate(int index) {
    if (index < 0 || index >= m_template->count()) return;
    // Written out because a direct call with an index does not move the combo box's current item,
    // and ok() reads the box's text.
    m_template->setEditText(m_template->itemText(index));
    m_name->setText(common::filetitle(m_template->itemText(index)));
}

void Frmnew::browse() {
    const QString file = common::filedialog({}, 1, templatefolder(), QStringLiteral("打开报表文件"),
                                             QStringLiteral("报表文件|*.vxbb;*.vxbb|"), QStringLiteral("vxbb"),
                                             QStringLiteral("vxbb"));
    // An empty path means that nothing was chosen; template and name keep their text.
    if (file.isEmpty()) return;
    m_template->setEditText(file);
    m_name->setText(common::filetitle(file));
}

bool Frmnew::ok() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return false;
    db::Database& db = *m_session.projectdb;
    const QString caption = windowTitle();
    // A class text that gives 0 is replaced by the session's pricing mode.
    const int fallback = classofentry(m_class->currentText()) ? classofentry(m_class->currentText()) : m_session.pricingmode;
    CatalogueChange change;
    if (propertiesmode(caption))
        change = setreportproperties(db, m_session.window.reportselected, fallback, m_name->text(),
                                     m_template->currentText(), m_remark->toPlainText());
    else
        change = newcatalogueentry(db, m_session.window.reportselected, fallback,
                                   caption.contains(QStringLiteral("文件夹")) ? NewEntry::Folder : NewEntry::Report,
                                   m_name->text(), m_template->currentText(), m_remark->toPlainText());
    // Leaves before accept(), so the dialog stays open with the user's input and neither tree nor
    // page counter is touched.
    if (!change.done) return false;
    accept();
    // Searches by the title and class the change reports, not by the text of the boxes.
    const QString key = showcatalogueentry(m_session, change.name, change.cls);
    // Has to precede loadview(), so that the entry's pages are numbered from 1.
    reportstate().pagecounter = 1;
    if (project::ProjectWindow* w = project::ProjectWindow::windowof(&m_session)) {
        w->setFocus();
        // An empty key means the entry was not found in the rebuilt tree; the report tab then
        // keeps what it shows.
        if (!key.isEmpty()) loadview(m_session, w->report(), 0, change.name, key);
    }
    return true;
}

QString showcatalogueentry(project::ProjectSession& session, const QString& name, int cls) {
    project::ProjectWindow* w = project::ProjectWindow::windowof(&session);
    QTreeWidget* tree = w ? w->tree1(6) : nullptr;
    // The ticks of the batch selection, by title and class.
    QSet<QPair<QString, int>> ticked;
    // The ticks must be collected before filltree() puts the new nodes into the tree.
    if (tree)
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked)
                ticked.insert({(*it)->text(0), keyclass((*it)->data(0, Qt::UserRole).toString())});
    libraries::LibraryTree model;
    loadbb(session, model, nullptr);
    QStandardItem* selected = nullptr;
    for (QStandardItem* node : model.addedOrder()) {
        const QString key = node->data(libraries::KeyRole).toString();
        // Nodes that share title and class cannot be told apart here: if one of them was ticked,
        // all of them are ticked afterwards.
        if (ticked.contains({node->text(), keyclass(key)})) node->setCheckState(Qt::Checked);
        // The first match in the model's order wins; a later node with the same title and class is
        // passed over.
        if (!selected && node->text() == name && keyclass(key) == cls) selected = node;
    }
    if (tree) libraries::filltree(*tree, model, selected);
    // By now the tree is already refilled, while the session's selected node keeps its former
    // value.
    if (!selected) return {};
    const QString key = selected->data(libraries::KeyRole).toString();
    // Key, title and folder flag are replaced together so that they describe the same node; the
    // folder flag is derived from the node's image.
    session.window.reportselected = project::ProjectWindowState::ReportNode{
        key, selected->text(), selected->data(libraries::ImageRole).toInt() == kReportFolderImage};
    return key;
}

void showfrmnew(project::ProjectSession& session, const QString& caption, const std::function<void(Frmnew&)>& run) {
    // The dialog lives on the stack, so `run` must not keep the reference it is given.
    Frmnew dialog(session, caption, project::ProjectWindow::windowof(&session));
    if (run) run(dialog);
    else dialog.exec();
}

void installcatalogueforms() {
    // Command code reaches the dialogs through these hooks; showdesigner() of the report bar, for
    // one, does nothing while its hook is unset.
    commandhooks().frmnew = [](project::ProjectSession& s, const QString& caption) { showfrmnew(s, caption); };
    commandhooks().frmbbsj = [](project::ProjectSession& s) { showfrmbbsj(s); };
}

}  // namespace gj::reports
