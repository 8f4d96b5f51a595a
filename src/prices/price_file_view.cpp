/*
 * Shows an open price file beside its quota library in two grids and writes edits straight back to
 * the file. loadjgwj opens and checks both databases, then showfileprices lists the library's
 * materials with the file's prices laid over them, and showalternatives lists the jgsy rows of the
 * current material. Grid events lead to the save methods, which put the old text back when a value
 * is refused or the write fails. m_owner remembers whose alternatives are shown, so the list can
 * be reloaded after a write. A sheet import changes the file in one transaction and the grid only
 * after the commit, while an export works on a copy.
 */
#include "prices/price_file_view.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_file.h"
#include "project/price_workbook.h"

namespace gj::prices {

namespace {

// Text limits of xt.yj, jgsy.cjid1 and jgsy.note. SQLite does not enforce a declared text length,
// so the methods below cut or refuse longer text themselves.
constexpr int kBasisWidth = 50;
constexpr int kAlternativeCodeWidth = 20;
constexpr int kNoteWidth = 60;

QString shown(double value) { return num::plainText(value); }

// Two prices are the same when they read the same.
bool sameprice(const QString& a, const QString& b) {
    // Numbers are compared in their displayed form, so "12.50" equals "12.5". If either text is no
    // number, the trimmed texts must match exactly.
    const auto x = num::numberOf(a.trimmed());
    const auto y = num::numberOf(b.trimmed());
    if (x && y) return shown(*x) == shown(*y);
    return a.trimmed() == b.trimmed();
}

// The form in which codes are compared in memory. It is not written to the file: statements get
// the trimmed code in its own spelling.
QString key(const QString& code) { return code.trimmed().toUpper(); }

bool containsany(const QString& text, const QStringList& parts) {
    for (const QString& p : parts)
        if (text.contains(p)) return true;
    return false;
}

}  // namespace

// Looks for the headings row by row, left to right, and the first match for each column wins. A
// heading that is not found leaves that column at the initial value of WorkbookColumns.
WorkbookColumns workbookcolumns(const project::WorkbookSheet& sheet) {
    WorkbookColumns found;
    bool code = false, price = false;
    // A sheet of 11 rows or more is scanned in its first 6 rows only; one of 10 rows or fewer is
    // scanned whole.
    const int scanned = sheet.rows.size() > 10 ? 6 : int(sheet.rows.size());
    const QStringList codemarks{QStringLiteral("编"), QStringLiteral("号"), QStringLiteral("材机")};
    for (int r = 0; r < scanned; ++r) {
        const QStringList& cells = sheet.rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            const QString text = cells[c].trimmed();
            if (text.isEmpty()) continue;
            // A running number (序号) is no code, whatever its "号".
            if (!code && containsany(text, codemarks) && !text.contains(QStringLiteral("序号"))) {
                found.code = c;
                code = true;
            }
            if (text.contains(QStringLiteral("市场"))) {
                if (!price) found.price = c;
                price = true;
                // Cells to the right of a market price heading are not looked at, but the
                // following rows still are. For "编号, 名称, 单位, 市场价" the result is code 0 and price
                // 3.
                break;
            }
        }
    }
    return found;
}

PriceFileView::PriceFileView(const QString& programfolder) : m_home(programfolder) { setupgrids(); }

PriceFileView::~PriceFileView() = default;

