// Where SQLite and the old database engine differ, and how the layer keeps
// the old engine's answer. Each test shows the raw SQLite behaviour next to
// the layer's, so a change that loses the protection fails here.
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"

#include <QDir>

using namespace gj::db;

namespace {

class TrapsTest : public ::testing::Test {
protected:
    void SetUp() override { db.openMemory(); }
    Database db;
};

}  // namespace

TEST_F(TrapsTest, DoubleColumnsDivideAsReals) {
    db.createTable("de", {{"hj", ColumnKind::Double}, {"xs", ColumnKind::Double}, {"rgxs", ColumnKind::Double}});
    db.execute("CREATE TABLE untyped (hj, xs, rgxs)");
    // Whole numbers, as a user types them and as they are bound.
    for (const char* t : {"de", "untyped"}) db.execute(QString("INSERT INTO %1 VALUES (?, ?, ?)").arg(t), {3, 1, 5000});
    EXPECT_EQ(db.scalar("SELECT hj * xs * rgxs / 10000 FROM untyped").toDouble(), 1.0);  // the trap
    EXPECT_DOUBLE_EQ(db.scalar("SELECT hj * xs * rgxs / 10000 FROM de").toDouble(), 1.5);
    EXPECT_EQ(db.scalar("SELECT typeof(hj) FROM de").toString(), "real");
}

TEST_F(TrapsTest, NullPropagatesAndIsNeverReadAsZero) {
    db.createTable("t", {{"bh", ColumnKind::Text, 10}, {"hj", ColumnKind::Double}});
    db.execute("INSERT INTO t VALUES ('a', NULL)");
    db.execute("INSERT INTO t VALUES ('b', 0)");
    EXPECT_FALSE(db.scalar("SELECT hj + 1 FROM t WHERE bh = 'a'").isValid());
    EXPECT_FALSE(db.scalar("SELECT hj FROM t WHERE bh = 'a'").isValid());
    EXPECT_EQ(db.scalar("SELECT hj FROM t WHERE bh = 'b'"), QVariant(0.0));
    EXPECT_EQ(db.scalar("SELECT nz(hj, 0) + 1 FROM t WHERE bh = 'a'").toDouble(), 1.0);  // only when asked
    // "not null" branches see the difference.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE hj IS NOT NULL").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE hj <> 1").toInt(), 1);  // NULL <> 1 is not true
    Recordset rs = db.table("t");
    EXPECT_TRUE(rs.isNull("hj"));
    EXPECT_FALSE(rs.numberOrNull("hj").has_value());
}

TEST_F(TrapsTest, YesNoIsMinusOneWhileSqlTrueIsOneSoTestNotZero) {
    db.createTable("t", {{"n", ColumnKind::Long}, {"xz", ColumnKind::YesNo}});
    db.execute("INSERT INTO t VALUES (1, ?)", {true});        // bound: -1
    db.execute("INSERT INTO t VALUES (2, 1 = 1)");             // SQL TRUE: 1
    db.execute("INSERT INTO t VALUES (3, ?)", {false});       // 0
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE xz = -1 AND n < 3").toInt(), 1);  // the trap
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE xz = TRUE").toInt(), 1);          // the other trap
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE xz <> 0").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT group_concat(n) FROM t WHERE NOT (xz <> 0)").toString(), "3");
    EXPECT_EQ(db.scalar("SELECT \"isnull\"(NULL) <> 0").toInt(), 1);  // our Yes/No functions too
}

