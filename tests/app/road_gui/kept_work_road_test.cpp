// What a cost engineer typed survives what the program does to it: an
// import from a workbook asks before it replaces a sheet and 撤消 brings
// the sheet back; 汇总计算 on any tab leaves the file as the screen shows
// it; a class change reaches every unit and repairs what an earlier version
// left; a description page shows the project's figures; a takeoff import
// takes what the project takes and stops on Esc with the typed work kept.
// Each road ends with the project saved and the file on disk read back.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/forms/main_bars.h"
#include "app/open_project.h"
#include "demo_estimate.h"
#include "exchange/forms/frmex.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "exchange/foreign/import_report.h"
#include "exchange/takeoff/takeoff_database.h"
#include "platform/numbers/numbers.h"
#include "project/info_pages.h"
#include "reports/engine/report_xlsx.h"
#include "sheet/undo_edit.h"
#include "support/one_file.h"
#include "support/escape_at_call.h"
#include "../../exchange/takeoff/takeoff_fixture.h"

using namespace gj;

namespace {

QString workbook() { return test::fixture(QStringLiteral("spreadsheet/导入清单.xls")); }

// A workbook of one sheet holding `rows` from A1 on (codes as text, other
// numbers as numbers); its path.
QString writeworkbook(const QString& name, const QList<QStringList>& rows) {
    reports::XlsxSheetContent sheet;
    sheet.name = QStringLiteral("清单");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].isEmpty()) continue;
            reports::XlsxCell cell;
            cell.ref = reports::xlsxref(r, c);
            cell.value = rows[r][c];
            cell.number = num::isNumeric(rows[r][c]) && !rows[r][c].startsWith(QLatin1Char('0'));
            sheet.cells << cell;
        }
    const QString path = test::tempDir() + QLatin1Char('/') + name;
    QString error;
    EXPECT_TRUE(reports::writexlsxcontent({sheet}, path, &error)) << error.toStdString();
    return path;
}

class KeptWorkRoad : public test::DemoEstimate {
protected:
    void TearDown() override {
        exchange::Frmex::unload();
        common::setFileChooser(nullptr);
        test::DemoEstimate::TearDown();
    }

