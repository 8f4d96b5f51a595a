#pragma once
// An index left behind its table, as another program can leave one: the
// index is made to cover no row (its definition given `WHERE 0`) while
// `change` runs, so SQLite does not keep it, then its definition is put
// back. Every page stays well formed; only the index's entries differ from
// the rows `change` touched.
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace gj::test {

inline void makeindexstale(const QString& file, const QString& index, const QString& change) {
    const auto run = [&](const QString& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    };
    QString definition;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = ?", -1, &st, nullptr);
        const QByteArray name = index.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            definition = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_FALSE(definition.isEmpty()) << index.toStdString();
    const QString quoted = QString(definition).replace(QLatin1Char('\''), QLatin1String("''"));
    const QString where = QStringLiteral(" WHERE name = '%1'").arg(QString(index).replace(QLatin1Char('\''), QLatin1String("''")));
    run(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '%1 WHERE 0'%2;")
            .arg(quoted, where));
    run(change);
    run(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '%1'%2;").arg(quoted, where));
}

}  // namespace gj::test
