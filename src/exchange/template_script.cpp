#include "exchange/template_script.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

#include "calc/fee_program.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"

namespace gj::exchange {

namespace {

constexpr int kMaxStatements = 300;

// A script may change rows of the project, nothing else: no other database
// attached, no pragma that changes how the connection works.
int scriptauthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

QString readtext(const QByteArray& bytes) {
    // Our scripts are UTF-8; one written on a Chinese system is GB18030.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030");
    return gb.isValid() ? gb(bytes) : text;
}

}  // namespace

BtiContext bticontext(db::Database& db, const QString& offshore) {
    BtiContext c;
    try {
        c.specialty = project::readgcxx(db, QStringLiteral("zylb")).value_or(QString());
    } catch (const std::exception&) {
    }
    if (c.specialty.isEmpty()) c.specialty = QStringLiteral("变电");
    try {
        const QString v = project::readxtxx(db, QStringLiteral("容量及电压")).value_or(QString());
        c.voltage = v.section(QLatin1Char('|'), 0, 0);
    } catch (const std::exception&) {
    }
    c.offshore = offshore.isEmpty() ? QStringLiteral("0") : offshore;
    return c;
}

BtiResult runbti(const QString& dbpath, const QString& path, const BtiContext& context) {
    BtiResult result;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return result;
    QStringList lines = readtext(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    result.found = true;
    if (lines.isEmpty()) return result;
    result.title = lines.takeFirst().trimmed();

    db::Database db;
    try {
        db.open(dbpath, db::OpenMode::ReadWrite);
    } catch (const std::exception&) {
        return result;
    }
    sqlite3_set_authorizer(db.handle(), scriptauthorizer, nullptr);

    static const QStringList kTables = {QStringLiteral("tjb"), QStringLiteral("jfb"), QStringLiteral("xmb"),
                                        QStringLiteral("zjb")};
    const int count = std::min<int>(lines.size(), kMaxStatements);
    // The whole script is one transaction: a program that stops half-way
    // leaves the project as it was, never half set.
    std::optional<db::Transaction> tx;
    try {
        tx.emplace(db);
    } catch (const std::exception&) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        for (const QString& t : kTables)
            if (line.contains(t) && !result.touched.contains(t)) result.touched << t;
        if (!line.contains(QLatin1String("set"))) continue;
        if (const int p = line.indexOf(QLatin1Char(']')); p >= 0) {
            if (line.left(p) != context.specialty) continue;
            line = line.mid(p + 1);
        }
        if (const int p = line.indexOf(QLatin1Char('|')); p >= 0) {
            const QString cond = line.left(p);
            if (cond != context.voltage && cond != context.offshore) continue;
            line = line.mid(p + 1);
        }
        try {
            // One statement per line: a second one after ";" is refused by
            // execute, so a line cannot smuggle more in.
            db.execute(line);
            ++result.run;
        } catch (const std::exception&) {
            ++result.failed;
        }
    }
    try {
        tx->commit();
    } catch (const std::exception&) {
        result.failed += result.run;
        result.run = 0;
    }
    tx.reset();
    db.close();
    return result;
}

BtiResult applybti(project::ProjectSession& session, int mode, const QString& path) {
    BtiResult result;
    if (session.projectdb && session.projectdb->isOpen()) {
        const BtiContext context = bticontext(*session.projectdb, session.offshore);
        result = runbti(session.projectdb->path(), path, context);
    }
    if (mode != 1) {
        try {
            calc::composefeeformulas(session);
        } catch (const std::exception&) {
        }
    }
    return result;
}

}  // namespace gj::exchange
