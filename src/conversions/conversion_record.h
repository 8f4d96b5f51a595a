#pragma once
// The conversion record of a quota item (hsb): the one reader and writer of
// it for every conversion dialog and panel. An item has at most one record
// of each kind (lb); nr holds pieces separated by "\":
//   0 coefficient boxes 1-4, each followed by "\" (box 1 alone when it is
//     not the text "1")     1 new code\name\unit\price of a replacing mix
//   2 actual\merge\decrement                3 ticks of the condition rows
//   4 entries as "1"/"0" & text & "|"       5 actual values of the step rows
//   6 "1" when the special check applied a factor, else "0"
//   7 "1" when the rule dialog's coefficients went into xs (不直接调整定额
//     消耗量 ticked), "0" when it was unticked again
// Any record marks the item as converted. Deleting and copying an item
// carries its records (sheet::deleterow, sheet::copyrowdetails).
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace gj::db {
class Database;
}

namespace gj::conversions {

// The kind of record that keeps the rule dialog's 不直接调整定额消耗量.
inline constexpr int kDirectRecord = 7;

struct ConversionRecord {
    int kind = 0;
    QString text;
};

// The records of item `id`, in the order they were written.
std::vector<ConversionRecord> conversionrecords(db::Database& db, qint64 id);

// The record of one kind, or nullopt when the item has none.
std::optional<QString> conversionrecord(db::Database& db, qint64 id, int kind);

// Whether the item has any record (it has been converted).
bool isconverted(db::Database& db, qint64 id);

// Writes the record of `kind`: the item's record of that kind is edited
// when there is one (a second one left by an older file is removed), else
// one is added.
void writeconversionrecord(db::Database& db, qint64 id, int kind, const QString& text);

// The pieces of a record read from the left: each piece is the text before
// the next "\"; the text after the last "\" is a piece too when not empty.
// So "1\0\" gives {"1", "0"} and "1\0" gives {"1", "0"}.
QStringList recordpieces(const QString& text);

// The text of pieces each followed by "\" (kinds 0, 3 and 5).
QString recordtext(const QStringList& pieces);

}  // namespace gj::conversions
