// The report data engine: what a report's query, its title and its fields
// make of the records, and the information pages it fills.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextDocument>

#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "reports/engine/report.h"
#include "reports/report_records.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::reports;

namespace {

// Fixture over a fresh project database whose current unit is 3. Three of the four rows belong to
// that unit, so a query on glid = 3 gives three records; the fourth would show up as an extra one
// if the filter were lost. The NULL unit, the quantity 'x' and the NULL amount are there on
// purpose: the conversion cases depend on them.
struct Records : ::testing::Test {
    project::ProjectSession s{0};
    void SetUp() override {
        test::newprojectdb(s);
        s.curunit = 3;
        s.projectdb->execute(QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, syid, lb, deh, mc, dw, gcl, hj) VALUES "
            "(1, 3, 1, 1, '清单', '010101001001', '挖土方', 'm3', 10, 125.5), "
            "(2, 3, 1, 2, '子目', 'A1-1', '人工挖土', NULL, 'x', 80), "
            "(3, 3, 1, 3, '子目', 'A1-2', '运土', 'm3', 5, NULL), "
            "(4, 4, 1, 1, '清单', '010101001002', '其他单位', 'm3', 1, 1)"));
    }
    // A report of the given fields (name, kind) and parameters.
    static void define(Report& report, const QList<std::pair<QString, FieldKind>>& fields, const QString& title = {},
                       const QList<ParameterDef>& params = {}) {
        ReportTemplate t;
        t.title = title;
        for (const auto& [name, kind] : fields) t.fields.append(FieldDef{name, kind});
        t.parameters = params;
        report.load(t);
    }
    // Clears the report first, so repeated fetches on one report don't add up. The engine may
    // rewrite the query it is handed; that happens to the local copy here, so a test that wants to
    // see the rewritten text must call fetchreportrecords itself. The result is empty when the
    // query could not run and 0 when it ran but left no records.
    std::optional<int> fetch(Report& report, const QString& sql, int flag = 0, QString* status = nullptr) {
        QString query = sql;
        report.clearrecords();
        return fetchreportrecords(s, report, query, flag, {}, status);
    }
    static QStringList column(const Report& report, int field) {
        QStringList out;
        for (int r = 0; r < report.recordcount(); ++r) {
            // An invalid value means the field took nothing from the query, while an empty cell
            // arrives as valid empty text. Both would read "" through toString, so the first gets
            // its own mark.
            const QVariant v = report.value(r, field);
            out << (v.isValid() ? v.toString() : QStringLiteral("<none>"));
        }
        return out;
    }
};

}  // namespace

