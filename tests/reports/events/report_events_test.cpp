// The report events on a small project: what the fetch handler hands the
// report (bill paging, unit filter, work tables, price differences,
// composite prices, one item's rows), the per-bill resource quantities,
// the initialise handler's page set-up and parameters, and the page
// numbers and analysis slots of the page-start handler.
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/common/shared_procedures.h"
#include "platform/grid/grid_data.h"
#include "reports/bill_printing.h"
#include "reports/command_hooks.h"
#include "reports/report_events.h"
#include "reports/report_params.h"
#include "reports/report_services.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::reports;

namespace {

FieldDef textfield(const char* name) { return {QString::fromUtf8(name), FieldKind::Text}; }
FieldDef numberfield(const char* name) { return {QString::fromUtf8(name), FieldKind::Float}; }

struct ReportEventsTest : ::testing::Test {
    project::ProjectSession s{0};
    ProjectReport report;

    void SetUp() override {
        reportstate() = {};
        resetcommandhooks();
        test::newprojectdb(s);
        s.curunit = 3;
        s.pricingmode = 2;
    }
    void TearDown() override {
        reportstate() = {};
        resetcommandhooks();
    }
    db::Database& db() { return *s.projectdb; }
    void sql(const QString& text, const QVariantList& params = {}) { db().execute(text, params); }

    void load(const QString& title, const QString& query, const QList<FieldDef>& fields) {
        ReportTemplate t;
        t.title = title;
        t.query = query;
        t.fields = fields;
        report.load(t);
    }
    void run(const QString& tag = QStringLiteral("1")) {
        report.viewertag = tag;
        if (!report.handlers) {
            auto h = std::make_unique<ProjectReportEvents>();
            h->session = &s;
            report.handlers = std::move(h);
        }
        report.setevents(report.handlers.get());
        report.run();
    }
    QStringList column(const char* field) {
        QStringList out;
        const int f = report.fieldindex(QString::fromUtf8(field));
        for (int r = 0; r < report.recordcount(); ++r) out << report.value(r, f).toString();
        return out;
    }
    // Three bills in unit 3 (and one in unit 4), each with a quota item.
    void bills() {
        for (int b = 1; b <= 3; ++b) {
            sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc, nr, xmtz, gcl, dj, hj) "
                               "VALUES (?, 3, 1, ?, 2, ?, '清单', ?, ?, ?, ?, 10, 5, 50)"),
                {b * 10, b * 10, b, QStringLiteral("Q%1").arg(b), QStringLiteral("清单%1").arg(b),
                 QStringLiteral("内容%1").arg(b), QStringLiteral("特征%1").arg(b)});
            sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, gcl, xs, hj) "
                               "VALUES (?, 3, 1, ?, 3, ?, '子目', 3, ?, '子目', 20, 10, 40)"),
                {b * 10 + 1, b * 10 + 1, b, QStringLiteral("A%1-1").arg(b)});
        }
        sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc) VALUES (99, 4, 1, 1, 2, 3, "
                           "'清单', 'OTHER', '别的单位')"));
    }
};

}  // namespace

TEST_F(ReportEventsTest, ABillPagedReportShowsTheViewersBillAndLaterBillsKeepTheFirstBillsParameters) {
    bills();
    sql(QStringLiteral("INSERT INTO gcxx (bl, nr, syid, id) VALUES ('YSMC', '演示工程', '0103', 1)"));
    load(QStringLiteral("分部分项工程量清单"),
         QStringLiteral("select deh as 编码,mc as 名称,lb as 类别 from tjb where id1=1 and lbid=2 order by syid"),
         {textfield("编码"), textfield("名称"), textfield("类别")});
    run(QStringLiteral("1"));
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("Q1")});
    EXPECT_EQ(report.billpagecount, 3);
    EXPECT_EQ(report.parametertext(QStringLiteral("页数")), QStringLiteral("1"));
    EXPECT_EQ(report.parametertext(QStringLiteral("总页数")), QStringLiteral("3"));
    EXPECT_EQ(report.parametertext(QStringLiteral("项目名称")), QStringLiteral("演示工程"));
    EXPECT_EQ(report.parametertext(QStringLiteral("清单工作内容")), QStringLiteral("内容1"));

    // Bill 3: the parameters of bill 1 stay, the bill's own follow it.
    sql(QStringLiteral("UPDATE gcxx SET nr = '改名' WHERE bl = 'YSMC'"));
    run(QStringLiteral("3"));
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("Q3")});
    EXPECT_EQ(report.parametertext(QStringLiteral("页数")), QStringLiteral("3"));
    EXPECT_EQ(report.parametertext(QStringLiteral("总页数")), QStringLiteral("3"));
    EXPECT_EQ(report.parametertext(QStringLiteral("项目名称")), QStringLiteral("演示工程"));
    EXPECT_EQ(report.parametertext(QStringLiteral("清单工作内容")), QStringLiteral("内容3"));
    EXPECT_EQ(report.parametertext(QStringLiteral("清单项目特征")), QStringLiteral("特征3"));
    EXPECT_EQ(report.parametertext(QStringLiteral("清单定额号")), QStringLiteral("A3-1"));

    // A query that is not paged by bill resets the bill count.
    load(QStringLiteral("清单"), QStringLiteral("select deh as 编码,lb as 类别 from tjb where lbid=2 order by syid"),
         {textfield("编码"), textfield("类别")});
    run();
    EXPECT_EQ(column("编码"), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}));
    EXPECT_EQ(report.billpagecount, 0);
}

