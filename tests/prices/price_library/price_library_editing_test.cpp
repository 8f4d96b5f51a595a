// Changing the price part of a library in the managing modes: new
// supplementary materials, deletion and its refusals, component amounts,
// components picked in the picker, the prices of a mix from its
// components, imported supplementary materials, cell edits, chapter names
// and the search. What a tool refuses leaves the library as it was.
#include <QFile>

#include "price_library_fixtures.h"
#include "support/test_support.h"

using gj::test::jgk::Window;
namespace jgk = gj::test::jgk;
using namespace gj::prices;
using gj::ui::Answer;

namespace {

// Gives the pick a code, a dummy name and no prices. The sums expected after a pick, such as the
// subtotal 75.00 further down, must therefore come from the library's own row for that code.
gj::libraries::PickedMaterial material(const QString& code) {
    gj::libraries::PickedMaterial m;
    m.cjid = code;
    m.mc = QStringLiteral("任意");
    return m;
}

// Writes the codes into chapter 900 in the order given, so a case can put its largest number
// anywhere but last. An empty list gives an empty script and leaves the library without extra
// rows.
QString bcl(const QStringList& codes) {
    QString sql;
    for (const QString& c : codes) sql += QStringLiteral("INSERT INTO cjb (cjid,sybh,cjlb) VALUES ('%1','900',2);").arg(c);
    return sql;
}

}  // namespace

// ---- 插入 ----

TEST(PriceLibraryEditing, InsertTakesOnePastTheLargestSupplementaryNumber) {
    // The number comes from the largest numeric tail, padded to at least three digits. In the last
    // case BCL12 counts as 12 and bcl005 as 5, while BCLX1 and BCL0A add nothing larger, so the
    // next code is 12 + 1 = BCL013.
    const struct {
        QStringList existing;
        const char* expected;
    } cases[] = {
        {{}, "BCL001"},
        {{"BCL009"}, "BCL010"},
        {{"BCL003", "BCL007", "BCL002"}, "BCL008"},  // not the last row of the table
        {{"BCL999"}, "BCL1000"},                     // past 999 the number grows
        {{"BCL12", "bcl005", "BCLX1", "BCL0A"}, "BCL013"},  // short or odd codes
    };
    // Gives each case a library name of its own, so codes inserted for one case cannot raise the
    // number expected in the next.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Window w(jgk::library(QStringLiteral("插%1").arg(n++), bcl(c.existing)));
        w.chapter(QStringLiteral("900"));
        // No edit mode is set here: with chapter 900 chosen, inserting works without one. The next
        // test shows chapter 210 refusing the same call.
        w->insert();
        const QString code = QString::fromUtf8(c.expected);
        EXPECT_EQ(w->currentcode(), code);
        EXPECT_EQ(w.value("select sybh from cjb where cjid=?", {code}).toString(), QStringLiteral("900"));
        EXPECT_EQ(w.value("select cjlb from cjb where cjid=?", {code}).toInt(), 2);
    }
}

TEST(PriceLibraryEditing, InsertNeedsAnEditModeAndPutsTheMaterialInTheChosenChapter) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("210"));
    w->insert();
    // The refusal has to happen before the write, so the table itself is counted and not just the
    // grid.
    EXPECT_EQ(w.count("select count(*) from cjb where cjid like 'BCL%'"), 0);
    // After a search the new material still goes to the chosen chapter,
    // which is listed to show it.
    w.level(jgk::kSystemWord);
    w->search(QStringLiteral("P"), {});
    // Moves to a row of the search result, which does not belong to chapter 210. An insert that
    // took its chapter from the current row or the listing would file the new material in the
    // wrong place.
    w->entercell(0, 1, 1);
    w->insert();
    EXPECT_EQ(w.value("select sybh from cjb where cjid='BCL001'").toString(), QStringLiteral("210"));
    // The listing has gone from the search result back to chapter 210: its own C2 first, then the
    // new material.
    EXPECT_EQ(w.column(0, kMatCode), (QStringList{"C2", "BCL001"}));
    EXPECT_EQ(w->currentcode(), QStringLiteral("BCL001"));
}

