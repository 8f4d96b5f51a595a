/*
 * Opens, fills and applies the dialog that converts the quota of one item. openruleconversion
 * loads conditions, products, step rules and the item's earlier choices into a RuleDialog, and the
 * click functions change only that dialog state. confirmruleconversion then checks the input and
 * changes the item's hlb lines in one transaction: library composition, merged steps, product,
 * coefficients, entries, pipe rule, resource steps, pipe lines. Each stage works on what the one
 * before it left, so their order is part of the result. Pricing follows after the commit. The
 * choices are kept as conversion records, numbered by kind, which the next opening reads back by
 * position.
 */
#include "conversions/rule_conversion.h"

#include <algorithm>
#include <cmath>

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "conversions/condition_rules.h"
#include "conversions/conversion_record.h"
#include "libraries/quota_combination.h"
#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/cell_edit.h"
#include "sheet/lower_tabs.h"
#include "sheet/quota_resources.h"
#include "sheet/refresh_row.h"

namespace gj::conversions {

namespace {

constexpr int kCodeColumn = 2;
constexpr int kNameColumn = 4;
const QString kConverted = QStringLiteral("换");

// Null when the window has no open quota library; libhas tests this before its callers dereference
// the result.
db::Database* quotalib(project::ProjectSession& s) {
    db::Database* d = s.libraries.quotalibdb.get();
    return d && d->isOpen() ? d : nullptr;
}

bool libhas(project::ProjectSession& s, const char* table) {
    db::Database* lib = quotalib(s);
    return lib && lib->hasTable(QString::fromLatin1(table));
}

// Returns 0 for an empty code, a library without the table or a code it does not have.
qint64 quotaidof(project::ProjectSession& s, const QString& debh) {
    if (debh.isEmpty() || !libhas(s, "deb")) return 0;
    const QVariant v = quotalib(s)->scalar(QStringLiteral("SELECT id FROM deb WHERE deh = ? LIMIT 1"), {debh});
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

// Reads debh and not deh: markcode appends "换" to deh, and a marked code would no longer be found
// in the library.
QString itemcode(project::ProjectSession& s, qint64 id) {
    return s.projectdb->scalar(QStringLiteral("SELECT debh FROM tjb WHERE id = ?"), {id}).toString();
}

// A number typed into a cell: empty counts 0; nullopt for other text.
std::optional<double> cellnumber(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    return num::numberOf(text);
}

// The item's row in the current sheet grid: the cursor row when it shows
// the item, else the row showing it; -1 when the grid does not show it.
int itemgridrow(project::ProjectSession& s, qint64 id, grid::GridData** grid) {
    *grid = s.window.mstj(s.cursheet);
    if (!*grid) return -1;
    grid::GridData& g = **grid;
    const int cur = g.currentRow();
    if (sheet::gridrowid(g, cur) == id) return cur;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (sheet::gridrowid(g, r) == id) return r;
    return -1;
}

// The code (column 2) or name (column 4) of the item as the sheet shows it.
QString itemcell(project::ProjectSession& s, qint64 id, int column) {
    grid::GridData* g = nullptr;
    const int r = itemgridrow(s, id, &g);
    if (r >= 0) return g->text(r, column);
    return s.projectdb
        ->scalar(column == kCodeColumn ? QStringLiteral("SELECT deh FROM tjb WHERE id = ?")
                                       : QStringLiteral("SELECT mc FROM tjb WHERE id = ?"),
                 {id})
        .toString();
}

// Stores an edited code or name cell of the item: through the sheet's cell
// edit when the grid shows the item, else straight into tjb.
void setitemcell(project::ProjectSession& s, qint64 id, int column, const QString& value) {
    grid::GridData* g = nullptr;
    const int r = itemgridrow(s, id, &g);
    if (r >= 0) {
        g->setText(r, column, value);
        // The cell is set first and then handed to the sheet's edit together with its new value,
        // so the grid already shows what is being stored.
        sheet::applycelledit(s, *g, s.cursheet, id, column, value);
        return;
    }
    s.projectdb->execute(column == kCodeColumn ? QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?")
                                               : QStringLiteral("UPDATE tjb SET mc = ? WHERE id = ?"),
                         {value, id});
}

// Appends "换" to the item's code unless it has one.
void markcode(project::ProjectSession& s, qint64 id) {
    const QString code = itemcell(s, id, kCodeColumn);
    // The test makes repeated calls harmless to the code; one confirmation can pass here three
    // times and the code still gets a single mark.
    if (!code.contains(kConverted)) setitemcell(s, id, kCodeColumn, code + kConverted);
}

// Adds a resource line to item `id` (marked "增加").
void addline(project::ProjectSession& s, qint64 id, const PriceRecord& p, double shl, double xs = 1) {
    db::Database& d = *s.projectdb;
    // The line copies bg, debh and gcl from the item's own tjb row, so it belongs to the same item
    // and quantity as the lines already there.
    db::Recordset t = d.query(QStringLiteral("SELECT bg, debh, gcl FROM tjb WHERE id = ?"), {id});
    d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, cjlb, shl, xs, note, deh, gcl) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '增加', ?, ?)"),
              {id, t.field(QStringLiteral("bg")), p.cjid, p.mc, p.xhgg, p.dw, p.dedj, p.scdj, p.cjlb, shl, xs,
               t.field(QStringLiteral("debh")), t.field(QStringLiteral("gcl"))});
    // The resource also goes to the price list, since the item may be the first to use it.
    prices::addtopricelist(s, p.cjid.toString(), s.slot());
}