// Each sheet numbers its bills from 1: the pages run through the bills of
// sheet 1, then those of the measures sheet, each page with its own bill's
// items and parameters only; bills stand at any level of the outline.
TEST_F(ReportEventsTest, EachBillPageHoldsItsOwnSheetsBillWhereverItSits) {
    bills();
    // Bill 1 of the measures sheet, under a heading (level 2), with an item.
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc, nr, gcl) VALUES "
                       "(200, 3, 10, 1, 1, 0, '分部', '', '脚手架工程', NULL, 1), "
                       "(201, 3, 10, 2, 2, 1, '清单', 'M1', '综合脚手架', '搭拆', 500)"));
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, gcl, hj) "
                       "VALUES (202, 3, 10, 3, 3, 1, '子目', 3, 'A10-1', '脚手架', 5, 90)"));
    load(QStringLiteral("分部分项工程量清单"),
         QStringLiteral("select deh as 编码,mc as 名称,lb as 类别 from tjb where id1=1 and lb='清单' order by syid"),
         {textfield("编码"), textfield("名称"), textfield("类别")});
    run(QStringLiteral("1"));
    EXPECT_EQ(report.billpagecount, 4);
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("Q1")});
    EXPECT_EQ(report.parametertext(QStringLiteral("清单定额号")), QStringLiteral("A1-1"));
    run(QStringLiteral("4"));
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("M1")});
    EXPECT_EQ(report.parametertext(QStringLiteral("清单工作内容")), QStringLiteral("搭拆"));
    EXPECT_EQ(report.parametertext(QStringLiteral("清单定额号")), QStringLiteral("A10-1"));
}

// The unit's bills are read once for all the pages of a report paged by
// bill: every page of the whole report is the page its bill's own run on a
// fresh report gives, and a bill added between two runs moves the later
// pages on at once, even without the first bill's run in between.
TEST_F(ReportEventsTest, BillPagesReadOnceAgreeWithEachBillsOwnRunAndFollowTheRows) {
    bills();
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc, gcl) VALUES "
                       "(201, 3, 10, 2, 2, 1, '清单', 'M1', '综合脚手架', 500)"));
    const QString query =
        QStringLiteral("select deh as 编码,mc as 名称,lb as 类别 from tjb where id1=1 and lb='清单' order by syid");
    const QList<FieldDef> fields{textfield("编码"), textfield("名称"), textfield("类别")};
    load(QStringLiteral("分部分项工程量清单"), query, fields);
    run();
    const Pages whole = wholereport(report);
    ASSERT_EQ(report.billpagecount, 4);
    QStringList codes;
    for (int k = 1; k <= 4; ++k) {
        ProjectReport own;
        auto events = std::make_unique<ProjectReportEvents>();
        events->session = &s;
        own.handlers = std::move(events);
        ReportTemplate t;
        t.title = QStringLiteral("分部分项工程量清单");
        t.query = query;
        t.fields = fields;
        own.load(t);
        own.viewertag = QString::number(k);
        own.setevents(own.handlers.get());
        own.run();
        ASSERT_EQ(own.recordcount(), 1) << k;
        codes << own.value(0, 0).toString();
        EXPECT_EQ(dumppages(whole.mid(k - 1, 1)).section(QLatin1Char('\n'), 1),
                  dumppages(own.pages()).section(QLatin1Char('\n'), 1))
            << k;
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("M1")}));

    run(QStringLiteral("2"));
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("Q2")});
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc) VALUES "
                       "(5, 3, 1, 5, 2, 4, '清单', 'Q0', '新清单')"));
    run(QStringLiteral("2"));
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("Q1")});
    EXPECT_EQ(report.billpagecount, 5);
    run(QStringLiteral("5"));
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("M1")});
}

TEST_F(ReportEventsTest, AnUnknownParameterFetchesNothingAndTheStatusNamesIt) {
    bills();
    load(QStringLiteral("清单"), QStringLiteral("select deh as 编码 from tjb where mc=[没有这个] order by syid"),
         {textfield("编码")});
    run();
    EXPECT_EQ(report.recordcount(), 0);
    EXPECT_TRUE(report.status.contains(QStringLiteral("[没有这个]"))) << report.status.toStdString();
    // The next run clears the status.
    load(QStringLiteral("清单"), QStringLiteral("select deh as 编码 from tjb where lbid=2 order by syid"), {textfield("编码")});
    run();
    EXPECT_TRUE(report.status.isEmpty());
    EXPECT_EQ(report.recordcount(), 3);
}

TEST_F(ReportEventsTest, FormulaLinesWithoutQuantityAreLeftOutAndKept) {
    sql(QStringLiteral("INSERT INTO gcl (id, row, gs, gcl) VALUES (10, 1, '2*3', 6), (10, 2, '', 0)"));
    load(QStringLiteral("工程量计算书"), QStringLiteral("select gcl.gs as 计算式 from gcl where gcl.id=10 order by row"),
         {textfield("计算式")});
    run();
    EXPECT_EQ(column("计算式"), QStringList{QStringLiteral("2*3")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM gcl")).toInt(), 2);
}

TEST_F(ReportEventsTest, PerBillResourceQuantitiesAreBuiltOnceUntilCleared) {
    bills();
    // Bill 1's item uses 2 of R1 per unit of quantity 20, and a profit row.
    sql(QStringLiteral("INSERT INTO hlb (id, cjid, shl, xs) VALUES (11, 'R1', 2, 1), (11, 'lr', 1, 1), (21, 'R1', 1, 1)"));
    sql(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, cjlb, zc) VALUES ('ZC1', '主材', 't', 2, -1), "
                       "('RG1', '人工', '工时', 1, 0), ('RG2', '人工', '工日', 1, 0), ('ZC2', '主材二', 't', 2, -1)"));
    sql(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('ZC2', 'ZC2', 1)"));
    load(QStringLiteral("清单工料机"), QStringLiteral("select cjid as 编码,shl as 数量 from rcjsl1 where id1=1 order by cjid"),
         {textfield("编码"), numberfield("数量")});
    run();
    EXPECT_EQ(test::rowsof(db(), QStringLiteral("SELECT id1, cjid, shl FROM rcjsl1 ORDER BY id1, cjid")),
              (QStringList{QStringLiteral("1|R1|40"), QStringLiteral("2|R1|20")}));
    EXPECT_EQ(reportstate().fetchprepared, 1);
    EXPECT_EQ(reportstate().reportsetready, -1);
    EXPECT_EQ(report.billpagecount, 0);
    // Main materials and labour in 工时 without a mix row get one, kept.
    EXPECT_EQ(test::rowsof(db(), QStringLiteral("SELECT phid, cjid, sl FROM cjphb ORDER BY phid")),
              (QStringList{QStringLiteral("RG1|RG1|1"), QStringLiteral("ZC1|ZC1|1"), QStringLiteral("ZC2|ZC2|1")}));

    // A second report does not rebuild the table.
    sql(QStringLiteral("DELETE FROM rcjsl1 WHERE id1 = 2"));
    run();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM rcjsl1")).toInt(), 1);
    // Cleared (another unit, the report tab opened again), it is rebuilt;
    // with option 10 the fee pseudo resources stay.
    reportstate().reportsetready = 0;
    s.optionflags[10] = -1;
    run();
    EXPECT_EQ(test::rowsof(db(), QStringLiteral("SELECT id1, cjid FROM rcjsl1 ORDER BY id1, cjid")),
              (QStringList{QStringLiteral("1|lr"), QStringLiteral("1|R1"), QStringLiteral("2|R1")}));
}

TEST_F(ReportEventsTest, AMeasureBillTakesTheResourcesOfTheBillItNamesInUnitPriceMode) {
    bills();
    sql(QStringLiteral("INSERT INTO hlb (id, cjid, shl, xs) VALUES (21, 'R2', 3, 1)"));
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, debh) VALUES "
                       "(50, 3, 10, 50, 2, 7, '清单', 'CS1', 'Q2')"));
    s.unitpricemode = -1;
    loadbbset(s);
    EXPECT_EQ(test::rowsof(db(), QStringLiteral("SELECT id1, cjid, shl FROM rcjsl1 WHERE id1 = 7 ORDER BY cjid")),
              QStringList{QStringLiteral("7|R2|60")});
    // Not in the ordinary mode.
    reportstate().reportsetready = 0;
    s.unitpricemode = 0;
    loadbbset(s);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM rcjsl1 WHERE id1 = 7")).toInt(), 0);
}

