// Workbook cells made by the writer itself against the same cells handed to
// libxlsxwriter one at a time: every part of the two workbooks the same.
#include <QDir>
#include <QFileInfo>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "support/test_support.h"

#include <atomic>

using namespace gj;
using namespace gj::reports;

namespace {

// Each part of a workbook unpacked, by name, in the archive's order; or,
// `stored`, each as the archive stores it (compressed) after its checksum
// and method, the document properties (the time of writing) left empty.
QList<std::pair<QString, QByteArray>> parts(const QString& path, bool stored = false) {
    QList<std::pair<QString, QByteArray>> out;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile f(&zip);
        int method = 0, level = 0;
        if (!f.open(QIODevice::ReadOnly, &method, &level, stored)) continue;
        QByteArray bytes = f.readAll();
        if (stored)
            bytes = name == QStringLiteral("docProps/core.xml")
                        ? QByteArray()
                        : QByteArray::number(info.crc) + ':' + QByteArray::number(method) + ':' + bytes;
        out.append({name, bytes});
    }
    return out;
}

// Every part of two workbooks the same, in the same order, but the
// document properties, which hold the time of writing.
void expectsameparts(const QString& gotpath, const QString& wantpath) {
    const auto got = parts(gotpath), want = parts(wantpath);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(got.isEmpty());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first);
        if (got[i].first == QStringLiteral("docProps/core.xml")) continue;
        EXPECT_EQ(got[i].second.toStdString(), want[i].second.toStdString()) << got[i].first.toStdString();
    }
}

XlsxCell cell(const QString& ref, const QString& value, bool number = false) {
    XlsxCell c;
    c.ref = ref;
    c.value = value;
    c.number = number;
    return c;
}

XlsxCell looked(XlsxCell c, bool bold, const QString& numfmt = {}) {
    c.bold = bold;
    c.border = true;
    c.fontname = QStringLiteral("宋体");
    c.fontsize = 10;
    c.numfmt = numfmt;
    c.align = XlsxAlign::Center;
    c.valign = XlsxVAlign::Center;
    return c;
}

// Texts, figures, blanks, merged ranges, widths and heights of the kinds the
// reports and the audit comparer write, with the places where the library's
// own rules decide what stays: a cell written twice, cells under a merge, a
// range over no cell, texts with control characters and edge whitespace.
QList<XlsxSheetContent> workbook() {
    XlsxSheetContent a;
    a.name = QStringLiteral("分部分项");
    a.widths << XlsxColumns{0, 0, 12.5} << XlsxColumns{2, 3, 8.43};
    a.heights << XlsxRowHeight{1, 18} << XlsxRowHeight{3, 15} << XlsxRowHeight{7, 22.5} << XlsxRowHeight{40, 30};
    a.merges << QStringLiteral("A1:C1") << QStringLiteral("E1:E2") << QStringLiteral("G1:H1")
             << QStringLiteral("a6:b6") << QStringLiteral("C4:A3") << QStringLiteral("J2:K2");
    a.cells << looked(cell(QStringLiteral("A1"), QStringLiteral("送审")), true)
            << cell(QStringLiteral("B1"), QStringLiteral("盖住的"))
            << looked(cell(QStringLiteral("E1"), QStringLiteral("801.43"), true), false, QStringLiteral("0.00"))
            << looked(cell(QStringLiteral("J2"), QString()), true)
            << cell(QStringLiteral("A2"), QStringLiteral(" a&b<c>\"'\n x "))
            << cell(QStringLiteral("B2"), QStringLiteral("ctl\x01\x1f\r end"))
            << cell(QStringLiteral("C2"), QStringLiteral("_x0001_"))
            << cell(QStringLiteral("D2"), QStringLiteral("\x01"))
            << cell(QStringLiteral("F2"), QStringLiteral("先写的"))
            << looked(cell(QStringLiteral("F2"), QStringLiteral("12"), true), false)
            << cell(QStringLiteral("A3"), QString::number(0.1 + 0.2, 'g', 17), true)
            << cell(QStringLiteral("B3"), QStringLiteral("1e20"), true)
            << cell(QStringLiteral("C3"), QStringLiteral("-0"), true)
            << cell(QStringLiteral("E3"), QStringLiteral("inf"), true)
            << cell(QStringLiteral("F3"), QStringLiteral("-inf"), true)
            << cell(QStringLiteral("G3"), QStringLiteral("nan"), true)
            << cell(QStringLiteral("H3"), QStringLiteral("0.1"), true)
            << cell(QStringLiteral("I3"), QStringLiteral("801.43"), true)
            << cell(QStringLiteral("J3"), QStringLiteral("123456789012345678"), true)
            << looked(cell(QStringLiteral("D3"), QStringLiteral("1234.5"), true), true, QStringLiteral("#,##0.00"))
            << looked(cell(QStringLiteral("B5"), QString()), false)
            << cell(QStringLiteral("C5"), QString())
            << cell(QStringLiteral("??"), QStringLiteral("无处"))
            << cell(QStringLiteral("A6"), QStringLiteral("合并的"))
            << cell(QStringLiteral("Z30"), QStringLiteral("\tx"))
            << cell(QStringLiteral("B9"), QStringLiteral("送审"))
            << cell(QStringLiteral("AA8"), QStringLiteral("后到的前一行"));
    XlsxSheetContent widthsonly;
    widthsonly.name = QStringLiteral("分部分项");
    widthsonly.widths << XlsxColumns{1, 1, 20};
    XlsxSheetContent one;
    one.name = QStringLiteral("项目汇总");
    one.cells << cell(QStringLiteral("C4"), QStringLiteral("7"), true);
    XlsxSheetContent texts;
    texts.name = QStringLiteral("其他");
    texts.cells << cell(QStringLiteral("A1"), QStringLiteral("送审")) << cell(QStringLiteral("A2"), QStringLiteral("新的"));
    return {a, widthsonly, one, texts};
}

}  // namespace

