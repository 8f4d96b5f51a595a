/*
 * Carries out the condition entries of one quota item on its resource rows in hlb, and takes them
 * back when they are no longer chosen. An entry is text with a kind before the colon and its
 * operands after it; run first multiplies the coefficients per code, then hands each entry to
 * apply, which picks the method for its kind. Undoing relies on what the rows store: the note of a
 * replaced, changed or added row tells what to restore or delete. Refusals are collected with
 * their reason in the report, and the user is told separately.
 */
#include "conversions/condition_entries.h"

#include <QRegularExpression>
#include <map>
#include <optional>

#include "conversions/condition_rules.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

// These texts are written into hlb.note and searched for again when an entry is taken back, so
// changing them would cut off the undo of rows already stored.
const QString kReplacedNote = QStringLiteral("替换:");
const QString kOldAmountNote = QStringLiteral(" 原量为:");

db::Database* quotalib(project::ProjectSession& s) {
    db::Database* d = s.libraries.quotalibdb.get();
    return d && d->isOpen() ? d : nullptr;
}

// Asks at most once for each WorkingClass object, so several entries of one run share the answer.
// asked is set before the prompt, so a cancelled prompt is not repeated either. Only a single
// digit from 1 to 7 is accepted; other text brings the prompt back.
QString workingclassof(WorkingClass& wc) {
    if (wc.asked) return wc.answer;
    wc.asked = true;
    QString answer = ui::inputbox(kWorkingClassPrompt, kWorkingClassTitle, QStringLiteral("1"));
    while (!answer.isEmpty()) {
        const QString t = answer.trimmed();
        if (t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('7')) {
            wc.answer = t;
            break;
        }
        answer = ui::inputbox(kWorkingClassPrompt, kWorkingClassTitle, QStringLiteral("1"));
    }
    return wc.answer;
}

// Holds the item and sheet for one run. The constructor dereferences projectdb, so a project must
// be present, and no transaction is opened here: the statements stand alone unless the caller has
// one open.
class Applier {
public:
    Applier(project::ProjectSession& s, qint64 id, int sheetno, WorkingClass* wc)
        : m_s(s), m_d(*s.projectdb), m_id(id), m_sheet(sheetno), m_wc(wc) {}

    EntriesReport run(const std::vector<ConversionEntry>& entries) {
        EntriesReport report;
        // Chosen coefficient entries of one code multiply.
        std::map<QString, double> coefficients;
        for (const ConversionEntry& e : entries)
            if (e.chosen && entrykind(e.text) == EntryKind::Coefficient) {
                // For the operands C1\*1.2 the code is C1 and the factor part is *1.2, whose first
                // character is dropped. A factor that is not a number counts as 1. Chosen factors
                // of 1.2 and 1.5 for C1 give 1.8.
                const QString rest = e.text.section(QLatin1Char(':'), 1);
                const QString code = rest.section(QLatin1Char('\\'), 0, 0).trimmed();
                const double k = num::numberOf(rest.section(QLatin1Char('\\'), 1).mid(1)).value_or(1);
                const auto [it, fresh] = coefficients.emplace(code, k);
                if (!fresh) it->second *= k;
            }
        for (const ConversionEntry& e : entries) {
            // Cleared for each entry, so a refusal cannot show the reason of an earlier one.
            m_why.clear();
            const bool ok = apply(e, coefficients);
            // An entry that is not chosen always counts as applied. A chosen one may fail without
            // a reason, as after a cancelled prompt, and is then left out of the refused list.
            report.applied.push_back(ok || !e.chosen);
            if (!ok && e.chosen && !m_why.isEmpty()) report.refused << e.text + QStringLiteral("：") + m_why;
        }
        return report;
    }

private:
    bool holds(const QString& code) {
        return m_d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ? LIMIT 1"), {m_id, code})
            .isValid();
    }
    // Returns false so that callers can record the reason and fail in one statement.
    bool missing(const QString& code) {
        m_why = QStringLiteral("子目中没有[") + code + QStringLiteral("]");
        return false;
    }

