// Changing a quota library in the managing modes: new supplementary items,
// deletion, recomputed costs, merged quotas, imported supplementary quotas,
// picked materials, cell edits and chapter names. Each tool is one
// transaction: what it refuses leaves the library as it was.
#include "libraries/quota_library.h"
#include "support/failing_writes.h"
#include "libraries/quota_library_window.h"
#include "libraries/quota_merge.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "quota_window_fixtures.h"
#include "support/test_support.h"

using namespace gj::libraries;
using gj::test::dek::Window;
namespace dek = gj::test::dek;
using gj::ui::Answer;

namespace {

// The condition is pasted into the SQL as it stands, so it must be a complete expression; the
// default matches every row. Codes come back in id order, so a comparison also checks where a new
// item was placed.
QStringList codes(Window& w, const QString& where = QStringLiteral("1=1")) {
    QStringList out;
    for (gj::db::Recordset rs = w.db->query(QStringLiteral("select deh from deb where ") + where + " order by id");
         !rs.eof(); rs.moveNext())
        out << rs.text("deh");
    return out;
}

}  // namespace

// ---- 插入 ----

TEST(QuotaLibraryEditing, InsertTakesTheHighestSupplementaryNumberPlusOne) {
    // Codes count when BC- is followed by exactly three digits. With 001, 007 and 003 the highest
    // is 7, giving BC-008; BC-12 and BC-0A1 are passed over, so a library holding just BC-12
    // starts again at BC-001.
    const struct {
        QStringList existing;
        const char* expected;
    } cases[] = {
        {{}, "BC-001"},
        {{"BC-001", "BC-007", "BC-003"}, "BC-008"},     // not the last in table order
        {{"BC-005", "BC-12", "BC-0A1"}, "BC-006"},      // odd codes are no number
        {{"BC-12"}, "BC-001"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Window w(dek::library(QStringLiteral("插%1").arg(n++), dek::bcItems(c.existing)));
        w.chapter(5);
        // The grid entered last decides what insert() works on: 0 is the quota grid, 1 the
        // composition grid. Without this call the test would not say which of the two is meant.
        w->entercell(0, 1, 1);
        w->insert();
        EXPECT_EQ(w->currentcode(), QString::fromUtf8(c.expected));
        // The new item is filed under the index code of the open supplementary chapter and takes
        // the highest id in the table, which puts it last wherever items are read in id order.
        EXPECT_EQ(w.value("select sybh from deb where deh=?", {QString::fromUtf8(c.expected)}).toString(),
                  QStringLiteral("011000000"));
        EXPECT_EQ(w.value("select id from deb where deh=?", {QString::fromUtf8(c.expected)}).toInt(),
                  w.value("select max(id) from deb").toInt());
    }
}

TEST(QuotaLibraryEditing, InsertRefusesPastBc999AndAddsABlankCompositionRowOtherwise) {
    // The number has three digits, so 999 + 1 has no code left. The tool has to refuse with a
    // message before it writes a row.
    Window w(dek::library(QStringLiteral("甲"), dek::bcItems({"BC-999"})));
    w.chapter(5);
    w->entercell(0, 1, 1);
    const int before = w.count("select count(*) from deb");
    w->insert();
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"补充定额编号已用到BC-999，不能再增加！"});
    EXPECT_EQ(w.count("select count(*) from deb"), before);
    // The composition grid entered last: a blank row, nothing written.
    w->entercell(1, 1, 1);
    // The row count is taken from the grid while the database count is checked separately, since
    // the blank row exists on screen and has no record behind it yet.
    const int rows = w->compgrid().rowCount();
    w->insert();
    EXPECT_EQ(w->compgrid().rowCount(), rows + 1);
    EXPECT_EQ(w.count("select count(*) from deb"), before);
}

// ---- 删除 ----

TEST(QuotaLibraryEditing, UserLevelRefusesSystemItemsAndTheirComposition) {
    // BC-001 is added so that the library also holds a supplementary item; the one picked below,
    // 1-1, is a system record, which the user level may not delete.
    Window w(dek::library(QStringLiteral("甲"), dek::bcItems({"BC-001"})));
    w.level(dek::kUserWord);
    w.chapter(2);
    w.item("1-1");
    w->remove();
    // Moving into the composition grid sends the second remove() down the other path. It must
    // refuse as well, or a user could empty a system item row by row; hence the same warning is
    // expected twice.
    w->entercell(1, 1, 1);
    w->remove();
    EXPECT_EQ(gj::test::prompts().texts(),
              (QStringList{"警告！该记录为系统记录,不能删除", "警告！该记录为系统记录,不能删除"}));
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-1'"), 4);
    EXPECT_EQ(w.count("select count(*) from deb where deh='1-1'"), 1);
}

