/*
 * Applies, shows and takes back the conversions of the quota item at the cursor row of the current
 * sheet. applycondition fills the panel's boxes and entry list from the ticked conditions;
 * applyconversionpanel then runs the parts whose frames are on through one Apply object, which
 * changes the rows and gathers the record texts by kind. Row changes, records, pricing and roll-up
 * share one transaction, and a saved copy of the panel is put back when it fails. Cancelling and
 * restoring audited items work differently: they refill the row from a quota code.
 */
#include "conversions/conversion_panel.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <set>

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "conversions/condition_entries.h"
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
#include "sheet/bill_codes.h"
#include "sheet/cell_edit.h"
#include "sheet/code_entry.h"
#include "sheet/lower_tab_view.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

namespace gj::conversions {

namespace {

constexpr int kCodeCol = 2, kNameCol = 4;
constexpr int kConditionGrid = 7, kAuditGrid = 17;
// Indexed by box number 1 to 4, like v.texhs, so place 0 stays blank.
const char* const kBoxNames[] = {"", "单价系数", "人工系数", "材料系数", "机械系数"};

bool open(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

db::Database* quotas(project::ProjectSession& s) {
    return s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen() ? s.libraries.quotalibdb.get() : nullptr;
}

// nullopt keeps text that is no number apart from a real 0, which step() accepts as a base but not
// as a step size.
std::optional<double> number(const QString& text) {
    double v = 0;
    if (!num::isNumeric(text.trimmed(), &v)) return std::nullopt;
    return v;
}

// Rounding to six decimals removes the floating-point residue when a box is multiplied by a factor
// and later divided by it, so 1.1 * 1.2 / 1.2 shows as 1.1 again.
QString plain(double v) { return num::plainText(num::roundHalfAway(v, 6)); }

// The item the panel works on: the cursor row of the current sheet.
struct Item {
    // Copies of an Item share this grid, while `row` belongs to the copy: Apply's row can move on
    // while the caller's keeps the starting one.
    grid::GridData& g;
    int row;
    qint64 id;
};

// Fixed rows, and rows without a positive id, count as no item; callers then leave the project
// untouched.
std::optional<Item> currentitem(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !open(s)) return std::nullopt;
    const int row = g->currentRow();
    if (row < g->fixedRows() || row >= g->rowCount()) return std::nullopt;
    const auto id = sheet::gridrowid(*g, row);
    if (!id || *id <= 0) return std::nullopt;
    return Item{*g, row, *id};
}

// The name with the text from `mark` on replaced.
QString namebefore(const QString& name, const QString& mark) {
    const int at = name.indexOf(mark);
    return at < 0 ? name : name.left(at);
}

// One run of the panel. The methods change rows straight away but put their record texts into
// `records`, keyed by kind: 0 coefficients, 1 mix, 2 step, 3 conditions, 4 contents. These numbers
// match the frame indexes, and applyconversionpanel writes the texts at the end. `v` is the live
// panel, not a copy, so changes to it outlast the run unless undo puts them back.
struct Apply {
    project::ProjectSession& s;
    Item item;
    sheet::ConversionPanelView& v;
    db::Database& db;
    std::map<int, QString> records;

    void conditions() {
        const grid::GridData* c = s.window.mstj(kConditionGrid);
        if (!c) return;
        QString rec;
        // A cleared row still writes its "0", so that a digit's place tells its grid row: ticked,
        // clear, ticked gives "1\0\1\".
        for (int r = 1; r < c->rowCount(); ++r)
            rec += (c->check(r, 0) == grid::CheckState::Ticked ? QStringLiteral("1") : QStringLiteral("0")) +
                   QLatin1Char('\\');
        records[3] = rec;
    }

