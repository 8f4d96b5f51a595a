/*
 * Keeps the state of a quota library window and fills its two grids from a library file by SQL.
 * Opening a file replaces the connection and the chapter tree; showing a chapter or searching then
 * fills the quota grid, and entering one of its cells fills the composition grid for that row's
 * code. The caption carries the mode: managing() reads it, and the grid colours, summary rows and
 * tool flags follow from it. Cell colours are more than display, since the editing rule reads them
 * back from the grid. Reads that fail are swallowed, while a note that cannot be saved is reported
 * to the user.
 */
#include "libraries/quota_library_window.h"

#include <QColor>
#include <QFileInfo>

#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::libraries {

// The lowest byte is red, the next green, the third blue. kCellEditable, 16775408 or hex FFF8F0,
// thus gives red 240, green 248, blue 255.
QColor librarycolour(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// An invalid QColor means that the cell has no colour of its own. A cell of any other colour than
// the editable one is refused even in a managing mode, so painting a cell white is what locks it.
// Row 0 and column 0 are the fixed headers and are refused first.
bool colourruleeditable(const grid::GridData& g, int row, int col, bool editpressed, bool managing) {
    if (!editpressed || row < 1 || col < 1 || !g.isValidCell(row, col)) return false;
    const QColor own = g.backColor(row, col);
    if (own == librarycolour(kCellEditable)) return true;
    return !own.isValid() && managing;
}

namespace {

// The position in this list is the column number that the rest of the code uses literally, so
// moving an entry means changing each setText, colour range and column test as well. The empty
// first entry belongs to the fixed column.
const QStringList kQuotaHeaders{QString(), QStringLiteral("定额编号"), QStringLiteral("子目名称"),
                                QStringLiteral("单位"), QStringLiteral("基价"), QStringLiteral("人工费"),
                                QStringLiteral("材料费"), QStringLiteral("机械费"), QStringLiteral("管理费"),
                                QStringLiteral("索引编号")};
// Positions count here too: column 1 is the code, 5 to 7 also take the sums of writesums, and 7 is
// the amount that stays editable in the managing modes.
const QStringList kCompHeaders{QString(), QStringLiteral("材机编号"), QStringLiteral("材机名称"),
                               QStringLiteral("型号规格"), QStringLiteral("单位"), QStringLiteral("定额单价"),
                               QStringLiteral("市场单价"), QStringLiteral("消耗量"), QStringLiteral("材机类别")};

QString fixed2(double v) { return librarymoney(v); }

// The summary rows under a composition in the managing modes.
const QStringList kSumNames{QStringLiteral("人工费"), QStringLiteral("材料费"), QStringLiteral("机械费"),
                            QStringLiteral("合计")};

// A library price as money; nothing for none or 0.
QString moneytext(const QVariant& v) {
    // Null is tested before the conversion, and a value that is not a number is shown as it is
    // stored. The test for zero comes after rounding, so 0.004 shows nothing, while 0.005 counts
    // as a cent.
    if (v.isNull()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    return num::roundHalfAway(d, 2) == 0 ? QString() : fixed2(d);
}

// A resource class by its name; a class the program does not know keeps
// its number.
QString classname(const QString& cls) {
    static const QStringList names{QString(),              QStringLiteral("人工"), QStringLiteral("材料"),
                                   QStringLiteral("机械"), QStringLiteral("配合比"), QStringLiteral("主材"),
                                   QStringLiteral("设备"), QStringLiteral("其他费"), QStringLiteral("管理费")};
    bool ok = false;
    const int n = cls.trimmed().toInt(&ok);
    // Class 0 and numbers past the list come back unchanged: "2" gives 材料, but "0" and "9" stay as
    // they are. The bound follows the size of the list, so a new name at its end is picked up by
    // itself.
    return ok && n >= 1 && n < names.size() ? names.at(n) : cls;
}

void setheaders(grid::GridData& g, const QStringList& headers) {
    g.setColCount(int(headers.size()));
    g.setRowCount(1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setRowTexts(0, 0, headers);
    g.setColWidthTwips(0, 225);  // the narrow fixed column
}

}  // namespace

// The sign is taken from the rounded value, so -0.004 gives "0.00" and not "-0.00". Grouping works
// on the absolute value, where no minus sign can be counted as a digit.
QString librarymoney(double v) {
    const double r = num::roundHalfAway(v, 2);
    const QString t = num::formatDecimals(std::abs(r), 2);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot);
    // Commas go in from the right, so an insertion never shifts a position still to come.
    // "1234567" takes one at 4 and one at 1 and becomes "1,234,567"; "567" starts at 0 and gets
    // none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (r < 0 ? QStringLiteral("-") : QString()) + whole + frac;
}

QuotaLibraryWindow::QuotaLibraryWindow(QString programFolder, LibraryLevels levels)
    : m_home(std::move(programFolder)), m_levels(std::move(levels)),
      m_quota(std::make_unique<grid::GridData>()), m_comp(std::make_unique<grid::GridData>()) {
    setheaders(*m_quota, kQuotaHeaders);
    setheaders(*m_comp, kCompHeaders);
    m_quota->setColHidden(9, true);
    // A default that the form may replace. It holds this and reads m_home only when called.
    choosesupplementfile = [this] {
        return common::filedialog({}, 1, m_home + QLatin1Char('/') + kQuotaFolder, QStringLiteral("导入补充定额"),
                                  QStringLiteral("定额库|*.dde|"), QStringLiteral("dde"), QStringLiteral("dde"));
    };
}

QuotaLibraryWindow::~QuotaLibraryWindow() = default;

bool QuotaLibraryWindow::isopen() const { return m_lib.quotalibdb && m_lib.quotalibdb->isOpen(); }
// The window keeps ownership. The pointer is null until a library has been opened, and a later
// successful dkdek puts another connection in its place, so callers should not hold on to it.
db::Database* QuotaLibraryWindow::database() const { return m_lib.quotalibdb.get(); }

void QuotaLibraryWindow::showerror(const QString& text) const { ui::tell(text, ui::Style::Exclamation); }

// ---------------------------------------------------------------------------
// Opening

bool QuotaLibraryWindow::dkdek(const QString& path) {
    if (onpickertarget) onpickertarget();
    // The connection and the chapters are built in locals and handed to the members only after the
    // try block, which is why a failure can return false with the old library still in place.
    auto dbp = std::make_unique<db::Database>();
    QList<DekChapter> chapters;
    try {
        // A library the user may not write is shown; its edits are refused
        // as a permission fault.
        dbp->openWritableOrReadOnly(path);
        // Throwing here sends a readable database without these tables down the same path as a
        // file that cannot be opened.
        if (!dbp->hasTable(QStringLiteral("deb")) || !dbp->hasTable(QStringLiteral("cjb")))
            throw db::DbError(kBadQuotaLibrary);
        // The work tables live on this connection only: showing and merging
        // write nothing into the library file.
        dbp->executeScript(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS jcjs1 (cjid1 TEXT COLLATE NOCASE, cjid TEXT COLLATE NOCASE, gcl REAL);"
            "CREATE TEMP TABLE IF NOT EXISTS rcj (cjid TEXT COLLATE NOCASE, dedj REAL, scdj REAL, nbdj REAL,"
            " cj REAL, gcl REAL);"));
        // The chapter table is optional: a library without it opens with an empty tree.
        if (dbp->hasTable(QStringLiteral("desyb"))) {
            db::Recordset rs = dbp->query(QStringLiteral("select id,syid,nodeid,btm from desyb order by rowid"));
            // Entries are indexes into chapters, and last[0] stays unused. Rows with outline
            // lengths 4, 8, 8, 4 become nodes 0 to 3 with parents -1, 0, 0, -1. Parents are found
            // by row order and length alone, so the query must keep the rowid order.
            int last[5] = {-1, -1, -1, -1, -1};  // last node of outline length 4, 8, 12, 16
            for (; !rs.eof(); rs.moveNext()) {
                const int len = int(rs.text(QStringLiteral("nodeid")).size());
                int parent = -1;
                int level = 0;
                if (len <= 4) {
                    level = 1;
                } else if (len == 8 || len == 12 || len == 16) {
                    level = len / 4;
                    parent = last[level - 1];
                    // A row whose parent level has no open node is dropped and leaves last as it
                    // was.
                    if (parent < 0) continue;
                } else if (len > 16) {
                    level = 0;  // below the last fourth-level node, never a parent itself
                    parent = last[4];
                    if (parent < 0) continue;
                } else {
                    // Lengths between 5 and 15 that are not 8 or 12 fit no level, so the row gets
                    // no node.
                    continue;
                }
                DekChapter c;
                c.id = rs.field(QStringLiteral("id")).toLongLong();
                c.syid = rs.text(QStringLiteral("syid"));
                c.text = rs.text(QStringLiteral("btm"));
                c.parent = parent;
                chapters.append(c);
                if (level >= 1) {
                    last[level] = int(chapters.size()) - 1;
                    // Deeper levels are closed when a new node starts, or a later row could attach
                    // to the previous branch. After lengths 4, 8, 12 and another 8, a row of
                    // length 16 finds last[3] at -1 and is dropped.
                    for (int l = level + 1; l <= 4; ++l) last[l] = -1;
                }
            }
        }
    } catch (const db::DbError&) {
        // A file that is no quota library: the window keeps what it shows.
        return false;
    }

    // The switch to the new library starts here. readversionrows works on m_lib, so the connection
    // and path have to be set before it is called.
    m_lib.quotalibdb = std::move(dbp);
    m_lib.quotalibpath = path;
    readversionrows(m_lib);
    m_path = path;
    m_chapters = chapters;
    m_curchapter.clear();
    // Until showchapter sets this again, savenote writes no chapter note, so a note cannot land on
    // a chapter of the library shown before.
    m_hascurchapter = false;
    m_query = {};
    for (QString& n : m_notes) n.clear();

    // Management classes: xtb row 2, "NULL" entries left out.
    try {
        if (m_lib.quotalibdb->hasTable(QStringLiteral("xtb"))) {
            db::Recordset rs = m_lib.quotalibdb->query(QStringLiteral("select * from xtb where id=2"));
            if (!rs.eof()) {
                QStringList list;
                // Field 0 is the id, so the names are read from fields 1 to 3. Without the table
                // or the row, the class list and the current class stay as they were.
                for (int i = 1; i <= 3 && i < rs.fieldCount(); ++i) {
                    const QVariant v = rs.field(i);
                    if (v.isNull() || v.toString() == QStringLiteral("NULL")) continue;
                    list << v.toString();
                }
                m_classes = list;
                // The choice is disabled for exactly one class. An empty list leaves it enabled
                // with an empty current class, which feecolumn treats like the first class.
                m_classesenabled = list.size() != 1;
                m_gclb = list.isEmpty() ? QString() : list.first();
            }
        }
    } catch (const db::DbError&) {
    }
    emptylists();
    return true;
}

int QuotaLibraryWindow::chapterindex(qint64 id) const {
    for (int i = 0; i < m_chapters.size(); ++i)
        if (m_chapters[i].id == id) return i;
    return -1;
}

// The result is put into SQL text as a column name, where a parameter cannot stand, so it comes
// from these four literals and never from m_gclb itself. An unknown or empty class falls back to
// ylglf.
QString QuotaLibraryWindow::feecolumn() const {
    if (m_gclb == QStringLiteral("二类")) return QStringLiteral("elglf");
    if (m_gclb == QStringLiteral("三类")) return QStringLiteral("slglf");
    if (m_gclb == QStringLiteral("四类")) return QStringLiteral("sl1glf");
    return QStringLiteral("ylglf");
}

// Row 0 holds the headers, so a row count of 1 empties a grid without losing them.
void QuotaLibraryWindow::emptylists() {
    {
        grid::GridData::Rebuild r(*m_quota);
        m_quota->setRowCount(1);
    }
    {
        grid::GridData::Rebuild r(*m_comp);
        m_comp->setRowCount(1);
    }
}

// ---------------------------------------------------------------------------
// Chapters, the quota grid and one quota item

void QuotaLibraryWindow::showchapter(qint64 chapterid) {
    if (!isopen()) return;
    QVariant syid;
    try {
        // An id that is not found, or a failed read, returns before the current chapter and the
        // grid are touched.
        db::Recordset rs = m_lib.quotalibdb->query(QStringLiteral("select syid,note from desyb where id=?"), {chapterid});
        if (rs.eof()) return;
        syid = rs.field(QStringLiteral("syid"));
        m_notes[0] = rs.text(QStringLiteral("note"));
    } catch (const db::DbError&) {
        return;
    }
    m_curchapter = syid.toString();
    m_hascurchapter = true;
    fillquotagrid({QuotaQuery::Chapter, syid});
    if (onpickertarget) onpickertarget();
    // Import is switched off for every chapter first, so that only the branch for 补充定额 below can
    // enable it.
    m_import = false;
    const int i = chapterindex(chapterid);
    const QString text = i >= 0 ? m_chapters[i].text : QString();
    // The chapter's title alone switches the mode: one containing 补充定额 opens managing with editing
    // pressed in. Going on to another chapter ends the mode only if the caption contains 定额管理;
    // under any other caption the mode stays.
    if (text.contains(QStringLiteral("补充定额"))) {
        setmode(kDekManageCaption, kCellEditable, true);
        settools(true);
        m_import = true;
    } else if (m_caption.contains(QStringLiteral("定额管理"))) {
        setmode(kDekCaption, kCellReadOnly, false);
        settools(false);
    }
}

// Only the state is stored; no grid is painted here. The caption is more than a title, because
// managing() searches it for 管理.
void QuotaLibraryWindow::setmode(const QString& caption, int back, bool edit) {
    m_caption = caption;
    m_quotaback = back;
    m_editpressed = edit;
}

void QuotaLibraryWindow::settools(bool on) { m_insert = m_delete = m_calc = on; }

void QuotaLibraryWindow::fillquotagrid(const QuotaQuery& query) {
    m_query = query;
    QString where;
    QVariant value = query.value;
    switch (query.kind) {
    case QuotaQuery::Chapter: where = QStringLiteral("sybh=?"); break;
    case QuotaQuery::CodeLike:
    case QuotaQuery::NameLike: {
        // The typed text is matched literally, so the wildcards of LIKE are escaped. The backslash
        // has to go first, or those added for % and _ would be doubled. Typing 5%_a gives the
        // pattern %5\%\_a%.
        QString t = query.value.toString();
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        value = QLatin1Char('%') + t + QLatin1Char('%');
        where = (query.kind == QuotaQuery::CodeLike ? QStringLiteral("deh") : QStringLiteral("mc")) +
                QStringLiteral(" like ? escape '\\'");
        break;
    }
    case QuotaQuery::None: break;
    }
    grid::GridData& g = *m_quota;
    {
        grid::GridData::Rebuild r(g);
        g.setRowCount(1);
        // A query of kind None leaves the condition empty, so the grid ends with its header row
        // only.
        if (isopen() && !where.isEmpty()) {
            const QString fee = feecolumn();
            try {
                const bool hasfee = m_lib.quotalibdb->hasColumn(QStringLiteral("deb"), fee);
                // A library without the fee column of the current class still lists its items. In
                // SQL a sum with null is null, so 基价 then stays empty along with 管理费, while the
                // three other costs are shown.
                const QString feeexpr = hasfee ? fee : QStringLiteral("null");
                db::Recordset rs = m_lib.quotalibdb->query(
                    QStringLiteral("select deh,mc,dw,(dergf+declf+dejxf+%1) as dj,dergf,declf,dejxf,%1 as glf,sybh "
                                   "from deb where %2 order by id")
                        .arg(feeexpr, where),
                    {value});
                for (; !rs.eof(); rs.moveNext()) {
                    const int row = g.appendRow();
                    g.setText(row, 1, rs.text(QStringLiteral("deh")));
                    g.setText(row, 2, rs.text(QStringLiteral("mc")));
                    g.setText(row, 3, rs.text(QStringLiteral("dw")));
                    g.setText(row, 4, moneytext(rs.field(QStringLiteral("dj"))));
                    g.setText(row, 5, moneytext(rs.field(QStringLiteral("dergf"))));
                    g.setText(row, 6, moneytext(rs.field(QStringLiteral("declf"))));
                    g.setText(row, 7, moneytext(rs.field(QStringLiteral("dejxf"))));
                    g.setText(row, 8, moneytext(rs.field(QStringLiteral("glf"))));
                    g.setText(row, 9, rs.text(QStringLiteral("sybh")));
                }
            } catch (const db::DbError&) {
            }
        }
        // Hidden on every fill; colourquotagrid may show it again, so it has to run after this.
        g.setColHidden(9, true);
        colourquotagrid();
    }
    // Sized once the rows are in, so a view hears it.
    g.autoSizeColumns(2, 2);
    grid::restorecolumnwidths(g, quotawidths);
    // Row 1 becomes current while the column is kept, but never the fixed column 0. With no rows
    // the current cell is left alone.
    if (g.rowCount() > 1) g.setCurrentCell(1, std::max(1, g.currentCol()));
    if (onpickertarget) onpickertarget();
}

void QuotaLibraryWindow::colourquotagrid() {
    grid::GridData& g = *m_quota;
    if (!managing() || g.rowCount() < 2) return;
    const int last = g.colCount() - 1;
    // 基价 is computed by the query and not stored, so it is painted white to keep it from being
    // edited.
    g.setBackColor({1, 4, g.rowCount() - 1, 4}, librarycolour(kCellReadOnly));
    // At the user level the white range runs from column 4 to the last, which leaves code, name
    // and unit editable. At other levels columns 5 to 8 keep no colour of their own here, and the
    // index column becomes visible.
    if (m_caption == quotalevelcaption(LibraryLevel::User))
        g.setBackColor({1, 4, g.rowCount() - 1, last}, librarycolour(kCellReadOnly));
    else
        g.setColHidden(9, false);
}

// Grid 0 is the quota grid, any other number the composition grid. The fills auto-size column 2
// and then apply these strings, so widths not stored here do not come back after the next fill.
void QuotaLibraryWindow::rememberwidths(int gridno) {
    (gridno == 0 ? quotawidths : compwidths) = grid::columnwidths(gridno == 0 ? *m_quota : *m_comp);
}

// The header row and rows out of range give an empty string, which callers take as no item.
QString QuotaLibraryWindow::codeat(int row) const {
    return row >= 1 && row < m_quota->rowCount() ? m_quota->text(row, 1) : QString();
}

QString QuotaLibraryWindow::currentcode() const { return codeat(m_quota->currentRow()); }

void QuotaLibraryWindow::showquota(const QString& code) {
    if (!isopen()) return;
    db::Database& db = *m_lib.quotalibdb;
    // Cleared before the lookup, so an item without a row in dePAG does not show the notes of the
    // previous one.
    m_notes[1].clear();
    m_notes[2].clear();
    try {
        if (db.hasTable(QStringLiteral("dePAG"))) {
            db::Recordset rs = db.query(QStringLiteral("select nr,fz from dePAG where deh=?"), {code});
            if (!rs.eof()) {
                m_notes[1] = rs.text(QStringLiteral("nr"));
                m_notes[2] = rs.text(QStringLiteral("fz"));
            }
        }
    } catch (const db::DbError&) {
    }
    if (conversionshown && onconversion) onconversion(code);

    grid::GridData& g = *m_comp;
    {
        grid::GridData::Rebuild r(g);
        g.setRowCount(1);
        try {
            // The inner join leaves out entries whose cjid has no row in cjb; writesums joins the
            // same way, so its sums cover the entries listed here.
            db::Recordset rs = db.query(
                QStringLiteral("select cjb.cjid,cjb.mc,cjb.xhgg,cjb.dw,cjb.dedj,cjb.scdj,decjb.sl,cjb.cjlb "
                               "from decjb inner join cjb on decjb.cjid=cjb.cjid where decjb.deh=? order by decjb.rowid"),
                {code});
            for (; !rs.eof(); rs.moveNext()) {
                const int row = g.appendRow();
                g.setText(row, 1, rs.text(QStringLiteral("cjid")));
                g.setText(row, 2, rs.text(QStringLiteral("mc")));
                g.setText(row, 3, rs.text(QStringLiteral("xhgg")));
                g.setText(row, 4, rs.text(QStringLiteral("dw")));
                g.setText(row, 5, moneytext(rs.field(QStringLiteral("dedj"))));
                g.setText(row, 6, moneytext(rs.field(QStringLiteral("scdj"))));
                const std::optional<double> sl = compositionamount(m_lib, rs.field(QStringLiteral("sl")));
                g.setText(row, 7, sl ? num::plainText(*sl) : QString());
                g.setText(row, 8, classname(rs.text(QStringLiteral("cjlb"))));
            }
        } catch (const db::DbError&) {
        }
        // An item without entries still gets one blank row, which keeps the colour ranges and the
        // current cell below valid. It counts in datarows, so its code and amount cells are
        // editable in a managing mode.
        if (g.rowCount() < 2) g.appendRow();
        const int datarows = g.rowCount() - 1;
        // Everything is painted white first and the editable columns are painted over it
        // afterwards; the other order would lock them.
        g.setBackColor({1, 1, g.rowCount() - 1, g.colCount() - 1}, librarycolour(kCellReadOnly));

        // The unit list of the quota grid's 单位 column.
        m_unitlist.clear();
        const grid::GridData& q = *m_quota;
        // kUnitList begins with a separator, so the current unit becomes the first choice: "m3"
        // gives "m3|100m3|10m3|" and so on. Outside column 3 or a managing mode the list stays
        // empty and clears the drop-down.
        if (managing() && q.rowCount() > 1 && q.currentCol() == 3 && q.currentRow() >= 1)
            m_unitlist = q.text(q.currentRow(), 3) + kUnitList;
        m_quota->setComboList(m_unitlist);

        if (managing()) {
            g.setBackColor({1, 1, datarows, 1}, librarycolour(kCellEditable));
            g.setBackColor({1, 7, datarows, 7}, librarycolour(kCellEditable));
            for (const QString& name : kSumNames) g.setText(g.appendRow(), 2, name);
            // The summary rows are for reading only.
            g.setBackColor({datarows + 1, 1, g.rowCount() - 1, g.colCount() - 1}, librarycolour(kCellReadOnly));
            // Has to follow the appending of the rows, because writesums finds them by the names
            // in column 2.
            writesums(code);
        }
    }
    g.autoSizeColumns(2, 2);
    grid::restorecolumnwidths(g, compwidths);
    g.setCurrentCell(1, std::max(1, g.currentCol()));
}

// The summary rows under a composition in the managing modes: per class
// (labour, material with mixes, machine) the cost its entries make at
// their quota prices (column 5), the cost the quota item stores (column 6)
// and stored minus made (column 7); 合计 adds up the three rows above it in
// every column, so that it compares like with like (the item's 管理费 is
// part of no class and of neither side). Written again after every
// consumption edit, so the rows always show the composition on screen.
void QuotaLibraryWindow::writesums(const QString& code) {
    grid::GridData& g = *m_comp;
    // The four rows stand last, without a code (rows inserted or removed
    // above them move them).
    int first = -1;
    // The search runs upwards from the last place where four rows fit. With a header, 3 entries
    // and 4 summary rows there are 8 rows, and the match is at row 4. With fewer than five rows
    // the loop does not run.
    for (int r = g.rowCount() - 4; r >= 1 && first < 0; --r) {
        bool match = true;
        for (int i = 0; i < 4; ++i)
            match = match && g.text(r + i, 1).isEmpty() && g.text(r + i, 2) == kSumNames[i];
        if (match) first = r;
    }
    // Outside the managing modes there are no summary rows, and the call changes nothing.
    if (first < 0 || !isopen()) return;
    db::Database& db = *m_lib.quotalibdb;
    double made[3] = {0, 0, 0};
    double stored[3] = {0, 0, 0};
    try {
        db::Recordset rs =
            db.query(QStringLiteral("select cjb.dedj,decjb.sl,cjb.cjlb from decjb inner join cjb on "
                                    "decjb.cjid=cjb.cjid where decjb.deh=? order by decjb.rowid"),
                     {code});
        for (; !rs.eof(); rs.moveNext()) {
            const QString cls = rs.text(QStringLiteral("cjlb")).trimmed();
            const int k = cls == QStringLiteral("1")                                   ? 0
                          : (cls == QStringLiteral("2") || cls == QStringLiteral("4")) ? 1
                          : cls == QStringLiteral("3")                                 ? 2
                                                                                       : -1;
            // Entries of other classes, such as 主材 or 设备, enter none of the sums.
            if (k < 0) continue;
            const std::optional<double> sl = compositionamount(m_lib, rs.field(QStringLiteral("sl")));
            // An entry without a usable amount counts as 0.
            made[k] += sl.value_or(0) * rs.number(QStringLiteral("dedj"));
        }
        db::Recordset q = db.query(QStringLiteral("select dergf,declf,dejxf from deb where deh=?"), {code});
        if (!q.eof()) {
            stored[0] = q.number(QStringLiteral("dergf"));
            stored[1] = q.number(QStringLiteral("declf"));
            stored[2] = q.number(QStringLiteral("dejxf"));
        }
    } catch (const db::DbError&) {
    }
    double totalmade = 0, totalstored = 0;
    for (int i = 0; i < 3; ++i) {
        const int row = first + i;
        g.setText(row, 5, fixed2(made[i]));
        g.setText(row, 6, fixed2(stored[i]));
        g.setText(row, 7, fixed2(stored[i] - made[i]));
        // Rounded parts are added so that the total matches the figures shown above it. Three
        // costs of 10.004 show as 10.00 each and total 30.00; three of 10.004, 20.004 and 30.004
        // total 60.00, where the raw sum would show 60.01.
        totalmade += num::roundHalfAway(made[i], 2);
        totalstored += num::roundHalfAway(stored[i], 2);
    }
    g.setText(first + 3, 5, fixed2(totalmade));
    g.setText(first + 3, 6, fixed2(totalstored));
    g.setText(first + 3, 7, fixed2(totalstored - totalmade));
}

// Takes the first row in display order whose code, or name, starts with the text, ignoring case.
// Without a match the current cell stays where it is.
bool QuotaLibraryWindow::selectquotarow(const QString& prefix, bool byname) {
    grid::GridData& g = *m_quota;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.text(r, byname ? 2 : 1).startsWith(prefix, Qt::CaseInsensitive)) {
            g.setCurrentCell(r, std::max(1, g.currentCol()));
            return true;
        }
    }
    return false;
}