TEST(PriceLibraryEditing, ABlankComponentRowTakesThePickedMaterialWithTheAmountTypedIntoIt) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.level(jgk::kSystemWord);
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    w.component(2, kCompAmount);
    w->insert();
    gj::grid::GridData& c = w->componentgrid();
    // The blank row goes in above C2, which was current. The last, empty code belongs to the
    // subtotal row, now row 4 after the header and three component rows.
    EXPECT_EQ(w.column(1, kCompCode), (QStringList{"C1", "", "C2", ""}));
    EXPECT_EQ(w->subtotalrow(), 4);
    EXPECT_EQ(c.currentRow(), 2);
    EXPECT_TRUE(w->celleditable(1, 2, kCompAmount));
    // The blank row exists in the grid alone. The table still holds the two components until a
    // material is picked for the row.
    EXPECT_EQ(w.count("select count(*) from cjphb where phid='P1'"), 2);
    // The amount typed into the blank row stays for the pick.
    c.setText(2, kCompAmount, QStringLiteral("0.5"));
    EXPECT_TRUE(w->componentcelledited(2, kCompAmount, QString()));
    // Mode 2 replaces the current component. The blank row has no stored component to take away,
    // so R1 is simply added with the typed 0.5, and the reloaded listing shows it after C2 instead
    // of where the blank row stood.
    w->bcjg(2, material(QStringLiteral("R1")));
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='R1'").toDouble(), 0.5);
    EXPECT_EQ(w.column(1, kCompCode), (QStringList{"C1", "C2", "R1", ""}));
    EXPECT_EQ(c.text(c.currentRow(), kCompCode), QStringLiteral("R1"));
    // C1 gives 2 x 10, C2 gives 1 x 5 and R1 gives 0.5 x 100, together 75.
    EXPECT_EQ(c.text(w->subtotalrow(), kCompSum), QStringLiteral("75.00"));
}

// ---- 删除 ----

TEST(PriceLibraryEditing, UserManagementKeepsMaterialsThatAreUsed) {
    // User management refuses what system management deletes after a question. C1 is used by a
    // quota and is also a component of P1; the message expected is the quota one, so that use is
    // reported ahead of the other.
    const struct {
        const char* word;
        const char* chapter;
        const char* code;
        const char* refusal;  // nullptr: asked and deleted
    } cases[] = {
        {"user", "230", "C1", "警告！本材料已被定额使用,不能删除"},
        {"user", "300", "P1", "警告！本材料已被使用,不能删除"},   // has components
        {"user", "210", "C2", "警告！本材料已被使用,不能删除"},   // a component of P1
        {"user", "100", "R1", nullptr},
        {"system", "230", "C1", nullptr},
        {"system", "300", "P1", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The prompt recorder is shared by all cases, and the check below compares its whole list,
        // so texts of the previous case have to go first.
        gj::test::prompts().clear();
        Window w(jgk::library(QStringLiteral("删%1").arg(n++)));
        w.level(QLatin1String(c.word) == QLatin1String("user") ? jgk::kUserWord : jgk::kSystemWord);
        w.chapter(QString::fromUtf8(c.chapter));
        w.material(QString::fromUtf8(c.code));
        // The answer is set before the call because the question is asked inside remove(). Refused
        // cases get none, since they must end with the warning and never reach the question.
        if (!c.refusal) gj::test::prompts().answer(Answer::Yes);
        w->remove();
        const QString question = QStringLiteral("是否删除材料编号为[%1]的材料?").arg(QString::fromUtf8(c.code));
        EXPECT_EQ(gj::test::prompts().texts(), QStringList{c.refusal ? QString::fromUtf8(c.refusal) : question});
        EXPECT_EQ(w.count("select count(*) from cjb where cjid=?", {QString::fromUtf8(c.code)}), c.refusal ? 1 : 0);
    }
}

TEST(PriceLibraryEditing, ADeletedMixTakesItsCompositionAlongAndNoKeepsIt) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.level(jgk::kSystemWord);
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    gj::test::prompts().answer(Answer::No);
    w->remove();
    // Answering No must leave the row in place, so that the second remove() still finds P1 current
    // and can ask again.
    EXPECT_EQ(w.count("select count(*) from cjb where cjid='P1'"), 1);
    gj::test::prompts().answer(Answer::Yes);
    w->remove();
    EXPECT_EQ(w.count("select count(*) from cjb where cjid='P1'"), 0);
    // Composition rows refer to the mix by phid. Left behind, they would belong to a material that
    // no longer exists.
    EXPECT_EQ(w.count("select count(*) from cjphb where phid='P1'"), 0);
    EXPECT_EQ(w.column(0, kMatCode), QStringList{"P2"});
}