// Gives both grids their columns and connects their events. Row 0 and column 0 are headings, so
// data starts at row 1, column 1, and the row checks below test for row < 1.
void PriceFileView::setupgrids() {
    // One heading row and the row-header column; widths in twips.
    const auto shape = [](grid::GridData& g, const QStringList& captions, const QList<int>& widths) {
        // The widths fix the number of columns and include the row-header column, which has no
        // caption. The materials grid therefore has seven widths for six captions.
        g.setColCount(int(widths.size()));
        g.setRowCount(1);
        g.setFixedRows(1);
        g.setFixedCols(1);
        g.setRowTexts(0, 1, captions);
        for (int c = 0; c < widths.size(); ++c) g.setColWidthTwips(c, widths[c]);
        g.setEditable(true);
    };
    shape(m_materials,
          {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
           QStringLiteral("定额价"), QStringLiteral("市场价")},
          {300, 1200, 2100, 2100, 750, 1200, 1200});
    m_materials.setColAlignment(MQuota, Qt::AlignRight | Qt::AlignVCenter);
    m_materials.setColAlignment(MMarket, Qt::AlignRight | Qt::AlignVCenter);
    // Only the market price is typed in; the other columns come from the library.
    QObject::connect(&m_materials, &grid::GridData::beforeEdit, &m_materials,
                     [](int, int col, bool& cancel) { cancel = col != MMarket; });

    shape(m_alternatives, {QStringLiteral("材料"), QStringLiteral("编号"), QStringLiteral("价格"), QStringLiteral("说明")},
          {300, 1200, 1200, 1050, 2400, 600});
    // The owner and key columns are hidden but needed: AKey holds the rowid of the jgsy row, the
    // only handle by which an edit or a delete can find it.
    m_alternatives.setColHidden(AOwner, true);
    m_alternatives.setColHidden(AKey, true);
    m_alternatives.setColAlignment(APrice, Qt::AlignRight | Qt::AlignVCenter);

    // The grids' events, the same with or without a window.
    QObject::connect(&m_materials, &grid::GridData::afterEdit, &m_materials,
                     [this](int row, int col, const QString& old) {
                         if (col == MMarket) savemarketprice(row, old);
                     });
    QObject::connect(&m_materials, &grid::GridData::currentCellChanged, &m_materials,
                     [this](int row, int, int oldrow, int) {
                         // Moving sideways within a row keeps the list of alternatives and the
                         // place in it.
                         if (row != oldrow) showalternatives(row);
                     });
    // Enter in an alternative's code quotes that material once the code is in.
    QObject::connect(&m_alternatives, &grid::GridData::keyInEditor, &m_alternatives,
                     [this](int row, int col, int key, bool& handled) {
                         // The code is still in the editor at this point, so only the row is
                         // remembered here. Leaving handled false lets Enter finish the edit, and
                         // afterEdit then does the quoting.
                         if (col == ACode && (key == Qt::Key_Return || key == Qt::Key_Enter)) m_quoterow = row;
                         handled = false;
                     });
    QObject::connect(&m_alternatives, &grid::GridData::afterEdit, &m_alternatives,
                     [this](int row, int col, const QString& old) {
                         const bool quote = col == ACode && m_quoterow == row;
                         // Cleared before saving, so one Enter causes at most one quote and cannot
                         // affect a later edit.
                         m_quoterow = -1;
                         savealternative(row, col, old);
                         // The save has to come first, because quotematerial reads the code from
                         // the grid and a refused code has been put back by then.
                         if (quote && quotematerial(row)) m_alternatives.setCurrentCell(row, APrice);
                     });
}

QString PriceFileView::path() const { return m_file ? m_file->path() : QString(); }

QString PriceFileView::caption() const {
    return m_file ? QStringLiteral("价格文件-") + QDir::toNativeSeparators(m_file->path()) : QString();
}

// Reports progress if a callback is set. Callers send the value 0 once their work is over.
void PriceFileView::step(int value, int maximum) {
    if (progress) progress(value, maximum);
}

// The view's members are replaced only after both the price file and its library have passed their
// checks. A refused load therefore leaves the file that was open before in place.
bool PriceFileView::loadjgwj(const QString& file, int lb) {
    QString error;
    auto opened = PriceFile::open(file, &error);
    if (!opened) {
        ui::tell(error, ui::Style::Exclamation);
        return false;
    }
    const PriceFileHeader header = opened->header();
    const QString folder = QDir(m_home).filePath(libraries::kQuotaFolder);
    const auto library = files::ProgramFolder::fileIn(folder, header.zy + QStringLiteral(".dde"));
    // An empty zy would ask for a library called just ".dde", so it is refused even if such a file
    // exists.
    if (header.zy.trimmed().isEmpty() || !library || !QFileInfo(*library).isFile()) {
        ui::tell(QStringLiteral("没有找到定额库,请先安装[%1]定额库").arg(header.zy));
        return false;
    }
    auto lib = std::make_unique<db::Database>();
    try {
        lib->open(*library, db::OpenMode::ReadOnly);
        // These are the columns showfileprices selects, and that method catches no database error,
        // so a missing one must be found here. Throwing DbError sends it through the same message
        // as a file that cannot be opened. A column added to that query belongs in this list too.
        for (const char* column : {"cjid", "mc", "xhgg", "dw", "dedj", "scdj"})
            if (!lib->hasColumn(QStringLiteral("cjb"), QString::fromLatin1(column)))
                throw db::DbError(db::DbFault::MissingColumn, *library,
                                  QStringLiteral("The table cjb has no column %1.").arg(QString::fromLatin1(column)),
                                  QString::fromLatin1(column));
    } catch (const db::DbError& e) {
        // The message names the library file and what is wrong with it.
        ui::tell(QStringLiteral("定额文件格式不对，请与当地代理商联系！\n%1").arg(e.message()), ui::Style::Exclamation);
        return false;
    }
    m_file = std::move(opened);
    m_library = std::move(lib);
    m_basis = header.yj;
    showfileprices(lb);
    return true;
}

