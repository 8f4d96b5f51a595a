#pragma once
// Rates chosen by class. A fee row (zjb, csxmb, hzb) may carry besides its
// rate a rate text st such as 5.6[一类]|4.8[二类]; choosing a class writes the
// rate listed for it into the row's rate column.
#include <QString>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::calc {

// The rate a rate text gives a class: the number written just before the
// first occurrence of the class text, found among the first eight entries.
std::optional<double> classrate(const QString& ratetext, const QString& cls);

struct ChangeLbResult {
    int feeprogramrows = 0;  // zjb rows whose fl1 changed
    int measurerows = 0;     // csxmb rows
    int summaryrows = 0;     // hzb rows
};

// changelb with scope 0: every unit of the project takes the class's rate in
// zjb.fl1, csxmb.fl and hzb.fl of the rows whose st names the class. Rows
// whose st gives no number keep their rate; a table without st is passed
// over. The class text is bound, never part of the statement.
ChangeLbResult changelb(db::Database& db, int scope, const QString& cls);

}  // namespace gj::calc
