// The quota library window on a fixture library: the chapter tree, the quota
// and composition grids, the search, the notes, the managing modes and the
// cell rules.
#include <QColor>

#include "libraries/quota_library_window.h"
#include "platform/db/recordset.h"
#include "quota_window_fixtures.h"
#include "support/test_support.h"

using namespace gj::libraries;
using gj::test::dek::Window;
namespace dek = gj::test::dek;

namespace {

int row(gj::grid::GridData& g, const QString& code) {
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.text(r, 1) == code) return r;
    return -1;
}

}  // namespace

TEST(QuotaLibraryWindow, TreeIsKeyedByChapterIdSoASkippedRowShiftsNothing) {
    Window w(dek::library(QStringLiteral("甲")));
    ASSERT_TRUE(w.opened);
    QStringList texts;
    for (const DekChapter& c : w->chapters()) texts << QStringLiteral("%1:%2:%3").arg(c.id).arg(c.text).arg(c.parent);
    // The 6-character outline code gets no node; 机械土方 is the second
    // child of 土石方.
    EXPECT_EQ(texts, (QStringList{"1:土石方:-1", "2:人工土方:0", "4:机械土方:0", "5:补充定额:-1"}));
    // The fourth node shows the row with id 4, not the row with id 3.
    w.chapter(4);
    EXPECT_EQ(w->curchapter(), QStringLiteral("001003000"));
    EXPECT_EQ(w.column(0, 1), QStringList{"11-1"});
    EXPECT_EQ(w->note(0), QStringLiteral("机械说明"));
    // A chapter without items shows the header row only.
    w.chapter(1);
    EXPECT_EQ(w->quotagrid().rowCount(), 1);
}

TEST(QuotaLibraryWindow, ClassComboAndFeeColumnFollowXtbRowTwo) {
    {
        Window w(dek::library(QStringLiteral("甲")));
        EXPECT_EQ(w->classes(), (QStringList{"一类", "二类", "三类"}));
        EXPECT_TRUE(w->classesenabled());
        // Each class shows its own fee in 管理费 and adds it into 基价;
        // an unknown text falls back to 一类.
        const struct {
            const char* cls;
            const char* fee;
            const char* price;
        } cases[] = {{"一类", "1.00", "61.00"}, {"二类", "2.00", "62.00"}, {"三类", "3.00", "63.00"},
                     {"四类", "4.00", "64.00"}, {"五类", "1.00", "61.00"}};
        for (const auto& c : cases) {
            w->setgclb(QString::fromUtf8(c.cls));
            w.chapter(2);
            const int r = row(w->quotagrid(), QStringLiteral("1-1"));
            EXPECT_EQ(w->quotagrid().text(r, 8), QString::fromUtf8(c.fee)) << c.cls;
            EXPECT_EQ(w->quotagrid().text(r, 4), QString::fromUtf8(c.price)) << c.cls;
        }
    }
    Window one(dek::library(QStringLiteral("乙"), QStringLiteral("UPDATE xtb SET bb2='NULL', bb3='NULL' WHERE id=2;")));
    EXPECT_EQ(one->classes(), QStringList{"一类"});
    EXPECT_FALSE(one->classesenabled());
}

TEST(QuotaLibraryWindow, ShowingAnItemGivesNotesAndCompositionInAddedOrder) {
    Window w(dek::library(QStringLiteral("甲")));
    w.chapter(2);
    w.item(QStringLiteral("1-1"));
    EXPECT_EQ(w->note(1), QStringLiteral("挖土、装土"));
    EXPECT_EQ(w->note(2), QStringLiteral("附注一"));
    // GONE is missing from cjb and is not shown.
    EXPECT_EQ(w.column(1, 1), (QStringList{"R1", "C1", "J1"}));
    EXPECT_EQ(w.column(1, 7), (QStringList{"0.5", "3", "0.25"}));
    EXPECT_EQ(w.column(1, 5), (QStringList{"100.00", "400.00", "800.00"}));
    // Classes by name.
    EXPECT_EQ(w.column(1, 8), (QStringList{"人工", "材料", "机械"}));
    // An item whose note has no footnote, after one with a footnote.
    w.item(QStringLiteral("1-5"));
    EXPECT_EQ(w->note(2), QString());
    // An item without composition: one empty row.
    w.item(QStringLiteral("1-10"));
    EXPECT_EQ(w.column(1, 1), QStringList{QString()});
    // Showing writes nothing into the library.
    EXPECT_EQ(w.count(QStringLiteral("select count(*) from sqlite_master where name in ('jcjs1','rcj')")), 0);
}

