// The unit tree: building, outline codes, adding, deleting, copy and paste
// across windows, roll-up, node events.
#include <QFile>
#include "support/failing_writes.h"

#include "unit_fixture.h"

using namespace gj;
using namespace gj::project;
using gj::test::UnitFixture;

namespace {

class UnitTreeTest : public UnitFixture {};

// ---- building ----

TEST_F(UnitTreeTest, BuildsSixLevelsByCodeLengthWithTheImagesOfTheTable) {
    unit("001", "项目");                        // 7
    unit("001001", "单项");                     // 3
    unit("001001001", "子单项");                // 8
    unit("001001001001", "第四层");             // 6
    unit("001001001001001", "第五层");          // 6
    const qint64 six = unit("001001001001001001", "第六层", QStringLiteral("土建"), 12.5);  // 1
    unit("001001001001001001001", "第七层");    // a seventh level still hangs under level five
    const qint64 empty = unit("001002", "空单位", QStringLiteral("安装"), 0);  // 2

    buildunittree(*s);
    EXPECT_EQ(shape(), (QStringList{"项目", "  单项", "    子单项", "      第四层", "        第五层", "          第六层",
                                    "          第七层", "  空单位"}));
    QList<int> images;
    for (int h : tree().treeorder()) images << tree().node(h).image;
    EXPECT_EQ(images, (QList<int>{7, 3, 8, 6, 6, 1, 6, 2}));
    EXPECT_EQ(tree().node(handle(six)).key, QStringLiteral("i%1").arg(six));
    // The first unit in code order is current and selected.
    ASSERT_TRUE(s->curunit);
    EXPECT_EQ(*s->curunit, six);
    EXPECT_EQ(tree().selected(), handle(six));
    (void)empty;
}

TEST_F(UnitTreeTest, ABlankKindIsNoUnitAndAnEmptyTableLeavesTheTree) {
    buildunittree(*s);  // no rows: nothing happens
    EXPECT_TRUE(tree().isEmpty());
    EXPECT_FALSE(s->curunit);

    unit("001", "项目");
    unit("001001", "清空类别", QStringLiteral(" "));
    const qint64 real = unit("001002", "单位", QStringLiteral("土建"));
    buildunittree(*s);
    EXPECT_EQ(*s->curunit, real);
    EXPECT_EQ(tree().node(tree().children(tree().first()).at(0)).image, 2);  // still a unit's image

    // Without any kind curunit keeps its value and nothing is selected.
    d().execute(QStringLiteral("UPDATE gcgl SET lb = NULL"));
    s->curunit = 99;
    buildunittree(*s);
    EXPECT_EQ(*s->curunit, 99);
    EXPECT_EQ(tree().selected(), -1);
}

// ---- adding ----

TEST_F(UnitTreeTest, AnEmptyTreeGetsTheTopNode) {
    const auto id = addprojectnode(*s, 2, kNewNodeName);
    ASSERT_TRUE(id);
    EXPECT_EQ(codes(), QStringList{"001 新建项目"});
    EXPECT_EQ(tree().node(tree().selected()).image, 7);
    EXPECT_EQ(*s->curunit, *id);
    db::Recordset rs = d().query(QStringLiteral("SELECT bzsj, noid, xg, sl FROM gcgl WHERE stid = ?"), {*id});
    EXPECT_EQ(rs.text(QStringLiteral("bzsj")), QStringLiteral("2"));
    EXPECT_EQ(rs.number(QStringLiteral("noid")), 1);
    EXPECT_EQ(rs.number(QStringLiteral("xg")), 1);
    EXPECT_EQ(rs.number(QStringLiteral("sl")), 0);
    EXPECT_EQ(loaded, QList<qint64>{*id});  // loaded (no-load flag 0)
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tjb")), 0);  // no template applied
}

TEST_F(UnitTreeTest, TheTopNodeTakesChildrenButNoSiblings) {
    const qint64 top = unit("001", "项目");
    unit("001001", "单项一");
    buildunittree(*s);
    selectunit(top);

    EXPECT_FALSE(addprojectnode(*s, 2, kNewNodeName));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kNoSiblingOfTop});

    const auto child = addprojectnode(*s, 4, QStringLiteral("住宅楼(土建)"));
    ASSERT_TRUE(child);
    EXPECT_EQ(code(*child), QStringLiteral("001002"));
    // Stored and shown without the bracketed note.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {*child}).toString(), QStringLiteral("住宅楼"));
    EXPECT_EQ(tree().node(tree().selected()).text, QStringLiteral("住宅楼"));
    EXPECT_EQ(tree().node(tree().selected()).image, 3);
    EXPECT_EQ(tree().parent(tree().selected()), handle(top));
}

