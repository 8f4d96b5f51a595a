// The small sheets: class names, group numbering, hidden empty amounts and
// the fee table from the fee-program grid.
#include <gtest/gtest.h>

#include "calc/fee_files.h"
#include "reports/sheets/report_sheets.h"
#include "sheets_fixture.h"

using namespace gj;
using namespace gj::reports;
using gj::test::columncells;
using gj::test::fillbuffer;

// Feeds hand-written rows to the routines behind the small sheets and compares the resulting cells
// as text. Each test fills a buffer whose row 0 is the header, calls one routine that rewrites it
// in place or marks report columns, and reads the outcome back by header name. The class name,
// numbering and hiding tests need no project. The fee table tests run on the fixture's session and
// take their input from its grid mstj(6), which must hold its rows before the sheet is built.
TEST(ClassNames, CodesBecomeNamesAndAnythingElseStays) {
    grid::GridData b;
    fillbuffer(b, {"编码", "类别名称"},
               {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}, {"g", "7"}, {"h", "8"},
                {"i", "材料"}, {"j", ""}, {"k", " 3 "}});
    // Columns count from 1, so 2 is 类别名称. Codes 1 to 6 have names, 2 and 4 sharing 材料; 7 and 8
    // stay as they are, and " 3 " is still recognised despite its blanks.
    sheetclassnames(b, 2);
    EXPECT_EQ(columncells(b, "类别名称"), (QStringList{"人工", "材料", "机械", "材料", "主材", "设备", "7", "8",
                                                    "材料", "", "机械"}));
    // The other column is untouched; a column outside the buffer changes nothing.
    EXPECT_EQ(columncells(b, "编码").first(), "a");
    // 0 lies before the first column and 9 beyond the last of the two.
    sheetclassnames(b, 0);
    sheetclassnames(b, 9);
    EXPECT_EQ(columncells(b, "编码").last(), "k");
}

TEST(ClassNames, AnEmptyQueryStaysEmpty) {
    grid::GridData b;
    fillbuffer(b, {"类别名称"});
    sheetclassnames(b, 1);
    // The one row left is the header.
    EXPECT_EQ(b.rowCount(), 1);
}

TEST(Numbering, GroupsTakeNumeralsItemsCountWithinAndTheFirstRecordKeepsItsNumber) {
    grid::GridData b;
    QList<QStringList> rows{{"A", "99", ""}};  // the first record: a group row, but it keeps its number
    for (int g = 0; g < 10; ++g) {
        rows << QStringList{"", QString("组%1").arg(g), ""};
        rows << QStringList{"", QString("项%1a").arg(g), "建筑"};
        rows << QStringList{"", QString("项%1b").arg(g), "安装"};
    }
    // An empty 类别 marks a group row. The first record and ten groups of three rows make 31
    // records.
    fillbuffer(b, {"编号", "名称", "类别"}, rows);
    sheetnumbering(b);
    const QStringList numbers = columncells(b, "编号");
    EXPECT_EQ(numbers[0], "A");
    EXPECT_EQ(numbers.mid(1, 6), (QStringList{"一", "1", "2", "二", "1", "2"}));
    // Group g stands at index 1 + 3g, so the ninth (g = 8) is at 25 and the tenth at 28.
    EXPECT_EQ(numbers[25], "九");
    // The tenth group has no numeral; its items still count from 1.
    EXPECT_EQ(numbers.mid(28, 3), (QStringList{"", "1", "2"}));
}

TEST(Numbering, WithoutAKindColumnTheQueryNumbersStay) {
    grid::GridData b;
    fillbuffer(b, {"编号", "名称"}, {{"7", "a"}, {"8", "b"}, {"9", "c"}});
    sheetnumbering(b);
    EXPECT_EQ(columncells(b, "编号"), (QStringList{"7", "8", "9"}));
}

// The columns in hidden must follow the order of the report's columns, because the loop below
// collects them that way and compares whole lists.
struct HideCase {
    const char* name;
    QStringList header;
    QList<QStringList> rows;
    QStringList hidden;
};

