#pragma once
// The conversion rules of one quota item (子目换算, tab 4 of the quota library
// window) as data, and their text in hsxx.hsnr. Every edit is written to the
// library at once.
//
// Rules are identified by hsxx.id, never by their text: two conditions of one
// text are edited apart, and a changed step-rule method edits the rule shown
// instead of adding another.
//
// Content of a working condition (kinds 1 and 17): the condition's text and,
// without separators, a term key=0.00 for each coefficient that is not "1"
// (djxs, rgxs, clxs, jxxs), then one line per resource entry ("code||change").
// A step rule (kind 4): base quantity, "S>" + base, step, deb.id of the quota
// added per step. A mix rule (kind 2): the mix code followed by "|". Lines
// are separated by CR LF.
#include <QList>
#include <QString>
#include <QStringList>

namespace gj::db {
class Database;
}

namespace gj::libraries {

struct ConversionCondition {
    qint64 id = 0;  // hsxx.id
    QString text;   // tsxx
};

class ConversionEditor {
public:
    explicit ConversionEditor(db::Database* library = nullptr) : m_db(library) {}
    void setdatabase(db::Database* library) { m_db = library; }

    // xsdehs: loads the rules of the item with that code; a code the library
    // lacks leaves everything as it was.
    void xsdehs(const QString& code);
    bool hasitem() const { return m_hasitem; }
    qint64 itemid() const { return m_zmid; }

    // The conditions and the selected one (-1 none).
    const QList<ConversionCondition>& conditions() const { return m_conditions; }
    int selectedcondition() const { return m_selected; }
    // showconversioncase for the condition at index.
    void selectcondition(int index);
    // The entries of the selected condition and the selected one.
    QStringList entries() const { return m_entries; }
    int selectedentry() const { return m_selentry; }
    void selectentry(int index);
    bool entriesenabled() const { return m_entriesenabled; }

    // The boxes: 0 entry, 1-4 coefficients, 5 condition text, 6 method,
    // 7 base quantity, 8 step, 9 merged quota code, 10 mix code.
    QString box(int i) const { return m_box[i]; }
    // A key release in a box: its text is written at once.
    void edit(int box, const QString& text);

    void addcondition();     // 增加 of the conditions
    void deletecondition();  // 删除 of the conditions
    void addentry();         // 增加 of the entries
    void deleteentry();      // 删除 of the entries

    // The content of a condition as written: text, coefficient terms, entries.
    static QString conditioncontent(const QString& text, const QString coefficients[4], const QStringList& entries);
    // A coefficient read from a condition's content: missing or 0 gives 1.
    static double coefficient(const QString& content, const QString& key);

private:
    void clear();
    void rebuildcondition();
    void writestep();
    void writemix();
    qint64 newid();

    db::Database* m_db = nullptr;
    bool m_hasitem = false;
    qint64 m_zmid = 0;
    QList<ConversionCondition> m_conditions;
    int m_selected = -1;
    QStringList m_entries;
    int m_selentry = -1;
    bool m_entriesenabled = false;
    QString m_box[11];
    qint64 m_steprule = 0;  // hsxx.id of the step rule shown; 0 none
    qint64 m_mixrule = 0;   // hsxx.id of the mix rule shown; 0 none
};

}  // namespace gj::libraries
