#include "calc/price_row.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "calc/fee_problem_run.h"
#include "calc/tjb_fields.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"

namespace gj::calc {

namespace {

// The columns of hlb a resource line is read from, in the order
// readresourcelines takes them.
const char* const kResourceColumns = "cjid, mc, dw, note, dedj, scdj, shl, xs, cjlb";

const QStringList& quotedNames() { return TjbFields::quotednames(); }

// Rows of a run read in bulk at most this many at a time, so a run over a
// whole project keeps its memory bounded.
constexpr size_t kChunk = 4096;

// The row query for a set of stored fields: lb, fy, zj, whether any row
// names it as parent, the fields, and the id; rebuilt only when the set
// changes (another project file).
const QString& rowColumns(const std::vector<int>& fields) {
    static std::vector<int> cachedFields;
    static QString cached;
    if (cached.isEmpty() || cachedFields != fields) {
        QString sql = QStringLiteral("SELECT lb, fy, zj, EXISTS (SELECT 1 FROM tjb c WHERE c.dwxs = t.id)");
        for (int f : fields) sql += QStringLiteral(", ") + quotedNames().at(f);
        sql += QStringLiteral(", t.id FROM tjb t");
        cached = sql;
        cachedFields = fields;
    }
    return cached;
}

// The row query's current record as a row to price.
PricingRow pricingrowof(const db::Query& q, const std::vector<int>& fields) {
    PricingRow row = PricingRow::empty();
    TextPool& texts = recenttexts();
    row.lb = texts.text(q, 0);
    row.fy = texts.text(q, 1);
    row.zj = texts.text(q, 2);
    row.hasChildren = q.number(3).value_or(0) != 0;
    for (size_t k = 0; k < fields.size(); ++k) row.values[size_t(fields[k])] = fieldvalue(q.number(int(k) + 4));
    return row;
}

// A line's texts through the pool (the same texts as Query::text makes).
ResourceLine pooledline(const db::Query& q, int first, TextPool& pool) {
    const auto text = [&](int i) { return pool.text(q, i); };
    ResourceLine line;
    line.cjid = text(first);
    line.mc = text(first + 1);
    line.dw = text(first + 2);
    line.note = text(first + 3);
    line.dedj = fieldvalue(q.number(first + 4));
    line.scdj = fieldvalue(q.number(first + 5));
    line.shl = fieldvalue(q.number(first + 6));
    line.xs = fieldvalue(q.number(first + 7));
    if (const std::optional<double> cls = q.number(first + 8)) line.cjlb = int(*cls);
    return line;
}

// An id column's value as QVariant::toLongLong gives it, without making a
// QVariant for the whole numbers ids are stored as.
qint64 wholenumber(const db::Query& q, int i) {
    if (const std::optional<double> n = q.number(i); n && *n == std::floor(*n) && std::fabs(*n) < 9.0e15)
        return qint64(*n);
    return q.value(i).toLongLong();
}

void readresourcesof(db::Database& db, PricingRow& row) {
    static const QString sql =
        QStringLiteral("SELECT id, stid, %1 FROM hlb WHERE id = ?").arg(QLatin1String(kResourceColumns));
    db::Query r(db, sql);
    r.bind({row.id});
    readresourcelines(r, [&row](qint64) { return &row.resources; }, false);
}

// Programs are compiled per unit; a stale or foreign compilation is redone.
void ensureCompiled(project::ProjectSession& session) {
    const FeePrograms& p = session.feeformulas;
    if (session.feetablesdirty || !p.isCompiled() || p.unit() != session.curunit) composefeeformulas(session);
}

PriceRowOutcome outcomeof(PricingStep step) {
    switch (step) {
        case PricingStep::UnitPriceShortcut:
            return PriceRowOutcome::UnitPriceShortcut;
        case PricingStep::NotPriced:
            return PriceRowOutcome::NotPriced;
        case PricingStep::Priced:
            break;
    }
    return PriceRowOutcome::Priced;
}

QString idlist(std::vector<qint64>::const_iterator first, std::vector<qint64>::const_iterator last) {
    QString json = QStringLiteral("[");
    for (auto it = first; it != last; ++it) {
        if (it != first) json += QLatin1Char(',');
        json += QString::number(*it);
    }
    return json + QLatin1Char(']');
}

// One pricing run: the compiled programs, the settings and the statements
// are taken once for every row it prices.
class PricingRun {
public:
    PricingRun(project::ProjectSession& session, int mode)
        : m_session(session),
          m_db(*session.projectdb),
          m_fields(session.feeformulas.storedFields()),
          m_settings(pricingsettings(session, mode)),
          m_programs(session.feeformulas, m_settings.sheet),
          m_writer(m_db) {}