// Back to the state without a file: the grids keep their heading row, and the editing methods
// return at their check of m_file.
void PriceFileView::close() {
    m_file.reset();
    m_library.reset();
    m_basis.clear();
    m_owner.clear();
    m_materials.setRowCount(1);
    m_alternatives.setRowCount(1);
}

// Rebuilds the materials from the library's cjb, in its stored order. A code that stands only in
// the price file gets no row.
void PriceFileView::showfileprices(int lb) {
    if (!m_file || !m_library) return;
    m_mode = lb == kChangedPricesOnly ? kChangedPricesOnly : kAllMaterials;
    // The file's prices by code: the first row of a code holds its price.
    QHash<QString, double> prices;
    QSet<QString> seen;
    for (db::Recordset rs = m_file->db().query(QStringLiteral("SELECT cjid, scdj FROM jgk ORDER BY rowid")); !rs.eof();
         rs.moveNext()) {
        const QString k = key(rs.text(QStringLiteral("cjid")));
        // A code is marked as seen even when its first row has no price. With the rows A1 empty
        // and A1 12, A1 counts as unpriced, just as PriceFile::price would answer.
        if (seen.contains(k)) continue;
        seen.insert(k);
        if (const auto p = rs.numberOrNull(QStringLiteral("scdj"))) prices.insert(k, *p);
    }
    db::Recordset rs =
        m_library->query(QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, scdj FROM cjb ORDER BY rowid"));
    QList<QStringList> rows;
    QList<bool> bold;
    int total = 0;
    // The rows are counted in a first pass to give progress its maximum, and moveFirst rewinds for
    // the second. The extra 1 keeps the maximum above zero for an empty library.
    for (; !rs.eof(); rs.moveNext()) ++total;
    step(1, total + 1);
    int done = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        step(++done, total + 1);
        const QString code = rs.text(QStringLiteral("cjid"));
        const QString quota = rs.text(QStringLiteral("dedj"));
        QString market = rs.text(QStringLiteral("scdj"));
        const auto price = prices.constFind(key(code));
        const bool priced = price != prices.constEnd();
        // With quota price 10, a file price of 12.5 is bold and listed in both modes, while a file
        // price of 10 is plain and left out of the changed-only list. Without a file price the
        // library's own scdj is shown, never bold here.
        const bool differs = priced && !sameprice(shown(*price), quota);
        if (m_mode == kChangedPricesOnly && !differs) continue;
        if (priced) market = shown(*price);
        rows.append({code, rs.text(QStringLiteral("mc")), rs.text(QStringLiteral("xhgg")), rs.text(QStringLiteral("dw")),
                     quota, market});
        bold.append(differs);
    }
    {
        grid::GridData::Rebuild rebuild(m_materials);
        // Cutting back to the heading first keeps texts and bold marks of the previous list out of
        // the new rows.
        m_materials.setRowCount(1);
        m_materials.setRowCount(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            m_materials.setRowTexts(i + 1, MCode, rows[i]);
            if (bold[i]) m_materials.setBold(grid::CellRange::cell(i + 1, MMarket), true);
        }
    }
    step(0, total + 1);
    if (m_materials.rowCount() > 1)
        m_materials.setCurrentCell(1, MMarket);
    // Called directly because the currentCellChanged handler does nothing when the current row
    // number stays the same, as it may after a reload. With no materials, -1 empties the list.
    showalternatives(m_materials.rowCount() > 1 ? 1 : -1);
}