TEST(QuotaLibraryEditing, DeletedItemTakesItsCompositionNotesAndRulesAlong) {
    Window w(dek::library(QStringLiteral("甲")));
    w.level(dek::kSystemWord);
    w.chapter(2);
    w.item("1-1");
    // The answer is queued before the call because remove() asks while it runs. No has to leave
    // the item in place, which also keeps it available for the second attempt.
    gj::test::prompts().answer(Answer::No);
    w->remove();
    EXPECT_EQ(w.count("select count(*) from deb where deh='1-1'"), 1);
    gj::test::prompts().answer(Answer::Yes);
    w->remove();
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("是否删除定额编号为[1-1]子目?"));
    EXPECT_EQ(w.count("select count(*) from deb where deh='1-1'"), 0);
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-1'"), 0);
    // The linked tables use different keys: composition and notes hold the item's code, while hsxx
    // holds its id in zmid, here 1. A deletion by code alone would leave the rules behind.
    EXPECT_EQ(w.count("select count(*) from dePAG where deh='1-1'"), 0);
    EXPECT_EQ(w.count("select count(*) from hsxx where zmid=1"), 0);
    // The grid is reloaded without the deleted item. 1-5 stands before 1-10, which an ordering of
    // the codes as plain text would reverse.
    EXPECT_EQ(w.column(0, 1), (QStringList{"1-5", "1-10"}));
}

TEST(QuotaLibraryEditing, CompositionRowsAreDeletedFromTheSelectionEndUp) {
    Window w(dek::library(QStringLiteral("甲")));
    w.level(dek::kSystemWord);
    w.chapter(2);
    w.item("1-1");
    gj::grid::GridData& c = w->compgrid();
    c.setCurrentCell(1, 1);
    c.setSelectionEnd(2, 1);
    w->entercell(1, 1, 1);
    // The end of the selection is set again after entercell() so that it spans rows 1 to 2 at the
    // moment remove() reads it, whatever entering the cell did to it.
    c.setSelectionEnd(2, 1);
    gj::test::prompts().answer(Answer::Yes);
    w->remove();
    // One question covers the whole selection and names the material of its first row, so a single
    // queued answer is enough for both rows.
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("是否删除定额编号为[1-1]子目中材机编号为[R1]的材料?"));
    QStringList left;
    for (auto rs = w.db->query("select cjid from decjb where deh='1-1' order by id"); !rs.eof(); rs.moveNext())
        left << rs.text("cjid");
    // Rows 1 and 2 are gone and the two after them remain. Deleting from the end up keeps the
    // numbers of the rows still to be deleted valid; going down, the second step would hit the row
    // that had moved up.
    EXPECT_EQ(left, (QStringList{"GONE", "J1"}));
}

// ---- 计算 ----

TEST(QuotaLibraryEditing, RecalcSumsByClassAndLeavesTheFees) {
    Window w(dek::library(QStringLiteral("甲"),
                          QStringLiteral("INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','P1',0.333);"
                                         "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','X1',1.005);"
                                         "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-1','Z1',10);"
                                         "INSERT INTO decjb (deh,cjid,sl) VALUES ('1-10','Z1',10);")));
    w.level(dek::kSystemWord);
    w.chapter(2);
    w.item("1-1");
    w->recalcquota();
    // Labour 0.5×100; materials 3×400 + 0.333×200 + 1.005×2 (no class
    // counts as material); machines 0.25×800; the main material adds nothing.
    EXPECT_DOUBLE_EQ(w.value("select dergf from deb where deh='1-1'").toDouble(), 50);
    // 1200 + 66.6 + 2.01 = 1268.61. The composition row GONE has no entry in cjb, so it has no
    // price and adds nothing.
    EXPECT_DOUBLE_EQ(w.value("select declf from deb where deh='1-1'").toDouble(), 1268.61);
    EXPECT_DOUBLE_EQ(w.value("select dejxf from deb where deh='1-1'").toDouble(), 200);
    // The fee is not derived from the composition, so it keeps its stored value while the three
    // costs around it are rewritten.
    EXPECT_DOUBLE_EQ(w.value("select ylglf from deb where deh='1-1'").toDouble(), 1);
    const int r = w->quotagrid().currentRow();
    // Column 4 shows the sum of the three costs, 50 + 1268.61 + 200 = 1518.61, with a thousands
    // separator and two decimals. The grid must follow the recalculation without the chapter being
    // opened again.
    EXPECT_EQ(w->quotagrid().text(r, 4), QStringLiteral("1,518.61"));
    EXPECT_EQ(w->quotagrid().text(r, 6), QStringLiteral("1,268.61"));
    // Only main materials: the three costs become 0.
    w.item("1-10");
    w->recalcquota();
    EXPECT_DOUBLE_EQ(w.value("select dergf+declf+dejxf from deb where deh='1-10'").toDouble(), 0);
}

