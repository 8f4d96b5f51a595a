// Merging exported workbooks into one named after the project.
#include <QDir>
#include <QFile>

#include "exchange/scripts/workbook_merge.h"
#include "platform/ui/messages.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "support/test_support.h"

namespace gj::exchange {
namespace {

reports::XlsxCell cell(const char* ref, const QString& value, bool number = false) {
    reports::XlsxCell c;
    c.ref = QString::fromLatin1(ref);
    c.value = value;
    c.number = number;
    return c;
}

// A part's sheet as a report export writes it: a bold title merged over
// three columns, a total in a bordered, right-aligned number cell shown to
// the cent in the report's font, an empty framed box, widths and a row height.
reports::XlsxSheetContent sheet(const QString& name, const QString& title, double amount) {
    reports::XlsxSheetContent s;
    s.name = name;
    reports::XlsxCell a1 = cell("A1", title);
    a1.bold = true;
    a1.align = reports::XlsxAlign::Center;
    a1.fontname = QStringLiteral("宋体");
    a1.fontsize = 16;
    reports::XlsxCell b2 = cell("B2", QString::number(amount), true);
    b2.numfmt = QStringLiteral("0.00");
    b2.border = true;
    b2.align = reports::XlsxAlign::Right;
    b2.valign = reports::XlsxVAlign::Center;
    b2.fontname = QStringLiteral("宋体");
    b2.fontsize = 9;
    b2.italic = true;
    b2.wrap = true;
    reports::XlsxCell c2 = cell("C2", {});
    c2.border = true;
    s.cells << a1 << cell("A2", QStringLiteral("合计")) << b2 << c2;
    s.merges << QStringLiteral("A1:C1");
    s.widths << reports::XlsxColumns{0, 0, 24} << reports::XlsxColumns{1, 2, 12};
    s.heights << reports::XlsxRowHeight{0, 28.5};
    return s;
}

// A cell's look as text: "fmt border align valign font size b i wrap".
QString lookof(const reports::XlsxCell& c) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7%8%9")
        .arg(c.numfmt)
        .arg(c.border ? "border" : "")
        .arg(int(c.align))
        .arg(int(c.valign))
        .arg(c.fontname)
        .arg(c.fontsize)
        .arg(c.bold ? "b" : "")
        .arg(c.italic ? "i" : "")
        .arg(c.wrap ? "w" : "");
}

const reports::XlsxCell* at(const reports::XlsxSheetContent& s, const char* ref) {
    for (const auto& c : s.cells)
        if (c.ref == QLatin1String(ref)) return &c;
    return nullptr;
}

void writepart(const QString& path, const QList<reports::XlsxSheetContent>& sheets) {
    QString error;
    ASSERT_TRUE(reports::writexlsxcontent(sheets, path, &error)) << error.toStdString();
}

// "name|A1 text bold|B2 value|merges|widths" per sheet.
QStringList described(const QList<reports::XlsxSheetContent>& book) {
    QStringList out;
    for (const auto& s : book) {
        QString a1, b2;
        bool bold = false;
        for (const auto& c : s.cells) {
            if (c.ref == QLatin1String("A1")) {
                a1 = c.value;
                bold = c.bold;
            }
            if (c.ref == QLatin1String("B2")) b2 = c.value;
        }
        QStringList widths;
        for (const auto& w : s.widths) widths << QStringLiteral("%1-%2:%3").arg(w.first).arg(w.last).arg(w.width);
        out << QStringList{s.name, a1 + (bold ? " b" : ""), b2, s.merges.join(','), widths.join(',')}.join('|');
    }
    return out;
}

class WorkbookMerge : public ::testing::Test {
protected:
    QString folder;
    void SetUp() override { folder = test::tempDir(); }
    QString result() const { return test::programFolder() + QStringLiteral("/我的工程文件/教学楼.xlsx"); }
};

TEST_F(WorkbookMerge, PartsInNameOrderBecomeOneWorkbookNamedAfterTheProject) {
    writepart(folder + "/b报表.xlsx", {sheet("分部分项", "分部分项工程量清单", 250)});
    writepart(folder + "/a报表.xlsx", {sheet("封面", "封面", 1), sheet("分部分项", "另一张表", 3.5)});
    // Not parts: another kind of file, and a workbook in a subfolder.
    QFile other(folder + "/说明.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QDir(folder).mkdir("sub");
    writepart(folder + "/sub/c.xlsx", {sheet("子", "子", 0)});
    // An earlier workbook of that name is replaced (the caller has asked).
    QDir().mkpath(test::programFolder() + "/我的工程文件");
    writepart(result(), {sheet("旧", "旧", 0)});

    const MergeResult r = mergexls(folder, result());
    ASSERT_TRUE(r.merged) << r.error.toStdString();
    EXPECT_EQ(r.path, result());
    QString error;
    const auto book = reports::readxlsx(result(), &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(described(*book), (QStringList{
                                    "封面|封面 b|1|A1:C1|0-0:24,1-2:12",
                                    "分部分项|另一张表 b|3.5|A1:C1|0-0:24,1-2:12",
                                    "分部分项(2)|分部分项工程量清单 b|250|A1:C1|0-0:24,1-2:12",
                                }));
    // The parts went, the rest stayed; nothing was asked or told.
    EXPECT_EQ(QDir(folder).entryList({"*.xlsx"}, QDir::Files), QStringList{});
    EXPECT_TRUE(QFile::exists(folder + "/说明.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/sub/c.xlsx"));
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// Every sheet of the merged workbook shows as its part did: number formats,
// borders (an empty framed box too), fonts, alignment, merges, widths and
// row heights, for the first part and for the ones copied after it.
TEST_F(WorkbookMerge, EverySheetKeepsTheLooksOfItsPart) {
    writepart(folder + "/01.xlsx", {sheet("清单", "分部分项工程量清单", 394.59)});
    writepart(folder + "/02.xlsx", {sheet("汇总", "单位工程费用汇总表", 9.55)});
    QString error;
    const auto part = reports::readxlsx(folder + "/02.xlsx", &error);
    ASSERT_TRUE(part) << error.toStdString();
    const MergeResult r = mergexls(folder, result());
    ASSERT_TRUE(r.merged) << r.error.toStdString();
    const auto book = reports::readxlsx(r.path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->size(), 2);
    const reports::XlsxSheetContent written = sheet("汇总", "单位工程费用汇总表", 9.55);
    for (const auto& s : {book->at(0), book->at(1), part->at(0)}) {
        SCOPED_TRACE(s.name.toStdString());
        for (const char* ref : {"A1", "A2", "B2", "C2"}) {
            const auto* c = at(s, ref);
            ASSERT_TRUE(c) << ref;
            EXPECT_EQ(lookof(*c), lookof(*at(written, ref))) << ref;
        }
        EXPECT_EQ(s.merges, QStringList{"A1:C1"});
        ASSERT_EQ(s.heights.size(), 1);
        EXPECT_EQ(s.heights[0].row, 0);
        EXPECT_DOUBLE_EQ(s.heights[0].points, 28.5);
        ASSERT_EQ(s.widths.size(), 2);
        EXPECT_EQ(s.widths[1].width, 12);
    }
    // The figure is the one written, in its shortest form.
    EXPECT_EQ(at(book->at(0), "B2")->value, QStringLiteral("394.59"));
    EXPECT_EQ(at(book->at(1), "B2")->value, QStringLiteral("9.55"));
}

// A workbook of 我的工程文件 already there is replaced only when the user says
// so; No keeps it and the new one goes beside it.
TEST_F(WorkbookMerge, AnEarlierWorkbookIsReplacedOnlyWhenTheUserSaysSo) {
    QDir().mkpath(test::programFolder() + "/我的工程文件");
    writepart(result(), {sheet("旧", "旧", 0)});
    const QString second = test::programFolder() + QStringLiteral("/我的工程文件/教学楼(2).xlsx");
    struct Case {
        ui::Answer answer;
        QString written;
        QString kept;
    };
    for (const Case& c : {Case{ui::Answer::No, second, "旧"}, Case{ui::Answer::Yes, result(), "新"}}) {
        SCOPED_TRACE(c.answer == ui::Answer::Yes ? "yes" : "no");
        test::prompts().clear();
        writepart(folder + "/a.xlsx", {sheet("新", "新", 1)});
        test::prompts().answer(c.answer);
        const MergeResult r = mergexls(folder, freeworkbookpath(mergedworkbookpath(test::programFolder(), "教学楼.vxqd")));
        ASSERT_TRUE(r.merged) << r.error.toStdString();
        EXPECT_EQ(r.path, c.written);
        EXPECT_EQ(test::prompts().texts(), QStringList{replaceworkbookquestion(result())});
        const auto old = reports::readxlsx(result());
        ASSERT_TRUE(old);
        EXPECT_EQ(old->at(0).name, c.kept);
    }
    EXPECT_TRUE(QFile::exists(second));
    // No file there: nothing is asked.
    test::prompts().clear();
    const QString fresh = test::programFolder() + QStringLiteral("/我的工程文件/新楼.xlsx");
    EXPECT_EQ(freeworkbookpath(fresh), fresh);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    // The audit report's workbook has a name of its own.
    EXPECT_EQ(mergedworkbookpath("/p", "/d/教学楼.vxqd", kAuditWorkbook), QStringLiteral("/p/我的工程文件/教学楼(分析报告).xlsx"));
}

TEST_F(WorkbookMerge, NoPartsDoesNothing) {
    const MergeResult r = mergexls(folder, result());
    EXPECT_FALSE(r.merged);
    EXPECT_FALSE(QFile::exists(result()));
}

TEST_F(WorkbookMerge, AnUnreadablePartComesBackByNameAndEveryPartStays) {
    writepart(folder + "/a.xlsx", {sheet("一", "一", 1)});
    QFile bad(folder + "/b.xlsx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a zip");
    bad.close();
    const MergeResult r = mergexls(folder, result());
    EXPECT_FALSE(r.merged);
    EXPECT_TRUE(r.error.contains(QStringLiteral("b.xlsx"))) << r.error.toStdString();
    EXPECT_EQ(QDir(folder).entryList({"*.xlsx"}, QDir::Files), (QStringList{"a.xlsx", "b.xlsx"}));
    EXPECT_FALSE(QFile::exists(result()));
}

TEST_F(WorkbookMerge, ResultNameIsAPlainFileName) {
    const struct {
        const char* project;
        const char* name;
    } cases[] = {{"/d/教学楼.vxqd", "教学楼.xlsx"}, {"C:\\d\\办公楼.vxqd", "办公楼.xlsx"},
                 {"/d/a..b.vxqd", "a_b.xlsx"},  {"", "未命名工程.xlsx"}};
    for (const auto& c : cases)
        EXPECT_EQ(mergedworkbookpath("/p", QString::fromUtf8(c.project)),
                  QStringLiteral("/p/我的工程文件/") + QString::fromUtf8(c.name))
            << c.project;
}

}  // namespace
}  // namespace gj::exchange