TEST_F(Records, EachFieldTakesItsOwnQueryColumnByItsTypeCode) {
    struct Case {
        const char* what;
        // The order here gives the field indexes, which are independent of the order of the
        // query's columns; `field` below counts in this list. An empty `query` stands for the
        // shared query q.
        QList<std::pair<QString, FieldKind>> fields;
        const char* query;
        int field;             // the field looked at
        QStringList expected;  // its value in each record
    };
    // The row kind (类别) keeps bills and items printed as such.
    const QString q = QStringLiteral("select deh as 编码, mc as 名称, dw as 单位, gcl as 工程量, hj as 合价, lb as 类别 "
                                     "from tjb where glid = 3 order by syid");
    // Expected values follow the rows by syid. For 合价 these are 125.5, 80 and NULL, so the yes/no
    // case reads true, true and then empty text rather than false. In the date case 45292 days
    // from the base day give 2024-01-01, and the text date loses its 08:30.
    const Case cases[] = {
        {"fields in the query's order", {{"编码", FieldKind::Text}, {"名称", FieldKind::Text}}, "", 1,
         {"挖土方", "人工挖土", "运土"}},
        // A field with no query column takes nothing and shifts nothing.
        {"a field without a column before the others", {{"备注", FieldKind::Text}, {"合价", FieldKind::Float}}, "", 1,
         {"125.5", "80", ""}},
        {"a skipped query column", {{"编码", FieldKind::Text}, {"合价", FieldKind::Float}}, "", 1, {"125.5", "80", ""}},
        {"the field without a column", {{"备注", FieldKind::Text}, {"合价", FieldKind::Float}}, "", 0,
         {"<none>", "<none>", "<none>"}},
        // Names compare without case; a number field: text "x" is 0, an
        // empty cell empty text.
        {"numbers", {{"工程量", FieldKind::Float}, {"类别", FieldKind::Text}}, "", 0, {"10", "0", "5"}},
        {"empty text in a text field", {{"单位", FieldKind::Text}}, "", 0, {"m3", "", "m3"}},
        {"yes/no", {{"合价", FieldKind::Boolean}}, "", 0, {"true", "true", ""}},
        // A date: a day number counts from 1899-12-30, a date text is read
        // as written, any other text is 0.
        {"dates",
         {{"日期", FieldKind::Date}},
         "select case syid when 1 then 45292 when 2 then '2024-01-01 08:30' else 'abc' end as 日期 "
         "from tjb where glid = 3 order by syid",
         0,
         {"2024-01-01", "2024-01-01", "0"}},
    };
    for (const Case& c : cases) {
        Report report;
        define(report, c.fields);
        // The optional is compared with 3, so a query that failed to run fails here too, before
        // column() looks at records that don't exist.
        ASSERT_EQ(fetch(report, c.query[0] ? QString::fromUtf8(c.query) : q), 3) << c.what;
        EXPECT_EQ(column(report, c.field), c.expected) << c.what;
    }
    // The number field holds a number, the empty cell a text.
    Report report;
    define(report, {{"工程量", FieldKind::Float}, {"类别", FieldKind::Text}});
    fetch(report, q);
    // column() turns everything into text and cannot tell the number 0 from the text "0", so the
    // stored type and value are checked directly.
    EXPECT_EQ(report.value(0, 0).typeId(), QMetaType::Double);
    EXPECT_EQ(report.value(1, 0), QVariant(0.0));
}

// A figure a column prints with two places is handed on as printed, on
// every row, the first as the rest: the page's sums add what it prints.
TEST_F(Records, EveryRowOfAPrintedColumnIsHandedOnAsItPrints) {
    // The values are chosen for rounding at two places: 125.555 goes up to 125.56, 80.004 drops to
    // 80, and the tie 0.125 goes up to 0.13. ELSE keeps the other unit's row as it was.
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET hj = CASE id WHEN 1 THEN 125.555 WHEN 2 THEN 80.004 "
                                        "WHEN 3 THEN 0.125 ELSE hj END"));
    // Built by hand because define() sets no detail columns, and it is the column's format that
    // decides the rounding.
    ReportTemplate t;
    t.fields = {FieldDef{QStringLiteral("合价"), FieldKind::Float}, FieldDef{QStringLiteral("工程量"), FieldKind::Float}};
    ColumnDef amount;
    amount.field = QStringLiteral("合价");
    amount.format = QStringLiteral("0.00");
    ColumnDef quantity;
    quantity.field = QStringLiteral("工程量");  // no pattern: as it is
    t.detail.columns = {amount, quantity};
    Report report;
    report.load(t);
    ASSERT_EQ(fetch(report, QStringLiteral("select hj as 合价, gcl * 1.0001 as 工程量 from tjb where glid = 3 order by syid")),
              3);
    // The values are still numbers, so the second row reads "80" and not "80.00". The quantity 10
    // * 1.0001 keeps all three places because its column has no format.
    EXPECT_EQ(column(report, 0), (QStringList{"125.56", "80", "0.13"}));
    EXPECT_EQ(column(report, 1).first(), QStringLiteral("10.001"));
}

