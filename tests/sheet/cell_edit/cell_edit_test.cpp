// One edited cell of an item sheet stored through the layout binding: which
// columns write which field, how values are kept, the quantity line and
// resources that follow a quantity, the resource-row branches, the
// supplementary library and the rollback of a failing edit.
#include "sheet/cell_edit.h"
#include "support/failing_writes.h"

#include "app/app_state.h"
#include "edit_fixture.h"
#include "platform/db/recordset.h"
#include "sheet/row_quantity.h"

namespace gj::test {
namespace {

class CellEdit : public EditFixture {
protected:
    bool apply(qint64 id, int col, const QString& value) {
        at(id, col);
        return sheet::applycelledit(*s, g(1), 1, id, col, value);
    }
};

TEST_F(CellEdit, ColumnsAreBoundOnlyToPlainTjbFieldsOfTheLayout) {
    d().execute(QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc) VALUES (1, 40, '数', '12', 0)"));
    s->optionflags[21] = 0;  // 单价按综合单价显示 off: dj is made of its parts
    load();
    struct Case {
        int col;
        const char* field;
        bool known;
    } cases[] = {
        {0, "", false},  // the sequence column is never written
        {2, "deh", true}, {4, "mc", true}, {7, "jsgs", true},
        {8, "gcl", true}, {9, "", true},  // dj is shown as the sum of its parts: computed
        {17, "", true},                   // rgf*gcl
        {40, "", false},                  // a number as layout text
        {77, "", false},                  // no layout row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        bool known = false;
        EXPECT_EQ(sheet::boundfield(*s, 1, c.col, &known), QString::fromUtf8(c.field));
        EXPECT_EQ(known, c.known);
    }
    // With the option on (as the demo template ships) the column is the
    // stored 综合单价 itself.
    s->optionflags[21] = -1;
    load();
    EXPECT_EQ(sheet::boundfield(*s, 1, 9), QStringLiteral("dj"));
    // A layout text that is no plain field (it travels with project files)
    // names nothing, whatever it holds.
    const int note = colof(QStringLiteral("note"));
    EXPECT_EQ(sheet::boundfield(*s, 1, note), QStringLiteral("note"));
    bind(25, QStringLiteral("note=1 where 1=1 --"));
    EXPECT_EQ(sheet::boundfield(*s, 1, note), QString());
    bind(25, QStringLiteral("nosuchfield"));
    EXPECT_EQ(sheet::boundfield(*s, 1, note), QString());
}

TEST_F(CellEdit, ValuesAreStoredAsTheirFieldKeepsThem) {
    s->optionflags[21] = 0;
    load();
    bind(25, QStringLiteral("check1"));
    const int tick = colof(QStringLiteral("check1"));
    const int id1 = colof(QStringLiteral("id1"));
    struct Case {
        int col;
        const char* value;
        const char* field;
        QVariant stored;
    } cases[] = {
        {4, "O'Brien 的 \"土方\"", "mc", QStringLiteral("O'Brien 的 \"土方\"")},  // quotes are data
        {6, "10", "fy", QStringLiteral("10")},
        {tick, "-1", "check1", -1},  // a ticked box
        {tick, "1", "check1", 0},    // only -1 ticks
        {id1, "", "id1", 0},         // an empty Long is 0
        {id1, "7", "id1", 7},
        {8, "abc", "gcl", 5.0},  // a word in a number column stores nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(apply(kQuota, c.col, QString::fromUtf8(c.value)));
        EXPECT_EQ(field(kQuota, QString::fromUtf8(c.field)).toString(), c.stored.toString());
    }
    // The unit-price column is computed: nothing lands in dj.
    EXPECT_TRUE(apply(kQuota, 9, QStringLiteral("77")));
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("dj")), 10);
    // No row, or a row without kind: nothing is written.
    EXPECT_FALSE(sheet::applycelledit(*s, g(1), 1, 999, 4, QStringLiteral("x")));
    d().execute(QStringLiteral("UPDATE tjb SET lb = NULL WHERE id = ?"), {kQuota100});
    EXPECT_FALSE(sheet::applycelledit(*s, g(1), 1, kQuota100, 4, QStringLiteral("x")));
    EXPECT_EQ(text(kQuota100, QStringLiteral("mc")), QStringLiteral("运土"));
}

