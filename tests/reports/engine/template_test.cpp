// Report definitions: reading, writing and refusing templates.
#include <QDir>
#include <QFile>

#include "report_fixture.h"
#include "reports/engine/report.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;

namespace {

// A definition with every part set to something other than its default.
ReportTemplate everything() {
    // Starts from the shared bill list and changes it part by part. A member left at its default
    // would compare equal even if the writer dropped it, so a new template member needs a value
    // here that differs from its default.
    ReportTemplate t = test::billlist();
    t.page = {QStringLiteral("A3"), true, 12.5, 10, 11, 9};
    t.query = QStringLiteral("select deh as 编码, mc as 名称, hj as 合价 from tjb where lb='清单' order by syid");
    // The round-trip test looks these four fields up by name to check their type codes, so a
    // renamed field must be renamed there too.
    t.fields << FieldDef{QStringLiteral("数量"), FieldKind::Integer} << FieldDef{QStringLiteral("是否"), FieldKind::Boolean}
             << FieldDef{QStringLiteral("日期"), FieldKind::Date} << FieldDef{QStringLiteral("其他"), FieldKind::Other};
    t.parameters << ParameterDef{QStringLiteral("zjf"), true, 1234.5};
    t.properties.insert(QStringLiteral("slotcount"), QStringLiteral("12"));
    Control rich = test::textbox(QStringLiteral("RichTextBox1"), QStringLiteral("<p><b>说明</b></p>"), {0, 1, 10, 2});
    rich.kind = ControlKind::RichText;
    Control picture = test::textbox(QStringLiteral("图标"), {}, {12, 0, 2, 2});
    picture.kind = ControlKind::Picture;
    // The length is given as 8 to match the bytes listed. 0x89 is not valid UTF-8 on its own, so
    // the picture comes back equal only if the text form carries it as bytes and not as
    // characters.
    picture.png = QByteArray("\x89PNG\r\n\x1a\n", 8);
    picture.border = true;
    t.reportheader.controls << rich << picture;
    Control bb1 = test::textbox(QStringLiteral("bb1"), QStringLiteral("页眉"), {0, 0, 10, 0.8}, Dock::Right);
    bb1.font = {10.5, true, true, true};
    bb1.align = HAlign::Right;
    bb1.valign = VAlign::Bottom;
    bb1.visible = false;
    t.pageheader = {0.8, false, {bb1}};
    GroupDef g;
    g.field = QStringLiteral("编码");
    g.newpage = true;
    g.header = {0.7, true, {test::textbox(QStringLiteral("分组"), QStringLiteral("{{编码}}"), {0, 0, 5, 0.7})}};
    g.footer = {0.5, true, {}};
    t.groups << g;
    t.detail.titlecells << TitleCell{QStringLiteral("金额"), QStringLiteral("金额(元)"), 1, QStringLiteral("名称"),
                                     QStringLiteral("合价"), false};
    t.detail.titleheight = 0.9;
    t.detail.rowheight = 0.7;
    // 2 is a weight the reader accepts; 3 is refused as damaged in the test of refusals below.
    t.detail.lineweight = 2;
    t.detail.fillblank = true;
    // Indexes columns that the bill list must already have: with fewer than two, these lines would
    // read past the end of the list.
    t.detail.columns[0].align = HAlign::Center;
    t.detail.columns[1].visible = false;
    t.reportfooters << Band{0.6, true, {test::textbox(QStringLiteral("表尾左"), {}, {0, 0, 5, 0.6})}};
    t.pagefooter = {0.8, true, {test::textbox(QStringLiteral("页码"), QStringLiteral("第{{page}}页"), {0, 0, 4, 0.6})}};
    return t;
}

// Puts the bytes under the test's temporary folder and returns the path. The file is closed when
// `f` goes out of scope, so its content is flushed before the caller opens it. Writing the same
// name again replaces the file.
QString writefile(const QByteArray& bytes, const QString& name) {
    const QString path = test::tempDir() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

}  // namespace

// Checks the round trip twice over: the definition read back must equal the one written, and the
// text written again must match byte for byte. The first catches lost values, the second any
// output that changes between saves.
TEST(ReportTemplate, WritesEveryPartAndReadsItBackAsItWas) {
    const ReportTemplate t = everything();
    const QByteArray text = writetemplate(t);
    TemplateError error;
    const auto back = readtemplate(text, QStringLiteral("全部.vxbb"), &error);
    ASSERT_TRUE(back) << error.message.toStdString();
    EXPECT_TRUE(*back == t);
    // Load then save gives the same text, from a file as from a text.
    Report r;
    ASSERT_TRUE(r.loadfromtext(text, QStringLiteral("全部")));
    EXPECT_EQ(r.text(), text);
    const QString path = test::tempDir() + QStringLiteral("/全部.vxbb");
    ASSERT_TRUE(r.savetofile(path));
    Report fromfile;
    ASSERT_TRUE(fromfile.loadfromfile(path));
    EXPECT_EQ(fromfile.text(), text);
    // The codes are asked of the report loaded from the file, so each kind has been through
    // writing and reading first. They are spelled as plain numbers, so a change to the mapping
    // fails here.
    EXPECT_EQ(fromfile.fieldtypecode(fromfile.fieldindex(QStringLiteral("数量"))), 3);
    EXPECT_EQ(fromfile.fieldtypecode(fromfile.fieldindex(QStringLiteral("合价"))), 5);
    EXPECT_EQ(fromfile.fieldtypecode(fromfile.fieldindex(QStringLiteral("是否"))), 7);
    EXPECT_EQ(fromfile.fieldtypecode(fromfile.fieldindex(QStringLiteral("日期"))), 8);
    EXPECT_EQ(fromfile.fieldtypecode(fromfile.fieldindex(QStringLiteral("编码"))), 1);
    EXPECT_EQ(fromfile.fieldtypecode(fromfile.fieldindex(QStringLiteral("其他"))), 0);
}

TEST(ReportTemplate, ShippedTemplatesAreReadAndKeptInTheirCanonicalText) {
    const QDir folder(QStringLiteral(GUJIA_SOURCE_DIR "/data/报表文件"));
    const QStringList files = folder.entryList({QStringLiteral("*.vxbb")}, QDir::Files);
    // Without this an empty or misplaced folder would pass, as the loop would check nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        Report r;
        TemplateError error;
        ASSERT_TRUE(r.loadfromtext(text, name, &error)) << error.message.toStdString();
        // Compares bytes, not meaning: a shipped template edited by hand fails if it loads but is
        // not laid out exactly as the writer would write it.
        EXPECT_EQ(r.text(), text) << name.toStdString();
        EXPECT_FALSE(r.query().isEmpty()) << name.toStdString();
        // Every column shows a field of the definition.
        for (const ColumnDef& c : r.definition().detail.columns)
            EXPECT_GE(r.fieldindex(c.field), 0) << name.toStdString() << " " << c.field.toStdString();
    }
}

