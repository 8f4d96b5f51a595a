#pragma once
// Template scripts (.bti): a title line, then up to 300 statement lines,
// each "[specialty]] [condition|] SQL". They set rates and settings that
// depend on the specialty, the capacity and voltage or the offshore flag.
#include <QString>
#include <QStringList>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

struct BtiContext {
    QString specialty;  // gcxx zylb, "变电" when empty
    QString voltage;    // xtxx 容量及电压 up to its first "|"
    QString offshore;   // "1" or "0"
};

struct BtiResult {
    bool found = false;   // the file existed and was read
    QString title;        // line 1
    int run = 0;          // statements that ran
    int failed = 0;       // statements passed over after an error or a refusal
    QStringList failures; // each of them: "第n行: statement: reason"
    QStringList touched;  // of tjb, jfb, xmb, zjb, in first-seen order
};

// The specialty, voltage and offshore flag of a project database.
BtiContext bticontext(db::Database& db, const QString& offshore);

// Runs the script at path against the project file at dbpath on a
// connection of its own, in one transaction. Each line is one statement,
// prepared alone under an authorizer that lets it read the project's tables
// and UPDATE their columns, nothing else: no insert or delete, no schema
// change, no other file, no pragma, no transaction control. A refused or
// failing line is passed over and listed.
BtiResult runbti(const QString& dbpath, const QString& path, const BtiContext& context);

// applybti(mode, path) on a project window: mode 0 (a project the quick
// wizard has just made) runs the script when the file exists and then
// composes the fee formulas of the current unit. Mode 1 (an open window)
// shows again what the script touched: tjb the item sheets 1 and 10, jfb
// the fee summary, xmb the project summary, zjb the fee program (every fee
// file of the current unit marked changed, so its rows are repriced). Lines
// that failed are told in one message.
BtiResult applybti(project::ProjectSession& session, int mode, const QString& path);

}  // namespace gj::exchange
