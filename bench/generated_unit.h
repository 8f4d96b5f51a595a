#pragma once
// A generated unit of priced rows on disk for the sheet benchmarks:
// divisions of 25 bills, each bill with 18 quota items of eight resources
// (the demo quota A1-1), and a one-quota demo library for it.
#include <algorithm>

#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "project/project_schema.h"

namespace gj::bench {

constexpr qint64 kUnit = 3;
constexpr int kItemsPerBill = 18, kBillsPerDivision = 25;

struct Res {
    const char* cjid;
    int cjlb;
    double dedj, shl;
    const char* dw;
    const char* mc;
};
// The demo quota's composition (演示 data), also used by the generated items.
const Res kResources[] = {
    {"000101", 1, 92.0, 0.85, "工日", "普工"},     {"000102", 1, 138.0, 0.12, "工日", "一般技工"},
    {"040101", 2, 310.0, 0.12, "t", "水泥"},       {"040201", 2, 58.0, 0.5, "m3", "中砂"},
    {"020501", 2, 4.5, 1.1, "m3", "水"},           {"402001", 4, 206.99, 0.2, "m3", "水泥砂浆"},
    {"302002", 3, 164.74, 0.03, "台班", "灰浆搅拌机"}, {"070101", 2, 0.0, 1.5, "%", "其他材料"},
};

// The generated rows of sheet 1 of unit kUnit (about `rows` rows) and the
// catalogue prices of their resources, priced by fee file 1; in the
// caller's transaction.
inline void fillRows(db::Database& d, int rows);

inline void fillProject(db::Database& d, int rows) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    bench::writedemofeeprogram(d, kUnit);
    d.execute("INSERT INTO fylist (id, lb, mc, zj, glid) VALUES (1, 1, '分部分项工程', 'jzzj', ?)", {kUnit});
    fillRows(d, rows);
    tx.commit();
}

inline void fillRows(db::Database& d, int rows) {
    for (const Res& r : kResources)
        d.execute("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES (?, ?, ?, ?, ?, ?)",
                  {r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.cjlb});
    const int divisions = std::max(1, rows / (kBillsPerDivision * (kItemsPerBill + 1)));
    qint64 id = 1;
    int syid = 1, bills = 0;
    for (int dv = 0; dv < divisions; ++dv) {
        const qint64 division = id++;
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, zj, fy, zjid) "
                  "VALUES (?, ?, 1, ?, 0, '分部', 1, 1, 0, '1', '1', 1)",
                  {division, kUnit, syid++});
        for (int b = 0; b < kBillsPerDivision; ++b) {
            const qint64 bill = id++;
            ++bills;
            d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dw, dwxs, fy, deh, id1, zjid, mc) "
                      "VALUES (?, ?, 1, ?, 1, '清单', 2, ?, 'm3', ?, '1', ?, ?, 1, '清单项目')",
                      {bill, kUnit, syid++, 1.0 + b % 9, division,
                       QStringLiteral("010101%1").arg(bills, 6, 10, QLatin1Char('0')), bills});
            for (int i = 0; i < kItemsPerBill; ++i) {
                const qint64 item = id++;
                const double gcl = 1.0 + i % 50 * 0.25;
                d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dj, hj, dwxs, zj, zjid, fy, deh, "
                          "debh, mc, dw, id1) VALUES (?, ?, 1, ?, 2, '子目', 3, ?, 100, ?, ?, '1', 1, '1', 'A1-1', "
                          "'A1-1', '演示子目', '10m3', ?)",
                          {item, kUnit, syid++, gcl, 100 * gcl, bill, bills});
                for (const Res& r : kResources)
                    d.execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                              "VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, ?)",
                              {item, r.cjid, r.mc, r.dw, r.dedj, r.dedj * 1.08, r.shl, r.cjlb});
            }
        }
    }
}

// A demo quota library of one chapter: the quota 演示 A1-1 and its parts.
inline void fillLibrary(db::Database& lib) {
    lib.executeScript(
        "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100), dw Text(20), dergf Double, declf Double, "
        "dejxf Double, ylglf Double, elglf Double, slglf Double, zj Text(20));"
        "CREATE TABLE decjb (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20), cjid Text(20), sl Double, flag Integer);"
        "CREATE TABLE cjb (cjid Text(20), mc Text(100), xhgg Text(100), dw Text(20), dedj Double, scdj Double, "
        "sc YesNo Integer, cjlb Short Integer);"
        "CREATE TABLE cjphb (id INTEGER PRIMARY KEY AUTOINCREMENT, phid Text(20), cjid Text(20), sl Double);"
        "CREATE TABLE hsxx (id Long Integer, zmid Long Integer, hslb Integer, tsxx Text(100), hsnr Memo);"
        "INSERT INTO deb VALUES (1, 'A1-1', '演示 砖基础 水泥砂浆M5.0', '10m3', 100, 260, 5, 30, 25, 20, 'Ajzzj');");
    for (const Res& r : kResources) {
        lib.execute("INSERT INTO decjb (deh, cjid, sl, flag) VALUES ('A1-1', ?, ?, 0)", {r.cjid, r.shl});
        lib.execute("INSERT INTO cjb VALUES (?, ?, '', ?, ?, ?, 0, ?)", {r.cjid, r.mc, r.dw, r.dedj, r.dedj, r.cjlb});
    }
    lib.execute("INSERT INTO cjphb (phid, cjid, sl) VALUES ('402001', '040101', 0.3)");
    lib.execute("INSERT INTO cjphb (phid, cjid, sl) VALUES ('402001', '040201', 1.1)");
}

// The generated divisions hung under one top row of the unit (id `top`), as a
// unit whose totals the fee tables read has them.
inline void fillRowsUnderTop(db::Database& d, int rows, qint64 top) {
    fillRows(d, rows);
    d.execute("UPDATE tjb SET lbid = lbid + 1 WHERE glid = ?", {kUnit});
    d.execute("UPDATE tjb SET dwxs = ? WHERE glid = ? AND lb = '分部'", {top, kUnit});
    d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, mc, zjid) "
              "VALUES (?, ?, 1, 0, 0, 0, '工程', 0, 1, '演示单位工程', 1)",
              {top, kUnit});
}

}  // namespace gj::bench
