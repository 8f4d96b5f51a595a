// Pastes, deletions and the sheet order leave the unit as the plain path
// leaves it: every stored amount equals what a full roll-up of the same rows
// gives (every item repriced), the grid shows what a reload shows, the
// pasted bills are numbered as one
// makebillcode after another numbers them, and the sheet order stores the
// same places whether every row has to move or none does.
#include <iterator>
#include <map>
#include <string>

#include "platform/common/shared_procedures.h"
#include "rows_fixture.h"
#include "sheet/bill_codes.h"
#include "sheet/row_clipboard.h"
#include "sheet/row_delete.h"
#include "sheet/sheet_services.h"

using namespace gj;

namespace {

constexpr qint64 kThirdBill = 30;

// The fixture's unit with a third bill under the first division, of the
// first bill's library code and with twenty items: a block of the whole
// division is longer than a paste repriced row by row.
class PlainPath : public test::RowsFixture {
protected:
    static constexpr qint64 kBill3 = kThirdBill, kFirstItem = kThirdBill + 1, kItems = 20;

    void SetUp() override {
        RowsFixture::SetUp();
        if (HasFatalFailure()) return;
        bill(kBill3, kDivA, 8, QStringLiteral("挖基坑土方"), QStringLiteral("010101003"));
        d().execute(QStringLiteral("UPDATE tjb SET deh = '010101003002' WHERE id = ?"), {kBill3});
        for (qint64 k = 0; k < kItems; ++k)
            item(kFirstItem + k, 1, kBill3, int(9 + k), QStringLiteral("Q%1").arg(4 + k), 1 + double(k % 4) * 0.5,
                 10 + double(k));
        d().execute(QStringLiteral("UPDATE tjb SET syid = 100 WHERE id = ?"), {kDivC});
        sheet::settjb(*s, 0);
        s->cursheet = 1;
        calc::rollupsheet(*s, 1);
        s->curgrid = 1;
    }
    void TearDown() override {
        sheet::clearcopybuffer();
        RowsFixture::TearDown();
    }

    using Snapshot = std::map<qint64, std::vector<double>>;
    // The amounts and places of every row of the unit, by id.
    Snapshot snapshot() {
        Snapshot rows;
        for (db::Recordset r = d().query(QStringLiteral("SELECT id, hj, dj, rgf, clf, jxf, glf, lr, zcf, sbf, gcl, "
                                                        "syid, lbid, dwxs FROM tjb WHERE glid = 3 ORDER BY id"));
             !r.eof(); r.moveNext()) {
            std::vector<double>& v = rows[r.field(0).toLongLong()];
            for (int k = 1; k < 14; ++k) v.push_back(r.field(k).toDouble());
        }
        return rows;
    }
    // The plain path: every item repriced and each sheet rolled up in full.
    Snapshot plainrollup() {
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE glid = 3 AND lb = '子目'"));
        for (int sheet : {10, 1}) {
            s->cursheet = sheet;
            calc::rollupsheet(*s, 1);
        }
        s->cursheet = 1;
        return snapshot();
    }
    void expectsame(const Snapshot& got, const Snapshot& plain) {
        ASSERT_EQ(got.size(), plain.size());
        for (const auto& [id, v] : plain) {
            ASSERT_TRUE(got.count(id)) << id;
            for (size_t k = 0; k < v.size(); ++k) EXPECT_DOUBLE_EQ(got.at(id)[k], v[k]) << "row " << id << " field " << k;
        }
    }
    qint64 lastitem() const { return kFirstItem + kItems - 1; }
    // The texts of sheet 1's grid, row by row.
    std::vector<QStringList> gridtexts() {
        std::vector<QStringList> rows;
        grid::GridData& grid = g(1);
        for (int r = 0; r < grid.rowCount(); ++r) {
            QStringList& cells = rows.emplace_back();
            for (int c = 0; c < grid.colCount(); ++c) cells << grid.text(r, c);
        }
        return rows;
    }
    QString code(qint64 id) { return d().scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}).toString(); }
};

// One command on the unit: a copy, a cut or a deletion of the rows from
// `first` to `last` (0: the last item of the third bill), pasted at `at`;
// rows by the fixture's ids (3 and 6 the bills, 5 the second item, 8 the
// empty division).
struct Command {
    const char* name;
    enum { Copy, Cut, Delete } op;
    qint64 first, last, at;
    int rows;  // the rows it writes or deletes
    bool linked = false;  // a deletion meets a row another row follows
    qint64 marked = 0;    // an item outside the block given another quantity and marked for repricing before
};