void QuotaLibraryWindow::search(const QString& text) {
    if (text.isEmpty()) return;
    // The comparison is case-sensitive, so texts that differ only in case are both kept.
    if (!m_searchlist.contains(text)) m_searchlist << text;
    fillquotagrid({QuotaQuery::CodeLike, text});
    if (selectquotarow(text)) return;
    // Names are searched only when no code contains the text. If "5-12" occurs only inside a code
    // such as "A5-12", the code list stays, with its first row current.
    if (m_quota->rowCount() < 2 || m_quota->currentRow() < 1) {
        fillquotagrid({QuotaQuery::NameLike, text});
        selectquotarow(text, true);
    }
}

void QuotaLibraryWindow::savenote(int box, const QString& text) {
    // Keeps the index inside the three entries of m_notes.
    if (box < 0 || box > 2) return;
    m_notes[box] = text;
    if (!isopen()) return;
    db::Database& db = *m_lib.quotalibdb;
    try {
        if (box == 0) {
            if (!m_hascurchapter) return;
            // The row is matched by syid and not by id, so chapters sharing a syid get the same
            // note.
            db.execute(QStringLiteral("update desyb set note=? where syid=?"), {text, m_curchapter});
            return;
        }
        const QString code = currentcode();
        if (code.isEmpty() || !db.hasTable(QStringLiteral("dePAG"))) return;
        const QString field = box == 1 ? QStringLiteral("nr") : QStringLiteral("fz");
        db::Transaction t(db);
        // An update that touches no row means the item has no notes yet, so a row is inserted with
        // this field only. Both statements share the transaction, so the note is stored only once
        // commit is reached.
        if (db.execute(QStringLiteral("update dePAG set %1=? where deh=?").arg(field), {text, code}) == 0)
            db.execute(QStringLiteral("insert into dePAG (deh,%1) values (?,?)").arg(field), {code, text});
        t.commit();
    } catch (const db::DbError& e) {
        showerror(e.message());
    }
}

