/*
 * Reads saved fee tables into the project: the rows of a table file, loaded into a grid, replace
 * the stored rows of the current unit. loadfeegridfile tries the file on a spare grid, loads it
 * into the window's grid and hands over to openfilename, which deletes, inserts and numbers the
 * rows in one transaction, then applies rate classes and recalculates as the kind requires. The
 * session's curunit, curfeefile, feesummaryfile and feetablekind decide which rows are replaced,
 * so they must be set beforehand. Each inserted row's key goes back into the grid's last column,
 * on which the ordering step and later edits depend.
 */
#include "calc/fee_grid_files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <functional>

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_table_rows.h"
#include "calc/fee_tables.h"
#include "calc/project_summary.h"
#include "calc/rate_classes.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_file.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/unit_load.h"

namespace gj::calc {

namespace {

using project::ProjectSession;

// Must hold before the store functions run, because they dereference curunit and projectdb without
// testing them again; openfilename makes that check.
bool ready(const ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

// ---- the layouts a file is read in ----

// One grid column read into one field.
struct CellField {
    int col = 0;
    const char* field = nullptr;
    // When false, an empty cell is written as an explicit NULL; when true, the field is left out
    // of the INSERT, so the column takes its table default.
    bool whenfilled = false;  // written only when the cell is not empty
};

using Layout = QList<CellField>;

// Column 9 is passed over: it shows the amount for the current item, which is worked out on
// display and is not part of the program.
const Layout& currentprogram() {
    // gs (column 3) is stored lower-cased, by storeprogram.
    static const Layout l = {{1, "mc1", true}, {2, "mc", true},   {4, "note", true}, {5, "fl1", true},
                             {6, "fl2", true}, {7, "fl3", true},  {8, "fl4", true},  {10, "dh", true},
                             {11, "dh1", true}, {12, "st", true}};
    return l;
}
// The fallback layout, with mc1 behind the rates in column 10 instead of in front. Here gs is
// stored as the file spells it, without the lower-casing of the current layout.
const Layout& oldestprogram() {
    static const Layout l = {{1, "mc"},         {2, "gs"},        {3, "fl1", true}, {4, "fl2", true},
                             {5, "fl3", true},  {6, "fl4", true}, {8, "dh"},        {9, "dh1"},
                             {10, "mc1"},       {11, "note"},     {12, "st"}};
    return l;
}
// The older layout with amounts: its own columns are read by hand
// (olderprogramrow); these are the plain ones.
const Layout& olderprogram() {
    // Columns 1, 3, 7 and 9 must stay out of this list, since olderprogramrow sets their fields
    // itself and a field may be set once per row.
    static const Layout l = {{2, "mc"}, {4, "note"}, {5, "fl1", true}};
    return l;
}
const Layout& feetable() {
    static const Layout l = {{1, "bl", true},   {2, "mc", true},   {3, "dw", true},   {4, "lb", true},
                             {5, "gs", true},   {6, "gs1", true},  {7, "fl", true},   {8, "gcl", true},
                             {9, "dj", true},   {10, "je", true},  {11, "rgf", true}, {12, "clf", true},
                             {13, "jxf", true}, {14, "glf", true}, {15, "lr", true},  {16, "hj", true},
                             {17, "note", true}, {18, "st", true}};
    return l;
}
const Layout& feesummary() {
    static const Layout l = {{1, "bl"},  {2, "mc"},         {3, "gs"}, {4, "gs1"}, {5, "fl", true},
                             {6, "je", true}, {7, "hj"},     {8, "note"}, {9, "st"}};
    return l;
}
// Here syid is taken from the file, while the unit goes into glid; columns 5 to 9 are not read.
const Layout& summarywithkind() {
    static const Layout l = {{1, "syid"}, {2, "mc"}, {3, "gs"}, {4, "lb", true}, {10, "hj"}, {11, "note"}};
    return l;
}
const Layout& summarylayout20() {
    static const Layout l = {{1, "syid"}, {2, "mc"},         {3, "gs"}, {4, "gs1"},
                             {5, "je", true}, {6, "sl", true}, {7, "hj"}, {8, "note"}};
    return l;
}

// The text of rows 0 … rows-1 from column 1 to the last.
QString headertext(const grid::GridData& g, int rows) {
    // Column 0 is left out and the cells are joined without a separator, so the result is fit for
    // contains tests but cannot be split back into captions.
    QString out;
    for (int r = 0; r < std::min(rows, g.rowCount()); ++r)
        for (int c = 1; c < g.colCount(); ++c) out += g.text(r, c);
    return out;
}

enum class ProgramLayout { Current, OlderWithAmount, Oldest };

// The order of the tests matters: a file with the amount caption is taken as the older layout even
// if it also has an outline bar, which by itself would mark it as current. A file with none of
// these marks counts as the oldest.
ProgramLayout programlayout(const grid::GridData& g) {
    const QString header = headertext(g, 2);
    if (header.contains(QStringLiteral("费用金额"))) return ProgramLayout::OlderWithAmount;
    if (header.contains(QStringLiteral("顺序")) || g.outlineBar()) return ProgramLayout::Current;
    return ProgramLayout::Oldest;
}

// The kind (as openfilename takes it) whose columns a grid holds, told by
// the row of field names the program's fee grids carry under their
// captions: 1 a sub-item fee program, 3 a measure or other-item table, 5 a
// fee file's summary, 6 a project summary. A file without that row (one
// saved by an older program) is told only by the rates 费率1 … 费率4 of a
// fee program; 0 when nothing tells.
int columnkind(const grid::GridData& g) {
    // Column 3 is read below, so a narrower grid cannot be told.
    if (g.colCount() < 4) return 0;
    for (int r = 0; r < std::min(g.fixedRows(), g.rowCount()); ++r) {
        if (g.text(r, 2).trimmed() != QLatin1String("mc")) continue;
        const QString first = g.text(r, 1).trimmed(), third = g.text(r, 3).trimmed();
        if (first == QLatin1String("mc1")) return 1;
        if (first == QLatin1String("syid")) return 6;
        // Both the fee tables and the fee summary begin with bl, mc; the third name separates
        // them. For example bl, mc, dw gives 3 and bl, mc, gs gives 5.
        if (first == QLatin1String("bl")) return third == QLatin1String("dw") ? 3 : third == QLatin1String("gs") ? 5 : 0;
    }
    const QString header = headertext(g, g.fixedRows());
    if (header.contains(QStringLiteral("费率1")) && header.contains(QStringLiteral("费率2"))) return 1;
    return 0;
}

QString kindcontent(int kind) {
    switch (kind) {
    case 1: return QStringLiteral("子目取费程序");
    case 3: return QStringLiteral("措施项目或其他项目表");
    case 5: return QStringLiteral("取费文件（费用汇总）");
    case 6: return QStringLiteral("项目汇总表");
    default: return {};
    }
}

// ---- writing rows ----

// The columns of a table with their kinds, to turn cell texts into values.
class RowWriter {
public:
    // One writer serves a whole table: the column kinds are read once, set collects fields for a
    // row, and insert writes and empties the collection for the next. Names are kept in lower case
    // so that lookups ignore case.
    RowWriter(db::Database& d, const QString& table) : m_db(d), m_table(table) {
        for (const db::ColumnInfo& c : d.columns(table)) m_kinds.insert(c.name.toLower(), c.kind);
    }

    // A field's value; an unknown field or a text the field cannot hold is
    // passed over (the row keeps its other fields).
    void set(const QString& field, const QVariant& value) {
        // Fields the table lacks are dropped here, so a layout may name columns that an older
        // project does not have. Nothing checks for a repeat: a field set twice would stand twice
        // in the column list.
        const auto kind = m_kinds.constFind(field.toLower());
        if (kind == m_kinds.constEnd()) return;
        const std::optional<QVariant> v = converted(*kind, value);
        // No value means the text does not fit and the field is skipped; a null QVariant is a
        // value and is written as NULL.
        if (!v) return;
        m_fields << m_db.quotedColumn(m_table, field);
        m_values << *v;
    }
    void setcell(const grid::GridData& g, int row, const CellField& f) {
        const QString text = g.text(row, f.col);
        if (f.whenfilled && text.isEmpty()) return;
        set(QString::fromLatin1(f.field), text.isEmpty() ? QVariant() : QVariant(text));
    }
    void setcells(const grid::GridData& g, int row, const Layout& layout) {
        for (const CellField& f : layout) setcell(g, row, f);
    }
    // Inserts the row set so far; its key (stid, or the rowid of the tables
    // without one).
    qint64 insert() {
        QStringList marks;
        for (qsizetype i = 0; i < m_fields.size(); ++i) marks << QStringLiteral("?");
        // Only quoted table and column names enter the SQL text; cell texts are bound. If execute
        // throws, the fields stay collected, so the writer must not be used for another row.
        m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(m_db.quotedTable(m_table), m_fields.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", "))),
                     m_values);
        m_fields.clear();
        m_values.clear();
        return m_db.lastInsertId();
    }

private:
    static std::optional<QVariant> converted(db::ColumnKind kind, const QVariant& value) {
        if (!value.isValid() || value.isNull()) return QVariant();
        // Values set by the code itself, such as row numbers, are already typed; only texts from
        // cells need converting.
        if (value.typeId() != QMetaType::QString) return value;
        const QString text = value.toString().trimmed();
        switch (kind) {
        case db::ColumnKind::YesNo: {
            // Yes/no columns hold -1 for true and 0 for false. "True" and "1" both become -1, "0"
            // becomes 0, and a text such as "abc" is skipped.
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QVariant(-1);
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return QVariant(0);
            double n = 0;
            if (!num::isNumeric(text, &n)) return std::nullopt;
            return QVariant(n != 0 ? -1 : 0);
        }
        case db::ColumnKind::Integer:
        case db::ColumnKind::Long:
        case db::ColumnKind::Double: {
            double n = 0;
            if (!num::isNumeric(text, &n)) return std::nullopt;
            return QVariant(n);
        }
        // Text columns keep the value as it came, with its outer blanks; the trimmed copy serves
        // the numeric and yes/no kinds.
        default: return value;
        }
    }

