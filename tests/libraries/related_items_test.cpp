// Items that follow a quota into the sheet, on the small unit of the insert
// fixture with the shipped demo library (its GJZMGLB formwork rows, zmglb
// production links and mix lists). The main item is row 5 (a 子目 of bill
// 4, made 10m3); sheet 10 has the 分部 row 21, numbered 1 here.
#include "../sheet/insert/insert_fixture.h"
#include "libraries/related_items.h"
#include "sheet/refresh_row.h"

namespace gj::test {
namespace {

using libraries::RelatedItem;

class RelatedItems : public InsertFixture {
protected:
    void SetUp() override {
        InsertFixture::SetUp();
        if (HasFatalFailure()) return;
        const QString lib = dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde");
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(lib, db::OpenMode::ReadOnly);
        s->libraries.quotalibpath = lib;
        s->libraries.quotalibname = s->quotalibname = QStringLiteral("演示建筑装饰定额");
        s->tabvisible.visible = {true, true, true};
        d().execute(QStringLiteral("UPDATE tjb SET zj = '1' WHERE id = 21"));
        d().execute(QStringLiteral("UPDATE tjb SET dw = '10m3', deh = 'A3-9', debh = 'A3-9' WHERE id = 5"));
        d().execute(QStringLiteral("DELETE FROM hlb WHERE id = 5"));
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb) "
                                   "VALUES (5, 1, '401002', '现浇混凝土', 'm3', 289.51, 289.51, 10.15, 4)"));
        sheet::settjb(*s, 0);
        s->cursheet = 1;
        s->curgrid = 1;
        at(1, 5);
        prompts().clear();
    }
    // The rows linked to the main item (tz = 5), by sheet and grid order.
    std::vector<std::tuple<int, QString, QString, double, QString>> linked() {
        std::vector<std::tuple<int, QString, QString, double, QString>> out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT bg, deh, jsgs, gcl, mc FROM tjb WHERE tz = '5' ORDER BY bg, "
                                                        "syid, id"));
             !r.eof(); r.moveNext())
            out.emplace_back(int(r.number(QStringLiteral("bg"))), r.text(QStringLiteral("deh")),
                             r.text(QStringLiteral("jsgs")), r.number(QStringLiteral("gcl")), r.text(QStringLiteral("mc")));
        return out;
    }
    bool hasmix(qint64 id, const char* code) {
        return d().scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ?"), {id, QString::fromLatin1(code)})
            .isValid();
    }
};

TEST_F(RelatedItems, FindTicksTheFirstOfEachCodeGroup) {
    // 有梁板 (id 54): its slab formwork A10-12 and its beam sides A10-9 share "A1".
    auto rows = libraries::findrelatedquotas(*s, QStringLiteral("54"), QString(), QString(), false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, QStringLiteral("A10-12"));
    EXPECT_TRUE(rows[0].ticked);
    EXPECT_EQ(rows[1].code, QStringLiteral("A10-9"));
    EXPECT_FALSE(rows[1].ticked);
    EXPECT_EQ(rows[0].coefficient, QStringLiteral("8.1"));
    EXPECT_EQ(rows[0].placement, QStringLiteral("2"));
    EXPECT_EQ(rows[0].division, QStringLiteral("1"));

    // Select-all ticks every row; the caller's coefficient replaces ZHXS.
    rows = libraries::findrelatedquotas(*s, QStringLiteral("54"), QString(), QStringLiteral("1.5"), true);
    EXPECT_TRUE(rows[1].ticked);
    EXPECT_EQ(rows[1].coefficient, QStringLiteral("1.5"));
    // A specialty without rows, a key without rows, and a hidden measure sheet (placement 1).
    EXPECT_TRUE(libraries::findrelatedquotas(*s, QStringLiteral("54"), QStringLiteral("2"), {}, false).empty());
    EXPECT_TRUE(libraries::findrelatedquotas(*s, QStringLiteral("999"), {}, {}, false).empty());
    EXPECT_TRUE(libraries::findrelatedquotas(*s, QString(), {}, {}, false).empty());
    s->tabvisible.visible = {true, true, false};
    EXPECT_EQ(libraries::findrelatedquotas(*s, QStringLiteral("54"), {}, {}, false)[0].placement, QStringLiteral("1"));
    // The specialty filters skip GLZYB's first record.
    const auto specialties = libraries::relatedspecialties(*s);
    ASSERT_EQ(specialties.size(), 2u);
    EXPECT_EQ(specialties[0].name, QStringLiteral("建筑"));
}

