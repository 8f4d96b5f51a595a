#pragma once
// The four project-window slots, the current window (curwindow) and the side
// slot that holds a second project file for a short while (a template being
// applied, the source of an import). The main window owns one WindowSlots;
// it learns of what it must do (project tools on/off, the sweep of left-over
// working copies, per-window clean-up) through the notifications.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/database.h"
#include "project/project_error.h"
#include "project/project_schema.h"
#include "project/project_session.h"

namespace gj::project {

class WindowSlots;

inline const QString kNotAProjectName = QStringLiteral("当前文件格式不对,不能打开!");
inline const QString kTooManyWindows = QStringLiteral("打开过多窗口，请关闭部分窗口！");

// A refusal of the check a second project file must pass; outcome tells
// which one, so a caller can word it its own way (a too-old template).
class ProjectCheckError : public ProjectError {
public:
    ProjectCheckError(ProjectCheck outcome, const QString& message)
        : ProjectError(message), m_outcome(outcome) {}
    ProjectCheck outcome() const { return m_outcome; }

private:
    ProjectCheck m_outcome;
};

enum class SideAccess { ReadOnly, ReadWrite };

// The side slot held open for the life of this handle: the second project
// file is closed when the handle goes out of scope, whatever way the caller
// leaves. Only one can be open at a time.
class SideSlot {
public:
    ~SideSlot();
    SideSlot(const SideSlot&) = delete;
    SideSlot& operator=(const SideSlot&) = delete;
    SideSlot(SideSlot&&) = delete;
    SideSlot& operator=(SideSlot&&) = delete;

    db::Database& db() { return *m_db; }
    db::Database* operator->() { return m_db.get(); }

private:
    friend class WindowSlots;
    SideSlot(WindowSlots& owner, std::unique_ptr<db::Database> db);
    WindowSlots* m_slots;
    std::unique_ptr<db::Database> m_db;
};

class WindowSlots {
public:
    static constexpr int kSlotCount = 4;

    struct Notifications {
        // The project tools of the main window: on with the first window,
        // off when the last one closes.
        std::function<void(bool on)> projecttools;
        // After the last window closed: delete the working copies left in
        // the program folder.
        std::function<void()> sweepworkingcopies;
        // A slot is being released: the window's own clean-up (undo rings).
        std::function<void(int slot)> released;
    };

    struct TakeResult {
        ProjectSession* session = nullptr;
        QString error;  // the refusal shown, empty on success
        bool ok() const { return session != nullptr; }
    };

    WindowSlots();
    ~WindowSlots();
    WindowSlots(const WindowSlots&) = delete;
    WindowSlots& operator=(const WindowSlots&) = delete;

    void setnotifications(Notifications n) { m_notify = std::move(n); }

    // Takes the lowest free slot for a window on `path` (its working copy),
    // makes it current and gives its new session, whose databases the
    // opening then fills. Refuses, with an exclamation box and nothing
    // changed, a path whose last four characters are not exactly "vxqd" and
    // a fifth window.
    TakeResult takeslot(const QString& path);

    // Releases the current window's slot: the session and its databases are
    // closed, the highest remaining slot becomes current; after the last one
    // curwindow is empty and the tools-off and sweep notifications follow.
    void closeprojectwindow();
    // Makes `slot` current and releases it.
    void releaseslot(int slot);

    // A window event of `slot` makes it current; false for a free slot.
    bool setcurrent(int slot);
    std::optional<int> curwindow() const { return m_curwindow; }
    // No window is current (a click on the main window's empty area).
    void clearcurrent() { m_curwindow.reset(); }
    // The current window's session; nullptr when none is current.
    ProjectSession* current();
    ProjectSession* session(int slot);
    bool taken(int slot) const;
    int count() const;

    // Visits every open window from slot 3 down to 0, making each current
    // before the call (shutdown, window state). A window the call closes is
    // not visited again.
    void foreachwindow(const std::function<void(ProjectSession&)>& visit);

    // ---- side slot ----
    // Opens a second project file after checkprojectfile; read-only unless
    // asked otherwise. Throws ProjectCheckError when the check refuses it and
    // ProjectError when it cannot be opened or a side file is already open.
    SideSlot openside(const QString& path, SideAccess access = SideAccess::ReadOnly);
    // The open side database, nullptr when none.
    db::Database* sideslot() { return m_side; }

private:
    friend class SideSlot;
    std::array<std::unique_ptr<ProjectSession>, kSlotCount> m_slots;
    std::optional<int> m_curwindow;
    db::Database* m_side = nullptr;
    Notifications m_notify;
};

// The program's one set of project-window slots.
WindowSlots& windowslots();

}  // namespace gj::project
