#include "app/open_project.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <new>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/project_files.h"
#include "app/recent_list.h"
#include "app/region_database.h"
#include "platform/common/shared_procedures.h"
#include "app/startup_hooks.h"
#include "app/tool_states.h"
#include "app/working_copy.h"
#include "platform/db/database.h"
#include "platform/files/durable_files.h"
#include "platform/files/file_access.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "project/copy_origin.h"
#include "project/password.h"
#include "project/file_companions.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_lock.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

// What an opening holds for its window: the working copy's lock and the
// lock beside the user's file.
struct Claim {
    WorkingCopyLock copy;
    project::ProjectLock file;
    bool made = false;  // the working copy was made by this opening
    // The check of the user's file, still running while the window loads
    // the working copy made of it.
    std::unique_ptr<project::SourceCheck> checking;
};

// Claims of the copies open windows work on, by their window's session.
std::map<const project::ProjectSession*, Claim>& heldclaims() {
    static std::map<const project::ProjectSession*, Claim> claims;
    return claims;
}

// Copies left by an earlier run that an opening took up and then refused:
// kept locked for the rest of this run, so no other instance takes them
// meanwhile; recovery offers them at the next start.
std::map<QString, WorkingCopyLock>& keptlocks() {
    static std::map<QString, WorkingCopyLock> locks;
    return locks;
}

