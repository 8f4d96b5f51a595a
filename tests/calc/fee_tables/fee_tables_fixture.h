#pragma once
// A unit project (unit 3) in an in-memory project database, with helpers to
// put fee-table rows, variables and sheet rows in place and read them back.
#include <memory>

#include "platform/db/database.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

struct FeeTablesFixture : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    // What the message boxes said, for failure output.
    static std::string told() { return prompts().texts().join(QStringLiteral(" | ")).toStdString(); }

    void SetUp() override {
        test::newprojectdb(s);
        s.curunit = 3;
        s.totalfmt = QStringLiteral("0.00");
        d().execute("INSERT INTO gcgl (stid, syid, mc) VALUES (3, '001001001', '单位工程')");
        d().execute("INSERT INTO gcgl (stid, syid, mc) VALUES (4, '001001002', '另一单位')");
    }
    // A fee-table row of unit 3 (syid = unit); a null rate, quantity or
    // formula is given as an invalid QVariant.
    void feerow(const QString& table, int id, const QString& layer, const QVariant& gs,
                const QVariant& fl = {}, bool total = false, const QVariant& gcl = {}, const QString& st = {},
                const QString& mc = {}, int syid = 3) {
        d().execute(QStringLiteral("INSERT INTO %1 (syid, id, LayerID, gs, fl, hj, gcl, st, mc, je) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,77)")
                        .arg(table),
                    {syid, id, layer, gs, fl, total ? -1 : 0, gcl, st,
                     mc.isEmpty() ? QStringLiteral("行%1").arg(id) : mc});
    }
    void summaryrow(int file, int id, const QString& layer, const QString& mc, const QVariant& gs,
                    const QVariant& fl = {}, bool total = false, int unit = 3) {
        d().execute(
            "INSERT INTO hzb (glid, syid, id, LayerID, mc, gs, fl, hj, je) VALUES (?,?,?,?,?,?,?,?,0)",
            {unit, file, id, layer, mc, gs, fl, total ? -1 : 0});
    }
    // The code (bl) of a summary line, by which the unit's fees find it.
    void summarycode(int file, const QString& layer, const QString& bl, int unit = 3) {
        d().execute("UPDATE hzb SET bl = ? WHERE glid = ? AND syid = ? AND LayerID = ?", {bl, unit, file, layer});
    }
    void variable(const QString& syid, const QString& bl, double je = 0, int unit = 3) {
        d().execute("INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (?,?,?,?,?)", {unit, syid, bl, bl, je});
    }
    double je(const QString& table, const QString& layer, int syid = 3) {
        return d()
            .scalar(QStringLiteral("SELECT je FROM %1 WHERE LayerID = ? AND syid = ?").arg(table),
                    {layer, syid})
            .toDouble();
    }
    QVariant field(const QString& table, const QString& layer, const QString& f) {
        return d().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE LayerID = ? AND syid = 3").arg(f, table),
                          {layer});
    }
    QVariant var(const QString& bl, int unit = 3) {
        return d().scalar("SELECT je FROM xtbl WHERE bl = ? AND glid = ?", {bl, unit});
    }
    double unitfield(const QString& f, int unit = 3) {
        return d().scalar(QStringLiteral("SELECT %1 FROM gcgl WHERE stid = ?").arg(f), {unit}).toDouble();
    }
    // A level-0 工程 row of a sheet, totalled as the roll-up leaves it.
    void toprow(int bg, double hj, const QString& more = {}, const QVariantList& values = {}, int unit = 3) {
        d().execute("INSERT INTO tjb (glid, bg, lb, lbid, gcl, hj) VALUES (?,?,'工程',0,1,?)",
                    {unit, bg, hj});
        if (!more.isEmpty()) {
            QVariantList p = values;
            p << d().lastInsertId();
            d().execute("UPDATE tjb SET " + more + " WHERE rowid = ?", p);
        }
    }
};

}  // namespace gj::test