TEST_F(UnitTreeTest, AUnitWithRowsTakesNoChildAndATemplateGoesRightAfterIt) {
    unit("001", "项目");
    const qint64 a = unit("001001", "甲", QStringLiteral("土建"));
    const qint64 b = unit("001002", "乙", QStringLiteral("土建"));
    items(a, 1, {QStringLiteral("子目")});
    buildunittree(*s);
    selectunit(a);

    EXPECT_FALSE(addprojectnode(*s, 4, kNewNodeName));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kNoChildOfUnit});

    // A template beside a unit with rows stays a sibling, right after it.
    const QString file = gj::test::tempDir() + QStringLiteral("/土建模板.vxqd");
    {
        db::Database t;
        t.open(file, db::OpenMode::Create);
        createprojectdatabase(t);
        t.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, dek, lb) VALUES (5, '001', '模板', '演示定额', '土建')"));
        t.execute(QStringLiteral("INSERT INTO tjb (id, glid, lb, mc) VALUES (1, 5, '子目', '模板子目')"));
    }
    const auto added = addprojectnode(*s, 2, QStringLiteral("土建模板"), file);
    ASSERT_TRUE(added);
    EXPECT_EQ(codes(), (QStringList{"001 项目", "001001 甲", "001002 土建模板", "001003 乙"}));
    EXPECT_EQ(code(b), QStringLiteral("001003"));
    EXPECT_EQ(tree().node(tree().selected()).image, 2);  // a unit image: the file exists
    // The template's first unit with a library is applied to the new unit.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND mc = '模板子目'"), {*added}), 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT dek FROM gcgl WHERE stid = ?"), {*added}).toString(),
              QStringLiteral("演示定额"));
}

TEST_F(UnitTreeTest, ATemplateOnAnEmptyUnitOrAnUpperNodeBecomesItsLastChild) {
    unit("001", "项目");
    const qint64 single = unit("001001", "单项");
    unit("001001001", "已有");
    buildunittree(*s);
    selectunit(single);
    // The file need not exist: a missing template only means an empty unit.
    const auto added = addprojectnode(*s, 2, QStringLiteral("缺少的模板"), gj::test::tempDir() + QStringLiteral("/无.vxqd"));
    ASSERT_TRUE(added);
    EXPECT_EQ(code(*added), QStringLiteral("001001002"));
    EXPECT_EQ(tree().parent(tree().selected()), handle(single));
    EXPECT_EQ(tree().node(tree().selected()).image, 8);  // level image: no file
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());  // no template applied
}

TEST_F(UnitTreeTest, ANewSiblingRenumbersTheFollowingSiblingsWithTheirDescendants) {
    unit("001", "项目");
    const qint64 first = unit("001001", "一");
    const qint64 second = unit("001002", "二");
    const qint64 grandchild = unit("001002001", "二之一");
    const qint64 third = unit("001003", "三");
    buildunittree(*s);
    selectunit(first);

    const auto added = addprojectnode(*s, 2, kNewNodeName);
    ASSERT_TRUE(added);
    EXPECT_EQ(code(*added), QStringLiteral("001002"));
    EXPECT_EQ(code(second), QStringLiteral("001003"));
    EXPECT_EQ(code(grandchild), QStringLiteral("001003001"));
    EXPECT_EQ(code(third), QStringLiteral("001004"));
    EXPECT_EQ(shape(), (QStringList{"项目", "  一", "  新建项目", "  二", "    二之一", "  三"}));
    // bzsj follows the code the node was given before renumbering.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT bzsj FROM gcgl WHERE stid = ?"), {*added}).toString(), QStringLiteral("3"));
}

