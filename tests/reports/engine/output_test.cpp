// What the engine writes: PDF with the CJK font embedded, workbooks with a
// sheet per report read back through the zip reader.
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <cstdint>

#include "report_fixture.h"
#include "reports/engine/report.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;

namespace {

// A poppler tool's output on a file (scripts/setup installs poppler-utils).
QString poppler(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

Report& ran(Report& r, int bills = 3) {
    ReportTemplate t = test::billlist();
    t.detail.titlecells << TitleCell{QStringLiteral("项目"), QStringLiteral("清单项目"), 0, QStringLiteral("编码"),
                                     QStringLiteral("名称"), true};
    t.reportfooters << Band{0.7, true, {test::textbox(QStringLiteral("合计"), QStringLiteral("合计{{sum(合价):0.00}}"), {0, 0, 7, 0.7})}};
    r.load(t);
    test::addbill(r, QStringLiteral("010101001001"), QStringLiteral("挖一般土方"), 1234.5);
    test::addbills(r, bills - 1, 2);
    r.run();
    return r;
}

// The report written alone as workbook `name` and read back: its one sheet.
XlsxSheetContent writtenandread(const Report& r, const QString& name) {
    const QString path = test::tempDir() + QLatin1Char('/') + name;
    QString error;
    EXPECT_TRUE(writexlsx({{r.title(), &r}}, path, {}, &error)) << error.toStdString();
    const auto book = readxlsx(path, &error);
    EXPECT_TRUE(book && book->size() == 1) << error.toStdString();
    return book && !book->isEmpty() ? book->first() : XlsxSheetContent{};
}

const XlsxCell* cellat(const XlsxSheetContent& s, const QString& ref) {
    for (const XlsxCell& c : s.cells)
        if (c.ref == ref) return &c;
    return nullptr;
}

}  // namespace

TEST(ReportOutput, PdfEmbedsTheChineseFontAndHoldsTheText) {
    Report r;
    ran(r);
    const QString path = test::tempDir() + QStringLiteral("/清单.pdf");
    QString error;
    ASSERT_TRUE(writepdf(r.pages(), path, r.title(), &error)) << error.toStdString();
    const QString fonts = poppler(QStringLiteral("pdffonts"), {path});
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << fonts.toStdString();
    // Every font is embedded (the "emb" column).
    for (const QString& line : lines.mid(2)) EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
    const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char* expected : {"演示工程清单", "清单项目", "挖一般土方", "010101001001", "1234.50", "合计1284.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST(ReportOutput, APdfThatCannotBeWrittenIsToldAndLeavesNoFile) {
    Report r;
    ran(r);
    const QString path = test::tempDir() + QStringLiteral("/没有的目录/清单.pdf");
    QString error;
    EXPECT_FALSE(writepdf(r.pages(), path, r.title(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("清单.pdf"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Pages added run after run make the file the pages written at once make;
// a file never finished is not left behind.
TEST(ReportOutput, APdfWrittenRunByRunHoldsEveryRunsPagesInOrder) {
    Report first, second;
    ran(first, 2);
    ran(second, 60);
    ASSERT_GE(second.pagecount(), 2);
    const QString whole = test::tempDir() + QStringLiteral("/一次.pdf");
    const QString bybatch = test::tempDir() + QStringLiteral("/分次.pdf");
    QString error;
    ASSERT_TRUE(writepdf(first.pages() + second.pages(), whole, first.title(), &error)) << error.toStdString();
    {
        PdfPages pdf(bybatch, first.title());
        ASSERT_TRUE(pdf.add(first.pages()));
        ASSERT_TRUE(pdf.add(second.pages()));
        ASSERT_TRUE(pdf.finish(&error)) << error.toStdString();
    }
    const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), whole, QStringLiteral("-")});
    EXPECT_EQ(text.count(QLatin1Char('\f')), first.pagecount() + second.pagecount());
    EXPECT_EQ(poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), bybatch, QStringLiteral("-")}), text);

    const QString unfinished = test::tempDir() + QStringLiteral("/未完.pdf");
    {
        PdfPages pdf(unfinished, first.title());
        ASSERT_TRUE(pdf.add(first.pages()));
    }
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    PdfPages nowhere(test::tempDir() + QStringLiteral("/没有的目录/清单.pdf"), first.title());
    EXPECT_FALSE(nowhere.add(first.pages()));
    EXPECT_FALSE(nowhere.finish(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("清单.pdf"))) << error.toStdString();
}

TEST(ReportOutput, WorkbookHasASheetPerReportWithMergedTitlesNumbersAndTexts) {
    Report first, second;
    ran(first);
    ran(second, 2);
    const QString path = test::tempDir() + QStringLiteral("/报表.xlsx");
    QString error;
    ASSERT_TRUE(writexlsx({{QStringLiteral("清单[1]"), &first}, {QStringLiteral("清单:1"), &second}}, path, {}, &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".part")));
    const auto book = readxlsx(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->size(), 2);
    // Legal and different names.
    EXPECT_EQ((*book)[0].name, QStringLiteral("清单_1_"));
    EXPECT_EQ((*book)[1].name, QStringLiteral("清单_1"));
    const XlsxSheetContent& s = (*book)[0];
    // Row 1 the title, rows 2–3 the titles (清单项目 over 编码 and 名称, 合价
    // down both rows), then the records.
    EXPECT_TRUE(s.merges.contains(QStringLiteral("A2:B2"))) << s.merges.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(s.merges.contains(QStringLiteral("C2:C3")));
    ASSERT_NE(cellat(s, QStringLiteral("A2")), nullptr);
    EXPECT_EQ(cellat(s, QStringLiteral("A2"))->value, QStringLiteral("清单项目"));
    EXPECT_EQ(cellat(s, QStringLiteral("A1"))->value, QStringLiteral("演示工程清单"));
    // A code keeps its leading zero as text; an amount is a number.
    ASSERT_NE(cellat(s, QStringLiteral("A4")), nullptr);
    EXPECT_FALSE(cellat(s, QStringLiteral("A4"))->number);
    EXPECT_EQ(cellat(s, QStringLiteral("A4"))->value, QStringLiteral("010101001001"));
    ASSERT_NE(cellat(s, QStringLiteral("C4")), nullptr);
    EXPECT_TRUE(cellat(s, QStringLiteral("C4"))->number);
    EXPECT_EQ(cellat(s, QStringLiteral("C4"))->value, QStringLiteral("1234.5"));
    EXPECT_EQ(cellat(s, QStringLiteral("A7"))->value, QStringLiteral("合计1284.50"));
}

namespace {

Control framed(const QString& name, const QString& text, Box box) {
    Control c = test::textbox(name, text, box);
    c.border = true;
    return c;
}

}  // namespace

