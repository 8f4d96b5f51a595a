// Project information pages: what a node shows, the page grid's heading,
// read-only page queries, fields, the basis and a unit's own page.
#include "project/info_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

struct Pages : ::testing::Test {
    ProjectSession session{0};
    void SetUp() override {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->openMemory();
        createprojectdatabase(*session.projectdb);
        session.curunit = 5;
        auto& db = d();
        db.execute("INSERT INTO gcgl (stid, mc) VALUES (5, '土建'), (6, '安装')");
        const QVariantList pages[] = {
            {"01", "封面", "封面.htm", "", "", ""},
            {"0101", "编制说明", "", "<p>工程 <b>&lt;#gcmc#&gt;</b> 造价 &lt;#zzj#&gt;</p>", "", ""},
            {"0102", "填表说明", "", "<p>说明</p>", "", ""},
            {"0103", "工程信息", "", "", "", ""},
            {"0105", "土方计算", "select jclx,tz,gcl1 from tbl土方计算 where lb=1 order by stid", "1200|800|900",
             "基础类型|特征|工程量", ""},
            {"0106", "暂列金额", "select mc,dw,je from zlje where syid='1'", "2000|600|900", "名称|单位|金额",
             "a|b|c"},
            {"0107", "项目汇总", "select mc,je from xmb", "3000|1000", "名称|金额", ""},
            {"0108", "坏页", "select x from nowhere", "", "", ""},
        };
        for (const auto& p : pages)
            db.execute("INSERT INTO gcxxtree (syid, mc, path, nr, row1, row2) VALUES (?,?,?,?,?,?)", p);
        db.execute("INSERT INTO gcxx (id, bl, mc, nr, syid) VALUES (1, 'gcmc', '工程名称', 'A<&B', '0103'),"
                   " (2, 'jsdw', '建设单位', '甲方', '0103'), (3, 'zzj', '总造价', '100', '0104')");
        db.execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (5, 'mj', '面积', 12.5), (6, 'mj', '面积', 99)");
        db.execute("INSERT INTO \"tbl土方计算\" (glid, lb, jclx, tz) VALUES (5, 1, '条基', 'a'), (6, 1, '独基', 'b'),"
                   " (5, 2, '坑', 'c')");
    }
    db::Database& d() { return *session.projectdb; }
};

TEST_F(Pages, NodesPlanWhatTheyShow) {
    EXPECT_EQ(planpage(d(), 2, "编制说明", 5).kind, PageKind::Text);

    PagePlan info = planpage(d(), 4, "工程信息", 5);
    EXPECT_EQ(info.kind, PageKind::Info);
    EXPECT_EQ(info.section, "0103");
    EXPECT_EQ(info.auxtable, "gcxx");
    EXPECT_FALSE(info.rowsediting);

    PagePlan earth = planpage(d(), 5, "土方计算", 5);
    EXPECT_EQ(earth.kind, PageKind::Side);
    EXPECT_EQ(earth.auxtable, "tbl土方计算");
    EXPECT_TRUE(earth.earthwork);
    EXPECT_EQ(earth.auxtablekind, 1);
    EXPECT_TRUE(earth.rowsediting);
    EXPECT_FALSE(earth.colourfirstrow);
    const auto rows = runpagequery(d(), earth.query, earth.params);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->rows.size(), 1);  // the current unit's rows of lb=1 only
    EXPECT_EQ(rows->rows[0][0].toString(), "条基");

    PagePlan sums = planpage(d(), 6, "暂列金额", 5);
    EXPECT_EQ(sums.auxtable, "zlje");
    EXPECT_FALSE(sums.earthwork);
    EXPECT_EQ(sums.layout.fixedrows, 3);
    EXPECT_EQ(sums.layout.row2, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(runpagequery(d(), sums.query, sums.params).has_value());

    // The table as the definition's last word.
    PagePlan summary = planpage(d(), 7, "项目汇总", 5);
    EXPECT_EQ(summary.auxtable, "xmb");
    EXPECT_TRUE(summary.colourfirstrow);
    EXPECT_EQ(summary.layout.widths, (QList<int>{3000, 1000}));
    EXPECT_EQ(summary.layout.row1, (QStringList{"名称", "金额"}));
    EXPECT_EQ(summary.layout.fixedrows, 2);

    // A table the project does not have, or no page: the grid stays.
    EXPECT_EQ(planpage(d(), 8, "坏页", 5).kind, PageKind::Missing);
    EXPECT_EQ(planpage(d(), 9, "没有", 5).kind, PageKind::Missing);
}

