// The connection's cache of prepared statements. Pricing and the roll-up
// run the same few statements for every row of a sheet; preparing a
// statement costs more than running it, so each text is prepared once and
// its statement reused while the connection is open.
#include "platform/db/db_internal.h"

#include <cstring>

namespace gj::db::detail {

sqlite3_stmt* StatementCache::take(const QString& sql, quint64 generation, StatementShape* shape,
                                   std::shared_ptr<Slot>* place) {
    if (generation != m_generation) {
        clear();
        m_generation = generation;
    }
    const auto it = m_slots.constFind(sql);
    if (it == m_slots.constEnd()) return nullptr;
    *place = it.value();
    Slot& slot = **place;
    if (slot.statements.empty()) return nullptr;
    Kept& kept = slot.statements.back();
    sqlite3_stmt* st = kept.stmt;
    *shape = std::move(kept.shape);
    slot.statements.pop_back();
    --m_idle;
    return st;
}

void StatementCache::give(const QString& sql, sqlite3_stmt* stmt, quint64 generation, StatementShape&& shape,
                          const std::shared_ptr<Slot>& place) {
    if (generation != m_generation) {
        if (generation < m_generation) {
            sqlite3_finalize(stmt);
            return;
        }
        clear();
        m_generation = generation;
    }
    Slot* held = place && place->held ? place.get() : nullptr;
    if (!held) {
        std::shared_ptr<Slot>& made = m_slots[sql];
        if (!made) made = std::make_shared<Slot>();
        held = made.get();
    }
    Slot& slot = *held;
    slot.statements.push_back(Kept{stmt, std::move(shape)});
    slot.lastGiven = ++m_clock;
    ++m_idle;
    if (m_idle <= kCapacity) return;
    // Over capacity: the slot given back to longest ago loses a statement.
    auto oldest = m_slots.end();
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
        if (!(*it)->statements.empty() && (oldest == m_slots.end() || (*it)->lastGiven < (*oldest)->lastGiven))
            oldest = it;
    Slot& lost = **oldest;
    sqlite3_finalize(lost.statements.back().stmt);
    lost.statements.pop_back();
    --m_idle;
    if (lost.statements.empty()) {
        lost.held = false;
        m_slots.erase(oldest);
    }
}

sqlite3_stmt*& StatementCache::guardStatement(int level, bool ending) {
    const size_t at = size_t(level - 1) * 2 + (ending ? 1 : 0);
    if (m_guard.size() <= at) m_guard.resize(at + 1, nullptr);
    return m_guard[at];
}

void StatementCache::clear() {
    for (sqlite3_stmt* st : m_guard) sqlite3_finalize(st);
    m_guard.clear();
    for (const std::shared_ptr<Slot>& slot : m_slots) {
        for (const Kept& kept : slot->statements) sqlite3_finalize(kept.stmt);
        slot->statements.clear();
        slot->held = false;
    }
    m_slots.clear();
    m_idle = 0;
}

bool declaredYesNo(const char* declared) {
    if (!declared) return false;
    // Upper-cased ASCII copy; anything else goes the long way.
    char u[64];
    size_t n = 0;
    for (const char* p = declared; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 0x80 || n + 1 >= sizeof u)
            return kindFromDeclared(QString::fromUtf8(declared)).kind == ColumnKind::YesNo;
        u[n++] = char(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    }
    u[n] = '\0';
    const char* start = u;
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r' || *start == '\f' || *start == '\v')
        ++start;
    return std::strstr(u, "YESNO") || std::strstr(u, "YES/NO") || std::strncmp(start, "BIT", 3) == 0 ||
           std::strstr(u, "BOOL") || std::strstr(u, "LOGICAL");
}

}  // namespace gj::db::detail
