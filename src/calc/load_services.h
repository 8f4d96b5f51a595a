#pragma once
// Bringing the current unit of a project window up to date from the work
// that edits left pending: the repricing mark tjb.zjid, the fee-file mark
// "修改", feetablesdirty, pricesdirty and recalcflags 0 to 4.
//
// loadjs is the entry: with a tab number it does exactly the work that upper
// tab needs before it is shown; with the full flag it recalculates the whole
// unit ("汇总计算", saving, imports, the project recalculation). chazj
// reprices the items of fee files marked as changed.
//
// Upper tabs: 0 project information, 1 sheet 1, 2 sheet 10, 3 measure and
// other-item tables, 4 resource summary, 5 fee summary, 6 reports, 7 project
// summary, 8 sheet 19.
#include <QString>
#include <QStringList>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// What one loadjs did: the steps it ran with their time, and the steps that
// failed (skipped; the rest went on). A step that failed also told the
// user whatever its own procedure tells.
struct RecalcReport {
    struct Step {
        QString name;
        double seconds = 0;
    };
    std::vector<Step> steps;
    QStringList failed;  // "step: message"
};

// loadjs(lb, tab).
// lb != 0, the full recalculation (tab not used):
//  1. savesheetorder(0), unless `ordersaved` says the caller has just
//     saved the order of the three sheets and nothing changed it since;
//  2. composefeeformulas; 3. cursheet remembered;
//  4. option 31: every row of the project gets zjid 0 (the rows of the
//     unit's sheets 1, 10 and 19 by their roll-ups, rollupsheetrepriced,
//     when no fee file is marked as changed and the project has no item
//     fees);
//  5. chazj when feetablesdirty was set when the recalculation began (the
//     compilation of step 2 clears the flag, and the rows of changed fee
//     files must still be marked);
//  6. curgrid 12, the resource summary (prices::rcj 1);
//  7. sheets 1, 10, 19 in turn: the item-fee adjustment command when the
//     project has any gcf row or any 费用 row, else rollupsheet mode 1 with
//     option 12, else mode 2;
//  8. curgrid 11, recalcunitfees;
//  9. recalcflags 1, 3, 4 and pricesdirty cleared, cursheet restored.
// lb == 0, before tab `tab` is shown:
//  1. chazj (when feetablesdirty);
//  2. recalcflags 1 on a tab other than 1, 2, 8: flags 0 and 2 set, 1
//     cleared, curgrid 12, rcj(0);
//  3. pricesdirty: sheets 1, 10, 19 rolled up (mode 1), pricesdirty and
//     flags 0, 1 cleared, flags 2, 3 set; else in unit-price mode after a
//     roll-up of sheet 1: sheet 10 rolled up (mode 1);
//  4. tabs 1, 2, 8: cursheet and curgrid 1, 10, 19, seletab; done;
//  5. tab 0: done;
//  6. tabs 3, 5, 6, 7: calcpricediffvars;
//  7. pricesdirty: flag 3 set, pricesdirty cleared;
//  8. flag 3: curgrid 11, recalcunitfees; done;
//  9. sumunittotals, loadunitvars;
// 10. tabs 5, 6: curgrid 13, the fee summary (jfjs hzb, shown in place),
//     flag 4 cleared;
// 11. tab 7: curgrid 18, the project summary (jfjs xmb "-1", shown).
// Without an open project or a current unit only the sheet-tab settings of
// step 4 are made.
RecalcReport loadjs(project::ProjectSession& session, int lb, int tab, bool ordersaved = false);

// What every save does before it writes the file: each unit's figures
// brought up to date, so that the file holds what a recalculation gives.
//  - Every unit but the current one that has work left is done as if it
//    were shown and then left: its resource summary, fee programs and
//    variables, then loadjs(0, 5) with its marks as the pending work. Work
//    left is an item row of its sheets marked for repricing that a roll-up
//    prices (a market price changed while another unit was shown marks the
//    rows of every unit) or a fee file marked "修改". The grids keep
//    showing the current unit; its resource summary, fee programs,
//    variables, flags and fee grids are put back afterwards.
//  - Then the current unit as closing the window brings it up to date
//    (loadjs 0, 5), when anything is pending for it: a flag of the window
//    (feetablesdirty, pricesdirty, recalcflags 1, 3, 4, sheet 10 to follow
//    sheet 1 in the unit-price mode), a marked row, a marked fee file.
// Nothing is run, and nothing written, when nothing is pending. cursheet,
// curgrid, feetablekind and feesummaryfile stay as they were.
// lookformarks false: the caller knows no row was written since the units
// were last brought up to date, so no row or fee file can have been marked
// since; only the window's flags are looked at (the rows are not read).
// arrived: units that have just come into the project (pasted, imported
// from another file) with the fee tables and summaries their source last
// stored, which need not be what the source's rows give (a source window
// works its fee tables out only when they are shown). Each of them has
// all its fee tables and its fee summary worked out anew from its own
// rows, as after a change of its rows, and stores its totals.
RecalcReport bringunitsuptodate(project::ProjectSession& session, bool lookformarks = true,
                                const QList<qint64>& arrived = {});

// chazj: nothing unless feetablesdirty. Each fee file of the current unit
// marked "修改" (sheet: 1 for file 1, else 10, or the file's lb when it has
// one) marks for repricing every row of any unit that uses the file and the
// rows of this unit on that sheet without a fee file (fy null or empty);
// its mark becomes one blank. Then sheet 1 is rolled up when a file of
// sheet 1 or file 1 changed, and sheet 10 after it when a file of sheet 1
// or 10 (or file 1 or 10) changed; a file above 26 counts for both. Sheet
// 19 is never rolled up here. cursheet is restored, feetablesdirty cleared.
// Throws db::DbError when the marking fails (nothing is marked then).
void chazj(project::ProjectSession& session);

}  // namespace gj::calc
