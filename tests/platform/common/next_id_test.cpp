/*
 * Checks how the next free row id is found, on in-memory databases that hold just the columns
 * needed. The id is one more than the largest in use, or than a stored mark of used ids if that is
 * higher, and a table that cannot be read must raise an error. The last test changes the data step
 * by step while a TjbIdRun is open and expects the ids to keep up with inserts, a rollback and a
 * raised mark. A second database shows that the run does not affect other files.
 */
#include "platform/common/shared_procedures.h"
#include "platform/common/tjb_id_run.h"
#include "platform/db/database.h"
#include "support/test_support.h"

#include <functional>
#include <vector>

namespace gj::common {
namespace {

db::ColumnDef column(const QString& name, db::ColumnKind kind, int size = 0) {
    db::ColumnDef c;
    c.name = name;
    c.kind = kind;
    c.size = size;
    return c;
}

class NextIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.openMemory();
        using db::ColumnKind;
        // The table bg has no stid column on purpose; the error test needs a table that exists but
        // has no ids.
        db.createTable("tjb", {column("id", ColumnKind::Long), column("bh", ColumnKind::Text, 50)});
        db.createTable("gcgl", {column("stid", ColumnKind::Long), column("mc", ColumnKind::Text, 50)});
        db.createTable("bg", {column("mc", ColumnKind::Text, 50)});
    }
    db::Database db;
};

TEST_F(NextIdTest, EmptyTablesStartAtOne) {
    EXPECT_EQ(nexttjbid(db), 1);
    EXPECT_EQ(nextstid(db, "gcgl"), 1);
    // Rows whose id is empty leave the maximum empty as well.
    db.execute("insert into gcgl (mc) values (?)", {QStringLiteral("单位工程")});
    // The maximum over NULL ids alone is NULL, which must count as 0 and so give 1.
    EXPECT_EQ(nextstid(db, "gcgl"), 1);
}

TEST_F(NextIdTest, OneMoreThanTheLargestId) {
    // The largest id is neither first nor last, so taking the latest row would give 6 and not 18.
    for (int id : {3, 17, 5}) db.execute("insert into tjb (id, bh) values (?, ?)", {id, QStringLiteral("x")});
    EXPECT_EQ(nexttjbid(db), 18);
    db.execute("insert into gcgl (stid, mc) values (?, ?)", {2000000000, QStringLiteral("a")});
    EXPECT_EQ(nextstid(db, "gcgl"), 2000000001);
    EXPECT_EQ(nextstid(db, "GCGL"), 2000000001);  // table names match in any case
}

TEST_F(NextIdTest, BadTablesAreErrorsNotOne) {
    EXPECT_THROW(nextstid(db, "nosuchtable"), db::DbError);
    EXPECT_THROW(nextstid(db, "bg"), db::DbError);  // no stid column
    // Text beyond a bare table name must be refused, not run as SQL. The hasTable check below
    // confirms that tjb was not dropped.
    EXPECT_THROW(nextstid(db, "gcgl; drop table tjb"), db::DbError);
    EXPECT_THROW(nextstid(db, "gcgl where 0 union select 41"), db::DbError);
    EXPECT_TRUE(db.hasTable("tjb"));
    // A lost table must not look like an empty one, since starting again at 1 could repeat ids.
    db.dropTable("tjb");
    EXPECT_THROW(nexttjbid(db), db::DbError);
}

// A run of inserted rows keeps the mark of used ids and the table's name,
// never the largest id: each step's next id is the one a call outside any
// run gives.
TEST_F(NextIdTest, ARunGivesTheIdsACallWithoutOneGives) {
    db.createTable("xtxx", {column("mc", db::ColumnKind::Text, 50), column("nr", db::ColumnKind::Text, 50)});
    db.execute("insert into xtxx (mc, nr) values (?, ?)", {kTjbIdMark, QStringLiteral("10")});
    for (int id : {1, 2, 3}) db.execute("insert into tjb (id, bh) values (?, ?)", {id, QStringLiteral("x")});
    db::Database other;
    other.openMemory();
    other.createTable("tjb", {column("id", db::ColumnKind::Long)});
    other.createTable("xtxx", {column("mc", db::ColumnKind::Text, 50), column("nr", db::ColumnKind::Text, 50)});

    // Opened after the mark is set to 10 and kept to the end of the test, so the steps below all
    // run inside it.
    const TjbIdRun run(db);
    struct Step {
        const char* what;
        std::function<void()> change;
        qint64 next;
    };
    // The steps build on each other and their order matters. With ids up to 3 and the mark at 10
    // the first answer is 11; later the mark 40 gives 41, and the row 57 passes it to give 58.
    const std::vector<Step> steps = {
        {"the mark above the largest id", [] {}, 11},
        {"a row takes the id", [&] { db.execute("insert into tjb (id) values (11)"); }, 12},
        {"rows rolled back give their ids again",
         [&] {
             // Leaving the block without a commit rolls back rows 12 and 13, so the id falls from
             // 14 to 12 again.
             db::Transaction tx(db);
             db.execute("insert into tjb (id) values (12), (13)");
             ASSERT_EQ(nexttjbid(db), 14);
         },
         12},
        {"a deleted row raises the mark", [&] { keeptjbid(db, 40); }, 41},
        {"a lower id leaves the mark", [&] { keeptjbid(db, 30); }, 41},
        {"rows above the mark", [&] { db.execute("insert into tjb (id) values (57)"); }, 58},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(nexttjbid(db), s.next);
        // Another project's file is read as it is, run or not.
        other.execute("delete from xtxx");
        other.execute("insert into xtxx (mc, nr) values (?, ?)", {kTjbIdMark, QString::number(s.next * 2)});
        // This tjb is empty, so the mark alone decides: after the first step it is 22 and the
        // answer 23. A mark remembered from the run's own database would give a different number.
        EXPECT_EQ(nexttjbid(other), s.next * 2 + 1);
    }
}

}  // namespace
}  // namespace gj::common