TEST_F(Records, AUnitPriceInYuanCarriesTheBillsTextOutsideTheAnalysisSheet) {
    // This update has no WHERE, so it must run before the insert below; run afterwards, it would
    // overwrite the prices of rows 5 to 7 with '7'.
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET dw = CASE id WHEN 1 THEN '12.5元' WHEN 2 THEN '3元' ELSE '7' END"));
    // By syid the rows become: item 9元, bill 12.5元, item 3元, item 7, bill 20元, item 1元. The first
    // item has no bill above it, and the second bill shows that the carried text changes with each
    // bill.
    s.projectdb->execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lb, dw) VALUES "
                                        "(5, 3, 1, 0, '子目', '9元'), (6, 3, 1, 4, '清单', '20元'), "
                                        "(7, 3, 1, 5, '子目', '1元')"));
    const QString q = QStringLiteral("select lb as 类别, dw as 单价 from tjb where glid = 3 order by syid");
    struct Case {
        const char* title;
        FieldKind kind;
        QStringList expected;
    };
    // The title alone separates the first two cases: with the first, the item's 3元 becomes the
    // bill's 12.5元; with the analysis sheet's, it stays 3元. In the number field a text with 元
    // reads as 0 and only the plain 7 survives.
    const Case cases[] = {
        // A row before any bill gets the empty text; a price without 元 keeps its own.
        {"分部分项工程量清单计价表", FieldKind::Text, {"", "12.5元", "12.5元", "7", "20元", "20元"}},
        {"工程量清单综合单价分析表", FieldKind::Text, {"9元", "12.5元", "3元", "7", "20元", "1元"}},
        // Only a text field carries.
        {"分部分项工程量清单计价表", FieldKind::Float, {"0", "0", "0", "7", "0", "0"}},
    };
    for (const Case& c : cases) {
        Report report;
        define(report, {{"类别", FieldKind::Text}, {"单价", c.kind}}, QString::fromUtf8(c.title));
        ASSERT_EQ(fetch(report, q), 6) << c.title;
        EXPECT_EQ(column(report, 1), c.expected) << c.title;
    }
}

TEST_F(Records, TheFeeTableTitleNamesTheItemOfTheSheetsCursorAndAnEmptyQueryGivesNothing) {
    grid::GridData* sheet = s.window.mstj(1);
    sheet->setRowCount(4);
    sheet->setColCount(6);
    sheet->setText(3, 4, QStringLiteral("送电线路取费"));
    // The cursor stands in column 1 while the name is in column 4, so only the cursor's row
    // matters. The sheet number set below has to match the grid filled here.
    sheet->setCurrentCell(3, 1);
    s.cursheet = 1;
    Report report;
    // The parameter starts as "old", so the check below proves it was replaced even though the
    // query returns no rows.
    define(report, {{"名称", FieldKind::Text}}, QStringLiteral("电力工程取费表(一)"),
           {{QStringLiteral("ysmc"), false, QStringLiteral("old")}});
    // No rows: no records, whatever the title.
    EXPECT_EQ(fetch(report, QStringLiteral("select mc as 名称 from tjb where glid = 99")), 0);
    EXPECT_EQ(report.recordcount(), 0);
    EXPECT_EQ(report.parametertext(QStringLiteral("ysmc")), QStringLiteral("送电线路取费"));
    // The buffer keeps its heading row when there are no records, with the query's column names
    // starting at column 1.
    EXPECT_EQ(s.window.msbb().rowCount(), 1);
    EXPECT_EQ(s.window.msbb().text(0, 1), QStringLiteral("名称"));
}

TEST_F(Records, AQueryThatCannotRunNamesTheReportForTheStatusBand) {
    Report report;
    define(report, {{"名称", FieldKind::Text}}, QStringLiteral("分部分项工程量清单"));
    QString status;
    // This tests whether the optional holds a value, not whether the number is zero: a query that
    // ran and found nothing would return 0 and fail here.
    EXPECT_FALSE(fetch(report, QStringLiteral("select nosuch as 名称 from tjb"), 0, &status));
    EXPECT_TRUE(status.contains(QStringLiteral("分部分项工程量清单"))) << status.toStdString();
    EXPECT_EQ(report.recordcount(), 0);
    // A good run empties the status and resets the buffer.
    EXPECT_EQ(fetch(report, QStringLiteral("select mc as 名称 from tjb where glid = 3"), 0, &status), 3);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(fetch(report, QStringLiteral("select mc as 名称 from tjb where glid = 4"), 0, &status), 1);
    // One heading row plus one record. Rows left over from the three-record run before it would
    // make this larger.
    EXPECT_EQ(s.window.msbb().rowCount(), 2);
}

