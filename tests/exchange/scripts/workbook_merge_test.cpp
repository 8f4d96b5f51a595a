// Merging exported workbooks into one named after the project.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include "exchange/scripts/workbook_merge.h"
#include "reports/engine/report_xlsx.h"
#include "reports/engine/xlsx_cells.h"
#include "support/test_support.h"

namespace gj::exchange {
namespace {

class Opener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

reports::XlsxSheetContent sheet(const QString& name, const QString& title, double amount) {
    reports::XlsxSheetContent s;
    s.name = name;
    s.cells << reports::XlsxCell{QStringLiteral("A1"), false, title, true};
    s.cells << reports::XlsxCell{QStringLiteral("A2"), false, QStringLiteral("合计"), false};
    s.cells << reports::XlsxCell{QStringLiteral("B2"), true, QString::number(amount), false};
    s.merges << QStringLiteral("A1:C1");
    s.widths << reports::XlsxColumns{0, 0, 24} << reports::XlsxColumns{1, 2, 12};
    return s;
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
    Opener opener;
    QString folder;
    void SetUp() override {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        folder = test::tempDir();
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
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
    // An earlier result of the project is replaced without a question.
    QDir().mkpath(test::programFolder() + "/我的工程文件");
    writepart(result(), {sheet("旧", "旧", 0)});

    const MergeResult r = mergexls(folder, QStringLiteral("/somewhere/教学楼.vxqd"));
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
    // The parts went, the rest stayed; the result was opened once.
    EXPECT_EQ(QDir(folder).entryList({"*.xlsx"}, QDir::Files), QStringList{});
    EXPECT_TRUE(QFile::exists(folder + "/说明.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/sub/c.xlsx"));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(result())});
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST_F(WorkbookMerge, NoPartsDoesNothing) {
    const MergeResult r = mergexls(folder, QStringLiteral("教学楼.vxqd"));
    EXPECT_FALSE(r.merged);
    EXPECT_FALSE(QFile::exists(result()));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(WorkbookMerge, UnreadablePartIsToldAndEveryPartStays) {
    writepart(folder + "/a.xlsx", {sheet("一", "一", 1)});
    QFile bad(folder + "/b.xlsx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a zip");
    bad.close();
    const MergeResult r = mergexls(folder, QStringLiteral("教学楼.vxqd"));
    EXPECT_FALSE(r.merged);
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().texts()[0].contains(QStringLiteral("b.xlsx")));
    EXPECT_EQ(QDir(folder).entryList({"*.xlsx"}, QDir::Files), (QStringList{"a.xlsx", "b.xlsx"}));
    EXPECT_FALSE(QFile::exists(result()));
    EXPECT_TRUE(opener.opened.isEmpty());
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

#include "workbook_merge_test.moc"
