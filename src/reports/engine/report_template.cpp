/*
 * Reads report templates from JSON and writes them back. readtemplatefile checks the suffix and
 * size and passes the bytes to readtemplate, which refuses what is too big, foreign, damaged or
 * newer before readbody walks the object. The small readers throw Shape at the first wrong key;
 * readtemplate catches it and makes it a Damaged error. A missing or null key mostly takes a
 * default, while a wrong type mostly fails. writebody mirrors readbody through the same keys and
 * name tables, so a change to one needs the matching change in the other.
 */
#include "reports/engine/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <array>
#include <cmath>

#include "platform/files/file_access.h"

namespace gj::reports {
namespace {

// A shape fault found while reading: the key that is wrong.
struct Shape {
    // The bare key without its path, such as "width" for a column; readtemplate puts it into the
    // message.
    QString key;
};

// Hands back the very reference it was given, so the result must be used while v still lives; the
// callers here convert it within the same expression. Types are not converted: a number in quotes
// does not pass as a number.
const QJsonValue& need(const QJsonValue& v, QJsonValue::Type type, const QString& key) {
    if (v.type() != type) throw Shape{key};
    return v;
}

// Missing and null both give an empty object, and reading an empty object yields the defaults. A
// template can therefore leave out a whole section, such as "page" or a band.
QJsonObject object(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    return need(v, QJsonValue::Object, key).toObject();
}

// Missing and null give an empty array, so the loops over it simply do not run. The type of each
// element is left to the caller to check.
QJsonArray array(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    return need(v, QJsonValue::Array, key).toArray();
}

// The fallback stands in for a missing or null key only. An empty string in the file is kept, so
// an empty page size is refused by readbody and not read as A4.
QString text(const QJsonObject& o, const QString& key, const QString& fallback = {}) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    return need(v, QJsonValue::String, key).toString();
}

// The limit of 10000 either way, both ends allowed, also keeps the value within an int for the
// callers that cut it to one. Where a field needs a narrower range, its reader checks again and
// throws with a key of its choosing.
double number(const QJsonObject& o, const QString& key, double fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    const double d = need(v, QJsonValue::Double, key).toDouble();
    if (!std::isfinite(d) || d < -10000 || d > 10000) throw Shape{key};
    return d;
}

// Takes JSON true and false only; 0, 1 or a quoted "true" throw.
bool flag(const QJsonObject& o, const QString& key, bool fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    return need(v, QJsonValue::Bool, key).toBool();
}

// Looks the string up in a name table. The match is exact, case included, so "Left" as an
// alignment throws although "left" is known. The fallback serves a missing or null key, never an
// unknown name.
template <typename E, size_t N>
E choice(const QJsonObject& o, const QString& key, const std::array<std::pair<const char*, E>, N>& names, E fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    const QString s = need(v, QJsonValue::String, key).toString();
    for (const auto& [n, e] : names)
        if (s == QLatin1String(n)) return e;
    throw Shape{key};
}

template <typename E, size_t N>
QString nameof(E e, const std::array<std::pair<const char*, E>, N>& names) {
    for (const auto& [n, v] : names)
        if (v == e) return QString::fromLatin1(n);
    // A value without a row is written under the table's first name and would be read back as that
    // one, so a new enum value needs its row in the table.
    return QString::fromLatin1(names[0].first);
}

// This table and the four after it serve choice when reading and nameof when writing. The names
// are part of the file format: after renaming one, templates saved with the old name would be
// refused as damaged. The count in the array's type has to follow the number of rows.
constexpr std::array<std::pair<const char*, FieldKind>, 6> kKinds{{{"text", FieldKind::Text},
                                                                   {"integer", FieldKind::Integer},
                                                                   {"float", FieldKind::Float},
                                                                   {"boolean", FieldKind::Boolean},
                                                                   {"date", FieldKind::Date},
                                                                   {"other", FieldKind::Other}}};
constexpr std::array<std::pair<const char*, HAlign>, 3> kHAligns{
    {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}}};