    // A row read on its own.
    PriceRowOutcome priceone(qint64 id) {
        std::optional<PricingRow> row = readpricingrow(m_db, id, m_fields);
        if (!row) return PriceRowOutcome::NoRow;
        return priceandwrite(*row);
    }

    // A row read on its own inside a transaction the caller holds. Its
    // writes are all or nothing: one statement is so by itself, more go
    // into a savepoint of their own.
    PriceRowOutcome priceoneinside(qint64 id) {
        std::optional<PricingRow> row = readpricingrow(m_db, id, m_fields);
        if (!row) return PriceRowOutcome::NoRow;
        const PricingResult result = pricerowvalues(*row);
        int statements = 0;
        for (int f : m_fields)
            if (result.changed[size_t(f)]) {
                statements = 1;
                break;
            }
        for (const PercentagePrice& p : result.resourcePrices) statements += p.held ? 0 : 1;
        if (statements <= 1) {
            write(*row, result);
        } else {
            db::Transaction tx(m_db);
            write(*row, result);
            tx.commit();
        }
        return outcomeof(result.step);
    }

    // Rows and resources read a chunk at a time. A row that comes again is
    // read afresh, with what its first pricing wrote: within its chunk it
    // is no longer among the rows read, a later chunk reads it anew.
    void pricemany(const std::vector<qint64>& ids) {
        for (size_t start = 0; start < ids.size(); start += kChunk) {
            const auto first = ids.begin() + qsizetype(start);
            const auto last = ids.begin() + qsizetype(std::min(ids.size(), start + kChunk));
            QHash<qint64, PricingRow> rows = readchunk(idlist(first, last));
            for (auto it = first; it != last; ++it) {
                const auto found = rows.find(*it);
                if (found == rows.end()) {
                    priceone(*it);
                } else {
                    priceandwrite(*found);
                    rows.erase(found);
                }
            }
        }
    }

private:
    PricingResult pricerowvalues(PricingRow& row) {
        return priceRowValues(row, m_session.feeformulas, m_session.divisionrates, m_settings, &m_programs);
    }

    void write(const PricingRow& row, const PricingResult& result) {
        m_writer.writechanged(row.id, m_fields, result.changed, row.values);
        m_writer.writepercentprices(row.id, result.resourcePrices);
    }

    PriceRowOutcome priceandwrite(PricingRow& row) {
        const PricingResult result = pricerowvalues(row);
        write(row, result);
        return outcomeof(result.step);
    }

    QHash<qint64, PricingRow> readchunk(const QString& json) {
        QHash<qint64, PricingRow> rows;
        db::Query q(m_db, rowColumns(m_fields) + QStringLiteral(" WHERE t.id IN (SELECT value FROM json_each(?))"));
        q.bind({json});
        const int idcol = int(m_fields.size()) + 4;
        while (q.next()) {
            const qint64 id = q.value(idcol).toLongLong();
            if (rows.contains(id)) continue;  // the first row of an id, as a single read takes it
            PricingRow row = pricingrowof(q, m_fields);
            row.id = id;
            rows.insert(id, std::move(row));
        }
        db::Query r(m_db, QStringLiteral("SELECT id, stid, %1 FROM hlb WHERE id IN (SELECT value FROM json_each(?))")
                              .arg(QLatin1String(kResourceColumns)));
        r.bind({json});
        readresourcelines(r, [&](qint64 id) {
            const auto it = rows.find(id);
            return it == rows.end() ? nullptr : &it->resources;
        });
        return rows;
    }