TEST_F(ReportEventsTest, ASupplementaryItemReportNeedsAChosenItem) {
    bills();
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, mc, nr) VALUES "
                       "(60, 3, 1, 60, 3, 1, '子目', '补1', '补充一', '补内容')"));
    sql(QStringLiteral("INSERT INTO hlb (id, cjid, shl, xs) VALUES (60, 'R9', 2, 1)"));
    sql(QStringLiteral("UPDATE tjb SET gcl = 5 WHERE id = 60"));
    load(QStringLiteral("补充子目工料机"), QStringLiteral("select cjid as 编码,shl as 数量 from rcjsl where id1=1 order by cjid"),
         {textfield("编码"), numberfield("数量")});
    // Cancelled: nothing is fetched.
    commandhooks().frmbcde = [](project::ProjectSession&) {
        reportstate().supplementitems = {QStringLiteral("补0\\别的"), QStringLiteral("补1\\补充一")};
        return QString();
    };
    run();
    EXPECT_EQ(report.recordcount(), 0);
    // Chosen: the item's resources; its position is the page.
    commandhooks().frmbcde = [](project::ProjectSession&) {
        reportstate().supplementitems = {QStringLiteral("补0\\别的"), QStringLiteral("补1\\补充一")};
        return QStringLiteral("补1");
    };
    run();
    EXPECT_EQ(reportstate().supplementmode, -1);
    EXPECT_EQ(column("编码"), QStringList{QStringLiteral("R9")});
    EXPECT_EQ(column("数量"), QStringList{QStringLiteral("10")});
    EXPECT_EQ(report.parametertext(QStringLiteral("页数")), QStringLiteral("2"));
    EXPECT_EQ(report.parametertext(QStringLiteral("清单工作内容")), QStringLiteral("补内容"));
}

TEST_F(ReportEventsTest, PriceDifferencesCompositePricesAndOneItemsRows) {
    sql(QStringLiteral("INSERT INTO rcj (cjid, mc, dw, cjlb, shl, dedj, scdj, xs, sc, lb) VALUES "
                       "('R1', '水泥', 't', 2, 10, 300, 300, 1, -1, 1), ('R2', '砂', 't', 2, 5, 50, 50, 1.2, -1, 1), "
                       "('R3', '石', 't', 2, 5, 40, 45, 1, -1, 1)"));
    const QString pricediff = QStringLiteral("select cjb.cjid as 编码 from cjb inner join rcjsl on cjb.cjid=rcjsl.cjid");
    load(QStringLiteral("材料价差表"), pricediff, {textfield("编码"), numberfield("定额价差")});
    // Option 22 off: the report keeps its own query (an empty work table here).
    run();
    EXPECT_EQ(report.recordcount(), 0);
    // Option 22 and 8 on: resources whose shown difference is not 0, R2
    // included though its quota and market prices are equal (xs 1.2); the
    // query then carries each row's part (来源), so the entity part gets
    // its heading above them.
    s.optionflags[22] = -1;
    s.optionflags[8] = -1;
    run();
    EXPECT_EQ(column("编码"), (QStringList{QStringLiteral("[实体项目]:"), QStringLiteral("R2"), QStringLiteral("R3")}));
    EXPECT_EQ(column("定额价差"), (QStringList{QString(), QStringLiteral("10"), QStringLiteral("5")}));

    // Composite prices: dj and hj in the columns after the quantity.
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl, dj, hj, dj1, hj1) VALUES "
                       "(1, 3, 1, 1, 2, 1, '清单', 'Q1', 2, 15, 30, 10, 20)"));
    load(QStringLiteral("清单"),
         QStringLiteral("select deh as 编码,gcl as 工程量,dj1 as 单价,hj1 as 合价,lb as 类别 from tjb where lbid=2 "
                        "order by syid"),
         {textfield("编码"), numberfield("单价"), numberfield("合价"), textfield("类别")});
    sql(QStringLiteral("INSERT INTO gcxx (bl, nr, syid, id) VALUES ('yslb', '预算', '0103', 1)"));
    run();
    EXPECT_EQ(column("单价"), QStringList{QStringLiteral("10")});
    report.toggles.compositeprices = true;
    run();
    EXPECT_EQ(column("单价"), QStringList{QStringLiteral("15")});
    EXPECT_EQ(column("合价"), QStringList{QStringLiteral("30")});
    EXPECT_EQ(report.parametertext(QStringLiteral("yslb")), QStringLiteral("报价"));
}