    // The rows of a sheet of the unit under its top row, in the sheet's
    // order, as the project file `path` holds them (the working copy when
    // empty): kind, code, name and quantity.
    QStringList filerows(const QString& path, int sheet) {
        db::Database file;
        db::Database* d = session()->projectdb.get();
        if (!path.isEmpty()) {
            file.open(path, db::OpenMode::ReadOnly);
            d = &file;
        }
        QStringList out;
        for (db::Recordset rs = d->query(QStringLiteral("SELECT lb, coalesce(deh, ''), coalesce(mc, ''), gcl FROM tjb "
                                                        "WHERE glid = ? AND bg = ? AND lbid <> 0 ORDER BY syid, id"),
                                         {unit, sheet});
             !rs.eof(); rs.moveNext())
            out << QStringList{rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString(),
                               num::plainText(rs.field(3).toDouble())}
                       .join(QLatin1Char('|'));
        return out;
    }
    // Every row of the unit with its figures and resources, to compare a
    // sheet before and after.
    QStringList unitstate(const QString& path) {
        db::Database file;
        file.open(path, db::OpenMode::ReadOnly);
        QStringList out;
        for (db::Recordset rs = file.query(QStringLiteral("SELECT id, lb, coalesce(deh, ''), coalesce(mc, ''), gcl, "
                                                          "round(hj, 2), (SELECT count(*) FROM hlb WHERE hlb.id = tjb.id) "
                                                          "FROM tjb WHERE glid = ? ORDER BY id"),
                                           {unit});
             !rs.eof(); rs.moveNext()) {
            QStringList f;
            for (int c = 0; c < 7; ++c) f << rs.field(c).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every field of every row and resource record of the project file
    // `path`, each record a line (sorted: the order of records is no
    // field): the sheets' rows with their details, the price list, the
    // mixes and the resource summaries.
    static QStringList everyrecord(const QString& path) {
        db::Database file;
        file.open(path, db::OpenMode::ReadOnly);
        QStringList out;
        for (const char* table : {"tjb", "hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr", "cjb", "cjphb", "rcj", "rcj1"}) {
            const QString name = QString::fromLatin1(table);
            if (!file.hasTable(name)) continue;
            for (db::Recordset rs = file.query(QStringLiteral("SELECT * FROM %1").arg(name)); !rs.eof(); rs.moveNext()) {
                QStringList f{name};
                for (int c = 0; c < rs.fieldCount(); ++c) f << rs.fieldNames().at(c) + QLatin1Char('=') + rs.field(c).toString();
                out << f.join(QLatin1Char('|'));
            }
        }
        out.sort();
        return out;
    }
    // The unit's figures as the file `path` holds them (the working copy
    // when empty): its totals, variables, fee summary and project summary.
    QStringList unitfigures(const QString& path) {
        db::Database file;
        db::Database* d = session()->projectdb.get();
        if (!path.isEmpty()) {
            file.open(path, db::OpenMode::ReadOnly);
            d = &file;
        }
        QStringList out = test::rowsof(*d, QStringLiteral("SELECT mc, jzf, azf, sbf, zdj, zj FROM gcgl WHERE stid = ?"), {unit});
        out << test::rowsof(*d, QStringLiteral("SELECT LayerID, mc, je FROM hzb WHERE glid = ? ORDER BY syid, LayerID"), {unit});
        out << test::rowsof(*d, QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ? ORDER BY bl"), {unit});
        out << test::rowsof(*d, QStringLiteral("SELECT LayerID, mc, je FROM xmb ORDER BY syid, LayerID"));
        return out;
    }
    // The amount the fee summary tab shows on its row of `layer` (006 is
    // 工程造价); empty when it shows none.
    QString shownfee(const char* layer) {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        grid::GridData& summary = data(13);
        int je = -1;
        for (int c = 0; c < summary.colCount(); ++c)
            if (summary.text(summary.fixedRows() - 1, c) == QStringLiteral("je")) je = c;
        const QString stid = session()
                                 ->projectdb
                                 ->scalar(QStringLiteral("SELECT stid FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = ?"),
                                          {unit, QString::fromLatin1(layer)})
                                 .toString();
        const int row = summary.findRow(stid, summary.fixedRows(), summary.colCount() - 1);
        return je >= 0 && row >= 0 ? summary.text(row, je) : QString();
    }
    bool undoenabled() {
        const QList<QAction*> actions = main()->findChildren<QAction*>(QStringLiteral("miEundo"));
        return !actions.isEmpty() && actions.first()->isEnabled();
    }
    // 导入EXCEL: the import form opens modal over the window; `inside` works
    // its tools, then it is closed. 打开 offers `path`.
    void importform(const std::function<void(exchange::Frmex&)>& inside, const QString& path = workbook()) {
        common::setFileChooser(std::make_unique<test::OneFile>(path));
        whilemodal([&] { click(QStringLiteral("miFex")); },
                   [&](QWidget* m) {
                       auto* f = qobject_cast<exchange::Frmex*>(m);
                       ASSERT_TRUE(f) << "not the import form";
                       inside(*f);
                   });
    }
    // 导入EXCEL with 报表输出 showing: 打开 reads the bill workbook and the
    // sheet `name` is picked in the source box, `answers` queued first;
    // `then` works the form on.
    void importfromreporttab(const QString& name, const QList<ui::Answer>& answers,
                             const std::function<void(exchange::Frmex&)>& then) {
        window()->sstab1(0)->setCurrentIndex(6);
        settle();
        importform([&](exchange::Frmex& f) {
            f.cmdex(3)->click();
            const int sheet = f.combo1()->findText(name);
            ASSERT_GE(sheet, 0) << name.toStdString();
            test::prompts().clear();
            for (const ui::Answer a : answers) test::prompts().answer(a);
            f.sourceclicked(sheet);
            then(f);
        });
    }
    // 撤消 of an import into 分部分项 when it was empty, answered 是: the
    // file saved holds no row under the sheet's top row again.
    void undoimportintoemptysheet() {
        EXPECT_TRUE(undoenabled()) << "the import is a step 撤消 takes back";
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miEundo"));
        EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否撤消导入，把[分部分项]恢复为导入前的空表？")});
        click(QStringLiteral("miFSave"));
        EXPECT_EQ(filerows(session()->projectpath, 1), QStringList{});
    }
    // 工程信息's page of that name clicked in its page tree: the text shown.
    QString showpage(const QString& name) {
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        QTreeWidget* pages = window()->tree1(0);
        const QList<QTreeWidgetItem*> found = pages->findItems(name, Qt::MatchRecursive);
        EXPECT_FALSE(found.isEmpty()) << name.toStdString();
        if (found.isEmpty()) return {};
        pages->setCurrentItem(found.first());
        emit pages->itemClicked(found.first(), 0);
        settle();
        auto* box = window()->findChild<QTextEdit*>(QStringLiteral("RBox1"));
        EXPECT_TRUE(box && box->isVisible());
        return box ? box->toPlainText().trimmed() : QString();
    }
    static QStringList kinds(grid::GridData& g) {
        QStringList out;
        for (int r = 2; r < g.rowCount(); ++r) out << g.text(r, 0);
        return out;
    }
    static QStringList columnkinds(grid::GridData& g) {
        QStringList out;
        for (int c = 1; c < g.colCount(); ++c) out << g.text(1, c);
        return out;
    }

    // The figures of every unit as the project file `path` holds them (the
    // working copy when empty), to the cent: the bill totals of each sheet,
    // the fee summaries, the project summary and the units' totals.
    QStringList figures(const QString& path) {
        db::Database file;
        db::Database* d = session()->projectdb.get();
        if (!path.isEmpty()) {
            file.open(path, db::OpenMode::ReadOnly);
            d = &file;
        }
        const auto cents = [](const char* field) {
            return QStringLiteral("printf('%.2f', coalesce(%1, 0))").arg(QLatin1String(field));
        };
        const QString queries[] = {
            QStringLiteral("SELECT 'bills', glid, bg, %1 FROM (SELECT glid, bg, sum(hj) AS hj FROM tjb "
                           "WHERE lb = '清单' GROUP BY glid, bg) ORDER BY glid, bg")
                .arg(cents("hj")),
            QStringLiteral("SELECT 'hzb', glid, syid, LayerID, mc, %1 FROM hzb ORDER BY glid, syid, LayerID, stid")
                .arg(cents("je")),
            QStringLiteral("SELECT 'xmb', glid, LayerID, mc, %1, %2, %3, %4, %5 FROM xmb ORDER BY glid, LayerID, stid")
                .arg(cents("jzf"), cents("azf"), cents("sbf"), cents("qsf"), cents("je")),
            QStringLiteral("SELECT 'gcgl', stid, %1, %2, %3, %4, %5, %6, %7 FROM gcgl ORDER BY stid")
                .arg(cents("jzf"), cents("azf"), cents("sbf"), cents("qsf"), cents("gf"), cents("qtf"), cents("zj")),
        };
        QStringList out;
        for (const QString& sql : queries)
            for (db::Recordset rs = d->query(sql); !rs.eof(); rs.moveNext()) {
                QStringList f;
                for (int c = 0; c < rs.fieldCount(); ++c) f << rs.field(c).toString();
                out << f.join(QLatin1Char('|'));
            }
        return out;
    }
    // The lines of two lists of figures that differ, for a failure's message.
    static std::string differences(const QStringList& written, const QStringList& recalculated) {
        QStringList out;
        for (const QString& line : written)
            if (!recalculated.contains(line)) out << QStringLiteral("written:      ") + line;
        for (const QString& line : recalculated)
            if (!written.contains(line)) out << QStringLiteral("recalculated: ") + line;
        return out.join(QLatin1Char('\n')).toStdString();
    }
    static double filenumber(const QString& path, const QString& sql) {
        db::Database file;
        file.open(path, db::OpenMode::ReadOnly);
        return file.scalar(sql).toDouble();
    }
    // 汇总计算 on the tab of sheet 1 of the unit shown.
    void recalculateunit() {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEzjs"));
    }
    // The estimate typed into a new quota budget (演示定额预算) and
    // recalculated; its unit is `unit`.
    void quotabudget() {
        startwithnewproject(QStringLiteral("演示综合楼"), QStringLiteral("演示定额预算"));
        if (HasFatalFailure()) return;
        typeestimate(false);
        if (HasFatalFailure()) return;
        recalculate();
    }
    // A new project 演示综合楼 from the bill template (bills) or the quota
    // budget's, the demo estimate typed and 汇总计算 pressed; then a second
    // unit like the first (复制工程, 粘贴工程), recalculated too. The units.
    std::pair<qint64, qint64> twounits(bool bills) {
        startwithnewproject(QStringLiteral("演示综合楼"),
                            bills ? QStringLiteral("演示清单计价") : QStringLiteral("演示定额预算"));
        if (HasFatalFailure()) return {};
        typeestimate(bills);
        if (HasFatalFailure()) return {};
        recalculate();
        const qint64 first = unit;
        const qint64 second = copyunit(first);
        if (HasFailure()) return {};
        pickunit(second);
        recalculate();
        return {first, second};
    }
};

// A sheet of typed bills, then 导入EXCEL with the bill workbook and 确定:
// the import says which sheet loses how many rows before anything goes;
// No keeps the sheet; Yes brings the workbook's rows without its title and
// caption rows, and the 撤消 tool it names is on at once; 汇总计算 prices
// the unit from them; 撤消 then brings back every typed row with its
// figures and the unit's totals, fee summary, variables and project
// summary as they stood before the import, on the fee summary tab at once
// and in the file saved, where every field of every row and resource
// record (the price list's main-material marks among them) is as before.
TEST_F(KeptWorkRoad, AnImportAsksBeforeReplacingTheSheetAndUndoBringsItBack) {
    startwithnewproject(QStringLiteral("导入工程"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 150, {{QStringLiteral("A1-18"), 150}, {QStringLiteral("A1-21"), 150}});
    ASSERT_EQ(ids.size(), 4) << test::prompts().texts().join('\n').toStdString();
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    const QString file = session()->projectpath;
    // 电动夯实机, which the typed quotas do not use, and whether it is a
    // main material, as the price list of the file `path` holds them (the
    // working copy when empty).
    const auto rammer = [&](const QString& path) {
        db::Database saved;
        db::Database* d = session()->projectdb.get();
        if (!path.isEmpty()) {
            saved.open(path, db::OpenMode::ReadOnly);
            d = &saved;
        }
        return test::rowsof(*d, QStringLiteral("SELECT mc, zc FROM cjb WHERE cjid = '301004'"));
    };
    ASSERT_EQ(rammer(file), QStringList{});
    const QStringList typed = unitstate(file);
    const QStringList typedrecords = everyrecord(file);
    const QStringList typedrows = filerows(file, 1);
    const QStringList typedfigures = unitfigures(file);
    const QString typedtotal = shownfee("006");
    ASSERT_FALSE(typedtotal.isEmpty());
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const int shown = sheet1().rowCount() - 3;  // the rows under the top row
    ASSERT_GE(shown, 3);
    test::prompts().clear();

    importform([&](exchange::Frmex& f) {
        f.cmdex(3)->click();
        grid::GridData& g = f.msex();
        // The captions name the columns; the title and caption rows are no
        // data.
        EXPECT_EQ(columnkinds(g), (QStringList{"序号", "编码", "名称", "单位", "数量", "单价"}));
        EXPECT_EQ(kinds(g), (QStringList{"表头", "表头", "单项", "清单", "子目", "主材"}));

        // 确定, answered No: nothing changes.
        const QString question = QStringLiteral("导入的数据将替换[分部分项]现有的%1行！\n导入后可按[撤消]恢复这些行。是否继续导入？").arg(shown);
        test::prompts().answer(ui::Answer::No);
        f.cmdex(1)->click();
        EXPECT_EQ(test::prompts().texts(), QStringList{question});
        EXPECT_EQ(filerows({}, 1), typedrows);
        EXPECT_EQ(kinds(g).size(), 6) << "the import grid lost rows";
        EXPECT_TRUE(f.isVisible()) << "the form went with nothing imported";

        // 确定, Yes: the rows go in and the form's work is done.
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);
        f.cmdex(1)->click();
        EXPECT_EQ(test::prompts().texts(), (QStringList{question, exchange::kImported}));
        EXPECT_FALSE(f.isVisible()) << "the form stayed open after the import";
    });
    EXPECT_TRUE(undoenabled()) << "the import's question names 撤消";
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(filerows(file, 1), (QStringList{"单项||一 土石方工程|1", "清单|010101001001|平整场地|250",
                                              "子目|A1-1|人工平整场地|250", "主材|zcb001|钢筋|2"}));
    click(QStringLiteral("miEzjs"));
    ASSERT_NE(unitfigures({}), typedfigures);
    ASSERT_NE(shownfee("006"), typedtotal);
    // The imported quota's machine came into the price list through the
    // resource summary the recalculation built; a machine is no main
    // material.
    ASSERT_EQ(rammer({}), QStringList{QStringLiteral("电动夯实机|0")});

    // 撤消 on the sheet: one step takes the whole import back.
    test::prompts().clear();
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    select(2, 2);
    test::prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEundo"));
    EXPECT_EQ(test::prompts().texts(),
              QStringList{QStringLiteral("是否撤消导入，把[分部分项]恢复为导入前的%1行？").arg(shown)});
    EXPECT_EQ(sheet1().rowCount() - 3, shown);
    // The cells typed before the import can still be taken back one by one.
    EXPECT_TRUE(undoenabled());
    EXPECT_EQ(unitfigures({}), typedfigures);
    EXPECT_EQ(shownfee("006"), typedtotal);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(filerows(file, 1), typedrows);
    EXPECT_EQ(unitstate(file), typed);
    EXPECT_EQ(unitfigures(file), typedfigures);
    // Every field of every row and resource as before the import: the
    // machine the imported quota brought (电动夯实机) is not in the price
    // list, marked or not, and the rows of 措施项目 stand under no 单项 of
    // the import.
    EXPECT_EQ(rammer(file), QStringList{});
    const QStringList records = everyrecord(file);
    EXPECT_EQ(records, typedrecords) << differences(records, typedrecords);
}

// A workbook whose columns are captioned 编号 (its serial numbers), 项目编码,
// 项目名称, 计量单位, 工程量 and 综合 单价 (broken by a blank): 导入EXCEL
// takes the codes from 项目编码, so the bill and the quota come in by their
// codes and the steel as a main material; a combined code comes in priced
// from A1-1 and twice A1-2, as typed. The quota keeps the quantity the
// workbook gives it; a new quantity typed for the bill then scales the
// quotas and the steel that follows the first, in the file saved.
TEST_F(KeptWorkRoad, CaptionsNameTheirColumnsAndAnImportedQuantityFollowsItsBill) {
    startwithnewproject(QStringLiteral("导入工程"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    const QString path = writeworkbook(QStringLiteral("编号清单.xlsx"),
                                       {{"编号", "项目编码", "项目名称", "计量单位", "工程量", "综合 单价"},
                                        {"1", "010101001001", "平整场地", "m2", "250", ""},
                                        {"2", "A1-1", "人工平整场地", "100m2", "250", ""},
                                        {"3", "", "钢筋", "t", "2", "3000"},
                                        {"4", "A1-1+A1-2*2", "组合子目", "100m2", "10", ""}});
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    test::prompts().clear();
    importform(
        [&](exchange::Frmex& f) {
            f.cmdex(3)->click();
            grid::GridData& g = f.msex();
            EXPECT_EQ(columnkinds(g), (QStringList{"", "编码", "名称", "单位", "数量", "单价"}));
            EXPECT_EQ(kinds(g), (QStringList{"表头", "清单", "子目", "主材", "子目"}));
            f.cmdex(1)->click();
            EXPECT_EQ(test::prompts().texts(), QStringList{exchange::kImported});
        },
        path);
    click(QStringLiteral("miFSave"));
    const QString file = session()->projectpath;
    EXPECT_EQ(filerows(file, 1), (QStringList{"清单|010101001001|平整场地|250", "子目|A1-1|人工平整场地|250",
                                              "主材|zcb001|钢筋|2", "子目|A1-1+A1-2*2|组合子目|10"}));
    const auto saved = [&](const char* sql) {
        db::Database d;
        d.open(file, db::OpenMode::ReadOnly);
        return d.scalar(QString::fromUtf8(sql), {unit}).toString();
    };
    // The quota's formula gives its quantity.
    EXPECT_EQ(saved("SELECT jsgs FROM tjb WHERE glid = ? AND deh = 'A1-1'"), QStringLiteral("(250*100)/100"));
    // The combined quota: labour of A1-1 and twice A1-2, priced.
    EXPECT_NEAR(saved("SELECT h.shl FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.glid = ? AND t.mc = '组合子目' "
                      "AND h.cjid = '000101'")
                    .toDouble(),
                19.6 + 2 * 31.8, 1e-9);
    EXPECT_GT(saved("SELECT dj FROM tjb WHERE glid = ? AND mc = '组合子目'").toDouble(), 0);

    // 300 typed as the bill's quantity: the quota 300, the steel 2.4 t.
    const qint64 billid = session()->projectdb->scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND lb = '清单'"), {unit}).toLongLong();
    ASSERT_GE(rowof(billid), 2);
    typeinto(rowof(billid), 8, QStringLiteral("300"));
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(filerows(file, 1), (QStringList{"清单|010101001001|平整场地|300", "子目|A1-1|人工平整场地|300",
                                              "主材|zcb001|钢筋|2.4", "子目|A1-1+A1-2*2|组合子目|12"}));
    EXPECT_MONEY_EQ(saved("SELECT hj FROM tjb WHERE glid = ? AND mc = '钢筋'").toDouble(), 7200);
}

// 导入EXCEL with 报表输出 showing: 确定 names the tabs that take an import
// and 是 imports into 分部分项, which the window then shows; a quantity
// that is no number is told by its column's caption, its worksheet row and
// the text, and the row comes with its quantity empty, not one the
// workbook never gave.
TEST_F(KeptWorkRoad, AnImportFromAnotherTabGoesWhereTheUserSays) {
    startwithnewproject(QStringLiteral("导入工程"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    importfromreporttab(QStringLiteral("工程量有误"), {ui::Answer::Yes}, [&](exchange::Frmex& f) {
        EXPECT_EQ(kinds(f.msex()), (QStringList{"表头", "清单", "子目"}));
        f.cmdex(1)->click();
        EXPECT_EQ(test::prompts().texts(),
                  (QStringList{QStringLiteral("当前页[报表输出]不能导入数据，可导入的页：[分部分项]、[措施项目]。\n"
                                              "[是]导入到[分部分项]，[否]导入到[措施项目]，[取消]不导入。"),
                               exchange::kImported + QStringLiteral("\n") + exchange::kValuesLeftOut +
                                   QStringLiteral("\n第3行 工程量: 约250")}));
    });
    EXPECT_EQ(window()->sstab1(0)->currentIndex(), 1);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(filerows(session()->projectpath, 1),
              (QStringList{"清单|010101001001|平整场地|250", "子目|A1-1|人工平整场地|0"}));

    // The import into the empty sheet is one step 撤消 takes back.
    undoimportintoemptysheet();
}

// The V1.0 worksheet picked in the source box while 报表输出 shows: the
// tab question comes first, and 是 imports into 分部分项, which the window
// then shows; the provisional sum keeps the 5000 the worksheet gives it,
// and 撤消 takes the import back.
TEST_F(KeptWorkRoad, AVersion1SheetFromTheReportTabAsksWhichTabTakesIt) {
    startwithnewproject(QStringLiteral("导入工程"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    // 是 to 分部分项, then to 是否自动导入.
    importfromreporttab(QStringLiteral("V1.0格式"), {ui::Answer::Yes, ui::Answer::Yes}, [&](exchange::Frmex&) {
        EXPECT_EQ(test::prompts().texts(),
                  (QStringList{QStringLiteral("当前页[报表输出]不能导入数据，可导入的页：[分部分项]、[措施项目]。\n"
                                              "[是]导入到[分部分项]，[否]导入到[措施项目]，[取消]不导入。"),
                               exchange::kAutoImportQuestion}));
    });
    EXPECT_EQ(window()->sstab1(0)->currentIndex(), 1);
    click(QStringLiteral("miFSave"));
    const QString file = session()->projectpath;
    const QStringList imported = filerows(file, 1);
    EXPECT_TRUE(imported.contains(QStringLiteral("估价||暂列金额|1"))) << imported.join('\n').toStdString();
    {
        db::Database d;
        d.open(file, db::OpenMode::ReadOnly);
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = ? AND mc = '暂列金额'"), {unit}).toDouble(), 5000);
    }
    undoimportintoemptysheet();
}

// A project whose window shows three tabs that take rows (建筑工程, 安装工程
// and 调试工程): 确定 on 报表输出 offers them two at a time, and two 否
// import into the third, which the window then shows; the other sheets
// keep their rows.
TEST_F(KeptWorkRoad, TheTabQuestionReachesTheThirdTabThatTakesRows) {
    startwithnewproject(QStringLiteral("导入工程"));
    if (HasFatalFailure()) return;
    // A copy of the substation template opened as a project.
    const QString substation = test::tempDir() + QStringLiteral("/变电工程.vxqd");
    opentemplatecopy(QStringLiteral("变电预算模板"), substation);
    if (HasFatalFailure()) return;
    const QStringList installation = filerows({}, 10);
    // 否, 否, and 是 to the question before the four rows of 调试工程 go.
    importfromreporttab(QStringLiteral("工程量有误"), {ui::Answer::No, ui::Answer::No, ui::Answer::Yes}, [&](exchange::Frmex& f) {
        f.cmdex(1)->click();
        const QString lead = QStringLiteral("当前页[报表输出]不能导入数据，可导入的页：[建筑工程]、[安装工程]、[调试工程]。\n");
        EXPECT_EQ(test::prompts().texts().mid(0, 2),
                  (QStringList{lead + QStringLiteral("[是]导入到[建筑工程]，[否]导入到[安装工程]或[调试工程]，[取消]不导入。"),
                               lead + QStringLiteral("[是]导入到[安装工程]，[否]导入到[调试工程]，[取消]不导入。")}));
    });
    EXPECT_EQ(window()->sstab1(0)->currentIndex(), 8);
    click(QStringLiteral("miFSave"));
    // (The substation's library has no A1-1: the quota row keeps the
    // workbook's code and name; its quantity, 约250, is no number and
    // leaves it empty.)
    EXPECT_EQ(filerows(substation, 19), (QStringList{"清单|010101001001|平整场地|250", "子目|A1-1|人工平整场地|0"}));
    EXPECT_EQ(filerows(substation, 10), installation);
}

// 普工 bought dearer on 工料机汇总 and 汇总计算 pressed there, then 保存:
// the file holds the items at the new price and the totals the fee
// summary shows; the description page's total fields show the same
// figures, whatever the project information keeps for them.
TEST_F(KeptWorkRoad, RecalculationOnTheResourceTabSavesWhatTheTabsShow) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    recalculate();
    ASSERT_NEAR(total(), 67324.87, 0.005);

    changemarketprice(QStringLiteral("000101"), 110);
    ASSERT_EQ(window()->sstab1(0)->currentIndex(), 4);
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();

    // The figures worked by hand in DemoEstimateRoad.
    db::Database file;
    file.open(session()->projectpath, db::OpenMode::ReadOnly);
    const auto saved = [&](const QString& sql) { return file.scalar(sql, {unit}).toDouble(); };
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT dj FROM tjb WHERE glid = ? AND deh = 'A1-5'")), 5729.27);
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT hj FROM tjb WHERE glid = ? AND deh = '010101003001'")), 10095.00);
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?")), 69856.49);
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = '006'")), 69856.49);
    // What the fee summary shows is what was saved.
    for (const auto& [layer, amount] : {std::pair{"001", 42695.40}, std::pair{"006", 69856.49}}) {
        const QString shown = shownfee(layer);
        ASSERT_FALSE(shown.isEmpty()) << layer;
        EXPECT_MONEY_EQ(shown.toDouble(), amount) << layer;
    }

    // A description page naming 分部分项 (zjf, which the project
    // information keeps at 0) and 工程造价, viewed on 工程信息.
    db::Database& d = *session()->projectdb;
    std::optional<project::InfoPage> page = project::readpagebycode(d, QStringLiteral("0101"));
    ASSERT_TRUE(page);
    ASSERT_EQ(d.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'zjf'")).toString(), QStringLiteral("0"));
    ASSERT_TRUE(project::savedescpage(
        d, *page, QStringLiteral("<html><body><p>分部分项：&lt;#zjf#&gt; 元，工程造价：&lt;#zzj#&gt; 元。</p></body></html>")));
    EXPECT_EQ(showpage(QStringLiteral("编制说明")), QStringLiteral("分部分项：42695.40 元，工程造价：69856.49 元。"));
}

// A project of two units (the second a copy of the first, both
// recalculated, saved): a description page naming 分部分项 (zjf, which the
// project information also keeps), 人工费 and 管理费 (rgf, glf, which only
// the units' variables carry) and 工程造价 shows every figure for the whole
// project, as the units' fee summaries show them added up, to the cent,
// whichever unit is current.
TEST_F(KeptWorkRoad, ADescriptionPageShowsTheProjectsFiguresWhicheverUnitIsCurrent) {
    const auto [first, second] = twounits(true);
    if (HasFailure()) return;
    db::Database& d = *session()->projectdb;
    std::optional<project::InfoPage> page = project::readpagebycode(d, QStringLiteral("0101"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(project::savedescpage(d, *page,
                                      QStringLiteral("<html><body><p>分部分项&lt;#zjf#&gt; 人工&lt;#rgf#&gt; "
                                                     "管理&lt;#glf#&gt; 造价&lt;#zzj#&gt;</p></body></html>")));
    click(QStringLiteral("miFSave"));

    // Each unit's figures as the saved file holds them, each to the cent as
    // its fee summary shows it.
    db::Database file;
    file.open(session()->projectpath, db::OpenMode::ReadOnly);
    const auto figure = [&](qint64 u, const char* key) {
        const QString sql = QString::fromLatin1(key) == QStringLiteral("zzj")
                                ? QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?")
                                : QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = '%1'").arg(QLatin1String(key));
        return num::roundHalfAway(file.scalar(sql, {u}).toDouble(), 2);
    };
    QStringList project;
    for (const char* key : {"zjf", "rgf", "glf", "zzj"}) {
        ASSERT_GT(figure(first, key), 0) << key;
        ASSERT_GT(figure(second, key), 0) << key;
        project << num::formatDecimals(figure(first, key) + figure(second, key), 2);
    }
    const QString expected = QStringLiteral("分部分项%1 人工%2 管理%3 造价%4").arg(project[0], project[1], project[2], project[3]);
    for (const qint64 u : {first, second}) {
        SCOPED_TRACE(u);
        pickunit(u);
        EXPECT_EQ(showpage(QStringLiteral("编制说明")), expected);
    }
}

// Quantities typed and 普工 bought dearer, then 保存 without 汇总计算: the
// file holds the bills, fee summary, project summary and unit total a
// recalculation gives, the priced estimate's 69856.49. Then a quantity
// typed over and 普工 dearer again, and 另存为: the new file holds what a
// recalculation gives once more. Each time the recalculation is 汇总计算
// in the window after the save, on the very project the file was written
// from.
TEST_F(KeptWorkRoad, ASaveWritesTheFiguresARecalculationGives) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    changemarketprice(QStringLiteral("000101"), 110);
    if (HasFatalFailure()) return;
    test::prompts().clear();

    click(QStringLiteral("miFSave"));
    const QString saved = session()->projectpath;
    const QStringList written = figures(saved);
    EXPECT_MONEY_EQ(filenumber(saved, QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(unit)), 69856.49);
    recalculateunit();
    const QStringList recalculated = figures({});
    EXPECT_EQ(written, recalculated) << differences(written, recalculated);
    EXPECT_MONEY_EQ(total(), 69856.49);

    // 墙面喷刷涂料 300 → 320 m2 and 普工 at 120.00, then 另存为.
    const qint64 paint = qint64(number(
        QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh LIKE '011407001%' AND lb = '清单'").arg(unit)));
    ASSERT_GT(paint, 0);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    typeat(1, rowat(1, paint), 8, QStringLiteral("320"));
    changemarketprice(QStringLiteral("000101"), 120);
    if (HasFatalFailure()) return;
    const QString other = test::tempDir() + QStringLiteral("/另存综合楼");
    common::setFileChooser(std::make_unique<test::OneFile>(other));
    click(QStringLiteral("miFSaveAs"));
    common::setFileChooser(nullptr);
    const QString savedas = other + QStringLiteral(".vxqd");
    ASSERT_TRUE(QFileInfo::exists(savedas)) << test::prompts().texts().join('\n').toStdString();
    const QStringList writtenas = figures(savedas);
    recalculateunit();
    const QStringList recalculatedas = figures({});
    EXPECT_EQ(writtenas, recalculatedas) << differences(writtenas, recalculatedas);
    EXPECT_GT(total(), 69856.49);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// A priced estimate saved, then 单价小数位 set to 0.0 on 工程信息's settings
// row, which leaves every row to be priced again and no other work: 保存
// (without 汇总计算) writes unit prices of one decimal and the bills, fee
// summary, project summary and unit total a recalculation gives at them,
// not the figures of two decimals the file held.
TEST_F(KeptWorkRoad, ASaveAfterTheDecimalsChangeWritesTheFiguresOfTheNewDecimals) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    buylabourdearer();
    click(QStringLiteral("miFSave"));
    const QString saved = session()->projectpath;
    const QStringList before = figures(saved);
    // Unit prices of two decimals where one cannot hold them.
    const QString finer = QStringLiteral("SELECT count(*) FROM tjb WHERE glid = %1 AND lb IN ('清单', '子目') "
                                         "AND round(dj, 1) <> round(dj, 2)")
                              .arg(unit);
    ASSERT_GT(filenumber(saved, finer), 0);

    window()->sstab1(0)->setCurrentIndex(0);
    settle();
    auto* decimals = window()->findChild<QComboBox*>(QStringLiteral("Combo1(5)"));
    ASSERT_TRUE(decimals && decimals->isVisible());
    EXPECT_EQ(decimals->currentText(), QStringLiteral("0.00"));
    const int one = decimals->findText(QStringLiteral("0.0"));
    ASSERT_GE(one, 0);
    decimals->setCurrentIndex(one);
    emit decimals->activated(one);
    settle();
    test::prompts().clear();

    click(QStringLiteral("miFSave"));
    const QStringList written = figures(saved);
    EXPECT_EQ(filenumber(saved, finer), 0) << "unit prices of two decimals were saved";
    EXPECT_NE(written, before) << "the decimals changed no figure";
    recalculateunit();
    const QStringList recalculated = figures({});
    EXPECT_EQ(written, recalculated) << differences(written, recalculated);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// With 合价小数位 0 the unit's variables are stored as the save worked them
// out, whichever tab is shown afterwards: a look at each tab writes no
// other figure than the file holds.
TEST_F(KeptWorkRoad, AUnitsStoredFiguresDoNotDependOnTheTabShown) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    buylabourdearer();
    window()->sstab1(0)->setCurrentIndex(0);
    settle();
    auto* decimals = window()->findChild<QComboBox*>(QStringLiteral("Combo1(3)"));
    ASSERT_TRUE(decimals && decimals->isVisible());
    const int whole = decimals->findText(QStringLiteral("0"));
    ASSERT_GE(whole, 0);
    decimals->setCurrentIndex(whole);
    emit decimals->activated(whole);
    settle();
    recalculateunit();
    click(QStringLiteral("miFSave"));
    const QString saved = session()->projectpath;
    const QString variables =
        QStringLiteral("SELECT group_concat(bl || '=' || printf('%.5f', je), ' ') FROM "
                       "(SELECT bl, je FROM xtbl WHERE glid = %1 AND je IS NOT NULL ORDER BY bl)")
            .arg(unit);
    db::Database file;
    file.open(saved, db::OpenMode::ReadOnly);
    const QString stored = file.scalar(variables).toString();
    ASSERT_FALSE(stored.isEmpty());
    // rgfhj … zjfhj are amounts: whole yuan at 合价小数位 0.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM xtbl WHERE glid = ? AND bl IN "
                                         "('rgfhj', 'clfhj', 'jxfhj', 'zjfhj', 'dezjfhj') AND je <> round(je)"),
                          {unit})
                  .toInt(),
              0);
    file.close();
    for (int tab : {5, 3, 7, 4, 2, 1, 5}) {
        SCOPED_TRACE(tab);
        window()->sstab1(0)->setCurrentIndex(tab);
        settle();
        EXPECT_EQ(session()->projectdb->scalar(variables).toString(), stored);
    }
    EXPECT_EQ(figures({}), figures(saved)) << differences(figures(saved), figures({}));
}

// Two units, the second a copy of the first; 普工 bought dearer while the
// first is shown, and no 汇总计算 (which would work out both units): the
// second unit's items that use 普工 are left to be priced again. 保存
// (after an earlier one) then writes the second unit's figures as a
// recalculation gives them too, and the project summary over both.
TEST_F(KeptWorkRoad, ASaveBringsTheUnitsNotShownUpToDate) {
    quotabudget();
    if (HasFatalFailure()) return;
    const qint64 first = unit;
    const qint64 second = copyunit(first);
    ASSERT_FALSE(HasFailure());
    pickunit(second);
    if (HasFatalFailure()) return;
    recalculateunit();
    const double before = number(QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(second));
    ASSERT_GT(before, 0);

    pickunit(first);
    if (HasFatalFailure()) return;
    // Saved once with nothing pending: the next save still finds the
    // repricing the price change leaves in the second unit.
    click(QStringLiteral("miFSave"));
    changemarketprice(QStringLiteral("000101"), 120);
    if (HasFatalFailure()) return;
    ASSERT_GT(number(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = %1 AND zjid = 0 AND lb = '子目'").arg(second)),
              0)
        << "the second unit has nothing left to price";
    test::prompts().clear();
    click(QStringLiteral("miFSave"));
    const QString saved = session()->projectpath;
    const QStringList written = figures(saved);
    EXPECT_GT(filenumber(saved, QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(second)), before);

    pickunit(second);
    if (HasFatalFailure()) return;
    recalculateunit();
    const QStringList recalculated = figures({});
    EXPECT_EQ(written, recalculated) << differences(written, recalculated);
    EXPECT_MONEY_EQ(number(QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(second)),
                    number(QStringLiteral("SELECT zj FROM gcgl WHERE stid = %1").arg(first)));
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// 管理类别 一类 → 二类 answered 是 on a quota budget of two units (the
// second a copy of the first): every quota item's 管理费 resource in both
// units takes the 二类 amount of its quota, so each unit's 工料机汇总
// shows the 管理费 its fee summary books; the file holds the same.
TEST_F(KeptWorkRoad, AClassChangeReachesTheResourcesOfEveryUnit) {
    quotabudget();
    if (HasFatalFailure()) return;
    const qint64 first = unit;
    // The 管理费 of the resource summary and of the fee summary of a unit.
    const auto overheads = [&](qint64 u) {
        return std::pair{number(QStringLiteral("SELECT round(sum(r.shl * c.scdj), 2) FROM rcj1 r JOIN cjb c ON "
                                               "c.cjid = r.cjid WHERE r.glid = %1 AND r.cjid = 'glf'")
                                    .arg(u)),
                         number(QStringLiteral("SELECT je FROM hzb WHERE glid = %1 AND syid = 0 AND LayerID = '003'").arg(u))};
    };
    {
        const auto [resources, booked] = overheads(first);
        ASSERT_NEAR(booked, 4465.08, 0.005);
        ASSERT_NEAR(resources, booked, 0.005);
    }

    // 复制工程 and 粘贴工程 on the unit tree: a second unit like the first.
    const qint64 second = copyunit(first);
    ASSERT_FALSE(HasFailure());

    // Each quota item's 管理费 resource before the change, by its id.
    QHash<qint64, double> before;
    for (db::Recordset rs = session()->projectdb->query(
             QStringLiteral("SELECT hlb.id, hlb.shl FROM hlb JOIN tjb ON tjb.id = hlb.id WHERE hlb.cjid = 'glf' AND tjb.lb = '子目'"));
         !rs.eof(); rs.moveNext())
        before.insert(rs.field(0).toLongLong(), rs.field(1).toDouble());

    pickunit(first);
    if (HasFatalFailure()) return;
    EXPECT_EQ(choosemanagementclass(QStringLiteral("二类")), QStringList{QStringLiteral("是否统一设置管理类别:[二类]?")});
    click(QStringLiteral("miFSave"));

    // Every quota item of both units: its overhead follows its quota's from
    // 一类 to 二类 (A6-2*2 keeps twice A6-2's).
    db::Database lib;
    lib.open(test::programFolder() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
    db::Database file;
    file.open(session()->projectpath, db::OpenMode::ReadOnly);
    QSet<qint64> units;
    int items = 0;
    for (db::Recordset rs = file.query(QStringLiteral("SELECT tjb.id, tjb.glid, tjb.debh, hlb.shl FROM tjb JOIN hlb ON "
                                                      "hlb.id = tjb.id AND hlb.cjid = 'glf' WHERE tjb.lb = '子目'"));
         !rs.eof(); rs.moveNext(), ++items) {
        const QVariant code = rs.field(2);
        const double one = lib.scalar(QStringLiteral("SELECT ylglf FROM deb WHERE deh = ?"), {code}).toDouble();
        const double two = lib.scalar(QStringLiteral("SELECT elglf FROM deb WHERE deh = ?"), {code}).toDouble();
        ASSERT_GT(one, 0) << code.toString().toStdString();
        EXPECT_NEAR(rs.field(3).toDouble(), before.value(rs.field(0).toLongLong()) * two / one, 1e-9)
            << "unit " << rs.field(1).toLongLong() << " " << code.toString().toStdString();
        units.insert(rs.field(1).toLongLong());
    }
    EXPECT_EQ(items, before.size());
    EXPECT_EQ(units, (QSet<qint64>{first, second}));

    // Each unit's 工料机汇总 books the 管理费 its fee summary books: 4465.08
    // × 13 / 15 item by item; the resources are a cent off where A6-2*2
    // carries twice A6-2's rounded 管理费 (46.32 a unit, the fee program
    // 46.31).
    double shown = 0;
    for (const qint64 u : {first, second}) {
        SCOPED_TRACE(u);
        pickunit(u);
        if (HasFatalFailure()) return;
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        const auto [resources, booked] = overheads(u);
        EXPECT_MONEY_EQ(booked, 3869.74);
        EXPECT_MONEY_EQ(resources, 3869.75);
        if (shown != 0) {
            EXPECT_MONEY_EQ(resources, shown);
        }
        shown = resources;
    }
}

// A quota budget of two units saved by an earlier version after 管理类别
// 一类 → 二类: that version wrote the 二类 overhead of each item's quota
// into the 管理费 resources of the unit that was current only (A6-2*2 got
// A6-2's once), and left the other unit's at 一类. The file is made here
// as that version left it: the project typed under 一类, copied to a second
// unit, changed to 二类 and saved; then, in a copy of the file, the other
// unit's 管理费 resources put back to what typing left and the current
// unit's A6-2*2 given A6-2's 二类 overhead once. Opened, 管理类别 → 一类
// answered 是 and saved, every item of both units holds the 一类 overhead
// its code gives, as typed, and each unit is priced as typed: the unit the
// earlier version left behind, stored after the current one or before it.
TEST_F(KeptWorkRoad, AClassChangeWorksOverheadsOutOfTheQuotasInAFileOfAnEarlierVersion) {
    const auto [first, second] = twounits(false);
    if (HasFailure()) return;
    // As typed under 一类: each item's 管理费 resource and 合价, each unit's
    // fee summary 企业管理费 and total.
    const QString items = QStringLiteral("SELECT tjb.id, hlb.shl, tjb.hj, tjb.glid, tjb.deh, tjb.debh FROM tjb JOIN hlb ON "
                                         "hlb.id = tjb.id AND hlb.cjid = 'glf' WHERE tjb.lb = '子目' ORDER BY tjb.id");
    struct Item {
        double glf, hj;
        qint64 unit;
        QString code, quota;
    };
    QMap<qint64, Item> typed;
    for (db::Recordset rs = session()->projectdb->query(items); !rs.eof(); rs.moveNext())
        typed.insert(rs.field(0).toLongLong(), {rs.field(1).toDouble(), rs.field(2).toDouble(), rs.field(3).toLongLong(),
                                                rs.field(4).toString(), rs.field(5).toString()});
    const QString unitfigures = QStringLiteral("SELECT g.stid, h.je, g.zj FROM gcgl g JOIN hzb h ON h.glid = g.stid AND "
                                               "h.syid = 0 AND h.LayerID = '003' WHERE g.stid IN (?, ?) ORDER BY g.stid");
    const QStringList typedunits = test::rowsof(*session()->projectdb, unitfigures, {first, second});
    ASSERT_EQ(typedunits.size(), 2);
    ASSERT_TRUE(typedunits[0].contains(QStringLiteral("4465.08"))) << typedunits[0].toStdString();
    ASSERT_TRUE(std::any_of(typed.begin(), typed.end(), [](const Item& i) { return i.code == QStringLiteral("A6-2*2"); }));

    pickunit(first);
    EXPECT_EQ(choosemanagementclass(QStringLiteral("二类")), QStringList{QStringLiteral("是否统一设置管理类别:[二类]?")});
    click(QStringLiteral("miFSave"));
    const QString saved = session()->projectpath;

    db::Database lib;
    lib.open(test::programFolder() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
    // The unit the earlier version left behind: stored after the unit it
    // changed, then before it.
    for (const auto& [current, left] : {std::pair{first, second}, std::pair{second, first}}) {
        SCOPED_TRACE(QStringLiteral("current %1, left behind %2").arg(current).arg(left).toStdString());
        const QString earlier = test::tempDir() + QStringLiteral("/早期版本%1.vxqd").arg(current);
        ASSERT_TRUE(QFile::copy(saved, earlier));
        {
            db::Database file;
            file.open(earlier, db::OpenMode::ReadWrite);
            const auto hold = [&](qint64 id, const QVariant& shl) {
                file.execute(QStringLiteral("UPDATE hlb SET shl = ? WHERE id = ? AND cjid = 'glf'"), {shl, id});
            };
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                if (it->unit == left)
                    hold(it.key(), it->glf);
                else if (it->code != it->quota)
                    hold(it.key(), lib.scalar(QStringLiteral("SELECT elglf FROM deb WHERE deh = ?"), {it->quota}));
        }
        const app::OpenGcResult opened = app::opengcfile(earlier);
        ASSERT_TRUE(opened.ok()) << test::prompts().texts().join('\n').toStdString();
        settle();
        ASSERT_EQ(QFileInfo(session()->projectpath).fileName(), QFileInfo(earlier).fileName());
        EXPECT_EQ(session()->regionclass, QStringLiteral("二类"));
        pickunit(current);
        EXPECT_EQ(choosemanagementclass(QStringLiteral("一类")), QStringList{QStringLiteral("是否统一设置管理类别:[一类]?")});
        click(QStringLiteral("miFSave"));

        db::Database file;
        file.open(earlier, db::OpenMode::ReadOnly);
        int seen = 0;
        for (db::Recordset rs = file.query(items); !rs.eof(); rs.moveNext(), ++seen) {
            const Item& was = typed.value(rs.field(0).toLongLong());
            SCOPED_TRACE((QStringLiteral("unit %1 ").arg(was.unit) + was.code).toStdString());
            EXPECT_NEAR(rs.field(1).toDouble(), was.glf, 1e-9);
            EXPECT_MONEY_EQ(rs.field(2).toDouble(), was.hj);
        }
        EXPECT_EQ(seen, typed.size());
        EXPECT_EQ(test::rowsof(file, unitfigures, {first, second}), typedunits);
        // Each unit's 工料机汇总 books the 管理费 its fee summary books (a
        // cent off where A6-2*2 carries twice A6-2's rounded 管理费).
        for (const qint64 u : {first, second}) {
            SCOPED_TRACE(u);
            pickunit(u);
            window()->sstab1(0)->setCurrentIndex(4);
            settle();
            EXPECT_NEAR(number(QStringLiteral("SELECT round(sum(r.shl * c.scdj), 2) FROM rcj1 r JOIN cjb c ON c.cjid = "
                                              "r.cjid WHERE r.glid = %1 AND r.cjid = 'glf'")
                                   .arg(u)),
                        4465.08, 0.0101);
        }
    }
}

// 导入算量 of a takeoff database into an open quota budget with typed
// items, answered 是: the typed items go, the measured quota items come in
// under their divisions, priced, and no bill comes in — from a quota
// budget's file (.qfrt) or from a bill project's file (.qfmd, which holds
// bills) alike, each into the same typed budget; the saved file holds the
// same.
TEST_F(KeptWorkRoad, ATakeoffIntoAQuotaBudgetBringsItsQuotaItemsAndNoBills) {
    startwithnewproject(QStringLiteral("算量定额"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    typeestimate(false);
    if (HasFatalFailure()) return;
    click(QStringLiteral("miFSave"));
    const QString again = test::tempDir() + QStringLiteral("/算量定额二.vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, again));
    const QString measured = test::takeofffile();
    const QString budget = QFileInfo(measured).dir().filePath(QStringLiteral("教学楼.qfrt"));
    ASSERT_TRUE(QFile::copy(measured, budget));
    // kind, code, name, quantity and the kind of the row it stands under
    const QString rows = QStringLiteral("SELECT t.bg, t.lb, coalesce(t.deh, ''), t.mc, t.gcl, coalesce(p.lb, '') FROM tjb t "
                                        "LEFT JOIN tjb p ON p.id = t.dwxs WHERE t.glid = ? AND t.bg IN (1, 10) AND "
                                        "t.lbid > 0 ORDER BY t.bg, t.syid");
    const QStringList imported{"1|单项||土石方工程|0|工程", "1|子目|A1-5|人工挖沟槽|1.5|单项",
                               "1|子目|A6-8|地砖楼地面|1.2|单项", "10|单项||脚手架工程|0|工程",
                               "10|子目|A10-1|综合脚手架|5|单项"};
    for (const QString& file : {budget, measured}) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        if (file != budget) {
            // The same typed budget in a window of its own.
            ASSERT_TRUE(app::opengcfile(again).ok()) << test::prompts().texts().join('\n').toStdString();
            settle();
            ASSERT_EQ(session()->projectpath, again);
        }
        common::setFileChooser(std::make_unique<test::OneFile>(file));
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miFsl"));
        common::setFileChooser(nullptr);
        EXPECT_EQ(test::prompts().texts(), QStringList{exchange::kTakeoffIntoOpen});
        click(QStringLiteral("miFSave"));
        db::Database saved;
        saved.open(session()->projectpath, db::OpenMode::ReadOnly);
        const QStringList held = test::rowsof(saved, rows, {unit});
        EXPECT_EQ(held, imported) << held.join('\n').toStdString();
        EXPECT_EQ(test::rowsof(*session()->projectdb, rows, {unit}), held);
        EXPECT_GT(saved.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = ? AND deh = 'A1-5'"), {unit}).toDouble(), 0);
    }
}

// 导入算量 into an open bill project, answered 是: a measured bill's code
// of twelve digits (code and running number) is looked up in the project's
// bill library by its first nine, so the bill is the library's (its work
// contents) under the name, unit and quantity measured, and keeps its whole
// code; two bills of one library item keep their own running numbers; a
// code the library does not hold is told and comes in as measured. The
// saved file holds the same.
TEST_F(KeptWorkRoad, ATakeoffBillOfTwelveDigitsIsTheLibrarysBillOfItsFirstNine) {
    startwithnewproject(QStringLiteral("算量清单"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    const QString file = test::takeofffile();
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadWrite);
        t.executeScript(QStringLiteral(
            "INSERT INTO \"分部分项\" VALUES (1, 2, '01', '001002', '010101003002', NULL, NULL, '挖沟槽土方(二)', 'm3', 60);"
            "INSERT INTO \"分部分项\" VALUES (1, 3, '01', '001002001', '010101003002', 'A1-5', '1', '人工挖沟槽', '100m3', 0.6);"
            "INSERT INTO \"分部分项\" VALUES (1, 2, '01', '001003', '010199999001', NULL, NULL, '库外清单', 'm3', 10);"));
    }
    common::setFileChooser(std::make_unique<test::OneFile>(file));
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);
    const QString told = test::prompts().texts().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("010199999001: 库中没有"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("010101003"))) << told.toStdString();
    click(QStringLiteral("miFSave"));

    db::Database lib;
    lib.open(test::programFolder() + QStringLiteral("/定额文件/演示工程量清单.qdk"), db::OpenMode::ReadOnly);
    const auto contents = [&](const char* code) {
        QStringList lines;
        int i = 0;
        for (db::Recordset rs = lib.query(QStringLiteral("SELECT g.mc FROM gznr g JOIN qdxm q ON q.xmid = g.xmid WHERE "
                                                         "q.bh = ? ORDER BY g.rowid"),
                                          {QString::fromLatin1(code)});
             !rs.eof(); rs.moveNext())
            lines << QString::number(++i) + QLatin1Char('.') + rs.field(0).toString();
        return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    };
    ASSERT_NE(contents("010101003"), QStringLiteral("\r\n"));
    db::Database saved;
    saved.open(session()->projectpath, db::OpenMode::ReadOnly);
    const QString bills = QStringLiteral("SELECT deh, coalesce(debh, ''), mc, dw, gcl, coalesce(nr, '') FROM tjb WHERE "
                                         "glid = ? AND lb = '清单' ORDER BY syid");
    const QStringList held = test::rowsof(saved, bills, {unit});
    // In the sheet in the order of their codes, as the file's bills are taken.
    const QStringList expected{
        QStringLiteral("010101003001|010101003|挖沟槽土方(算量)|m3|150|") + contents("010101003"),
        QStringLiteral("010101003002|010101003|挖沟槽土方(二)|m3|60|") + contents("010101003"),
        QStringLiteral("010199999001||库外清单|m3|10|"),
        QStringLiteral("011102003001|011102003|块料楼地面|m2|120|") + contents("011102003")};
    EXPECT_EQ(held, expected) << held.join('\n').toStdString();
    EXPECT_EQ(test::rowsof(*session()->projectdb, bills, {unit}), held);
}

// 导入算量 into an open bill project with typed work, answered 是, and Esc
// pressed while a row goes in (the first, a middle one), the bar attended
// to now and then as the program does: the import looks at the events at
// every row, goes no further than that row, tells that it stopped, and
// leaves the typed work as it was, in the window and, after 保存, in the
// file.
TEST_F(KeptWorkRoad, EscWhileATakeoffRowGoesInStopsThereAndKeepsTheTypedWork) {
    startwithnewproject(QStringLiteral("算量清单"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    click(QStringLiteral("miFSave"));
    const QString all = QStringLiteral("SELECT * FROM tjb ORDER BY id");
    const QStringList typed = test::rowsof(*session()->projectdb, all);
    const QString file = test::takeofffile();
    int rows = 0;  // the rows the import takes: all but the root
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadOnly);
        rows = t.scalar(QStringLiteral("SELECT count(*) FROM \"分部分项\" WHERE lbid > 0")).toInt();
    }
    ASSERT_GE(rows, 6);
    common::setFileChooser(std::make_unique<test::OneFile>(file));
    for (const int at : {1, rows / 2}) {
        SCOPED_TRACE(at);
        // The import's own bar counts the rows it takes.
        const auto importing = [rows](int maximum) { return maximum == rows; };
        int pressedat = 0;  // the row whose bar call took the Esc
        test::EscapeAtCall esc([&](int value, int maximum) {
            if (!importing(maximum) || value < at) return false;
            pressedat = value;
            return true;
        });
        // The bar attended to as the program attends to it, now and then
        // (EscapeAtCall asks for every call): the pass must still look at
        // the events at every row, since each row is slow.
        ui::StoppableRun::interval() = 1;
        test::prompts().clear();
        test::prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miFsl"));
        EXPECT_TRUE(esc.pressed);
        EXPECT_TRUE(esc.ended);
        int furthest = 0;
        for (const auto& [value, maximum] : esc.seen)
            if (importing(maximum)) furthest = qMax(furthest, value);
        EXPECT_EQ(furthest, pressedat) << "went on after Esc";
        EXPECT_LE(pressedat, at + 1) << "rows went by unattended";
        EXPECT_EQ(test::prompts().texts(), (QStringList{exchange::kTakeoffIntoOpen, exchange::kImportStopped}));
        EXPECT_EQ(test::rowsof(*session()->projectdb, all), typed);
    }
    common::setFileChooser(nullptr);
    click(QStringLiteral("miFSave"));
    db::Database saved;
    saved.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(saved, all), typed);
}

}  // namespace

// A mix brought in by an import takes the project's prices, and one put
// back by 撤消 is priced as the project prices it now. 水泥 bought at 0.45;
// 导入EXCEL replaces 分部分项 (010401001 with A2-1) by 010401001 with A2-2,
// whose mortar 402002 is new: 265 × 0.45 + 122.40 + 0.99 = 242.64, so A2-2's
// 材料 is 2360.93 + 2.36 × 242.64 (572.63) = 2933.56. Then 水泥 at 0.50 and
// 撤消: A2-1 comes back with its mortar as the import found it (222.39),
// while the project prices 402001 at 220 × 0.50 + 123.39 = 233.39; 汇总计算
// prices it so, 材料 2360.92 + 2.36 × 233.39 (550.80) = 2911.72, in the
// window and in the file.
TEST_F(KeptWorkRoad, AMixAnImportBringsOrAnUndoPutsBackIsPricedAsTheProjectPricesIt) {
    startwithnewproject(QStringLiteral("导入砂浆"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010401001"), 80, {{QStringLiteral("A2-1"), 80}});
    ASSERT_EQ(ids.size(), 3) << test::prompts().texts().join('\n').toStdString();
    changemarketprice(QStringLiteral("材料"), QStringLiteral("020101"), 0.45);
    const QString path = writeworkbook(QStringLiteral("砖基础.xlsx"), {{"项目编码", "项目名称", "计量单位", "工程量"},
                                                                      {"010401001001", "砖基础", "m3", "80"},
                                                                      {"A2-2", "砖基础 水泥砂浆M7.5", "10m3", "8"}});
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    test::prompts().clear();
    importform(
        [&](exchange::Frmex& f) {
            f.cmdex(3)->click();
            test::prompts().answer(ui::Answer::Yes);  // the sheet's rows replaced
            f.cmdex(1)->click();
        },
        path);
    const auto figure = [&](const QString& file, const char* code, const char* field) {
        db::Database saved;
        db::Database* d = session()->projectdb.get();
        if (!file.isEmpty()) {
            saved.open(file, db::OpenMode::ReadOnly);
            d = &saved;
        }
        return d->scalar(QStringLiteral("SELECT %1 FROM tjb WHERE glid = ? AND bg = 1 AND deh = ?").arg(QLatin1String(field)),
                         {unit, QString::fromLatin1(code)})
            .toDouble();
    };
    const auto shownclf = [&](const char* code) {
        const qint64 id = qint64(figure({}, code, "id"));
        const int col = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'scclf'")));
        return rowof(id) >= 0 && col > 0 ? sheet1().text(rowof(id), col).toDouble() : -1;
    };
    ASSERT_GT(figure({}, "A2-2", "id"), 0) << test::prompts().texts().join('\n').toStdString();
    EXPECT_EQ(test::rowsof(*session()->projectdb,
                           QStringLiteral("SELECT h.scdj FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.deh = 'A2-2' "
                                          "AND h.cjid = '402002'")),
              QStringList{"242.64"});
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    const QString file = session()->projectpath;
    EXPECT_MONEY_EQ(figure({}, "A2-2", "scclf"), 2933.56);
    EXPECT_MONEY_EQ(shownclf("A2-2"), 2933.56);
    EXPECT_MONEY_EQ(figure(file, "A2-2", "scclf"), 2933.56);

    changemarketprice(QStringLiteral("材料"), QStringLiteral("020101"), 0.5);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    select(2, 2);
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEundo"));
    ASSERT_GT(figure({}, "A2-1", "id"), 0) << test::prompts().texts().join('\n').toStdString();
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    EXPECT_MONEY_EQ(figure({}, "A2-1", "scclf"), 2911.72);
    EXPECT_MONEY_EQ(shownclf("A2-1"), 2911.72);
    EXPECT_MONEY_EQ(figure(file, "A2-1", "scclf"), 2911.72);
    EXPECT_MONEY_EQ(figure(file, "A2-1", "dj"), 1408.06 + 2911.72 + 64.25 + 220.85 + 147.23);
}
