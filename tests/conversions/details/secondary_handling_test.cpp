// Secondary material handling on sheet 1 of the demo template (unit 3) with
// a writable copy of the demo quota library: the handling tables kept in the
// library and the compute that turns material consumption into the
// quantities of the handling items.
#include "../../sheet/detail_edits/detail_edits_fixture.h"
#include "conversions/secondary_handling.h"

namespace gj::test {
namespace {

using conversions::HandlingAdd;
using conversions::HandlingLibrary;

// Checks how the consumption of listed materials becomes the quantity of handling items, and how
// the library's own lists are edited. The fixture puts known cement and sand consumption into the
// project; tests then write cljs rows (handling code, material, density, loss) and degl rows
// (variant, related code) and call computehandling. That reads the tables, writes gcl on the items
// it finds and returns one entry per handling code. The list tests stay inside HandlingLibrary and
// compare outcomes and read-back values. Library and session must be open, and createtables run,
// before a cljs or degl row is written.
const QString kHandling = QStringLiteral("A1-21"), kLift = QStringLiteral("A1-22");
const QString kCement = QStringLiteral("020101"), kSand = QStringLiteral("020201"), kMix = QStringLiteral("P0001");

class SecondaryHandling : public DetailEditFixture {
protected:
    // Handling items: the first of A1-21 in sheet 1, a later one, one in
    // another unit, and the vertical-transport item A1-22 in sheet 10.
    static constexpr qint64 kItem = 20, kLater = 21, kOtherUnit = 22, kLiftItem = 30;
    std::unique_ptr<HandlingLibrary> lib;

    void SetUp() override {
        DetailEditFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // set-up would go on with a half-built session.
        if (HasFatalFailure()) return;
        openquotas();
        lib = std::make_unique<HandlingLibrary>(*s);
        ASSERT_TRUE(lib->isOpen());
        // Each item starts with a different quantity (1, 7, 9), so a write to the wrong one shows
        // in the later checks.
        row(kItem, 1, 3, kBill, 6, QStringLiteral("子目"), QStringLiteral("材料二次搬运"), 1);
        row(kLater, 1, 3, kBill, 7, QStringLiteral("子目"), QStringLiteral("材料二次搬运"), 7);
        row(kOtherUnit, 1, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("材料二次搬运"), 9, 0, {}, 4);
        row(kLiftItem, 10, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("卷扬机垂直运输"), 1);
        d().execute(QStringLiteral("UPDATE tjb SET debh = ? WHERE id IN (20, 21, 22)"), {kHandling});
        d().execute(QStringLiteral("UPDATE tjb SET debh = ? WHERE id = 30"), {kLift});
        // Labour of 0.1 × 40 gives the handling items a unit price above 0; with none, the price
        // and total checks would compare zeros.
        for (qint64 id : {kItem, kLater, kOtherUnit, kLiftItem})
            resource(id, QStringLiteral("00010"), QStringLiteral("综合工日"), 1, 40, 0.1);
        // 100 kg of cement straight, 10 m3 of a mix of 0.5 cement and 1.1 sand.
        resource(kQuota, kCement, QStringLiteral("水泥"), 2, 0.5, 20);
        resource(kQuota100, kMix, QStringLiteral("砂浆"), 4, 200, 2);
        // The mix has to be broken down into its parts: 10 × 0.5 adds 5 to the 100 of cement,
        // giving 105, and 10 × 1.1 gives 11 of sand. These two figures are behind the expected
        // quantities in the tests.
        d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, 0.5), (?, ?, 1.1)"),
                    {kMix, kCement, kMix, kSand});
        // Neither the bill's own resources nor another unit's count.
        resource(kBill, kCement, QStringLiteral("水泥"), 2, 0.5, 1000);
        resource(kOtherUnit, kCement, QStringLiteral("水泥"), 2, 0.5, 1000);
        // Succeeds only because the copied library has no handling tables yet; a second call
        // returns false.
        ASSERT_TRUE(lib->createtables());
    }
    // Goes round addmaterial and its checks, so a test can store NULL factors. The names stay
    // empty, which shows that the compute matches by code.
    void material(const QString& quota, const QString& code, const QVariant& xs, const QVariant& sl) {
        lib->database().execute(QStringLiteral("INSERT INTO cljs (deh, mc, cjid, cjmc, xs, sl) VALUES (?, '', ?, '', ?, ?)"),
                                {quota, code, xs, sl});
    }
    double quantity(qint64 id) { return number(id, QStringLiteral("gcl")); }
};