TEST_F(Pages, AuxTableIsKeptPerWindow) {
    ProjectSession other(1);
    applyplan(session, planpage(d(), 5, "土方计算", 5));
    EXPECT_EQ(session.auxtable, "tbl土方计算");
    EXPECT_EQ(session.auxtablekind, 1);
    EXPECT_EQ(other.auxtable, "gcxx");
    applyplan(session, planpage(d(), 9, "没有", 5));
    EXPECT_EQ(session.auxtable, "tbl土方计算");
}

TEST_F(Pages, PageQueriesOnlyRead) {
    const QString refused[] = {
        "delete from gcxx",
        "select 1; delete from gcxx",
        "select * from sqlite_master",
        "select load_extension('x')",
        "update gcxx set nr='x'",
        "select * from nowhere",
    };
    for (const QString& sql : refused) EXPECT_FALSE(runpagequery(d(), sql).has_value()) << sql.toStdString();
    EXPECT_EQ(d().scalar("SELECT count(*) FROM gcxx").toInt(), 3);
    EXPECT_TRUE(runpagequery(d(), "select mc, nr from gcxx where syid='0103';").has_value());

    const PageData info = infosection(d(), "0103");
    EXPECT_EQ(info.columns, (QStringList{"id", "bl", "mc", "nr", "stid"}));
    ASSERT_EQ(info.rows.size(), 2);
    EXPECT_EQ(info.rows[1][1].toString(), "jsdw");
}

// A side page's query carries the row key last (stid, or the rowid of a
// provisional sum), which the grid's cell saving uses; a table with neither
// gives no key and the page stays read-only.
TEST_F(Pages, SidePagesCarryTheirRowKeyLast) {
    d().execute("INSERT INTO zlje (glid, syid, id, mc, dw, je) VALUES (5, '1', 1, '暂列', '项', 3)");
    d().execute("INSERT INTO gcxxtree (syid, mc, path) VALUES ('0109', '设计费', 'select mc,je from sjf')");
    struct Case {
        int position;
        QString name;
        QString key;
        int columns;
    };
    const Case cases[] = {{5, "土方计算", "stid", 4}, {6, "暂列金额", "rowid", 4}, {7, "项目汇总", "stid", 3},
                          {10, "设计费", "", 2}};
    for (const Case& c : cases) {
        const PagePlan plan = planpage(d(), c.position, c.name, 5);
        ASSERT_EQ(plan.kind, PageKind::Side) << c.name.toStdString();
        EXPECT_EQ(plan.keycolumn, c.key) << c.name.toStdString();
        const auto data = runpagequery(d(), plan.query, plan.params);
        ASSERT_TRUE(data.has_value()) << plan.query.toStdString();
        EXPECT_EQ(data->columns.size(), c.columns) << c.name.toStdString();
        if (!c.key.isEmpty()) {
            EXPECT_EQ(data->columns.last(), c.key) << c.name.toStdString();
        }
    }
    const PagePlan sums = planpage(d(), 6, "暂列金额", 5);
    const auto rows = runpagequery(d(), sums.query, sums.params);
    ASSERT_EQ(rows->rows.size(), 1);
    EXPECT_EQ(rows->rows[0].last().toLongLong(), d().scalar("SELECT rowid FROM zlje").toLongLong());
    EXPECT_FALSE(validauxtable(d(), ""));
    EXPECT_FALSE(validauxtable(d(), "nowhere"));
}

