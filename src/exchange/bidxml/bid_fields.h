#pragma once
// The bid fields of the bid information dialog: fourteen controls, each
// bound to a key of the project information table gcxx by its tag, and how
// they are read from and stored into the project.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace gj::db {
class Database;
}

namespace gj::exchange {

struct BidField {
    QString control;  // Text1(n) or Combo1(n)
    QString label;    // the caption before it
    QString tag;      // the gcxx key
    QString initial;  // what it shows when the project has no value
    QStringList list;  // a combo box's choices
    bool numeric = false;  // a number the evaluation system reads
};

// The controls in the order they are checked and stored: Text1(0) …
// Text1(11), then Combo1(0), Combo1(1).
const std::vector<BidField>& bidfields();
// The caption of a field without its "(必填):" or ":", for messages.
QString bidfieldname(const BidField& field);

// The bid total box's text from the project tree's root total (gcgl stid 1)
// in 万元, as plain decimal text ("0.5", not ".5"); nullopt when the root or
// its total is missing.
std::optional<QString> roottotaltext(db::Database& db);
// Stores a field: the value of the key's rows (keys in any case), or a new
// row in section "0109" with the next id free there. Throws db::DbError.
void storebidfield(db::Database& db, const QString& tag, const QString& text);

// The dialog's messages.
inline const QString kBidFieldsIncomplete = QStringLiteral("信息填写不完整!");
QString bidfieldnotnumber(const BidField& field);

}  // namespace gj::exchange
