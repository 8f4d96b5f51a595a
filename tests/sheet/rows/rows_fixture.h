#pragma once
// Sheets 1 and 10 of unit 3 of the demo bill-of-quantities template, laid
// out from the template's layouts and priced by its fee programs:
//
//   sheet 1                          sheet 10
//   1  工程  演示单位工程               20 工程  措施项目
//   2   分部 土石方工程                21  分部 措施
//   3    清单 挖沟槽土方 (010101003)    22   子目 措施子目 (follows 5)
//   4     子目 Q1   1 x 100
//   5     子目 Q2   2 x 50
//   6    清单 回填方 (010103001)
//   7     子目 Q3   1 x 30
//   8   分部 砌筑工程 (empty)
//
// Each quota row has one labour resource (its price per unit), a
// conversion, an item fee and a quantity line; each bill a feature.
#include <QFile>
#include <QStringList>

#include "../sheet_fixture.h"
#include "calc/rollup.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_layout.h"

namespace gj::test {

class RowsFixture : public SheetFixture {
protected:
    static constexpr qint64 kTop = 1, kDivA = 2, kBill1 = 3, kQ1 = 4, kQ2 = 5, kBill2 = 6, kQ3 = 7, kDivC = 8;
    static constexpr qint64 kTop10 = 20, kDiv10 = 21, kLinked = 22;

    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        emptysheets();
        row(kTop, 1, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("演示单位工程"));
        row(kDivA, 1, 1, kTop, 2, QStringLiteral("分部"), QStringLiteral("土石方工程"));
        bill(kBill1, kDivA, 3, QStringLiteral("挖沟槽土方"), QStringLiteral("010101003"));
        item(kQ1, 1, kBill1, 4, QStringLiteral("Q1"), 1, 100);
        item(kQ2, 1, kBill1, 5, QStringLiteral("Q2"), 2, 50);
        bill(kBill2, kDivA, 6, QStringLiteral("回填方"), QStringLiteral("010103001"));
        item(kQ3, 1, kBill2, 7, QStringLiteral("Q3"), 1, 30);
        row(kDivC, 1, 1, kTop, 8, QStringLiteral("分部"), QStringLiteral("砌筑工程"));
        row(kTop10, 10, 0, 0, 1, QStringLiteral("工程"), QStringLiteral("措施项目"));
        row(kDiv10, 10, 1, kTop10, 2, QStringLiteral("分部"), QStringLiteral("措施"));
        item(kLinked, 10, kDiv10, 3, QStringLiteral("措施子目"), 1, 10);
        d().execute(QStringLiteral("UPDATE tjb SET tz = ? WHERE id = ?"), {QString::number(kQ2), kLinked});
        sheet::settjb(*s, 0);
        for (int sheet : {10, 1}) {
            s->cursheet = sheet;
            calc::rollupsheet(*s, 1);
        }
        s->cursheet = 1;
        s->curgrid = 1;
    }

    void bill(qint64 id, qint64 parent, int syid, const QString& mc, const QString& code) {
        row(id, 1, 2, parent, syid, QStringLiteral("清单"), mc, 1);
        d().execute(QStringLiteral("UPDATE tjb SET deh = ?, debh = ? WHERE id = ?"), {code + "001", code, id});
        d().execute(QStringLiteral("INSERT INTO tznr (id, mc, tz, sc) VALUES (?, '土壤类别', '三类土', 1)"), {id});
    }
    void item(qint64 id, int bg, qint64 parent, int syid, const QString& mc, double qty, double price) {
        row(id, bg, bg == 1 ? 3 : 2, parent, syid, QStringLiteral("子目"), mc, qty);
        d().execute(QStringLiteral("UPDATE tjb SET zjid = 0, dw = 'm3' WHERE id = ?"), {id});
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                                   "VALUES (?, ?, '00001', '综合工日', '工日', ?, ?, 1, 1, 1)"),
                    {id, bg, price, price});
        d().execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (?, 0, '1.1')"), {id});
        d().execute(QStringLiteral("INSERT INTO gcf (id, mc, lb, js, xs) VALUES (?, '超高费', '子目费用', 0, 0)"), {id});
        d().execute(QStringLiteral("INSERT INTO gcl (id, row, gs, gcl) VALUES (?, 1, ?, ?)"), {id, QString::number(qty), qty});
    }

    double num(qint64 id, const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id}).toDouble();
    }
    double hj(qint64 id) { return num(id, "hj"); }
    bool exists(qint64 id) { return d().scalar(QStringLiteral("SELECT 1 FROM tjb WHERE id = ?"), {id}).isValid(); }
    int details(qint64 id) {
        int n = 0;
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr"})
            n += d().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(QLatin1String(t)), {id}).toInt();
        return n;
    }
    // The ids the grid shows from row 2 on.
    QList<qint64> shown(int sheet = 1) {
        QList<qint64> ids;
        grid::GridData& grid = g(sheet);
        for (int r = 2; r < grid.rowCount(); ++r) ids << sheet::gridrowid(grid, r).value_or(0);
        return ids;
    }
    // The sum of the children's totals, as the roll-up should have left it.
    double childsum(qint64 id) {
        return d().scalar(QStringLiteral("SELECT coalesce(sum(hj), 0) FROM tjb WHERE dwxs = ?"), {id}).toDouble();
    }
    void cursor(qint64 id, int sheet = 1, std::optional<qint64> selectionend = std::nullopt) {
        grid::GridData& grid = g(sheet);
        grid.setCurrentCell(gridrow(sheet, id), 2);
        if (selectionend) grid.setSelectionEnd(gridrow(sheet, *selectionend), 2);
    }
};

}  // namespace gj::test