TEST(PriceLibraryEditing, DeletingComponents) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("900"));  // price management
    // The search lists P1 while chapter 900 stays chosen, so the window remains in price
    // management and components can be deleted without setting an edit mode.
    w->search(QStringLiteral("P1"), {});
    w.material(QStringLiteral("P1"));
    // The subtotal row stays; a row without code goes without a question.
    w.component(w->subtotalrow(), kCompName);
    w->remove();
    w.component(1);
    // Adds a blank row above C1 and makes it the row that the following remove() takes away.
    // Nothing of it is stored, so there is nothing to ask about.
    w->insert();
    w->remove();
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_EQ(w.column(1, kCompCode), (QStringList{"C1", "C2", ""}));
    w.component(2);
    gj::test::prompts().answer(Answer::Yes);
    w->remove();
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"是否删除材料编号为[C2]的材料?"});
    EXPECT_EQ(w.count("select count(*) from cjphb where phid='P1'"), 1);
    EXPECT_EQ(w.column(1, kCompCode), (QStringList{"C1", ""}));
    // C1 alone remains: 2 x 10 = 20. The subtotal has to be worked out again after the deletion.
    EXPECT_EQ(w->componentgrid().text(w->subtotalrow(), kCompSum), QStringLiteral("20.00"));
}

// ---- Amounts, picked components and 计算 ----

TEST(PriceLibraryEditing, ComponentAmountsAreStoredOnlyInAnEditMode) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    gj::grid::GridData& c = w->componentgrid();
    // The grid already holds the new text when the edit handler runs; its third argument is the
    // old text, which the handler puts back when it refuses the edit.
    c.setText(1, kCompAmount, QStringLiteral("9"));
    // Refused without a message: the list of prompts checked at the end of this test holds the
    // later, non-numeric refusal and nothing else.
    EXPECT_FALSE(w->componentcelledited(1, kCompAmount, QStringLiteral("2")));
    EXPECT_EQ(c.text(1, kCompAmount), QStringLiteral("2"));

    w.level(jgk::kUserWord);
    w.material(QStringLiteral("P1"));
    c.setText(1, kCompAmount, QStringLiteral("3"));
    EXPECT_TRUE(w->componentcelledited(1, kCompAmount, QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='C1'").toDouble(), 3);
    // The row's sum follows the amount, 3 x 10 = 30, and C2's 5 brings the subtotal to 35.00.
    EXPECT_EQ(c.text(1, kCompSum), QStringLiteral("30"));
    EXPECT_EQ(c.text(w->subtotalrow(), kCompSum), QStringLiteral("35.00"));

    c.setText(1, kCompAmount, QStringLiteral("三"));
    // Text that is no number is refused even in an edit mode. The cell goes back to 3, the message
    // names both the old value and the rejected text, and the stored amount stays.
    EXPECT_FALSE(w->componentcelledited(1, kCompAmount, QStringLiteral("3")));
    EXPECT_EQ(c.text(1, kCompAmount), QStringLiteral("3"));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"修改未能保存，已恢复原值：3\n含量「三」不是数字。"});
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='C1'").toDouble(), 3);
}

