// The rows of a takeoff database (and the entries of a .tkq text) go into
// the open project's sheet through the row engine, with the sheet rolled
// up once at the end: what they come to is what typing the same rows
// makes, and the work of a file twice as long is about twice the work.
#include <QFile>
#include <functional>

#include "app/app_state.h"
#include "calc/load_services.h"
#include "calc/rate_classes.h"
#include "calc/rollup.h"
#include "exchange/takeoff/takeoff_database.h"
#include "exchange/takeoff/takeoff_text.h"
#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/row_insert.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_layout.h"
#include "support/project_db.h"
#include "support/statement_steps.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// A row of the takeoff file's sheet 1: lbid 1 a division, 2 a bill, 3 a
// quota item of the bill `debh`.
struct Measured {
    int lbid;
    const char *syid, *debh, *deh, *mc, *dw;
    double gcl;
    int bg = 1;  // 1 the sub-item sheet, 2 the measures
};

// Two bills of one division with their quota items, codes met twice.
const Measured kRows[] = {
    {1, "001", nullptr, nullptr, "土石方工程", nullptr, 0},
    {2, "001001", "010101003", nullptr, "挖沟槽土方(算量)", "m3", 150},
    {3, "001001001", "010101003", "A1-5", "人工挖沟槽", "100m3", 1.5},
    {3, "001001002", "010101003", "A1-1", "人工挖土方", "100m3", 0.4},
    {2, "001002", "011102003", nullptr, "块料楼地面", "m2", 120},
    {3, "001002001", "011102003", "A6-8", "地砖楼地面", "100m2", 1.2},
    {3, "001002002", "011102003", "A1-5", "人工挖沟槽(二)", "100m3", 0.3},
};

QString rowsfile(const QString& name, const QList<Measured>& rows, int copies = 1) {
    const QString file = tempDir() + QLatin1Char('/') + name + QStringLiteral(".qfmd");
    QFile::remove(file);
    db::Database t;
    t.open(file, db::OpenMode::Create);
    t.executeScript(QStringLiteral(
        "CREATE TABLE \"定额信息\" (\"编号\" Long Integer, \"定额库\" Text(100));"
        "INSERT INTO \"定额信息\" VALUES (1, '演示建筑装饰定额');"
        "CREATE TABLE \"分部分项\" (bg Long Integer, lbid Long Integer, zj Text(20), syid Text(30), debh Text(20), "
        "deh Text(20), deid Text(10), mc Text(100), dw Text(20), gcl Double);"));
    const auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
    db::Transaction tx(t);
    for (int k = 0; k < copies; ++k)
        for (const Measured& r : rows)
            t.execute(QStringLiteral("INSERT INTO \"分部分项\" VALUES (?, ?, '01', ?, ?, ?, '1', ?, ?, ?)"),
                      {r.bg, r.lbid, text(r.syid), text(r.debh), text(r.deh), text(r.mc), text(r.dw), r.gcl});
    tx.commit();
    return file;
}

