#include "app/forms/file_chooser_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "platform/files/program_folder.h"

namespace gj::app {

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
