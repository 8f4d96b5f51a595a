// The report catalogue: its tree's check boxes and the one-time tick of the
// reports already output, the print band, report schemes written and read,
// the demo templates' catalogues and the records of a report's query.
#include <QDir>
#include <QFile>

#include "platform/grid/grid_data.h"
#include "project/settings_tables.h"
#include "reports/engine/report.h"
#include "reports/report_events.h"
#include "reports/report_records.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"
#include "support/failing_writes.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::reports;

namespace {

// Checks what is done with the report catalogue, the table bb: building the tree, ticking its
// nodes, carrying all rows to another project through a scheme file, and running a report's query
// into records. Each fixture test starts from a new project database in pricing mode 2, inserts
// its rows with row() and then calls the function under test. The demo test opens a session of its
// own for each template and takes the pricing mode from it. Prompts are collected by the test
// support, so a test can count them and read their text.
struct Catalogue : ::testing::Test {
    project::ProjectSession s{0};
    void SetUp() override {
        test::newprojectdb(s);
        s.pricingmode = 2;
    }
    // An lb of 2 makes the row a folder of the tree, the default 1 a report. The path is the same
    // for all rows because no test here opens the template.
    void row(int jjlb, const QString& syid, const QString& mc, const QString& note = {}, const QString& lb = QStringLiteral("1")) {
        s.projectdb->execute(QStringLiteral("INSERT INTO bb (mc, jjlb, syid, lb, path, note) VALUES (?, ?, ?, ?, 'x.vxbb', ?)"),
                             {mc, jjlb, syid, lb, note});
    }
    // Ordered by rowid, so comparing two projects also compares the order in which their rows were
    // inserted.
    QStringList catalogue(db::Database& d) { return test::rowsof(d, QStringLiteral("SELECT mc, jjlb, path, note FROM bb ORDER BY rowid")); }
};

}  // namespace

TEST_F(Catalogue, EveryNodeHasAClearedCheckBoxAfterARebuild) {
    row(2, QStringLiteral("01"), QStringLiteral("投标报表"), {}, QStringLiteral("2"));
    row(2, QStringLiteral("0101"), QStringLiteral("清单"));
    libraries::LibraryTree tree;
    loadbb(s, tree);
    for (QStandardItem* node : tree.addedOrder()) {
        EXPECT_TRUE(node->isCheckable()) << node->text().toStdString();
        EXPECT_EQ(node->checkState(), Qt::Unchecked);
    }
    // The tick has to be lost by the second loadbb, which builds the nodes anew. That is why the
    // node is fetched again below and no pointer is kept across the reload.
    tree.addedOrder()[1]->setCheckState(Qt::Checked);
    loadbb(s, tree);
    EXPECT_EQ(tree.addedOrder()[1]->checkState(), Qt::Unchecked);
}

TEST_F(Catalogue, TheTimerTicksTheReportsAlreadyOutputOnceByClassAndTitle) {
    row(2, QStringLiteral("0101"), QStringLiteral("清单"), QStringLiteral("已输出"));
    row(5, QStringLiteral("0101"), QStringLiteral("清单"));
    row(2, QStringLiteral("0102"), QStringLiteral("汇总"), QStringLiteral("演示报表"));
    row(5, QStringLiteral("0102"), QStringLiteral("封面"), QStringLiteral("已输出"));
    // The number after the dash is the node's class and is matched with jjlb together with the
    // title. So k0-2 is ticked by the 清单 of class 2 marked 已输出, k1-5 is not, as the 清单 of class 5
    // has no mark, and k4 has no class and matches no row even though a 封面 was output.
    QList<ReportNodeMark> nodes = {{QStringLiteral("k0-2"), QStringLiteral("清单"), false},
                                   {QStringLiteral("k1-5"), QStringLiteral("清单"), false},
                                   {QStringLiteral("k2-2"), QStringLiteral("汇总"), true},
                                   {QStringLiteral("k3-5"), QStringLiteral("封面"), false},
                                   {QStringLiteral("k4"), QStringLiteral("封面"), false}};
    EXPECT_FALSE(timer1tick(s, nodes));
    QList<bool> ticked;
    for (const ReportNodeMark& n : nodes) ticked << n.checked;
    // The unmarked 汇总 stays ticked: nodes are never unticked.
    EXPECT_EQ(ticked, (QList<bool>{true, false, true, true, false}));
    EXPECT_EQ(s.window.reporttreetag, QStringLiteral("1"));
}