// ---- 合成 ----

TEST(QuotaLibraryEditing, ParseMergeReadsTermsAndCoefficients) {
    // A term is the code followed by the overall, labour (a), material (b) and machine (c)
    // coefficients, each 1 unless given. A term without "*" inherits those of the term before it,
    // so 1-5 after 1-1*2 also counts twice. A later j replaces the bare number, letters may be
    // upper case, empty terms are skipped, and a repeated code stays as two terms.
    const struct {
        const char* expression;
        QList<MergeTerm> terms;
    } cases[] = {
        {"1-1*2+1-5", {{"1-1", 2, 1, 1, 1}, {"1-5", 2, 1, 1, 1}}},
        {"1-1+1-5*a1.2b1.1", {{"1-1", 1, 1, 1, 1}, {"1-5", 1, 1.2, 1.1, 1}}},
        {"1-1*2a1.5", {{"1-1", 2, 1.5, 1, 1}}},
        {"1-1+1-1", {{"1-1", 1, 1, 1, 1}, {"1-1", 1, 1, 1, 1}}},
        {"+1-1*C0.5++", {{"1-1", 1, 1, 1, 0.5}}},
        {"1-1*2j3", {{"1-1", 3, 1, 1, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(mergeterms(QString::fromUtf8(c.expression)), c.terms) << c.expression;
}

TEST(QuotaLibraryEditing, MergeSumsCostsAndCompositionByCoefficients) {
    // Item 1-1 costs 10, 20 and 30 with fee 1 and 3 of C1; 1-5 costs 4, 8 and 12 with fee 0.5 and
    // 2 of C1. In the first case 1-5 inherits the 2: labour 2 x 10 + 2 x 4 = 28, cement 2 x 3 + 2
    // x 2 = 10. With the terms swapped 1-5 counts once, giving 24 and 8. A class coefficient
    // leaves the fee alone, and the unknown code NONE adds nothing.
    const struct {
        const char* expression;
        double dergf, declf, dejxf, ylglf;
        double cement;  // amount of C1 (class 2) in the new item
    } cases[] = {
        {"1-1*2+1-5", 28, 56, 84, 3, 10},
        {"1-5+1-1*2", 24, 48, 72, 2.5, 8},
        {"1-1*a1.5", 15, 20, 30, 1, 3},
        {"1-1*2", 20, 40, 60, 2, 6},
        {"1-1*b2+NONE", 10, 40, 30, 1, 6},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new library for each case means HB-1 does not exist yet, so the merge never stops to
        // ask about replacing it.
        Window w(dek::library(QStringLiteral("合%1").arg(n++)));
        w.chapter(2);
        w->merge(QString::fromUtf8(c.expression), QStringLiteral("HB-1"));
        gj::db::Recordset rs = w.db->query("select * from deb where deh='HB-1'");
        ASSERT_FALSE(rs.eof()) << c.expression;
        EXPECT_DOUBLE_EQ(rs.number("dergf"), c.dergf) << c.expression;
        EXPECT_DOUBLE_EQ(rs.number("declf"), c.declf) << c.expression;
        EXPECT_DOUBLE_EQ(rs.number("dejxf"), c.dejxf) << c.expression;
        EXPECT_DOUBLE_EQ(rs.number("ylglf"), c.ylglf) << c.expression;
        // This fee column is not summed like the others and stays null in a merged item.
        EXPECT_TRUE(rs.isNull("sl1glf")) << c.expression;
        // The merged item belongs to the chapter that is open, which is why merge() needs one to
        // be chosen first.
        EXPECT_EQ(rs.text("sybh"), QStringLiteral("001001000"));
        EXPECT_DOUBLE_EQ(w.value("select sl from decjb where deh='HB-1' and cjid='C1'").toDouble(), c.cement);
        // The material missing from cjb is dropped.
        EXPECT_EQ(w.count("select count(*) from decjb where deh='HB-1' and cjid='GONE'"), 0);
        // The quota grid ends up on the new item, so a tool used next works on the merge result.
        EXPECT_EQ(w->currentcode(), QStringLiteral("HB-1"));
    }
}

TEST(QuotaLibraryEditing, MergeAsksBeforeReplacingAndKeepsTheName) {
    Window w(dek::library(QStringLiteral("甲")));
    // No chapter is open yet, so there is no index code to file the result under and the merge
    // stops at once.
    w->merge("1-1", "HB-1");
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"请选择合并定额的位置！"});
    w.chapter(2);
    w->merge("", "HB-1");
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("没有发现要合成的定额，请输入要合成的定额编号！"));
    // An empty target code writes nothing either: the library still has its four items after the
    // three refused calls.
    w->merge("1-1", "");
    EXPECT_EQ(w.count("select count(*) from deb"), 4);

    gj::test::prompts().answer(Answer::No);
    w->merge("1-1*2", "1-5");
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("你要合并的定额编号已经存在，是否替换？"));
    // Both the cost and the two composition rows are checked after No, since a replacement that
    // cleared the old rows before asking would show up in the second.
    EXPECT_DOUBLE_EQ(w.value("select dergf from deb where deh='1-5'").toDouble(), 4);
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-5'"), 2);

    gj::test::prompts().answer(Answer::Yes);
    w->merge("1-1*2", "1-5");
    // Labour is 2 x 10 = 20, with nothing left of the old 4: the costs are replaced rather than
    // added to. The name is not part of the merge and stays that of the old 1-5.
    EXPECT_DOUBLE_EQ(w.value("select dergf from deb where deh='1-5'").toDouble(), 20);
    EXPECT_EQ(w.value("select mc from deb where deh='1-5'").toString(), QStringLiteral("人工挖沟槽"));
    // R1 has 0.5 in 1-1, so twice that is 1. Item 1-1 has four composition rows, and GONE is
    // dropped for want of a cjb entry, which leaves three; the two former rows of 1-5 must not be
    // among them.
    EXPECT_DOUBLE_EQ(w.value("select sl from decjb where deh='1-5' and cjid='R1'").toDouble(), 1);
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-5'"), 3);

    // Codes the library lacks altogether: an item without costs or composition.
    w->merge("NONE*2", "HB-9");
    // Null, not 0, tells an item whose costs are unknown from one that was worked out as costing
    // nothing.
    EXPECT_TRUE(w.value("select dergf from deb where deh='HB-9'").isNull());
    EXPECT_EQ(w.count("select count(*) from decjb where deh='HB-9'"), 0);
}

