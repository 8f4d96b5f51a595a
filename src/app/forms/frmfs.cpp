/*
 * Shows folders, files and a preview grid for a FileOpenDialog, which holds the real state: the
 * listed folder, its file names and the current index. User actions go to m_dialog first, and
 * selectfolder and fillfiles then bring the widgets in line with it. Those updates move selections
 * themselves, so the handlers compare with m_dialog, or signals are blocked, to keep an update
 * from being taken for a new user action.
 */
#include "app/forms/frmfs.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/file_open_dialog.h"
#include "platform/files/file_list.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_view.h"
#include "app/forms/fortb.h"
#include "platform/ui/desktop_pictures.h"

namespace gj::app {

Frmfs::Frmfs(project::ProjectSession& session, FileOpenDialog& dialog, ProjectWindowPort* port, QWidget* parent)
    : QDialog(parent), m_session(session), m_dialog(dialog), m_port(port) {
    setObjectName(QStringLiteral("Frmfs"));
    setWindowTitle(dialog.caption);
    // Closing hides the window without deleting it, so its lifetime stays with whoever created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font(ui::cjkfamily(), 9);

    auto* v = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    m_drives = new QComboBox(left);
    m_drives->setObjectName(QStringLiteral("Drive1"));
    for (const QFileInfo& d : QDir::drives()) m_drives->addItem(QDir::toNativeSeparators(d.absoluteFilePath()));
    m_model = new QFileSystemModel(this);
    // The tree takes folders alone; the files of the chosen folder go into m_files.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model reads nothing until a root path is set; the empty path covers all drives.
    m_model->setRootPath(QString());
    m_folders = new QTreeView(left);
    m_folders->setObjectName(QStringLiteral("Dir1"));
    m_folders->setModel(m_model);
    // Column 0 holds the name; the further columns of the model, such as size and date, are
    // hidden.
    for (int c = 1; c < m_model->columnCount(); ++c) m_folders->hideColumn(c);
    m_folders->header()->hide();
    m_files = new QListWidget(left);
    m_files->setObjectName(QStringLiteral("File1"));
    for (QWidget* w : {static_cast<QWidget*>(m_drives), static_cast<QWidget*>(m_folders),
                       static_cast<QWidget*>(m_files)})
        w->setFont(font);
    lv->addWidget(m_drives);
    lv->addWidget(m_folders, 2);
    lv->addWidget(m_files, 1);
    // The grid works on the preview object of the dialog by address, so that object must outlive
    // the grid.
    m_preview = new grid::GridView(&dialog.preview(), split);
    m_preview->setObjectName(QStringLiteral("msjf"));
    split->addWidget(left);
    split->addWidget(m_preview);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    // The index goes into the object name, while the place on screen follows the order of the
    // calls: 上移 is cmdqd(7) and stands before 下移, cmdqd(6).
    const auto button = [this, buttons](int index, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("cmdqd(%1)").arg(index));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* outb = button(4, QStringLiteral("上一级"));
    QPushButton* inb = button(5, QStringLiteral("下一级"));
    QPushButton* up = button(7, QStringLiteral("上移"));
    QPushButton* down = button(6, QStringLiteral("下移"));
    buttons->addStretch(1);
    QPushButton* okb = button(0, QStringLiteral("确定"));
    QPushButton* cancel = button(1, QStringLiteral("取消"));
    v->addLayout(buttons);

    connect(outb, &QPushButton::clicked, this, [this] { m_dialog.outlineout(); });
    connect(inb, &QPushButton::clicked, this, [this] { m_dialog.outlinein(); });
    connect(up, &QPushButton::clicked, this, [this] { m_dialog.moveup(); });
    connect(down, &QPushButton::clicked, this, [this] { m_dialog.movedown(); });
    connect(okb, &QPushButton::clicked, this, &Frmfs::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textActivated fires when the user picks an entry, not when code changes the box.
    connect(m_drives, &QComboBox::textActivated, this, [this](const QString& drive) {
        m_folders->setRootIndex(m_model->index(drive));
        showfolder(drive);
    });
    // A click in the tree, or a move of its current folder by the keys.
    connect(m_folders, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { showfolder(m_model->filePath(index)); });
    // selectfolder sets the current index to the folder m_dialog already lists, so the paths are
    // equal and nothing more happens. Without the comparison showfolder and selectfolder would set
    // each other off again.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QString folder = m_model->filePath(index);
        if (index.isValid() && folder != m_dialog.list().path()) showfolder(folder);
    });
    // Row -1, no current file, is skipped, and so is the row m_dialog already has as its index.
    connect(m_files, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_dialog.list().listindex()) m_dialog.clickfile(row);
    });

    // The model reads folders in the background: the folder listed is
    // selected and brought into view once its parents are read.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString&) { selectfolder(); });
    selectfolder();
    fillfiles();
    resize(820, 520);
}

void Frmfs::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Brought into view once the tree has its size.
    QTimer::singleShot(0, this, &Frmfs::selectfolder);
}

// setfolder must come first, because the two calls after it read the path and the names from
// m_dialog.
void Frmfs::showfolder(const QString& folder) {
    m_dialog.setfolder(folder);
    selectfolder();
    fillfiles();
}

// Can be repeated at any time: it runs from the constructor, after showing, after a folder change
// and whenever the model has read a directory. With no folder, or one the model cannot find, the
// tree stays as it is.
void Frmfs::selectfolder() {
    const QString folder = m_dialog.list().path();
    if (folder.isEmpty()) return;
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid()) return;
    // The tree starts at the program folder, whose folders hold the table
    // files; a folder elsewhere shows from its drive.
    const QString home = QDir::cleanPath(files::ProgramFolder::home());
    // The added slash keeps the match to whole folder names: with home C:/gj, C:/gj/a is inside
    // but C:/gj2 is not. The equality test covers home itself.
    const bool inside = !home.isEmpty() && (folder == home || folder.startsWith(home + QLatin1Char('/')));
    const QModelIndex root = inside ? m_model->index(home) : QModelIndex();
    // Set on a change alone, since this runs again for each directory read. An invalid index as
    // root shows the tree from the drives.
    if (m_folders->rootIndex() != root) m_folders->setRootIndex(root);
    // Opens each ancestor from the parent upwards: for C:/gj/a these are C:/gj and then C:/. The
    // folder itself is not expanded.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) m_folders->expand(up);
    m_folders->setCurrentIndex(index);
    m_folders->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void Frmfs::fillfiles() {
    // Clearing and refilling moves the current row; unblocked, currentRowChanged could reach
    // clickfile for a row the user did not click.
    const QSignalBlocker block(m_files);
    m_files->clear();
    m_files->addItems(m_dialog.list().names());
    // A list index of -1 leaves no file selected.
    m_files->setCurrentRow(m_dialog.list().listindex());
}

// The inner accept does the work on the session; when it returns false the window stays open with
// its selection.
void Frmfs::ok() {
    if (m_dialog.accept(m_session, m_port)) accept();
}

}  // namespace gj::app
