/*
 * Reads and writes the hsb rows of an item, found by item id and kind lb, and converts nr between
 * its backslash-separated text and a list of pieces. The lowest stid of a kind is the row
 * conversionrecord returns and also the one writeconversionrecord keeps, so a read after a write
 * gets the new text.
 */
#include "conversions/conversion_record.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace gj::conversions {

std::vector<ConversionRecord> conversionrecords(db::Database& db, qint64 id) {
    std::vector<ConversionRecord> out;
    for (db::Recordset r = db.query(QStringLiteral("SELECT lb, nr FROM hsb WHERE id = ? ORDER BY stid"), {id});
         !r.eof(); r.moveNext())
        out.push_back({int(r.number(QStringLiteral("lb"))), r.text(QStringLiteral("nr"))});
    return out;
}

std::optional<QString> conversionrecord(db::Database& db, qint64 id, int kind) {
    db::Recordset r =
        db.query(QStringLiteral("SELECT nr FROM hsb WHERE id = ? AND lb = ? ORDER BY stid LIMIT 1"), {id, kind});
    if (r.eof()) return std::nullopt;
    return r.text(QStringLiteral("nr"));
}

bool isconverted(db::Database& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT 1 FROM hsb WHERE id = ? LIMIT 1"), {id}).isValid();
}

void writeconversionrecord(db::Database& db, qint64 id, int kind, const QString& text) {
    db::Transaction t(db);
    // min() over no rows still returns one row, holding NULL, so the null test is what sends a
    // first record to the INSERT.
    const QVariant first =
        db.scalar(QStringLiteral("SELECT min(stid) FROM hsb WHERE id = ? AND lb = ?"), {id, kind});
    if (first.isValid() && !first.isNull()) {
        db.execute(QStringLiteral("UPDATE hsb SET nr = ? WHERE stid = ?"), {text, first});
        db.execute(QStringLiteral("DELETE FROM hsb WHERE id = ? AND lb = ? AND stid <> ?"), {id, kind, first});
    } else {
        db.execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (?, ?, ?)"), {id, kind, text});
    }
    t.commit();
}

QStringList recordpieces(const QString& text) {
    QStringList out = text.split(QLatin1Char('\\'));
    // Only one empty piece is dropped, so an empty piece before the closing backslash survives,
    // while an empty text gives an empty list.
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

QString recordtext(const QStringList& pieces) {
    QString out;
    for (const QString& p : pieces) out += p + QLatin1Char('\\');
    return out;
}

}  // namespace gj::conversions