constexpr std::array<std::pair<const char*, VAlign>, 3> kVAligns{
    {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}}};
constexpr std::array<std::pair<const char*, Dock>, 4> kDocks{
    {{"none", Dock::None}, {"left", Dock::Left}, {"center", Dock::Center}, {"right", Dock::Right}}};
constexpr std::array<std::pair<const char*, ControlKind>, 3> kControlKinds{
    {{"text", ControlKind::Text}, {"picture", ControlKind::Picture}, {"richtext", ControlKind::RichText}}};

// Starts from the fallback and replaces only what the object gives: {"bold": true} over a style of
// size 12 gives size 12 in bold. The size must lie from 1 to 200, and this is checked even when it
// came from the fallback.
FontStyle readfont(const QJsonObject& o, const FontStyle& fallback) {
    FontStyle f = fallback;
    f.size = number(o, QStringLiteral("size"), f.size);
    if (f.size < 1 || f.size > 200) throw Shape{QStringLiteral("size")};
    f.bold = flag(o, QStringLiteral("bold"), f.bold);
    f.italic = flag(o, QStringLiteral("italic"), f.italic);
    f.underline = flag(o, QStringLiteral("underline"), f.underline);
    return f;
}

// Writes all four keys, so a saved style does not depend on the fallback that readfont is given
// later.
QJsonObject writefont(const FontStyle& f) {
    return {{QStringLiteral("size"), f.size},
            {QStringLiteral("bold"), f.bold},
            {QStringLiteral("italic"), f.italic},
            {QStringLiteral("underline"), f.underline}};
}

Control readcontrol(const QJsonObject& o) {
    Control c;
    c.name = text(o, QStringLiteral("name"));
    c.kind = choice(o, QStringLiteral("kind"), kControlKinds, ControlKind::Text);
    // A missing or empty box leaves the default one of Control. Otherwise it takes exactly four
    // numbers, in the order left, top, width, height.
    const QJsonArray box = array(o, QStringLiteral("box"));
    if (!box.isEmpty()) {
        if (box.size() != 4) throw Shape{QStringLiteral("box")};
        double v[4];
        for (int i = 0; i < 4; ++i) {
            // The elements have no keys, so number cannot check them and its tests are repeated
            // here with a limit of 1000 either way. Any bad element is reported as "box".
            if (!box[i].isDouble() || !std::isfinite(box[i].toDouble()) || std::abs(box[i].toDouble()) > 1000)
                throw Shape{QStringLiteral("box")};
            v[i] = box[i].toDouble();
        }
        c.box = {v[0], v[1], v[2], v[3]};
    }
    c.font = readfont(object(o, QStringLiteral("font")), {});
    c.align = choice(o, QStringLiteral("align"), kHAligns, HAlign::Left);
    c.valign = choice(o, QStringLiteral("valign"), kVAligns, VAlign::Center);
    c.dock = choice(o, QStringLiteral("dock"), kDocks, Dock::None);
    c.border = flag(o, QStringLiteral("border"), false);
    c.visible = flag(o, QStringLiteral("visible"), true);
    c.text = text(o, QStringLiteral("text"));
    const QString png = text(o, QStringLiteral("png"));
    if (!png.isEmpty()) {
        // The picture is held in the JSON as base64 text. By default the decoder skips characters
        // it does not know and would give back altered bytes; with this option they make the
        // template damaged. A character outside Latin-1 becomes "?" in toLatin1, which is refused
        // as well.
        auto decoded = QByteArray::fromBase64Encoding(png.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) throw Shape{QStringLiteral("png")};
        c.png = *decoded;
    }
    return c;
}