// The product of the item: the first mix line with consumption or line
// marked "换", when the library describes it as a product.
bool itemproduct(project::ProjectSession& s, qint64 id, Product* p) {
    // The line with the lowest stid decides when several qualify. A line with the note "换" counts
    // even if its class or consumption would not.
    db::Recordset r = s.projectdb->query(
        QStringLiteral("SELECT cjid FROM hlb WHERE (id = ? AND cjlb = 4 AND shl <> 0) OR (id = ? AND note = '换') "
                       "ORDER BY stid LIMIT 1"),
        {id, id});
    if (r.eof()) return false;
    return findproduct(quotalib(s), r.text(QStringLiteral("cjid")), p);
}

void warn(const QString& text) { ui::tell(text, ui::Style::Exclamation); }

QString invalidvalue(const QString& what, const QString& text) {
    return QStringLiteral("%1的数值“%2”不是数字，此项换算未执行。").arg(what, text);
}

// The 工况级别 of a dredging replacement: one digit 1 to 7, asked once per
// confirmation; anything else asks again, a cancel leaves it out.
}  // namespace

// ---- opening ----

void loadsteprules(project::ProjectSession& s, RuleDialog& dl, qint64 quotaid) {
    dl.steps.clear();
    if (!libhas(s, "hsxx")) return;
    for (db::Recordset r = quotalib(s)->query(
             QStringLiteral("SELECT tsxx, hsnr FROM hsxx WHERE zmid = ? AND hslb = 4 ORDER BY id"), {quotaid});
         !r.eof(); r.moveNext()) {
        const QStringList lines = r.text(QStringLiteral("hsnr")).split(QStringLiteral("\r\n"));
        StepRow row;
        row.text = r.text(QStringLiteral("tsxx"));
        row.base = lines.value(0);
        row.step = lines.value(2);
        row.content = lines.value(3);
        dl.steps.push_back(row);
    }
    if (!dl.steps.empty()) dl.contentlabel = dl.steps.front().content;
}

void loadconversions(project::ProjectSession& s, RuleDialog& dl, const QString& debh) {
    // Everything shown is reset first, because the earlier choices are laid over these defaults
    // further down. Conditions must be loaded before the records are read, since their ticks are
    // stored by position.
    const qint64 quotaid = quotaidof(s, debh);
    dl.coefficients.fill(QStringLiteral("1"));
    dl.entries.clear();
    dl.conditions.clear();
    dl.productframe = false;
    dl.coefficientframe = true;
    if (libhas(s, "hsxx"))
        for (db::Recordset r = quotalib(s)->query(
                 QStringLiteral("SELECT id, zmid, hslb, tsxx, hsnr FROM hsxx WHERE zmid = ? ORDER BY rowid"), {quotaid});
             !r.eof(); r.moveNext()) {
            const int kind = int(r.number(QStringLiteral("hslb")));
            if ((kind == 1 || kind == 17) && !r.text(QStringLiteral("id")).isEmpty())
                dl.conditions.push_back({r.text(QStringLiteral("id")), r.text(QStringLiteral("tsxx")), false});
        }
    // Tabs 0, 1 and 2 are conditions, step rules and products. A tab without content is hidden,
    // and openruleconversion closes the dialog when all three are.
    if (dl.conditions.empty()) dl.tabvisible[0] = false;

    Product p;
    dl.chain = ProductChain{};
    if (itemproduct(s, dl.itemid, &p)) {
        dl.productframe = true;
        dl.productspec = p.specstr;
        dl.productcaption = QStringLiteral("半成品换算(") + p.code + QLatin1Char('\\') + p.name + QLatin1Char(' ') +
                            p.size + QLatin1Char(')');
        dl.currentproduct = p.code;
        dl.chain.loadtypes(quotalib(s));
        // The reference has to be set before a type is chosen, as in chooseproducttype.
        dl.chain.reference = p.specstr;
        const int t = dl.chain.typeindex(p.type);
        if (t >= 0) dl.chain.choosetype(quotalib(s), t);
    }
    if (dl.chain.types.isEmpty()) dl.tabvisible[2] = false;

    for (const ConversionRecord& rec : conversionrecords(*s.projectdb, dl.itemid)) {
        const QStringList pieces = rec.text.split(QLatin1Char('\\'));
        if (rec.kind == 0) {
            // Reading stops at the first empty piece. "1.2\" sets box 1 to 1.2 and leaves the
            // other three at 1, which is how applycoefficients writes a base coefficient that
            // applies alone.
            for (int i = 0; i < 4 && i < pieces.size() && !pieces.at(i).isEmpty(); ++i)
                dl.coefficients[size_t(i)] = pieces.at(i);
        } else if (rec.kind == kDirectRecord) {
            dl.directxs = rec.text.trimmed() == QLatin1String("1");
        } else if (rec.kind == 3) {
            for (int i = 0; i < 10 && i < pieces.size() && !pieces.at(i).isEmpty(); ++i) {
                if (i >= int(dl.conditions.size())) break;
                dl.conditions[size_t(i)].ticked = pieces.at(i) == QLatin1String("1");
                // The tick is already set, so column 0 is passed: column 2 would toggle it off
                // again. Each call replaces the coefficients and entries, so the last ticked
                // condition is the one shown.
                if (dl.conditions[size_t(i)].ticked) showcondition(s, dl, i + 1, 0);
            }
        }
    }
}