TEST(QuotaLibraryEditing, AMergeTheLibraryRefusesHalfWayLeavesNothing) {
    Window w(dek::library(QStringLiteral("甲"),
                          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON decjb WHEN new.cjid='J1' "
                                         "BEGIN SELECT RAISE(ABORT, '磁盘已满'); END;")));
    // The refusal runs on the window's connection only, standing in for a
    // full disk (the program runs no trigger of a file).
    gj::test::runtriggers(*w.db);
    // The trigger refuses J1 alone, so the item row and other composition rows may already be
    // written when the error comes. One message and empty results in both tables show that the
    // transaction took them all back.
    w.chapter(2);
    w->merge("1-1", "HB-1");
    EXPECT_EQ(gj::test::prompts().texts().size(), 1);
    EXPECT_EQ(w.count("select count(*) from deb where deh='HB-1'"), 0);
    EXPECT_EQ(w.count("select count(*) from decjb where deh='HB-1'"), 0);
}

// ---- 导入 ----

namespace {

// The extra SQL runs after the schema and the two materials, so it can refer to them. R1 has
// another name and price here than in the target library, which makes an overwrite visible, and N1
// is unknown there. The supplementary chapter is 099000000 against the target's 011000000, so
// imported items have to be filed anew.
QString sourceLibrary(const QString& name, const QString& items) {
    return gj::test::libs::makeDb(
        gj::test::tempDir() + "/" + name + ".dde",
        dek::kSchema +
            QStringLiteral("INSERT INTO xtb VALUES (1,'','','','099000000',NULL);"
                           "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('R1','别的工日','工日',1,1,'001',1);"
                           "INSERT INTO cjb (cjid,mc,dw,dedj,scdj,sybh,cjlb) VALUES ('N1','新材料','kg',5,6,'002',2);") +
            items);
}

}  // namespace