    // The library amount of `code` in the item's quota; the item's own
    // consumption when the library composition has no such line.
    std::optional<double> baseamount(const QString& code) {
        if (db::Database* lib = quotalib(m_s); lib && lib->hasTable(QStringLiteral("decjb"))) {
            const QString debh =
                m_d.scalar(QStringLiteral("SELECT debh FROM tjb WHERE id = ?"), {m_id}).toString();
            db::Recordset b = lib->query(
                QStringLiteral("SELECT sl FROM decjb WHERE deh = ? AND cjid = ? LIMIT 1"), {debh, code});
            // A library line whose amount cannot be worked out falls through to the item's own
            // consumption.
            if (!b.eof())
                if (const auto v = libraries::compositionamount(m_s.libraries, b.field(0))) return v;
        }
        // Where the item has the code more than once, the row with the lowest stid supplies the
        // amount.
        const QVariant own =
            m_d.scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = ? ORDER BY stid LIMIT 1"),
                       {m_id, code});
        if (!own.isValid() || own.isNull()) return std::nullopt;
        return own.toDouble();
    }

    bool apply(const ConversionEntry& e, const std::map<QString, double>& coefficients) {
        const QString rest = e.text.section(QLatin1Char(':'), 1);
        switch (entrykind(e.text)) {
            case EntryKind::Coefficient: {
                const QString code = rest.section(QLatin1Char('\\'), 0, 0).trimmed();
                if (!holds(code)) return e.chosen ? missing(code) : true;
                const auto k = coefficients.find(code);
                // Each coefficient entry writes the full product of the chosen ones, so order and
                // repetition make no difference. When none is chosen for the code, xs returns to
                // 1, which is how a coefficient is taken back.
                m_d.execute(QStringLiteral("UPDATE hlb SET xs = ? WHERE id = ? AND cjid = ?"),
                            {k == coefficients.end() ? 1.0 : k->second, m_id, code});
                return true;
            }
            case EntryKind::Amount:
                return amount(rest, e.chosen);
            case EntryKind::Replacement:
                return replacement(rest, e.chosen);
            case EntryKind::Consumption:
                return consumption(rest, e.chosen);
            case EntryKind::None:
                // Additions have no EntryKind of their own and are recognised by their prefix;
                // other unknown text is accepted without effect.
                if (e.text.section(QLatin1Char(':'), 0, 0) == QStringLiteral("增加"))
                    return addition(rest, e.chosen);
                return true;
        }
        return true;
    }

    // Operands look like C1\+0.5 or C1\-0.5. With a library amount of 10 they give 10.5 and 9.5;
    // an entry not chosen leaves d at 0 and so writes 10 back. Starting from the library amount
    // keeps a repeated run from adding the change twice.
    bool amount(const QString& rest, bool chosen) {
        if (!rest.contains(QLatin1Char('\\'))) return true;
        const QString code = rest.section(QLatin1Char('\\'), 0, 0).trimmed();
        const QString part = rest.section(QLatin1Char('\\'), 1);
        if (!holds(code)) return chosen ? missing(code) : true;
        double d = 0;
        if (chosen) {
            const auto v = num::numberOf(part.mid(1));
            if (!v) {
                m_why = QStringLiteral("“") + part.mid(1) + QStringLiteral("”不是数字");
                return false;
            }
            d = *v;
        }
        const auto base = baseamount(code);
        if (!base) return chosen ? missing(code) : true;
        m_d.execute(QStringLiteral("UPDATE hlb SET shl = ? WHERE id = ? AND cjid = ?"),
                    {part.contains(QLatin1Char('+')) ? *base + d : *base - d, m_id, code});
        return true;
    }

    // Operands are the old code, the sign > and the new code. The changed row gets a note naming
    // the old code, which lets a later run recognise its own work and reverse it.
    bool replacement(const QString& rest, bool chosen) {
        QString oldcode = rest.section(QLatin1Char('>'), 0, 0).trimmed();
        QString newcode = rest.section(QLatin1Char('>'), 1).trimmed();
        if (oldcode.isEmpty() || newcode.isEmpty()) return true;
        // An old code left open with a hyphen means its variant 0: M- is looked for as M-0, and
        // the note carries that full code.
        if (oldcode.endsWith(QLatin1Char('-'))) oldcode += QLatin1Char('0');
        const QString note = kReplacedNote + oldcode;
        if (!chosen) {
            // A line this entry replaced (the new code, noted with the old)
            // takes its resource back.
            if (!m_d.scalar(
                        QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ? AND note = ? LIMIT 1"),
                        {m_id, newcode, note})
                     .isValid())
                return true;
            const auto p = pricerecord(m_s, oldcode);
            // Without a record for the old code there is nothing to restore from, and the row
            // stays replaced.
            if (!p) return true;
            m_d.execute(
                QStringLiteral(
                    "UPDATE hlb SET cjid = ?, mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, "
                    "note = '' WHERE id = ? AND cjid = ? AND note = ?"),
                {p->cjid, p->mc, p->xhgg, p->dw, p->dedj, p->scdj, p->cjlb, m_id, newcode, note});
            prices::addtopricelist(m_s, oldcode, m_s.slot());
            return true;
        }
        // A new code left open with a hyphen is completed by the working class, but only for
        // libraries with this word in their path: M- with answer 3 becomes M-3.
        if (newcode.endsWith(QLatin1Char('-')) && m_wc &&
            m_s.libraries.quotalibpath.contains(QStringLiteral("疏浚"))) {
            const QString level = workingclassof(*m_wc);
            if (level.isEmpty()) return false;  // cancelled: left out, nothing to tell
            newcode += level;
        }
        if (newcode.compare(oldcode, Qt::CaseInsensitive) == 0) return true;
        // Looked up before anything is written, so an unknown code leaves the row unchanged.
        const auto p = pricerecord(m_s, newcode);
        if (!p) {
            m_why = QStringLiteral("工程和定额库的材料中都没有[") + newcode + QStringLiteral("]");
            return false;
        }
        if (!holds(oldcode)) {
            // Applied before: the line holds the new resource already.
            if (m_d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ? AND note = ? LIMIT 1"),
                           {m_id, p->cjid, note})
                    .isValid())
                return true;
            return missing(oldcode);
        }
        m_d.execute(
            QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, "
                           "note = ? WHERE id = ? AND cjid = ?"),
            {p->cjid, p->mc, p->xhgg, p->dw, p->dedj, p->scdj, p->cjlb, note, m_id, oldcode});
        // Lists the code as the record spells it, the same value the hlb row has just received.
        prices::addtopricelist(m_s, p->cjid.toString(), m_s.slot());
        return true;
    }

    // Operands look like C1=3. For a row with amount 2.5 the note gains the old-amount label and
    // 2.5, and shl becomes 3. A later change to 4 keeps the 2.5 in the note, and taking the entry
    // back restores 2.5 and cuts the label off.
    bool consumption(const QString& rest, bool chosen) {
        const QString code = rest.section(QLatin1Char('='), 0, 0).trimmed();
        const QString text = rest.section(QLatin1Char('='), 1).trimmed();
        struct Line {
            QVariant stid;
            double shl;
            QString note;
        };
        // The rows are read out first and then updated by stid, because each may have a different
        // old amount and note.
        std::vector<Line> lines;
        for (db::Recordset r = m_d.query(
                 QStringLiteral("SELECT stid, shl, note FROM hlb WHERE id = ? AND cjid = ?"), {m_id, code});
             !r.eof(); r.moveNext())
            lines.push_back({r.field(0), r.number(QStringLiteral("shl")), r.text(QStringLiteral("note"))});
        if (!chosen) {
            // The amount from before the change comes back.
            for (const Line& l : lines) {
                const int at = l.note.indexOf(kOldAmountNote);
                // Rows without the label were not changed by such an entry and keep their amount.
                if (at < 0) continue;
                const auto old = num::numberOf(l.note.mid(at + kOldAmountNote.size()).trimmed());
                // Whatever follows the label must be a number as a whole; otherwise the row is
                // left alone.
                if (!old) continue;
                m_d.execute(QStringLiteral("UPDATE hlb SET shl = ?, note = ? WHERE stid = ?"),
                            {*old, l.note.left(at), l.stid});
            }
            return true;
        }
        const auto amount = num::numberOf(text);
        if (!amount) {
            m_why = QStringLiteral("“") + text + QStringLiteral("”不是数字");
            return false;
        }
        if (lines.empty()) return missing(code);
        for (const Line& l : lines) {
            // The amount from before the first change stays in the note.
            const QString note =
                l.note.contains(kOldAmountNote) ? l.note : l.note + kOldAmountNote + num::plainText(l.shl);
            m_d.execute(QStringLiteral("UPDATE hlb SET note = ?, shl = ? WHERE stid = ?"),
                        {note, *amount, l.stid});
        }
        return true;
    }

    // The library's resource for an added content; the material adjustment
    // when the library lacks the code.
    bool addition(const QString& rest, bool chosen) {
        if (!rest.contains(QLatin1Char('\\'))) return true;
        const QString code = rest.section(QLatin1Char('\\'), 0, 0).trimmed();
        if (!chosen) {
            // An addition taken back: the row it added goes.
            m_d.execute(QStringLiteral("DELETE FROM hlb WHERE id = ? AND cjid = ? AND note = '增加'"),
                        {m_id, code});
            return true;
        }
        // The order is code, unit, name, quota price, class, the same as in the library query
        // below. With the price at 1 the amount is the sum of money itself: a value of 12 adds 12
        // yuan.
        QVariantList r = {code, QStringLiteral("元"), QStringLiteral("材料调整"), 1, 2};
        if (db::Database* lib = quotalib(m_s)) {
            db::Recordset l =
                lib->query(QStringLiteral("SELECT cjid, dw, mc, dedj, cjlb FROM cjb WHERE cjid = ?"), {code});
            if (!l.eof()) r = {l.field(0), l.field(1), l.field(2), l.field(3), l.field(4)};
        }
        const double value = num::val(rest.section(QLatin1Char('\\'), 1));
        const QVariant stid = m_d.scalar(
            QStringLiteral("SELECT stid FROM hlb WHERE id = ? AND cjid = ? ORDER BY stid"), {m_id, code});
        // A row that already holds the code is overwritten instead of doubled, so running the
        // entry again does not add it twice. The quota price is used as market price too, and the
        // note is left as it is.
        if (stid.isValid() && !stid.isNull())
            m_d.execute(QStringLiteral(
                            "UPDATE hlb SET cjid = ?, dw = ?, mc = ?, dedj = ?, cjlb = ?, scdj = ?, shl = ? "
                            "WHERE stid = ?"),
                        {r[0], r[1], r[2], r[3], r[4], r[3], value, stid});
        else
            m_d.execute(
                QStringLiteral("INSERT INTO hlb (id, lb, cjid, dw, mc, dedj, cjlb, scdj, shl, xs, note) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '增加')"),
                {m_id, m_sheet, r[0], r[1], r[2], r[3], r[4], r[3], value});
        return true;
    }

    project::ProjectSession& m_s;
    db::Database& m_d;
    qint64 m_id;
    int m_sheet;
    WorkingClass* m_wc;
    QString m_why;
};

}  // namespace

