/*
 * Keeps the paths of opened projects in a database table and turns them into list rows and menu
 * entries. An opening is recorded by addrecent, which writes the row and, for a new path, advances
 * the id counter in the same transaction. fillrecentlist reads the rows back, checks each path on
 * disk and purges dead rows; refreshrecenttools hands its tools on to applyrecenttools. One
 * process-wide flag, shared by markrecentreload and takerecentreload, tells whether a reload is
 * pending.
 */
#include "app/recent_list.h"

#include <QFileInfo>
#include <cmath>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/open_project.h"
#include "app/project_files.h"
#include "app/region_database.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

const QString kCounterKey = QStringLiteral("保存编号");
const QString kUntitled = QStringLiteral("未命名");
constexpr int kMenuTools = 4;

// Starts true, so the first takerecentreload asks for a load even when nothing has been marked
// yet.
bool& reloadmark() {
    static bool mark = true;
    return mark;
}

// Sorting as text keeps the newest first.
QString timertext(const QDateTime& when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString titleof(const QString& path) {
    const QString t = common::filetitle(path);
    return t.isEmpty() ? QFileInfo(path).fileName() : t;
}

}  // namespace

// A path of 31 characters becomes 12 + 3 + 14 = 29; one of 30 stays whole. The path is filled in
// last, so a percent sign in it is not taken for a placeholder.
QString recentcaption(int n, const QString& path) {
    const QString shown = path.size() > 30 ? path.left(12) + QStringLiteral("...") + path.right(14) : path;
    return QStringLiteral("&%1 %2").arg(n).arg(shown);
}

QString sizetext(qint64 bytes) {
    return QString::number(std::llround(double(bytes) / 1024.0)) + QStringLiteral("KB");
}

QString datetext(const QDateTime& when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

qint64 nextrecentid(db::Database& sys) {
    qint64 next = sys.scalar(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM filelist")).toLongLong();
    db::Recordset rs =
        sys.query(QStringLiteral("SELECT \"set\" FROM \"set\" WHERE mc = ? COLLATE BINARY"), {kCounterKey});
    if (!rs.eof()) {
        double counter = 0;
        // A counter that is not a number is ignored. With ids up to 20, a counter of 12 still
        // gives 21, while a counter of 30 gives 30.
        if (num::isNumeric(rs.text(QStringLiteral("set")), &counter)) next = qMax(next, qint64(counter));
    }
    return next;
}

bool addrecent(db::Database& sys, const QString& path, const QDateTime& now) {
    const QString title = titleof(path);
    if (title.contains(kUntitled)) return false;
    db::Transaction t(sys);
    // Paths are compared exactly: on this system a.vxqd and A.vxqd are two files.
    const int changed =
        sys.execute(QStringLiteral("UPDATE filelist SET timer = ? WHERE path = ? COLLATE BINARY"),
                    {timertext(now), path});
    // No row matched, so the path is new. Its row and the counter are committed together, so a
    // stored row does not leave the counter behind.
    if (changed == 0) {
        const qint64 id = nextrecentid(sys);
        sys.execute(QStringLiteral("INSERT INTO filelist (id, mc, path, timer) VALUES (?, ?, ?, ?)"),
                    {id, title, path, timertext(now)});
        const QString next = QString::number(id + 1);
        if (sys.execute(QStringLiteral("UPDATE \"set\" SET \"set\" = ? WHERE mc = ? COLLATE BINARY"),
                        {next, kCounterKey}) == 0)
            sys.execute(QStringLiteral("INSERT INTO \"set\" (mc, \"set\") VALUES (?, ?)"),
                        {kCounterKey, next});
    }
    t.commit();
    return true;
}

RecentFill fillrecentlist(db::Database& sys, const QStringList& openpaths) {
    RecentFill out;
    // Rows to delete are only collected while the recordset is in use; the deletes run after its
    // block has ended.
    QList<qint64> gone;
    {
        db::Recordset rs = sys.query(
            QStringLiteral("SELECT rowid AS r, mc, path FROM filelist ORDER BY timer DESC, rowid DESC"));
        int n = 1;
        for (; !rs.eof(); rs.moveNext()) {
            const QString path = rs.text(QStringLiteral("path"));
            if (!common::fileexists(path)) {
                // A project still open lives in its working copy: not listed
                // (there is no file to open yet), not forgotten either.
                if (!openpaths.contains(path)) gone << qint64(rs.number(QStringLiteral("r")));
                continue;
            }
            // A row without this text in its path stays in the table: it is neither listed nor
            // purged. The match is case-sensitive.
            if (!path.contains(QLatin1String("vxqd"))) continue;
            const QFileInfo fi(path);
            out.items << RecentItem{rs.text(QStringLiteral("mc")), sizetext(fi.size()),
                                    datetext(fi.lastModified()), path};
            // n counts listed rows only, so skipped rows leave no gap in the numbering of the menu
            // tools.
            if (n <= kMenuTools)
                out.tools << RecentTool{QStringLiteral("file%1").arg(n), recentcaption(n, path), path};
            ++n;
        }
    }
    if (!gone.isEmpty()) {
        db::Transaction t(sys);
        for (const qint64 r : gone) sys.execute(QStringLiteral("DELETE FROM filelist WHERE rowid = ?"), {r});
        t.commit();
        out.purged = int(gone.size());
    }
    return out;
}

void applyrecenttools(BarModel& bars, const QList<RecentTool>& tools) {
    // Walks the fixed names rather than the list, so entries left from a longer list get hidden:
    // with two tools, file3 and file4 disappear.
    for (int n = 1; n <= kMenuTools; ++n) {
        const QString name = QStringLiteral("file%1").arg(n);
        if (!bars.has(name)) continue;
        if (n <= tools.size()) {
            const RecentTool& t = tools.at(n - 1);
            bars.setcaption(name, t.caption);
            bars.setpath(name, t.path);
            bars.setvisible(name, true);
        } else {
            bars.setvisible(name, false);
        }
    }
}

void refreshrecenttools() {
    db::Database* sys = systemdb();
    if (!sys || !sys->isOpen()) return;
    try {
        applyrecenttools(mainbars(), fillrecentlist(*sys, openprojectfiles(windowslots())).tools);
    } catch (const db::DbError&) {
        // No readable list: the menu stays as it is.
    }
    // Reached after a database error too, but not when the region database is missing or closed.
    markrecentreload();
}

void markrecentreload() { reloadmark() = true; }

bool takerecentreload() {
    const bool mark = reloadmark();
    reloadmark() = false;
    return mark;
}

}  // namespace gj::app
