/*
 * Walks a product type's dimensions to find a library product, and swaps such products in the
 * project's hlb lines. A choice at one level rebuilds and preselects the levels below it, and the
 * joined tags are then looked up as a spec string. The exchange functions read the library, write
 * hlb inside a transaction and register new codes in the price list after the commit. The bulk
 * exchange drives the same chain without a user, feeding it each line's own spec string as the
 * reference.
 */
#include "conversions/semi_finished.h"

#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/lower_tabs.h"

namespace gj::conversions {

namespace {

// A null or closed library and an absent table all give false, so callers treat them alike as
// having no data.
bool has(db::Database* lib, const char* table) {
    return lib && lib->isOpen() && lib->hasTable(QString::fromLatin1(table));
}

// The session keeps ownership of the pointer. A closed library comes back as null, which has()
// also accepts.
db::Database* quotalib(project::ProjectSession& s) {
    db::Database* d = s.libraries.quotalibdb.get();
    return d && d->isOpen() ? d : nullptr;
}

// Searched for as a substring of mc in the old and new names. Only when exactly one of them
// contains it are the mixer and plant-fee lines considered.
const QString kReadyMix = QStringLiteral("商品");

// The mixer or plant-fee line of item `id` gets consumption 0, its old
// consumption kept in note.
void zeroline(db::Database& d, qint64 id, const QString& name) {
    // An empty name means there is no such machine to look for; without this return the update
    // would hit lines whose mc is empty.
    if (name.isEmpty()) return;
    // Both assignments read the row as it was before the update, so a shl of 0.35 ends as note
    // "0.35" and shl 0.
    d.execute(QStringLiteral("UPDATE hlb SET note = CAST(shl AS TEXT), shl = 0 WHERE id = ? AND mc = ?"), {id, name});
}

// Back from ready-mix: the line's consumption from a numeric note.
void restoreline(db::Database& d, qint64 id, const QString& name) {
    // Mirrors zeroline: with no name there is nothing to restore.
    if (name.isEmpty()) return;
    for (db::Recordset r = d.query(QStringLiteral("SELECT stid, note FROM hlb WHERE id = ? AND mc = ?"), {id, name});
         !r.eof(); r.moveNext()) {
        double v = 0;
        // A note that isn't a number leaves the line's consumption and note as they are. Each row
        // is updated by its own stid, since lines of the same name may hold different notes.
        if (num::isNumeric(r.text(QStringLiteral("note")), &v))
            d.execute(QStringLiteral("UPDATE hlb SET shl = ?, note = '' WHERE stid = ?"), {v, r.field(0)});
    }
}

// The product line takes the library record of its new product.
void takeproduct(db::Database& d, const QVariant& stid, db::Recordset& c) {
    // Consumption (shl) and note are left out on purpose of this list of fields: the line keeps
    // its quantity, and the callers manage the mark. c must stand on a full cjb record.
    d.execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ?, sc = ? "
                             "WHERE stid = ?"),
              {c.field(QStringLiteral("cjid")), c.field(QStringLiteral("mc")), c.field(QStringLiteral("xhgg")),
               c.field(QStringLiteral("dw")), c.field(QStringLiteral("dedj")), c.field(QStringLiteral("scdj")),
               c.field(QStringLiteral("cjlb")), c.field(QStringLiteral("sc")), stid});
}

}  // namespace

void ProductChain::loadtypes(db::Database* lib) {
    types.clear();
    chosentype = -1;
    dimensions = 0;
    levels = {};
    if (!has(lib, "BcpType")) return;
    for (db::Recordset r = lib->query(QStringLiteral("SELECT BcpType FROM BcpType ORDER BY Sno")); !r.eof(); r.moveNext())
        types << r.text(QStringLiteral("BcpType"));
}

// The closing semicolon makes the pair match a whole option: "S=C2;" isn't found in "S=C20;".
// Without a reference or a match the first button is taken, so callers check that the level has
// options.
int ProductChain::preselected(const ChainLevel& l) const {
    for (int i = 0; i < l.options.size(); ++i)
        if (!reference.isEmpty() && reference.contains(l.name + QLatin1Char('=') + l.options.at(i) + QLatin1Char(';')))
            return i;
    return 0;
}

// Relies on the level's name and the chosen type being set already by choosetype. A level without
// options is hidden.
void ProductChain::buildlevel(db::Database* lib, int level) {
    ChainLevel& l = levels[size_t(level)];
    l.options.clear();
    l.chosen = -1;
    if (has(lib, "BcpSpecOption"))
        for (db::Recordset r = lib->query(QStringLiteral("SELECT SpecOption FROM BcpSpecOption WHERE BcpType = ? AND "
                                                         "SpecName = ? ORDER BY Sno"),
                                          {chosentypename(), l.name});
             !r.eof(); r.moveNext())
            l.options << r.text(QStringLiteral("SpecOption"));
    l.visible = !l.options.isEmpty();
}

