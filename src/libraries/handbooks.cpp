/*
 * Reads two handbook databases for display. In the budget handbook a row of yssc holds a whole
 * page as clip text plus its column widths; the page is found by name, shown in a grid and written
 * back in the same format. In the hardware handbook tabStructure gives the contents tree and the
 * table behind a caption, and fieldtable tells which columns of that table are choices, results or
 * list columns. showhardwaretable() builds the HardwareView that searchhardware() then updates
 * after each choice.
 */
#include "libraries/handbooks.h"

#include <QRegularExpression>
#include <QSet>
#include <array>
#include <functional>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"

namespace gj::libraries {

namespace {

// Written for a column whose width the grid reports as negative.
constexpr int kDefaultWidthTwips = 1200;

bool designheader(const QString& header) {
    // Matches the placeholder headers that resethandbookgrid() writes: "名称3" is one, while "名称"
    // and "名称3a" are headers of the page's own.
    static const QRegularExpression design(QStringLiteral("^名称\\d+$"));
    return header.isEmpty() || design.match(header).hasMatch();
}

// The line count of a page's text (its trailing line end adds no row).
int linecount(const QString& txt) {
    QString t = txt;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "a\r\nb\r\n" becomes "a\nb" and counts 2. One line end is removed, so "a\n\n" also counts 2,
    // and a lone line end counts 0 like an empty text.
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t.isEmpty() ? 0 : int(t.count(QLatin1Char('\n'))) + 1;
}

}  // namespace

std::optional<QString> handbookfile(const QString& programfolder, const QString& name) {
    // No folder, a name that gives no path and a file that does not exist all end in nullopt, so a
    // returned path named an existing file at the time of the call.
    const auto folder = files::ProgramFolder::inside(programfolder, QStringLiteral("定额文件"));
    if (!folder) return std::nullopt;
    const auto file = files::ProgramFolder::fileIn(*folder, name);
    if (!file || !common::fileexists(*file)) return std::nullopt;
    return file;
}

// ---- budget handbook ----

std::vector<HandbookNode> handbookcontents(db::Database& book) {
    std::vector<HandbookNode> nodes;
    if (!book.hasTable(QStringLiteral("yssc"))) return nodes;
    // The index in `nodes` of the latest node of a level, -1 while there is none. Rows are read in
    // rowid order, so a node hangs under the nearest earlier node one level up.
    std::array<int, 4> last{-1, -1, -1, -1};
    QSet<QString> names;
    for (db::Recordset r = book.query(QStringLiteral("SELECT syid, mc FROM yssc ORDER BY rowid")); !r.eof(); r.moveNext()) {
        const QString name = r.text(QStringLiteral("mc")).trimmed();
        // Pages are looked up by name, so a repeated name gets no second node. It leaves `last`
        // unchanged too, and rows below it join the earlier node of that level.
        if (name.isEmpty() || names.contains(name)) continue;
        names.insert(name);
        const qsizetype len = r.text(QStringLiteral("syid")).trimmed().size();
        // The length of the id gives the level: 4, 8 and 12 characters are levels 1 to 3, any
        // other length is level 4. For lengths 4, 8, 12 in a row the parents are -1, 0 and 1.
        const int level = len == 4 ? 1 : len == 8 ? 2 : len == 12 ? 3 : 4;
        const int parent = level == 1 ? -1 : last[size_t(level - 2)];
        nodes.push_back({name, parent});
        if (level <= 3) last[size_t(level - 1)] = int(nodes.size()) - 1;
    }
    return nodes;
}

void resethandbookgrid(grid::GridData& page, int rows) {
    // Clears over the old size before resizing, so no text of the former page survives in cells
    // that remain.
    page.clearCells(grid::CellRange{0, 0, page.rowCount() - 1, page.colCount() - 1});
    page.setColCount(kHandbookColumns);
    // At least the header and one data row, so that row 1 can be made current even for a one-line
    // page.
    page.setRowCount(std::max(rows, 2));
    for (int c = 1; c < kHandbookColumns; ++c) {
        page.setText(0, c, QStringLiteral("名称") + QString::number(c));
        page.setColHidden(c, false);
    }
}

bool showhandbookpage(db::Database& book, grid::GridData& page, const QString& name) {
    db::Recordset r = book.query(QStringLiteral("SELECT mc, txt, cc FROM yssc WHERE mc = ? LIMIT 1"), {name});
    if (r.eof()) {
        resethandbookgrid(page, 2);
        return false;
    }
    const QString txt = r.text(QStringLiteral("txt"));
    // Sizes the grid to the page before the text goes in. The text then overwrites the placeholder
    // headers in row 0, and those that remain mark columns the page does not name.
    resethandbookgrid(page, linecount(txt));
    if (!txt.isEmpty()) {
        QString t = txt;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        page.setClipText(grid::CellRange{0, 0, page.rowCount() - 1, page.colCount() - 1}, t);
        page.setCurrentCell(1, std::max(page.currentCol(), 1));
    }
    const QStringList widths = r.text(QStringLiteral("cc")).split(QLatin1Char('\\'));
    // Each width ends in a backslash, so "900\1200\" splits into three parts with the last one
    // empty; n + 1 < size skips it and sets columns 0 and 1.
    for (int n = 0; n + 1 < int(widths.size()) && n < kHandbookColumns; ++n) {
        double twips = 0;
        // A part that is not a number leaves the column's width as it is.
        if (num::isNumeric(widths[n], &twips)) page.setColWidthTwips(n, int(twips));
        if (n + 1 >= kHandbookColumns) break;
        // Width n belongs to column n, but the header examined is that of column n + 1, hence the
        // second bounds test before it.
        const QString header = page.text(0, n + 1);
        page.setColHidden(n + 1, designheader(header));
        if (!designheader(header)) page.setCellAlignment(grid::CellRange{0, n + 1, 0, n + 1}, Qt::AlignCenter);
    }
    // Columns without a header of the page's own stay hidden, widths stored or not.
    for (int c = 1; c < kHandbookColumns; ++c)
        if (designheader(page.text(0, c))) page.setColHidden(c, true);
    return true;
}

void savehandbookpage(db::Database& book, const grid::GridData& page, const QString& name) {
    // Row 0 is included, so headers are stored with the page. Placeholders are stored as well and
    // are recognised again at the next showing, which keeps their columns hidden.
    const QString txt = page.clipText(grid::CellRange{0, 0, page.rowCount() - 1, page.colCount() - 1});
    QString cc;
    for (int c = 0; c < page.colCount(); ++c) {
        const int w = page.colWidthTwips(c);
        cc += QString::number(w < 0 ? kDefaultWidthTwips : w) + QLatin1Char('\\');
    }
    // Changes the rows with this name; a name that is not in the table writes nothing.
    book.execute(QStringLiteral("UPDATE yssc SET txt = ?, cc = ? WHERE mc = ?"), {txt, cc, name});
}

int findinhandbook(const grid::GridData& page, int col, int from, const QString& text, bool matchcase,
                   bool wholeword) {
    if (col < 0 || col >= page.colCount()) return -1;
    const QString wanted = matchcase ? text : text.toLower();
    // Starts below `from` and does not wrap: from = 3 looks at row 4 first, and -1 includes the
    // header row. `wholeword` compares the entire cell, not a word within it; without it an empty
    // text matches the first row looked at.
    for (int r = from + 1; r < page.rowCount(); ++r) {
        const QString cell = matchcase ? page.text(r, col) : page.text(r, col).toLower();
        if (wholeword ? cell == wanted : cell.contains(wanted)) return r;
    }
    return -1;
}

// ---- hardware handbook ----

std::vector<HardwareNode> hardwarecontents(db::Database& book) {
    std::vector<HardwareNode> nodes;
    if (!book.hasTable(QStringLiteral("tabStructure"))) return nodes;
    const QString sql = QStringLiteral("SELECT NodeID, Describe FROM tabStructure WHERE ParentID = ? ORDER BY ordNo");
    // Walks the tree depth first from ParentID -1, so a parent stands before its children. The
    // limit of three levels also ends the recursion if the rows refer to each other in a circle.
    std::function<void(const QVariant&, int, int)> add = [&](const QVariant& parentid, int parent, int level) {
        for (db::Recordset r = book.query(sql, {parentid}); !r.eof(); r.moveNext()) {
            nodes.push_back({r.text(QStringLiteral("Describe")), parent});
            // The index is taken right after push_back, before deeper calls append more nodes.
            if (level < 3) add(r.field(QStringLiteral("NodeID")), int(nodes.size()) - 1, level + 1);
        }
    };
    add(-1, -1, 1);
    return nodes;
}

std::optional<HardwareTable> hardwaretableof(db::Database& book, const QString& caption) {
    db::Recordset r =
        book.query(QStringLiteral("SELECT TableName, TableID FROM tabStructure WHERE Describe = ? LIMIT 1"), {caption});
    // An unknown caption and a caption without a table give the same nullopt.
    if (r.eof() || r.text(QStringLiteral("TableName")).isEmpty()) return std::nullopt;
    return HardwareTable{r.text(QStringLiteral("TableName")), r.text(QStringLiteral("TableID"))};
}

namespace {

// The values of `field` in `table` under an optional condition, each once.
QStringList valuesof(db::Database& book, const QString& table, const QString& field, const QString& where = {},
                     const QVariantList& params = {}) {
    QStringList out;
    // Names of tables and columns cannot be bound as parameters, so they are quoted into the SQL,
    // while values go through `params`. `where` must arrive with its column already quoted.
    const QString f = book.quotedColumn(table, field);
    for (db::Recordset r = book.query(QStringLiteral("SELECT %1 FROM %2%3 GROUP BY %1")
                                          .arg(f, book.quotedTable(table), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                                      params);
         !r.eof(); r.moveNext())
        out << r.field(0).toString();
    return out;
}

bool textfield(db::Database& book, const QString& table, const QString& field) {
    for (const db::ColumnInfo& c : book.columns(table))
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return c.kind == db::ColumnKind::Text || c.kind == db::ColumnKind::Memo;
    return false;
}

// Binds a value in the kind of its column: "12" stays text for a text column and becomes the
// number 12 otherwise, with an empty value as 0.
QVariant boundvalue(const HardwareField& f) {
    if (f.text) return f.value;
    return f.value.isEmpty() ? QVariant(0) : QVariant(num::val(f.value));
}

}  // namespace

HardwareView showhardwaretable(db::Database& book, const QString& table, const QString& tableid) {
    HardwareView view;
    view.table = table;
    if (!book.hasTable(table) || !book.hasTable(QStringLiteral("fieldtable"))) return view;
    for (db::Recordset r = book.query(QStringLiteral("SELECT * FROM fieldtable WHERE (LResult <> 0 OR UseToLocate <> 0) "
                                                     "AND TableID = ? ORDER BY ordNo"),
                                      {tableid});
         !r.eof(); r.moveNext()) {
        HardwareField f;
        f.caption = r.text(QStringLiteral("FieldDescribe"));
        f.field = r.text(QStringLiteral("FieldName"));
        f.result = r.number(QStringLiteral("LResult")) != 0;
        // A field that fieldtable lists but the table lacks is skipped, as its name would make the
        // later queries fail.
        if (!book.hasColumn(table, f.field)) continue;
        f.text = textfield(book, table, f.field);
        // Choices start with all values of the column; result fields get none, because
        // searchhardware() fills them.
        if (!f.result) f.choices = valuesof(book, table, f.field);
        view.fields.push_back(f);
    }
    for (db::Recordset r = book.query(QStringLiteral("SELECT FieldDescribe, FieldName FROM fieldtable WHERE CanBeShow <> 0 "
                                                     "AND TableID = ? ORDER BY ordNo"),
                                      {tableid});
         !r.eof(); r.moveNext()) {
        if (!book.hasColumn(table, r.text(QStringLiteral("FieldName")))) continue;
        view.headers << r.text(QStringLiteral("FieldDescribe"));
        view.viewfields << r.text(QStringLiteral("FieldName"));
    }
    // Without a column to list, the fields go too, and searchhardware() then returns at once for
    // this view.
    if (view.viewfields.isEmpty()) {
        view.fields.clear();
        return view;
    }
    QStringList quoted;
    for (const QString& f : view.viewfields) quoted << book.quotedColumn(table, f);
    const QString order = book.hasColumn(table, QStringLiteral("ordNo")) ? QStringLiteral(" ORDER BY ordNo") : QString();
    for (db::Recordset r = book.query(QStringLiteral("SELECT %1 FROM %2%3")
                                          .arg(quoted.join(QStringLiteral(", ")), book.quotedTable(table), order));
         !r.eof(); r.moveNext()) {
        QStringList row;
        for (int i = 0; i < r.fieldCount(); ++i) row << r.field(i).toString();
        view.rows.push_back(row);
    }
    return view;
}

void searchhardware(db::Database& book, HardwareView& view, int edited) {
    if (edited < 0 || edited >= int(view.fields.size()) || !book.hasTable(view.table)) return;
    QStringList terms;
    QVariantList params;
    for (int i = 0; i < int(view.fields.size()); ++i) {
        const HardwareField& f = view.fields[size_t(i)];
        // With edited = 0 just field 0 gives a term. With edited = 1 all filled choices do,
        // including those below the edited one.
        if (edited == 0 && i > 0) break;  // a choice in the first row narrows by that row alone
        if (f.result || f.value.isEmpty()) continue;
        terms << book.quotedColumn(view.table, f.field) + QStringLiteral(" = ?");
        params << boundvalue(f);
    }
    if (terms.isEmpty()) return;
    QStringList quoted;
    // All fields are selected, results or not, so that column i of the record belongs to field i.
    for (const HardwareField& f : view.fields) quoted << book.quotedColumn(view.table, f.field);
    db::Recordset r = book.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                                     .arg(quoted.join(QStringLiteral(", ")), book.quotedTable(view.table),
                                          terms.join(QStringLiteral(" AND "))),
                                 params);
    for (size_t i = 0; i < view.fields.size(); ++i) {
        HardwareField& f = view.fields[i];
        // When no row matches, old results are blanked; the choice lists stay as they are, since
        // the function returns right after.
        if (f.result) f.value = r.eof() ? QString() : r.field(int(i)).toString();
    }
    if (r.eof()) return;
    // Each choice below the edited one is narrowed by the field directly above it. With fields 0
    // to 2 and edited = 0, field 1 lists values from rows that match field 0, and field 2 those
    // that match the present value of field 1. The results had to be filled first, because the
    // field above may be one. Values already chosen are not changed.
    for (int i = edited + 1; i < int(view.fields.size()); ++i) {
        HardwareField& f = view.fields[size_t(i)];
        if (f.result) continue;
        const HardwareField& above = view.fields[size_t(i - 1)];
        f.choices = valuesof(book, view.table, f.field, book.quotedColumn(view.table, above.field) + QStringLiteral(" = ?"),
                             {boundvalue(above)});
    }
}

}  // namespace gj::libraries
