// Program entry: resolves the program folder, fills it from the shipped data,
// installs the message boxes and shows the main window.
#include "app/forms/main_window.h"
#include "platform/files/program_folder.h"
#include "platform/ui/message_box_prompter.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gujia"));
    QApplication::setOrganizationName(QStringLiteral("gujia"));

    const QStringList args = QApplication::arguments();
    using gj::files::ProgramFolder;
    ProgramFolder::setHome(ProgramFolder::resolveHome(args));
    ProgramFolder::install(ProgramFolder::findShippedData());

    gj::ui::setPrompter(std::make_unique<gj::ui::MessageBoxPrompter>());

    gj::app::MainWindow window;
    window.show();

    // --quit-after MS: close the program after the given time (smoke tests).
    const int quitIndex = args.indexOf(QStringLiteral("--quit-after"));
    if (quitIndex > 0 && quitIndex + 1 < args.size())
        QTimer::singleShot(args.at(quitIndex + 1).toInt(), &app, &QApplication::quit);

    return app.exec();
}
