#include "app/open_project.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/recent_list.h"
#include "app/region_database.h"
#include "platform/common/shared_procedures.h"
#include "app/startup_hooks.h"
#include "app/working_copy.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

// Locks of the copies open windows work on, by their window's session.
std::map<const project::ProjectSession*, WorkingCopyLock>& heldlocks() {
    static std::map<const project::ProjectSession*, WorkingCopyLock> locks;
    return locks;
}

// Copies left by an earlier run that an opening took up and then refused:
// kept locked for the rest of this run so that the sweep does not delete
// what may be unsaved work; recovery offers them at the next start.
std::map<QString, WorkingCopyLock>& keptlocks() {
    static std::map<QString, WorkingCopyLock> locks;
    return locks;
}

// Drops the locks of sessions that are no longer in a slot.
void prune(project::WindowSlots& windows) {
    auto& locks = heldlocks();
    for (auto it = locks.begin(); it != locks.end();) {
        bool alive = false;
        for (int n = 0; n < project::WindowSlots::kSlotCount && !alive; ++n)
            alive = windows.session(n) == it->first;
        it = alive ? std::next(it) : locks.erase(it);
    }
}

// Removes a copy this opening made, with what SQLite may have left beside it.
void removecopy(const QString& copy) {
    QFile::remove(copy);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(copy + QLatin1String(suffix));
}

void applytools(BarModel& bars, const project::ToolStates& tools) {
    for (const project::ToolState& t : tools) {
        auto set = [&](ToolProperty p, const QVariant& v) {
            if (t.band.isEmpty())
                bars.set(t.tool, p, v);
            else
                bars.setinband(t.band, t.tool, p, v);
        };
        if (t.visible) set(ToolProperty::Visible, *t.visible);
        if (t.enabled) set(ToolProperty::Enabled, *t.enabled);
        if (t.caption) set(ToolProperty::Caption, *t.caption);
    }
}

}  // namespace

QString canonicalprojectpath(const QString& path) {
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

QString workingcopyfor(const QString& programfolder, const QString& path) {
    const QString canonical = canonicalprojectpath(path);
    QString title = common::filetitle(canonical);
    if (title.isEmpty()) title = QFileInfo(canonical).fileName();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return QDir(programfolder)
        .filePath(QStringLiteral("~$") + title + QLatin1Char('~') + QString::fromLatin1(hash) +
                  QStringLiteral(".vxqd"));
}

OpenProjectHooks& openprojecthooks() {
    static OpenProjectHooks hooks;
    return hooks;
}

OpenGcResult opengcfile(const OpenGcContext& ctx, const QString& path) {
    OpenGcResult result;
    if (!ctx.windows) return result;
    project::WindowSlots& windows = *ctx.windows;
    if (!common::fileexists(path)) {
        ui::tell(kProjectMissing, ui::Style::Information);
        if (startuphooks().showwizard) startuphooks().showwizard();
        result.outcome = OpenGcOutcome::Missing;
        return result;
    }
    markrecentreload();
    const QString canonical = canonicalprojectpath(path);
    const QString copy = workingcopyfor(ctx.programfolder, canonical);
    result.workingcopy = copy;

    // A window that already works on the file is brought forward.
    for (int n = 0; n < project::WindowSlots::kSlotCount; ++n) {
        const project::ProjectSession* s = windows.session(n);
        if (s && !s->projectpath.isEmpty() && canonicalprojectpath(s->projectpath) == canonical) {
            windows.setcurrent(n);
            if (openprojecthooks().activatewindow) openprojecthooks().activatewindow(n);
            result.outcome = OpenGcOutcome::Activated;
            result.slot = n;
            return result;
        }
    }
    prune(windows);

    // The working copy: taken up when one is left and nobody holds it,
    // otherwise made by the safe copy.
    WorkingCopyLock lock;
    bool made = false;
    if (auto kept = keptlocks().find(copy); kept != keptlocks().end()) {
        lock = std::move(kept->second);
        keptlocks().erase(kept);
    }
    if (!lock.isLocked()) {
        if (QFileInfo(copy).isFile()) {
            if (!lock.acquire(copy)) {
                ui::tell(kProjectInUse, ui::Style::Information);
                result.outcome = OpenGcOutcome::InUse;
                return result;
            }
        } else {
            // A file that is no project, or too old, is refused before any
            // copy is made; the user's file is only read.
            const project::CheckResult check = project::checkprojectfile(canonical);
            if (!check.ok()) {
                ui::tell(check.message, ui::Style::Exclamation);
                result.outcome = OpenGcOutcome::CopyFailed;
                return result;
            }
            try {
                project::copyprojectfile(canonical, copy);
            } catch (const project::ProjectError& e) {
                ui::tell(e.message(), ui::Style::Exclamation);
                result.outcome = OpenGcOutcome::CopyFailed;
                return result;
            }
            made = true;
            if (!lock.acquire(copy)) {
                // Another instance took the fresh copy in the meantime: it is theirs now.
                ui::tell(kProjectInUse, ui::Style::Information);
                result.outcome = OpenGcOutcome::InUse;
                return result;
            }
        }
    }

    // Gives up the slot and the copy after a failure; a copy left by an
    // earlier run stays, locked, until the program ends.
    auto abandon = [&](OpenGcOutcome outcome) {
        if (made) {
            removecopy(copy);
            lock.release();
        } else {
            keptlocks()[copy] = std::move(lock);
        }
        result.outcome = outcome;
        return result;
    };

    const auto taken = windows.takeslot(copy);
    if (!taken.ok()) return abandon(OpenGcOutcome::NoSlot);
    project::ProjectSession& session = *taken.session;
    result.slot = session.slot();

    project::OpenContext octx;
    octx.programfolder = ctx.programfolder;
    octx.regioncode = ctx.regioncode;
    project::OpenResult opened = project::openfile(session, copy, octx);
    if (!opened.ok()) {
        // The copy is still locked while the slot goes, so the sweep that
        // follows the last window cannot take it.
        windows.releaseslot(result.slot);
        result.slot = -1;
        return abandon(OpenGcOutcome::Refused);
    }

    session.projectpath = canonical;
    heldlocks()[&session] = std::move(lock);
    if (ctx.bars) applytools(*ctx.bars, opened.tools);
    if (openprojecthooks().showwindow) openprojecthooks().showwindow(session, opened);

    if (ctx.systemdb) {
        try {
            addrecent(*ctx.systemdb, canonical);
            const RecentFill fill = fillrecentlist(*ctx.systemdb);
            if (ctx.bars) applyrecenttools(*ctx.bars, fill.tools);
        } catch (const db::DbError&) {
            // The project is open; only the recent list missed this opening.
        }
    }
    result.outcome = OpenGcOutcome::Opened;
    return result;
}

OpenGcResult opengcfile(const QString& path) {
    OpenGcContext ctx;
    ctx.windows = &windowslots();
    ctx.programfolder = files::ProgramFolder::home();
    ctx.regioncode = appstate().region.regioncode;
    ctx.systemdb = systemdb();
    ctx.bars = &mainbars();
    return opengcfile(ctx, path);
}

void releaseworkingcopy(const project::ProjectSession* session) { heldlocks().erase(session); }

void releaseclosedworkingcopies(project::WindowSlots& windows) { prune(windows); }

void releaseclosedworkingcopies() { prune(windowslots()); }

bool holdsworkingcopy(const project::ProjectSession* session) {
    const auto it = heldlocks().find(session);
    return it != heldlocks().end() && it->second.isLocked();
}

void releaseallworkingcopies() {
    heldlocks().clear();
    keptlocks().clear();
}

}  // namespace gj::app
