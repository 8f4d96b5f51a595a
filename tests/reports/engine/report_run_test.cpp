// The report object: parameters, fields and records, boxes and columns set
// by the program, the events of a run and the pages laid out.
#include <QDate>

#include "../whole_figures.h"
#include "report_fixture.h"
#include "reports/engine/number_pattern.h"
#include "reports/engine/report.h"
#include "reports/engine/report_layout.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;
using test::texts;

namespace {

// Handlers that record what they see and change the report the way the
// program's handlers do.
class Recorder : public ReportEvents {
public:
    QStringList calls;
    int rows = 0;
    std::function<void(Report&)> onpage;
    void initialize(Report& r) override {
        calls << QStringLiteral("initialize records=%1").arg(r.recordcount());
        r.setparameter(QStringLiteral("项目名称"), QStringLiteral("初始化"));
    }
    void fetchrecord(Report& r) override {
        calls << QStringLiteral("fetch");
        test::addbills(r, rows);
    }
    void pagestart(Report& r) override {
        calls << QStringLiteral("page %1 first=%2").arg(r.pagenumber()).arg(r.currentvalue(QStringLiteral("编码")).toString());
        if (onpage) onpage(r);
    }
};

double tenths(double mm) { return std::round(mm * 10); }

}  // namespace

TEST(ReportObject, ParametersAreDeclaredReadAndWrittenAsTextOrNumber) {
    Report r;
    r.load(test::billlist());
    EXPECT_EQ(r.parametertext(QStringLiteral("项目名称")), QStringLiteral("演示工程"));
    r.clearparameters();
    EXPECT_FALSE(r.hasparameter(QStringLiteral("项目名称")));
    // An undeclared parameter ignores writes.
    r.setparameter(QStringLiteral("zjf"), 12.5);
    EXPECT_FALSE(r.hasparameter(QStringLiteral("zjf")));
    r.addparameter(QStringLiteral("zjf"), true);
    r.addparameter(QStringLiteral("编页"), false);
    struct Case {
        const char* name;
        QVariant value;
        QString text;
        double number;
    };
    const Case cases[] = {
        {"zjf", 1234.5, QStringLiteral("1234.5"), 1234.5},
        {"zjf", QStringLiteral("12.25"), QStringLiteral("12.25"), 12.25},
        {"zjf", QStringLiteral("一万"), QStringLiteral("0"), 0},
        {"ZJF", 7, QStringLiteral("7"), 7},  // names compare without case
        {"编页", QStringLiteral("第3页"), QStringLiteral("第3页"), 0},
        {"编页", 2.5, QStringLiteral("2.5"), 2.5},
    };
    for (const Case& c : cases) {
        r.setparameter(QString::fromUtf8(c.name), c.value);
        EXPECT_EQ(r.parametertext(QString::fromUtf8(c.name)), c.text) << c.name;
        EXPECT_DOUBLE_EQ(r.parameternumber(QString::fromUtf8(c.name)), c.number) << c.name;
    }
    EXPECT_EQ(r.parameternames(), (QStringList{"zjf", "编页"}));
}

// An amount of money given its places prints them where a text shows it
// without a pattern (16736685.2 as 16736685.20); a pattern of the text's
// own still rules, and other parameters print as they are. Clearing the
// parameters clears their places.
TEST(ReportObject, AParameterOfMoneyPrintsItsPlaces) {
    Report r;
    r.load(test::billlist());
    r.addparameter(QStringLiteral("zzj"), true, 16736685.2);
    r.addparameter(QStringLiteral("glid"), true, 3);
    r.addparameter(QStringLiteral("项目名称"), false, QStringLiteral("演示工程"));
    r.setparameterplaces(QStringLiteral("ZZJ"), 2);
    r.setparameterplaces(QStringLiteral("项目名称"), 2);
    EXPECT_EQ(r.parameterprinted(QStringLiteral("zzj")), QStringLiteral("16736685.20"));
    EXPECT_EQ(r.parametertext(QStringLiteral("zzj")), QStringLiteral("16736685.2"));
    EXPECT_EQ(r.parameterprinted(QStringLiteral("glid")), QStringLiteral("3"));
    EXPECT_EQ(r.parameterprinted(QStringLiteral("项目名称")), QStringLiteral("演示工程"));
    ReportTemplate t = test::billlist();
    t.reportheader.controls.first().text = QStringLiteral("工程造价：{{zzj}} 元，{{zzj:0.0}}，{{glid}}");
    r.load(t);
    r.clearparameters();
    r.addparameter(QStringLiteral("zzj"), true, 16736685.2);
    r.addparameter(QStringLiteral("glid"), true, 3);
    r.setparameterplaces(QStringLiteral("zzj"), 2);
    r.run();
    EXPECT_EQ(texts(r.pages()[0], QStringLiteral("reportheader")), QStringList{"工程造价：16736685.20 元，16736685.2，3"});
    r.clearparameters();
    r.addparameter(QStringLiteral("zzj"), true, 16736685.2);
    EXPECT_EQ(r.parameterprinted(QStringLiteral("zzj")), QStringLiteral("16736685.2"));
}

