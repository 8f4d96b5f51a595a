// The consumptions of a sheet summed per resource without the sort of the
// grouped statement must be what that statement gives, to the last bit: the
// same summary is built both ways on data where the order of the additions
// (across items in the sheet's order and within one item), NULLs, a NaN
// product, mixes and the spelling of codes would show a difference.
#include <QVariant>
#include <bit>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Unit 3, sheet 1. The items' order in the sheet (lb, then id1) is 40, 20,
// 30, 10 (70 after 20), their rowid order 30, 10, 20, 40: A's consumptions
// 1e16, 3, -1e16, 5 come to 9 only added in the sheet's order. Item 20 has
// two lines of B (1e16, then 1), whose order within the item decides B (0
// against 2). D and F have only a NULL consumption, E one NaN product (1e300
// squared times 0) beside a 2. Mixes P1 and P2 share A and B. Sheet 10: item
// 80. The items' ids are few against their range (99 the largest): read
// through a table over that range; a case adds a far one.
const char* const kItems =
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (30, 3, 1, '子目', 2, 1, 0);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (10, 3, 1, '定额', 5, 1, 0);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (20, 3, 1, '子目', 1, 1, 0);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (40, 3, 1, NULL, 7, 1, 0);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (70, 3, 1, '子目', 1, 1e300, 0);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (50, 3, 1, '主材', 1, 2, 1.05);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (60, 3, 1, '子目', 1, 0, 0);"
    "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (80, 3, 10, '子目', 1, 2, 0);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (30, 'A', -1e16, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (30, 'B', -1e16, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (30, NULL, 2.5, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (30, 'F', 1, NULL);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (10, 'P2', 0.3, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (10, 'A', 5, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (10, NULL, 0.1, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (20, 'B', 1e16, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (20, 'A', 3, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (20, 'D', NULL, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (20, 'E', 2, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (20, 'B', 1, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (20, 'P1', 0.7, 1.1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (40, 'B', 1, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (40, 'A', 1e16, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (70, 'E', 1e300, 0);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (50, 'Z', 1, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (60, 'A', 1, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (80, 'A', 0.1, 1);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (80, 'B', 0.2, 3);"
    "INSERT INTO hlb (id, cjid, shl, xs) VALUES (99, 'A', 1, 1);"
    "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'A', 0.1);"
    "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P2', 'A', 0.2);"
    "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'B', 0.3);"
    "INSERT INTO cjphb (phid, cjid, sl) VALUES ('P2', 'B', 0.7);";

class SumShortcuts : public ::testing::Test {
protected:
    void TearDown() override { prices::setsumshortcuts(true); }

    // The summary's code, sheet and consumption, the consumption's bits, in
    // the summary's order, after a rebuild from kItems plus `more`.
    QStringList summary(const QString& more, bool shortcuts) {
        app::resetappstate();
        project::ProjectSession s(0);
        newprojectdb(s);
        s.curunit = 3;
        s.projectdb->executeScript(QString::fromUtf8(kItems) + more);
        prices::setsumshortcuts(shortcuts);
        EXPECT_TRUE(prices::rcj(s, 1));
        QStringList rows;
        for (db::Recordset rs =
                 s.projectdb->query(QStringLiteral("SELECT cjid, lb, shl FROM rcj ORDER BY rowid"));
             !rs.eof(); rs.moveNext()) {
            const QVariant shl = rs.field(QStringLiteral("shl"));
            const QVariant code = rs.field(QStringLiteral("cjid"));
            rows << QStringLiteral("%1 %2 %3")
                        .arg(code.isNull() ? QStringLiteral("NULL") : code.toString(),
                             rs.text(QStringLiteral("lb")),
                             shl.isNull() ? QStringLiteral("NULL")
                                          : QString::number(std::bit_cast<quint64>(shl.toDouble()), 16));
        }
        return rows;
    }
};

TEST_F(SumShortcuts, GiveWhatTheGroupedStatementGives) {
    struct Case {
        const char* name;
        const char* more;
    };
    const Case cases[] = {
        // The sheet is most of the project: one pass over the lines.
        {"one pass", ""},
        // The lines stored in the order of the sheet's items (the other
        // items' after them): added as they are read.
        {"lines in the items' order",
         "CREATE TEMP TABLE lines AS SELECT h.id, h.cjid, h.shl, h.xs FROM tjb t JOIN hlb h ON h.id = t.id "
         "WHERE t.bg = 1 AND t.glid = 3 ORDER BY t.lb, t.id1, t.rowid, h.rowid;"
         "INSERT INTO lines SELECT id, cjid, shl, xs FROM hlb "
         "WHERE id NOT IN (SELECT id FROM tjb WHERE bg = 1 AND glid = 3) ORDER BY rowid;"
         "DELETE FROM hlb; INSERT INTO hlb (id, cjid, shl, xs) SELECT id, cjid, shl, xs FROM lines ORDER BY rowid;"},
        // A small part of a big project: line by line.
        {"line by line",
         "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 100) "
         "INSERT INTO tjb (id, glid, bg, lb, gcl) SELECT 1000 + k, 4, 1, '子目', 1 FROM n;"},
        // Two items with one id: each brings the id's lines.
        {"shared item id",
         "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (20, 3, 1, '定额', 9, 2, 0);"},
        // An id far from the others: the items are found through a hash.
        {"far item id",
         "INSERT INTO tjb (id, glid, bg, lb, id1, gcl, sh) VALUES (9000000000, 3, 1, '子目', 3, 4, 0);"
         "INSERT INTO hlb (id, cjid, shl, xs) VALUES (9000000000, 'A', 0.5, 1);"},
        // Codes differing only in case are one resource under one spelling.
        {"codes in two cases", "INSERT INTO hlb (id, cjid, shl, xs) VALUES (30, 'a', 0.25, 1);"},
    };
    for (const Case& c : cases) {
        const QString more = QString::fromUtf8(c.more);
        const QStringList plain = summary(more, false);
        EXPECT_FALSE(plain.isEmpty()) << c.name;
        EXPECT_EQ(summary(more, true), plain) << c.name;
    }
}

}  // namespace
}  // namespace gj::test
