/*
 * Wraps a generator's work in one database transaction, with the row engine silenced for as long
 * as the run object lives. Control goes through rungenerator: it calls the generator's body,
 * commits, then recalculates, and exceptions from the body become a RunEnd value. The body removes
 * old items first, then inserts new ones and sets their fields, all moving the session's current
 * sheet and grids as they go. The destructor is the other half: it restores the session state and,
 * without a commit, undoes the writes and reloads the grids. ended and generatednotice then turn
 * the outcome into counts and text for the user.
 */
#include "tools/generators/generated_rows.h"

#include "calc/load_services.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/code_entry.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"
#include "sheet/sheet_services.h"
#include "sheet/sheet_snapshot.h"

namespace gj::tools {
namespace {

constexpr int kFirstRow = 2;
const int kSheets[] = {1, 10, 19};
// The kinds of a resource row: it belongs to the item it follows.
const QString kResourceKinds = QStringLiteral("人工材料机械主材设备配合比");

}  // namespace

// An id of 0 or less is turned away before the search, so a null parent read as 0 gives -1 instead
// of a match.
int gridrowof(const grid::GridData& g, qint64 id) {
    if (g.colCount() < 1 || id <= 0) return -1;
    return g.findRow(QString::number(id), kFirstRow, g.colCount() - 1);
}

GeneratorRun::GeneratorRun(project::ProjectSession& s) : m_s(s), m_cursheet(s.cursheet) {
    m_unit = s.curunit.value_or(0);
    // Batch mode: the row engine's dialogs stay shut for generated rows.
    m_dialogs = s.rowengine.dialogs;
    m_followups = s.rowengine.followupsuppressed;
    s.rowengine.dialogs = {};
    s.rowengine.followupsuppressed = true;
    m_tx = std::make_unique<db::Transaction>(*s.projectdb);
}

// The order matters: the rollback comes first, then the saved row engine and sheet state returns,
// and only then are the grids read again, so they show the restored records. Database errors are
// swallowed here because a destructor must not throw.
GeneratorRun::~GeneratorRun() {
    const bool rolledback = !m_done;
    if (rolledback) {
        try {
            m_tx->rollback();
        } catch (const db::DbError&) {
        }
    }
    m_tx.reset();
    m_s.rowengine.dialogs = m_dialogs;
    m_s.rowengine.followupsuppressed = m_followups;
    m_s.cursheet = m_cursheet;
    if (rolledback) {
        // The grids may show rows the rollback took back: lay them out again.
        for (int sheet : kSheets)
            if (grid::GridData* g = m_s.window.mstj(sheet); g && g->colCount() > 1) {
                try {
                    sheet::loadsheet(m_s, *g, sheet, 0);
                } catch (const db::DbError&) {
                }
            }
        // Only a run marked by fail speaks here. One ended by an unplaced item keeps m_ok true,
        // since its caller tells the reason.
        if (!m_ok)
            ui::tell(m_cause.isEmpty() ? kGenerationFailed : kGenerationFailed + QLatin1Char('\n') + m_cause,
                     ui::Style::Exclamation);
    }
}

db::Database& GeneratorRun::db() { return *m_s.projectdb; }

// The unit is bound first, so the placeholders in the condition take params in order after it. The
// ids are collected before anything is deleted, so the deletions cannot disturb the query that
// finds them.
int GeneratorRun::removeitems(const QString& where, const QVariantList& params) {
    QList<qint64> items;
    QVariantList p{m_unit};
    p << params;
    for (db::Recordset rs = db().query(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND ") + where +
                                           QStringLiteral(" ORDER BY id"),
                                       p);
         !rs.eof(); rs.moveNext())
        items << rs.field(0).toLongLong();
    for (qint64 id : items) {
        // The item, the rows under it and its resource rows (main materials
        // and the like stand right after it in the sheet with the item's
        // parent as theirs).
        QList<std::pair<qint64, QString>> doomed;
        // UNION drops ids already found, so the recursion ends even if parent links form a loop.
        // The item itself is the first row of the result.
        for (db::Recordset rs = db().query(
                 QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT ? UNION SELECT t.id FROM tjb t JOIN sub ON "
                                "t.dwxs = sub.id) SELECT t.id, t.lb FROM tjb t JOIN sub ON t.id = sub.id"),
                 {id});
             !rs.eof(); rs.moveNext())
            doomed.append({rs.field(0).toLongLong(), rs.text(QStringLiteral("lb"))});
        db::Recordset self = db().query(QStringLiteral("SELECT bg, syid, dwxs FROM tjb WHERE id = ?"), {id});
        if (!self.eof()) {
            const QVariant parent = self.field(2);
            for (db::Recordset rs = db().query(QStringLiteral("SELECT id, lb, dwxs FROM tjb WHERE glid = ? AND bg = ? AND "
                                                              "syid > ? ORDER BY syid, id"),
                                               {m_unit, self.field(0), self.field(1)});
                 !rs.eof(); rs.moveNext()) {
                const QString lb = rs.text(QStringLiteral("lb"));
                const QVariant owner = rs.field(2);
                // The walk stops at the first row that is not a resource of this item, so
                // resources of the next item stay. The empty check is needed because contains is
                // true for an empty string.
                if (lb.isEmpty() || !kResourceKinds.contains(lb) || (owner != parent && owner.toLongLong() != id)) break;
                doomed.append({rs.field(0).toLongLong(), lb});
            }
        }
        for (const auto& [rowid, lb] : doomed) sheet::deleterow(db(), QStringLiteral("0"), rowid, lb);
        for (int sheet : kSheets) {
            grid::GridData* g = m_s.window.mstj(sheet);
            if (!g) continue;
            const int row = gridrowof(*g, id);
            if (row < 0) continue;
            // A node goes with its whole subtree: at row 7 with its subtree ending at row 9, three
            // rows are removed.
            const int last = g->isNode(row) ? std::max(row, g->subtreeEnd(row)) : row;
            g->removeRows(row, last - row + 1);
            if (g->currentRow() >= g->rowCount()) g->setCurrentCell(g->rowCount() - 1, std::max(g->currentCol(), 0));
        }
        ++m_removed;
    }
    return int(items.size());
}