TEST_F(CellEdit, AQuantityKeepsTheRowsLineAndResourcesInStep) {
    resource(kQuota, QStringLiteral("R1"), QStringLiteral("人工"), 1, 30, 0.5);
    EXPECT_TRUE(apply(kQuota, 7, QStringLiteral("(2+3)*4")));
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 20);
    EXPECT_DOUBLE_EQ(hlbnumber(kQuota, QStringLiteral("R1"), QStringLiteral("gcl")), 20);
    db::Recordset line = d().query(QStringLiteral("SELECT \"row\", gs, gcl FROM gcl WHERE id = ?"), {kQuota});
    ASSERT_FALSE(line.eof());
    EXPECT_EQ(line.field(0).toInt(), 1);
    EXPECT_EQ(line.text(QStringLiteral("gs")), QStringLiteral("(2+3)*4"));
    EXPECT_DOUBLE_EQ(line.number(QStringLiteral("gcl")), 20);

    EXPECT_TRUE(apply(kQuota, 8, QStringLiteral("6.5")));
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 6.5);
    EXPECT_DOUBLE_EQ(hlbnumber(kQuota, QStringLiteral("R1"), QStringLiteral("gcl")), 6.5);

    // Edited from the quantity-line grid itself, the line is left alone.
    s->curgrid = 9;
    EXPECT_TRUE(apply(kQuota, 7, QStringLiteral("3*3")));
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 9);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT gs FROM gcl WHERE id = ?"), {kQuota}).toString(),
              QStringLiteral("(2+3)*4"));
}

TEST_F(CellEdit, TheQuantityLineHoldsTheFormulaWithoutItsUnitWrapper) {
    struct Case {
        const char* dw;
        const char* text;
        const char* gs;
        double value;
    } cases[] = {
        {"100m3", "(2*(3+4))/100", "2*(3+4)", 14},  // the wrapper of this unit, brackets inside kept
        {"100m3", "(1+2)*(3+4)/100", "(1+2)*(3+4)/100", 0.21},  // no wrapper: brackets of its own
        {"100m3", "(6)/10", "(6)/10", 0.6},                     // a wrapper of another factor stays
        {"m3", "(6)/100", "(6)/100", 0.06},
        {"m3", "2*x", "2*x", 0},  // cannot be evaluated: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        d().execute(QStringLiteral("DELETE FROM gcl"));
        d().execute(QStringLiteral("UPDATE tjb SET dw = ? WHERE id = ?"), {QString::fromUtf8(c.dw), kQuota});
        const std::optional<double> v = sheet::storequantityline(*s, kQuota, QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, c.value);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT gs FROM gcl WHERE id = ?"), {kQuota}).toString(),
                  QString::fromUtf8(c.gs));
    }
    // The single line is rewritten; two lines are the user's own and stay.
    EXPECT_TRUE(sheet::storequantityline(*s, kQuota, QStringLiteral("4")).has_value());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM gcl WHERE id = ?"), {kQuota}).toInt(), 1);
    d().execute(QStringLiteral("INSERT INTO gcl (id, \"row\", gs, gcl) VALUES (?, 2, '5', 5)"), {kQuota});
    EXPECT_FALSE(sheet::storequantityline(*s, kQuota, QStringLiteral("9")).has_value());
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT sum(gcl) FROM gcl WHERE id = ?"), {kQuota}).toDouble(), 9);
}

TEST_F(CellEdit, ARateOnTheTopRowMarksTheFeeFileChanged) {
    d().execute(QStringLiteral("UPDATE tjb SET zj = '1' WHERE id = ?"), {kTop});
    s->curfeefile = 1;
    s->feetablesdirty = false;
    const int rate = colof(QStringLiteral("jcxs"));
    EXPECT_TRUE(apply(kTop, rate, QStringLiteral("1.2")));
    EXPECT_DOUBLE_EQ(number(kTop, QStringLiteral("jcxs")), 1.2);
    EXPECT_TRUE(s->feetablesdirty);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 1 AND glid = 3")).toString(),
              QStringLiteral("修改"));
    // The same rate on a division marks nothing.
    d().execute(QStringLiteral("UPDATE fylist SET note = ' '"));
    s->feetablesdirty = false;
    EXPECT_TRUE(apply(kDivision, rate, QStringLiteral("1.3")));
    EXPECT_FALSE(s->feetablesdirty);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 1")).toString(),
              QStringLiteral(" "));
}

