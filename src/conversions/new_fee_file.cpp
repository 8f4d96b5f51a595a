/*
 * Adds a fee-file entry to the current unit in fylist, or makes an entry of the same name current.
 * The kind and chapter texts are first cut to their leading codes, then checked, and the kind
 * decides the number: "0" takes the next general one, any other kind is its own number. Refusals
 * share one helper that shows the message and hands back the outcome. The session's curfeefile
 * changes only when an entry was found or inserted.
 */
#include "conversions/new_fee_file.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

// Upper bound, exclusive, of the general numbers and the start of the equipment kinds.
constexpr int kFirstFixedFile = 26;

// "26-进口设备购置费" gives "26", and a text without a dash is kept whole. A text that starts with the
// dash gives an empty code, which createfeefile refuses like an empty box.
QString lead(const QString& text) {
    const int dash = int(text.indexOf(QLatin1Char('-')));
    return (dash < 0 ? text : text.left(dash)).trimmed();
}

NewFeeOutcome refuse(NewFeeOutcome outcome, const QString& message) {
    ui::tell(message, ui::Style::Information);
    return outcome;
}

}  // namespace

QStringList feefilekinds() {
    return {QStringLiteral("0-一般取费"),         QStringLiteral("19-调试工程"),
            QStringLiteral("26-进口设备购置费"),   QStringLiteral("27-到现场设备购置费"),
            QStringLiteral("28-限额价设备购置费"), QStringLiteral("29-主设备购置费"),
            QStringLiteral("30-普通设备购置费")};
}

int nextgeneralfeefile(project::ProjectSession& s) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return 0;
    const QVariant m = s.projectdb->scalar(QStringLiteral("SELECT max(id) FROM fylist WHERE id <> 10 AND id <> 30 AND "
                                                          "id < 26 AND id <> 19 AND coalesce(lb, 0) <> -1 AND glid = ?"),
                                           {*s.curunit});
    // An empty list starts at 1. Gaps below the largest number are not reused: with 3 and 7
    // present the result is 8. A largest number of 9 gives 11, 18 gives 20, and 25 gives 0.
    int n = (m.isValid() && !m.isNull() ? int(m.toDouble()) : 0) + 1;
    if (n == 10) n = 11;
    if (n == 19) n = 20;
    return n < kFirstFixedFile ? n : 0;
}

NewFeeOutcome createfeefile(project::ProjectSession& s, const NewFeeFile& e) {
    const QString name = e.name.trimmed();
    const QString chapter = lead(e.chapter);
    const QString kind = lead(e.kind);
    if (name.isEmpty()) return refuse(NewFeeOutcome::NoName, kNoFeeName);
    if (chapter.isEmpty()) return refuse(NewFeeOutcome::NoChapter, kNoFeeChapter);
    if (kind.isEmpty()) return refuse(NewFeeOutcome::NoKind, kNoFeeKind);
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return NewFeeOutcome::NoNumber;
    db::Database& db = *s.projectdb;
    const qint64 unit = *s.curunit;
    try {
        // Chapter "0" is exempt, so it can hold several general files, while another chapter is
        // refused a general file once it has an entry.
        if (chapter != QLatin1String("0") && kind == QLatin1String("0") &&
            db.scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE zj = ? AND glid = ?"), {chapter, unit}).toInt() > 0)
            return refuse(NewFeeOutcome::ChapterTaken, kFeeChapterTaken);
        // An entry of that name already: it becomes the current one.
        const QVariant existing = db.scalar(
            QStringLiteral("SELECT id FROM fylist WHERE mc = ? AND glid = ? ORDER BY id"), {name, unit});
        int number = 0;
        if (kind == QLatin1String("0")) {
            number = nextgeneralfeefile(s);
            if (number == 0 && !existing.isValid()) return refuse(NewFeeOutcome::NoNumber, kNoFeeNumber);
        } else {
            // The range is tested before the cast, so int(k) only sees small values; 26.5 is in
            // range but is refused as not whole.
            double k = 0;
            // Only the fixed kinds keep a number of their own.
            if (!num::isNumeric(kind, &k) || (k != 19 && (k < kFirstFixedFile || k > 30)) || k != int(k))
                return refuse(NewFeeOutcome::NoKind, kNoFeeKind);
            number = int(k);
        }
        // Number 0 arrives here only when the general numbers have run out but the name exists, so
        // there is no number to look up. This test comes before the name match: a fixed kind
        // already present is refused even if the name exists too.
        if (number != 0 &&
            db.scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE id = ? AND glid = ?"), {number, unit}).toInt() > 0)
            return refuse(NewFeeOutcome::KindTaken, kFeeKindTaken);
        if (existing.isValid() && !existing.isNull()) {
            s.curfeefile = int(existing.toDouble());
            return NewFeeOutcome::Existing;
        }
        db.execute(QStringLiteral("INSERT INTO fylist (mc, id, zj, glid, note, lb) VALUES (?, ?, ?, ?, ?, ?)"),
                   {name, number, chapter, unit, e.note.trimmed().isEmpty() ? QVariant() : QVariant(e.note.trimmed()),
                    s.cursheet});
        // Set after the insert, so a database failure leaves the previous fee file current.
        s.curfeefile = number;
    } catch (const db::DbError& err) {
        ui::tellfailure(err);
        return NewFeeOutcome::NoNumber;
    }
    return NewFeeOutcome::Created;
}

}  // namespace gj::conversions