// Generators pass the item just inserted as the next anchor; mapping it to its parent keeps the
// whole chain noted under one heading. A bill row counts as its own heading.
qint64 GeneratorRun::headingof(qint64 anchorid) {
    db::Recordset rs = db().query(QStringLiteral("SELECT lb, dwxs FROM tjb WHERE id = ?"), {anchorid});
    if (rs.eof()) return anchorid;
    const QString lb = rs.text(QStringLiteral("lb"));
    const bool item = lb == QStringLiteral("子目") || (!lb.isEmpty() && kResourceKinds.contains(lb));
    return item ? rs.field(QStringLiteral("dwxs")).toLongLong() : anchorid;
}

QString GeneratorRun::rowname(qint64 id) const {
    return m_s.projectdb->scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {id}).toString().trimmed();
}

// Insertion works through shared session state: current sheet, grid cursor and current row id must
// all point at the anchor before insertrow is called, and the new row's id is read back from
// currowid.
GeneratorRun::Inserted GeneratorRun::insertitem(int sheet, qint64 anchorid, const QString& code) {
    const qint64 heading = headingof(anchorid);
    const auto unplaced = [&](const QString& why) {
        return Unplaced{QStringLiteral("%1不能放在[%2]表[%3]之下：%4")
                            .arg(code, sheet::sheetcaption(m_s, sheet), rowname(heading), why)};
    };
    grid::GridData* g = m_s.window.mstj(sheet);
    const int anchor = g ? gridrowof(*g, anchorid) : -1;
    if (anchor < 0) throw unplaced(QStringLiteral("表中没有显示这一行。"));
    m_s.cursheet = sheet;
    g->setCurrentCell(anchor, std::max(g->currentCol(), 2));
    m_s.currowid = anchorid;
    const QList<std::pair<QString, int>> before = m_refusals.refusals();
    const int row = sheet::insertrow(m_s, sheet::kKindQuota, sheet);
    if (row <= 0) {
        // The refusal the row engine held for this row: the one whose count
        // went up.
        QString why;
        const QList<std::pair<QString, int>>& now = m_refusals.refusals();
        // Lists are compared position by position. If a text had count 1 before and 2 now, it is
        // the reason; so is an entry beyond the old length.
        for (int i = 0; i < now.size() && why.isEmpty(); ++i)
            if (i >= before.size() || now[i].second != before[i].second) why = now[i].first;
        // No refusal held: a failure of the database, told where it happened.
        if (why.isEmpty()) throw db::DbError(QStringLiteral("插入子目[%1]未能完成。").arg(code));
        throw unplaced(why);
    }
    const qint64 id = m_s.currowid;
    QString typed = code;
    const sheet::CodeEntryResult filled = sheet::fillrowfromcode(m_s, 3, sheet, typed, false);
    // The row engine has told its failure already; the run ends with it.
    if (filled.outcome == sheet::CodeEntryOutcome::Failed) throw db::DbError(filled.message);
    // The empty row already exists at this point; the exception ends the run, and the rollback
    // takes the row back.
    if (filled.outcome != sheet::CodeEntryOutcome::Filled)
        throw unplaced(QStringLiteral("定额库中没有这个定额编号。"));
    noteplace(sheet, heading);
    // The row is looked up again because filling can shift the grid; if the id is not found, the
    // position from the insertion serves.
    const int at = gridrowof(*g, id);
    return Inserted{id, at < 0 ? row : at};
}

