#pragma once
// Sheet 1 of the demo template with a bill and two quota rows (EditFixture),
// the demo quota and bill libraries open, and recorders in the hooks the
// grid events call (undo ring, copy buffer, lower tab).
#include <QFile>

#include "../cell_edit/edit_fixture.h"
#include "libraries/command_hooks.h"
#include "prices/command_hooks.h"
#include "sheet/command_hooks.h"
#include "sheet/grid_events.h"
#include "sheet/row_clipboard.h"
#include "sheet/undo_edit.h"

namespace gj::test {

class GridEventsFixture : public EditFixture {
protected:
    QStringList calls;          // what the hooks were asked

    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        s->lowertabs.refreshed = [this](project::ProjectSession&) { calls << QStringLiteral("seletab"); };
    }
    void TearDown() override {
        sheet::clearcopybuffer();
        libraries::resetcommandhooks();
        prices::resetcommandhooks();
        EditFixture::TearDown();
    }

    // Rows copied from grid `from` ("" nothing copied).
    void copiedfrom(const QString& from) {
        sheet::clearcopybuffer();
        if (from.isEmpty()) return;
        sheet::copybuffer().kind = QStringLiteral("1");
        sheet::copybuffer().sourcegrid = from.toInt();
    }

    void openlibraries() {
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                                      db::OpenMode::ReadOnly);
        const QString bills = tempDir() + QStringLiteral("/bills.qdk");
        QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示工程量清单.qdk"), bills);
        QFile(bills).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s->libraries.billlibdb = std::make_unique<db::Database>();
        s->libraries.billlibdb->open(bills, db::OpenMode::ReadWrite);
        s->libraries.billlibversion = QStringLiteral("V5.0");
        s->libraries.quotalibkey = 1;
        s->libraries.hasquotalibkey = true;
    }

    // The cursor of grid n moves to (row, col): the dispatch runs.
    sheet::GridEventResult moveto(int n, int row, int col) {
        g(n).setCurrentCell(row, col);
        return sheet::rowcolchange(*s, n);
    }

    // A side grid of `cols` columns with `fixed` header rows and `rows` rows.
    grid::GridData& side(int n, int rows, int cols, int fixed = 1) {
        grid::GridData& grid = g(n);
        grid.setColCount(cols);
        grid.setRowCount(rows);
        grid.setFixedRows(fixed);
        grid.setFixedCols(0);
        return grid;
    }
};

}  // namespace gj::test