    db::Database& m_db;
    QString m_table;
    QHash<QString, db::ColumnKind> m_kinds;
    QStringList m_fields;
    QVariantList m_values;
};

// The grid row's new key into its last column, where savetableorder and the
// cell edits find it.
void keyintogrid(grid::GridData& g, int row, qint64 key) {
    if (g.colCount() > 0) g.setText(row, g.colCount() - 1, QString::number(key));
}

// ---- kind 1: sub-item fee program ----

// Step 4.1: formulas of the older layout in today's form.
QString olderformula(QString gs) {
    // Expects lower-case text. The rules run in order on the result so far, and most skip a
    // formula that already has gcl. "rgf" becomes "rgf*gcl"; "rgf+clf+jxf" passes the single-cost
    // rules untouched and the last one makes it "(rgf+clf+jxf+glf)*gcl".
    auto has = [&](const char* t) { return gs.contains(QLatin1String(t)); };
    if (gs == QLatin1String("zjf")) gs = QStringLiteral("(rgf+clf+jxf+glf)*gcl");
    if (has("jzcf") && !has("gcl")) gs = QStringLiteral("zcf*gcl");
    if (gs == QLatin1String("rgf") || gs == QLatin1String("clf") || gs == QLatin1String("jxf"))
        gs += QStringLiteral("*gcl");
    if (has("zcf") && !has("gcl")) gs = QStringLiteral("zcf*gcl");
    if (has("sbf") && !has("gcl")) gs = QStringLiteral("sbf*gcl");
    if (gs == QLatin1String("rgf+clf+jxf")) gs = QStringLiteral("(rgf+clf+jxf+glf)*gcl");
    return gs;
}