    // Compares the actual value (box 5) with the base (box 8) and lets applysteprows change the
    // rows by the number of steps between them. The record is set only once the rows have been
    // dealt with or need no change; an early return leaves it out.
    void step() {
        const QString actualtext = v.texhs[5].trimmed(), basetext = v.texhs[8].trimmed();
        const auto actual = number(actualtext), base = number(basetext), stepsize = number(v.texhs[9]);
        if (!actual || !base || *actual <= 0) return;
        // An actual value of 35 with merging on and decreasing off is recorded as "35\1\0".
        const QString record = actualtext + QLatin1Char('\\') + (v.mergerelated ? QStringLiteral("1") : QStringLiteral("0")) +
                               QLatin1Char('\\') + (v.decreasebelow ? QStringLiteral("1") : QStringLiteral("0"));
        if (actualtext == basetext) return;
        // Equal numbers written differently, such as "20.0" against "20", are recorded without
        // touching the rows; identical text returned above without a record.
        if (*actual == *base) {
            records[2] = record;
            return;
        }
        if (!v.decreasebelow && *actual < *base) return;
        // A missing or zero step size would leave the step count undefined.
        if (!stepsize || *stepsize == 0) return;
        StepAction a;
        a.quotacode = v.steptag;
        a.mergecode = v.texhs[6].trimmed();
        a.n = stepcount(*actual, *base, *stepsize);
        a.multiplier = stepmultiplier(a.n, v.decreasebelow);
        a.actual = actualtext;
        a.merge = v.mergerelated;
        // The step can move the item, so the later parts must use the row returned here. A
        // negative row makes applyconversionpanel roll everything back.
        item.row = applysteprows(s, item.g, item.row, item.id, a);
        if (item.row < 0) return;
        records[2] = record;
    }

    // `before` and `after` hold "code\name". An `after` without a backslash means no mix is
    // chosen, and one equal to `before` means there is nothing to change.
    void mix() {
        const QString after = v.after, before = v.before;
        if (!after.contains(QLatin1Char('\\')) || after == before) return;
        records[1] = after;
        const QString newcode = after.section(QLatin1Char('\\'), 0, 0);
        const QString oldcode = before.section(QLatin1Char('\\'), 0, 0);
        // Applied before: the item holds the new mix in place of the old.
        const auto holds = [&](const QString& code) {
            return db.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ? LIMIT 1"), {item.id, code})
                .isValid();
        };
        // Holding the new code but not the old shows that the replacement was done earlier.
        // Repeating it could replace or add a resource a second time, so only the panel catches
        // up.
        if (before.contains(QLatin1Char('\\')) && holds(newcode) && !holds(oldcode)) {
            v.before = after;
            return;
        }
        // With a known former mix, its code is the target; without one oldcode names no mix, hence
        // AnyOrAdd.
        const auto m = replacemixresource(s, item.id, s.cursheet, oldcode, newcode,
                                          before.contains(QLatin1Char('\\')) ? MixTarget::OldCodeOrAdd
                                                                              : MixTarget::AnyOrAdd);
        if (!m) return;
        const QString oldname = m->oldname.isEmpty() ? before.section(QLatin1Char('\\'), 1, 1) : m->oldname;
        // From here on `after` equals `before`, so a second apply of the unchanged panel returns
        // at the top of mix().
        v.before = after;
        grid::GridData& g = item.g;
        QString code = g.text(item.row, kCodeCol);
        setsheetcell(s, g, item.row, item.id, kCodeCol, sheet::basequotacode(code) + QStringLiteral("换"));
        const QString name = namebefore(g.text(item.row, kNameCol).trimmed(), QStringLiteral("换"));
        setsheetcell(s, g, item.row, item.id, kNameCol,
                     name + QStringLiteral(" 换") + oldname + QStringLiteral("->") + m->name);
    }