TEST(ReportObject, RecordsAreAppendedByFieldPositionOrName) {
    Report r;
    r.load(test::billlist());
    EXPECT_EQ(r.fieldindex(QStringLiteral("合价")), 2);
    EXPECT_EQ(r.fieldindex(QStringLiteral("没有")), -1);
    r.append();
    r.setvalue(QStringLiteral("名称"), QStringLiteral("挖土方"));
    r.setvalue(2, 99.5);
    r.setvalue(7, QStringLiteral("越界"));  // no such field: nothing
    r.post();
    r.append();
    r.setdate(0, QDate(2024, 5, 1));
    r.append();  // an unposted record is posted by the next append
    r.post();
    ASSERT_EQ(r.recordcount(), 3);
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("挖土方"));
    EXPECT_DOUBLE_EQ(r.value(0, 2).toDouble(), 99.5);
    EXPECT_FALSE(r.value(0, 0).isValid());
    EXPECT_EQ(r.value(1, 0).toDate(), QDate(2024, 5, 1));
    EXPECT_FALSE(r.value(3, 0).isValid());
}

TEST(ReportRun, RaisesInitialiseFetchThenPageStartBeforeEachPageWithItsFirstRecord) {
    Report r;
    ReportTemplate t = test::billlist();
    t.detail.rowheight = 10;  // 10 cm rows: two to a page
    r.load(t);
    Recorder events;
    events.rows = 5;
    r.setevents(&events);
    r.run();
    EXPECT_EQ(events.calls, (QStringList{"initialize records=0", "fetch", "page 1 first=Q1", "page 2 first=Q3",
                                         "page 3 first=Q5"}));
    EXPECT_EQ(r.pagecount(), 3);
    EXPECT_EQ(r.pagenumber(), 0);
    // What initialise set shows; a second run starts from no records again.
    EXPECT_EQ(texts(r.pages()[0], QStringLiteral("reportheader")), QStringList{"初始化清单"});
    r.run();
    EXPECT_EQ(r.recordcount(), 5);
}

TEST(ReportRun, WhatPageStartChangesShowsOnThatPage) {
    Report r;
    ReportTemplate t = test::billlist();
    t.detail.rowheight = 10;
    t.parameters << ParameterDef{QStringLiteral("编页"), false, QString()};
    t.pageheader = {0.8, true, {test::textbox(QStringLiteral("页眉"), QStringLiteral("{{编页}}"), {0, 0, 5, 0.8})}};
    t.pagefooter = {0.8, true, {test::textbox(QStringLiteral("页脚"), QStringLiteral("第{{page}}页 共{{pages}}页"), {0, 0, 5, 0.8})}};
    r.load(t);
    Recorder events;
    events.rows = 5;
    events.onpage = [](Report& rep) {
        // Numbering on from 5, as a run after other reports does.
        rep.setparameter(QStringLiteral("编页"), QStringLiteral("第%1页").arg(5 + rep.pagenumber() - 1));
        rep.setcontrolvisible(QStringLiteral("标题"), rep.pagenumber() == 1);
    };
    r.setevents(&events);
    r.run();
    ASSERT_EQ(r.pagecount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(texts(r.pages()[p], QStringLiteral("pageheader")), QStringList{QStringLiteral("第%1页").arg(5 + p)});
        EXPECT_EQ(texts(r.pages()[p], QStringLiteral("pagefooter")), QStringList{QStringLiteral("第%1页 共3页").arg(p + 1)});
    }
    EXPECT_EQ(texts(r.pages()[0], QStringLiteral("reportheader")).size(), 1);
}

