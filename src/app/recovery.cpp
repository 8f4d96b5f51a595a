/*
 * Finds working copies that nobody holds and turns the chosen ones back into project files.
 * listrecoverable builds the offer; recovercopies then takes the ticked entries, and
 * declinerecovery marks the declined ones discardable. Because time passes between offer and
 * choice, recovercopies checks each path again and takes its lock before copying. Entries are
 * handled one by one, so a project error in one does not stop the rest.
 */
#include "app/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/project_files.h"
#include "app/recent_list.h"
#include "platform/common/shared_procedures.h"
#include "app/working_copy.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/copy_origin.h"
#include "project/project_copy.h"
#include "project/project_error.h"

namespace gj::app {

QString recoverytitle(const QString& filename) {
    QString t = filename;
    if (t.startsWith(QLatin1String("~$"))) t = t.mid(2);
    // The extension has to go before the hash, whose pattern is anchored to the end:
    // ~$Bridge~0a1b2c3d.vxqd becomes Bridge~0a1b2c3d and then Bridge.
    if (t.endsWith(QLatin1String(".vxqd"), Qt::CaseInsensitive)) t.chop(5);
    // Copies made by this program carry "~" and eight hex digits of their path.
    static const QRegularExpression hash(QStringLiteral("~[0-9a-f]{8}$"));
    t.remove(hash);
    return t;
}

QList<RecoverableCopy> listrecoverable(const QString& programfolder, const QStringList& except) {
    QList<RecoverableCopy> out;
    // QDir takes an empty path for the current directory, which would then be searched instead.
    if (programfolder.isEmpty()) return out;
    const QDir dir(programfolder);
    QStringList skipped;
    // Both sides are compared as absolute paths, so a relative name in except still matches.
    for (const QString& e : except) skipped << QFileInfo(e).absoluteFilePath();
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (!isworkingcopyname(fi.fileName())) continue;
        if (skipped.contains(fi.absoluteFilePath())) continue;
        if (WorkingCopyLock::isHeld(fi.absoluteFilePath())) continue;
        const auto origin = project::readcopyorigin(fi.absoluteFilePath());
        const QString title = origin ? QFileInfo(origin->path).completeBaseName() : recoverytitle(fi.fileName());
        if (title.isEmpty()) continue;
        out << RecoverableCopy{fi.absoluteFilePath(), title, sizetext(fi.size()),
                               datetext(fi.lastModified())};
    }
    return out;
}

RecoveryResult recovercopies(const QString& programfolder, const QList<RecoverableCopy>& ticked) {
    RecoveryResult result;
    const QDir home(programfolder);
    const QString target = home.filePath(kMyProjects);
    const QString before = home.filePath(kBeforeRecoveryFolder);
    for (const RecoverableCopy& c : ticked) {
        // Only copies of this program folder, under their own titles.
        const auto copy = files::ProgramFolder::fileIn(programfolder, QFileInfo(c.path).fileName());
        const auto u = files::ProgramFolder::fileIn(target, c.title + QStringLiteral(".vxqd"));
        // fileIn gets only the bare file name, so the directories are compared as well: an entry
        // from another folder would otherwise be mapped to a file of the same name here.
        if (!copy || !u || QFileInfo(c.path).absolutePath() != QFileInfo(*copy).absolutePath() ||
            !isworkingcopyname(QFileInfo(*copy).fileName())) {
            result.kept << c.path;
            continue;
        }
        // Held while it moves, so no other instance opens or sweeps it.
        WorkingCopyLock lock;
        // The file is tested again once the lock is held, since it may have gone after the list
        // was made.
        if (!lock.acquire(*copy) || !QFileInfo(*copy).isFile()) {
            result.kept << *copy;
            continue;
        }
        try {
            if (!QDir().mkpath(target))
                throw project::ProjectError(QStringLiteral("不能建立文件夹：") + target);
            // The backup comes before the copy: if it fails, the throw skips the copy, and the
            // working copy is kept.
            if (QFileInfo::exists(*u)) {
                const QString backup = QDir(before).filePath(c.title + QStringLiteral(".vxqd"));
                if (!QDir().mkpath(before) || !common::shellcopy(*u, backup))
                    throw project::ProjectError(QStringLiteral("不能备份文件：") + *u);
            }
            project::copyprojectfile(*copy, *u);
        } catch (const project::CopyError& e) {
            // The project by its title: the copy's own name is internal.
            ui::tellfailure(project::ProjectError(QStringLiteral("恢复工程文件失败：%1\n%2").arg(c.title, e.why()),
                                                  e.detail()));
            result.kept << *copy;
            continue;
        } catch (const project::ProjectError& e) {
            ui::tellfailure(e);
            result.kept << *copy;
            continue;
        }
        // Reached only when the copy succeeded, since until then the working copy is the source to
        // keep. The lock is still held, as it lives until the end of the loop body.
        discardworkingcopy(*copy);
        result.restored << *u;
    }
    return result;
}

void declinerecovery(const QList<RecoverableCopy>& declined) {
    for (const RecoverableCopy& c : declined) markdiscardable(c.path);
}

}  // namespace gj::app