    // The coefficients the item's record 0 holds undone first, so that a
    // second apply of the same panel gives the result of one.
    void undocoefficients() {
        // Record 0 is "1.2\" when the unit-price coefficient was applied alone, else four pieces
        // such as "1\1.1\1\0.9\". The second example divides xs by 1.1 for cjlb 8 and 1 and by 0.9
        // for cjlb 3, and leaves the material rows. The cjlb groups must stay the same as in
        // coefficients(), or other rows would be divided than were multiplied.
        const std::optional<QString> rec = conversionrecord(db, item.id, 0);
        if (!rec) return;
        const QStringList p = recordpieces(*rec);
        auto divide = [&](const QString& value, const QString& where) {
            const auto k = number(value);
            // 0 cannot be divided by, and 1 would change nothing.
            if (!k || *k == 0 || *k == 1) return;
            db.execute(QStringLiteral("UPDATE hlb SET xs = xs / ? WHERE id = ?") + where, {*k, item.id});
        };
        if (p.value(0).trimmed() != QLatin1String("1")) {
            divide(p.value(0), {});
            return;
        }
        divide(p.value(1), QStringLiteral(" AND cjlb IN (8, 1)"));
        divide(p.value(2), QStringLiteral(" AND cjlb IN (2, 4)"));
        divide(p.value(3), QStringLiteral(" AND cjlb = 3"));
    }

    // Works on xs in the order undo, reset, multiply; the multiplication builds on what is stored,
    // so leaving out the undo would compound the factors on a second apply.
    void coefficients() {
        undocoefficients();
        // An xs still above 1 after the undo starts again from 1, while a smaller one is kept:
        // with a box of 1.2, 1.5 ends as 1.2 and 0.8 as 0.96.
        db.execute(QStringLiteral("UPDATE hlb SET xs = 1 WHERE id = ? AND xs > 1"), {item.id});
        QString rec, suffix;
        const std::pair<const char*, const char*> classes[] = {
            {"", ""}, {"a", " AND cjlb IN (8, 1)"}, {"b", " AND cjlb IN (2, 4)"}, {"c", " AND cjlb = 3"}};
        for (int box = 1; box <= 4; ++box) {
            const QString text = v.texhs[size_t(box)].trimmed();
            // applyconversionpanel has already checked the boxes read here; the fallback of 0
            // would otherwise set xs to 0.
            const double k = number(text).value_or(0);
            rec += text + QLatin1Char('\\');
            db.execute(QStringLiteral("UPDATE hlb SET xs = xs * ? WHERE id = ?") +
                           QString::fromLatin1(classes[box - 1].second),
                       {k, item.id});
            if (box == 1) {
                // The comparison is by text, so "1.0" counts as a coefficient applied alone.
                // undocoefficients and the check in applyconversionpanel compare the same way, and
                // the three must agree.
                if (text != QLatin1String("1")) {
                    suffix = text;
                    break;
                }
                continue;
            }
            // Boxes 1, 1.1, 1, 0.9 give the suffix "a1.1c0.9"; a unit price of 1.2 gives plain
            // "1.2".
            if (text != QLatin1String("1")) suffix += QString::fromLatin1(classes[box - 1].first) + text;
        }
        records[0] = rec;
        grid::GridData& g = item.g;
        QString code = g.text(item.row, kCodeCol);
        // A suffix of an earlier apply goes: its coefficients were undone.
        QString kept = withoutcoefficientsuffix(code);
        if (suffix.isEmpty()) {
            setsheetcell(s, g, item.row, item.id, kCodeCol, kept);
            return;
        }
        setsheetcell(s, g, item.row, item.id, kCodeCol, sheet::basequotacode(kept) + QLatin1Char('*') + suffix);
    }

    // Kept until after the commit, when applyconversionpanel tells the user.
    QStringList refused;

