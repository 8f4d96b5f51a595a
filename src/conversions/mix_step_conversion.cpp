/*
 * Carries out the mix and step conversions of one quota item on plain dialog state.
 * fillconvchoices and fillstepframe read a library rule into ForhsState, the search and choose
 * functions change it, and forhsok applies it to the item. The step part runs before the mix part
 * and may insert rows, so grid rows are looked up again by item id afterwards. Sheet edits go
 * through setsheetcell, resource rows through replacemixresource. Calls that are given no row
 * depend on the session's current row id and the grid cursor, which must be set before them.
 */
#include "conversions/mix_step_conversion.h"

#include <cmath>

#include "calc/price_row.h"
#include "calc/text_evaluator.h"
#include "conversions/conversion_record.h"
#include "libraries/quota_combination.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "project/command_hooks.h"
#include "project/project_session.h"
#include "sheet/bill_codes.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/library_reads.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::conversions {

namespace {

// Grid columns of the item sheet: code, name, quantity formula and quantity. setsheetcell passes
// the same numbers on to the cell edit, so they select both what is shown and what is stored.
constexpr int kCodeCol = 2, kNameCol = 4, kExprCol = 7, kQuantityCol = 8;
// The option "配合比换算显示所有材料": every mix of the library is offered.
constexpr int kAllMixesOption = 35;
// A related-material key is at most this long.
constexpr int kRelatedKeyLength = 12;

// Null when the library is absent or closed; callers must test for it before reading.
db::Database* quotas(project::ProjectSession& s) {
    return s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen() ? s.libraries.quotalibdb.get() : nullptr;
}

db::Database* project(project::ProjectSession& s) {
    return s.projectdb && s.projectdb->isOpen() ? s.projectdb.get() : nullptr;
}

// Surrounding blanks are ignored. Callers get nullopt for text that is not numeric, so a bad value
// is never mistaken for 0.
std::optional<double> number(const QString& text) {
    double v = 0;
    if (!num::isNumeric(text.trimmed(), &v)) return std::nullopt;
    return v;
}

// The text up to the first `c` (all of it when there is none).
QString cut(const QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    return at < 0 ? text : text.left(at);
}

// The name with the text from `mark` on left off.
QString namebefore(const QString& name, const QString& mark) {
    const qsizetype at = name.indexOf(mark);
    return at < 0 ? name : name.left(at);
}

// NULL becomes empty text. A double goes through num::plainText, so prices read the same in the
// lists and in the conversion record.
QString cell(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    return v.toString();
}

// The candidate rows of a price-list query: code, name, unit, quota price.
std::vector<QStringList> rows(db::Database& lib, const QString& where, const QVariantList& params) {
    // `where` is pasted into the SQL and must be a fixed condition with placeholders; values
    // belong in `params`. Each row also carries the grade (xhgg) as its fifth text, and the order
    // is that of the library's rowids.
    std::vector<QStringList> out;
    for (db::Recordset r = lib.query(QStringLiteral("SELECT cjid, mc, dw, dedj, xhgg FROM cjb WHERE ") + where +
                                         QStringLiteral(" ORDER BY rowid"),
                                     params);
         !r.eof(); r.moveNext())
        out.push_back({cell(r.field(0)), cell(r.field(1)), cell(r.field(2)), cell(r.field(3)), cell(r.field(4))});
    return out;
}

// code\name\unit of a library code; code\\ when the library lacks it.
QString describe(db::Database* lib, const QString& code) {
    QString name, unit;
    if (lib) {
        db::Recordset r = lib->query(QStringLiteral("SELECT mc, dw FROM cjb WHERE cjid = ? LIMIT 1"), {code});
        if (!r.eof()) name = cell(r.field(0)), unit = cell(r.field(1));
    }
    return code + QLatin1Char('\\') + name + QLatin1Char('\\') + unit;
}

// Compares the whole code, and gives the index of the first match or -1.
int findcandidate(const ForhsState& st, const QString& code) {
    for (size_t i = 0; i < st.candidates.size(); ++i)
        if (st.candidates[i].value(0) == code) return int(i);
    return -1;
}

// The grid row of item `id` on the current sheet, -1 when it is not shown.
int itemrow(project::ProjectSession& s, grid::GridData& g, qint64 id) {
    // A grid without columns has no id column to search; otherwise the id is looked for as text in
    // the last column, below the fixed rows.
    if (g.colCount() == 0) return -1;
    return g.findRow(QString::number(id), g.fixedRows(), g.colCount() - 1);
}

// The quantity of the bill the item belongs to: the bill row whose id1 is
// that of the row above the item; 1 when there is none or it is empty.
QString billquantity(db::Database& d, grid::GridData& g, int row) {
    // The row above the item serves as the link to the bill, because it is already on the sheet; a
    // fixed heading row does not count.
    const auto above = row - 1 >= g.fixedRows() ? sheet::gridrowid(g, row - 1) : std::nullopt;
    if (!above) return QStringLiteral("1");
    // `a` is the row above and `b` the 清单 row sharing its id1, glid and bg. If the row above is
    // itself the bill row, it finds itself.
    const QVariant gcl = d.scalar(QStringLiteral("SELECT b.gcl FROM tjb b, tjb a WHERE a.id = ? AND b.lb = '清单' "
                                                 "AND b.id1 = a.id1 AND b.glid = a.glid AND b.bg = a.bg LIMIT 1"),
                                  {*above});
    const QString q = cell(gcl).trimmed();
    return q.isEmpty() ? QStringLiteral("1") : q;
}

// The sheet's cursor to the quantity of the item, and the sheet the focus.
void backtosheet(project::ProjectSession& s, qint64 id) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g) return;
    const int row = itemrow(s, *g, id);
    if (row >= 0) g->setCurrentCell(row, kQuantityCol);
    if (const auto& focus = project::commandhooks().focusgrid) focus(s.cursheet);
}

}  // namespace

