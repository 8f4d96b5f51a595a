// Program entry: resolves the program folder, fills it from the shipped data,
// installs the message boxes and runs the start sequence (splash, product
// configuration, main window, command line). The program ends through the
// main window's close, which asks every project window first.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <memory>

#include "app/command_line.h"
#include "app/forms/desktop_look.h"
#include "app/forms/download_window.h"
#include "app/forms/file_chooser_dialog.h"
#include "app/forms/program_dialogs.h"
#include "app/forms/startup_controller.h"
#include "app/open_project.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/ui/message_box_prompter.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gujia"));
    QApplication::setOrganizationName(QStringLiteral("gujia"));
    // The program ends by its shutdown tick, not when a window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's texts in Chinese, tool pictures, the program's icon, dialogs that
    // fit their content.
    gj::app::installdesktoplook(app);

    QApplication::setApplicationVersion(QStringLiteral(GUJIA_VERSION));
    // --help and --version print and end here, an unknown option is told
    // and ends the program with 1, before any window or folder is made.
    QCommandLineParser parser;
    gj::app::describecommandline(parser);
    parser.process(app);

    const QStringList args = QApplication::arguments();
    using gj::files::ProgramFolder;
    ProgramFolder::setHome(ProgramFolder::resolveHome(args));
    ProgramFolder::install(ProgramFolder::findShippedData());

    gj::ui::setPrompter(std::make_unique<gj::ui::MessageBoxPrompter>());
    gj::ui::setInputAsker(std::make_unique<gj::ui::InputDialogAsker>());
    gj::common::setFileChooser(std::make_unique<gj::app::FileChooserDialog>());
    gj::app::installprogramdialogs();
    gj::app::setdownloadprogress(std::make_unique<gj::app::DownloadWindow>());

    gj::app::StartupController startup(ProgramFolder::home(), args);
    startup.start();

    // --quit-after MS: close the program after the given time, through the
    // ordinary shutdown (smoke tests).
    if (parser.isSet(QStringLiteral("quit-after")))
        QTimer::singleShot(parser.value(QStringLiteral("quit-after")).toInt(), &startup,
                           &gj::app::StartupController::requestQuit);

    const int code = app.exec();
    // What the program still holds goes before static destruction, while
    // the objects it uses exist.
    gj::app::releaseallworkingcopies();
    gj::app::setdownloadprogress(nullptr);
    return code;
}
