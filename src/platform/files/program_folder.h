#pragma once
// The program folder: where the region file, templates, libraries, working
// copies and backups live. Resolved once at start: --home DIR, else the
// environment variable GUJIA_HOME, else the per-user data folder. The shipped
// read-only data (the build of data/) is found beside the executable or in
// the install's share folder; every shipped file missing from the program
// folder is copied in at start, and no user file is ever overwritten.
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::files {

class ProgramFolder {
public:
    // Picks the folder from the command line arguments and the environment.
    static QString resolveHome(const QStringList& arguments);
    // Finds the shipped data folder; empty when none is found.
    static QString findShippedData();

    // Sets the program folder (creating it) and makes it current for home().
    static void setHome(const QString& dir);
    static QString home();

    // Copies every shipped file missing from the program folder into it and
    // makes the folders a new program folder needs; a shipped *.sys file that
    // would come before the folder's first one (its region file) is left
    // out. Returns the files copied.
    static QStringList install(const QString& shippedDir);

    // A path inside the program folder from a relative name taken from
    // outside (a file name from a setting, a library name of a project):
    // refused (nullopt) when absolute, when it holds "..", or when it would
    // leave the program folder.
    static std::optional<QString> inside(const QString& relative);
    // The same check against another base folder.
    static std::optional<QString> inside(const QString& base, const QString& relative);
    // A file directly in folder whose name comes from outside: refused when
    // the name is empty, holds a separator, or is "." or "..".
    static std::optional<QString> fileIn(const QString& folder, const QString& name);
};

}  // namespace gj::files
