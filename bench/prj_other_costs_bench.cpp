// The import of a .prj cost file (the layout with Information and
// projectlist) whose other costs run to many rows, made as the hostile file
// that took minutes is made: the nine rows of a line project's other costs
// (a top row, sub-rows, T-terms looked up by their Type, a formula) written
// again and again under one ProjectNo, each block with one row of another
// project, at 10,000, 40,000 and 80,000 rows. The file is imported into a
// new project as the menu command does, its other costs ticked.
//
// The floor, timed in the same run: the same table read from the file and
// its rows written into the measure table of a copy of the template with
// one bound INSERT and one UPDATE (by rowid) each, in one transaction: what
// any import of those rows must do. Prints the import's seconds, the floor's, their
// ratio and the milliseconds per 1,000 rows, which stay flat as the rows
// grow when the import is linear.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "bench_clock.h"
#include "exchange/foreign/prj_import.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/table_source.h"
#include "platform/ui/messages.h"

using namespace gj;
using namespace benchclock;

namespace {

class QuietPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style, const QString&, const QString&) override { return ui::Answer::Yes; }
};

// The cost file: one unit row with one item, and `blocks` blocks of the
// other costs (nine rows of project 1 and one of project 2).
void writefile(const QString& path, int blocks) {
    QFile::remove(path);
    db::Database d;
    d.open(path, db::OpenMode::Create);
    d.executeScript(QStringLiteral(
        "CREATE TABLE Information (Name TEXT, FileName TEXT, Developer TEXT, Designer TEXT, Constructor TEXT, "
        "DateLastModify TEXT, PassWord1 TEXT, QuotaLabName TEXT);"
        "INSERT INTO Information VALUES ('线路工程', 'XL', '', '', '', '2021-03-04', '', '电力建设工程概预算定额(2006)送电');"
        "CREATE TABLE OtherCostList (ProjectNo INTEGER, Number INTEGER, Name TEXT, SM TEXT, Amount REAL, "
        "txtPrice TEXT, Price REAL, Note TEXT, Type INTEGER);"
        "CREATE TABLE projectlist (Number INTEGER, Owner INTEGER, Brother INTEGER, Name TEXT, Unit TEXT, AMount REAL);"
        "INSERT INTO projectlist VALUES (1, 0, 1, '线路', 'km', 1);"
        "CREATE TABLE WorkList (ProjectNo INTEGER, PrintID INTEGER, Number INTEGER, NameAddess INTEGER, "
        "QuotaID TEXT, Amount REAL, Unit TEXT, MainMaterial REAL, EQ REAL, JMat INTEGER, JEQ INTEGER, "
        "LaborRate REAL, MaterialRate REAL, MachineRate REAL);"
        "INSERT INTO WorkList VALUES (1, 1, 101, 1, 'YX1-1', 10, 'm3', 0, 0, 0, 0, NULL, NULL, NULL);"
        "CREATE TABLE QuotaName (ID INTEGER, Name TEXT);"
        "INSERT INTO QuotaName VALUES (1, '土方开挖');"
        "CREATE TABLE MaterialList (WorkNo INTEGER, MaterialID TEXT, Amount REAL, Unit TEXT, Type INTEGER, "
        "PriceType INTEGER, Labor REAL, RGMarket REAL, RepQPrice REAL, RepMPrice REAL, Machine REAL, "
        "JXMarket REAL, QuotaPrice REAL, Price REAL);"
        "INSERT INTO MaterialList VALUES (101, 'R1', 0.8, '工日', 1, 0, 60, 90, NULL, NULL, NULL, NULL, NULL, NULL);"));
    db::Transaction tx(d);
    const QString insert = QStringLiteral("INSERT INTO OtherCostList VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)");
    struct Cost {
        int number;
        const char *name, *sm, *price;
        double amount;
        int type;
    };
    const Cost costs[] = {{0, "建设场地征用费", "1", nullptr, 30000, 1}, {1, nullptr, "2", "A1", 0, 2},
                          {2, "项目管理费", "3", "(A4+A7)*0.15", 0, 7},  {3, "技术服务费", "4", nullptr, 0, 3},
                          {4, "勘察费", "4-1", "A12", 0, 4},             {5, "设计费", "4-2", "12.5", 300, 5},
                          {6, "调试费", "5", nullptr, 0, 6},             {7, "分系统调试", "5-1", "T7+A1", 0, 8},
                          {8, "预备费", "6", "T99+A5", 0, 9}};
    const auto text = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    for (int b = 0; b < blocks; ++b) {
        for (const Cost& c : costs)
            d.execute(insert, {1, c.number, text(c.name), text(c.sm), text(c.price), c.amount, QVariant(), c.type});
        d.execute(insert, {2, 0, QStringLiteral("另一工程的费用"), QStringLiteral("1"), QVariant(), 99, QVariant(), 10});
    }
    tx.commit();
}