// A report laid out in boxes, without a visible grid column (as the bill
// unit-price analysis is): each box has a cell of its own in columns placed
// by the boxes' edges, merged where a box spans columns or rows; what the
// page shows as a figure is a number in the format it is shown in; codes,
// labels and texts with words stay texts; framed boxes are bordered, empty
// ones too.
TEST(ReportOutput, ABandReportGetsACellForEachBoxInColumnsPlacedByTheBoxes) {
    ReportTemplate t = test::billlist();
    for (ColumnDef& c : t.detail.columns) c.visible = false;
    GroupDef bill;
    bill.field = QStringLiteral("编码");
    bill.header.height = 1.4;
    bill.header.controls = {framed(QStringLiteral("标签"), QStringLiteral("清单"), {0, 0, 2, 1.4}),
                            framed(QStringLiteral("编码"), QStringLiteral("{{编码}}"), {2, 0, 3, 0.7}),
                            framed(QStringLiteral("合价标签"), QStringLiteral("合价"), {5, 0, 2, 0.7}),
                            framed(QStringLiteral("合价"), QStringLiteral("{{合价:0.00}}"), {7, 0, 3, 0.7}),
                            framed(QStringLiteral("名称"), QStringLiteral("{{名称}}"), {2, 0.7, 8, 0.7})};
    bill.footer.height = 0.6;
    bill.footer.controls = {framed(QStringLiteral("小计"), QStringLiteral("小计"), {0, 0, 5, 0.6}),
                            framed(QStringLiteral("空白"), QString(), {5, 0, 2, 0.6}),
                            framed(QStringLiteral("小计额"), QStringLiteral("{{sum(合价):0.00}}"), {7, 0, 3, 0.6})};
    t.groups = {bill};
    Report r;
    r.load(t);
    test::addbill(r, QStringLiteral("010101001001"), QStringLiteral("挖一般土方"), 21090.404);
    r.run();
    const XlsxSheetContent s = writtenandread(r, QStringLiteral("分析.xlsx"));
    // Edges 0, 2, 5, 7, 10 cm: four columns as wide as the boxes.
    QStringList widths;
    for (const XlsxColumns& w : s.widths) widths << QString::number(w.width);
    EXPECT_EQ(widths, (QStringList{"10", "15", "10", "15"}));
    EXPECT_EQ(s.merges, (QStringList{"A1:D1", "A2:A3", "B3:D3", "A4:B4"}));
    struct Expect {
        const char* ref;
        const char* value;
        bool number;
        const char* format;
        bool border;
    };
    for (const Expect& e : {Expect{"A1", "演示工程清单", false, "", false}, Expect{"A2", "清单", false, "", true},
                            Expect{"B2", "010101001001", false, "", true}, Expect{"C2", "合价", false, "", true},
                            Expect{"D2", "21090.4", true, "0.00", true}, Expect{"B3", "挖一般土方", false, "", true},
                            Expect{"A4", "小计", false, "", true}, Expect{"C4", "", false, "", true},
                            Expect{"D4", "21090.4", true, "0.00", true}}) {
        SCOPED_TRACE(e.ref);
        const XlsxCell* c = cellat(s, QString::fromLatin1(e.ref));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->value, QString::fromUtf8(e.value));
        EXPECT_EQ(c->number, e.number);
        EXPECT_EQ(c->numfmt, QString::fromUtf8(e.format));
        EXPECT_EQ(c->border, e.border);
        EXPECT_EQ(c->fontname, QStringLiteral("宋体"));
    }
}

// A figure the page shows is a number even where the record holds it as
// text (a builder's total row): "21,090.40" is 21090.4 shown "#,##0.00";
// a code with a leading zero, a quota code and a resource code (digits
// alone) stay texts.
TEST(ReportOutput, FiguresShownInTextFieldsAreNumbers) {
    ReportTemplate t = test::billlist();
    t.fields[2].kind = FieldKind::Text;
    t.detail.columns[2].format.clear();
    Report r;
    r.load(t);
    const QStringList shown = {QStringLiteral("21,090.40"), QStringLiteral("-5"), QStringLiteral("0.5"),
                               QStringLiteral("010101"), QStringLiteral("A1-5"), QStringLiteral("9.550"),
                               QStringLiteral("990101")};
    for (const QString& v : shown) {
        r.append();
        r.setvalue(0, QStringLiteral("Q"));
        r.setvalue(1, QStringLiteral("项目"));
        r.setvalue(2, v);
        r.post();
    }
    r.run();
    const QString path = test::tempDir() + QStringLiteral("/文本数.xlsx");
    ASSERT_TRUE(writexlsx({{r.title(), &r}}, path, {}, nullptr));
    const auto book = readxlsx(path);
    ASSERT_TRUE(book);
    const struct {
        const char* value;
        bool number;
        const char* format;
    } expected[] = {{"21090.4", true, "#,##0.00"}, {"-5", true, "0"},  {"0.5", true, "0.0"},
                    {"010101", false, ""},         {"A1-5", false, ""}, {"9.55", true, "0.000"},
                    {"990101", false, ""}};  // a resource code is a text, whatever its digits
    for (int k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(shown[k].toStdString());
        const XlsxCell* c = cellat(book->at(0), QStringLiteral("C%1").arg(k + 3));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->value, QString::fromUtf8(expected[k].value));
        EXPECT_EQ(c->number, expected[k].number);
        EXPECT_EQ(c->numfmt, QString::fromUtf8(expected[k].format));
    }
}

