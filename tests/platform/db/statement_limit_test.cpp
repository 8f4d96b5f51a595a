// A statement run under a StatementLimit ends with an error once its time
// is up or the user stops it, and the connection works on as before.
#include "platform/db/statement_limit.h"

#include "platform/db/database.h"
#include "platform/db/value_limit.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// A query that never ends.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");

TEST(StatementLimit, AStatementEndsWhenItsTimeIsUpOrTheUserStopsIt) {
    db::Database d;
    d.openMemory();
    {
        db::StatementLimit limit(d, std::chrono::milliseconds(50));
        EXPECT_THROW(d.scalar(kEndless), db::DbError);
        EXPECT_TRUE(limit.timedout());
        EXPECT_FALSE(limit.stopped());
    }
    {
        int asked = 0;
        db::StatementLimit limit(d, std::chrono::hours(1), [&] { return ++asked == 5; });
        EXPECT_THROW(d.scalar(kEndless), db::DbError);
        EXPECT_TRUE(limit.stopped());
        EXPECT_FALSE(limit.timedout());
        EXPECT_EQ(asked, 5);
    }
    // Without a limit the connection runs statements as before.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 6 * 7")).toInt(), 42);
}

// No value longer than the program's limit is made or read.
TEST(StatementLimit, NoValuePastTheLengthLimit) {
    db::Database d;
    d.openMemory();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT length(zeroblob(?))"), {db::kMostValueBytes}).toInt(), db::kMostValueBytes);
    EXPECT_THROW(d.scalar(QStringLiteral("SELECT length(zeroblob(?))"), {db::kMostValueBytes + 1}), db::DbError);
}

}  // namespace
