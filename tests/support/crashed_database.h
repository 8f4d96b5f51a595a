#pragma once
// A database file as a crash inside a write transaction leaves it: pages
// of the unfinished transaction already written into the file and the old
// pages in its rollback journal. Made in-process by copying a live
// transaction's file and journal aside before rolling it back.
#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace gj::test {

// Adds `pending` rows to table `table` (one text column `mc`) of the
// project database `source` inside a transaction that spills to the file,
// and leaves at `target` (with "-journal") the state a crash at that moment
// leaves; `source` itself is rolled back and stays as it was.
inline void makecrashedcopy(const QString& source, const QString& target, const QString& table, int pending) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
    auto exec = [&](const QByteArray& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
    };
    exec("PRAGMA cache_size = 1");
    exec("BEGIN IMMEDIATE");
    const QByteArray name = table.toUtf8();
    for (int i = 0; i < pending; ++i)
        exec("INSERT INTO \"" + name + "\" (mc) VALUES ('未提交" + QByteArray::number(i) + "' || hex(randomblob(200)))");
    const QString journal = source + QStringLiteral("-journal");
    EXPECT_TRUE(QFile::exists(journal)) << "the transaction wrote no journal";
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    EXPECT_TRUE(QFile::copy(source, target));
    EXPECT_TRUE(QFile::copy(journal, target + QStringLiteral("-journal")));
    exec("ROLLBACK");
    sqlite3_close(db);
}

}  // namespace gj::test