TEST(ReportRun, GroupsHeadFootAndSumTheirRecordsAndMayStartNewPages) {
    ReportTemplate t = test::billlist();
    GroupDef g;
    g.field = QStringLiteral("名称");
    g.header = {0.7, true, {test::textbox(QStringLiteral("组头"), QStringLiteral("[{{名称}}]"), {0, 0, 5, 0.7})}};
    g.footer = {0.7, true, {test::textbox(QStringLiteral("组尾"), QStringLiteral("小计{{sum(合价):0.00}}"), {0, 0, 5, 0.7})}};
    t.groups << g;
    t.reportfooters << Band{0.7, true, {test::textbox(QStringLiteral("合计"), QStringLiteral("合计{{sum(合价)}}"), {0, 0, 5, 0.7})}};
    Report r;
    r.load(t);
    for (const auto& [name, amount] : {std::pair{"甲", 1.25}, {"甲", 2.5}, {"乙", 4.0}, {"甲", 8.0}}) {
        r.append();
        r.setvalue(1, QString::fromUtf8(name));
        r.setvalue(2, amount);
        r.post();
    }
    r.run();
    ASSERT_EQ(r.pagecount(), 1);
    const QStringList all = texts(r.pages()[0]);
    const QStringList bands = [&] {
        QStringList out;
        for (const PageItem& i : r.pages()[0].items)
            if (i.kind == PageItem::Kind::Text && i.band != QLatin1String("columnheader") &&
                i.band != QLatin1String("reportheader"))
                out << i.band + QLatin1Char(':') + i.text;
        return out;
    }();
    EXPECT_EQ(bands, (QStringList{"group1header:[甲]", "detail:甲", "detail:1.25", "detail:甲", "detail:2.50",
                                  "group1footer:小计3.75", "group1header:[乙]", "detail:乙", "detail:4.00",
                                  "group1footer:小计4.00", "group1header:[甲]", "detail:甲", "detail:8.00",
                                  "group1footer:小计8.00", "reportfooter1:合计15.75"}));
    // A new page for each group after the first.
    r.definition().groups[0].newpage = true;
    r.run();
    ASSERT_EQ(r.pagecount(), 3);
    EXPECT_EQ(texts(r.pages()[1], QStringLiteral("group1header")), QStringList{"[乙]"});
    // The column titles stand on every page that has grid rows.
    for (const Page& p : r.pages()) EXPECT_EQ(texts(p, QStringLiteral("columnheader")), (QStringList{"编码", "名称", "合价"}));
}