RuleDialog openruleconversion(project::ProjectSession& s, qint64 itemid) {
    RuleDialog dl;
    dl.itemid = itemid;
    db::Database& d = *s.projectdb;
    // loadconversions and loadsteprules both depend on the library code and its id, so these two
    // are found first.
    dl.debh = itemcode(s, itemid);
    dl.quotaid = quotaidof(s, dl.debh);
    if (libhas(s, "hsxx")) {
        db::Recordset r = quotalib(s)->query(
            QStringLiteral("SELECT tsxx, hsnr FROM hsxx WHERE zmid = ? AND hslb = 6 ORDER BY rowid LIMIT 1"), {dl.quotaid});
        if (!r.eof()) {
            dl.check1visible = true;
            dl.check1caption = r.text(QStringLiteral("tsxx"));
            // The tag is kept unread here; confirmruleconversion passes it to dredgingfactor when
            // the box is ticked.
            dl.check1tag = r.text(QStringLiteral("hsnr"));
        }
    }
    loadconversions(s, dl, dl.debh);
    dl.caption = (isconverted(d, itemid) ? QStringLiteral("修改子目换算[") : QStringLiteral("子目换算[")) + dl.debh +
                 QLatin1Char(']');
    loadsteprules(s, dl, dl.quotaid);
    if (!dl.steps.empty()) {
        if (const auto five = conversionrecord(d, itemid, 5)) {
            const QStringList pieces = five->split(QLatin1Char('\\'));
            // The values were stored in the order of the step rows, so piece i belongs to row i.
            // Rows beyond the record get an empty value, which counts 0.
            for (size_t i = 0; i < dl.steps.size(); ++i) dl.steps[i].actual = pieces.value(int(i));
        }
        if (conversionrecord(d, itemid, 6) == QStringLiteral("1")) dl.check1 = true;
    } else {
        dl.tabvisible[1] = false;
        if (!dl.tabvisible[0] && !dl.tabvisible[2]) {
            dl.closed = true;
            ui::tell(kNoConversions, ui::Style::Information);
        }
    }
    return dl;
}

// ---- clicks ----

void showcondition(project::ProjectSession& s, RuleDialog& dl, int row, int column) {
    // Coefficients and entries belong to one condition at a time, so they are cleared even when
    // the clicked row turns out to be none.
    dl.coefficients.fill(QStringLiteral("1"));
    dl.entries.clear();
    if (row < 1 || row > int(dl.conditions.size())) return;
    ConditionRow& c = dl.conditions[size_t(row) - 1];
    if (c.ruleid.isEmpty()) return;
    // Only a click in column 2 changes the tick; any other column just shows the condition.
    if (column == 2) c.ticked = !c.ticked;
    if (!libhas(s, "hsxx")) return;
    const QString hsnr = quotalib(s)->scalar(QStringLiteral("SELECT hsnr FROM hsxx WHERE id = ?"), {c.ruleid}).toString();
    const ConditionRule rule = parseconditionrule(hsnr);
    // The entries take over the tick of their condition, so ticking it chooses all of them. The
    // coefficients of a condition that is not ticked stay at 1.
    for (const QString& e : rule.entries) dl.entries.push_back({e, c.ticked});
    if (c.ticked) dl.coefficients = rule.coefficients;
    if (!dl.entries.empty()) dl.entriesframe = true;
}

void showsteprule(RuleDialog& dl, int row) {
    if (row >= 1 && row <= int(dl.steps.size())) dl.contentlabel = dl.steps[size_t(row) - 1].content;
}

void chooseproducttype(project::ProjectSession& s, RuleDialog& dl, int index) {
    // The product's specification is set again before each choice, so the chain compares with the
    // item's product and not with a reference left from before.
    dl.chain.reference = dl.productspec;
    dl.chain.choosetype(quotalib(s), index);
}

void chooseproductoption(project::ProjectSession& s, RuleDialog& dl, int level, int index) {
    dl.chain.reference = dl.productspec;
    dl.chain.chooseoption(quotalib(s), level, index);
}

// Returns the caption of the first box that is not a number, or an empty text. It follows the same
// stop rule as applycoefficients: with "1.2" in box 1, a wrong text in box 3 is not complained
// about.
QString invalidcoefficient(const RuleDialog& dl) {
    for (int i = 0; i < 4; ++i) {
        if (!num::isNumeric(dl.coefficients[size_t(i)])) return kCoefficientCaptions[size_t(i)];
        // Box 1 other than "1" applies alone: the others are not read.
        if (i == 0 && dl.coefficients[0] != QLatin1String("1")) break;
    }
    return {};
}

// ---- applying ----

