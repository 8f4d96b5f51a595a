#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "app/foreign_files.h"
#include "app/open_project.h"
#include "app/startup_hooks.h"
#include "platform/ui/messages.h"

namespace gj::app {

namespace {

// A path arrives as given: a quote is a character a folder or file name
// may hold. Only an argument wrapped whole in one pair of quotes (a
// starter that quoted it twice) loses that pair, unless a file of the
// name as given exists.
QString unquoted(const QString& argument) {
    const QChar quote(QLatin1Char('"'));
    if (argument.size() < 2 || !argument.startsWith(quote) || !argument.endsWith(quote)) return argument;
    if (QFileInfo::exists(argument)) return argument;
    return argument.mid(1, argument.size() - 2);
}

}  // namespace

void describecommandline(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("工程造价软件：工程量清单计价与定额预算。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("程序文件夹（定额库、模板、工作副本所在的文件夹）。"),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("quit-after"), QStringLiteral("启动后经过MS毫秒关闭程序。"), QStringLiteral("MS")});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("要打开的工程文件(.vxqd)，或要导入的造价文件、算量文件。"),
                                 QStringLiteral("[file]"));
}

QString commandlinefile(const QStringList& arguments) {
    QCommandLineParser parser;
    describecommandline(parser);
    // The program refused a line it cannot read before it got here; what
    // the parser could make of it is taken as it is.
    (void)parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    for (const QString& given : files)
        if (const QString file = unquoted(given); !file.isEmpty()) return file;
    return {};
}

CommandLineFile classifycommandline(const QString& file) {
    CommandLineFile out;
    out.path = file;
    if (file.isEmpty()) return out;
    // The file's own name: after the last folder separator of either kind.
    const qsizetype sep = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    const QString name = file.mid(sep + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == QLatin1String("vxqd")) {
        out.target = CommandTarget::OpenProject;
    } else if (ext == QLatin1String("bwepc")) {
        out.target = CommandTarget::ImportBwepc;
    } else if (ext == QLatin1String("prj")) {
        out.target = CommandTarget::ImportPrj;
    } else if (ext == QLatin1String("qfmd") || ext == QLatin1String("qfnb") || ext == QLatin1String("qfrt")) {
        out.target = CommandTarget::ImportTakeoffDb;
        out.kind = ext == QLatin1String("qfmd") ? 1 : ext == QLatin1String("qfnb") ? 2 : 3;
    } else {
        out.target = CommandTarget::ImportTakeoffText;
    }
    return out;
}

void handovercommandline(const CommandLineFile& file) {
    StartupHooks& hooks = startuphooks();
    switch (file.target) {
        case CommandTarget::None:
            return;
        case CommandTarget::OpenProject:
            if (hooks.hidewizard) hooks.hidewizard();
            opengcfile(file.path);
            return;
        case CommandTarget::ImportBwepc:
            importbwepcfile(file.path);
            return;
        case CommandTarget::ImportPrj:
            importprjfile(file.path);
            return;
        case CommandTarget::ImportTakeoffDb:
            importtakeoffdatabase(file.path, file.kind);
            return;
        case CommandTarget::ImportTakeoffText:
            importtakeofftext(file.path);
            return;
    }
}

}  // namespace gj::app
