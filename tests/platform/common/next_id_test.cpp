#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "support/test_support.h"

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
    EXPECT_EQ(nextstid(db, "gcgl"), 1);
}

TEST_F(NextIdTest, OneMoreThanTheLargestId) {
    for (int id : {3, 17, 5}) db.execute("insert into tjb (id, bh) values (?, ?)", {id, QStringLiteral("x")});
    EXPECT_EQ(nexttjbid(db), 18);
    db.execute("insert into gcgl (stid, mc) values (?, ?)", {2000000000, QStringLiteral("a")});
    EXPECT_EQ(nextstid(db, "gcgl"), 2000000001);
    EXPECT_EQ(nextstid(db, "GCGL"), 2000000001);  // table names match in any case
}

TEST_F(NextIdTest, BadTablesAreErrorsNotOne) {
    EXPECT_THROW(nextstid(db, "nosuchtable"), db::DbError);
    EXPECT_THROW(nextstid(db, "bg"), db::DbError);  // no stid column
    EXPECT_THROW(nextstid(db, "gcgl; drop table tjb"), db::DbError);
    EXPECT_THROW(nextstid(db, "gcgl where 0 union select 41"), db::DbError);
    EXPECT_TRUE(db.hasTable("tjb"));
    db.dropTable("tjb");
    EXPECT_THROW(nexttjbid(db), db::DbError);
}

}  // namespace
}  // namespace gj::common
