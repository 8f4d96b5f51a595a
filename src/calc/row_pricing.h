#pragma once
// The pricing rules of one item row, over the row's values and its resource
// rows, with no database access: the resource sums by class at quota and
// market prices, the owner-supplied, provisional and percentage resources,
// the cost fields, and the row's compiled fee program column by column.
// pricerow (price_row.h) reads a row, runs this and writes what it changed;
// the roll-up prices whole sheets through the same function.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "calc/fee_program.h"

namespace gj::calc {

// One resource row (hlb) of the item; kNull for an empty number.
struct ResourceLine {
    QString cjid;
    QString mc;
    QString dw;
    QString note;
    double dedj = kNull;
    double scdj = kNull;
    double shl = kNull;
    double xs = kNull;
    std::optional<int> cjlb;
    qint64 stid = 0;  // the line's place in the stored order
};

// The row to price. values holds every numeric field of tjb by its
// TjbFields index (kNull for an empty field); pricing changes it in place.
struct PricingRow {
    qint64 id = 0;
    QString lb;
    QString fy;
    QString zj;
    std::vector<double> values;
    bool hasChildren = false;
    std::vector<ResourceLine> resources;  // in stored order

    // A row with every numeric field empty.
    static PricingRow empty();
    double value(int field) const { return values[size_t(field)]; }
};

struct PricingSettings {
    int sheet = 1;  // the current sheet: 1, 10 or 19
    int mode = 1;   // 5 also prices delb 0 rows and clears a childless row's price
    bool unitpricemode = false;
    bool option23 = false;  // owner-supplied material comes off the unit price
    int pricedecimals = 2;  // of pricefmt; -1: no rounding
    int totaldecimals = 2;  // of totalfmt; -1: no rounding
};

enum class PricingStep {
    Priced,             // the row went through pricing
    UnitPriceShortcut,  // sheet 10 in unit-price mode: only hj = dj x gcl
    NotPriced,          // a delb 0 row outside mode 5: nothing changed
};

// New prices of the percentage resources of code cjid.
struct PercentagePrice {
    QString cjid;
    double dedj = 0;
    double scdj = 0;
    bool held = false;  // every resource of the code holds these prices already: nothing to write
};

struct PricingResult {
    PricingStep step = PricingStep::Priced;
    std::vector<char> changed;  // by TjbFields index: fields to write
    std::vector<PercentagePrice> resourcePrices;
};

// By TjbFields index: the fields priceRowValues may read or set when it
// prices with `programs` (its own fields, the fields each compiled column
// names, its fee column and target, and the fee columns a heading row
// clears). Every other field of a row it prices is left as it was, so a
// read for pricing may skip it.
std::vector<char> pricingfields(const FeePrograms& programs);

// The program of each fee file text rows name, as FeePrograms::programFor
// gives it on one sheet, looked up once for each text: for a run that
// prices many rows while the programs stay as compiled.
class ProgramLookup {
public:
    ProgramLookup(const FeePrograms& programs, int sheet) : m_programs(programs), m_sheet(sheet) {}
    const FeeProgram* programFor(const QString& feefile);
    const FeePrograms& programs() const { return m_programs; }
    int sheet() const { return m_sheet; }

private:
    const FeePrograms& m_programs;
    int m_sheet;
    QHash<QString, const FeeProgram*> m_found;
};

// Prices the row. The programs and rates come from the unit's compilation
// (composefeeformulas); nothing here parses text or touches a database.
// `lookup`, when given, is over `programs` and the settings' sheet.
PricingResult priceRowValues(PricingRow& row, const FeePrograms& programs, const DivisionRates& rates,
                             const PricingSettings& settings, ProgramLookup* lookup = nullptr);

}  // namespace gj::calc
