/*
 * Turns a node picked in a library tree into rows of one shared list grid. browselibrary maps the
 * tree number and node to a chapter id, a bill code or a piece of a name; for materials, quotas
 * and equipment that becomes a ListFilter, whose list function builds SQL with listsql, loads it
 * with fillrows and then calls applylayout. The order counts: fillrows resets size, hidden columns
 * and check boxes, so layout and hiding must follow it. Bills go through showbillguide instead,
 * which appends rows one by one from the bill and quota libraries. Open databases, library version
 * and region class come from the ProjectSession.
 */
#include "libraries/library_browse.h"

#include <QHash>
#include <QStringList>

#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::libraries {

namespace {

using Columns = QHash<ListField, QString>;

// Doubles are written with 15 significant digits so that binary rounding noise stays out of the
// cells: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004. A null gives an empty cell rather than a
// zero.
QString celltext(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// The pointer is tested first, so a library that has no database object counts as closed.
bool open(const std::unique_ptr<db::Database>& db) { return db && db->isOpen(); }

// The WHERE text of a filter over a list's columns, its values in `params`;
// nothing when a term names a field the list does not have.
std::optional<QString> whereclause(const ListFilter& filter, const Columns& columns, QVariantList& params) {
    // listsql writes the word WHERE whatever the filter holds, so an empty filter needs a
    // condition that is true for each row.
    if (filter.anyof.isEmpty()) return QStringLiteral("1=1");
    QStringList terms;
    for (const ListTerm& t : filter.anyof) {
        const auto column = columns.constFind(t.field);
        // The whole filter is refused rather than the one term dropped, since the terms are joined
        // by OR and the result would silently differ from what was asked. Values of earlier terms
        // may already be in params; the callers give up without using them.
        if (column == columns.cend()) return std::nullopt;
        const QString text = t.value.toString();
        switch (t.match) {
        // The variant is bound as it is, so a numeric chapter id keeps its type. The continue
        // skips the LIKE text below the switch, which belongs to the pattern matches.
        case Match::Equals:
            terms << *column + QStringLiteral("=?");
            params << t.value;
            continue;
        case Match::BeginsWith:
            params << db::likeStartsWith(text);
            break;
        case Match::Contains:
            params << db::likeContains(text);
            break;
        // Chopping the last character relies on likeContains closing its pattern with a single
        // wildcard: "%ab%" becomes "%ab", which matches names ending in ab.
        case Match::EndsWith:
            params << db::likeContains(text).chopped(1);
            break;
        // The added underscore stands for exactly one character: "%ab_" matches "abc" and "xabc"
        // but neither "ab" nor "abcd".
        case Match::EndsWithOneMore:
            params << db::likeContains(text).chopped(1) + QLatin1Char('_');
            break;
        }
        // Column names come from the fixed Columns tables and go into the text, while values are
        // bound. Each term adds one placeholder and one value in the same order, and that pairing
        // must be kept when a match kind is added.
        terms << *column + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    return QStringLiteral("(") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// One column of a list layout: the data alignment mark ("<", "^", ">" or
// none), the caption and the header's width in half-width characters.
struct Col {
    // Both pointers refer to string literals at the call sites, so a Col owns nothing. The caption
    // is read as UTF-8.
    const char* mark;
    const char* caption;
    int width;
};

// Characters below U+0100 count one and others two, so "单重(kg)" is 2 + 2 + 4 = 8 wide.
int displaywidth(const QString& text) {
    int n = 0;
    for (QChar c : text) n += c.unicode() < 0x100 ? 1 : 2;
    return n;
}

// The header of a layout: captions in row 0, widths in proportion, data
// alignment by column; every header cell from column 1 on centred. Prices
// and costs (a caption ending in 价 or 费) show their cents; the list is
// shared by every layout, so the other columns lose a format they had.
void applylayout(grid::GridData& list, std::initializer_list<Col> cols) {
    QStringList segments;
    QList<bool> money;
    for (const Col& c : cols) {
        const QString caption = QString::fromUtf8(c.caption);
        // The caption is padded with blanks to the wanted width: "名称" at width 43 takes 4 and gets
        // 39 blanks. The max keeps the count from going negative when a caption is wider than its
        // column. A caption must not hold "|", which separates the segments.
        segments << QString::fromLatin1(c.mark) + caption +
                        QString(std::max(0, c.width - displaywidth(caption)), QLatin1Char(' '));
        money << (caption.endsWith(QStringLiteral("价")) || caption.endsWith(QStringLiteral("费")));
    }
    list.applyFormatString(segments.join(QLatin1Char('|')));
    // value(c) gives false past the end of the layout, so grid columns beyond it lose their format
    // too.
    for (int c = 0; c < list.colCount(); ++c) list.setColFormat(c, money.value(c) ? QStringLiteral("0.00") : QString());
    list.setCellAlignment({0, 1, 0, list.colCount() - 1}, Qt::AlignCenter);
}

// The list emptied to its header row and `cols` columns.
void resetlist(grid::GridData& list, int cols) {
    // Cutting the grid to one row drops the data rows; the column count is set before the header
    // is cleared because the cleared range ends at cols - 1.
    list.setFixedRows(1);
    list.setFixedCols(0);
    list.setRowCount(1);
    list.setColCount(cols);
    list.clearCells({0, 0, 0, cols - 1});
    // Hidden and check box states would otherwise carry over from the list shown before:
    // listquotaitems, for one, hides column 1 and makes column 0 a check box column.
    for (int c = 0; c < cols; ++c) {
        list.setColHidden(c, false);
        list.setCheckBoxCol(c, false);
    }
}

// The rows of a query into the list, field k in column k + 1 (columns in
// `skip` left empty); the first `trimmed` fields lose their surrounding
// blanks (catalogues written with fixed-width text fields). False, the list
// unchanged, when the query fails.
bool fillrows(grid::GridData& list, db::Database& lib, const QString& sql, const QVariantList& params, int cols,
              int trimmed = 0, int skip = -1) {
    // The optional lets the recordset outlive the try block, so the query has already succeeded
    // when resetlist empties the grid.
    std::optional<db::Recordset> rs;
    try {
        rs.emplace(lib.query(sql, params));
    } catch (const db::DbError&) {
        return false;
    }
    resetlist(list, cols);
    for (; !rs->eof(); rs->moveNext()) {
        const int row = list.appendRow();
        int col = 1;
        for (int k = 0; k < rs->fieldCount() && col < cols; ++k, ++col) {
            // With skip 3 and 7 columns, five fields land in columns 1, 2, 4, 5 and 6. The step
            // over the skipped column can pass the last one, hence the second bound check below.
            if (col == skip) ++col;
            if (col >= cols) break;
            const QString text = celltext(rs->field(k));
            list.setText(row, col, k < trimmed ? text.trimmed() : text);
        }
    }
    return true;
}

// A list query: its SELECT over `from` with the filter's WHERE, ordered.
std::optional<QString> listsql(const QString& select, const ListFilter& filter, const Columns& columns,
                               const QString& order, QVariantList& params) {
    // Fills params as a side effect, so the text returned and params belong together in one query.
    // The select text may hold no placeholder of its own, since params carries just the filter's
    // values.
    const auto where = whereclause(filter, columns, params);
    if (!where) return std::nullopt;
    return select + QStringLiteral(" WHERE ") + *where + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
}

// The id of a catalogue chapter by its caption; null when there is none. The
// trees of trimmed catalogues show names without their blanks, so those are
// compared trimmed.
QVariant catalogueid(db::Database& db, const QString& table, const QString& name, bool trimmed) {
    if (name.isEmpty()) return {};
    try {
        // In the trimmed case both sides lose their blanks, the stored name through TRIM and the
        // bound one here; trimming one side alone would miss names stored with padding.
        const QString sql = QStringLiteral("SELECT Id FROM ") + db.quotedTable(table) +
                            (trimmed ? QStringLiteral(" WHERE TRIM(Name)=?") : QStringLiteral(" WHERE Name=?"));
        db::Recordset rs = db.query(sql, {trimmed ? name.trimmed() : name});
        if (rs.eof()) return {};
        // Chapters that share a name are not told apart: the first record delivered is taken, and
        // no order is asked for.
        return rs.field(0);
    } catch (const db::DbError&) {
        return {};
    }
}

// The first field of the first row of a lookup; null when none or failing.
QVariant firstvalue(db::Database& db, const QString& sql, const QVariantList& params) {
    // A missing row, a failed query and a NULL field all end as a null variant, which
    // browselibrary takes as "no such chapter" and leaves the list alone.
    try {
        db::Recordset rs = db.query(sql, params);
        if (rs.eof()) return {};
        return rs.field(0);
    } catch (const db::DbError&) {
        return {};
    }
}

// The bill code of a bill node "[code]name"; empty for a chapter node.
QString billcode(const QString& text) {
    // For "[010101]挖土" the closing bracket is at 7 and mid(1, 6) gives "010101". A close below 1
    // covers both a missing bracket (-1) and one in first place (0).
    const int close = text.indexOf(QLatin1Char(']'));
    if (close < 1) return {};
    return text.mid(1, close - 1).trimmed();
}

// ---- bill guide ----

// A row of the guide below the last: kind in column 1, text in column 3, an
// unticked box, the colour of `colourlevel` over the row, outline `level`.
int guiderow(grid::GridData& list, const QString& kind, const QString& text, int colourlevel, int level) {
    // Column 2, the code column, stays empty because these rows are headings and not quotas. The
    // index is returned so that showbillguide can hide the row afterwards.
    const int row = list.appendRow();
    list.setText(row, 1, kind);
    list.setText(row, 3, text);
    list.setCheck(grid::CellRange::cell(row, 0), grid::CheckState::Cleared);
    sheet::setrowcolour(list, row, 1, list.colCount() - 1, colourlevel);
    sheet::setoutline(list, row, level);
    return row;
}

// zyid is the key by which listguidequotas finds the process's quotas in the guide table; name is
// the caption of its 工序 row.
struct Process {
    qint64 zyid = 0;
    QString name;
};

// The processes of a bill (newzyxm by xmid) or of a work content (zyxm by
// nrid).
QList<Process> processes(db::Database& lib, const QString& table, const QString& keyfield, const QVariant& key) {
    // The key field goes into the SQL unquoted, so callers must pass a fixed name. A failing query
    // ends the list with what was read so far, normally nothing, and the guide is then built
    // without these processes.
    QList<Process> out;
    try {
        db::Recordset rs = lib.query(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(lib.quotedTable(table), keyfield),
                                     {key});
        for (; !rs.eof(); rs.moveNext())
            out.append({rs.field(QStringLiteral("zyid")).toLongLong(), rs.text(QStringLiteral("mc"))});
    } catch (const db::DbError&) {
    }
    return out;
}

// The quotas of processes: with two or more, a 工序 row (level-2 colour,
// outline `processlevel`) before each process's quotas at `manylevel`; a
// single process has no row and its quotas come at `onelevel`.
void listprocesses(project::ProjectSession& s, const QList<Process>& list_, int processlevel, int manylevel,
                   int onelevel, grid::GridData& list) {
    // In a library without a version the levels are 2, 3, 2: two processes give headings at
    // outline 2 with quotas at 3, while a single one puts its quotas at 2, directly under the
    // content row. An empty list adds nothing.
    if (list_.size() >= 2) {
        for (const Process& p : list_) {
            guiderow(list, QStringLiteral("工序"), p.name, 2, processlevel);
            listguidequotas(s, p.zyid, false, manylevel, list);
        }
    } else if (list_.size() == 1) {
        listguidequotas(s, list_.first().zyid, false, onelevel, list);
    }
}

// ---- list layouts ----

const Columns& quotacolumns() {
    // Built on the first call and handed out by reference afterwards. There is no Category entry,
    // so a filter on that field makes whereclause refuse and the list stays as it was.
    static const Columns c{{ListField::Chapter, QStringLiteral("sybh")},
                           {ListField::Id, QStringLiteral("id")},
                           {ListField::Code, QStringLiteral("deh")},
                           {ListField::Name, QStringLiteral("mc")}};
    return c;
}

const Columns& materialcolumns() {
    static const Columns c{{ListField::Chapter, QStringLiteral("sybh")},
                           {ListField::Code, QStringLiteral("cjid")},
                           {ListField::Name, QStringLiteral("mc")},
                           {ListField::Category, QStringLiteral("cjlb")}};
    return c;
}

// Chapter and Category name the same column because the item tables store the id of their
// catalogue chapter in Category; browselibrary passes the Id found by catalogueid as the Chapter
// value.
const Columns& catalogcolumns() {
    static const Columns c{{ListField::Chapter, QStringLiteral("Category")},
                           {ListField::Category, QStringLiteral("Category")},
                           {ListField::Id, QStringLiteral("Id")},
                           {ListField::Code, QStringLiteral("Code")},
                           {ListField::Name, QStringLiteral("Name")}};
    return c;
}

}  // namespace

// An empty or unknown class falls to the same column as 一类. The result is pasted into SQL as a
// column name, so it must remain one of these fixed names and not be built from the class text.
QString quotafeecolumn(const QString& regionclass) {
    if (regionclass == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (regionclass == QStringLiteral("三类")) return QStringLiteral("slglf");
    return QStringLiteral("ylglf");
}

// The trees with a kind are the same ones browselibrary has a case for, so a new tree needs an
// entry in both. 0 means a tree without a list.
int browserkindoftree(int tree) {
    switch (tree) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 7: return 5;
    case 8: return 6;
    default: return 0;
    }
}

// Works in two passes because guide and quotas sit in separate databases and cannot be joined:
// first the quota codes filed under zyid are collected, then each is looked up in deb. With byzmid
// the caller passes a content id (V4.0) or the bill id (V5.0) as zyid, and the rows come in zmid
// order.
void listguidequotas(project::ProjectSession& s, qint64 zyid, bool byzmid, int level, grid::GridData& list) {
    LibraryState& l = s.libraries;
    const QString table = l.guidetable();
    if (!open(l.billlibdb) || !open(l.quotalibdb) || table.isEmpty()) return;
    QStringList codes;
    try {
        db::Recordset rs = l.billlibdb->query(QStringLiteral("SELECT * FROM %1 WHERE zyid=?%2")
                                                  .arg(l.billlibdb->quotedTable(table),
                                                       byzmid ? QStringLiteral(" ORDER BY zmid") : QString()),
                                              {zyid});
        for (; !rs.eof(); rs.moveNext()) codes << rs.text(QStringLiteral("deh"));
    } catch (const db::DbError&) {
        return;
    }
    // The price is the sum of labour, material and machine cost plus the management fee of the
    // region class: 10 + 20 + 5 + 3 gives 38. A NULL in one part makes the sum NULL, which
    // celltext shows as an empty cell.
    const QString sql = QStringLiteral("SELECT deh, mc, dw, (dergf+declf+dejxf+%1) AS dj, id FROM deb WHERE deh=?")
                            .arg(quotafeecolumn(s.regionclass));
    for (const QString& code : codes) {
        // Each code has its own try, so a lookup that fails costs that one quota and the rest are
        // still listed.
        try {
            db::Recordset q = l.quotalibdb->query(sql, {code});
            if (q.eof()) continue;  // a code the quota library lacks adds nothing
            const int row = list.appendRow();
            list.setCheck(grid::CellRange::cell(row, 0), grid::CheckState::Cleared);
            // Code, name, unit, price and id go to columns 2 to 6; column 1, the kind, stays empty
            // on a quota row. The column bound keeps a narrower grid from being written past its
            // edge.
            for (int k = 0; k < 5 && k + 2 < list.colCount(); ++k) list.setText(row, k + 2, celltext(q.field(k)));
            sheet::setoutline(list, row, level);
        } catch (const db::DbError&) {
        }
    }
}

// Gives false just when the bill library is not open. For an unknown code it still empties the
// list, shows a bill row without data and returns true, because xmid stays null and no contents
// are read.
bool showbillguide(project::ProjectSession& s, const QString& code, grid::GridData& list) {
    LibraryState& l = s.libraries;
    if (!open(l.billlibdb)) return false;
    db::Database& lib = *l.billlibdb;
    QVariant xmid;
    QStringList bill{QString(), QString(), QString()};
    try {
        db::Recordset rs = lib.query(QStringLiteral("SELECT xmid, bh, mc, dw FROM qdxm WHERE bh=?"), {code});
        if (!rs.eof()) {
            xmid = rs.field(0);
            // Code, name and unit, in the order of columns 2 to 4 of the guide.
            bill = {celltext(rs.field(1)), celltext(rs.field(2)), celltext(rs.field(3))};
        }
    } catch (const db::DbError&) {
    }

    // Step 2: the header and the bill row, 11 columns while filling.
    resetlist(list, 11);
    const int billrow = list.appendRow();
    sheet::setoutline(list, billrow, 0);
    list.setText(billrow, 1, QStringLiteral("清单"));
    list.setRowTexts(billrow, 2, bill);
    list.setCheck(grid::CellRange::cell(billrow, 0), grid::CheckState::Cleared);
    sheet::setrowcolour(list, billrow, 1, list.colCount() - 1, 0);

    // Step 3: the work contents, then the guide by the library's version.
    struct Content {
        qint64 nrid;
        QString text;
    };
    QList<Content> contents;
    if (!xmid.isNull()) try {
            db::Recordset rs =
                lib.query(QStringLiteral("SELECT nrid, mc FROM gznr WHERE xmid=? ORDER BY nrid"), {xmid});
            for (; !rs.eof(); rs.moveNext()) contents.append({rs.field(0).toLongLong(), celltext(rs.field(1))});
        } catch (const db::DbError&) {
        }
    const QString version = l.billlibversion;
    for (const Content& c : contents) {
        const int row = guiderow(list, QStringLiteral("内容"), c.text, 3, 1);
        if (version == QLatin1String("V4.0")) {
            // In V4.0 the guide table is keyed by work content, so the content's nrid takes the
            // place of the process id.
            listguidequotas(s, c.nrid, true, 2, list);
        } else if (version == QLatin1String("V3.0")) {
            // V3.0 files its processes under the bill and not under a content; they are listed
            // once after the loop. The content rows are hidden but remain in the grid and count in
            // the row test of step 4.
            list.setRowHidden(row, true);
        } else if (version.isEmpty()) {
            // Without a version each content has its own processes in zyxm, listed straight below
            // its row.
            listprocesses(s, processes(lib, QStringLiteral("zyxm"), QStringLiteral("nrid"), c.nrid), 2, 3, 2, list);
        }
    }
    if (!contents.isEmpty()) {
        if (version == QLatin1String("V3.0")) {
            listprocesses(s, processes(lib, QStringLiteral("newzyxm"), QStringLiteral("XMID"), xmid), 1, 2, 3, list);
        } else if (version == QLatin1String("V5.0")) {
            // V5.0 has no process level: one 选择 row heads all quotas filed under the bill's own
            // xmid.
            guiderow(list, QStringLiteral("选择"), QStringLiteral("子目指引"), 1, 1);
            listguidequotas(s, xmid.toLongLong(), true, 2, list);
        }
    }

    // Step 4: a single row below the bill is removed.
    if (list.rowCount() == billrow + 2) list.removeRows(billrow + 1);

    // Step 5: the bill-guide header.
    list.setColCount(7);
    // The captions must agree with the columns written by guiderow and listguidequotas. The layout
    // is applied after the cut to 7 columns, since it formats as many columns as the grid then
    // has.
    applylayout(list, {{"", "", 9}, {"<", "类别", 5}, {"<", "编号", 9}, {"<", "名称及说明", 65},
                       {"^", "单位", 7}, {">", "基价", 8}, {"", "ID", 2}});
    // The quota id is filled in but kept out of sight.
    list.setColHidden(6, true);
    list.setColWidthTwips(3, 6000);
    list.setColHidden(5, false);
    return true;
}

bool listquotaitems(project::ProjectSession& s, const ListFilter& filter, grid::GridData& list) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen()) return false;
    // Written back to the session, so code that reads the class later sees the one these prices
    // were made with.
    if (s.regionclass.isEmpty()) s.regionclass = QStringLiteral("一类");
    const QString f = quotafeecolumn(s.regionclass);
    QVariantList params;
    // %1 occurs twice, in the sum and as the last field, and one arg call fills both. The nine
    // fields take columns 1 to 9, leaving column 0 for the check box.
    const auto sql = listsql(QStringLiteral("SELECT id, deh, mc, dw, (dergf+declf+dejxf+%1) AS dejj, dergf, declf, "
                                            "dejxf, %1 FROM deb")
                                 .arg(f),
                             filter, quotacolumns(), QStringLiteral("id"), params);
    if (!sql || !fillrows(list, *lib, *sql, params, 10)) return false;
    applylayout(list, {{"", "", 2}, {"<", "序号", 5}, {"<", "编号", 10}, {"<", "名称及说明", 55}, {"^", "单位", 8},
                       {">", "基价", 9}, {"", "人工费", 8}, {">", "材料费", 8}, {">", "机械费", 8}, {">", "管理费", 8}});
    list.setColHidden(1, true);
    const QString region = common::programstate().region.regioncode;
    // Hiding the management fee does not change the base price in column 5, which still includes
    // it.
    list.setColHidden(9, region == QLatin1String("D") || region == QLatin1String("6") || !s.regionclassshown);
    list.setColHidden(6, false);
    list.setCheckBoxCol(0, true);
    // Libraries priced by the material formula carry no base prices: the
    // name takes the room of the empty price columns.
    if (s.matpricecalc != 0 && list.rowCount() > 1) {
        // Empty cells convert to 0, so the total stays 0 when no item has a price, while a single
        // item at 12.5 keeps the columns. The row test above keeps an empty list from passing for
        // an unpriced one.
        double total = 0;
        for (int r = 1; r < list.rowCount(); ++r) total += list.text(r, 5).toDouble();
        if (total == 0) {
            list.setColWidthTwips(3, 6000);
            for (int c = 6; c <= 9; ++c) list.setColHidden(c, true);
        }
    }
    return true;
}

bool listlibmaterials(project::ProjectSession& s, const ListFilter& filter, grid::GridData& list) {
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen()) return false;
    QVariantList params;
    const auto sql = listsql(QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, cjlb FROM cjb"), filter,
                             materialcolumns(), QStringLiteral("cjid"), params);
    // An unset sql means that the filter names a field materialcolumns lacks, such as Id; the
    // check comes first because *sql must not be read then.
    if (!sql || !fillrows(list, *lib, *sql, params, 7)) return false;
    applylayout(list, {{"", "", 2}, {"<", "材机编号", 9}, {"<", "名称", 43}, {"<", "型号规格", 12}, {"^", "单位", 7},
                       {">", "单价", 8}, {"^", "材机类别", 8}});
    list.setColHidden(6, true);
    list.setColWidthTwips(0, 300);
    list.setColHidden(1, false);
    return true;
}