TEST(ReportTemplate, RefusesWhatItCannotReadWithAMessageNamingItAndLoadsNothing) {
    const QByteArray good = writetemplate(test::billlist());
    QByteArray newer = good;
    // The bad copies are made by text replacement, which relies on the writer's exact spacing. If
    // a pattern no longer matched, the copy would stay good, load, and fail the case below.
    newer.replace("\"version\": 1", "\"version\": 2");
    QByteArray wrongweight = good;
    wrongweight.replace("\"lineweight\": 1", "\"lineweight\": 3");
    QByteArray wrongbox = good;
    // Puts a fifth number in front of the four of each box, so [0, 0, 5, 1] would become [1, 0, 0,
    // 5, 1].
    wrongbox.replace("\"box\": [", "\"box\": [1, ");
    QByteArray otherformat = good;
    otherformat.replace("gujia-report", "another-report");
    struct Case {
        const char* label;
        QByteArray text;
        TemplateFault fault;
        const char* says;
    };
    // Broken text that starts like a template counts as damaged, while content of another kind
    // counts as foreign. The binary case passes its length, 13, because it holds zero bytes that
    // would otherwise end the string early.
    const Case cases[] = {
        {"cut short", good.left(good.size() / 2), TemplateFault::Damaged, "已损坏"},
        {"not an object", "{\"format\": ", TemplateFault::Damaged, "已损坏"},
        {"old engine's binary", QByteArray("GRF\x01\x00\x00\x17report", 13), TemplateFault::Foreign, "不是本软件的报表格式"},
        {"xml", "<?xml version=\"1.0\"?><Report/>", TemplateFault::Foreign, "不是本软件的报表格式"},
        {"another format", otherformat, TemplateFault::Foreign, "不是本软件的报表格式"},
        {"newer", newer, TemplateFault::Newer, "较新版本"},
        {"line weight 3", wrongweight, TemplateFault::Damaged, "lineweight"},
        {"box of five", wrongbox, TemplateFault::Damaged, "box"},
    };
    for (const Case& c : cases) {
        Report r;
        // Loads a good template first, so that a refused load has something to lose and the last
        // check can show it was kept.
        ASSERT_TRUE(r.loadfromtext(good, QStringLiteral("原有")));
        TemplateError error;
        EXPECT_FALSE(r.loadfromtext(c.text, QStringLiteral("坏模板.vxbb"), &error)) << c.label;
        EXPECT_EQ(error.fault, c.fault) << c.label;
        EXPECT_TRUE(error.message.contains(QStringLiteral("坏模板.vxbb"))) << c.label << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.says))) << c.label << error.message.toStdString();
        // The report keeps what it had.
        EXPECT_EQ(r.text(), good) << c.label;
    }
}

TEST(ReportTemplate, FilesMustBeTemplatesOfAReasonableSize) {
    const QByteArray good = writetemplate(test::billlist());
    TemplateError error;
    EXPECT_TRUE(readtemplatefile(writefile(good, QStringLiteral("好.vxbb")), &error));
    // Only .vxbb files are read.
    EXPECT_FALSE(readtemplatefile(writefile(good, QStringLiteral("好.txt")), &error));
    // The same bytes were accepted just above under .vxbb, so the name alone decides here.
    EXPECT_EQ(error.fault, TemplateFault::Foreign);
    EXPECT_TRUE(error.message.contains(QStringLiteral("好.txt")));
    // A template over the limit is refused before it is parsed.
    QByteArray big = good;
    // Adds the whole limit in spaces to a text that is not empty, so the size is over by the
    // length of the good template, whatever the limit is.
    big.append(QByteArray(kMaxTemplateBytes, ' '));
    EXPECT_FALSE(readtemplatefile(writefile(big, QStringLiteral("大.vxbb")), &error));
    EXPECT_EQ(error.fault, TemplateFault::Oversized);
    EXPECT_TRUE(error.message.contains(QStringLiteral("大.vxbb")));
    // The limit holds for text handed over directly too, not just for files.
    EXPECT_FALSE(readtemplate(big, QStringLiteral("大"), &error));
    EXPECT_EQ(error.fault, TemplateFault::Oversized);
    EXPECT_FALSE(readtemplatefile(test::tempDir() + QStringLiteral("/没有.vxbb"), &error));
    // `error` still holds Oversized from the call before, so this also shows that a failed read
    // sets the fault anew.
    EXPECT_EQ(error.fault, TemplateFault::Unreadable);
}
