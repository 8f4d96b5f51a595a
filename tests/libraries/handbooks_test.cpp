// The handbooks: the budget handbook's contents and pages (a small yssc
// made here), and the shipped hardware handbook's search.
#include "libraries/handbooks.h"
#include "library_fixtures.h"
#include "platform/grid/grid_data.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using libraries::kHandbookColumns;

// Checks the handbook functions directly on a database and a grid, without a window. A budget page
// is loaded from its yssc row into the grid, changed or searched there, and reaches the file again
// only through an explicit save. A hardware search instead works on a view held by the caller: the
// test sets a field's value, names that field's index, and reads the narrowed choices and results
// from the same view. The budget fixture builds its own small file, while the shipped handbooks
// are opened read-only.
class BudgetHandbook : public ::testing::Test {
protected:
    void SetUp() override {
        book.open(tempDir() + QStringLiteral("/澄枫公式.gsk"), db::OpenMode::Create);
        // A syid grows by four characters per level, so 00010001 lies under 0001. The rows include
        // two pages of the same name and one name with blanks around it, which the contents must
        // trim.
        book.executeScript(QStringLiteral(
            "CREATE TABLE yssc (syid Text(20), mc Text(100), txt Memo Text, cc Memo Text, pic Memo Text);"
            "INSERT INTO yssc VALUES ('0001', '常用数据', NULL, NULL, NULL);"
            "INSERT INTO yssc VALUES ('00010001', '材料密度', NULL, NULL, NULL);"
            "INSERT INTO yssc VALUES ('000100010001', '钢材', NULL, NULL, NULL);"
            "INSERT INTO yssc VALUES ('0001000100010001', '型钢', NULL, NULL, NULL);"
            "INSERT INTO yssc VALUES ('00010002', '材料密度', NULL, NULL, NULL);"
            "INSERT INTO yssc VALUES ('0002', ' 计算规则 ', NULL, NULL, NULL);"
            "INSERT INTO yssc VALUES ('00020001', '模板', NULL, NULL, NULL);"));
        QString widths;
        // Column c gets 400 + 100 * c, so column 3 is stored as 700; each width ends with a
        // backslash.
        for (int c = 0; c < kHandbookColumns; ++c) widths += QString::number(400 + c * 100) + QLatin1Char('\\');
        // The update goes by name and therefore fills both rows called 材料密度. The first line of txt
        // holds the headers, after an empty corner cell.
        book.execute(QStringLiteral("UPDATE yssc SET txt = ?, cc = ? WHERE mc = '材料密度'"),
                     {QStringLiteral("\t材料\t单位\t密度\t备注\t来源\r\n1\t钢筋\tt/m3\t7.85\t\t\r\n2\t钢\tt/m3\t7.85\t\t\r\n"
                                     "3\t混凝土\tt/m3\t2.4\t\t"),
                      widths});
    }
    db::Database book;
    // Starts with two rows, so showing a page has to resize it.
    grid::GridData page{2, kHandbookColumns, 1, 1};
};

TEST_F(BudgetHandbook, ContentsFollowTheCodeLengths) {
    const auto nodes = libraries::handbookcontents(book);
    // Also keeps the loop below within the expected list, which has six entries.
    ASSERT_EQ(nodes.size(), 6u);  // the second 材料密度 gets no node
    // The number is the parent's index in the returned list, -1 for a top node. The skipped
    // duplicate takes no index, so 计算规则 is 4 and 模板 points to it.
    const std::vector<std::pair<QString, int>> expected{{"常用数据", -1}, {"材料密度", 0}, {"钢材", 1},
                                                        {"型钢", 2},     {"计算规则", -1}, {"模板", 4}};
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].name, expected[i].first);
        EXPECT_EQ(nodes[i].parent, expected[i].second) << i;
    }
}