class TakeoffRows : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;

    void TearDown() override {
        s.reset();
        app::resetappstate();
    }

    // The demo bill-of-quantities project with its library open and its
    // sheets loaded and priced, as a window holds it.
    void open(const QString& name) {
        s.reset();
        app::resetappstate();
        const QString copy = tempDir() + QLatin1Char('/') + name + QStringLiteral(".vxqd");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<project::ProjectSession>(0);
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(copy, db::OpenMode::ReadWrite);
        s->projectpath = copy;
        s->curunit = 3;
        s->loadsettings();
        s->pricingmode =
            project::readxtxx(*s->projectdb, QStringLiteral("计价方式")).value_or(QStringLiteral("4")).toInt();
        s->quotalibname = QStringLiteral("演示建筑装饰定额");
        libraries::OpenDekContext ctx;
        ctx.project = s->projectdb.get();
        ctx.curunit = 3;
        ctx.pricingmode = s->pricingmode;
        ASSERT_TRUE(libraries::opendek(s->libraries, dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), ctx,
                                       QStringLiteral("演示建筑装饰定额")));
        sheet::loadunitsheets(*s);
        s->cursheet = 1;
        calc::loadjs(*s, 1, 1);
    }

    exchange::TakeoffImport import(const QString& file) {
        return exchange::importtakeoffrows(*s, file, 1, dataBuild());
    }

    grid::GridData& sheet1() { return *s->window.mstj(1); }
    int rowof(qint64 id) {
        return sheet1().findRow(QString::number(id), sheet1().fixedRows(), sheet1().colCount() - 1);
    }

    // Each row of sheet 1 with its prices and its resources, and the
    // bill numbers in grid order.
    QStringList made() {
        db::Database& d = *s->projectdb;
        QStringList out;
        for (const QString& id : rowsof(d, QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 AND lbid > 0"))) {
            out << (rowsof(d, QStringLiteral("SELECT lb, lbid, coalesce(deh, ''), mc, coalesce(dw, ''), gcl, dj, hj, rgf, "
                                             "clf, jxf, glf, lr, coalesce(fy, '') FROM tjb WHERE id = ?"),
                           {id}) +
                    rowsof(d, QStringLiteral("SELECT cjid, mc, dw, dedj, scdj, shl, cjlb FROM hlb WHERE id = ? "
                                             "ORDER BY cjid, rowid"),
                           {id}))
                       .join('\n');
        }
        out.sort();
        QStringList numbers;
        for (int r = sheet1().fixedRows(); r < sheet1().rowCount(); ++r)
            if (sheet1().text(r, 3) == QStringLiteral("清单")) numbers << sheet1().text(r, 0);
        out << numbers.join(' ');
        out << rowsof(d, QStringLiteral("SELECT sum(hj) FROM tjb WHERE glid = 3 AND bg = 1 AND lbid = 1"));
        return out;
    }
};

// The file's bills and quota items typed one by one under the same division
// (each entry rolled up as it is typed, then 汇总计算) come to the rows,
// prices, resources and bill numbers the import writes.
TEST_F(TakeoffRows, TheRowsAreThoseTypingTheSameRowsMakes) {
    open(QStringLiteral("导入"));
    if (HasFatalFailure()) return;
    const exchange::TakeoffImport imported = import(rowsfile(QStringLiteral("全部"), QList<Measured>(std::begin(kRows), std::end(kRows))));
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(imported.rows, int(std::size(kRows)));
    const QStringList byimport = made();

    // The division alone through the import, then the rest typed.
    open(QStringLiteral("录入"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(import(rowsfile(QStringLiteral("分部"), {kRows[0]})).ok);
    const qint64 division = s->projectdb->scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = 3 AND bg = 1 AND "
                                                                "mc = '土石方工程'"))
                                .toLongLong();
    ASSERT_GT(division, 0);
    QHash<QString, qint64> bills;
    for (const Measured& r : kRows) {
        if (r.lbid == 1) continue;
        const qint64 parent = r.lbid == 2 ? division : bills.value(QString::fromUtf8(r.debh));
        s->cursheet = 1;
        s->curgrid = 1;
        sheet1().setCurrentCell(rowof(parent), 2);
        s->currowid = parent;
        ASSERT_GT(sheet::insertrow(*s, r.lbid == 2 ? sheet::kKindBill : sheet::kKindQuota, 1), 0) << r.mc;
        const qint64 id = s->currowid;
        if (r.lbid == 2) bills.insert(QString::fromUtf8(r.debh), id);
        QString code = QString::fromUtf8(r.lbid == 2 ? r.debh : r.deh);
        // A bill code the open libraries lack leaves the row as typed; the
        // import keeps the file's code on it.
        const sheet::CodeEntryOutcome filled = sheet::fillrowfromcode(*s, r.lbid, 1, code, false).outcome;
        ASSERT_TRUE(filled == sheet::CodeEntryOutcome::Filled || (r.lbid == 2 && filled == sheet::CodeEntryOutcome::NotFound))
            << r.mc;
        if (filled == sheet::CodeEntryOutcome::NotFound)
            s->projectdb->execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {code, id});
        sheet::applycelledit(*s, sheet1(), 1, id, 4, QString::fromUtf8(r.mc));
        sheet::applycelledit(*s, sheet1(), 1, id, 5, QString::fromUtf8(r.dw));
        if (r.lbid == 3) sheet::applycelledit(*s, sheet1(), 1, id, 7, QString());
        sheet::applycelledit(*s, sheet1(), 1, id, 8, QString::number(r.gcl));
        // A quantity typed into a quota item's cell prices the item at it.
        if (r.lbid == 3) {
            QString unit = QString::fromUtf8(r.dw);
            sheet::carryquantity(*s, sheet1(), rowof(id), id, r.gcl, common::unitfactor(unit));
        }
    }
    s->cursheet = 1;
    calc::rollupsheet(*s, 1);
    const QStringList bytyping = made();
    EXPECT_EQ(byimport, bytyping);
    // Priced: the quota items and the sheet's total are not zero.
    EXPECT_GT(s->projectdb->scalar(QStringLiteral("SELECT min(dj) FROM tjb WHERE glid = 3 AND bg = 1 AND lb = '子目'"))
                  .toDouble(),
              0);
    EXPECT_NE(bytyping.last(), QStringLiteral("0"));
}

