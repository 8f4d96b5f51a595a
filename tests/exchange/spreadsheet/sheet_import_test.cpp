// Writing the arranged rows of the import grid into an item sheet through
// the row engine, and the automatic import of a V1.0 worksheet.
#include <QFile>
#include <functional>

#include "app/app_state.h"
#include "calc/rollup.h"
#include "calc/rollup_runs.h"
#include "exchange/spreadsheet/import_fixture.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/import_sources.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/code_entry.h"
#include "sheet/library_reads.h"
#include "sheet/row_delete.h"
#include "sheet/row_insert.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "sheet/undo_edit.h"
#include "support/failing_writes.h"

namespace gj::exchange {
namespace {

const QStringList kColumns{"序号", "编码", "名称", "单位", "数量", "单价", "合价", "备注"};

// One import row: its kind and level, and the cells of kColumns.
struct Row {
    QString kind;
    int level = 0;
    QStringList cells;
};

class SheetImport : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    grid::GridData g;

    void SetUp() override { app::resetappstate(); }
    void TearDown() override {
        sheet::loadprogress() = {};
        s.reset();
    }

    void open() {
        s = std::make_unique<project::ProjectSession>(0);
        test::openpowerline(*s);
    }

    // The import grid with the 设置 row naming kColumns and the rows given.
    void grid(const QList<Row>& rows, const QStringList& kinds = kColumns) {
        DataTable t;
        for (const Row& r : rows) t.rows << r.cells;
        t.colcount = int(kinds.size());
        loadworksheetgrid(g, t);
        guesscolumns(g);
        for (int c = 0; c < kinds.size(); ++c) g.setText(1, c + 1, kinds[c]);
        arrangerows(g, false);
        for (int k = 0; k < rows.size(); ++k) {
            g.setText(k + 2, 0, rows[k].kind);
            g.setNode(k + 2, true, rows[k].level);
        }
    }

