#pragma once
// The places a number pattern of a report prints. "0.00" prints exactly
// two places; "0.000#####" at least three and at most eight, the places
// beyond three only where the number has them (trailing zeros dropped down
// to three), as a spreadsheet's "#" does: a quantity or a price printed so
// shows the places a figure beside it is worked out with.
#include <QString>
#include <optional>

namespace gj::reports {

struct PrintedPlaces {
    int least = 0;
    int most = 0;
};

// The places of "0", "0.0…0" or "0.0…0#…#"; nullopt for any other text
// (an empty format: the number printed plainly).
std::optional<PrintedPlaces> printedplaces(const QString& pattern);

// A number as the pattern prints it: rounded to its most places, halves
// away from nought, trailing zeros dropped down to its least.
QString printednumber(double value, const PrintedPlaces& places);

// The number the pattern prints, as a number: rounded to its most places.
double printedvalue(double value, const PrintedPlaces& places);

}  // namespace gj::reports
