#pragma once
// The project's settings rows (xtxx), its information values (gcxx) and the
// unit variables (xtbl), and the text forms stored in settings rows: tab
// strings, the 48-value option string, choice lists and 容量及电压.
// Every value is bound; each call opens its own recordset.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "platform/db/database.h"

namespace gj::project {

// How a writer treats a key that has no row yet.
enum class RowWrite {
    Default,         // the key's own rule (xtxx: add, except the keys below)
    AddWhenMissing,  // add the row when it is missing
    ExistingOnly,    // change an existing row only
};

// ---- xtxx: one row per key, keys compared exactly ----

// The value of a key; nullopt when the key has no row. A row whose value
// is NULL gives a null QString.
std::optional<QString> readxtxx(db::Database& db, const QString& key);
// Writes the value; returns false when nothing was written (ExistingOnly,
// or a key of xtxxexistingonly() under Default, without a row).
bool writextxx(db::Database& db, const QString& key, const QString& value, RowWrite mode = RowWrite::Default);
// Keys whose writers change only an existing row: 主材库, 设备库, 项目文件.
bool xtxxexistingonly(const QString& key);

// ---- gcxx: project information by key bl, in any case ----

std::optional<QString> readgcxx(db::Database& db, const QString& bl);
// Changes every row of the key; adds one (bl, nr) when none exists unless
// mode is ExistingOnly. Returns false when nothing was written.
bool writegcxx(db::Database& db, const QString& bl, const QString& value, RowWrite mode = RowWrite::Default);

// ---- xtbl: unit variables by unit and name ----

// nullopt when the unit has no such variable; a NULL value reads as 0.
std::optional<double> readxtbl(db::Database& db, qint64 glid, const QString& bl);
// Sets the value; a missing variable is added with the given code and
// caption.
void writextbl(db::Database& db, qint64 glid, const QString& bl, double je, const QString& syid = {},
               const QString& mc = {});

// ---- tab strings (选项页, 分项选项页, 其他项目) ----

// Captions and visibility of a row of tabs or tools, indexed from 0.
struct TabStrip {
    QStringList captions;
    QList<bool> visible;
    bool operator==(const TabStrip&) const = default;
};

// Applies a stored tab string to the tabs: captions up to the first "|",
// each piece ended by "\"; an empty caption ends the captions; then one flag
// per tab. Tabs beyond the current count are added. A value without "|"
// changes nothing and gives false.
bool readtabstring(const QString& value, TabStrip& tabs);
// The stored form: each caption and "\", "|", each flag "True"/"False" and "\".
QString writetabstring(const TabStrip& tabs);

// ---- option string (报表设置) ----

constexpr int kOptionCount = 48;
// The 48 project options, -1 on and 0 off.
using OptionFlags = std::array<int, kOptionCount>;

// Piece n (each ended by "\") sets option n: "0" off, anything else (also an
// empty piece) on. Options without a piece keep their value; text after the
// last "\" is ignored.
void readoptionstring(const QString& value, OptionFlags& flags);
// 48 pieces "1"/"0", each followed by "\".
QString writeoptionstring(const OptionFlags& flags);

// ---- choice lists (地区类别选择, 工程类别选择) and 容量及电压 ----

// The pieces between "|"; the text after the last "|" is the last choice.
// An empty value gives no choices.
QStringList parsechoicelist(const QString& value);
QString writechoicelist(const QStringList& choices);

struct CapacityVoltage {
    QString current;      // shown in the box
    QStringList choices;  // offered
    bool operator==(const CapacityVoltage&) const = default;
};
// The current choice, "|", then the choices. Without "|" the value is the
// only choice and the current choice is empty.
CapacityVoltage parsecapacityvoltage(const QString& value);
QString writecapacityvoltage(const CapacityVoltage& value);

}  // namespace gj::project
