// The conversion rules of a quota item: how each kind is shown, the text
// every edit writes into hsxx.hsnr, and rules identified by their own id.
#include "libraries/conversion_editor.h"
#include "platform/db/recordset.h"
#include "quota_window_fixtures.h"
#include "support/test_support.h"

using namespace gj::libraries;
namespace dek = gj::test::dek;

namespace {

// The box numbers used below are 0 for the entry, 1 to 4 for djxs, rgxs, clxs and jxxs, 5 for the
// condition text, 6 to 9 for the step rule and 10 for the mix code.
struct Editor {
    explicit Editor(const QString& extra = {}) {
        // The database is opened for writing because edits go into hsxx as they are made, without
        // a separate save.
        db.open(dek::library(QStringLiteral("换"), extra), gj::db::OpenMode::ReadWrite);
        e.setdatabase(&db);
    }
    // Reads the stored text from the table and not from the editor, so a test sees what was really
    // written.
    QString content(qint64 id) { return db.scalar("select hsnr from hsxx where id=?", {id}).toString(); }
    QStringList conditions() {
        QStringList out;
        for (const ConversionCondition& c : e.conditions()) out << c.text;
        return out;
    }
    // Declared before the editor, which is given its address. Members are destroyed in reverse
    // order, so the editor goes first.
    gj::db::Database db;
    ConversionEditor e;
};

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

TEST(ConversionEditor, ConditionIsWrittenWithItsCoefficientTermsAndEntries) {
    Editor t;
    t.e.xsdehs("1-1");
    ASSERT_TRUE(t.e.hasitem());
    EXPECT_EQ(t.conditions(), QStringList{"人工挖湿土"});
    // Entries belong to a condition, so they stay disabled until one is selected, even when the
    // item has conditions.
    EXPECT_FALSE(t.e.entriesenabled());
    t.e.selectcondition(0);
    EXPECT_TRUE(t.e.entriesenabled());
    EXPECT_EQ(t.e.entries(), QStringList{"R1||*1.18"});
    EXPECT_EQ(t.e.box(2), QStringLiteral("1.18"));

    t.e.edit(5, QStringLiteral("超高"));
    // Changing the value to 1.1, to 1 and back must leave a single rgxs term. Terms follow the
    // text without a separator and have two decimals, so 1.1 is stored as rgxs=1.10; entries start
    // on the next line.
    t.e.edit(2, QStringLiteral("1.1"));
    t.e.edit(2, QStringLiteral("1"));
    t.e.edit(2, QStringLiteral("1.1"));
    t.e.edit(4, QStringLiteral("1.05"));
    EXPECT_EQ(t.content(1), "超高rgxs=1.10jxxs=1.05" + kCrLf + "R1||*1.18");
    EXPECT_EQ(t.db.scalar("select tsxx from hsxx where id=1").toString(), QStringLiteral("超高"));
    // Editing an entry keeps the coefficients.
    t.e.selectentry(0);
    t.e.edit(0, QStringLiteral("R1||*1.2"));
    EXPECT_EQ(t.content(1), "超高rgxs=1.10jxxs=1.05" + kCrLf + "R1||*1.2");
    // A coefficient typed as 1.00 is written; loading shows what is stored.
    t.e.edit(1, QStringLiteral("1.00"));
    // Loading again proves the values come from the table. Boxes drop trailing zeros, so 1.10
    // shows as 1.1, and clxs, which was not written, shows 1.
    t.e.xsdehs("1-1");
    t.e.selectcondition(0);
    EXPECT_EQ((QStringList{t.e.box(1), t.e.box(2), t.e.box(3), t.e.box(4)}), (QStringList{"1", "1.1", "1", "1.05"}));
    EXPECT_TRUE(t.content(1).startsWith(QStringLiteral("超高djxs=1.00rgxs=1.10")));
}

TEST(ConversionEditor, CoefficientsReadAsStoredZeroOrMissingShowOne) {
    // A stored 0.00 counts as 1, like a missing term. In the second case the value must end where
    // rgxs begins. The last one shows that names match in any letter case and that 1.257 is cut to
    // 1.25, not rounded to 1.26.
    const struct {
        const char* content;
        double djxs, rgxs;
    } cases[] = {{"超高rgxs=1.10", 1, 1.1}, {"djxs=0.00rgxs=0.95", 1, 0.95}, {"", 1, 1}, {"RGXS=1.257", 1, 1.25}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ConversionEditor::coefficient(QString::fromUtf8(c.content), "djxs"), c.djxs) << c.content;
        EXPECT_DOUBLE_EQ(ConversionEditor::coefficient(QString::fromUtf8(c.content), "rgxs"), c.rgxs) << c.content;
    }
}

