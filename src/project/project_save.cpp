#include "project/project_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <array>
#include <memory>
#include <unordered_map>

#include "calc/load_services.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/copy_origin.h"
#include "project/file_companions.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

const QString kMixRow = QStringLiteral("配合比换算");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString savefailed(const QString& file, const QString& why) {
    return QStringLiteral("保存工程文件失败：%1\n%2").arg(native(file), why);
}

bool isuntitled(const QString& path) { return path.isEmpty() || path.contains(kUntitledName); }

qint64 changesof(const db::Database& d) { return d.handle() ? sqlite3_total_changes64(d.handle()) : -1; }

// The sheet order as a save last wrote it: the connection and its count
// of changed rows right after, the unit and mode it was written for, and
// the three sheet grids, watched for any row added, removed, moved or
// given another level, kind or id. While all of these hold, writing the
// order again would change nothing.
struct WrittenOrder {
    const void* connection = nullptr;
    qint64 changes = -1;
    std::optional<qint64> unit;
    int unitpricemode = 0;
    std::array<const grid::GridData*, 3> grids{};
    bool moved = false;
    QObject watching;  // the grids' connections end with it
};

std::unordered_map<const ProjectSession*, std::unique_ptr<WrittenOrder>>& writtenorders() {
    static std::unordered_map<const ProjectSession*, std::unique_ptr<WrittenOrder>> orders;
    return orders;
}

std::array<const grid::GridData*, 3> ordergrids(ProjectSession& s) {
    return {s.window.mstj(1), s.window.mstj(10), s.window.mstj(19)};
}

bool orderaswritten(ProjectSession& s) {
    const auto found = writtenorders().find(&s);
    if (found == writtenorders().end()) return false;
    const WrittenOrder& w = *found->second;
    return !w.moved && s.projectdb && w.connection == s.projectdb->handle() && w.changes == changesof(*s.projectdb) &&
           w.unit == s.curunit && w.unitpricemode == s.unitpricemode && w.grids == ordergrids(s);
}

void markorderwritten(ProjectSession& s) {
    auto w = std::make_unique<WrittenOrder>();
    w->connection = s.projectdb->handle();
    w->changes = changesof(*s.projectdb);
    w->unit = s.curunit;
    w->unitpricemode = s.unitpricemode;
    w->grids = ordergrids(s);
    WrittenOrder* order = w.get();
    for (const grid::GridData* g : w->grids) {
        if (!g) continue;
        const auto move = [order] { order->moved = true; };
        QObject::connect(g, &grid::GridData::aboutToReset, &w->watching, move);
        QObject::connect(g, &grid::GridData::rowsInserted, &w->watching, move);
        QObject::connect(g, &grid::GridData::rowsRemoved, &w->watching, move);
        QObject::connect(g, &grid::GridData::colsInserted, &w->watching, move);
        QObject::connect(g, &grid::GridData::colsRemoved, &w->watching, move);
        QObject::connect(g, &grid::GridData::outlineChanged, &w->watching, move);
        // The kind (column 3) and the id (the last column) of a row.
        QObject::connect(g, &grid::GridData::cellsChanged, &w->watching, [order, g](int, int col1, int, int col2) {
            const int last = g->colCount() - 1;
            if ((col1 <= 3 && 3 <= col2) || (col1 <= last && last <= col2)) order->moved = true;
        });
    }
    writtenorders()[&s] = std::move(w);
}

// The database as the last save's steps below left it: the connection and
// its count of changed rows right after. While both hold, no row was
// written since, so none can have been marked for repricing.
struct Prepared {
    const void* connection = nullptr;
    qint64 changes = -1;
};

std::unordered_map<const ProjectSession*, Prepared>& prepared() {
    static std::unordered_map<const ProjectSession*, Prepared> states;
    return states;
}

bool writtensinceprepared(const ProjectSession& s) {
    const auto found = prepared().find(&s);
    return found == prepared().end() || found->second.connection != s.projectdb->handle() ||
           found->second.changes != changesof(*s.projectdb);
}