TEST_F(SecondaryHandling, ConsumptionTimesDensityAndLossGoesOnceToTheFirstItemOfTheUnit) {
    // Worked through for 105 of cement: 105 × 2.5 × 1.02 = 267.75, and plain sand adds 11 for
    // 278.75. With no density the loss of 1.3 is ignored too, so the result is 105 and not 136.5.
    const struct {
        const char* name;
        QVariant cementxs, cementsl;
        bool sand;
        double expected;
    } cases[] = {
        {"density and loss", 2.5, 1.02, false, 105 * 2.5 * 1.02},
        {"empty density counts 1 whatever the loss", QVariant(), 1.3, false, 105},
        {"empty loss counts 1", 2.0, QVariant(), false, 210},
        {"two materials of one code add up", 2.5, 1.02, true, 105 * 2.5 * 1.02 + 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the material rows and the item's quantity go back to
        // their start; otherwise one case's result could pass for the next one's.
        lib->database().execute(QStringLiteral("DELETE FROM cljs"));
        d().execute(QStringLiteral("UPDATE tjb SET gcl = 1 WHERE id = 20"));
        material(kHandling, kCement, c.cementxs, c.cementsl);
        if (c.sand) material(kHandling, kSand, QVariant(), QVariant());
        // A marker row: it survives only if the compute leaves rcj alone. It is deleted at the end
        // of the loop so that the count stays 1 in the next case.
        d().execute(QStringLiteral("INSERT INTO rcj (cjid, mc, shl) VALUES ('keep', '汇总', 1)"));
        // Cleared first, so that flags found set afterwards must come from the compute.
        s->recalcflags = {};
        const QList<conversions::HandlingQuantity> set = conversions::computehandling(*s, *lib, {});
        // Two items of the unit carry A1-21, yet there is one entry, because a handling code is
        // given to its first item only.
        ASSERT_EQ(set.size(), 1);
        EXPECT_EQ(set[0].item, kItem);
        EXPECT_NEAR(quantity(kItem), c.expected, 1e-9);
        // Its expression is the quantity worked out, not the multiple it
        // had: a bill's quantity carried down leaves it alone.
        EXPECT_NEAR(value(QStringLiteral("SELECT jsgs FROM tjb WHERE id = 20")).toString().toDouble(), c.expected, 1e-5);
        EXPECT_FALSE(value(QStringLiteral("SELECT jsgs FROM tjb WHERE id = 20")).toString().contains(QLatin1Char('*')));
        // Priced by the roll-up with the new quantity.
        EXPECT_GT(number(kItem, QStringLiteral("dj")), 0);
        EXPECT_NEAR(number(kItem, QStringLiteral("hj")), c.expected * number(kItem, QStringLiteral("dj")), 0.01);
        EXPECT_DOUBLE_EQ(quantity(kLater), 7);
        EXPECT_DOUBLE_EQ(quantity(kOtherUnit), 9);
        EXPECT_DOUBLE_EQ(quantity(kLiftItem), 1);
        // The resource summary's tables are left alone, and marked stale.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM rcj WHERE cjid = 'keep'")).toInt(), 1);
        EXPECT_TRUE(s->recalcflags[0]);
        EXPECT_TRUE(s->recalcflags[2]);
        d().execute(QStringLiteral("DELETE FROM rcj"));
    }
}

TEST_F(SecondaryHandling, AVariantGivesItsOwnItemsThePlainConsumptionAndLeavesTheRest) {
    material(kHandling, kCement, 2.5, 1.02);
    material(kHandling, kSand, 1.6, 1.0);
    // Both variants hang on A1-21. Computing 卷扬机 must use A1-22 and leave the 塔吊 row with A1-23
    // out, hence two entries and not three.
    lib->database().execute(QStringLiteral("INSERT INTO degl (deh, tz, deh1) VALUES (?, '卷扬机', ?), (?, '塔吊', 'A1-23')"),
                            {kHandling, kLift, kHandling});
    EXPECT_EQ(lib->variants(), (QStringList{"卷扬机", "塔吊"}));
    const QList<conversions::HandlingQuantity> set = conversions::computehandling(*s, *lib, QStringLiteral("卷扬机"));
    ASSERT_EQ(set.size(), 2);
    // The main item still gets density and loss: 267.75 for cement plus 11 × 1.6 = 17.6 for sand,
    // 285.35 in all.
    EXPECT_NEAR(quantity(kItem), 105 * 2.5 * 1.02 + 11 * 1.6, 1e-9);
    // The variant's item takes the bare consumption, 105 + 11 = 116, without either factor.
    EXPECT_NEAR(quantity(kLiftItem), 116, 1e-9);
    EXPECT_EQ(set[1].sheet, 10);
    // The lift item is on sheet 10, but writing to it must not leave the session on that sheet.
    EXPECT_EQ(s->cursheet, 1);
    // A code the unit has no item of gets nothing and no message.
    lib->database().execute(QStringLiteral("UPDATE degl SET deh1 = 'A1-28' WHERE tz = '卷扬机'"));
    const QList<conversions::HandlingQuantity> again = conversions::computehandling(*s, *lib, QStringLiteral("卷扬机"));
    ASSERT_EQ(again.size(), 2);
    // Item 0 marks a code that was looked for and not found. The entry is still returned, and the
    // lift item keeps the 116 of the earlier run.
    EXPECT_EQ(again[1].item, 0);
    EXPECT_NEAR(quantity(kLiftItem), 116, 1e-9);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(SecondaryHandling, WithoutMaterialRowsNothingChanges) {
    // A handling code listed without any material, as a newly added quota may be; it must not
    // count as a consumption of 0 and overwrite the item's quantity.
    lib->database().execute(QStringLiteral("INSERT INTO cljs (deh, mc) VALUES (?, '自卸汽车运土方')"), {kHandling});
    s->recalcflags = {};
    EXPECT_TRUE(conversions::computehandling(*s, *lib, QStringLiteral("卷扬机")).isEmpty());
    EXPECT_DOUBLE_EQ(quantity(kItem), 1);
    EXPECT_FALSE(s->recalcflags[0]);
}

TEST_F(SecondaryHandling, TheLibraryListsAreCheckedAgainstTheQuotaLibrary) {
    EXPECT_FALSE(lib->createtables());  // they exist now
    conversions::CodedName quota;
    EXPECT_EQ(lib->addquota(QStringLiteral("X-1"), &quota), HandlingAdd::NotInLibrary);
    EXPECT_EQ(lib->addquota(QString()), HandlingAdd::Nothing);
    // On success the output parameter receives the code with the name found in the quota library;
    // the material calls below pass it on.
    ASSERT_EQ(lib->addquota(kHandling, &quota), HandlingAdd::Added);
    EXPECT_EQ(quota.item(), QStringLiteral("A1-21\\自卸汽车运土方 运距1km以内"));
    EXPECT_EQ(lib->addquota(kHandling), HandlingAdd::Exists);
    ASSERT_EQ(lib->addquota(QStringLiteral("A1-23")), HandlingAdd::Added);
    // Built by hand, so the comparison with quotas() further down also proves that the stored name
    // came from the library.
    const conversions::CodedName other{QStringLiteral("A1-23"), QStringLiteral("平整场地")};

    // The order matters: the refused 二 must leave no row, so that 020101 can then be added under
    // A1-21, and that row in turn makes the same material under A1-23 come back as Exists.
    const struct {
        const conversions::CodedName* quota;
        const char* code;
        const char* density;
        HandlingAdd outcome;
    } adds[] = {
        {&quota, "999999", "1", HandlingAdd::NotInLibrary},
        {&quota, "020101", "二", HandlingAdd::NotNumber},
        {&quota, "020101", "2.5", HandlingAdd::Added},
        {&other, "020101", "1", HandlingAdd::Exists},  // one handling code per material
        {&other, "020201", "", HandlingAdd::Added},
        {&quota, "", "1", HandlingAdd::Nothing},
    };
    for (const auto& a : adds) {
        SCOPED_TRACE(a.code);
        EXPECT_EQ(lib->addmaterial(*a.quota, QString::fromUtf8(a.code), QString::fromUtf8(a.density),
                                   QStringLiteral("1.02")),
                  a.outcome);
    }
    EXPECT_EQ(lib->quotas(), (QList<conversions::CodedName>{quota, other}));
    EXPECT_EQ(lib->materials(kHandling), (QList<conversions::CodedName>{{kCement, QStringLiteral("水泥")}}));
    // The density was given empty when this material was added, and it reads back as 1.
    EXPECT_EQ(lib->factors(QStringLiteral("A1-23"), kSand).density, QStringLiteral("1"));

    // Edits in place take numbers only.
    EXPECT_TRUE(lib->setdensity(kHandling, kCement, QStringLiteral("2.4")));
    // Trailing text makes the whole value invalid; the loss keeps the 1.02 from the add instead of
    // becoming 1.0.
    EXPECT_FALSE(lib->setloss(kHandling, kCement, QStringLiteral("1.0x")));
    EXPECT_EQ(lib->factors(kHandling, kCement).density, QStringLiteral("2.4"));
    EXPECT_EQ(lib->factors(kHandling, kCement).loss, QStringLiteral("1.02"));
    // A quote and statement text must come back unchanged as plain data, with cljs still there for
    // the steps that follow.
    lib->setrelated(kHandling, QStringLiteral("A1-22'; drop table cljs; --"));
    EXPECT_EQ(lib->relatedcode(kHandling), QStringLiteral("A1-22'; drop table cljs; --"));

    // Renames only to codes the library has.
    EXPECT_FALSE(lib->renamequota(kHandling, QStringLiteral("没有")).has_value());
    EXPECT_FALSE(lib->renamematerial(kHandling, kCement, QStringLiteral("没有")).has_value());
    EXPECT_EQ(lib->materials(kHandling).size(), 1);
    // Renaming carries the material rows along: A1-21 ends up with none and A1-22 with the one it
    // had, while the name is read anew from the library.
    const auto renamed = lib->renamequota(kHandling, kLift);
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->name, QStringLiteral("自卸汽车运土方 每增加1km"));
    EXPECT_TRUE(lib->materials(kHandling).isEmpty());
    EXPECT_EQ(lib->materials(kLift).size(), 1);
    ASSERT_TRUE(lib->renamematerial(kLift, kCement, QStringLiteral("020102")).has_value());

    // A material goes from every code that carries it.
    lib->database().execute(QStringLiteral("INSERT INTO cljs (deh, cjid) VALUES ('A1-23', '020102')"));
    lib->deletematerial(QStringLiteral("020102"));
    EXPECT_EQ(lib->database().scalar(QStringLiteral("SELECT count(*) FROM cljs WHERE cjid = '020102'")).toInt(), 0);
    lib->deletequota(QStringLiteral("A1-23"));
    // Only the quota renamed to A1-22 is left.
    EXPECT_EQ(lib->quotas().size(), 1);
}

TEST_F(SecondaryHandling, ALibraryWithoutTheTablesOrFileHasNone) {
    // Opening a missing file does not throw; the object stays closed and each call answers false.
    HandlingLibrary none(tempDir() + QStringLiteral("/没有.dde"));
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.hastables());
    EXPECT_FALSE(none.createtables());
    // Losing cljs alone is enough for hastables to say no, and quotas then returns an empty list.
    lib->database().execute(QStringLiteral("DROP TABLE cljs"));
    EXPECT_FALSE(lib->hastables());
    EXPECT_TRUE(lib->quotas().isEmpty());
}

}  // namespace
}  // namespace gj::test