// Any row outside the data, such as the -1 of a failed materialrow, gives an empty code and so an
// empty list and an empty m_owner.
void PriceFileView::showalternatives(int row) {
    const QString code = row >= 1 && row < m_materials.rowCount() ? m_materials.text(row, MCode).trimmed() : QString();
    m_owner = code;
    QList<QStringList> rows;
    // The selected fields are appended in the order of the grid columns from AOwner to AKey, since
    // setRowTexts fills them by position. jgsy has no key, so its rowid is read as k.
    if (m_file && !code.isEmpty())
        for (db::Recordset rs = m_file->db().query(
                 QStringLiteral("SELECT rowid AS k, cjid, cjid1, scdj, note FROM jgsy WHERE cjid = ? ORDER BY rowid"),
                 {code});
             !rs.eof(); rs.moveNext())
            rows.append({rs.text(QStringLiteral("cjid")), rs.text(QStringLiteral("cjid1")),
                         rs.text(QStringLiteral("scdj")), rs.text(QStringLiteral("note")),
                         rs.text(QStringLiteral("k"))});
    grid::GridData::Rebuild rebuild(m_alternatives);
    m_alternatives.setRowCount(1);
    m_alternatives.setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) m_alternatives.setRowTexts(i + 1, AOwner, rows[i]);
}

// Sets a price in jgk, adding a row only when no row of that code was updated; duplicate rows all
// get the new price. Alternatives that quote the code follow, whichever material they belong to.
// Callers hold a transaction around it, so jgk and jgsy change together.
void PriceFileView::storeprice(const QString& code, double price) {
    db::Database& db = m_file->db();
    if (db.execute(QStringLiteral("UPDATE jgk SET scdj = ? WHERE cjid = ?"), {price, code}) == 0)
        db.execute(QStringLiteral("INSERT INTO jgk (cjid, scdj) VALUES (?, ?)"), {code, price});
    db.execute(QStringLiteral("UPDATE jgsy SET scdj = ? WHERE cjid1 = ?"), {price, code});
}

void PriceFileView::showprice(int row, double price) {
    m_materials.setText(row, MMarket, shown(price));
    // The text must be set before this line, because shownchanged reads the price back from the
    // grid.
    m_materials.setBold(grid::CellRange::cell(row, MMarket), shownchanged(row));
}

bool PriceFileView::shownchanged(int row) const {
    return !sameprice(m_materials.text(row, MMarket), m_materials.text(row, MQuota));
}

// Searches only the materials now listed. In the changed-only list a material at its quota price
// is not found, so it can be neither quoted nor imported. Returns -1 for a blank or unlisted code.
int PriceFileView::materialrow(const QString& code) const {
    const QString k = key(code);
    if (k.isEmpty()) return -1;
    for (int r = 1; r < m_materials.rowCount(); ++r)
        if (key(m_materials.text(r, MCode)) == k) return r;
    return -1;
}

// Returns true only when a new price has reached the file. A text that is no number is put back
// with a message; unchanged text is not written.
bool PriceFileView::savemarketprice(int row, const QString& oldtext) {
    if (!m_file || row < 1 || row >= m_materials.rowCount()) return false;
    const QString text = m_materials.text(row, MMarket);
    if (text == oldtext) return false;
    const QString code = m_materials.text(row, MCode).trimmed();
    const auto price = num::numberOf(text.trimmed());
    if (!price || code.isEmpty()) {
        m_materials.setText(row, MMarket, oldtext);
        if (!price) ui::tell(QStringLiteral("市场价格必须是数字：%1").arg(text), ui::Style::Exclamation);
        return false;
    }
    try {
        db::Transaction t(m_file->db());
        storeprice(code, *price);
        t.commit();
    } catch (const db::DbError& e) {
        m_materials.setText(row, MMarket, oldtext);
        ui::tellfailure(e);
        return false;
    }
    // Rewrites the typed text in the usual number form and sets the bold mark anew.
    showprice(row, *price);
    showalternatives(materialrow(m_owner));  // an alternative shown may quote the code
    return true;
}

// Adds an empty alternative to the current material and returns its grid row, or -1 when nothing
// was added. Only cjid is filled; the other fields are saved as they are typed.
int PriceFileView::insertalternative() {
    if (!m_file) return -1;
    const int row = m_materials.currentRow();
    const QString code = row >= 1 && row < m_materials.rowCount() ? m_materials.text(row, MCode).trimmed() : QString();
    if (code.isEmpty()) return -1;
    try {
        m_file->db().execute(QStringLiteral("INSERT INTO jgsy (cjid) VALUES (?)"), {code});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return -1;
    }
    showalternatives(row);
    // SQLite normally gives a new row a rowid above the largest one, and the list is ordered by
    // rowid, so the new row is the last.
    const int added = m_alternatives.rowCount() - 1;
    m_alternatives.setCurrentCell(added, ACode);
    return added;
}