TEST(ConversionEditor, NewEntryNeverCompletedIsDroppedAndButtonsWriteAtOnce) {
    Editor t;
    t.e.xsdehs("1-5");
    t.e.addcondition();
    EXPECT_EQ(t.conditions(), QStringList{"增加情况"});
    // The id is kept because the list is empty after the condition is deleted, and the last query
    // still needs it.
    const qint64 id = t.e.conditions()[0].id;
    EXPECT_EQ(id, 2);  // highest id + 1
    EXPECT_EQ(t.db.scalar("select zmid || '/' || hslb from hsxx where id=2").toString(), QStringLiteral("2/1"));
    // A new entry starts as the bare pattern ||* and becomes the current one, so edit(0, ...)
    // fills it in.
    t.e.addentry();
    EXPECT_EQ(t.e.box(0), QStringLiteral("||*"));
    t.e.edit(3, QStringLiteral("1.5"));  // rebuild with the blank entry
    EXPECT_EQ(t.content(id), "增加情况clxs=1.50" + kCrLf + "||*");
    // Selected again, the blank entry is not listed, and the next rebuild drops it.
    t.e.selectcondition(0);
    EXPECT_TRUE(t.e.entries().isEmpty());
    t.e.edit(3, QStringLiteral("1.6"));
    EXPECT_EQ(t.content(id), QStringLiteral("增加情况clxs=1.60"));
    // An entry removed is written away.
    t.e.addentry();
    t.e.edit(0, QStringLiteral("C1||*2"));
    t.e.addentry();
    t.e.edit(0, QStringLiteral("J1||*0"));
    // Entry 0 is C1||*2. Removing it rewrites hsnr at once from what is left, keeping the clxs
    // term.
    t.e.selectentry(0);
    t.e.deleteentry();
    EXPECT_EQ(t.content(id), "增加情况clxs=1.60" + kCrLf + "J1||*0");
    t.e.deletecondition();
    EXPECT_EQ(t.db.scalar("select count(*) from hsxx where id=?", {id}).toInt(), 0);
    EXPECT_TRUE(t.conditions().isEmpty());
    EXPECT_FALSE(t.e.entriesenabled());
}

TEST(ConversionEditor, TwoConditionsOfOneTextAreEditedApart) {
    // Both rows belong to item 1-5 and are listed as conditions although their hslb differs, 1 and
    // 17. With equal texts, only the id can tell them apart.
    Editor t(QStringLiteral("INSERT INTO hsxx VALUES (5,2,1,'同名','rgxs=1.10');"
                            "INSERT INTO hsxx VALUES (6,2,17,'同名','jxxs=1.20');"));
    t.e.xsdehs("1-5");
    EXPECT_EQ(t.conditions(), (QStringList{"同名", "同名"}));
    t.e.selectcondition(1);
    EXPECT_EQ(t.e.box(4), QStringLiteral("1.2"));
    t.e.edit(4, QStringLiteral("1.3"));
    EXPECT_EQ(t.content(5), QStringLiteral("rgxs=1.10"));
    // The stored text had no caption in front; the rebuild puts tsxx there, so jxxs=1.20 becomes
    // 同名jxxs=1.30.
    EXPECT_EQ(t.content(6), QStringLiteral("同名jxxs=1.30"));
}