TEST(ReportRun, GroupHeaderHeightSetAtPageStartTakesRoomOnThatPage) {
    ReportTemplate t = test::billlist();
    GroupDef g;
    g.field = QStringLiteral("编码");
    g.header = {0.5, true, {}};
    t.groups << g;
    Report r;
    r.load(t);
    Recorder events;
    events.rows = 2;
    events.onpage = [](Report& rep) { rep.setgroupheaderheight(1, 2.9); };
    r.setevents(&events);
    r.run();
    // Title 10 mm, then titles 8 mm, then a 29 mm header before each record.
    const PageItem* first = test::itemnamed(r.pages()[0], QStringLiteral("编码"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->record, -1);  // the title cell
    QList<double> detail;
    for (const PageItem& i : r.pages()[0].items)
        if (i.band == QLatin1String("detail") && i.kind == PageItem::Kind::Text && i.name == QStringLiteral("编码"))
            detail << tenths(i.rect.top());
    EXPECT_EQ(detail, (QList<double>{(15 + 10 + 8 + 29) * 10, (15 + 10 + 8 + 29 + 6 + 29) * 10}));
}

TEST(ReportRun, ColumnsByNameAreHiddenRetitledOrAbsent) {
    ReportTemplate t = test::billlist();
    t.detail.titlecells << TitleCell{QStringLiteral("金额"), QStringLiteral("金额"), 0, QStringLiteral("名称"),
                                     QStringLiteral("合价"), true};
    Report r;
    r.load(t);
    test::addbills(r, 1);
    EXPECT_EQ(r.column(QStringLiteral("没有这列")), nullptr);
    ASSERT_NE(r.column(QStringLiteral("名称")), nullptr);
    r.column(QStringLiteral("名称"))->visible = false;
    EXPECT_TRUE(r.settitletext(QStringLiteral("合价"), QStringLiteral("合价(元)")));
    EXPECT_TRUE(r.settitletext(QStringLiteral("金额"), QStringLiteral("金额(元)")));
    EXPECT_FALSE(r.settitletext(QStringLiteral("没有这列"), QStringLiteral("x")));
    r.run();
    const Page& p = r.pages()[0];
    EXPECT_EQ(texts(p, QStringLiteral("columnheader")), (QStringList{"金额(元)", "编码", "合价(元)"}));
    EXPECT_EQ(texts(p, QStringLiteral("detail")), (QStringList{"Q1", "10.00"}));
    // The columns after a hidden one close up; the merged cell spans what is left.
    EXPECT_EQ(tenths(test::itemnamed(p, QStringLiteral("合价"), PageItem::Kind::Frame)->rect.left()), (20 + 30) * 10);
    EXPECT_EQ(tenths(test::itemnamed(p, QStringLiteral("金额"), PageItem::Kind::Frame)->rect.width()), 300);
    // A merged cell hidden: the column titles take the whole height.
    r.settitlevisible(QStringLiteral("金额"), false);
    r.run();
    EXPECT_EQ(tenths(test::itemnamed(r.pages()[0], QStringLiteral("合价"), PageItem::Kind::Frame)->rect.height()), 80);
}

TEST(ReportRun, BoxesDockAndPageHeaderBoxesAreReplacedAtRunTime) {
    ReportTemplate t = test::billlist();
    t.pageheader = {0.8, true, {test::textbox(QStringLiteral("旧"), QStringLiteral("旧页眉"), {0, 0, 5, 0.8})}};
    Report r;
    r.load(t);
    r.removepageheadercontrols();
    const struct {
        const char* name;
        Dock dock;
        double left;  // mm on an A4 page with margins 20 and 15
    } cases[] = {{"bb1", Dock::Left, 20}, {"bb2", Dock::Center, 20 + (175 - 100) / 2.0}, {"bb3", Dock::Right, 195 - 100}};
    for (const auto& c : cases)
        r.addpageheadercontrol(test::textbox(QString::fromUtf8(c.name), QString::fromUtf8(c.name), {3, 0, 10, 0.8}, c.dock));
    r.setcontroltext(QStringLiteral("bb2"), QStringLiteral("中间"));
    r.run();
    const Page& p = r.pages()[0];
    EXPECT_EQ(texts(p, QStringLiteral("pageheader")), (QStringList{"bb1", "中间", "bb3"}));
    for (const auto& c : cases)
        EXPECT_EQ(tenths(test::itemnamed(p, QString::fromUtf8(c.name))->rect.left()), tenths(c.left)) << c.name;
    EXPECT_EQ(test::itemnamed(p, QStringLiteral("旧")), nullptr);
}

TEST(ReportObject, BoxesAreFoundByNameAsTheDefinitionStandsWhenAsked) {
    ReportTemplate t = test::billlist();
    t.pagefooter = {0.8, true, {test::textbox(QStringLiteral("标题"), QStringLiteral("页脚的标题"), {0, 0, 5, 0.8})}};
    Report r;
    r.load(t);
    // The first box of a name in band order: the report header's before the
    // page footer's.
    ASSERT_NE(r.control(QStringLiteral("标题")), nullptr);
    EXPECT_EQ(r.control(QStringLiteral("标题"))->text, QStringLiteral("{{项目名称}}清单"));
    EXPECT_EQ(r.control(QStringLiteral("没有")), nullptr);

    // Boxes added to the page header are found, and a text set through the
    // name reaches the box the page shows, however many were added.
    r.removepageheadercontrols();
    r.addpageheadercontrol(test::textbox(QStringLiteral("bb1"), QString(), {0, 0, 1, 0.8}));
    r.setcontroltext(QStringLiteral("bb1"), QStringLiteral("第1个"));
    for (int i = 2; i <= 40; ++i)
        r.addpageheadercontrol(test::textbox(QStringLiteral("bb%1").arg(i), QString(), {0, 0, 1, 0.8}));
    r.setcontroltext(QStringLiteral("bb1"), QStringLiteral("第一个"));
    r.setcontroltext(QStringLiteral("bb40"), QStringLiteral("最后一个"));
    EXPECT_EQ(r.pageheader().controls.first().text, QStringLiteral("第一个"));
    EXPECT_EQ(r.pageheader().controls.last().text, QStringLiteral("最后一个"));

    // The page header stands between the report header and the bands after
    // it, run after run as its boxes are replaced: a page-header box named
    // as a page footer's is found first, the report header's still before
    // it, and the footer's again once the page header is emptied.
    for (int run = 0; run < 2; ++run) {
        r.removepageheadercontrols();
        r.addpageheadercontrol(test::textbox(QStringLiteral("标题"), QStringLiteral("页眉的标题"), {0, 0, 1, 0.8}));
        r.addpageheadercontrol(test::textbox(QStringLiteral("页脚"), QStringLiteral("页眉的页脚"), {0, 0, 1, 0.8}));
        r.run();
        EXPECT_EQ(r.control(QStringLiteral("标题"))->text, QStringLiteral("{{项目名称}}清单")) << run;
        r.definition().pagefooter.controls.append(test::textbox(QStringLiteral("页脚"), QStringLiteral("页脚的页脚"), {0, 0, 5, 0.8}));
        EXPECT_EQ(r.control(QStringLiteral("页脚"))->text, QStringLiteral("页眉的页脚")) << run;
        r.removepageheadercontrols();
        EXPECT_EQ(r.control(QStringLiteral("页脚"))->text, QStringLiteral("页脚的页脚")) << run;
        r.definition().pagefooter.controls.removeLast();
        EXPECT_EQ(r.control(QStringLiteral("页脚")), nullptr) << run;
    }

    // A box renamed, added or put first through the definition is found as
    // it now stands.
    r.definition().reportheader.controls.first().name = QStringLiteral("大标题");
    EXPECT_EQ(r.control(QStringLiteral("标题"))->text, QStringLiteral("页脚的标题"));
    EXPECT_EQ(r.control(QStringLiteral("大标题"))->text, QStringLiteral("{{项目名称}}清单"));
    r.definition().reportheader.controls.prepend(test::textbox(QStringLiteral("标题"), QStringLiteral("新标题"), {0, 0, 5, 1}));
    EXPECT_EQ(r.control(QStringLiteral("标题"))->text, QStringLiteral("新标题"));
    // A definition loaded anew forgets the boxes of the last.
    r.load(test::billlist());
    EXPECT_EQ(r.control(QStringLiteral("大标题")), nullptr);
    r.setcontroltext(QStringLiteral("标题"), QStringLiteral("又一个"));
    EXPECT_EQ(r.definition().reportheader.controls.first().text, QStringLiteral("又一个"));
}

TEST(ReportRun, LongTextsWrapAndTheirRowsGrow) {
    ReportTemplate t = test::billlist();
    Report r;
    r.load(t);
    r.append();
    r.setvalue(1, QStringLiteral("挖一般土方，三类土，挖土深度二米以内，弃土运距五公里以内"));
    r.post();
    r.append();
    r.setvalue(1, QStringLiteral("第一行\n第二行"));
    r.post();
    r.run();
    QList<const PageItem*> cells;
    for (const PageItem& i : r.pages()[0].items)
        if (i.band == QLatin1String("detail") && i.kind == PageItem::Kind::Text) cells << &i;
    ASSERT_EQ(cells.size(), 2);
    EXPECT_GE(cells[0]->text.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(QString(cells[0]->text).remove(QLatin1Char('\n')), QStringLiteral("挖一般土方，三类土，挖土深度二米以内，弃土运距五公里以内"));
    EXPECT_GT(cells[0]->rect.height(), 6.0);
    EXPECT_EQ(cells[1]->text, QStringLiteral("第一行\n第二行"));
    EXPECT_GT(cells[1]->rect.height(), 6.0);
}

// What a page prints as one figure (kept on one line) and what it wraps as
// a text: a code of digits is a text.
TEST(ReportRun, FiguresAreAmountsQuantitiesAndRatesNotCodes) {
    for (const char* figure : {"1911487.55", "-12.50", "+3", "9.00%", "3,500.00", "1200", "0", "0.000"})
        EXPECT_TRUE(isfigure(QString::fromUtf8(figure))) << figure;
    for (const char* text : {"", "010101003001", "12345678901", "A1-5", "1.", "1.2.3", "12%3", "-", "¥12.00", "12 m2",
                             "换YT1-2*1.2"})
        EXPECT_FALSE(isfigure(QString::fromUtf8(text))) << text;
}

// A figure is never broken over lines: too wide for its cell or box it is
// drawn whole in a smaller size of the font, where a name still wraps.
TEST(ReportRun, AFigureTooWideForItsCellIsDrawnWholeInASmallerFont) {
    ReportTemplate t = test::billlist();
    t.detail.columns[2].width = 1.5;
    t.groups.append(GroupDef{});
    t.groups[0].footer.height = 0.7;
    t.groups[0].footer.controls = {test::textbox(QStringLiteral("合价合计"), QStringLiteral("{{sum(合价):0.00}}"), {7, 0, 1.5, 0.7})};
    struct Case {
        double amount;
        bool smaller;  // the cell's font made smaller to hold it
    };
    for (const Case& c : {Case{12.5, false}, Case{1911487.55, true}, Case{999999999.99, true}}) {
        SCOPED_TRACE(c.amount);
        Report r;
        r.load(t);
        test::addbill(r, QStringLiteral("010101003001"), QStringLiteral("挖沟槽土方，三类土，深二米以内，弃土运距五公里"), c.amount);
        r.run();
        const Page& page = r.pages()[0];
        const PageItem* amount = nullptr;
        const PageItem* name = nullptr;
        for (const PageItem& i : page.items)
            if (i.band == QLatin1String("detail") && i.kind == PageItem::Kind::Text) {
                if (i.name == QStringLiteral("合价")) amount = &i;
                if (i.name == QStringLiteral("名称")) name = &i;
            }
        ASSERT_TRUE(amount && name) << dumppages(r.pages()).toStdString();
        const QString figure = QString::number(c.amount, 'f', 2);
        EXPECT_EQ(amount->text, figure);
        EXPECT_EQ(amount->font.size < t.detail.font.size, c.smaller) << amount->font.size;
        EXPECT_LE(textwidth(amount->text, amount->font), amount->rect.width());
        const PageItem* total = test::itemnamed(page, QStringLiteral("合价合计"));
        ASSERT_TRUE(total);
        EXPECT_EQ(total->text, figure);
        EXPECT_LE(textwidth(total->text, total->font), total->rect.width());
        EXPECT_TRUE(test::brokenfigures(r.pages()).isEmpty()) << test::brokenfigures(r.pages()).join('\n').toStdString();
        // The name is no figure: it wraps as before, in the grid's font.
        EXPECT_GE(name->text.count(QLatin1Char('\n')), 1);
        EXPECT_EQ(name->font, t.detail.font);
        // What the page does not break, the workbook holds as given.
        EXPECT_EQ(typedtext(*amount), figure);
    }
}

TEST(ReportRun, BlankRowsFillTheLastPageAndLeaveRoomForTheFooters) {
    ReportTemplate t = test::billlist();
    t.detail.fillblank = true;
    t.reportfooters << Band{2.0, true, {test::textbox(QStringLiteral("表尾左"), QStringLiteral("编制"), {0, 0, 5, 1})}};
    Report r;
    r.load(t);
    test::addbills(r, 3);
    r.run();
    ASSERT_EQ(r.pagecount(), 1);
    const Page& p = r.pages()[0];
    double lastrow = 0;
    int blanks = 0;
    for (const PageItem& i : p.items)
        if (i.band == QLatin1String("blank") && i.kind == PageItem::Kind::Line) {
            ++blanks;
            lastrow = std::max(lastrow, i.rect.top());
        }
    // 297 − 15 − 15 = 267 mm: title 10, titles 8, 3 rows of 6, footer 20.
    EXPECT_EQ(blanks, int((267 - 10 - 8 - 18 - 20) / 6));
    const PageItem* footer = test::itemnamed(p, QStringLiteral("表尾左"));
    ASSERT_NE(footer, nullptr);
    EXPECT_LE(lastrow, footer->rect.top() + 1e-6);
    EXPECT_LE(footer->rect.bottom(), 282 + 1e-6);
    // Without records the grid is still drawn to fill the page; without
    // filling, its titles still stand.
    Report empty;
    empty.load(t);
    empty.run();
    EXPECT_EQ(texts(empty.pages()[0], QStringLiteral("columnheader")).size(), 3);
    EXPECT_GT(empty.pages()[0].items.size(), qsizetype(40));
    empty.setfillblank(false);
    empty.run();
    EXPECT_EQ(texts(empty.pages()[0], QStringLiteral("columnheader")).size(), 3);
    for (const PageItem& i : empty.pages()[0].items) EXPECT_NE(i.band, QStringLiteral("blank"));
}

TEST(ReportRun, TheGridBorderFollowsTheLineWeight) {
    for (int weight : {1, 2}) {
        Report r;
        r.load(test::billlist());
        r.setlineweight(weight);
        test::addbills(r, 2);
        r.run();
        const PageItem* frame = nullptr;
        for (const PageItem& i : r.pages()[0].items)
            if (i.band == QLatin1String("grid")) frame = &i;
        ASSERT_NE(frame, nullptr) << weight;
        EXPECT_DOUBLE_EQ(frame->pen, weight == 2 ? 0.5 : 0.2);
        // Titles 8 mm and two rows of 6 mm.
        EXPECT_EQ(tenths(frame->rect.height()), 200);
    }
}

TEST(ReportRun, ARowTallerThanThePageStillEnds) {
    ReportTemplate t = test::billlist();
    t.detail.rowheight = 40;  // 40 cm: more than a page
    Report r;
    r.load(t);
    test::addbills(r, 3);
    r.run();
    EXPECT_EQ(r.pagecount(), 3);
}

TEST(ReportRun, TheDumpGivesBandPositionAndText) {
    Report r;
    r.load(test::billlist());
    test::addbills(r, 1);
    r.run();
    const QStringList lines = dumppages(r.pages()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("page 1 2100x2970"));
    EXPECT_TRUE(lines.contains(QStringLiteral("reportheader text 200 150 1000 100 \"演示工程清单\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("detail text 210 330 280 60 \"Q1\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("detail text 910 330 280 60 \"10.00\"")));
}

// A quantity printed beside its price and amount shows the places it is
// worked with: "0.000#####" prints at least three places and at most
// eight, the places beyond three only where the number has them; "0.00"
// and plain numbers print as before; any other text is no such pattern.
TEST(ReportRun, AnOptionalPlacesPatternPrintsThePlacesANumberHas) {
    const struct {
        double value;
        const char* pattern;
        const char* printed;
    } cases[] = {
        {2.5625, "0.000#####", "2.5625"},   {3.4, "0.000#####", "3.400"},       {17.1356875, "0.000#####", "17.1356875"},
        {0.000869999999999999, "0.000#####", "0.00087"}, {1.0 / 3, "0.000#####", "0.33333333"},
        {30.28275, "0.00####", "30.28275"}, {48, "0.000#####", "48.000"},       {-0.1234567891, "0.000#####", "-0.12345679"},
        {2.675, "0.00", "2.68"},            {7, "0", "7"},                       {1.5, "", "1.5"},
        {1.25, "0.0#0", "1.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatvalue(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.printed)) << c.value;
        EXPECT_EQ(formatvalue(QString::number(c.value, 'g', 17), QString::fromUtf8(c.pattern)), QString::fromUtf8(c.printed))
            << c.value;
    }
    EXPECT_FALSE(printedplaces(QStringLiteral("0.0#0")));
    EXPECT_FALSE(printedplaces(QStringLiteral("#.00")));
    ASSERT_TRUE(printedplaces(QStringLiteral("0.000#####")));
    EXPECT_EQ(printedplaces(QStringLiteral("0.000#####"))->least, 3);
    EXPECT_EQ(printedplaces(QStringLiteral("0.000#####"))->most, 8);
}
