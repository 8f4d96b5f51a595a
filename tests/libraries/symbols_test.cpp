// The symbol table of 符号 and a symbol appended to the current cell.
#include "../sheet/insert/insert_fixture.h"
#include "libraries/symbols.h"

namespace gj::test {
namespace {

// The table is one flat list of rows, each carrying its subset number, and firstrowofsubset gives
// an index into it.
TEST(SymbolTable, EighteenSubsetsInRowsOfFifteen) {
    const QStringList subsets = libraries::symbolsubsets();
    ASSERT_EQ(subsets.size(), 18);
    EXPECT_EQ(subsets.first(), QStringLiteral("0 轴线编号"));
    EXPECT_EQ(subsets.last(), QStringLiteral("17 数字繁体"));
    const auto& rows = libraries::symbolrows();
    int subset = 0;
    for (const auto& r : rows) {
        // Equal numbers are allowed because a subset may fill several rows; a drop would mean that
        // its rows are scattered.
        EXPECT_GE(r.subset, subset);  // subsets in order
        subset = r.subset;
        EXPECT_GE(r.symbols.size(), 1);
        EXPECT_LE(r.symbols.size(), 15);
    }
    // The order check above would not notice a subset without rows, so each number from 0 to 17 is
    // looked up here.
    for (int n = 0; n < 18; ++n) EXPECT_GE(libraries::firstrowofsubset(n), 0) << n;
    EXPECT_EQ(rows[size_t(libraries::firstrowofsubset(0))].symbols.first(), QStringLiteral("①"));
    EXPECT_TRUE(rows[size_t(libraries::firstrowofsubset(6))].symbols.contains(QStringLiteral("≤")));
    EXPECT_EQ(rows.back().symbols.value(1), QStringLiteral("壹"));
}

class Symbols : public InsertFixture {};

// The cell is written in two places, the tjb row and the grid, and both are checked after the
// append.
TEST_F(Symbols, TheSymbolGoesAtTheEndOfAnEditableTextCell) {
    EXPECT_EQ(libraries::appendsymbol(nullptr, QStringLiteral("≤")), libraries::SymbolWrite::NoProject);
    s->curgrid = 1;
    s->cursheet = 1;
    const int r = at(1, 4);
    d().execute(QStringLiteral("UPDATE tjb SET mc = '墙厚' WHERE id = 4"));
    // The grid gets the same text as the database, so the expected result does not depend on which
    // one is read.
    g(1).setText(r, 4, QStringLiteral("墙厚"));
    g(1).setCurrentCell(r, 4);
    EXPECT_EQ(libraries::appendsymbol(s.get(), QStringLiteral("≤")), libraries::SymbolWrite::Written);
    EXPECT_EQ(field(4, QStringLiteral("mc")).toString(), QStringLiteral("墙厚≤"));
    EXPECT_EQ(g(1).text(r, 4), QStringLiteral("墙厚≤"));
    // The kind column takes no text; a column beyond 6 is left alone.
    g(1).setCurrentCell(r, 3);
    EXPECT_EQ(libraries::appendsymbol(s.get(), QStringLiteral("≤")), libraries::SymbolWrite::NotEditable);
    g(1).setCurrentCell(r, 8);
    // Either refusal will do for this column; what matters is that the stored name still ends in a
    // single ≤.
    const auto beyond = libraries::appendsymbol(s.get(), QStringLiteral("≤"));
    EXPECT_TRUE(beyond == libraries::SymbolWrite::BeyondText || beyond == libraries::SymbolWrite::NotEditable);
    EXPECT_EQ(field(4, QStringLiteral("mc")).toString(), QStringLiteral("墙厚≤"));
}

}  // namespace
}  // namespace gj::test
