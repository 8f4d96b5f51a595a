#pragma once
// What the quick wizard reads from its text files and its region database:
// the remembered choices (set), the region list of 定额文件/dqset.ini, the
// region ini files and the library ini files of libraries without template
// rows. Names that come from these files become file names only when they
// are plain names.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::app {

// A name usable as a file name inside a fixed folder: not empty, no
// separator, no "..", no control character, not absolute.
bool plainname(const QString& name);

// Up to max lines of a text file (UTF-8, else GB18030), line ends removed;
// empty when the file is missing.
QStringList readtextlines(const QString& path, int max);

// ---- dqset.ini ----
// Lines read after the first, both to offer regions and to find a region's
// class, so the two always agree.
constexpr int kRegionLines = 50;
// The regions offered: the text before the first "|" of lines 2 to 51.
QStringList dqsetregions(const QString& dqsetpath);
// The class of a region: in the last of those lines that holds "|" + region,
// the rest of the line after it; nullopt when no line holds it.
std::optional<QString> dqsetclass(const QString& dqsetpath, const QString& region);

// ---- 模板文件/<region>.ini ----
struct RegionTemplate {
    QString templatetitle;
    QString material;  // empty when the line names none
};
// In the first 40 lines: the line after the first "**" header holding "|"
// immediately followed by the list name.
std::optional<RegionTemplate> regiontemplate(const QString& inipath, const QString& listname);

// ---- 定额文件/<library>.ini ----
struct LibraryIni {
    QStringList projectlists;  // line 1, comma-separated
    QStringList templates;     // line 2, comma-separated; the first is the default
};
std::optional<LibraryIni> readlibraryini(const QString& inipath);

// ---- remembered choices ----
struct RememberedChoices {
    QString library;   // 定额库
    QString region;    // 工程类别: the region choice
    QString material;  // 主材库
    QString history;   // 浏览
    QString bidder;    // 施工单位 (defaultbidder)
    QString preparer;  // 编制人 (defaultpreparer)
    std::optional<int> xp;  // XP: the bars' display style
    int option = -1;   // 计价方式: index of the pricing option (written only)
};
// Non-empty values of the set rows.
RememberedChoices readremembered(db::Database& systemdb);
// The close box and shutdown: 定额库, 工程类别, 主材库, 浏览 and 计价方式 are
// only changed where their row exists; 施工单位, 编制人 and XP are added
// when missing. 地区 and 报表方案 are left alone.
void writeremembered(db::Database& systemdb, const RememberedChoices& choices);

}  // namespace gj::app
