#include "calc/load_services.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <utility>

#include "calc/fee_display.h"
#include "calc/fee_problem_run.h"
#include "calc/fee_program.h"
#include "calc/fee_tables.h"
#include "calc/rollup.h"
#include "calc/unit_values.h"
#include "conversions/panel_buttons.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"
#include "sheet/lower_tabs.h"
#include "sheet/sheet_services.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

constexpr int kSheets[] = {1, 10, 19};

// Runs one step of a recalculation: a step that fails is skipped and the
// rest goes on; the report keeps its time and its failure.
template <typename F>
void step(RecalcReport& report, const QString& name, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    try {
        f();
    } catch (const db::DbError& e) {
        report.failed << name + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        report.failed << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    report.steps.push_back(
        {name, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()});
}

int sheetoftab(int tab) { return tab == 1 ? 1 : tab == 2 ? 10 : tab == 8 ? 19 : 0; }

bool ready(const ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

bool option(const ProjectSession& s, int index) { return s.optionflags[size_t(index)] != 0; }

// Whether the project has item fees: any gcf row, or else any 费用 row of
// any unit.
bool hasitemfees(db::Database& d) {
    if (d.hasTable(QStringLiteral("gcf")) && d.scalar(QStringLiteral("SELECT id FROM gcf LIMIT 1")).isValid())
        return true;
    return d.scalar(QStringLiteral("SELECT lb FROM tjb WHERE lb = '费用' LIMIT 1")).isValid();
}

RecalcReport fullrecalculation(ProjectSession& s, bool ordersaved) {
    RecalcReport report;
    db::Database& d = *s.projectdb;
    const bool feesdirty = s.feetablesdirty;
    // 1. - 3.
    if (!ordersaved) step(report, QStringLiteral("savesheetorder"), [&] { sheet::savesheetorder(s, 0); });
    step(report, QStringLiteral("composefeeformulas"), [&] { composefeeformulas(s); });
    const int sheetwas = s.cursheet;
    // Whether the project has item fees decides how the sheets are rolled
    // up (7.); nothing before the roll-ups changes it.
    bool itemfees = false;
    step(report, QStringLiteral("itemfees"), [&] { itemfees = hasitemfees(d); });
    const bool chazjruns = feesdirty || s.feetablesdirty;
    // 4. Every row of every unit is repriced by the roll-ups. Nothing
    // before the roll-ups of this unit's sheets reads the marks of their
    // rows when no fee file is marked as changed: those rows are counted as
    // marked by the roll-ups themselves, which write only the rows that come
    // out changed.
    const bool repricedbyrollups = option(s, 31) && !chazjruns && !itemfees;
    if (option(s, 31))
        step(report, QStringLiteral("option31"), [&] {
            // A row already marked (a whole number 0) is left as it is.
            const QString marked = QStringLiteral("(zjid IS NOT 0 OR typeof(zjid) <> 'integer')");
            if (repricedbyrollups)
                d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE ") + marked +
                              QStringLiteral(" AND NOT (glid = ? AND bg IN (1, 10, 19))"),
                          {*s.curunit});
            else
                d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE ") + marked);
        });
    // 5.
    if (chazjruns)
        step(report, QStringLiteral("chazj"), [&] {
            s.feetablesdirty = true;
            chazj(s);
        });
    // 6.
    s.curgrid = 12;
    step(report, QStringLiteral("rcj"), [&] { prices::rcj(s, 1); });
    // 7.
    for (int sheet : kSheets) {
        s.cursheet = sheet;
        step(report, QStringLiteral("rollupsheet %1").arg(sheet), [&] {
            const int mode = option(s, 12) ? 1 : 2;
            if (itemfees)
                conversions::cmdqd(s, 2);
            else if (repricedbyrollups)
                rollupsheetrepriced(s, mode);
            else
                rollupsheet(s, mode);
        });
    }
    // 8.
    s.curgrid = 11;
    step(report, QStringLiteral("recalcunitfees"), [&] {
        if (!recalcunitfees(s).ok) throw db::DbError(QStringLiteral("recalcunitfees"));
    });
    // 9.
    s.recalcflags[1] = false;
    s.pricesdirty = false;
    s.recalcflags[3] = false;
    s.recalcflags[4] = false;
    s.cursheet = sheetwas;
    return report;
}

RecalcReport tabrecalculation(ProjectSession& s, int tab) {
    RecalcReport report;
    auto checked = [](const FeeRunReport& r) {
        if (!r.ok) throw db::DbError(QStringLiteral("fee run"));
    };
    // 1.
    step(report, QStringLiteral("chazj"), [&] { chazj(s); });
    // 2.
    if (s.recalcflags[1] && tab != 1 && tab != 2 && tab != 8) {
        s.recalcflags[0] = true;
        s.recalcflags[2] = true;
        s.recalcflags[1] = false;
        s.curgrid = 12;
        step(report, QStringLiteral("rcj"), [&] { prices::rcj(s, 0); });
    }
    // 3.
    if (s.pricesdirty) {
        for (int sheet : kSheets) {
            s.cursheet = sheet;
            step(report, QStringLiteral("rollupsheet %1").arg(sheet), [&] { rollupsheet(s, 1); });
        }
        s.pricesdirty = false;
        s.recalcflags[0] = false;
        s.recalcflags[1] = false;
        s.recalcflags[2] = true;
        s.recalcflags[3] = true;
    } else if (s.unitpricemode != 0 && s.rollup.lastrollupsheet1) {
        // Sheet 10 follows sheet 1 in the unit-price mode.
        s.cursheet = 10;
        step(report, QStringLiteral("rollupsheet 10"), [&] { rollupsheet(s, 1); });
    }
    // 4. - 5.
    if (const int sheet = sheetoftab(tab)) {
        s.cursheet = sheet;
        s.curgrid = sheet;
        sheet::seletab(s);
        return report;
    }
    if (tab == 0) return report;
    // 6.
    if (tab == 3 || tab == 5 || tab == 6 || tab == 7)
        step(report, QStringLiteral("calcpricediffvars"), [&] { calcpricediffvars(s); });
    // 7.
    if (s.pricesdirty) {
        s.recalcflags[3] = true;
        s.pricesdirty = false;
    }
    // 8.
    if (s.recalcflags[3]) {
        s.curgrid = 11;
        step(report, QStringLiteral("recalcunitfees"), [&] { checked(recalcunitfees(s)); });
        return report;
    }
    // 9.
    step(report, QStringLiteral("sumunittotals"), [&] { checked(sumunittotals(s)); });
    step(report, QStringLiteral("loadunitvars"), [&] { loadunitvars(s); });
    // 10. - 11.
    if (tab == 5 || tab == 6) {
        s.curgrid = 13;
        step(report, QStringLiteral("jfjs hzb"), [&] { checked(jfjs(s, QStringLiteral("hzb"), {}, 1)); });
        s.recalcflags[4] = false;
    } else if (tab == 7) {
        s.curgrid = 18;
        step(report, QStringLiteral("jfjs xmb"),
             [&] { checked(jfjs(s, QStringLiteral("xmb"), QStringLiteral("-1"), 1)); });
    }
    return report;
}

// The units with work left for them: item rows of sheets 1, 10 and 19
// marked for repricing that the roll-up prices (a quota of level 0 is never
// priced, nor in the unit-price mode an item of sheet 10 but equipment; a
// row outside the outline is not reached), and fee files marked changed.
struct PendingUnits {
    QSet<qint64> marked;
    QSet<qint64> feefiles;
};

PendingUnits pendingunits(const ProjectSession& s) {
    db::Database& d = *s.projectdb;
    PendingUnits p;
    QString sql = QStringLiteral(
        "SELECT DISTINCT glid FROM tjb WHERE zjid = 0 AND bg IN (1, 10, 19) "
        "AND lb IN ('子目', '估价', '人工', '材料', '机械', '主材', '设备', '配合比', '费用') "
        "AND coalesce(delb, 1) <> 0 AND coalesce(lbid, 0) >= 0");
    if (s.unitpricemode != 0) sql += QStringLiteral(" AND NOT (bg = 10 AND lb <> '设备')");
    for (db::Recordset rs = d.query(sql); !rs.eof(); rs.moveNext()) p.marked.insert(rs.field(0).toLongLong());
    if (d.hasTable(QStringLiteral("fylist")))
        for (db::Recordset rs = d.query(QStringLiteral("SELECT DISTINCT glid FROM fylist WHERE note = '修改'"));
             !rs.eof(); rs.moveNext())
            p.feefiles.insert(rs.field(0).toLongLong());
    return p;
}

bool flagspending(const ProjectSession& s) {
    return s.feetablesdirty || s.pricesdirty || s.recalcflags[1] || s.recalcflags[3] || s.recalcflags[4] ||
           (s.unitpricemode != 0 && s.rollup.lastrollupsheet1);
}

void append(RecalcReport& to, RecalcReport from) {
    for (RecalcReport::Step& st : from.steps) to.steps.push_back(std::move(st));
    to.failed << from.failed;
}

}  // namespace