// ---- shared with the conversion panel ----

StepRule parsesteprule(const QString& tsxx, const QString& hsnr) {
    // Example: "20\r\nx\r\n5\r\n1234" splits at the carriage returns into four lines, each freed
    // of its leading line feed, and gives base 20, step 5 and merge id 1234.
    StepRule r;
    r.practice = tsxx;
    // Without a "|" after it, all the text behind "<=" is tried as the base. A numeric first line,
    // read further down, takes precedence over this value.
    if (const qsizetype at = hsnr.indexOf(QStringLiteral("<=")); at >= 0) {
        const QString between = cut(hsnr.mid(at + 2), QLatin1Char('|')).trimmed();
        if (number(between)) r.base = between;
    }
    QStringList lines = hsnr.split(QLatin1Char('\r'));
    for (QString& l : lines) {
        if (l.startsWith(QLatin1Char('\n'))) l.remove(0, 1);
        l = l.trimmed();
    }
    // Splitting an empty text still gives one empty line, so the count is set to 0 here
    // explicitly.
    r.lines = hsnr.isEmpty() ? 0 : int(lines.size());
    if (lines.size() > 0 && number(lines.at(0))) r.base = lines.at(0);
    if (lines.size() > 2 && number(lines.at(2))) r.step = lines.at(2);
    if (lines.size() > 3 && number(lines.at(3))) r.mergeid = lines.at(3);
    return r;
}

// `step` must not be 0. With base 20 and step 5, an actual value of 33 gives 2.6 and so 3 steps;
// 12 gives -1.6 and so -2.
QString stepcount(double actual, double base, double step) {
    const double q = (actual - base) / step;
    // Rounding to one decimal first absorbs tiny excesses: 20.2 over base 20 with step 5 is 0.04,
    // which becomes 0 and not a full step.
    double n = num::roundHalfAway(q, 1);
    if (n != std::trunc(n)) n = n > 0 ? std::ceil(n) : std::floor(n);
    return num::plainText(n);
}

// n "3" gives "*j3" and n "1" gives nothing. With decrement the sign stays in the text, so "-2"
// gives "*j-2".
QString stepmultiplier(const QString& n, bool decrement) {
    if (!decrement && n.toDouble() <= 1) return {};
    return QStringLiteral("*j") + n;
}