TEST(QuotaLibraryEditing, ImportCopiesNewSupplementaryItemsWithTheirMaterials) {
    // Three items cover the three outcomes: BC-001 exists in the target and is skipped, BC-101 is
    // new and is copied, and 9-9 is not supplementary and is ignored.
    const QString source = sourceLibrary(
        "源", QStringLiteral("INSERT INTO deb VALUES (7,'BC-001','已有','m',1,1,1,1,1,1,1,'099000000');"
                             "INSERT INTO deb VALUES (8,'BC-101','新补充','m2',3,4,5,0.1,0.2,0.3,0.4,'099000000');"
                             "INSERT INTO deb VALUES (9,'9-9','不是补充','m',1,1,1,1,1,1,1,'001');"
                             "INSERT INTO decjb (deh,cjid,sl) VALUES ('BC-001','N1',1);"
                             "INSERT INTO decjb (deh,cjid,sl) VALUES ('BC-101','R1',0.2);"
                             "INSERT INTO decjb (deh,cjid,sl) VALUES ('BC-101','N1',1.5);"
                             "INSERT INTO dePAG (deh,nr) VALUES ('BC-101','不导入');"
                             "INSERT INTO hsxx VALUES (1,8,1,'不导入','');"));
    Window w(dek::library(QStringLiteral("甲"), dek::bcItems({"BC-001"})));
    w.chapter(5);
    // The callback stands in for the file dialog. It captures the path by reference, so the
    // variable must outlive each import that may call it.
    w->choosesupplementfile = [&] { return source; };
    w->importsupplement();
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"导入定额成功！共计导入[1]项子目"});
    // Both items now carry the target's own chapter code; keeping the 099000000 of the source
    // would leave BC-101 out of the chapter shown here.
    EXPECT_EQ(codes(w, "sybh='011000000'"), (QStringList{"BC-001", "BC-101"}));
    gj::db::Recordset rs = w.db->query("select * from deb where deh='BC-101'");
    EXPECT_EQ(rs.text("mc"), QStringLiteral("新补充"));
    EXPECT_DOUBLE_EQ(rs.number("slglf"), 0.3);
    // The source has 0.4 in this column, but it is not carried over, unlike the other three fees.
    EXPECT_TRUE(rs.isNull("sl1glf"));
    EXPECT_EQ(w.count("select count(*) from decjb where deh='BC-101'"), 2);
    EXPECT_EQ(w.count("select count(*) from decjb where deh='BC-001'"), 0);  // skipped with its composition
    // The missing material is added; the one the target has stays its own.
    EXPECT_EQ(w.value("select mc from cjb where cjid='N1'").toString(), QStringLiteral("新材料"));
    EXPECT_EQ(w.value("select mc from cjb where cjid='R1'").toString(), QStringLiteral("综合工日"));
    // Notes and rules stay behind. A rule refers to its item by id, and the source's id 8 need not
    // be the one the item receives in this library.
    EXPECT_EQ(w.count("select count(*) from dePAG where deh='BC-101'"), 0);
    EXPECT_EQ(w.count("select count(*) from hsxx where tsxx='不导入'"), 0);
    EXPECT_EQ(w.column(0, 1), (QStringList{"BC-001", "BC-101"}));

    // Everything there already.
    w->importsupplement();
    // With no item left to import the tool gives the same message as for an unreadable file, so
    // the text alone does not tell the two apart.
    EXPECT_EQ(gj::test::prompts().lasttext(), QStringLiteral("无法导入可能定额格式不对"));
}

