#pragma once
// A generated unit of about 1,000 rows a division for the row-command
// benchmarks: under a top row, divisions of 50 bills with 19 quota items
// each, every item with four resources, a conversion and a quantity line,
// priced by the demo fee program, loaded into sheet 1 and rolled up.
//
// With `chapters`, the bills' library codes spread over 17 chapters and the
// items repeat five names, each with its own code, all through the unit (the
// material of the merge and the chapter sort); without, every bill has one
// library code and the items have neither name nor code.
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include "calc/rollup.h"
#include "demo_fee_program.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"

namespace gj::bench {

constexpr qint64 kTreeUnit = 3;
constexpr int kBillsPerDivision = 50, kItemsPerBill = 19;

// Every question is answered Yes.
class YesPrompter : public ui::Prompter {
public:
    ui::Answer prompt(ui::Style, const QString&, const QString&) override { return ui::Answer::Yes; }
};

// The resources of every generated item. The price list holds the prices
// the items' records hold, as in a priced project: a paste that lists them
// again changes no price.
struct TreeResource {
    const char* cjid;
    int cjlb;
    double price, shl;
};
inline const TreeResource kTreeResources[] = {
    {"00001", 1, 42.0, 0.85}, {"04001", 2, 310.0, 0.12}, {"99001", 3, 520.0, 0.03}, {"zc01", 5, 95.0, 1.02}};

inline void fillTreeProject(db::Database& d, int divisions, bool chapters) {
    project::createprojectdatabase(d);
    db::Transaction tx(d);
    writedemofeeprogram(d, kTreeUnit);
    for (const TreeResource& r : kTreeResources)
        d.execute("INSERT INTO cjb (cjid, mc, dedj, scdj, cjlb) VALUES (?, ?, ?, ?, ?)",
                  {r.cjid, r.cjid, r.price, r.price * 1.08, r.cjlb});
    qint64 id = 1;
    int syid = 1;
    const qint64 top = id++;
    d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs) VALUES (?, ?, 1, ?, 0, '工程', 0, 1, 0)",
              {top, kTreeUnit, syid++});
    for (int dv = 0; dv < divisions; ++dv) {
        const qint64 division = id++;
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, zj, fy) "
                  "VALUES (?, ?, 1, ?, 1, '分部', 1, 1, ?, '1', '1')",
                  {division, kTreeUnit, syid++, top});
        for (int b = 0; b < kBillsPerDivision; ++b) {
            const qint64 bill = id++;
            const QString debh = chapters ? QStringLiteral("01%1").arg(1 + (dv * 7 + b) % 17, 2, 10, QLatin1Char('0')) +
                                                QStringLiteral("01001")
                                          : QStringLiteral("010101001");
            d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dwxs, fy, deh, debh) "
                      "VALUES (?, ?, 1, ?, 2, '清单', 2, ?, ?, '1', ?, ?)",
                      {bill, kTreeUnit, syid++, 1.0 + b % 9, division,
                       QStringLiteral("010101001%1").arg(dv * kBillsPerDivision + b + 1, 3, 10, QLatin1Char('0')),
                       debh});
            for (int i = 0; i < kItemsPerBill; ++i) {
                const qint64 item = id++;
                d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb, delb, gcl, dj, hj, dwxs, zj, zjid, fy, mc, deh, "
                          "dw) VALUES (?, ?, 1, ?, 3, '子目', 3, ?, 0, 0, ?, '1', 0, '1', ?, ?, ?)",
                          {item, kTreeUnit, syid++, 1.0 + i % 50 * 0.25, bill,
                           chapters ? QVariant(QStringLiteral("子目%1").arg(i % 5)) : QVariant(),
                           chapters ? QVariant(QStringLiteral("A1-%1").arg(i % 5)) : QVariant(),
                           chapters ? QVariant(QStringLiteral("m3")) : QVariant()});
                for (const TreeResource& r : kTreeResources)
                    d.execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                              "VALUES (?, 1, ?, ?, 'm3', ?, ?, ?, 1, ?)",
                              {item, r.cjid, r.cjid, r.price, r.price * 1.08, r.shl, r.cjlb});
                d.execute("INSERT INTO hsb (id, lb, nr) VALUES (?, 0, '1.1')", {item});
                d.execute("INSERT INTO gcl (id, row, gs, gcl) VALUES (?, 1, '2', 2)", {item});
            }
        }
    }
    tx.commit();
}

// The generated unit in a temporary project, shown on sheet 1 of a session.
struct TreeUnit {
    QTemporaryDir dir;
    project::ProjectSession session{0};
    TreeUnit(int divisions, bool chapters) {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->open(dir.filePath(QStringLiteral("bench.vxqd")), db::OpenMode::Create);
        fillTreeProject(*session.projectdb, divisions, chapters);
        session.curunit = kTreeUnit;
        session.cursheet = 1;
        session.curgrid = 1;
        session.sheetfieldlists[0] = QStringLiteral("syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,rgf,clf,jxf,id");
        grid::GridData& g = grid();
        g.setColCount(15);
        sheet::loadsheet(session, g, 1, 0);
        calc::rollupsheet(session, 1);
    }
    grid::GridData& grid() { return *session.window.mstj(1); }
    int rowof(qint64 id) { return grid().findRow(QString::number(id), 2, grid().colCount() - 1); }
    // Division k (0-based): its row id, and the last row id of its block.
    static qint64 division(int k) { return 2 + qint64(k) * (1 + kBillsPerDivision * (1 + kItemsPerBill)); }
    static qint64 blockend(int k) { return division(k) + kBillsPerDivision * (1 + kItemsPerBill); }
};

inline double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace gj::bench