TEST_F(ReportEventsTest, APerItemReportMarksTheItemsSubtreeAndShowsOnlyIt) {
    bills();
    // The sheet: bill 1 (row 2) with its item (row 3), bill 2 (row 4) with its item.
    grid::GridData* g = s.window.mstj(1);
    g->setRowCount(6);
    g->setColCount(3);
    const int ids[] = {10, 11, 20, 21};
    for (int r = 2; r < 6; ++r) {
        g->setText(r, 2, QString::number(ids[r - 2]));
        g->setNode(r, true, r % 2 == 0 ? 1 : 2);
    }
    s.cursheet = 1;
    g->setCurrentCell(2, 1);
    reportstate().reportitemid = 10;
    load(QStringLiteral("清单明细"), QStringLiteral("select deh as 编码 from tjb where 1=1 and id>0 order by syid"),
         {textfield("编码")});
    // A query without the index word is not restricted.
    run();
    EXPECT_EQ(report.recordcount(), 6);
    load(QStringLiteral("清单明细"),
         QStringLiteral("select deh as 编码, syid as 索引, lb as 类别 from tjb where lbid=2 or lbid=3 order by syid"),
         {textfield("编码"), textfield("类别")});
    run();
    EXPECT_EQ(column("编码"), (QStringList{QStringLiteral("Q1"), QStringLiteral("A1-1")}));
    EXPECT_EQ(test::rowsof(db(), QStringLiteral("SELECT id FROM tjb WHERE qdid = 10 ORDER BY id")),
              (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(g->currentRow(), 2);
}

TEST_F(ReportEventsTest, ThePageSetupOfTheProjectComesBeforeTheRecords) {
    ReportTemplate t;
    t.title = QStringLiteral("清单");
    t.page.landscape = false;
    t.pageheader.controls = {Control{}};
    t.pageheader.controls[0].name = QStringLiteral("旧页眉");
    Band footer;
    for (const char* n : {"表尾左", "表尾中", "表尾右"}) {
        Control c;
        c.name = QString::fromUtf8(n);
        footer.controls << c;
    }
    t.reportfooters = {footer};
    report.load(t);
    s.pagesettings[2] = QStringLiteral("第一册");
    s.pagesettings[3] = QStringLiteral("编制：");
    s.pagesettings[10] = QStringLiteral("1");
    s.pagesettings[11] = QStringLiteral("0");
    report.toggles.boldgrid = true;
    report.toggles.blankrows = true;
    run();
    EXPECT_TRUE(report.landscape());
    EXPECT_EQ(report.lineweight(), 2);
    EXPECT_TRUE(report.fillblank());
    const Band& header = report.pageheader();
    EXPECT_TRUE(header.visible);
    EXPECT_DOUBLE_EQ(header.height, 0.8);
    ASSERT_EQ(header.controls.size(), 1);
    EXPECT_EQ(header.controls[0].name, QStringLiteral("bb3"));
    EXPECT_EQ(header.controls[0].text, QStringLiteral("第一册"));
    EXPECT_EQ(header.controls[0].dock, Dock::Right);
    EXPECT_EQ(header.controls[0].align, HAlign::Right);
    EXPECT_DOUBLE_EQ(header.controls[0].font.size, 9);
    EXPECT_DOUBLE_EQ(header.controls[0].box.width, 10);
    EXPECT_TRUE(report.reportfooter(1)->visible);
    EXPECT_EQ(report.control(QStringLiteral("表尾左"))->text, QStringLiteral("编制："));
    EXPECT_TRUE(report.control(QStringLiteral("表尾右"))->text.isEmpty());

    // No header texts: hidden, still 0.8; orientation 11 empty leaves the template's.
    report.load(t);
    s.pagesettings = {};
    s.pagesettings[10] = QStringLiteral("1");
    report.toggles.boldgrid = false;
    report.toggles.blankrows = false;
    run();
    EXPECT_FALSE(report.landscape());
    EXPECT_EQ(report.lineweight(), 1);
    EXPECT_FALSE(report.pageheader().visible);
    EXPECT_DOUBLE_EQ(report.pageheader().height, 0.8);
    EXPECT_TRUE(report.pageheader().controls.isEmpty());
    EXPECT_FALSE(report.reportfooter(1)->visible);

    // Run after run without a load the page header follows the settings and
    // its boxes are found by name as they now stand: changed texts replace
    // the boxes, a box changed between runs is made again, a text emptied
    // takes its box away.
    const auto headertexts = [this] {
        QStringList out;
        for (const Control& c : std::as_const(report).pageheader().controls) out << c.name + QLatin1Char(':') + c.text;
        return out;
    };
    s.pagesettings[0] = QStringLiteral("甲");
    run();
    EXPECT_EQ(headertexts(), QStringList{QStringLiteral("bb1:甲")});
    ASSERT_NE(report.control(QStringLiteral("bb1")), nullptr);
    s.pagesettings[0] = QStringLiteral("乙");
    s.pagesettings[1] = QStringLiteral("中");
    run();
    EXPECT_EQ(headertexts(), (QStringList{QStringLiteral("bb1:乙"), QStringLiteral("bb2:中")}));
    report.setcontroltext(QStringLiteral("bb2"), QStringLiteral("改过"));
    EXPECT_EQ(headertexts().last(), QStringLiteral("bb2:改过"));
    run();
    EXPECT_EQ(headertexts(), (QStringList{QStringLiteral("bb1:乙"), QStringLiteral("bb2:中")}));
    s.pagesettings[0].clear();
    run();
    EXPECT_EQ(headertexts(), QStringList{QStringLiteral("bb2:中")});
    EXPECT_EQ(report.control(QStringLiteral("bb1")), nullptr);
    report.setcontroltext(QStringLiteral("bb2"), QStringLiteral("右"));
    EXPECT_EQ(headertexts(), QStringList{QStringLiteral("bb2:右")});
}

TEST_F(ReportEventsTest, ReportParametersComeFromTheProjectAndTheUnit) {
    sql(QStringLiteral("INSERT INTO gcxx (bl, nr, syid, id) VALUES ('YSMC', '演示工程', '0103', 1), "
                       "('JSDW', '', '0103', 2), ('BZR', '张三', '0104', 3), ('SHR', '', '0104', 4), "
                       "('jzmj', '1200', '0102', 5)"));
    sql(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, bl, lb, xg, dw, zj) VALUES (1, '001', '演示工程', '', '', 0, '', 900), "
                       "(2, '001001', '办公楼', '', '', 2, '栋', 800), (3, '001001001', '土建', 'TJ', '建筑', 1, '项', 500)"));
    sql(QStringLiteral("INSERT INTO fylist (id, zj, note, glid) VALUES (1, 'jzzj', '123.5', 3), (2, 'azzj', 'x', 3)"));
    sql(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (3, 'zzj', 1000.456), (3, 'zjf', 800), (3, 'zcf', 50), "
                       "(3, 'sbf', 10), (3, 'clf', 100), (3, 'xzzj', 0), (3, 'jctz', 90), (3, 'jclf', 0), (3, 'jjxf', 0), "
                       "(4, 'zzj', 7)"));
    sql(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES ('编制依据', 'GB 50500-2013')"));
    sql(QStringLiteral("INSERT INTO tjb (id, glid, lb, deh, hj, zcf, sbf) VALUES (1, 3, '单项', 'DX1', 300, 20, 5)"));
    ReportTemplate t;
    t.title = QStringLiteral("封面");
    t.parameters = {{QStringLiteral("自带"), false, QStringLiteral("默认")}};
    report.load(t);
    loadreportparams(s, report);
    const auto text = [&](const char* name) { return report.parametertext(QString::fromUtf8(name)); };
    const std::pair<const char*, QString> expected[] = {
        {"jzzj", QStringLiteral("123.5")},
        {"项目名称", QStringLiteral("演示工程")},
        // The parent's name stands for the project; three nodes or fewer
        // keep the unit's name off.
        {"YSMC", QStringLiteral("办公楼")},
        {"单项名称", QStringLiteral("办公楼")},
        {"索引编号", QStringLiteral("001001")},
        {"单项造价", QStringLiteral("800")},
        {"BDMC", QStringLiteral("TJ")},
        {"BZR", QStringLiteral("张三")},
        {"项目总造价", QStringLiteral("900")},
        // Unit variables at two decimals; xzzj 0 takes zzj, spelt in words.
        {"zzj", QStringLiteral("1000.46")},
        {"xzzj", QStringLiteral("1000.46")},
        {"zzjdx", common::amountinwords(1000.46)},
        {"xzzjdx", common::amountinwords(1000.46)},
        {"主材设备合计", QStringLiteral("60")},
        {"直接费", QStringLiteral("860")},
        // rgf is missing: the sum needing it is empty.
        {"定额直接费", QString()},
        {"建筑面积", QStringLiteral("1200")},
        {"编制依据", QStringLiteral("GB 50500-2013")},
        // jclf + jjxf 0: the divisor is 1.
        {"安装材料价差", QStringLiteral("0")},
        {"安装机械价差", QStringLiteral("90")},
        {"DX1", QStringLiteral("300")},
        {"DX1zcf", QStringLiteral("20")},
        {"自带", QStringLiteral("默认")},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_TRUE(report.hasparameter(QString::fromUtf8(name))) << name;
        EXPECT_EQ(text(name), value) << name;
    }
    for (const char* missing : {"azzj", "SHR"}) EXPECT_FALSE(report.hasparameter(QString::fromUtf8(missing))) << missing;
    EXPECT_FALSE(report.hasparameter(QStringLiteral("人工费单价")));

    // A positive adjusted total replaces zzj everywhere.
    sql(QStringLiteral("UPDATE xtbl SET je = 888 WHERE bl = 'xzzj'"));
    // With more than three nodes in the unit tree the unit's name follows.
    sql(QStringLiteral("UPDATE gcgl SET mc = '单项工程' WHERE stid = 2"));
    for (int i = 0; i < 4; ++i)
        s.window.unittree.add(-1, project::UnitTree::Relation::Top, QStringLiteral("k%1").arg(i), QStringLiteral("节点"), 0);
    loadreportparams(s, report);
    EXPECT_EQ(text("zzj"), QStringLiteral("888"));
    EXPECT_EQ(text("zzjdx"), common::amountinwords(888));
    EXPECT_EQ(text("YSMC"), QStringLiteral("演示工程-土建"));
}