TEST(QuotaLibraryWindow, SearchListsCodesFromAllChaptersThenNames) {
    Window w(dek::library(QStringLiteral("甲")));
    w.chapter(4);
    w->search(QStringLiteral("1-1"));
    EXPECT_EQ(w.column(0, 1), (QStringList{"1-1", "11-1", "1-10"}));
    EXPECT_EQ(w->currentcode(), QStringLiteral("1-1"));
    EXPECT_EQ(w->curchapter(), QStringLiteral("001003000"));  // the chapter stays
    // No code holds the text: names do; an underscore is no wildcard.
    w->search(QStringLiteral("沟槽"));
    EXPECT_EQ(w.column(0, 1), QStringList{"1-5"});
    w->search(QStringLiteral("1_1"));
    EXPECT_EQ(w->quotagrid().rowCount(), 1);
    w->search(QStringLiteral("1-1"));
    EXPECT_EQ(w->searchlist(), (QStringList{"1-1", "沟槽", "1_1"}));
}

TEST(QuotaLibraryWindow, NotesAreWrittenAtOnceAndAddTheirRow) {
    Window w(dek::library(QStringLiteral("甲")));
    // Before any chapter: nothing changes.
    w->savenote(0, QStringLiteral("无处可写"));
    EXPECT_EQ(w.count(QStringLiteral("select count(*) from desyb where note='无处可写'")), 0);
    w.chapter(2);
    w->savenote(0, QStringLiteral("新的章节说明"));
    EXPECT_EQ(w.value(QStringLiteral("select note from desyb where id=2")).toString(), QStringLiteral("新的章节说明"));
    w.item(QStringLiteral("1-10"));
    w->savenote(1, QStringLiteral("运土"));
    w->savenote(2, QStringLiteral("运距以内"));
    EXPECT_EQ(w.count(QStringLiteral("select count(*) from dePAG where deh='1-10'")), 1);
    EXPECT_EQ(w.value(QStringLiteral("select nr || '/' || fz from dePAG where deh='1-10'")).toString(),
              QStringLiteral("运土/运距以内"));
}

TEST(QuotaLibraryWindow, StatusTextAndToolsFollowTheEnteredGrid) {
    Window w(dek::library(QStringLiteral("甲")));
    w.chapter(2);
    w->entercell(0, 2, 3);
    EXPECT_EQ(w->statustext(), QStringLiteral("共3行,2行,3列"));
    EXPECT_EQ(w->focusgrid(), QStringLiteral("0"));
    EXPECT_FALSE(w->insertenabled());
    w->entercell(1, 1, 1);
    EXPECT_EQ(w->focusgrid(), QStringLiteral("1"));
    EXPECT_FALSE(w->materialbutton());
}

