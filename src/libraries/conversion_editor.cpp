/*
 * Loads the conversion rules of one quota item into numbered text boxes and writes changed boxes
 * back to hsxx. xsdehs must find an item before edits reach the library, because the writing paths
 * need its id. selectcondition then unpacks one condition's stored text into coefficients and
 * entries, and rebuildcondition packs the same boxes into text again, so conditioncontent and
 * coefficient have to agree on the format. Step and mix rules skip the selection and have one
 * remembered id each. Database errors are swallowed while loading but reported to the user while
 * writing.
 */
#include "libraries/conversion_editor.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::libraries {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const char* const kKeys[4] = {"djxs", "rgxs", "clxs", "jxxs"};

// CR LF is reduced before a lone CR; the other way round each CR LF would become two breaks and
// shift the line positions that xsdehs reads by index.
QStringList lines(const QString& text) {
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

bool isnumber(const QString& t) { return num::isNumeric(t); }
}  // namespace

QString ConversionEditor::conditioncontent(const QString& text, const QString coefficients[4],
                                           const QStringList& entries) {
    QString out = text;
    // The comparison is on text, so "1" is left out while "1.0" is written as 1.00. With text "A",
    // rgxs "1.2", the others "1" and the entry "5||*2", the result is "Argxs=1.20", CR LF,
    // "5||*2".
    for (int i = 0; i < 4; ++i)
        if (coefficients[i] != QStringLiteral("1"))
            out += QLatin1String(kKeys[i]) + QLatin1Char('=') +
                   num::format(num::val(coefficients[i]), QStringLiteral("0.00"));
    for (const QString& e : entries) out += kCrLf + e;
    return out;
}

double ConversionEditor::coefficient(const QString& content, const QString& key) {
    const qsizetype at = content.toLower().indexOf(key);
    if (at < 0) return 1;
    // Each key has four letters, so the value starts five characters on, after the equals sign,
    // and four characters hold a value such as 1.25. In "Argxs=1.20" the key is at 1 and the
    // number is read from 6.
    const double v = num::roundHalfAway(num::val(content.mid(at + 5, 4)), 2);
    return v == 0 ? 1 : v;
}

// Resets boxes and rule ids but keeps m_zmid and m_hasitem, which xsdehs sets just before calling
// it.
void ConversionEditor::clear() {
    for (int i = 1; i <= 4; ++i) m_box[i] = QStringLiteral("1");
    m_box[0].clear();
    for (int i = 5; i <= 10; ++i) m_box[i].clear();
    m_conditions.clear();
    m_entries.clear();
    m_selected = m_selentry = -1;
    m_entriesenabled = false;
    m_steprule = m_mixrule = 0;
}