TEST_F(ReportEventsTest, PageNumbersRunOnFromThePageCounter) {
    ReportTemplate t;
    t.title = QStringLiteral("清单");
    t.query = QStringLiteral("select deh as 编码 from tjb order by id");
    t.fields = {textfield("编码")};
    t.parameters = {{QStringLiteral("编页"), false, QString()}};
    t.pagefooter.height = 1;
    t.pagefooter.controls = {Control{}};
    t.pagefooter.controls[0].name = QStringLiteral("页码");
    t.pagefooter.controls[0].text = QStringLiteral("{{编页}}");
    t.pagefooter.controls[0].box = Box{0, 0, 5, 1};
    t.detail.columns = {ColumnDef{}};
    t.detail.columns[0].name = QStringLiteral("编码");
    t.detail.columns[0].field = QStringLiteral("编码");
    t.detail.columns[0].title = QStringLiteral("编码");
    for (int i = 1; i <= 120; ++i)
        sql(QStringLiteral("INSERT INTO tjb (id, glid, deh) VALUES (?, 3, ?)"), {i, QStringLiteral("D%1").arg(i)});
    const auto footers = [&] {
        QStringList out;
        for (const Page& p : report.pages())
            for (const PageItem& item : p.items)
                if (item.name == QStringLiteral("页码")) out << item.text;
        return out;
    };
    report.load(t);
    report.firstpage = 5;  // loaded with the page counter at 5
    report.toggles.pagenumbers = true;
    run();
    ASSERT_GE(report.pagecount(), 3);
    EXPECT_EQ(footers().mid(0, 3), (QStringList{QStringLiteral("第5页"), QStringLiteral("第6页"), QStringLiteral("第7页")}));
    // Without automatic numbering the text is empty; during a spreadsheet
    // export it is left as it was.
    report.toggles.pagenumbers = false;
    run();
    EXPECT_TRUE(footers().join(QString()).isEmpty());
    report.toggles.pagenumbers = true;
    report.setparameter(QStringLiteral("编页"), QStringLiteral("原样"));
    reportstate().excelexporting = -1;
    run(QStringLiteral("2"));
    EXPECT_EQ(footers().value(2), QStringLiteral("原样"));
}