TEST(QuotaLibraryWindow, AccessWordsOpenTheirLevelAndWrongOnesEndSilently) {
    Window w(dek::library(QStringLiteral("甲")));
    w.chapter(2);
    for (const QString& wrong : {QString(), QStringLiteral("4073x")}) {
        w.level(wrong);
        EXPECT_EQ(w->caption(), QStringLiteral("定额库"));
        EXPECT_FALSE(w->editpressed());
    }
    w->toggleedit();  // cancelled box
    EXPECT_EQ(w->caption(), QStringLiteral("定额库"));
    EXPECT_EQ(w.asked.first(), QStringLiteral("警告！请输入登陆密码！|用户登陆"));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());

    // The user level: 基价 and the cost columns read-only at once.
    w.level(dek::kUserWord);
    EXPECT_EQ(w->caption(), QStringLiteral("定额库-用户管理"));
    EXPECT_EQ(w.pricecaption, QStringLiteral("价格库-用户管理"));
    EXPECT_EQ(w->quotaback(), kCellEditable);
    EXPECT_TRUE(w->editpressed());
    EXPECT_TRUE(w->insertenabled() && w->deleteenabled() && w->calcenabled());
    const int r = row(w->quotagrid(), QStringLiteral("1-1"));
    EXPECT_TRUE(w->celleditable(0, r, 2));
    EXPECT_FALSE(w->celleditable(0, r, 4));
    EXPECT_FALSE(w->celleditable(0, r, 5));
    // Pressed again: browsing.
    w->toggleedit();
    EXPECT_EQ(w->caption(), QStringLiteral("定额库"));
    EXPECT_FALSE(w->celleditable(0, r, 2));
    EXPECT_FALSE(w->calcenabled());

    // The system level leaves the cost columns editable.
    w.level(dek::kSystemWord);
    EXPECT_EQ(w->caption(), QStringLiteral("定额库-系统管理"));
    EXPECT_EQ(w->quotaback(), kSystemLevelBack);
    w.chapter(2);
    EXPECT_FALSE(w->celleditable(0, r, 4));
    EXPECT_TRUE(w->celleditable(0, r, 5));
    EXPECT_FALSE(w->quotagrid().isColHidden(9));
    // In the composition grid only 材机编号 and 消耗量 are editable, and
    // the four summary rows compare computed and stored costs; 合计 adds
    // up the rows above it (管理费 is on neither side).
    w.item(QStringLiteral("1-1"));
    EXPECT_TRUE(w->celleditable(1, 1, 1));
    EXPECT_TRUE(w->celleditable(1, 1, 7));
    EXPECT_FALSE(w->celleditable(1, 1, 2));
    EXPECT_EQ(w.column(1, 2).mid(3), (QStringList{"人工费", "材料费", "机械费", "合计"}));
    EXPECT_EQ(w.column(1, 5).mid(3), (QStringList{"50.00", "1,200.00", "200.00", "1,450.00"}));
    EXPECT_EQ(w.column(1, 6).mid(3), (QStringList{"10.00", "20.00", "30.00", "60.00"}));
    EXPECT_EQ(w.column(1, 7).mid(3), (QStringList{"-40.00", "-1,180.00", "-170.00", "-1,390.00"}));
    EXPECT_FALSE(w->celleditable(1, 5, 7));
    // Another chapter does not end a level opened with a word.
    w.chapter(4);
    EXPECT_EQ(w->caption(), QStringLiteral("定额库-系统管理"));
}

TEST(QuotaLibraryWindow, SupplementaryChapterOpensItsOwnModeUntilAnotherChapter) {
    Window w(dek::library(QStringLiteral("甲"), dek::bcItems({"BC-001"})));
    w.chapter(5);
    EXPECT_EQ(w->caption(), QStringLiteral("定额库-定额管理"));
    EXPECT_TRUE(w->editpressed());
    EXPECT_TRUE(w->importenabled() && w->insertenabled() && w->calcenabled());
    EXPECT_EQ(w->quotaback(), kCellEditable);
    w.chapter(2);
    EXPECT_EQ(w->caption(), QStringLiteral("定额库"));
    EXPECT_FALSE(w->editpressed());
    EXPECT_FALSE(w->importenabled() || w->insertenabled() || w->calcenabled());
}

TEST(QuotaLibraryWindow, AnUnreadableFileKeepsTheOpenLibrary) {
    Window w(dek::library(QStringLiteral("甲")));
    const QString bad = gj::test::tempDir() + QStringLiteral("/坏.dde");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    EXPECT_FALSE(w->dkdek(bad));
    EXPECT_EQ(w->chapters().size(), 4);
    EXPECT_TRUE(w->isopen());
}
