// Uniform installation fees: the chapter × section grid with the rules in
// force, the drop-down of a cell, OK writing library-rule lines (user lines
// kept, items without a chapter untouched) and applying sheets 1 and 10,
// and the terrain factor of the fee page. Over sheet 1 of the demo template
// and a writable copy of the demo quota library (one chapter, Ajzzj).
#include "../../sheet/detail_edits/detail_edits_fixture.h"
#include "conversions/command_hooks.h"
#include "conversions/installation_fees.h"
#include "conversions/item_fee_adjust.h"
#include "conversions/panel_buttons.h"
#include "platform/common/program_state.h"
#include "platform/common/row_colours.h"

namespace gj::test {
namespace {

using conversions::kFirstSectionCol;

QColor rowcolour2() { return common::resolvecolour(common::programstate().rowcolours[2]); }

class UniformFees : public DetailEditFixture {
protected:
    void SetUp() override {
        DetailEditFixture::SetUp();
        if (HasFatalFailure()) return;
        openquotas();
        // A library without the terrain table, until a test makes one.
        q().execute(QStringLiteral("DROP TABLE IF EXISTS AUTO"));
        // kQuota is a quota of the library's chapter; kQuota100 has none.
        d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1' WHERE id = ?"), {kQuota});
        resource(kQuota, QStringLiteral("00010"), QStringLiteral("综合工日"), 1, 40, 1);
        s->tabvisible.visible = QList<bool>(12, true);
    }
    void TearDown() override {
        conversions::resetcommandhooks();
        DetailEditFixture::TearDown();
    }
    void line(qint64 id, const QString& mc, const QString& tz, const QString& zj, double xs = 0, double rgxs = 100) {
        d().execute(QStringLiteral("INSERT INTO gcf (id, lb, mc, tz, zj, js, xs, rgxs, clxs, jxxs, glxs) "
                                   "VALUES (?, '子目费用', ?, ?, ?, 'rgfhj', ?, ?, 0, 0, 0)"),
                    {id, mc, tz, zj, xs, rgxs});
    }
    // Rows of the grid below its captions, cells joined by "|".
    static QStringList rows(const grid::GridData& g, int firstcol = 0) {
        QStringList out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            QStringList cells;
            for (int c = firstcol; c < g.colCount(); ++c) cells << g.text(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList lines(qint64 id) {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT mc, tz, lb, zj, xs, rgxs, clxs, js FROM gcf WHERE id = ? "
                                                        "ORDER BY mc"),
                                         {id});
             !r.eof(); r.moveNext()) {
            QStringList f;
            for (int i = 0; i < 8; ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(UniformFees, TheGridListsChaptersBySectionWithTheRulesInForceAndMarksTheSheetsChapters) {
    q().execute(QStringLiteral("INSERT INTO fbmc VALUES (2, 'Bazz', '安装工程')"));
    // The first library-rule line of a section and chapter is the choice;
    // a line of the user's own with the section's name does not count.
    line(kQuota, QStringLiteral("超高增加费"), QStringLiteral("自定义"), QStringLiteral("ajzzj"));
    line(kQuota, QStringLiteral("超高增加费"), QStringLiteral("檐高40m以上"), QStringLiteral("ajzzj"));
    grid::GridData g;
    conversions::loaduniformfees(*s, g, 1);
    EXPECT_EQ(rows(g).value(0).section(QLatin1Char('|'), 0, 1), QStringLiteral("ajzzj|建筑装饰工程"));
    QStringList captions;
    for (int c = kFirstSectionCol; c < g.colCount(); ++c) captions << g.text(0, c);
    EXPECT_EQ(captions, (QStringList{"脚手架搭拆费", "超高增加费", "安装与生产同时进行增加费", "综合脚手架费"}));
    // A section without lines shows "无", what the items carry (脚手架
    // sections too); a chapter without rules has empty cells.
    EXPECT_EQ(rows(g, kFirstSectionCol), (QStringList{"无|檐高40m以上|无|无", "|||"}));
    // Only the chapter of the sheet's quota items takes row colour 2.
    EXPECT_EQ(g.backColor(1, kFirstSectionCol), rowcolour2());
    EXPECT_EQ(g.backColor(1, g.colCount() - 1), rowcolour2());
    EXPECT_FALSE(g.backColor(2, kFirstSectionCol).isValid());
    EXPECT_FALSE(g.backColor(1, 1).isValid());

    conversions::loaduniformfees(*s, g, 0);
    EXPECT_EQ(rows(g, kFirstSectionCol), (QStringList{"无|无|无|无", "|||"}));

    // Without the rule table the grid keeps its captions only.
    q().execute(QStringLiteral("DROP TABLE DEAZJJFB1"));
    conversions::loaduniformfees(*s, g, 1);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.colCount(), kFirstSectionCol);
}

TEST_F(UniformFees, ACellOffersItsRulesWithTheirRatesAndNoneInFront) {
    // A section of one rule and no rule "无"; its 调试 name asks for a
    // second rule that is not there, so it starts at "无".
    q().execute(QStringLiteral("INSERT INTO DEAZJJFB1 VALUES (11, '系统调试费', 'Ajzzj', '系统调试', 'JXFHJ', 3, 0, 0, "
                               "100, 0, '子目费用', 1, 5)"));
    grid::GridData g;
    conversions::loaduniformfees(*s, g, 1);
    ASSERT_EQ(g.colCount(), kFirstSectionCol + 5);
    EXPECT_EQ(g.text(1, kFirstSectionCol + 4), QStringLiteral("无"));
    const struct {
        int col;
        const char* list;
    } cases[] = {
        {0, "无\t人工费的(0%)|脚手架搭拆费\t人工费的(5%)"},
        {3, "无\t人工费的(0%)|单层建筑综合脚手架\t人工费的(8%)|多层建筑综合脚手架\t人工费+机械费的(6%)"},
        {4, "无|系统调试\t机械费的(3%)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conversions::uniformfeelist(*s, g, 1, kFirstSectionCol + c.col), QString::fromUtf8(c.list)) << c.col;
    // The chapter columns and a chapter without rules offer nothing.
    q().execute(QStringLiteral("INSERT INTO fbmc VALUES (2, 'Bazz', '安装工程')"));
    conversions::loaduniformfees(*s, g, 1);
    EXPECT_EQ(conversions::uniformfeelist(*s, g, 2, kFirstSectionCol), QString());
    EXPECT_EQ(conversions::uniformfeelist(*s, g, 1, 1), QString());

    // A terrain-rated library describes a rule by the project's terrain
    // factor of its name.
    q().execute(QStringLiteral("CREATE TABLE AUTO (id Long Integer)"));
    d().execute(QStringLiteral("INSERT INTO tbl工程综合地形增加系数 (名称, 合计) VALUES ('脚手架搭拆费', 0.51)"));
    EXPECT_EQ(conversions::uniformfeelist(*s, g, 1, kFirstSectionCol),
              QStringLiteral("无\t人工费的(0%)|脚手架搭拆费\t人工费+机械费的(0.51%)"));
}

TEST_F(UniformFees, OkReplacesTheLibraryLinesOfTheSheetsItemsKeepsTheUsersAndAppliesBothSheets) {
    s->optionflags[24] = 1;
    line(kQuota, QStringLiteral("夜间施工费"), QStringLiteral("自定义"), QStringLiteral("ajzzj"));
    line(kQuota, QStringLiteral("超高增加费"), QStringLiteral("檐高20m以上"), QStringLiteral("ajzzj"), 2);
    line(kQuota, QStringLiteral("旧费用"), QStringLiteral("旧规则"), QStringLiteral("ajzzj"), 9);
    // An item whose chapter is not in the grid keeps every line.
    line(kQuota100, QStringLiteral("超高增加费"), QStringLiteral("檐高40m以上"), QStringLiteral("x"), 4);
    grid::GridData g;
    conversions::loaduniformfees(*s, g, 1);
    // The scaffolding rules chosen; a rule the library no longer has writes
    // no line.
    g.setText(1, kFirstSectionCol, QStringLiteral("脚手架搭拆费"));
    g.setText(1, kFirstSectionCol + 3, QStringLiteral("单层建筑综合脚手架"));
    g.setText(1, kFirstSectionCol + 2, QStringLiteral("已取消的规则"));
    s->cursheet = 1;
    conversions::applyuniformfees(*s, g);
    EXPECT_EQ(lines(kQuota), (QStringList{"夜间施工费|自定义|子目费用|ajzzj|0|100|0|rgfhj",
                                          "综合脚手架费|单层建筑综合脚手架|措施费用|ajzzj|8|25|70|rgfhj",
                                          "脚手架搭拆费|脚手架搭拆费|子目费用|ajzzj|5|25|75|rgfhj",
                                          "超高增加费|檐高20m以上|子目费用|ajzzj|2|100|0|rgfhj"}));
    EXPECT_EQ(lines(kQuota100), QStringList{"超高增加费|檐高40m以上|子目费用|x|4|100|0|rgfhj"});
    // The current sheet is the one it was, and the item fees went into the
    // item: on the labour base 5 × 40 = 200, 脚手架 5 % = 10 split 25 %
    // labour and 75 % material, 超高 2 % = 4 all labour: labour 6.5 and
    // material 7.5 per 5 units. 综合脚手架 is a measure fee, counted on the
    // measures sheet only.
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_NEAR(value("SELECT sum(shl) FROM hlb WHERE id = 11 AND cjid LIKE 'gcftzrg%'").toDouble(), 1.3, 1e-9);
    EXPECT_NEAR(value("SELECT sum(shl) FROM hlb WHERE id = 11 AND cjid LIKE 'gcftzcl%'").toDouble(), 1.5, 1e-9);
    EXPECT_EQ(value("SELECT count(*) FROM hlb WHERE id = 11 AND cjid LIKE 'gcftz%' AND mc = '综合脚手架费'").toInt(), 0);

    // With sheet 10's tab hidden every line is an item fee.
    s->tabvisible.visible[2] = false;
    conversions::saveuniformfees(*s, g);
    EXPECT_EQ(value("SELECT count(*) FROM gcf WHERE id = 11 AND lb <> '子目费用'").toInt(), 0);
}

// A section changed to 无 in the dialog (OK compares with the grid as it
// opened) takes its old rule's line away, so its fee goes: 超高增加费
// 檐高20m以上 at 2 % of the labour 5 × 40 = 200 was 4.00 over the 5 units,
// and is 0 after. The section left as it was (脚手架搭拆费, 5 %) keeps its
// 10.00.
TEST_F(UniformFees, ASectionChangedToNoneTakesItsOldRuleAndItsFeeAway) {
    s->optionflags[24] = 1;  // item fees go into the items
    line(kQuota, QStringLiteral("超高增加费"), QStringLiteral("檐高20m以上"), QStringLiteral("ajzzj"), 2);
    line(kQuota, QStringLiteral("脚手架搭拆费"), QStringLiteral("脚手架搭拆费"), QStringLiteral("ajzzj"), 5);
    s->cursheet = 1;
    grid::GridData g;
    conversions::loaduniformfees(*s, g, 1);
    int tall = -1;
    for (int c = kFirstSectionCol; c < g.colCount(); ++c)
        if (g.text(0, c) == QStringLiteral("超高增加费")) tall = c;
    ASSERT_GE(tall, 0);
    ASSERT_EQ(g.text(1, tall), QStringLiteral("檐高20m以上"));
    const auto labour = [&](const char* fee) {
        return value("SELECT coalesce(sum(shl), 0) * 5 FROM hlb WHERE id = 11 AND cjid LIKE 'gcftzrg%' AND mc = ?",
                     {QString::fromUtf8(fee)})
            .toDouble();
    };
    conversions::applyfeeadjust(*s);
    ASSERT_NEAR(labour("超高增加费"), 4.00, 1e-9);
    ASSERT_NEAR(labour("脚手架搭拆费"), 10.00, 1e-9);

    grid::GridData opened;
    opened.setColCount(g.colCount());
    opened.setRowCount(g.rowCount());
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) opened.setText(r, c, g.text(r, c));
    g.setText(1, tall, QStringLiteral("无"));
    conversions::applyuniformfees(*s, g, &opened);
    EXPECT_EQ(value("SELECT count(*) FROM gcf WHERE id = 11 AND mc = '超高增加费' AND xs <> 0").toInt(), 0);
    EXPECT_NEAR(labour("超高增加费"), 0, 1e-9);
    EXPECT_NEAR(labour("脚手架搭拆费"), 10.00, 1e-9);
}

TEST_F(UniformFees, WithTheTerrainTableAnItemsTerrainClassGivesItsLinesTheRate) {
    q().execute(QStringLiteral("CREATE TABLE AUTO (id Long Integer)"));
    d().execute(QStringLiteral("INSERT INTO tbl工程综合地形增加系数 (名称, 合计) VALUES ('安装工程地形增加', 0.22)"));
    const qint64 stid = value("SELECT max(stid) FROM tbl工程综合地形增加系数").toLongLong();
    d().execute(QStringLiteral("UPDATE tjb SET hzlb1 = ? WHERE id = ?"), {stid, kQuota});
    grid::GridData g;
    conversions::loaduniformfees(*s, g, 0);
    g.setText(1, kFirstSectionCol, QStringLiteral("脚手架搭拆费"));
    conversions::saveuniformfees(*s, g);
    // The chosen rule takes the terrain's rate; "无" stays no fee.
    EXPECT_EQ(value("SELECT group_concat(DISTINCT xs) FROM gcf WHERE id = 11 AND tz <> '无'").toString(),
              QStringLiteral("0.22"));
    EXPECT_EQ(value("SELECT count(*) FROM gcf WHERE id = 11 AND tz = '无' AND xs <> 0").toInt(), 0);
    EXPECT_EQ(value("SELECT rgxs FROM gcf WHERE id = 11 AND tz = '脚手架搭拆费'").toDouble(), 25);
}

TEST_F(UniformFees, TheTerrainButtonRatesTerrainLinesOrOpensTheDialogWithoutAny) {
    s->optionflags[24] = 1;
    int opened = 0;
    conversions::commandhooks().frmazgcf = [&] { ++opened; };
    s->libraries.cmdqd10caption = QStringLiteral("地形系数");
    conversions::cmdqd(*s, 10);
    EXPECT_EQ(opened, 1);

    q().execute(QStringLiteral("CREATE TABLE dsmc (id Long Integer, zj Text(20), mc1 Text(50))"));
    q().execute(QStringLiteral("INSERT INTO dsmc VALUES (7, 'j3', '脚手架搭拆费'), (8, 'ajzzj', '超高增加费')"));
    d().execute(QStringLiteral("INSERT INTO 综合地形增加系数 (id, 合计) VALUES (7, 1.8)"));
    // Chapter 3 is looked up as j3; the terrain of the second line is not
    // in the project, so it keeps its rate.
    line(kQuota, QStringLiteral("脚手架搭拆费"), conversions::kTerrainRule, QStringLiteral("3"), 1);
    line(kQuota, QStringLiteral("超高增加费"), conversions::kTerrainRule, QStringLiteral("ajzzj"), 1);
    conversions::cmdqd(*s, 10);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(value("SELECT group_concat(xs, ' ') FROM (SELECT xs FROM gcf ORDER BY mc)").toString(),
              QStringLiteral("1.8 1.0"));
    // Applied: 1.8 % + 1 % of the labour base 200, per 5 units.
    EXPECT_NEAR(value("SELECT sum(shl) FROM hlb WHERE id = 11 AND cjid LIKE 'gcftzrg%'").toDouble(), 1.12, 1e-9);
    // With the project's terrain row typed, a chapter without a factor of
    // its own takes the project's.
    d().execute(QStringLiteral("INSERT INTO tbl工程综合地形增加系数 (名称, 合计) VALUES (?, 5)"), {conversions::kTerrainRule});
    conversions::cmdqd(*s, 10);
    EXPECT_EQ(value("SELECT group_concat(xs, ' ') FROM (SELECT xs FROM gcf ORDER BY mc)").toString(),
              QStringLiteral("1.8 5.0"));

    // 统一设置 always opens the dialog.
    s->libraries.cmdqd10caption = QStringLiteral("统一设置");
    conversions::cmdqd(*s, 10);
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace gj::test