bool PriceFileView::deletealternative() {
    const int row = m_alternatives.currentRow();
    if (!m_file || row < 1 || row >= m_alternatives.rowCount()) return false;
    try {
        m_file->db().execute(QStringLiteral("DELETE FROM jgsy WHERE rowid = ?"),
                             {m_alternatives.text(row, AKey).toLongLong()});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    showalternatives(materialrow(m_owner));
    if (m_alternatives.rowCount() > 1)
        m_alternatives.setCurrentCell(std::min(row, m_alternatives.rowCount() - 1), ACode);
    return true;
}

// Saves one edited cell to its jgsy row. Each refusal goes through refuse, which restores the old
// text before the message appears, so the grid keeps agreeing with the file.
bool PriceFileView::savealternative(int row, int col, const QString& oldtext) {
    if (!m_file || row < 1 || row >= m_alternatives.rowCount()) return false;
    const QString text = m_alternatives.text(row, col);
    if (text == oldtext) return false;
    auto refuse = [&](const QString& why) {
        m_alternatives.setText(row, col, oldtext);
        ui::tell(why, ui::Style::Exclamation);
        return false;
    };
    QString field;
    QVariant value;
    if (col == ACode) {
        if (text.trimmed().size() > kAlternativeCodeWidth)
            return refuse(QStringLiteral("编号不能超过%1个字符！").arg(kAlternativeCodeWidth));
        field = QStringLiteral("cjid1");
        value = text.trimmed();
    } else if (col == APrice) {
        const auto price = num::numberOf(text.trimmed());
        if (!price && !text.trimmed().isEmpty()) return refuse(QStringLiteral("价格必须是数字：%1").arg(text));
        field = QStringLiteral("scdj");
        // An emptied price is stored as NULL, not as 0.
        value = price ? QVariant(*price) : QVariant();
    } else if (col == ANote) {
        if (text.size() > kNoteWidth) return refuse(QStringLiteral("说明不能超过%1个字符！").arg(kNoteWidth));
        field = QStringLiteral("note");
        value = text;
    } else {
        return false;
    }
    try {
        // A column name cannot be bound as a parameter, so it is put into the text; it is one of
        // the three literals chosen above. The value and the rowid are bound.
        m_file->db().execute(QStringLiteral("UPDATE jgsy SET %1 = ? WHERE rowid = ?").arg(field),
                             {value, m_alternatives.text(row, AKey).toLongLong()});
    } catch (const db::DbError& e) {
        return refuse(e.message());
    }
    return true;
}

// Copies the market price and name of a listed material into an alternative, replacing its price
// and note. Both come from the grid, so the quote matches what is shown. An unlisted code returns
// false and changes nothing.
bool PriceFileView::quotematerial(int row) {
    if (!m_file || row < 1 || row >= m_alternatives.rowCount()) return false;
    const int material = materialrow(m_alternatives.text(row, ACode));
    if (material < 0) return false;
    const QString price = m_materials.text(material, MMarket).trimmed();
    // The name becomes the note, so it is cut to the note's width of 60 characters.
    const QString name = m_materials.text(material, MName).left(kNoteWidth);
    const auto number = num::numberOf(price);
    try {
        m_file->db().execute(QStringLiteral("UPDATE jgsy SET scdj = ?, note = ? WHERE rowid = ?"),
                             {number ? QVariant(*number) : QVariant(), name,
                              m_alternatives.text(row, AKey).toLongLong()});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return false;
    }
    m_alternatives.setText(row, APrice, number ? shown(*number) : QString());
    m_alternatives.setText(row, ANote, name);
    return true;
}

void PriceFileView::setbasis(const QString& text) {
    if (!m_file) return;
    // Longer text is cut without a message, and m_basis holds the cut text, the same that is
    // written.
    m_basis = text.left(kBasisWidth);
    try {
        // Only the first xt row is changed. If xt is empty, min(rowid) is NULL and no row matches.
        m_file->db().execute(QStringLiteral("UPDATE xt SET yj = ? WHERE rowid = (SELECT min(rowid) FROM xt)"),
                             {m_basis});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

// Text that starts with a digit is searched for in the codes, other text in the names. A match may
// lie anywhere in the cell, so "32" also finds the code "0132". The search starts at row 1 each
// time and returns -1 without a match.
int PriceFileView::find(const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) return -1;
    const int col = wanted.front().isDigit() ? MCode : MName;
    for (int r = 1; r < m_materials.rowCount(); ++r)
        if (m_materials.text(r, col).contains(wanted, Qt::CaseInsensitive)) {
            m_materials.setCurrentCell(r, MMarket);
            return r;
        }
    return -1;
}

QString PriceFileView::exportchanged(const QString& target, int* written) {
    if (!m_file) return QStringLiteral("没有打开的价格文件！");
    // Materials shown at their quota price keep no row in the copy.
    QStringList unchanged;
    const int rows = m_materials.rowCount();
    for (int r = rows - 1; r >= 1; --r) {
        // The loop runs upwards from the last row while progress still rises: with 4 grid rows, r
        // goes 3, 2, 1 and the steps are 1, 2, 3 of 4.
        step(rows - r, rows);
        if (!shownchanged(r)) unchanged << m_materials.text(r, MCode).trimmed();
    }
    step(0, rows);
    return derivepricefile(*m_file, target, [&](db::Database& copy) {
        // The deletions run in the transaction that derivepricefile holds on the copy, so the open
        // file keeps its rows.
        for (const QString& code : unchanged) copy.execute(QStringLiteral("DELETE FROM jgk WHERE cjid = ?"), {code});
        // Counted after the deletions but before the copy takes the target's place, so the number
        // is valid only when the returned text is empty.
        if (written) *written = copy.scalar(QStringLiteral("SELECT count(*) FROM jgk")).toInt();
        return QString();
    });
}

// Returns the number of prices taken. 0 stands both for a workbook that cannot be read and for one
// with no usable row.
int PriceFileView::importworkbook(const QString& path) {
    if (!m_file) return 0;
    QString error;
    const auto sheet = project::readworkbook(path, &error);
    if (!sheet) {
        ui::tell(error, ui::Style::Exclamation);
        return 0;
    }
    return importsheet(*sheet);
}

int PriceFileView::importsheet(const project::WorkbookSheet& sheet) {
    if (!m_file || sheet.rows.isEmpty()) return 0;
    // Asked before the transaction starts, so none stays open while the user decides.
    const bool restore = ui::ask(kRestoreBeforeImport) == ui::Answer::Yes;
    const WorkbookColumns columns = workbookcolumns(sheet);
    // Grid changes wait here until the commit. If a write fails, the grid still shows the prices
    // from before the import.
    QList<std::pair<int, double>> shownprices;
    int taken = 0;
    try {
        db::Transaction t(m_file->db());
        // Restoring comes before the sheet's prices, so the sheet wins. With quota 10 and shown
        // price 12, a sheet price of 11 leaves 11, and a material missing from the sheet returns
        // to 10.
        if (restore)
            for (int r = 1; r < m_materials.rowCount(); ++r) {
                if (!shownchanged(r)) continue;
                const auto quota = num::numberOf(m_materials.text(r, MQuota).trimmed());
                if (!quota) continue;
                const QString code = m_materials.text(r, MCode).trimmed();
                // Unlike storeprice, this adds no jgk row for a material that has none.
                m_file->db().execute(QStringLiteral("UPDATE jgk SET scdj = ? WHERE cjid = ?"), {*quota, code});
                m_file->db().execute(QStringLiteral("UPDATE jgsy SET scdj = ? WHERE cjid1 = ?"), {*quota, code});
                shownprices.append({r, *quota});
            }
        for (const QStringList& cells : sheet.rows) {
            if (columns.price >= cells.size() || columns.code >= cells.size()) continue;
            const auto price = num::numberOf(cells[columns.price].trimmed());
            // Heading rows need no special treatment: their price cell is no number, so they drop
            // out here.
            if (!price) continue;
            const int row = materialrow(cells[columns.code]);
            if (row < 0) continue;
            // The code is taken from the grid, not the sheet, so the file is searched and filled
            // with the library's spelling.
            storeprice(m_materials.text(row, MCode).trimmed(), *price);
            shownprices.append({row, *price});
            // Counts sheet rows, not materials: a code that appears twice counts twice, and its
            // last price stays.
            ++taken;
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return 0;
    }
    // Applied in the order collected, so a restored quota price is overwritten by the sheet's
    // price for the same row.
    for (const auto& [row, price] : shownprices) showprice(row, price);
    showalternatives(materialrow(m_owner));
    return taken;
}

}  // namespace gj::prices