namespace {

// An analysis sheet: one bill a page, the bill's slots in group 2's header,
// the sums in its footer.
ReportTemplate analysissheet() {
    ReportTemplate t;
    t.title = QStringLiteral("工程量清单综合单价分析表");
    t.query = QStringLiteral("select id1 as 分类,deh as 编码 from tjb where id1=1 and lb='清单' order by syid");
    t.fields = {{QStringLiteral("分类"), FieldKind::Integer}, {QStringLiteral("分页"), FieldKind::Integer},
                {QStringLiteral("编码"), FieldKind::Text}};
    GroupDef bill;
    bill.field = QStringLiteral("分类");
    bill.newpage = true;
    GroupDef slotgroup;
    slotgroup.field = QStringLiteral("分页");
    slotgroup.newpage = true;
    slotgroup.header.height = 18.7;
    for (int i = 1; i <= 20; ++i)
        for (int k = 0; k < analysisslotboxes().size(); ++k) {
            Control c;
            c.name = analysisslotboxes()[k] + QString::number(i);
            c.box = Box{k * 1.2, 1.4 + (i - 1) * 0.79, 1.2, 0.79};
            slotgroup.header.controls << c;
        }
    slotgroup.footer.height = 1.2;
    const QStringList sums{QStringLiteral("人工总计"),   QStringLiteral("材料总计"),
                           QStringLiteral("材料费总计"), QStringLiteral("管理总计"),
                           QStringLiteral("利润总计"),   QStringLiteral("合价"),
                           QStringLiteral("人工费单价"), QStringLiteral("设备总计")};
    for (int k = 0; k < sums.size(); ++k) {
        Control c;
        c.name = sums[k];
        c.box = Box{k * 2.0, 0, 2.0, 0.6};
        slotgroup.footer.controls << c;
    }
    t.groups = {bill, slotgroup};
    t.detail.rowheight = 0.05;
    return t;
}

// The texts of the named boxes of a page, by name.
QMap<QString, QString> boxes(const Page& page) {
    QMap<QString, QString> out;
    for (const PageItem& item : page.items)
        if (!item.name.isEmpty() && item.kind == PageItem::Kind::Text) out.insert(item.name, item.text);
    return out;
}

}  // namespace

TEST_F(ReportEventsTest, TheAnalysisSheetFillsTheSlotsOfEachPagesBillAndContinuesPastTwenty) {
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl) VALUES "
                       "(1, 3, 1, 1, 2, 1, '清单', 'Q1', 10), (2, 3, 1, 100, 2, 2, '清单', 'Q2', 5)"));
    // Item 1: 10 on a bill of 100 (0.1 per unit of the bill), no management fee.
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, scclf, "
                       "scjxf, glf, lr, zcf, dj, hj) VALUES (10, 3, 1, 2, 3, 1, '子目', 3, 'A1', '挖土', 'm3', 10, 100, "
                       "50, 30, 0, 0, 5, 0, 85, 8.5)"));
    for (int i = 2; i <= 23; ++i)
        sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, "
                           "scclf, scjxf, glf, lr, zcf, dj, hj) VALUES (?, 3, 1, ?, 3, 1, '子目', 3, ?, '子目', 'm3', 1, "
                           "1, 1, 0, 0, 0, 0, 0, 1, 1)"),
            {10 + i, 1 + i, QStringLiteral("A%1").arg(i)});
    // A row without amount is no item of the sheet.
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl, xs, hj) VALUES "
                       "(60, 3, 1, 50, 3, 1, '子目', 'Z0', 1, 1, 0)"));
    sql(QStringLiteral("INSERT INTO hlb (id, cjid, cjlb, dw, scdj) VALUES (10, 'RG', 1, '工日', 120)"));
    report.load(analysissheet());
    run();
    ASSERT_EQ(report.pagecount(), 2);
    const QMap<QString, QString> first = boxes(report.pages()[0]);
    EXPECT_EQ(first.value(QStringLiteral("编号1")), QStringLiteral("A1"));
    EXPECT_EQ(first.value(QStringLiteral("数量1")), QStringLiteral("0.1"));
    EXPECT_EQ(first.value(QStringLiteral("人工费1")), QStringLiteral("50.00"));
    EXPECT_EQ(first.value(QStringLiteral("人工合计1")), QStringLiteral("5.00"));
    EXPECT_EQ(first.value(QStringLiteral("材料合计1")), QStringLiteral("3.00"));
    EXPECT_TRUE(first.value(QStringLiteral("管理费1")).isEmpty());
    EXPECT_TRUE(first.value(QStringLiteral("管理合计1")).isEmpty());
    EXPECT_EQ(first.value(QStringLiteral("编号20")), QStringLiteral("A20"));
    EXPECT_EQ(first.value(QStringLiteral("人工总计")), QStringLiteral("24.00"));
    EXPECT_EQ(first.value(QStringLiteral("材料总计")), QStringLiteral("3.00"));
    EXPECT_EQ(first.value(QStringLiteral("材料费总计")), QStringLiteral("3.00"));
    EXPECT_EQ(first.value(QStringLiteral("合价")), QStringLiteral("27.50"));
    // Nothing added: empty.
    EXPECT_TRUE(first.value(QStringLiteral("管理总计")).isEmpty());
    EXPECT_EQ(first.value(QStringLiteral("人工费单价")), QStringLiteral("120元/工日"));
    // The rest of the bill's items on the next page, summed there on their own.
    const QMap<QString, QString> second = boxes(report.pages()[1]);
    EXPECT_EQ(second.value(QStringLiteral("编号1")), QStringLiteral("A21"));
    EXPECT_EQ(second.value(QStringLiteral("编号3")), QStringLiteral("A23"));
    EXPECT_FALSE(second.contains(QStringLiteral("编号4")));
    EXPECT_EQ(second.value(QStringLiteral("人工总计")), QStringLiteral("3.00"));
    // The block ends below the page's last slot.
    EXPECT_DOUBLE_EQ(report.group(2)->header.height, 1.4 + 3 * 0.79);

    // A bill without items: no slots, empty sums, the block down to the
    // first slot's top.
    report.load(analysissheet());
    run(QStringLiteral("1"));
    run(QStringLiteral("2"));
    ASSERT_EQ(report.pagecount(), 1);
    const QMap<QString, QString> empty = boxes(report.pages()[0]);
    EXPECT_FALSE(empty.contains(QStringLiteral("编号1")));
    EXPECT_TRUE(empty.value(QStringLiteral("人工总计")).isEmpty());
    EXPECT_TRUE(empty.value(QStringLiteral("合价")).isEmpty());
    EXPECT_DOUBLE_EQ(report.group(2)->header.height, 1.4);

    // With a slot count text every slot shows, the unused ones emptied, and
    // the block keeps its height (the last page: items 21–23 of bill 1).
    report.load(analysissheet());
    report.setproperty(QStringLiteral("slotcount"), QStringLiteral("20"));
    report.control(QStringLiteral("编号4"))->text = QStringLiteral("旧");
    report.control(QStringLiteral("编号4"))->visible = false;
    run(QStringLiteral("1"));
    ASSERT_EQ(report.pagecount(), 2);
    EXPECT_TRUE(report.control(QStringLiteral("编号4"))->visible);
    EXPECT_TRUE(report.control(QStringLiteral("编号4"))->text.isEmpty());
    EXPECT_EQ(report.control(QStringLiteral("编号3"))->text, QStringLiteral("A23"));
    EXPECT_DOUBLE_EQ(report.group(2)->header.height, 18.7);
}

