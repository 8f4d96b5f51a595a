#include "app/forms/file_chooser_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QIdentityProxyModel>

#include "platform/files/program_folder.h"

namespace gj::app {

namespace {

// The dialog's file list in Chinese. Qt's catalogues translate the dialog's
// own captions, but the list takes its sizes (KiB), kinds (Folder, … File)
// and dates (month names) from the model and the system's locale, which
// may be English: those columns are written here.
class ChineseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || !index.isValid() || index.column() == 0 ||
            (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : filesize(info.size());
        case 2:
            return filekind(info);
        case 3:
            return info.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const captions[] = {"名称", "大小", "类型", "修改日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    static QString filesize(qint64 bytes) {
        static const char* const units[] = {"千字节", "兆字节", "吉字节", "太字节"};
        if (bytes < 1024) return QStringLiteral("%1 字节").arg(bytes);
        double value = double(bytes) / 1024;
        int unit = 0;
        while (value >= 1024 && unit < 3) {
            value /= 1024;
            ++unit;
        }
        return QStringLiteral("%1 %2").arg(QLocale::c().toString(value, 'f', value < 10 ? 1 : 0),
                                           QString::fromUtf8(units[unit]));
    }

    static QString filekind(const QFileInfo& info) {
        if (info.isDir()) return QStringLiteral("文件夹");
        if (info.isSymLink() && !info.exists()) return QStringLiteral("快捷方式");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

}  // namespace

std::unique_ptr<QFileDialog> FileChooserDialog::makeDialog(QWidget* parent, Mode mode,
                                                           const QString& defaultName,
                                                           const QString& initialFolder, const QString& title,
                                                           const QString& filter) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    // Any name may be typed in either mode: filedialog itself tells the user
    // when a file to open does not exist, and asks before overwriting.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(mode == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt's own dialog (a desktop's native one speaks the desktop's language),
    // with its file list in Chinese.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    dialog->setProxyModel(new ChineseFileList(dialog.get()));
    // Sizes, kinds and dates are read whole, and the names take the room
    // that leaves, so that at any size of the dialog no column lies past
    // the list's edge (Qt gives the names a fixed width of their own, which
    // at the opening size pushes the dates out); so are the places of the
    // side bar.
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c <= 3; ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    if (auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8);
    const QString qtFilter = common::qtFileFilter(filter);
    if (!qtFilter.isEmpty()) dialog->setNameFilter(qtFilter);
    // The folder the command names; when it is missing, the program folder,
    // never the folder the process happened to start in.
    QString folder = initialFolder;
    if (folder.isEmpty() || !QDir(folder).exists()) folder = files::ProgramFolder::home();
    if (!folder.isEmpty() && QDir(folder).exists()) dialog->setDirectory(folder);
    if (!defaultName.isEmpty()) dialog->selectFile(defaultName);
    return dialog;
}

QString FileChooserDialog::choose(Mode mode, const QString& defaultName, const QString& initialFolder,
                                  const QString& title, const QString& filter) {
    auto dialog = makeDialog(QApplication::activeWindow(), mode, defaultName, initialFolder, title, filter);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace gj::app
