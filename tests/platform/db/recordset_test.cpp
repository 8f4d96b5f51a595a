/*
 * Drives Recordset, the row cursor that Database hands out, over a small in-memory SQLite table
 * rebuilt for each test. Recordsets from db.query are read-only, while those from db.table take
 * changes through addNew or edit, then setField, then update or cancelUpdate. Written values are
 * read back through the cursor and also with separate SQL through db.scalar, which shows that they
 * reached the database. Misuse and failed writes are expected to throw DbError.
 */
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"

using namespace gj::db;

namespace {

// A tjb-like table: an AutoNumber id, text, a Double with gaps, a Yes/No
// with a default.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.openMemory();
        // The inserts below leave out id and dw, so the rows get ids 1, 2 and 3 in insertion order
        // and dw takes its default. Tests further down rely on those ids.
        db.createTable("tjb", {
                                  {"id", ColumnKind::AutoNumber},
                                  {"bh", ColumnKind::Text, 20},
                                  {"mc", ColumnKind::Memo},
                                  {"hj", ColumnKind::Double},
                                  {"xz", ColumnKind::YesNo, 0, false},
                                  {"dw", ColumnKind::Text, 10, QString("m3")},
                              });
        db.execute("INSERT INTO tjb (bh, mc, hj, xz) VALUES ('010101', '土方', 12.5, ?)", {true});
        db.execute("INSERT INTO tjb (bh, mc, hj, xz) VALUES ('010102', '', 0, ?)", {false});
        // The row with real NULLs; the one before it holds empty text and zero instead. Leaving xz
        // out gives it the column's default, false.
        db.execute("INSERT INTO tjb (bh, mc, hj) VALUES ('010103', NULL, NULL)");
    }
    Database db;
};

}  // namespace

TEST_F(RecordsetTest, MovesThroughRowsAndReadsFieldsInAnyCase) {
    // Row 010103 has a NULL hj, so only the OR with the bound value brings it in and makes the
    // count three.
    Recordset rs = db.query("SELECT bh, mc AS Name, hj FROM tjb WHERE hj IS NOT NULL OR bh = ? ORDER BY bh",
                            {QString("010103")});
    EXPECT_FALSE(rs.editable());
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldNames(), (QStringList{"bh", "Name", "hj"}));
    EXPECT_TRUE(rs.hasField("NAME"));
    EXPECT_FALSE(rs.hasField("dw"));
    EXPECT_FALSE(rs.bof());
    QStringList seen;
    while (!rs.eof()) {
        // Column indexes start at 0, so field(1) is mc under its alias. A NULL turns into empty
        // text here, which is why 010103 ends in a bare slash.
        seen << rs.field("BH").toString() + "/" + rs.field(1).toString();
        rs.moveNext();
    }
    EXPECT_EQ(seen, (QStringList{"010101/土方", "010102/", "010103/"}));
    EXPECT_THROW(rs.field("bh"), DbError);  // at eof
    EXPECT_THROW(rs.moveNext(), DbError);
    // Moving back from eof is allowed, and positions count from 0, so the last of three rows is 2.
    rs.moveLast();
    EXPECT_EQ(rs.position(), 2);
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_EQ(rs.text("bh"), "010101");
    // Stepping back from the first row is no error: it reaches bof, and moveFirst makes a row
    // current again.
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveFirst();
    rs.move(1);
    EXPECT_EQ(rs.text("bh"), "010102");
    EXPECT_THROW(rs.move(3), DbError);
    EXPECT_THROW(rs.field("nosuch"), DbError);
    EXPECT_THROW(rs.field(3), DbError);

    // With no rows the cursor is at both ends at once, yet the column names are still known.
    Recordset empty = db.query("SELECT bh FROM tjb WHERE 0");
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(empty.fieldNames(), QStringList{"bh"});
}

TEST_F(RecordsetTest, NullIsToldFromZeroAndEmptyText) {
    Recordset rs = db.table("tjb");
    struct Row {
        bool mcNull;
        bool hjNull;
        QString mcText;
        double hj;
    };
    // The second and third rows give the same text and number. Only isNull, an invalid field value
    // or an empty numberOrNull tells them apart.
    const Row expected[] = {{false, false, "土方", 12.5}, {false, false, "", 0.0}, {true, true, "", 0.0}};
    for (const Row& r : expected) {
        ASSERT_FALSE(rs.eof());
        SCOPED_TRACE(rs.text("bh").toStdString());
        EXPECT_EQ(rs.isNull("mc"), r.mcNull);
        EXPECT_EQ(rs.isNull("HJ"), r.hjNull);
        EXPECT_EQ(rs.field("hj").isValid(), !r.hjNull);
        EXPECT_EQ(rs.text("mc"), r.mcText);
        EXPECT_EQ(rs.number("hj"), r.hj);
        EXPECT_EQ(rs.numberOrNull("hj").has_value(), !r.hjNull);
        rs.moveNext();
    }
    // numberOrNull also refuses text that is not a number; number() makes it 0.
    Recordset t = db.query("SELECT ' 12.5 ' AS a, 'abc' AS b, 3 AS c");
    EXPECT_EQ(t.numberOrNull("a"), 12.5);
    EXPECT_FALSE(t.numberOrNull("b").has_value());
    EXPECT_EQ(t.number("b"), 0.0);
    EXPECT_EQ(t.number("c"), 3.0);
    EXPECT_EQ(t.text("c"), "3");
    Recordset r = db.query("SELECT 0.1 + 0.2 AS x");
    EXPECT_EQ(r.text("x"), "0.3");  // plain number text, 15 significant digits
}