TEST_F(UnitTreeTest, NewCodesAreFreeAmongTheSiblings) {
    const qint64 top = unit("001", "项目");
    unit("001001", "一");
    const qint64 deep = unit("001003", "三");  // 001002 was deleted
    const qint64 leaf = unit("001003001", "三之一");
    buildunittree(*s);

    // A child numbered "children + 1" would repeat 001003.
    selectunit(top);
    const auto child = addprojectnode(*s, 4, QStringLiteral("新子"));
    ASSERT_TRUE(child);
    EXPECT_EQ(code(*child), QStringLiteral("001004"));

    // Kind 1 below the second level would repeat the selected code.
    selectunit(leaf);
    const auto last = addprojectnode(*s, 1, QStringLiteral("新末"));
    ASSERT_TRUE(last);
    EXPECT_EQ(code(*last), QStringLiteral("001003002"));
    EXPECT_EQ(tree().parent(tree().selected()), handle(deep));

    // Kind 1 at the second level on a node that is not last.
    selectunit(deep);
    const auto after = addprojectnode(*s, 1, QStringLiteral("再末"));
    ASSERT_TRUE(after);
    EXPECT_EQ(code(*after), QStringLiteral("001005"));

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT syid FROM gcgl GROUP BY syid HAVING count(*) > 1)")), 0);
}

TEST_F(UnitTreeTest, NoLoadFlagAndIdsThatAreNeverReused) {
    unit("001", "项目");
    const qint64 a = unit("001001", "甲");
    buildunittree(*s);
    selectunit(a);
    const auto b = addprojectnode(*s, 1, QStringLiteral("乙"), {}, {}, 1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(loaded.isEmpty());
    ASSERT_TRUE(deleteunit(*s));  // b is selected and empty
    const auto c = addprojectnode(*s, 1, QStringLiteral("丙"), {}, {}, 1);
    ASSERT_TRUE(c);
    EXPECT_GT(*c, *b);
}

// ---- deleting ----

class DeleteUnit : public UnitFixture {
protected:
    qint64 top = 0, kept = 0, gone = 0;
    void SetUp() override {
        UnitFixture::SetUp();
        top = unit("001", "项目");
        kept = unit("001001", "保留", QStringLiteral("土建"));
        gone = unit("001002", "删除", QStringLiteral("土建"));
        for (qint64 u : {kept, gone}) {
            for (const char* t : {"hzb", "zjb", "fylist", "xtbl", "xmb", "zlje", "rcj1", "sxtbl", "tbl土方计算"})
                d().execute(QStringLiteral("INSERT INTO %1 (glid) VALUES (?)").arg(db::quoteIdentifier(QString::fromUtf8(t))), {u});
            for (const char* t : {"csxmb", "qtcsf", "qtgzf", "jzjc", "azjc", "qtxmf"})
                d().execute(QStringLiteral("INSERT INTO %1 (syid) VALUES (?)").arg(QString::fromLatin1(t)), {u});
            // The unit's own description page: a copy of the project's page 0101.
            d().execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc, path) VALUES (?, '编制说明', 'sm.htm')"),
                        {QString::number(u)});
        }
        d().execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc, path) VALUES ('0101', '编制说明', 'sm.htm')"));
        items(kept, 1, {QStringLiteral("清单"), QStringLiteral("子目")});
        items(gone, 11, {QStringLiteral("清单"), QStringLiteral("子目")});
        // Bills own features, quota items resources, conversions, fees,
        // quantity lines and mix contents.
        for (qint64 id : {1, 11}) d().execute(QStringLiteral("INSERT INTO tznr (id) VALUES (?)"), {id});
        for (qint64 id : {2, 12})
            for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb"})
                d().execute(QStringLiteral("INSERT INTO %1 (id) VALUES (?)").arg(QString::fromLatin1(t)), {id});
        buildunittree(*s);
    }
    // Rows of every per-unit table that still name the unit.
    int unitrows(qint64 u) {
        int n = 0;
        for (const char* t : {"hzb", "zjb", "fylist", "xtbl", "xmb", "zlje", "rcj1", "sxtbl", "tbl土方计算", "tjb"})
            n += count(QStringLiteral("SELECT count(*) FROM %1 WHERE glid = ?").arg(db::quoteIdentifier(QString::fromUtf8(t))), {u});
        for (const char* t : {"csxmb", "qtcsf", "qtgzf", "jzjc", "azjc", "qtxmf"})
            n += count(QStringLiteral("SELECT count(*) FROM %1 WHERE syid = ?").arg(QString::fromLatin1(t)), {u});
        n += count(QStringLiteral("SELECT count(*) FROM gcxxtree WHERE syid = ?"), {QString::number(u)});
        n += count(QStringLiteral("SELECT count(*) FROM gcgl WHERE stid = ?"), {u});
        return n;
    }
    int details(qint64 id) {
        int n = 0;
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr"})
            n += count(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(QString::fromLatin1(t)), {id});
        return n;
    }
};

