#pragma once
// How the bid-evaluation files turn stored values into attribute texts, and
// the project's resources as the three files number them.
//
// A stored text is written as it stands; a stored number as plain decimal
// digits (num::plainText: no exponent, no grouping, at most 15 significant
// digits, so no binary noise); NULL as an empty text. A value the files
// compute (a product, a rate) is empty when a value it needs is NULL or no
// number, as the stored value it stands for would be.
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace gj::db {
class Database;
class Query;
}

namespace gj::exchange {

// The stored value as attribute text.
QString storedtext(const QVariant& value);
// The stored value, or `fallback` when it is NULL or its text is empty.
QString storedor(const QVariant& value, const QString& fallback);
// The stored value as a number (a number, or a text that is a plain number).
std::optional<double> storednumber(const QVariant& value);
// a × b; empty when either is no number.
QString producttext(const QVariant& a, const QVariant& b);
// A rate stored in per cent as a fraction (3.41 → 0.0341); 1 when the rate
// is NULL or empty.
QString fractionrate(const QVariant& percent);
// A total per unit of quantity (gf / gcl); 0 when the quantity is 0, NULL
// or no number, empty when the total is no number.
QString perquantity(const QVariant& total, const QVariant& quantity);

// One row of the project's price list.
struct BidResource {
    qint64 number = 0;  // its place in the list, from 1: the resource id of the files
    QString code;       // cjid
    QVariant mc, xhgg, dw, scdj, cjlb, zc, zcf, cd, cj, note;
};

// The price list cjb in its stored order, numbered 1, 2, 3 … as the
// resource ids of all three files. The numbers live only here: cjb.xs is the
// market-price coefficient of a resource and stays as it is.
class BidResources {
public:
    // Reads cjb (throws db::DbError).
    explicit BidResources(db::Database& db);
    const std::vector<BidResource>& rows() const { return m_rows; }
    // The resource of a code (compared without case, as the database does);
    // nullptr when the price list does not hold it.
    const BidResource* find(const QString& code) const;

private:
    std::vector<BidResource> m_rows;
    QHash<QString, int> m_bycode;
};

// The resource rows (hlb) of a sheet row, in stored order, read row by row
// as the files are written (a unit's are too many to hold at once).
class UnitUsages {
public:
    struct Usage {
        QString code;           // cjid
        QVariant shl, xs;       // consumption and its coefficient
    };
    explicit UnitUsages(db::Database& db);
    ~UnitUsages();
    // The resources of a row, valid until the next call; empty when it has
    // none (throws db::DbError).
    const std::vector<Usage>& of(qint64 row) const;

private:
    std::unique_ptr<db::Query> m_query;
    mutable std::vector<Usage> m_usages;
};

}  // namespace gj::exchange