    project::ProjectSession& m_session;
    db::Database& m_db;
    const std::vector<int>& m_fields;
    const PricingSettings m_settings;
    ProgramLookup m_programs;
    TjbWriter m_writer;
};

}  // namespace

QString TextPool::text(const db::Query& q, int i) {
    const std::optional<QByteArrayView> raw = q.utf8(i);
    if (!raw || size_t(raw->size()) > kLongest) return q.text(i);
    const std::string_view key(raw->data(), size_t(raw->size()));
    const auto it = m_texts.find(key);
    if (it != m_texts.end()) return it->second;
    const QString made = QString::fromUtf8(*raw);
    m_texts.emplace(std::string(key), made);
    return made;
}

TextPool& recenttexts() {
    constexpr size_t kMost = 4096;
    thread_local TextPool pool;
    if (pool.size() > kMost) pool.clear();
    return pool;
}

void readresourcelines(db::Query& q, const std::function<std::vector<ResourceLine>*(qint64 id)>& listof,
                       bool pooled) {
    std::optional<TextPool> own;
    if (pooled) own.emplace();
    TextPool& pool = pooled ? *own : recenttexts();
    std::vector<std::vector<ResourceLine>*> lists;
    // The lines of one list usually come one after another: they are
    // gathered first and moved into their list at once, which then takes
    // its memory in one piece.
    std::vector<ResourceLine>* current = nullptr;
    std::vector<ResourceLine> gathered;
    const auto flush = [&] {
        if (!current || gathered.empty()) return;
        if (current->empty()) {
            lists.push_back(current);
            current->reserve(gathered.size());
        }
        current->insert(current->end(), std::make_move_iterator(gathered.begin()),
                        std::make_move_iterator(gathered.end()));
        gathered.clear();
    };
    // The list of the last id read, asked for once per run of its lines.
    std::optional<qint64> lastid;
    std::vector<ResourceLine>* target = nullptr;
    while (q.next()) {
        const qint64 id = wholenumber(q, 0);
        if (id != lastid) {
            target = listof(id);
            lastid = id;
        }
        if (!target) continue;
        if (target != current) {
            flush();
            current = target;
        }
        ResourceLine line = pooledline(q, 2, pool);
        line.stid = q.isNull(1) ? std::numeric_limits<qint64>::min() : wholenumber(q, 1);
        gathered.push_back(std::move(line));
    }
    flush();
    const auto bystid = [](const ResourceLine& a, const ResourceLine& b) { return a.stid < b.stid; };
    for (std::vector<ResourceLine>* list : lists)
        if (!std::is_sorted(list->begin(), list->end(), bystid)) std::stable_sort(list->begin(), list->end(), bystid);
}

void ResourceStore::read(db::Query& q, size_t rows, const std::function<qint64(qint64 id)>& rowof,
                         bool integerIdsOnly) {
    m_blocks.clear();
    m_count = 0;
    m_texts.clear();
    m_order.clear();
    m_first.assign(rows + 1, 0);
    // A line's columns as cells, each value fetched from SQLite once and
    // its kind, bytes and number read from the cell; a value of a rare kind
    // goes through the Query as before.
    using Cell = db::Query::Cell;
    std::array<Cell, 11> c{};
    // An id column, whose values are mostly stored as integers: such a
    // value is taken as it is (a whole number below 2^53 in size, as
    // wholenumber gives it through a double, or above 9e15, as it gives it
    // through the QVariant), any other through wholenumber.
    const auto integerof = [&q, &c](int i) {
        const Cell& cell = c[size_t(i)];
        return cell.kind == Cell::Integer ? cell.integer : wholenumber(q, i);
    };
    // A text value by its bytes, made once; any other value (NULL, a
    // number) as Query::text gives it, the text of an empty value made once.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> known;
    std::optional<uint32_t> nulltext;
    // The text each column read last, by its bytes in `known`: a unit or
    // a note often repeats on the next line, found then without hashing.
    struct Last {
        std::string_view bytes;
        uint32_t text = 0;
        bool set = false;
    };
    std::array<Last, 4> last{};
    // Guesses checked by their bytes before hashing: the lines of one
    // quota come in the same order item after item, so a code is likely
    // the one that followed the previous line's code before, and a code's
    // name, unit and note those it came with before. A guess is taken only
    // when its bytes are the value's, so it is the text the look-up finds.
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    std::vector<const std::string*> keyof;       // by text: its bytes in `known`; nullptr for a text not made from text
    std::vector<uint32_t> follows;               // by code: the code of the line read after it last
    std::vector<std::array<uint32_t, 3>> with;   // by code: the name, unit and note read with it last
    const auto textof = [&](int i, uint32_t guess) -> uint32_t {
        const Cell& cell = c[size_t(i)];
        if (cell.kind == Cell::Text) {
            const std::string_view key(cell.bytes.data(), size_t(cell.bytes.size()));
            if (guess != kNone && keyof[guess] && *keyof[guess] == key) return guess;
            Last& l = last[size_t(i - 2)];
            if (l.set && l.bytes == key) return l.text;
            auto it = known.find(key);
            if (it == known.end()) {
                m_texts.push_back(QString::fromUtf8(cell.bytes));
                it = known.emplace(std::string(key), uint32_t(m_texts.size() - 1)).first;
                keyof.push_back(&it->first);
            }
            l = {std::string_view(it->first), it->second, true};
            return it->second;
        }
        const bool null = cell.kind == Cell::Null;
        if (null && nulltext) return *nulltext;
        m_texts.push_back(q.text(i));
        keyof.push_back(nullptr);
        if (null) nulltext = uint32_t(m_texts.size() - 1);
        return uint32_t(m_texts.size() - 1);
    };
    uint32_t previous = kNone;  // the code of the line read last
    std::optional<qint64> lastid;
    qint64 target = -1;
    while (q.next()) {
        if (integerIdsOnly && !q.integer(0)) continue;
        q.cells(0, 1, c.data());
        const qint64 id = integerof(0);
        if (id != lastid) {
            target = rowof(id);
            lastid = id;
        }
        if (target < 0 || size_t(target) >= rows) continue;
        q.cells(1, 10, c.data() + 1);
        if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        // The columns as pooledline reads them.
        Entry& e = m_blocks.back().emplace_back();
        const uint32_t code = textof(2, previous == kNone ? kNone : follows[previous]);
        if (follows.size() < m_texts.size()) {
            follows.resize(m_texts.size(), kNone);
            with.resize(m_texts.size(), {kNone, kNone, kNone});
        }
        if (previous != kNone) follows[previous] = code;
        previous = code;
        e.text[0] = code;
        for (int t = 1; t < 4; ++t) {
            uint32_t& seen = with[code][size_t(t - 1)];
            e.text[t] = textof(2 + t, seen);
            seen = e.text[t];
        }
        e.dedj = fieldvalue(c[6].number());
        e.scdj = fieldvalue(c[7].number());
        e.shl = fieldvalue(c[8].number());
        e.xs = fieldvalue(c[9].number());
        if (const std::optional<double> cls = c[10].number()) {
            e.cjlb = int(*cls);
            e.hasCjlb = true;
        }
        e.stid = c[1].kind == Cell::Null ? std::numeric_limits<qint64>::min() : integerof(1);
        e.row = uint32_t(target);
        ++m_count;
        ++m_first[size_t(target) + 1];
    }
    // Row by row, each row's lines in the order read (a stable counting
    // sort), then by stid as readresourcelines sorts a list.
    for (size_t r = 0; r < rows; ++r) m_first[r + 1] += m_first[r];
    m_order.resize(m_count);
    std::vector<uint32_t> next(m_first.begin(), m_first.end() - 1);
    for (uint32_t k = 0; k < m_count; ++k) m_order[next[entry(k).row]++] = k;
    const auto bystid = [this](uint32_t a, uint32_t b) { return entry(a).stid < entry(b).stid; };
    for (size_t r = 0; r < rows; ++r) {
        const auto from = m_order.begin() + m_first[r], to = m_order.begin() + m_first[r + 1];
        if (!std::is_sorted(from, to, bystid)) std::stable_sort(from, to, bystid);
    }
}

void ResourceStore::take(size_t r, std::vector<ResourceLine>& into) {
    into.resize(0);
    if (r + 1 >= m_first.size()) return;
    for (uint32_t k = m_first[r]; k < m_first[r + 1]; ++k) {
        const Entry& e = entry(m_order[k]);
        ResourceLine& line = into.emplace_back();
        line.cjid = m_texts[e.text[0]];
        line.mc = m_texts[e.text[1]];
        line.dw = m_texts[e.text[2]];
        line.note = m_texts[e.text[3]];
        line.dedj = e.dedj;
        line.scdj = e.scdj;
        line.shl = e.shl;
        line.xs = e.xs;
        if (e.hasCjlb) line.cjlb = e.cjlb;
        line.stid = e.stid;
    }
}

TjbWriter::TjbWriter(db::Database& db) : m_db(db) {}
TjbWriter::~TjbWriter() = default;

void TjbWriter::write(qint64 id, const std::vector<int>& fields, const std::vector<double>& values) {
    if (fields.empty()) return;
    auto it = m_updates.find(fields);
    if (it == m_updates.end()) {
        // A writer lives for one run, often of one row: the texts of the
        // statements outlive it, the statements themselves the database
        // keeps prepared.
        thread_local std::map<std::vector<int>, QString> texts;
        auto text = texts.find(fields);
        if (text == texts.end()) {
            QString sql = QStringLiteral("UPDATE tjb SET ");
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) sql += QStringLiteral(", ");
                sql += quotedNames().at(fields[i]) + QStringLiteral(" = ?");
            }
            sql += QStringLiteral(" WHERE id = ?");
            if (texts.size() >= 256) texts.clear();  // a bound on sets of fields seldom written
            text = texts.emplace(fields, sql).first;
        }
        it = m_updates.emplace(fields, std::make_unique<db::Query>(m_db, text->second)).first;
    }
    db::Query& q = *it->second;
    for (size_t i = 0; i < fields.size(); ++i) {
        const double v = values[size_t(fields[i])];
        q.bind(int(i) + 1, isNullValue(v) ? QVariant() : QVariant(v));
    }
    q.bind(int(fields.size()) + 1, id);
    q.run();
}