// Step 4.4: the cost codes of the older layout.
QString costcode(const QString& code) {
    // Codes that map to themselves, such as jjf, are listed so that they count as known:
    // olderprogramrow puts a known code into dh, and one that gives an empty text here into st.
    static const QHash<QString, QString> map = {
        {QStringLiteral("zgcf"), QStringLiteral("zzjf")}, {QStringLiteral("jbzjf"), QStringLiteral("zjgcf")},
        {QStringLiteral("qtzjf"), QStringLiteral("csf")}, {QStringLiteral("jjf"), QStringLiteral("jjf")},
        {QStringLiteral("cwf"), QStringLiteral("gf")},    {QStringLiteral("qyglf"), QStringLiteral("qyglf")},
        {QStringLiteral("sj"), QStringLiteral("sj")},     {QStringLiteral("lrf"), QStringLiteral("lrf")}};
    return map.value(code.toLower());
}

// Step 4: one row of the older layout with amounts.
void olderprogramrow(RowWriter& w, const grid::GridData& g, int row) {
    const QString mc1 = g.text(row, 1);
    // An empty mc1 is stored as one blank, not as NULL.
    w.set(QStringLiteral("mc1"), mc1.isEmpty() ? QStringLiteral(" ") : mc1);
    w.setcells(g, row, olderprogram());
    // Lowered first because olderformula compares with lower-case names.
    const QString gs = olderformula(g.text(row, 3).toLower());
    w.set(QStringLiteral("gs"), gs.isEmpty() ? QVariant() : QVariant(gs));
    QString dh;
    // dh is gathered in a variable and set once at the end, the later rule winning: "-1" in column
    // 7 gives hj, a known code in column 9 replaces it, and a zjf formula replaces both.
    if (g.text(row, 7).trimmed() == QLatin1String("-1")) dh = QStringLiteral("hj");
    // These formulas bring a fixed place in the calculation order: "f3+f7" gives 6 and "f3:f8"
    // gives 7. Other rows are stored without dh1.
    if (gs.contains(QLatin1String("f3+f7"))) w.set(QStringLiteral("dh1"), 6);
    else if (gs.contains(QLatin1String("f3:f8"))) w.set(QStringLiteral("dh1"), 7);
    const QString code = g.text(row, 9);
    const QString mapped = costcode(code.trimmed());
    if (!mapped.isEmpty()) dh = mapped;
    else if (!code.isEmpty()) w.set(QStringLiteral("st"), code);
    // Tested on the cell itself, since gs has been rewritten by now and no longer reads zjf.
    if (g.text(row, 3).trimmed().compare(QLatin1String("zjf"), Qt::CaseInsensitive) == 0) dh = QStringLiteral("zjf");
    if (!dh.isEmpty()) w.set(QStringLiteral("dh"), dh);
    // A filled first rate sets the other three to 0; without it they are left out of the row.
    if (!g.text(row, 5).isEmpty())
        for (const char* f : {"fl2", "fl3", "fl4"}) w.set(QString::fromLatin1(f), 0);
}