RecalcReport bringunitsuptodate(ProjectSession& s, bool lookformarks, const QList<qint64>& arrived) {
    RecalcReport report;
    if (!ready(s)) return report;
    const FeeProblemRun run(s);
    PendingUnits pending;
    if (lookformarks) step(report, QStringLiteral("pendingunits"), [&] { pending = pendingunits(s); });
    const qint64 current = *s.curunit;
    // What the window works with stays as it was.
    struct Keep {
        ProjectSession& s;
        int cursheet, curgrid, feetablekind, feesummaryfile;
        ~Keep() {
            s.cursheet = cursheet;
            s.curgrid = curgrid;
            s.feetablekind = feetablekind;
            s.feesummaryfile = feesummaryfile;
        }
    } keep{s, s.cursheet, s.curgrid, s.feetablekind, s.feesummaryfile};

    QList<qint64> others;
    for (const QSet<qint64>* set : {&pending.marked, &pending.feefiles})
        for (qint64 u : *set)
            if (u != current && !others.contains(u)) others << u;
    for (qint64 u : arrived)
        if (u != current && !others.contains(u)) others << u;
    std::sort(others.begin(), others.end());
    if (!others.isEmpty()) {
        // The other units first: a fee file of theirs marks the rows of
        // every unit that uses it, the current one's too. The flags are the
        // current unit's and wait for it.
        const bool feetablesdirty = s.feetablesdirty, pricesdirty = s.pricesdirty;
        const std::array<bool, 5> flags = s.recalcflags;
        const RollupWindowState rollup = s.rollup;
        {
            struct Back {
                ProjectSession& s;
                qint64 unit;
                ~Back() { s.curunit = unit; }
            } back{s, current};
            // The grids show the current unit: the roll-ups of another write
            // its rows and leave the grids alone.
            SheetReloadFollows grids;
            for (qint64 u : others) {
                s.curunit = u;
                // As when the unit is shown: its resource summary (its price
                // differences are read from it), fee programs and variables.
                s.recalcflags = {};
                s.curgrid = 12;
                step(report, QStringLiteral("rcj %1").arg(u), [&] { prices::rcj(s, 1); });
                step(report, QStringLiteral("composefeeformulas %1").arg(u), [&] { composefeeformulas(s); });
                step(report, QStringLiteral("sumunittotals %1").arg(u), [&] { sumunittotals(s); });
                step(report, QStringLiteral("loadunitvars %1").arg(u), [&] { loadunitvars(s); });
                // As when it is left: its marks are its pending work.
                s.pricesdirty = s.pricesdirty || pending.marked.contains(u);
                s.feetablesdirty = pending.feefiles.contains(u);
                // A unit just arrived works out every fee table of its own.
                if (arrived.contains(u)) s.recalcflags[3] = true;
                append(report, loadjs(s, 0, 5));
            }
        }
        // The current unit's resource summary (collected anew), fee
        // programs and variables back in place, with its own flags.
        s.recalcflags = {};
        s.curgrid = 12;
        step(report, QStringLiteral("rcj"), [&] { prices::rcj(s, 1); });
        step(report, QStringLiteral("composefeeformulas"), [&] { composefeeformulas(s); });
        step(report, QStringLiteral("loadunitvars"), [&] { loadunitvars(s); });
        s.recalcflags = flags;
        s.recalcflags[0] = false;
        s.recalcflags[1] = false;
        s.recalcflags[2] = true;
        s.feetablesdirty = feetablesdirty;
        s.pricesdirty = s.pricesdirty || pricesdirty;
        s.rollup = rollup;
        step(report, QStringLiteral("pendingunits"), [&] { pending = pendingunits(s); });
    }

    // The current unit as closing the window brings it up to date.
    if (pending.marked.contains(current)) s.pricesdirty = true;
    if (pending.feefiles.contains(current)) s.feetablesdirty = true;
    if (arrived.contains(current)) s.recalcflags[3] = true;
    if (flagspending(s)) append(report, loadjs(s, 0, 5));
    if (!others.isEmpty()) {
        // Its fee grids, which showed the other units meanwhile.
        step(report, QStringLiteral("xscsb"), [&] { xscsb(s, QString::number(keep.feetablekind)); });
        step(report, QStringLiteral("xsxmb"), [&] { xsxmb(s); });
    }
    return report;
}