void ConversionEditor::xsdehs(const QString& code) {
    if (!m_db || !m_db->isOpen()) return;
    try {
        // The lookup comes before any state changes, so an unknown code keeps the previous item
        // and its boxes.
        const QVariant id = m_db->scalar(QStringLiteral("select id from deb where deh=?"), {code});
        if (id.isNull()) return;
        m_zmid = id.toLongLong();
        m_hasitem = true;
        clear();
        // A library without hsxx still leaves the item loaded, with default boxes and no rules.
        if (!m_db->hasTable(QStringLiteral("hsxx"))) return;
        db::Recordset rs = m_db->query(
            QStringLiteral("select id,zmid,hslb,tsxx,hsnr from hsxx where zmid=? order by rowid"), {m_zmid});
        // Rows arrive in rowid order; if an item has several mix or step rules, the last one
        // supplies the id that later edits update.
        for (; !rs.eof(); rs.moveNext()) {
            const int kind = int(rs.number(QStringLiteral("hslb")));
            const QString hsnr = rs.text(QStringLiteral("hsnr"));
            const qint64 ruleid = rs.field(QStringLiteral("id")).toLongLong();
            if (kind == 1 || kind == 17) {
                if (rs.isNull(QStringLiteral("id"))) continue;
                m_conditions << ConversionCondition{ruleid, rs.text(QStringLiteral("tsxx"))};
            } else if (kind == 2) {
                // The bar ends the mix code, as writemix stores it; content without a bar is taken
                // whole.
                const qsizetype bar = hsnr.indexOf(QLatin1Char('|'));
                m_box[10] = bar < 0 ? hsnr : hsnr.left(bar);
                m_mixrule = ruleid;
            } else if (kind == 4) {
                m_box[6] = rs.text(QStringLiteral("tsxx"));
                m_steprule = ruleid;
                // Content may also give the base quantity after "<=". In "x<=50|" the sign is at 1
                // and the bar at 5, so two characters from 3 give 50. A numeric first line, read
                // next, overrides this.
                const qsizetype le = hsnr.indexOf(QStringLiteral("<="));
                if (le >= 0) {
                    const qsizetype bar = hsnr.indexOf(QLatin1Char('|'), le + 2);
                    const QString v = hsnr.mid(le + 2, bar < 0 ? -1 : bar - le - 2);
                    if (isnumber(v)) m_box[7] = v;
                }
                const QStringList l = lines(hsnr);
                if (l.size() >= 1 && isnumber(l[0])) m_box[7] = l[0];
                if (l.size() >= 3 && isnumber(l[2])) m_box[8] = l[2];
                if (l.size() >= 4 && isnumber(l[3]))
                    m_box[9] = m_db->scalar(QStringLiteral("select deh from deb where id=?"), {num::val(l[3])}).toString();
            }
        }
    } catch (const db::DbError&) {
    }
}

void ConversionEditor::selectcondition(int index) {
    m_entries.clear();
    m_selentry = -1;
    m_box[0].clear();
    if (index < 0 || index >= m_conditions.size()) {
        m_selected = -1;
        return;
    }
    m_selected = index;
    m_box[5] = m_conditions[index].text;
    m_entriesenabled = true;
    QString content;
    try {
        // The content is read afresh from the library; if that fails it stays empty, which gives
        // no entries and coefficients of 1.
        content = m_db->scalar(QStringLiteral("select hsnr from hsxx where id=?"), {m_conditions[index].id}).toString();
    } catch (const db::DbError&) {
    }
    if (content.contains(QStringLiteral("||"))) {
        for (const QString& l : lines(content))
            if (l.indexOf(QStringLiteral("||")) >= 1) m_entries << l;
    }
    for (int i = 0; i < 4; ++i)
        m_box[i + 1] = num::plainText(coefficient(content, QLatin1String(kKeys[i])));
}

void ConversionEditor::selectentry(int index) {
    if (index < 0 || index >= m_entries.size()) return;
    m_selentry = index;
    m_box[0] = m_entries[index];
}

// An empty table gives 1, which leaves 0 free to mean "no rule yet" in m_steprule and m_mixrule.
qint64 ConversionEditor::newid() {
    const QVariant v = m_db->scalar(QStringLiteral("select max(id) from hsxx"));
    return v.isNull() ? 1 : v.toLongLong() + 1;
}

// Rewrites the whole hsnr from the boxes and m_entries, so both must already hold the new values
// when this is called.
void ConversionEditor::rebuildcondition() {
    if (m_selected < 0 || !m_hasitem) return;
    const QString coefficients[4] = {m_box[1], m_box[2], m_box[3], m_box[4]};
    m_db->execute(QStringLiteral("update hsxx set tsxx=?,hsnr=? where id=?"),
                  {m_box[5], conditioncontent(m_box[5], coefficients, m_entries), m_conditions[m_selected].id});
}

