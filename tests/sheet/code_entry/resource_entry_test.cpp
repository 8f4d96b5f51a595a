// Resource codes as rows (kinds 4 and 5): quota-library resources, main
// materials, equipment and catalogue materials.
#include "code_entry_fixture.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

using sheet::CodeEntryOutcome;

// The tests share one pattern: enter() types a code on a prepared item row, field() reads back
// what the fill wrote to that row in tjb, and resources() and direct queries check the record it
// left in hlb. Libraries and dialog answers are put into the session beforehand, since the entry
// finds its source there.
class ResourceEntry : public CodeEntryFixture {
protected:
    // The same id keys the row in tjb and its resource records in hlb, so a test that fills the
    // row several times has to clear or replace the hlb side as well.
    static constexpr qint64 kRow = 400;
    // A fatal assertion in the base SetUp returns only from that function, so the failure flag is
    // checked before the row is built on a fixture that was not set up.
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        // An item row as the insertion makes it, to be filled.
        row(kRow, 1, 2, kBill, 3, QStringLiteral("子目"), QString());
        showrow(kRow);
    }
    // The fill alone: the row carries the kind code pricing passes over
    // (delb 0), so its fields are the ones the library gave.
    void fillonly() { d().execute(QStringLiteral("UPDATE tjb SET delb = 0 WHERE id = ?"), {kRow}); }
    // A catalogue database of the given kind with one table.
    std::unique_ptr<db::Database> catalogue(const QString& file, const QString& script) {
        // The caller owns the handle and moves it into the session. It stays open for writing, so
        // a test can add rows after the script has run.
        auto c = std::make_unique<db::Database>();
        c->open(tempDir() + QLatin1Char('/') + file, db::OpenMode::Create);
        c->executeScript(script);
        return c;
    }
};

// The same price is expected twice, once in dj and once in the column of the resource's class: 普工
// at 92 goes to dj and rgf, the mixer at 164.74 to dj and jxf. Materials and mixes share clf and
// are told apart by lb and cjlb.
TEST_F(ResourceEntry, QuotaLibraryResourcesByClass) {
    const struct {
        const char* code;
        const char* lb;
        const char* mc;
        const char* pricefield;
        double price;
        int cjlb;
    } cases[] = {
        {"000101", "人工", "普工", "rgf", 92, 1},
        {"010101", "材料", "圆钢 HPB300 Φ10以内", "clf", 3900, 2},
        {"302002", "机械", "灰浆搅拌机 200L", "jxf", 164.74, 3},
        {"402001", "配合比", "水泥砂浆 M5.0", "clf", 206.99, 4},
    };
    fillonly();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The four cases reuse one row and do not ask for replacement. Without this delete the
        // records of earlier cases would still be there to be counted below.
        d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {kRow});
        // The entry works from the cursor, so it is put back on the row for each case, wherever
        // the last entry left it.
        cursor(kRow);
        const sheet::CodeEntryResult r = enter(4, QString::fromUtf8(c.code));
        ASSERT_EQ(r.outcome, CodeEntryOutcome::Filled);
        EXPECT_EQ(r.kindtext, QString::fromUtf8(c.lb));
        EXPECT_EQ(field(kRow, "lb").toString(), QString::fromUtf8(c.lb));
        EXPECT_EQ(field(kRow, "deh").toString(), QString::fromUtf8(c.code));
        EXPECT_EQ(field(kRow, "mc").toString(), QString::fromUtf8(c.mc));
        EXPECT_DOUBLE_EQ(field(kRow, "dj").toDouble(), c.price);
        EXPECT_DOUBLE_EQ(field(kRow, c.pricefield).toDouble(), c.price);
        // One resource record of amount 1, and the code in the price list.
        ASSERT_EQ(resources(kRow), 1);
        EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ?"), {kRow}).toDouble(), 1);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjlb FROM hlb WHERE id = ?"), {kRow}).toInt(), c.cjlb);
        EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ?"), {QString::fromUtf8(c.code)}).isValid());
    }
    // The mix came with its parts.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM cjphb WHERE phid = '402001'")).toInt(), 3);
    // No case enters 020101 itself. The check is that entering the mix brings a component into the
    // price list, besides the links in cjphb.
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = '020101'")).isValid());
}