RecalcReport loadjs(ProjectSession& s, int lb, int tab, bool ordersaved) {
    const FeeProblemRun run(s);
    if (!ready(s)) {
        if (lb == 0)
            if (const int sheet = sheetoftab(tab)) {
                s.cursheet = sheet;
                s.curgrid = sheet;
                sheet::seletab(s);
            }
        return {};
    }
    return lb != 0 ? fullrecalculation(s, ordersaved) : tabrecalculation(s, tab);
}

void chazj(ProjectSession& s) {
    // 1.
    if (!s.feetablesdirty || !ready(s)) return;
    db::Database& d = *s.projectdb;
    if (!d.hasTable(QStringLiteral("fylist"))) return;
    const qint64 unit = *s.curunit;
    // 2. The marks first, in one transaction; the roll-ups come after the
    // walk over the files.
    bool sheet1 = false, sheet10 = false;
    {
        db::Transaction t(d);
        struct File {
            double id;
            std::optional<double> lb;
        };
        std::vector<File> files;
        for (db::Recordset rs =
                 d.query(QStringLiteral("SELECT id, lb FROM fylist WHERE note = '修改' AND glid = ?"), {unit});
             !rs.eof(); rs.moveNext())
            files.push_back({rs.number(QStringLiteral("id")), rs.numberOrNull(QStringLiteral("lb"))});
        for (const File& f : files) {
            double sheet = f.id == 1 ? 1 : 10;
            if (f.lb) sheet = *f.lb;
            // Every row of any unit that uses the file, and the rows of this
            // unit's sheet without a fee file of their own.
            d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE fy = ? OR "
                                     "((fy IS NULL OR fy = '') AND bg = ? AND glid = ?)"),
                      {num::plainText(f.id), sheet, unit});
            if (sheet == 1 || f.id == 1 || f.id > 26) sheet1 = true;
            if (sheet == 10 || f.id == 10 || f.id > 26) sheet10 = true;
            d.execute(QStringLiteral("UPDATE fylist SET note = ' ' WHERE id = ? AND glid = ?"), {f.id, unit});
        }
        t.commit();
    }
    // 3. Sheet 10 follows a change of sheet 1.
    const int sheetwas = s.cursheet;
    struct Restore {
        ProjectSession& s;
        int sheet;
        ~Restore() { s.cursheet = sheet; }
    } restore{s, sheetwas};
    if (sheet1) {
        s.cursheet = 1;
        rollupsheet(s, 1);
    }
    if (sheet1 || sheet10) {
        s.cursheet = 10;
        rollupsheet(s, 1);
    }
    s.feetablesdirty = false;
}

}  // namespace gj::calc