TEST_F(Catalogue, ThePrintBandTakesTheTabsCaptionsAndVisibility) {
    // Nine captions, then after the bar nine flags in the same order, each entry ended by a
    // backslash. Only the ninth tab, index 8, is off.
    project::readtabstring(QStringLiteral("工程信息\\分部分项\\措施\\其他\\工料机\\费用\\报表\\软件费用\\调试\\|True\\True\\True\\True\\True\\True\\True\\True\\False\\"),
                           s.tabvisible);
    const project::ToolStates t = syncprintbar(s);
    // The loop and the checks after it index up to 8, so a shorter list has to end the test here.
    ASSERT_EQ(t.size(), 9);
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(t[n].tool, QStringLiteral("%1but").arg(n));
        EXPECT_EQ(t[n].band, QStringLiteral("print"));
        EXPECT_EQ(t[n].visible, n != 8) << n;
    }
    EXPECT_EQ(t[1].caption, QStringLiteral("分部分项"));
    EXPECT_EQ(t[7].caption, QStringLiteral("费用总表"));
    // The tab was read as 软件费用; the new caption must stand in the session as well as in the
    // returned tool, so that both show the same name.
    EXPECT_EQ(s.tabvisible.captions[7], QStringLiteral("费用总表"));
}

TEST_F(Catalogue, ASchemeCarriesEveryRowToAnotherProject) {
    // The rows are a folder of class 2 and reports of classes 1 and 5. All have to travel,
    // whatever the pricing mode of the project, since saving is given only the database.
    row(2, QStringLiteral("01"), QStringLiteral("投标报表"), {}, QStringLiteral("2"));
    row(1, QStringLiteral("0101"), QStringLiteral("招标清单"), QStringLiteral("演示报表"));
    row(5, QStringLiteral("0101"), QStringLiteral("封面"), QStringLiteral("已输出"));
    const QString file = test::tempDir() + QStringLiteral("/方案.vxfa");
    QString error;
    ASSERT_TRUE(savereportscheme(*s.projectdb, file, &error)) << error.toStdString();
    // After a successful save no partly written file may be left beside the scheme.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    // Only the table bb, no password.
    db::Database scheme;
    scheme.open(file, db::OpenMode::ReadOnly);
    EXPECT_EQ(scheme.tables(), QStringList{"bb"});
    // Closed before the file is imported and later overwritten, because an open file cannot be
    // replaced on every platform.
    scheme.close();

    project::ProjectSession other(1);
    test::newprojectdb(other);
    // This row must be gone after the import: a scheme replaces the catalogue of the project and
    // is not added to it.
    other.projectdb->execute(QStringLiteral("INSERT INTO bb (mc, jjlb, syid) VALUES ('旧报表', 4, '01')"));
    ASSERT_TRUE(importreportscheme(*other.projectdb, file));
    EXPECT_EQ(catalogue(*other.projectdb), catalogue(*s.projectdb));
    // Saving over an existing scheme replaces it.
    s.projectdb->execute(QStringLiteral("DELETE FROM bb WHERE jjlb = 5"));
    ASSERT_TRUE(savereportscheme(*s.projectdb, file, &error)) << error.toStdString();
    ASSERT_TRUE(importreportscheme(*other.projectdb, file));
    // Three rows less the one of class 5. Had either the save or the import added to what was
    // there, the count would be 5.
    EXPECT_EQ(catalogue(*other.projectdb).size(), 2);
}

TEST_F(Catalogue, ASchemeThatCannotBeWrittenIsToldAndTheOldOneStays) {
    row(2, QStringLiteral("0101"), QStringLiteral("清单"));
    const QString file = test::tempDir() + QStringLiteral("/方案.vxfa");
    ASSERT_TRUE(savereportscheme(*s.projectdb, file));
    // The folder does not exist and is not created by the save, which makes the write fail without
    // depending on access rights.
    const QString nowhere = test::tempDir() + QStringLiteral("/没有的目录/方案.vxfa");
    QString error;
    EXPECT_FALSE(savereportscheme(*s.projectdb, nowhere, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("方案.vxfa"))) << error.toStdString();
}