TEST_F(DeleteUnit, AnUpperNodeIsRefused) {
    selectunit(top);
    EXPECT_FALSE(deleteunit(*s));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{kNoDeleteOfUpper});
    EXPECT_EQ(tree().count(), 3);
}

TEST_F(DeleteUnit, NoKeepsEverything) {
    selectunit(gone);
    gj::test::prompts().answer(ui::Answer::No);
    EXPECT_FALSE(deleteunit(*s));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{deleteunitquestion(QStringLiteral("删除"))});
    EXPECT_EQ(gj::test::prompts().shown()[0].style, ui::Style::QuestionExclamation);
    EXPECT_EQ(unitrows(gone), 19);
    EXPECT_EQ(tree().count(), 3);
}

TEST_F(DeleteUnit, YesRemovesEveryRowOfTheUnitAndNothingElse) {
    // The kept unit as loading leaves it (its totals and variables written).
    s->curunit = kept;
    loadxm(*s);
    loaded.clear();
    const int keptrows = unitrows(kept);
    ASSERT_GE(keptrows, 19);
    selectunit(gone);
    gj::test::prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(deleteunit(*s));
    EXPECT_EQ(unitrows(gone), 0);
    EXPECT_EQ(details(11), 0);
    EXPECT_EQ(details(12), 0);
    EXPECT_EQ(unitrows(kept), keptrows);
    EXPECT_EQ(details(1), 1);
    EXPECT_EQ(details(2), 5);
    // The tree's selection moved to the neighbour, which is now current and loaded.
    EXPECT_EQ(tree().count(), 2);
    EXPECT_EQ(*s->curunit, kept);
    EXPECT_EQ(loaded, QList<qint64>{kept});
}

// A page of the project's own tree whose code happens to be the unit's id
// (codes are two characters a level) is no page of the unit.
TEST_F(DeleteUnit, APageOfTheProjectWithTheUnitsCodeStays) {
    d().execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc, path) VALUES (?, '附录', 'fl.htm')"),
                {QString::number(gone)});
    selectunit(gone);
    gj::test::prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(deleteunit(*s));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM gcxxtree WHERE syid = ?"), {QString::number(gone)}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM gcxxtree WHERE syid = ? AND mc = '附录'"),
                    {QString::number(gone)}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM gcxxtree WHERE syid = '0101'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM gcxxtree WHERE syid = ?"), {QString::number(kept)}), 1);
}

TEST_F(DeleteUnit, AFailingStatementRollsBackAllAndKeepsTheNode) {
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON zlje BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    selectunit(gone);
    gj::test::prompts().answer(ui::Answer::Yes);
    EXPECT_FALSE(deleteunit(*s));
    EXPECT_EQ(unitrows(gone), 19);
    EXPECT_EQ(details(11), 1);
    EXPECT_EQ(details(12), 5);
    EXPECT_NE(handle(gone), -1);
    EXPECT_EQ(gj::test::prompts().shown().last().style, ui::Style::Exclamation);
}

TEST_F(UnitTreeTest, AnEmptyUnitGoesWithoutAQuestionAndTheLastLeavesNoUnitCurrent) {
    const qint64 only = unit("001", "唯一");
    buildunittree(*s);
    selectunit(only);
    ASSERT_TRUE(deleteunit(*s));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_TRUE(tree().isEmpty());
    EXPECT_FALSE(s->curunit.has_value());
}