// Step 7: the calculation order of the older layout, shown in column 11 of
// the rows that have none, in four passes numbering on.
void showolderorder(grid::GridData& g) {
    static const QString numerals = QStringLiteral("一二三四五六七八九");
    // Deeper numbering is taken first, so detail rows come before the rows above them. With labels
    // 一, 1 and 1.1, the second pass gives 1.1 number 1, the third gives 1 number 2 and the last
    // gives 一 number 3.
    const std::function<bool(const QString&)> passes[] = {
        [](const QString& l) { return l.isEmpty() || l.split(QLatin1Char('.')).size() == 3; },
        [](const QString& l) { return l.split(QLatin1Char('.')).size() == 2 || l.contains(QLatin1Char(')')); },
        [](const QString& l) { return num::isNumeric(l); },
        [](const QString& l) { return !l.contains(QLatin1Char(')')) && numerals.contains(l); },
    };
    if (g.colCount() <= 11) return;
    int number = 1;
    for (const auto& pass : passes)
        for (int r = g.fixedRows(); r < g.rowCount() - 1; ++r) {
            // Keeps stored orders and the numbers of earlier passes. Without it 1.1, which also
            // reads as a number, would be numbered again in the third pass.
            if (!g.text(r, 11).trimmed().isEmpty()) continue;
            if (pass(g.text(r, 1).trimmed())) g.setText(r, 11, QString::number(number++));
        }
}

