#pragma once
// Folder calc/: the formula core (expression parser, fee formulas,
// conditions, text evaluation), fee programs, row pricing, roll-up, derived
// items, fee tables (their rows, display and engine), the project summary
// split, fee files and lists, rate classes, unit variables and the
// recalculation of a unit (load_services.h). Calls project/ (the session
// and its database, the side slot of another project file), sheet/
// (redrawing a priced row, the detail grids' fill and cell storage, the
// sheet order), prices/ (the resource summary) and conversions/ (the
// item-fee command); the formula windows
// are reached through command_hooks.h, the fee-file lists and the program's
// name in the window through fee_files.h (feefileviews).
//
// Sub-item fee programs compiled into fee columns. Each fee file of a unit
// (fylist.id, the fy of a row) has a program of rows in zjb; compilation
// puts them in evaluation order (every row after the rows below it, top
// rows in LayerID order), gives each one expression with its rate, the
// field that receives its value and the fee column f1 ... f40 that stores
// it, and parses each expression once. Pricing a row then only runs the
// compiled code over the row's values.
//
// The same step rebuilds the price-difference rates of the unit's 分部 rows.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "calc/field_expression.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

// One program row as compilation reads it from zjb.
struct FeeProgramRow {
    QString fy;              // fee file id, as stored (text)
    QString layerid;         // outline code, three characters a level
    std::optional<int> row;  // program row number: fee column f<row>
    QString gs;              // formula; empty: the sum of its children
    QString fl1;             // rate in percent; empty: none
    QString dh;              // field that receives the value; may be empty
};

// Slots a compiled column reads besides the row's fields.
enum FeeSlot : int {
    SlotGjf = 0,       // [gjf]: the row's marked sum G1
    SlotSpt = 1,       // [spt]: the row's marked sum G2
    SlotJctzRate = 2,  // the price-difference rate of a jctz column
    SlotFirstCode = 3  // [code]: quota amounts of resource codes, in `codes` order
};

struct FeeColumn {
    QString expression;       // the compiled text, rate included
    QString target;           // lower-cased dh; empty when none
    int targetField = -1;     // TjbFields index of the target; -1: none or not writable
    int row = 0;              // program row number 1 ... 40
    FieldExpression program;  // invalid when refused (the column yields 0)
    QStringList codes;        // resource codes of [code] slots, from SlotFirstCode on
};

struct FeeProgram {
    QList<FeeColumn> columns;
};

// Something compilation could not compile as written, reported once.
struct FeeProgramProblem {
    QString feefile;
    std::optional<int> row;  // the program row (zjb.row)
    QString layerid;
    QString reason;
};

// Price-difference rates by chapter number 0 ... 50 and sheet kind 0 ... 2
// (sheet 1, 10, 19).
using DivisionRates = std::array<std::array<double, 3>, 51>;

// One 分部 row as the rate table reads it (in sheet and order).
struct DivisionRow {
    int bg = 0;
    QString zj;       // chapter number; empty counts as 1
    double jcxs = 0;  // rate
};

// The compiled programs of one unit. Programs are keyed by fee-file id, any
// id; the zero-rate copies of fee files 1 and 10 price rows whose fee file
// is "0" (none).
class FeePrograms {
public:
    // The canonical key of a fee-file id: trimmed, numbers in plain form
    // ("01" and "1.0" are "1"), other text lower-cased.
    static QString key(const QString& feefile);

    // The program of a fee file; nullptr when it has no program rows.
    const FeeProgram* program(const QString& feefile) const;
    // The program a row of the sheet is priced with: its fee file (the
    // sheet's number when empty); "0" takes the zero-rate copy of file 1 on
    // sheet 1 and of file 10 on the other sheets.
    const FeeProgram* programFor(const QString& feefile, int sheet) const;
    // The number of compiled columns of a fee file.
    int feecolumncount(const QString& feefile) const;
    // Every compiled program, the zero-rate copies included, in no
    // particular order.
    std::vector<const FeeProgram*> allPrograms() const;
    // fl1 of the first program row of the file whose dh is "sbyf"; 0 when none.
    double equipmentFreightRate(const QString& feefile) const;

    // What this compilation could not compile (refused columns, rows left out).
    const QList<FeeProgramProblem>& problems() const { return m_problems; }
    // The problems as one message for the user; empty when there are none.
    QString problemText() const;

    // Whether these programs were compiled, and for which unit.
    bool isCompiled() const { return m_compiled; }
    std::optional<qint64> unit() const { return m_unit; }

    // Compiles the program rows of one unit (any order; ties keep the given
    // order).
    static FeePrograms compile(const QList<FeeProgramRow>& rows, std::optional<qint64> unit = std::nullopt);

    // The TjbFields indexes of the numeric fields the project's tjb holds
    // (an older file may lack some); pricing reads and writes only these.
    // Empty until composefeeformulas records them.
    const std::vector<int>& storedFields() const { return m_storedFields; }
    void setStoredFields(std::vector<int> fields) { m_storedFields = std::move(fields); }

private:
    std::vector<int> m_storedFields;
    QHash<QString, FeeProgram> m_programs;
    FeeProgram m_zeroSheet1;  // zero-rate copy of fee file 1
    FeeProgram m_zeroOther;   // zero-rate copy of fee file 10
    bool m_hasZeroSheet1 = false;
    bool m_hasZeroOther = false;
    QHash<QString, double> m_freightRates;
    QList<FeeProgramProblem> m_problems;
    std::optional<qint64> m_unit;
    bool m_compiled = false;
};

// Replaces every range "Fa:Fb" (a <= b) by "Fa+F(a+1)+...+Fb" wherever it
// stands. A reversed or oversized range refuses the formula: the result is
// empty and *error says why.
QString expandRanges(const QString& formula, QString* error = nullptr);

// The rate table from the unit's 分部 rows, in sheet and row order: a later
// row overwrites an earlier one of the same chapter and sheet; a chapter
// that is not a whole number from 0 to 50 sets none.
DivisionRates compileDivisionRates(const QList<DivisionRow>& rows);

// The sheet kind of a sheet number: 0 for 1, 1 for 10, 2 otherwise.
inline int sheetkind(int sheet) { return sheet == 1 ? 0 : sheet == 10 ? 1 : 2; }

// Compiles the programs of the session's current unit into the session
// (feeformulas, feecolumncount), rebuilds its divisionrates and clears
// feetablesdirty. Columns it could not compile are told to the user in one
// message and returned.
QList<FeeProgramProblem> composefeeformulas(project::ProjectSession& session);

}  // namespace gj::calc