TEST_F(Pages, FieldsAreFilledAsText) {
    d().execute("UPDATE gcgl SET dek = '演示'");
    QTextDocument doc;
    doc.setHtml("<p>工程 <b>&lt;#gcmc#&gt;</b> 面积 &lt;#mj#&gt; 未知 &lt;#nokey#&gt;</p>");
    EXPECT_EQ(fillfields(doc, fieldvalues(d(), 5)), 2);
    // 面积 is a variable of both units: the project's.
    EXPECT_EQ(doc.toPlainText(), "工程 A<&B 面积 111.50 未知 <#nokey#>");
    // The value kept the bold of its field and stayed text.
    QTextDocument bold;
    bold.setHtml(doc.toHtml());
    EXPECT_EQ(bold.toPlainText(), doc.toPlainText());
    EXPECT_TRUE(doc.toHtml().contains("A&lt;&amp;B"));

    EXPECT_EQ(fieldinsertion("zzj—总造价"), "<#zzj#>");
    EXPECT_EQ(fieldinsertion("总造价"), "");
    EXPECT_EQ(fielditems(d(), 5), (QStringList{"gcmc—工程名称", "jsdw—建设单位", "zzj—总造价", "mj—面积"}));
}

// Every figure of a page is the project's, whichever unit is current: a
// key the units' variables carry shows the sum of what each unit's fee
// summary shows for it (each rounded to the 合价小数位 decimals, then added),
// written to those decimals, whatever the project information keeps and
// whether or not it names the key; the project summary's own figures,
// which every unit holds for the whole project, are not added up.
TEST_F(Pages, TotalFieldsShowTheProjectsFiguresWhicheverUnitIsCurrent) {
    d().execute("UPDATE gcgl SET dek = '演示', zj = CASE stid WHEN 5 THEN 1000.004 ELSE 234.5 END");
    d().execute("INSERT INTO gcxx (id, bl, mc, nr, syid) VALUES (4, 'zjf', '直接费', '0', '0104')");
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (5, 'zjf', '分部分项合计', 700.25), "
                "(6, 'ZJF', '分部分项合计', 100), (6, 'rgf', '人工费', 20867.2551), (5, 'glf', '管理费', 0.005), "
                "(6, 'glf', '管理费', 0.005), (5, 'xzzj', '项目总造价', 1234.5), (6, 'xzzj', '项目总造价', 1000)");
    // A grouping node without a library is no unit: its figures count nowhere.
    d().execute("INSERT INTO gcgl (stid, mc, zj) VALUES (1, '项目', 99999)");
    d().execute("INSERT INTO xtbl (glid, bl, mc, je) VALUES (1, 'zjf', '分部分项合计', 99999)");
    const QString page = "造价<#zzj#> 直接费<#zjf#> 名称<#gcmc#> 人工<#rgf#> 管理<#glf#> 面积<#mj#> 项目<#xzzj#>";
    struct Case {
        const char* decimals;  // 合价小数位; empty: none stored
        qint64 unit;
        const char* shown;
    };
    const Case cases[] = {
        {"", 5, "造价1234.50 直接费800.25 名称A<&B 人工20867.26 管理0.02 面积111.50 项目1234.50"},
        {"", 6, "造价1234.50 直接费800.25 名称A<&B 人工20867.26 管理0.02 面积111.50 项目1000.00"},
        {"0.0", 5, "造价1234.5 直接费800.3 名称A<&B 人工20867.3 管理0.0 面积111.5 项目1234.5"},
        {"0", 6, "造价1235 直接费800 名称A<&B 人工20867 管理0 面积112 项目1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        SCOPED_TRACE(c.unit);
        d().execute("DELETE FROM xtxx WHERE mc = '合价小数位'");
        if (*c.decimals) writextxx(d(), "合价小数位", c.decimals, RowWrite::AddWhenMissing);
        QTextDocument doc;
        doc.setPlainText(page);
        fillfields(doc, fieldvalues(d(), c.unit));
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.shown));
    }
}