TEST(QuotaLibraryEditing, ImportOfABadFileKeepsTheLibraryAndTheChapterRule) {
    Window w(dek::library(QStringLiteral("甲")));
    const QString bad = gj::test::tempDir() + "/坏.dde";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    // The file exists and can be opened but is no database, so the failure comes from reading it
    // and not from a missing path.
    w->choosesupplementfile = [&] { return bad; };
    // Outside the supplementary chapter the tool does nothing.
    w.chapter(2);
    w->importsupplement();
    // No message at all: the chapter is checked before the file is looked at, otherwise the bad
    // file would already be reported here.
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    w.chapter(5);
    w->importsupplement();
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"无法导入可能定额格式不对"});
    // A failed source must not cost the user the library being edited: it stays open with its four
    // items.
    EXPECT_TRUE(w->isopen());
    EXPECT_EQ(w.count("select count(*) from deb"), 4);
}

// ---- picked materials ----

TEST(QuotaLibraryEditing, PickedMaterialIsAddedWithItsAmountOrChangesNothing) {
    Window w(dek::library(QStringLiteral("甲")));
    w.level(dek::kSystemWord);
    w.chapter(2);
    w.item("1-5");
    PickedMaterial m{"N7", "新管材", "DN20", "m", 12.5, 13.0, 2};
    w.answers << "2.5";
    // Mode 1 adds a row to the current item and mode 2, used further down, replaces the material
    // of the current row. The amount is asked for in both, so an answer is queued before each
    // call.
    w->bcjg(1, m);
    EXPECT_EQ(w.asked.last(), QStringLiteral("请录入[N7 新管材]的含量!|"));
    // The library did not know N7, so the material itself is added to cjb as well; without that
    // the composition row would point at nothing, like GONE in 1-1.
    EXPECT_EQ(w.value("select mc from cjb where cjid='N7'").toString(), QStringLiteral("新管材"));
    EXPECT_DOUBLE_EQ(w.value("select sl from decjb where deh='1-5' and cjid='N7'").toDouble(), 2.5);
    EXPECT_EQ(w->compgrid().text(w->compgrid().currentRow(), 1), QStringLiteral("N7"));
    // Held already: nothing asked, nothing changed.
    const int asked = w.asked.size();
    w->bcjg(1, m);
    // The duplicate is recognised before the question is asked. Otherwise the user would type an
    // amount that is then thrown away.
    EXPECT_EQ(w.asked.size(), asked);
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-5' and cjid='N7'"), 1);
    // Replacing the current row's material; an empty answer leaves no amount.
    w->compgrid().setCurrentCell(1, 1);  // R1
    w.answers << "";
    w->bcjg(2, PickedMaterial{"J1", "挖掘机", "", "台班", 800, 800, 3});
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-5' and cjid='R1'"), 0);
    // An empty amount is stored as null and not as 0, while the replacement itself still goes
    // through.
    EXPECT_TRUE(w.value("select sl from decjb where deh='1-5' and cjid='J1'").isNull());
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-5' and cjid='J1'"), 1);
}

// ---- cell edits ----

