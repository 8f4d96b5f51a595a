#pragma once
// What the generators of automatic items share: one run as one transaction
// with the row engine in batch mode, the removal of what an earlier run
// generated, and the insertion of a quota item under a row of a sheet
// through the row engine, so that the item is filled and priced as if the
// user had typed its code.
//
// A run works on the current unit of a session and needs no window: the
// sheets it touches are the session's grids (mstj(1), mstj(10), mstj(19)),
// whose last column holds the tjb id.
//
// A run does all its work or none of it: an item the row engine will not
// place (a refusal such as "请先增加清单后才可以增加子目！", or a code the
// library does not know) ends the run rolled back, and the user is told
// which item could not go where and why. What it did place is told with
// the sheet and the headings it went under.
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "sheet/row_engine_services.h"
#include "sheet/row_insert.h"

namespace gj::db {
class Database;
class Transaction;
}  // namespace gj::db
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::tools {

// Told when a generator fails part-way; the project is as it was before.
inline const QString kGenerationFailed = QStringLiteral("自动生成子目未能完成，本次生成的内容已全部撤销。");
// Ends the text of a run that could not place one of its items.
inline const QString kNothingChanged = QStringLiteral("工程未作任何改动。");

// What a run of a generator did, for its command and the tests.
struct GeneratedItems {
    int removed = 0;   // items of an earlier run deleted
    int inserted = 0;  // items added
    int updated = 0;   // existing items given a new quantity
    bool recalculated = false;
    bool failed = false;   // rolled back (and told so by the run)
    QString nothingadded;  // why a run added and updated nothing, for the user
    QString where;         // where the items went: "[措施项目]表[一、…]之下"
    QString leftout;       // what the run had no item for, for the user
};

// What the command tells after a run of the generator of `what` (工地运输定额,
// 钢筋制作子目 …): what it added or updated and where, or why nothing, then
// what it left out and how many items of the run before went. Empty after
// a failed run, which the run has told already, and after a run that had
// nothing to say.
QString generatednotice(const GeneratedItems& result, const QString& what);

// A generated item that cannot be placed: which item, where and why, as the
// user is told. Thrown by GeneratorRun::insertitem; the run ends rolled
// back with it.
struct Unplaced {
    QString text;
};

// One run of a generator. While it lives, the row engine opens no dialog
// (conversions, related items, main materials) and fills rows as in a batch;
// everything the run writes is one transaction. A run that is not committed
// rolls back when it ends and lays the three sheets out again from the
// database, so a failure leaves neither half a generation nor grid rows
// without records.
class GeneratorRun {
public:
    explicit GeneratorRun(project::ProjectSession& session);
    ~GeneratorRun();
    GeneratorRun(const GeneratorRun&) = delete;
    GeneratorRun& operator=(const GeneratorRun&) = delete;

    project::ProjectSession& session() { return m_s; }
    db::Database& db();
    qint64 unit() const { return m_unit; }

    // Rows of the current unit matching `where` (a condition on tjb with
    // bound values), deleted by id whether a grid shows them or not, each
    // with the rows below it and their detail records; the grid rows that
    // showed them go too. Returns how many items were removed.
    int removeitems(const QString& where, const QVariantList& params);
    // Whether anything was removed in this run.
    bool removedany() const { return m_removed > 0; }

    // Inserts a quota item with `code` through the row engine under (or
    // after, as the row engine places it) the row `anchorid` of `sheet`,
    // with the grid's cursor on the anchor's row, and notes the heading it
    // went under. Returns the new item's id and grid row. Throws Unplaced
    // when the anchor is not shown, the row engine refused the row (its
    // refusal is held, not shown) or the library does not know the code.
    struct Inserted {
        qint64 id = 0;
        int row = 0;
    };
    Inserted insertitem(int sheet, qint64 anchorid, const QString& code);
    // Notes that the run gave an item under `heading` of `sheet` its
    // quantity (an item it did not insert itself).
    void noteplace(int sheet, qint64 heading);
    // Where the items of the run went, by sheet caption and heading name:
    // "[建筑工程]表[一、基础工程]、[二、终端配电房]之下"; empty when nowhere.
    QString where() const;

    // Writes fields of a generated row (names fixed by the caller, values
    // bound), marks its price stale and shows the row's new values.
    void setfields(int sheet, qint64 id, const QList<std::pair<QString, QVariant>>& fields);

    // Commits what the run wrote.
    void commit();
    // After the commit: recalculates the unit in full and shows the current
    // upper tab again.
    void recalculate();
    // Marks the run as failed: the transaction rolls back when it ends and
    // the user is told once.
    void fail(const QString& cause);
    // Marks the run as ended by an item it could not place: the transaction
    // rolls back when it ends; the caller tells `text`.
    void unplace(const QString& text) { m_unplaced = text; }
    const QString& unplaced() const { return m_unplaced; }

private:
    // The heading an anchor stands for: itself, or the parent of an item.
    qint64 headingof(qint64 anchorid);
    QString rowname(qint64 id) const;

    project::ProjectSession& m_s;
    qint64 m_unit = 0;
    std::unique_ptr<db::Transaction> m_tx;
    sheet::HeldRefusals m_refusals;
    QList<std::pair<int, qint64>> m_places;  // (sheet, heading), first placing first
    sheet::RowEngineDialogs m_dialogs;
    bool m_followups = false;
    int m_cursheet = 1;
    int m_removed = 0;
    bool m_ok = true;
    QString m_cause;
    QString m_unplaced;
    bool m_done = false;
};

// How a run ended.
enum class RunEnd {
    Recalculated,  // committed; the unit was recalculated
    Unchanged,     // committed; nothing was removed or added
    Unplaced,      // rolled back: an item could not be placed (not told yet)
    Failed,        // rolled back and told
};
// The frame every generator runs in: `body` does the work and says whether
// it removed or added anything (then the run is committed and the unit
// recalculated, else only committed); a database failure inside it rolls
// the whole run back, and so does an item it cannot place.
RunEnd rungenerator(GeneratorRun& run, const std::function<bool()>& body);
// The result of a run as it ended: a failed run's counts go; an unplaced
// item's text becomes why nothing was added.
GeneratedItems& ended(GeneratedItems& result, RunEnd end, const QString& unplaced = {});

// The grid row of sheet grid `g` showing tjb row `id` (searched from row 2
// in the last column); -1 when none does.
int gridrowof(const grid::GridData& g, qint64 id);

}  // namespace gj::tools
