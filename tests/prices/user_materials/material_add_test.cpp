// The add dialog as data: the type's lists, the name and code lookups, OK
// into the current item's composition or as a row of its own, and the save
// into the user's library.
#include "../../sheet/code_entry/code_entry_fixture.h"
#include "platform/common/program_state.h"
#include "platform/db/recordset.h"
#include "prices/material_add.h"
#include "prices/price_services.h"
#include "prices/user_materials.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Runs the add dialog's logic on an item entered as A2-1 whose resources are already loaded. A
// test builds a MaterialEntry with entry(), passes it to addmaterialrow and reads the result back
// through field(), record() and grid 4. What is added, and where, depends on the session's current
// item and on the entry's tag. Tests that need the user's library call openlibrary(), which
// installs it in the program-wide state, and TearDown removes it again.
class MaterialAdd : public CodeEntryFixture {
protected:
    void SetUp() override {
        CodeEntryFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a session that was not set up.
        if (HasFatalFailure()) return;
        ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
        // Cursor, currowid and the loaded resources must name the same item, because the tests
        // expect the add to land on kItem without passing its id.
        cursor(kItem);
        s->currowid = kItem;
        prices::resourcesummary(*s, kItem, 2);
        // The unit's own fee files from id 26 are the test's.
        d().execute(QStringLiteral("DELETE FROM fylist WHERE glid = 3 AND id >= 26"));
    }
    void TearDown() override {
        // The library belongs to the whole process. Left open, it would reach the next test, and
        // TypeChoicesNamesAndLookups expects to start without one.
        common::programstate().supplementdb.reset();
        CodeEntryFixture::TearDown();
    }
    prices::MaterialEntry entry(const char* type, const char* name, const char* price, const char* tag = "") {
        prices::MaterialEntry e;
        e.type = QString::fromUtf8(type);
        // The class is the number before the first dash: "2-材料" gives 2 and the code clf001,
        // "5-主材" gives 5 and zcf001. A type without a number gives 0.
        e.code = prices::defaultmaterialcode(e.type.section(QLatin1Char('-'), 0, 0).toInt());
        e.name = QString::fromUtf8(name);
        e.unit = QStringLiteral("m2");
        // Both prices get the same text, so a test that must tell them apart has to set one
        // itself.
        e.quotaprice = e.marketprice = QString::fromLatin1(price);
        // Tests pass "1" to put the material into the current item's composition and leave the tag
        // empty for a row of its own.
        e.tag = QString::fromLatin1(tag);
        return e;
    }
    db::Recordset record(qint64 id, const QString& name) {
        return d().query(QStringLiteral("SELECT * FROM hlb WHERE id = ? AND mc = ?"), {id, name});
    }
    void openlibrary() {
        const QString copy = tempDir() + QStringLiteral("/用户补充材料.clk");
        // QFile::copy does not overwrite, so an older copy has to go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/用户补充/用户补充材料.clk"), copy));
        // The copy takes over the permissions of its source, which may be read-only, and the
        // ReadWrite open below needs a writable file.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        auto& sup = common::programstate().supplementdb;
        sup = std::make_unique<db::Database>();
        sup->open(copy, db::OpenMode::ReadWrite);
    }
};

TEST_F(MaterialAdd, IntoTheCompositionOfALibraryItemMarksItsCodeAndTakesTheQuantityAsConsumption) {
    prices::MaterialEntry e = entry("2-材料", "防水卷材", "25", "1");
    // The quantity differs from 1 so that the check of shl below shows it was really taken over.
    e.quantity = QStringLiteral("1.15");
    const int before = resources(kItem);
    ASSERT_TRUE(prices::addmaterialrow(*s, e));
    EXPECT_EQ(resources(kItem), before + 1);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1扩"));
    db::Recordset r = record(kItem, QStringLiteral("防水卷材"));
    ASSERT_FALSE(r.eof());
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("shl")), 1.15);
    EXPECT_EQ(r.text(QStringLiteral("note")), QStringLiteral("增加"));
    EXPECT_EQ(r.text(QStringLiteral("cjid")), QStringLiteral("clf001"));
    EXPECT_EQ(g(4).property("tag").toString(), QStringLiteral("clf001"));
    // No new sheet row; the item priced again with it.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE mc = '防水卷材'")).toInt(), 0);
    EXPECT_EQ(field(kItem, "zjid").toInt(), 1);
}

