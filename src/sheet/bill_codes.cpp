/*
 * Gives bill rows their running numbers from the codes already in the project table tjb, and
 * strips change marks from quota codes. A single new row queries the highest number in use and
 * adds one; a run of new rows keeps that figure per code in a cache, which the caller must refresh
 * by reporting every row after writing it. Renumbering reads the unit's bills in sheet order,
 * works out all new codes, writes them in one transaction and then repaints the shown grid.
 */
#include "sheet/bill_codes.h"

#include <QHash>
#include <algorithm>
#include <optional>

#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/sheet_services.h"

namespace gj::sheet {

namespace {

constexpr int kBaseLength = 9;
constexpr int kBillCodeLength = 12;

// 1 to 9 get "00" in front, 10 to 99 "0"; from 100 on the number as it is.
QString runningnumber(qint64 n) { return QString::number(n).rightJustified(3, QLatin1Char('0')); }

// Must hold before largestnumber is called, because that function uses projectdb without testing
// it.
bool numbered(const project::ProjectSession& session, const QString& code) {
    return session.optionflags[39] == 0 && code.size() >= kBaseLength && session.projectdb &&
           session.projectdb->isOpen();
}

// The largest running number in use after exactly this code, among the
// unit's named rows (or only row `id`): the code compared as it is (no
// pattern, so typed wildcards are plain characters), followed by three
// digits. 0 when none, or when the query fails.
qint64 largestnumber(project::ProjectSession& session, const QString& code, std::optional<qint64> id = {}) {
    try {
        // The values follow the order of the question marks. For a 9-character code they demand
        // length 12, the same first 9 characters and three digits from position 10.
        QVariantList params = {code.size() + 1, session.curunit.value_or(0), code.size() + 3, code.size(), code,
                               code.size() + 1};
        QString sql = QStringLiteral(
            "SELECT max(CAST(substr(deh, ?) AS INTEGER)) FROM tjb WHERE glid = ? AND "
            "ifnull(mc, '') <> '' "
            "AND length(deh) = ? AND substr(deh, 1, ?) = ? COLLATE BINARY "
            "AND substr(deh, ?) GLOB '[0-9][0-9][0-9]'");
        if (id) {
            sql += QStringLiteral(" AND id = ?");
            params << *id;
        }
        // Over no matching rows max gives null, which becomes 0, so the first number handed out is
        // 001.
        const QVariant max = session.projectdb->scalar(sql, params);
        return max.isNull() ? 0 : max.toLongLong();
    } catch (const db::DbError&) {
        return 0;  // counted as no code in use
    }
}

}  // namespace

QString makebillcode(project::ProjectSession& session, const QString& code) {
    if (!numbered(session, code)) return code;
    return code + runningnumber(largestnumber(session, code) + 1);
}

QString BillCodeMaker::make(const QString& code) {
    if (!numbered(m_session, code)) return code;
    auto it = m_largest.find(code);
    if (it == m_largest.end()) it = m_largest.insert(code, largestnumber(m_session, code));
    // The cached number is not raised here. Two calls without written() between them return the
    // same code; with 007 in use both give 008.
    return code + runningnumber(*it + 1);
}

// The row is tested against every cached code, since its final code may differ from the one make
// returned. Numbers only go up; a row without a name counts as 0 and changes nothing.
void BillCodeMaker::written(qint64 id) {
    for (auto it = m_largest.begin(); it != m_largest.end(); ++it)
        *it = std::max(*it, largestnumber(m_session, it.key(), id));
}

bool renumberbillcodes(project::ProjectSession& session) {
    if (ui::ask(kRenumberQuestion, ui::Style::Question) != ui::Answer::Yes) return false;
    if (!session.projectdb || !session.projectdb->isOpen()) return false;
    // The order of sheet 1 as shown decides the numbers.
    savesheetorder(session, 1);
    db::Database& db = *session.projectdb;
    // New codes by row id, collected before any update so that the writes cannot disturb the rows
    // being read. The grid refresh uses them again.
    QHash<qint64, QString> codes;
    try {
        db::Transaction tx(db);
        db::Recordset rs = db.query(
            QStringLiteral("SELECT id, deh FROM tjb WHERE lb = '清单' AND glid = ? AND length(deh) = ? "
                           "ORDER BY bg, substr(deh, 1, ?), syid"),
            {session.curunit.value_or(0), kBillCodeLength, kBaseLength});
        QString previous;
        qint64 counter = 0;
        for (; !rs.eof(); rs.moveNext()) {
            const QString base = rs.text(QStringLiteral("deh")).left(kBaseLength);
            // Sorting by base within a sheet keeps equal bases together: rows with bases A, A, B
            // get 001, 002, 001.
            counter = base == previous ? counter + 1 : 1;
            previous = base;
            codes.insert(rs.field(0).toLongLong(), base + runningnumber(counter));
        }
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            db.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {it.value(), it.key()});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }

    // The code column of the current sheet shows the new codes.
    if (grid::GridData* grid = session.window.mstj(session.cursheet); grid && grid->colCount() > 3) {
        const int last = grid->colCount() - 1;
        for (int r = 2; r < grid->rowCount(); ++r) {
            if (grid->text(r, 3) != QStringLiteral("清单")) continue;
            // The last column holds the row id. Rows whose id was not renumbered, such as bills
            // with codes of another length, keep their text.
            const auto it = codes.constFind(grid->text(r, last).trimmed().toLongLong());
            if (it != codes.constEnd()) grid->setText(r, 2, it.value());
        }
    }
    return true;
}

QString basequotacode(QString& code) {
    if (code.isEmpty()) return code;
    // Leading marks go first, otherwise the search below would find one at position 0 and cut the
    // code to nothing. Thus "调1-5换" becomes "1-5".
    QString result = code;
    if (result.startsWith(QStringLiteral("调"))) result.remove(0, 1);
    if (result.startsWith(QStringLiteral("参"))) result.remove(0, 1);
    // The order of this list decides, not the position in the text: "1-5改2换" is cut at 换 and gives
    // "1-5改2".
    for (const QString& mark : {QStringLiteral("换"), QStringLiteral("扩"), QStringLiteral("改"),
                               QStringLiteral("套"), QStringLiteral("调"), QStringLiteral("参")}) {
        const int at = result.indexOf(mark);
        if (at >= 0) {
            result = result.left(at);
            break;
        }
    }
    // The caller's string is overwritten too, so pass a copy where the full code is still needed.
    code = result;
    return result;
}

}  // namespace gj::sheet
