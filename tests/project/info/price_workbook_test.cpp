// Price-list workbooks of 主材文件: reading .xls files and loading them into
// the library list with the "V1.0" heading rule.
#include "project/price_workbook.h"

#include <QDir>
#include <QFile>

#include "platform/grid/grid_data.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

QString materialfolder() {
    const QString dir = QDir(test::programFolder()).filePath(QStringLiteral("主材文件"));
    QDir().mkpath(dir);
    return dir;
}

void install(const QString& fixturename, const QString& as) {
    const QString target = QDir(materialfolder()).filePath(as);
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/") + fixturename), target));
}

QStringList rowtexts(const grid::GridData& g, int row) {
    QStringList t;
    for (int c = 0; c < g.colCount(); ++c) t << g.text(row, c);
    return t;
}

}  // namespace

TEST(PriceWorkbook, ReadsTextAndNumberCells) {
    const auto sheet = readworkbook(test::fixture("workbook/钢材价格.xls"));
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->colcount, 12);
    ASSERT_EQ(sheet->rows.size(), 4);
    EXPECT_EQ(sheet->rows[0][0], "V1.0");
    EXPECT_EQ(sheet->rows[2].mid(0, 3), (QStringList{"C001", "圆钢 φ10", "4200.5"}));
    EXPECT_EQ(sheet->rows[3][2], "4380");
}

TEST(PriceWorkbook, VersionedSheetTakesItsHeadingAndTenColumns) {
    grid::GridData g(5, 3, 1, 1);
    g.setText(4, 2, "old");
    install("钢材价格.xls", "钢材价格.xls");
    ASSERT_TRUE(showpriceworkbook(g, test::programFolder(), "钢材价格"));
    EXPECT_EQ(g.colCount(), 10);
    EXPECT_EQ(g.fixedRows(), 1);
    ASSERT_EQ(g.rowCount(), 3);  // heading and the two price rows
    EXPECT_EQ(rowtexts(g, 0).mid(1), (QStringList{"编号", "名称", "单价", "列4", "列5", "列6", "列7", "列8", "列9"}));
    EXPECT_EQ(rowtexts(g, 1).mid(1, 3), (QStringList{"C001", "圆钢 φ10", "4200.5"}));
    EXPECT_EQ(rowtexts(g, 2).mid(1, 3), (QStringList{"C002", "螺纹钢 <HRB400>", "4380"}));
    EXPECT_EQ(g.cellAlignment(0, 1), Qt::AlignCenter);
}

TEST(PriceWorkbook, UnversionedSheetIsShownAsItIs) {
    grid::GridData g(1, 1, 1, 1);
    install("无版本.xls", "水泥.xls");
    ASSERT_TRUE(showpriceworkbook(g, test::programFolder(), "水泥"));
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.colCount(), 3);
    EXPECT_EQ(rowtexts(g, 0), (QStringList{"", "", ""}));
    EXPECT_EQ(rowtexts(g, 1), (QStringList{"", "编号", "名称"}));
    EXPECT_EQ(rowtexts(g, 2), (QStringList{"", "M1", "水泥"}));
}

TEST(PriceWorkbook, MissingDamagedOrOutsideFilesLeaveTheGrid) {
    install("钢材价格.xls", "钢材价格.xls");
    QFile bad(QDir(materialfolder()).filePath("坏文件.xls"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a workbook");
    bad.close();
    // A workbook cut off half way.
    QFile whole(test::fixture("workbook/钢材价格.xls"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(QDir(materialfolder()).filePath("半截.xls"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    // A workbook next to the program folder, reachable only by leaving 主材文件.
    ASSERT_TRUE(QFile::copy(test::fixture("workbook/钢材价格.xls"), QDir(test::programFolder()).filePath("外面.xls")));

    const QString names[] = {"没有这个", "坏文件", "半截", "../外面", "..\\外面", "/etc/passwd", ""};
    for (const QString& name : names) {
        grid::GridData g(2, 2, 1, 1);
        g.setText(1, 1, "kept");
        QString error;
        EXPECT_FALSE(showpriceworkbook(g, test::programFolder(), name, &error)) << name.toStdString();
        EXPECT_EQ(g.text(1, 1), "kept") << name.toStdString();
        EXPECT_EQ(g.rowCount(), 2) << name.toStdString();
    }
    QString error;
    EXPECT_FALSE(readworkbook(QDir(materialfolder()).filePath("坏文件.xls"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}
