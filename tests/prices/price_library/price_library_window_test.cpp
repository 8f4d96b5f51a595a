// The price library window without widgets: the chapter tree, the listings
// and their columns, the components grid, the modes and what each lets the
// user edit, the drop-downs, the status text and the kept column widths.
#include "price_library_fixtures.h"
#include "support/test_support.h"

using gj::test::jgk::Window;
namespace jgk = gj::test::jgk;
using namespace gj::prices;

namespace {

const QColor kWhite = gj::libraries::librarycolour(gj::libraries::kCellReadOnly);

QStringList tree(const QList<MaterialChapter>& chapters) {
    QStringList out;
    for (const MaterialChapter& c : chapters)
        out << (c.parent < 0 ? QString() : chapters[c.parent].text + QLatin1Char('/')) + c.text;
    return out;
}

}  // namespace

TEST(PriceLibraryWindow, TreeFollowsTheOutlineLengthsAndEveryChapterListsItsOwnMaterials) {
    Window w(jgk::library(QStringLiteral("甲")));
    ASSERT_TRUE(w.opened);
    // Six characters is no level; a twelve-character chapter whose top-level
    // chapter has no eight-character one gets no node.
    EXPECT_EQ(tree(w->chapters()),
              (QStringList{"人工", "材料", "材料/钢材", "钢材/圆钢", "圆钢/光圆钢筋", "材料/钢材", "配合比", "目录",
                           "目录/目录下章节", "机械", "补充材料"}));
    // The second 钢材 is a node of its own and lists its own material.
    w.chapter(QStringLiteral("230"));
    EXPECT_EQ(w.column(0, 1), QStringList{"C1"});
    w.chapter(QStringLiteral("210"));
    EXPECT_EQ(w.column(0, 1), QStringList{"C2"});
    EXPECT_EQ(w->chosenchapter(), QStringLiteral("210"));
    w.chapter(QStringLiteral("212"));
    EXPECT_EQ(w.column(0, 2), QStringList{"光圆钢筋"});
    // A chapter number the tree does not have changes nothing.
    w->selectchapter(QStringLiteral("220"));
    EXPECT_EQ(w->chosenchapter(), QStringLiteral("212"));
}

TEST(PriceLibraryWindow, OpeningShowsTheTitleTheThreeMaterialsFlagAndTheClassList) {
    Window w(jgk::library(QStringLiteral("乙")));
    EXPECT_EQ(w->librarytitle(), QStringLiteral("【乙】"));
    EXPECT_FALSE(w->threematerials());
    EXPECT_EQ(w->classlist(), QStringLiteral("1\t人工|2\t材料|"));
    EXPECT_EQ(w->materialgrid().colCount(), kMatClass + 1);
    EXPECT_GE(w.targeted, 1);

    // A three-materials library lists SCBH and SCXS as well.
    const QString three = jgk::library(
        QStringLiteral("丙"), QStringLiteral("UPDATE xtb SET bb1='三大材';"
                                             "ALTER TABLE cjb ADD COLUMN SCBH Text(20); ALTER TABLE cjb ADD COLUMN SCXS Double;"
                                             "UPDATE cjb SET SCBH='1', SCXS=0.5 WHERE cjid='C2';"));
    ASSERT_TRUE(w->dkdek(three));
    EXPECT_TRUE(w->threematerials());
    w.chapter(QStringLiteral("210"));
    gj::grid::GridData& g = w->materialgrid();
    ASSERT_EQ(g.colCount(), kMatScxs + 1);
    EXPECT_EQ(g.text(1, kMatScbh), QStringLiteral("1"));
    EXPECT_EQ(g.text(1, kMatScxs), QStringLiteral("0.5"));
    // The flags sc and xs are what a viewer does not see, the class stays.
    EXPECT_TRUE(g.isColHidden(kMatSc));
    EXPECT_TRUE(g.isColHidden(kMatXs));
    EXPECT_FALSE(g.isColHidden(kMatClass));
    EXPECT_FALSE(g.isColHidden(kMatScbh));

    // A file without a title takes the library combo's text; a file that is
    // no library leaves the one shown.
    const QString bare = gj::test::libs::makeDb(gj::test::tempDir() + QStringLiteral("/noname"), jgk::kSchema);
    w->comdektext = [] { return QStringLiteral("组合框库"); };
    ASSERT_TRUE(w->dkdek(bare));
    EXPECT_EQ(w->librarytitle(), QStringLiteral("【组合框库】"));
    EXPECT_TRUE(w->chaptersempty());
    const QString notlib = gj::test::libs::makeDb(gj::test::tempDir() + QStringLiteral("/x.dde"),
                                                  QStringLiteral("CREATE TABLE t (a);"));
    EXPECT_FALSE(w->dkdek(notlib));
    EXPECT_EQ(w->path(), bare);
}

