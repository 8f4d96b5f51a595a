/*
 * Provides two pages that list project files and a dialog that offers recoverable copies. The
 * folder page keeps its combo box, tree and file list in step through setfolder(), and the folder
 * in the combo box decides what the list shows and what the buttons act on. Both pages report a
 * double-clicked row by emitting openrequested with the path from okpath(). The dialog splits its
 * rows by tick mark into copies to restore and copies to decline. Disk and database work is left
 * to helper functions; the code here passes them the choice and updates the widgets from their
 * results.
 */
#include "app/forms/open_pages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/forms/name_dialogs.h"
#include "app/project_files.h"
#include "app/recent_list.h"
#include "app/recovery.h"
#include "platform/ui/window_fit.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

QTreeWidget* filelistwidget(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    return list;
}

// Reads the current row, not the selection; without a current row the result is an empty string,
// which the callers take as "nothing chosen".
QString selectedtext(const QTreeWidget* list, int column) {
    const QTreeWidgetItem* item = list->currentItem();
    return item ? item->text(column) : QString();
}

}  // namespace

// ---- 现存 ----

ExistingFilesPage::ExistingFilesPage(const QString& programfolder, QWidget* parent)
    : QWidget(parent), m_home(programfolder) {
    setObjectName(QStringLiteral("existingfiles"));
    auto* where = new QLabel(QStringLiteral("文件位置:"), this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo2"));
    m_combo->setEditable(true);
    // Typed texts are not inserted by the combo box itself; the Return handler below adds them,
    // after checking for duplicates.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The folder tree shows the user's own folders: his home when the
    // program's folder lies in it, else the program's folder; other users'
    // folders and the system's are not browsed.
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString program = QDir::cleanPath(QFileInfo(programfolder).absoluteFilePath());
    // The slash keeps a folder that merely begins with the same letters from matching: with home
    // /home/ab, /home/ab/prog gives the root /home/ab, while /home/abc/prog is outside and becomes
    // the root itself.
    const QString root = program == home || program.startsWith(home + QLatin1Char('/')) ? home : program;
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model starts reading and watching the disk only once a root path is set; setRootIndex
    // below then limits what the tree shows to that folder.
    m_model->setRootPath(root);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("Dir1"));
    m_tree->setModel(m_model);
    m_tree->setRootIndex(m_model->index(root));
    m_tree->setHeaderHidden(true);
    for (int c = 1; c < m_model->columnCount(); ++c) m_tree->hideColumn(c);

    m_list = filelistwidget(
        QStringLiteral("ListV1(0)"),
        {QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("日期"), QStringLiteral("备注")},
        this);

    auto* top = new QHBoxLayout;
    top->addWidget(where);
    top->addWidget(m_combo);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->setStretchFactor(1, 2);
    auto* buttons = new QHBoxLayout;
    // The number is both the index in m_buttons and the one in the object name. There is no button
    // 3, so the copy button is 4.
    const std::pair<int, const char*> captions[] = {
        {0, "新建(&N)"}, {1, "删除(&D)"}, {2, "更名(&R)"}, {4, "复制(&C)"}};
    for (const auto& [i, text] : captions) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        m_buttons[i] = b;
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    m_newg = new Frmnewg(this);
    m_copy = new Frmcopy(this);
    // The button handlers reach the dialogs only through these two callables. An empty name, or
    // false from copydialog, means that nothing is to be done.
    namedialog = [this](const QString& caption, const QString& text) { return m_newg->ask(caption, text); };
    copydialog = [this](QString& number, QString& name) {
        if (!m_copy->ask()) return false;
        number = m_copy->number();
        name = m_copy->name();
        return true;
    };

    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // The last click decides what delete and rename act on: a click in the tree selects folder
        // mode, a click in the file list switches back to the file.
        m_foldermode = true;
        setfolder(m_model->filePath(index));
    });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { m_foldermode = false; });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && !item->text(0).isEmpty()) emit openrequested(okpath());
    });
    connect(m_combo, &QComboBox::activated, this, [this](int) { onfolderbox(); });
    connect(m_combo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString text = m_combo->currentText();
        if (text.isEmpty()) return;
        // The item is added as typed, before setfolder() cleans the path; setfolder() changes only
        // the edit text, not the stored items.
        if (m_combo->findText(text) < 0) m_combo->addItem(text);
        onfolderbox();
    });
    connect(m_buttons[0], &QPushButton::clicked, this, &ExistingFilesPage::newfolder);
    connect(m_buttons[1], &QPushButton::clicked, this, &ExistingFilesPage::deleteselected);
    connect(m_buttons[2], &QPushButton::clicked, this, &ExistingFilesPage::renameselected);
    connect(m_buttons[4], &QPushButton::clicked, this, &ExistingFilesPage::copyselected);
}

