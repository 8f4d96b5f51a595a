// The dialogs after a new quota: which appear, in which order, with what
// the engine hands them, under the library's tables, the options and the
// region. A copy of the demo library gets the related-item tables.
#include <functional>

#include "code_entry_fixture.h"
#include "conversions/mix_step_conversion.h"

namespace gj::test {
namespace {

// Drives quota entry end to end and checks the dialogs it leads to. A test puts rows, options or a
// region in place, types a code into the item's row with enter(), then reads what was recorded:
// shown holds the dialog names in order, while related, made and conversion hold what those
// dialogs were handed. SetUp opens a writable library whose related-item tables are empty, so A2-1
// leads to Forhs alone unless a test adds to it. Tests that enter a code again call restart()
// first and apply their changes after it, before enter().
class DialogChain : public CodeEntryFixture {
protected:
    void SetUp() override {
        CodeEntryFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the setup would go on over a half-built fixture.
        if (HasFatalFailure()) return;
        const QString copy = tempDir() + QStringLiteral("/演示建筑装饰定额.dde");
        // QFile::copy does not overwrite, so a leftover copy would make the assertion below fail.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy));
        // The copy takes over the source's permissions; a read-only source would otherwise block
        // the table changes below.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        openquotalib(copy, db::OpenMode::ReadWrite);
        // The shipped related-item tables are replaced by the cases' own rows.
        lib().execute(QStringLiteral("DROP TABLE IF EXISTS GJZMGLB"));
        lib().execute(QStringLiteral("DROP TABLE IF EXISTS zmglb"));
        lib().execute(QStringLiteral("CREATE TABLE GJZMGLB (YZMID Long Integer, YCLH Text(20), ZYID Long Integer, ZHXS Double, "
                                     "ZMTZ Text(100), GLLB Text(10), MBZMID Long Integer, ZYH Text(20))"));
        // The tests insert into this table without naming columns, so the order here matters: (29,
        // 30, 7, 0) puts 30 in GLZMID, 7 in YSZMID and 0 in ifjdzm.
        lib().execute(QStringLiteral("CREATE TABLE zmglb (YZMID Long Integer, GLZMID Long Integer, YSZMID Long Integer, "
                                     "ifjdzm Integer)"));
        // Both flags go with the tables: the related dialogs appear while they are set, and the
        // last case of the first test clears them.
        s->libraries.featureflags[3] = true;
        s->libraries.libhaszmglb = true;
        openmainmaterials();
    }
    db::Database& lib() { return *s->libraries.quotalibdb; }
    // The price of the item's main material 510001 (成品木门) in its composition.
    double doorprice() {
        return d().scalar(QStringLiteral("SELECT dedj FROM hlb WHERE id = ? AND cjid = '510001'"), {kItem}).toDouble();
    }
};

TEST_F(DialogChain, DialogsFollowTheLibraryTheOptionsAndTheRegion) {
    struct Case {
        const char* name;
        const char* code;
        std::function<void()> setup;
        QStringList chain;
    } cases[] = {
        {"related items, then the mix conversion", "A2-1",
         [this] { lib().execute(QStringLiteral("INSERT INTO GJZMGLB (YZMID, YCLH) VALUES (29, '')")); },
         {"Frmglde", "Forhs"}},
        {"making an item ends the chain", "A2-1",
         [this] {
             // 29 is the library id by which rows are tied to A2-1. An empty YCLH names no
             // material, so the row counts at once, unlike the later one naming 999999.
             lib().execute(QStringLiteral("INSERT INTO GJZMGLB (YZMID, YCLH) VALUES (29, '')"));
             lib().execute(QStringLiteral("INSERT INTO zmglb VALUES (29, 30, 7, 0)"));
         },
         {"Frmglde", "Frmzmgl"}},
        {"a related quota to choose ends the chain", "A2-1",
         [this] { lib().execute(QStringLiteral("INSERT INTO zmglb VALUES (29, 0, 8, -1)")); }, {"Frmlist"}},
        {"option 32 hides related and made items", "A2-1",
         [this] {
             // The rows are those of the second case, so the option alone accounts for the missing
             // Frmglde and Frmzmgl.
             s->optionflags[32] = -1;
             lib().execute(QStringLiteral("INSERT INTO GJZMGLB (YZMID, YCLH) VALUES (29, '')"));
             lib().execute(QStringLiteral("INSERT INTO zmglb VALUES (29, 30, 7, 0)"));
         },
         {"Forhs"}},
        {"option 33 hides every conversion", "A2-1", [this] { s->optionflags[33] = -1; }, {}},
        {"region 5 shows the other conversions instead", "A2-1",
         [] { app::appstate().region.regioncode = QStringLiteral("5"); }, {"Forhs1"}},
        {"a related material the row does not use shows nothing", "A2-1",
         [this] { lib().execute(QStringLiteral("INSERT INTO GJZMGLB (YZMID, YCLH) VALUES (29, '999999')")); },
         {"Forhs"}},
        {"main materials go to their dialog under option 3", "A4-1", [this] { s->optionflags[3] = -1; },
         {"Frmzchs"}},
        {"without the related tables nothing related shows", "A2-1",
         [this] {
             // The tables and their rows are still there; with the flags set, the zmglb row would
             // bring up Frmlist as in the third case.
             s->libraries.featureflags[3] = false;
             s->libraries.libhaszmglb = false;
             lib().execute(QStringLiteral("INSERT INTO GJZMGLB (YZMID, YCLH) VALUES (29, '')"));
             lib().execute(QStringLiteral("INSERT INTO zmglb VALUES (29, 0, 8, -1)"));
         },
         {"Forhs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Runs after restart() because the expected chains allow no leftovers: the region 5 case
        // wants Forhs1 although the case before it hid every conversion, and the next case wants
        // Forhs again.
        c.setup();
        ASSERT_EQ(enter(3, QString::fromUtf8(c.code)).outcome, sheet::CodeEntryOutcome::Filled);
        // Compares the whole list, so an extra dialog or a changed order fails as well.
        EXPECT_EQ(shown, c.chain);
    }
}

TEST_F(DialogChain, RelatedItemsGetTheirKeyAmountAndQuantity) {
    lib().execute(QStringLiteral("INSERT INTO GJZMGLB (YZMID, YCLH, ZHXS, GLLB, MBZMID) VALUES (29, '020401', 2, '1', 31)"));
    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    // value(0) gives an empty string for an empty list, so a missing dialog fails here without an
    // index error. Dialogs after the first are not checked.
    ASSERT_EQ(shown.value(0), QStringLiteral("Frmglde"));
    EXPECT_EQ(related.key, QStringLiteral("020401"));
    EXPECT_EQ(related.amounttag, QStringLiteral("0.5236"));  // 5.236 per 10m3, per m3
    EXPECT_EQ(related.quantitytext, QStringLiteral("12"));   // 1.2 x 10m3
    // The related rows of the material, with the amount as the caller's coefficient.
    ASSERT_EQ(related.rows.size(), 1u);
    // A2-3 is the quota that the row's MBZMID of 31 points to.
    EXPECT_EQ(related.rows[0].code, QStringLiteral("A2-3"));
    // The row's own ZHXS of 2 does not enter: the coefficient is 0.5236, not 2 or 1.0472.
    EXPECT_EQ(related.rows[0].coefficient, QStringLiteral("0.5236"));
    EXPECT_TRUE(related.rows[0].ticked);
}

TEST_F(DialogChain, MakingAnItemShowsTheLinkedQuota) {
    lib().execute(QStringLiteral("INSERT INTO zmglb VALUES (29, 30, 7, 0)"));
    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    // With no GJZMGLB row Frmglde does not come first, and making an item keeps Forhs from
    // following.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Frmzmgl")});
    // Code, name and unit of quota 30, joined by single backslashes.
    EXPECT_EQ(made.linktext, QStringLiteral("A2-2\\砖基础 水泥砂浆M7.5\\10m3"));
    // The tag carries YSZMID, not the id of the linked quota.
    EXPECT_EQ(made.linktag, QStringLiteral("7"));
    EXPECT_EQ(made.quantitytext, QStringLiteral("12"));
}

TEST_F(DialogChain, ConversionDialogIsLaidOutByItsSections) {
    const struct {
        const char* code;
        bool mix, step;
        int top, height, buttons;
        const char* mixtext;
    } cases[] = {
        {"A2-1", true, false, 0, 4395, 3600, "402001|"},
        {"A5-9", true, true, 3600, 6075, 5280, "401007|401001|401002|401003|401004|401005|401006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        restart();
        ASSERT_EQ(enter(3, QString::fromUtf8(c.code)).outcome, sheet::CodeEntryOutcome::Filled);
        ASSERT_EQ(shown, QStringList{QStringLiteral("Forhs")});
        EXPECT_EQ(conversion.mixsection, c.mix);
        EXPECT_EQ(conversion.stepsection, c.step);
        EXPECT_EQ(conversion.stepframetop, c.top);
        EXPECT_EQ(conversion.formheight, c.height);
        EXPECT_EQ(conversion.buttontop, c.buttons);
        EXPECT_EQ(conversion.mixtext, QString::fromUtf8(c.mixtext));
        // The dialog's state is prepared: the candidates, and the step
        // frame only for a quota with a step rule.
        const conversions::ForhsState& dialog = conversions::forhsstate();
        EXPECT_FALSE(dialog.candidates.empty());
        EXPECT_EQ(dialog.stepframe, c.step);
    }
    // A step rule alone: the step frame at the top of a small form.
    restart();
    // Takes away only the mix rules of A5-9, so the difference from the second case above comes
    // from these rows.
    lib().execute(QStringLiteral("DELETE FROM hsxx WHERE zmid = 85 AND hslb = 2"));
    ASSERT_EQ(enter(3, QStringLiteral("A5-9")).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_FALSE(conversion.mixsection);
    EXPECT_TRUE(conversion.stepsection);
    EXPECT_EQ(conversion.stepframetop, 120);
    EXPECT_EQ(conversion.formheight, 2580);
    // The buttons stand 1680 below the top of the step frame in both layouts that have one: 3600 +
    // 1680 = 5280, and here 120 + 1680 = 1800.
    EXPECT_EQ(conversion.buttontop, 1800);
}

TEST_F(DialogChain, MainMaterialsGetRowsOfTheirOwnWithoutOptionThree) {
    ASSERT_EQ(enter(3, QStringLiteral("A4-1")).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_TRUE(shown.isEmpty());
    // The door (510001) stands on a 主材 row of the item, not in its records.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '510001'"), {kItem}).toInt(), 0);
    // The row names its item in tz, as text, hence the id passed as a string.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '主材' AND deh = '510001' AND tz = ?"),
                         {QString::number(kItem)})
                  .toInt(),
              1);

    // Under option 3 the dialog takes the choice: the door stays a record.
    restart();
    s->optionflags[3] = -1;
    ASSERT_EQ(enter(3, QStringLiteral("A4-1")).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Frmzchs")});
    EXPECT_DOUBLE_EQ(doorprice(), 0);
    // Counts over the whole table, without tz, so a main-material row under any item would fail.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '主材'")).toInt(), 0);
}

TEST_F(DialogChain, TheItemIsPricedAgainAfterTheConversionDialog) {
    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    ASSERT_EQ(shown, QStringList{QStringLiteral("Forhs")});
    const double labour = field(kItem, "rgf").toDouble();
    // With a labour price of 0 the doubling below would compare 0 with 0 and prove nothing.
    ASSERT_GT(labour, 0);

    // A conversion that doubles the labour amounts reaches the item's price.
    restart();
    // Stands in for the user's choice in the dialog. It changes only the composition in hlb, so
    // the item's rgf can double only if pricing runs again afterwards.
    onconversion = [this] { d().execute(QStringLiteral("UPDATE hlb SET shl = shl * 2 WHERE id = ? AND cjlb = 1"), {kItem}); };
    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    EXPECT_MONEY_EQ(field(kItem, "rgf").toDouble(), 2 * labour);
}

}  // namespace
}  // namespace gj::test