// Rows 单价 and 材机系数调整 after the file's own: added to the grid as top
// rows, so the order gives them their numbers and codes after the others.
void addolderrows(ProjectSession& s, RowWriter& w, grid::GridData& g, int stored) {
    db::Database& d = *s.projectdb;
    // With no stored row the grid's last row would be a heading, which has no key.
    if (stored > 0) {
        // The last stored row closes the calculation order.
        const auto key = g.text(g.rowCount() - 1, g.colCount() - 1).toLongLong();
        // The key is the one storeprogram has just put into the last column, so this must come
        // before rows are appended. The order set here replaces a 6 or 7 given by the formula, and
        // a filled mc1 is kept.
        d.execute(QStringLiteral("UPDATE zjb SET dh1 = ?, mc1 = coalesce(nullif(mc1, ''), ' ') WHERE stid = ?"),
                  {stored, key});
    }
    const bool outline = g.outlineBar();
    const struct {
        const char* mc;
        const char* gs;
        const char* dh;
    } rows[] = {{"单价", "hj/gcl", "dj"}, {"材机系数调整", "(clf+jxf)*gcl", "jctz"}};
    // Numbering goes on from the file's rows: after 5 stored rows the two added ones get row and
    // dh1 6 and 7.
    int n = stored;
    for (const auto& r : rows) {
        ++n;
        w.set(QStringLiteral("glid"), *s.curunit);
        w.set(QStringLiteral("fy"), shownprogram(s));
        w.set(QStringLiteral("row"), n);
        w.set(QStringLiteral("mc"), QString::fromUtf8(r.mc));
        w.set(QStringLiteral("gs"), QString::fromLatin1(r.gs));
        w.set(QStringLiteral("dh1"), n);
        w.set(QStringLiteral("dh"), QString::fromLatin1(r.dh));
        const int row = g.appendRow();
        // In an outlined grid the new rows become nodes of level 1, like top rows of the file.
        if (outline) g.setNode(row, true, 1);
        keyintogrid(g, row, w.insert());
    }
}

// Steps 1-6 inside the transaction; the layout found.
ProgramLayout storeprogram(ProjectSession& s, grid::GridData& g) {
    db::Database& d = *s.projectdb;
    const QString fy = shownprogram(s);
    d.execute(QStringLiteral("DELETE FROM zjb WHERE fy = ? AND glid = ?"), {fy, *s.curunit});
    // Decided once for the whole file, from its headings and outline bar, before any row is read.
    const ProgramLayout layout = programlayout(g);
    RowWriter w(d, QStringLiteral("zjb"));
    // Taken before the loop; rows that addolderrows appends later have already been inserted there
    // and must not be read as file rows.
    const int last = g.rowCount();
    int n = 0;
    for (int r = g.fixedRows(); r < last; ++r) {
        w.set(QStringLiteral("glid"), *s.curunit);
        w.set(QStringLiteral("fy"), fy);
        w.set(QStringLiteral("row"), ++n);
        switch (layout) {
        case ProgramLayout::Current:
            w.setcells(g, r, currentprogram());
            // Set apart from the layout because it is lower-cased; listing gs in currentprogram as
            // well would set it twice.
            if (const QString gs = g.text(r, 3); !gs.isEmpty()) w.set(QStringLiteral("gs"), gs.toLower());
            break;
        case ProgramLayout::Oldest: w.setcells(g, r, oldestprogram()); break;
        case ProgramLayout::OlderWithAmount: olderprogramrow(w, g, r); break;
        }
        keyintogrid(g, r, w.insert());
    }
    if (layout == ProgramLayout::OlderWithAmount) addolderrows(s, w, g, n);
    // Needs the new keys in the grid, so it follows both the inserts and addolderrows.
    storetableorder(s, 6, QStringLiteral("zjb"));
    // Step 8: the file's items are repriced by the next recalculation.
    if (d.hasTable(QStringLiteral("fylist")))
        d.execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                  {fy.toDouble(), *s.curunit});
    return layout;
}

// ---- kinds 3, 5, 6 ----

void storefeetable(ProjectSession& s, grid::GridData& g, const QString& table) {
    db::Database& d = *s.projectdb;
    // In these tables syid holds the unit, unlike in hzb, where syid is the summary file and glid
    // the unit.
    d.execute(QStringLiteral("DELETE FROM %1 WHERE syid = ?").arg(d.quotedTable(table)), {*s.curunit});
    RowWriter w(d, table);
    int n = 0;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        w.set(QStringLiteral("id"), ++n);
        w.set(QStringLiteral("syid"), *s.curunit);
        w.setcells(g, r, feetable());
        keyintogrid(g, r, w.insert());
    }
    storetableorder(s, 11, table);
}