TEST_F(TrapsTest, InsertSelectIsByPositionSoRowsAreCopiedByName) {
    db.execute("CREATE TABLE a (cjid Long Integer, mc Text(20) COLLATE NOCASE, sl Double)");
    db.execute("CREATE TABLE b (sl Double, cjid Long Integer, extra Text(5) COLLATE NOCASE DEFAULT 'd', "
               "mc Text(20) COLLATE NOCASE)");
    db.execute("INSERT INTO a VALUES (7, '钢筋', 2.5)");
    db.execute("CREATE TABLE wrong AS SELECT * FROM b WHERE 0");
    db.execute("INSERT INTO wrong SELECT * FROM a, (SELECT 'x')");  // by position: cjid lands in sl
    EXPECT_EQ(db.scalar("SELECT sl FROM wrong").toInt(), 7);

    EXPECT_EQ(db.copyRowsByName("A", "b"), 1);
    Recordset rs = db.query("SELECT * FROM b");
    EXPECT_EQ(rs.field("cjid").toInt(), 7);
    EXPECT_EQ(rs.text("mc"), "钢筋");
    EXPECT_EQ(rs.number("sl"), 2.5);
    EXPECT_EQ(rs.text("extra"), "d");

    // INSERT ... SELECT with aliases, by name.
    db.execute("CREATE TABLE jcjs1 (cjid1 Long Integer, mc Text(20) COLLATE NOCASE)");
    EXPECT_EQ(db.insertSelectByName("jcjs1", "SELECT mc, cjid AS CJID1 FROM a WHERE sl > ?", {1.0}), 1);
    EXPECT_EQ(db.scalar("SELECT cjid1 || '/' || mc FROM jcjs1").toString(), "7/钢筋");
    EXPECT_THROW(db.insertSelectByName("jcjs1", "SELECT sl FROM a"), DbError);  // jcjs1 has no sl
    EXPECT_THROW(db.copyRowsByName("a", "nosuch"), DbError);
}

TEST_F(TrapsTest, TextComparesWithoutCase) {
    db.createTable("gcxx", {{"bh", ColumnKind::Text, 20}, {"mc", ColumnKind::Memo}});
    db.execute("CREATE UNIQUE INDEX gcxx_bh ON gcxx (bh)");
    for (const char* bh : {"b2", "A1", "c3"}) db.execute("INSERT INTO gcxx (bh) VALUES (?)", {QString(bh)});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM gcxx WHERE bh = ?", {QString("a1")}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM gcxx WHERE bh IN ('B2', 'C3')").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT group_concat(bh) FROM (SELECT bh FROM gcxx ORDER BY bh)").toString(), "A1,b2,c3");
    EXPECT_THROW(db.execute("INSERT INTO gcxx (bh) VALUES ('B2')"), DbError);  // the same key
    db.execute("UPDATE gcxx SET mc = 'Abc' WHERE bh = 'a1'");
    EXPECT_EQ(db.scalar("SELECT bh FROM gcxx WHERE mc = 'ABC'").toString(), "A1");
    // Without NOCASE SQLite tells them apart: the trap.
    db.execute("CREATE TABLE raw (bh TEXT)");
    db.execute("INSERT INTO raw VALUES ('A1')");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM raw WHERE bh = 'a1'").toInt(), 0);
}

TEST_F(TrapsTest, TableOrderIsRowidOrder) {
    db.createTable("t", {{"bh", ColumnKind::Text, 10}});
    db.execute("CREATE INDEX t_bh ON t (bh)");
    for (const char* bh : {"c", "a", "d", "b"}) db.execute("INSERT INTO t VALUES (?)", {QString(bh)});
    db.execute("DELETE FROM t WHERE bh = 'a'");
    db.execute("UPDATE t SET bh = 'e' WHERE bh = 'c'");
    // A plain query may follow the index; a table recordset keeps the order
    // the rows were added, filtered or not.
    auto order = [](Recordset rs) {
        QString s;
        for (; !rs.eof(); rs.moveNext()) s += rs.text("bh");
        return s;
    };
    EXPECT_EQ(order(db.query("SELECT bh FROM t WHERE bh > ?", {QString("")})), "bde");  // index order
    EXPECT_EQ(order(db.table("t")), "edb");
    EXPECT_EQ(order(db.table("t", "bh > ?", {QString("")})), "edb");
    EXPECT_EQ(order(db.table("t", {}, {}, "bh")), "bde");  // unless an order is given
    const QString path = QDir(gj::test::programFolder()).filePath("order.vxqd");
    db.compact(path);  // compacting keeps it
    Database copy;
    copy.open(path, OpenMode::ReadOnly);
    EXPECT_EQ(order(copy.table("t")), "edb");
}