// A bill of 120 m2 at 36.00 holds two pumps priced by a program of their
// own (1,560.00 each, none of it labour, materials …): they are a line of
// the sheet, their price its 设备费, 2 ÷ 120 of a bill unit printed to six
// places so that the amount is 26.00, and the 小计 closes on the bill's
// price with no line of a rounding.
TEST_F(ReportEventsTest, TheAnalysisSheetPrintsTheEquipmentABillHoldsAsAPartOfItsPrice) {
    sql(QStringLiteral(
        "INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl, scrgf, scclf, scjxf, glf, lr, zcf, "
        "dj, hj) VALUES (1, 3, 1, 1, 2, 1, '清单', 'Q1', 120, 10, 0, 0, 0, 0, 0, 36, 4320)"));
    sql(QStringLiteral(
        "INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, scclf, "
        "scjxf, glf, lr, zcf, dj, hj) VALUES "
        "(10, 3, 1, 2, 3, 1, '子目', 3, 'A1', '地砖', 'm2', 120, 120, 10, 0, 0, 0, 0, 0, 10, 1200), "
        "(11, 3, 1, 3, 3, 1, '设备', 3, 'P1', '潜水泵', '台', 2, 0, 0, 0, 0, 0, 0, 0, 1560, 3120)"));
    report.load(analysissheet());
    run();
    ASSERT_EQ(report.pagecount(), 1);
    QMap<QString, QString> page = boxes(report.pages()[0]);
    for (QString& text : page) text.remove(QLatin1Char('\n'));
    EXPECT_EQ(page.value(QStringLiteral("名称2")), QStringLiteral("潜水泵"));
    EXPECT_EQ(page.value(QStringLiteral("数量2")), QStringLiteral("0.016667"));
    EXPECT_EQ(page.value(QStringLiteral("设备费2")), QStringLiteral("1560.00"));
    EXPECT_EQ(page.value(QStringLiteral("设备合计2")), QStringLiteral("26.00"));
    EXPECT_EQ(page.value(QStringLiteral("合价2")), QStringLiteral("26.00"));
    EXPECT_TRUE(page.value(QStringLiteral("人工合计2")).isEmpty());
    EXPECT_FALSE(page.contains(QStringLiteral("名称3")));
    EXPECT_EQ(page.value(QStringLiteral("人工总计")), QStringLiteral("10.00"));
    EXPECT_EQ(page.value(QStringLiteral("设备总计")), QStringLiteral("26.00"));
    EXPECT_EQ(page.value(QStringLiteral("合价")), QStringLiteral("36.00"));
}

// GB 50500's 表-09 ends in the bill's 综合单价 and its parts: a bill of 3 at
// 1.00 (0.50 labour, 0.50 materials a unit) whose three items (1 each, so
// 0.3333 of a bill unit as printed and worked with, at 0.50 + 0.50) print
// each amount as its quantity times its figure per unit: 0.17, 0.17 and
// 0.33. A line of the bill's rounding holds what they lack, column by
// column (−0.01, −0.01 and 0.01), so the 小计 prints the bill's parts, 0.50
// and 0.50, and its 综合单价, 1.00: it closes down and across. (The test's
// boxes are narrow: texts wrap.)
TEST_F(ReportEventsTest, TheAnalysisSheetEndsInTheBillsPriceWithTheLineOfItsRounding) {
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl, scrgf, scclf, scjxf, glf, lr, zcf, "
                       "dj) VALUES (1, 3, 1, 1, 2, 1, '清单', 'Q1', 3, 0.5, 0.5, 0, 0, 0, 0, 1)"));
    for (int i = 1; i <= 3; ++i)
        sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, "
                           "scclf, scjxf, glf, lr, zcf, dj, hj) VALUES (?, 3, 1, ?, 3, 1, '子目', 3, ?, '子目', 'm3', 1, "
                           "3, 0.5, 0.5, 0, 0, 0, 0, 1, 1)"),
            {10 + i, 1 + i, QStringLiteral("A%1").arg(i)});
    report.load(analysissheet());
    run();
    ASSERT_EQ(report.pagecount(), 1);
    QMap<QString, QString> page = boxes(report.pages()[0]);
    for (QString& text : page) text.remove(QLatin1Char('\n'));
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const QString n = QString::number(i);
        EXPECT_EQ(page.value(QStringLiteral("数量") + n), QStringLiteral("0.3333"));
        EXPECT_EQ(page.value(QStringLiteral("人工费") + n), QStringLiteral("0.50"));
        EXPECT_EQ(page.value(QStringLiteral("人工合计") + n), QStringLiteral("0.17"));
        EXPECT_EQ(page.value(QStringLiteral("材料合计") + n), QStringLiteral("0.17"));
        EXPECT_EQ(page.value(QStringLiteral("合价") + n), QStringLiteral("0.33"));
    }
    EXPECT_EQ(page.value(QStringLiteral("名称4")), QStringLiteral("综合单价尾差"));
    EXPECT_EQ(page.value(QStringLiteral("人工合计4")), QStringLiteral("-0.01"));
    EXPECT_EQ(page.value(QStringLiteral("材料合计4")), QStringLiteral("-0.01"));
    EXPECT_EQ(page.value(QStringLiteral("合价4")), QStringLiteral("0.01"));
    EXPECT_TRUE(page.value(QStringLiteral("机械合计4")).isEmpty());
    EXPECT_EQ(page.value(QStringLiteral("人工总计")), QStringLiteral("0.50"));
    EXPECT_EQ(page.value(QStringLiteral("材料总计")), QStringLiteral("0.50"));
    EXPECT_EQ(page.value(QStringLiteral("合价")), QStringLiteral("1.00"));
}