void storesummary(ProjectSession& s, grid::GridData& g) {
    db::Database& d = *s.projectdb;
    d.execute(QStringLiteral("DELETE FROM hzb WHERE syid = ? AND glid = ?"), {s.feesummaryfile, *s.curunit});
    RowWriter w(d, QStringLiteral("hzb"));
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        w.set(QStringLiteral("syid"), s.feesummaryfile);
        w.set(QStringLiteral("glid"), *s.curunit);
        // The id is the grid row, so numbering starts at the count of heading rows: with two of
        // them the first id is 2. storefeetable counts from 1 instead.
        w.set(QStringLiteral("id"), r);
        w.setcells(g, r, feesummary());
        keyintogrid(g, r, w.insert());
    }
    storetableorder(s, 13, QStringLiteral("hzb"));
}

// Returns whether the file had the older column layout (layout key 20).
bool storeprojectsummary(ProjectSession& s, grid::GridData& g) {
    db::Database& d = *s.projectdb;
    d.execute(QStringLiteral("DELETE FROM xmb WHERE glid = ?"), {*s.curunit});
    // The caption 类别 in the first heading row marks the layout with a kind column; without it the
    // columns are read by summarylayout20.
    const bool withkind = headertext(g, 1).contains(QStringLiteral("类别"));
    RowWriter w(d, QStringLiteral("xmb"));
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        w.set(QStringLiteral("id"), r);
        w.set(QStringLiteral("glid"), *s.curunit);
        w.setcells(g, r, withkind ? summarywithkind() : summarylayout20());
        keyintogrid(g, r, w.insert());
    }
    storetableorder(s, 18, QStringLiteral("xmb"));
    // Runs after the inserts and still within the caller's transaction, so a database failure here
    // also undoes the replacement.
    if (!withkind) normalisesummary(s);
    return !withkind;
}

// The table a kind stores into, and whether the session can take it.
QString tableofkind(const ProjectSession& s, int kind) {
    // Kind 3 stands for several tables, and the session's feetablekind picks one. An unknown kind
    // gives an empty name, which the callers refuse.
    switch (kind) {
    case 1: return QStringLiteral("zjb");
    case 3: return feetablename(s.feetablekind);
    case 5: return QStringLiteral("hzb");
    case 6: return QStringLiteral("xmb");
    default: return {};
    }
}

int gridofkind(int kind) {
    switch (kind) {
    case 1: return 6;
    case 3: return 11;
    case 5: return 13;
    case 6: return 18;
    default: return -1;
    }
}

// The table shown again as stored (after a rollback).
void showstored(ProjectSession& s, int kind) {
    // After a failure the grid still holds the file's rows, with keys of rows that were never
    // committed; showing the table again removes them before a cell edit can use them.
    switch (kind) {
    case 1: xszjb(s, QString::number(s.curfeefile)); break;
    case 3: xscsb(s, QString::number(s.feetablekind)); break;
    case 5: xsjfb(s, s.feesummaryfile); break;
    case 6: xsxmb(s); break;
    default: break;
    }
}

// A class change that fails is told; the stored rows stay.
void applyclass(ProjectSession& s, int scope, const QString& cls) {
    // Called once the new rows are committed, so a failure here is reported without undoing the
    // import.
    try {
        changelb(s, scope, cls);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("费率类别未能应用："));
    }
}

// The classes of the window's class box and capacity-and-voltage box; the
// project's class without a window.
QStringList windowclasses(ProjectSession& s) {
    // The hook is unset when there is no window. An empty project class then gives no classes at
    // all, and the caller's loop does nothing.
    if (const auto& classes = project::unitloadhooks().rateclasses) return classes(s);
    return s.projectclass.isEmpty() ? QStringList() : QStringList{s.projectclass};
}

void tellrun(const FeeRunReport& r) {
    if (const QString m = feerunmessage(r); !m.isEmpty()) ui::tell(m, ui::Style::Exclamation);
}

}  // namespace