// A number cell carries its column's number format, so 1234.5 shows as
// 1234.50 in the workbook as on the page; a column without a format leaves
// its numbers General, and texts never take one.
TEST(ReportOutput, WorkbookNumbersTakeTheirColumnsFormat) {
    ReportTemplate t = test::billlist();
    t.fields.append({QStringLiteral("工程量"), FieldKind::Float});
    t.detail.columns.append(test::gridcolumn(QStringLiteral("工程量"), 2));
    Report r;
    r.load(t);
    r.append();
    r.setvalue(0, QStringLiteral("010101001001"));
    r.setvalue(1, QStringLiteral("挖一般土方"));
    r.setvalue(2, 1234.5);
    r.setvalue(3, 12.125);
    r.post();
    r.run();
    const QString path = test::tempDir() + QStringLiteral("/格式.xlsx");
    QString error;
    ASSERT_TRUE(writexlsx({{r.title(), &r}}, path, {}, &error)) << error.toStdString();
    const auto book = readxlsx(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const XlsxSheetContent& s = (*book)[0];
    const struct {
        const char* ref;
        bool number;
        const char* value;
        const char* numfmt;
    } cells[] = {
        {"A3", false, "010101001001", ""},
        {"C3", true, "1234.5", "0.00"},
        {"D3", true, "12.125", ""},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        const XlsxCell* cell = cellat(s, QString::fromLatin1(c.ref));
        ASSERT_NE(cell, nullptr) << dumpxlsx(*book).toStdString();
        EXPECT_EQ(cell->number, c.number);
        EXPECT_EQ(cell->value, QString::fromUtf8(c.value));
        EXPECT_EQ(cell->numfmt, QString::fromLatin1(c.numfmt));
    }
}

TEST(ReportOutput, DetailOnlyWorkbooksLeaveOutTheBands) {
    Report r;
    ran(r);
    const QString path = test::tempDir() + QStringLiteral("/明细.xlsx");
    XlsxOptions options;
    options.detailonly = true;
    ASSERT_TRUE(writexlsx({{r.title(), &r}}, path, options, nullptr));
    const auto book = readxlsx(path);
    ASSERT_TRUE(book);
    const QString dump = dumpxlsx(*book);
    EXPECT_FALSE(dump.contains(QStringLiteral("演示工程清单")));
    EXPECT_FALSE(dump.contains(QStringLiteral("合计")));
    EXPECT_TRUE(dump.contains(QStringLiteral("A1 s 清单项目")));
    EXPECT_TRUE(dump.contains(QStringLiteral("A3 s 010101001001")));
}

TEST(ReportOutput, SheetNamesAreMadeLegalAndUnique) {
    QStringList used;
    struct Case {
        QString wanted, name;
    };
    const QList<Case> cases = {
        {QStringLiteral("分部分项:工程/量[清单]?*"), QStringLiteral("分部分项_工程_量_清单___")},
        {QStringLiteral("'引号'"), QStringLiteral("引号")},
        {QString(40, QChar(0x8868)), QString(31, QChar(0x8868))},
        {QString(40, QChar(0x8868)), QString(28, QChar(0x8868)) + QStringLiteral("(2)")},
        {QString(), QStringLiteral("报表")},
        {QStringLiteral("history"), QStringLiteral("报表(2)")},
        {QStringLiteral("报表"), QStringLiteral("报表(3)")},
    };
    for (const Case& c : cases) EXPECT_EQ(sheetname(c.wanted, used), c.name) << c.wanted.toStdString();
}

TEST(ReportOutput, AFileThatIsNoWorkbookIsNotRead) {
    const QString path = test::tempDir() + QStringLiteral("/坏.xlsx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    QString error;
    EXPECT_FALSE(readxlsx(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("坏.xlsx")));
}

namespace {

std::uint32_t crc32of(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray& out, int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void put32(QByteArray& out, std::uint32_t v) {
    put16(out, int(v & 0xFFFF));
    put16(out, int(v >> 16));
}

// A part of a zip archive: its bytes as the archive holds them, stored
// (method 0) or deflated (8), and what they unpack to.
struct ZipEntry {
    QString name;
    QByteArray data;
    int method = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

ZipEntry storedentry(const QString& name, const QByteArray& data) {
    return {name, data, 0, crc32of(data), std::uint32_t(data.size())};
}

// `data` deflated as a zip entry holds it (zlib's stream without its
// header and check sum).
ZipEntry deflatedentry(const QString& name, const QByteArray& data) {
    const QByteArray z = qCompress(data, 9);  // 4 bytes of length, then a zlib stream
    return {name, z.mid(6, z.size() - 10), 8, crc32of(data), std::uint32_t(data.size())};
}

// A zip archive of the entries; the last directory entry claims an extra
// field of `lastextra` bytes that the file does not hold (a damaged
// archive: the claim runs past the end of the file).
QByteArray zipof(const QList<ZipEntry>& parts, int lastextra) {
    QByteArray out, directory;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const ZipEntry& e = parts[i];
        const QByteArray name = e.name.toUtf8();
        const std::uint32_t offset = std::uint32_t(out.size());
        const auto header = [&](QByteArray& to, bool central) {
            put32(to, central ? 0x02014b50u : 0x04034b50u);
            if (central) put16(to, 20);
            put16(to, 20);
            put16(to, 0x0800);  // names in UTF-8
            put16(to, e.method);
            put16(to, 0);
            put16(to, 0);
            put32(to, e.crc);
            put32(to, std::uint32_t(e.data.size()));
            put32(to, e.size);
            put16(to, int(name.size()));
            put16(to, central && i == parts.size() - 1 ? lastextra : 0);
            if (central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, offset);
            }
            to.append(name);
        };
        header(out, false);
        out.append(e.data);
        header(directory, true);
    }
    const std::uint32_t at = std::uint32_t(out.size());
    out.append(directory);
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, int(parts.size()));
    put16(out, int(parts.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, at);
    put16(out, 0);
    return out;
}

QByteArray storedzip(const QList<std::pair<QString, QByteArray>>& parts, int lastextra) {
    QList<ZipEntry> entries;
    for (const auto& [name, data] : parts) entries << storedentry(name, data);
    return zipof(entries, lastextra);
}

// The workbook part and its relationships for `count` sheets named 表1 …
// at xl/worksheets/sheetN.xml (the sheets themselves are the caller's).
QList<ZipEntry> workbookparts(int count) {
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    QString sheets, rels;
    for (int k = 1; k <= count; ++k) {
        sheets += QStringLiteral("<sheet name=\"表%1\" r:id=\"rId%1\"/>").arg(k);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/sheet%1.xml\"/>").arg(k);
    }
    return {storedentry(QStringLiteral("xl/workbook.xml"),
                        QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"http://schemas.openxmlformats.org/"
                                       "officeDocument/2006/relationships\"><sheets>%2</sheets></workbook>")
                            .arg(ns, sheets)
                            .toUtf8()),
            storedentry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                        QStringLiteral("<Relationships>%1</Relationships>").arg(rels).toUtf8())};
}

QString writtenxlsx(const QByteArray& bytes) {
    const QString path = test::tempDir() + QStringLiteral("/外来.xlsx");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

}  // namespace

TEST(ReportOutput, AWorkbookWhosePartsUnpackPastTheLimitIsRefused) {
    // 24 sheets of 40 MB of one byte pack into a file of under 2 MB: the
    // parts one workbook reads may unpack to 128 MB together, and a
    // workbook whose parts claim more is refused before any is unpacked.
    QList<ZipEntry> entries = workbookparts(24);
    const ZipEntry big = deflatedentry(QString(), QByteArray(40 * 1024 * 1024, ' '));
    for (int k = 1; k <= 24; ++k) {
        ZipEntry e = big;
        e.name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(k);
        entries << e;
    }
    const QByteArray zip = zipof(entries, 0);
    EXPECT_LT(zip.size(), 2 * 1024 * 1024);
    QString error;
    EXPECT_FALSE(readxlsx(writtenxlsx(zip), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("展开后超过128MB"))) << error.toStdString();
    // Listing the sheets alone refuses it as well.
    XlsxReader lister;
    error.clear();
    EXPECT_FALSE(lister.open(writtenxlsx(zip), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("展开后超过128MB"))) << error.toStdString();
    EXPECT_TRUE(lister.sheetnames().isEmpty());

    // Parts whose entries claim 1 KB each but unpack to 40 MB: either
    // read no further than their claims, or refused.
    QList<ZipEntry> liars = entries.mid(0, 8);
    for (qsizetype k = 2; k < liars.size(); ++k) liars[k].size = 1024;
    error.clear();
    if (const auto book = readxlsx(writtenxlsx(zipof(liars, 0)), &error))
        for (const XlsxSheetContent& s : *book) EXPECT_TRUE(s.cells.isEmpty());
    else
        EXPECT_TRUE(error.contains(QStringLiteral("展开后超过128MB"))) << error.toStdString();
    // Each sheet read alone is bounded the same way.
    for (int k = 0; k < 6; ++k) {
        XlsxReader one;
        ASSERT_TRUE(one.open(writtenxlsx(zipof(liars, 0)), &error)) << error.toStdString();
        error.clear();
        if (const auto sheet = one.sheet(k, &error))
            EXPECT_TRUE(sheet->cells.isEmpty()) << k;
        else
            EXPECT_TRUE(error.contains(QStringLiteral("展开后超过128MB"))) << k << error.toStdString();
    }
}