// The column positions depend on the library kind: the quota price 定额单价 is in column 5 for kind 1,
// 4 for kind 2 and 6 for kind 3. Kinds 0 and 1 read mainmatlibdb, kinds 2 and 3 mainmatcatalog.
bool listmainmaterials(project::ProjectSession& s, const ListFilter& filter, grid::GridData& list) {
    LibraryState& l = s.libraries;
    QVariantList params;
    bool ok = false;
    switch (l.mainmatlibkind) {
    case 0: {
        static const Columns c{{ListField::Chapter, QStringLiteral("sybid")},
                               {ListField::Code, QStringLiteral("bm")},
                               {ListField::Name, QStringLiteral("mc")}};
        const auto sql =
            listsql(QStringLiteral("SELECT bm, mc, xhgg, dw, dj, DWZ FROM zcb"), filter, c, QStringLiteral("bm"), params);
        ok = open(l.mainmatlibdb) && sql && fillrows(list, *l.mainmatlibdb, *sql, params, 7);
        if (ok)
            applylayout(list, {{"", "", 1}, {"<", "材机编号", 9}, {"<", "名称", 43}, {"<", "型号规格", 22},
                               {"^", "单位", 7}, {">", "单价", 8}, {">", "单重(kg)", 12}});
        break;
    }
    case 1: {
        // The names carry their table because CLH exists in both joined tables and would be
        // ambiguous alone.
        static const Columns c{{ListField::Chapter, QStringLiteral("ZCDM.LBID")},
                               {ListField::Code, QStringLiteral("ZCDM.CLH")},
                               {ListField::Name, QStringLiteral("ZCDM.CLM")}};
        // The library has no model column: column 3 stays empty.
        const auto sql = listsql(QStringLiteral("SELECT ZCDM.CLH, ZCDM.CLM, ZCDM.DW, ZCDJ.YSJ, ZCDJ.GYJ FROM ZCDM "
                                                "INNER JOIN ZCDJ ON ZCDJ.CLH=ZCDM.CLH"),
                                 filter, c, QStringLiteral("ZCDM.CLH"), params);
        // The inner join leaves out a material without a price record in ZCDJ and repeats one that
        // has several.
        ok = open(l.mainmatlibdb) && sql && fillrows(list, *l.mainmatlibdb, *sql, params, 7, 0, 3);
        if (ok)
            applylayout(list, {{"", "", 1}, {"<", "材机编号", 9}, {"<", "名称", 43}, {"<", "型号规格", 11},
                               {"^", "单位", 7}, {">", "定额单价", 12}, {">", "指导价", 11}});
        break;
    }
    case 2: {
        const auto sql = listsql(QStringLiteral("SELECT Code, Name, Unit, OrgPrice, BgtPrice, Weight FROM "
                                                "tblMaterialList"),
                                 filter, catalogcolumns(), QStringLiteral("Code"), params);
        ok = open(l.mainmatcatalog) && sql && fillrows(list, *l.mainmatcatalog, *sql, params, 7);
        if (ok)
            applylayout(list, {{"", "", 1}, {"<", "材机编号", 9}, {"<", "名称", 43}, {"^", "单位", 7},
                               {">", "定额单价", 12}, {">", "指导价", 11}, {">", "单重(kg)", 12}});
        break;
    }
    case 3: {
        const auto sql = listsql(QStringLiteral("SELECT Code, Name, SPEC1, SUBTYPE, Unit, OrgPrice, BgtPrice, Weight "
                                                "FROM TBLMATERIALLIST"),
                                 filter, catalogcolumns(), QStringLiteral("Code"), params);
        // The 5 trims Code, Name, SPEC1, SUBTYPE and Unit; the three numbers after them are taken
        // as they come.
        ok = open(l.mainmatcatalog) && sql && fillrows(list, *l.mainmatcatalog, *sql, params, 9, 5);
        if (ok)
            applylayout(list, {{"", "", 1}, {"<", "材机编号", 9}, {"<", "名称", 43}, {"<", "型号规格", 20},
                               {"<", "材料类型", 14}, {"^", "单位", 7}, {">", "定额单价", 12}, {">", "指导价", 11},
                               {">", "单重(kg)", 12}});
        break;
    }
    default:
        break;
    }
    // Reached with a closed library, a refused filter, a failed query or an unknown kind; the grid
    // still shows its former rows, since fillrows empties it just after a successful query.
    if (!ok) return false;
    list.setColWidthTwips(0, 300);
    list.setColHidden(1, false);
    return true;
}