TEST_F(BudgetHandbook, APageShowsItsColumnsAndIsSavedWhole) {
    ASSERT_TRUE(libraries::showhandbookpage(book, page, QStringLiteral("材料密度")));
    EXPECT_EQ(page.rowCount(), 4);  // sized to the page
    EXPECT_EQ(page.currentRow(), 1);
    // The page has five headers, so columns 1 to 5 stay visible; the others are hidden although a
    // width is stored for them too.
    for (int c = 1; c < kHandbookColumns; ++c) EXPECT_EQ(page.isColHidden(c), c > 5) << c;
    EXPECT_EQ(page.colWidthTwips(0), 400);
    EXPECT_EQ(page.colWidthTwips(3), 700);
    EXPECT_EQ(page.text(2, 1), QStringLiteral("钢"));

    // Changes live only in this grid until the save. Reading into a second grid proves that they
    // come from the database.
    page.setText(2, 4, QStringLiteral("实测"));
    page.setColWidthTwips(1, 2000);
    libraries::savehandbookpage(book, page, QStringLiteral("材料密度"));
    grid::GridData again{2, kHandbookColumns, 1, 1};
    ASSERT_TRUE(libraries::showhandbookpage(book, again, QStringLiteral("材料密度")));
    EXPECT_EQ(again.text(2, 4), QStringLiteral("实测"));
    // The save writes the full page, so rows that were not edited must survive it.
    EXPECT_EQ(again.text(3, 1), QStringLiteral("混凝土"));
    EXPECT_EQ(again.rowCount(), 4);
    EXPECT_EQ(again.colWidthTwips(1), 2000);
    // A page that is not there leaves an empty grid of design headers.
    EXPECT_FALSE(libraries::showhandbookpage(book, again, QStringLiteral("没有")));
    EXPECT_EQ(again.text(0, 1), QStringLiteral("名称1"));
}

TEST_F(BudgetHandbook, SearchGoesDownTheColumnWithoutWrapping) {
    ASSERT_TRUE(libraries::showhandbookpage(book, page, QStringLiteral("材料密度")));
    // The search starts in the row after from and gives the row found, or -1. With from 0, 钢 stops
    // at 钢筋 in row 1, but as a whole cell only in row 2.
    struct Case {
        const char* text;
        int from;
        bool matchcase, whole;
        int found;
    } cases[] = {
        {"钢", 0, false, false, 1},  // 钢筋 contains it
        {"钢", 0, false, true, 2},   // only the cell that reads 钢
        {"钢", 2, false, false, -1},  // from the row after 2 on
        {"混凝土", 3, false, false, -1},  // the last row: nothing below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(libraries::findinhandbook(page, 1, c.from, QString::fromUtf8(c.text), c.matchcase, c.whole), c.found);
    }
    // Row 1 now differs from row 2 only in case: ignoring case finds row 1, matching it goes on to
    // row 2.
    page.setText(1, 2, QStringLiteral("T/M3"));
    EXPECT_EQ(libraries::findinhandbook(page, 2, 0, QStringLiteral("t/m3"), false, true), 1);
    EXPECT_EQ(libraries::findinhandbook(page, 2, 0, QStringLiteral("t/m3"), true, true), 2);
    EXPECT_EQ(libraries::handbooknotfound(QStringLiteral("钢")), QStringLiteral("没有找到[钢]数据！"));
}

TEST(ShippedBudgetHandbook, HasItsPagesBesideTheFormulas) {
    // The result may be empty, so it is checked before it is dereferenced.
    const auto file = libraries::handbookfile(dataBuild(), libraries::kBudgetHandbookName);
    ASSERT_TRUE(file);
    db::Database book;
    book.open(*file, db::OpenMode::ReadOnly);
    EXPECT_TRUE(book.hasTable(QStringLiteral("gs")));
    const auto nodes = libraries::handbookcontents(book);
    ASSERT_GE(nodes.size(), 5u);
    grid::GridData page{2, kHandbookColumns, 1, 1};
    ASSERT_TRUE(libraries::showhandbookpage(book, page, QStringLiteral("钢筋理论重量")));
    EXPECT_EQ(page.text(0, 3), QStringLiteral("理论重量(kg/m)"));
    EXPECT_FALSE(page.isColHidden(3));
    EXPECT_TRUE(page.isColHidden(4));
    // Matching the whole cell keeps a longer text that merely contains 12 from being found.
    EXPECT_EQ(libraries::findinhandbook(page, 1, 0, QStringLiteral("12"), false, true), 4);
}