TEST_F(RelatedItems, InsertsTickedRowsBesideTheItemAndIntoTheMeasureDivision) {
    const std::vector<RelatedItem> rows{
        {"1", true, "A10-10", "8.3", "圈梁模板", "1"},
        {"2", true, "A10-7", "10", "", "1"},
        {"2", true, "A10-8", "10", "构造柱模板", "99"},  // no such division: skipped, and told
        {"1", false, "A10-9", "5", "不选", "1"},
        {"1", true, "", "5", "缺编号", "1"},  // no quota in the library: told
    };
    const auto r = libraries::applyrelateditems(*s, QStringLiteral("51"), false, QStringLiteral("50"), rows);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("以下相关子目未插入：\nA10-8：措施项目中没有编号为[99]的分部\n缺编号：定额库中没有该子目")});
    const auto l = linked();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], std::make_tuple(1, QStringLiteral("A10-10"), QStringLiteral("(50*8.3)/100"), 4.15,
                                    QStringLiteral("圈梁模板")));
    // Without a feature name the quota keeps its own name.
    EXPECT_EQ(l[1], std::make_tuple(10, QStringLiteral("A10-7"), QStringLiteral("(50*10)/100"), 5.0,
                                    QStringLiteral("矩形柱模板 胶合板 钢支撑")));
    // The related row stands right below the main item, the measure row under its 分部.
    // (after the main item's own main-material row 6).
    EXPECT_EQ(gridrow(1, 6) + 1, g(1).findRow(QStringLiteral("A10-10"), 2, 2));
    EXPECT_EQ(field(5, QStringLiteral("jsgs")).toString(), QStringLiteral("(50*1)/10"));
    EXPECT_DOUBLE_EQ(field(5, QStringLiteral("gcl")).toDouble(), 5);
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_EQ(s->currowid, 5);
    // A quota key takes nothing out of the main item, even when it is also a material's code.
    EXPECT_TRUE(hasmix(5, "401002"));
}

// The related rows of placement 1 go on the main item's own sheet right
// after it (after its own main-material row), whichever sheet it is on, and
// are linked to it there.
TEST_F(RelatedItems, RelatedRowsGoOnTheMainItemsOwnSheetRightAfterIt) {
    row(23, 10, 3, 22, 4, QStringLiteral("子目"), QStringLiteral("满堂脚手架"), 1, 10, QStringLiteral("1"));
    row(42, 19, 2, 41, 3, QStringLiteral("子目"), QStringLiteral("系统调试"), 1, 10, QStringLiteral("1"));
    d().execute(QStringLiteral("UPDATE tjb SET dw = '10m3', deh = 'A3-9', debh = 'A3-9' WHERE id IN (23, 42)"));
    sheet::settjb(*s, 0);
    struct Case {
        int sheet;
        qint64 main;
        int besides;  // rows of the main item's own between it and its related rows
    };
    for (const Case c : {Case{19, 42, 0}, Case{10, 23, 0}, Case{1, 5, 1}}) {
        s->cursheet = c.sheet;
        s->curgrid = c.sheet;
        at(c.sheet, c.main);
        const std::vector<RelatedItem> rows{{"1", true, "A10-10", "8.3", "圈梁模板", "1"},
                                            {"", true, "A10-7", "10", "", "1"}};
        const auto r = libraries::applyrelateditems(*s, QStringLiteral("51"), false, QStringLiteral("50"), rows);
        EXPECT_EQ(r.inserted, 2) << "sheet " << c.sheet;
        for (db::Recordset l = d().query(QStringLiteral("SELECT bg, deh FROM tjb WHERE tz = ?"), {QString::number(c.main)});
             !l.eof(); l.moveNext())
            EXPECT_EQ(int(l.number(QStringLiteral("bg"))), c.sheet) << l.text(QStringLiteral("deh")).toStdString();
        const int first = gridrow(c.sheet, c.main) + 1 + c.besides;
        EXPECT_EQ(g(c.sheet).text(first, 2), QStringLiteral("A10-10")) << "sheet " << c.sheet;
        EXPECT_EQ(g(c.sheet).text(first + 1, 2), QStringLiteral("A10-7")) << "sheet " << c.sheet;
        EXPECT_EQ(s->cursheet, c.sheet);
        EXPECT_EQ(s->currowid, c.main);
    }
}

TEST_F(RelatedItems, AMaterialKeyLeavesOnlyWhenARowWasInserted) {
    const std::vector<RelatedItem> none{{"1", false, "A10-10", "8.3", "", "1"}};
    libraries::applyrelateditems(*s, QStringLiteral("401002"), true, QStringLiteral("50"), none);
    EXPECT_TRUE(hasmix(5, "401002"));
    const std::vector<RelatedItem> one{{"1", true, "A10-10", "8.3", "", "1"}};
    EXPECT_EQ(libraries::applyrelateditems(*s, QStringLiteral("401002"), true, QStringLiteral("50"), one).inserted, 1);
    EXPECT_FALSE(hasmix(5, "401002"));
}