// With a usable rule the result follows the rule's order, not the library's, and a code written
// twice is listed twice.
std::vector<QStringList> mixcandidates(db::Database& lib, const QString& ruletext, bool allmixes) {
    if (allmixes || ruletext.size() <= 10 || !ruletext.contains(QLatin1Char('|')))
        return rows(lib, QStringLiteral("cjlb = 4"), {});
    std::vector<QStringList> out;
    for (const QString& part : ruletext.split(QLatin1Char('|'))) {
        // A code may carry further text after a line break or a space (the
        // first one does in the library's rules).
        const QString code = cut(cut(part, QLatin1Char('\r')), QLatin1Char(' ')).trimmed();
        if (code.isEmpty()) continue;
        // The lookup is by code alone, so a code named in the rule is offered whatever its class,
        // unlike the full list, which is limited to cjlb 4. Codes the library lacks are dropped.
        const std::vector<QStringList> found = rows(lib, QStringLiteral("cjid = ?"), {code});
        if (!found.empty()) out.push_back(found.front());
    }
    return out;
}

// `row` and `id` must belong to the same item: the text is shown at the row, while the edit is
// applied to the id. Callers therefore refresh the row after anything that can move rows.
void setsheetcell(project::ProjectSession& s, grid::GridData& g, int row, qint64 id, int col, const QString& value) {
    g.setText(row, col, value);
    sheet::applycelledit(s, g, s.cursheet, id, col, value);
}

// The returned row replaces the caller's, since inserting and filling rows can shift the item.
// Without an open project nothing happens and the row comes back unchanged.
int applysteprows(project::ProjectSession& s, grid::GridData& g, int row, qint64 id, const StepAction& a) {
    db::Database* d = project(s);
    if (!d) return row;
    if (a.merge) {
        // For item quota A1, merge quota B2 and multiplier "*j3" the item's code becomes
        // "A1+B2*j3".
        const QString expression = a.quotacode + QLatin1Char('+') + a.mergecode + a.multiplier;
        // combinequota is given neither row nor id, so the session's current id and the cursor are
        // put on the item before the call.
        s.currowid = id;
        g.setCurrentCell(row, kCodeCol);
        libraries::combinequota(s, a.quotacode, expression);
        setsheetcell(s, g, row, id, kCodeCol, expression);
    } else {
        if (a.billquantity) {
            // The bill quantity is divided by the factor of the item's own unit: a bill quantity
            // of 120 and a factor of 10 give the formula "(120*1)/10" and the quantity 12.
            QString unit = d->scalar(QStringLiteral("SELECT dw FROM tjb WHERE id = ?"), {id}).toString();
            const QString formula = QStringLiteral("(") + billquantity(*d, g, row) + QStringLiteral("*1)/") +
                                    num::plainText(common::unitfactor(unit));
            setsheetcell(s, g, row, id, kExprCol, formula);
            setsheetcell(s, g, row, id, kQuantityCol, calc::evalexpr(formula));
        }
        // The row below already holding the merge quota takes the steps;
        // otherwise a quota row is inserted below the item.
        bool holdsmerge = false;
        if (row + 1 < g.rowCount())
            if (const auto below = sheet::gridrowid(g, row + 1))
                holdsmerge = d->scalar(QStringLiteral("SELECT debh FROM tjb WHERE id = ?"), {*below}).toString() ==
                             a.mergecode;
        int at = row + 1;
        // insertrow takes no row either; the cursor on the item is what places the new row below
        // it.
        g.setCurrentCell(holdsmerge ? at : row, kCodeCol);
        if (!holdsmerge) at = sheet::insertrow(s, sheet::kKindQuota, s.cursheet);
        // No row was inserted, so the steps stop here, before the item's name is changed.
        if (at <= 0) return itemrow(s, g, id);
        // The related row is remembered by id, because filling it from the library can move both
        // rows; the two row numbers are looked up again right after.
        const qint64 related = sheet::gridrowid(g, at).value_or(0);
        g.setCurrentCell(at, kCodeCol);
        QString code = a.mergecode;
        sheet::fillrowfromcode(s, 3, s.cursheet, code, false);
        at = itemrow(s, g, related);
        row = itemrow(s, g, id);
        // If only the related row is gone, the item's valid row is returned; if the item is gone,
        // this returns -1.
        if (at < 0 || row < 0) return row;
        // A quantity the related row already has is kept; only an empty one takes the item's
        // formula and quantity.
        if (g.text(at, kQuantityCol).trimmed().isEmpty()) {
            setsheetcell(s, g, at, related, kExprCol, g.text(row, kExprCol));
            setsheetcell(s, g, at, related, kQuantityCol, g.text(row, kQuantityCol));
        }
        // A single step needs no expression, as the row already holds the plain merge quota. For n
        // 3 its code becomes "B2*j3", combined with the session pointing at the related row.
        if (a.n != QLatin1String("1")) {
            const QString expression = a.mergecode + a.multiplier;
            s.currowid = related;
            g.setCurrentCell(at, kCodeCol);
            libraries::combinequota(s, a.mergecode, expression);
            setsheetcell(s, g, at, related, kCodeCol, expression);
        }
        calc::pricerow(s, g, at, 1);
        row = itemrow(s, g, id);
        if (row < 0) return row;
        // The session was pointed at the related row above; it goes back to the item, which is
        // what the caller goes on with.
        s.currowid = id;
        g.setCurrentCell(row, kCodeCol);
    }
    // Text from an earlier "^" on is cut first, so a repeated conversion replaces the old actual
    // value: "Slab^实际做法=30" becomes "Slab^实际做法=35".
    setsheetcell(s, g, row, id, kNameCol,
                 namebefore(g.text(row, kNameCol), QStringLiteral("^")) + QStringLiteral("^实际做法=") + a.actual);
    return row;
}

