#pragma once
// Rates chosen by class. A fee row (zjb, the six measure and other-item
// tables, hzb) may carry besides its
// rate a rate text st such as 5.6[一类]|4.8[二类]; choosing a class writes the
// rate listed for it into the row's rate column and marks what must be
// recomputed.
#include <QString>
#include <optional>

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// The rate a rate text gives a class: the number written just before the
// first occurrence of the class text, found among the first eight entries.
std::optional<double> classrate(const QString& ratetext, const QString& cls);

struct ChangeLbResult {
    int feeprogramrows = 0;  // zjb rows whose fl1 was written
    int measurerows = 0;     // rows of the six measure and other-item tables
    int summaryrows = 0;     // hzb rows
};

// changelb(scope, class): the class's rate into every row whose st names
// it (a row whose st gives no number keeps its rate):
//  1. zjb.fl1 of the fee programs;
//  2. fl of the measure and other-item tables (csxmb, qtcsf, qtxmf, qtgzf,
//     jzjc, azjc), whichever of them is shown;
//  3. hzb.fl of the fee summaries;
// scope 0 every unit of the project, any other scope the current unit
// (its own fee summaries, not those of another unit).
//  4. scope 2, or a fee summary row written: the fee summary is shown
//     again (xsjfb); a measure row written: the table shown (xscsb);
//  5. scope 1 and a fee program row written: feetablesdirty, every fee
//     file of the unit marked "修改", recalcflags 3;
//  6. a measure or fee summary row written: recalcflags 3.
// The class text is bound and matched literally (its wildcards escaped).
// One transaction; throws db::DbError (nothing written then). An empty
// class, or no open project, does nothing.
ChangeLbResult changelb(project::ProjectSession& session, int scope, const QString& cls);

}  // namespace gj::calc