// fillonly() is left out here on purpose of the test: the row has to go through pricing, so that
// zjid and the bill's total can be checked after the second code.
TEST_F(ResourceEntry, ReplacementOverwritesTheResourceRecordAndPrices) {
    ASSERT_EQ(enter(4, QStringLiteral("000101")).outcome, CodeEntryOutcome::Filled);
    ASSERT_EQ(enter(4, QStringLiteral("000102"), true).outcome, CodeEntryOutcome::Filled);
    // The replacement must reuse or remove the first record. Two records would leave 000101
    // charged to the item beside 000102.
    ASSERT_EQ(resources(kRow), 1);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = ?"), {kRow}).toString(), QStringLiteral("000102"));
    EXPECT_EQ(field(kRow, "zjid").toInt(), 1);  // priced
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT dedj FROM hlb WHERE id = ?"), {kRow}).toDouble(), 138);
    // The bill holds the labour row's total.
    EXPECT_MONEY_EQ(field(kBill, "hj").toDouble(), billtotal(field(kRow, "hj").toDouble()));
}

TEST_F(ResourceEntry, MainMaterialFromTheMainMaterialLibrary) {
    fillonly();
    s->libraries.mainmatlibdb = std::make_unique<db::Database>();
    // The built library is opened in place and not as a copy, hence read-only.
    s->libraries.mainmatlibdb->open(dataBuild() + QStringLiteral("/主材文件/演示主材库.zck"), db::OpenMode::ReadOnly);
    s->libraries.mainmatlibkind = 0;
    const sheet::CodeEntryResult r = enter(5, QStringLiteral("510001"));
    ASSERT_EQ(r.outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(r.kindtext, QStringLiteral("主材"));
    EXPECT_EQ(field(kRow, "mc").toString(), QStringLiteral("成品木门 实木复合"));
    // A main material's price stays out of dj: the 680 stands in zc and zcf only, while dj is 0.
    EXPECT_DOUBLE_EQ(field(kRow, "dj").toDouble(), 0);
    EXPECT_DOUBLE_EQ(field(kRow, "zc").toDouble(), 680);
    EXPECT_DOUBLE_EQ(field(kRow, "zcf").toDouble(), 680);
    EXPECT_DOUBLE_EQ(field(kRow, "zl").toDouble(), 0.03);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjlb FROM hlb WHERE id = ?"), {kRow}).toInt(), 5);
}

// With a price-list workbook selected in the main-material tree, the row the
// list shows replaces the library's values; with a library node selected,
// or another library shown in the pane, the library's own values hold.
TEST_F(ResourceEntry, MainMaterialFromTheSelectedWorkbookRow) {
    fillonly();
    s->libraries.mainmatlibdb = std::make_unique<db::Database>();
    s->libraries.mainmatlibdb->open(dataBuild() + QStringLiteral("/主材文件/演示主材库.zck"), db::OpenMode::ReadOnly);
    s->libraries.mainmatlibkind = 0;
    grid::GridData& list = *s->window.mstj(2);
    list.setRowCount(3);
    list.setColCount(10);
    // Name, unit, price, loss (per cent), weight, subtype in columns 2, 3, 6 … 9.
    list.setRowTexts(2, 1, {QStringLiteral("W1"), QStringLiteral(" 防火门 乙级 "), QStringLiteral("樘"), QString(),
                            QString(), QStringLiteral("1250.5"), QStringLiteral("2"), QString(), QStringLiteral("门")});
    // The fill takes its values from the list's current row, so the row just written has to be
    // made current.
    list.setCurrentCell(2, 2);
    s->browserkind = 4;

    struct Case {
        const char* what;
        bool selected;
        int browser;
        const char* mc;
        double zc;
        double sh;  // 0: none written
    } cases[] = {
        {"workbook selected", true, 4, "防火门 乙级", 1250.5, 1.02},
        {"library node selected", false, 4, "成品木门 实木复合", 680, 0},
        {"price library shown", true, 3, "成品木门 实木复合", 680, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {kRow});
        // The workbook case comes first and writes sh. Cleared here, the column cannot carry 1.02
        // into the library cases, which expect NULL.
        d().execute(QStringLiteral("UPDATE tjb SET sh = NULL, zl = NULL, SUBTYPE = NULL WHERE id = ?"), {kRow});
        s->libraries.workbookselected = c.selected;
        s->browserkind = c.browser;
        cursor(kRow);
        ASSERT_EQ(enter(5, QStringLiteral("510001")).outcome, CodeEntryOutcome::Filled);
        EXPECT_EQ(field(kRow, "lb").toString(), QStringLiteral("主材"));
        EXPECT_EQ(field(kRow, "mc").toString(), QString::fromUtf8(c.mc));
        EXPECT_DOUBLE_EQ(field(kRow, "zc").toDouble(), c.zc);
        if (c.sh) {
            EXPECT_DOUBLE_EQ(field(kRow, "sh").toDouble(), c.sh);
        } else {
            EXPECT_TRUE(field(kRow, "sh").isNull());
        }
    }
    // The workbook's row goes in under a code of its own, its record with it.
    s->libraries.workbookselected = true;
    // The last case left the browser at 3, where the library's own values hold. Both settings are
    // needed for the workbook row to be used.
    s->browserkind = 4;
    d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {kRow});
    ASSERT_EQ(enter(5, QStringLiteral("510001")).outcome, CodeEntryOutcome::Filled);
    const QString code = field(kRow, "deh").toString();
    // Only the prefix is fixed. The full code is read from the row and used below to show that the
    // hlb record carries the same one.
    EXPECT_TRUE(code.startsWith(QStringLiteral("zcb001"))) << code.toStdString();
    EXPECT_EQ(field(kRow, "dw").toString(), QStringLiteral("樘"));
    EXPECT_EQ(field(kRow, "SUBTYPE").toString(), QStringLiteral("门"));
    // Comparing the whole list also proves there is exactly one record. Its scdj is the list price
    // of 1250.5, without the 1.02 loss factor.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT cjid, mc, dw, scdj, cjlb FROM hlb WHERE id = ?"), {kRow}),
              QStringList{code + QStringLiteral("|防火门 乙级|樘|1250.5|5")});
}