class HardwareHandbook : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = libraries::handbookfile(dataBuild(), libraries::kHardwareHandbookName);
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // unopened handbook.
        ASSERT_TRUE(file);
        book.open(*file, db::OpenMode::ReadOnly);
    }
    db::Database book;
};

TEST_F(HardwareHandbook, ContentsAndTheFilesPlace) {
    const auto nodes = libraries::hardwarecontents(book);
    ASSERT_EQ(nodes.size(), 7u);
    EXPECT_EQ(nodes[0].parent, -1);
    EXPECT_EQ(nodes[2].caption, QStringLiteral("热轧等边角钢"));
    EXPECT_EQ(nodes[2].parent, 1);
    // A heading that only groups others has no table, and the result is empty.
    EXPECT_FALSE(libraries::hardwaretableof(book, QStringLiteral("型钢")));
    EXPECT_EQ(libraries::hardwaretableof(book, QStringLiteral("热轧等边角钢"))->name, QStringLiteral("tb_angle"));
    // Only a plain name inside 定额文件 is a handbook.
    EXPECT_FALSE(libraries::handbookfile(dataBuild(), QStringLiteral("../五金手册.wjk")));
    // Here the name is right, but the folder has no such file.
    EXPECT_FALSE(libraries::handbookfile(tempDir(), libraries::kHardwareHandbookName));
}

TEST_F(HardwareHandbook, ASearchValueNarrowsTheNextRowAndFillsTheResults) {
    libraries::HardwareView v = libraries::showhardwaretable(book, QStringLiteral("tb_angle"), QStringLiteral("1"));
    // Fields 0 and 1 are the values to search by, fields 2 and 3 the results; the size is checked
    // first because they are used by index.
    ASSERT_EQ(v.fields.size(), 4u);
    EXPECT_EQ(v.fields[0].caption, QStringLiteral("边宽b(mm)"));
    EXPECT_EQ(v.fields[0].choices, (QStringList{"40", "50", "63", "75"}));
    EXPECT_TRUE(v.fields[2].result);
    EXPECT_EQ(v.headers.first(), QStringLiteral("型号"));
    EXPECT_EQ(v.rows.size(), 12u);

    v.fields[1].value = QStringLiteral("10");  // a later row's value counts not for a row-1 choice
    v.fields[0].value = QStringLiteral("50");
    // The index names the field just chosen. Were the 10 in field 1 counted, nothing would match;
    // instead the first row for 50 fills the results.
    libraries::searchhardware(book, v, 0);
    EXPECT_EQ(v.fields[2].value, QStringLiteral("3.84"));  // L50x4: (2*50*4 - 4*4)/100 cm2
    // Narrowed to the thicknesses that exist for a width of 50.
    EXPECT_EQ(v.fields[1].choices, (QStringList{"4", "5", "6"}));

    v.fields[1].value = QStringLiteral("6");
    // Now both values count: (2*50*6 - 6*6)/100 = 5.64 cm2, and 5.64 * 0.785 = 4.427 kg/m.
    libraries::searchhardware(book, v, 1);
    EXPECT_EQ(v.fields[2].value, QStringLiteral("5.64"));
    EXPECT_EQ(v.fields[3].value, QStringLiteral("4.427"));

    v.fields[1].value = QStringLiteral("10");  // no L50x10
    // A search without a match must empty the results, or the 5.64 of the previous search would
    // stand beside the new value.
    libraries::searchhardware(book, v, 1);
    EXPECT_TRUE(v.fields[2].value.isEmpty());
    EXPECT_TRUE(v.fields[3].value.isEmpty());
    // A name the handbook does not have shows nothing.
    EXPECT_TRUE(libraries::showhardwaretable(book, QStringLiteral("tb_none"), QStringLiteral("1")).fields.empty());
}

}  // namespace
}  // namespace gj::test
