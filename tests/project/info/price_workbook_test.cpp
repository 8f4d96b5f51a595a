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

namespace {

QByteArray le(quint64 value, int bytes) {
    QByteArray out;
    for (int k = 0; k < bytes; ++k) out += char((value >> (8 * k)) & 0xFF);
    return out;
}

// The fixture's bytes with the first record of `type` and `size` (its
// type, length and body as the workbook stream holds them) given a new
// start of its body, written to a file of the test.
QString patchedworkbook(quint16 type, quint16 size, const QByteArray& body) {
    QFile in(test::fixture(QStringLiteral("workbook/钢材价格.xls")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const qsizetype at = bytes.indexOf(le(type, 2) + le(size, 2));
    EXPECT_GT(at, 0);
    bytes.replace(at + 4, body.size(), body);
    const QString path = test::tempDir() + QStringLiteral("/钢材价格.xls");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

}  // namespace

// A 6.6 KB workbook whose DIMENSION claims 65,536 rows of 256 columns is
// read as the 4 rows of 12 columns its cells fill (the reader set aside
// 16.7 million cells for it); a sheet whose cells lie 65,535 rows apart is
// refused. The file itself is never written.
TEST(PriceWorkbook, ASheetTakesTheRoomOfTheCellsItHolds) {
    const QString claims = patchedworkbook(0x0200, 14, le(0, 4) + le(65536, 4) + le(0, 2) + le(256, 2));
    QFile file(claims);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    QString error;
    const auto sheet = readworkbook(claims, &error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    EXPECT_EQ(sheet->colcount, 12);
    ASSERT_EQ(sheet->rows.size(), 4);
    EXPECT_EQ(sheet->rows[2].mid(0, 3), (QStringList{"C001", "圆钢 φ10", "4200.5"}));
    file.seek(0);
    EXPECT_EQ(file.readAll(), before);

    // The first number cell (row, column, format) moved to row 65,535,
    // column 255: 19 cells over 16.7 million places.
    const QString spread = patchedworkbook(0x0203, 14, le(65535, 2) + le(255, 2));
    error.clear();
    EXPECT_FALSE(readworkbook(spread, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("文件已损坏"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("钢材价格.xls"))) << error.toStdString();
    EXPECT_FALSE(workbooksheetnames(spread, &error).has_value());
}