TEST(WorkbookCells, CellsMadeByTheWriterGiveTheWorkbookTheLibraryWrites) {
    const QString dir = test::tempDir();
    const struct {
        const char* name;
        QList<XlsxSheetContent> sheets;
    } cases[] = {
        {"mixed sheets", workbook()},
        {"figures only", {workbook().at(2)}},
        {"no sheet", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString direct = QDir(dir).filePath(QStringLiteral("direct.xlsx"));
        const QString library = QDir(dir).filePath(QStringLiteral("library.xlsx"));
        QString error;
        ASSERT_TRUE(writexlsxcontent(c.sheets, direct, &error, XlsxCellWriting::Direct)) << error.toStdString();
        ASSERT_TRUE(writexlsxcontent(c.sheets, library, &error, XlsxCellWriting::ThroughLibrary)) << error.toStdString();
        expectsameparts(direct, library);
        const auto a = readxlsx(direct, &error), b = readxlsx(library, &error);
        ASSERT_TRUE(a && b) << error.toStdString();
        EXPECT_EQ(dumpxlsx(*a), dumpxlsx(*b));
    }
}

namespace {

// A sheet of the audit comparer's shape: a head row with merged captions
// (one reaching down into the block, one starting in it), a head cell the
// block writes again, then a block of texts, figures in a format, bold
// figures and bordered blanks; `longtext` puts one text too long for a cell
// in the block, which the library treats in its own way.
XlsxBlockSheet blocksheet(int rows, bool longtext) {
    XlsxBlockSheet s;
    s.head.name = QStringLiteral("分部分项");
    s.head.widths << XlsxColumns{0, 3, 10};
    s.head.heights << XlsxRowHeight{2, 15};
    s.head.merges << QStringLiteral("A1:A2") << QStringLiteral("B1:C1") << QStringLiteral("C3:D3");
    s.head.cells << looked(cell(QStringLiteral("A1"), QStringLiteral("送审")), true)
                 << looked(cell(QStringLiteral("B1"), QStringLiteral("审定")), true)
                 << cell(QStringLiteral("D2"), QStringLiteral("写在前面的"));
    s.firstrow = 1;
    s.rows = rows;
    s.cols = 4;
    s.cell = [longtext](int r, int c, XlsxCell& out) {
        out = looked(XlsxCell(), r == 0 || (r % 3 == 1 && c == 2));
        if (r == 0) {
            out.value = QStringLiteral("列%1").arg(c);
        } else if (c == 0) {
            out.value = QStringLiteral("01%1").arg(r, 7, 10, QLatin1Char('0'));
        } else if (c == 3 && r % 4 == 0) {
            out.value = longtext && r == 4 ? QString(40000, QLatin1Char('x')) : QString();
        } else {
            out.number = true;
            out.value = QString::number(r * 1.1 + c, 'g', QLocale::FloatingPointShortest);
            out.numfmt = c == 2 ? QStringLiteral("0.00") : QString();
        }
    };
    return s;
}

}  // namespace

TEST(WorkbookCells, CellsMadeAsTheWriterReachesThemGiveTheWorkbookOfTheListedCells) {
    const QString dir = test::tempDir();
    const struct {
        const char* name;
        XlsxBlockSheet sheet;
    } cases[] = {
        {"rows of an audit sheet", blocksheet(40, false)},
        {"a text too long for a cell", blocksheet(12, true)},
        {"no rows", blocksheet(0, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString block = QDir(dir).filePath(QStringLiteral("block.xlsx"));
        const QString listed = QDir(dir).filePath(QStringLiteral("listed.xlsx"));
        QString error;
        ASSERT_TRUE(writexlsxblock(c.sheet, block, &error)) << error.toStdString();
        ASSERT_TRUE(writexlsxcontent({listedcells(c.sheet)}, listed, &error)) << error.toStdString();
        expectsameparts(block, listed);
        EXPECT_FALSE(QFileInfo::exists(block + QStringLiteral(".part")));
    }
    // The listed cells are the head's, then the block's row by row.
    const XlsxSheetContent listed = listedcells(blocksheet(2, false));
    ASSERT_EQ(listed.cells.size(), 3 + 2 * 4);
    EXPECT_EQ(listed.cells[3].ref, QStringLiteral("A2"));
    EXPECT_EQ(listed.cells[3].value, QStringLiteral("列0"));
    EXPECT_EQ(listed.cells[10].ref, QStringLiteral("D3"));
}

TEST(WorkbookCells, AWorkbookPackedWhileTheCallerWorksIsTheOneWrittenAlone) {
    const QString dir = test::tempDir();
    const QString nofolder = QDir(dir).filePath(QStringLiteral("没有的文件夹/x.xlsx"));
    const struct {
        const char* name;
        XlsxBlockSheet sheet;
        bool missingfolder;
    } cases[] = {
        {"rows of an audit sheet", blocksheet(3000, false), false},
        {"a text too long for a cell (written the plain way)", blocksheet(12, true), false},
        {"no rows", blocksheet(0, false), false},
        {"a folder that is not there", blocksheet(40, false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString alone = c.missingfolder ? nofolder : QDir(dir).filePath(QStringLiteral("alone.xlsx"));
        const QString packed = c.missingfolder ? nofolder : QDir(dir).filePath(QStringLiteral("packed.xlsx"));
        QString aloneerror, packederror;
        const bool alonewritten = writexlsxblock(c.sheet, alone, &aloneerror);
        // Cells made once the caller's work began, and where it ran.
        XlsxBlockSheet watched = c.sheet;
        std::atomic<int> runs = 0;
        int madeafter = 0;
        watched.cell = [&](int r, int col, XlsxCell& out) {
            if (runs > 0) ++madeafter;
            c.sheet.cell(r, col, out);
        };
        const bool packedwritten = writexlsxblock(watched, packed, &packederror, [&] {
            ++runs;
        });
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(madeafter, 0);
        EXPECT_EQ(packedwritten, alonewritten);
        EXPECT_EQ(packederror, aloneerror);
        EXPECT_FALSE(QFileInfo::exists(packed + QStringLiteral(".part")));
        EXPECT_FALSE(QFileInfo::exists(packed + QStringLiteral(".part2")));
        if (!alonewritten) continue;
        const auto a = parts(alone, true), b = parts(packed, true);
        ASSERT_FALSE(a.isEmpty());
        EXPECT_TRUE(a == b);
    }
}