TEST_F(ResourceEntry, EquipmentTakesFeeFileThirtyAndProjectPricesWhenUnpriced) {
    fillonly();
    s->libraries.equipmentlib = catalogue(
        QStringLiteral("eq.bwsbk"),
        QStringLiteral("CREATE TABLE TBLEQUIPMENTLIST (Code Text(20), Name Text(100), Unit Text(20), OrgPrice Double, "
                       "BgtPrice Double, Weight Double, Type Text(20));"
                       "INSERT INTO TBLEQUIPMENTLIST VALUES (' E1 ', ' 变压器 ', '台', 5000, 5200, 1.5, '普通设备');"
                       "INSERT INTO TBLEQUIPMENTLIST VALUES ('E2', '开关柜', '台', 0, 0, NULL, '普通设备');"));
    s->browserkind = 6;
    ASSERT_EQ(enter(5, QStringLiteral(" E1 ")).outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(field(kRow, "deh").toString(), QStringLiteral("E1"));  // trimmed
    EXPECT_EQ(field(kRow, "mc").toString(), QStringLiteral("变压器"));
    EXPECT_EQ(field(kRow, "lb").toString(), QStringLiteral("设备"));
    EXPECT_EQ(field(kRow, "fy").toString(), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(field(kRow, "dj").toDouble(), 0);
    // Of the catalogue's two prices the budget one is taken, 5200 and not 5000.
    EXPECT_DOUBLE_EQ(field(kRow, "sbf").toDouble(), 5200);
    EXPECT_DOUBLE_EQ(field(kRow, "zc").toDouble(), 5200);
    // Unpriced in the catalogue: the project's own resource prices.
    d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, dedj, scdj, shl, cjlb) VALUES (901, 'E2', 800, 850, 1, 6)"));
    // E2 has 0 for both catalogue prices, so record 901, which belongs to another row, supplies
    // them: scdj 850 becomes the row's sbf and dedj 800 goes into its new record. The row already
    // holds E1, hence the replacement flag.
    ASSERT_EQ(enter(5, QStringLiteral("E2"), true).outcome, CodeEntryOutcome::Filled);
    EXPECT_DOUBLE_EQ(field(kRow, "sbf").toDouble(), 850);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT dedj FROM hlb WHERE id = ?"), {kRow}).toDouble(), 800);
}

TEST_F(ResourceEntry, CatalogueMaterialLossAndCrossSectionAlternatives) {
    fillonly();
    s->libraries.mainmatcatalog = catalogue(
        QStringLiteral("mat.pwk"),
        QStringLiteral("CREATE TABLE TBLMATERIALLIST (Code Text(20), Name Text(100), SPEC1 Text(50), SUBTYPE Text(20), "
                       "Unit Text(20), OrgPrice Double, BgtPrice Double, Weight Double, Type Text(20), ULLAGE Double, "
                       "SECTIONAREA Text(20));"
                       "CREATE TABLE autode (deh Text(20), mc Text(50), newdeh Text(20));"
                       "INSERT INTO TBLMATERIALLIST VALUES ('G1', '钢芯铝绞线', 'LGJ-240', '导线', 't', 20000, 21000, 1, "
                       "'材料', 2, 'S240');"
                       "INSERT INTO TBLMATERIALLIST VALUES ('G2', '角钢', 'L50', '塔材', 't', 5000, 5100, 1, '材料', 2, '');"));
    // Seven alternatives are stored for the one cross-section, one more than the dialog is
    // expected to be offered.
    for (int i = 1; i <= 7; ++i)
        s->libraries.mainmatcatalog->execute(QStringLiteral("INSERT INTO autode VALUES ('S240', ?, ?)"),
                                             {QStringLiteral("条件%1").arg(i), QStringLiteral("D-%1").arg(i)});
    s->libraries.mainmatlibkind = 3;
    s->libraries.genrowsexist = true;
    size_t offered = 0;
    QString answer;
    // The hook replaces the dialog. It captures by reference, so each entry returns what answer
    // holds at that moment and leaves the number of options in offered.
    s->rowengine.dialogs.condition = [&](project::ProjectSession&, const std::vector<sheet::ConditionOption>& o) {
        offered = o.size();
        return answer;
    };
    d().execute(QStringLiteral("INSERT INTO tbl工程运距设置 (材料类型, 运输类型, 损耗率) VALUES ('塔材', '0', 3)"));

    // No choice made: the cross-section itself is the code to generate.
    ASSERT_EQ(enter(5, QStringLiteral("G1")).outcome, CodeEntryOutcome::Filled);
    EXPECT_EQ(offered, 6u);
    EXPECT_EQ(field(kRow, "debh").toString(), QStringLiteral("S240"));
    EXPECT_EQ(field(kRow, "yslb").toInt(), 5);
    EXPECT_EQ(field(kRow, "deh").toString(), QStringLiteral("G1"));
    EXPECT_EQ(field(kRow, "mc").toString(), QStringLiteral("钢芯铝绞线 LGJ-240"));
    // The catalogue's ULLAGE of 2 per cent becomes 1.02, as no transport setting is added for 导线.
    EXPECT_DOUBLE_EQ(field(kRow, "sh").toDouble(), 1.02);
    EXPECT_EQ(field(kRow, "SUBTYPE").toString(), QStringLiteral("导线"));
    EXPECT_EQ(field(kRow, "lb").toString(), QStringLiteral("主材"));

    answer = QStringLiteral("D-3");
    ASSERT_EQ(enter(5, QStringLiteral("G1"), true).outcome, CodeEntryOutcome::Filled);
    // The choice changes only the code to generate. D-3 is the newdeh of the third alternative.
    EXPECT_EQ(field(kRow, "debh").toString(), QStringLiteral("D-3"));

    // The project's transport setting of the subtype gives the loss.
    offered = 0;
    ASSERT_EQ(enter(5, QStringLiteral("G2"), true).outcome, CodeEntryOutcome::Filled);
    // The setting of 3 per cent for 塔材 goes before the catalogue's own 2: 1 + 3/100 = 1.03.
    EXPECT_DOUBLE_EQ(field(kRow, "sh").toDouble(), 1.03);
    // The counter was reset just before, otherwise it would still show the 6 options of G1.
    EXPECT_EQ(offered, 0u);  // no cross-section, no question
}

TEST_F(ResourceEntry, UnknownResourceCodesChangeNothing) {
    // A known name is set first, so that a fill which overwrote or blanked it would show.
    d().execute(QStringLiteral("UPDATE tjb SET mc = '原名' WHERE id = ?"), {kRow});
    // Nothing is restored between the two kinds, because a refused code must leave both the row
    // and hlb as they were.
    for (int kind : {4, 5}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(enter(kind, QStringLiteral("NOPE")).outcome, CodeEntryOutcome::NotFound);
        EXPECT_EQ(field(kRow, "mc").toString(), QStringLiteral("原名"));
        EXPECT_EQ(resources(kRow), 0);
    }
}

}  // namespace
}  // namespace gj::test