void TjbWriter::writechanged(qint64 id, const std::vector<int>& fields, const std::vector<char>& changed,
                             const std::vector<double>& values) {
    m_scratch.clear();
    for (int f : fields)
        if (changed[size_t(f)]) m_scratch.push_back(f);
    write(id, m_scratch, values);
}

void TjbWriter::writepercentprices(qint64 id, const std::vector<PercentagePrice>& prices) {
    for (const PercentagePrice& p : prices) {
        if (p.held) continue;
        if (!m_percent)
            m_percent = std::make_unique<db::Query>(
                m_db, QStringLiteral("UPDATE hlb SET dedj = ?, scdj = ? WHERE id = ? AND cjid = ?"));
        m_percent->run({p.dedj, p.scdj, id, p.cjid});
    }
}

PricingSettings pricingsettings(const project::ProjectSession& session, int mode) {
    PricingSettings s;
    s.sheet = session.cursheet;
    s.mode = mode;
    s.unitpricemode = session.unitpricemode != 0;
    s.option23 = session.optionflags[23] == -1;
    s.pricedecimals = num::patternDecimals(session.pricefmt);
    s.totaldecimals = num::patternDecimals(session.totalfmt);
    return s;
}

std::optional<PricingRow> readpricingrow(db::Database& db, qint64 id, const std::vector<int>& fields) {
    // Made again only when the set of fields changes, as the row query is.
    thread_local std::vector<int> cachedFields;
    thread_local QString sql;
    if (sql.isEmpty() || cachedFields != fields) {
        sql = rowColumns(fields) + QStringLiteral(" WHERE t.id = ?");
        cachedFields = fields;
    }
    db::Query q(db, sql);
    q.bind({id});
    if (!q.next()) return std::nullopt;
    PricingRow row = pricingrowof(q, fields);
    row.id = id;
    readresourcesof(db, row);
    return row;
}