// Writes every key, defaults included. The box has to keep the order readcontrol takes it in, and
// a control without a picture gets an empty "png", which readcontrol reads as no picture.
QJsonObject writecontrol(const Control& c) {
    return {{QStringLiteral("name"), c.name},
            {QStringLiteral("kind"), nameof(c.kind, kControlKinds)},
            {QStringLiteral("box"), QJsonArray{c.box.left, c.box.top, c.box.width, c.box.height}},
            {QStringLiteral("font"), writefont(c.font)},
            {QStringLiteral("align"), nameof(c.align, kHAligns)},
            {QStringLiteral("valign"), nameof(c.valign, kVAligns)},
            {QStringLiteral("dock"), nameof(c.dock, kDocks)},
            {QStringLiteral("border"), c.border},
            {QStringLiteral("visible"), c.visible},
            {QStringLiteral("text"), c.text},
            {QStringLiteral("png"), QString::fromLatin1(c.png.toBase64())}};
}

// A band left out of the file arrives here as an empty object and becomes a visible band of height
// 0 without controls. Heights up to 100 are taken, and controls keep the order of the array.
Band readband(const QJsonObject& o) {
    Band b;
    b.height = number(o, QStringLiteral("height"), 0);
    if (b.height < 0 || b.height > 100) throw Shape{QStringLiteral("height")};
    b.visible = flag(o, QStringLiteral("visible"), true);
    for (const QJsonValue& v : array(o, QStringLiteral("controls")))
        b.controls << readcontrol(need(v, QJsonValue::Object, QStringLiteral("controls")).toObject());
    return b;
}

// A hidden band is written in full, controls included, so hiding one loses nothing through a save.
QJsonObject writeband(const Band& b) {
    QJsonArray controls;
    for (const Control& c : b.controls) controls << writecontrol(c);
    return {{QStringLiteral("height"), b.height},
            {QStringLiteral("visible"), b.visible},
            {QStringLiteral("controls"), controls}};
}

