#pragma once
// The lower tab pages on sheet 1 of the demo bill-of-quantities template
// (unit 3), with the demo quota and bill libraries open read-only: a
// division, a bill 010101002 (挖一般土方) and two quota rows under it, each
// shown in grid 1 with its id in the last column.
#include <QStringList>

#include "../sheet_fixture.h"
#include "platform/grid/grid_data.h"
#include "sheet/lower_tab_view.h"
#include "sheet/lower_tabs.h"
#include "sheet/refresh_row.h"

namespace gj::test {

class LowerTabsFixture : public SheetFixture {
protected:
    static constexpr qint64 kDivision = 90, kBill = 100, kQuota = 101, kErrata = 102;
    int refreshed = 0;  // how often the window was told

    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                      db::OpenMode::ReadOnly);
        s->libraries.billlibdb = std::make_unique<db::Database>();
        s->libraries.billlibdb->open(dataBuild() + QStringLiteral("/定额文件/演示工程量清单.qdk"),
                                     db::OpenMode::ReadOnly);
        s->libraries.billlibversion = QStringLiteral("V5.0");
        s->cursheet = 1;
        grid::GridData& grid = g(1);
        grid.setColCount(15);
        grid.setRowCount(2);
        grid.setFixedRows(2);
        row(kDivision, 1, 1, 0, 1, QStringLiteral("分部"), QStringLiteral("土石方工程"));
        row(kBill, 1, 2, kDivision, 2, QStringLiteral("清单"), QStringLiteral("挖一般土方"), 12, 0,
            QStringLiteral("1"));
        row(kQuota, 1, 3, kBill, 3, QStringLiteral("子目"), QStringLiteral("人工挖一般土方"), 0.12);
        row(kErrata, 1, 3, kBill, 4, QStringLiteral("子目"), QStringLiteral("钢筋"), 1);
        d().execute(
            QStringLiteral("UPDATE tjb SET debh = '010101002', deh = '010101002001', id1 = 7 WHERE id = ?"),
            {kBill});
        d().execute(
            QStringLiteral("UPDATE tjb SET debh = 'A1-1', deh = 'A1-1', deid = 1, id1 = 7 WHERE id = ?"),
            {kQuota});
        d().execute(QStringLiteral("UPDATE tjb SET debh = 'A3-21', deh = 'A3-21', id1 = 7 WHERE id = ?"),
                    {kErrata});
        for (qint64 id : {kDivision, kBill, kQuota, kErrata}) show(id);
        s->lowertabs.refreshed = [this](project::ProjectSession&) { ++refreshed; };
    }

    // Appends the grid row of a tjb row: code, kind, name, fee file and id.
    int show(qint64 id) {
        grid::GridData& grid = g(1);
        db::Recordset r =
            d().query(QStringLiteral("SELECT deh, lb, mc, fy, lbid FROM tjb WHERE id = ?"), {id});
        const int row = grid.appendRow();
        grid.setText(row, 2, r.text(QStringLiteral("deh")));
        grid.setText(row, 3, r.text(QStringLiteral("lb")));
        grid.setText(row, 4, r.text(QStringLiteral("mc")));
        grid.setText(row, 6, r.text(QStringLiteral("fy")));
        grid.setText(row, grid.colCount() - 1, QString::number(id));
        grid.setNode(row, true, int(r.number(QStringLiteral("lbid"))));
        return row;
    }

    // The cursor on a row of sheet 1, then the lower tab refreshed.
    void select(qint64 id, int tab) {
        g(1).setCurrentCell(gridrow(1, id), 2);
        s->window.lowertab = tab;
        sheet::seletab(*s);
    }

    sheet::LowerTabView& view() { return s->lowertabs; }
    QString cell(int n, int r, int c) { return g(n).text(r, c); }
    QStringList column(int n, int c) {
        QStringList out;
        for (int r = g(n).fixedRows(); r < g(n).rowCount(); ++r) out << g(n).text(r, c);
        return out;
    }
};

}  // namespace gj::test
