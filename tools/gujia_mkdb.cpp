// Build tool: makes a database from SQL scripts.
//   gujia_mkdb OUTPUT SCRIPT...
// The scripts run in the order given, in one transaction, on a new file
// beside OUTPUT; any error names the script and fails, leaving OUTPUT as it
// was. On success the new file is renamed over OUTPUT.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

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
                QFile f(current);
                if (!f.open(QIODevice::ReadOnly)) throw gj::db::DbError(QStringLiteral("cannot read the script"));
                db.executeScript(QString::fromUtf8(f.readAll()));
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
