#include "project/project_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "project/project_copy.h"
#include "project/project_error.h"
#include "project/project_session.h"
#include "sheet/sheet_services.h"

namespace gj::project {

namespace {

const QString kMixRow = QStringLiteral("配合比换算");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString savefailed(const QString& file, const QString& why) {
    return QStringLiteral("保存工程文件失败：%1\n%2").arg(native(file), why);
}

bool isuntitled(const QString& path) { return path.isEmpty() || path.contains(kUntitledName); }

// Steps that bring the project database up to date before it is written:
// the window's own mix conversions, the default bidder and preparer, and
// the row order of the three sheets.
void writesettings(ProjectSession& s) {
    db::Database& d = *s.projectdb;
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
    sheet::savesheetorder(s, 0);
    if (const auto& store = savehooks().storeeditingpage) store(s);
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

// The file a save writes before it is renamed over the target: beside it,
// so the rename stays on one file system; a leftover from a crash is simply
// overwritten by the next save.
QString tempbeside(const QString& target) {
    const QFileInfo fi(target);
    return fi.absoluteDir().filePath(QStringLiteral("~$%1.saving").arg(fi.fileName()));
}

// A written file must open, pass SQLite's quick check and be a project.
void checkwritten(const QString& temp, const QString& target) {
    db::Database f;
    f.open(temp, db::OpenMode::ReadOnly);
    if (f.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
        throw ProjectError(savefailed(target, QStringLiteral("写出的文件未通过检查。")));
    if (!f.hasTable(QStringLiteral("tjb")) || !f.hasTable(QStringLiteral("zjb")))
        throw ProjectError(savefailed(target, QStringLiteral("写出的文件不是工程文件。")));
    f.close();
}

// Compaction into a temporary file beside the target, checked, renamed over
// the target.
void compactinto(db::Database& from, const QString& target) {
    if (QFileInfo(target).isDir()) throw ProjectError(savefailed(target, QStringLiteral("目标是一个文件夹。")));
    const QString temp = tempbeside(target);
    struct Remove {
        QString path;
        ~Remove() {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } guard{temp};
    try {
        from.compact(temp);
        checkwritten(temp, target);
    } catch (const db::DbError& e) {
        throw ProjectError(savefailed(target, e.message()));
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec) throw ProjectError(savefailed(target, QString::fromLocal8Bit(ec.message().c_str())));
    guard.path.clear();
}

void removeworkingcopy(const QString& path) {
    if (path.isEmpty()) return;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
}

}  // namespace

SaveHooks& savehooks() {
    static SaveHooks hooks;
    return hooks;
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
    try {
        writesettings(session);
    } catch (const db::DbError& e) {
        r.error = savefailed(session.projectpath, e.message());
        ui::tell(r.error, ui::Style::Exclamation);
        return r;
    }
    const QString target = choosetarget(session, ctx);
    r.path = target;
    try {
        if (target.isEmpty()) throw ProjectError(savefailed(target, QStringLiteral("没有文件名。")));
        if (lb == 0) {
            try {
                compactinto(*session.projectdb, target);
            } catch (const ProjectError&) {
                // A compaction that fails (no room for the rebuilt file, a
                // damaged page) may still leave a plain consistent copy.
                copyprojectfile(*session.projectdb, target);
            }
        } else {
            // VACUUM INTO from the open connection: what is committed, as
            // one consistent file.
            compactinto(*session.projectdb, target);
        }
    } catch (const ProjectError& e) {
        r.error = e.message().startsWith(QLatin1String("保存工程文件失败"))
                      ? e.message()
                      : savefailed(target, e.message());
        ui::tell(r.error, ui::Style::Exclamation);
        return r;
    }
    r.ok = true;
    r.status = QStringLiteral("已成功保存[%1]文件").arg(QFileInfo(target).completeBaseName());
    return r;
}

CloseOutcome closeproject(ProjectSession& session, const CloseContext& ctx) {
    if (!ctx.visible) {
        // A hidden window leaves without a question; its working copy stays
        // for the recovery at the next start.
        session.closedatabases();
        return CloseOutcome::Closed;
    }
    const QString title = projecttitle(session);
    const ui::Answer answer =
        ui::ask(QStringLiteral("退出本系统，请保存[%1]工程文件！").arg(title), ui::Style::YesNoCancel);
    if (answer == ui::Answer::Cancel) return CloseOutcome::Cancelled;

    if (answer == ui::Answer::Yes) {
        if (ctx.recalc) ctx.recalc(session);
        if (!save(session, 0, ctx.save).ok) return CloseOutcome::StayOpen;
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
            ui::tell(e.message(), ui::Style::Exclamation);
            return CloseOutcome::StayOpen;
        }
    }
    const QString copy = session.workcopypath;
    session.closedatabases();
    if (ctx.releaseworkingcopy) ctx.releaseworkingcopy(session);
    removeworkingcopy(copy);
    return CloseOutcome::Closed;
}

}  // namespace gj::project