const QList<FeeGridFileKind>& feegridfilekinds() {
    // Static because feegridfilekind returns pointers into this list; they stay valid as long as
    // the list is not changed.
    static const QList<FeeGridFileKind> kinds = {
        {QStringLiteral("vxzj"), QStringLiteral("子目取费程序"), QStringLiteral("子目取费"), false, 6, 1,
         QStringLiteral("子目取费文件|*.vxzj|"), QStringLiteral("另存为子目取费文件"), QStringLiteral("打开子目取费文件")},
        {QStringLiteral("vxjf"), QStringLiteral("取费文件（费用汇总）"), QStringLiteral("取费文件"), true, 13, 5,
         QStringLiteral("取费文件|*.vxjf|"), QStringLiteral("另存取费文件"), QStringLiteral("打开取费文件")},
        {QStringLiteral("vxcs"), QStringLiteral("措施项目表"), QStringLiteral("措施文件"), false, 11, 3,
         QStringLiteral("措施项目|*.vxcs|"), QStringLiteral("另存措施文件"), QStringLiteral("打开措施文件")},
        {QStringLiteral("vxqt"), QStringLiteral("其他项目表"), QStringLiteral("措施文件"), false, 11, 3,
         QStringLiteral("其他项目|*.vxqt|"), QStringLiteral("另存其他项目"), QStringLiteral("打开其他项目文件")},
        {QStringLiteral("xmb"), QStringLiteral("项目汇总表"), QStringLiteral("取费文件"), false, 18, 6,
         QStringLiteral("项目表|*.xmb|"), QStringLiteral("另存项目表"), QStringLiteral("打开项目表")},
    };
    return kinds;
}

