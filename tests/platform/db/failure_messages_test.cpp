// What the user is told when a database file fails: in Chinese, naming the
// file as the user knows it (the user's own file for a working copy), what
// is wrong with it; the engine's English words only in the box's details.
#include <QDir>
#include <QFile>
#include <functional>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "support/test_support.h"

using namespace gj;
using db::Database;
using db::DbError;
using db::DbFault;

namespace {

// One row of the table below. The loop opens the database before calling fail, so fail has only to
// provoke the error; returning normally counts as a test failure.
struct Case {
    const char* what;
    DbFault fault;
    QString said;    // what the message must say besides the file
    QString engine;  // the engine's words, which only the detail holds
    std::function<void(Database& copy)> fail;
};

}  // namespace

TEST(FailureMessages, NameTheUsersFileAndSayWhatIsWrong) {
    const QString user = QDir(test::tempDir()).filePath(QStringLiteral("教学楼预算.vxqd"));
    const QString copy = QDir(test::programFolder()).filePath(QStringLiteral("~$教学楼预算~0a1b2c3d.vxqd"));
    // The shown name has to be set before the cases run: the checks for the user's path and
    // against "~$" both depend on messages replacing the copy's path with this one.
    db::setshownname(copy, user);
    {
        // The inner scope ends the creating connection before the cases open the same file again.
        Database d;
        d.open(copy, db::OpenMode::Create);
        // Only id and mc exist, so gcxx is a missing table, and hj, gcl and dw are missing columns
        // in the cases below.
        d.execute(QStringLiteral("CREATE TABLE tjb (id Long Integer, mc Text(50))"));
        d.execute(QStringLiteral("INSERT INTO tjb VALUES (1, '挖土')"));
    }
    const QList<Case> cases = {
        {"a table the program reads is missing", DbFault::MissingTable, QStringLiteral("缺少数据表[gcxx]"),
         QStringLiteral("no such table"), [](Database& d) { d.query(QStringLiteral("SELECT * FROM gcxx")); }},
        {"a column it reads is missing", DbFault::MissingColumn, QStringLiteral("缺少字段[hj]"),
         QStringLiteral("no such column"), [](Database& d) { d.query(QStringLiteral("SELECT hj FROM tjb")); }},
        {"a column it writes is missing", DbFault::MissingColumn, QStringLiteral("缺少字段[gcl]"),
         QStringLiteral("has no column named"),
         [](Database& d) { d.execute(QStringLiteral("INSERT INTO tjb (id, gcl) VALUES (2, 1)")); }},
        {"a field of a row is missing", DbFault::MissingColumn, QStringLiteral("缺少字段[dw]"),
         QStringLiteral("not in this recordset"),
         [](Database& d) { d.query(QStringLiteral("SELECT * FROM tjb")).field(QStringLiteral("dw")); }},
        {"the disk is full", DbFault::DiskFull, QStringLiteral("磁盘已满"), QStringLiteral("full"),
         [](Database& d) {
             // The limit belongs to this connection and is not stored in the file. The inserts
             // below carry 100 x 2000 = 200,000 characters, while three pages of even SQLite's
             // largest size, 65,536 bytes, hold 196,608, so the loop must run out of room whatever
             // the page size.
             d.execute(QStringLiteral("PRAGMA max_page_count = 3"));
             for (int i = 0; i < 100; ++i)
                 d.execute(QStringLiteral("INSERT INTO tjb VALUES (?, ?)"), {i, QString(2000, QLatin1Char('x'))});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database d;
        // Opening stays outside the try, so an error here is not taken for the one the case
        // expects.
        d.open(copy, db::OpenMode::ReadWrite);
        try {
            c.fail(d);
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), c.fault);
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(user))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.said)) << e.message().toStdString();
            // Only the working copy's name contains "~$", so finding it would mean the copy's path
            // had reached the user.
            EXPECT_FALSE(e.message().contains(QStringLiteral("~$"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(c.engine, Qt::CaseInsensitive)) << e.message().toStdString();
            EXPECT_TRUE(e.detail().contains(c.engine, Qt::CaseInsensitive)) << e.detail().toStdString();

            // Told: the lead, then the message; the detail folded away.
            test::prompts().clear();
            ui::tellfailure(e, QStringLiteral("删除未能完成，数据未作修改："));
            // A fatal check, because first() on the next line needs a non-empty list.
            ASSERT_EQ(test::prompts().shown().size(), 1);
            const test::ShownBox& box = test::prompts().shown().first();
            EXPECT_EQ(box.style, ui::Style::Exclamation);
            // The lead and the message are joined with nothing between them; the lead brings its
            // own colon.
            EXPECT_EQ(box.text, QStringLiteral("删除未能完成，数据未作修改：") + e.message());
            EXPECT_EQ(box.detail, e.detail());
        }
    }
}

// Files that cannot be opened as they should: each told by its name and
// what is wrong, never in the engine's words.
TEST(FailureMessages, FilesThatDoNotOpen) {
    const QString folder = test::tempDir();
    const QString garbage = QDir(folder).filePath(QStringLiteral("坏价格.vxjg"));
    {
        QFile f(garbage);
        f.open(QIODevice::WriteOnly);
        // A SQLite file starts with a fixed header string, which a run of 'x' cannot match. The
        // file is closed at the end of this block, so the bytes are written out before the case
        // opens it.
        f.write(QByteArray(8192, 'x'));
    }
    const QString fine = QDir(folder).filePath(QStringLiteral("只读.vxjg"));
    {
        Database d;
        d.open(fine, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE jgk (cjid Text(20))"));
    }
    // Here fail receives a database that is not yet open and opens it itself, as opening is the
    // failing step in two of the cases. Each row names its own file because the files differ.
    struct Open {
        const char* what;
        DbFault fault;
        QString file;
        QString said;
        std::function<void(Database&)> fail;
    };
    const QList<Open> cases = {
        {"not a database", DbFault::Damaged, garbage, QStringLiteral("已损坏"),
         [&](Database& d) { d.open(garbage, db::OpenMode::ReadOnly); }},
        {"missing", DbFault::Missing, QDir(folder).filePath(QStringLiteral("没有.vxjg")), QStringLiteral("不存在"),
         [&](Database& d) { d.open(QDir(folder).filePath(QStringLiteral("没有.vxjg")), db::OpenMode::ReadOnly); }},
        {"written while open for reading", DbFault::NoPermission, fine, QStringLiteral("没有权限"),
         [&](Database& d) {
             // This open must succeed: the table exists and the file was created writable, so the
             // refusal comes from the read-only mode when the insert runs.
             d.open(fine, db::OpenMode::ReadOnly);
             d.execute(QStringLiteral("INSERT INTO jgk VALUES ('x')"));
         }},
    };
    for (const Open& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Declared inside the try, unlike in the test above, since the open is part of what
            // may throw.
            Database d;
            c.fail(d);
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), c.fault);
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.file))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.said)) << e.message().toStdString();
            // Every phrase is tried against every case, not just the one it fits.
            for (const char* english : {"Cannot", "not a database", "readonly", "does not exist"})
                EXPECT_FALSE(e.message().contains(QLatin1String(english), Qt::CaseInsensitive)) << e.message().toStdString();
            // No engine wording is listed per case, so the detail need only hold something.
            EXPECT_FALSE(e.detail().isEmpty());
        }
    }
}