// Builds the whole template or throws Shape at the first fault, so a caller never gets a half-read
// one. Keys it does not know are passed over, which means they are gone after the next save.
ReportTemplate readbody(const QJsonObject& root) {
    ReportTemplate t;
    // readtemplate has already made sure that the version is a whole number from 1 to
    // kTemplateVersion, so neither the fallback nor the cut to int changes it.
    t.version = int(number(root, QStringLiteral("version"), kTemplateVersion));
    t.title = text(root, QStringLiteral("title"));
    const QJsonObject page = object(root, QStringLiteral("page"));
    t.page.size = text(page, QStringLiteral("size"), QStringLiteral("A4"));
    // pagesize would lay out any other name as A4, so an unknown size is refused here.
    if (t.page.size != QLatin1String("A4") && t.page.size != QLatin1String("A3")) throw Shape{QStringLiteral("size")};
    const QString orientation = text(page, QStringLiteral("orientation"), QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        throw Shape{QStringLiteral("orientation")};
    t.page.landscape = orientation == QLatin1String("landscape");
    const QJsonObject margins = object(page, QStringLiteral("margins"));
    t.page.left = number(margins, QStringLiteral("left"), t.page.left);
    t.page.top = number(margins, QStringLiteral("top"), t.page.top);
    t.page.right = number(margins, QStringLiteral("right"), t.page.right);
    t.page.bottom = number(margins, QStringLiteral("bottom"), t.page.bottom);
    // Each margin is checked on its own, 0 and 100 included. One out of this range is reported as
    // "margins", while one of a wrong type is reported under its own key by number.
    for (double m : {t.page.left, t.page.top, t.page.right, t.page.bottom})
        if (m < 0 || m > 100) throw Shape{QStringLiteral("margins")};
    t.query = text(root, QStringLiteral("query"));
    for (const QJsonValue& v : array(root, QStringLiteral("fields"))) {
        const QJsonObject f = need(v, QJsonValue::Object, QStringLiteral("fields")).toObject();
        t.fields << FieldDef{text(f, QStringLiteral("name")), choice(f, QStringLiteral("kind"), kKinds, FieldKind::Text)};
    }
    for (const QJsonValue& v : array(root, QStringLiteral("parameters"))) {
        const QJsonObject p = need(v, QJsonValue::Object, QStringLiteral("parameters")).toObject();
        ParameterDef d;
        d.name = text(p, QStringLiteral("name"));
        const QString type = text(p, QStringLiteral("type"), QStringLiteral("text"));
        if (type != QLatin1String("text") && type != QLatin1String("number")) throw Shape{QStringLiteral("type")};
        d.number = type == QLatin1String("number");
        // Unlike the other keys, a default of the wrong type does not refuse the template: "abc"
        // for a number parameter becomes 0, and 5 for a text parameter becomes an empty text. The
        // value so holds the type that d.number states, which writebody relies on.
        const QJsonValue def = p.value(QStringLiteral("default"));
        if (d.number)
            d.value = def.isDouble() ? QVariant(def.toDouble()) : QVariant(0.0);
        else
            d.value = def.isString() ? def.toString() : QString();
        t.parameters << d;
    }
    const QJsonObject properties = object(root, QStringLiteral("properties"));
    // The names are free, so there is no list to check them against; the values must be strings,
    // and a wrong one is reported under its own name.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        t.properties.insert(it.key(), need(it.value(), QJsonValue::String, it.key()).toString());
    t.reportheader = readband(object(root, QStringLiteral("reportheader")));
    t.pageheader = readband(object(root, QStringLiteral("pageheader")));
    t.pagefooter = readband(object(root, QStringLiteral("pagefooter")));
    // The array's order is kept in t.groups. Either band of a group may be left out and then has
    // height 0.
    for (const QJsonValue& v : array(root, QStringLiteral("groups"))) {
        const QJsonObject g = need(v, QJsonValue::Object, QStringLiteral("groups")).toObject();
        GroupDef d;
        d.field = text(g, QStringLiteral("field"));
        d.newpage = flag(g, QStringLiteral("newpage"), false);
        d.header = readband(object(g, QStringLiteral("header")));
        d.footer = readband(object(g, QStringLiteral("footer")));
        t.groups << d;
    }
    for (const QJsonValue& v : array(root, QStringLiteral("reportfooters")))
        t.reportfooters << readband(need(v, QJsonValue::Object, QStringLiteral("reportfooters")).toObject());

    const QJsonObject detail = object(root, QStringLiteral("detail"));
    // A reference into t, so everything read below lands in the template that is returned.
    DetailGrid& d = t.detail;
    d.titleheight = number(detail, QStringLiteral("titleheight"), d.titleheight);
    d.rowheight = number(detail, QStringLiteral("rowheight"), d.rowheight);
    // A title height of 0 is allowed but a row height of 0 is not, as any number of rows without
    // height would fit on a page. Both faults are reported as "rowheight".
    if (d.rowheight <= 0 || d.rowheight > 50 || d.titleheight < 0 || d.titleheight > 50)
        throw Shape{QStringLiteral("rowheight")};
    // The grid's own fonts are the fallbacks here, whereas readcontrol falls back to a plain
    // FontStyle.
    d.font = readfont(object(detail, QStringLiteral("font")), d.font);
    d.titlefont = readfont(object(detail, QStringLiteral("titlefont")), d.titlefont);
    d.lineweight = int(number(detail, QStringLiteral("lineweight"), 1));
    // The check comes after the cut to int, so 1.5 reads as 1 and passes, while 0 and 3 throw.
    if (d.lineweight != 1 && d.lineweight != 2) throw Shape{QStringLiteral("lineweight")};
    d.fillblank = flag(detail, QStringLiteral("fillblank"), false);
    for (const QJsonValue& v : array(detail, QStringLiteral("columns"))) {
        const QJsonObject c = need(v, QJsonValue::Object, QStringLiteral("columns")).toObject();
        ColumnDef col;
        col.name = text(c, QStringLiteral("name"));
        col.field = text(c, QStringLiteral("field"));
        col.title = text(c, QStringLiteral("title"));
        col.width = number(c, QStringLiteral("width"), col.width);
        // A width of 0 is accepted, and a missing one keeps the default of ColumnDef.
        if (col.width < 0 || col.width > 200) throw Shape{QStringLiteral("width")};
        col.format = text(c, QStringLiteral("format"));
        col.align = choice(c, QStringLiteral("align"), kHAligns, HAlign::Left);
        col.visible = flag(c, QStringLiteral("visible"), true);
        d.columns << col;
    }
    for (const QJsonValue& v : array(detail, QStringLiteral("titlecells"))) {
        const QJsonObject c = need(v, QJsonValue::Object, QStringLiteral("titlecells")).toObject();
        TitleCell cell;
        cell.name = text(c, QStringLiteral("name"));
        cell.text = text(c, QStringLiteral("text"));
        cell.row = int(number(c, QStringLiteral("row"), 0));
        // At most three title rows: cells stand in rows 0 and 1 above the
        // columns' own titles.
        if (cell.row < 0 || cell.row > 1) throw Shape{QStringLiteral("row")};
        cell.first = text(c, QStringLiteral("first"));
        cell.last = text(c, QStringLiteral("last"));
        cell.visible = flag(c, QStringLiteral("visible"), true);
        d.titlecells << cell;
    }
    return t;
}

// The counterpart of readbody. QJsonObject keeps its keys sorted, so the order of the inserts has
// no effect on the file; the order inside arrays does carry over and has to be kept.
QJsonObject writebody(const ReportTemplate& t) {
    QJsonObject root;
    // Without this mark readtemplate would refuse the file as foreign.
    root.insert(QStringLiteral("format"), kTemplateFormat);
    // The version the template carries is written, not kTemplateVersion, so a template read from
    // an older file keeps its number.
    root.insert(QStringLiteral("version"), t.version);
    root.insert(QStringLiteral("title"), t.title);
    root.insert(QStringLiteral("page"),
                QJsonObject{{QStringLiteral("size"), t.page.size},
                            {QStringLiteral("orientation"),
                             t.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
                            {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), t.page.left},
                                                                    {QStringLiteral("top"), t.page.top},
                                                                    {QStringLiteral("right"), t.page.right},
                                                                    {QStringLiteral("bottom"), t.page.bottom}}}});
    root.insert(QStringLiteral("query"), t.query);
    QJsonArray fields;
    for (const FieldDef& f : t.fields)
        fields << QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("kind"), nameof(f.kind, kKinds)}};
    root.insert(QStringLiteral("fields"), fields);
    QJsonArray parameters;
    // The default is written as a JSON number or a string according to p.number, because readbody
    // replaces one that does not match the parameter's type.
    for (const ParameterDef& p : t.parameters)
        parameters << QJsonObject{{QStringLiteral("name"), p.name},
                                  {QStringLiteral("type"), p.number ? QStringLiteral("number") : QStringLiteral("text")},
                                  {QStringLiteral("default"), p.number ? QJsonValue(p.value.toDouble())
                                                                       : QJsonValue(p.value.toString())}};
    root.insert(QStringLiteral("parameters"), parameters);
    QJsonObject properties;
    for (auto it = t.properties.begin(); it != t.properties.end(); ++it) properties.insert(it.key(), it.value());
    root.insert(QStringLiteral("properties"), properties);
    root.insert(QStringLiteral("reportheader"), writeband(t.reportheader));
    root.insert(QStringLiteral("pageheader"), writeband(t.pageheader));
    root.insert(QStringLiteral("pagefooter"), writeband(t.pagefooter));
    QJsonArray groups;
    for (const GroupDef& g : t.groups)
        groups << QJsonObject{{QStringLiteral("field"), g.field},
                              {QStringLiteral("newpage"), g.newpage},
                              {QStringLiteral("header"), writeband(g.header)},
                              {QStringLiteral("footer"), writeband(g.footer)}};
    root.insert(QStringLiteral("groups"), groups);
    QJsonArray footers;
    for (const Band& b : t.reportfooters) footers << writeband(b);
    root.insert(QStringLiteral("reportfooters"), footers);

    const DetailGrid& d = t.detail;
    QJsonArray columns;
    for (const ColumnDef& c : d.columns)
        columns << QJsonObject{{QStringLiteral("name"), c.name},      {QStringLiteral("field"), c.field},
                               {QStringLiteral("title"), c.title},    {QStringLiteral("width"), c.width},
                               {QStringLiteral("format"), c.format},  {QStringLiteral("align"), nameof(c.align, kHAligns)},
                               {QStringLiteral("visible"), c.visible}};
    QJsonArray cells;
    for (const TitleCell& c : d.titlecells)
        cells << QJsonObject{{QStringLiteral("name"), c.name},   {QStringLiteral("text"), c.text},
                             {QStringLiteral("row"), c.row},     {QStringLiteral("first"), c.first},
                             {QStringLiteral("last"), c.last},   {QStringLiteral("visible"), c.visible}};
    root.insert(QStringLiteral("detail"), QJsonObject{{QStringLiteral("columns"), columns},
                                                      {QStringLiteral("titlecells"), cells},
                                                      {QStringLiteral("titleheight"), d.titleheight},
                                                      {QStringLiteral("rowheight"), d.rowheight},
                                                      {QStringLiteral("font"), writefont(d.font)},
                                                      {QStringLiteral("titlefont"), writefont(d.titlefont)},
                                                      {QStringLiteral("lineweight"), d.lineweight},
                                                      {QStringLiteral("fillblank"), d.fillblank}});
    return root;
}

