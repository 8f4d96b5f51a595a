/*
 * Turns a pick in a project grid's drop-down list into stored item fees. For grid 8, itemfeechoice
 * first gets the chapter of the sheet's current quota row from quotachapter, then lets a picked
 * fee name fill its line from the quota library. After that it rewrites the gcf rows of the
 * selected quota rows inside one edit transaction and redisplays the current row's fees. The order
 * matters, because the lines are stored from the grid's text and so must be filled first. Other
 * grids only have their list removed and the cell reopened.
 */
#include "sheet/item_fee_choice.h"

#include <QColor>

#include "conversions/item_fee_adjust.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

constexpr int kFeeGrid = 8;
// The fee columns of the item-fee grid and the gcf fields they fill.
constexpr int kClassCol = 0, kNameCol = 1, kFeeNameCol = 2, kBaseCol = 3, kRateCol = 4;
const char* const kRateFields[] = {"xs", "rgxs", "clxs", "jxxs", "glxs"};  // columns 4 to 8

// Checks columns 0 to 8, or fewer in a narrower grid. A line holding nothing but a class still
// counts as filled and is stored.
bool lineempty(const grid::GridData& g, int r) {
    for (int c = 0; c <= kRateCol + 4 && c < g.colCount(); ++c)
        if (!g.text(r, c).trimmed().isEmpty()) return false;
    return true;
}

// The item fees of one quota row: its old ones go, the grid's lines come.
void storeitemfees(project::ProjectSession& s, const grid::GridData& fees, const grid::GridData& sheet, int r,
                   const QString& chapter) {
    db::Database& db = *s.projectdb;
    const qint64 id = gridrowid(sheet, r).value_or(0);
    // Without a positive row id there is no quota to attach fees to, so nothing is deleted or
    // inserted.
    if (id <= 0) return;
    // Deleting first means an entirely blank grid leaves the quota with no item fees. The caller's
    // transaction holds the delete and the inserts together.
    db.execute(QStringLiteral("DELETE FROM gcf WHERE id = ?"), {id});
    // The group sits second from the right: with 12 columns it is column 10, and the chapter read
    // by quotachapter is column 9.
    const QString group = sheet.colCount() >= 2 ? sheet.text(r, sheet.colCount() - 2).trimmed() : QString();
    // Sheet 10 shown: the class as picked; otherwise every line is an item fee.
    const bool classes = s.tabvisible.visible.value(2, true);
    for (int line = fees.fixedRows(); line < fees.rowCount(); ++line) {
        if (lineempty(fees, line)) continue;
        QStringList fields = {QStringLiteral("id"), QStringLiteral("zj"), QStringLiteral("lb"), QStringLiteral("mc"),
                              QStringLiteral("tz"), QStringLiteral("js")};
        QVariantList values = {id, chapter, classes ? fees.text(line, kClassCol) : QStringLiteral("子目费用"),
                               fees.text(line, kNameCol), fees.text(line, kFeeNameCol), fees.text(line, kBaseCol)};
        if (!group.isEmpty()) {
            fields << QStringLiteral("id1");
            values << group;
        }
        for (int k = 0; k < 5; ++k) {
            const QString v = fees.text(line, kRateCol + k).trimmed();
            // A blank rate is left out of the insert altogether, so fields and values must grow in
            // step.
            if (v.isEmpty()) continue;
            fields << QString::fromLatin1(kRateFields[k]);
            values << v;
        }
        conversions::insertfeeline(db, fields, values);
    }
}

}  // namespace