const Command kCommands[] = {
    {"ShortPasteRepricedRowByRow", Command::Copy, 3, 5, 6, 3},
    {"LongCopyRolledUpOnce", Command::Copy, 3, 0, 8, 26},
    {"LongCut", Command::Cut, 3, 0, 8, 26},
    // The roll-up after a long paste also reprices a row marked elsewhere.
    {"LongCopyWithAnItemMarkedElsewhere", Command::Copy, kThirdBill, 0, 8, 21, false, 7},
    {"LongCutWithAnItemMarkedElsewhere", Command::Cut, kThirdBill, 0, 8, 21, false, 4},
    {"DeletionOfABillWithItsItems", Command::Delete, kThirdBill, kThirdBill, 0, 21},
    // The second bill's item is followed by a row of sheet 10: it goes too.
    {"DeletionOfTwoBillsAndALinkedRow", Command::Delete, 3, 6, 0, 6, true},
};

class PlainPathCommand : public PlainPath, public ::testing::WithParamInterface<int> {};

TEST_P(PlainPathCommand, LeavesTheTotalsAFullRollupGives) {
    const Command& c = kCommands[GetParam()];
    const qint64 last = c.last == 0 ? lastitem() : c.last;
    if (c.marked) d().execute(QStringLiteral("UPDATE tjb SET gcl = 7, zjid = 0 WHERE id = ?"), {c.marked});
    if (c.op == Command::Delete) {
        cursor(c.first, 1, last);
        test::prompts().answer(ui::Answer::No);                   // the rows with what is under them
        if (c.linked) test::prompts().answer(ui::Answer::Yes);  // and the rows that follow them
        EXPECT_EQ(sheet::deleterows(*s, 1, 1).rows, c.rows);
    } else {
        sheet::copyrows(*s, 1, gridrow(1, c.first), gridrow(1, last), c.op == Command::Cut);
        cursor(c.at);
        EXPECT_EQ(sheet::pasterows(*s).rows, c.rows);
    }
    const Snapshot after = snapshot();
    // The grid shows what the rows hold: as a reload of every row shows it.
    const std::vector<QStringList> shownafter = gridtexts();
    sheet::loadsheet(*s, g(1), 1, 2);
    EXPECT_EQ(shownafter, gridtexts());
    expectsame(after, plainrollup());
}

INSTANTIATE_TEST_SUITE_P(Commands, PlainPathCommand, ::testing::Range(0, int(std::size(kCommands))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kCommands[i.param].name); });

// A long paste shows its rows from the database after the last one: each
// pasted row ends as refreshing it on its own leaves it (values, colours,
// bold face, icons and levels; a material row's level from the row above).
TEST_F(PlainPath, ALongPasteShowsItsRowsAsRefreshingEachRowDoes) {
    constexpr qint64 kMaterial = 60;
    row(kMaterial, 1, 3, kBill3, int(9 + kItems), QStringLiteral("主材"), QStringLiteral("面砖"), 2);
    sheet::loadsheet(*s, g(1), 1, 0);
    const qint64 base = common::nexttjbid(d());
    sheet::copyrows(*s, 1, gridrow(1, kBill3), gridrow(1, kMaterial), false);
    cursor(kDivC);
    ASSERT_EQ(sheet::pasterows(*s).rows, int(kItems) + 2);
    grid::GridData& grid = g(1);
    const auto looks = [&grid]() {
        std::vector<QStringList> rows;
        for (int r = 0; r < grid.rowCount(); ++r) {
            QStringList& cells = rows.emplace_back();
            cells << QStringLiteral("node %1 level %2").arg(grid.isNode(r)).arg(grid.outlineLevel(r));
            for (int c = 0; c < grid.colCount(); ++c)
                cells << QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(grid.text(r, c), grid.backColor(r, c).name(), grid.foreColor(r, c).name())
                             .arg(grid.isBold(r, c))
                             .arg(grid.picture(r, c).isNull());
        }
        return rows;
    };
    const std::vector<QStringList> pasted = looks();
    int refreshed = 0;
    for (int r = 2; r < grid.rowCount(); ++r) {
        const qint64 id = sheet::gridrowid(grid, r).value_or(0);
        if (id < base) continue;
        int at = r;
        sheet::refreshrow(*s, grid, at, id);
        ++refreshed;
    }
    EXPECT_EQ(refreshed, int(kItems) + 2);
    EXPECT_EQ(pasted, looks());
}