    // The contents, by the applier the rule dialog uses too. An entry that
    // could not be applied is recorded as not chosen.
    void contents() {
        std::vector<ConversionEntry> entries;
        for (int i = 0; i < v.contents.size(); ++i) entries.push_back({v.contents.at(i), v.chosen.value(i)});
        const EntriesReport done = applyconversionentries(s, item.id, s.cursheet, entries, nullptr);
        QString rec;
        // An applied entry is stored as "1" plus its text and "|". A refused one gets "0", like
        // one that was not chosen.
        for (size_t i = 0; i < entries.size(); ++i)
            rec += (entries[i].chosen && done.applied[i] ? QStringLiteral("1") : QStringLiteral("0")) +
                   entries[i].text + QLatin1Char('|');
        records[4] = rec;
        refused = done.refused;
    }
};

}  // namespace

// Cuts the code at its last "*" if what follows has the form coefficients() writes: "1-5*1.2" and
// "1-5*a1.1c0.9" both give "1-5", while "1-5*x" stays whole. The lookahead in the pattern demands
// a letter a, b or c, since the three optional groups would otherwise match nothing and strip a
// bare "*".
QString withoutcoefficientsuffix(const QString& code) {
    static const QRegularExpression suffix(
        QStringLiteral("^(?:[0-9]+(?:\\.[0-9]+)?|\\.[0-9]+|(?=[abc])(?:a[0-9.]+)?(?:b[0-9.]+)?(?:c[0-9.]+)?)$"));
    const int star = code.lastIndexOf(QLatin1Char('*'));
    if (star < 0) return code;
    return suffix.match(code.mid(star + 1)).hasMatch() ? code.left(star) : code;
}

// Returns false when there is no item, a coefficient box is no number, the step part loses the row
// or the database fails. Refused entries do not make it fail: the rest is committed and they are
// reported afterwards.
bool applyconversionpanel(project::ProjectSession& s) {
    const auto item = currentitem(s);
    if (!item) return false;
    sheet::ConversionPanelView& v = s.lowertabs.conversion;
    if (v.frames[0])
        for (int box = 1; box <= 4; ++box) {
            if (!number(v.texhs[size_t(box)])) {
                ui::tell(QString::fromUtf8(kBoxNames[box]) + QStringLiteral("不是数字，请重新录入！"),
                         ui::Style::Exclamation);
                return false;
            }
            // A unit-price coefficient other than 1 applies alone: the
            // other boxes are not read.
            if (box == 1 && v.texhs[1].trimmed() != QLatin1String("1")) break;
        }
    Apply a{s, *item, v, *s.projectdb, {}, {}};
    // The panel as it stood: what is not applied whole is taken back, and
    // the sheet shows the rows as the project holds them again.
    const sheet::ConversionPanelView shown = v;
    const int sheetno = s.cursheet;
    // The step may have moved or added rows, so the item is looked up again by its id, which
    // stands in the grid's last column.
    const auto undo = [&] {
        v = shown;
        s.cursheet = sheetno;
        sheet::loadsheet(s, item->g, sheetno, 0);
        const int back =
            item->g.findRow(QString::number(item->id), item->g.fixedRows(), item->g.colCount() - 1);
        if (back >= 0) item->g.setCurrentCell(back, kCodeCol);
        s.currowid = item->id;
        sheet::showlowertabview(s);
    };
    try {
        db::Transaction t(*s.projectdb);
        // Order matters: the step comes before the parts that write to the item's row, since it
        // can move it, and the coefficients follow the mix so that a resource it adds is
        // multiplied too.
        if (v.frames[3]) a.conditions();
        if (v.frames[2]) a.step();
        if (a.item.row < 0) {
            // Rolled back before undo(), which reloads the sheet from the project and must not
            // read the abandoned changes.
            t.rollback();
            undo();
            return false;
        }
        if (v.frames[1]) a.mix();
        if (v.frames[0]) a.coefficients();
        if (v.frames[4] && !v.contents.isEmpty()) a.contents();
        // An empty text writes nothing, so a record the item already has of that kind stays.
        for (const auto& [kind, text] : a.records)
            if (!text.isEmpty()) writeconversionrecord(*s.projectdb, item->id, kind, text);
        a.item.g.setCurrentCell(a.item.row, kCodeCol);
        // Pricing and roll-up run before the commit, so a database failure in them takes the
        // conversion back as well.
        calc::pricerow(s, a.item.g, a.item.row, 1);
        calc::rollupsheet(s, 4);
        t.commit();
    } catch (const db::DbError& e) {
        // The transaction object is already destroyed when this handler runs, so the reload
        // happens outside it.
        undo();
        ui::tellfailure(e, kConversionFailed);
        return false;
    }
    sheet::showlowertabview(s);
    tellrefusedentries(a.refused);
    return true;
}

// Takes conversions back by filling the row anew from the debh stored in tjb, not from the code
// column, which mix() and coefficients() decorate.
void cancelconversions(project::ProjectSession& s) {
    const auto item = currentitem(s);
    if (!item || ui::ask(kAskCancelConversions) != ui::Answer::Yes) return;
    QString debh;
    try {
        debh = s.projectdb->scalar(QStringLiteral("SELECT debh FROM tjb WHERE id = ?"), {item->id}).toString();
    } catch (const db::DbError&) {
        // A failed read is handled like an item without a quota and ends in the same message.
        debh.clear();
    }
    if (debh.trimmed().isEmpty()) {
        ui::tell(kNoQuotaToCancel, ui::Style::Exclamation);
        return;
    }
    const sheet::CodeEntryResult r = sheet::fillrowfromcode(s, 3, s.cursheet, debh, true);
    if (r.outcome == sheet::CodeEntryOutcome::NotFound) ui::tell(kNoQuotaToCancel, ui::Style::Exclamation);
}

namespace {

// The rule text of a condition, lower case; empty when it cannot be read.
QString conditiontext(project::ProjectSession& s, const QString& ruleid) {
    // Without an open library or a readable rule the result is empty, which makes the coefficient
    // factors in applycondition 1.
    db::Database* lib = quotas(s);
    if (!lib || ruleid.trimmed().isEmpty()) return {};
    try {
        return lib->scalar(QStringLiteral("SELECT hsnr FROM hsxx WHERE id = ?"), {ruleid.trimmed()}).toString().toLower();
    } catch (const db::DbError&) {
        return {};
    }
}

// The condition of the grid's current row: its tick (toggled when asked)
// and the coefficient boxes after it. The list holds every entry of every
// ticked condition, chosen, so that 确定换算 applies each ticked rule
// whole; the entries of the current condition when it is not ticked
// follow, not chosen, so that what it changed is taken back.
void applycondition(project::ProjectSession& s, bool toggle) {
    sheet::ConversionPanelView& v = s.lowertabs.conversion;
    // The boxes are multiplied and divided below, so a blank or 0 would stay 0 whatever factor
    // came; they start from 1.
    for (int box = 2; box <= 4; ++box) {
        const QString t = v.texhs[size_t(box)].trimmed();
        if (t.isEmpty() || number(t).value_or(1) == 0) v.texhs[size_t(box)] = QStringLiteral("1");
    }
    // `contents` and `chosen` are parallel lists, rebuilt together here and extended in pairs
    // below.
    v.contents.clear();
    v.chosen.clear();
    grid::GridData* c = s.window.mstj(kConditionGrid);
    if (!c) return;
    const int row = c->currentRow();
    if (row < c->fixedRows() || row >= c->rowCount() || c->text(row, 1).trimmed().isEmpty()) {
        sheet::showlowertabview(s);
        return;
    }
    const bool toggled = toggle;
    if (toggled)
        c->setCheck(grid::CellRange::cell(row, 0), c->check(row, 0) == grid::CheckState::Ticked
                                                       ? grid::CheckState::Cleared
                                                       : grid::CheckState::Ticked);
    // Read after the toggle, so it is the new state that decides between multiplying and dividing.
    const bool ticked = c->check(row, 0) == grid::CheckState::Ticked;
    const QString content = conditiontext(s, c->text(row, 1));
    for (int r = c->fixedRows(); r < c->rowCount(); ++r)
        if (c->check(r, 0) == grid::CheckState::Ticked && !c->text(r, 1).trimmed().isEmpty())
            for (const QString& e : panelconditionentries(r == row ? content : conditiontext(s, c->text(r, 1)))) {
                v.contents << e;
                v.chosen << true;
            }
    if (!ticked)
        for (const QString& e : panelconditionentries(content)) {
            v.contents << e;
            v.chosen << false;
        }
    // Only a toggle changes the boxes; merely showing a condition again would otherwise multiply
    // its factor in once more.
    if (toggled) {
        const char* keys[] = {"djxs", "rgxs", "clxs", "jxxs"};
        for (int k = 0; k < 4; ++k) {
            const QString key = QString::fromLatin1(keys[k]);
            double factor = 1;
            // "rgxs=1.15" gives 1.15, turning a labour box of 1 into 1.15 when ticked and back
            // into 1 when cleared. Factors of several conditions multiply: 1.1 and 1.2 make 1.32.
            if (const int at = content.indexOf(key); at >= 0)
                factor = num::format(num::val(content.mid(at + key.size() + 1, 4)), QStringLiteral("0.00")).toDouble();
            // Also keeps the division on clearing a tick from dividing by 0.
            if (factor == 0) factor = 1;
            const double box = num::val(v.texhs[size_t(k + 1)]);
            v.texhs[size_t(k + 1)] = plain(ticked ? box * factor : box / factor);
        }
    }
    if (!v.contents.isEmpty()) v.frames[4] = true;
    sheet::showlowertabview(s);
}

}  // namespace

// A current cell in column 2 toggles the condition; other columns just show it.
void showconversions(project::ProjectSession& s) {
    const grid::GridData* c = s.window.mstj(kConditionGrid);
    applycondition(s, c && c->currentCol() == 2);
}

void toggleconversioncondition(project::ProjectSession& s) { applycondition(s, true); }

bool restoreauditeditems(project::ProjectSession& s) {
    grid::GridData* audit = s.window.mstj(kAuditGrid);
    if (!audit || !open(s) || ui::ask(kAskRestoreAudited) != ui::Answer::Yes) return false;
    const int keepsheet = s.cursheet;
    std::set<int> sheets;
    // Runs from the bottom up because rows are removed on the way, which would shift the rows
    // still to come; rows 0 and 1 are left alone.
    for (int r = audit->rowCount() - 1; r >= 2; --r) {
        const qint64 id = qint64(num::val(audit->text(r, 0)));
        QString code = audit->text(r, 1).trimmed();
        const QVariant bg = s.projectdb->scalar(QStringLiteral("SELECT bg FROM tjb WHERE id = ?"), {id});
        const bool exists = bg.isValid() && !bg.isNull();
        // The tick matters only for an item that still exists. The audit row of one that is gone
        // is removed without it.
        if (exists && audit->check(r, 12) != grid::CheckState::Ticked) continue;
        grid::GridData* g = exists ? s.window.mstj(bg.toInt()) : nullptr;
        const int row = g ? g->findRow(QString::number(id), g->fixedRows(), g->colCount() - 1) : -1;
        if (row >= 0) {
            s.cursheet = bg.toInt();
            g->setCurrentCell(row, kCodeCol);
            sheet::fillrowfromcode(s, 3, s.cursheet, code, true);
            // Looked up again by id, as the refill may have changed the grid's rows.
            const int at = g->findRow(QString::number(id), g->fixedRows(), g->colCount() - 1);
            if (at >= 0) calc::pricerow(s, *g, at, 1);
            sheets.insert(s.cursheet);
        }
        audit->removeRows(r, 1);
    }
    // `sheets` is a set, so a sheet with several restored items is rolled up once, after the last
    // of them.
    for (int sheetno : sheets) {
        s.cursheet = sheetno;
        calc::rollupsheet(s, 3);
    }
    // The loops above switch the current sheet to the one being worked on; the user's sheet is set
    // again here.
    s.cursheet = keepsheet;
    return true;
}

}  // namespace gj::conversions
