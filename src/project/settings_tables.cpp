/*
 * Moves project settings between three database tables and memory, and converts the text forms
 * that some settings rows hold. The table functions return or take plain text or numbers and know
 * nothing of its format; a caller passes the text on to a read... or parse... function and stores
 * what the matching write... function builds. Nothing is cached here, so each call goes to the
 * database it is given. Tab and option strings are applied on top of the caller's existing values,
 * so what the text leaves out survives.
 */
#include "project/settings_tables.h"

#include "platform/db/recordset.h"

namespace gj::project {

namespace {

const QString kMc = QStringLiteral("mc");
const QString kNr = QStringLiteral("nr");

// Pieces each ended by "\"; text after the last "\" is not a piece.
QStringList terminatedPieces(const QString& text) {
    // "A\B\C" gives A and B, "\" gives one empty piece, and text without a "\" gives none.
    QStringList out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\\'), from);
        if (end < 0) break;
        out << text.mid(from, end - from);
        from = end + 1;
    }
    return out;
}

// What the run time converts to True: the word True in any case, or a
// number other than zero.
bool flagText(const QString& piece) {
    // "-1" and " TRUE " count as true; "0.0", "False" and an empty piece count as false, since
    // text that is not a number fails the conversion.
    const QString t = piece.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

}  // namespace

// ---- xtxx ----

bool xtxxexistingonly(const QString& key) {
    return key == u"主材库" || key == u"设备库" || key == u"项目文件";
}

std::optional<QString> readxtxx(db::Database& db, const QString& key) {
    db::Recordset rs = db.query(QStringLiteral("SELECT nr FROM xtxx WHERE mc = ? COLLATE BINARY"), {key});
    if (rs.eof()) return std::nullopt;
    const QVariant v = rs.field(kNr);
    // A NULL value becomes a null QString so that callers can still tell it from nullopt, which
    // means no row.
    return v.isNull() ? QString() : v.toString();
}

bool writextxx(db::Database& db, const QString& key, const QString& value, RowWrite mode) {
    const bool add =
        mode == RowWrite::AddWhenMissing || (mode == RowWrite::Default && !xtxxexistingonly(key));
    db::Recordset rs = db.table(QStringLiteral("xtxx"), QStringLiteral("mc = ? COLLATE BINARY"), {key});
    if (rs.eof()) {
        // Leaves before addNew, so a refused key adds no row.
        if (!add) return false;
        rs.addNew();
        rs.setField(kMc, key);
    } else {
        rs.edit();
    }
    rs.setField(kNr, value);
    rs.update();
    return true;
}

// ---- gcxx ----

std::optional<QString> readgcxx(db::Database& db, const QString& bl) {
    // Several rows may share a key; the order by stid makes the first of them the one that is
    // read.
    db::Recordset rs =
        db.query(QStringLiteral("SELECT nr FROM gcxx WHERE bl = ? COLLATE NOCASE ORDER BY stid"), {bl});
    if (rs.eof()) return std::nullopt;
    const QVariant v = rs.field(kNr);
    return v.isNull() ? QString() : v.toString();
}

bool writegcxx(db::Database& db, const QString& bl, const QString& value, RowWrite mode) {
    // The update's row count stands in for a separate lookup: zero means the key has no row yet.
    const int changed =
        db.execute(QStringLiteral("UPDATE gcxx SET nr = ? WHERE bl = ? COLLATE NOCASE"), {value, bl});
    if (changed > 0) return true;
    if (mode == RowWrite::ExistingOnly) return false;
    db.execute(QStringLiteral("INSERT INTO gcxx (bl, nr) VALUES (?, ?)"), {bl, value});
    return true;
}

// ---- xtbl ----

std::optional<double> readxtbl(db::Database& db, qint64 glid, const QString& bl) {
    db::Recordset rs =
        db.query(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = ? COLLATE NOCASE"), {glid, bl});
    if (rs.eof()) return std::nullopt;
    return rs.number(QStringLiteral("je"));
}

void writextbl(db::Database& db, qint64 glid, const QString& bl, double je, const QString& syid,
               const QString& mc) {
    // An existing variable keeps its stored syid and mc; these arguments matter only for the
    // insert below.
    const int changed = db.execute(
        QStringLiteral("UPDATE xtbl SET je = ? WHERE glid = ? AND bl = ? COLLATE NOCASE"), {je, glid, bl});
    if (changed > 0) return;
    db.execute(QStringLiteral("INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (?, ?, ?, ?, ?)"),
               {glid, syid.isEmpty() ? QVariant() : QVariant(syid), bl,
                mc.isEmpty() ? QVariant() : QVariant(mc), je});
}

// ---- tab strings ----

bool readtabstring(const QString& value, TabStrip& tabs) {
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    if (bar < 0) return false;
    const QStringList captions = terminatedPieces(value.left(bar));
    const QStringList flags = terminatedPieces(value.mid(bar + 1));
    // Lengthens both lists to at least n + 1 entries, so index n is valid in each. Added tabs
    // start visible with an empty caption.
    auto grow = [&tabs](qsizetype n) {
        while (tabs.captions.size() <= n) tabs.captions.append(QString());
        while (tabs.visible.size() <= n) tabs.visible.append(true);
    };
    for (qsizetype i = 0; i < captions.size(); ++i) {
        // Only the captions stop here; the flags are still applied in full. With
        // "A\\C\|True\False\True\" tab 0 is renamed, tabs 1 and 2 keep their captions, and all
        // three take their flags.
        if (captions.at(i).isEmpty()) break;
        grow(i);
        tabs.captions[i] = captions.at(i);
    }
    for (qsizetype i = 0; i < flags.size(); ++i) {
        grow(i);
        tabs.visible[i] = flagText(flags.at(i));
    }
    return true;
}

QString writetabstring(const TabStrip& tabs) {
    // Captions A and B with only A visible give "A\B\|True\False\".
    QString out;
    for (const auto& c : tabs.captions) out += c + QLatin1Char('\\');
    out += QLatin1Char('|');
    for (bool v : tabs.visible)
        out += (v ? QLatin1String("True") : QLatin1String("False")) + QLatin1Char('\\');
    return out;
}

// ---- option string ----

void readoptionstring(const QString& value, OptionFlags& flags) {
    const QStringList pieces = terminatedPieces(value);
    // The comparison is exact, unlike flagText: "False" or " 0" turns an option on. "1\0\1" sets
    // option 0 to -1 and option 1 to 0, and leaves option 2 alone.
    for (qsizetype i = 0; i < pieces.size() && i < kOptionCount; ++i)
        flags[size_t(i)] = pieces.at(i) == QLatin1String("0") ? 0 : -1;
}

QString writeoptionstring(const OptionFlags& flags) {
    QString out;
    for (int f : flags) out += (f ? QLatin1String("1") : QLatin1String("0")) + QLatin1Char('\\');
    return out;
}

// ---- choice lists ----

QStringList parsechoicelist(const QString& value) {
    // Splitting an empty string would give one empty choice instead of none.
    if (value.isEmpty()) return {};
    return value.split(QLatin1Char('|'));
}

QString writechoicelist(const QStringList& choices) { return choices.join(QLatin1Char('|')); }

CapacityVoltage parsecapacityvoltage(const QString& value) {
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    if (bar < 0) return {QString(), value.isEmpty() ? QStringList() : QStringList{value}};
    // Only the first "|" parts the current choice from the list: "a|b|c" gives current a with
    // choices b and c.
    return {value.left(bar), parsechoicelist(value.mid(bar + 1))};
}

QString writecapacityvoltage(const CapacityVoltage& value) {
    // The "|" is written even when there are no choices; without it the current choice would be
    // read back as the only offered one.
    return value.current + QLatin1Char('|') + writechoicelist(value.choices);
}

}  // namespace gj::project