void QuotaLibraryWindow::entercell(int gridno, int row, int col) {
    m_focusgrid = gridno == 0 ? QStringLiteral("0") : QStringLiteral("1");
    m_insert = m_delete = managing();
    grid::GridData& g = gridno == 0 ? *m_quota : *m_comp;
    m_materialbutton = false;
    if (gridno == 0) {
        // On the header row the code is empty, and the composition on screen stays.
        const QString code = codeat(row);
        if (!code.isEmpty()) showquota(code);
        // Comes after showquota, which sets the drop-down itself. showquota goes by the grid's
        // current cell and not by the row and col given here.
        if (col == m_quota->colCount() - 1) m_quota->setComboList({});
    } else if (managing()) {
        m_comp->setComboList({});
        m_materialbutton = col == 1;
        if (m_materialbutton) m_comp->setComboList(QStringLiteral("..."));
    }
    // The count takes in all rows below the header, summary rows included: 3 entries in a managing
    // mode, entered at row 2, column 1, give 共7行,2行,1列.
    m_status = QStringLiteral("共%1行,%2行,%3列").arg(g.rowCount() - 1).arg(row).arg(col);
}

bool QuotaLibraryWindow::celleditable(int gridno, int row, int col) const {
    return colourruleeditable(gridno == 0 ? *m_quota : *m_comp, row, col, m_editpressed, managing());
}

QString QuotaLibraryWindow::materialchapter(const QString& cjid) const {
    if (!isopen()) return {};
    try {
        // Two steps: the material's sybh, then the heading stored for it. A closed library, an
        // unknown material, a null sybh or a missing cjsyb table gives an empty text.
        const QVariant sybh = m_lib.quotalibdb->scalar(QStringLiteral("select sybh from cjb where cjid=?"), {cjid});
        if (sybh.isNull() || !m_lib.quotalibdb->hasTable(QStringLiteral("cjsyb"))) return {};
        return m_lib.quotalibdb->scalar(QStringLiteral("select btm from cjsyb where sybid=?"), {sybh}).toString();
    } catch (const db::DbError&) {
        return {};
    }
}

}  // namespace gj::libraries
