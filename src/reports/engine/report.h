#pragma once
// The report object: a definition (report_template.h) loaded from a
// template file or a text, what the program sets on it before and during a
// run (parameters, records, texts and visibility of boxes and columns, page
// setup), and the pages a run lays out.
//
// A run (run()) goes:
//   1. the page count is 0; with handlers, the records are emptied;
//   2. initialize(report) is raised: set parameters, page setup, boxes;
//   3. fetchrecord(report) is raised once: append every detail record
//      (append, set values, post);
//   4. the pages are laid out one by one; before each, pagestart(report) is
//      raised with pagenumber() the page's number (from 1) and the page's
//      first record current (currentvalue()); what the handler changes
//      (parameters, box texts and visibility, group header heights) shows on
//      that page and the pages after it;
//   5. pagecount() and pages() hold the result.
// Changes made by the handlers stay on the object until the next load.
//
// Handlers are a ReportEvents object the caller owns (setevents); without
// one a run lays out the records already in the recordset.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "reports/engine/report_pages.h"
#include "reports/engine/report_template.h"

namespace gj::reports {

class Report;

class ReportEvents {
public:
    virtual ~ReportEvents() = default;
    virtual void initialize(Report& report) { (void)report; }
    virtual void fetchrecord(Report& report) { (void)report; }
    virtual void pagestart(Report& report) { (void)report; }
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // ---- definition ----
    // Loads a definition; `name` names it in messages. On refusal nothing
    // changes and error (when given) holds the message.
    bool loadfromtext(const QByteArray& text, const QString& name, TemplateError* error = nullptr);
    bool loadfromfile(const QString& path, TemplateError* error = nullptr);
    void load(const ReportTemplate& definition);
    // The definition as it stands (with what handlers changed), as text.
    QByteArray text() const;
    bool savetofile(const QString& path, QString* error = nullptr) const;
    const ReportTemplate& definition() const { return m_def; }
    ReportTemplate& definition() {
        dropcontrolindex();
        return m_def;
    }
    bool isloaded() const { return m_loaded; }
    // Empties the report: no definition, no pages.
    void unload();

    QString title() const { return m_def.title; }
    void settitle(const QString& title) { m_def.title = title; }
    QString query() const { return m_def.query; }
    void setquery(const QString& query) { m_def.query = query; }

    // ---- parameters: named values, text or number ----
    void clearparameters();
    // Declares a parameter (again: its type and value are replaced).
    void addparameter(const QString& name, bool number, const QVariant& value = {});
    bool hasparameter(const QString& name) const;
    QStringList parameternames() const;
    QString parametertext(const QString& name) const;
    double parameternumber(const QString& name) const;
    bool parameterisnumber(const QString& name) const;
    // Writes a declared parameter (a number parameter takes the number a
    // text is, else 0); an undeclared one ignores the write.
    void setparameter(const QString& name, const QVariant& value);
    // The places a number parameter prints with where a text shows it
    // without a pattern of its own (an information page's field, a box's
    // {{name}}): an amount of money at the places of the project's money.
    // Cleared with the parameters.
    void setparameterplaces(const QString& name, int places);
    // A parameter as such a text prints it: a number to its places where it
    // has them, else as parametertext.
    QString parameterprinted(const QString& name) const;

    // ---- record fields ----
    int fieldcount() const { return int(m_def.fields.size()); }
    // Position from 0, -1 when none (names compare without case).
    int fieldindex(const QString& name) const;
    QString fieldname(int index) const;
    int fieldtypecode(int index) const;

    // ---- the detail recordset ----
    void clearrecords();
    // Starts a new record (all fields empty); set its values, then post().
    void append();
    void setvalue(int field, const QVariant& value);
    void setvalue(const QString& field, const QVariant& value);
    void settext(int field, const QString& value) { setvalue(field, value); }
    void setnumber(int field, double value) { setvalue(field, value); }
    void setboolean(int field, bool value) { setvalue(field, value); }
    void setdate(int field, const QDate& value) { setvalue(field, value); }
    void post();
    int recordcount() const { return int(m_records.size()); }
    QVariant value(int record, int field) const;
    // The current record's value: during a page start, the page's first
    // record; an invalid QVariant when there is none.
    QVariant currentvalue(const QString& field) const;
    int currentrecord() const { return m_current; }