TEST(PriceLibraryEditing, PickedMaterialsAreAddedOrReplaceTheCurrentComponent) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    // Outside the edit modes the library stays as it is.
    w->bcjg(1, material(QStringLiteral("R1")));
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"请先按[编辑]进入编辑状态，再修改材料的组成！"});
    EXPECT_EQ(w.count("select count(*) from cjphb where phid='P1'"), 2);

    w.level(jgk::kSystemWord);
    w.material(QStringLiteral("P1"));
    // 替换 on C2 (amount 1): R1 takes its place and its amount.
    w.component(2, kCompAmount);
    // The amount belongs to the place in the mix and not to the material: C2's row goes and R1 is
    // stored with its amount 1.
    w->bcjg(2, material(QStringLiteral("R1")));
    EXPECT_EQ(w.column(1, kCompCode), (QStringList{"C1", "R1", ""}));
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='R1'").toDouble(), 1);
    EXPECT_EQ(w.count("select count(*) from cjphb where phid='P1' and cjid='C2'"), 0);
    // 插入 with C1 current: S1 is added with C1's amount.
    w.component(1, kCompAmount);
    w->bcjg(1, material(QStringLiteral("S1")));
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='S1'").toDouble(), 2);
    EXPECT_EQ(w->componentgrid().text(w->componentgrid().currentRow(), kCompCode), QStringLiteral("S1"));

    // Replacing a component by itself keeps it with its amount.
    w->bcjg(2, material(QStringLiteral("S1")));
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='S1'").toDouble(), 2);

    // Neither the mix itself, nor a code this library lacks, nor a material
    // the mix holds already (its amount would be overwritten).
    gj::test::prompts().clear();
    w->bcjg(1, material(QStringLiteral("P1")));
    w->bcjg(1, material(QStringLiteral("NONE")));
    w->bcjg(1, material(QStringLiteral("C1")));
    // Replacing is checked like adding: the current S1 cannot become R1, because R1 is in the mix
    // already and the two amounts would collide.
    w->bcjg(2, material(QStringLiteral("R1")));
    EXPECT_EQ(gj::test::prompts().texts(),
              (QStringList{"材料[P1]不能作为自身的组成材料！", "本价格库中没有材料[NONE]，不能作为组成材料！",
                           "当前材料的组成中已含有[C1]材料", "当前材料的组成中已含有[R1]材料"}));
    // C1, R1 and S1 remain, so none of the four refused picks has added or removed a row.
    EXPECT_EQ(w.count("select count(*) from cjphb where phid='P1'"), 3);
    EXPECT_DOUBLE_EQ(w.value("select sl from cjphb where phid='P1' and cjid='C1'").toDouble(), 2);
}

TEST(PriceLibraryEditing, RecalcmixSumsTheComponentsIntoTheThreePrices) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.level(jgk::kUserWord);
    w.chapter(QStringLiteral("300"));
    w.material(QStringLiteral("P1"));
    // The subtotal row current: nothing.
    w.component(w->subtotalrow(), kCompName);
    w->recalcmix();
    // The price 1 stored before the calculation differs from the component sum 25, which shows
    // that nothing was written.
    EXPECT_DOUBLE_EQ(w.value("select dedj from cjb where cjid='P1'").toDouble(), 1);

    w.component(1, kCompAmount);
    w->recalcmix();
    gj::db::Recordset rs = w.db->query("select dedj,scdj,nbdj from cjb where cjid='P1'");
    // Each price is summed from the matching price of the components: the quota price is 2 x 10 +
    // 1 x 5 = 25 and the market price 2 x 12 + 1 x 6 = 30.
    EXPECT_DOUBLE_EQ(rs.number("dedj"), 25);
    EXPECT_DOUBLE_EQ(rs.number("scdj"), 30);
    EXPECT_DOUBLE_EQ(rs.number("nbdj"), 27);
    gj::grid::GridData& g = w->materialgrid();
    // The current row of the materials grid has to show the new prices too, with two decimals,
    // without the chapter being chosen again.
    EXPECT_EQ((QStringList{g.text(g.currentRow(), kMatQuotaPrice), g.text(g.currentRow(), kMatMarketPrice),
                           g.text(g.currentRow(), kMatInternalPrice)}),
              (QStringList{"25.00", "30.00", "27.00"}));
    EXPECT_EQ(w->componentgrid().text(w->subtotalrow(), kCompSum), QStringLiteral("25.00"));

    // A material without components keeps its prices.
    w.material(QStringLiteral("P2"));
    w.component(1, kCompAmount);
    w->recalcmix();
    // An empty sum would be 0; writing it would wipe out the price 9 that was entered for a
    // material without components.
    EXPECT_DOUBLE_EQ(w.value("select dedj from cjb where cjid='P2'").toDouble(), 9);
}

// ---- Materials grid, chapters, search ----