TEST(ConversionEditor, StepRuleNeedsALibraryItemAndIsEditedInPlace) {
    // The step rule refers to another quota item, so the library needs one whose code can be
    // found. Its id, 812, is what gets stored.
    Editor t(QStringLiteral("INSERT INTO deb (id,deh) VALUES (812,'1-812');"));
    t.e.xsdehs("1-10");
    t.e.edit(6, QStringLiteral("运距每增1km"));
    t.e.edit(7, QStringLiteral("5"));
    t.e.edit(8, QStringLiteral("1"));
    // 1-81 is what the box holds while 1-812 is being typed, so an unknown code must not create a
    // rule.
    t.e.edit(9, QStringLiteral("1-81"));  // no such item: nothing written
    EXPECT_EQ(t.db.scalar("select count(*) from hsxx where hslb=4").toInt(), 0);
    t.e.edit(9, QStringLiteral("1-812"));
    const qint64 id = t.db.scalar("select id from hsxx where hslb=4").toLongLong();
    // The lines are the base amount, the condition built from it, the step and the id of the item,
    // not its code.
    EXPECT_EQ(t.content(id), "5" + kCrLf + "S>5" + kCrLf + "1" + kCrLf + "812");
    // A changed method edits the same rule.
    t.e.edit(6, QStringLiteral("运距每增2km"));
    EXPECT_EQ(t.db.scalar("select count(*) from hsxx where hslb=4").toInt(), 1);
    EXPECT_EQ(t.db.scalar("select tsxx from hsxx where id=?", {id}).toString(), QStringLiteral("运距每增2km"));
    // Loading shows the item's code.
    t.e.xsdehs("1-10");
    EXPECT_EQ((QStringList{t.e.box(6), t.e.box(7), t.e.box(8), t.e.box(9)}),
              (QStringList{"运距每增2km", "5", "1", "1-812"}));
}

TEST(ConversionEditor, ShortStepRulesAndMixCodesLoadAndWrite) {
    // Rule 7 has just the base amount and the condition, without step or item. Rule 8 is a single
    // line whose amount follows "<=". Both belong to 1-10, and as rule 8 is read last, its missing
    // step and item must show as empty boxes.
    Editor t(QStringLiteral("INSERT INTO hsxx VALUES (7,4,4,'厚度','20' || char(13,10) || 'S>20');"
                            "INSERT INTO hsxx VALUES (8,4,4,'旧式','x<=30|y');"));
    t.e.xsdehs("1-10");
    // The last step rule read stays shown: the "<=" form gives 基本量.
    EXPECT_EQ((QStringList{t.e.box(6), t.e.box(7), t.e.box(8), t.e.box(9)}), (QStringList{"旧式", "30", "", ""}));
    t.e.edit(10, QStringLiteral("P01"));
    EXPECT_EQ(t.db.scalar("select hsnr from hsxx where zmid=4 and hslb=2").toString(), QStringLiteral("P01|"));
    EXPECT_EQ(t.db.scalar("select tsxx from hsxx where zmid=4 and hslb=2").toString(), QStringLiteral("配合比换算"));
    // An item has one mix rule, so a second code updates the row of kind 2 and does not add
    // another.
    t.e.edit(10, QStringLiteral("P02"));
    EXPECT_EQ(t.db.scalar("select count(*) from hsxx where zmid=4 and hslb=2").toInt(), 1);
    t.e.xsdehs("1-10");
    EXPECT_EQ(t.e.box(10), QStringLiteral("P02"));
    // A code the library lacks leaves the tab as it was.
    t.e.xsdehs("NONE");
    EXPECT_EQ(t.e.box(10), QStringLiteral("P02"));
}
