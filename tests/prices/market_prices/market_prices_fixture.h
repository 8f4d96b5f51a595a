#pragma once
// A small priced unit for the market-price tests. Unit 3, sheet 1:
//   item 1 uses cement C1 and mortar M1; item 2 concrete M2; item 3 the
//   mixer J1; item 4 sand S1; item 5 labour R1; item 6 the screed Q1 (a
//   composite made of M1). Unit 4's item 7 uses C1 too.
//   M1 (mix) = 0.3 C1 + 1.1 S1 + 0.3 W1; M2 (mix) = 0.4 C1 + 0.5 S1 + 0.2 W1;
//   J1 (machine) = 10 W1 + 2 R1; Q1 (mix) = 1 M1 + 0.5 S1.
// Every item is priced (zjid 1); the summary (rcj) holds every code on
// sheet 1 and grid 12 shows the category 全部, the first of the category
// tree (cjtree).
#include <QString>
#include <memory>

#include "app/app_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "prices/resource_list.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

class MarketPriceUnit : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;

    void SetUp() override {
        app::resetappstate();
        s = std::make_unique<project::ProjectSession>(0);
        test::newprojectdb(*s, tempDir() + QStringLiteral("/p.vxqd"));
        s->curunit = 3;
        d().executeScript(QStringLiteral(
            "INSERT INTO tjb (id, glid, bg, lb, deh, gcl, zjid, zc) VALUES "
            "  (1, 3, 1, '定额', 'A1', 10, 1, 0), (2, 3, 1, '定额', 'A2', 10, 1, 0), (3, 3, 1, '定额', 'A3', 10, 1, 0),"
            "  (4, 3, 1, '定额', 'A4', 10, 1, 0), (5, 3, 1, '定额', 'A5', 10, 1, 0), (6, 3, 1, '定额', 'A6', 10, 1, 0),"
            "  (7, 4, 1, '定额', 'A1', 10, 1, 0), (8, 3, 1, '主材', 'Z1', 5, 1, 40), (9, 4, 1, '主材', 'Z1', 2, 1, 40);"
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, xs, sc) VALUES "
            "  ('C1', '水泥', 't', 300, 300, 2, 1, -1), ('S1', '中砂', 'm3', 60, 60, 2, 1, -1),"
            "  ('W1', '水', 'm3', 5, 5, 2, 1, -1), ('R1', '综合工日', '工日', 100, 100, 1, 1, -1),"
            "  ('M1', '砂浆', 'm3', 157.5, 157.5, 4, 1, -1), ('M2', '混凝土', 'm3', 151, 151, 4, 1, -1),"
            "  ('J1', '搅拌机', '台班', 250, 250, 3, 1, -1), ('Q1', '找平层', 'm3', 187.5, 187.5, 4, 1, -1),"
            "  ('Z1', '钢管', 'm', 40, 40, 5, 1, -1);"
            "INSERT INTO cjphb (phid, cjid, sl) VALUES "
            "  ('M1', 'C1', 0.3), ('M1', 'S1', 1.1), ('M1', 'W1', 0.3),"
            "  ('M2', 'C1', 0.4), ('M2', 'S1', 0.5), ('M2', 'W1', 0.2),"
            "  ('J1', 'W1', 10), ('J1', 'R1', 2), ('Q1', 'M1', 1), ('Q1', 'S1', 0.5);"
            "INSERT INTO hlb (id, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES "
            "  (1, 'C1', '水泥', 't', 300, 300, 0.5, 1, 2), (1, 'M1', '砂浆', 'm3', 157.5, 157.5, 0.3, 1, 4),"
            "  (2, 'M2', '混凝土', 'm3', 151, 151, 1, 1, 4), (3, 'J1', '搅拌机', '台班', 250, 250, 0.1, 1, 3),"
            "  (4, 'S1', '中砂', 'm3', 60, 60, 1, 1, 2), (5, 'R1', '综合工日', '工日', 100, 100, 2, 1, 1),"
            "  (6, 'Q1', '找平层', 'm3', 187.5, 187.5, 1, 1, 4), (7, 'C1', '水泥', 't', 300, 300, 1, 1, 2),"
            "  (8, 'Z1', '钢管', 'm', 40, 40, 1, 1, 5), (9, 'Z1', '钢管', 'm', 40, 40, 1, 1, 5);"
            // The categories: 全部 first, then the sheet-1 classes.
            "INSERT INTO cjtree (syid, mc) VALUES ('01', '全部'), ('0101', '人工'), ('0102', '材料'),"
            "  ('02', '分部分项'), ('0201', '人工'), ('0202', '材料');"
            // The summary of unit 3, as the rebuild leaves it.
            "INSERT INTO rcj (cjid, lb, shl, mc, dw, dedj, scdj, cjlb, xs, sc) "
            "  SELECT cjid, 1, 10, mc, dw, dedj, scdj, cjlb, xs, sc FROM cjb;"));
        showall();
    }
    void TearDown() override { s.reset(); }

    db::Database& d() { return *s->projectdb; }
    grid::GridData& summary() { return *s->window.mstj(12); }
    void showall() { show(QStringLiteral("全部"), QStringLiteral("\\全部")); }
    void show(const QString& text, const QString& path) { ASSERT_TRUE(prices::rejg(*s, text, path, summary())); }
    int rowof(const QString& code) { return summary().findRow(code, summary().fixedRows(), 1); }

    double price(const QString& table, const QString& code, const QString& field = QStringLiteral("scdj")) {
        return d().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE cjid = ? LIMIT 1").arg(field, table), {code})
            .toDouble();
    }
    // The tjb ids whose priced mark was cleared, in order.
    QStringList unpriced() {
        return rowsof(d(), QStringLiteral("SELECT id FROM tjb WHERE zjid = 0 ORDER BY id"));
    }
};

}  // namespace gj::test