// When the archive's directory cannot be listed whole (its last entry
// claims an extra field past the end of the file), the lengths its parts
// claim are not known before they are read: each part still unpacks as far
// as its entry says, and what the parts unpack to together is counted as
// they are read. Six sheets of 40 MB, each packed as tightly as markup
// packs (so that none is cut off on its own), stop at 128 MB.
TEST(ReportOutput, AWorkbookWhoseDirectoryCannotBeListedStopsAtTheLimitWhileItsPartsUnpack) {
    QList<ZipEntry> entries = workbookparts(6);
    // 40 MB of lines picked at random from sixteen different ones: deflate
    // packs each into a back reference of a few bytes. (Not markup: what
    // is read is counted before it is parsed, and parsing 128 MB would only
    // make the test slow.)
    QList<QByteArray> lines;
    for (int k = 0; k < 16; ++k) lines << QByteArray(127, char('a' + k)) + '\n';
    QByteArray markup;
    markup.reserve(40 * 1024 * 1024);
    std::uint32_t seed = 12345;
    while (markup.size() < 40 * 1024 * 1024) {
        seed = seed * 1103515245u + 12345u;
        markup += lines[(seed >> 16) % 16];
    }
    const ZipEntry big = deflatedentry(QString(), markup);
    ASSERT_GT(big.data.size() * 100, qsizetype(big.size)) << "packed no tighter than a part may be";
    for (int k = 1; k <= 6; ++k) {
        ZipEntry e = big;
        e.name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(k);
        entries << e;
    }
    const QByteArray zip = zipof(entries, 8192);
    QString error;
    EXPECT_FALSE(readxlsx(writtenxlsx(zip), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("展开后超过128MB"))) << error.toStdString();
}

// A part unpacks to at most a hundred times its packed bytes (and 1 MB
// whatever it is packed into). A sheet of real rows packs to a tenth or a
// twentieth of itself; a run of one byte packs to a thousandth, and a
// workbook of 154 KB holding two sheets of 50 MB of blanks, inside the
// workbook's 128 MB, took 2 s and 290 MB to read. Such a sheet is now cut
// off with a message; the other sheets of its workbook still read.
TEST(ReportOutput, APartUnpackingFarPastItsPackedBytesIsCutOff) {
    const QString path = test::tempDir() + QStringLiteral("/千倍.xlsx");
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/parts_packed_a_thousand_to_one.xlsx")), path));
    const QString cutoff = QStringLiteral("其中的数据展开后超过压缩时的100倍，文件已损坏。");
    QString error;
    EXPECT_FALSE(readxlsx(path, &error));
    EXPECT_EQ(error, QStringLiteral("Excel文件[千倍.xlsx]无法读取：") + cutoff);
    XlsxReader book;
    ASSERT_TRUE(book.open(path, &error)) << error.toStdString();
    EXPECT_EQ(book.sheetnames(), (QStringList{"表1", "表2", "表3"}));
    const auto first = book.sheet(0, &error);  // its part is missing: an empty sheet
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_TRUE(first->cells.isEmpty());
    for (int k : {1, 2}) {
        error.clear();
        EXPECT_FALSE(book.sheet(k, &error)) << k;
        EXPECT_TRUE(error.endsWith(cutoff)) << k << error.toStdString();
    }

    // A sheet of 20,000 rows whose cells differ in their row numbers alone
    // packs as tightly as real markup packs, and reads whole.
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B%1\" s=\"1\"><v>1</v></c>"
                               "<c r=\"C%1\" s=\"1\"/><c r=\"D%1\" s=\"1\"/></row>")
                    .arg(r)
                    .toUtf8();
    const ZipEntry sheet = deflatedentry(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>").arg(ns).toUtf8() + rows + "</sheetData></worksheet>");
    EXPECT_GT(sheet.size, 8 * sheet.data.size()) << "packed to about a tenth, as real markup packs";
    const QByteArray zip = zipof(
        {storedentry(QStringLiteral("xl/workbook.xml"),
                     QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                                    "2006/relationships\"><sheets><sheet name=\"清单\" r:id=\"rId1\"/></sheets></workbook>")
                         .arg(ns)
                         .toUtf8()),
         storedentry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                     "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"),
         storedentry(QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("<sst><si><t>土方</t></si></sst>").toUtf8()),
         sheet},
        0);
    const auto tight = readxlsx(writtenxlsx(zip), &error);
    ASSERT_TRUE(tight) << error.toStdString();
    ASSERT_EQ(tight->size(), 1);
    EXPECT_EQ(tight->first().cells.size(), 40000);
    EXPECT_EQ(tight->first().cells.last().ref, QStringLiteral("B20000"));

    // Forty sheets of 1 MB of blanks each, every one inside what any part
    // may unpack to, in a workbook of some 60 KB: together they may unpack
    // to a hundred times the workbook's bytes (and 1 MB), no more.
    QList<ZipEntry> many;
    QString sheets, relations;
    for (int k = 1; k <= 40; ++k) {
        sheets += QStringLiteral("<sheet name=\"表%1\" r:id=\"rId%1\"/>").arg(k);
        relations += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/sheet%1.xml\"/>").arg(k);
        many << deflatedentry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(k),
                              QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>").arg(ns).toUtf8() +
                                  QByteArray(1000 * 1000, ' ') + "</sheetData></worksheet>");
    }
    many.prepend(storedentry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                             ("<Relationships>" + relations + "</Relationships>").toUtf8()));
    many.prepend(storedentry(
        QStringLiteral("xl/workbook.xml"),
        QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                       "2006/relationships\"><sheets>%2</sheets></workbook>")
            .arg(ns, sheets)
            .toUtf8()));
    const QByteArray manyzip = zipof(many, 0);
    ASSERT_LT(manyzip.size(), 100 * 1000);
    error.clear();
    EXPECT_FALSE(readxlsx(writtenxlsx(manyzip), &error));
    EXPECT_TRUE(error.endsWith(cutoff)) << error.toStdString();
}