TEST(PriceLibraryWindow, ModesFollowTheLogInAndTheSupplementaryChapter) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("210"));
    const auto state = [&] {
        return QStringList{w->caption(), QString::number(w->editpressed()), QString::number(w->insertenabled()),
                           QString::number(w->importenabled()), QString::number(w->materialback())};
    };
    const QStringList view{"价格库", "0", "0", "0", "16777215"};
    EXPECT_EQ(state(), view);

    // Cancelled, empty and wrong words end silently.
    w->toggleedit();
    w.level(QString());
    w.level(QStringLiteral("wrong"));
    EXPECT_EQ(state(), view);
    EXPECT_EQ(w.asked, QStringList(3, QStringLiteral("警告！请输入登陆密码！|用户登陆")));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_TRUE(w.dekcaptions.isEmpty());

    // System management: the quota library window's caption too; it
    // survives chapter changes.
    w.level(jgk::kSystemWord);
    const QStringList system{"价格库-系统管理", "1", "1", "0", "13172735"};
    EXPECT_EQ(state(), system);
    EXPECT_EQ(w.dekcaptions, QStringList{"定额库-系统管理"});
    w.chapter(QStringLiteral("230"));
    EXPECT_EQ(state(), system);
    EXPECT_FALSE(w->materialgrid().isColHidden(kMatSc));

    // Leaving: viewing again, the quota library window keeps its caption.
    w->toggleedit();
    EXPECT_EQ(state(), view);
    EXPECT_EQ(w.dekcaptions.size(), 1);

    // 补充材料: price management without a log-in, import enabled; another
    // chapter returns to viewing.
    w.chapter(QStringLiteral("900"));
    EXPECT_EQ(state(), (QStringList{"价格库-价格管理", "1", "1", "1", "16775408"}));
    w.chapter(QStringLiteral("210"));
    EXPECT_EQ(state(), view);

    w.level(jgk::kUserWord);
    EXPECT_EQ(state(), (QStringList{"价格库-用户管理", "1", "1", "0", "16775408"}));
    EXPECT_EQ(w.dekcaptions.last(), QStringLiteral("定额库-用户管理"));
    EXPECT_TRUE(w->materialgrid().isColHidden(kMatSc));

    // The quota library window's log-in names the level here: the caption
    // only.
    w->toggleedit();
    w->setlevelcaption(QStringLiteral("价格库-系统管理"));
    EXPECT_EQ(state(), (QStringList{"价格库-系统管理", "0", "0", "0", "16777215"}));
}