void ConversionEditor::writestep() {
    // The step rule stores the added item's id, not its code. Until box 9 holds a code found in
    // deb, edits to boxes 6 to 9 stay in memory only.
    const QVariant added = m_db->scalar(QStringLiteral("select id from deb where deh=?"), {m_box[9]});
    if (added.isNull()) return;
    const QString content =
        m_box[7] + kCrLf + QStringLiteral("S>") + m_box[7] + kCrLf + m_box[8] + kCrLf + added.toString();
    // The first write inserts the rule and keeps its id; later key releases then update that row
    // instead of inserting another.
    if (m_steprule == 0) {
        m_steprule = newid();
        m_db->execute(QStringLiteral("insert into hsxx (id,zmid,hslb,tsxx,hsnr) values (?,?,4,?,?)"),
                      {m_steprule, m_zmid, m_box[6], content});
    } else {
        m_db->execute(QStringLiteral("update hsxx set tsxx=?,hsnr=? where id=?"), {m_box[6], content, m_steprule});
    }
}

void ConversionEditor::writemix() {
    const QString content = m_box[10] + QLatin1Char('|');
    if (m_mixrule == 0) {
        m_mixrule = newid();
        m_db->execute(QStringLiteral("insert into hsxx (id,zmid,hslb,tsxx,hsnr) values (?,?,2,?,?)"),
                      {m_mixrule, m_zmid, QStringLiteral("配合比换算"), content});
    } else {
        m_db->execute(QStringLiteral("update hsxx set tsxx=?,hsnr=? where id=?"),
                      {QStringLiteral("配合比换算"), content, m_mixrule});
    }
}

void ConversionEditor::edit(int box, const QString& text) {
    if (box < 0 || box > 10) return;
    // The box takes the text before the checks, so it keeps what was typed even when nothing can
    // be stored.
    m_box[box] = text;
    if (!m_db || !m_hasitem) return;
    try {
        if (box >= 1 && box <= 5) {
            // The list holds its own copy of the text, which selectcondition would otherwise put
            // back into box 5.
            if (box == 5 && m_selected >= 0) m_conditions[m_selected].text = text;
            rebuildcondition();
        } else if (box == 0) {
            if (m_selentry >= 0 && m_selentry < m_entries.size()) m_entries[m_selentry] = text;
            rebuildcondition();
        } else if (box <= 9) {
            writestep();
        } else {
            writemix();
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

void ConversionEditor::addcondition() {
    if (!m_db || !m_hasitem) return;
    try {
        const qint64 id = newid();
        m_db->execute(QStringLiteral("insert into hsxx (id,zmid,hslb,tsxx,hsnr) values (?,?,1,?,'')"),
                      {id, m_zmid, QStringLiteral("增加情况")});
        m_conditions << ConversionCondition{id, QStringLiteral("增加情况")};
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return;
    }
    // Selecting the new row loads its empty hsnr, so the coefficient boxes return to 1 and the
    // entries are cleared.
    selectcondition(int(m_conditions.size()) - 1);
}

void ConversionEditor::deletecondition() {
    if (!m_db || m_selected < 0) return;
    try {
        // The row is deleted first; on failure the early return leaves list and selection matching
        // the library.
        m_db->execute(QStringLiteral("delete from hsxx where id=?"), {m_conditions[m_selected].id});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return;
    }
    m_conditions.removeAt(m_selected);
    m_selected = -1;
    m_box[5].clear();
    m_box[0].clear();
    m_entries.clear();
    m_selentry = -1;
    m_entriesenabled = false;
}

// The new entry exists only in memory until a later edit or entry deletion runs rebuildcondition.
void ConversionEditor::addentry() {
    if (m_selected < 0) return;
    m_entries << QStringLiteral("||*");
    m_selentry = int(m_entries.size()) - 1;
    m_box[0] = QStringLiteral("||*");
}

void ConversionEditor::deleteentry() {
    if (m_selected < 0 || m_selentry < 0 || m_selentry >= m_entries.size()) return;
    m_entries.removeAt(m_selentry);
    m_selentry = -1;
    m_box[0].clear();
    try {
        rebuildcondition();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

}  // namespace gj::libraries