namespace {

// `data` as deflate's stored blocks (packed to its own length), then a
// block of a kind deflate does not have: a part that unpacks to `data` and
// then fails, as a part whose packed bytes are damaged midway does.
ZipEntry breakingentry(const QString& name, const QByteArray& data) {
    QByteArray packed;
    for (qsizetype at = 0; at < data.size(); at += 65535) {
        const QByteArray piece = data.mid(at, 65535);
        packed.append(char(0));  // a stored block, not the last
        put16(packed, int(piece.size()));
        put16(packed, int(~piece.size() & 0xFFFF));
        packed.append(piece);
    }
    packed.append(char(0x07));  // the last block, of the kind 3 deflate lacks
    return {name, packed, 8, crc32of(data), std::uint32_t(data.size())};
}

// A sheet's markup: A1 "编码", B1 2.5, then `extra` (a cell's markup), then
// `rows` rows of two cells each from row 2 on.
QByteArray sheetmarkup(const QString& extra, int rows) {
    QString xml = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c>"
                                 "<c r=\"B1\"><v>2.5</v></c></row>") +
                  extra;
    for (int r = 2; r < rows + 2; ++r)
        xml += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>项%1</t></is></c>"
                              "<c r=\"B%1\"><v>%1.5</v></c></row>")
                   .arg(r);
    return (xml + QStringLiteral("</sheetData></worksheet>")).toUtf8();
}

// Sheet 0 of the workbook read with a watch: the sheet, and the furthest
// character of its markup the reader was seen to parse (0: none).
std::pair<std::optional<XlsxSheetContent>, qint64> sheetparsed(const QString& path, QString* error) {
    XlsxReader book;
    if (!book.open(path, error)) return {std::nullopt, -1};
    qint64 furthest = 0;
    auto sheet = book.sheet(0, error, [&furthest](qint64 done, qint64) {
        furthest = qMax(furthest, done);
        return false;
    });
    return {std::move(sheet), furthest};
}

}  // namespace

// A cell past the last row (1,048,576) or column (XFD) a sheet may have is
// a damaged sheet: it is refused naming the sheet and the cell, and the
// rest of its markup is not read. A workbook of 1 KB naming a cell
// A999999999 made the import set out a row for every number up to it (2 GB
// in 20 s, then the program's end), one naming a cell in column ZZZ on each
// of 60,000 rows 3.2 GB.
TEST(XlsxReader, ACellPastTheLastRowOrColumnIsRefusedNamingTheSheetAndTheCell) {
    const struct {
        const char* ref;
        std::optional<std::pair<int, int>> at;  // nullopt: past the sheet
    } cases[] = {
        {"A999999999", std::nullopt},
        {"A1048577", std::nullopt},
        {"A0000000001048577", std::nullopt},
        {"A99999999999999999999999", std::nullopt},
        {"XFE1", std::nullopt},
        {"ZZZ60000", std::nullopt},
        {"AAAA1", std::nullopt},
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA7", std::nullopt},
        {"XFD1048576", std::pair{1048575, 16383}},
        {"A1048576", std::pair{1048575, 0}},
        {"xfd1", std::pair{0, 16383}},
    };
    constexpr int kRows = 5000;
    for (const auto& c : cases) {
        const QString ref = QString::fromLatin1(c.ref);
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(xlsxcellpos(ref), c.at);
        QList<ZipEntry> parts = workbookparts(1);
        parts << deflatedentry(QStringLiteral("xl/worksheets/sheet1.xml"),
                               sheetmarkup(QStringLiteral("<row><c r=\"%1\"><v>1</v></c></row>").arg(ref), kRows));
        const QString path = writtenxlsx(zipof(parts, 0));
        QString error;
        const auto [sheet, parsed] = sheetparsed(path, &error);
        ASSERT_GE(parsed, 0) << error.toStdString();
        if (c.at) {
            ASSERT_TRUE(sheet) << error.toStdString();
            EXPECT_EQ(sheet->cells.size(), 3 + 2 * kRows);
            EXPECT_EQ(sheet->cells.at(2).ref, ref);
            continue;
        }
        EXPECT_FALSE(sheet);
        const QString shown = ref.size() > 24 ? ref.left(24) + QStringLiteral("…") : ref;
        EXPECT_EQ(error, QStringLiteral("Excel文件[外来.xlsx]无法读取：工作表[表1]中的单元格[%1]超出了工作表所能有的"
                                        "1048576行、16384列（A1:XFD1048576），文件已损坏。")
                             .arg(shown));
        // Read no further than that cell, at the head of 300 KB of rows.
        EXPECT_LT(parsed, 1000) << "characters of the sheet read";
        EXPECT_FALSE(readxlsx(path, &error));
    }
    // The two workbooks as they came, each refused at its first cell past
    // the sheet.
    for (const auto& [file, cell] : {std::pair{"xlsx_cell_past_last_row.xlsx", "A999999999"},
                                     std::pair{"xlsx_far_column_on_every_row.xlsx", "ZZZ1"}}) {
        SCOPED_TRACE(file);
        const QString path = test::tempDir() + QStringLiteral("/远.xlsx");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/") + QLatin1String(file)), path));
        QString error;
        const auto [sheet, parsed] = sheetparsed(path, &error);
        EXPECT_FALSE(sheet);
        EXPECT_TRUE(error.contains(QStringLiteral("的单元格[%1]超出了").arg(QLatin1String(cell)))) << error.toStdString();
        EXPECT_LT(parsed, 1000) << "characters of the sheet read";
    }
}

// A part whose unpacking fails partway (its packed bytes damaged) is no
// part: what came out before the failure is never parsed, and the workbook
// is refused naming the part. A workbook the fuzzer made, whose two sheet
// parts break after 7 MB of blanks, had them parsed each time (1.1 to
// 1.7 s an input).
TEST(XlsxReader, APartWhoseUnpackingFailsIsRefusedWithoutParsingWhatCameBefore) {
    // 20,000 rows of real cells, the part breaking after the last of them.
    const QByteArray markup = sheetmarkup({}, 20000);
    QList<ZipEntry> broken = workbookparts(1), whole = workbookparts(1);
    broken << breakingentry(QStringLiteral("xl/worksheets/sheet1.xml"), markup);
    whole << storedentry(QStringLiteral("xl/worksheets/sheet1.xml"), markup);
    QString error;
    const auto [sheet, parsed] = sheetparsed(writtenxlsx(zipof(broken, 0)), &error);
    EXPECT_FALSE(sheet);
    EXPECT_EQ(parsed, 0) << "characters of the broken part read";
    EXPECT_EQ(error, QStringLiteral("Excel文件[外来.xlsx]无法读取：其中的[xl/worksheets/sheet1.xml]解压时出错，文件已损坏。"));
    EXPECT_FALSE(readxlsx(writtenxlsx(zipof(broken, 0)), &error));
    // The same markup in a sound part reads whole.
    const auto read = sheetparsed(writtenxlsx(zipof(whole, 0)), &error).first;
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->cells.size(), 2 + 2 * 20000);

    // The fuzzer's workbook: its first sheet has no part (an empty sheet);
    // the other two break, refused with nothing of them read.
    const QString path = test::tempDir() + QStringLiteral("/断开.xlsx");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(test::fixture(QStringLiteral("workbook/xlsx_parts_broken_midway.xlsx")), path));
    XlsxReader book;
    ASSERT_TRUE(book.open(path, &error)) << error.toStdString();
    ASSERT_EQ(book.sheetnames().size(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        qint64 seen = 0;
        error.clear();
        const auto s = book.sheet(k, &error, [&seen](qint64 done, qint64) {
            seen = qMax(seen, done);
            return false;
        });
        if (k == 0) {
            ASSERT_TRUE(s) << error.toStdString();
            EXPECT_TRUE(s->cells.isEmpty());
            continue;
        }
        EXPECT_FALSE(s);
        EXPECT_EQ(error, QStringLiteral("Excel文件[断开.xlsx]无法读取：其中的[xl/worksheets/sheet%1.xml]解压时出错，文件已损坏。")
                             .arg(k + 1));
        EXPECT_EQ(seen, 0) << "characters read";
    }
}

