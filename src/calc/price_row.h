#pragma once
// Pricing item rows of the current unit in the project database: read a
// row and its resources, run the pricing rules (row_pricing.h) and write
// back what changed, the row and the prices of its percentage resources.
// One row at a time (pricerow, one transaction each) or many in one run
// (pricerows). The reading and writing pieces are shared with the roll-up.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/row_pricing.h"

namespace gj::db {
class Database;
class Query;
}  // namespace gj::db
namespace gj::grid {
class GridData;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

enum class PriceRowOutcome {
    NoRow,  // no tjb row has the id
    Priced,
    UnitPriceShortcut,  // sheet 10 in unit-price mode: hj = dj x gcl only
    NotPriced,          // a heading (delb 0) outside mode 5
};

// Prices the tjb row `id` on the session's current sheet. mode 5 also
// prices delb 0 rows and clears a childless row's price first; callers pass
// 1 otherwise. Compiles the fee programs first when they are out of date
// (feetablesdirty, never compiled, or compiled for another unit). A
// database failure rolls the row back and is thrown as db::DbError.
PriceRowOutcome pricerow(project::ProjectSession& session, qint64 id, int mode);

// The same for a row of the current sheet's grid: the id is the text of the
// grid row's last column (an empty or non-numeric id counts 0), and the grid
// row is redrawn from the database at the end (refreshrow).
PriceRowOutcome pricerow(project::ProjectSession& session, grid::GridData& sheetgrid, int gridrow, int mode);

// The settings pricing takes from the session: sheet, mode, unit-price mode,
// option 23 and the decimals of pricefmt and totalfmt.
PricingSettings pricingsettings(const project::ProjectSession& session, int mode);

// Prices the rows `ids` in one run, as pricerow(id, mode) would one after
// the other, in one transaction: the programs are checked and the settings
// taken once, the rows and their resources read in two queries, and the
// writes go through statements prepared once. A row given twice is priced
// twice. A database failure rolls every row back and is thrown as
// db::DbError.
void pricerows(project::ProjectSession& session, const std::vector<qint64>& ids, int mode);

// Reads a row for pricing: its fields (those of `fields`, TjbFields
// indexes), whether it has children, and its resources in stored order.
// None when there is no such row.
std::optional<PricingRow> readpricingrow(db::Database& db, qint64 id, const std::vector<int>& fields);

// ---- pieces shared with the roll-up ----
// Reads the resource lines of a query whose columns are the item's id, the
// line's stid, then cjid, mc, dw, note, dedj, scdj, shl, xs and cjlb of
// hlb, into the lists `listof` gives by id
// (nullptr: not wanted). Each list, empty before, ends in stored (stid)
// order, without the query sorting the whole set. Pooled, texts that
// repeat from item to item are made once; the few lines of one item are
// read without a pool of their own, their texts taken from those kept
// from one read of a row to the next (recenttexts).
void readresourcelines(db::Query& q, const std::function<std::vector<ResourceLine>*(qint64 id)>& listof,
                       bool pooled = true);

// The texts of one read, each distinct one made once: the codes, names and
// units of resources and the kinds and fee programs of rows repeat from row
// to row. A value that is not text is made as Query::text makes it.
class TextPool {
public:
    // A text of more than kLongest bytes is made each time, not kept.
    static constexpr size_t kLongest = 256;
    QString text(const db::Query& q, int i);
    size_t size() const { return m_texts.size(); }
    void clear() { m_texts.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

// The texts read for one row at a time (its kind, fee program, and the
// codes, names, units and notes of its resources), kept from one such read
// to the next on this thread: the rows typed or imported one after
// another repeat them. At most a few thousand are kept.
TextPool& recenttexts();

// The resource lines of many rows in one store, for a pass that prices the
// rows one after another: one list of lines for all (no list of its own
// for each row to allocate), each row's lines in stored (stid) order,
// moved out when the row is priced.
class ResourceStore {
public:
    // Reads the lines of a query as readresourcelines does, into the row
    // `rowof` gives by id (-1: not wanted), of `rows` rows. A row's lines
    // are those readresourcelines would put into its list, in the same
    // order. With integerIdsOnly a line whose id is not stored as an
    // integer is passed over, as the query's own "WHERE typeof(id) =
    // 'integer'" would leave it out, without SQLite making the type's name
    // for every line.
    void read(db::Query& q, size_t rows, const std::function<qint64(qint64 id)>& rowof,
              bool integerIdsOnly = false);
    // Moves row r's lines into `into`, emptied first.
    void take(size_t r, std::vector<ResourceLine>& into);

private:
    // A line as read, its texts by number in m_texts: a few bytes a line,
    // made into a ResourceLine only when its row is priced.
    struct Entry {
        uint32_t text[4] = {};  // cjid, mc, dw, note
        double dedj = kNull, scdj = kNull, shl = kNull, xs = kNull;
        qint64 stid = 0;
        int cjlb = 0;
        bool hasCjlb = false;
        uint32_t row = 0;
    };
    // The lines in the order read, in blocks of a fixed size: a block once
    // filled is never moved, as the lines of one growing list would be
    // each time it outgrew its memory.
    static constexpr uint32_t kBlock = 8192;
    Entry& entry(uint32_t k) { return m_blocks[k / kBlock][k % kBlock]; }
    std::vector<std::vector<Entry>> m_blocks;
    uint32_t m_count = 0;
    std::vector<QString> m_texts;   // each distinct text read once
    std::vector<uint32_t> m_order;  // line numbers, row by row
    std::vector<uint32_t> m_first;  // by row: where its lines start in m_order; one more at the end
};

// Writes item rows field by field: "UPDATE tjb SET <fields> WHERE id = ?"
// with one statement per set of fields, kept for the writer's life, and
// the prices of percentage resources. kNull is written as NULL.
class TjbWriter {
public:
    explicit TjbWriter(db::Database& db);
    ~TjbWriter();
    TjbWriter(const TjbWriter&) = delete;
    TjbWriter& operator=(const TjbWriter&) = delete;

    // fields: TjbFields indexes in increasing order; values by TjbFields
    // index. Nothing is written when fields is empty.
    void write(qint64 id, const std::vector<int>& fields, const std::vector<double>& values);
    // The fields among `fields` marked in `changed` (by TjbFields index).
    void writechanged(qint64 id, const std::vector<int>& fields, const std::vector<char>& changed,
                      const std::vector<double>& values);
    // Prices the resources do not hold already.
    void writepercentprices(qint64 id, const std::vector<PercentagePrice>& prices);

private:
    db::Database& m_db;
    std::map<std::vector<int>, std::unique_ptr<db::Query>> m_updates;
    std::unique_ptr<db::Query> m_percent;
    std::vector<int> m_scratch;
};

}  // namespace gj::calc
