// 主材换算 of one quota item: what the dialog lists and suggests, and what
// its OK writes (deletions, updates, new rows, code variants, bad numbers).
#include "batch_fixture.h"
#include "conversions/main_material_conversion.h"

namespace gj::test {
namespace {

using conversions::MainMaterialRow;

// Exercises the main-material dialog of one item without its window: loadhs() builds the rows it
// would show, savemainmaterials() takes edited rows together with the codes to delete. Prices and
// code variants depend on what other items use, so the fixture adds two items after the quota
// rows. The tests put resource rows into hlb, make one of the two calls and compare the shown rows
// or the stored ones. A save either carries out deletions and edits together or, on a bad number,
// returns a message and leaves the item as it was.
class MainMaterials : public BatchFixture {
protected:
    static constexpr qint64 kOther = 20, kLater = 30;
    void SetUp() override {
        BatchFixture::SetUp();
        if (HasFatalFailure()) return;
        row(kOther, 1, 3, kBill, 6, QStringLiteral("子目"), QStringLiteral("门"), 1);
        row(kLater, 1, 3, kBill, 7, QStringLiteral("子目"), QStringLiteral("窗"), 1);
    }
    // The column name is set into the text because SQL cannot bind a name as a parameter; id and
    // code are bound.
    QString hlbtext(qint64 id, const QString& cjid, const QString& field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? AND cjid = ?").arg(field), {id, cjid}).toString();
    }
    // Empty members keep their place between the bars: "510001|…||樘|850|1|" has no size and no
    // note.
    static QStringList shown(const std::vector<MainMaterialRow>& rows) {
        QStringList out;
        for (const MainMaterialRow& m : rows)
            out << QStringList{m.code, m.name, m.size, m.unit, m.price, m.consumption, m.note}.join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(MainMaterials, ListsMainMaterialsEquipmentAndPricelessResourcesWithTheirSuggestedNamesAndPrices) {
    // The item is quota A4-1, whose main material 510001 has a size in zck.
    const QVariant a41 = q().scalar(QStringLiteral("SELECT id FROM deb WHERE deh = 'A4-1'"));
    // Without the quota in the library the item would be linked to nothing and the suggested name
    // could not appear.
    ASSERT_TRUE(a41.isValid());
    d().execute(QStringLiteral("UPDATE tjb SET deid = ? WHERE id = ?"), {a41, kQuota});
    s->libraries.featureflags[6] = true;
    put(kQuota, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 0, 0, 1);
    put(kQuota, QStringLiteral("610001"), QStringLiteral("风机"), 6, QStringLiteral("台"), 5000, 5000, 1);
    // Class 2, but without a price, which is enough to be listed.
    put(kQuota, QStringLiteral("520001"), QStringLiteral("装饰线"), 2, QStringLiteral("m"), 0, 0, 3.5);
    // Also class 2, but priced at 0.5, so it stays out of the list.
    put(kQuota, QStringLiteral("020101"), QStringLiteral("水泥"), 2, QStringLiteral("kg"), 0.5, 0.5, 10);
    // Priceless like 520001, yet left out, as is the percentage row after it: their units are 元
    // and %.
    put(kQuota, QStringLiteral("cltz"), QStringLiteral("B 材料调整"), 2, QStringLiteral("元"), 0, 0, 1);
    put(kQuota, QStringLiteral("990001"), QStringLiteral("其他材料费"), 2, QStringLiteral("%"), 0, 0, 1);
    // 510001: a variant in an earlier item, the plain code in a later one;
    // a code that merely begins like it (another material) is later still.
    put(kQuota100, QStringLiteral("510001-1"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 800, 800);
    // The 850 expected below is this row's price, neither the 800 of the earlier variant nor the
    // 999 of 5100011.
    put(kOther, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 850, 850);
    put(kLater, QStringLiteral("5100011"), QStringLiteral("铝窗"), 5, QStringLiteral("樘"), 999, 999);
    // 520001 only in the user's library, by code and name.
    supplement().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, scdj) VALUES ('520001', '装饰线', 'm', 35), "
                                        "('610001', '别的风机', '台', 1)"));