bool listequipment(project::ProjectSession& s, const ListFilter& filter, grid::GridData& list) {
    LibraryState& l = s.libraries;
    if (!open(l.equipmentlib)) return false;
    QVariantList params;
    const auto sql = listsql(QStringLiteral("SELECT Code, Name, Unit, OrgPrice, BgtPrice, WEIGHT FROM "
                                            "TBLEQUIPMENTLIST"),
                             filter, catalogcolumns(), QStringLiteral("Code"), params);
    // The last argument counts fields and not columns: Code, Name, Unit and OrgPrice are trimmed.
    if (!sql || !fillrows(list, *l.equipmentlib, *sql, params, 7, 4)) return false;
    applylayout(list, {{"", "", 1}, {"<", "设备编号", 9}, {"<", "设备名称", 47}, {"^", "单位", 7},
                       {">", "设备原价", 12}, {">", "设备指导价", 15}, {">", "设备单重(kg)", 12}});
    list.setColWidthTwips(0, 300);
    list.setColHidden(1, false);
    return true;
}

// An early return hands back the view as filled so far, with the list rows untouched. The caller
// therefore has to go by listed and not by the grid's contents, which may belong to the node
// before.
BrowseView browselibrary(project::ProjectSession& s, int tree, const BrowseNode& node, grid::GridData& list) {
    // Done before the switch, so a tip from an earlier node does not linger, even for a tree that
    // lists nothing.
    list.setToolTip(QString());
    LibraryState& l = s.libraries;
    BrowseView v;
    switch (tree) {
    case 1: {
        v.noteshown = false;
        const QString code = billcode(node.text);
        // A chapter node has no bracketed code and ends here, keeping the guide that is on show.
        if (code.isEmpty() || !open(l.billlibdb)) return v;
        // The rule of the bill; an empty tip when there is no such bill.
        v.treetip = QString();
        try {
            db::Recordset rs = l.billlibdb->query(QStringLiteral("SELECT RULE FROM qdxm WHERE bh=?"), {code});
            if (!rs.eof()) v.treetip = QStringLiteral("计算规则:") + celltext(rs.field(0));
        } catch (const db::DbError&) {
        }
        v.listed = showbillguide(s, code, list);
        return v;
    }
    case 2: {
        if (!open(l.quotalibdb)) return v;
        bool ok = false;
        // The key is one leading character followed by the chapter id, so "a12" gives 12. A key
        // without a number falls back to chapter 1.
        qint64 chapter = node.key.mid(1).toLongLong(&ok);
        if (!ok) chapter = 1;
        QVariant syid, note;
        try {
            db::Recordset rs = l.quotalibdb->query(QStringLiteral("SELECT syID, note FROM deSYB WHERE id=?"), {chapter});
            if (rs.eof()) return v;
            syid = rs.field(0);
            note = rs.field(1);
        } catch (const db::DbError&) {
            return v;
        }
        v.note = celltext(note);
        // deSYB is searched by id, but the quotas refer to their chapter by syID, so the value
        // read above is used and not the number from the key.
        v.listed = listquotaitems(s, ListFilter::where(ListField::Chapter, Match::Equals, syid), list);
        // The note takes the stage just for a chapter without quotas of its own: a row count of 1
        // is the header alone. The test of listed comes first, as the count says nothing after a
        // failed listing.
        v.noteshown = v.listed && list.rowCount() <= 1 && !v.note->isEmpty();
        return v;
    }
    case 3: {
        v.noteshown = false;
        if (!open(l.quotalibdb) || node.text.isEmpty()) return v;
        const QVariant sybid =
            firstvalue(*l.quotalibdb, QStringLiteral("SELECT sybid FROM cjsyb WHERE btm=?"), {node.text});
        if (sybid.isNull()) return v;
        v.listed = listlibmaterials(s, ListFilter::where(ListField::Chapter, Match::Equals, sybid), list);
        return v;
    }
    case 4: {
        // The chapter's main materials, found the way the open library kind
        // keys its chapters.
        v.noteshown = false;
        QVariant chapter;
        switch (l.mainmatlibkind) {
        case 0:
            if (!open(l.mainmatlibdb) || node.text.isEmpty()) return v;
            chapter = firstvalue(*l.mainmatlibdb, QStringLiteral("SELECT sybid FROM zcsyb WHERE btm=?"), {node.text});
            break;
        case 1: {
            // This kind takes the id from the key and not from the caption. With an unusable key
            // or a closed library chapter stays null and the check after the switch ends the case.
            bool ok = false;
            const qint64 id = node.key.mid(1).toLongLong(&ok);
            if (ok && open(l.mainmatlibdb)) chapter = id;
            break;
        }
        case 2:
        case 3:
            if (!open(l.mainmatcatalog)) return v;
            // Kind 3 compares names trimmed, in line with the trimming of its list fields; kind 2
            // needs an exact match.
            chapter = catalogueid(*l.mainmatcatalog,
                                  l.mainmatlibkind == 2 ? QStringLiteral("tblMaterialCatalog")
                                                        : QStringLiteral("TBLMATERIALCATALOG"),
                                  node.text, l.mainmatlibkind == 3);
            break;
        default:
            break;
        }
        if (chapter.isNull()) return v;
        v.listed = listmainmaterials(s, ListFilter::where(ListField::Chapter, Match::Equals, chapter), list);
        return v;
    }
    case 7: {
        // A unit "number name": the quota items whose names share characters
        // of the name.
        const int blank = node.text.indexOf(QLatin1Char(' '));
        if (blank < 0) return v;
        const QString name = node.text.mid(blank + 1).trimmed();
        if (name.isEmpty()) return v;
        // For "3 混凝土基础" the name has five characters and the filter finds items containing "混凝" or
        // "土基". For "3 模板", under four characters, it finds items whose name ends in "模板".
        const ListFilter f =
            name.size() >= 4
                ? ListFilter::where(ListField::Name, Match::Contains, name.mid(0, 2))
                      .orwhere(ListField::Name, Match::Contains, name.mid(2, 2))
                : ListFilter::where(ListField::Name, Match::EndsWith, name.left(2));
        v.listed = listquotaitems(s, f, list);
        return v;
    }
    case 8: {
        if (!open(l.equipmentlib)) return v;
        // Equipment chapters are compared trimmed, like the text fields of the equipment list.
        const QVariant chapter = catalogueid(*l.equipmentlib, QStringLiteral("TBLEQUIPMENTCATALOG"), node.text, true);
        if (chapter.isNull()) return v;
        v.listed = listequipment(s, ListFilter::where(ListField::Chapter, Match::Equals, chapter), list);
        return v;
    }
    default:
        return v;
    }
}

}  // namespace gj::libraries
