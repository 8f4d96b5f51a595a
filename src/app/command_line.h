#pragma once
// The file named on the command line and where it goes: a project file is
// opened, other products' files and take-off files are imported. A file
// named there is only ever opened or imported, never run.
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace gj::app {

// The program's command line as Qt's parser reads it, the way a Linux
// program has it: --help and --version print and end the program, an
// unknown option is told; --home DIR names the program folder and
// --quit-after MS closes the program after that time (smoke tests).
void describecommandline(QCommandLineParser& parser);

// The first file named on the command line, as given (a path may hold
// any character a file name may, quotes included; an argument wrapped
// whole in one pair of quotes loses that pair unless a file of that very
// name exists); empty when there is none. The program's own options and
// their values are not files.
QString commandlinefile(const QStringList& arguments);

enum class CommandTarget {
    None,
    OpenProject,        // .vxqd
    ImportBwepc,        // .bwepc: power-engineering cost file
    ImportPrj,          // .prj: power-engineering cost file of the older kind
    ImportTakeoffDb,    // .qfmd / .qfnb / .qfrt: take-off database, kind 1 / 2 / 3
    ImportTakeoffText,  // any other file: take-off text file
};

struct CommandLineFile {
    CommandTarget target = CommandTarget::None;
    QString path;  // as given (commandlinefile); never lower-cased
    int kind = 0;  // ImportTakeoffDb only

    bool operator==(const CommandLineFile&) const = default;
};

// Decides by the extension of the file's own name, without regard to case;
// the folders of the path play no part.
CommandLineFile classifycommandline(const QString& file);

// Hands the file to its opener or importer. Without an installed opener a
// project file gets a message naming it.
void handovercommandline(const CommandLineFile& file);

}  // namespace gj::app