namespace {

void applyproduct(project::ProjectSession& s, RuleDialog& dl, const QString& oldcode) {
    const QString newcode = dl.chain.chosencode;
    // The old code is passed in because after a rebuild it can differ from dl.currentproduct.
    const ProductExchange x = exchangeproduct(s, dl.itemid, oldcode, newcode);
    if (!x.exchanged) return;
    markcode(s, dl.itemid);
    QString name = itemcell(s, dl.itemid, kNameColumn);
    // An earlier exchange is cut from the name before the new one is added: "A 换B 5" becomes "A"
    // and then "A 换C 6". Without the cut each confirmation would lengthen the name.
    const int at = name.indexOf(kConverted);
    if (at >= 0) name = name.left(at);
    setitemcell(s, dl.itemid, kNameColumn,
                name.trimmed() + QStringLiteral(" 换") + x.name + QLatin1Char(' ') + x.size);
    dl.productcaption = QStringLiteral("半成品换算(") + newcode + QLatin1Char('\\') + x.name + QLatin1Char(' ') + x.size +
                        QLatin1Char(')');
    dl.currentproduct = newcode;
}

void applycoefficients(project::ProjectSession& s, RuleDialog& dl, QString& kind0, QString& suffix) {
    db::Database& d = *s.projectdb;
    const qint64 id = dl.itemid;
    // All factors start from 1 again, so a factor set earlier does not outlive the box it came
    // from.
    d.execute(QStringLiteral("UPDATE hlb SET xs = 1 WHERE id = ?"), {id});
    // Index i is the box. Box 1 has no class condition and reaches every line of the item; box 2
    // runs two updates, one for each of its classes.
    const QStringList classes[4] = {{QString()},
                                    {QStringLiteral(" AND cjlb = 8"), QStringLiteral(" AND cjlb = 1")},
                                    {QStringLiteral(" AND cjlb IN (2, 4)")},
                                    {QStringLiteral(" AND cjlb = 3")}};
    const char* pieces[4] = {"基*", "人*", "材*", "机*"};
    for (int i = 0; i < 4; ++i) {
        const QString text = dl.coefficients[size_t(i)];
        const double value = num::numberOf(text).value_or(0);
        // Boxes 1, 1.2, 1, 1 give the record "1\1.2\1\1\" and the suffix "人*1.2". The record holds
        // the boxes as typed, so that the dialog can show them again.
        kind0 += text + QLatin1Char('\\');
        for (const QString& cls : classes[i])
            d.execute((dl.directxs ? QStringLiteral("UPDATE hlb SET xs = ? WHERE id = ?")
                                   : QStringLiteral("UPDATE hlb SET shl = shl * ? WHERE id = ?")) +
                          cls,
                      {value, id});
        if (text != QLatin1String("1")) suffix += QString::fromUtf8(pieces[i]) + text;
        // A base coefficient other than "1" already applies to all lines; going on would multiply
        // some of them a second time.
        if (i == 0 && text != QLatin1String("1")) break;
    }
}

// applyconversions with the product line the exchange starts from.
void applyconversionsfrom(project::ProjectSession& s, RuleDialog& dl, WorkingClass& wc, const QString& oldproduct) {
    const qint64 id = dl.itemid;
    QString kind3;
    for (int r = 0; r < dl.conditionrows(); ++r)
        kind3 += (r < int(dl.conditions.size()) && dl.conditions[size_t(r)].ticked ? QStringLiteral("1")
                                                                                    : QStringLiteral("0")) +
                 QLatin1Char('\\');
    // The exchange comes before the coefficients, so these act on the lines it leaves.
    if (dl.productframe) applyproduct(s, dl, oldproduct);

    QString kind0, suffix;
    applycoefficients(s, dl, kind0, suffix);
    for (const ConditionRow& c : dl.conditions)
        if (c.ticked) {
            // The text of the first ticked condition replaces the coefficient suffix in the name;
            // the coefficients themselves stay applied.
            suffix = c.text;
            break;
        }
    QString name = itemcell(s, id, kNameColumn);
    const int star = name.indexOf(QLatin1Char('*'));
    // The earlier suffix is removed in two cuts. "挖土 ^人*1.2" loses the "*" and the character
    // before it, which leaves "挖土 ^", and the cut at "^" then leaves "挖土 ". A name without either
    // sign is kept whole.
    if (star >= 0) name = name.left(std::max(0, star - 1));
    const int caret = name.indexOf(QLatin1Char('^'));
    if (caret >= 0) name = name.left(caret);
    // The mark is set here even when nothing has changed yet; confirmruleconversion takes it back
    // by its rollback or by restoring the code.
    markcode(s, id);
    if (!suffix.isEmpty()) setitemcell(s, id, kNameColumn, name.trimmed() + QStringLiteral(" ^") + suffix);

    QString kind4;
    if (dl.entriesframe && !dl.entries.empty()) {
        // The panel's applier: the same figures by either road.
        std::vector<ConversionEntry> entries;
        for (const EntryLine& e : dl.entries) entries.push_back({e.text, e.ticked});
        const EntriesReport done = applyconversionentries(s, id, s.cursheet, entries, &wc);
        for (size_t i = 0; i < entries.size(); ++i)
            kind4 += (entries[i].chosen && done.applied[i] ? QStringLiteral("1") : QStringLiteral("0")) +
                     entries[i].text + QLatin1Char('|');
        tellrefusedentries(done.refused);
    }
    db::Database& d = *s.projectdb;
    if (!kind0.isEmpty()) writeconversionrecord(d, id, 0, kind0);
    // Without condition rows the text is empty and no record is written; any earlier one is left
    // alone.
    if (!kind3.isEmpty()) writeconversionrecord(d, id, 3, kind3);
    if (!kind4.isEmpty()) writeconversionrecord(d, id, 4, kind4);
    // How the coefficients went in (xs or the consumption), so that the
    // dialog opened again applies them the same way.
    if (dl.directxs || conversionrecord(d, id, kDirectRecord))
        writeconversionrecord(d, id, kDirectRecord, dl.directxs ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

void applyconversions(project::ProjectSession& s, RuleDialog& dl, WorkingClass& wc) {
    applyconversionsfrom(s, dl, wc, dl.currentproduct);
}

// ---- the dredging factor ----

DredgingFactor dredgingfactor(const PipeRule& p, const DredgingInputs& in, const QString& g) {
    DredgingFactor f;
    // Floating and underwater pipe count as longer shore pipe, and each unit of height above stdh
    // as 50 more. 1000 shore, 500 floating and 2 above stdh give 1000 + 835 + 100 = 1935.
    double l = in.shore + 1.67 * in.floating + 1.14 * in.underwater;
    if (in.height > p.stdh) l += 50 * (in.height - p.stdh);
    f.length = num::roundHalfAway(l, 0);
    f.applies = f.length > 0 || in.thickness > 0;
    if (!f.applies) return f;
    // The second pair of values applies from lenstart2 on; a lenstart2 of 0 means that there is no
    // second range.
    const bool second = p.lenstart2 > 0 && f.length >= p.lenstart2;
    const std::optional<double> coef = second ? p.coef2 : p.coef;
    const double delta = second ? p.delta2 : p.delta;
    // With coefficient 0.02 and delta 0.1, length 1935 gives 1935 × 0.02 / 100 - 0.1 = 0.287. A
    // missing coefficient drops the delta as well, which is why NULL is kept apart from 0.
    f.lengthpart = coef ? f.length * *coef / 100 - delta : 0;
    if (in.thickness > 0) {
        // A layer thinner than half of knifed gets the flag instead of a surcharge. This also
        // bounds the formula below to 0.75, its value at exactly half.
        if (in.thickness < p.knifed / 2) {
            f.thinlayer = true;
        } else {
            // With knifed 2 and thickness 1.5 the part is 0.75 × (2 / 1.5 - 1) = 0.25. A layer
            // thicker than knifed would come out negative and is held at 0.
            f.thicknesspart = num::roundHalfAway(0.75 * (p.knifed / in.thickness - 1), 2);
            if (f.thicknesspart < 0) f.thicknesspart = 0;
        }
    }
    const double sum = 1 + f.lengthpart + f.thicknesspart;
    // The first character of g says how its number joins in. For a sum of 1.537, "0" leaves 1.537,
    // "+0.1" gives 1.637 and "*1.1" gives 1.6907. The product is not rounded again.
    if (g == QLatin1String("0")) {
        f.factor = num::roundHalfAway(sum, 3);
    } else if (g.contains(QLatin1Char('+'))) {
        f.factor = num::roundHalfAway(sum + num::val(g.mid(1)), 3);
    } else {
        f.factor = num::val(g.mid(1)) * num::roundHalfAway(sum, 3);
    }
    return f;
}

// ---- OK ----

namespace {

// The three figures of one step row. The vector of these runs parallel to dl.steps, so index i has
// to mean the same row in both.
struct StepValues {
    double base = 0, step = 0, v = 0;
    bool ok = true;
};

StepValues stepvalues(const StepRow& r) {
    StepValues out;
    const auto base = cellnumber(r.base), step = cellnumber(r.step), v = cellnumber(r.actual);
    // A row with a bad number is told once and marked not ok. The later loops pass over it, and
    // the rest of the conversion still goes on.
    if (!base || !step || !v) {
        warn(invalidvalue(QStringLiteral("步距换算“") + r.text + QStringLiteral("”"),
                          !base ? r.base : !step ? r.step : r.actual));
        out.ok = false;
        return out;
    }
    out.base = *base;
    out.step = *step;
    out.v = *v;
    return out;
}

// The content of a step row from its first "[" on, split at ";".
QStringList contentpieces(const QString& content) {
    QString c = content;
    const int at = c.indexOf(QLatin1Char('['));
    if (at >= 0) c = c.mid(at);
    return c.split(QLatin1Char(';'));
}

struct StepCount {
    bool applies = false;
    bool half = false;
    double n = 0;
};

// d, the half question and n of a step row.
StepCount stepcount(const RuleDialog& dl, const StepRow& r, const StepValues& sv, double quotanumber) {
    StepCount c;
    double v = sv.v;
    // With check2 set, only three quarters of what exceeds 60 counts: 80 becomes 60 + 0.75 × 20 =
    // 75.
    if (dl.check2 && v > 60) v = 60 + 0.75 * (v - 60);
    // An empty or zero value means that the row is not used, so it must not come out as a distance
    // below the base.
    const double d = v > 0 ? v - sv.base : 0;
    // The question comes up while the transaction is open. Each row passes here once per
    // confirmation, since the merge loop takes rows of one piece and the resource loop those of
    // two or more.
    if (v > 0 && sv.base > 0 && !r.content.isEmpty() && v / sv.base < 1 && quotanumber > 2738)
        c.half = ui::ask(kHalfQuestion + r.text, ui::Style::Question) == ui::Answer::Yes;
    // Normally only a value above the base applies: base 20, step 10 and value 50 give n = 3, and
    // parts of a step count too. After a yes to the half question the value lies below the base,
    // so n is negative. The test of step prevents a division by zero.
    if ((c.half || d > 0) && sv.step != 0) {
        c.applies = true;
        c.n = d / sv.step;
    }
    return c;
}

std::optional<PipeRule> piperule(project::ProjectSession& s, const QString& debh) {
    if (!libhas(s, "pipe")) return std::nullopt;
    db::Recordset r = quotalib(s)->query(QStringLiteral("SELECT * FROM pipe WHERE MQCode = ? LIMIT 1"), {debh});
    if (r.eof()) return std::nullopt;
    PipeRule p;
    p.stdh = r.number(QStringLiteral("stdh"));
    p.lenstart2 = r.number(QStringLiteral("LenStart2"));
    p.knifed = r.number(QStringLiteral("KnifeD"));
    // An empty coefficient has to stay distinguishable from 0, because dredgingfactor then leaves
    // out the whole length part.
    p.coef = r.numberOrNull(QStringLiteral("Coef"));
    p.coef2 = r.numberOrNull(QStringLiteral("Coef2"));
    p.delta = r.number(QStringLiteral("Delta"));
    p.delta2 = r.number(QStringLiteral("Delta2"));
    p.shore = r.text(QStringLiteral("AGResCode"));
    p.floating = r.text(QStringLiteral("FGResCode"));
    p.underwater = r.text(QStringLiteral("SXGResCode"));
    p.first = r.text(QStringLiteral("BZFirstResCode"));
    p.further = r.text(QStringLiteral("BZSecondResCode"));
    return p;
}

// The dredging inputs of the rule grid (rows without content); false with
// a message when one of them is not a number.
bool dredginginputs(const RuleDialog& dl, DredgingInputs& in) {
    const std::pair<const char*, double DredgingInputs::*> words[] = {
        {"水下管长度", &DredgingInputs::underwater}, {"岸管长度", &DredgingInputs::shore},
        {"浮管长度", &DredgingInputs::floating},     {"排高", &DredgingInputs::height},
        {"泥层总厚", &DredgingInputs::thickness},    {"泵站数", &DredgingInputs::stations}};
    for (const StepRow& r : dl.steps) {
        if (!r.content.isEmpty()) continue;
        // A row is recognised by a word in its text, and the first matching word takes it. Rows
        // without a known word are ignored, and when two rows match the same word the later one
        // counts.
        for (const auto& [word, field] : words)
            if (r.text.contains(QString::fromUtf8(word))) {
                const auto v = cellnumber(r.actual);
                if (!v) {
                    warn(invalidvalue(r.text, r.actual));
                    return false;
                }
                in.*field = *v;
                break;
            }
    }
    return true;
}

void applyresourcestep(project::ProjectSession& s, qint64 id, const QStringList& pieces, const StepCount& c) {
    db::Database& d = *s.projectdb;
    for (const QString& piece : pieces) {
        const int close = piece.indexOf(QLatin1Char(']'));
        // A piece without a closing bracket names no resource and is passed over.
        if (close < 0) continue;
        const int open = piece.indexOf(QLatin1Char('['));
        // In "[A]-0.2" the code is "A", the sign "-" and the amount per step 0.2; without a sign
        // the amount is added. With n = 3 the consumption falls by 0.6.
        const QString code = piece.mid(open + 1, close - open - 1).trimmed();
        QString after = piece.mid(close + 1).trimmed();
        QChar sign = QLatin1Char('+');
        if (after.startsWith(QLatin1Char('+')) || after.startsWith(QLatin1Char('-'))) {
            sign = after.at(0);
            after = after.mid(1);
        }
        const auto per = num::numberOf(after);
        if (!per) {
            warn(invalidvalue(piece, after));
            // Only this piece is left out; the other pieces of the row still apply.
            continue;
        }
        double amount = c.n * *per;
        if (c.half) amount /= 2;
        if (d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ?"), {id, code}).isValid()) {
            d.execute(sign == QLatin1Char('-') ? QStringLiteral("UPDATE hlb SET shl = shl - ? WHERE id = ? AND cjid = ?")
                                               : QStringLiteral("UPDATE hlb SET shl = shl + ? WHERE id = ? AND cjid = ?"),
                      {amount, id, code});
        } else if (const auto p = pricerecord(s, code)) {
            addline(s, id, *p, amount);
        }
    }
}

// The quota a step row of one piece merges per step and its amount per
// step. The content names it as "code*amount", or by the quota's code or
// its id (deb.id) alone, one of it per step; nullopt when the library has
// no such quota or the amount is no number.
struct StepTerm {
    QString code;
    double k = 1;
};
std::optional<StepTerm> stepterm(project::ProjectSession& s, const QString& content) {
    const QString piece = contentpieces(content).value(0).trimmed();
    StepTerm t{piece, 1};
    if (piece.contains(QLatin1Char('*'))) {
        // "A*2" gives code A with 2 per step, and a plain "A" counts 1.
        t.code = piece.section(QLatin1Char('*'), 0, 0).trimmed();
        const auto k = num::numberOf(piece.section(QLatin1Char('*'), 1).trimmed());
        if (!k) return std::nullopt;
        t.k = *k;
    }
    if (t.code.isEmpty() || !libhas(s, "deb")) return std::nullopt;
    db::Database* lib = quotalib(s);
    // The text is tried as a code first, so a numeric code wins over a quota whose id happens to
    // be the same number.
    if (lib->scalar(QStringLiteral("SELECT 1 FROM deb WHERE deh = ? LIMIT 1"), {t.code}).isValid()) return t;
    if (double quota = 0; num::isNumeric(t.code, &quota)) {
        const QString code =
            lib->scalar(QStringLiteral("SELECT deh FROM deb WHERE id = ? LIMIT 1"), {quota}).toString().trimmed();
        if (!code.isEmpty()) {
            // The id is replaced by the quota's code, because the combination expression is built
            // from codes.
            t.code = code;
            return t;
        }
    }
    return std::nullopt;
}

// The first step row of one piece that would merge steps but names no
// quota; -1 when there is none.
int unknownstepterm(project::ProjectSession& s, const RuleDialog& dl, const std::vector<StepValues>& values) {
    for (size_t i = 0; i < dl.steps.size(); ++i) {
        const StepRow& r = dl.steps[i];
        if (!values[i].ok || r.content.isEmpty() || contentpieces(r.content).size() != 1) continue;
        // No value, or one equal to the base, means no steps to merge, so the content of such a
        // row is not looked up.
        if (values[i].v <= 0 || values[i].v == values[i].base) continue;
        if (!stepterm(s, r.content)) return int(i);
    }
    return -1;
}

// The lines a merge of steps leaves as they were: the item's adjustments,
// its management fee and its item fees, which the merged composition of
// the waterway data does not give again.
const QString kKeptLines = QStringLiteral(
    "cjid IN ('rgtz', 'cltz', 'jxtz', 'glf') OR cjid LIKE 'gcftz%'");

// The item's composition as a text to compare: what a conversion changed.
QStringList composition(db::Database& d, qint64 id) {
    QStringList out;
    // The fixed order makes two lists comparable line by line, and figures are written with 12
    // significant digits so that rounding noise does not count as a change.
    for (db::Recordset r = d.query(QStringLiteral("SELECT cjid, cjlb, shl, xs, scdj, note FROM hlb WHERE id = ? "
                                                  "ORDER BY cjid, stid"),
                                   {id});
         !r.eof(); r.moveNext())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.text(QStringLiteral("cjid")))
                   .arg(r.number(QStringLiteral("cjlb")))
                   .arg(r.number(QStringLiteral("shl")), 0, 'g', 12)
                   .arg(r.number(QStringLiteral("xs")), 0, 'g', 12)
                   .arg(r.number(QStringLiteral("scdj")), 0, 'g', 12)
                   .arg(r.text(QStringLiteral("note")));
    return out;
}

void addpipelines(project::ProjectSession& s, qint64 id, const PipeRule& p, const DredgingInputs& in,
                  const DredgingFactor& f) {
    if (f.length <= 0 || !f.applies) return;
    // The total consumption of the dredger lines is the measure for the pipes. It is read after
    // the dredging factor and the resource steps, so it already contains both, and the new lines
    // are not multiplied again.
    const double sum =
        s.projectdb->scalar(QStringLiteral("SELECT sum(shl) FROM hlb WHERE id = ? AND mc LIKE '%泥船%'"), {id}).toDouble();
    std::vector<std::pair<QString, double>> lines;
    if (in.shore > 0) lines.push_back({p.shore, 1.5 * sum});
    if (in.floating > 0) lines.push_back({p.floating, 1.5 * sum});
    if (in.underwater > 0) lines.push_back({p.underwater, 1.5 * sum});
    if (in.stations > 0) lines.push_back({p.first, 1.5 * sum});
    // The further stations only when there is more than one.
    if (in.stations > 1) lines.push_back({p.further, (in.stations - 1) * 1.5 * sum});
    for (const auto& [code, shl] : lines) {
        if (code.isEmpty()) continue;
        const auto rec = pricerecord(s, code);
        if (!rec) continue;
        const QString name = rec->mc.toString();
        double xs = 1;
        // These resources are priced per hundred metres, so the length goes into xs: 250 of shore
        // pipe gives 2.5. Other resources keep 1.
        if (name == QStringLiteral("百米岸管")) xs = in.shore / 100;
        else if (name == QStringLiteral("百米浮管")) xs = in.floating / 100;
        else if (name == QStringLiteral("百米水下管")) xs = in.underwater / 100;
        addline(s, id, *rec, shl, xs);
    }
}

}  // namespace

// Returns false when the input is refused or the transaction fails, and the item's stored data is
// then unchanged. True also covers a confirmation that had nothing to change and one whose pricing
// failed afterwards.
bool confirmruleconversion(project::ProjectSession& s, RuleDialog& dl) {
    if (const QString bad = invalidcoefficient(dl); !bad.isEmpty()) {
        warn(QStringLiteral("“%1”不是数字，请重新输入！").arg(bad));
        return false;
    }
    db::Database& d = *s.projectdb;
    const qint64 id = dl.itemid;
    // The values of the step rows; rows without content are the dredging
    // inputs, read by the pipe rule.
    std::vector<StepValues> values;
    // Every step row gets an entry, a default one when its content is empty, which keeps the
    // indexes equal to those of dl.steps.
    for (const StepRow& r : dl.steps) values.push_back(r.content.isEmpty() ? StepValues{} : stepvalues(r));
    if (const int bad = unknownstepterm(s, dl, values); bad >= 0) {
        const StepRow& r = dl.steps[size_t(bad)];
        warn(QStringLiteral("步距换算“%1”的换算内容“%2”不是定额库中的定额，换算未执行。").arg(r.text, r.content));
        return false;
    }
    try {
        db::Transaction t(d);
        // May be replaced below: the rebuild puts the library's product back, and an exchange
        // looking for the dialog's current product would then start from the wrong line.
        QString oldproduct = dl.currentproduct;
        // 1. A re-conversion starts again from the library composition.
        if (dl.reconversion()) {
            db::Recordset r = d.query(QStringLiteral("SELECT debh FROM tjb WHERE id = ?"), {id});
            if (r.eof()) {
                ui::tell(kMissingItem, ui::Style::Information);
            } else {
                const QString debh = r.text(QStringLiteral("debh"));
                // All three tables are emptied for the item before the rebuild, so that no line of
                // the earlier conversion stays beside the library's.
                for (const char* table : {"hlb", "gcf", "cjhlb"})
                    d.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id});
                sheet::rebuildresources(s, id,
                                        s.libraries.libversionflag ? QString::number(quotaidof(s, debh)) : debh);
                // The exchange starts from the product the rebuilt
                // composition holds, so the chosen product applies again.
                Product p;
                if (itemproduct(s, id, &p)) oldproduct = p.code;
            }
        }
        const QString debh = itemcode(s, id);
        const double quotanumber = num::val(debh);
        // What the composition holds before this confirmation changes it.
        const QStringList before = composition(d, id);

        // 2. The combination rows first, so that everything else applies to
        // the combined composition.
        QString expression;
        for (size_t i = 0; i < dl.steps.size(); ++i) {
            const StepRow& r = dl.steps[i];
            if (!values[i].ok || r.content.isEmpty() || contentpieces(r.content).size() != 1) continue;
            const StepCount c = stepcount(dl, r, values[i], quotanumber);
            if (!c.applies) continue;
            const std::optional<StepTerm> term = stepterm(s, r.content);
            if (!term) continue;  // refused above: only a row that merges nothing comes here
            // With code B, 2 per step and 3 steps this adds "+B*6"; several rows are strung
            // together and merged in one go.
            expression += QLatin1Char('+') + term->code + QLatin1Char('*') + num::plainText(term->k * c.n);
        }
        if (!expression.isEmpty() && !debh.isEmpty()) {
            // The expression starts from the item's own quota, as in "A+B*6".
            const libraries::Combination c = libraries::zhde(s, debh, debh + expression);
            if (c.found) {
                // The lines the merge does not give again stay the item's:
                // set aside under the negative id while it replaces the rest.
                d.execute(QStringLiteral("UPDATE hlb SET id = ? WHERE id = ? AND (%1)").arg(kKeptLines), {-id, id});
                const libraries::CombinationResult saved = libraries::savecombination(s, c, debh, id, s.cursheet);
                // Thrown as a database error so that the handler below rolls back the rebuild and
                // the lines set aside along with everything else.
                if (saved.outcome == libraries::CombinationOutcome::Failed) throw db::DbError(saved.message);
                // Where the merge did produce a resource again, its line wins and the one set
                // aside is dropped; otherwise the item would hold it twice. The rest then return
                // to the positive id.
                d.execute(QStringLiteral("DELETE FROM hlb WHERE id = ? AND cjid IN (SELECT cjid FROM hlb WHERE id = ?)"),
                          {-id, id});
                d.execute(QStringLiteral("UPDATE hlb SET id = ? WHERE id = ?"), {id, -id});
            }
        }

        // 3. Conditions, coefficients, entries and the product.
        WorkingClass wc;
        applyconversionsfrom(s, dl, wc, oldproduct);

        // 4. The dredging pipe rule.
        std::optional<QString> kind6;
        // Looked up by the library code, so a quota without a pipe rule skips this stage and the
        // pipe lines.
        const std::optional<PipeRule> pipe = piperule(s, debh);
        DredgingInputs in;
        DredgingFactor f;
        if (pipe && dredginginputs(dl, in)) {
            // "0" stands for no addition, the same as an unticked box.
            const QString g = dl.check1 ? dl.check1tag : QStringLiteral("0");
            f = dredgingfactor(*pipe, in, g);
            if (f.thinlayer) ui::tell(kThinLayer, ui::Style::Information);
            if (f.applies) {
                // Tugs and barges keep their consumption; the factor applies to every other line,
                // including those changed by the coefficients.
                d.execute(QStringLiteral("UPDATE hlb SET shl = shl * ? WHERE id = ? AND mc NOT LIKE '%拖轮%' AND "
                                         "mc NOT LIKE '%泥驳%'"),
                          {f.factor, id});
                // A tag whose number is 0, such as "+0", changes nothing and is recorded like an
                // unticked box. When no factor applies, kind6 stays unset and record 6 is not
                // written.
                kind6 = g == QLatin1String("0") || g.mid(1) == QLatin1String("0") ? QStringLiteral("0")
                                                                                  : QStringLiteral("1");
            }
        }

        // 5. Resource-list step rows.
        for (size_t i = 0; i < dl.steps.size(); ++i) {
            const StepRow& r = dl.steps[i];
            if (!values[i].ok || r.content.isEmpty()) continue;
            const QStringList pieces = contentpieces(r.content);
            if (pieces.size() < 2) continue;
            const StepCount c = stepcount(dl, r, values[i], quotanumber);
            // These amounts are added after the dredging factor and are therefore not multiplied
            // by it.
            if (c.applies) applyresourcestep(s, id, pieces, c);
        }

        // 6. The pipe lines.
        if (pipe) addpipelines(s, id, *pipe, in, f);

        // 7. Code mark and records 5 and 6, when the confirmation changed
        // the composition or a condition applies: an item is never marked
        // converted without a change.
        const bool changed = composition(d, id) != before ||
                  std::any_of(dl.conditions.begin(), dl.conditions.end(), [](const ConditionRow& c) { return c.ticked; });
        if (changed) {
            markcode(s, id);
            QStringList actuals;
            // An empty value is written as "0", so that each piece keeps the position by which
            // openruleconversion finds its row.
            for (const StepRow& r : dl.steps) actuals << (r.actual.isEmpty() ? QStringLiteral("0") : r.actual);
            writeconversionrecord(d, id, 5, recordtext(actuals));
            if (kind6) writeconversionrecord(d, id, 6, *kind6);
        } else if (dl.reconversion()) {
            // Back at the library's composition: the item is no longer
            // converted, and its code and name say so.
            d.execute(QStringLiteral("DELETE FROM hsb WHERE id = ?"), {id});
            // The mark is removed by writing the library code back, since debh never carries it.
            setitemcell(s, id, kCodeColumn, debh);
            QString name;
            if (libhas(s, "deb"))
                name = quotalib(s)->scalar(QStringLiteral("SELECT mc FROM deb WHERE deh = ? LIMIT 1"), {debh}).toString();
            // Without a library name the shown name is kept up to the suffix that begins with "
            // ^".
            if (name.isEmpty()) name = itemcell(s, id, kNameColumn).section(QStringLiteral(" ^"), 0, 0);
            setitemcell(s, id, kNameColumn, name.trimmed());
        } else {
            // A first conversion that changes nothing writes nothing.
            t.rollback();
            grid::GridData* g = nullptr;
            // The rollback restores only the database. The grid still shows the mark and the name
            // set on the way, so the row is read again.
            int row = itemgridrow(s, id, &g);
            if (row >= 0) sheet::refreshrow(s, *g, row, id);
            return true;
        }
        t.commit();
    } catch (const db::DbError& e) {
        // The cells the marks changed show the stored row again.
        grid::GridData* g = nullptr;
        int row = itemgridrow(s, id, &g);
        if (row >= 0) sheet::refreshrow(s, *g, row, id);
        warn(QStringLiteral("换算未能完成，数据未作修改：") + e.message());
        return false;
    }
    // 8. Price the item and refresh the lower tab.
    try {
        // Pricing runs after the commit in a block of its own: if it fails, the conversion stays
        // stored and the user is only warned.
        grid::GridData* g = nullptr;
        const int row = itemgridrow(s, id, &g);
        if (row >= 0) {
            calc::pricerow(s, *g, row, 1);
            // The bill and headings above the item follow its new price.
            if (g->currentRow() == row) calc::rollupsheet(s, 4);
        } else {
            // An item the grid does not show is priced by its id.
            calc::pricerow(s, id, 1);
        }
    } catch (const db::DbError& e) {
        warn(QStringLiteral("换算后计价未能完成：") + e.message());
    }
    sheet::seletab(s);
    return true;
}

}  // namespace gj::conversions
