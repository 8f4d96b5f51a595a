/*
 * Supplies the built-in row colours and names, reads colour overrides from a file and turns a
 * stored value into a colour to draw. Values stay plain 32-bit numbers until resolvecolour(),
 * where the top bit decides between direct colour bytes and a palette lookup.
 */
#include "platform/common/row_colours.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

#include "platform/common/item_file.h"
#include "platform/numbers/numbers.h"

namespace gj::common {

RowColours defaultrowcolours() {
    return {0xC8FFFF, 0xCAFFCA, 0xFFFFE1, 0xFFFFE1, 0xFFF8F0, 0xFFF8F0, 0x80000001, 0x80000002};
}

RowColours readrowcolours(const QString& path) {
    RowColours colours = defaultrowcolours();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) return colours;
    const QStringList items = readitems(path, int(colours.size()));
    // An item's position is its colour index, so a skipped item keeps its default and does not
    // shift those after it.
    for (int i = 0; i < items.size() && i < int(colours.size()); ++i) {
        double v = 0;
        if (!num::isNumeric(items.at(i), &v)) continue;
        const double r = std::round(v);
        // Signed values stand for the same 32 bits (system colours are
        // written as negative numbers by some writers).
        if (r < -2147483648.0 || r > 4294967295.0) continue;
        // Going through qint64 keeps the bit pattern of negatives: -2147483646 becomes 0x80000002,
        // which resolves to the highlight colour.
        colours[size_t(i)] = quint32(qint64(r) & 0xFFFFFFFF);
    }
    return colours;
}

bool issystemcolour(quint32 value) { return (value & 0x80000000u) != 0; }

QColor resolvecolour(quint32 value) {
    // Red is the lowest byte: 0xC8FFFF gives red 255, green 255, blue 200, a light yellow.
    if (!issystemcolour(value))
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    const QPalette palette = QGuiApplication::palette();
    // Only the low byte picks the palette role; an index not listed gets the window colour.
    switch (value & 0xFF) {
        case 1:
            return palette.color(QPalette::Dark);  // desktop
        case 2:
            return palette.color(QPalette::Highlight);  // active caption
        case 5:
            return palette.color(QPalette::Base);  // window
        case 8:
            return palette.color(QPalette::Text);  // window text
        case 13:
            return palette.color(QPalette::Highlight);  // highlight
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 15:
            return palette.color(QPalette::Button);  // button face
        default:
            return palette.color(QPalette::Window);
    }
}

LevelNames defaultlevelnames() {
    LevelNames names;
    names[0] = QStringLiteral("工程");
    names[1] = QStringLiteral("单项");
    names[2] = QStringLiteral("分部");
    names[3] = QStringLiteral("分项");
    // Levels 4 to 9 share one name, so a name does not identify its level.
    for (size_t i = 4; i < names.size(); ++i) names[i] = QStringLiteral("子项");
    return names;
}

CostNames defaultcostnames() {
    return {QString(),
            QStringLiteral("人工费"),
            QStringLiteral("材料费"),
            QStringLiteral("机械费"),
            QStringLiteral("配合比材料费"),
            QStringLiteral("主材费"),
            QStringLiteral("设备费"),
            QStringLiteral("管理费"),
            QStringLiteral("管理费")};
}

}  // namespace gj::common