// Drops the claims of sessions that are no longer in a slot.
void prune(project::WindowSlots& windows) {
    auto& claims = heldclaims();
    for (auto it = claims.begin(); it != claims.end();) {
        bool alive = false;
        for (int n = 0; n < project::WindowSlots::kSlotCount && !alive; ++n)
            alive = windows.session(n) == it->first;
        it = alive ? std::next(it) : claims.erase(it);
    }
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A refusal of the file: the program's text first, then the file.
void tellrefusal(const QString& message, const QString& file) {
    // A refusal that names the file already says which it is.
    const bool named = message.contains(native(file)) || message.contains(file);
    ui::tell(named ? message : message + QLatin1Char('\n') + native(file), ui::Style::Exclamation);
}

// The name beside `file` the work of a left copy is saved under.
QString recoveredname(const QString& file) {
    const QFileInfo fi(file);
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QStringLiteral("(恢复)") : QStringLiteral("(恢复%1)").arg(n);
        const QString candidate = fi.absoluteDir().filePath(fi.completeBaseName() + suffix + QStringLiteral(".vxqd"));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// What a prompt says when nobody is asked: the cautious answer.
ui::Answer unasked(ui::Style style) {
    switch (style) {
        case ui::Style::Information:
        case ui::Style::Exclamation: return ui::Answer::Ok;
        case ui::Style::YesNoCancel: return ui::Answer::Cancel;
        default: return ui::Answer::No;
    }
}

// While a window loads a working copy whose source is still checked,
// whatever the loading asks or tells waits for the check; when the source
// failed it, nothing is shown (the opening is undone and the file told as
// damaged instead). Installed for the life of this object.
class CheckGate {
public:
    explicit CheckGate(project::SourceCheck* check) : m_check(check) {
        if (!m_check) return;
        m_prompts = ui::setPrompter(nullptr);
        ui::setPrompter(std::make_unique<Prompts>(*this));
        m_inputs = ui::setInputAsker(nullptr);
        if (m_inputs) ui::setInputAsker(std::make_unique<Inputs>(*this));
        m_passwords = project::setpasswordprompter(nullptr);
        if (m_passwords) project::setpasswordprompter(std::make_unique<Passwords>(*this));
    }
    ~CheckGate() {
        if (!m_check) return;
        ui::setPrompter(std::move(m_prompts));
        ui::setInputAsker(std::move(m_inputs));
        project::setpasswordprompter(std::move(m_passwords));
    }
    CheckGate(const CheckGate&) = delete;
    CheckGate& operator=(const CheckGate&) = delete;

private:
    struct Prompts : ui::Prompter {
        CheckGate& g;
        explicit Prompts(CheckGate& gate) : g(gate) {}
        ui::Answer prompt(ui::Style style, const QString& text, const QString& title) override {
            return g.m_check->sound() ? g.m_prompts->prompt(style, text, title) : unasked(style);
        }
        ui::Answer promptwithdetail(ui::Style style, const QString& text, const QString& title,
                                    const QString& detail) override {
            return g.m_check->sound() ? g.m_prompts->promptwithdetail(style, text, title, detail) : unasked(style);
        }
    };
    struct Inputs : ui::InputAsker {
        CheckGate& g;
        explicit Inputs(CheckGate& gate) : g(gate) {}
        QString input(const QString& prompt, const QString& title, const QString& defaulttext) override {
            return g.m_check->sound() ? g.m_inputs->input(prompt, title, defaulttext) : QString();
        }
    };
    struct Passwords : project::PasswordPrompter {
        CheckGate& g;
        explicit Passwords(CheckGate& gate) : g(gate) {}
        bool prompt(const std::function<bool(const QString&)>& check) override {
            return g.m_check->sound() && g.m_passwords->prompt(check);
        }
    };

    project::SourceCheck* m_check;
    std::unique_ptr<ui::Prompter> m_prompts;
    std::unique_ptr<ui::InputAsker> m_inputs;
    std::unique_ptr<project::PasswordPrompter> m_passwords;
};

// ---- the steps of an opening ----

// Step 1: the file must exist and be readable; one closed to this user is
// told as such, not as missing.
bool userfileexists(const QString& path, OpenGcResult& result) {
    if (common::fileexists(path)) return true;
    const QString closed = files::closedtext(path);
    if (closed.isEmpty())
        ui::tell(kProjectMissing, ui::Style::Information);
    else
        ui::tell(closed, ui::Style::Exclamation);
    if (startuphooks().showwizard) startuphooks().showwizard();
    result.outcome = OpenGcOutcome::Missing;
    return false;
}

// A window that already works on the file is brought forward.
bool activateopenwindow(project::WindowSlots& windows, const QString& canonical, OpenGcResult& result) {
    for (int n = 0; n < project::WindowSlots::kSlotCount; ++n) {
        const project::ProjectSession* s = windows.session(n);
        if (s && !s->projectpath.isEmpty() && canonicalprojectpath(s->projectpath) == canonical) {
            windows.setcurrent(n);
            if (openprojecthooks().activatewindow) openprojecthooks().activatewindow(n);
            result.outcome = OpenGcOutcome::Activated;
            result.slot = n;
            return true;
        }
    }
    return false;
}

// The locks, before anything is looked at or made: the working copy's,
// then the one beside the user's file.
bool claim(const QString& canonical, const QString& copy, Claim& c, OpenGcResult& result) {
    if (auto kept = keptlocks().find(copy); kept != keptlocks().end()) {
        c.copy = std::move(kept->second);
        keptlocks().erase(kept);
    }
    if (!c.copy.isLocked() && !c.copy.acquire(copy)) {
        ui::tell(kProjectInUse, ui::Style::Information);
        result.outcome = OpenGcOutcome::InUse;
        return false;
    }
    const auto answer = c.file.acquire(canonical, [&](const std::optional<project::LockOwner>& owner) {
        return ui::ask(project::projectlockquestion(canonical, owner), ui::Style::QuestionExclamation) ==
               ui::Answer::Yes;
    });
    if (answer == project::ProjectLock::Outcome::Declined) {
        c.copy.release();
        result.outcome = OpenGcOutcome::Declined;
        return false;
    }
    return true;
}

// A file that is no project, too old or too new is refused before any copy
// is made; the user's file is only read. A file carrying a journal cannot
// be read so: its copy is checked instead.
bool checkbeforecopy(const QString& canonical, OpenGcResult& result) {
    if (project::hasjournal(canonical)) return true;
    const project::CheckResult check = project::checkprojectfile(canonical);
    if (check.ok()) return true;
    tellrefusal(check.message, canonical);
    result.outcome = OpenGcOutcome::Refused;
    return false;
}

// Step 3: the user's file into the working copy (under its lock), with the
// record of what it was made from. With `checklater`, a compact file's
// check goes on while the window loads (Claim::checking).
bool makeworkingcopy(const QString& canonical, const QString& copy, Claim& c, OpenGcResult& result,
                     bool checklater) {
    if (!checkbeforecopy(canonical, result)) return false;
    project::CopyOrigin origin{canonical, {}};
    if (const auto stamp = project::stampof(canonical)) origin.stamps << *stamp;
    project::writecopyorigin(copy, origin);
    try {
        if (checklater)
            c.checking = project::copyprojectfilechecking(canonical, copy);
        else
            project::copyprojectfile(canonical, copy);
    } catch (const project::ProjectError& e) {
        project::removecopyorigin(copy);
        ui::tellfailure(e);
        result.outcome = OpenGcOutcome::CopyFailed;
        return false;
    }
    c.made = true;
    if (project::hasjournal(canonical)) {
        const project::CheckResult check = project::checkprojectfile(copy);
        if (!check.ok()) {
            discardworkingcopy(copy);
            c.made = false;
            tellrefusal(check.message, canonical);
            result.outcome = OpenGcOutcome::Refused;
            return false;
        }
    }
    return true;
}

// Whether a left copy still belongs to the user's file as it is now.
bool leftoverisfresh(const QString& canonical, const QString& copy) {
    if (const auto origin = project::readcopyorigin(copy)) return project::originmatches(*origin, canonical);
    // A copy without its record (made by an older version): it is taken
    // for the file's unless the file was written after the copy last was.
    return QFileInfo(canonical).lastModified() <= QFileInfo(copy).lastModified();
}

enum class Leftover { TakeUp, Fresh, Recovered, Declined, Failed };

// Step 4: a copy left by a crash. Its journal is rolled back, so it holds
// its last committed state. When the user's file changed since the copy
// was made, the user chooses: the newer file (the left work goes to 备份文件)
// or the left work saved beside the file under a new name.
// A copy the user declined at 恢复上次文件 is not the file's work: the file
// opens as it was saved, and the declined copy is set aside under a name of
// its own beside it (with its origin record), declined as before, so that
// nothing of it is lost while the window works on a new copy.
void setasidedeclined(const QString& copy) {
    QString aside;
    for (int n = 1;; ++n) {
        aside = copy.chopped(5) + QStringLiteral("~%1.vxqd").arg(n);
        if (!QFileInfo::exists(aside)) break;
    }
    project::copyprojectfile(copy, aside);
    if (const auto origin = project::readcopyorigin(copy)) project::writecopyorigin(aside, *origin);
    discardworkingcopy(copy);
    markdiscardable(aside);
}

Leftover takeupleftover(const OpenGcContext& ctx, const QString& canonical, const QString& copy,
                        QString& recovered) {
    project::rollbackjournal(copy);
    if (isdiscardable(copy)) {
        try {
            setasidedeclined(copy);
        } catch (const project::ProjectError& e) {
            ui::tellfailure(e);
            return Leftover::Failed;
        }
        return Leftover::Fresh;
    }
    if (leftoverisfresh(canonical, copy)) return Leftover::TakeUp;
    const QString beside = recoveredname(canonical);
    const ui::Answer answer = ui::ask(kStaleCopyQuestion.arg(native(canonical), QFileInfo(beside).fileName()),
                                      ui::Style::YesNoCancel);
    if (answer == ui::Answer::Cancel) return Leftover::Declined;
    try {
        if (answer == ui::Answer::Yes) {
            const QString folder = QDir(ctx.programfolder).filePath(kBackupFolder);
            QDir().mkpath(folder);
            project::copyprojectfile(copy, QDir(folder).filePath(common::filetitle(canonical) + QStringLiteral(".vxqd")));
            discardworkingcopy(copy);
            return Leftover::Fresh;
        }
        project::copyprojectfile(copy, beside);
    } catch (const project::ProjectError& e) {
        ui::tellfailure(e);
        return Leftover::Failed;
    }
    discardworkingcopy(copy);
    recovered = beside;
    return Leftover::Recovered;
}

// The copy the window will work on, taken up or made.
enum class Prepared { Ready, Failed, Reopen };
Prepared prepareworkingcopy(const OpenGcContext& ctx, const QString& canonical, const QString& copy, Claim& c,
                            OpenGcResult& result, QString& reopen) {
    // Temporary files of this project that a killed write left beside it.
    project::removeleftovers(canonical);
    project::removeleftovers(copy);
    if (QFileInfo(copy).isFile()) {
        switch (takeupleftover(ctx, canonical, copy, reopen)) {
            case Leftover::TakeUp:
                unmarkdiscardable(copy);
                return Prepared::Ready;
            case Leftover::Fresh:
                break;  // made again below
            case Leftover::Recovered:
                return Prepared::Reopen;
            case Leftover::Declined:
                result.outcome = OpenGcOutcome::Declined;
                return Prepared::Failed;
            case Leftover::Failed:
                result.outcome = OpenGcOutcome::CopyFailed;
                return Prepared::Failed;
        }
    }
    return makeworkingcopy(canonical, copy, c, result, true) ? Prepared::Ready : Prepared::Failed;
}

// Gives up the slot and the copy after a failure; a copy left by an
// earlier run stays, locked, until the program ends.
void abandon(Claim& c, const QString& copy) {
    c.file.release();
    if (c.made) discardworkingcopy(copy);
    if (c.copy.isLocked() && QFileInfo(copy).isFile())
        keptlocks()[copy] = std::move(c.copy);
    else
        c.copy.release();
}

// Steps 3-4 end in a window: a slot, then openfile on the copy.
bool openwindow(const OpenGcContext& ctx, const QString& canonical, const QString& copy, Claim& c,
                OpenGcResult& result) {
    project::WindowSlots& windows = *ctx.windows;
    const auto taken = windows.takeslot(copy);
    if (!taken.ok()) {
        abandon(c, copy);
        result.outcome = OpenGcOutcome::NoSlot;
        return false;
    }
    project::ProjectSession& session = *taken.session;
    result.slot = session.slot();

    project::OpenContext octx;
    octx.programfolder = ctx.programfolder;
    octx.regioncode = ctx.regioncode;
    octx.userfile = canonical;
    project::OpenResult opened;
    {
        const CheckGate gate(c.checking.get());
        try {
            opened = project::openfile(session, copy, octx);
        } catch (const std::bad_alloc&) {
            // Refused as a file that cannot be read: the window goes, the
            // user's file was never written.
            opened.refusal = project::OpenRefusal::BadFormat;
            opened.message = ui::outofmemoryreading(canonical, QStringLiteral("工程未打开。"));
            ui::tell(opened.message, ui::Style::Exclamation);
        }
    }
    if (c.checking && !c.checking->sound()) {
        // The user's file failed its check while the window loaded: all of
        // it is undone, and the copy made again as a copy not yet read is,
        // which compacts a file that fails only in what a copy does not
        // carry, or refuses it.
        windows.releaseslot(result.slot);
        result.slot = -1;
        c.checking.reset();
        discardworkingcopy(copy);
        c.made = false;
        if (!makeworkingcopy(canonical, copy, c, result, false)) {
            abandon(c, copy);
            return false;
        }
        return openwindow(ctx, canonical, copy, c, result);
    }
    c.checking.reset();
    if (!opened.ok()) {
        // The copy is still locked while the slot goes, so the sweep that
        // follows the last window cannot take it.
        windows.releaseslot(result.slot);
        result.slot = -1;
        abandon(c, copy);
        result.outcome = OpenGcOutcome::Refused;
        return false;
    }
    session.projectpath = canonical;
    heldclaims()[&session] = std::move(c);
    if (ctx.bars) applytoolstates(*ctx.bars, opened.tools);
    if (openprojecthooks().showwindow) openprojecthooks().showwindow(session, opened);
    return true;
}

// Step 5: the recent list.
void recordrecent(const OpenGcContext& ctx, const QString& canonical) {
    if (!ctx.systemdb) return;
    try {
        addrecent(*ctx.systemdb, canonical);
        const RecentFill fill =
            fillrecentlist(*ctx.systemdb, ctx.windows ? openprojectfiles(*ctx.windows) : QStringList());
        if (ctx.bars) applyrecenttools(*ctx.bars, fill.tools);
    } catch (const db::DbError&) {
        // The project is open; only the recent list missed this opening.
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
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    // Room for "~$", "~", the hash, ".vxqd" and the longest companion suffix.
    const int room = files::namelimit(programfolder) - 2 - 1 - 8 - 5 - 16;
    while (!title.isEmpty() && QFile::encodeName(title).size() > room)
        title.chop(title.size() >= 2 && title.at(title.size() - 1).isLowSurrogate() ? 2 : 1);
    const QString copy =
        QDir(programfolder).filePath(QStringLiteral("~$") + title + QLatin1Char('~') + hash + QStringLiteral(".vxqd"));
    // A failure of the working copy is told naming the user's file.
    db::setshownname(copy, canonical);
    return copy;
}

OpenProjectHooks& openprojecthooks() {
    static OpenProjectHooks hooks;
    return hooks;
}

OpenGcResult opengcfile(const OpenGcContext& ctx, const QString& path) {
    OpenGcResult result;
    if (!ctx.windows) return result;
    if (!userfileexists(path, result)) return result;
    markrecentreload();
    const QString canonical = canonicalprojectpath(path);
    const QString copy = workingcopyfor(ctx.programfolder, canonical);
    result.workingcopy = copy;
    if (activateopenwindow(*ctx.windows, canonical, result)) {
        // The window was in front already, maybe: the status band says why
        // nothing else happened.
        if (ctx.bars) ctx.bars->setlabel(QStringLiteral("text"), kProjectAlreadyOpen.arg(canonical));
        return result;
    }
    prune(*ctx.windows);

    Claim c;
    if (!claim(canonical, copy, c, result)) return result;
    QString reopen;
    switch (prepareworkingcopy(ctx, canonical, copy, c, result, reopen)) {
        case Prepared::Ready:
            break;
        case Prepared::Reopen:
            abandon(c, copy);
            return opengcfile(ctx, reopen);
        case Prepared::Failed:
            abandon(c, copy);
            return result;
    }
    if (!openwindow(ctx, canonical, copy, c, result)) return result;
    // What the status band said of another project (its save) is not news
    // about this one.
    if (ctx.bars) ctx.bars->setlabel(QStringLiteral("text"), QString());
    recordrecent(ctx, canonical);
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

void releaseworkingcopy(const project::ProjectSession* session) { heldclaims().erase(session); }

void releaseclosedworkingcopies(project::WindowSlots& windows) { prune(windows); }

void releaseclosedworkingcopies() { prune(windowslots()); }

bool holdsworkingcopy(const project::ProjectSession* session) {
    const auto it = heldclaims().find(session);
    return it != heldclaims().end() && it->second.copy.isLocked();
}

void releaseallworkingcopies() {
    heldclaims().clear();
    keptlocks().clear();
}

void takeworkingcopy(const project::ProjectSession* session, WorkingCopyLock lock, const QString& path) {
    Claim& c = heldclaims()[session];
    c.copy = std::move(lock);
    c.made = true;
    retargetproject(session, path);
}

void recordsavedproject(const QString& path) {
    markrecentreload();
    OpenGcContext ctx;
    ctx.windows = &windowslots();
    ctx.systemdb = systemdb();
    ctx.bars = &mainbars();
    recordrecent(ctx, canonicalprojectpath(path));
}

void retargetproject(const project::ProjectSession* session, const QString& path) {
    const auto it = heldclaims().find(session);
    if (it == heldclaims().end()) return;
    project::ProjectLock& lock = it->second.file;
    if (lock.file() == path) return;
    // Best effort: a file another program holds keeps its lock.
    project::ProjectLock next;
    if (next.acquire(path, {}) == project::ProjectLock::Outcome::Taken) lock = std::move(next);
}

}  // namespace gj::app
