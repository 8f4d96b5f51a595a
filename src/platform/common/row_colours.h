#pragma once
// Row colours of the sheets by row level, and the level and cost names the
// sheets and reports print.
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace gj::common {

// Eight colour values indexed by row level (tjb.lbid). A value holds the
// blue, green and red bytes from high to low (0x00BBGGRR); a value with the
// top bit set refers to a system colour by its index in the low byte and is
// resolved only when a row is drawn, so it follows the desktop's palette.
using RowColours = std::array<quint32, 8>;

// The built-in colours: light yellow, light green, two pale yellows, two
// pale blues, then the desktop and active-caption system colours.
RowColours defaultrowcolours();

// The defaults, overridden in index order by the decimal numbers of the
// colour file (设置.ini of the program folder). A missing, empty or short
// file, or an item that is not a number in the 32-bit range, keeps the
// default of that index.
RowColours readrowcolours(const QString& path);

bool issystemcolour(quint32 value);
// The colour to draw a value with; system colours from the application's
// palette.
QColor resolvecolour(quint32 value);

// Level names by row level, 0 to 9: 工程, 单项, 分部, 分项, then 子项.
using LevelNames = std::array<QString, 10>;
LevelNames defaultlevelnames();

// Cost names by resource class (cjlb) 1 to 8; index 0 is empty.
using CostNames = std::array<QString, 9>;
CostNames defaultcostnames();

}  // namespace gj::common
