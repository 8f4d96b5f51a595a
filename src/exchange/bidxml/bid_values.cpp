/*
 * Turns database values into the texts the export files carry, and loads the price list and the
 * resource rows those files refer to. The conversions all rest on storedtext for text and
 * storednumber for arithmetic, and an empty string stands for a value that cannot be given.
 * BidResources reads its whole table once and answers look-ups from memory, while UnitUsages
 * queries the database again for each row asked for.
 */
#include "exchange/bidxml/bid_values.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange {

QString storedtext(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::Double:
            return num::plainText(value.toDouble());
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(value.toLongLong());
        default:
            return value.toString();
    }
}

// NULL and an empty stored text both come out of storedtext as empty, so one test covers them.
QString storedor(const QVariant& value, const QString& fallback) {
    const QString text = storedtext(value);
    return text.isEmpty() ? fallback : text;
}

std::optional<double> storednumber(const QVariant& value) { return db::storedNumber(value); }

QString producttext(const QVariant& a, const QVariant& b) {
    const auto x = storednumber(a), y = storednumber(b);
    if (!x || !y) return {};
    return num::plainText(*x * *y);
}

QString fractionrate(const QVariant& percent) {
    // A missing rate counts as the whole, while a text that is no number falls through and gives
    // an empty result.
    if (storedtext(percent).isEmpty()) return QStringLiteral("1");
    const auto p = storednumber(percent);
    if (!p) return {};
    return num::plainText(*p / 100);
}

QString perquantity(const QVariant& total, const QVariant& quantity) {
    const auto q = storednumber(quantity);
    // The quantity is tested before the total, so a zero quantity gives "0" even if the total is
    // no number; 250 over 4 gives "62.5".
    if (!q || *q == 0) return QStringLiteral("0");
    const auto t = storednumber(total);
    if (!t) return {};
    return num::plainText(*t / *q);
}

BidResources::BidResources(db::Database& db) {
    db::Query q(db, QStringLiteral("SELECT cjid, mc, xhgg, dw, scdj, cjlb, zc, zcf, cd, cj, note FROM cjb ORDER BY rowid"));
    while (q.next()) {
        BidResource r;
        // The number is taken before the row is added, so a resource always sits at index number -
        // 1.
        r.number = qint64(m_rows.size()) + 1;
        r.code = q.text(0);
        r.mc = q.value(1);
        r.xhgg = q.value(2);
        r.dw = q.value(3);
        r.scdj = q.value(4);
        r.cjlb = q.value(5);
        r.zc = q.value(6);
        r.zcf = q.value(7);
        r.cd = q.value(8);
        r.cj = q.value(9);
        r.note = q.value(10);
        // The first row of a code wins, as a look-up by code finds it.
        const QString key = r.code.toLower();
        // QHash::insert would replace an earlier index, hence the test. With the codes A1 and a1
        // both rows keep their numbers 1 and 2, but either spelling finds row 1.
        if (!m_bycode.contains(key)) m_bycode.insert(key, int(m_rows.size()));
        m_rows.push_back(std::move(r));
    }
}

const BidResource* BidResources::find(const QString& code) const {
    const auto it = m_bycode.constFind(code.toLower());
    // The pointer leads into m_rows, which is filled only by the constructor, so it lasts as long
    // as this object stays in place.
    return it == m_bycode.constEnd() ? nullptr : &m_rows[size_t(*it)];
}

UnitUsages::UnitUsages(db::Database& db)
    : m_query(std::make_unique<db::Query>(db, QStringLiteral("SELECT cjid, shl, xs FROM hlb WHERE id = ? ORDER BY stid"))) {}

UnitUsages::~UnitUsages() = default;

// Although const, each call rebinds the one shared query and refills the one buffer, so calls on
// the same object must not be nested inside a loop over an earlier result.
const std::vector<UnitUsages::Usage>& UnitUsages::of(qint64 row) const {
    m_usages.clear();
    m_query->bind({row});
    while (m_query->next()) m_usages.push_back({m_query->text(0), m_query->value(1), m_query->value(2)});
    return m_usages;
}

}  // namespace gj::exchange