// The last unit under a project node goes: the project node stays, but it
// is no unit, so neither it nor anything else becomes current (items typed
// next would stand outside every unit and outside the total).
TEST_F(UnitTreeTest, DeletingTheLastUnitUnderAProjectMakesNoNodeCurrent) {
    const qint64 top = unit("001", "项目");
    const qint64 only = unit("001001", "唯一", QStringLiteral("土建"));
    buildunittree(*s);
    selectunit(only);
    ASSERT_TRUE(deleteunit(*s));
    EXPECT_EQ(tree().count(), 1);
    EXPECT_NE(handle(top), -1);
    EXPECT_EQ(tree().selected(), -1);
    EXPECT_FALSE(s->curunit.has_value());
}

// ---- copy and paste ----

TEST_F(UnitTreeTest, PasteCopiesFromTheSourceWindowIntoAnother) {
    unit("001", "来源项目");
    const qint64 src = unit("001001", "办公楼(土建)", QStringLiteral("土建"), 0, QStringLiteral("演示建筑装饰定额"));
    // The stored name was cut; the source row keeps its full name here.
    d().execute(QStringLiteral("UPDATE gcgl SET mc = '办公楼(土建)' WHERE stid = ?"), {src});
    d().execute(QStringLiteral("INSERT INTO tjb (id, glid, lb, mc) VALUES (1, ?, '子目', '来源子目')"), {src});
    buildunittree(*s);
    selectunit(src);
    copyunit(*s);
    EXPECT_TRUE(canpasteunit());

    auto other = newsession(1, QStringLiteral("~$b.vxqd"));
    other->projectdb->execute(QStringLiteral("INSERT INTO gcgl (syid, mc) VALUES ('001', '目标项目')"));
    other->projectdb->execute(QStringLiteral("INSERT INTO gcgl (syid, mc, lb) VALUES ('001001', '已有单位', '安装')"));
    const qint64 existing = other->projectdb->lastInsertId();
    other->projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, lb) VALUES (1, ?, '子目')"), {existing});
    buildunittree(*other);

    const auto pasted = pasteprojectnode(*other);
    ASSERT_TRUE(pasted);
    EXPECT_FALSE(canpasteunit());
    db::Recordset rs = other->projectdb->query(QStringLiteral("SELECT syid, mc, dek, lb FROM gcgl WHERE stid = ?"), {*pasted});
    EXPECT_EQ(rs.text(QStringLiteral("syid")), QStringLiteral("001002"));
    EXPECT_EQ(rs.text(QStringLiteral("mc")), QStringLiteral("办公楼"));
    EXPECT_EQ(rs.text(QStringLiteral("dek")), QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(rs.text(QStringLiteral("lb")), QStringLiteral("土建"));
    EXPECT_EQ(other->window.unittree.node(other->window.unittree.selected()).text, QStringLiteral("办公楼(土建)"));
    // The source's working copy and node are applied to the new unit.
    EXPECT_EQ(other->projectdb->scalar(QStringLiteral("SELECT mc FROM tjb WHERE glid = ?"), {*pasted}).toString(),
              QStringLiteral("来源子目"));
    // The source unit is untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM gcgl")), 2);
}

TEST_F(UnitTreeTest, ClosingTheSourceWindowForgetsTheCopy) {
    unit("001", "来源项目");
    const qint64 src = unit("001001", "办公楼", QStringLiteral("土建"));
    buildunittree(*s);
    selectunit(src);
    copyunit(*s);

    auto target = newsession(1, QStringLiteral("~$b.vxqd"));
    target->projectdb->execute(QStringLiteral("INSERT INTO gcgl (syid, mc) VALUES ('001', '目标')"));
    buildunittree(*target);

    // The source window closes and another project takes its slot.
    s.reset();
    EXPECT_FALSE(canpasteunit());
    auto taker = newsession(0, QStringLiteral("~$c.vxqd"));
    taker->projectdb->execute(QStringLiteral("INSERT INTO gcgl (syid, mc, lb) VALUES ('001', '别的项目', '土建')"));
    EXPECT_FALSE(pasteprojectnode(*target));
    EXPECT_EQ(target->projectdb->scalar(QStringLiteral("SELECT count(*) FROM gcgl")).toInt(), 1);
    s = std::move(taker);
}

