// Price-list workbooks of 主材文件: reading .xls files and loading them into
// the library list with the "V1.0" heading rule.
#include "project/price_workbook.h"

#include <QDir>
#include <QFile>

#include "platform/grid/grid_data.h"
#include "support/test_support.h"
#include "support/xls_workbook.h"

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

namespace {

// The body offsets of the records of `type` in a workbook stream.
QList<qsizetype> recordsof(const QByteArray& stream, quint16 type) {
    QList<qsizetype> at;
    for (qsizetype pos = 0; pos + 4 <= stream.size();) {
        const quint16 t = quint16(uchar(stream[pos]) | uchar(stream[pos + 1]) << 8);
        const quint16 size = quint16(uchar(stream[pos + 2]) | uchar(stream[pos + 3]) << 8);
        if (t == type) at << pos + 4;
        pos += 4 + size;
    }
    return at;
}

QString written(const QString& name, const QByteArray& bytes) {
    const QString path = test::tempDir() + QLatin1Char('/') + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

}  // namespace

// Files that would make the reader set aside, or count through, far more
// than they hold: each is refused with a message, or read as the cells it
// really holds, and the file is left as it was.
TEST(PriceWorkbook, AWorkbookThatMisleadsTheReaderIsRefusedOrReadAsItHolds) {
    const test::XlsSheet sheet{QStringLiteral("价格"),
                               {{QStringLiteral("编号"), QStringLiteral("单价")}, {QStringLiteral("C001"), 2e9}}};
    const QByteArray stream = test::xlsdetail::workbookstream({sheet});
    const qsizetype dimension = recordsof(stream, 0x0200).front();
    const auto claiming = [&](QByteArray s) {
        s.replace(dimension, 14, le(0, 4) + le(65536, 4) + le(0, 2) + le(256, 2) + le(0, 2));
        return s;
    };
    QFile fixture(test::fixture(QStringLiteral("workbook/钢材价格.xls")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray small = fixture.readAll();  // its workbook stream lies in the mini stream
    const qsizetype smalldimension = small.indexOf(le(0x0200, 2) + le(14, 2)) + 4;
    QByteArray smallclaiming = small;
    smallclaiming.replace(smalldimension, 12, le(0, 4) + le(65536, 4) + le(0, 2) + le(256, 2));
    const qsizetype entry = small.indexOf(test::xlsdetail::utf16(QStringLiteral("Workbook")));
    ASSERT_GT(entry, 0);

    // A number of 2,000,000,000 in a date format: past any date.
    QByteArray dated = stream;
    dated.replace(recordsof(stream, 0x00E0)[15] + 2, 2, le(14, 2));
    // A second DIMENSION record in the sheet, each taking room of its own.
    QByteArray twice = stream;
    twice.insert(dimension + 14, test::xlsdetail::record(0x0200, stream.mid(dimension, 14)));
    // A run of blank cells over 256 columns that holds none.
    QByteArray emptyrun = stream;
    emptyrun.insert(dimension + 14, test::xlsdetail::record(0x00BE, le(5, 2) + le(0, 2) + le(255, 2)));

    // A text cell whose length (65,535 characters) runs far past its record.
    QByteArray label = stream;
    label.insert(dimension + 14, test::xlsdetail::record(0x0204, le(1, 2) + le(2, 2) + le(15, 2) + le(65535, 2) +
                                                                      QByteArray("\x01", 1) + le(0x4E2D, 2)));
    // The first shared string's length running past the string table.
    QByteArray longstring = stream;
    longstring.replace(recordsof(stream, 0x00FC).front() + 8, 2, le(60000, 2));

    struct Case {
        const char* what;
        QByteArray bytes;
        QString refusal;  // empty: read
        bool fixture = false;  // made from the fixture (else from `sheet`)
    };
    QByteArray cutoff = smallclaiming;  // the mini stream's cutoff moved past the file
    cutoff.replace(56, 4, le(0x7FFFFFFF, 4));
    QByteArray endless = small;  // the stream's size as the directory gives it
    endless.replace(entry + 120, 4, le(0xFFFFFFFF, 4));
    const Case cases[] = {
        {"claims 65,536 x 256 in a stream of its own sectors", test::xlsdetail::compound(claiming(stream)), {}},
        {"claims 65,536 x 256 in the mini stream", smallclaiming, {}, true},
        {"claims 65,536 x 256 in sectors of 4096 bytes", test::xlsdetail::compound(claiming(stream), 12), {}},
        {"the mini stream's cutoff past the file", cutoff, QStringLiteral("Excel文件已损坏")},
        {"a number past the last date in a date format", test::xlsdetail::compound(dated), {}},
        {"a stream longer than its sectors", endless, QStringLiteral("Excel文件已损坏")},
        {"two DIMENSION records", test::xlsdetail::compound(twice), QStringLiteral("Excel文件已损坏")},
        {"a run of blanks holding no cell", test::xlsdetail::compound(emptyrun), QStringLiteral("Excel文件已损坏")},
        {"a text cell longer than its record", test::xlsdetail::compound(label), QStringLiteral("Excel文件已损坏")},
        {"a shared string longer than the table", test::xlsdetail::compound(longstring),
         QStringLiteral("Excel文件已损坏")},
        {"a bare record stream, no compound file", claiming(stream), QStringLiteral("不能读取Excel文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = written(QStringLiteral("误导.xls"), c.bytes);
        QString error;
        const auto read = readworkbook(path, &error);
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), c.bytes);
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(read.has_value());
            EXPECT_TRUE(error.contains(c.refusal)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("误导.xls"))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        if (c.fixture) {
            ASSERT_EQ(read->rows.size(), 4);  // the fixture's cells
            EXPECT_EQ(read->rows[2].mid(0, 3), (QStringList{"C001", "圆钢 φ10", "4200.5"}));
        } else {
            ASSERT_EQ(read->rows.size(), 2);
            EXPECT_EQ(read->rows[1], (QStringList{"C001", "2000000000"}));
        }
    }
}