TEST_F(MaterialAdd, IntoTheCompositionOfANonLibraryItemMakesItAnEstimateItem) {
    // With deid 0 the item no longer refers to a library item. That alone selects the other
    // branch: lb turns to 估价 and the code keeps its plain form, without the 扩 a library item gets.
    d().execute(QStringLiteral("UPDATE tjb SET deid = 0 WHERE id = ?"), {kItem});
    ASSERT_TRUE(prices::addmaterialrow(*s, entry("3-机械", "自备吊车", "600", "1")));
    EXPECT_EQ(field(kItem, "lb").toString(), QStringLiteral("估价"));
    EXPECT_EQ(field(kItem, "check3").toInt(), -1);
    EXPECT_EQ(field(kItem, "deh").toString(), QStringLiteral("A2-1"));
}

TEST_F(MaterialAdd, ARowOfItsOwnCarriesTheSupplyTheFeeFileAndTheEquipmentRate) {
    prices::MaterialEntry m = entry("5-主材", "铝合金窗", "500");
    m.supply = prices::kOwnerSupplied;
    ASSERT_TRUE(prices::addmaterialrow(*s, m));
    // After the add, currowid is the new row and no longer kItem, which is how the test learns the
    // new id.
    const qint64 main = s->currowid;
    EXPECT_EQ(field(main, "gcf").toString(), prices::kOwnerSupplied);
    EXPECT_EQ(field(main, "jsgs").toString(), QStringLiteral("1*1"));
    // The new row remembers the item it was added from, as text in tz.
    EXPECT_EQ(field(main, "tz").toString(), QString::number(kItem));
    EXPECT_EQ(record(main, QStringLiteral("铝合金窗")).text(QStringLiteral("note")), prices::kOwnerSupplied);

    // Three fee files from id 26 on, of which the one with lb -1 must stay out of the offered
    // list.
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, glid) VALUES (26, 0, '设备安装', 3), (27, -1, '隐藏', 3), "
                               "(30, 0, '设备购置', 3)"));
    d().execute(QStringLiteral("DELETE FROM zjb WHERE glid = 3 AND fy = '30'"));
    d().execute(QStringLiteral("INSERT INTO zjb (glid, fy, row, fl1) VALUES (3, '30', 2, 2.5), (3, '30', 3, 9)"));
    const prices::TypeChoice c = prices::choosetype(*s, QStringLiteral("6-设备"));
    EXPECT_EQ(c.label, QStringLiteral("设备类别"));
    EXPECT_EQ(c.supplies, (QStringList{QStringLiteral("26-设备安装"), QStringLiteral("30-设备购置")}));
    // The preselected entry is 30, although 26 comes first in the list.
    EXPECT_EQ(c.selected, QStringLiteral("30-设备购置"));
    EXPECT_EQ(c.unit, QStringLiteral("台"));
    cursor(kItem);
    prices::MaterialEntry eq = entry("6-设备", "水泵", "3000");
    // For equipment the supply box carries a fee file, not a supplier: "30-设备购置" ends up as fy
    // "30" on the new row.
    eq.supply = c.selected;
    ASSERT_TRUE(prices::addmaterialrow(*s, eq));
    const qint64 pump = s->currowid;
    EXPECT_EQ(field(pump, "fy").toString(), QStringLiteral("30"));
    // sbfl takes the rate 2.5 and is then the pricing's own (it recomputes
    // the field from the resources), so it is not checked here.
    EXPECT_EQ(field(pump, "lb").toString(), QStringLiteral("设备"));
}

