#pragma once
// The recent-file list: the table filelist of the region database (id, mc
// = file title, path = full path, timer = last open), shown on the quick
// wizard's tab 最新 and, for its first four rows, as the main menu's tools
// file1 … file4. Rows are keyed by the full path, so two files with one
// title in different folders are two rows. Titles holding 未命名 are never
// listed.
#include <QDateTime>
#include <QList>
#include <QString>

namespace gj::db {
class Database;
}

namespace gj::app {

class BarModel;

// One row of the 最新 list.
struct RecentItem {
    QString title;  // 名称
    QString size;   // 大小: "12KB"
    QString date;   // 日期: the file's date and time
    QString path;   // 备注: the full path
};

// A main-menu recent tool.
struct RecentTool {
    QString name;  // "file1" … "file4"
    QString caption;
    QString path;
};

struct RecentFill {
    QList<RecentItem> items;
    QList<RecentTool> tools;
    int purged = 0;  // rows removed because their file is gone
};

// "&n path"; a path longer than 30 characters shows its first 12, "...",
// and its last 14.
QString recentcaption(int n, const QString& path);
// The file size as the lists show it: kilobytes, rounded, then "KB".
QString sizetext(qint64 bytes);
// A file's date and time as the lists show it.
QString datetext(const QDateTime& when);

// The id the next row gets: the 保存编号 counter, but never an id the list
// already holds (max(id) + 1 at least).
qint64 nextrecentid(db::Database& systemdb);

// Records an opening of path: a new row (id, title, path, now) when the
// path has none, else only its time changes. 保存编号 then names the next
// id (the row is added when missing). Titles holding 未命名 are skipped;
// returns whether a row was written.
bool addrecent(db::Database& systemdb, const QString& path,
               const QDateTime& now = QDateTime::currentDateTime());

// Reads the list newest first; rows whose file is gone are deleted, except
// the row of a project open in a window (`openpaths`: the user's files of
// the open windows): a new project made by the quick wizard has no file
// until it is first saved, and its row waits for that save. Rows whose
// file is there and whose path holds "vxqd" are listed; the first four
// also give the main menu's tools.
RecentFill fillrecentlist(db::Database& systemdb, const QStringList& openpaths = {});

// The main menu's recent tools filled again from the list, as after a
// save that wrote a project's file for the first time. Nothing without the
// region database.
void refreshrecenttools();

// Shows the recent tools in the main menu: file1 … file4 with their
// caption and path; tools beyond the list are hidden.
void applyrecenttools(BarModel& bars, const QList<RecentTool>& tools);

// The 最新 tab's mark: set after every opening, so the tab reloads its list
// when it is next chosen (its tag "1"). take… clears it.
void markrecentreload();
bool takerecentreload();

}  // namespace gj::app
