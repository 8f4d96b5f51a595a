/*
 * Sets the coefficient xs on the resource rows of quota items, either for a range of the current
 * sheet after a confirmation or for one newly entered item. Both paths write the same two kinds of
 * hlb row, labour and ship-shift machines. The sheet path also resets zjid and rolls the sheet up,
 * whereas the single-item path leaves pricing to its caller.
 */
#include "conversions/offshore.h"

#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"

namespace gj::conversions {

namespace {
// Grid column with the row's kind, compared with "子目" below.
constexpr int kKindCol = 3;
constexpr int kFirstRow = 2;
}  // namespace

OffshoreChoice offshoredefaults(bool offshore, bool selectedonly) {
    OffshoreChoice c;
    c.offshore = offshore;
    c.selectedonly = selectedonly;
    c.labour = offshore ? QStringLiteral("1.1") : QStringLiteral("1");
    c.machine = offshore ? QStringLiteral("1.25") : QStringLiteral("1");
    return c;
}

// The option picks only the label; the coefficients are shown as typed, so they may differ from
// the proposed ones.
QString offshorequestion(const OffshoreChoice& c) {
    return QStringLiteral("是否对相关子目按[") +
           (c.offshore ? QStringLiteral("外港 人工系数=") : QStringLiteral("内港 人工系数=")) + c.labour +
           QStringLiteral("机械系数=") + c.machine + QStringLiteral("]进行换算吗?");
}

// Both boxes are parsed before the question, so the user is never asked to confirm a text that is
// no number. Because xs is overwritten, running 1.1 twice leaves 1.1, not 1.21.
OffshoreOutcome applyoffshore(project::ProjectSession& s, const OffshoreChoice& c) {
    double labour = 0, machine = 0;
    if (!num::isNumeric(c.labour.trimmed(), &labour)) {
        ui::tell(QStringLiteral("人工系数不是数字，请重新录入！"), ui::Style::Exclamation);
        return OffshoreOutcome::BadLabour;
    }
    if (!num::isNumeric(c.machine.trimmed(), &machine)) {
        ui::tell(QStringLiteral("机械系数不是数字，请重新录入！"), ui::Style::Exclamation);
        return OffshoreOutcome::BadMachine;
    }
    if (ui::ask(offshorequestion(c), ui::Style::QuestionInformation) != ui::Answer::Yes)
        return OffshoreOutcome::Declined;
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return OffshoreOutcome::Converted;
    const int first = c.selectedonly ? g->currentRow() : kFirstRow;
    const int last = c.selectedonly ? g->selectionEndRow() : g->rowCount() - 1;
    // A negative row means the grid has no current row, so there is nothing to convert.
    if (first < 0) return OffshoreOutcome::Converted;
    db::Database& db = *s.projectdb;
    bool lasthasid = false;
    try {
        db::Transaction tx(db);
        for (int r = first; r <= last && r < g->rowCount(); ++r) {
            const auto id = sheet::gridrowid(*g, r);
            // Noted before the kind test, so a last row of another kind still leads to the rollup
            // if it has an id.
            lasthasid = id.has_value();
            if (!id || g->text(r, kKindCol) != QStringLiteral("子目")) continue;
            db.execute(QStringLiteral("UPDATE hlb SET xs = ? WHERE id = ? AND cjlb = 1"), {labour, *id});
            db.execute(QStringLiteral("UPDATE hlb SET xs = ? WHERE id = ? AND cjlb = 3 AND dw = '艘班'"), {machine, *id});
            // Done for each 子目 row visited, even if neither update above found a resource row.
            db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {*id});
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return OffshoreOutcome::Converted;
    }
    if (lasthasid) calc::rollupsheet(s, 1);
    return OffshoreOutcome::Converted;
}

// Does nothing unless the session's offshore flag is "1". It opens no transaction and catches
// nothing, so a database error reaches the caller.
void offshorenewitem(project::ProjectSession& s, qint64 id) {
    if (s.offshore != QStringLiteral("1") || !s.projectdb || !s.projectdb->isOpen()) return;
    const OffshoreChoice c = offshoredefaults(true);
    db::Database& db = *s.projectdb;
    db.execute(QStringLiteral("UPDATE hlb SET xs = ? WHERE id = ? AND cjlb = 1"), {c.labour.toDouble(), id});
    db.execute(QStringLiteral("UPDATE hlb SET xs = ? WHERE id = ? AND cjlb = 3 AND dw = '艘班'"),
               {c.machine.toDouble(), id});
}

}  // namespace gj::conversions
