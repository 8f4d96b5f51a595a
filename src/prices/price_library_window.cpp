/*
 * Opens a quota library and shows its materials together with the components of the current one.
 * dkdek has to succeed before anything can be listed; it swaps in the new connection, caches the
 * chapters and clears the former selection. selectchapter then settles the mode and hands a query
 * to listmaterials, which keeps it in m_query so that refill can repeat it after a change.
 * showcomponents follows the current row of the materials grid and sets up the subtotal, the pick
 * button and the drop-down. Caption, m_editpressed and m_tools together carry the mode, so they
 * are set before the grids are filled.
 */
#include "prices/price_library_window.h"

#include <algorithm>

#include "libraries/quota_library.h"
#include "libraries/quota_library_window.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::prices {

using libraries::kCellEditable;
using libraries::kCellReadOnly;
using libraries::kSystemLevelBack;
using libraries::librarycolour;

namespace {

// The fields of the materials grid, column 1 on; a three-materials library
// adds SCBH and SCXS.
const QStringList kMatFields{QStringLiteral("cjid"), QStringLiteral("mc"),   QStringLiteral("xhgg"),
                             QStringLiteral("cj"),   QStringLiteral("dw"),   QStringLiteral("dedj"),
                             QStringLiteral("scdj"), QStringLiteral("nbdj"), QStringLiteral("sybh"),
                             QStringLiteral("sc"),   QStringLiteral("xs"),   QStringLiteral("cjlb"),
                             QStringLiteral("SCBH"), QStringLiteral("SCXS")};
// Entry 0 is the row header, so a caption's index is its column and the field belonging to it is
// kMatFields[index - 1]. The captions also steer behaviour: startwidth picks widths by them, and
// showcomponents offers the unit list under 单位.
const QStringList kMatHeaders{QString(),
                              QStringLiteral("材机编号"),
                              QStringLiteral("材机名称"),
                              QStringLiteral("型号规格"),
                              QStringLiteral("厂家"),
                              QStringLiteral("单位"),
                              QStringLiteral("定额单价"),
                              QStringLiteral("市场单价"),
                              QStringLiteral("内部单价"),
                              QStringLiteral("章节编号"),
                              QStringLiteral("计差"),
                              QStringLiteral("系数"),
                              QStringLiteral("材机类别"),
                              QStringLiteral("三材类别"),
                              QStringLiteral("三材系数")};
// The order is that of the select list in showcomponents, where field 0 fills column 1 and the
// product of price and amount fills the last column.
const QStringList kCompHeaders{QString(),
                               QStringLiteral("材机编号"),
                               QStringLiteral("材机名称"),
                               QStringLiteral("型号规格"),
                               QStringLiteral("单位"),
                               QStringLiteral("定额单价"),
                               QStringLiteral("市场单价"),
                               QStringLiteral("内部单价"),
                               QStringLiteral("含量"),
                               QStringLiteral("合价")};

// NULL becomes an empty cell, which keeps a missing price apart from a price of 0. Doubles go
// through plainText so that cells hold the same number text as the rest of the window's sums;
// other kinds use their own text.
QString celltext(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    return v.toString();
}

// Widths (twips) the columns start with, by caption.
int startwidth(const QString& caption) {
    // The row header has an empty caption and gets a narrow column. Captions shared by both grids
    // start with the same width.
    if (caption.isEmpty()) return 225;
    if (caption == QStringLiteral("材机名称")) return 2000;
    if (caption == QStringLiteral("型号规格")) return 1500;
    if (caption == QStringLiteral("单位") || caption == QStringLiteral("计差") || caption == QStringLiteral("系数"))
        return 700;
    return 1050;
}

// Prices show with two decimals and right-aligned; a cell keeps the text
// it was given (what an edit starts from and what is stored).
const QString kPriceFormat = QStringLiteral("0.00");

// Sizes the grid before writing the captions and leaves the header as its one row, so a listing
// shown before is dropped.
void setheaders(grid::GridData& g, const QStringList& headers, std::initializer_list<int> pricecols) {
    g.setColCount(int(headers.size()));
    g.setRowCount(1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setRowTexts(0, 0, headers);
    for (int c = 0; c < headers.size(); ++c) g.setColWidthTwips(c, startwidth(headers[c]));
    for (int c : pricecols) {
        g.setColFormat(c, kPriceFormat);
        g.setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

const std::initializer_list<int> kMatPrices = {kMatQuotaPrice, kMatMarketPrice, kMatInternalPrice};
const std::initializer_list<int> kCompPrices = {kCompQuotaPrice, kCompMarketPrice, kCompInternalPrice};

}  // namespace

PriceLibraryWindow::PriceLibraryWindow(QString programFolder, libraries::LibraryLevels levels)
    : m_home(std::move(programFolder)), m_levels(std::move(levels)), m_mat(std::make_unique<grid::GridData>()),
      m_comp(std::make_unique<grid::GridData>()), m_back(kCellReadOnly) {
    // The grid starts without the two three-materials columns: mid takes the row header and the
    // captions up to the class column. dkdek lays the columns out again once the library is known.
    setheaders(*m_mat, kMatHeaders.mid(0, kMatClass + 1), kMatPrices);
    setheaders(*m_comp, kCompHeaders, kCompPrices);
    m_mat->setCheckBoxCol(kMatSc, true);
    showflagcolumns();
    // importsupplement asks this callback for its file, so the dialog can be replaced from
    // outside. It starts in the quota folder below the program folder and offers .dde files.
    choosesupplementfile = [this] {
        return common::filedialog({}, 1, m_home + QLatin1Char('/') + libraries::kQuotaFolder,
                                  QStringLiteral("导入补充材料"), QStringLiteral("定额库|*.dde|"),
                                  QStringLiteral("dde"), QStringLiteral("dde"));
    };
}

PriceLibraryWindow::~PriceLibraryWindow() = default;

bool PriceLibraryWindow::isopen() const { return m_db && m_db->isOpen(); }

void PriceLibraryWindow::showerror(const QString& text) const { ui::tell(text, ui::Style::Exclamation); }

// ---------------------------------------------------------------------------
// Opening

bool PriceLibraryWindow::dkdek(const QString& path) {
    if (onpickertarget) onpickertarget();
    // The library is opened and read into locals, and the members are assigned after the last step
    // inside the try block. A file that fails on the way therefore leaves the former library, its
    // chapters and its grids in place.
    auto dbp = std::make_unique<db::Database>();
    QList<MaterialChapter> chapters;
    bool threemat = false;
    QString classes;
    try {
        dbp->open(path, db::OpenMode::ReadWrite);
        // Materials and compositions are required; xtb and clspt, read further down, may be
        // missing and then leave the three-materials flag off and the class list empty.
        if (!dbp->hasTable(QStringLiteral("cjb")) || !dbp->hasTable(QStringLiteral("cjphb")))
            throw db::DbError(libraries::kBadQuotaLibrary);
        // The components' work table on this connection only: moving through
        // the materials writes nothing into the library file.
        dbp->executeScript(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS cljc (debh TEXT COLLATE NOCASE);"));
        chapters = materialchapters(*dbp);
        if (dbp->hasTable(QStringLiteral("xtb"))) {
            db::Recordset x = dbp->query(QStringLiteral("select * from xtb order by rowid"));
            // The second field of the first xtb row decides whether SCBH and SCXS get columns. The
            // test for the row and the field count comes first, so an empty or narrow table counts
            // as no.
            threemat = !x.eof() && x.fieldCount() > 1 && x.field(1).toString() == QStringLiteral("三大材");
        }
        if (dbp->hasTable(QStringLiteral("clspt"))) {
            db::Recordset c = dbp->query(QStringLiteral("select * from clspt order by rowid"));
            // Builds the drop-down text of the class column: fields 1 and A append "1", a tab, "A"
            // and a closing bar. Rows with fewer than two fields are left out.
            for (; !c.eof(); c.moveNext())
                if (c.fieldCount() >= 2)
                    classes += celltext(c.field(0)) + QLatin1Char('\t') + celltext(c.field(1)) + QLatin1Char('|');
        }
    } catch (const db::DbError&) {
        // No quota library: the window keeps what it shows.
        return false;
    }
    m_db = std::move(dbp);
    m_path = path;
    m_chapters = chapters;
    m_threemat = threemat;
    m_classlist = classes;
    const QString title = common::filetitle(path);
    // The title comes from the file name; when that gives none, the comdektext callback supplies
    // it if one is set.
    m_title = QStringLiteral("【") + (title.isEmpty() && comdektext ? comdektext() : title) + QStringLiteral("】");
    m_chosen.clear();
    // The chapter and the query belong to the library just left. Kept, they would let refill list,
    // and insert add to, a chapter number that may mean something else here.
    m_query = {};
    // Price management belongs to the chosen chapter of the library left.
    if (m_caption == kPriceManageCaption) {
        setmode(kPriceLibraryCaption, kCellReadOnly, false);
        m_tools = false;
    }
    m_import = false;
    {
        grid::GridData::Rebuild r(*m_mat);
        // The column count follows the library, and listmaterials later reads as many fields as
        // there are columns. Setting the headers also drops the materials of the former library.
        setheaders(*m_mat, kMatHeaders.mid(0, (m_threemat ? kMatScxs : kMatClass) + 1), kMatPrices);
        showflagcolumns();
    }
    emptylist();
    return true;
}

void PriceLibraryWindow::emptylist() {
    grid::GridData::Rebuild r(*m_comp);
    m_comp->setRowCount(1);
    // Has to change together with the row count: a leftover index would make writesubtotal write
    // into a row that is gone.
    m_subtotal = -1;
}

// ---------------------------------------------------------------------------
// Chapters and listings

void PriceLibraryWindow::selectchapter(const QString& sybid) {
    if (!isopen()) return;
    const auto it = std::find_if(m_chapters.cbegin(), m_chapters.cend(),
                                 [&](const MaterialChapter& c) { return c.sybid == sybid; });
    // An unknown chapter number changes nothing: the chosen chapter, the mode and the listing
    // stay.
    if (it == m_chapters.cend()) return;
    m_chosen = sybid;
    m_import = false;
    // The text of the chapter decides the mode. Supplementary materials open for editing without a
    // password and are the one place where import is switched on.
    if (it->text.contains(QStringLiteral("补充材料"))) {
        setmode(kPriceManageCaption, kCellEditable, true);
        m_tools = true;
        m_import = true;
    } else if (m_caption.contains(QStringLiteral("价格管理"))) {
        setmode(kPriceLibraryCaption, kCellReadOnly, false);
        m_tools = false;
    }
    // Comes after the mode is settled, since listmaterials colours the rows and hides the flag
    // columns by it.
    listmaterials({MaterialQuery::Chapter, sybid});
}

void PriceLibraryWindow::listmaterials(const MaterialQuery& query) {
    // Kept even when the query below fails, so refill repeats the listing asked for last.
    m_query = query;
    grid::GridData& g = *m_mat;
    const int cols = g.colCount();
    {
        grid::GridData::Rebuild r(g);
        g.setRowCount(1);
        // After a library is opened the kind is None until a chapter is chosen, and the grid then
        // shows its header alone.
        if (isopen() && query.kind != MaterialQuery::None) {
            try {
                // A field a library lacks shows empty rather than emptying
                // the whole listing.
                QStringList select;
                // Builds one expression for each column, with "null as nbdj" standing in for a
                // missing nbdj. Positions are thereby kept, and field c - 1 of the result belongs
                // to column c.
                for (int c = 1; c < cols; ++c) {
                    const QString& f = kMatFields[c - 1];
                    select << (m_db->hasColumn(QStringLiteral("cjb"), f) ? f : QStringLiteral("null as ") + f);
                }
                db::Recordset rs = m_db->query(QStringLiteral("select %1 from cjb where %2 order by rowid")
                                                   .arg(select.join(QLatin1Char(',')), query.where()),
                                               {query.parameter()});
                for (; !rs.eof(); rs.moveNext()) {
                    const int row = g.appendRow();
                    for (int c = 1; c < cols; ++c) g.setText(row, c, celltext(rs.field(c - 1)));
                }
            } catch (const db::DbError&) {
                // An error in the middle of the reading also removes the rows appended so far, so
                // no partial listing is shown.
                g.setRowCount(1);
            }
        }
        grid::restorecolumnwidths(g, matwidths);
        // The drop-down belonged to the former current cell; showcomponents sets the one for the
        // new cell.
        g.setComboList({});
        // Runs after the rows are in, as the colours are given to the row range present at that
        // moment.
        colourmaterials();
    }
    // The first material becomes current in the column used before. Callers that want another row,
    // such as insert and refill, select it afterwards.
    if (g.rowCount() > 1) g.setCurrentCell(1, std::max(1, g.currentCol()));
    if (onpickertarget) onpickertarget();
}

// The flags sc and xs show only to the system and price managers, from the
// moment the window is made (not only once a chapter is listed).
void PriceLibraryWindow::showflagcolumns() {
    // The level is not stored; the caption is what tells a user manager from the other managing
    // modes.
    const bool user = m_caption == libraries::pricelevelcaption(libraries::LibraryLevel::User);
    const bool showflags = managing() && !user;
    m_mat->setColHidden(kMatSc, !showflags);
    m_mat->setColHidden(kMatXs, !showflags);
}

void PriceLibraryWindow::colourmaterials() {
    grid::GridData& g = *m_mat;
    const bool rows = g.rowCount() > 1;
    const bool user = m_caption == libraries::pricelevelcaption(libraries::LibraryLevel::User);
    showflagcolumns();
    // With the header alone a range from row 1 to the last row would run backwards, so colouring
    // stops here. The flag columns are settled before, since they do not depend on rows.
    if (!rows) return;
    // An invalid QColor takes the colours off first; otherwise the locked code column of a user
    // manager would stay coloured after a change of level.
    g.setBackColor({1, 1, g.rowCount() - 1, g.colCount() - 1}, QColor());
    // A user manager keeps the codes: the code column is locked.
    if (managing() && user) g.setBackColor({1, kMatCode, g.rowCount() - 1, kMatCode}, librarycolour(kCellReadOnly));
}

// Sets these three fields and redraws nothing. Callers set m_tools and m_import to match and then
// list the materials again.
void PriceLibraryWindow::setmode(const QString& caption, int back, bool edit) {
    m_caption = caption;
    m_back = back;
    m_editpressed = edit;
}

// Gives an empty text while the cursor is on the header or outside the rows, which callers take as
// no current material.
QString PriceLibraryWindow::currentcode() const {
    const grid::GridData& g = *m_mat;
    const int row = g.currentRow();
    return row >= 1 && row < g.rowCount() ? g.text(row, kMatCode) : QString();
}

// The first row with the code becomes current, compared without case and keeping the column. When
// none has it the cursor stays put and the result is false.
bool PriceLibraryWindow::selectmaterial(const QString& code) {
    grid::GridData& g = *m_mat;
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.text(r, kMatCode).compare(code, Qt::CaseInsensitive) == 0) {
            g.setCurrentCell(r, std::max(1, g.currentCol()));
            return true;
        }
    return false;
}

// Repeats the last query and goes back to the material and column the cursor was on. A code that
// is no longer listed leaves the cursor on the first material, and the components are read for
// whichever row is current.
void PriceLibraryWindow::refill(const QString& keepcode) {
    const int col = m_mat->currentCol();
    listmaterials(m_query);
    if (!keepcode.isEmpty() && selectmaterial(keepcode) && col >= 1) m_mat->setCurrentCell(m_mat->currentRow(), col);
    showcomponents(0);
}

void PriceLibraryWindow::entercell(int gridno, int row, int col) {
    // insert and remove act on the grid noted here, so a move into a grid has to pass through this
    // method before they are used.
    m_focusgrid = gridno == 0 ? QStringLiteral("0") : QStringLiteral("1");
    showcomponents(gridno);
    const grid::GridData& g = gridno == 0 ? *m_mat : *m_comp;
    // The header is not counted: a materials grid of 12 rows entered at row 3, column 2 shows
    // 共11行,3行,2列.
    m_status = QStringLiteral("共%1行,%2行,%3列").arg(g.rowCount() - 1).arg(row).arg(col);
}

void PriceLibraryWindow::showcomponents(int gridno) {
    m_materialbutton = false;
    // A component's code cell at the cursor shows "...", through which a
    // material is picked for the mix.
    const auto codebutton = [this] {
        grid::GridData& c = *m_comp;
        // The button needs a managing mode and the cursor on a code cell of a component row; the
        // subtotal row gets none, as there is no component in it to pick.
        m_materialbutton = managing() && c.currentCol() == kCompCode && c.currentRow() >= 1 &&
                           c.currentRow() < c.rowCount() && c.currentRow() != m_subtotal;
        c.setComboList(m_materialbutton ? QStringLiteral("...") : QString());
    };
    // Moving within the components changes the button alone. Reading the composition again would
    // put the cursor back on row 1 with each move.
    if (gridno == 1) {
        if (managing()) codebutton();
        return;
    }
    const QString code = currentcode();
    grid::GridData& c = *m_comp;
    {
        grid::GridData::Rebuild r(c);
        c.setRowCount(1);
        c.setComboList({});
        m_subtotal = -1;
        if (isopen() && !code.isEmpty()) {
            try {
                // The work table holds one code at a time: it is emptied, gets the current
                // material, and the join below then gives the composition of that material.
                db::Transaction t(*m_db);
                m_db->execute(QStringLiteral("delete from temp.cljc"));
                m_db->execute(QStringLiteral("insert into temp.cljc (debh) values (?)"), {code});
                t.commit();
                // The inner join with cjb leaves out components without a record there. The nine
                // fields fill columns 1 to 9 in this order, so a change here needs the same change
                // in kCompHeaders.
                db::Recordset rs = m_db->query(QStringLiteral(
                    "select cjb.cjid,cjb.mc,cjb.xhgg,cjb.dw,cjb.dedj,cjb.scdj,cjb.nbdj,cjphb.sl,cjb.dedj*cjphb.sl "
                    "from (temp.cljc inner join cjphb on cjphb.phid = cljc.debh) inner join cjb on "
                    "cjphb.cjid=cjb.cjid order by cjb.cjid"));
                for (; !rs.eof(); rs.moveNext()) {
                    const int row = c.appendRow();
                    for (int col = 1; col < kCompSum; ++col) c.setText(row, col, celltext(rs.field(col - 1)));
                    // The product is NULL when the price or the amount is, and the cell then stays
                    // empty. 12.5 times 0.333 shows as 4.1625.
                    const QVariant sum = rs.field(kCompSum - 1);
                    c.setText(row, kCompSum, sum.isNull() ? QString() : num::plainText(num::roundHalfAway(sum.toDouble(), 4)));
                }
            } catch (const db::DbError&) {
                c.setRowCount(1);
            }
        }
        // Always one data row, an empty one when there are no components.
        if (c.rowCount() < 2) c.appendRow();
        if (managing()) {
            // Taken before the subtotal row is appended, so the read-only and editable colours
            // cover the component rows and not the subtotal.
            const int last = c.rowCount() - 1;
            c.setBackColor({1, 1, last, c.colCount() - 1}, librarycolour(kCellReadOnly));
            c.setBackColor({1, kCompAmount, last, kCompAmount}, librarycolour(kCellEditable));
            // The subtotal row exists in managing modes; otherwise m_subtotal stays -1, which
            // writesubtotal and recalcmix test for.
            m_subtotal = c.appendRow();
            c.setText(m_subtotal, kCompName, QStringLiteral("小计"));
            c.setBackColor({m_subtotal, 1, m_subtotal, c.colCount() - 1}, librarycolour(kSystemLevelBack));
            writesubtotal();
        }
        grid::restorecolumnwidths(c, compwidths);
    }
    // Row 1 exists at this point in each case, because an empty composition was given a blank row
    // above.
    c.setCurrentCell(1, std::max(1, c.currentCol()));
    // The cell the cursor is put back on has its button at once: a click
    // on it moves nothing, so it would get none (the one row of a new mix).
    codebutton();

    // The drop-down of the materials grid's current cell.
    grid::GridData& g = *m_mat;
    QString list;
    if (managing() && g.currentRow() >= 1 && g.currentRow() < g.rowCount()) {
        // For a unit the cell's own text is put before the common units, so the present unit is
        // among the choices. The column is recognised by its caption, the class column by its
        // number.
        if (g.text(0, g.currentCol()) == QStringLiteral("单位"))
            list = g.text(g.currentRow(), g.currentCol()) + libraries::kUnitList;
        else if (g.currentCol() == kMatClass)
            list = m_classlist;
    }
    // Set even when empty, which takes the list away once the cursor leaves the unit or class
    // column or the managing mode has ended.
    g.setComboList(list);
}

void PriceLibraryWindow::writesubtotal() {
    if (m_subtotal < 0) return;
    grid::GridData& c = *m_comp;
    double sum = 0;
    // Adds the sums as shown, each rounded to four decimals already; blank rows count as 0. The
    // total gets two decimals: 950 and 4.1625 show 954.16.
    for (int r = 1; r < m_subtotal; ++r) sum += num::numberOf(c.text(r, kCompSum)).value_or(0);
    c.setText(m_subtotal, kCompSum, num::format(sum, QStringLiteral("0.00")));
}

// Editability is read from the colours of the grid together with the mode, so code that adds rows
// has to colour them too, as insert does.
bool PriceLibraryWindow::celleditable(int gridno, int row, int col) const {
    return libraries::colourruleeditable(gridno == 0 ? *m_mat : *m_comp, row, col, m_editpressed, managing());
}

// Saves the widths of one grid; listmaterials and showcomponents put them back each time they
// rebuild theirs.
void PriceLibraryWindow::rememberwidths(int gridno) {
    (gridno == 0 ? matwidths : compwidths) = grid::columnwidths(gridno == 0 ? *m_mat : *m_comp);
}

QString PriceLibraryWindow::materialchapter(const QString& cjid) const {
    if (!isopen()) return {};
    try {
        // A failing query gives an empty chapter number, the same result as with no library open,
        // and shows no message.
        return chapterofmaterial(*m_db, cjid);
    } catch (const db::DbError&) {
        return {};
    }
}

void PriceLibraryWindow::search(const QString& record, const QString& characters) {
    // findmaterial gets listmaterials as a callback, so the search itself can list other
    // materials. m_search is handed in by each call and lives on between them; the components are
    // read again when the search reports a hit.
    if (findmaterial(record, characters, m_search, *m_mat, [this](const MaterialQuery& q) { listmaterials(q); }))
        showcomponents(0);
}

}  // namespace gj::prices
