/*
 * Keeps a report's definition, its detail records and the pages of its last run. Loading replaces
 * the definition and empties the records and pages; callers then set parameters, boxes and columns
 * directly or from the handlers that run() raises. Records are built one at a time in a pending
 * slot and join the recordset when posted. Boxes are found through an index of pointers into the
 * definition, so code that may move or rename boxes drops the index first. run() gathers the
 * records, hands this object to ReportLayout and keeps the pages it returns.
 */
#include "reports/engine/report.h"

#include <QFileInfo>

#include "platform/numbers/numbers.h"
#include "reports/engine/report_layout.h"

namespace gj::reports {

Report::Report() = default;
Report::~Report() = default;

bool Report::loadfromtext(const QByteArray& text, const QString& name, TemplateError* error) {
    auto t = readtemplate(text, name, error);
    if (!t) return false;
    load(*t);
    return true;
}

bool Report::loadfromfile(const QString& path, TemplateError* error) {
    auto t = readtemplatefile(path, error);
    if (!t) return false;
    load(*t);
    return true;
}

// Both loaders come here only once the template has been read, so a refused one leaves the old
// definition, records and pages standing. The handlers, copies, collation and printer name are not
// touched.
void Report::load(const ReportTemplate& definition) {
    dropcontrolindex();
    m_def = definition;
    m_loaded = true;
    m_records.clear();
    m_pending.reset();
    m_pages.clear();
    m_current = -1;
    m_pagenumber = 0;
    m_numbering = {};
    m_pageitemsmost = 0;
}

void Report::unload() {
    load(ReportTemplate{});
    // Cleared after load(), which sets it; run() then returns no pages and raises no events.
    m_loaded = false;
}

QByteArray Report::text() const { return writetemplate(m_def); }

bool Report::savetofile(const QString& path, QString* error) const { return writetemplatefile(m_def, path, error); }

// ---- parameters ----

namespace {

ParameterDef* findparameter(QList<ParameterDef>& list, const QString& name) {
    for (ParameterDef& p : list)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Brings a value to the parameter's declared type, so the readers can rely on what is stored. A
// text parameter takes a double through plainText and null as an empty string. A number parameter
// takes doubles and integers directly and anything else through its text: "12" gives 12, "abc"
// gives 0.
QVariant asparameter(bool number, const QVariant& value) {
    if (!number) {
        if (value.typeId() == QMetaType::Double) return num::plainText(value.toDouble());
        return value.isNull() ? QString() : value.toString();
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    double d = 0;
    return num::isNumeric(value.toString(), &d) ? d : 0.0;
}

}  // namespace

void Report::clearparameters() {
    m_def.parameters.clear();
    m_parameterplaces.clear();
}

// Names match without case: declaring "Rate" and then "rate" leaves one parameter, in its first
// position and spelling, with the later type and value.
void Report::addparameter(const QString& name, bool number, const QVariant& value) {
    if (name.isEmpty()) return;
    ParameterDef* p = findparameter(m_def.parameters, name);
    if (!p) {
        m_def.parameters.append(ParameterDef{name, number, {}});
        p = &m_def.parameters.last();
    }
    p->number = number;
    p->value = asparameter(number, value);
}

bool Report::hasparameter(const QString& name) const {
    // The finder takes a list it could change; the const readers cast only to share it and write
    // nothing through the result.
    return findparameter(const_cast<QList<ParameterDef>&>(m_def.parameters), name) != nullptr;
}

QStringList Report::parameternames() const {
    QStringList out;
    for (const ParameterDef& p : m_def.parameters) out << p.name;
    return out;
}

QString Report::parametertext(const QString& name) const {
    const ParameterDef* p = findparameter(const_cast<QList<ParameterDef>&>(m_def.parameters), name);
    if (!p) return {};
    return p->number ? num::plainText(p->value.toDouble()) : p->value.toString();
}

// The key is lowered to match the caseless parameter lookup. The parameter need not be declared
// yet, as parameterprinted() checks its type when printing.
void Report::setparameterplaces(const QString& name, int places) {
    if (!name.isEmpty()) m_parameterplaces.insert(name.toLower(), places);
}

QString Report::parameterprinted(const QString& name) const {
    const auto places = m_parameterplaces.constFind(name.toLower());
    if (places == m_parameterplaces.cend() || !parameterisnumber(name)) return parametertext(name);
    return num::formatDecimals(parameternumber(name), *places);
}

double Report::parameternumber(const QString& name) const {
    const ParameterDef* p = findparameter(const_cast<QList<ParameterDef>&>(m_def.parameters), name);
    if (!p) return 0;
    return p->number ? p->value.toDouble() : num::val(p->value.toString());
}

bool Report::parameterisnumber(const QString& name) const {
    const ParameterDef* p = findparameter(const_cast<QList<ParameterDef>&>(m_def.parameters), name);
    return p && p->number;
}

void Report::setparameter(const QString& name, const QVariant& value) {
    if (ParameterDef* p = findparameter(m_def.parameters, name)) p->value = asparameter(p->number, value);
}

// ---- fields and records ----

int Report::fieldindex(const QString& name) const {
    for (int i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString Report::fieldname(int index) const {
    return index >= 0 && index < m_def.fields.size() ? m_def.fields[index].name : QString();
}

int Report::fieldtypecode(int index) const {
    return index >= 0 && index < m_def.fields.size() ? typecode(m_def.fields[index].kind) : 0;
}

void Report::clearrecords() {
    m_records.clear();
    m_pending.reset();
    m_current = -1;
}

// A record still pending is posted first, so a missing post() between two records loses nothing.
// The new one gets a slot for each field defined at this moment; fields added later have none in
// it.
void Report::append() {
    if (m_pending) post();
    m_pending = QVariantList(m_def.fields.size());
}

// Writes are dropped when no record is pending or the field is out of range. The overload by name
// relies on this, since an unknown name arrives as -1.
void Report::setvalue(int field, const QVariant& value) {
    if (!m_pending || field < 0 || field >= m_pending->size()) return;
    (*m_pending)[field] = value;
}

void Report::setvalue(const QString& field, const QVariant& value) { setvalue(fieldindex(field), value); }

void Report::post() {
    if (!m_pending) return;
    m_records.append(*m_pending);
    m_pending.reset();
}

// The field is checked against the record's own length, because a record keeps the size it had
// when appended even if the field list changes.
QVariant Report::value(int record, int field) const {
    if (record < 0 || record >= m_records.size()) return {};
    const QVariantList& r = m_records[record];
    return field >= 0 && field < r.size() ? r[field] : QVariant();
}

QVariant Report::currentvalue(const QString& field) const { return value(m_current, fieldindex(field)); }

// ---- boxes ----

namespace {

// The order of the visits decides which box wins when bands share a name: report header, page
// header, each group's header and footer, report footers, page footer.
template <typename F>
void eachband(ReportTemplate& t, F f) {
    f(t.reportheader);
    f(t.pageheader);
    for (GroupDef& g : t.groups) {
        f(g.header);
        f(g.footer);
    }
    for (Band& b : t.reportfooters) f(b);
    f(t.pagefooter);
}

}  // namespace

// Names match by exact case here, unlike parameters and fields. The pointer leads into the
// definition's own lists, so it must not be kept across a load or a change to its band's boxes.
Control* Report::control(const QString& name) {
    // A page's start sets hundreds of boxes by name: they are looked up in
    // an index of the first box of each name in band order.
    if (!m_controlindexed) {
        m_controlindex.clear();
        eachband(m_def, [this](Band& b) {
            for (Control& c : b.controls)
                if (!m_controlindex.contains(c.name)) m_controlindex.insert(c.name, &c);
        });
        m_controlindexed = true;
    }
    return m_controlindex.value(name, nullptr);
}

void Report::setcontroltext(const QString& name, const QString& text) {
    if (Control* c = control(name)) c->text = text;
}

void Report::setcontrolvisible(const QString& name, bool visible) {
    if (Control* c = control(name)) c->visible = visible;
}

void Report::removepageheadercontrols() {
    // Clearing destroys the boxes the index points to; a lookup through the old index would follow
    // dead pointers.
    dropcontrolindex();
    m_def.pageheader.controls.clear();
}

// Appending may move the header's boxes in memory, so the index goes first, and the returned
// reference holds only until that list changes again.
Control& Report::addpageheadercontrol(const Control& control) {
    dropcontrolindex();
    m_def.pageheader.controls.append(control);
    return m_def.pageheader.controls.last();
}

Band* Report::reportfooter(int n) {
    // The caller can change the band's boxes through the returned pointer, so the index can't be
    // kept.
    dropcontrolindex();
    return n >= 1 && n <= m_def.reportfooters.size() ? &m_def.reportfooters[n - 1] : nullptr;
}

void Report::setreportfootervisible(int n, bool visible) {
    // Whether the band shows: its boxes and so the index stay.
    if (n >= 1 && n <= m_def.reportfooters.size()) m_def.reportfooters[n - 1].visible = visible;
}

// ---- the detail grid ----

ColumnDef* Report::column(const QString& name) {
    for (ColumnDef& c : m_def.detail.columns)
        if (c.name == name) return &c;
    return nullptr;
}

// Merged title cells are searched first: when one shares its name with a column, only the cell's
// text changes and the column's own title stays.
bool Report::settitletext(const QString& name, const QString& text) {
    for (TitleCell& t : m_def.detail.titlecells)
        if (t.name == name) {
            t.text = text;
            return true;
        }
    if (ColumnDef* c = column(name)) {
        c->title = text;
        return true;
    }
    return false;
}

// Only merged title cells can be hidden here; the name of a plain column gives false.
bool Report::settitlevisible(const QString& name, bool visible) {
    for (TitleCell& t : m_def.detail.titlecells)
        if (t.name == name) {
            t.visible = visible;
            return true;
        }
    return false;
}

QString Report::titletext(const QString& name) const {
    for (const TitleCell& t : m_def.detail.titlecells)
        if (t.name == name) return t.text;
    for (const ColumnDef& c : m_def.detail.columns)
        if (c.name == name) return c.title;
    return {};
}

GroupDef* Report::group(int n) {
    dropcontrolindex();
    return n >= 1 && n <= m_def.groups.size() ? &m_def.groups[n - 1] : nullptr;
}

// The height is held between 0 and 100 cm: -3 becomes 0 and 250 becomes 100. A group number out of
// range is ignored.
void Report::setgroupheaderheight(int n, double cm) {
    // The height alone changes: the index of boxes stays.
    if (n >= 1 && n <= m_def.groups.size()) m_def.groups[n - 1].header.height = qBound(0.0, cm, 100.0);
}

// ---- running ----

const Pages& Report::run() {
    // The index of boxes stays from the last run: whatever hands out the
    // definition's boxes to change drops it.
    m_pages.clear();
    m_pagenumber = 0;
    if (!m_loaded) return m_pages;
    if (m_events) {
        clearrecords();
        // initialize comes before fetchrecord so that fields it sets up exist when append() sizes
        // the records.
        m_events->initialize(*this);
        m_events->fetchrecord(*this);
    }
    // Takes in the last record when it was appended but never posted, with or without handlers.
    post();
    ReportLayout layout(*this);
    m_pages = layout.run();
    // Outside a page start there is no page number and no current record, so currentvalue() gives
    // an invalid value again.
    m_pagenumber = 0;
    m_current = -1;
    return m_pages;
}

}  // namespace gj::reports