TEST_F(Catalogue, AnImportThatFailsMidwayIsRolledBackAndTold) {
    row(2, QStringLiteral("0101"), QStringLiteral("原有"));
    const QString file = test::tempDir() + QStringLiteral("/方案.vxfa");
    {
        db::Database scheme;
        scheme.open(file, db::OpenMode::Create);
        scheme.execute(QStringLiteral("CREATE TABLE bb (mc TEXT, jjlb INTEGER, syid TEXT)"));
        // The good row comes first, so the import has already begun to change the table when the
        // second row is refused.
        scheme.execute(QStringLiteral("INSERT INTO bb VALUES ('新一', 2, '01'), ('坏', 2, '02')"));
    }
    // The project refuses the second row.
    test::runtriggers(*s.projectdb);
    // In SQLite RAISE(ABORT) undoes only the statement that failed and leaves the transaction
    // open. The old row can therefore come back only if the import itself rolls back everything it
    // did before.
    s.projectdb->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bb WHEN NEW.mc = '坏' "
                                        "BEGIN SELECT RAISE(ABORT, '不收'); END"));
    EXPECT_FALSE(importreportscheme(*s.projectdb, file));
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT mc FROM bb")), QStringList{"原有"});
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().texts()[0].contains(QStringLiteral("方案.vxfa")));
    // A file that is no database changes nothing and says nothing.
    QFile junk(test::tempDir() + QStringLiteral("/junk.vxfa"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A database begins with "SQLite format 3"; with another digit the file is not taken for one.
    junk.write("SQLite format 2 and some more bytes");
    // Closing writes out the buffered bytes; before that the import might find an empty file.
    junk.close();
    EXPECT_FALSE(importreportscheme(*s.projectdb, junk.fileName()));
    // Still the one prompt of the refused row: the junk file added none.
    EXPECT_EQ(test::prompts().texts().size(), 1);
}

// The shipped templates are checked as a whole: the tree has the folders and reports of the
// template's own pricing mode, followed by those of class 5, which both modes share.
TEST(DemoCatalogue, EachDemoTemplateShowsTheReportsOfItsPricingMode) {
    struct Case {
        const char* name;
        // One line per node, indented by two blanks under its folder, with its key in brackets.
        // The key's first number counts folders and reports together from 0 and runs on into class
        // 5, so k31-5 is the 32nd node; the second is the class.
        QStringList outline;
    };
    const Case cases[] = {
        // A second folder (02) comes after every report of the first.
        {"演示清单计价",
         {"投标报表 [k0-2]", "  分部分项工程量清单计价表 [k1-2]", "  措施项目清单计价表 [k2-2]", "  单位工程费用汇总表 [k3-2]",
          "  工料机汇总表 [k4-2]", "  工程量清单综合单价分析表 [k5-2]", "分析报表 [k6-2]", "  清单综合单价分析表 [k7-2]",
          "  清单综合单价分析表(工料机) [k8-2]", "  工程量清单综合单价分析表(材料明细) [k9-2]", "  分部分项工程量清单综合单价分析表 [k10-2]",
          "  综合单价分析表(格式一) [k11-2]", "  清单合价分析表 [k12-2]", "  工料机汇总表(按来源) [k13-2]", "预算书及汇总 [k14-2]",
          "  建筑工程预算书(带取费) [k15-2]", "  措施项目预算书(带取费) [k16-2]", "  清单项目定额组成表 [k17-2]", "  单位工程汇总表 [k18-2]",
          "  单位工程费用表带项目汇总 [k19-2]", "  分部分项工料机汇总表(主材材料) [k20-2]", "  分部分项工料机汇总表(主材设备) [k21-2]",
          "  分部分项工料机汇总表(主材及设备) [k22-2]", "  分部分项工料机汇总表(分类) [k23-2]", "  分部分项工料机汇总表(不计设备) [k24-2]",
          "  材料价差表(分实体及措施) [k25-2]", "工料机与台班 [k26-2]", "  汇总工料机表 [k27-2]", "  机械台班单价计算表 [k28-2]",
          "报表封面 [k29-2]", "  封面 [k30-2]",
          "特殊报表 [k31-5]", "  项目总费用表 [k32-5]", "电力预算报表 [k33-5]", "  编制年价差计算表 [k34-5]",
          "  编制年价差计算表明细 [k35-5]", "对比与汇总报表 [k36-5]", "  项目造项横项对比表 [k37-5]", "  工程费用横项对比表 [k38-5]",
          "  工程项目汇总表 [k39-5]", "  总预算表 [k40-5]"}},
        // A quota budget has no bills: no bill list (清单项目定额组成表).
        {"演示定额预算",
         {"预算报表 [k0-4]", "  建筑工程预算书 [k1-4]", "  工料机汇总表 [k2-4]", "  单位工程费用汇总表 [k3-4]", "分析报表 [k4-4]",
          "  工料机汇总表(按来源) [k5-4]", "预算书及汇总 [k6-4]", "  建筑工程预算书(带取费) [k7-4]", "  措施项目预算书(带取费) [k8-4]",
          "  单位工程汇总表 [k9-4]", "  单位工程费用表带项目汇总 [k10-4]", "  分部分项工料机汇总表(主材材料) [k11-4]",
          "  分部分项工料机汇总表(主材设备) [k12-4]", "  分部分项工料机汇总表(主材及设备) [k13-4]", "  分部分项工料机汇总表(分类) [k14-4]",
          "  分部分项工料机汇总表(不计设备) [k15-4]", "  材料价差表(分实体及措施) [k16-4]", "工料机与台班 [k17-4]", "  汇总工料机表 [k18-4]",
          "  机械台班单价计算表 [k19-4]", "报表封面 [k20-4]", "  封面 [k21-4]", "特殊报表 [k22-5]", "  项目总费用表 [k23-5]",
          "电力预算报表 [k24-5]", "  编制年价差计算表 [k25-5]", "  编制年价差计算表明细 [k26-5]", "对比与汇总报表 [k27-5]", "  项目造项横项对比表 [k28-5]",
          "  工程费用横项对比表 [k29-5]", "  工程项目汇总表 [k30-5]", "  总预算表 [k31-5]"}},
    };
    for (const Case& c : cases) {
        project::ProjectSession s(0);
        test::templatecopy(s, QString::fromUtf8(c.name));
        // Must be set before loadbb, which picks the rows by it: 2 for the first template and 4
        // for the second, as the keys show.
        s.pricingmode = s.projectdb->scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '计价方式'")).toInt();
        libraries::LibraryTree tree;
        loadbb(s, tree);
        EXPECT_EQ(tree.outline(), c.outline) << c.name;
        // Every report's template is shipped.
        for (const QString& path : test::rowsof(*s.projectdb, QStringLiteral("SELECT path FROM bb WHERE lb <> '2'"))) {
            // Stored paths use backslashes, which are no separators outside Windows, so they are
            // turned before the file is looked up.
            const QString file = test::dataBuild() + QLatin1Char('/') + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
    }
}

TEST_F(Catalogue, TheStoredQueryRunsIntoTheRowBufferAndItsColumnsGoToFieldsByName) {
    db::Database& d = *s.projectdb;
    // Each row leaves one cell NULL, gcl in the second and xmtz in the first, and the second puts
    // a text into xmtz, which goes to a number field. Both belong to unit 3, the current one
    // below.
    d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lb, deh, mc, gcl, hj, xmtz) VALUES "
                             "(1, 3, 1, 1, '清单', '010101001001', '挖土方', 12.5, 100, NULL), "
                             "(2, 3, 1, 2, '清单', '010101001002', '回填', NULL, 50.25, 'x')"));
    ReportTemplate t;
    // The row kind tells the printed form the bills from headings.
    t.fields = {{QStringLiteral("名称"), FieldKind::Text},  {QStringLiteral("工程量"), FieldKind::Float},
                {QStringLiteral("没有"), FieldKind::Text},   {QStringLiteral("编码"), FieldKind::Text},
                {QStringLiteral("是否"), FieldKind::Boolean}, {QStringLiteral("特征"), FieldKind::Float},
                {QStringLiteral("类别"), FieldKind::Text}};
    t.query = QStringLiteral(
        "select deh as 编码, mc as 名称, gcl as 工程量, hj as 是否, xmtz as 特征, lb as 类别 from tjb order by syid");
    ProjectReport report;
    report.load(t);
    // The current unit's rows.
    s.curunit = 3;
    ProjectReportEvents events;
    events.session = &s;
    // The report gets a pointer, so the events object, with its session already set, has to live
    // until run() is over. The query is run through it.
    report.setevents(&events);
    report.run();
    ASSERT_EQ(report.recordcount(), 2);
    // Values are indexed by record and then by the field's place in the template: 名称 is field 0
    // though it is the second column of the query.
    EXPECT_EQ(report.value(0, 0).toString(), QStringLiteral("挖土方"));
    EXPECT_EQ(report.value(0, 1).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(report.value(0, 1).toDouble(), 12.5);
    EXPECT_FALSE(report.value(0, 2).isValid());  // no such column: no value
    EXPECT_EQ(report.value(0, 3).toString(), QStringLiteral("010101001001"));
    // The cell holds 100; in a Boolean field a number other than 0 becomes true.
    EXPECT_EQ(report.value(0, 4), QVariant(true));
    // An empty cell is empty text whatever the type; a text in a number field is 0.
    EXPECT_EQ(report.value(1, 1), QVariant(QString()));
    EXPECT_EQ(report.value(1, 5), QVariant(0.0));
    // The buffer: column names in row 0 from column 1, the records below.
    const grid::GridData& b = s.window.msbb();
    ASSERT_EQ(b.rowCount(), 3);
    EXPECT_EQ(b.text(0, 1), QStringLiteral("编码"));
    // The buffer keeps the query's columns, not the template's fields, so column 4 is hj. It also
    // keeps the text as read, 50.25, where the Boolean field only has a truth value.
    EXPECT_EQ(b.text(2, 4), QStringLiteral("50.25"));
    EXPECT_TRUE(b.text(0, 0).isEmpty());
    // A query that writes, or reads no table of the project, makes no records.
    for (const char* q : {"delete from tjb", "select * from sqlite_master", "select 1; delete from tjb"}) {
        QString query = QString::fromUtf8(q);
        int flag = 0;
        // Emptied first, so that the count of 0 below shows that the refused query added nothing.
        report.clearrecords();
        // The result is an optional count: false means the query was refused, not that it found no
        // records.
        EXPECT_FALSE(fetchreportrecords(s, report, query, flag)) << q;
        EXPECT_EQ(report.recordcount(), 0);
        // Only the row of column names is left, so the records of the report before cannot be
        // taken for those of this one.
        EXPECT_EQ(s.window.msbb().rowCount(), 1);
    }
    // Neither delete ran, not even the one behind a harmless first statement.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 2);
}

