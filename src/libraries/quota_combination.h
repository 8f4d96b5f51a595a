#pragma once
// Quota combination: an item priced as a main quota plus up to three
// auxiliary quotas, each taken with its own coefficients (1-1+1-5*2,
// 1-1+1-5*a1.5). The expression is parsed into terms, every term's
// composition (and the compositions of quotas standing as resources in
// them, one level deep) is merged into one row per resource, and the
// labour, material and machine costs the compositions do not itemise
// become the adjustment rows A/B/C, with the terms' overheads in the
// management-fee row. The result is written into the item's resources.
//
// Reads the window's quota library (its terms go to a connection-local
// TEMP table, so the library stays read-only) and writes the current
// window's project database in one transaction.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::libraries {

// One term of a combination expression: the quota code and its four
// coefficients j (every resource), a (labour), b (material and mixes),
// c (machines).
struct CombineTerm {
    QString code;
    double j = 1, a = 1, b = 1, c = 1;
    bool operator==(const CombineTerm&) const = default;
};

// Splits an expression into at most four terms. A term without "*" takes
// the coefficients of the term before it; "。" reads as ".".
std::vector<CombineTerm> parseterms(const QString& expression);

// The codes of the terms of `expression` (as parseterms reads them) that
// name no quota of the window's quota library, each once; empty when every
// term names one, or when no library is open to look in.
QStringList unknownterms(project::ProjectSession& session, const QString& expression);

// A combination one of whose parts names no quota is refused with this
// message (the codes joined by "、").
inline const QString kUnknownCombinationPart = QStringLiteral("定额组合中的定额号[%1]在当前定额库中不存在，不能套用！");

// One row of the merged composition (the grid VSdezh).
struct CombinationRow {
    QString code, name, unit;
    double price = 0;                 // library price
    std::array<double, 4> amounts{};  // by term: columns 5 to 8
    double total = 0;                 // column 9
    int cls = 0;                      // resource class (column 10)
};

struct Combination {
    // Headers of the amount columns 5 to 8: "主定额含量", "辅助定额1含量" …
    // or the term's code + " 含量" once a term has contributed.
    std::array<QString, 4> headers;
    std::vector<CombinationRow> rows;  // ordered by class
    // The term numbers by quota code (the later term when a code is given twice).
    QHash<QString, int> termnumbers;
    // Whether any term was found in the library (rows of a composition).
    bool found = false;
};

// The design headers of the amount columns.
std::array<QString, 4> defaultcombinationheaders();

// zhde: the merged composition of `expression`; `maincode` names column 5
// when a quota outside the terms contributes. Writes nothing to the project.
Combination zhde(project::ProjectSession& session, const QString& maincode, const QString& expression);

enum class CombinationOutcome {
    Written,     // the item's resources are the combined composition
    NoMainCode,  // nothing written: no main code
    NoTerms,     // no term is in the library: the item's resources are kept
    NoItem,      // the current row names no item
    Failed,      // a database failure: rolled back, message in `message`
};

struct CombinationResult {
    CombinationOutcome outcome = CombinationOutcome::NoTerms;
    QString message;
};

// savecombination: replaces the hlb rows of item `itemid` (on sheet
// `sheet`) by the rows of the combination. Machines and mixes are added to
// the project's price list first; a zero management fee is left out.
CombinationResult savecombination(project::ProjectSession& session, const Combination& c, const QString& maincode,
                                  qint64 itemid, int sheet);

// The callers' sequence in one call (sheet code entry, the conversions and
// the import): the combination of `expression` with main code `maincode`
// written into the current item row (currowid) of the current sheet.
CombinationResult combinequota(project::ProjectSession& session, const QString& maincode,
                               const QString& expression);

// The expression the dialog's 组合 button builds from the main code and the
// filled (code, coefficient) pairs; empty with `duplicate` set when an
// auxiliary code equals the main code.
QString combinationexpression(const QString& maincode, const std::vector<std::pair<QString, QString>>& auxiliaries,
                              bool* duplicate);

inline const QString kDuplicateAuxiliary = QStringLiteral("辅助定额号与主定额重复！");

}  // namespace gj::libraries