TEST(PriceLibraryEditing, MaterialCellsAreWrittenBackAndACodeChangeCarriesItsUses) {
    Window w(jgk::library(QStringLiteral("甲")));
    w.level(jgk::kSystemWord);
    w.chapter(QStringLiteral("230"));
    gj::grid::GridData& g = w->materialgrid();
    g.setText(1, kMatName, QStringLiteral("水泥 42.5"));
    EXPECT_TRUE(w->materialcelledited(1, kMatName, QStringLiteral("水泥")));
    EXPECT_EQ(w.value("select mc from cjb where cjid='C1'").toString(), QStringLiteral("水泥 42.5"));
    g.setText(1, kMatMarketPrice, QStringLiteral("abc"));
    EXPECT_FALSE(w->materialcelledited(1, kMatMarketPrice, QStringLiteral("12")));
    EXPECT_DOUBLE_EQ(w.value("select scdj from cjb where cjid='C1'").toDouble(), 12);
    // A code in use is refused; a new one carries the quota and the mix along.
    g.setText(1, kMatCode, QStringLiteral("c2"));
    // The lower-case c2 collides with the existing C2, so codes are compared without regard to
    // case.
    EXPECT_FALSE(w->materialcelledited(1, kMatCode, QStringLiteral("C1")));
    EXPECT_EQ(g.text(1, kMatCode), QStringLiteral("C1"));
    g.setText(1, kMatCode, QStringLiteral("C9"));
    EXPECT_TRUE(w->materialcelledited(1, kMatCode, QStringLiteral("C1")));
    // Quotas and mixes refer to a material by its code. Both tables must change together with cjb,
    // or they would point to a code that is gone.
    EXPECT_EQ(w.count("select count(*) from decjb where cjid='C9'"), 1);
    EXPECT_EQ(w.count("select count(*) from cjphb where cjid='C9'"), 1);
    EXPECT_EQ(w.count("select count(*) from cjb where cjid='C1'"), 0);
}

TEST(PriceLibraryEditing, ChaptersAreRenamedOnlyInAnEditMode) {
    Window w(jgk::library(QStringLiteral("甲")));
    EXPECT_FALSE(w->renamechapter(QStringLiteral("210"), QStringLiteral("钢材（新）")));
    w.level(jgk::kUserWord);
    // An empty name is refused even in an edit mode.
    EXPECT_FALSE(w->renamechapter(QStringLiteral("210"), QString()));
    EXPECT_TRUE(w->renamechapter(QStringLiteral("210"), QStringLiteral("钢材（新）")));
    EXPECT_EQ(w.value("select btm from cjsyb where sybid='210'").toString(), QStringLiteral("钢材（新）"));
    // Chapters 210 and 230 both had the heading 钢材. The rename goes by the chapter's id, so the
    // second one keeps its name.
    EXPECT_EQ(w.value("select btm from cjsyb where sybid='230'").toString(), QStringLiteral("钢材"));
}

TEST(PriceLibraryEditing, SearchByRecordThenWithinTheListing) {
    Window w(jgk::library(QStringLiteral("甲")));
    // 记录: codes first; the whole library.
    w->search(QStringLiteral("c2"), {});
    EXPECT_EQ(w.column(0, kMatCode), QStringList{"C2"});
    // No code holds the text: names.
    w->search(QStringLiteral("砂"), {});
    EXPECT_EQ(w.column(0, kMatCode), (QStringList{"C2", "P1"}));
    EXPECT_EQ(w->currentcode(), QStringLiteral("C2"));
    // Wildcards are plain text.
    w->search(QStringLiteral("%"), {});
    // One row is the header alone. Taken as a wildcard, the percent sign would have listed the
    // whole library.
    EXPECT_EQ(w->materialgrid().rowCount(), 1);
    // 字符: within the listing shown, code first, then name.
    w->search(QStringLiteral("P"), {});
    w->search({}, QStringLiteral("2"));
    // The listing holds P1 and P2, and the 2 is found in the code of the second. The search moves
    // the current row and does not list anew.
    EXPECT_EQ(w->currentcode(), QStringLiteral("P2"));
    w->search({}, QStringLiteral("空"));
    EXPECT_EQ(w->currentcode(), QStringLiteral("P2"));
    w->search(QStringLiteral("c2"), {});
    // The texts stand in the order of their first use. The repeated c2 is not added again and
    // keeps its place, and an empty field adds nothing to its list.
    EXPECT_EQ(w->searchlists().records, (QStringList{"c2", "砂", "%", "P"}));
    EXPECT_EQ(w->searchlists().characters, (QStringList{"2", "空"}));
}

