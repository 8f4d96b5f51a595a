#pragma once
// A report definition: what a .vxbb template file (and the same text kept
// in bb.bb of a project) holds. The engine's own format, UTF-8 JSON:
//
//   {"format": "gujia-report", "version": 1, "title": …,
//    "page": {"size": "A4"|"A3", "orientation": "portrait"|"landscape",
//             "margins": {"left", "top", "right", "bottom"}  (mm)},
//    "query": the detail query text, "fields": [{"name", "kind"}],
//    "parameters": [{"name", "type": "text"|"number", "default"}],
//    "properties": {free texts, such as "slotcount"},
//    "reportheader", "pageheader", "pagefooter": bands,
//    "groups": [{"field", "newpage", "header", "footer"}],
//    "detail": the detail grid, "reportfooters": [bands]}
//
// A band is {"height" (cm), "visible", "controls": [...]}; a control is
// {"name", "kind": "text"|"picture"|"richtext", "box": [left, top, width,
// height] (cm, from the band's top left), "font": {"size" (pt), "bold",
// "italic", "underline"}, "align": "left"|"center"|"right", "valign":
// "top"|"center"|"bottom", "dock": "none"|"left"|"center"|"right",
// "border", "visible", "text" (text: the text with its {{…}} fields;
// richtext: Qt rich text), "png" (picture: base64 PNG data)}.
//
// Fields of a text control: {{name}} or {{name:0.00}} is a record field in
// the detail grid and in group bands, else a report parameter; {{page}} and
// {{pages}} the page number and count; {{sum(field)}} (also with a format)
// the sum of a field over the group (group footers), the page (page
// footer) or the whole report (report footers).
//
// Writing gives one canonical text (keys sorted, every key written), so a
// text written by the engine and read back is written again unchanged.
// Reading refuses, with a message naming the template, a text that is not
// JSON or not shaped as above (damaged), one of another format such as an
// old engine's binary or XML templates (foreign), one of a newer version,
// and one larger than kMaxTemplateBytes; nothing is then loaded.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace gj::reports {

inline constexpr int kTemplateVersion = 1;
inline constexpr qint64 kMaxTemplateBytes = 8 * 1024 * 1024;
inline const QString kTemplateFormat = QStringLiteral("gujia-report");

// A record field's kind, with the data type codes the report data code reads.
enum class FieldKind { Text, Integer, Float, Boolean, Date, Other };
int typecode(FieldKind kind);  // 1, 3, 5, 7, 8; 0 for Other

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    bool operator==(const FieldDef&) const = default;
};

struct ParameterDef {
    QString name;
    bool number = false;  // "number", else "text"
    QVariant value;       // the default
    bool operator==(const ParameterDef&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class Dock { None, Left, Center, Right };
enum class ControlKind { Text, Picture, RichText };

struct FontStyle {
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};

// A box in cm from the top left of its band.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Box&) const = default;
};

struct Control {
    QString name;
    ControlKind kind = ControlKind::Text;
    Box box;
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Center;
    Dock dock = Dock::None;
    bool border = false;
    bool visible = true;
    QString text;    // text: with fields; rich text: Qt rich text
    QByteArray png;  // picture: PNG data
    bool operator==(const Control&) const = default;
};

struct Band {
    double height = 0;  // cm
    bool visible = true;
    QList<Control> controls;
    bool operator==(const Band&) const = default;
};

struct GroupDef {
    QString field;         // the record field whose change starts a group
    bool newpage = false;  // each group after the first starts a new page
    Band header;
    Band footer;
    bool operator==(const GroupDef&) const = default;
};

struct ColumnDef {
    QString name;
    QString field;   // record field shown; empty: an empty column
    QString title;   // its title cell, over the lowest title row(s)
    double width = 2;  // cm
    QString format;  // number pattern ("0.00"); empty: the text as it is
    HAlign align = HAlign::Left;
    bool visible = true;
    bool operator==(const ColumnDef&) const = default;
};

// A merged title cell over the columns first … last in title row `row`
// (0 the top row). A column's own title fills the rows below the lowest
// such cell over it, down to the last title row.
struct TitleCell {
    QString name;
    QString text;
    int row = 0;
    QString first;
    QString last;
    bool visible = true;
    bool operator==(const TitleCell&) const = default;
};

struct DetailGrid {
    QList<ColumnDef> columns;
    QList<TitleCell> titlecells;
    double titleheight = 0.8;  // cm, a title row
    double rowheight = 0.6;    // cm, the least height of a row
    FontStyle font;
    FontStyle titlefont{9, true, false, false};
    int lineweight = 1;        // 1 or 2: the grid's border is drawn bold with 2
    bool fillblank = false;    // blank rows fill the last page
    bool operator==(const DetailGrid&) const = default;
};

struct PageSetup {
    QString size = QStringLiteral("A4");  // A4 or A3
    bool landscape = false;
    double left = 20;  // margins, mm
    double top = 15;
    double right = 15;
    double bottom = 15;
    bool operator==(const PageSetup&) const = default;
};

struct ReportTemplate {
    int version = kTemplateVersion;
    QString title;
    PageSetup page;
    QString query;
    QList<FieldDef> fields;
    QList<ParameterDef> parameters;
    QMap<QString, QString> properties;
    Band reportheader;
    Band pageheader;
    QList<GroupDef> groups;
    DetailGrid detail;
    QList<Band> reportfooters;
    Band pagefooter;
    bool operator==(const ReportTemplate&) const = default;
};

// A refused template: why, and the message that names it.
enum class TemplateFault { None, Damaged, Foreign, Newer, Oversized, Unreadable };
struct TemplateError {
    TemplateFault fault = TemplateFault::None;
    QString message;
};

// Reads a definition; `name` is how the messages call it (a file name or
// the report's title).
std::optional<ReportTemplate> readtemplate(const QByteArray& text, const QString& name, TemplateError* error);
// Reads a template file; only files ending in .vxbb are read.
std::optional<ReportTemplate> readtemplatefile(const QString& path, TemplateError* error);
// The canonical text of a definition.
QByteArray writetemplate(const ReportTemplate& t);
// Writes the canonical text through a temporary file renamed over `path`,
// so a failed write leaves the old file. False with a message on failure.
bool writetemplatefile(const ReportTemplate& t, const QString& path, QString* error);

}  // namespace gj::reports
