// Library items into the sheet: the library list's ticked lines or its
// current line put into sheet 1 by what the pane shows, in add and replace
// mode, with the refusals and the replace question; the bill guide's
// placement; the mix captions of the conversion panel.
#include "sheet/library_items.h"

#include "grid_events_fixture.h"
#include "libraries/library_browse.h"
#include "sheet/detail_grids.h"
#include "sheet/sheet_layout.h"

namespace gj::test {
namespace {

class LibraryItems : public GridEventsFixture {
protected:
    void SetUp() override {
        GridEventsFixture::SetUp();
        if (HasFatalFailure()) return;
        openlibraries();
        g(1).expandAll();
    }
    // A quota list of the given codes (column 2), current line `current`.
    grid::GridData& quotalist(const QStringList& codes, int current = 1) {
        grid::GridData& list = side(2, 1 + int(codes.size()), 7);
        for (int i = 0; i < codes.size(); ++i) {
            list.setText(i + 1, 2, codes[i]);
            list.setCheck(grid::CellRange::cell(i + 1, 0), grid::CheckState::Cleared);
        }
        list.setCurrentCell(current, 2);
        return list;
    }
    int count(const QString& where) {
        return d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE ") + where).toInt();
    }
    void tick(grid::GridData& list, int r) { list.setCheck(grid::CellRange::cell(r, 0), grid::CheckState::Ticked); }
};

TEST_F(LibraryItems, QuotaListTicksGoInAndStayTicked) {
    s->browserkind = 2;
    grid::GridData& list = quotalist({QStringLiteral("A1-2"), QStringLiteral("A1-3"), QStringLiteral("A1-5")});
    tick(list, 1);
    tick(list, 3);
    at(kQuota100);
    const sheet::LibraryInsertion r = sheet::insertfromlibrary(*s, 2);
    EXPECT_TRUE(r.inserted);
    EXPECT_TRUE(r.refreshtabs);
    EXPECT_EQ(count(QStringLiteral("debh = 'A1-2' AND lb = '子目'")), 1);
    EXPECT_EQ(count(QStringLiteral("debh = 'A1-5'")), 1);
    EXPECT_EQ(count(QStringLiteral("debh = 'A1-3'")), 0);
    EXPECT_EQ(list.check(1, 0), grid::CheckState::Ticked);
    EXPECT_EQ(g(1).currentCol(), 8);
    EXPECT_EQ(s->editoldtext, g(1).text(g(1).currentRow(), 8));
}

TEST_F(LibraryItems, ReplaceModeAsksBeforeReplacingTheQuota) {
    s->browserkind = 2;
    quotalist({QStringLiteral("A1-2")});
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'A1-1' WHERE id = ?"), {kQuota});
    sheet::settjb(*s, 1);
    g(1).expandAll();
    s->window.replacemode = true;
    at(kQuota);
    const int rows = g(1).rowCount();
    prompts().answer(ui::Answer::No);
    sheet::insertfromlibrary(*s, 2);
    ASSERT_EQ(prompts().texts(), QStringList{QStringLiteral("是否要替换当前[A1-1]子目")});
    EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("A1-1"));