// The rows of each takeoff sheet fill their own item sheet: the measured
// bills and items sheet 1, the measures (a division and its quota item)
// sheet 10, in the database as in the grid.
TEST_F(TakeoffRows, EachTakeoffSheetFillsItsOwnItemSheet) {
    open(QStringLiteral("两表"));
    if (HasFatalFailure()) return;
    QList<Measured> rows(std::begin(kRows), std::end(kRows));
    rows << Measured{1, "001", nullptr, nullptr, "脚手架工程", nullptr, 0, 2}
         << Measured{3, "001001", "S1", "A10-1", "综合脚手架", "100m2", 5, 2};
    const exchange::TakeoffImport imported = import(rowsfile(QStringLiteral("两表"), rows));
    ASSERT_TRUE(imported.ok) << imported.skipped.join('\n').toStdString();
    EXPECT_EQ(imported.rows, rows.size());
    for (const Measured& r : rows) {
        const QString name = QString::fromUtf8(r.mc);
        SCOPED_TRACE(r.mc);
        const int sheet = r.bg == 1 ? 1 : 10, other = r.bg == 1 ? 10 : 1;
        EXPECT_EQ(rowsof(*s->projectdb, QStringLiteral("SELECT DISTINCT bg FROM tjb WHERE glid = 3 AND mc = ?"), {name}),
                  QStringList{QString::number(sheet)});
        EXPECT_GE(s->window.mstj(sheet)->findRow(name, 2, 4), 0);
        EXPECT_LT(s->window.mstj(other)->findRow(name, 2, 4), 0);
    }
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT deh FROM tjb WHERE glid = 3 AND bg = 10 AND lb = '子目'")),
              QVariant(QStringLiteral("A10-1")));
}

// A quantity is a number, or nothing (which reads as 0): a row whose
// quantity is some other text is left out and listed with its place in the
// file; the rows around it come in.
TEST_F(TakeoffRows, ARowWhoseQuantityIsNoNumberIsLeftOutAndListed) {
    struct Case {
        const char* gcl;  // the quantity of A6-8 as the file holds it; nullptr: NULL
        bool in;          // the row comes in
        double quantity;  // with this quantity
    };
    const Case cases[] = {
        {"abc", false, 0}, {"1.2米", false, 0}, {"1,2", false, 0}, {"0.75", true, 0.75}, {"", true, 0}, {nullptr, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gcl ? c.gcl : "NULL");
        open(QStringLiteral("数量"));
        if (HasFatalFailure()) return;
        const QString file = rowsfile(QStringLiteral("数量"), QList<Measured>(std::begin(kRows), std::end(kRows)));
        {
            db::Database t;
            t.open(file, db::OpenMode::ReadWrite);
            t.execute(QStringLiteral("UPDATE \"分部分项\" SET gcl = ? WHERE deh = 'A6-8'"),
                      {c.gcl ? QVariant(QString::fromUtf8(c.gcl)) : QVariant()});
        }
        prompts().clear();
        const exchange::TakeoffImport imported = import(file);
        ASSERT_TRUE(imported.ok);
        EXPECT_EQ(imported.rows, int(std::size(kRows)) - (c.in ? 0 : 1));
        const QStringList items = rowsof(*s->projectdb, QStringLiteral("SELECT deh, gcl FROM tjb WHERE glid = 3 AND bg = 1 AND "
                                                                      "lb = '子目' ORDER BY deh, gcl"));
        QStringList expected{QStringLiteral("A1-1|0.4"), QStringLiteral("A1-5|0.3"), QStringLiteral("A1-5|1.5")};
        if (c.in) expected << QStringLiteral("A6-8|") + QString::number(c.quantity);
        EXPECT_EQ(items, expected);
        const QString listed = QStringLiteral("表[分部分项]第6行：工程量[%1]不是数值").arg(QString::fromUtf8(c.gcl ? c.gcl : ""));
        EXPECT_EQ(imported.skipped.contains(listed), !c.in) << imported.skipped.join('\n').toStdString();
    }
}