ExistingFilesPage::~ExistingFilesPage() = default;

QPushButton* ExistingFilesPage::command1(int index) const {
    return index >= 0 && index < 5 ? m_buttons[index] : nullptr;
}

void ExistingFilesPage::onfolderbox() {
    const QString text = m_combo->currentText();
    if (!text.isEmpty()) setfolder(text);
}

// The one way to change the shown folder. The path is cleaned first, so /work/a/../b becomes
// /work/b. The combo text must be set before filllist(), because folder() reads it first. A folder
// the model doesn't know leaves the tree's current row alone, but the list is still filled for it.
void ExistingFilesPage::setfolder(const QString& f) {
    if (f.isEmpty()) return;
    const QString folder = withseparator(QDir::cleanPath(f));
    m_combo->setEditText(folder);
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    filllist();
}

// The combo text wins over the tree, so a path that has been typed but not yet confirmed with
// Return already counts as the folder. The tree is asked only when the box is empty.
QString ExistingFilesPage::folder() const {
    const QString text = m_combo->currentText();
    if (!text.isEmpty()) return QDir::cleanPath(text);
    const QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void ExistingFilesPage::filllist() {
    m_list->clear();
    for (const ProjectFileItem& i : listprojectfiles(folder()))
        new QTreeWidgetItem(m_list, {i.title, i.size, i.date, QString()});
    ui::fitcolumns(m_list);
}

// Compares only the number of files with the number of rows, so an unchanged folder keeps its rows
// and the current one.
void ExistingFilesPage::refreshifchanged() {
    if (countprojectfiles(folder()) != m_list->topLevelItemCount()) filllist();
}

// Adds to the items already there and skips entries that are present, so calling it again with the
// same value adds nothing.
void ExistingFilesPage::sethistory(const QString& value) {
    for (const QString& entry : parsefolderhistory(value))
        if (m_combo->findText(entry) < 0) m_combo->addItem(entry);
}

QString ExistingFilesPage::history() const {
    QStringList items;
    for (int i = 0; i < m_combo->count(); ++i) items << m_combo->itemText(i);
    return writefolderhistory(withseparator(folder()), items);
}

QString ExistingFilesPage::selectedtitle() const { return selectedtext(m_list, 0); }

// Both the combo text and the tree's folder are handed over, with the program folder, and
// existingtabpath() forms the path from them. Without a chosen title the result is empty.
QString ExistingFilesPage::okpath() const {
    const QString title = selectedtitle();
    if (title.isEmpty()) return {};
    const QModelIndex index = m_tree->currentIndex();
    return existingtabpath(m_combo->currentText(), index.isValid() ? m_model->filePath(index) : QString(),
                           m_home, title);
}

void ExistingFilesPage::newfolder() {
    const QString name = namedialog(QStringLiteral("新建项目"), QString());
    if (name.isEmpty()) return;
    if (const auto made = newprojectfolder(folder(), name)) setfolder(*made);
}

void ExistingFilesPage::deleteselected() {
    const QStringList open = openprojectfiles(windowslots());
    if (m_foldermode) {
        // On success the list moves to the returned parent, since the folder shown until now is
        // gone. Without a result the page stays as it was.
        if (const auto parent = deleteprojectfolder(folder(), open)) setfolder(*parent);
        return;
    }
    const QString title = selectedtitle();
    if (title.isEmpty()) return;
    if (!deleteprojectfile(folder(), title, m_home, open)) return;
    // Deleting the item also takes it out of the list, and Qt moves the current row to a
    // neighbour. That row is selected below so the highlight matches what the next command will
    // use.
    delete m_list->currentItem();
    m_list->setFocus();
    if (QTreeWidgetItem* next = m_list->currentItem()) next->setSelected(true);
}

void ExistingFilesPage::renameselected() {
    const QStringList open = openprojectfiles(windowslots());
    if (m_foldermode) {
        const QString old = QFileInfo(folder()).fileName();
        // The folder named kMyProjects keeps its name; the dialog isn't even shown for it.
        if (old == kMyProjects) return;
        const QString text = namedialog(QStringLiteral("项目重命名"), old);
        if (text == old) return;
        if (const auto renamed = renameprojectfolder(folder(), text, open)) setfolder(*renamed);
        return;
    }
    const QString title = selectedtitle();
    if (title.isEmpty()) return;
    const QString text = namedialog(QStringLiteral("文件重命名"), title);
    // Only the title cell is changed after a successful rename; without a refill the row stays
    // current.
    if (renameprojectfile(folder(), title, text, open)) m_list->currentItem()->setText(0, text);
}

void ExistingFilesPage::copyselected() {
    QString number, name;
    // An empty name ends the command, while an empty number is passed on to copyproject().
    if (!copydialog(number, name) || name.isEmpty()) return;
    if (copyproject(folder(), selectedtitle(), number, name)) filllist();
}

// ---- 最新 ----

RecentFilesPage::RecentFilesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recentfiles"));
    m_list = filelistwidget(
        QStringLiteral("ListV1(2)"),
        {QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("日期"), QStringLiteral("备注")},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && !item->text(0).isEmpty()) emit openrequested(okpath());
    });
}

