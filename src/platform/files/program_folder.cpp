/*
 * Chooses the program's home folder, fills it from the shipped data and turns names from outside
 * into paths under a folder. The current home is one static string, empty until setHome has run,
 * so setHome must come before install() and the one-argument inside(), which read it. install()
 * adds what is missing and can run at each start. The path checks judge the text of a name and do
 * not ask whether the file exists.
 */
#include "platform/files/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace gj::files {
namespace {

QString& homeDir() {
    static QString dir;
    return dir;
}

// Folders every program folder has, made on first start.
const char* const kMadeFolders[] = {"我的工程文件", "备份文件", "报表文件", "导出格式"};

}  // namespace

QString ProgramFolder::resolveHome(const QStringList& arguments) {
    // The first argument that names a folder wins, in either spelling; a "--home" at the very end
    // has no folder after it and is passed over.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir::cleanPath(QDir(arguments.at(i + 1)).absolutePath());
        if (a.startsWith(QLatin1String("--home=")))
            return QDir::cleanPath(QDir(a.mid(7)).absolutePath());
    }
    const QString env = qEnvironmentVariable("GUJIA_HOME");
    if (!env.isEmpty()) return QDir::cleanPath(QDir(env).absolutePath());
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString ProgramFolder::findShippedData() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    // bin/gujia beside share/gujia, in the build tree and when installed.
    QStringList candidates = {exeDir + QStringLiteral("/../share/gujia")};
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << dir + QStringLiteral("/gujia");
    // The marker file tells a data folder from another folder of the same name; the first
    // candidate that has it is taken.
    for (const QString& c : candidates) {
        QFileInfo fi(c + QStringLiteral("/.gujia-data"));
        if (fi.exists()) return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    }
    return {};
}

void ProgramFolder::setHome(const QString& dir) {
    QDir().mkpath(dir);
    homeDir() = QDir::cleanPath(QDir(dir).absolutePath());
}

QString ProgramFolder::home() { return homeDir(); }

QStringList ProgramFolder::install(const QString& shippedDir) {
    QStringList copied;
    const QString target = home();
    if (target.isEmpty()) return copied;
    for (const char* folder : kMadeFolders) QDir(target).mkpath(QString::fromUtf8(folder));
    if (shippedDir.isEmpty() || !QDir(shippedDir).exists()) return copied;

    const QDir source(shippedDir);
    // The first *.sys file of the folder (by name, as the start-up reads it)
    // chooses its region: a folder that has one keeps it, so a shipped file
    // that would come before it is not added (it would change the region
    // without a word).
    const QStringList regionfiles = {QStringLiteral("*.sys")};
    const auto firstregionfile = [&] {
        return QDir(target).entryList(regionfiles, QDir::Files, QDir::Name | QDir::IgnoreCase).value(0);
    };
    // Read before anything is copied, to compare with after each new *.sys file.
    const QString region = firstregionfile();
    QDirIterator it(shippedDir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = source.relativeFilePath(from);
        if (rel == QLatin1String(".gujia-data")) continue;
        const QString to = target + QLatin1Char('/') + rel;
        if (QFileInfo::exists(to)) continue;  // never overwrite what the user has
        QDir().mkpath(QFileInfo(to).absolutePath());
        // Copy through a temporary name so an interrupted start leaves no
        // half-copied library under its real name.
        const QString tmp = to + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a .part left by an interrupted start would block this
        // file for good.
        QFile::remove(tmp);
        if (!QFile::copy(from, tmp)) continue;
        // The copy takes over the source's permissions, and shipped data may be read-only; the
        // owner must be able to write the copy.
        QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        if (!QFile::rename(tmp, to)) {
            QFile::remove(tmp);
            continue;
        }
        // With "m.sys" in the folder, a shipped "a.sys" becomes the first one and is removed
        // again, while "z.sys" changes nothing and stays. Files in subfolders are not in that
        // listing, so they are not tested.
        if (!region.isEmpty() && !rel.contains(QLatin1Char('/')) && QDir::match(regionfiles, rel) &&
            firstregionfile() != region) {
            QFile::remove(to);
            continue;
        }
        copied << rel;
    }
    return copied;
}

std::optional<QString> ProgramFolder::inside(const QString& relative) {
    return inside(home(), relative);
}

std::optional<QString> ProgramFolder::inside(const QString& base, const QString& relative) {
    if (base.isEmpty() || relative.isEmpty()) return std::nullopt;
    QString rel = relative;
    // A backslash is an ordinary character on Linux; turned into a slash, "..\x" is split and
    // refused like "../x".
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The colon test refuses a drive such as "C:", which is not absolute on Linux.
    if (QDir::isAbsolutePath(rel) || rel.startsWith(QLatin1Char('/')) ||
        (rel.size() > 1 && rel.at(1) == QLatin1Char(':')))
        return std::nullopt;
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return std::nullopt;
    // Whole parts are compared, so a name like "a..b" passes.
    for (const QString& p : parts)
        if (p == QLatin1String("..") || p == QLatin1String(".")) return std::nullopt;
    const QString root = QDir::cleanPath(QDir(base).absolutePath());
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // The slash belongs to the comparison: "/data/ab" begins with "/data/a" but does not lie in
    // it.
    if (!full.startsWith(root + QLatin1Char('/'))) return std::nullopt;
    return full;
}

std::optional<QString> ProgramFolder::fileIn(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

}  // namespace gj::files