// The floor: the table read, each row of the first project written into
// csxmb and updated once.
double floorrun(const QString& file, const QString& templatefile, const QString& target) {
    QFile::remove(target);
    QFile::copy(templatefile, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const auto t0 = std::chrono::steady_clock::now();
    const auto src = db::TableSource::open(file);
    const db::SourceTable t = src->read(QStringLiteral("OtherCostList"));
    db::Database d;
    d.open(target, db::OpenMode::ReadWrite);
    db::Transaction tx(d);
    d.execute(QStringLiteral("DELETE FROM csxmb WHERE syid = 3"));
    const QVariant project = t.row(0).value(QStringLiteral("ProjectNo"));
    int id = 0;
    for (const db::SourceRow& r : t.where(QStringLiteral("ProjectNo"), project)) {
        ++id;
        d.execute(QStringLiteral("INSERT INTO csxmb (syid, id, bl, mc, lb, gcl, gs, gs1, fl, hj) "
                                 "VALUES (3, ?, ?, ?, '费用', ?, ?, ?, NULL, 0)"),
                  {id, r.text(QStringLiteral("SM")), r.text(QStringLiteral("Name")), r.value(QStringLiteral("Amount")),
                   r.text(QStringLiteral("txtPrice")), r.text(QStringLiteral("Note"))});
    }
    QList<qint64> keys;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT rowid FROM csxmb WHERE syid = 3 ORDER BY id")); !rs.eof();
         rs.moveNext())
        keys << rs.field(0).toLongLong();
    for (qint64 key : keys)
        d.execute(QStringLiteral("UPDATE csxmb SET note = NULL, st = ?, LayerID = ? WHERE rowid = ?"),
                  {QStringLiteral("_1"), QStringLiteral("001"), key});
    tx.commit();
    return seconds(t0);
}

void BM_PrjOtherCosts(benchmark::State& state) {
    const int rows = int(state.range(0));
    const int blocks = rows / 10;
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("程序"));
    const QString data = QStringLiteral(GUJIA_BENCH_DATA_DIR);
    QDir().mkpath(home + QStringLiteral("/模板文件"));
    QDir().mkpath(home + QStringLiteral("/我的工程文件"));
    const QString templatefile = home + QStringLiteral("/模板文件/变电预算模板(06).vxqd");
    QFile::copy(data + QStringLiteral("/模板文件/变电预算模板(06).vxqd"), templatefile);
    QFile::copy(data + QStringLiteral("/接口配套2.mdb"), home + QStringLiteral("/接口配套2.mdb"));
    const QString file = dir.filePath(QStringLiteral("线路.prj"));
    writefile(file, blocks);
    ui::setPrompter(std::make_unique<QuietPrompter>());
    std::vector<double> imports, floors, ratios;
    int written = 0;
    for (auto _ : state) {
        QFile::remove(home + QStringLiteral("/我的工程文件/线路.vxqd"));
        exchange::PrjRequest req;
        req.file = file;
        req.programfolder = home;
        req.chooser = [](exchange::PrjChoices& c) {
            c.kind = 1;
            c.othercosts = true;
            c.feefiles = false;
            return true;
        };
        const auto t0 = std::chrono::steady_clock::now();
        const exchange::PrjResult r = exchange::importprj(req);
        imports.push_back(seconds(t0));
        if (!r.imported) {
            state.SkipWithError("the import did not finish");
            return;
        }
        written = r.report.counted(QStringLiteral("其他费用"));
        floors.push_back(floorrun(file, templatefile, dir.filePath(QStringLiteral("floor.vxqd"))));
        ratios.push_back(imports.back() / floors.back());
    }
    ui::setPrompter(nullptr);
    const QString name = QStringLiteral("prj_other_costs_%1_rows").arg(rows);
    std::printf("metric %s_written %d rows\n", qPrintable(name), written);
    printagainstfloor(qPrintable(name), rows, imports, floors, ratios);
}
BENCHMARK(BM_PrjOtherCosts)->Arg(10000)->Arg(40000)->Arg(80000)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