QString MixReplacement::recordtext() const {
    return code + QLatin1Char('\\') + name + QLatin1Char('\\') + unit + QLatin1Char('\\') + num::plainText(quotaprice);
}

// The checks for databases, library code and old row come before the first write, so an empty
// result from them means the item is unchanged.
std::optional<MixReplacement> replacemixresource(project::ProjectSession& s, qint64 id, int sheetno,
                                                 const QString& oldcode, const QString& newcode, MixTarget target) {
    db::Database* lib = quotas(s);
    db::Database* d = project(s);
    if (!lib || !d || newcode.isEmpty()) return std::nullopt;
    db::Recordset c = lib->query(
        QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, scdj, cjlb FROM cjb WHERE cjid = ? LIMIT 1"), {newcode});
    if (c.eof()) return std::nullopt;
    MixReplacement m;
    m.code = cell(c.field(0));
    m.name = cell(c.field(1));
    m.size = cell(c.field(2));
    m.unit = cell(c.field(3));
    m.quotaprice = c.field(4).toDouble();
    m.marketprice = c.field(5).toDouble();
    m.cls = c.field(6).toInt();
    // The raw field values are kept beside the converted members, so that a NULL in the library is
    // written as NULL and not as 0 or empty text.
    const QVariantList values = {c.field(0), c.field(1), c.field(2), c.field(3), c.field(4), c.field(5), c.field(6)};
    // Of several matching rows the one with the lowest stid is taken. AnyOrAdd ignores the old
    // code here, though the note still names it.
    db::Recordset old =
        target == MixTarget::AnyOrAdd
            ? d->query(QStringLiteral("SELECT stid, mc FROM hlb WHERE id = ? ORDER BY stid LIMIT 1"), {id})
            : d->query(QStringLiteral("SELECT stid, mc FROM hlb WHERE id = ? AND cjid = ? ORDER BY stid LIMIT 1"),
                       {id, oldcode});
    if (old.eof() && target == MixTarget::OldCode) return std::nullopt;
    {
        // The resource row and the price-list entry are committed together, so the item does not
        // end up with a code the project's price list was never given.
        db::Transaction tx(*d);
        if (!old.eof()) {
            // Stays empty when a row is added, as there was no resource to replace.
            m.oldname = cell(old.field(1));
            QVariantList p = values;
            p << QStringLiteral("替换:") + oldcode << old.field(0);
            d->execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, "
                                      "note = ? WHERE stid = ?"),
                       p);
        } else {
            // The order must match the columns: id, sheet, the seven library values, then the
            // note. An added row starts with consumption 0 (shl).
            QVariantList p = {id, sheetno};
            p << values << QStringLiteral("替换:") + oldcode;
            d->execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, cjlb, note, shl, xs) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1)"),
                       p);
        }
        prices::addtopricelist(s, m.code, s.slot());
        tx.commit();
    }
    return m;
}

// ---- the dialog 子目换算 ----

void ForhsState::prepare() {
    // forhsok runs only the parts whose frame flag is set, so both must be cleared or a rule of
    // the previous item would be applied again. The merge and decrement choices are left as the
    // user set them.
    caption = kForhsCaption;
    mixframe = stepframe = false;
    actual.clear();
}