TEST(HideAmounts, TheTrailingAllZeroRunOfAmountColumnsIsHidden) {
    const QStringList amounts{"金额1", "金额2", "金额3", "金额4", "金额5", "金额6", "金额7", "金额8", "金额9", "金额10"};
    const QStringList all = QStringList{"名称"} + amounts + QStringList{"备注"};
    const HideCase cases[] = {
        {"FromFiveOn",
         QStringList{"名称"} + amounts,
         {{"a", "1", "2", "3", "4", "0", "", "0", "0", "0", "0"}, {"b", "1", "0", "0", "1", "", "0", "0", "0", "0", "0"}},
         {"金额5", "金额6", "金额7", "金额8", "金额9", "金额10"}},
        // A text column whose sum is 0 stands at the end: the run begins further left.
        {"RemarkAfterZeroAmounts",
         all,
         {{"a", "1", "1", "1", "1", "1", "1", "1", "0", "", "0", "说明"}},
         {"金额8", "金额9", "金额10"}},
        {"EveryAmountHasAValue", all, {{"a", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", ""}}, {}},
        {"LastColumnNotZero", all, {{"a", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "5"}}, {}},
        // The run reaches the name column, whose header is no amount: nothing.
        {"RunStartsAtATextColumn", {"名称", "金额1", "金额2"}, {{"x", "0", "0"}}, {}},
        {"NoRecords", QStringList{"名称"} + amounts, {}, {}},
    };
    for (const HideCase& c : cases) {
        grid::GridData b;
        // Buffer and report are new for each case, since a column hidden by one case would
        // otherwise still be hidden in the next.
        fillbuffer(b, c.header, c.rows);
        Report report;
        test::loadreport(report, "分年度投资", all);
        sheethideamounts(b, report);
        QStringList hidden;
        // Walks the report's twelve columns rather than the case's header, so a column the buffer
        // lacks must stay visible.
        for (const QString& n : all)
            if (!report.column(n)->visible) hidden << n;
        EXPECT_EQ(hidden, c.hidden) << c.name;
    }
}

class FeeTable : public test::ProjectSheets {};

TEST_F(FeeTable, RowsWithACodeOfTheFeeProgramGridBecomeConsecutiveRows) {
    // A reference, so the rows written here land in the grid the sheet reads.
    grid::GridData& program = *s->window.mstj(6);
    program.setColCount(12);
    program.setRowCount(6);
    program.setText(0, 1, "代号");  // header rows are not read
    program.setText(1, 1, "X");
    // Texts start at column 1: code, name, base, method and rate fill 1 to 5, and the amount
    // stands in 9.
    program.setRowTexts(2, 1, {"A", "直接费", "RGF+CLF", "计算", "100", "", "", "", "1200.5"});
    // Without a code the row is left out, even though it has an amount.
    program.setRowTexts(3, 1, {"", "小计", "", "", "", "", "", "", "99"});
    program.setRowTexts(4, 1, {"B", "规费", "A", "费率", "3.5", "", "", "", "42.02"});
    program.setRowTexts(5, 1, {" ", "空白", "", "", "", "", "", "", ""});
    // The record already in the buffer must vanish: three rows remain, the header and the codes A
    // and B.
    fillbuffer(buffer, {"序号", "代号", "名称", "计算基数", "计算方法", "费率", "金额", "备注"},
               {{"9", "old", "old", "", "", "", "1", "x"}});
    sheetfeetable(*s, buffer);
    ASSERT_EQ(buffer.rowCount(), 3);
    EXPECT_EQ(test::rowtext(buffer, 1), "1|A|直接费|RGF+CLF|计算|100|1200.5|");
    EXPECT_EQ(test::rowtext(buffer, 2), "2|B|规费|A|费率|3.5|42.02|");
}

TEST_F(FeeTable, TheDemoUnitsFeeProgramAsTheFeeFilesShowIt) {
    const QString name = calc::xszjb(*s, "1");
    // Stops here when no fee file is found, before any codes are gathered.
    ASSERT_NE(name, "没有找到子目取费文件");
    const grid::GridData& program = *s->window.mstj(6);
    QStringList codes;
    for (int i = 2; i < program.rowCount(); ++i)
        if (!program.text(i, 1).trimmed().isEmpty()) codes << program.text(i, 1);
    // Two empty lists would compare equal, and last() below needs at least one element.
    ASSERT_FALSE(codes.isEmpty());
    fillbuffer(buffer, {"序号", "代号", "名称", "金额"});
    sheetfeetable(*s, buffer);
    EXPECT_EQ(columncells(buffer, "代号"), codes);
    EXPECT_EQ(columncells(buffer, "序号").last(), QString::number(codes.size()));
}