// Steps that bring the project database up to date before it is written:
// the figures of every unit (what a recalculation gives, not what the
// edits left pending), the window's own mix conversions, the default
// bidder and preparer, and the row order of the three sheets.
void writesettings(ProjectSession& s) {
    db::Database& d = *s.projectdb;
    // Before the order: the order a save wrote holds while the database
    // has written nothing since. The totals of the project's nodes follow
    // their units'. Rows are looked at for marks only when some were
    // written since the last save (an unchanged project's save reads none).
    const bool written = writtensinceprepared(s);
    calc::bringunitsuptodate(s, written);
    if (written) {
        try {
            rolluptree(d);
        } catch (const db::DbError&) {
            // The nodes keep the totals they have; the units are saved all the same.
        }
    }
    if (!s.mixconversions.isEmpty()) {
        db::Transaction t(d);
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM xtxx WHERE mc=?"), {kMixRow}).toInt() == 0)
            d.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"), {kMixRow, s.mixconversions});
        else
            d.execute(QStringLiteral("UPDATE xtxx SET nr=? WHERE mc=?"), {s.mixconversions, kMixRow});
        t.commit();
    }
    const auto gcxxvalue = [&d](const char* bl, QString& into) {
        const QString key = QString::fromLatin1(bl);
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM gcxx WHERE bl=?"), {key}).toInt() == 0) return;
        into = d.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl=? ORDER BY rowid"), {key}).toString();
    };
    gcxxvalue("tbr", s.defaultbidder);
    gcxxvalue("bjy", s.defaultpreparer);
    // A failed order write shows its own message; the rows are still saved.
    // The order a save wrote holds while nothing could have changed it.
    // The bills' numbers and quantities (id1, xs) go with the order: the
    // per-bill reads of the file (a quota's bill, the reports' bills) find
    // the sheet as it shows after an insert, a move or a typed quantity.
    if (!orderaswritten(s)) {
        sheet::numberbills(s);
        if (sheet::savesheetorder(s, 0)) markorderwritten(s);
    }
    if (const auto& store = savehooks().storeeditingpage) store(s);
    prepared()[&s] = {d.handle(), changesof(d)};
}

// Where an untitled project goes: the name the user gives in 我的工程文件, or
// on a cancel the untitled path itself.
QString choosetarget(ProjectSession& s, const SaveContext& ctx) {
    if (!isuntitled(s.projectpath)) return s.projectpath;
    const QString folder = QDir(ctx.programfolder).filePath(QStringLiteral("我的工程文件"));
    QDir().mkpath(folder);
    QString chosen = ctx.askfilename ? ctx.askfilename(folder) : QString();
    if (!chosen.isEmpty()) {
        if (QFileInfo(chosen).suffix().compare(QLatin1String("vxqd"), Qt::CaseInsensitive) != 0)
            chosen += QStringLiteral(".vxqd");
        s.projectpath = chosen;
    } else if (s.projectpath.isEmpty()) {
        s.projectpath = QDir(folder).filePath(kUntitledName + QStringLiteral(".vxqd"));
    }
    return s.projectpath;
}

// After a save, the working copy's record names the file as it now is; a
// copy left by a crash later is then known to belong to it. While the file
// is replaced both the old and the new file are the copy's.
void recordorigin(const ProjectSession& s, const QString& target, const std::optional<FileStamp>& pending,
                  bool synced = true) {
    if (s.workcopypath.isEmpty()) return;
    CopyOrigin origin{target, {}};
    if (pending) {
        if (const auto old = readcopyorigin(s.workcopypath); old && old->path == target) origin.stamps = old->stamps;
        origin.stamps << *pending;
    } else if (const auto now = stampof(target)) {
        origin.stamps << *now;
    }
    writecopyorigin(s.workcopypath, origin, synced);
}

// Writes the working copy over the user's file (see project_copy.h): a
// page copy while the window stays open, compacted on a close, where a
// compaction that fails falls back to a plain copy of the bytes.
void writeproject(ProjectSession& s, const QString& target, bool closing) {
    bool recorded = false;
    const auto pending = [&](const QString& temp) {
        recordorigin(s, target, stampof(temp));
        recorded = true;
    };
    try {
        if (closing)
            copyprojectfile(*s.projectdb, target, pending);
        else
            saveprojectfile(*s.projectdb, target, pending);
    } catch (const CopyError& e) {
        // Nothing else can succeed where the target itself is refused.
        if (!closing || !targetproblem(target).isEmpty()) throw;
        copyprojectbytes(*s.projectdb, target);
        recorded = false;
    }
    // After the replace the record only narrows to the file now there,
    // which a record synced before the replace already names.
    recordorigin(s, target, std::nullopt, !recorded);
}