// ---- roll-up ----

TEST_F(UnitTreeTest, RollUpSumsFromTheLeavesAndKeepsUnitTotals) {
    const qint64 top = unit("001", "项目");
    const qint64 single = unit("001001", "单项");
    const qint64 a = unit("001001001", "甲", QStringLiteral("土建"), 100);
    const qint64 b = unit("001001002", "乙", {}, 40, QStringLiteral("演示建筑装饰定额"));
    const qint64 bare = unit("001002", "空节点", {}, 77);
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 60, azf = 30, sl = 2 WHERE stid = ?"), {a});
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 5, qtf = 1 WHERE stid = ?"), {b});
    d().execute(QStringLiteral("UPDATE gcgl SET jzf = 9, gf = 9 WHERE stid = ?"), {bare});

    rolluptree(d());
    auto total = [&](qint64 id, const char* f) {
        return d().scalar(QStringLiteral("SELECT %1 FROM gcgl WHERE stid = ?").arg(QString::fromLatin1(f)), {id}).toDouble();
    };
    // Units keep what the fee engine wrote.
    EXPECT_MONEY_EQ(total(a, "zj"), 100);
    EXPECT_MONEY_EQ(total(b, "jzf"), 5);
    // A node without children, library and kind gets zeroes.
    EXPECT_MONEY_EQ(total(bare, "zj"), 0);
    EXPECT_MONEY_EQ(total(bare, "jzf"), 0);
    EXPECT_MONEY_EQ(total(bare, "gf"), 0);
    // Upper nodes sum their children, deepest first.
    EXPECT_MONEY_EQ(total(single, "zj"), 140);
    EXPECT_MONEY_EQ(total(single, "jzf"), 65);
    EXPECT_MONEY_EQ(total(single, "sl"), 2);
    EXPECT_MONEY_EQ(total(top, "zj"), 140);
    EXPECT_MONEY_EQ(total(top, "qtf"), 1);
}

// ---- tree events ----

TEST_F(UnitTreeTest, ANodeClickShowsTheTooltipAndMarksAPricedUnit) {
    unit("001", "项目");
    const qint64 u = unit("001001", "单位", QStringLiteral("土建"), 0, QStringLiteral("演示建筑装饰定额"));
    buildunittree(*s);
    const int h = handle(u);
    EXPECT_EQ(tree().node(h).image, 2);
    d().execute(QStringLiteral("UPDATE gcgl SET zj = 1234.5 WHERE stid = ?"), {u});
    unitnodeclick(*s, h);
    EXPECT_EQ(tree().tooltip, QStringLiteral("工程类别:土建  工程造价:1234.5  定额库:演示建筑装饰定额"));
    EXPECT_EQ(tree().node(h).image, 1);
}

TEST_F(UnitTreeTest, ALabelEditSplitsAtTheFirstBlank) {
    struct Case {
        const char* text;
        const char* bzsj;
        const char* mc;
    };
    const Case cases[] = {
        {"3 综合楼", "3", "综合楼"},
        {"综合楼", "9", "综合楼"},
        {" 综合楼", "9", "综合楼"},
        {"4 综合楼 A座", "4", "综合楼 A座"},
        {"5 ", "5", "旧名"},
    };
    for (const Case& c : cases) {
        d().execute(QStringLiteral("DELETE FROM gcgl"));
        const qint64 u = unit("001", "旧名");
        d().execute(QStringLiteral("UPDATE gcgl SET bzsj = '9'"));
        buildunittree(*s);
        const int h = handle(u);
        EXPECT_TRUE(unitlabeledit(*s, h, QString::fromUtf8(c.text))) << c.text;
        db::Recordset rs = d().query(QStringLiteral("SELECT bzsj, mc FROM gcgl"));
        EXPECT_EQ(rs.text(QStringLiteral("bzsj")), QString::fromUtf8(c.bzsj)) << c.text;
        EXPECT_EQ(rs.text(QStringLiteral("mc")), QString::fromUtf8(c.mc)) << c.text;
        EXPECT_EQ(tree().node(h).text, QString::fromUtf8(c.text));
    }
    // The same text changes nothing.
    EXPECT_FALSE(unitlabeledit(*s, tree().first(), tree().node(tree().first()).text));
}