TEST_F(RelatedItems, QuantityAndCodeAreAskedFor) {
    const int before = tjbcount();
    EXPECT_FALSE(libraries::applyrelateditems(*s, QStringLiteral("51"), false, QStringLiteral("五十"), {}).done);
    EXPECT_FALSE(libraries::makeproductionitem(*s, QString(), QStringLiteral("401002"), QStringLiteral("50")).done);
    EXPECT_FALSE(libraries::makeproductionitem(*s, QStringLiteral("A3-33"), QStringLiteral("401002"), QString()).done);
    EXPECT_FALSE(libraries::choosemixitem(*s, QString(), QStringLiteral("A3-33|x"), {}, {}, QStringLiteral("50")).done);
    EXPECT_EQ(prompts().texts(),
              (QStringList{libraries::kNeedMainQuantity, libraries::kNeedMainCode, libraries::kNeedMainQuantity,
                           libraries::kNeedMainCode}));
    EXPECT_EQ(tjbcount(), before);
}

TEST_F(RelatedItems, ProductionItemTakesOverTheProducedMix) {
    const auto r = libraries::makeproductionitem(*s, QStringLiteral("A3-33\\现浇混凝土供料 C20 碎石20 含场内运输\\10m3"),
                                                 QStringLiteral("401002"), QStringLiteral("50"));
    EXPECT_TRUE(r.done);
    const auto l = linked();
    ASSERT_EQ(l.size(), 1u);
    // 10.15 m3 of mix per 10 m3 of the main item: 1.015 per m3, in units of 10m3.
    EXPECT_EQ(std::get<1>(l[0]), QStringLiteral("A3-33"));
    EXPECT_EQ(std::get<2>(l[0]), QStringLiteral("(50*1.015)/10"));
    EXPECT_DOUBLE_EQ(std::get<3>(l[0]), 5.075);
    EXPECT_EQ(field(5, QStringLiteral("jsgs")).toString(), QStringLiteral("(50*1)/10"));
    EXPECT_FALSE(hasmix(5, "401002"));
}

TEST_F(RelatedItems, ARefusedInsertionKeepsTheProducedMix) {
    // A note row cannot take items below it: nothing is inserted and the mix stays.
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, shl, cjlb) VALUES (12, 1, '401002', 10.15, 4)"));
    at(1, 12);
    libraries::makeproductionitem(*s, QStringLiteral("A3-33\\x\\10m3"), QStringLiteral("401002"), QStringLiteral("50"));
    EXPECT_TRUE(hasmix(12, "401002"));
    EXPECT_TRUE(linked().empty());
}

TEST_F(RelatedItems, MixListsAndTheChosenItem) {
    const auto lists = libraries::mixlists(*s);
    EXPECT_EQ(lists.classes, (QStringList{"1.C20", "2.C25", "3.C30"}));
    EXPECT_EQ(lists.pumping, (QStringList{"0.非泵送", "1.泵送"}));
    const QStringList items = libraries::listmixitems(*s, QStringLiteral("3.C30"), QStringLiteral("1.碎石20"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].startsWith(QStringLiteral("A3-31 |现浇混凝土供料"))) << items[0].toStdString();
    EXPECT_TRUE(libraries::listmixitems(*s, QStringLiteral("3.C30"), QStringLiteral("2.碎石40")).isEmpty());

    // The main quantity already 5 (50 m3 in 10m3): jsgs and the pumping class stay.
    d().execute(QStringLiteral("UPDATE tjb SET gcl = 5, jsgs = 'x', hzlb2 = 7 WHERE id = 5"));
    const auto r = libraries::choosemixitem(*s, QStringLiteral("1.C20"), items[0], QStringLiteral("1.泵送"),
                                            QStringLiteral("401002"), QStringLiteral("50"));
    EXPECT_TRUE(r.done);
    EXPECT_EQ(field(5, QStringLiteral("jsgs")).toString(), QStringLiteral("x"));
    EXPECT_EQ(field(5, QStringLiteral("hzlb2")).toInt(), 7);
    const auto l = linked();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(std::get<1>(l[0]), QStringLiteral("A3-31"));
    EXPECT_EQ(std::get<2>(l[0]), QStringLiteral("(50*1.015)/10"));
    EXPECT_FALSE(hasmix(5, "401002"));

    // A changed quantity writes the formula and the pumping class.
    at(1, 5);
    libraries::choosemixitem(*s, QStringLiteral("1.C20"), items[0], QStringLiteral("1.泵送"), {}, QStringLiteral("60"));
    EXPECT_EQ(field(5, QStringLiteral("jsgs")).toString(), QStringLiteral("(60*1)/10"));
    EXPECT_EQ(field(5, QStringLiteral("hzlb2")).toInt(), 1);
}

TEST(RelatedItemsText, FormulaNumbersGetALeadingZero) {
    EXPECT_EQ(libraries::formulanumber(QStringLiteral(".5")), QStringLiteral("0.5"));
    EXPECT_EQ(libraries::formulanumber(QStringLiteral(" 12 ")), QStringLiteral("12"));
}

}  // namespace
}  // namespace gj::test