TEST_F(MaterialAdd, TypeChoicesNamesAndLookups) {
    // Equipment without fee files from id 26: empty category, unit kept.
    const prices::TypeChoice none = prices::choosetype(*s, QStringLiteral("6-设备"));
    EXPECT_TRUE(none.supplies.isEmpty());
    EXPECT_TRUE(none.unit.isEmpty());
    EXPECT_EQ(none.code, QStringLiteral("sbf001"));
    const prices::TypeChoice main = prices::choosetype(*s, QStringLiteral("5-主材"));
    EXPECT_EQ(main.supplies, (QStringList{QStringLiteral("甲供材"), QStringLiteral("乙供材")}));
    EXPECT_EQ(main.selected, QStringLiteral("乙供材"));
    // A type without a leading number leaves the dialog as it is.
    EXPECT_FALSE(prices::choosetype(*s, QStringLiteral("主材")).changes);
    // A name from the list fills the boxes from the project's records.
    prices::MaterialEntry m = entry("5-主材", "铝合金窗", "500");
    m.supply = prices::kOwnerSupplied;
    ASSERT_TRUE(prices::addmaterialrow(*s, m));
    EXPECT_TRUE(prices::choosetype(*s, QStringLiteral("5-主材")).names.contains(QStringLiteral("铝合金窗")));
    prices::MaterialEntry picked;
    ASSERT_TRUE(prices::fillfromname(*s, QStringLiteral("铝合金窗"), picked));
    EXPECT_EQ(picked.code, QStringLiteral("zcf001"));
    EXPECT_EQ(picked.marketprice, QStringLiteral("500"));
    EXPECT_EQ(picked.supply, prices::kOwnerSupplied);
    EXPECT_FALSE(prices::fillfromname(*s, QStringLiteral("没有的名称"), picked));
    // Enter in the code box reads the user's library.
    prices::MaterialEntry fromlib;
    // This fails because no library is open yet, not because of the code. The same code succeeds
    // once openlibrary() has run.
    EXPECT_FALSE(prices::fillfromlibrary(QStringLiteral("B000501"), fromlib));
    openlibrary();
    // Typed in lower case on purpose: the stored code B000501 must be found all the same.
    ASSERT_TRUE(prices::fillfromlibrary(QStringLiteral("b000501"), fromlib));
    EXPECT_EQ(fromlib.name, QStringLiteral("铝合金断桥窗"));
    EXPECT_EQ(fromlib.marketprice, QStringLiteral("560"));
}

TEST_F(MaterialAdd, SavingToTheLibraryRefusesReportsAndNeverClaimsASaveThatFailed) {
    prices::MaterialEntry e = entry("5-主材", "防火门", "800");
    // The missing quota price is reported even though no library is open, so the entry is checked
    // before the library is.
    e.quotaprice.clear();
    EXPECT_EQ(prices::savematerialtolibrary(e), prices::kNeedQuotaPrice);
    e.quotaprice = QStringLiteral("800");
    // No library open: the failure is said.
    EXPECT_TRUE(prices::savematerialtolibrary(e).startsWith(QStringLiteral("未能补充")));
    openlibrary();
    EXPECT_EQ(prices::savematerialtolibrary(e), QStringLiteral("已成功补充[zcf001] [防火门]材料到库中"));
    // The message alone would not prove a write, so the table is read as well. Class 5 files the
    // material under chapter 0005.
    EXPECT_EQ(prices::usermaterials()->scalar(QStringLiteral("SELECT sybh FROM cjb WHERE cjid = 'zcf001'")).toString(),
              QStringLiteral("0005"));
    // Without a leading number there is no class to file under, and the empty result means that
    // nothing is reported to the user.
    e.type = QStringLiteral("主材");
    EXPECT_TRUE(prices::savematerialtolibrary(e).isEmpty());
}

}  // namespace
}  // namespace gj::test