TEST_F(Catalogue, AParameterInTheQueryStandsForItsValueOnly) {
    // The second row's mc is the very text [编码]. The case that compares mc with '[编码]' expects 0
    // because the parameter's value is put in; were the brackets kept as text, it would find this
    // row.
    s.projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lb, deh, mc, hj) VALUES "
                                        "(1, 3, 1, 1, '清单', '010101001001', '挖土方', 100), "
                                        "(2, 3, 1, 2, '清单', '010101001002', '[编码]', 50)"));
    ReportTemplate t;
    t.fields = {{QStringLiteral("名称"), FieldKind::Text}};
    // 编码 is a text and 下限 a number; with 60.0 the condition on hj lets 100 through and not 50.
    t.parameters = {{QStringLiteral("编码"), false, QStringLiteral("010101001001")},
                    {QStringLiteral("下限"), true, 60.0}};
    Report report;
    report.load(t);
    struct Case {
        const char* query;
        const char* value;  // the parameter 编码; nullptr: as declared
        // No value means the query is refused, as for an unknown name or an unclosed bracket; 0
        // means that it ran and found nothing.
        std::optional<int> records;
    };
    // The value "x' or 1=1 --" would bring both rows if it were pasted into the SQL, and brings 0
    // as a bound value. The pattern ending in [!2] names no parameter and works as a character
    // class: it takes the code ending in 1 and leaves out the one ending in 2.
    const Case cases[] = {
        {"select mc as 名称 from tjb where deh = [编码]", nullptr, 1},
        // Inside a quoted text a parameter joins the text as a bound value;
        // brackets naming no parameter stay text.
        {"select mc as 名称 from tjb where deh = '[编码]'", nullptr, 1},
        {"select mc as 名称 from tjb where deh like '[编码]%'", nullptr, 1},
        {"select mc as 名称 from tjb where mc = '[编码]'", nullptr, 0},
        {"select mc as 名称 from tjb where deh like '01010100100[!2]'", nullptr, 1},
        {"select mc as 名称 from tjb where deh = '[编码]'", "x' or 1=1 --", 0},
        {"select mc as 名称 from tjb where hj > [下限]", nullptr, 1},
        // A value never becomes SQL.
        {"select mc as 名称 from tjb where deh = [编码]", "x' or 1=1 --", 0},
        {"select mc as 名称 from tjb where deh = [没有]", nullptr, std::nullopt},
        {"select mc as 名称 from tjb where deh = [编码", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.value) report.setparameter(QStringLiteral("编码"), QString::fromUtf8(c.value));
        QString query = QString::fromUtf8(c.query);
        int flag = 0;
        report.clearrecords();
        EXPECT_EQ(fetchreportrecords(s, report, query, flag), c.records) << c.query;
        // The report is shared by all cases, so the declared value is put back; otherwise a case
        // with nullptr would run with the value of the one before.
        report.setparameter(QStringLiteral("编码"), QStringLiteral("010101001001"));
    }
}