// Resource rows (人工 … 设备) below a quota: one hlb record each, with the
// row's code.
class ResourceRows : public CellEdit {
protected:
    static constexpr qint64 kMaterial = 20, kOther = 21, kMain = 22;
    void SetUp() override {
        CellEdit::SetUp();
        if (HasFatalFailure()) return;
        row(kMaterial, 1, 3, kBill, 6, QStringLiteral("材料"), QStringLiteral("水泥"), 2);
        row(kOther, 1, 3, kBill, 7, QStringLiteral("材料"), QStringLiteral("黄砂"), 1);
        row(kMain, 1, 3, kBill, 8, QStringLiteral("主材"), QStringLiteral("钢管"), 3);
        d().execute(QStringLiteral("UPDATE tjb SET deh = 'M1', zc = 5 WHERE id = ?"), {kMaterial});
        d().execute(QStringLiteral("UPDATE tjb SET deh = 'M2', zc = 8 WHERE id = ?"), {kOther});
        d().execute(QStringLiteral("UPDATE tjb SET deh = 'Z1', zc = 40, dw = 'm' WHERE id = ?"), {kMain});
        resource(kMaterial, QStringLiteral("M1"), QStringLiteral("水泥"), 2, 5, 1, QStringLiteral("t"));
        resource(kOther, QStringLiteral("M2"), QStringLiteral("黄砂"), 2, 8, 1, QStringLiteral("m3"));
        d().execute(QStringLiteral("UPDATE hlb SET xhgg = '中砂', note = '甲供材' WHERE id = ?"), {kOther});
        resource(kMain, QStringLiteral("Z1"), QStringLiteral("钢管"), 5, 40, 1, QStringLiteral("m"));
        d().execute(QStringLiteral(
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES ('Z1', '钢管', 'm', 40, 40, 5)"));
        load();
    }
};

TEST_F(ResourceRows, ACodeTakesThePriceOfAnotherRowOfThatCode) {
    const int r = at(kMaterial, 2);
    g(1).setText(r, 12, QStringLiteral("5"));  // the price the row shows
    QString value = QStringLiteral("M2");
    EXPECT_TRUE(sheet::applycelledit(*s, g(1), 1, kMaterial, 2, value));
    EXPECT_EQ(text(kMaterial, QStringLiteral("deh")), QStringLiteral("M2"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = ?"), {kMaterial}).toString(),
              QStringLiteral("M2"));
    EXPECT_DOUBLE_EQ(number(kMaterial, QStringLiteral("zc")), 8);
    EXPECT_DOUBLE_EQ(hlbnumber(kMaterial, QStringLiteral("M2"), QStringLiteral("scdj")), 8);

    // Every row of the code carries the price shown: nothing changes.
    d().execute(QStringLiteral("UPDATE tjb SET zc = 8 WHERE deh = 'M2'"));
    d().execute(QStringLiteral("UPDATE hlb SET scdj = 3 WHERE id = ?"), {kMaterial});
    g(1).setText(r, 12, QStringLiteral("8"));
    value = QStringLiteral("M2");
    EXPECT_TRUE(sheet::applycelledit(*s, g(1), 1, kMaterial, 2, value));
    EXPECT_DOUBLE_EQ(hlbnumber(kMaterial, QStringLiteral("M2"), QStringLiteral("scdj")), 3);
}

TEST_F(ResourceRows, ARenamedResourceTakesTheNamedOnesRecordOrAVariantCode) {
    // To a name another resource has: its code, price and other fields.
    QString value = QStringLiteral("黄砂");
    const int r = at(kMaterial, 4);
    EXPECT_TRUE(sheet::applycelledit(*s, g(1), 1, kMaterial, 4, value));
    EXPECT_EQ(text(kMaterial, QStringLiteral("deh")), QStringLiteral("M2"));
    EXPECT_EQ(g(1).text(r, 2), QStringLiteral("M2"));
    db::Recordset h =
        d().query(QStringLiteral("SELECT cjid, mc, xhgg, dw, scdj, note FROM hlb WHERE id = ?"), {kMaterial});
    ASSERT_FALSE(h.eof());
    EXPECT_EQ(h.text(QStringLiteral("cjid")), QStringLiteral("M2"));
    EXPECT_EQ(h.text(QStringLiteral("xhgg")), QStringLiteral("中砂"));
    EXPECT_EQ(h.text(QStringLiteral("dw")), QStringLiteral("m3"));
    EXPECT_EQ(h.text(QStringLiteral("note")), QStringLiteral("甲供材"));
    EXPECT_DOUBLE_EQ(h.number(QStringLiteral("scdj")), 8);

    // To a new name: the old price and a variant of the old code, which
    // another row uses under the old name.
    row(23, 1, 3, kBill, 9, QStringLiteral("主材"), QStringLiteral("钢管"), 1);
    resource(23, QStringLiteral("Z1"), QStringLiteral("钢管"), 5, 40, 1, QStringLiteral("m"));
    value = QStringLiteral("钢管 DN50");
    at(kMain, 4);
    EXPECT_TRUE(sheet::applycelledit(*s, g(1), 1, kMain, 4, value));
    const QString code = text(kMain, QStringLiteral("deh"));
    EXPECT_TRUE(code.startsWith(QStringLiteral("Z1-"))) << code.toStdString();
    EXPECT_DOUBLE_EQ(number(kMain, QStringLiteral("zc")), 40);
    db::Recordset m = d().query(QStringLiteral("SELECT cjid, mc, scdj FROM hlb WHERE id = ?"), {kMain});
    EXPECT_EQ(m.text(QStringLiteral("cjid")), code);
    EXPECT_EQ(m.text(QStringLiteral("mc")), QStringLiteral("钢管 DN50"));
    EXPECT_DOUBLE_EQ(m.number(QStringLiteral("scdj")), 40);
}

TEST_F(ResourceRows, AMainMaterialPriceMakesAVariantAndReachesTheSupplementLibrary) {
    auto& sup = app::appstate().supplementdb;
    sup = std::make_unique<db::Database>();
    sup->openMemory();
    sup->execute(
        QStringLiteral("CREATE TABLE cjb (cjid TEXT, sybh TEXT, mc TEXT, dw TEXT, dedj REAL, scdj REAL, "
                       "cjlb INTEGER)"));
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'Z1-3' WHERE id = ?"), {kMain});
    d().execute(QStringLiteral("UPDATE hlb SET cjid = 'Z1-3' WHERE id = ?"), {kMain});
    load();
    EXPECT_TRUE(apply(kMain, 9, QStringLiteral("45.5")));
    EXPECT_DOUBLE_EQ(number(kMain, QStringLiteral("zc")), 45.5);
    const QString code = text(kMain, QStringLiteral("deh"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = ?"), {kMain}).toString(), code);
    EXPECT_DOUBLE_EQ(hlbnumber(kMain, code, QStringLiteral("scdj")), 45.5);
    // The price list keeps its old code's entry, with the new price.
    db::Recordset e = sup->query(QStringLiteral("SELECT * FROM cjb"));
    ASSERT_FALSE(e.eof());
    EXPECT_EQ(e.text(QStringLiteral("cjid")), QStringLiteral("Z1"));  // before the "-"
    EXPECT_EQ(e.text(QStringLiteral("sybh")), QStringLiteral("0005"));
    EXPECT_EQ(e.text(QStringLiteral("mc")), QStringLiteral("钢管"));
    EXPECT_EQ(e.text(QStringLiteral("dw")), QStringLiteral("m"));
    EXPECT_DOUBLE_EQ(e.number(QStringLiteral("scdj")), 45.5);
    EXPECT_EQ(e.field(QStringLiteral("cjlb")).toInt(), 5);
    // A second price edits the same entry.
    EXPECT_TRUE(apply(kMain, 9, QStringLiteral("47")));
    EXPECT_EQ(sup->scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt(), 1);
    EXPECT_DOUBLE_EQ(sup->scalar(QStringLiteral("SELECT scdj FROM cjb")).toDouble(), 47);
    app::closesupplementdb(app::appstate());
}

TEST_F(ResourceRows, UnitSupplyKindAndTransportTypeFollowIntoTheirRecords) {
    EXPECT_TRUE(apply(kMaterial, 5, QStringLiteral("kg")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT dw FROM hlb WHERE id = ?"), {kMaterial}).toString(),
              QStringLiteral("kg"));

    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, cjlb) VALUES ('M1', '水泥', 2)"));
    d().execute(QStringLiteral("INSERT INTO rcj (cjid, mc, cjlb) VALUES ('M1', '水泥', 2)"));
    bind(25, QStringLiteral("gcf"));
    const int col = colof(QStringLiteral("gcf"));
    EXPECT_TRUE(apply(kMaterial, col, QStringLiteral("甲供材")));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT note FROM hlb WHERE id = ?"), {kMaterial}).toString(),
              QStringLiteral("甲供材"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT zcf FROM cjb WHERE cjid = 'M1'")).toString(),
              QStringLiteral("甲供材"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT zcf FROM rcj WHERE cjid = 'M1'")).toString(),
              QStringLiteral("甲供材"));

    d().execute(QStringLiteral("INSERT INTO tbl工程运距设置 (lb, 材料类型, 损耗率) VALUES (1, '钢材', 1.5)"));
    d().execute(
        QStringLiteral("INSERT INTO tbl工程运距设置 (lb, 材料类型, 损耗率) VALUES (1, '木材', NULL)"));
    d().execute(QStringLiteral("UPDATE tjb SET sh = 1.1 WHERE id = ?"), {kMaterial});
    bind(25, QStringLiteral("SUBTYPE"));
    EXPECT_TRUE(apply(kMaterial, col, QStringLiteral("木材")));  // no rate: the loss stays
    EXPECT_DOUBLE_EQ(number(kMaterial, QStringLiteral("sh")), 1.1);
    EXPECT_TRUE(apply(kMaterial, col, QStringLiteral("钢材")));
    EXPECT_DOUBLE_EQ(number(kMaterial, QStringLiteral("sh")), 1.015);
}

TEST_F(ResourceRows, AQuotaPriceOfAMainMaterialReachesItsRecordsUnderTheOldCode) {
    d().execute(QStringLiteral("INSERT INTO rcj (cjid, mc, cjlb, dedj) VALUES ('Z1', '钢管', 5, 40)"));
    bind(25, QStringLiteral("zcdj"));
    const int col = colof(QStringLiteral("zcdj"));
    EXPECT_TRUE(apply(kMain, col, QStringLiteral("36")));
    EXPECT_DOUBLE_EQ(number(kMain, QStringLiteral("zcdj")), 36);
    EXPECT_DOUBLE_EQ(hlbnumber(kMain, QStringLiteral("Z1"), QStringLiteral("dedj")), 36);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT dedj FROM cjb WHERE cjid = 'Z1'")).toDouble(), 36);
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT dedj FROM rcj WHERE cjid = 'Z1'")).toDouble(), 36);
    // Only for main materials: on a material row the field alone changes.
    EXPECT_TRUE(apply(kMaterial, col, QStringLiteral("9")));
    EXPECT_DOUBLE_EQ(hlbnumber(kMaterial, QStringLiteral("M1"), QStringLiteral("dedj")), 5);
}

TEST_F(CellEdit, AFailingEditIsRolledBackWhole) {
    resource(kQuota, QStringLiteral("R1"), QStringLiteral("人工"), 1, 30, 0.5);
    gj::test::runtriggers(d());
    d().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF gcl ON hlb BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
    at(kQuota, 8);
    EXPECT_THROW(sheet::applycelledit(*s, g(1), 1, kQuota, 8, QStringLiteral("9")), db::DbError);
    // tjb.gcl was written before hlb refused; the whole edit is gone.
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 5);
    EXPECT_EQ(d().transactionDepth(), 0);
}

}  // namespace
}  // namespace gj::test