void ProductChain::choosetype(db::Database* lib, int index) {
    // A bad index leaves the previous choice untouched.
    if (index < 0 || index >= types.size()) return;
    chosentype = index;
    dimensions = 0;
    // Clears names and tags of the former type, which may have had more dimensions than the new
    // one.
    for (ChainLevel& l : levels) l = ChainLevel{};
    if (!has(lib, "BcpSpecName")) return;
    // Dimensions beyond the fourth are ignored, as levels has four slots.
    for (db::Recordset r = lib->query(QStringLiteral("SELECT SpecName FROM BcpSpecName WHERE BcpType = ? ORDER BY Sno"),
                                      {chosentypename()});
         !r.eof() && dimensions < 4; r.moveNext())
        levels[size_t(dimensions++)].name = r.text(QStringLiteral("SpecName"));
    if (dimensions == 0) return;
    buildlevel(lib, 0);
    if (levels[0].options.isEmpty()) return;
    chooseoption(lib, 0, preselected(levels[0]));
}

void ProductChain::chooseoption(db::Database* lib, int level, int index) {
    if (level < 0 || level >= dimensions) return;
    ChainLevel& l = levels[size_t(level)];
    if (index < 0 || index >= l.options.size()) return;
    l.chosen = index;
    // Set before going down, because the match at the last level joins the tags of all levels
    // above it.
    l.tag = l.name + QLatin1Char('=') + l.options.at(index) + QLatin1Char(';');
    if (level + 1 < dimensions) {
        buildlevel(lib, level + 1);
        ChainLevel& next = levels[size_t(level) + 1];
        // Recursion ends at a level without options; the last level is then not reached and only
        // the level-1 match can run.
        if (!next.options.isEmpty()) chooseoption(lib, level + 1, preselected(next));
    }
    // Matched after level 1 and after the type's last dimension; the deeper
    // levels have run by now, so the match of the last level comes first
    // and a level-1 match of a one-dimension type is the same string.
    if (level == 0 || level == dimensions - 1) {
        QString pairs;
        for (int k = 0; k <= level; ++k) pairs += levels[size_t(k)].tag;
        match(lib, pairs);
    }
}

void ProductChain::match(db::Database* lib, const QString& specstr) {
    if (!has(lib, "BcpSpecStr")) return;
    db::Recordset r = lib->query(
        QStringLiteral("SELECT BcpCode, Name, Spec FROM BcpSpecStr WHERE BcpType = ? AND SpecStr = ? LIMIT 1"),
        {chosentypename(), specstr});
    // Leaves the earlier code and label in place, so a level-1 string without a product doesn't
    // erase the match made at the last level.
    if (r.eof()) return;
    chosencode = r.text(QStringLiteral("BcpCode"));
    chosenlabel = chosencode + QLatin1Char('\\') + r.text(QStringLiteral("Name")) + QLatin1Char(' ') +
                  r.text(QStringLiteral("Spec"));
}

// out may be null when only existence matters, and it is written only on success.
bool findproduct(db::Database* lib, const QString& code, Product* out) {
    if (code.isEmpty() || !has(lib, "BcpSpecStr")) return false;
    db::Recordset r = lib->query(
        QStringLiteral("SELECT BcpCode, BcpType, Name, Spec, SpecStr FROM BcpSpecStr WHERE BcpCode = ? LIMIT 1"), {code});
    if (r.eof()) return false;
    if (out)
        *out = {r.text(QStringLiteral("BcpCode")), r.text(QStringLiteral("BcpType")), r.text(QStringLiteral("Name")),
                r.text(QStringLiteral("Spec")), r.text(QStringLiteral("SpecStr"))};
    return true;
}

// Without the table the name is empty, which turns zeroline and restoreline into no-ops.
QString mixername(db::Database* lib) {
    if (!has(lib, "BSLBMC")) return {};
    return lib->scalar(QStringLiteral("SELECT MC FROM BSLBMC ORDER BY rowid LIMIT 1")).toString();
}