// An item's figure per unit with more than two places (labour 12.3456 a
// unit, 10 units a bill unit) prints as 12.35, and its amount is what the
// line prints: 10 × 12.35 = 123.50, not the 123.46 of the unrounded
// figure. The bill's 123.50 is then made by its one line, with no line of
// a rounding, and the 小计 adds what the page prints.
TEST_F(ReportEventsTest, AnAnalysisLinesAmountIsItsQuantityTimesTheFigurePrintedBesideIt) {
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl, scrgf, scclf, scjxf, glf, lr, zcf, "
                       "dj) VALUES (1, 3, 1, 1, 2, 1, '清单', 'Q1', 1, 123.5, 0, 0, 0, 0, 0, 123.5)"));
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, scclf, "
                       "scjxf, glf, lr, zcf, dj, hj) VALUES (10, 3, 1, 2, 3, 1, '子目', 3, 'A1', '子目', 'm3', 10, 1, "
                       "12.3456, 0, 0, 0, 0, 0, 12.3456, 123.456)"));
    report.load(analysissheet());
    run();
    ASSERT_EQ(report.pagecount(), 1);
    QMap<QString, QString> page = boxes(report.pages()[0]);
    for (QString& text : page) text.remove(QLatin1Char('\n'));
    EXPECT_EQ(page.value(QStringLiteral("数量1")).toStdString(), "10");
    EXPECT_EQ(page.value(QStringLiteral("人工费1")).toStdString(), "12.35");
    EXPECT_EQ(page.value(QStringLiteral("人工合计1")).toStdString(), "123.50");
    EXPECT_EQ(page.value(QStringLiteral("单价1")).toStdString(), "12.35");
    EXPECT_EQ(page.value(QStringLiteral("合价1")).toStdString(), "123.50");
    EXPECT_FALSE(page.contains(QStringLiteral("名称2"))) << page.value(QStringLiteral("名称2")).toStdString();
    EXPECT_EQ(page.value(QStringLiteral("人工总计")).toStdString(), "123.50");
    EXPECT_EQ(page.value(QStringLiteral("合价")).toStdString(), "123.50");
}

// The bills of a report paged by bill, written into one file, number their
// pages through the file (第k页 共N页) and run the page counter's numbers
// on: a bill whose items fill two pages makes the count three, not the two
// bills; the report then shows the bill it showed, numbered as before.
TEST_F(ReportEventsTest, TheBillsOfAPagedReportNumberTheirPagesThroughTheWholeFile) {
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, deh, gcl) VALUES "
                       "(1, 3, 1, 1, 2, 1, '清单', 'Q1', 1), (2, 3, 1, 100, 2, 2, '清单', 'Q2', 1)"));
    for (int i = 1; i <= 23; ++i)
        sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, "
                           "dj, hj) VALUES (?, 3, 1, ?, 3, 1, '子目', 3, ?, '子目', 'm3', 1, 1, 1, 1, 1)"),
            {10 + i, 1 + i, QStringLiteral("A%1").arg(i)});
    sql(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, id1, lb, delb, deh, mc, dw, gcl, xs, scrgf, dj, "
                       "hj) VALUES (40, 3, 1, 101, 3, 2, '子目', 3, 'B1', '子目', 'm3', 1, 1, 1, 1, 1)"));
    ReportTemplate t = analysissheet();
    t.parameters = {{QStringLiteral("编页"), false, QString()}};
    t.pagefooter.height = 1;
    for (const auto& [name, text] : {std::pair{"页码", "第{{page}}页 共{{pages}}页"}, std::pair{"编页", "{{编页}}"}}) {
        Control c;
        c.name = QString::fromUtf8(name);
        c.text = QString::fromUtf8(text);
        c.box = Box{t.pagefooter.controls.size() * 6.0, 0, 5, 1};
        t.pagefooter.controls << c;
    }
    report.load(t);
    report.toggles.pagenumbers = true;
    report.firstpage = 5;  // loaded with the page counter at 5
    run(QStringLiteral("2"));
    ASSERT_EQ(report.billpagecount, 2);
    const auto footers = [](const Pages& pages, const char* box) {
        QStringList out;
        for (const Page& p : pages) out << boxes(p).value(QString::fromUtf8(box));
        return out;
    };
    const QStringList ownpages = footers(report.pages(), "页码");
    EXPECT_EQ(ownpages, QStringList{QStringLiteral("第1页 共1页")});

    const Pages whole = wholereport(report);
    EXPECT_EQ(footers(whole, "页码"),
              (QStringList{QStringLiteral("第1页 共3页"), QStringLiteral("第2页 共3页"), QStringLiteral("第3页 共3页")}));
    EXPECT_EQ(footers(whole, "编页"), (QStringList{QStringLiteral("第5页"), QStringLiteral("第6页"), QStringLiteral("第7页")}));
    EXPECT_EQ(boxes(whole[2]).value(QStringLiteral("编号1")), QStringLiteral("B1"));
    // As it was: the second bill, its own numbers; the counter past the
    // whole, where the next report of a run starts.
    EXPECT_EQ(report.viewertag, QStringLiteral("2"));
    EXPECT_EQ(footers(report.pages(), "页码"), ownpages);
    EXPECT_EQ(reportstate().pagecounter, 8);

    // The file: the same pages, in that order.
    const QString file = test::tempDir() + QStringLiteral("/bills.pdf");
    QString error;
    ASSERT_TRUE(writewholepdf(report, file, report.title(), &error)) << error.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(pages[k].contains(QStringLiteral("第%1页 共3页").arg(k + 1))) << pages[k].toStdString();
}