// A damaged workbook read from outside: sheets whose parts the archive
// lacks come back empty, and a part named for several sheets is read once,
// as the first of them. The archive's last entry is damaged as well, so a
// reader that searched the archive again for every missing part would read
// that entry byte by byte thousands of times over (minutes, not a moment).
TEST(ReportOutput, AWorkbookNamingMissingOrRepeatedPartsIsReadOnce) {
    constexpr int missing = 3000;
    QString sheets = QStringLiteral("<sheet name=\"清单\" r:id=\"rIdA\"/><sheet name=\"又一张\" r:id=\"rIdB\"/>");
    QString rels = QStringLiteral("<Relationship Id=\"rIdA\" Target=\"worksheets/sheet1.xml\"/>"
                                  "<Relationship Id=\"rIdB\" Target=\"/xl/worksheets/sheet1.xml\"/>");
    for (int k = 0; k < missing; ++k) {
        sheets += QStringLiteral("<sheet name=\"缺%1\" r:id=\"rId%1\"/>").arg(k);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/gone%1.xml\"/>").arg(k);
    }
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QByteArray zip = storedzip(
        {{QStringLiteral("xl/workbook.xml"),
          QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships\"><sheets>%2</sheets></workbook>")
              .arg(ns, sheets)
              .toUtf8()},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          QStringLiteral("<Relationships>%1</Relationships>").arg(rels).toUtf8()},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          QStringLiteral("<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>土方</v></c>"
                         "</row></sheetData></worksheet>")
              .arg(ns)
              .toUtf8()}},
        8192);
    QString error;
    const auto book = readxlsx(writtenxlsx(zip), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->size(), missing + 1);
    EXPECT_EQ(book->at(0).name, QStringLiteral("清单"));
    const XlsxCell* a1 = cellat(book->at(0), QStringLiteral("A1"));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->value, QStringLiteral("土方"));
    EXPECT_EQ(book->at(1).name, QStringLiteral("缺0"));
    for (qsizetype k = 1; k < book->size(); ++k) EXPECT_TRUE(book->at(k).cells.isEmpty()) << k;
    // Listed alone, the same sheets; a missing part read alone is empty.
    XlsxReader lister;
    ASSERT_TRUE(lister.open(writtenxlsx(zip), &error)) << error.toStdString();
    QStringList names;
    for (const XlsxSheetContent& s : *book) names << s.name;
    EXPECT_EQ(lister.sheetnames(), names);
    const auto last = lister.sheet(missing, &error);
    ASSERT_TRUE(last) << error.toStdString();
    EXPECT_TRUE(last->cells.isEmpty());
    EXPECT_EQ(last->name, QStringLiteral("缺%1").arg(missing - 1));
}

namespace {

// Everything read of a sheet, looks included, one line per cell.
QString everything(const XlsxSheetContent& s) {
    QStringList out{QStringLiteral("sheet ") + s.name, QStringLiteral("merges ") + s.merges.join(QLatin1Char(' '))};
    for (const XlsxColumns& w : s.widths) out << QStringLiteral("cols %1-%2 %3").arg(w.first).arg(w.last).arg(w.width);
    for (const XlsxRowHeight& h : s.heights) out << QStringLiteral("row %1 %2").arg(h.row).arg(h.points);
    for (const XlsxCell& c : s.cells)
        out << QStringLiteral("%1 %2 [%3] fmt=%4 b%5 i%6 u%7 %8pt %9 border%10 a%11 v%12 wrap%13")
                   .arg(c.ref, c.number ? QStringLiteral("n") : QStringLiteral("s"), c.value, c.numfmt)
                   .arg(c.bold)
                   .arg(c.italic)
                   .arg(c.underline)
                   .arg(c.fontsize)
                   .arg(c.fontname)
                   .arg(c.border)
                   .arg(int(c.align))
                   .arg(int(c.valign))
                   .arg(c.wrap);
    return out.join(QLatin1Char('\n'));
}

// A workbook as another program saves one: shared strings (one of rich
// text runs), a date format of its own, looks by style, a merged title,
// column widths and row heights; its sheets listed in another order than
// their parts, one hidden, one empty, one named by an absolute target.
QByteArray foreignworkbook() {
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString r = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    const auto sheetxml = [&](const QString& inside) {
        return QStringLiteral("<worksheet xmlns=\"%1\">%2</worksheet>").arg(ns, inside).toUtf8();
    };
    return storedzip(
        {{QStringLiteral("xl/workbook.xml"),
          QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>"
                         "<sheet name=\"清单\" sheetId=\"1\" r:id=\"rId3\"/>"
                         "<sheet name=\"隐藏\" sheetId=\"2\" state=\"hidden\" r:id=\"rId1\"/>"
                         "<sheet name=\"空表\" sheetId=\"3\" r:id=\"rId2\"/>"
                         "<sheet name=\"日期\" sheetId=\"4\" r:id=\"rId4\"/>"
                         "</sheets></workbook>")
              .arg(ns, r)
              .toUtf8()},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          QByteArray("<Relationships>"
                     "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                     "<Relationship Id=\"rId2\" Target=\"worksheets/sheet3.xml\"/>"
                     "<Relationship Id=\"rId3\" Target=\"worksheets/sheet2.xml\"/>"
                     "<Relationship Id=\"rId4\" Target=\"/xl/worksheets/sheet4.xml\"/>"
                     "<Relationship Id=\"rId5\" Target=\"sharedStrings.xml\"/>"
                     "</Relationships>")},
         {QStringLiteral("xl/sharedStrings.xml"),
          QStringLiteral("<sst xmlns=\"%1\"><si><t>某工程分部分项清单</t></si><si><t>土方</t></si>"
                         "<si><r><t>挖</t></r><r><rPr><b/></rPr><t>基坑</t></r></si><si><t>m3</t></si></sst>")
              .arg(ns)
              .toUtf8()},
         {QStringLiteral("xl/styles.xml"),
          QStringLiteral("<styleSheet xmlns=\"%1\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/></numFmts>"
                         "<fonts><font><sz val=\"11\"/><name val=\"宋体\"/></font>"
                         "<font><b/><sz val=\"14\"/><name val=\"黑体\"/></font></fonts>"
                         "<borders><border/><border><left style=\"thin\"/></border></borders>"
                         "<cellXfs><xf numFmtId=\"0\" fontId=\"0\" borderId=\"0\"/>"
                         "<xf numFmtId=\"164\" fontId=\"0\" borderId=\"0\"/>"
                         "<xf numFmtId=\"2\" fontId=\"1\" borderId=\"1\"><alignment horizontal=\"center\" "
                         "vertical=\"center\" wrapText=\"1\"/></xf></cellXfs></styleSheet>")
              .arg(ns)
              .toUtf8()},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          sheetxml(QStringLiteral("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>"))},
         {QStringLiteral("xl/worksheets/sheet2.xml"),
          sheetxml(QStringLiteral(
              "<cols><col min=\"1\" max=\"1\" width=\"14.7109375\" customWidth=\"1\"/>"
              "<col min=\"2\" max=\"3\" width=\"30\"/></cols><sheetData>"
              "<row r=\"1\" ht=\"24\" customHeight=\"1\"><c r=\"A1\" s=\"2\" t=\"s\"><v>0</v></c>"
              "<c r=\"B1\" s=\"2\"/><c r=\"C1\" s=\"2\"/></row>"
              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>010101001001</t></is></c><c r=\"B3\" t=\"s\"><v>2</v></c>"
              "<c r=\"C3\" t=\"s\"><v>3</v></c><c r=\"D3\"><v>1234.5</v></c><c r=\"E3\" s=\"2\"><f>D3*2</f><v>2469</v></c>"
              "<c r=\"F3\" t=\"str\"><f>C3</f><v>m3</v></c><c r=\"G3\" t=\"b\"><v>1</v></c><c r=\"H3\"/></row>"
              "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>"))},
         {QStringLiteral("xl/worksheets/sheet3.xml"), sheetxml(QStringLiteral("<sheetData/>"))},
         {QStringLiteral("xl/worksheets/sheet4.xml"),
          sheetxml(QStringLiteral("<sheetData><row r=\"2\"><c r=\"B2\" s=\"1\"><v>45292</v></c>"
                                  "<c r=\"C2\" s=\"1\"/></row></sheetData>"))}},
        0);
}

}  // namespace