PriceRowOutcome pricerow(project::ProjectSession& session, qint64 id, int mode) {
    if (!session.projectdb || !session.projectdb->isOpen()) return PriceRowOutcome::NoRow;
    const FeeProblemRun problemrun(session);
    ensureCompiled(session);
    PricingRun run(session, mode);
    // Inside the caller's transaction no savepoint is taken for a row
    // whose writes are one statement.
    if (session.projectdb->transactionDepth() > 0) return run.priceoneinside(id);
    db::Transaction tx(*session.projectdb);
    const PriceRowOutcome outcome = run.priceone(id);
    if (outcome == PriceRowOutcome::NoRow) return outcome;
    tx.commit();
    return outcome;
}

void pricerows(project::ProjectSession& session, const std::vector<qint64>& ids, int mode) {
    if (!session.projectdb || !session.projectdb->isOpen() || ids.empty()) return;
    const FeeProblemRun problemrun(session);
    ensureCompiled(session);
    PricingRun run(session, mode);
    db::Transaction tx(*session.projectdb);
    run.pricemany(ids);
    tx.commit();
}

PriceRowOutcome pricerow(project::ProjectSession& session, grid::GridData& sheetgrid, int gridrow, int mode) {
    qint64 id = 0;
    if (gridrow >= 0 && gridrow < sheetgrid.rowCount() && sheetgrid.colCount() > 0) {
        bool ok = false;
        const qint64 v = sheetgrid.text(gridrow, sheetgrid.colCount() - 1).trimmed().toLongLong(&ok);
        if (ok) id = v;
    }
    const PriceRowOutcome outcome = pricerow(session, id, mode);
    int row = gridrow;
    sheet::refreshrow(session, sheetgrid, row, id);
    return outcome;
}

}  // namespace gj::calc