QString quotachapter(project::ProjectSession& session, const grid::GridData& sheetgrid, int row) {
    if (row < sheetgrid.fixedRows() || row >= sheetgrid.rowCount()) return {};
    // The sheet's own text is the fallback, kept when the library is closed, the lookup finds no
    // row or a query throws.
    QString chapter = sheetgrid.colCount() >= 3 ? sheetgrid.text(row, sheetgrid.colCount() - 3) : QString();
    db::Database* quotas = session.libraries.quotalibdb.get();
    const qint64 id = gridrowid(sheetgrid, row).value_or(0);
    if (!quotas || !quotas->isOpen() || !session.projectdb || id <= 0) return chapter.trimmed();
    try {
        db::Recordset r = session.projectdb->query(QStringLiteral("SELECT debh, deid FROM tjb WHERE id = ?"), {id});
        if (!r.eof()) {
            const QVariant zj =
                session.libraries.libversionflag
                    ? quotas->scalar(QStringLiteral("SELECT zj FROM deb WHERE id = ?"), {r.field(QStringLiteral("deid"))})
                    : quotas->scalar(QStringLiteral("SELECT zj FROM deb WHERE deh = ?"), {r.text(QStringLiteral("debh"))});
            if (zj.isValid()) chapter = zj.toString();
        }
    } catch (const db::DbError&) {
        // A library without deb keeps the sheet's chapter.
    }
    return chapter.trimmed();
}

ItemFeeChoice itemfeechoice(project::ProjectSession& session, int gridindex) {
    ItemFeeChoice result;
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g) return result;
    const int row = g->currentRow();
    const int col = g->currentCol();
    if (gridindex == kFeeGrid && session.projectdb && session.projectdb->isOpen() && row >= g->fixedRows() &&
        row < g->rowCount()) {
        grid::GridData* sheet = session.window.mstj(session.cursheet);
        const QString picked = g->text(row, col);
        // A missing sheet gives an empty chapter and stops below, which is why sheet can be
        // dereferenced later without another check.
        const QString chapter = sheet ? quotachapter(session, *sheet, sheet->currentRow()) : QString();
        if (chapter.isEmpty()) {
            result.stopped = true;
            return result;
        }
        // Stays invalid unless a fee name was picked, and the colouring step at the end tests for
        // that.
        QColor linecolour;
        if (col == kFeeNameCol) {
            db::Database* quotas = session.libraries.quotalibdb.get();
            std::optional<db::Recordset> fee;
            try {
                if (quotas && quotas->isOpen() && quotas->hasTable(QStringLiteral("DEAZJJFB1")))
                    fee = quotas->query(QStringLiteral("SELECT qfjs, fl, rgfl, clfl, jxfl, qtfl FROM DEAZJJFB1 "
                                                       "WHERE qfmc = ? AND zjid = ? ORDER BY id LIMIT 1"),
                                        {picked, chapter});
            } catch (const db::DbError&) {
                // A failed query is treated like a name that was not found: the pick stops before
                // any gcf row is touched.
                fee.reset();
            }
            if (!fee || fee->eof()) {
                result.stopped = true;
                return result;
            }
            g->setText(row, kFeeNameCol, picked);
            // The query's field order must match the columns: qfjs goes to column 3, fl to 4 and
            // qtfl to 8. A null becomes blank text, which storeitemfees then skips as a rate.
            for (int k = 0; k < 6 && kBaseCol + k < g->colCount(); ++k) {
                const QVariant v = fee->field(k);
                g->setText(row, kBaseCol + k, v.isNull() ? QString() : v.toString());
            }
            linecolour = picked == QStringLiteral("无") ? QColor(Qt::white) : QColor(240, 248, 255);
        }
        const int first = sheet->currentRow();
        const int last = sheet->selectionEndRow();
        const bool stored = edittransaction(session, [&] {
            for (int r = first; r <= last && r < sheet->rowCount(); ++r) {
                if (sheet->text(r, 3) != QStringLiteral("子目")) continue;
                // All rows of the selection get the chapter of the current row, even where their
                // own would differ.
                storeitemfees(session, *g, *sheet, r, chapter);
                ++result.rows;
            }
        });
        // The lambda has already counted rows by the time a transaction fails, so the count is
        // reset.
        if (!stored) result.rows = 0;
        // The item fees of the current row as they are stored now.
        conversions::showfeeadjust(session, gridrowid(*sheet, first).value_or(0));
        // The picked line keeps its colour: white for "无", else light blue.
        if (linecolour.isValid() && row < g->rowCount()) g->setBackColor({row, 0, row, g->colCount() - 1}, linecolour);
    }
    // The list goes; the cell is edited again once the pick's own edit has
    // ended (during it the editor is still open).
    g->setComboList(QString());
    if (row >= 0 && col >= 0 && !g->isEditing()) g->startEdit(row, col);
    return result;
}

}  // namespace gj::sheet