    prompts().answer(ui::Answer::Yes);
    at(kQuota);
    sheet::insertfromlibrary(*s, 2);
    EXPECT_EQ(text(kQuota, QStringLiteral("debh")), QStringLiteral("A1-2"));
    EXPECT_EQ(g(1).rowCount(), rows);
}

TEST_F(LibraryItems, TheFirstItemRowSwitchesToAddMode) {
    s->browserkind = 2;
    quotalist({QStringLiteral("A1-2")});
    s->window.replacemode = true;
    g(1).setCurrentCell(2, 2);
    const sheet::LibraryInsertion r = sheet::insertfromlibrary(*s, 2);
    EXPECT_TRUE(r.addmode);
    EXPECT_FALSE(s->window.replacemode);
    // Nothing is replaced: the first row's quota is not asked about.
    for (const QString& t : prompts().texts()) EXPECT_FALSE(t.startsWith(QStringLiteral("是否要替换当前")));
}

TEST_F(LibraryItems, NothingWithoutAnItemLine) {
    s->browserkind = 2;
    side(2, 1, 7);
    at(kQuota100);
    const int rows = g(1).rowCount();
    EXPECT_FALSE(sheet::insertfromlibrary(*s, 2).inserted);
    EXPECT_EQ(g(1).rowCount(), rows);
    // Grids other than 2 and 14 do nothing.
    quotalist({QStringLiteral("A1-2")});
    EXPECT_FALSE(sheet::insertfromlibrary(*s, 3).inserted);
    EXPECT_EQ(g(1).rowCount(), rows);
}

// Resources and main materials replace only a resource row; other rows
// refuse with the library's message.
TEST_F(LibraryItems, ResourcesRefuseToReplaceAnItemRow) {
    const struct {
        int browserkind;
        const char* refusal;
    } cases[] = {{3, "子目类型不是工料机！不能替换！"}, {4, "子目类型不是主材！不能替换！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browserkind);
        prompts().clear();
        s->browserkind = c.browserkind;
        grid::GridData& list = side(2, 2, 7);
        list.setText(1, 1, QStringLiteral("010101"));
        list.setCurrentCell(1, 1);
        s->window.replacemode = true;
        at(kBill);
        const int rows = g(1).rowCount();
        EXPECT_FALSE(sheet::insertfromlibrary(*s, 2).inserted);
        EXPECT_EQ(prompts().texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(g(1).rowCount(), rows);
    }
    // In add mode a library resource goes in as a row under the quota.
    prompts().clear();
    s->browserkind = 3;
    s->window.replacemode = false;
    at(kQuota100);
    EXPECT_TRUE(sheet::insertfromlibrary(*s, 2).inserted);
    EXPECT_EQ(count(QStringLiteral("lb = '材料' AND deh = '010101' AND mc LIKE '圆钢%'")), 1);
}

// The bill guide: option 37 ticks the bill and its contents, which go in
// with the contents under the new bill.
TEST_F(LibraryItems, BillGuideWithOption37EntersTheBillAndItsContents) {
    s->browserkind = 1;
    s->optionflags[37] = -1;
    grid::GridData& list = g(2);
    ASSERT_TRUE(libraries::showbillguide(*s, QStringLiteral("010101002"), list));
    list.setCurrentCell(1, 1);
    at(kQuota100);
    ASSERT_TRUE(sheet::insertfromlibrary(*s, 2).inserted);
    const QVariant bill = d().scalar(QStringLiteral("SELECT id FROM tjb WHERE debh = '010101002'"));
    ASSERT_TRUE(bill.isValid());
    // Beside the bill that held the cursor.
    EXPECT_EQ(number(bill.toLongLong(), QStringLiteral("dwxs")), kDivision);
    EXPECT_EQ(count(QStringLiteral("lb = '内容' AND dwxs = %1").arg(bill.toLongLong())), 5);
    for (int r = 1; r < list.rowCount(); ++r) EXPECT_NE(list.check(r, 0), grid::CheckState::Ticked) << r;
    EXPECT_EQ(s->currowid, bill.toLongLong());
    EXPECT_EQ(g(1).currentCol(), 8);
}

// A guide quota: the bill first unless bidding or the unit has it; under
// the content row of the same name.
TEST_F(LibraryItems, GuideQuotaGoesUnderItsContentWithItsBillFirst) {
    s->browserkind = 1;
    grid::GridData& list = side(2, 4, 7);
    list.setText(1, 1, QStringLiteral("清单"));
    list.setText(1, 2, QStringLiteral("010101003"));
    list.setText(2, 1, QStringLiteral("内容"));
    list.setText(2, 3, QStringLiteral("运输"));
    list.setText(3, 2, QStringLiteral("A1-21"));
    sheet::setoutline(list, 1, 0);
    sheet::setoutline(list, 2, 1);
    sheet::setoutline(list, 3, 2);
    list.setCurrentCell(3, 2);

    // Bidding: no bill, the quota at the cursor.
    s->pricingmode = 2;
    at(kQuota100);
    sheet::insertfromlibrary(*s, 2);
    EXPECT_EQ(count(QStringLiteral("debh = '010101003'")), 0);
    EXPECT_EQ(count(QStringLiteral("debh = 'A1-21'")), 1);

    // The unit has the bill: a content row 运输 under it takes the quota.
    s->pricingmode = 1;
    d().execute(QStringLiteral("UPDATE tjb SET debh = '010101003' WHERE id = ?"), {kBill});
    row(70, 1, 3, kBill, 9, QStringLiteral("内容"), QStringLiteral("运输"));
    sheet::settjb(*s, 1);
    g(1).expandAll();
    at(kQuota);
    sheet::insertfromlibrary(*s, 2);
    EXPECT_EQ(count(QStringLiteral("debh = '010101003'")), 1);
    EXPECT_EQ(count(QStringLiteral("debh = 'A1-21' AND dwxs = 70")), 1);

    // A bill of another unit does not stand for this unit's.
    d().execute(QStringLiteral("UPDATE tjb SET debh = NULL WHERE id = ?"), {kBill});
    row(500, 1, 2, 0, 1, QStringLiteral("清单"), QStringLiteral("他处"), 0, 0, {}, 99);
    d().execute(QStringLiteral("UPDATE tjb SET debh = '010101003' WHERE id = 500"));
    at(kQuota);
    sheet::insertfromlibrary(*s, 2);
    EXPECT_EQ(count(QStringLiteral("debh = '010101003' AND glid = 3")), 1);
}

TEST_F(LibraryItems, TheMixListSetsTheCaptionAfterConversion) {
    // Code, name, grade, unit, price: the caption leaves out the
    // grade.
    grid::GridData& mixes = side(14, 3, 5);
    for (int c = 0; c < 5; ++c) mixes.setText(1, c, QStringLiteral("M%1").arg(c));
    mixes.setCurrentCell(1, 0);
    auto& v = s->lowertabs.conversion;
    v.before = QStringLiteral("C20");
    v.after = QStringLiteral("C25");
    v.aftertag = QStringLiteral("1");
    sheet::insertfromlibrary(*s, 14);
    EXPECT_EQ(v.beforetag, QStringLiteral("C20"));
    EXPECT_EQ(v.before, QStringLiteral("C25"));
    EXPECT_EQ(v.after, QStringLiteral("M0\\M1\\M3\\M4"));
}

// Unit-price mode on the second sheet: the ticked bills of sheet 1 go in as
// copies, and are unticked.
TEST_F(LibraryItems, UnitPriceModeCopiesTheTickedBillsOfSheet1) {
    row(30, 10, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("措施项目"));
    sheet::settjb(*s, 0);
    s->cursheet = 10;
    s->window.uppertab = 2;
    s->unitpricemode = -1;
    const int top = gridrow(10, 30);
    ASSERT_GE(top, 2);
    g(10).setCurrentCell(top, 2);
    grid::GridData& list = side(2, 3, 4);
    list.setText(1, 1, QStringLiteral("C10"));
    list.setText(1, 2, QStringLiteral("清单"));
    list.setText(2, 1, QStringLiteral("C11"));
    list.setText(2, 2, QStringLiteral("子目"));
    tick(list, 1);
    tick(list, 2);
    list.setCurrentCell(1, 1);
    EXPECT_TRUE(sheet::insertfromlibrary(*s, 2).inserted);
    EXPECT_EQ(count(QStringLiteral("bg = 10 AND lb = '清单' AND mc = '挖沟槽土方'")), 1);
    EXPECT_EQ(count(QStringLiteral("bg = 10 AND lb = '清单'")), 1);  // only bills are copied
    EXPECT_EQ(list.check(1, 0), grid::CheckState::Cleared);
    EXPECT_EQ(list.check(2, 0), grid::CheckState::Cleared);
}

// The bill guide with nothing ticked: the bill line from a quota row climbs
// to the division first; a content line climbs to the bill and adds a
// content row named by the line.
TEST_F(LibraryItems, BillGuideLinesWithoutTicksClimbToTheirPlace) {
    s->browserkind = 1;
    grid::GridData& list = g(2);
    ASSERT_TRUE(libraries::showbillguide(*s, QStringLiteral("010101002"), list));
    list.setCurrentCell(1, 1);
    at(kQuota100);
    ASSERT_TRUE(sheet::insertfromlibrary(*s, 2).inserted);
    const QVariant bill = d().scalar(QStringLiteral("SELECT id FROM tjb WHERE debh = '010101002'"));
    ASSERT_TRUE(bill.isValid());
    EXPECT_EQ(number(bill.toLongLong(), QStringLiteral("dwxs")), kDivision);
    EXPECT_EQ(count(QStringLiteral("lb = '内容'")), 0);

    int content = -1;
    for (int r = 1; r < list.rowCount(); ++r)
        if (list.text(r, 1) == QStringLiteral("内容")) content = r;
    ASSERT_GT(content, 1);
    list.setCurrentCell(content, 1);
    at(kQuota);
    ASSERT_TRUE(sheet::insertfromlibrary(*s, 2).inserted);
    EXPECT_EQ(count(QStringLiteral("lb = '内容' AND dwxs = %1 AND mc = '%2'").arg(kBill).arg(list.text(content, 3))), 1);
}

}  // namespace
}  // namespace gj::test