const FeeGridFileKind* feegridfilekind(const QString& extensionorfile) {
    QString ext = extensionorfile.trimmed();
    // Accepts a bare extension, one with its dot, or a file name: "vxjf", ".vxjf" and "a.b.VXJF"
    // all find the same kind.
    if (const qsizetype dot = ext.lastIndexOf(QLatin1Char('.')); dot >= 0) ext = ext.mid(dot + 1);
    for (const FeeGridFileKind& k : feegridfilekinds())
        if (k.extension.compare(ext, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

const FeeGridFileKind* feegridfilekindofgrid(int grid, int feetablekind) {
    switch (grid) {
    case 6: return feegridfilekind(QStringLiteral("vxzj"));
    case 13: return feegridfilekind(QStringLiteral("vxjf"));
    case 18: return feegridfilekind(QStringLiteral("xmb"));
    // Grid 11 is shared by two file kinds with the same columns; table kind 1 gives the measure
    // file and any other value the other-items file.
    case 11: return feegridfilekind(feetablekind == 1 ? QStringLiteral("vxcs") : QStringLiteral("vxqt"));
    default: return nullptr;
    }
}

namespace {

// The kind's folder and, for .vxjf, the library's subfolder before it.
QStringList searchfolders(const FeeGridFileKind& kind, const QString& libraryname) {
    QStringList out;
    const auto base = files::ProgramFolder::inside(kind.folder);
    if (!base) return out;
    // A blank library name, or one that fileIn does not accept, leaves the kind's own folder as
    // the sole entry. That folder must stay last, since feegridfolder falls back on the last
    // entry.
    if (kind.libraryfolder && !libraryname.trimmed().isEmpty())
        if (const auto sub = files::ProgramFolder::fileIn(*base, libraryname.trimmed())) out << *sub;
    out << *base;
    return out;
}

}  // namespace

std::optional<QString> feegridfolder(const FeeGridFileKind& kind, const QString& libraryname) {
    const QStringList folders = searchfolders(kind, libraryname);
    if (folders.isEmpty()) return std::nullopt;
    const QString pattern = QStringLiteral("*.") + kind.extension;
    // Looks at the folders before the last and takes one only if it holds a file of this kind;
    // otherwise the kind's own folder is returned, even when empty.
    for (const QString& f : folders.mid(0, folders.size() - 1))
        if (!QDir(f).entryList({pattern}, QDir::Files).isEmpty()) return f;
    return folders.last();
}

std::optional<QString> feegridfile(const FeeGridFileKind& kind, const QString& name, const QString& libraryname) {
    for (const QString& folder : searchfolders(kind, libraryname)) {
        const auto file = files::ProgramFolder::fileIn(folder, name.trimmed() + QLatin1Char('.') + kind.extension);
        // An empty or refused name ends the search at once instead of trying the next folder.
        if (!file || name.trimmed().isEmpty()) return std::nullopt;
        if (QFileInfo(*file).isFile()) return file;
    }
    return std::nullopt;
}

std::optional<QString> foreigncolumns(const grid::GridData& g, int kind) {
    const int found = columnkind(g);
    // Refuses only on positive evidence: a file whose columns cannot be told passes, so files of
    // older programs still load. A project summary (6) offered as a fee table (3) is refused.
    if (found == 0 || found == kind || kindcontent(kind).isEmpty()) return std::nullopt;
    return QStringLiteral("此文件的各列是%1的列，不能作为%2读入，数据未作修改。").arg(kindcontent(found), kindcontent(kind));
}

bool openfilename(ProjectSession& s, int kind) {
    const QString table = tableofkind(s, kind);
    grid::GridData* g = s.window.mstj(gridofkind(kind));
    // Expects the file's rows to be in the grid already. These checks come before anything is
    // changed, and a failure returns without a message.
    if (table.isEmpty() || !g || !ready(s) || !s.projectdb->hasTable(table)) return false;
    // A file of another kind replaces nothing: the grid shows the table again.
    if (const std::optional<QString> refused = foreigncolumns(*g, kind)) {
        showstored(s, kind);
        ui::tell(*refused, ui::Style::Exclamation);
        return false;
    }
    bool older = false;
    try {
        // Lives inside the try block, so it is destroyed before the handler runs and showstored
        // reads the restored rows.
        db::Transaction t(*s.projectdb);
        switch (kind) {
        case 1: older = storeprogram(s, *g) == ProgramLayout::OlderWithAmount; break;
        case 3: storefeetable(s, *g, table); break;
        case 5: storesummary(s, *g); break;
        case 6: storeprojectsummary(s, *g); break;
        default: break;
        }
        t.commit();
    } catch (const db::DbError& e) {
        showstored(s, kind);
        ui::tellfailure(e, QStringLiteral("读入表格文件未能完成，数据未作修改："));
        return false;
    }
    switch (kind) {
    case 1:
        // The grid is refilled from zjb first; the order numbers of an older file are written into
        // the cells afterwards, as refilling would overwrite them.
        xszjb(s, QString::number(s.curfeefile));
        if (older) showolderorder(*g);
        s.feetablesdirty = true;
        for (const QString& cls : windowclasses(s)) applyclass(s, 1, cls);
        break;
    case 3: tellrun(jfjs(s, table, {}, 2)); break;
    case 5:
        // The class comes before the calculation, so that the run works on the rows as the class
        // leaves them.
        applyclass(s, 2, s.projectclass);
        tellrun(jfjs(s, QStringLiteral("hzb"), {}, 2));
        break;
    case 6: tellrun(jfjs(s, QStringLiteral("xmb"), QStringLiteral("-1"), 2)); break;
    default: break;
    }
    // True means the rows were replaced; a class that could not be applied or a message from the
    // calculation does not change that.
    return true;
}

bool loadfeegridfile(ProjectSession& s, int kind, const QString& path) {
    grid::GridData* g = s.window.mstj(gridofkind(kind));
    if (!g || tableofkind(s, kind).isEmpty()) return false;
    // The file is read aside first: one of another kind is refused before
    // it reaches the grid on show, which keeps its columns, captions and
    // rows as they were (loaded there, its layout would stay behind the
    // table's rows shown again).
    {
        // Given the same size and headings as the grid on show, so the trial load starts from the
        // same shape.
        grid::GridData aside(g->rowCount(), g->colCount(), g->fixedRows(), g->fixedCols());
        const grid::GridFileResult r = grid::loadGridFile(aside, path, true);
        if (!r) {
            ui::tell(r.message, ui::Style::Exclamation);
            return false;
        }
        if (const std::optional<QString> refused = foreigncolumns(aside, kind)) {
            ui::tell(*refused, ui::Style::Exclamation);
            return false;
        }
    }
    // The file is read a second time, now into the visible grid, so this load can still fail and
    // is checked on its own.
    const grid::GridFileResult r = grid::loadGridFile(*g, path, true);
    if (!r) {
        ui::tell(r.message, ui::Style::Exclamation);
        return false;
    }
    // Kind 1 is left out because programlayout takes an outline bar as a sign of the current
    // layout; an outline added here could have an oldest-layout file read by the wrong columns.
    if (kind != 1 && !g->outlineBar() && g->rowCount() >= 3) outlinebynumbering(*g);
    return openfilename(s, kind);
}

}  // namespace gj::calc