// Searches the project first, so its own prices win over the library's. A database that is closed
// or has no cjb is passed over. The fields are filled by position, which ties the column order of
// the SELECT to PriceRecord.
std::optional<PriceRecord> pricerecord(project::ProjectSession& s, const QString& code) {
    for (db::Database* d : {s.projectdb.get(), quotalib(s)}) {
        if (!d || !d->isOpen() || !d->hasTable(QStringLiteral("cjb"))) continue;
        db::Recordset r = d->query(
            QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, scdj, cjlb FROM cjb WHERE cjid = ? LIMIT 1"),
            {code});
        if (r.eof()) continue;
        return PriceRecord{r.field(0), r.field(1), r.field(2), r.field(3),
                           r.field(4), r.field(5), r.field(6)};
    }
    return std::nullopt;
}

// The result has one applied flag for each entry, in the order given. A database error is not
// caught here and reaches the caller.
EntriesReport applyconversionentries(project::ProjectSession& s, qint64 id, int sheetno,
                                     const std::vector<ConversionEntry>& entries,
                                     WorkingClass* workingclass) {
    return Applier(s, id, sheetno, workingclass).run(entries);
}

void tellrefusedentries(const QStringList& refused) {
    if (refused.isEmpty()) return;
    ui::tell(kEntriesNotApplied + QLatin1Char('\n') + refused.join(QLatin1Char('\n')),
             ui::Style::Exclamation);
}

// Works on lower-case text, so the code clzj is found in any spelling and the returned entries are
// lower case as well.
QStringList panelconditionentries(const QString& hsnr) {
    const QString content = hsnr.toLower();
    QStringList entries = parseconditionrule(content).entries;
    const int at = content.indexOf(QStringLiteral("clzj"));
    // Content with alternatives marked by || keeps the entries exactly as the rule parser gives
    // them.
    if (content.contains(QStringLiteral("||")) || at < 0) return entries;
    // The parsed clzj entries are dropped first, so the amount is not added a second time by the
    // one built below.
    entries.removeIf([](const QString& e) {
        return e.section(QLatin1Char(':'), 1).trimmed().startsWith(QStringLiteral("clzj"));
    });
    // Skips the four letters and the one character after them, then takes the rest of that line:
    // clzj+12.5 becomes an addition of clzj with 12.5, in the form that addition splits at the
    // backslash.
    entries << QStringLiteral("增加:clzj\\") +
                   content.mid(at + 5).section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    return entries;
}

}  // namespace gj::conversions