    // ---- boxes (text, picture and rich-text controls of every band) ----
    Control* control(const QString& name);
    void setcontroltext(const QString& name, const QString& text);
    void setcontrolvisible(const QString& name, bool visible);
    // The page header's boxes: all removed; one added (returned).
    void removepageheadercontrols();
    Control& addpageheadercontrol(const Control& control);
    Band& pageheader() {
        dropcontrolindex();
        return m_def.pageheader;
    }
    const Band& pageheader() const { return m_def.pageheader; }
    // Shows or hides the page header, `cm` high (its boxes stay).
    void setpageheaderband(bool visible, double cm) {
        m_def.pageheader.visible = visible;
        m_def.pageheader.height = cm;
    }
    // Report footer n from 1; nullptr when the template has none.
    Band* reportfooter(int n);
    // Shows or hides report footer n from 1 (none: nothing changes).
    void setreportfootervisible(int n, bool visible);

    // ---- the detail grid ----
    // A column by name; nullptr when the template has none (absent).
    ColumnDef* column(const QString& name);
    // A title cell: a merged one by its name, else a column's own title.
    bool settitletext(const QString& name, const QString& text);
    bool settitlevisible(const QString& name, bool visible);
    QString titletext(const QString& name) const;
    // Group n from 1; nullptr when none.
    GroupDef* group(int n);
    void setgroupheaderheight(int n, double cm);
    int lineweight() const { return m_def.detail.lineweight; }
    void setlineweight(int weight) { m_def.detail.lineweight = weight >= 2 ? 2 : 1; }
    bool fillblank() const { return m_def.detail.fillblank; }
    void setfillblank(bool on) { m_def.detail.fillblank = on; }

    // ---- properties: free texts of the definition ----
    QString property(const QString& name) const { return m_def.properties.value(name); }
    void setproperty(const QString& name, const QString& value) { m_def.properties.insert(name, value); }

    // ---- printing ----
    bool landscape() const { return m_def.page.landscape; }
    void setlandscape(bool on) { m_def.page.landscape = on; }
    int copies() const { return m_copies; }
    void setcopies(int n) { m_copies = n < 1 ? 1 : n; }
    bool collate() const { return m_collate; }
    void setcollate(bool on) { m_collate = on; }
    QString printername() const { return m_printer; }
    void setprintername(const QString& name) { m_printer = name; }

    // ---- the page numbers a run prints ----
    // {{page}} and {{pages}} print the run's own page numbers and count;
    // when its pages are part of a larger whole (the bills of a report
    // paged by bill written into one file) the run's first page is numbered
    // `first` and the count printed is `total`.
    struct PageNumbering {
        int first = 1;
        int total = 0;  // 0: the run's own count
    };
    void setpagenumbering(PageNumbering numbering) { m_numbering = numbering; }
    PageNumbering pagenumbering() const { return m_numbering; }

    // ---- running ----
    void setevents(ReportEvents* events) { m_events = events; }
    ReportEvents* events() const { return m_events; }
    // Raises the events and lays the pages out.
    const Pages& run();
    const Pages& pages() const { return m_pages; }
    int pagecount() const { return int(m_pages.size()); }
    // The page being started (from 1), 0 outside a page start.
    int pagenumber() const { return m_pagenumber; }
    // Empties the pages (a stopped viewer shows nothing).
    void clearpages() { m_pages.clear(); }

private:
    friend class ReportLayout;
    // The boxes by name (the first of each name in band order), made when
    // first asked for and dropped whenever the definition may change; it
    // lasts from run to run while nothing changes the boxes.
    void dropcontrolindex() { m_controlindexed = false; }
    ReportTemplate m_def;
    QHash<QString, int> m_parameterplaces;  // by the parameter's name in lower case
    QHash<QString, Control*> m_controlindex;
    bool m_controlindexed = false;
    qsizetype m_pageitemsmost = 0;  // the most items a page of a run held
    bool m_loaded = false;
    QList<QVariantList> m_records;
    std::optional<QVariantList> m_pending;
    int m_current = -1;
    ReportEvents* m_events = nullptr;
    Pages m_pages;
    int m_pagenumber = 0;
    PageNumbering m_numbering;
    int m_copies = 1;
    bool m_collate = true;
    QString m_printer;
};

}  // namespace gj::reports