TEST(PageFields, UnknownKeysShortAndEmptyMarkersByMode) {
    const QList<QPair<QString, QString>> values{{"xmmc", "桥"}, {"blank", ""}};
    struct Case {
        UnknownField mode;
        const char* in;
        const char* out;
    } cases[] = {
        // A marker on the very first character is a field like any other.
        {UnknownField::Keep, "<#XMMC#>与<#no#>", "桥与<#no#>"},
        {UnknownField::Remove, "<#xmmc#>与<#no#>止", "桥与止"},
        {UnknownField::Remove, "a<#>b<##>c<#blank#>d", "abcd"},
        {UnknownField::Blanks, "[<#no#>][<#blank#>]", "[      ][         ]"},
        {UnknownField::Blanks, "a<#>b<##>c", "abc"},
        {UnknownField::Keep, "a<#>b", "a<#>b"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QString::fromUtf8(c.in));
        fillfields(doc, values, c.mode);
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST_F(Pages, DescriptionPageRawWhenEditingElseFilled) {
    const auto page = readpage(d(), "编制说明", 5);
    ASSERT_TRUE(page.has_value());
    QTextDocument raw, filled;
    raw.setHtml(loaddescpage(d(), *page, 5, {}, 2, false));
    filled.setHtml(loaddescpage(d(), *page, 5, {}, 2, true));
    EXPECT_EQ(raw.toPlainText(), "工程 <#gcmc#> 造价 <#zzj#>");
    EXPECT_EQ(filled.toPlainText(), "工程 A<&B 造价 100");
}

// A key without a value keeps the form's layout with blanks as long as its
// marker; an empty field goes; a field on the very first character fills.
TEST_F(Pages, ViewedPageBlanksFieldsWithoutValue) {
    d().execute("INSERT INTO gcxx (id, bl, mc, nr, syid) VALUES (4, 'kong', '空', '', '0103')");
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"<#gcmc#>起", "A<&B起"},
        {"名:<#nokey#>|后", "名:         |后"},
        {"值:<#kong#>|后", "值:        |后"},
        {"a<##>b<#>c", "abc"},
        {"<#jsdw#><#JSDW#>", "甲方甲方"},
    };
    for (const Case& c : cases) {
        QTextDocument page;
        page.setPlainText(QString::fromUtf8(c.text));
        d().execute("UPDATE gcxxtree SET nr=? WHERE syid='0102'", {page.toHtml()});
        const auto row = readpage(d(), "填表说明", 5);
        ASSERT_TRUE(row.has_value());
        QTextDocument shown;
        shown.setHtml(loaddescpage(d(), *row, 5, {}, 3, true));
        EXPECT_EQ(shown.toPlainText(), QString::fromUtf8(c.shown)) << c.text;
        shown.setHtml(loaddescpage(d(), *row, 5, {}, 3, false));
        EXPECT_EQ(shown.toPlainText(), QString::fromUtf8(c.text));
    }
}