TEST_F(RecordsetTest, YesNoReadsBackMinusOneAndZero) {
    // Even when SQL stored SQLite's TRUE (1) in the column.
    db.execute("UPDATE tjb SET xz = (1 = 1) WHERE bh = '010103'");
    EXPECT_EQ(db.scalar("SELECT xz FROM tjb WHERE bh = '010103'").toInt(), -1);
    // The arguments after the table name are filter, filter parameters and sort order.
    Recordset rs = db.table("tjb", {}, {}, "bh");
    QList<int> values;
    for (; !rs.eof(); rs.moveNext()) values << rs.field("xz").toInt();
    // In order: true bound as a parameter, false bound as a parameter, and the 1 stored by the
    // UPDATE above.
    EXPECT_EQ(values, (QList<int>{-1, 0, -1}));
}

TEST_F(RecordsetTest, TableRecordsetAddsEditsAndRemovesRows) {
    Recordset rs = db.table("TJB");
    ASSERT_TRUE(rs.editable());
    EXPECT_EQ(rs.fieldNames(), (QStringList{"id", "bh", "mc", "hj", "xz", "dw"}));

    rs.addNew();
    // The new row shows the table's defaults before it is written.
    EXPECT_EQ(rs.field("dw").toString(), "m3");
    EXPECT_EQ(rs.field("xz").toInt(), 0);
    // The AutoNumber is given out by update, so until then the field is NULL.
    EXPECT_FALSE(rs.field("id").isValid());
    rs.setField("BH", QString("010104"));
    rs.setField("hj", 7.25);
    rs.setField("xz", true);
    rs.update();
    // The new row is current, with its AutoNumber.
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.position(), 3);
    EXPECT_EQ(rs.field("id").toInt(), 4);
    EXPECT_EQ(rs.field("xz").toInt(), -1);
    EXPECT_EQ(rs.field("dw").toString(), "m3");
    EXPECT_EQ(db.scalar("SELECT hj FROM tjb WHERE id = 4").toDouble(), 7.25);

    rs.moveFirst();
    rs.edit();
    rs.setField("hj", QVariant());  // back to NULL
    rs.setField("mc", QString("挖土方"));
    EXPECT_EQ(rs.field("mc").toString(), "挖土方");  // the pending value
    rs.update();
    EXPECT_FALSE(db.scalar("SELECT hj FROM tjb WHERE id = 1").isValid());
    EXPECT_EQ(db.scalar("SELECT mc FROM tjb WHERE id = 1").toString(), "挖土方");
    EXPECT_TRUE(rs.isNull("hj"));

    rs.edit();
    rs.setField("mc", QString("discarded"));
    rs.cancelUpdate();
    EXPECT_EQ(rs.field("mc").toString(), "挖土方");

    // remove() leaves the cursor on the next row.
    rs.remove();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.field("id").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tjb WHERE id = 1").toInt(), 0);
    // Ids 2, 3 and 4 are left. Removing the last one leaves no next row, so the cursor ends at
    // eof, where addNew still works.
    rs.moveLast();
    rs.remove();
    EXPECT_TRUE(rs.eof());

    // A row added with nothing set gets all defaults.
    rs.addNew();
    rs.update();
    EXPECT_EQ(rs.field("dw").toString(), "m3");
    EXPECT_EQ(rs.field("id").toInt(), 5);  // AutoNumber never reuses 4

    db.execute("INSERT INTO tjb (bh) VALUES ('from elsewhere')");
    // Rereads the table: ids 2, 3 and 5 plus the row just inserted make four, and the cursor
    // returns to the first.
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.position(), 0);
}

TEST_F(RecordsetTest, EditingMistakesAreErrors) {
    Recordset rs = db.table("tjb", "bh = ?", {QString("010101")});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_THROW(rs.setField("bh", QString("x")), DbError);  // no addNew/edit
    EXPECT_THROW(rs.update(), DbError);
    rs.edit();
    EXPECT_THROW(rs.setField("nosuch", 1), DbError);
    // The refused setField did not end the edit, so moving is still blocked until cancelUpdate.
    EXPECT_THROW(rs.moveNext(), DbError);  // pending edit
    rs.cancelUpdate();

    // The row was deleted behind the recordset's back.
    db.execute("DELETE FROM tjb WHERE bh = '010101'");
    // edit and setField work on the row the recordset already holds, so the missing row is noticed
    // only when update writes.
    rs.edit();
    rs.setField("hj", 1.0);
    EXPECT_THROW(rs.update(), DbError);
    rs.cancelUpdate();

    Recordset q = db.query("SELECT * FROM tjb");
    EXPECT_THROW(q.addNew(), DbError);
    EXPECT_THROW(q.edit(), DbError);
    EXPECT_THROW(q.remove(), DbError);
    EXPECT_THROW(db.table("nosuch"), DbError);

    // A constraint failure is a DbError and the recordset stays as it was.
    db.execute("CREATE TABLE k (code Text(10) COLLATE NOCASE UNIQUE)");
    db.execute("INSERT INTO k VALUES ('A1')");
    Recordset k = db.table("k");
    k.addNew();
    k.setField("code", QString("a1"));  // the same key without case
    EXPECT_THROW(k.update(), DbError);
    k.cancelUpdate();
    EXPECT_EQ(k.recordCount(), 1);
}

// Reading, edit and setField need only the rows already held. update and requery need the
// connection and so throw after close.
TEST_F(RecordsetTest, RecordsetOutlivingItsDatabaseKeepsItsRowsButCannotWrite) {
    Recordset rs = db.table("tjb");
    db.close();
    EXPECT_EQ(rs.text("bh"), "010101");
    rs.edit();
    rs.setField("hj", 1.0);
    EXPECT_THROW(rs.update(), DbError);
    rs.cancelUpdate();
    EXPECT_THROW(rs.requery(), DbError);
}