void GeneratorRun::noteplace(int sheet, qint64 heading) {
    const std::pair<int, qint64> place{sheet, heading};
    if (!m_places.contains(place)) m_places.append(place);
}

// Places (1,a), (10,b), (1,c) give sheet 1 with a and c, then sheet 10 with b: sheets stand in
// order of first use.
QString GeneratorRun::where() const {
    QStringList sheets;
    QList<int> order;
    for (const auto& [sheet, heading] : m_places)
        if (!order.contains(sheet)) order << sheet;
    for (int sheet : order) {
        QStringList heads;
        for (const auto& [s, heading] : m_places)
            if (s == sheet)
                heads << QLatin1Char('[') + rowname(heading) + QLatin1Char(']');
        sheets << QLatin1Char('[') + sheet::sheetcaption(m_s, sheet) + QStringLiteral("]表") +
                      heads.join(QStringLiteral("、"));
    }
    return sheets.isEmpty() ? QString() : sheets.join(QStringLiteral("和")) + QStringLiteral("之下");
}

// The stale mark is always appended, so the SET list is valid even with no fields. The id is bound
// last, matching the WHERE.
void GeneratorRun::setfields(int sheet, qint64 id, const QList<std::pair<QString, QVariant>>& fields) {
    QStringList sets;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        sets << db().quotedColumn(QStringLiteral("tjb"), name) + QStringLiteral(" = ?");
        values << value;
    }
    sets << QStringLiteral("zjid = 0");
    values << id;
    db().execute(QStringLiteral("UPDATE tjb SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
                 values);
    if (grid::GridData* g = m_s.window.mstj(sheet); g && g->colCount() > 1) {
        m_s.cursheet = sheet;
        int row = -1;
        sheet::refreshrow(m_s, *g, row, id);
    }
}

// m_done is set only after the commit returns, so a commit that throws still leads to a rollback
// in the destructor.
void GeneratorRun::commit() {
    m_tx->commit();
    m_done = true;
}

// Insertions and field writes move the current sheet, so the user's own is put back before the
// recalculation.
void GeneratorRun::recalculate() {
    m_s.cursheet = m_cursheet;
    calc::loadjs(m_s, 1, m_s.window.uppertab);
}

// The commit is inside the try, so its failure also counts as Failed. Recalculation is outside:
// the data is committed by then, and an error there goes to the caller. The rollback itself waits
// until the caller's run object is destroyed.
RunEnd rungenerator(GeneratorRun& run, const std::function<bool()>& body) {
    bool changed = false;
    try {
        changed = body();
        run.commit();
    } catch (const Unplaced& u) {
        run.unplace(u.text);
        return RunEnd::Unplaced;
    } catch (const db::DbError& e) {
        run.fail(e.message());
        return RunEnd::Failed;
    }
    if (!changed) return RunEnd::Unchanged;
    run.recalculate();
    return RunEnd::Recalculated;
}

// The reset must precede the flags, or it would wipe them. Generators may set a reason in advance;
// it is cleared here once something was inserted or updated.
GeneratedItems& ended(GeneratedItems& out, RunEnd end, const QString& unplaced) {
    if (end == RunEnd::Failed || end == RunEnd::Unplaced) out = {};
    out.failed = end == RunEnd::Failed;
    out.recalculated = end == RunEnd::Recalculated;
    if (end == RunEnd::Unplaced) out.nothingadded = unplaced + QLatin1Char('\n') + kNothingChanged;
    if (out.inserted > 0 || out.updated > 0) out.nothingadded.clear();
    return out;
}

QString generatednotice(const GeneratedItems& r, const QString& what) {
    if (r.failed) return {};
    QString text;
    if (!r.nothingadded.isEmpty())
        text = QStringLiteral("没有生成%1：").arg(what) + r.nothingadded;
    else if (r.updated > 0)
        text = QStringLiteral("已生成%1：新增%2条，更新%3条").arg(what).arg(r.inserted).arg(r.updated);
    else if (r.inserted > 0)
        text = QStringLiteral("已生成%1%2条").arg(what).arg(r.inserted);
    else
        return {};
    // A reason for adding nothing brings its own full stop, so place and stop are added only to
    // success texts.
    if (r.nothingadded.isEmpty()) text += (r.where.isEmpty() ? QString() : QStringLiteral("，放在") + r.where) +
                                          QStringLiteral("。");
    if (!r.leftout.isEmpty()) text += QLatin1Char('\n') + r.leftout;
    if (r.removed > 0) text += QStringLiteral("\n上次生成的%1条已删除。").arg(r.removed);
    return text;
}

void GeneratorRun::fail(const QString& cause) {
    m_ok = false;
    m_cause = cause;
}

}  // namespace gj::tools
