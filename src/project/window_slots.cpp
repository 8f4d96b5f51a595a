/*
 * Manages the project windows' sessions and the one extra database that can be open beside them.
 * takeslot fills a free slot and makes it current; closeprojectwindow empties the current one and
 * picks a successor. A side file lives in the SideSlot handle that openside returns, while m_side
 * only points at its database, so the handle must not outlive the WindowSlots.
 */
#include "project/window_slots.h"

#include <QFileInfo>

#include "platform/ui/messages.h"
#include "project/project_error.h"

namespace gj::project {

WindowSlots& windowslots() {
    static WindowSlots instance;
    return instance;
}

// ---- side slot ----

SideSlot::SideSlot(WindowSlots& owner, std::unique_ptr<db::Database> db)
    : m_slots(&owner), m_db(std::move(db)) {
    // The owner gets a bare pointer, on which both sideslot() and the already-open test in
    // openside rely.
    m_slots->m_side = m_db.get();
}

SideSlot::~SideSlot() {
    // Cleared first, so sideslot() no longer gives out the database once closing starts.
    m_slots->m_side = nullptr;
    if (m_db && m_db->isOpen()) m_db->close();
}

SideSlot WindowSlots::openside(const QString& path, SideAccess access) {
    if (m_side) throw ProjectError(QStringLiteral("另一个工程文件正在使用，请稍后再试。"));
    const CheckResult check = checkprojectfile(path);
    if (!check.ok()) throw ProjectCheckError(check.outcome, check.message);
    auto db = std::make_unique<db::Database>();
    try {
        db->open(path, access == SideAccess::ReadOnly ? db::OpenMode::ReadOnly : db::OpenMode::ReadWrite);
    } catch (const db::DbError& e) {
        throw ProjectError(e.message());
    }
    // Built straight into the caller's object, which is needed because SideSlot can be neither
    // copied nor moved.
    return SideSlot(*this, std::move(db));
}

// ---- window slots ----

WindowSlots::WindowSlots() = default;

WindowSlots::~WindowSlots() = default;

WindowSlots::TakeResult WindowSlots::takeslot(const QString& path) {
    // Only the last four characters count, case and all.
    if (!path.endsWith(QLatin1String("vxqd"), Qt::CaseSensitive)) {
        ui::tell(kNotAProjectName, ui::Style::Exclamation);
        return {nullptr, kNotAProjectName};
    }
    int free = -1;
    for (int n = 0; n < kSlotCount && free < 0; ++n)
        if (!m_slots[size_t(n)]) free = n;
    if (free < 0) {
        ui::tell(kTooManyWindows, ui::Style::Exclamation);
        return {nullptr, kTooManyWindows};
    }
    // Counted before the slot is filled, or the first window would not switch the tools on.
    const bool first = count() == 0;
    auto& s = m_slots[size_t(free)];
    s = std::make_unique<ProjectSession>(free);
    s->workcopypath = path;
    m_curwindow = free;
    if (first && m_notify.projecttools) m_notify.projecttools(true);
    return {s.get(), {}};
}

void WindowSlots::closeprojectwindow() {
    if (!m_curwindow) return;
    const int n = *m_curwindow;
    // The slot is emptied before released runs, so session(n) is already null there although
    // curwindow still says n.
    std::unique_ptr<ProjectSession> session = std::move(m_slots[size_t(n)]);
    if (!session) return;
    if (m_notify.released) m_notify.released(n);
    session->closedatabases();
    session.reset();

    m_curwindow.reset();
    // With 0 and 2 left after closing 3, window 2 becomes current.
    for (int k = kSlotCount - 1; k >= 0; --k)
        if (m_slots[size_t(k)]) {
            m_curwindow = k;
            break;
        }
    if (!m_curwindow) {
        if (m_notify.projecttools) m_notify.projecttools(false);
        if (m_notify.sweepworkingcopies) m_notify.sweepworkingcopies();
    }
}

void WindowSlots::releaseslot(int slot) {
    if (!setcurrent(slot)) return;
    closeprojectwindow();
}

bool WindowSlots::setcurrent(int slot) {
    if (!taken(slot)) return false;
    m_curwindow = slot;
    return true;
}

ProjectSession* WindowSlots::current() { return m_curwindow ? session(*m_curwindow) : nullptr; }

ProjectSession* WindowSlots::session(int slot) {
    return slot >= 0 && slot < kSlotCount ? m_slots[size_t(slot)].get() : nullptr;
}

bool WindowSlots::taken(int slot) const { return slot >= 0 && slot < kSlotCount && m_slots[size_t(slot)]; }

int WindowSlots::count() const {
    int c = 0;
    for (const auto& s : m_slots) c += s ? 1 : 0;
    return c;
}

// The earlier current window is not restored: unless a visit changes it, the lowest open slot
// stays current.
void WindowSlots::foreachwindow(const std::function<void(ProjectSession&)>& visit) {
    for (int n = kSlotCount - 1; n >= 0; --n) {
        if (!setcurrent(n)) continue;
        visit(*m_slots[size_t(n)]);
    }
}

}  // namespace gj::project