// The page wraps a text to the width of its cell or box; a workbook cell
// wraps by its own width, so it holds the text as given: a code of sixteen
// digits, a name, a column title and a title box the page breaks stay one
// line each, and a line break the text itself holds stays.
TEST(ReportOutput, ACellHoldsItsTextAsGivenWhereThePageWrapsIt) {
    ReportTemplate t = test::billlist();
    t.detail.columns[0].width = 1.5;
    t.detail.columns[0].title = QStringLiteral("项目编码及顺序码");
    t.detail.columns[1].width = 1.5;
    t.reportheader.controls[0].box = {0, 0, 1.5, 1};
    t.reportfooters << Band{
        1.2,
        true,
        {test::textbox(QStringLiteral("签署"), QStringLiteral("编制人：\n复核人："), {0, 0, 8, 1.2})}};
    Report r;
    r.load(t);
    test::addbill(r, QStringLiteral("1234567890123456"), QStringLiteral("挖沟槽土方\r\n三类土，深2m以内"),
                  16176.0);
    r.run();
    QStringList pagetexts;
    for (const Page& page : r.pages()) pagetexts << test::texts(page);
    const XlsxSheetContent s = writtenandread(r, QStringLiteral("换行.xlsx"));
    QStringList cells;
    for (const XlsxCell& c : s.cells)
        if (!c.number) cells << c.value;
    const struct {
        const char* what;
        const char* given;
        bool wrapped;  // the page breaks it where it has no break of its own
    } cases[] = {
        {"a code", "1234567890123456", true},
        {"a name, its own line break as \\n", "挖沟槽土方\n三类土，深2m以内", true},
        {"a column title", "项目编码及顺序码", true},
        {"a title box", "演示工程清单", true},
        {"a box's two lines", "编制人：\n复核人：", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString given = QString::fromUtf8(c.given);
        bool broken = false;
        for (const QString& text : pagetexts)
            broken = broken || (text != given && QString(text).remove(QLatin1Char('\n')) ==
                                                     QString(given).remove(QLatin1Char('\n')));
        EXPECT_EQ(broken, c.wrapped) << pagetexts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(cells.contains(given)) << cells.join(QLatin1Char('|')).toStdString();
    }
}

// Numbers cross the workbook as they are: a figure of more digits than six
// reads back whole, one made with float noise reads back as shown; a text or
// whole number of 16 digits, which a spreadsheet would round, is a text; a
// label and a figure that share a box of the page are two cells, the figure
// a number ("综合单价" and 67.3, never the text "综合单价 67.30").
TEST(ReportOutput, NumbersCrossTheWorkbookAsTheyAre) {
    ReportTemplate t = test::billlist();
    t.fields.append({QStringLiteral("工程量"), FieldKind::Float});
    t.fields.append({QStringLiteral("序号"), FieldKind::Integer});
    t.detail.columns.append(test::gridcolumn(QStringLiteral("工程量"), 2));
    t.detail.columns.append(test::gridcolumn(QStringLiteral("序号"), 4));
    t.detail.columns[0].width = 4;  // the code on one line
    // A label over the unit price's own box: one cell for both.
    t.reportfooters << Band{0.7, true,
                            {test::textbox(QStringLiteral("标签"), QStringLiteral("综合单价"), {0, 0, 3, 0.7}),
                             test::textbox(QStringLiteral("单价"), QStringLiteral("{{sum(合价):0.00}}"), {0, 0, 3, 0.7})}};
    Report r;
    r.load(t);
    r.append();
    r.setvalue(0, QStringLiteral("1234567890123456"));
    r.setvalue(1, QStringLiteral("挖一般土方"));
    r.setvalue(2, 0.673 * 100);  // 67.30000000000001
    r.setvalue(3, 1234.5678);
    r.setvalue(4, qlonglong(1234567890123456));
    r.post();
    r.run();
    const XlsxSheetContent s = writtenandread(r, QStringLiteral("数.xlsx"));
    const struct {
        const char* ref;
        bool number;
        const char* value;
    } cells[] = {
        {"A3", false, "1234567890123456"}, {"C3", true, "67.3"},  {"D3", true, "1234.5678"},
        {"E3", false, "1234567890123456"}, {"A4", false, "综合单价"}, {"B4", true, "67.3"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        const XlsxCell* cell = cellat(s, QString::fromLatin1(c.ref));
        ASSERT_NE(cell, nullptr) << dumpxlsx({s}).toStdString();
        EXPECT_EQ(cell->number, c.number);
        EXPECT_EQ(cell->value, QString::fromUtf8(c.value));
    }
    // Read from a workbook another program saved, a figure is the one it
    // holds, to the last digit.
    const QString foreign = test::tempDir() + QStringLiteral("/他方数.xlsx");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(storedzip(
            {{QStringLiteral("xl/workbook.xml"),
              QByteArray("<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<sheets><sheet name=\"数\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
             {QStringLiteral("xl/_rels/workbook.xml.rels"),
              QByteArray("<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>")},
             {QStringLiteral("xl/worksheets/sheet1.xml"),
              QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1234.5678</v></c>"
                         "<c r=\"B1\"><v>123456789.123456</v></c><c r=\"C1\" t=\"n\"><v>-0.000123456789</v></c>"
                         "</row></sheetData></worksheet>")}},
            0));
    }
    QString error;
    const auto other = readxlsx(foreign, &error);
    ASSERT_TRUE(other) << error.toStdString();
    QStringList read;
    for (const XlsxCell& c : other->at(0).cells) read << QStringLiteral("%1 %2 %3").arg(c.ref).arg(c.number).arg(c.value);
    EXPECT_EQ(read, (QStringList{"A1 1 1234.5678", "B1 1 123456789.123456", "C1 1 -0.000123456789"}));
}

// A sheet read alone, on a reader that read no other sheet, is what the
// whole workbook's read gives for it: values, looks, merges, widths and
// heights; the list is every sheet in the workbook's order, hidden ones
// too. Over a workbook another program saved and one this program wrote.
TEST(XlsxReader, EachSheetReadAloneIsWhatTheWholeReadGives) {
    const QString foreign = test::tempDir() + QStringLiteral("/他方.xlsx");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreignworkbook());
    }
    const QString written = test::tempDir() + QStringLiteral("/本方.xlsx");
    {
        XlsxSheetContent bill;
        bill.name = QStringLiteral("分部分项");
        XlsxCell title;
        title.ref = QStringLiteral("A1");
        title.value = QStringLiteral("某工程分部分项清单");
        title.bold = true;
        title.align = XlsxAlign::Center;
        bill.cells << title;
        bill.merges << QStringLiteral("A1:D1");
        bill.widths << XlsxColumns{1, 1, 28};
        bill.heights << XlsxRowHeight{0, 30};
        for (int r = 2; r < 40; ++r) {
            XlsxCell code, amount;
            code.ref = xlsxref(r, 0);
            code.value = QStringLiteral("0101010010%1").arg(r, 2, 10, QLatin1Char('0'));
            amount.ref = xlsxref(r, 3);
            amount.number = true;
            amount.value = QString::number(r * 12.5);
            amount.numfmt = QStringLiteral("0.00");
            amount.border = true;
            bill.cells << code << amount;
        }
        XlsxSheetContent empty, dates;
        empty.name = QStringLiteral("空表");
        dates.name = QStringLiteral("日期");
        XlsxCell day;
        day.ref = QStringLiteral("B2");
        day.number = true;
        day.value = QStringLiteral("45292");
        day.numfmt = QStringLiteral("yyyy-mm-dd");
        dates.cells << day;
        QString error;
        ASSERT_TRUE(writexlsxcontent({bill, empty, dates}, written, &error)) << error.toStdString();
    }
    for (const QString& path : {foreign, written}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        const auto whole = readxlsx(path, &error);
        ASSERT_TRUE(whole) << error.toStdString();
        QStringList names;
        for (const XlsxSheetContent& s : *whole) names << s.name;
        XlsxReader lister;
        ASSERT_TRUE(lister.open(path, &error)) << error.toStdString();
        EXPECT_EQ(lister.sheetnames(), names);
        // Backwards, each on a fresh reader: no sheet leans on one read before.
        for (int k = int(whole->size()) - 1; k >= 0; --k) {
            XlsxReader one;
            ASSERT_TRUE(one.open(path, &error)) << error.toStdString();
            const auto alone = one.sheet(k, &error);
            ASSERT_TRUE(alone) << k << error.toStdString();
            EXPECT_EQ(everything(*alone), everything(whole->at(k))) << k;
        }
        EXPECT_FALSE(lister.sheet(int(whole->size()), &error));
        EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
    }
    // What the foreign workbook holds, so the comparison above compares
    // something: the sheets in the workbook's order, shared and rich-text
    // strings, the date format, the styled title, an empty sheet.
    const auto book = readxlsx(foreign);
    ASSERT_TRUE(book);
    EXPECT_EQ(dumpxlsx(*book), QStringLiteral("sheet 清单\nmerge A1:C1\nA1 s 某工程分部分项清单\nA3 s 010101001001\n"
                                              "B3 s 挖基坑\nC3 s m3\nD3 n 1234.5\nE3 n 2469\nF3 s m3\nG3 s 1\n"
                                              "sheet 隐藏\nA1 s 土方\nsheet 空表\nsheet 日期\nB2 n 45292\n"));
    const XlsxCell* title = cellat(book->at(0), QStringLiteral("A1"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->bold && title->border && title->wrap);
    EXPECT_EQ(title->fontname, QStringLiteral("黑体"));
    const XlsxCell* day = cellat(book->at(3), QStringLiteral("C2"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->numfmt, QStringLiteral("yyyy/m/d"));
}

// Told how far the sheet's text has been read, the read stops where the
// watch answers true and gives no sheet.
TEST(XlsxReader, AWatchSeesTheSheetsTextReadAndStopsIt) {
    const QString path = test::tempDir() + QStringLiteral("/他方.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreignworkbook());
    }
    XlsxReader book;
    QString error;
    ASSERT_TRUE(book.open(path, &error)) << error.toStdString();
    QList<std::pair<qint64, qint64>> seen;
    const auto sheet = book.sheet(0, &error, [&](qint64 done, qint64 total) {
        seen << std::pair{done, total};
        return false;
    });
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_GE(seen.size(), 2 + 11);  // each row and cell
    for (qsizetype k = 0; k < seen.size(); ++k) {
        EXPECT_GT(seen[k].second, 0);
        EXPECT_LE(seen[k].first, seen[k].second);
        if (k > 0) {
            EXPECT_GE(seen[k].first, seen[k - 1].first);
        }
    }
    int calls = 0;
    error.clear();
    EXPECT_FALSE(book.sheet(0, &error, [&](qint64, qint64) { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Stopped once, the same reader reads the sheet again whole.
    const auto again = book.sheet(0, &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(everything(*again), everything(*sheet));
}

// Rich text (an information page) keeps the sizes it gives in points: a
// 36 pt character inks about 10 mm of a page drawn at one pixel a mm, as a
// text item of that size does.
TEST(ReportOutput, RichTextKeepsItsPointSizesOnThePage) {
    const auto inked = [](const PageItem& item) {
        Page page;
        page.size = QSizeF(100, 60);
        page.items = {item};
        QImage image(100, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.01, 0.01);
        paintpage(painter, page);
        painter.end();
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    PageItem rich;
    rich.kind = PageItem::Kind::RichText;
    rich.rect = QRectF(5, 5, 90, 50);
    rich.text = QStringLiteral("<html><body style=\"font-size:9pt\"><p style=\"font-size:36pt\">国</p></body></html>");
    PageItem plain;
    plain.kind = PageItem::Kind::Text;
    plain.rect = rich.rect;
    plain.valign = VAlign::Top;
    plain.font.size = 36;
    plain.text = QStringLiteral("国");
    const int richheight = inked(rich);
    const int plainheight = inked(plain);
    EXPECT_GE(richheight, 8);
    EXPECT_NEAR(richheight, plainheight, 2);
}