ProductExchange exchangeproduct(project::ProjectSession& s, qint64 id, const QString& oldcode, const QString& newcode) {
    ProductExchange out;
    if (newcode == oldcode || oldcode.isEmpty() || newcode.isEmpty()) return out;
    db::Database* lib = quotalib(s);
    if (!has(lib, "cjb")) return out;
    db::Database& d = *s.projectdb;
    db::Recordset c = lib->query(QStringLiteral("SELECT * FROM cjb WHERE cjid = ? LIMIT 1"), {newcode});
    if (c.eof()) return out;
    // If the item holds the product more than once, only the line with the lowest stid is
    // exchanged.
    db::Recordset line =
        d.query(QStringLiteral("SELECT stid, mc FROM hlb WHERE id = ? AND cjid = ? ORDER BY stid LIMIT 1"), {id, oldcode});
    if (line.eof()) return out;
    const QVariant stid = line.field(QStringLiteral("stid"));
    const QString oldname = line.text(QStringLiteral("mc"));
    const QString newname = c.text(QStringLiteral("mc"));
    db::Transaction t(d);
    d.execute(QStringLiteral("UPDATE hlb SET note = '换' WHERE stid = ?"), {stid});
    if (newname.contains(kReadyMix) && !oldname.contains(kReadyMix)) {
        // The answer affects only the mixer and plant-fee lines; the product is replaced either
        // way.
        if (ui::ask(kToReadyMix, ui::Style::Question) == ui::Answer::Yes) {
            zeroline(d, id, mixername(lib));
            zeroline(d, id, kPlantFee);
        }
    } else if (!newname.contains(kReadyMix) && oldname.contains(kReadyMix)) {
        if (ui::ask(kFromReadyMix, ui::Style::Question) == ui::Answer::Yes) {
            // Takes back the mark set above, so a confirmed return to a product without ready-mix
            // leaves the line unmarked.
            d.execute(QStringLiteral("UPDATE hlb SET note = '' WHERE stid = ?"), {stid});
            restoreline(d, id, mixername(lib));
            restoreline(d, id, kPlantFee);
        }
    }
    takeproduct(d, stid, c);
    t.commit();
    prices::addtopricelist(s, newcode, s.slot());
    out.exchanged = true;
    out.name = newname;
    out.size = c.text(QStringLiteral("xhgg"));
    return out;
}

int exchangeallproducts(project::ProjectSession& s, int typeindex, int method, bool zeromixer, bool zeroplant) {
    db::Database* lib = quotalib(s);
    if (!lib || !s.projectdb) return 0;
    db::Database& d = *s.projectdb;
    ProductChain chain;
    chain.loadtypes(lib);
    chain.choosetype(lib, typeindex);
    // Also catches a type index out of range, since choosetype then returns with the dimensions
    // still 0.
    if (chain.dimensions == 0) return 0;
    const QString mixer = mixername(lib);
    int exchanged = 0;
    struct Line {
        QVariant stid;
        qint64 id;
        QString code, name;
    };
    // The lines are copied out before any update, because the loop changes cjlb and note, which
    // this query selects on.
    std::vector<Line> lines;
    for (db::Recordset r = d.query(QStringLiteral("SELECT stid, id, cjid, mc FROM hlb WHERE cjlb = 4 OR note = '换' "
                                                  "OR cjlb = 5 ORDER BY stid"));
         !r.eof(); r.moveNext())
        lines.push_back({r.field(0), qint64(r.number(QStringLiteral("id"))), r.text(QStringLiteral("cjid")),
                         r.text(QStringLiteral("mc"))});
    std::vector<QString> added;
    db::Transaction t(d);
    for (const Line& l : lines) {
        Product p;
        if (!findproduct(lib, l.code, &p)) continue;
        // Only products of the chosen type change their mixing method: a
        // mortar is never matched among the concretes.
        if (p.type != chain.chosentypename()) continue;
        chain.reference = p.specstr;
        // A failed match keeps the former code, so without clearing, a line could take the product
        // found for the line before it, or the one choosetype preselected.
        chain.chosencode.clear();
        // Forces level 1 and lets the reference choose the rest. With "M=a;S=c;" as reference and
        // method pointing at b, the string looked up is "M=b;S=c;"; if S has no option c under
        // this type, its first option is used.
        chain.chooseoption(lib, 0, method);
        const QString chosen = chain.chosencode;
        // Skips lines with no product for the combination and lines that already have the wanted
        // one.
        if (chosen.isEmpty() || chosen == l.code) continue;
        db::Recordset c = lib->query(QStringLiteral("SELECT * FROM cjb WHERE cjid = ? LIMIT 1"), {chosen});
        if (c.eof()) continue;
        d.execute(QStringLiteral("UPDATE hlb SET note = '换' WHERE stid = ?"), {l.stid});
        const QString newname = c.text(QStringLiteral("mc"));
        if (newname.contains(kReadyMix) && !l.name.contains(kReadyMix)) {
            if (zeromixer) zeroline(d, l.id, mixer);
            if (zeroplant) zeroline(d, l.id, kPlantFee);
        } else if (!newname.contains(kReadyMix) && l.name.contains(kReadyMix)) {
            restoreline(d, l.id, mixer);
            restoreline(d, l.id, kPlantFee);
        }
        takeproduct(d, l.stid, c);
        d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {l.id});
        // Several lines may change to the same product; its code is kept once so that it is
        // registered once.
        if (std::find(added.begin(), added.end(), chosen) == added.end()) added.push_back(chosen);
        ++exchanged;
    }
    t.commit();
    for (const QString& code : added) prices::addtopricelist(s, code, s.slot());
    if (exchanged > 0) {
        calc::rollupsheet(s, 1);
        // The items hold other resources now: the resource summary is
        // collected again when it is next shown.
        s.recalcflags[1] = true;
        sheet::seletab(s);
    }
    return exchanged;
}

}  // namespace gj::conversions
