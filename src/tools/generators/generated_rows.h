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
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "sheet/row_engine_services.h"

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
    // with the grid's cursor on the anchor's row. Returns the new item's id
    // and grid row, or nothing when the anchor is not shown or the row
    // engine refused the row. A code the library does not know leaves the
    // inserted row as the row engine left it.
    struct Inserted {
        qint64 id = 0;
        int row = 0;
    };
    std::optional<Inserted> insertitem(int sheet, qint64 anchorid, const QString& code);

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

private:
    project::ProjectSession& m_s;
    qint64 m_unit = 0;
    std::unique_ptr<db::Transaction> m_tx;
    sheet::RowEngineDialogs m_dialogs;
    bool m_followups = false;
    int m_cursheet = 1;
    int m_removed = 0;
    bool m_ok = true;
    QString m_cause;
    bool m_done = false;
};

// How a run ended.
enum class RunEnd {
    Recalculated,  // committed; the unit was recalculated
    Unchanged,     // committed; nothing was removed or added
    Failed,        // rolled back and told
};
// The frame every generator runs in: `body` does the work and says whether
// it removed or added anything (then the run is committed and the unit
// recalculated, else only committed); a database failure inside it rolls
// the whole run back.
RunEnd rungenerator(GeneratorRun& run, const std::function<bool()>& body);

// The grid row of sheet grid `g` showing tjb row `id` (searched from row 2
// in the last column); -1 when none does.
int gridrowof(const grid::GridData& g, qint64 id);

}  // namespace gj::tools