    // 520001 has no price in the project and takes 35 from the user's library. 610001 keeps its
    // own 5000, although that library has the code under another name at 1.
    EXPECT_EQ(shown(conversions::loadhs(*s, kQuota)),
              (QStringList{QStringLiteral("510001|成品木门 实木复合 M0921 (900×2100)||樘|850|1|"),
                           QStringLiteral("520001|装饰线||m|35|3.5|"), QStringLiteral("610001|风机||台|5000|1|")}));
    // An id without an item gives an empty list.
    EXPECT_TRUE(conversions::loadhs(*s, 999).empty());
}

TEST_F(MainMaterials, OkDeletesUpdatesAndAddsRowsAndPricesTheItem) {
    put(kQuota, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 0, 0, 1);
    put(kQuota, QStringLiteral("610001"), QStringLiteral("风机"), 6, QStringLiteral("台"), 5000, 5000, 1);
    put(kQuota, QStringLiteral("610002"), QStringLiteral("水泵"), 6, QStringLiteral("台"), 3000, 3000, 1);
    d().execute(QStringLiteral("UPDATE tjb SET zjid = 1 WHERE id = ?"), {kQuota});
    // The cells are code, name, size, unit, price, consumption and note, all as text. 610001 is
    // missing here and is named in the deletions instead; 610002 is passed unchanged.
    const std::vector<MainMaterialRow> rows = {
        {QStringLiteral("510001"), QStringLiteral("木门 M1"), QStringLiteral("900×2100"), QStringLiteral("樘"),
         QStringLiteral("850"), QStringLiteral("1"), QStringLiteral("甲供材")},
        {QStringLiteral("610002"), QStringLiteral("水泵"), {}, QStringLiteral("台"), QStringLiteral("3000"),
         QStringLiteral("1"), {}},
        // A new main material in one of the empty rows.
        {QStringLiteral("520009"), QStringLiteral("石材"), {}, QStringLiteral("m2"), QStringLiteral("45.5"),
         QStringLiteral("2"), {}},
        // Without a price the row is passed over.
        {QStringLiteral("520010"), QStringLiteral("未定价"), {}, QStringLiteral("m2"), {}, QStringLiteral("1"), {}},
    };
    // An empty result means saved; otherwise it holds the message for the user.
    EXPECT_EQ(conversions::savemainmaterials(*s, kQuota, rows, {QStringLiteral("610001")}), std::nullopt);

    // The one typed price goes into both dedj and scdj. 510001 keeps its plain code at 850, since
    // no other item here uses it at another price.
    EXPECT_EQ(resources(kQuota), (QStringList{QStringLiteral("510001|木门 M1|樘|850|850"),
                                              QStringLiteral("520009|石材|m2|45.5|45.5"),
                                              QStringLiteral("610002|水泵|台|3000|3000")}));
    EXPECT_EQ(hlbtext(kQuota, QStringLiteral("510001"), QStringLiteral("note")), QStringLiteral("甲供材"));
    EXPECT_EQ(hlbtext(kQuota, QStringLiteral("510001"), QStringLiteral("xhgg")), QStringLiteral("900×2100"));
    // A row that is new to the item gets class 5, main material, and in lb the item's sheet.
    EXPECT_EQ(hlbtext(kQuota, QStringLiteral("520009"), QStringLiteral("cjlb")), QStringLiteral("5"));
    EXPECT_EQ(hlbtext(kQuota, QStringLiteral("520009"), QStringLiteral("lb")), QStringLiteral("1"));
    EXPECT_EQ(hlbtext(kQuota, QStringLiteral("520009"), QStringLiteral("shl")), QStringLiteral("2"));
    // Priced: the main materials reach the item's main-material fee.
    EXPECT_EQ(number(kQuota, QStringLiteral("zjid")), 1);
    // The inserted rows carried no fee, so an amount above 0 shows that the item was priced after
    // the save.
    EXPECT_GT(number(kQuota, QStringLiteral("zcf")), 0);
}

TEST_F(MainMaterials, APriceOtherItemsDoNotUseGivesTheRowANewVariantAndATypedVariantIsKept) {
    put(kQuota, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 0, 0, 1);
    put(kQuota, QStringLiteral("510002"), QStringLiteral("钢门"), 5, QStringLiteral("樘"), 0, 0, 1);
    // This use at 850 is what forces a variant: the same code cannot stand for 850 here and 900 in
    // the edited item.
    put(kOther, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 850, 850);
    const std::vector<MainMaterialRow> rows = {
        {QStringLiteral("510001"), QStringLiteral("木门"), {}, QStringLiteral("樘"), QStringLiteral("900"),
         QStringLiteral("1"), {}},
        {QStringLiteral("510002-7"), QStringLiteral("钢门"), {}, QStringLiteral("樘"), QStringLiteral("1200"),
         QStringLiteral("1"), {}},
    };
    // No deletions are passed, so the 510002 row, which the edited rows do not mention by that
    // code, has to stay.
    EXPECT_EQ(conversions::savemainmaterials(*s, kQuota, rows, {}), std::nullopt);
    // 510001 at 900 is another price than the other item's: a variant. The
    // item alone uses 510002, so its own code stays for the shown "510002-7"
    // row, which is new (the item had no row of that code).
    EXPECT_EQ(resources(kQuota), (QStringList{QStringLiteral("510001-1|木门|樘|900|900"),
                                              QStringLiteral("510002|钢门|樘|0|0"),
                                              QStringLiteral("510002-7|钢门|樘|1200|1200")}));
    // The other item keeps its row.
    EXPECT_EQ(resources(kOther), QStringList{QStringLiteral("510001|木门|樘|850|850")});
}

// The deletion is valid in each round, so its absence shows that the numbers are checked before
// anything is written, or that the writes are undone.
TEST_F(MainMaterials, ABadNumberWritesNothingNotEvenTheDeletions) {
    put(kQuota, QStringLiteral("510001"), QStringLiteral("木门"), 5, QStringLiteral("樘"), 0, 0, 1);
    put(kQuota, QStringLiteral("610001"), QStringLiteral("风机"), 6, QStringLiteral("台"), 5000, 5000, 1);
    const QStringList before = resources(kQuota);
    // Each entry gives price, consumption and the text the message must quote. A word, a decimal
    // comma and an exponent are all refused, the last although 1e3 would read as 1000 in many
    // parsers.
    for (const auto& [price, consumption, bad] :
         {std::tuple{"八百", "1", "八百"}, std::tuple{"800", "1,5", "1,5"}, std::tuple{"1e3", "1", "1e3"}}) {
        const std::vector<MainMaterialRow> rows = {{QStringLiteral("510001"), QStringLiteral("木门"), {},
                                                    QStringLiteral("樘"), QString::fromUtf8(price),
                                                    QString::fromUtf8(consumption), {}}};
        const auto message = conversions::savemainmaterials(*s, kQuota, rows, {QStringLiteral("610001")});
        // Fatal, because the following checks dereference the message.
        ASSERT_TRUE(message.has_value()) << price;
        EXPECT_TRUE(message->contains(QString::fromUtf8(bad))) << message->toStdString();
        // The message names the row by its code as well, so the user can find the cell.
        EXPECT_TRUE(message->contains(QStringLiteral("510001"))) << message->toStdString();
        EXPECT_EQ(resources(kQuota), before);
    }
}

}  // namespace
}  // namespace gj::test