QString quoted(const QString& name) { return QStringLiteral("报表模板[") + name + QLatin1Char(']'); }

QString oversized(const QString& name, qint64 bytes) {
    // Both sizes are cut to whole KB, so 2047 bytes show as 1, and a file just over the limit can
    // show the same figure as the limit.
    return quoted(name) + QStringLiteral("过大（%1 KB），超过报表模板的上限 %2 KB，未能读入。")
                              .arg(bytes / 1024)
                              .arg(kMaxTemplateBytes / 1024);
}

// A null error is allowed: the caller then learns of the refusal from the empty result alone.
bool refuse(TemplateError* error, TemplateFault fault, const QString& message) {
    if (error) *error = {fault, message};
    return false;
}

}  // namespace

// The codes are fixed here and do not follow the enum's own values, so reordering FieldKind leaves
// them unchanged. Other gives 0, as does a value outside the enum.
int typecode(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text: return 1;
    case FieldKind::Integer: return 3;
    case FieldKind::Float: return 5;
    case FieldKind::Boolean: return 7;
    case FieldKind::Date: return 8;
    case FieldKind::Other: break;
    }
    return 0;
}

// The checks run from cheap to costly: size, first character, JSON, format mark, version, body.
// The version comes before the body so that a template from a newer program is answered with the
// advice to upgrade, and not called damaged over a key this program reads differently.
std::optional<ReportTemplate> readtemplate(const QByteArray& bytes, const QString& name, TemplateError* error) {
    // Cleared at the start, so a caller that reuses one TemplateError does not find an old fault
    // in it after a success.
    if (error) *error = {};
    if (bytes.size() > kMaxTemplateBytes) {
        refuse(error, TemplateFault::Oversized, oversized(name, bytes.size()));
        return std::nullopt;
    }
    // Used only for the test of the first character. The parser gets the untrimmed bytes, so the
    // offset in its message counts from the start of the file.
    const QByteArray trimmed = bytes.trimmed();
    // Our templates are JSON objects; the old engine's are binary or XML.
    if (!trimmed.startsWith('{')) {
        refuse(error, TemplateFault::Foreign,
               quoted(name) + QStringLiteral("不是本软件的报表格式（可能是其他报表软件的模板），未能读入。"));
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        refuse(error, TemplateFault::Damaged,
               quoted(name) + QStringLiteral("已损坏（第 %1 个字节处：%2），未能读入。")
                                  .arg(parse.offset)
                                  .arg(parse.errorString()));
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    // JSON from another program lacks this mark and is called foreign, not damaged.
    if (root.value(QStringLiteral("format")).toString() != kTemplateFormat) {
        refuse(error, TemplateFault::Foreign,
               quoted(name) + QStringLiteral("不是本软件的报表格式（可能是其他报表软件的模板），未能读入。"));
        return std::nullopt;
    }
    const QJsonValue version = root.value(QStringLiteral("version"));
    // A missing version, a quoted "1", 0 and 1.5 are all damaged. This is stricter than number,
    // which would let a missing version take the default.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != std::floor(version.toDouble())) {
        refuse(error, TemplateFault::Damaged, quoted(name) + QStringLiteral("已损坏（格式版本不对），未能读入。"));
        return std::nullopt;
    }
    // Compared as a double, so a version too large for an int is still seen as newer.
    if (version.toDouble() > kTemplateVersion) {
        refuse(error, TemplateFault::Newer,
               quoted(name) + QStringLiteral("由较新版本的软件保存（格式版本 %1，本软件只能读入 %2 及以前的版本），"
                                             "未能读入，请升级软件。")
                                  .arg(version.toInt())
                                  .arg(kTemplateVersion));
        return std::nullopt;
    }
    // A fault deep in a band or column ends the whole read here; what was built so far is dropped
    // and the key goes into the message.
    try {
        return readbody(root);
    } catch (const Shape& s) {
        refuse(error, TemplateFault::Damaged,
               quoted(name) + QStringLiteral("已损坏（%1 的内容不对），未能读入。").arg(s.key));
        return std::nullopt;
    }
}