QString stamptext(const QString& path) {
    const auto st = stampof(path);
    if (!st) return {};
    return QStringLiteral("%1|%2|%3|%4").arg(st->size).arg(st->mtimens).arg(st->device).arg(st->inode);
}

// The project as a window's last save left it: the database connection
// that wrote it, how many rows that connection had changed by then, and the
// file written with its stamp. Nothing changed since while all still hold.
struct SavedState {
    const void* connection = nullptr;
    qint64 changes = -1;
    QString path;
    QString stamp;
};

std::unordered_map<const ProjectSession*, SavedState>& savedstates() {
    static std::unordered_map<const ProjectSession*, SavedState> states;
    return states;
}

void marksaved(const ProjectSession& s, const QString& target) {
    savedstates()[&s] = {s.projectdb->handle(), changesof(*s.projectdb), target, stamptext(target)};
}

// Whether the user's file was written by someone else since this window
// opened or last saved it: the working copy's origin record names the file
// and the stamps it had then, and the file there now has none of them. A
// file that is gone, or a record that names another file or none, tells
// nothing of the kind.
bool changedondisk(const ProjectSession& s) {
    if (isuntitled(s.projectpath) || s.workcopypath.isEmpty() || !QFileInfo::exists(s.projectpath)) return false;
    const auto origin = readcopyorigin(s.workcopypath);
    if (!origin) return false;
    const QFileInfo recorded(origin->path), now(s.projectpath);
    if (recorded.canonicalFilePath() != now.canonicalFilePath() &&
        recorded.absoluteFilePath() != now.absoluteFilePath())
        return false;
    return !originmatches(*origin, s.projectpath);
}

}  // namespace

QString changedondiskquestion(const QString& file) {
    return QStringLiteral("工程文件[%1]在本窗口打开或上次保存之后已被修改（另一个程序或另一位用户保存过它）。\n"
                          "保存将用本窗口的工程替换它，那些修改将丢失。是否仍然保存？")
        .arg(native(file));
}

void forgetsavedstate(const ProjectSession& session) {
    savedstates().erase(&session);
    writtenorders().erase(&session);
    prepared().erase(&session);
}

bool unchangedsincesave(const ProjectSession& s) {
    const auto found = savedstates().find(&s);
    if (found == savedstates().end()) return false;
    const SavedState& saved = found->second;
    if (!s.projectdb || !s.projectdb->isOpen() || saved.connection != s.projectdb->handle()) return false;
    if (isuntitled(s.projectpath) || saved.path != s.projectpath) return false;
    // The file must still be the one written: one replaced or removed since
    // holds nothing of this window's.
    const QString stamp = stamptext(saved.path);
    return !stamp.isEmpty() && stamp == saved.stamp && changesof(*s.projectdb) == saved.changes;
}

SaveContext programsaveoptions() {
    SaveContext c;
    c.programfolder = files::ProgramFolder::home();
    c.askfilename = [](const QString& folder) {
        return common::filedialog(QString(), 2, folder, QStringLiteral("另存工程文件"), QStringLiteral("造价文件|*.vxqd|"),
                                  QStringLiteral("vxqd"), QString());
    };
    return c;
}

SaveHooks& savehooks() {
    static SaveHooks hooks;
    return hooks;
}

void writeprojectto(ProjectSession& session, const QString& target) {
    if (!session.projectdb || !session.projectdb->isOpen())
        throw ProjectError(savefailed(target, QStringLiteral("工程没有打开。")));
    writesettings(session);
    copyprojectfile(*session.projectdb, target);
}

QString projecttitle(const ProjectSession& session) {
    if (session.projectpath.isEmpty()) return kUntitledName;
    return QFileInfo(session.projectpath).completeBaseName();
}

