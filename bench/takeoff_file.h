#pragma once
// A takeoff database (.qfmd) of the size a benchmark asks for, made as the
// file that took over a minute to import is made: a small building's
// division, two bills and their quota items on sheet 1 (A6-8 with a mix
// conversion in the library) and a measure division with its quota item on
// sheet 10, written again and again. Shared by the import benchmarks.
#include <QFile>
#include <QString>
#include <QVariant>
#include <iterator>

#include "platform/db/database.h"

namespace gj::bench {

// One row of the block: bg, lbid, zj, syid, debh, deh, deid, mc, dw, gcl.
struct TakeoffRow {
    int bg, lbid;
    const char *zj, *syid, *debh, *deh, *deid, *mc, *dw;
    double gcl;
};
inline const TakeoffRow kTakeoffBlock[] = {
    {1, 1, "01", "001", nullptr, nullptr, nullptr, "土石方工程", nullptr, 0},
    {1, 2, "01", "001001", "010101003001", nullptr, nullptr, "挖沟槽土方(算量)", "m3", 150},
    {1, 3, "01", "001001001", "010101003001", "A1-5", "1", "人工挖沟槽", "100m3", 1.5},
    {1, 2, "11", "002001", "011102003001", nullptr, nullptr, "块料楼地面", "m2", 120},
    {1, 3, "11", "002001001", "011102003001", "A6-8", nullptr, "地砖楼地面", "100m2", 1.2},
    {1, 0, nullptr, "", nullptr, nullptr, nullptr, "教学楼", nullptr, 0},
    {2, 1, "10", "001", nullptr, nullptr, nullptr, "脚手架工程", nullptr, 0},
    {2, 3, "10", "001001", "S1", "A10-1", "1", "综合脚手架", "100m2", 5},
};
inline constexpr int kTakeoffBlockRows = int(std::size(kTakeoffBlock));

// The file at `path` (replaced), the block written `blocks` times.
inline void writetakeofffile(const QString& path, int blocks) {
    QFile::remove(path);
    db::Database t;
    t.open(path, db::OpenMode::Create);
    t.executeScript(QStringLiteral(
        "CREATE TABLE \"定额信息\" (\"编号\" Long Integer, \"定额库\" Text(100));"
        "INSERT INTO \"定额信息\" VALUES (1, '演示建筑装饰定额');"
        "CREATE TABLE \"分部分项\" (bg Long Integer, lbid Long Integer, zj Text(20), syid Text(30), debh Text(20), "
        "deh Text(20), deid Text(10), mc Text(100), dw Text(20), gcl Double);"));
    const auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
    db::Transaction tx(t);
    for (int b = 0; b < blocks; ++b)
        for (const TakeoffRow& r : kTakeoffBlock)
            t.execute(QStringLiteral("INSERT INTO \"分部分项\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {r.bg, r.lbid, text(r.zj), text(r.syid), text(r.debh), text(r.deh), text(r.deid), text(r.mc),
                       text(r.dw), r.gcl});
    tx.commit();
}

}  // namespace gj::bench