// Created on the first call; later callers get the same object, including what the previous use
// left in it.
ForhsState& forhsstate() {
    static ForhsState state;
    return state;
}

// Example: "H1|H2+K1|K2" gives the old codes "H1|K1", shows option 2, and is rewritten to
// "H1|H2|K1|K2", from which the candidates are listed. The caller's text is changed.
void fillconvchoices(project::ProjectSession& s, ForhsState& st, QString& ruletext) {
    db::Database* lib = quotas(s);
    st.mixframe = true;
    const bool tworules = ruletext.contains(QLatin1Char('+'));
    const QString c1 = cut(cut(cut(cut(ruletext, QLatin1Char('\r')), QLatin1Char('|')), QLatin1Char(' ')),
                           QLatin1Char('+'))
                           .trimmed();
    st.oldcodes = c1;
    st.caption = QStringLiteral("配合比换算[") + describe(lib, c1);
    if (tworules) {
        const qsizetype plus = ruletext.indexOf(QLatin1Char('+'));
        const QString c2 =
            cut(cut(cut(ruletext.mid(plus + 1), QLatin1Char('\r')), QLatin1Char('|')), QLatin1Char(' ')).trimmed();
        // Turning the "+" into "|" joins the two rules into one list that mixcandidates can split.
        ruletext[plus] = QLatin1Char('|');
        st.oldcodes = c1 + QLatin1Char('|') + c2;
        st.caption += QLatin1Char('+') + describe(lib, c2) + QLatin1Char(']');
        st.secondoption = true;
    } else {
        st.caption += QLatin1Char(']');
        st.secondoption = false;
    }
    st.options = {QStringLiteral("换算1:"), QStringLiteral("换算2:")};
    st.selected = 0;
    // The captions, old codes and options are already set, so without a library the frame still
    // opens, with the candidate list left as it was.
    if (!lib) return;
    try {
        // A list that already contains the item's mix is kept, which includes one the user got by
        // searching; it is read again only when the mix is missing from it.
        if (findcandidate(st, c1) < 0) {
            const bool all = s.optionflags[kAllMixesOption] != 0;
            // Emptying the text also leaves no key for the related-material search below, so that
            // search cannot replace the full list.
            if (all) ruletext.clear();
            st.candidates = mixcandidates(*lib, ruletext, all);
        }
        // A rule of the mix code and a search key lists the related
        // materials. Two rules never do: their codes are a list.
        const qsizetype bar = ruletext.indexOf(QLatin1Char('|'));
        const QString key = bar < 0 ? QString() : ruletext.mid(bar + 1).trimmed();
        // The length decides how the text after the first "|" is read: up to the limit it is a
        // search key, beyond it a list of codes. "H1|325" lists codes beginning with 325, "H1|水泥"
        // lists names containing 水泥.
        if (!tworules && bar >= 0 && !key.isEmpty() && key.size() <= kRelatedKeyLength) {
            st.caption = kRelatedCaption;
            st.candidates = key.at(0).isDigit()
                                ? rows(*lib, QStringLiteral("cjid LIKE ? ESCAPE '\\'"), {db::likeStartsWith(key)})
                                : rows(*lib, QStringLiteral("mc LIKE ? ESCAPE '\\'"), {db::likeContains(key)});
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    // Computed last because the list may have been replaced; -1 when the related materials do not
    // include the item's own mix.
    st.highlighted = findcandidate(st, c1);
}

void fillstepframe(project::ProjectSession& s, ForhsState& st, const QString& quotacode, qint64 quotaid) {
    db::Database* lib = quotas(s);
    st.stepframe = true;
    st.quotacode = quotacode;
    // The rule fields are emptied before any early return, so a quota without a readable rule
    // cannot run with the previous quota's values. An empty base makes the step part of OK do
    // nothing.
    st.practice.clear();
    st.base.clear();
    st.step.clear();
    st.mergecode.clear();
    if (!lib || !lib->hasTable(QStringLiteral("hsxx"))) return;
    try {
        // Through the session's library reads: a batch of rows reads each
        // quota's rule once.
        const sheet::LibraryRows r = sheet::libraryread(
            s, *lib, QStringLiteral("SELECT tsxx, hsnr FROM hsxx WHERE zmid = ? AND hslb = 4 ORDER BY id LIMIT 1"),
            {quotaid});
        if (r.empty()) return;
        const StepRule rule = parsesteprule(r.text(0, QStringLiteral("tsxx")), r.text(0, QStringLiteral("hsnr")));
        st.base = rule.base;
        st.step = rule.step;
        st.practice = rule.practice + QLatin1Char('=') + rule.base;
        // parsesteprule keeps the merge id only when it is numeric, so the conversion to a number
        // is sound. If the quota is not found, the code stays empty and OK reports the missing
        // merge quota.
        if (rule.lines >= 4 && !rule.mergeid.isEmpty())
            st.mergecode = cell(lib->scalar(QStringLiteral("SELECT deh FROM deb WHERE id = ? LIMIT 1"),
                                            {rule.mergeid.toDouble()}));
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    st.caption = kStepCaption;
}

void loadremembered(const project::ProjectSession& s, ForhsState& st) {
    // The stored text ends each entry with "|", so the empty part after the last one has to be
    // skipped.
    st.remembered = s.mixconversions.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

bool searchchoices(project::ProjectSession& s, ForhsState& st, const QString& text) {
    db::Database* lib = quotas(s);
    const QString t = text.trimmed();
    if (!lib || t.isEmpty()) return false;
    try {
        // Names are searched only when no code begins with the text. Both patterns go through the
        // escaping helpers that match the ESCAPE clause, so a typed "%" is meant literally.
        std::vector<QStringList> found = rows(*lib, QStringLiteral("cjid LIKE ? ESCAPE '\\'"), {db::likeStartsWith(t)});
        if (found.empty()) found = rows(*lib, QStringLiteral("mc LIKE ? ESCAPE '\\'"), {db::likeContains(t)});
        if (found.empty()) return false;
        st.candidates = std::move(found);
        // The old highlight was an index into the replaced list and would now mark an unrelated
        // row.
        st.highlighted = -1;
        return true;
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
}

void choosecandidate(ForhsState& st, int row) {
    if (row < 0 || row >= int(st.candidates.size())) return;
    const QStringList& c = st.candidates[size_t(row)];
    const int option = st.selected == 1 ? 1 : 0;
    // The prefix must stay four characters long and the code must come first: Ok::mix skips four
    // characters and reads up to the first backslash.
    st.options[size_t(option)] = (option == 0 ? QStringLiteral("换算1:") : QStringLiteral("换算2:")) + c.value(0) +
                                 QLatin1Char('\\') + c.value(1) + QLatin1Char('\\') + c.value(2);
}

void chooseremembered(ForhsState& st, const QString& entry) {
    if (!entry.isEmpty()) st.options[0] = QStringLiteral("换算1:") + entry;
}

namespace {

// The working state of one OK, shared by its step and mix parts. It holds references only for the
// length of forhsok.
struct Ok {
    project::ProjectSession& s;
    ForhsState& st;
    qint64 id;
    grid::GridData& g;
    db::Database& d;
    // The item's present grid row. It is renewed whenever rows may have moved, and -1 means the
    // item is gone and the remaining parts are skipped.
    int row;
    bool mixrecorded = false;

    // Checks the input, turns it into a StepAction and records the conversion. Missing numbers and
    // values that need no step end silently; a faulty rule is told to the user.
    void step() {
        const QString actualtext = st.actual.trimmed(), basetext = st.base.trimmed();
        const auto actual = number(actualtext), base = number(basetext);
        if (!actual || !base) return;
        // Filling the related row may prepare this dialog again for that
        // row; the mix part goes on with what the user chose here.
        const auto options = st.options;
        const QString oldcodes = st.oldcodes;
        const int selected = st.selected;
        // A full copy, because the shared state can be prepared for another quota while the rows
        // are applied; the record written afterwards still needs this item's merge and decrement
        // choices.
        const ForhsState frame = st;
        // Puts the mix choices back on every way out of step, early returns included. The copies
        // it refers to are declared before it and so outlive it.
        struct Restore {
            ForhsState& st;
            const std::array<QString, 2>& options;
            const QString& oldcodes;
            int selected;
            ~Restore() {
                st.options = options;
                st.oldcodes = oldcodes;
                st.selected = selected;
            }
        } restore{st, options, oldcodes, selected};
        // Without decrement a value below the base asks for nothing: with base 20, an actual 15 is
        // ignored unless decrement is ticked.
        if (!(frame.decrement || *actual >= *base)) return;
        if (actualtext == basetext || *actual == *base || *actual <= 0) return;
        const auto stepsize = number(frame.step);
        // stepcount divides by this value, so zero has to be turned away before it is called.
        if (!stepsize || *stepsize <= 0) {
            ui::tell(kBadStep, ui::Style::Exclamation);
            return;
        }
        if (frame.mergecode.trimmed().isEmpty()) {
            ui::tell(kNoMergeQuota, ui::Style::Exclamation);
            return;
        }
        StepAction a;
        a.quotacode = frame.quotacode;
        a.mergecode = frame.mergecode;
        a.n = stepcount(*actual, *base, *stepsize);
        a.multiplier = stepmultiplier(a.n, frame.decrement);
        a.actual = actualtext;
        a.merge = frame.merge;
        a.billquantity = true;
        row = applysteprows(s, g, row, id, a);
        if (row < 0) return;
        // Kind 2 stores actual value, merge and decrement: 33 merged without decrement is
        // "33\1\0". It is written only while the item still has a row.
        writeconversionrecord(d, id, 2,
                              actualtext + QLatin1Char('\\') + (frame.merge ? QStringLiteral("1") : QStringLiteral("0")) +
                                  QLatin1Char('\\') + (frame.decrement ? QStringLiteral("1") : QStringLiteral("0")));
    }

    // Replaces `oldcode` by the mix chosen in the given option, then marks the item's code and
    // name. An option without a choice, or one naming the old code, changes nothing.
    void mix(int option, const QString& oldcode) {
        const QString chosen = cut(st.options[size_t(option)].mid(4), QLatin1Char('\\')).trimmed();
        if (chosen.isEmpty() || chosen == oldcode) return;
        const auto m = replacemixresource(s, id, s.cursheet, oldcode, chosen, MixTarget::OldCode);
        if (!m) return;
        const QString entry = m->code + QLatin1Char('\\') + m->name + QLatin1Char('\\') + m->unit;
        if (!s.mixconversions.contains(m->code)) {
            s.mixconversions += entry + QLatin1Char('|');
            st.remembered << entry;
        }
        const QString code = g.text(row, kCodeCol);
        // The mark is added once, so a second replacement or a later conversion does not append it
        // again.
        if (!code.contains(QStringLiteral("换"))) setsheetcell(s, g, row, id, kCodeCol, code + QStringLiteral("换"));
        const QString name = g.text(row, kNameCol).trimmed();
        // Option 1 appends the old and new names, option 2 only the new one: "Slab" becomes "Slab
        // 换C20->C30", then "Slab 换C20->C30+M5".
        setsheetcell(s, g, row, id, kNameCol,
                     option == 0 ? name + QStringLiteral(" 换") + m->oldname + QStringLiteral("->") + m->name
                                 : name + QLatin1Char('+') + m->name);
        // The first replacement of this OK is the item's record of kind 1.
        if (!mixrecorded) writeconversionrecord(d, id, 1, m->recordtext());
        mixrecorded = true;
    }
};

}  // namespace

// If the sheet, the project or the item's row is missing, it returns at once and the cursor is not
// moved.
void forhsok(project::ProjectSession& s, ForhsState& st, qint64 id) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    db::Database* d = project(s);
    if (!g || !d) return;
    const int row = itemrow(s, *g, id);
    if (row < 0) return;
    Ok ok{s, st, id, *g, *d, row};
    try {
        if (st.stepframe) ok.step();
        if (ok.row >= 0 && st.mixframe) {
            const QStringList old = st.oldcodes.split(QLatin1Char('|'));
            ok.mix(0, old.value(0));
            // The edits of option 1 can move the row, so it is looked up again before option 2
            // writes to it.
            ok.row = itemrow(s, *g, id);
            // With a single old code both options aim at it. Once option 1 has replaced that
            // resource, option 2 takes effect only if another row of the item still carries the
            // code.
            if (ok.row >= 0) ok.mix(1, old.size() > 1 ? old.value(1) : old.value(0));
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    // Reached after a told database failure too, so the user is returned to the item in either
    // case.
    backtosheet(s, id);
}

void forhscancel(project::ProjectSession& s, qint64 id) { backtosheet(s, id); }

}  // namespace gj::conversions