TEST(QuotaLibraryEditing, QuotaCellEditsWriteTheirFieldAndACodeCarriesItsRows) {
    Window w(dek::library(QStringLiteral("甲")));
    w.level(dek::kSystemWord);
    w.chapter(2);
    w.item("1-1");
    gj::grid::GridData& q = w->quotagrid();
    const int r = q.currentRow();
    // This follows the order of a real edit: the grid already shows the new text when the handler
    // is called, so the old text must be saved first and passed on for the handler to restore on
    // refusal.
    const auto edit = [&](int col, const QString& text) {
        const QString old = q.text(r, col);
        q.setText(r, col, text);
        return w->quotacelledited(r, col, old);
    };
    EXPECT_TRUE(edit(2, QStringLiteral("人工挖一般土方")));
    EXPECT_TRUE(edit(5, QStringLiteral("12.5")));
    // The thousands separator that the grid itself displays is accepted on input; 1,234.5 is
    // stored as 1234.5.
    EXPECT_TRUE(edit(8, QStringLiteral("1,234.5")));
    EXPECT_EQ(w.value("select mc from deb where deh='1-1'").toString(), QStringLiteral("人工挖一般土方"));
    EXPECT_DOUBLE_EQ(w.value("select dergf from deb where deh='1-1'").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(w.value("select ylglf from deb where deh='1-1'").toDouble(), 1234.5);
    // Not a number: the old value is back and the user is told.
    EXPECT_FALSE(edit(6, QStringLiteral("十二")));
    // The restored cell has its display format with two decimals, and the stored 20 was never
    // touched.
    EXPECT_EQ(q.text(r, 6), QStringLiteral("20.00"));
    EXPECT_TRUE(gj::test::prompts().lasttext().startsWith(QStringLiteral("修改未能保存，已恢复原值：20")));
    EXPECT_DOUBLE_EQ(w.value("select declf from deb where deh='1-1'").toDouble(), 20);
    // A new code takes the composition and the notes along; a code in use is refused.
    EXPECT_FALSE(edit(1, QStringLiteral("1-5")));
    EXPECT_EQ(q.text(r, 1), QStringLiteral("1-1"));
    EXPECT_TRUE(edit(1, QStringLiteral("1-1A")));
    // Four composition rows and one note now carry the new code. Renaming just the item would
    // leave them under 1-1, which no longer exists.
    EXPECT_EQ(w.count("select count(*) from decjb where deh='1-1A'"), 4);
    EXPECT_EQ(w.count("select count(*) from dePAG where deh='1-1A'"), 1);
    EXPECT_EQ(w.count("select count(*) from deb where deh='1-1'"), 0);
    // 索引编号 moves the item to another chapter.
    EXPECT_TRUE(edit(9, QStringLiteral("001003000")));
    EXPECT_EQ(w.value("select sybh from deb where deh='1-1A'").toString(), QStringLiteral("001003000"));
}

TEST(QuotaLibraryEditing, AmountEditsAreCheckedAndScrambledInAV2Library) {
    const gj::common::ScrambleKey key{3, 7, 11, 13};
    // The expected text is built with the same key that the library stores in bb1 to bb4 of row 2,
    // while V2.0 in row 1 marks the amounts as scrambled. A mismatch between the two sets of
    // numbers would make the first grid check fail.
    const QString stored = gj::common::scramble(QStringLiteral("0.5"), key);
    Window w(dek::library(QStringLiteral("乙"),
                          QStringLiteral("UPDATE xtb SET bb2='V2.0' WHERE id=1; UPDATE xtb SET bb1='3', bb2='7', "
                                         "bb3='11', bb4='13' WHERE id=2;"
                                         "UPDATE decjb SET sl='%1' WHERE deh='1-1' AND cjid='R1';")
                              .arg(stored)));
    w.level(dek::kSystemWord);
    w.chapter(2);
    w.item("1-1");
    gj::grid::GridData& c = w->compgrid();
    // The grid shows the readable amount, so scrambling concerns just what is stored.
    EXPECT_EQ(c.text(1, 7), QStringLiteral("0.5"));
    c.setText(1, 7, QStringLiteral("0.75"));
    EXPECT_TRUE(w->compcelledited(1, 7, QStringLiteral("0.5")));
    const QVariant v = w.value("select sl from decjb where deh='1-1' and cjid='R1'");
    // The new amount must go back scrambled. Written plainly it would be unscrambled on the next
    // load and come out as something else.
    EXPECT_EQ(v.toString(), gj::common::scramble(QStringLiteral("0.75"), key));
    c.setText(1, 7, QStringLiteral("abc"));
    EXPECT_FALSE(w->compcelledited(1, 7, QStringLiteral("0.75")));
    // The value that returns is 0.75 from the edit before, not the 0.5 the library was opened
    // with.
    EXPECT_EQ(c.text(1, 7), QStringLiteral("0.75"));
    EXPECT_TRUE(gj::test::prompts().lasttext().startsWith(QStringLiteral("修改未能保存，已恢复原值：0.75")));
}

TEST(QuotaLibraryEditing, ChapterRenameNeedsEditAndAText) {
    Window w(dek::library(QStringLiteral("甲")));
    // Without an access level the library is open for reading, so even a valid name is refused.
    EXPECT_FALSE(w->renamechapter(2, QStringLiteral("改名")));
    w.level(dek::kSystemWord);
    EXPECT_FALSE(w->renamechapter(2, QString()));
    // Read after both refusals, the one for the missing level and the one for the empty text, so
    // that neither can have written anything.
    EXPECT_EQ(w.value("select btm from desyb where id=2").toString(), QStringLiteral("人工土方"));
    EXPECT_TRUE(w->renamechapter(2, QStringLiteral("人工土石方")));
    EXPECT_EQ(w.value("select btm from desyb where id=2").toString(), QStringLiteral("人工土石方"));
    // The chapter list held by the window has to change together with the table. Its index starts
    // at 0, so the chapter with id 2 is entry 1.
    EXPECT_EQ(w->chapters()[1].text, QStringLiteral("人工土石方"));
}