// ---- 导入 ----

TEST(PriceLibraryEditing, ImportCopiesTheOtherLibrarysSupplementaryMaterials) {
    // The source's supplementary chapter (fifth xtb field) is 011.
    const QString source = gj::test::libs::makeDb(
        gj::test::tempDir() + QStringLiteral("/来源.dde"),
        jgk::kSchema + QStringLiteral("INSERT INTO xtb VALUES (1,'','','011','011',NULL);"
                                      "INSERT INTO cjb (cjid,mc,xhgg,cj,dw,dedj,scdj,nbdj,sybh,sc,cjlb) VALUES "
                                      "('BX1','补材一','规格','厂','个',3,4,3.5,'011',-1,2);"
                                      "INSERT INTO cjb (cjid,mc,dw,dedj,sybh,cjlb) VALUES ('BX2','补材二','m',7,'011',2);"
                                      "INSERT INTO cjb (cjid,mc,sybh) VALUES ('C1','已有','011');"
                                      "INSERT INTO cjb (cjid,mc,sybh) VALUES ('OT1','别章','022');"));
    // The source may be write-protected, so the import has to manage with reading it.
    QFile(source).setPermissions(QFile::ReadOwner);
    Window w(jgk::library(QStringLiteral("甲")));
    QString chosen;
    // Takes the place of the file choice. The lambda refers to chosen, so each later assignment
    // decides what the next import gets; while it is empty, the choice counts as cancelled and no
    // message appears.
    w->choosesupplementfile = [&] { return chosen; };
    w.chapter(QStringLiteral("900"));
    ASSERT_TRUE(w->importenabled());
    w->importsupplement();  // cancelled
    chosen = source;
    w->importsupplement();
    // Two of the four source rows qualify: C1 exists in this library already, and OT1 lies in
    // chapter 022 instead of the source's supplementary chapter 011.
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"导入材料成功！共计导入[2]项材料"});
    EXPECT_EQ(w.column(0, kMatCode), (QStringList{"BX1", "BX2"}));
    gj::db::Recordset rs = w.db->query("select * from cjb where cjid='BX1'");
    // The chapter is translated from the source's 011 to this library's 900; the other fields are
    // taken over as they are.
    EXPECT_EQ(rs.text("sybh"), QStringLiteral("900"));
    EXPECT_EQ((QStringList{rs.text("mc"), rs.text("xhgg"), rs.text("cj"), rs.text("dw")}),
              (QStringList{"补材一", "规格", "厂", "个"}));
    EXPECT_DOUBLE_EQ(rs.number("nbdj"), 3.5);
    // A code present in both libraries keeps this library's data, so the source's name 已有 does not
    // get in.
    EXPECT_EQ(w.value("select mc from cjb where cjid='C1'").toString(), QStringLiteral("水泥"));

    // Everything there already: none imported.
    w->importsupplement();
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("无法导入,可能定额格式不对"));
    // A file that is no library: the message, the library unchanged.
    chosen = gj::test::libs::makeDb(gj::test::tempDir() + QStringLiteral("/坏.dde"), QStringLiteral("CREATE TABLE t (a);"));
    const int before = w.count("select count(*) from cjb");
    w->importsupplement();
    // The text is the same as for the previous import, so the count is what proves that a message
    // was shown again.
    EXPECT_EQ(gj::test::prompts().texts().size(), 3);
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("无法导入,可能定额格式不对"));
    EXPECT_EQ(w.count("select count(*) from cjb"), before);

    // Only in price management.
    w.chapter(QStringLiteral("210"));
    w.level(jgk::kSystemWord);
    chosen = source;
    w->importsupplement();
    // The count stays at 3: outside price management the import ends without a message, even in
    // system management and with a usable file.
    EXPECT_EQ(gj::test::prompts().texts().size(), 3);
}
