// Design-fee and survey-fee sheets from the fee calculator's settings, and
// machine shift prices split into their parts.
#include <gtest/gtest.h>

#include "reports/sheets/report_sheets.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;
using gj::test::columncells;
using gj::test::fillbuffer;
using gj::test::rowtext;

namespace {

// The settings are rows of xtxx, name in mc and value in nr, each value a packed string that the
// sheets split. Tests insert the settings they need and leave the others absent, which is itself a
// case.
class FeeSettingsSheets : public test::ProjectSheets {
protected:
    // A setting is inserted, not updated, so a row left from the template would stand beside the
    // test's own; hence the deletes.
    void SetUp() override {
        ProjectSheets::SetUp();
        for (const char* key : {"复杂程度", "设计数据", "附加系数", "机组容量"})
            d().execute("DELETE FROM xtxx WHERE mc = ?", {QString::fromUtf8(key)});
        s->curgrid = 0;
    }
    void setting(const QString& key, const QString& value) {
        d().execute("INSERT INTO xtxx (mc, nr) VALUES (?, ?)", {key, value});
    }
    // Each cell names its own place, q2.3 being row 2, column 3. An expected q value thus proves
    // that the sheet left that cell alone.
    static QList<QStringList> records(int n, int cols) {
        QList<QStringList> out;
        for (int r = 1; r <= n; ++r) {
            QStringList row;
            for (int c = 1; c <= cols; ++c) row << QString("q%1.%2").arg(r).arg(c);
            out << row;
        }
        return out;
    }
    // A cell read as the number it shows.
    double value(int row, int col) { return buffer.text(row, col).toDouble(); }
};

// Fields parted by "|", some of them formulas. The design sheet shows the first two; the survey
// sheet goes on to the ninth, 1203.5. The fifth, 1/, cannot be evaluated on purpose.
const QString kDesignData = "100*2|50+5|120|80|1/|300|1000*1.1|200+3|1203.5|x|y|z|";

TEST_F(FeeSettingsSheets, DesignFeeFactorsThenTheBasePriceBlock) {
    setting("复杂程度", "送电@复杂@1.2@3|变电@一般@1.0@2|");
    setting("设计数据", kDesignData);
    fillbuffer(buffer, {"类别", "系数", "等级", "分值"}, records(2, 4));
    sheetdesignfee(*s, buffer);
    // Two entries and the empty one after the last "|": 2 + 1 + 1 + 3 rows.
    ASSERT_EQ(buffer.rowCount(), 7);
    EXPECT_EQ(rowtext(buffer, 1), "送电|1.2|复杂|3");
    EXPECT_EQ(rowtext(buffer, 2), "变电|1.0|一般|2");
    EXPECT_EQ(rowtext(buffer, 3), "|||");
    EXPECT_EQ(rowtext(buffer, 4), "收费基价计算:|||");
    EXPECT_EQ(buffer.text(5, 1), "  初步设计阶段收费基价(元)");
    EXPECT_EQ(buffer.text(5, 2), "100*2");
    EXPECT_DOUBLE_EQ(value(5, 3), 200);
    EXPECT_EQ(buffer.text(6, 1), "  施工图阶段收费基价(元)");
    EXPECT_DOUBLE_EQ(value(6, 3), 55);
}

// With no factors the block adds no rows: five records stay five, and its three lines take rows 3
// to 5. The heading writes column 1 only, which is why q3.2 survives beside it.
TEST_F(FeeSettingsSheets, DesignFeeWithoutFactorsOverwritesTheLastRowsAndWithoutDataStops) {
    setting("设计数据", kDesignData);
    fillbuffer(buffer, {"类别", "系数", "等级", "分值"}, records(5, 4));
    sheetdesignfee(*s, buffer);
    ASSERT_EQ(buffer.rowCount(), 6);
    EXPECT_EQ(rowtext(buffer, 2), "q2.1|q2.2|q2.3|q2.4");
    EXPECT_EQ(buffer.text(3, 1), "收费基价计算:");
    EXPECT_EQ(buffer.text(3, 2), "q3.2");
    EXPECT_EQ(buffer.text(5, 2), "50+5");

    // No settings and no records: nothing is written anywhere.
    d().execute("DELETE FROM xtxx WHERE mc = '设计数据'");
    grid::GridData empty;
    fillbuffer(empty, {"类别", "系数"});
    sheetdesignfee(*s, empty);
    EXPECT_EQ(empty.rowCount(), 1);
    EXPECT_EQ(empty.text(0, 1), "类别");
}

// An entry's first two parts are not shown; the third is the name, the fourth the coefficient and
// the last three the stage columns. Row 1 was a record and keeps its q1.2, while row 2 is new and
// has a blank there.
TEST_F(FeeSettingsSheets, SurveyFeeCoefficientsAndTheThirteenRowBlock) {
    setting("附加系数", "3；1；高海拔地区；1.1；1；2；2|5；1；跨越铁路；1.2；2；1；2|");
    setting("机组容量", "2×300MW");
    setting("设计数据", kDesignData);
    fillbuffer(buffer, {"工作内容", "说明", "系数", "初设", "施工图", "单独"}, records(1, 6));
    sheetsurveyfee(*s, buffer);
    // The header, two entries, the empty one after the last "|" and the block: 1 + 2 + 1 + 13 =
    // 17.
    ASSERT_EQ(buffer.rowCount(), 17);
    EXPECT_EQ(rowtext(buffer, 1), "高海拔地区|q1.2|1.1|1|2|2");
    EXPECT_EQ(rowtext(buffer, 2), "跨越铁路||1.2|2|1|2");
    // The block is addressed from the bottom, its first row being R - 13. The list of cells starts
    // at row 1, so that row has index R - 14, here 3.
    const int R = buffer.rowCount();
    const QStringList labels = columncells(buffer, "工作内容").mid(R - 14);
    EXPECT_EQ(labels, (QStringList{"一.收费基价计算(复杂程度):", "  初步设计阶段收费基价(元)", "  施工图阶段收费基价(元)",
                                   "二.实物工程量:", "  初步设计阶段", "  施工图阶段", "三.收费基价计算(附加系数):",
                                   "  初步设计阶段收费基价(元)", "  施工图阶段收费基价(元)", "四.收费基价计算(合计):",
                                   "  工程勘察收费基准价(元):", "  工程勘察作业准备费(元):2×300MW",
                                   "五.工程勘察收费合计(元):"}));
    EXPECT_EQ(buffer.text(R - 12, 2), "");  // no formula text beside the first base price
    EXPECT_DOUBLE_EQ(value(R - 12, 3), 200);
    EXPECT_EQ(buffer.text(R - 9, 3), "120");  // a physical quantity as written
    EXPECT_EQ(buffer.text(R - 6, 2), "1/");
    EXPECT_DOUBLE_EQ(value(R - 6, 3), 0);  // a formula that fails gives 0
    EXPECT_EQ(buffer.text(R - 3, 2), "1000*1.1");
    EXPECT_DOUBLE_EQ(value(R - 3, 3), 1100);
    EXPECT_DOUBLE_EQ(value(R - 1, 3), 1203.5);
}

// A machine's parts are cjphb rows, phid the machine, cjid the part and sl its quantity; price and
// class stand in cjb under the same cjid.
class MachineShift : public test::ProjectSheets {
protected:
    // The price row is replaced, so a code has one price even if it was there before. The quantity
    // row is only added: calling this twice for one machine and code would give two.
    void component(const QString& machine, const QString& code, const QString& name, int cls, double price,
                   double qty) {
        d().execute("DELETE FROM cjb WHERE cjid = ?", {code});
        d().execute("INSERT INTO cjb (cjid, mc, dw, scdj, cjlb) VALUES (?, ?, '元', ?, ?)", {code, name, price, cls});
        d().execute("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)", {machine, code, qty});
    }
};

TEST_F(MachineShift, ComponentsSortIntoTheirColumnsAndTheRestIsOther) {
    // Labour first even when its name has 修; 折旧 before 修.
    component("TX-J1", "TX-R1", "修理工", 1, 100, 1.5);
    component("TX-J1", "TX-C1", "折旧修理费", 3, 10, 2.333);
    component("TX-J1", "TX-C2", "经常修理费", 3, 5, 1);
    component("TX-J1", "TX-C3", "安拆费", 3, 7, 1);
    component("TX-J1", "TX-C4", "柴油", 2, 6.5, 10.005);  // 65.0325 rounds to 65.03
    component("TX-J2", "TX-C5", "汽油", 2, 10, 3);
    fillbuffer(buffer, {"编码", "名称", "台班单价", "折旧费", "大修理费", "经常修理费", "安拆费及场外运费", "人工费",
                        "燃料费", "其他费"},
               {{"TX-J1", "载重汽车", "300"}, {"TX-J2", "小车", "30"}, {"TX-J3", "无组成", "88", "1", "", "", "", "", "", "9"}});
    sheetmachineshift(*s, buffer);
    // 10 × 2.333 gives 23.33 and 100 × 1.5 gives 150. The last column is what the shift price
    // leaves: 300 - 23.33 - 5 - 7 - 150 - 65.03 = 49.64.
    EXPECT_EQ(rowtext(buffer, 1), "TX-J1|载重汽车|300|23.33||5|7|150|65.03|49.64");
    // Fuel takes the whole price, 10 × 3 = 30, so nothing is left for the last column.
    EXPECT_EQ(rowtext(buffer, 2), "TX-J2|小车|30|0||0|0|0|30|0");
    // A machine without parts keeps what the query gave it, the 1 and the 9 included; its blanks
    // are not turned into 0.
    EXPECT_EQ(rowtext(buffer, 3), "TX-J3|无组成|88|1||||||9");
}

}  // namespace