// Refreshing some rows shows them as rewriting every shown row does, also
// where a damaged file holds other records of their ids: one in the same
// sheet, written later but of a kind read before its row's (the row's own
// record shows), one in another sheet and one in another unit (neither
// shows).
TEST_F(PlainPath, RefreshedRowsShowWhatRewritingEveryRowShows) {
    row(kQ1, 1, 3, kBill1, 0, QStringLiteral("主材"), QStringLiteral("同号在前"), 2, 7);
    row(kQ2, 10, 3, kDiv10, 2, QStringLiteral("子目"), QStringLiteral("别的表"), 3, 8);
    row(kBill1, 1, 2, kDivA, 3, QStringLiteral("清单"), QStringLiteral("别的单位"), 4, 9, {}, 4);
    d().execute(QStringLiteral("UPDATE tjb SET mc = mc || '改', gcl = gcl + 1 WHERE glid = 3 AND bg = 1 AND syid > 0 "
                               "AND id IN (?, ?, ?)"),
                {kBill1, kQ1, kQ2});
    const std::vector<QStringList> before = gridtexts();
    sheet::refreshrows(*s, g(1), 1, {kBill1, kQ1, kQ2});
    const std::vector<QStringList> refreshed = gridtexts();
    EXPECT_NE(refreshed, before);
    sheet::loadsheet(*s, g(1), 1, 2);
    EXPECT_EQ(refreshed, gridtexts());
}

TEST_F(PlainPath, PastedBillsAreNumberedAsOneCodeAfterAnother) {
    const qint64 base = common::nexttjbid(d());
    sheet::copyrows(*s, 1, gridrow(1, kBill1), gridrow(1, lastitem()), false);
    cursor(kDivC);
    ASSERT_EQ(sheet::pasterows(*s).rows, 26);
    // Block order: bill 1, its two items, bill 2, its item, bill 3.
    EXPECT_EQ(code(base), QStringLiteral("010101003003"));
    EXPECT_EQ(code(base + 3), QStringLiteral("010103001002"));
    EXPECT_EQ(code(base + 5), QStringLiteral("010101003004"));
    // The next bill of either code goes on from the pasted ones.
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("010101003")), QStringLiteral("010101003005"));
    EXPECT_EQ(sheet::makebillcode(*s, QStringLiteral("010103001")), QStringLiteral("010103001003"));
}

TEST_F(PlainPath, APastedBillWithoutANameHoldsNoNumber) {
    // Only named rows hold their numbers: the first bill copied without
    // a name leaves its number to the next bill of the block.
    d().execute(QStringLiteral("UPDATE tjb SET mc = NULL WHERE id = ?"), {kBill1});
    const qint64 base = common::nexttjbid(d());
    sheet::copyrows(*s, 1, gridrow(1, kBill1), gridrow(1, lastitem()), false);
    cursor(kDivC);
    ASSERT_EQ(sheet::pasterows(*s).rows, 26);
    EXPECT_EQ(code(base), QStringLiteral("010101003003"));
    EXPECT_EQ(code(base + 5), QStringLiteral("010101003003"));
}

TEST_F(PlainPath, SheetOrderStoresTheSamePlacesWhetherRowsMovedOrNot) {
    sheet::copyrows(*s, 1, gridrow(1, kBill1), gridrow(1, lastitem()), false);
    cursor(kDivC);
    ASSERT_EQ(sheet::pasterows(*s).rows, 26);
    ASSERT_TRUE(sheet::savesheetorder(*s, 0));
    const Snapshot inplace = snapshot();
    // Nothing moved since: a second run changes nothing.
    ASSERT_TRUE(sheet::savesheetorder(*s, 0));
    expectsame(snapshot(), inplace);
    // Every place lost: every row written again, to the same places.
    d().execute(QStringLiteral("UPDATE tjb SET syid = NULL, lbid = CASE WHEN lbid > 0 THEN 7.5 ELSE lbid END, "
                               "dwxs = CASE WHEN lbid > 0 THEN -1 ELSE dwxs END "
                               "WHERE glid = 3"));
    ASSERT_TRUE(sheet::savesheetorder(*s, 0));
    expectsame(snapshot(), inplace);
    // A place held as text or a fraction is written as the whole number.
    d().execute(QStringLiteral("UPDATE tjb SET syid = syid + 0.25 WHERE id = ?"), {kBill1});
    ASSERT_TRUE(sheet::savesheetorder(*s, 0));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT typeof(syid) FROM tjb WHERE id = ?"), {kBill1}).toString(),
              QStringLiteral("integer"));
    expectsame(snapshot(), inplace);
}

}  // namespace