TEST_F(Records, TheHandOffReportsItsProgressAndEndsAtZero) {
    Report report;
    define(report, {{"名称", FieldKind::Text}});
    QList<std::pair<int, int>> heard;
    QString query = QStringLiteral("select mc as 名称 from tjb where glid = 3");
    int flag = 0;
    // Called directly because fetch() passes no progress callback. Three records are announced as
    // 1, 2 and 3 of 5, and the closing call goes back to 0 with the same total.
    fetchreportrecords(s, report, query, flag, [&](int done, int total) { heard.append({done, total}); });
    const QList<std::pair<int, int>> expected{{1, 5}, {2, 5}, {3, 5}, {0, 5}};
    EXPECT_EQ(heard, expected);
}

namespace {

// Adds a report with one rich-text box and two parameters, one text and one number. The field
// marks are written as HTML entities, as in `&lt;#zzj#&gt;`, because a bare `<#` would be taken
// for markup.
struct InfoPages : Records {
    Report report;
    void SetUp() override {
        // Has to come first: it creates the database that the tests and addpage() write to.
        Records::SetUp();
        ReportTemplate t;
        t.title = QStringLiteral("封面");
        Control box;
        box.name = QStringLiteral("RichTextBox1");
        box.kind = ControlKind::RichText;
        box.text = QStringLiteral("<p>报表自带 &lt;#项目名称#&gt;</p>");
        t.reportheader.controls.append(box);
        t.parameters = {{QStringLiteral("项目名称"), false, QStringLiteral("演示大厦")},
                        {QStringLiteral("zzj"), true, 1250.5}};
        report.load(t);
    }
    // Reads the box through a text document, so checks compare what a reader sees, with tags gone
    // and entities decoded. The fetch changes the box's text in place, so this shows the state
    // after the latest one.
    QString page() {
        QTextDocument doc;
        doc.setHtml(report.control(QStringLiteral("RichTextBox1"))->text);
        return doc.toPlainText();
    }
    void addpage(const QString& syid, const QString& path, const QString& nr) {
        // An empty page text is stored as NULL, which leaves the row with only its path to find a
        // page by.
        s.projectdb->execute(QStringLiteral("INSERT INTO gcxxtree (syid, mc, path, nr) VALUES (?, ?, ?, ?)"),
                             {syid, QStringLiteral("封面"), path, nr.isEmpty() ? QVariant() : QVariant(nr)});
    }
    static void writefile(const QString& path, const QString& text) {
        // Opening a file for writing does not create its folders, so they are made first. The file
        // is closed when `f` goes out of scope, so the text is on disk before the engine reads it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
};

}  // namespace

TEST_F(InfoPages, FieldsTakeTheReportParametersAtAnyPositionAndUnknownOnesGo) {
    addpage(QStringLiteral("01"), {}, QStringLiteral("<p>&lt;#项目名称#&gt;：造价&lt;#zzj#&gt;元&lt;#&gt;，&lt;#没有#&gt;。</p>"));
    // The query finds a row, yet the result is 0: an information page fills the box and yields no
    // records.
    EXPECT_EQ(fetch(report, QStringLiteral("select nr, path from gcxxtree where syid='01'")), 0);
    // The number parameter prints as 1250.5. Both the bare `<#>` and the unknown 没有 vanish without
    // a trace, leaving the punctuation around them.
    EXPECT_EQ(page(), QStringLiteral("演示大厦：造价1250.5元，。"));
    EXPECT_EQ(report.recordcount(), 0);
}

TEST_F(InfoPages, APageComesFromItsRowItsFileOrTheReportsOwnBox) {
    const QString home = files::ProgramFolder::home();
    writefile(home + QStringLiteral("/用户报表/封面/封面.htm"), QStringLiteral("<p>封面文件 &lt;#项目名称#&gt;</p>"));
    writefile(home + QStringLiteral("/用户报表/总说明/说明.txt"), QStringLiteral("not a page"));
    writefile(home + QStringLiteral("/用户报表/根目录.htm"), QStringLiteral("<p>根目录页</p>"));
    // An absolute path outside the program folder, with the process id in its name so that test
    // runs side by side don't share the file.
    const QString elsewhere = QDir::tempPath() + QStringLiteral("/r3_page_%1.htm").arg(QCoreApplication::applicationPid());
    writefile(elsewhere, QStringLiteral("<p>存放处</p>"));
    struct Case {
        const char* what;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"a name found under 封面", QStringLiteral("封面.htm"), QStringLiteral("封面文件 演示大厦")},
        {"a foreign path: its name", QStringLiteral("C:\\gj\\用户报表\\封面\\封面.htm"), QStringLiteral("封面文件 演示大厦")},
        {"its stored path", elsewhere, QStringLiteral("存放处")},
        {"a file that is no page keeps the box", QStringLiteral("说明.txt"), QStringLiteral("报表自带 演示大厦")},
        // Only the name of a relative path counts: nothing outside the folders is read.
        {"a path leaving the folder", QStringLiteral("../../封面.htm"), QStringLiteral("封面文件 演示大厦")},
        {"a name found nowhere keeps the box", QStringLiteral("没有.htm"), QStringLiteral("报表自带 演示大厦")},
        {"a name shipped in 用户报表 itself", QStringLiteral("根目录.htm"), QStringLiteral("根目录页")},
    };
    for (const Case& c : cases) {
        s.projectdb->execute(QStringLiteral("DELETE FROM gcxxtree"));
        addpage(QStringLiteral("01"), c.path, {});
        // The previous case replaced the box's text, so it is restored here. Without this, the
        // 说明.txt case would still show 存放处 from the case before it instead of the report's own
        // page.
        report.control(QStringLiteral("RichTextBox1"))->text = QStringLiteral("<p>报表自带 &lt;#项目名称#&gt;</p>");
        EXPECT_EQ(fetch(report, QStringLiteral("select nr, path from gcxxtree where syid='01'")), 0) << c.what;
        EXPECT_EQ(page(), c.expected) << c.what;
    }
    // No row: the report's own box.
    report.control(QStringLiteral("RichTextBox1"))->text = QStringLiteral("<p>报表自带 &lt;#项目名称#&gt;</p>");
    // The row left by the last case has syid 01, so this query matches nothing.
    fetch(report, QStringLiteral("select nr, path from gcxxtree where syid='09'"));
    EXPECT_EQ(page(), QStringLiteral("报表自带 演示大厦"));
    QFile::remove(elsewhere);
}

TEST_F(InfoPages, TheUnitsOwnPageReplacesTheFirstPage) {
    addpage(QStringLiteral("0101"), {}, QStringLiteral("<p>项目说明</p>"));
    const QString query = QStringLiteral("select nr, path from gcxxtree where syid='0101'");
    fetch(report, query);
    EXPECT_EQ(page(), QStringLiteral("项目说明"));
    // The syid equals the current unit, 3, set by the base fixture. The first fetch ran without
    // such a row and so showed the project's page.
    addpage(QStringLiteral("3"), {}, QStringLiteral("<p>单位说明 &lt;#项目名称#&gt;</p>"));
    QString q = query;
    int flag = 0;
    // Called directly to keep the rewritten query: `q` goes in asking for 0101 and comes back
    // asking for the unit's row.
    fetchreportrecords(s, report, q, flag);
    EXPECT_EQ(page(), QStringLiteral("单位说明 演示大厦"));
    EXPECT_TRUE(q.contains(QStringLiteral("syid='3'"))) << q.toStdString();
}