// The stored text first; else the page file: an absolute path that exists,
// else the name in 用户报表's folder of the node's kind, then in 用户报表.
TEST_F(Pages, PageFilesByStoredPathThenByKindFolder) {
    const QString home = gj::test::programFolder();
    const QDir root(home);
    auto write = [&](const QString& relative, const QByteArray& text) {
        root.mkpath(QFileInfo(root.filePath(relative)).path());
        QFile f(root.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("用户报表/封面.htm", "<p>封面</p>");
    write("用户报表/总说明/说明.htm", "<p>总说明</p>");
    write("用户报表/填表说明/说明.htm", "<p>填表</p>");
    write("elsewhere/own.htm", "<p>own file</p>");
    write("elsewhere/notes.txt", "secret");
    const QString own = root.filePath("elsewhere/own.htm");
    const QString plain = root.filePath("elsewhere/notes.txt");
    struct Case {
        QString path;
        QString nr;
        int position;
        QString text;
    };
    const Case cases[] = {
        {"封面.htm", "", 1, "<p>封面</p>"},
        {"封面.htm", "<p>stored</p>", 1, "<p>stored</p>"},
        {"说明.htm", "", 3, "<p>总说明</p>"},
        {"说明.htm", "", 2, "<p>填表</p>"},
        {"说明.htm", "", 1, ""},  // neither in 封面 nor in 用户报表 itself
        {"说明.htm", "", 4, ""},
        {"C:\\程序\\用户报表\\总说明\\说明.htm", "", 3, "<p>总说明</p>"},
        {own, "", 1, "<p>own file</p>"},
        {plain, "", 1, ""},
        {"../设置.ini", "", 1, ""},
        {"../elsewhere/own.htm", "", 1, ""},
        {"/etc/passwd", "", 1, ""},
        {"", "", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagetext(InfoPage{"01", "封面", c.path, c.nr, "", ""}, home, c.position), c.text)
            << c.path.toStdString() << " @" << c.position;
}

// A page file is read whole up to its limit and refused past it, with the
// file named: one that grows without end (a device) as well.
TEST(PageFile, IsReadUpToItsLimitAndRefusedPastIt) {
    const QDir root(gj::test::tempDir());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(root.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return root.filePath(name);
    };
    const QByteArray full = "<p>" + QByteArray(kMostPageBytes - 7, 'x') + "</p>";
    const QString atlimit = write("满.htm", full);
    const QString past = write("过大.htm", full + "\n");
    QString error;
    const std::optional<QString> read = readpagefile(atlimit, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), kMostPageBytes);
    struct Case {
        QString path;
        QString said;
    };
    const QList<Case> refused = {
        {past, QStringLiteral("文件[%1]过大（4096 KB），超过页面文件的上限 4096 KB，未能读入。")
                   .arg(QDir::toNativeSeparators(past))},
        {root.filePath("没有.htm"), QStringLiteral("文件[%1]不存在。").arg(QDir::toNativeSeparators(root.filePath("没有.htm")))},
    };
    for (const Case& c : refused) {
        error.clear();
        EXPECT_FALSE(readpagefile(c.path, &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.said);
    }
    if (QFileInfo::exists("/dev/zero")) {
        error.clear();
        EXPECT_FALSE(readpagefile("/dev/zero", &error));
        EXPECT_TRUE(error.contains("过大")) << error.toStdString();
    }
    // A text node's page past the limit shows nothing rather than stall the window.
    EXPECT_EQ(pagetext(InfoPage{"01", "封面", atlimit, "", "", ""}, {}, 1).size(), kMostPageBytes);
    EXPECT_EQ(pagetext(InfoPage{"01", "封面", past, "", "", ""}, {}, 1), QString());
}

TEST_F(Pages, BasisIsWrittenAndReadBack) {
    writebasis(d(), "依据'一");
    writebasis(d(), "依据'二");
    EXPECT_EQ(readbasis(d()), "依据'二");
    EXPECT_EQ(d().scalar("SELECT count(*) FROM xtxx WHERE mc='编制依据'").toInt(), 1);
}

TEST_F(Pages, UnitDescriptionIsAskedOnceAndWinsForItsUnit) {
    gj::test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(createunitdescription(session), UnitPageResult::Declined);
    EXPECT_FALSE(readpagebycode(d(), "5").has_value());

    gj::test::prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(createunitdescription(session), UnitPageResult::Created);
    EXPECT_EQ(gj::test::prompts().lasttext(), "是否为当前工程创建单独的编制说明?");
    const int asked = gj::test::prompts().texts().size();
    EXPECT_EQ(createunitdescription(session), UnitPageResult::Existed);
    EXPECT_EQ(gj::test::prompts().texts().size(), asked);

    d().execute("UPDATE gcxxtree SET nr='<p>单位</p>' WHERE syid='5'");
    EXPECT_EQ(readpage(d(), "编制说明", 5)->syid, "5");
    EXPECT_EQ(readpage(d(), "编制说明", 6)->syid, "0101");
    EXPECT_EQ(readpage(d(), "编制说明")->syid, "0101");
    // The unit's own page is no node of the tree.
    for (const InfoPage& p : infopages(d())) EXPECT_NE(p.syid, "5");

    d().execute("DELETE FROM gcxxtree WHERE syid='0101'");
    session.curunit = 6;
    EXPECT_EQ(createunitdescription(session), UnitPageResult::NoProjectPage);
}

TEST(TreeDispatch, ActionsByTree) {
    EXPECT_EQ(treeaction(0, 0), TreeAction::LoadPage);
    EXPECT_EQ(treeaction(4, 6), TreeAction::Workbook);
    EXPECT_EQ(treeaction(4, 1), TreeAction::BrowseLibrary);
    for (int t : {1, 2, 3, 7, 8}) EXPECT_EQ(treeaction(t, 6), TreeAction::BrowseLibrary);
    EXPECT_EQ(treeaction(5, 0), TreeAction::ResourceFilter);
    EXPECT_EQ(treeaction(6, 0), TreeAction::Report);
    EXPECT_EQ(treeaction(9, 0), TreeAction::None);

    const QString home = gj::test::programFolder();
    QDir(home).mkpath("主材文件");
    QFile f(QDir(home).filePath("主材文件/钢材.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(workbookpath(home, "钢材").has_value());
    EXPECT_FALSE(workbookpath(home, "木材").has_value());
    EXPECT_FALSE(workbookpath(home, "../钢材").has_value());
}

}  // namespace