SaveResult save(ProjectSession& session, int lb, const SaveContext& ctx) {
    SaveResult r;
    if (!session.projectdb || !session.projectdb->isOpen()) {
        r.error = savefailed(session.projectpath, QStringLiteral("工程没有打开。"));
        ui::tell(r.error, ui::Style::Exclamation);
        return r;
    }
    // Another program's save since this window opened or saved the file
    // (two program folders on one shared project, a copy put back) is not
    // replaced without a word.
    if (changedondisk(session) &&
        ui::ask(changedondiskquestion(session.projectpath), ui::Style::QuestionExclamation) != ui::Answer::Yes) {
        r.path = session.projectpath;
        return r;
    }
    try {
        writesettings(session);
    } catch (const db::DbError& e) {
        r.error = savefailed(session.projectpath, e.message());
        ui::tellfailure(ProjectError(r.error, e.detail()));
        return r;
    }
    const QString before = session.projectpath;
    const QString target = choosetarget(session, ctx);
    r.path = target;
    try {
        if (target.isEmpty()) throw ProjectError(savefailed(target, QStringLiteral("没有文件名。")));
        if (target != before && savehooks().projectfilechanged) savehooks().projectfilechanged(session, target);
        writeproject(session, target, lb == 0);
    } catch (const CopyError& e) {
        // The user's file is what failed to be saved, whichever file the
        // engine names (the working copy has an internal name).
        const ProjectError told = e.retold(QStringLiteral("保存工程文件失败："), target);
        r.error = told.message();
        ui::tellfailure(told);
        return r;
    } catch (const ProjectError& e) {
        r.error = e.message();
        ui::tellfailure(e);
        return r;
    }
    marksaved(session, target);
    r.ok = true;
    r.status = QStringLiteral("已成功保存[%1]文件").arg(QFileInfo(target).completeBaseName());
    return r;
}

QString closequestion(const QString& title, bool programending) {
    return programending ? QStringLiteral("退出本系统，请保存[%1]工程文件！").arg(title)
                         : QStringLiteral("关闭前是否保存[%1]工程文件？").arg(title);
}

CloseOutcome closeproject(ProjectSession& session, const CloseContext& ctx) {
    if (!ctx.visible) {
        // A hidden window leaves without a question; its working copy stays
        // for the recovery at the next start.
        session.closedatabases();
        return CloseOutcome::Closed;
    }
    const auto finish = [&] {
        const QString copy = session.workcopypath;
        session.closedatabases();
        if (ctx.releaseworkingcopy) ctx.releaseworkingcopy(session);
        removedatabasefile(copy);
        removecopyorigin(copy);
        return CloseOutcome::Closed;
    };
    // Right after a save the user's file holds the project as it is: there
    // is nothing to ask and nothing to back up.
    if (unchangedsincesave(session)) return finish();
    const QString title = projecttitle(session);
    const ui::Answer answer = ui::ask(closequestion(title, ctx.programending), ui::Style::YesNoCancel);
    if (answer == ui::Answer::Cancel) return CloseOutcome::Cancelled;

    QString status;
    if (answer == ui::Answer::Yes) {
        const SaveResult saved = save(session, 0, ctx.save);
        if (!saved.ok) return CloseOutcome::StayOpen;
        status = saved.status;
    } else {
        // The backup is replaced only by a complete copy, never deleted first.
        const QString folder = QDir(ctx.save.programfolder).filePath(QStringLiteral("备份文件"));
        const QString backup = QDir(folder).filePath(title + QStringLiteral(".vxqd"));
        try {
            if (ctx.save.programfolder.isEmpty() || !QDir().mkpath(folder))
                throw ProjectError(savefailed(backup, QStringLiteral("备份文件夹不能建立。")));
            if (!session.projectdb || !session.projectdb->isOpen())
                throw ProjectError(savefailed(backup, QStringLiteral("工程没有打开。")));
            copyprojectfile(*session.projectdb, backup);
        } catch (const ProjectError& e) {
            ui::tellfailure(e);
            return CloseOutcome::StayOpen;
        }
        // What the band said of an earlier save no longer holds.
        status = QStringLiteral("未保存[%1]工程文件的修改，已备份到备份文件夹").arg(title);
    }
    const CloseOutcome closed = finish();
    if (ctx.status) ctx.status(status);
    return closed;
}

}  // namespace gj::project
