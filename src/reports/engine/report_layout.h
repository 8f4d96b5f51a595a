#pragma once
// Lays the pages of a report out (Report::run's step 4) and the text and
// font rules every output shares. Internal to the engine.
#include <QFont>
#include <QStringList>

#include "reports/engine/report_pages.h"

namespace gj::reports {

class Report;

// The family the engine draws with: the program's CJK family (so Chinese
// never shows as boxes, on screen or in PDF).
QString reportfamily();
// A report font style as a QFont in the engine's drawing unit, 0.01 mm.
QFont reportfont(const FontStyle& style);
// The lines a text takes in a width (mm) with a font: line breaks kept,
// long lines wrapped where the language allows, else anywhere.
QStringList wraptext(const QString& text, const FontStyle& font, double width);
// Line height of a font, mm.
double lineheight(const FontStyle& font);
// Whether a text is one figure as a page prints it (an amount, a quantity,
// a rate): "1911487.55", "-12.50", "3,500", "9.00%", "1200"; not a code of
// digits ("010101003001").
bool isfigure(const QString& text);
// The font a figure is printed in within a width (mm): the font itself
// where the figure fits, else the same font made smaller until it does, so
// a figure is never broken over lines.
FontStyle fittedfont(const QString& figure, const FontStyle& font, double width);
// The width a text takes on one line in a font, mm.
double textwidth(const QString& text, const FontStyle& font);
// How far inside its frame a framed box's text is laid, left and right, mm:
// off the box's lines, so boxes side by side never print as one run of text.
constexpr double kFramedTextInset = 0.5;

// A value as a cell or field shows it: numbers through a pattern such as
// "0.00" (halves away from zero) or plainly, dates as yyyy-MM-dd, yes/no as
// 是/否, texts as they are.
QString formatvalue(const QVariant& value, const QString& format);

class ReportLayout {
public:
    explicit ReportLayout(Report& report) : m_report(report) {}
    Pages run();

private:
    Report& m_report;
};

}  // namespace gj::reports
