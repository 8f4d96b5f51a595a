/*
 * Puts follow-up quota rows into a project sheet for a main item, and builds the lists from which
 * they are chosen. The lists are read from the session's quota library. A chosen entry becomes a
 * new row that is filled from its code, given a quantity formula and a link to the main item, then
 * priced and rolled up. The session carries the current sheet and row between these steps, so the
 * order matters: a row is made current before an insert, and a formula is evaluated while its own
 * sheet is current.
 */
#include "libraries/related_items.h"

#include <QSet>
#include <optional>

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/code_entry.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::libraries {

namespace {

constexpr int kKindCol = 3, kUnitCol = 5;

// The pointer is borrowed from the session. Null stands for both no library and a closed one, and
// the list functions answer it with an empty list.
db::Database* quotalib(project::ProjectSession& s) {
    db::Database* d = s.libraries.quotalibdb.get();
    return d && d->isOpen() ? d : nullptr;
}

bool ready(project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

// While a dialog fills its rows, the code entry opens no follow-up dialogs.
struct FollowUpsSuppressed {
    project::ProjectSession& s;
    // The value found on entry comes back on every way out, early returns included, so a nested
    // use does not switch the dialogs on too soon.
    bool before;
    explicit FollowUpsSuppressed(project::ProjectSession& session)
        : s(session), before(session.rowengine.followupsuppressed) {
        s.rowengine.followupsuppressed = true;
    }
    ~FollowUpsSuppressed() { s.rowengine.followupsuppressed = before; }
};

double unitfactorof(QString unit) { return common::unitfactor(unit); }

// Evaluates against the current sheet, so s.cursheet must already be the sheet of the row that
// gets the result.
double evaluate(project::ProjectSession& s, const QString& formula) {
    return s.fees.jsblValue(formula, s.formulacontext(s.cursheet));
}

// Takes base units to quota units: quantity 250, coefficient .8 and factor 100 give
// "(250*0.8)/100", which is 2. The result is formula text, so the numbers are tidied before they
// are joined into it.
QString formula(const QString& quantity, const QString& coefficient, double factor) {
    return QStringLiteral("(") + formulanumber(quantity) + QLatin1Char('*') + formulanumber(coefficient) +
           QStringLiteral(")/") + num::plainText(factor);
}

// jsgs keeps the formula text and gcl its value; one statement writes both so that they agree.
void setquantity(project::ProjectSession& s, qint64 id, const QString& jsgs) {
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET jsgs = ?, gcl = ? WHERE id = ?"), {jsgs, evaluate(s, jsgs), id});
}

// The grid row of tjb id `id` in `g`, or -1.
int gridrowof(const grid::GridData& g, qint64 id) {
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (sheet::gridrowid(g, r) == id) return r;
    return -1;
}

// A row shown in the sheet's grid is priced through the grid; without a grid, or when the row is
// not in it, the id alone is used.
void price(project::ProjectSession& s, int sheet, qint64 id) {
    grid::GridData* g = s.window.mstj(sheet);
    const int row = g ? gridrowof(*g, id) : -1;
    if (row >= 0) calc::pricerow(s, *g, row, 1);
    else calc::pricerow(s, id, 1);
}

// Sheet, grid, cell and row id move together, because the insert that follows is given no row of
// its own. A grid row without an id leaves currowid as it was.
void makecurrent(project::ProjectSession& s, grid::GridData& g, int sheet, int row) {
    s.cursheet = sheet;
    s.curgrid = sheet;
    g.setCurrentCell(row, std::max(g.currentCol(), 2));
    if (const auto id = sheet::gridrowid(g, row)) s.currowid = *id;
}

// Inserts a quota row after the current row of `sheet`; the new tjb id, or
// nothing when the sheet refused it.
std::optional<qint64> insertquota(project::ProjectSession& s, int sheet) {
    if (sheet::insertrow(s, sheet::kKindQuota, sheet) <= 0) return std::nullopt;
    // The insert leaves the new row current, so its id is taken from the session at once, before
    // another step moves it.
    return s.currowid;
}

// No row is passed, so this must run while the inserted row is still current. An outcome other
// than Filled counts as a failure.
bool fill(project::ProjectSession& s, int sheet, const QString& code) {
    QString c = code;
    const sheet::CodeEntryResult r = sheet::fillrowfromcode(s, 3, sheet, c, false);
    return r.outcome == sheet::CodeEntryOutcome::Filled;
}

// The resource `produced` of the main item: its amount (1 when absent).
double producedamount(project::ProjectSession& s, qint64 mainid, const QString& produced) {
    if (produced.isEmpty()) return 1;
    const QVariant v =
        s.projectdb->scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = ? LIMIT 1"), {mainid, produced});
    return v.isValid() && !v.isNull() ? v.toDouble() : 1;
}

void removeproduced(project::ProjectSession& s, qint64 mainid, const QString& produced) {
    if (produced.isEmpty()) return;
    s.projectdb->execute(QStringLiteral("DELETE FROM hlb WHERE id = ? AND cjid = ?"), {mainid, produced});
}

// What is noted of the main item before rows are inserted. id is the lasting key; row is only its
// place at the start and may be out of date after an insert. grid is borrowed from the window.
struct MainItem {
    int sheet = 1;
    int row = -1;
    qint64 id = 0;
    double factor = 1;
    grid::GridData* grid = nullptr;
};

std::optional<MainItem> mainitem(project::ProjectSession& s) {
    MainItem m;
    m.sheet = s.cursheet;
    m.grid = s.window.mstj(m.sheet);
    if (!m.grid) return std::nullopt;
    m.row = m.grid->currentRow();
    const auto id = sheet::gridrowid(*m.grid, m.row);
    if (!id) return std::nullopt;
    m.id = *id;
    m.factor = unitfactorof(m.grid->text(m.row, kUnitCol));
    return m;
}

// The checks of both production dialogs: a told refusal, or the main item.
std::optional<MainItem> productionstart(project::ProjectSession& s, bool hascode, const QString& mainquantity,
                                        FollowUpResult& out) {
    if (!hascode) out.message = kNeedMainCode;
    else if (!num::isNumeric(mainquantity)) out.message = kNeedMainQuantity;
    if (!out.message.isEmpty()) {
        ui::tell(out.message, ui::Style::Exclamation);
        return std::nullopt;
    }
    // Set before the checks that follow: without an open project, a unit or a main row the dialog
    // still counts as done, with nothing inserted.
    out.done = true;
    if (!ready(s)) return std::nullopt;
    return mainitem(s);
}

// The production row is in: the main item gives up the resource it makes,
// is priced again and the sheet rolled up.
void productionend(project::ProjectSession& s, const MainItem& main, qint64 id, const QString& produced,
                   FollowUpResult& out) {
    price(s, main.sheet, id);
    ++out.inserted;
    // Removed before the main item is priced, so that its new price no longer contains the
    // resource the new row stands for.
    removeproduced(s, main.id, produced);
    price(s, main.sheet, main.id);
    calc::rollupsheet(s, 4);
}

void restore(project::ProjectSession& s, const MainItem& m) {
    const int row = gridrowof(*m.grid, m.id);
    // The main row is searched by id, with the first noted row as fallback; currowid is then set
    // outright, so it names the main item in both cases.
    makecurrent(s, *m.grid, m.sheet, row >= 0 ? row : m.row);
    s.currowid = m.id;
}

}  // namespace

QString formulanumber(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + t : t;
}

bool& relatedselectall() {
    static bool state = false;
    return state;
}

std::vector<RelatedItem> findrelatedquotas(project::ProjectSession& s, const QString& key, const QString& specialty,
                                           const QString& coefficient, bool selectall) {
    std::vector<RelatedItem> rows;
    db::Database* lib = quotalib(s);
    if (key.isEmpty() || !lib || !lib->hasTable(QStringLiteral("GJZMGLB"))) return rows;
    double id = 0;
    const bool numeric = num::isNumeric(key, &id);
    const QString specialtyterm = specialty.isEmpty() ? QString() : QStringLiteral(" AND ZYID = ?");
    const auto query = [&](const QString& where, const QVariant& value) {
        QVariantList params{value};
        if (!specialty.isEmpty()) params << specialty;
        return lib->query(QStringLiteral("SELECT ZHXS, ZMTZ, GLLB, MBZMID, ZYH FROM GJZMGLB WHERE ") + where + specialtyterm +
                              QStringLiteral(" ORDER BY rowid"),
                          params);
    };
    const auto& visible = s.tabvisible.visible;
    // The third tab decides; a list with fewer than three entries counts as hidden, and the items
    // then all go beside the main item.
    const bool measuresheet = visible.size() > 2 && visible[2];
    QSet<QString> tickedgroups;
    db::Recordset r;
    try {
        r = query(QStringLiteral("YCLH = ?"), key);
        // The id is tried only for a numeric key that no row has as its material code, so one
        // result never mixes the two kinds.
        if (r.eof() && numeric) r = query(QStringLiteral("YZMID = ?"), id);
    } catch (const db::DbError&) {
        return rows;  // a table without the fields lists nothing
    }
    for (; !r.eof(); r.moveNext()) {
        RelatedItem item;
        item.placement = measuresheet ? r.text(QStringLiteral("GLLB")) : QStringLiteral("1");
        item.coefficient = coefficient.isEmpty() ? r.text(QStringLiteral("ZHXS")) : coefficient;
        item.feature = r.text(QStringLiteral("ZMTZ"));
        item.division = r.text(QStringLiteral("ZYH"));
        item.code = lib->scalar(QStringLiteral("SELECT deh FROM deb WHERE id = ? LIMIT 1"),
                                {r.field(QStringLiteral("MBZMID"))})
                        .toString();
        // For codes 5-12, 5-13 and 6-2 the groups are "5-", "5-" and "6-": the first and third are
        // ticked, the second is not. A row whose target is missing from deb has no code; it is
        // listed but left unticked, even with selectall.
        if (!item.code.isEmpty()) {
            const QString group = item.code.left(2);
            item.ticked = selectall || !tickedgroups.contains(group);
            if (item.ticked) tickedgroups.insert(group);
        }
        rows.push_back(item);
    }
    return rows;
}

std::vector<Specialty> relatedspecialties(project::ProjectSession& s) {
    std::vector<Specialty> out;
    db::Database* lib = quotalib(s);
    if (!lib || !lib->hasTable(QStringLiteral("GLZYB"))) return out;
    db::Recordset r = lib->query(QStringLiteral("SELECT ZYID, ZYMC FROM GLZYB ORDER BY rowid"));
    // The check keeps an empty table from being moved past its end.
    if (!r.eof()) r.moveNext();
    for (; !r.eof(); r.moveNext()) out.push_back({r.text(QStringLiteral("ZYID")), r.text(QStringLiteral("ZYMC"))});
    return out;
}

// Ticked rows are handled one by one, and one that fails does not stop the others. The main item
// comes last, when the number of inserted rows is known, because that decides whether its material
// goes.
FollowUpResult applyrelateditems(project::ProjectSession& s, const QString& key, bool materialkey,
                                 const QString& mainquantity, const std::vector<RelatedItem>& rows) {
    FollowUpResult out;
    if (!num::isNumeric(mainquantity)) {
        out.message = kNeedMainQuantity;
        ui::tell(out.message, ui::Style::Exclamation);
        return out;
    }
    out.done = true;
    if (!ready(s)) return out;
    const std::optional<MainItem> main = mainitem(s);
    if (!main) return out;
    FollowUpsSuppressed quiet(s);
    std::optional<qint64> lastrelated;
    bool measure = false;
    // Ticked rows that could not be placed, each with why, told at the end:
    // a tick that silently does nothing looks like a fault of the program.
    QStringList notplaced;
    for (const RelatedItem& item : rows) {
        if (!item.ticked) continue;
        if (item.code.isEmpty()) {
            notplaced << (item.feature.isEmpty() ? QStringLiteral("(无编号)") : item.feature) +
                             QStringLiteral("：定额库中没有该子目");
            continue;
        }
        int sheet = 1, target = -1;
        grid::GridData* g = nullptr;
        const bool besideitem = item.placement.isEmpty() || item.placement == QStringLiteral("1");
        if (besideitem) {
            // The main item's own sheet, right after it; each further one
            // right after the related row put there before it, so that
            // they stand in the dialog's order.
            sheet = main->sheet;
            g = main->grid;
            // Inserts shift the rows, so both places are searched by id each time. With the main
            // item in row 7, the first related row goes to 8 and the next, placed after row 8, to
            // 9.
            const int after = lastrelated ? gridrowof(*g, *lastrelated) : -1;
            const int mainrow = gridrowof(*g, main->id);
            target = after >= 0 ? after : (mainrow >= 0 ? mainrow : main->row);
        } else {
            sheet = 10;
            g = s.window.mstj(10);
            if (!g) continue;
            // The target is the first 分部 row whose third column from the end holds the item's
            // division code. Without one, target stays -1 and the item is reported below.
            for (int r = 3; r < g->rowCount(); ++r)
                if (g->text(r, kKindCol) == QStringLiteral("分部") && g->text(r, g->colCount() - 3) == item.division) {
                    target = r;
                    break;
                }
        }
        if (!g || target < 0 || target >= g->rowCount()) {
            notplaced << item.code + (sheet == 10 && item.placement != QStringLiteral("1") && !item.placement.isEmpty()
                                          ? QStringLiteral("：措施项目中没有编号为[%1]的分部").arg(item.division)
                                          : QStringLiteral("：没有可插入的位置"));
            continue;
        }
        // Must come before the insert; it also makes the right sheet current for the formula
        // evaluated further down.
        makecurrent(s, *g, sheet, target);
        const std::optional<qint64> id = insertquota(s, sheet);
        if (!id) {
            notplaced << item.code + QStringLiteral("：未能插入");
            continue;
        }
        if (!fill(s, sheet, item.code)) {
            notplaced << item.code + QStringLiteral("：定额库中没有该子目");
            continue;
        }
        // Read back after the fill, since the unit comes with the quota. The new row divides by
        // its own factor, not by the main item's.
        const QString unit = s.projectdb->scalar(QStringLiteral("SELECT dw FROM tjb WHERE id = ?"), {*id}).toString();
        setquantity(s, *id, formula(mainquantity, item.coefficient, unitfactorof(unit)));
        s.projectdb->execute(QStringLiteral("UPDATE tjb SET tz = ? WHERE id = ?"), {QString::number(main->id), *id});
        // A related item without a feature name keeps the quota's name.
        if (!item.feature.isEmpty())
            s.projectdb->execute(QStringLiteral("UPDATE tjb SET mc = ? WHERE id = ?"), {item.feature, *id});
        price(s, sheet, *id);
        if (sheet == 10) measure = true;
        // Rows on sheet 10 do not move this anchor, so a later item beside the main item still
        // follows the last one placed there.
        if (besideitem) lastrelated = *id;
        ++out.inserted;
    }
    // One roll-up after the loop serves all new rows of sheet 10. rollupsheet is given no sheet,
    // so that sheet is made current for the call.
    if (measure) {
        const int keep = s.cursheet;
        s.cursheet = 10;
        calc::rollupsheet(s, 4);
        s.cursheet = keep;
    }
    // Comes before the main item's formula, which is evaluated for the current sheet; the loop may
    // have left sheet 10 current.
    restore(s, *main);
    setquantity(s, main->id, formula(mainquantity, QStringLiteral("1"), main->factor));
    // The material that brought the related items is replaced by them.
    if (out.inserted > 0 && materialkey) removeproduced(s, main->id, key);
    price(s, main->sheet, main->id);
    calc::rollupsheet(s, 4);
    if (!notplaced.isEmpty())
        ui::tell(QStringLiteral("以下相关子目未插入：\n") + notplaced.join(QLatin1Char('\n')), ui::Style::Information);
    return out;
}

// The resource's amount per main unit becomes one per base unit: 101.5 with a main factor of 100
// gives a share of 1.015. For quantity 250 and a new unit factor of 10 the new row gets
// "(250*1.015)/10", which is 25.375. The amount is read first, because productionend deletes the
// row it comes from.
FollowUpResult makeproductionitem(project::ProjectSession& s, const QString& linktext, const QString& produced,
                                  const QString& mainquantity) {
    FollowUpResult out;
    const std::optional<MainItem> main = productionstart(s, !linktext.isEmpty(), mainquantity, out);
    if (!main) return out;
    double share = producedamount(s, main->id, produced);
    setquantity(s, main->id, formula(mainquantity, QStringLiteral("1"), main->factor));
    price(s, main->sheet, main->id);
    share /= main->factor;

    const std::optional<qint64> id = insertquota(s, main->sheet);
    // A refused insert leaves the main item with its new quantity and its resource; the result is
    // done with 0 inserted.
    if (!id) return out;
    const QString code = linktext.section(QLatin1Char('\\'), 0, 0);
    // The quantity is written before the row is filled, so the unit is looked up in the library.
    // Without a library or a matching quota the factor stays 1.
    double factor = 1;
    if (db::Database* lib = quotalib(s)) {
        const QVariant dw = lib->scalar(QStringLiteral("SELECT dw FROM deb WHERE deh = ? LIMIT 1"), {code});
        if (dw.isValid()) factor = unitfactorof(dw.toString());
    }
    const QString jsgs = formula(mainquantity, num::plainText(share), factor);
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET tz = ?, jsgs = ?, debh = '0', gcl = ? WHERE id = ?"),
                         {QString::number(main->id), jsgs, evaluate(s, jsgs), *id});
    // The production item may bring follow-up dialogs of its own.
    fill(s, main->sheet, code);
    productionend(s, *main, *id, produced, out);
    return out;
}

MixLists mixlists(project::ProjectSession& s) {
    MixLists m;
    db::Database* lib = quotalib(s);
    if (!lib) return m;
    // Table and column names become part of the SQL text, so only the fixed names below are passed
    // in. An entry reads code, dot, name, and later steps cut the code off at the first dot. A
    // missing table gives an empty list.
    auto list = [&](const char* table, const char* code) {
        QStringList out;
        if (!lib->hasTable(QString::fromLatin1(table))) return out;
        // A row without a code is no choice (the first BSLBMC row may name
        // the concrete mixer of the semi-finished products instead).
        const QString sql = QStringLiteral("SELECT %1, mc FROM %2 WHERE %1 IS NOT NULL ORDER BY %1")
                                .arg(QLatin1String(code), db::quoteIdentifier(QString::fromLatin1(table)));
        for (db::Recordset r = lib->query(sql); !r.eof(); r.moveNext())
            out << r.text(QString::fromLatin1(code)) + QLatin1Char('.') + r.text(QStringLiteral("mc"));
        return out;
    };
    m.classes = list("tcllbmc", "lb");
    m.sizes = list("szlbmc", "lb");
    m.pumping = list("bslbmc", "bslb");
    return m;
}

QStringList listmixitems(project::ProjectSession& s, const QString& classtext, const QString& sizetext) {
    QStringList out;
    db::Database* lib = quotalib(s);
    if (!lib || !lib->hasTable(QStringLiteral("zzzmmxb"))) return out;
    const QString cls = classtext.section(QLatin1Char('.'), 0, 0);
    const QString size = sizetext.section(QLatin1Char('.'), 0, 0);
    for (db::Recordset r = lib->query(QStringLiteral("SELECT zmid FROM zzzmmxb WHERE tcllb = ? AND szlb = ? ORDER BY rowid"),
                                      {cls, size});
         !r.eof(); r.moveNext()) {
        // An item whose id has no deb row is left out. Padding only lengthens: a code such as 4-12
        // gets two blanks before the bar, and choosemixitem cuts at the bar and trims them off
        // again.
        db::Recordset q =
            lib->query(QStringLiteral("SELECT deh, mc FROM deb WHERE id = ? LIMIT 1"), {r.field(QStringLiteral("zmid"))});
        if (q.eof()) continue;
        out << q.text(QStringLiteral("deh")).leftJustified(6, QLatin1Char(' ')) + QLatin1Char('|') +
                   q.text(QStringLiteral("mc"));
    }
    return out;
}

// Computes the share as makeproductionitem does, but fills the new row first and reads the unit
// from it, so the formula divides by the factor of the unit the row then has.
FollowUpResult choosemixitem(project::ProjectSession& s, const QString& classtext, const QString& itemtext,
                             const QString& pumptext, const QString& produced, const QString& mainquantity) {
    FollowUpResult out;
    const std::optional<MainItem> main = productionstart(s, !classtext.isEmpty(), mainquantity, out);
    if (!main) return out;
    double share = producedamount(s, main->id, produced);
    const QString jsgs = formula(mainquantity, QStringLiteral("1"), main->factor);
    const double quantity = evaluate(s, jsgs);
    const QVariant current = s.projectdb->scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {main->id});
    const qsizetype dot = pumptext.indexOf(QLatin1Char('.'));
    // "2.x" gives "2"; text without a dot, the empty one included, gives "0".
    const QString pump = dot < 0 ? QStringLiteral("0") : pumptext.left(dot);
    if (current.isNull() || current.toDouble() != quantity)
        s.projectdb->execute(QStringLiteral("UPDATE tjb SET jsgs = ?, gcl = ?, hzlb2 = ? WHERE id = ?"),
                             {jsgs, quantity, num::val(pump), main->id});
    price(s, main->sheet, main->id);
    share /= main->factor;

    const std::optional<qint64> id = insertquota(s, main->sheet);
    if (!id) return out;
    const QString code = itemtext.section(QLatin1Char('|'), 0, 0).trimmed();
    {
        // The block limits the suppression to this one fill and puts the earlier setting back
        // before the row is priced.
        FollowUpsSuppressed quiet(s);
        fill(s, main->sheet, code);
    }
    const QString unit = s.projectdb->scalar(QStringLiteral("SELECT dw FROM tjb WHERE id = ?"), {*id}).toString();
    const QString newjsgs = formula(mainquantity, num::plainText(share), unitfactorof(unit));
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET tz = ?, jsgs = ?, gcl = ? WHERE id = ?"),
                         {QString::number(main->id), newjsgs, evaluate(s, newjsgs), *id});
    productionend(s, *main, *id, produced, out);
    return out;
}

}  // namespace gj::libraries