std::optional<ReportTemplate> readtemplatefile(const QString& path, TemplateError* error) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the part after the last dot counts, in any case: "a.b.VXBB" passes.
    if (info.suffix().compare(QLatin1String("vxbb"), Qt::CaseInsensitive) != 0) {
        refuse(error, TemplateFault::Foreign, quoted(name) + QStringLiteral("不是报表模板文件（.vxbb），未能读入。"));
        return std::nullopt;
    }
    // Looked up before opening, so a file over the limit is not read at all. A file that does not
    // exist has size 0, passes this test and is reported by the failing open below.
    if (info.size() > kMaxTemplateBytes) {
        refuse(error, TemplateFault::Oversized, oversized(name, info.size()));
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The reason from files::unreadable is preferred; when it is empty, the file's own error
        // text fills the message.
        const QString why = files::unreadable(path);
        refuse(error, TemplateFault::Unreadable, quoted(name) + QStringLiteral("无法读取：") + (why.isEmpty() ? f.errorString() : why));
        return std::nullopt;
    }
    // Read one byte past the limit, so a file that grew meanwhile is still refused.
    return readtemplate(f.read(kMaxTemplateBytes + 1), name, error);
}

QByteArray writetemplate(const ReportTemplate& t) { return QJsonDocument(writebody(t)).toJson(QJsonDocument::Indented); }

bool writetemplatefile(const ReportTemplate& t, const QString& path, QString* error) {
    QSaveFile f(path);
    // The chain stops at the first step that fails. Without a successful commit QSaveFile discards
    // what was written, so an older template at the path stays whole. Write errors that show only
    // on flushing also come out through commit.
    if (f.open(QIODevice::WriteOnly) && f.write(writetemplate(t)) >= 0 && f.commit()) return true;
    if (error) *error = quoted(QFileInfo(path).fileName()) + QStringLiteral("未能保存：") + f.errorString();
    return false;
}

}  // namespace gj::reports