TEST_F(UnitTreeTest, SelectingAnotherLeafLoadsItAndNothingElseDoes) {
    const qint64 top = unit("001", "项目");
    const qint64 a = unit("001001", "甲", QStringLiteral("土建"));
    const qint64 b = unit("001002", "乙", QStringLiteral("土建"));
    buildunittree(*s);
    ASSERT_EQ(*s->curunit, a);

    selectunit(a);
    EXPECT_FALSE(selectunitnode(*s));  // the current unit
    selectunit(top);
    EXPECT_FALSE(selectunitnode(*s));  // an upper node
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(*s->curunit, a);

    selectunit(b);
    EXPECT_TRUE(selectunitnode(*s));
    EXPECT_EQ(*s->curunit, b);
    EXPECT_EQ(loaded, QList<qint64>{b});
    EXPECT_EQ(tree().tag, QString::number(b));
}

TEST_F(UnitTreeTest, TemplateNamesArePlainNamesInTheTemplateFolder) {
    const QString home = gj::test::programFolder();
    EXPECT_EQ(unittemplatefile(home, QStringLiteral("演示清单计价")),
              std::optional<QString>(home + QStringLiteral("/模板文件/演示清单计价.vxqd")));
    for (const char* bad : {"", "../演示", "a/b", "/etc/x", "a\\b"})
        EXPECT_FALSE(unittemplatefile(home, QString::fromUtf8(bad))) << bad;
    // A refused name adds nothing.
    unit("001", "项目");
    buildunittree(*s);
    EXPECT_FALSE(addunitfromtemplate(*s, home, QStringLiteral("../x")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM gcgl")), 1);
}

TEST_F(UnitTreeTest, ToolNamesRunTheirCommands) {
    unit("001", "项目");
    buildunittree(*s);
    tree().select(tree().first());
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Toolnew1")));
    EXPECT_EQ(codes(), (QStringList{"001 项目", "001001 新建项目"}));
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Toolnew")));
    EXPECT_EQ(codes().size(), 3);
    // A node that is no unit project (no class) is not pasted: told.
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Toolcopy")));
    EXPECT_TRUE(canpasteunit());
    gj::test::prompts().clear();
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Toolpase")));
    EXPECT_EQ(codes().size(), 3);
    EXPECT_EQ(gj::test::prompts().texts().size(), 1);
    // A unit project is.
    d().execute(QStringLiteral("UPDATE gcgl SET lb = '建筑' WHERE stid = ?"), {*tree().stid(tree().selected())});
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Toolcopy")));
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Toolpase")));
    EXPECT_EQ(codes().size(), 4);
    EXPECT_TRUE(rununittreetool(*s, QStringLiteral("Tooldel")));
    EXPECT_EQ(codes().size(), 3);
    EXPECT_FALSE(rununittreetool(*s, QStringLiteral("miFnew")));
}

// Rows in no unit of a project whose tree was left empty (glid 0, no
// node at all): they go into a unit of their own as the top node, and a
// tree built then makes it current. Rows in a unit are left alone.
TEST_F(UnitTreeTest, RowsOfATreeLeftEmptyGetATopUnitOfTheirOwn) {
    items(0, 1, {QStringLiteral("工程"), QStringLiteral("清单"), QStringLiteral("子目")});
    d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, LayerID, mc, gs, bl) VALUES (0, 0, '001', '税金', '1', 'sj')"));
    EXPECT_EQ(rehomestrayrows(*s), 3);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT syid || '|' || mc || '|' || lb FROM gcgl")).toString(),
              QStringLiteral("001|恢复的单位工程|单位工程"));
    const qint64 made = d().scalar(QStringLiteral("SELECT stid FROM gcgl")).toLongLong();
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND zjid = 0"), {made}).toInt(), 3);
    // What the rows were written with is copied, not taken.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hzb WHERE bl = 'sj'")).toInt(), 2);
    EXPECT_EQ(rehomestrayrows(*s), 0);
    buildunittree(*s);
    EXPECT_EQ(s->curunit, made);
}

}  // namespace