TEST(PriceLibraryWindow, WhatEachModeLetsTheUserEdit) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    const auto editable = [&](int grid, int row, int col) { return w->celleditable(grid, row, col); };
    // Viewing: nothing.
    EXPECT_FALSE(editable(0, 1, kMatName));
    EXPECT_FALSE(editable(1, 1, kCompAmount));

    // User management: the code column is locked, the rest of a material is
    // not; of the components only the amount, never the subtotal row.
    w.level(jgk::kUserWord);
    w.material(QStringLiteral("P1"));
    EXPECT_FALSE(editable(0, 1, kMatCode));
    EXPECT_EQ(w->materialgrid().backColor(1, kMatCode), kWhite);
    EXPECT_TRUE(editable(0, 1, kMatName));
    EXPECT_TRUE(editable(0, 2, kMatQuotaPrice));
    EXPECT_TRUE(editable(1, 1, kCompAmount));
    EXPECT_FALSE(editable(1, 1, kCompName));
    EXPECT_FALSE(editable(1, w->subtotalrow(), kCompAmount));
    EXPECT_FALSE(editable(0, 0, kMatName));

    // System management: the codes too.
    w->toggleedit();
    w.level(jgk::kSystemWord);
    w.material(QStringLiteral("P1"));
    EXPECT_TRUE(editable(0, 1, kMatCode));
    EXPECT_FALSE(w->materialgrid().backColor(1, kMatCode).isValid());
}

TEST(PriceLibraryWindow, ComponentsOfTheCurrentMaterialWithTheSubtotalInTheEditModes) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    gj::grid::GridData& c = w->componentgrid();
    EXPECT_EQ(w.column(1, kCompCode), (QStringList{"C1", "C2"}));
    EXPECT_EQ(w.column(1, kCompAmount), (QStringList{"2", "1"}));
    EXPECT_EQ(w.column(1, kCompSum), (QStringList{"20", "5"}));
    EXPECT_EQ(w->subtotalrow(), -1);

    // A material without components keeps one empty row.
    w.material(QStringLiteral("P2"));
    EXPECT_EQ(w.column(1, kCompCode), QStringList{""});

    w.level(jgk::kSystemWord);
    w.material(QStringLiteral("P1"));
    ASSERT_EQ(c.rowCount(), 4);
    EXPECT_EQ(w->subtotalrow(), 3);
    EXPECT_EQ(c.text(3, kCompName), QStringLiteral("小计"));
    EXPECT_EQ(c.text(3, kCompSum), QStringLiteral("25.00"));
    EXPECT_EQ(c.backColor(3, 1), gj::libraries::librarycolour(gj::libraries::kSystemLevelBack));
    EXPECT_EQ(c.backColor(1, kCompAmount), gj::libraries::librarycolour(gj::libraries::kCellEditable));
    EXPECT_EQ(c.backColor(1, kCompCode), kWhite);

    // Column 1 of a component row shows the cell button.
    w.component(1, kCompCode);
    EXPECT_TRUE(w->materialbutton());
    EXPECT_EQ(c.comboList(), QStringLiteral("..."));
    w.component(1, kCompAmount);
    EXPECT_FALSE(w->materialbutton());
    EXPECT_EQ(w->statustext(), QStringLiteral("共3行,1行,8列"));
}

TEST(PriceLibraryWindow, DropDownsStatusAndColumnWidthsAcrossRefills) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.level(jgk::kSystemWord);
    w.chapter(QStringLiteral("210"));
    gj::grid::GridData& g = w->materialgrid();
    w.material(QStringLiteral("C2"), kMatUnit);
    EXPECT_TRUE(g.comboList().startsWith(QStringLiteral("m3|100m3|10m3|m3|")));
    w.material(QStringLiteral("C2"), kMatClass);
    EXPECT_EQ(g.comboList(), QStringLiteral("1\t人工|2\t材料|"));
    w.material(QStringLiteral("C2"), kMatName);
    EXPECT_TRUE(g.comboList().isEmpty());
    EXPECT_EQ(w->statustext(), QStringLiteral("共1行,1行,2列"));

    // Widths the user set come back after every listing.
    g.userResizeColumn(kMatName, 3333);
    w->rememberwidths(0);
    w.chapter(QStringLiteral("100"));
    EXPECT_EQ(g.colWidthTwips(kMatName), 3333);
    EXPECT_EQ(w->matwidths.count(QLatin1Char('\\')), g.colCount());
}