void RecentFilesPage::fill(db::Database* systemdb) {
    if (!systemdb) return;
    RecentFill f;
    try {
        f = fillrecentlist(*systemdb, openprojectfiles(windowslots()));
    } catch (const db::DbError&) {
        return;  // no filelist: the list stays as it is
    }
    // Without rows the list stays as it is.
    if (f.items.isEmpty() && f.purged == 0) return;
    // Also reached with no items when purged is not zero: with 0 items and 2 purged, the old rows
    // must go and the list ends up empty.
    m_list->clear();
    for (const RecentItem& i : f.items) new QTreeWidgetItem(m_list, {i.title, i.size, i.date, i.path});
    ui::fitcolumns(m_list);
    applyrecenttools(mainbars(), f.tools);
}

void RecentFilesPage::reloadifmarked(db::Database* systemdb) {
    if (takerecentreload()) fill(systemdb);
}

// fill() puts the full path in the fourth column, so the path is read back from there and not
// built from the title.
QString RecentFilesPage::okpath() const {
    if (selectedtext(m_list, 0).isEmpty()) return {};
    return selectedtext(m_list, 3);
}

// ---- 恢复上次文件 ----

Frmhf::Frmhf(const QString& programfolder, QWidget* parent, const QStringList& except)
    : QDialog(parent), m_home(programfolder) {
    setObjectName(QStringLiteral("Frmhf"));
    setWindowTitle(kRecoveryCaption);
    setModal(true);
    m_list = filelistwidget(QStringLiteral("ListView1"),
                            {QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("日期")}, this);
    // Every copy starts ticked, so pressing restore at once recovers them all. The path has no
    // column of its own and travels as user data on the first one, where items() picks it up.
    for (const RecoverableCopy& c : listrecoverable(programfolder, except)) {
        auto* item = new QTreeWidgetItem(m_list, {c.title, c.size, c.date});
        item->setCheckState(0, Qt::Checked);
        item->setData(0, Qt::UserRole, c.path);
    }
    ui::fitcolumns(m_list);
    m_restore = new QPushButton(QStringLiteral("恢复(&S)"), this);
    m_cancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_restore, &QPushButton::clicked, this, &Frmhf::restore);
    connect(m_cancel, &QPushButton::clicked, this, &Frmhf::decline);
}

bool Frmhf::hascopies() const { return m_list->topLevelItemCount() > 0; }

// The constructor has already filled the list, so with no copies nothing is shown. Escape and the
// close button reject without reaching the Cancel button's handler, so declining is also done
// here.
void Frmhf::offer(const QString& programfolder, QWidget* parent, const QStringList& except) {
    Frmhf dialog(programfolder, parent, except);
    if (dialog.hascopies() && dialog.exec() != QDialog::Accepted) dialog.decline();
}

// Each row falls into exactly one of the two calls: of three rows with one unticked, items(true)
// gives two and items(false) gives one.
QList<RecoverableCopy> Frmhf::items(bool ticked) const {
    QList<RecoverableCopy> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        if ((item->checkState(0) == Qt::Checked) != ticked) continue;
        out << RecoverableCopy{item->data(0, Qt::UserRole).toString(), item->text(0), item->text(1),
                               item->text(2)};
    }
    return out;
}

void Frmhf::restore() {
    // The unticked copies are declined, not left over for another time; the ticked ones are then
    // recovered into the program folder's context given by m_home.
    declinerecovery(items(false));
    recovercopies(m_home, items(true));
    accept();
}

// Clearing every tick first makes items(false) return all rows, so copies that were still ticked
// are declined as well.
void Frmhf::decline() {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    declinerecovery(items(false));
    reject();
}

}  // namespace gj::app