    db::Database& d() { return *s->projectdb; }
    grid::GridData& sheet() { return *s->window.mstj(1); }
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return test::rowsof(d(), sql, params); }
    // The rows the import added to sheet 1, in grid order, as the fields named.
    QStringList added(const QString& fields) {
        QStringList out;
        for (int r = 2; r < sheet().rowCount(); ++r) {
            const qint64 id = sheet().text(r, sheet().colCount() - 1).toLongLong();
            if (id <= test::kLastTemplateRow) continue;
            out << rows(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(fields), {id}).value(0);
        }
        return out;
    }
    // Every row of sheet 1 of the unit is shown once, and nothing else.
    void gridmatchesdatabase() {
        QStringList shown;
        for (int r = 2; r < sheet().rowCount(); ++r) shown << sheet().text(r, sheet().colCount() - 1);
        shown.sort();
        QStringList stored = rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1"));
        stored.sort();
        EXPECT_EQ(shown, stored);
    }
    // Every cell of sheet 1's grid, row by row.
    QStringList shownrows() {
        QStringList out;
        for (int r = 0; r < sheet().rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < sheet().colCount(); ++c) cells << sheet().text(r, c);
            out << cells.join('|');
        }
        return out;
    }
    // How sheet 1's grid draws each row: its outline, then each cell's
    // colours and weight.
    QStringList shownstyles() {
        QStringList out;
        for (int r = 0; r < sheet().rowCount(); ++r) {
            QStringList cells{QStringLiteral("%1/%2").arg(sheet().isNode(r)).arg(sheet().outlineLevel(r))};
            for (int c = 0; c < sheet().colCount(); ++c)
                cells << sheet().backColor(r, c).name(QColor::HexArgb) + sheet().foreColor(r, c).name(QColor::HexArgb) +
                             (sheet().isBold(r, c) ? QStringLiteral("b") : QString());
            out << cells.join('|');
        }
        return out;
    }
    // The import grid holding the shipped workbook's V1.0 worksheet.
    void version1grid() {
        auto source = DataSource::open(test::fixture(QStringLiteral("spreadsheet/导入清单.xls")));
        ASSERT_TRUE(source);
        const auto t = source->read(QStringLiteral("V1.0格式"));
        ASSERT_TRUE(t);
        loadworksheetgrid(g, *t);
        guesscolumns(g);
        ASSERT_EQ(arrangerows(g, false), Arranged::Version1);
    }
    // A fresh copy whose sheet 1 the import fills with one bill and a quota
    // row of each code under it, each of quantity `quantity`.
    void importunderbill(const QStringList& codes, const QString& quantity) {
        open();
        QList<Row> in{{"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}}};
        for (const QString& c : codes) in << Row{"子目", 1, {"", c, "", "", quantity}};
        grid(in);
        test::prompts().answer(ui::Answer::Yes);
        ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    }
    // A fresh copy whose sheet 1 holds one bill typed, and under it a new
    // quota row for each code, which `fill` (grid row, code) fills as the
    // user's typing does.
    void typeunderbill(const QStringList& codes, const std::function<void(int, const QString&)>& fill) {
        app::resetappstate();
        test::prompts().clear();
        open();
        sheet().setCurrentCell(2, 2);
        s->currowid = sheet().text(2, sheet().colCount() - 1).toLongLong();
        sheet::deleterows(*s, 2, 1);
        ASSERT_GT(sheet::insertrow(*s, sheet::kKindBill, 1), 0);
        const qint64 bill = s->currowid;
        for (const QString& c : codes) {
            sheet().setCurrentCell(sheet().findRow(QString::number(bill), 2, sheet().colCount() - 1), 2);
            s->currowid = bill;
            const int row = sheet::insertrow(*s, sheet::kKindQuota, 1);
            ASSERT_GT(row, 0);
            fill(row, c);
        }
    }
    qint64 idof(const QString& mc) {
        return d().scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND mc = ?"), {mc}).toLongLong();
    }
};

TEST_F(SheetImport, EveryKindBecomesAPricedRowOfTheSheet) {
    open();
    s->libraries.libversionflag = true;
    grid({
        {"单项", 1, {"一", "", "土石方工程"}},
        {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 3, {"", "A1-1", "", "", "250"}},
        {"主材", 3, {"", "", "钢筋", "t", "2", "3000"}},
        {"主材", 3, {"", "", "垫块", "个", "0", "", "500"}},
        // 0.03125 / 250 = 0.000125, a tie at the ratio's 5 decimals: to even.
        {"主材", 3, {"", "", "中砂", "m3", "0.03125", "80"}},
        {"费用", 3, {"", "", "脚手架搭拆费", "项", "", "", "1200"}},
        {"估价", 3, {"", "估1", "暂估材料", "项", "1", "0", "800", "甲供"}},
    });
    SheetImportOptions o;
    o.dividebyunit = true;
    // The template's rows under the top row go: the user is asked first.
    const int shown = sheet().rowCount() - 3;
    test::prompts().answer(ui::Answer::Yes);
    const SheetImportResult r = importrows(*s, g, o);
    ASSERT_EQ(r.end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    EXPECT_EQ(r.written, 8);
    EXPECT_TRUE(r.leftout.isEmpty()) << r.leftout.join('\n').toStdString();
    EXPECT_EQ(test::prompts().texts(), (QStringList{replacequestion(QStringLiteral("建筑工程"), shown), kImported}));

    const qint64 quota = idof(QStringLiteral("人工挖一般土方 一、二类土"));
    ASSERT_GT(quota, 0);
    // The importing replaced the sheet under its top row.
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 AND id BETWEEN 2002 AND 2999")),
              QStringList{});
    EXPECT_EQ(added(QStringLiteral("lb, deh, debh, mc, gcl, jsgs, dw")),
              (QStringList{
                  "单项|||一 土石方工程|1||",
                  "清单|010101001001|010101001|平整场地|250||m2",
                  "子目|A1-1|A1-1|人工挖一般土方 一、二类土|2.5|(250*1)/100|100m3",
                  "主材|" + d().scalar("SELECT deh FROM tjb WHERE mc = '钢筋'").toString() + "||钢筋|2|250*0.008|t",
                  "主材|" + d().scalar("SELECT deh FROM tjb WHERE mc = '垫块'").toString() + "||垫块|1|250*0.004|个",
                  "主材|" + d().scalar("SELECT deh FROM tjb WHERE mc = '中砂'").toString() + "||中砂|0.03125|250*0.00012|m3",
                  "费用|||脚手架搭拆费|1||项",
                  "估价|估1||暂估材料|1||项",
              }));
    // Materials belong to the quota and carry their price and resource row.
    EXPECT_EQ(rows(QStringLiteral("SELECT tz, zc FROM tjb WHERE mc IN ('钢筋', '垫块') ORDER BY mc DESC")),
              (QStringList{QString::number(quota) + "|3000", QString::number(quota) + "|500"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT h.cjlb, h.scdj, h.shl, h.sc FROM hlb h JOIN tjb t ON t.id = h.id "
                                  "WHERE t.mc IN ('钢筋', '暂估材料') ORDER BY t.mc DESC")),
              (QStringList{"5|3000|1|-1", "2|800|1|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT dj, rgf, hj FROM tjb WHERE mc = '脚手架搭拆费'")), QStringList{"1200|1200|1200"});
    EXPECT_EQ(rows(QStringLiteral("SELECT note FROM tjb WHERE mc = '暂估材料'")), QStringList{"甲供"});
    // The quota was filled from the library and priced.
    EXPECT_GT(d().scalar(QStringLiteral("SELECT COUNT(*) FROM hlb WHERE id = ?"), {quota}).toInt(), 0);
    EXPECT_GT(d().scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {quota}).toDouble(), 0);
    // The roll-up reached the top row.
    EXPECT_GT(d().scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = 2001")).toDouble(), 0);
    gridmatchesdatabase();
    // State the import changes only for its length, and the option it leaves on.
    EXPECT_TRUE(s->libraries.libversionflag);
    EXPECT_FALSE(s->rowengine.importmainmatflag);
    EXPECT_NE(s->optionflags[36], 0);
}

// After an import the sheet shows what loading it anew shows, the rolled-up
// totals included: an import with a quota loads the sheet once its rows
// are in, one without has the roll-up show its rows again.
TEST_F(SheetImport, TheSheetShowsWhatLoadingItGives) {
    const struct {
        const char* what;
        QList<Row> rows;
        QStringList order;  // of the rows added: kind, name, parent's name, level
        bool ordersaved = true;
    } cases[] = {
        {"no quota",
         {{"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}},
          {"估价", 1, {"", "估1", "暂估材料", "项", "2", "0", "800"}},
          {"费用", 1, {"", "", "脚手架搭拆费", "项", "", "", "1200"}}},
         {}},
        // Without a quota the sheet is not loaded anew: each row is drawn
        // as it goes in, as loading draws it. (The order of these rows is
        // not saved by the import: the order check is left out.)
        {"no quota, every kind",
         {{"单项", 1, {"一", "", "土石方工程"}},
          {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
          {"估价", 3, {"", "估1", "暂估材料", "项", "2", "0", "800"}},
          {"费用", 3, {"", "", "脚手架搭拆费", "项", "", "", "1200"}},
          {"主材", 3, {"", "", "钢筋", "t", "2", "3000"}},
          {"设备", 3, {"", "", "水泵", "台", "1", "5000"}},
          {"清单", 2, {"", "010101002001", "挖基础土方", "m3", "80"}}},
         {},
         false},
        {"a quota",
         {{"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}},
          {"子目", 1, {"", "A1-1", "", "", "250"}},
          {"主材", 1, {"", "", "钢筋", "t", "2", "3000"}},
          {"估价", 1, {"", "估1", "暂估材料", "项", "2", "0", "800"}}},
         {}},
        // Named quotas before the last are not drawn again as they go in:
        // the next quota at a quota, a material after a quota and the
        // order saved still find them as a redraw shows them.
        {"named quotas under two bills",
         {{"单项", 1, {"一", "", "土石方工程"}},
          {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
          {"子目", 3, {"", "A1-1", "挖一", "", "250"}},
          {"主材", 3, {"", "", "钢筋", "t", "2", "3000"}},
          {"子目", 3, {"", "A1-2", "挖二", "", "100"}},
          {"子目", 3, {"", "A3-1", "", "", "100"}},
          {"清单", 2, {"", "010101002001", "挖基础土方", "m3", "80"}},
          {"子目", 3, {"", "A1-3", "挖三", "", "80"}},
          {"子目", 3, {"", "A1-1", "挖四", "", "80"}},
          {"主材", 3, {"", "", "中砂", "m3", "1", "80"}},
          {"子目", 3, {"", "A1-2", "挖五", "", "80"}}},
         {"单项|一 土石方工程|送电线路本体工程|1", "清单|平整场地|一 土石方工程|2", "子目|挖一|平整场地|3",
          "主材|钢筋|平整场地|3", "子目|挖二|平整场地|3", "子目|混凝土垫层|平整场地|3", "清单|挖基础土方|一 土石方工程|2",
          "子目|挖三|挖基础土方|3", "子目|挖四|挖基础土方|3", "主材|中砂|挖基础土方|3", "子目|挖五|挖基础土方|3"}},
    };
    // Where the rows stand in the file: their order, parents and levels.
    const auto placed = [&] {
        return rows(QStringLiteral("SELECT id, syid, dwxs, fbid, lbid, lb, mc FROM tjb WHERE glid = 3 AND bg = 1 "
                                   "ORDER BY syid, id"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::prompts().clear();
        open();
        grid(c.rows);
        test::prompts().answer(ui::Answer::Yes);
        ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
        const QString bill = QString::number(idof(QStringLiteral("平整场地")));
        ASSERT_GT(d().scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {bill}).toDouble(), 0);
        const QStringList shown = shownrows(), drawn = shownstyles();
        sheet::loadsheet(*s, sheet(), 1, 0);
        EXPECT_EQ(shown, shownrows());
        EXPECT_EQ(drawn, shownstyles());
        if (!c.order.isEmpty()) {
            EXPECT_EQ(added(QStringLiteral("lb, mc, (SELECT p.mc FROM tjb p WHERE p.id = tjb.dwxs), lbid")), c.order);
        }
        if (!c.ordersaved) continue;
        // The order saved is the one the loaded sheet gives.
        const QStringList stored = placed();
        ASSERT_TRUE(sheet::savesheetorder(*s, 1));
        EXPECT_EQ(placed(), stored);
    }
}

// Dividing by the unit takes the unit each quota brings from the library,
// whichever row of the import it is; a quota without a bill keeps the
// division as its formula.
TEST_F(SheetImport, DividingByUnitTakesEachQuotasOwnUnit) {
    open();
    grid({
        {"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 1, {"", "A1-1", "", "", "250"}},
        {"子目", 1, {"", "A3-1", "", "", "250"}},
        {"子目", 1, {"", "A6-10", "", "", "250"}},
        {"单项", 0, {"二", "", "不计清单"}},
        {"子目", 1, {"", "A1-1", "", "", "250"}},
    });
    SheetImportOptions o;
    o.dividebyunit = true;
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(importrows(*s, g, o).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    EXPECT_EQ(added(QStringLiteral("deh, dw, gcl, jsgs")), (QStringList{
                                                               "010101001001|m2|250|",
                                                               "A1-1|100m3|2.5|(250*1)/100",
                                                               "A3-1|10m3|25|(250*1)/10",
                                                               "A6-10|100m2|2.5|(250*1)/100",
                                                               "||1|",
                                                               "A1-1|100m3|2.5|250/100",
                                                           }));
    gridmatchesdatabase();
}

// A quota's imported quantity is the row's quantity whatever its bill's,
// and its formula gives it; a new quantity typed for the bill then scales
// the quota and the main material that follows it as it scales typed
// rows (A1-1 is a quota of 100m3).
TEST_F(SheetImport, ImportedQuantitiesFollowTheirBillAsTypedOnes) {
    const struct {
        const char* what;
        bool divide;
        const char* quota;     // the quota row's quantity cell
        const char* formula;   // the quota's formula after the import
        double quantity;       // its quantity
        double after;          // its quantity once the bill is 300
        bool material;         // the material's share is exact: it scales too
    } cases[] = {
        {"the bill's quantity", false, "250", "(250*100)/100", 250, 300, true},
        {"divided by the unit", true, "250", "(250*1)/100", 2.5, 3, true},
        // 1.0001 is 250 times a share that six decimals do not hold: the
        // formula gives 1.0001 all the same (quantities come out of
        // formulas at four decimals).
        {"a share of the bill's quantity past six decimals", false, "1.0001", "(250*100.01/250)/100", 1.0001, 1.2001,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::resetappstate();
        test::prompts().clear();
        open();
        grid({
            {"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}},
            {"子目", 1, {"", "A1-1", "", "", c.quota}},
            {"主材", 1, {"", "", "钢筋", "t", "2", "3000"}},
        });
        SheetImportOptions o;
        o.dividebyunit = c.divide;
        test::prompts().answer(ui::Answer::Yes);
        ASSERT_EQ(importrows(*s, g, o).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
        const auto figures = [&](const char* sql) { return d().scalar(QString::fromUtf8(sql)).toDouble(); };
        EXPECT_EQ(rows(QStringLiteral("SELECT jsgs FROM tjb WHERE glid = 3 AND deh = 'A1-1'")), QStringList{c.formula});
        EXPECT_DOUBLE_EQ(figures("SELECT gcl FROM tjb WHERE glid = 3 AND deh = 'A1-1'"), c.quantity);
        EXPECT_DOUBLE_EQ(figures("SELECT gcl FROM tjb WHERE mc = '钢筋'"), 2);

        const qint64 bill = idof(QStringLiteral("平整场地"));
        sheet().setCurrentCell(sheet().findRow(QString::number(bill), 2, sheet().colCount() - 1), 8);
        s->cursheet = 1;
        s->editoldtext = QStringLiteral("250");
        sheet::setrowquantity(*s, sheet(), QStringLiteral("300"), 8);
        EXPECT_NEAR(figures("SELECT gcl FROM tjb WHERE glid = 3 AND deh = 'A1-1'"), c.after, 1e-9);
        if (!c.material) continue;
        // The material keeps its share of the quota: 2 t at 250, 2.4 t at 300.
        EXPECT_NEAR(figures("SELECT gcl FROM tjb WHERE mc = '钢筋'"), 2.4, 1e-9);
        EXPECT_MONEY_EQ(figures("SELECT hj FROM tjb WHERE mc = '钢筋'"), 7200);
    }
}

// The sheet's rows, with every detail record of them, as stored.
QStringList sheetstate(db::Database& d) {
    QStringList out = test::rowsof(d, QStringLiteral("SELECT * FROM tjb WHERE glid = 3 AND bg = 1 ORDER BY id"));
    for (const QString& t : sheet::kDetailTables)
        out << test::rowsof(d, QStringLiteral("SELECT * FROM %1 WHERE id IN (SELECT id FROM tjb WHERE glid = 3 AND bg = 1) "
                                              "ORDER BY stid")
                                   .arg(t));
    return out;
}

// No to the question keeps the sheet and the import grid; after Yes, one
// 撤消 on the sheet asks and puts back every row and detail record under
// its own id; No to that question keeps the step for later.
TEST_F(SheetImport, ReplacingTheSheetIsAskedAndOneUndoTakesItBack) {
    open();
    const QStringList before = sheetstate(d());
    const int shown = sheet().rowCount() - 3;
    ASSERT_GT(shown, 0);
    grid({{"", 0, {"", "", "说明"}}, {"清单", 1, {"", "010101001001", "平整场地", "m2", "10"}}, {"子目", 2, {"", "A1-1", "", "", "1"}}});
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Declined);
    EXPECT_EQ(test::prompts().texts(), QStringList{replacequestion(QStringLiteral("建筑工程"), shown)});
    EXPECT_EQ(g.rowCount(), 5) << "the import grid lost a row";
    EXPECT_EQ(sheetstate(d()), before);
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));

    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported);
    ASSERT_NE(sheetstate(d()), before);
    ASSERT_TRUE(sheet::undoedit(*s, 1, 3));
    test::prompts().clear();
    test::prompts().answer(ui::Answer::No);
    EXPECT_FALSE(sheet::undoedit(*s, 1, 2));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否撤消导入，把[建筑工程]恢复为导入前的%1行？").arg(shown)});
    test::prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(sheet::undoedit(*s, 1, 2));
    EXPECT_EQ(sheetstate(d()), before);
    gridmatchesdatabase();
    EXPECT_EQ(sheet().rowCount() - 3, shown);
    EXPECT_FALSE(sheet::undoedit(*s, 1, 3));
}

// What the unit's rows give it, as stored: its totals, variables, fee
// tables, fee summaries and the project summary.
QStringList unitfigures(db::Database& d) {
    QStringList out{test::rowsof(d, QStringLiteral("SELECT * FROM gcgl WHERE stid = 3")).join(';')};
    for (const char* t : {"hzb", "xtbl", "sxtbl"})
        out << test::rowsof(d, QStringLiteral("SELECT * FROM %1 WHERE glid = 3 ORDER BY rowid").arg(QLatin1String(t))).join(';');
    for (const char* t : {"xmb", "csxmb", "qtcsf", "qtxmf", "qtgzf", "jzjc", "azjc", "gcxx"})
        if (d.hasTable(QLatin1String(t)))
            out << test::rowsof(d, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t))).join(';');
    return out;
}

// The unit's figures follow an import once its fee summary is shown; the
// import's 撤消 brings back the figures the unit had before it with its
// rows, at once, for the OK import and for a V1.0 worksheet.
TEST_F(SheetImport, UndoBringsBackTheUnitsFiguresWithItsRows) {
    for (const bool version1 : {false, true}) {
        SCOPED_TRACE(version1 ? "V1.0" : "OK");
        app::resetappstate();
        test::prompts().clear();
        open();
        s->window.uppertab = 5;
        calc::loadjs(*s, 0, 5);
        const QStringList before = unitfigures(d());
        const QStringList rowsbefore = sheetstate(d());
        test::prompts().answer(ui::Answer::Yes);
        if (version1) {
            version1grid();
            ASSERT_EQ(autoimportsheet(*s, g).end, AutoImportEnd::Imported);
        } else {
            grid({{"清单", 0, {"", "010101001001", "平整场地", "m2", "1000"}}, {"子目", 1, {"", "A1-1", "", "", "1000"}}});
            ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported);
        }
        calc::loadjs(*s, 0, 5);
        ASSERT_NE(unitfigures(d()), before);

        s->window.uppertab = 1;
        s->cursheet = 1;
        test::prompts().answer(ui::Answer::Yes);
        ASSERT_TRUE(sheet::undoedit(*s, 1, 2));
        EXPECT_EQ(sheetstate(d()), rowsbefore);
        EXPECT_EQ(unitfigures(d()), before);
    }
}

TEST_F(SheetImport, BillFeaturesWorkContentAndEquipment) {
    open();
    QStringList kinds = kColumns;
    kinds << "项目特征" << "工作内容";
    grid(
        {
            {"清单", 1, {"", "010101001001", "平整场地", "m2", "10", "", "", "", "土壤类别:一类", "场地找平"}},
            {"内容", 2, {"", "", "场地找平"}},
            {"子目", 3, {"", "A1-1", "", "", "1"}},
            {"设备", 3, {"", "", "水泵", "台", "1", "1500"}},
        },
        kinds);
    test::prompts().answer(ui::Answer::Yes);
    const SheetImportResult r = importrows(*s, g, {});
    ASSERT_EQ(r.end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    EXPECT_EQ(r.written, 4);
    EXPECT_EQ(rows(QStringLiteral("SELECT xmtz, nr FROM tjb WHERE lb = '清单' AND glid = 3")),
              QStringList{"土壤类别:一类|场地找平"});
    EXPECT_EQ(added(QStringLiteral("lb, mc")),
              (QStringList{"清单|平整场地", "内容|场地找平", "子目|人工挖一般土方 一、二类土", "设备|水泵"}));
    // Equipment gets a resource of its own class under a generated code.
    const QString code = d().scalar(QStringLiteral("SELECT deh FROM tjb WHERE mc = '水泵'")).toString();
    EXPECT_TRUE(code.startsWith(QStringLiteral("sbf001"))) << code.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT h.cjid, h.cjlb, h.scdj FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.mc = '水泵'")),
              QStringList{code + "|6|1500"});
    gridmatchesdatabase();
}

// A combined code is filled from the quota before its first mark ("+" or
// "*"), combined and priced as the same code typed into the code cell of
// a row under a bill: the same resources, unit price and code.
TEST_F(SheetImport, CombinedCodesArePricedAsTheSameCodesTyped) {
    const QStringList codes{"A1-1*2", "A1-1+A1-2", "A1-1+A1-2*2"};
    // Each quota row of sheet 1 in grid order: code, stored code, unit
    // price, whether priced, and its resources.
    const auto quotas = [&] {
        QStringList out;
        for (int r = 2; r < sheet().rowCount(); ++r) {
            const qint64 id = sheet().text(r, sheet().colCount() - 1).toLongLong();
            if (id <= test::kLastTemplateRow || sheet().text(r, 3) != QStringLiteral("子目")) continue;
            out << (QStringList{sheet().text(r, 2)} +
                    rows(QStringLiteral("SELECT deh, debh, round(dj, 2), zjid FROM tjb WHERE id = ?"), {id}) +
                    rows(QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ? ORDER BY cjid"), {id}))
                       .join('\n');
        }
        return out;
    };
    importunderbill(codes, QStringLiteral("1"));
    QStringList imported = quotas();
    ASSERT_EQ(imported.size(), codes.size());

    typeunderbill(codes, [&](int row, const QString& c) {
        sheet().setText(row, 2, c);
        ASSERT_EQ(sheet::entercode(*s, 1, row, QString()), sheet::CodeEntryOutcome::Filled) << c.toStdString();
    });
    s->cursheet = 1;
    calc::rollupsheet(*s, 1);
    // Compared as a set: where a typed row goes in is the insert's rule.
    QStringList typed = quotas();
    imported.sort();
    typed.sort();
    EXPECT_EQ(imported, typed);
}

TEST_F(SheetImport, CombinedQuotaCodeIsLookedUpBeforeItsMarkAndCombined) {
    open();
    grid({
        {"子目", 0, {"", "A1-1", "", "", "1"}},
        {"子目", 0, {"", "A1-1*2", "", "", "1"}},
    });
    test::prompts().answer(ui::Answer::Yes);
    const SheetImportResult r = importrows(*s, g, {});
    ASSERT_EQ(r.end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    const QStringList ids = rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 AND lb = '子目' ORDER BY id"));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {ids[1]}), QStringList{"A1-1*2"});
    // Each resource of the combined item is twice the plain one's.
    const QStringList plain = rows(QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ? ORDER BY cjid"), {ids[0]});
    const QStringList twice = rows(QStringLiteral("SELECT cjid, shl / 2 FROM hlb WHERE id = ? ORDER BY cjid"), {ids[1]});
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(twice, plain);
}

// The import reads each quota of the library once and fills every later
// row of the same code from what it read: its quota rows, their resources
// and the mixes they bring must be those that typing the same codes one
// by one under a bill makes.
TEST_F(SheetImport, QuotaRowsAreThoseTypingTheSameCodesMakes) {
    // Mixes (A3-1, A6-10), plain labour (A1-1), a material priced at a share
    // of the others (A2-9), each code more than once.
    const QStringList codes{"A3-1", "A1-1", "A6-10", "A2-9", "A3-1", "A1-1", "A6-10", "A2-9", "A3-12"};
    const QString quotafields =
        QStringLiteral("deid, deh, debh, mc, dw, fy, rgf, clf, jxf, glf, dj, scrgf, scclf, scjxf, zjid");
    const QString resourcefields = QStringLiteral("cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, note");
    // Each quota row of sheet 1 in grid order, with its resources; then
    // the mixes and the price list rows the project gained.
    int quotarows = 0;
    const auto made = [&] {
        QStringList out;
        quotarows = 0;
        for (int r = 2; r < sheet().rowCount(); ++r) {
            const qint64 id = sheet().text(r, sheet().colCount() - 1).toLongLong();
            if (id <= test::kLastTemplateRow || sheet().text(r, 3) != QStringLiteral("子目")) continue;
            ++quotarows;
            out << (QStringList{rows(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(quotafields), {id}).value(0)} +
                    rows(QStringLiteral("SELECT %1 FROM hlb WHERE id = ? ORDER BY rowid").arg(resourcefields), {id}))
                       .join('\n');
        }
        out << rows(QStringLiteral("SELECT phid, cjid, sl FROM cjphb ORDER BY phid, cjid, sl"));
        out << rows(QStringLiteral("SELECT cjid, mc, dedj, scdj, cjlb FROM cjb ORDER BY cjid"));
        return out;
    };

    importunderbill(codes, QStringLiteral("250"));
    const QStringList imported = made();
    EXPECT_EQ(quotarows, codes.size());
    EXPECT_EQ(s->rowengine.libraryreads, nullptr);

    // The same codes typed into new rows under a bill of a fresh copy.
    typeunderbill(codes, [&](int, QString c) {
        ASSERT_EQ(sheet::fillrowfromcode(*s, 3, 1, c, false).outcome, sheet::CodeEntryOutcome::Filled) << c.toStdString();
    });
    // Where each typed row goes in under the bill is the insert's own
    // rule: the quota rows are compared as a set.
    QStringList typed = made();
    QStringList mine = imported;
    typed.sort();
    mine.sort();
    EXPECT_EQ(mine, typed);
    EXPECT_EQ(quotarows, codes.size());
}

// The quota rows of a sheet whose closing roll-up reads no prices are
// priced by that roll-up alone; a percentage item on the sheet has every
// quota priced as it is filled. The rows under the bills both imports
// share come out the same either way, to every stored field and every
// cell shown: plain and mixed quotas, one with a resource priced at a
// share of the others (A2-9), quotas whose main materials go into rows of
// their own with (A4-1) and without (A4-6) such a resource, a combined
// code, named and remarked rows and a main material row.
TEST_F(SheetImport, QuotasLeftToTheClosingRollupComeOutAsThosePricedWhenFilled) {
    const QList<Row> shared{
        {"单项", 1, {"一", "", "土石方工程"}},
        {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 3, {"", "A1-1", "", "", "250"}},
        {"子目", 3, {"", "A3-1", "", "", "12.5", "", "", "外墙"}},
        {"子目", 3, {"", "A2-9", "", "", "40"}},
        {"子目", 3, {"", "A1-1*2", "", "", "3"}},
        {"主材", 3, {"", "", "钢筋", "t", "2", "3000"}},
        {"子目", 3, {"", "A6-10", "", "", "7"}},
        {"清单", 2, {"", "010101002001", "挖一般土方", "m3", "40"}},
        {"子目", 3, {"", "A4-1", "", "", "18"}},
        {"子目", 3, {"", "A4-6", "", "", "12"}},
        {"子目", 3, {"1", "A3-12", "砌块墙", "m3", "40"}},
        {"子目", 3, {"", "A1-1", "", "", "0"}},
    };
    // The rows of the shared bills as stored, with their detail records,
    // and the grid rows showing them.
    const auto state = [&](qint64 last) {
        const QString ids = QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 AND id > %1 AND id <= %2")
                                .arg(test::kLastTemplateRow)
                                .arg(last);
        QStringList out = rows(QStringLiteral("SELECT * FROM tjb WHERE id IN (%1) ORDER BY id").arg(ids));
        for (const QString& t : sheet::kDetailTables)
            out << rows(QStringLiteral("SELECT * FROM %1 WHERE id IN (%2) ORDER BY stid").arg(t, ids));
        for (int r = 2; r < sheet().rowCount(); ++r) {
            const qint64 id = sheet().text(r, sheet().colCount() - 1).toLongLong();
            if (id <= test::kLastTemplateRow || id > last) continue;
            QStringList cells;
            for (int c = 0; c < sheet().colCount(); ++c) cells << sheet().text(r, c);
            out << cells.join('|');
        }
        return out;
    };
    const auto import = [&](const QList<Row>& rowsin) {
        app::resetappstate();
        test::prompts().clear();
        open();
        // Main materials of a quota go into rows of their own below it.
        s->optionflags[3] = 0;
        grid(rowsin);
        test::prompts().answer(ui::Answer::Yes);
        ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    };

    import(shared);
    const qint64 last = d().scalar(QStringLiteral("SELECT max(id) FROM tjb WHERE glid = 3 AND bg = 1")).toLongLong();
    const QStringList alone = state(last);
    // Every quota is priced: none is left marked for pricing.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = 3 AND bg = 1 AND lb = '子目' AND zjid = 0")),
              QStringList{"0"});

    QList<Row> withpercent = shared;
    withpercent << Row{"单项", 1, {"二", "", "措施项目"}} << Row{"清单", 2, {"", "010101003001", "垂直运输", "项", "1"}} << Row{"子目", 3, {"", "A1-1", "", "", "10"}}
                << Row{"子目", 3, {"", "A10-90", "", "", "1"}};
    import(withpercent);
    EXPECT_EQ(state(last), alone);
}

// The percentage item an import brings is priced from the items beside
// it as a later 汇总计算 prices it: a second roll-up changes nothing.
TEST_F(SheetImport, APercentageItemImportedIsPricedFromThePricedItemsBesideIt) {
    open();
    grid({
        {"单项", 1, {"一", "", "土石方工程"}},
        {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 3, {"", "A1-1", "", "", "250"}},
        {"子目", 3, {"", "A3-1", "", "", "12.5"}},
        {"子目", 3, {"", "A10-90", "", "", "1"}},
        {"清单", 2, {"", "010101002001", "挖一般土方", "m3", "40"}},
        {"子目", 3, {"", "A6-10", "", "", "7"}},
    });
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    const QStringList imported = sheetstate(d());
    const double labour =
        d().scalar(QStringLiteral("SELECT scrgf FROM tjb WHERE glid = 3 AND bg = 1 AND deh = 'A10-90'")).toDouble();
    EXPECT_GT(labour, 0);
    s->cursheet = 1;
    calc::rollupsheet(*s, 1);
    EXPECT_EQ(sheetstate(d()), imported);
}

// However many rows go in, and of whatever kinds, the sheet is rolled up
// once, when they are all in: not once per row (which would give the same
// figures at a cost growing with the square of the rows). Into a sheet
// whose rows it replaces, with and without a percentage item (which has
// every quota priced as it is filled), and as selected rows beside the
// sheet's own.
TEST_F(SheetImport, AnImportRollsTheSheetUpOnceWhateverItsRows) {
    const QList<Row> many{
        {"单项", 1, {"一", "", "土石方工程"}},
        {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 3, {"", "A1-1", "", "", "250"}},
        {"子目", 3, {"", "A3-1", "", "", "12.5"}},
        {"子目", 3, {"", "A1-1*2", "", "", "3"}},
        {"主材", 3, {"", "", "钢筋", "t", "2", "3000"}},
        {"估价", 3, {"", "估1", "零星工作", "项", "1", "500"}},
        {"清单", 2, {"", "010101002001", "挖一般土方", "m3", "40"}},
        {"子目", 3, {"", "A4-1", "", "", "18"}},
        {"子目", 3, {"", "A6-10", "", "", "7"}},
        {"费用", 3, {"", "", "措施费", "项", "1", "", "800"}},
    };
    QList<Row> percent = many;
    percent << Row{"子目", 3, {"", "A10-90", "", "", "1"}};
    const QList<Row> items{
        {"子目", 0, {"", "A1-1", "挖一", "", "1"}},
        {"主材", 0, {"", "", "钢筋", "t", "2", "3000"}},
        {"子目", 0, {"", "A1-2*2", "", "", "2"}},
        {"子目", 0, {"", "A3-1", "", "", "3"}},
        {"估价", 0, {"", "估1", "零星工作", "项", "1", "500"}},
    };
    const struct {
        const char* what;
        QList<Row> rows;
        bool selected;  // put in at a quota row of the sheet, beside its rows
    } cases[] = {
        {"replacing the sheet", many, false},
        {"with a percentage item", percent, false},
        {"selected rows", items, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::resetappstate();
        test::prompts().clear();
        open();
        grid(c.rows);
        SheetImportOptions o;
        if (c.selected) {
            o.selectedonly = true;
            sheet().setCurrentCell(sheet().findRow(QStringLiteral("2003"), 2, sheet().colCount() - 1), 2);
            g.setCurrentCell(2, 1);
            g.setSelectionEnd(g.rowCount() - 1, 1);
        }
        const long long before = calc::rollupruns();
        if (!c.selected) test::prompts().answer(ui::Answer::Yes);  // the sheet's rows may go
        ASSERT_EQ(importrows(*s, g, o).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
        EXPECT_EQ(calc::rollupruns() - before, 1);
        EXPECT_GE(added(QStringLiteral("lb")).size(), c.rows.size()) << added(QStringLiteral("lb")).join(' ').toStdString();
    }
}

TEST_F(SheetImport, TheLowerTabsEndOnTheLastQuotaFilledAsItWentIn) {
    open();
    // The resources tab: it lists the resources of the sheet's current row.
    s->window.lowertab = 3;
    grid::GridData& resources = *s->window.mstj(4);
    // What each refresh of the lower tabs showed: the sheet's current row
    // id, then the codes the resources tab listed.
    QList<QStringList> shown;
    s->lowertabs.refreshed = [&](project::ProjectSession&) {
        QStringList view{sheet().text(sheet().currentRow(), sheet().colCount() - 1)};
        for (int r = resources.fixedRows(); r < resources.rowCount(); ++r) view << resources.text(r, 0);
        shown << view;
    };
    // The last quota row names no quota of the library and a main
    // material follows: A6-10 is the last quota filled.
    grid({
        {"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 1, {"", "A3-1", "", "", "250"}},
        {"子目", 1, {"", "A6-10", "", "", "250"}},
        {"主材", 1, {"", "", "钢筋", "t", "2", "3000"}},
        {"子目", 1, {"", "ZZ-999", "不在定额库", "m3", "5"}},
    });
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();

    const qint64 last = d().scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND deh = 'A6-10'")).toLongLong();
    ASSERT_GT(last, 0);
    ASSERT_FALSE(shown.isEmpty());
    const QStringList& end = shown.last();
    EXPECT_EQ(end.value(0), QString::number(last));
    // Its resources as the row went in: every resource of the row but the
    // adjustment lines, which the tab leaves out.
    QStringList codes = rows(QStringLiteral("SELECT cjid FROM hlb WHERE id = ? AND cjid NOT IN ('rgtz', 'cltz', 'jxtz')"),
                             {last});
    QStringList listed = end.mid(1);
    codes.sort();
    listed.sort();
    EXPECT_FALSE(codes.isEmpty());
    EXPECT_EQ(listed, codes);
    // The tab still lists them.
    QStringList now;
    for (int r = resources.fixedRows(); r < resources.rowCount(); ++r) now << resources.text(r, 0);
    now.sort();
    EXPECT_EQ(now, codes);
}

// The import numbers the bills once its rows are in: the numbers run in
// sheet order across the divisions, and a bill typed after the import
// moves the numbers of the bills below it again.
TEST_F(SheetImport, BillsAreNumberedInSheetOrderAndABillTypedAfterRenumbers) {
    open();
    grid({
        {"单项", 1, {"一", "", "土石方工程"}},
        {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 3, {"", "A1-1", "", "", "250"}},
        {"清单", 2, {"", "010101002001", "挖一般土方", "m3", "40"}},
        {"单项", 1, {"二", "", "砌筑工程"}},
        {"清单", 2, {"", "010401001001", "砖基础", "m3", "12"}},
        {"子目", 3, {"", "A1-2", "", "", "12"}},
        {"清单", 2, {"", "010401003001", "实心砖墙", "m3", "30"}},
    });
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(importrows(*s, g, {}).end, SheetImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    // Each bill's code and shown number, in grid order.
    const auto bills = [this] {
        QStringList out;
        for (int r = 2; r < sheet().rowCount(); ++r)
            if (sheet().text(r, 3) == QStringLiteral("清单")) out << sheet().text(r, 2) + '=' + sheet().text(r, 0);
        return out;
    };
    EXPECT_EQ(bills(), (QStringList{"010101001001=1", "010101002001=2", "010401001001=3", "010401003001=4"}));

    // A bill typed beside the first one goes in after its quota.
    const qint64 first = idof(QStringLiteral("平整场地"));
    sheet().setCurrentCell(sheet().findRow(QString::number(first), 2, sheet().colCount() - 1), 2);
    s->currowid = first;
    const int typed = sheet::insertrow(*s, sheet::kKindBill, 1);
    ASSERT_GT(typed, 0);
    EXPECT_EQ(sheet().text(typed, 0), QStringLiteral("2"));
    const QStringList after = bills();
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after.mid(2), (QStringList{"010101002001=3", "010401001001=4", "010401003001=5"}));
}

TEST_F(SheetImport, RefusalsChangeNothing) {
    open();
    const QStringList before = rows(QStringLiteral("SELECT id, mc FROM tjb WHERE glid = 3 ORDER BY id"));
    // Neither a code nor a name column.
    grid({{"子目", 0, {"", "", "", "m3", "5"}}}, {"序号", "无", "无", "单位", "数量"});
    EXPECT_EQ(importrows(*s, g, {}).end, SheetImportEnd::NoColumns);
    EXPECT_EQ(test::prompts().lasttext(), kNeedColumns);
    // A sheet whose row 2 is no top row: the import grid keeps its rows
    // without kind, checked before anything changes.
    grid({{"子目", 0, {"", "A1-1", "", "", "5"}}, {"", 0, {"", "", "说明"}}});
    sheet().setText(2, sheet().colCount() - 1, QStringLiteral("2003"));
    EXPECT_EQ(importrows(*s, g, {}).end, SheetImportEnd::NoTopRow);
    EXPECT_EQ(test::prompts().lasttext(), kNoTopRow);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(rows(QStringLiteral("SELECT id, mc FROM tjb WHERE glid = 3 ORDER BY id")), before);
    EXPECT_FALSE(s->rowengine.importmainmatflag);
}

// Rows imported at a quota of a sheet, materials between them: each goes
// where the plain insert at the row before puts it, and the sheet then
// shows what loading it anew gives.
TEST_F(SheetImport, SelectedRowsAtAQuotaGoInOrderAndShowWhatLoadingGives) {
    open();
    grid({{"子目", 0, {"", "A1-1", "挖一", "", "1"}},
          {"主材", 0, {"", "", "钢筋", "t", "2", "3000"}},
          {"子目", 0, {"", "A1-2", "挖二", "", "2"}},
          {"子目", 0, {"", "A1-3", "挖三", "", "3"}},
          {"主材", 0, {"", "", "中砂", "t", "2", "3000"}},
          {"子目", 0, {"", "A1-3", "挖四", "", "3"}},
          {"子目", 0, {"", "A1-4", "", "", "3"}}});
    sheet().setCurrentCell(sheet().findRow(QStringLiteral("2003"), 2, sheet().colCount() - 1), 2);
    g.setCurrentCell(2, 1);
    g.setSelectionEnd(8, 1);
    SheetImportOptions o;
    o.selectedonly = true;
    ASSERT_EQ(importrows(*s, g, o).end, SheetImportEnd::Imported);
    EXPECT_EQ(added(QStringLiteral("lb, mc, (SELECT p.mc FROM tjb p WHERE p.id = tjb.dwxs), lbid, syid")),
              (QStringList{"子目|挖一|一、基础工程|2|7", "主材|钢筋|一、基础工程|2|8", "主材|中砂|一、基础工程|2|9",
                           "子目|挖二|一、基础工程|2|10", "子目|挖三|一、基础工程|2|11", "子目|挖四|一、基础工程|2|12",
                           "子目|人工挖沟槽土方 一、二类土 深度2m以内|一、基础工程|2|13"}));
    const QStringList shown = shownrows();
    sheet::loadsheet(*s, sheet(), 1, 0);
    EXPECT_EQ(shown, shownrows());
}

TEST_F(SheetImport, SelectedRowsKeepTheSheetAndAnEmptySelectionIsSaid) {
    open();
    const QStringList before = rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 ORDER BY id"));
    grid({{"子目", 0, {"", "A1-1", "", "", "1"}}, {"子目", 0, {"", "A1-2", "", "", "2"}}, {"子目", 0, {"", "A1-3", "", "", "3"}}});
    // The sheet's cursor on the quota of 基础工程.
    sheet().setCurrentCell(sheet().findRow(QStringLiteral("2003"), 2, sheet().colCount() - 1), 2);
    g.setCurrentCell(3, 1);
    g.setSelectionEnd(4, 1);
    SheetImportOptions o;
    o.selectedonly = true;
    SheetImportResult r = importrows(*s, g, o);
    ASSERT_EQ(r.end, SheetImportEnd::Imported);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(added(QStringLiteral("deh, gcl")), (QStringList{"A1-2|2", "A1-3|3"}));
    for (const QString& id : before) EXPECT_EQ(d().scalar("SELECT COUNT(*) FROM tjb WHERE id = ?", {id}).toInt(), 1);
    gridmatchesdatabase();
    // A selection ending above the current row writes nothing and says so.
    g.setCurrentCell(4, 1);
    g.setSelectionEnd(2, 1);
    r = importrows(*s, g, o);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(test::prompts().lasttext(), kNothingImported);
}

TEST_F(SheetImport, ValuesThatDoNotFitAreLeftOutAndListed) {
    open();
    // The name field holds 255 characters: a name of 255 is written, one
    // of 256 is not.
    grid({
        {"子目", 0, {"", "A1-1", "", "", "很多"}},
        {"分部", 1, {"", "", QString(256, QChar(u'长'))}},
        {"估价", 0, {"", "估2", "暂估", "项", "1"}},
        {"分部", 1, {"", "", QString(255, QChar(u'满'))}},
    });
    test::prompts().answer(ui::Answer::Yes);
    const SheetImportResult r = importrows(*s, g, {});
    ASSERT_EQ(r.end, SheetImportEnd::Imported);
    EXPECT_EQ(rows(QStringLiteral("SELECT length(mc) FROM tjb WHERE mc LIKE '满%'")), QStringList{"255"});
    ASSERT_EQ(r.leftout.size(), 2) << r.leftout.join('\n').toStdString();
    // Told by the source's row, the column's caption (here the kind the 设置
    // row gives it) and the value.
    EXPECT_EQ(r.leftout[0], QStringLiteral("第1行 数量: 很多"));
    EXPECT_TRUE(r.leftout[1].startsWith(QStringLiteral("第2行 名称: 长长"))) << r.leftout[1].toStdString();
    EXPECT_TRUE(test::prompts().lasttext().contains(kValuesLeftOut));
    // The rows were still written, and the rows after them.
    EXPECT_EQ(added(QStringLiteral("lb")), (QStringList{"子目", "分部", "估价", "分部"}));
}

TEST_F(SheetImport, HeadingWithoutAParentHeadingIsDropped) {
    open();
    grid({
        {"分部", 2, {"1", "", "没有上级"}},
        {"单项", 1, {"一", "", "单项"}},
        {"分项", 3, {"1", "", "分项"}},
    });
    test::prompts().answer(ui::Answer::Yes);
    const SheetImportResult r = importrows(*s, g, {});
    ASSERT_EQ(r.end, SheetImportEnd::Imported);
    EXPECT_EQ(added(QStringLiteral("lb, mc")), (QStringList{"单项|一 单项", "分项|1 分项"}));
}

TEST_F(SheetImport, DatabaseFailureTakesEverythingBack) {
    // Where the write fails: the import's own write of a row, or inside a
    // quota's fill (its resources, its row), after quotas filled before.
    // Each write fails once, the rest of the import could go on.
    const struct {
        const char* what;
        const char* refusal;  // the trigger's timing, table and condition
    } cases[] = {
        {"an estimate row", "BEFORE UPDATE OF mc ON tjb WHEN NEW.mc = '坏行'"},
        {"a quota's resources",
         "BEFORE INSERT ON hlb WHEN NEW.id > 3002 AND NEW.cjlb < 5 AND "
         "(SELECT count(DISTINCT id) FROM hlb WHERE id > 3002 AND cjlb < 5) >= 2 AND NEW.id NOT IN (SELECT id FROM hlb)"},
        {"a quota's row", "BEFORE UPDATE OF deid ON tjb WHEN NEW.deh = 'A1-3'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::prompts().clear();
        open();
        const QStringList before = rows(QStringLiteral("SELECT * FROM tjb WHERE glid = 3 ORDER BY id"));
        const QStringList resources = rows(QStringLiteral("SELECT * FROM hlb ORDER BY stid"));
        const int shown = sheet().rowCount();
        test::runtriggers(d());
        d().execute(QStringLiteral("CREATE TABLE refused (n)"));
        d().execute(QStringLiteral("CREATE TRIGGER refuse %1 AND NOT EXISTS (SELECT 1 FROM refused) BEGIN "
                                   "INSERT INTO refused VALUES (1); SELECT RAISE(FAIL, 'disk full'); END")
                        .arg(QString::fromUtf8(c.refusal)));
        grid({{"清单", 0, {"", "010101001001", "平整场地", "m2", "250"}},
              {"子目", 1, {"", "A1-1", "挖一", "", "1"}},
              {"子目", 1, {"", "A1-2", "挖二", "", "2"}},
              {"主材", 1, {"", "", "钢筋", "t", "2", "3000"}},
              {"子目", 1, {"", "A1-3", "挖三", "", "3"}},
              {"子目", 1, {"", "A1-4", "挖四", "", "4"}},
              {"估价", 1, {"", "估3", "坏行", "项", "1"}}});
        test::prompts().answer(ui::Answer::Yes);
        const SheetImportResult r = importrows(*s, g, {});
        EXPECT_EQ(r.end, SheetImportEnd::Failed);
        EXPECT_TRUE(test::prompts().lasttext().startsWith(kImportFailed));
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM tjb WHERE glid = 3 ORDER BY id")), before);
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM hlb ORDER BY stid")), resources);
        EXPECT_EQ(sheet().rowCount(), shown);
        gridmatchesdatabase();
        EXPECT_FALSE(s->rowengine.importmainmatflag);
    }
}

// The watch sees every row and the end before the commit; a stop asked at
// any of them, even once the rows are written and rolled up, leaves the
// unit's rows, resources, sheet and options as they were.
TEST_F(SheetImport, StopAskedAnywhereTakesEverythingBack) {
    open();
    const QString all = QStringLiteral("SELECT * FROM tjb WHERE glid = 3 ORDER BY id");
    const QString resources = QStringLiteral("SELECT * FROM hlb ORDER BY id, cjid");
    const QStringList before = rows(all), beforeres = rows(resources);
    const QStringList shown = shownrows();
    const QStringList indexes = rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
    const int option36 = s->optionflags[36];
    const QList<Row> imported{
        {"清单", 2, {"", "010101001001", "平整场地", "m2", "250"}},
        {"子目", 3, {"", "A1-1", "挖土", "", "250"}},
        {"主材", 3, {"", "", "钢筋", "t", "2", "3000"}},
    };
    for (int stopat : {0, 2, 3}) {
        SCOPED_TRACE(stopat);
        grid(imported);
        QList<std::pair<int, int>> seen;
        SheetImportOptions o;
        o.watch = [&](int done, int total) {
            seen << std::pair{done, total};
            return done == stopat;
        };
        test::prompts().answer(ui::Answer::Yes);  // the sheet's rows may go
        const SheetImportResult r = importrows(*s, g, o);
        EXPECT_EQ(r.end, SheetImportEnd::Cancelled);
        EXPECT_EQ(r.written, 0);
        EXPECT_EQ(test::prompts().lasttext(), kImportCancelled);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), (std::pair{stopat, 3}));
        EXPECT_EQ(rows(all), before);
        EXPECT_EQ(rows(resources), beforeres);
        EXPECT_EQ(shownrows(), shown);
        EXPECT_EQ(s->optionflags[36], option36);
        EXPECT_FALSE(s->rowengine.importmainmatflag);
        EXPECT_FALSE(s->rollup.shortdeferred);
    }
    // Unstopped, the watch is told each row and the end, and the rows go in.
    grid(imported);
    QList<int> done;
    SheetImportOptions o;
    o.watch = [&](int d, int) {
        done << d;
        return false;
    };
    test::prompts().answer(ui::Answer::Yes);
    ASSERT_EQ(importrows(*s, g, o).end, SheetImportEnd::Imported);
    EXPECT_EQ(done, (QList<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(added(QStringLiteral("lb")), (QStringList{"清单", "子目", "主材"}));
    gridmatchesdatabase();
    // The file keeps the indexes it had.
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")), indexes);
}

TEST_F(SheetImport, Version1WorksheetImportsAtOnce) {
    open();
    version1grid();
    if (HasFatalFailure()) return;

    // No: the sheet stays.
    const QStringList before = rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 ORDER BY id"));
    test::prompts().answer(ui::Answer::No);
    EXPECT_EQ(autoimportsheet(*s, g).end, AutoImportEnd::Declined);
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 ORDER BY id")), before);

    test::prompts().answer(ui::Answer::Yes);
    const AutoImportResult r = autoimportsheet(*s, g);
    ASSERT_EQ(r.end, AutoImportEnd::Imported) << test::prompts().texts().join('\n').toStdString();
    EXPECT_EQ(added(QStringLiteral("lb, lbid, deh, mc, gcl")),
              (QStringList{
                  "单项|1|一|建筑工程|1",
                  "分部|2|3|土方分部|1",
                  "子目|3|A1-1|人工挖一般土方 一、二类土|2.5",
                  "主材|3|" + d().scalar("SELECT deh FROM tjb WHERE mc = '水泥'").toString() + "|水泥|1.5",
                  "估价|3||暂列金额|1",
              }));
    EXPECT_EQ(rows(QStringLiteral("SELECT zc, dj, sh, zl, SUBTYPE FROM tjb WHERE mc = '水泥'")), QStringList{"400|408|1.02|1000|汽车"});
    // The provisional sum keeps the amount the worksheet gives it.
    EXPECT_EQ(rows(QStringLiteral("SELECT dj, hj FROM tjb WHERE mc = '暂列金额'")), QStringList{"5000|5000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT h.cjlb, h.scdj FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.mc = '水泥'")),
              QStringList{"5|400"});
    gridmatchesdatabase();
}

// In a V1.0 worksheet a quota's quantity that is no number, or a formula
// the workbook stored no result for, leaves the quantity empty (never the
// library's 1) and is named among the values left out.
TEST_F(SheetImport, Version1QuantityThatIsNoNumberIsLeftEmptyAndNamed) {
    struct Case {
        const char* what;
        const char* quantity;
        bool pending;
    };
    for (const Case c : {Case{"text", "约2.5", false}, Case{"formula without result", "=E4*2", true}}) {
        SCOPED_TRACE(c.what);
        test::prompts().clear();
        open();
        version1grid();
        if (HasFatalFailure()) return;
        const int row = g.findRow(QStringLiteral("A1-1"), 4, 1);
        ASSERT_GE(row, 4);
        g.setText(row, 5, QString::fromUtf8(c.quantity));
        if (c.pending) g.setCellToolTip(grid::CellRange::cell(row, 5), pendingnote(g.text(row, 5)));
        test::prompts().answer(ui::Answer::Yes);
        const AutoImportResult r = autoimportsheet(*s, g);
        ASSERT_EQ(r.end, AutoImportEnd::Imported);
        EXPECT_EQ(r.leftout, QStringList{QStringLiteral("第%1行 数量: %2").arg(row).arg(QString::fromUtf8(c.quantity))});
        EXPECT_EQ(rows(QStringLiteral("SELECT gcl FROM tjb WHERE glid = 3 AND deh = 'A1-1'")), QStringList{"0"});
    }
}

}  // namespace
}  // namespace gj::exchange
