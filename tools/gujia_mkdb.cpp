// Build tool: makes a database from SQL scripts.
//   gujia_mkdb OUTPUT SCRIPT...
// The scripts run in the order given, in one transaction, on a new file
// beside OUTPUT; any error names the script and fails, leaving OUTPUT as it
// was. On success the new file is renamed over OUTPUT.
// A script line "-- gujia:schema NAME" first makes the tables of the named
// schema with the program's own creation routine, so a database built from
// scripts has exactly the layout the program makes (NAME: project).
// A script line "-- gujia:include PATH" stands for the text of the script at
// PATH (relative to the including script), so two databases that differ in a
// few rows share their scripts instead of repeating them.
#include "platform/db/database.h"
#include "project/project_error.h"
#include "project/project_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace {

// Runs the creation routine a marker line names; throws for an unknown name.
void applySchemaMarkers(gj::db::Database& db, const QString& script) {
    static const QRegularExpression marker(QStringLiteral("^--\\s*gujia:schema\\s+(\\S+)\\s*$"),
                                           QRegularExpression::MultilineOption);
    auto it = marker.globalMatch(script);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        try {
            if (name == QLatin1String("project"))
                gj::project::createprojectdatabase(db);
            else
                throw gj::db::DbError(QStringLiteral("unknown schema: ") + name);
        } catch (const gj::project::ProjectError& e) {
            throw gj::db::DbError(e.message());
        }
    }
}

// The script's text with its include lines replaced, to a small depth.
QString readScript(const QString& path, int depth = 0) {
    if (depth > 8) throw gj::db::DbError(QStringLiteral("includes nested too deeply: ") + path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw gj::db::DbError(QStringLiteral("cannot read the script ") + path);
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression include(QStringLiteral("^--\\s*gujia:include\\s+(\\S+)\\s*$"));
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto m = include.match(line.trimmed());
        if (m.hasMatch())
            out << readScript(QFileInfo(path).absoluteDir().filePath(m.captured(1)), depth + 1);
        else
            out << line;
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: gujia_mkdb OUTPUT SCRIPT...\n");
        return 2;
    }
    const QString output = args.at(1);
    QDir().mkpath(QFileInfo(output).absolutePath());
    const QString temp = output + QStringLiteral(".building");
    QFile::remove(temp);

    QString current;
    try {
        gj::db::Database db;
        db.open(temp, gj::db::OpenMode::Create);
        {
            gj::db::Transaction tx(db);
            for (int i = 2; i < args.size(); ++i) {
                current = args.at(i);
                const QString script = readScript(current);
                applySchemaMarkers(db, script);
                db.executeScript(script);
            }
            current.clear();
            tx.commit();
        }
        db.close();
    } catch (const gj::db::DbError& e) {
        std::fprintf(stderr, "gujia_mkdb: %s: %s\n", qPrintable(current.isEmpty() ? output : current),
                     qPrintable(e.message()));
        QFile::remove(temp);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(temp, output)) {
        std::fprintf(stderr, "gujia_mkdb: cannot write %s\n", qPrintable(output));
        QFile::remove(temp);
        return 1;
    }
    return 0;
}
