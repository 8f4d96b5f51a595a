// The small sheets: class names, numbering of the project summary, the
// empty trailing amounts of the yearly investment and the power-engineering
// fee table.
#include <QStringList>

#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "reports/engine/report.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

// Replaces codes in place. Cells that hold no whole number are passed over, so names written by an
// earlier run stay as they are.
void sheetclassnames(grid::GridData& buffer, int column) {
    if (column < 1 || column >= buffer.colCount()) return;
    for (int r = 1; r < buffer.rowCount(); ++r) {
        const QString cell = buffer.text(r, column).trimmed();
        bool ok = false;
        const int code = cell.toInt(&ok);
        if (!ok) continue;
        QString name;
        switch (code) {
        case 1: name = QStringLiteral("人工"); break;
        case 2:
        case 4: name = QStringLiteral("材料"); break;
        case 3: name = QStringLiteral("机械"); break;
        case 5: name = QStringLiteral("主材"); break;
        case 6: name = QStringLiteral("设备"); break;
        // Continues the row loop, not the switch, so an unknown code keeps its cell instead of
        // being overwritten with an empty name.
        default: continue;
        }
        buffer.setText(r, column, name);
    }
}

// A row with a kind is an item and counts 1, 2, 3; a row without one heads a new group and
// restarts the items. Heading, item, item, heading from row 2 on become 一, 1, 2, 二.
void sheetnumbering(grid::GridData& buffer) {
    const int numbercol = sb::column(buffer, QStringLiteral("编号"));
    const int kindcol = sb::column(buffer, QStringLiteral("类别"));
    // Without this column every row would read as a heading.
    if (kindcol == 0) return;
    static const QString numerals = QStringLiteral("一二三四五六七八九");
    int group = 0;
    int item = 0;
    // The first record keeps the number its query gave.
    for (int r = 2; r < buffer.rowCount(); ++r) {
        if (!sb::text(buffer, r, kindcol).isEmpty()) {
            ++item;
            sb::settext(buffer, r, numbercol, QString::number(item));
        } else {
            ++group;
            item = 0;
            // The numerals end at nine; from the tenth heading on the number is left empty.
            sb::settext(buffer, r, numbercol, group <= numerals.size() ? numerals.mid(group - 1, 1) : QString());
        }
    }
}

// Looks for the run of zero columns at the right end and hides the report columns from there on;
// the buffer itself is not changed.
void sheethideamounts(grid::GridData& buffer, Report& report) {
    const int last = buffer.colCount() - 1;
    if (last < 1) return;
    int first = 0;  // leftmost column of the all-zero run at the right end
    for (int c = last; c >= 1; --c) {
        double sum = 0;
        for (int r = 1; r < buffer.rowCount(); ++r) sum += sb::number(buffer, r, c);
        // The first column with an amount ends the run, so zero columns further left stay visible.
        if (sum != 0) break;
        first = c;
    }
    if (first == 0) return;
    bool ok = false;
    // The number follows the two characters of 金额: a run starting at 金额7 hides 金额7 to 金额10. A
    // header without such a number hides nothing.
    const int from = buffer.text(0, first).mid(2).trimmed().toInt(&ok);
    if (!ok) return;
    for (int m = from; m <= 10; ++m)
        if (ColumnDef* col = report.column(QStringLiteral("金额%1").arg(m))) col->visible = false;
}

void sheetfeetable(project::ProjectSession& session, grid::GridData& buffer) {
    const int numbercol = sb::column(buffer, QStringLiteral("序号"));
    const int codecol = sb::column(buffer, QStringLiteral("代号"));
    const int namecol = sb::column(buffer, QStringLiteral("名称"));
    const int basecol = sb::column(buffer, QStringLiteral("计算基数"));
    const int methodcol = sb::column(buffer, QStringLiteral("计算方法"));
    const int ratecol = sb::column(buffer, QStringLiteral("费率"));
    const int amountcol = sb::column(buffer, QStringLiteral("金额"));
    // Drops the records the query gave but keeps the header row; without a fee-program grid the
    // sheet stays empty.
    buffer.setRowCount(1);
    const grid::GridData* program = session.window.mstj(6);
    if (!program) return;
    // Rows 0 and 1 of the fee-program grid are its header.
    for (int i = 2; i < program->rowCount(); ++i) {
        // Lines without a code are left out.
        if (program->text(i, 1).trimmed().isEmpty()) continue;
        const int r = buffer.appendRow();
        // The row position is also the running number, so skipped lines leave no gap in it.
        sb::settext(buffer, r, numbercol, QString::number(r));
        sb::settext(buffer, r, codecol, program->displayText(i, 1));
        sb::settext(buffer, r, namecol, program->displayText(i, 2));
        sb::settext(buffer, r, basecol, program->displayText(i, 3));
        sb::settext(buffer, r, methodcol, program->displayText(i, 4));
        sb::settext(buffer, r, ratecol, program->displayText(i, 5));
        sb::settext(buffer, r, amountcol, program->displayText(i, 9));
    }
}

}  // namespace gj::reports