// Each quota item takes the fee program of its class (建筑工程 for the
// building quotas) and the overhead and profit that program's rates for the
// project's class give it: 15 % and 10 % of its labour and machines in
// 一类, 13 % and 9 % in 二类, 11 % and 8 % in 三类.
TEST_F(TakeoffRows, TheQuotaItemsTakeTheRatesOfTheirFeeClass) {
    struct Case {
        const char* regionclass;
        double overhead, profit;  // per cent
    };
    const Case cases[] = {{"一类", 15, 10}, {"二类", 13, 9}, {"三类", 11, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regionclass);
        open(QStringLiteral("类别"));
        if (HasFatalFailure()) return;
        // The class chosen, and the unit's fee programs read again with its rates.
        calc::changelb(*s, 0, QString::fromUtf8(c.regionclass));
        calc::loadjs(*s, 1, 1);
        ASSERT_TRUE(import(rowsfile(QStringLiteral("类别"), QList<Measured>(std::begin(kRows), std::end(kRows)))).ok);
        db::Recordset items = s->projectdb->query(QStringLiteral(
            "SELECT deh, fy, rgf, jxf, glf, lr FROM tjb WHERE glid = 3 AND bg = 1 AND lb = '子目' ORDER BY syid"));
        int n = 0;
        for (; !items.eof(); items.moveNext(), ++n) {
            SCOPED_TRACE(items.text(QStringLiteral("deh")).toStdString());
            const double base = items.number(QStringLiteral("rgf")) + items.number(QStringLiteral("jxf"));
            ASSERT_GT(base, 0);
            EXPECT_EQ(items.text(QStringLiteral("fy")), QStringLiteral("1"));
            EXPECT_NEAR(items.number(QStringLiteral("glf")), base * c.overhead / 100, 0.006);
            EXPECT_NEAR(items.number(QStringLiteral("lr")), base * c.profit / 100, 0.006);
        }
        EXPECT_EQ(n, 4);
    }
}

// The database's work for a file (the steps of the statements it runs)
// grows as its rows do: twice the rows, about twice the steps (a sheet
// rolled up after each row takes over three times as many), for the
// takeoff database and for the .tkq text.
TEST_F(TakeoffRows, TheWorkGrowsWithTheRows) {
    struct Case {
        const char* what;
        std::function<int(const QString& name, int copies)> run;  // the rows added
    };
    const QList<Case> cases = {
        {"database",
         [&](const QString& name, int copies) {
             const exchange::TakeoffImport r =
                 import(rowsfile(name, QList<Measured>(std::begin(kRows), std::end(kRows)), copies));
             EXPECT_TRUE(r.ok);
             return r.rows;
         }},
        {"text",
         [&](const QString& name, int copies) {
             // The entries go in under a bill, brought by a file of its own.
             EXPECT_TRUE(import(rowsfile(name, {kRows[0], kRows[1]})).ok);
             const QString path = tempDir() + QLatin1Char('/') + name + QStringLiteral(".tkq");
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             for (int k = 0; k < copies * int(std::size(kRows)); ++k)
                 f.write(QStringLiteral("%1|%2|,").arg(k % 2 ? QStringLiteral("A1-5") : QStringLiteral("A6-8")).arg(k + 1).toUtf8());
             f.close();
             const exchange::TakeoffReport r = exchange::importtakeofftext(*s, path);
             EXPECT_TRUE(r.failed.isEmpty()) << r.failed.toStdString();
             EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join('\n').toStdString();
             return r.added;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto statements = [&](int copies) {
            const QString name = QStringLiteral("计数%1%2").arg(QString::fromUtf8(c.what)).arg(copies);
            open(name);
            if (HasFatalFailure()) return qint64(0);
            const StatementSteps counted(*s->projectdb);
            EXPECT_EQ(c.run(name, copies), int(std::size(kRows)) * copies);
            return counted.steps();
        };
        const qint64 small = statements(20);
        const qint64 large = statements(40);
        ASSERT_GT(small, 0);
        EXPECT_LT(double(large) / double(small), 2.5) << small << " steps for 140 rows, " << large << " for 280";
    }
}

}  // namespace
}  // namespace gj::test
