/*
 * Four linked grids show a bill library: bills (0), work contents (1), processes (2) and guide
 * quotas (3), with a chapter tree above them. A choice refills every level below it: listbills
 * calls showbilldetail, which calls showprocesses, which calls showguidequotas. The version
 * decides which table holds the processes and whose key owns a guide row, so m_bill and m_content
 * must be set before the lower levels are read. While m_quiet is above zero, row changes and label
 * changes are ignored. Cell edits are written at once, but typed rule text waits for savebillrule.
 */
#include "libraries/bill_library_window.h"

#include "libraries/bill_library.h"
#include "libraries/quota_library.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace gj::libraries {

namespace {

constexpr int kMaxChapterLevel = 5;
// The most codes one answer may add: 1 to 999 passes, while 0 to 999 is 1000 codes and is refused.
constexpr int kMaxQuotaRange = 999;

// Keys are whole numbers; an empty or unreadable one counts as 0.
qlonglong num(const QString& key) { return key.trimmed().toLongLong(); }

// Widths are in twips, and the header is a UTF-8 string.
struct Column {
    const char* header;
    int width;
    Qt::Alignment align;
    bool hidden;
};

// The position in this array is the grid number used everywhere below. Column order matters too:
// onafteredit maps columns 1 to 3 of grid 0 to fields, and showguidequotas writes the quota texts
// from column 2 on.
const std::array<std::vector<Column>, 4> kLayouts{{
    {{"编号", 675, Qt::AlignHCenter, false},
     {"清单编号", 1965, Qt::AlignLeft, false},
     {"清单名称", 4995, Qt::AlignLeft, false},
     {"单位", 1125, Qt::AlignHCenter, false}},
    {{"", 345, Qt::AlignLeft, true}, {"工作内容", 3915, Qt::AlignLeft, false}},
    {{"", 345, Qt::AlignLeft, true}, {"指引项目", 3915, Qt::AlignLeft, false}},
    {{"", 345, Qt::AlignLeft, true},
     {"定额编号", 1005, Qt::AlignLeft, false},
     {"名称", 4140, Qt::AlignLeft, false},
     {"单位", 900, Qt::AlignHCenter, false},
     {"人工费", 1500, Qt::AlignRight, false},
     {"材料费", 1500, Qt::AlignRight, false},
     {"机械费", 1500, Qt::AlignRight, false}},
}};

// A library the user may not write opens read-only: it is shown, and a
// write into it is refused as a permission fault.
std::unique_ptr<db::Database> openfile(const QString& path, db::OpenMode mode) {
    // Null tells dkdek to keep the library it has.
    if (!QFileInfo(path).isFile()) return nullptr;
    try {
        auto db = std::make_unique<db::Database>();
        if (mode == db::OpenMode::ReadWrite)
            db->openWritableOrReadOnly(path);
        else
            db->open(path, mode);
        db->tables();  // a file that is no database fails here
        return db;
    } catch (const db::DbError&) {
        return nullptr;
    }
}

// One step of a procedure that goes on when a step fails.
template <typename F>
void step(F&& f) {
    try {
        f();
    } catch (const db::DbError&) {
    }
}

// On an empty table max is NULL, which converts to 0, so numbering starts at 1. The callers run
// this inside the transaction of their insert. Once the row with the highest number is deleted,
// that number is given out again.
qlonglong nextnumber(db::Database& db, const QString& field, const QString& table) {
    return db.scalar(QStringLiteral("select max(%1) from %2").arg(field, db.quotedTable(table))).toLongLong() + 1;
}

}  // namespace

// The answer is a single code, or a first code, a comma and the last number. "1-12,15" splits into
// prefix "1-", start 12 and end 15, and gives 1-12, 1-13, 1-14 and 1-15. An empty list with
// tooLarge unset means the answer could not be read.
QStringList guidequotacodes(const QString& answer, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    const int comma = answer.indexOf(QLatin1Char(','));
    if (comma < 0) return answer.isEmpty() ? QStringList() : QStringList{answer};
    bool ok = false;
    const qlonglong end = answer.mid(comma + 1).trimmed().toLongLong(&ok);
    if (!ok) return {};
    const QString before = answer.left(comma);
    // Only the digits at the very end count, so in "1-12" the 1 before the dash stays part of the
    // prefix.
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch m = digits.match(before);
    if (!m.hasMatch()) return {};
    const QString prefix = before.left(m.capturedStart(1));
    const qlonglong start = m.captured(1).toLongLong(&ok);
    // A reversed range and a start number too big for 64 bits are reported the same way as a range
    // that is too long.
    if (!ok || end < start || end - start + 1 > kMaxQuotaRange) {
        if (tooLarge) *tooLarge = true;
        return {};
    }
    QStringList codes;
    for (qlonglong n = start; n <= end; ++n) codes << prefix + QString::number(n);
    return codes;
}

BillLibraryWindow::BillLibraryWindow(QObject* parent) : QObject(parent) {
    for (int i = 0; i < 4; ++i) m_grids[std::size_t(i)] = new grid::GridData(this);
    setupgrids();
    // The model emits itemChanged for changes made by code as well as by the user, which is why
    // onlabelchanged looks at m_quiet first.
    connect(&m_tree, &QStandardItemModel::itemChanged, this, &BillLibraryWindow::onlabelchanged);
}

BillLibraryWindow::~BillLibraryWindow() = default;

void BillLibraryWindow::setupgrids() {
    for (int i = 0; i < 4; ++i) {
        grid::GridData& g = msjg(i);
        const auto& cols = kLayouts[std::size_t(i)];
        g.setColCount(int(cols.size()));
        // Row 0 is the header. A row count of 1 therefore means an empty grid, and the tests for
        // fewer than two rows further down rely on that.
        g.setRowCount(1);
        g.setFixedRows(1);
        // Column 0 holds the key: shown in the bill grid, never edited.
        g.setFixedCols(1);
        for (int c = 0; c < int(cols.size()); ++c) {
            g.setText(0, c, QString::fromUtf8(cols[std::size_t(c)].header));
            g.setColWidthTwips(c, cols[std::size_t(c)].width);
            g.setColAlignment(c, cols[std::size_t(c)].align);
            g.setColHidden(c, cols[std::size_t(c)].hidden);
            if (cols[std::size_t(c)].hidden) g.setCellAlignment(grid::CellRange::cell(0, c), Qt::AlignLeft);
        }
        // Guide rows take their texts from the quota library: nothing to edit.
        g.setEditable(i != 3);
        // Their prices show in yuan with the cents, as every price does.
        if (i == 3)
            for (int c = 4; c <= 6; ++c) g.setColFormat(c, QStringLiteral("0.00"));
        // A move within the same row is dropped, since the levels below depend on the row alone.
        connect(&g, &grid::GridData::currentCellChanged, this, [this, i](int row, int, int oldRow, int) {
            if (m_quiet == 0 && row != oldRow) onrowchanged(i, row, oldRow);
        });
        connect(&g, &grid::GridData::afterEdit, this,
                [this, i](int row, int col, const QString& old) { onafteredit(i, row, col, old); });
    }
}

// ---------------------------------------------------------------------------
// Loading

void BillLibraryWindow::dkdek(const QString& billname, const QString& quotaname) {
    // Each library is replaced on its own: an empty name or a file that does not open leaves the
    // present one in use.
    m_version.clear();
    if (!billname.isEmpty()) {
        if (const auto path = libraryfile(kQuotaFolder, billname, QStringLiteral(".qdk")))
            if (auto db = openfile(*path, db::OpenMode::ReadWrite)) m_billdb = std::move(db);
    }
    // The version of whichever bill library is open, so that a kept library
    // goes on using its own process tables.
    if (m_billdb) step([&] { m_version = billlibraryversion(*m_billdb); });
    // The quota library is only read, for the texts and prices of guide rows.
    if (!quotaname.isEmpty()) {
        if (const auto path = libraryfile(kQuotaFolder, quotaname, QStringLiteral(".dde")))
            if (auto db = openfile(*path, db::OpenMode::ReadOnly)) m_quotadb = std::move(db);
    }
    // Sent before the lookups, because the return paths below skip the second signal although the
    // databases may have changed.
    emit statechanged();
    if (!m_billdb) return;

    // Stays null when qdxx or zydyb has no row or a query fails, and then the tree and grids are
    // left as they were. Only the first zydyb row is used here, while openqdk takes them all.
    QVariant top;
    step([&] {
        db::Recordset key = m_billdb->query(QStringLiteral("select * from qdxx where mc=?"), {quotaname});
        if (key.eof()) return;
        const int k = key.field(0).toInt();
        db::Recordset zy = m_billdb->query(QStringLiteral("select * from zydyb where deid=?"), {k});
        if (zy.eof()) return;
        m_key = k;
        m_haskey = true;
        top = zy.field(QStringLiteral("QDZY"));
    });
    if (top.isNull()) return;

    // Raised for the whole rebuild. Clearing rows can move the current cell, and setEditable
    // changes an item's flags, which emits itemChanged; neither may be taken for a user's action.
    ++m_quiet;
    for (int i = 0; i < 4; ++i) clearrows(i);
    m_tree.empty();
    // These ids belong to the rows just cleared.
    m_chapter = 0;
    m_bill.clear();
    m_content.clear();
    m_owner.clear();
    m_list = 0;
    showrule(QString());
    // step catches DbError, so a failed query still reaches the decrement of m_quiet below.
    step([&] {
        db::Recordset rs =
            m_billdb->query(QStringLiteral("select * from qdzj where ID=? order by ord"), {top});
        for (; !rs.eof(); rs.moveNext()) {
            QStandardItem* node = m_tree.addNode(nullptr, QStringLiteral("i") + rs.text(QStringLiteral("ORD")),
                                                 rs.text(QStringLiteral("MC")), 2, 3);
            if (node) {
                node->setEditable(true);
                // The roots are level 1, so their children start at 2.
                buildchapters(node, rs.field(QStringLiteral("ID")).toLongLong(), 2);
            }
        }
    });
    --m_quiet;
    emit statechanged();
}

// Each level's record set stays open while its children are read, so at most four are open here at
// once. Errors pass up to the step in dkdek, which keeps the nodes built so far.
void BillLibraryWindow::buildchapters(QStandardItem* parent, qint64 id, int level) {
    if (level > kMaxChapterLevel) return;
    db::Recordset rs = m_billdb->query(QStringLiteral("select * from qdzj where PID=? order by ord"), {id});
    for (; !rs.eof(); rs.moveNext()) {
        QStandardItem* node = m_tree.addNode(parent, QStringLiteral("i") + rs.text(QStringLiteral("ORD")),
                                             rs.text(QStringLiteral("MC")), 2, 3);
        // A chapter that gets no node is left out together with everything below it.
        if (!node) continue;
        node->setEditable(true);
        buildchapters(node, rs.field(QStringLiteral("ID")).toLongLong(), level + 1);
    }
}

// Pending rule text must be saved before this call, since savebillrule does nothing without a bill
// database.
void BillLibraryWindow::closedatabases() {
    m_billdb.reset();
    m_quotadb.reset();
}

// ---------------------------------------------------------------------------
// Tree

void BillLibraryWindow::chapterclick(const QString& key) {
    // Must come first: m_bill still names the bill the typed text belongs to, and listbills
    // changes it.
    savebillrule();
    // A key is the letter i followed by the ORD, so anything shorter than two characters names no
    // chapter. The letter is cut off for the query.
    if (!m_billdb || key.size() < 2) return;
    try {
        const QVariant id = m_billdb->scalar(QStringLiteral("select ID from qdzj where ord=?"), {key.mid(1)});
        if (id.isNull()) return;
        // Kept beyond this listing, as addbill files new bills under it.
        m_chapter = id.toLongLong();
        listbills(QStringLiteral("ZJID=?"), {m_chapter});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

// Renames a chapter after its label was edited in the tree. The row is found by ORD, taken from
// the node's key without its leading letter.
void BillLibraryWindow::onlabelchanged(QStandardItem* item) {
    if (m_quiet > 0 || !item || !m_billdb) return;
    const QString ord = item->data(KeyRole).toString().mid(1);
    const QString label = item->text();
    try {
        const QVariant stored = m_billdb->scalar(QStringLiteral("select mc from qdzj where ord=?"), {ord});
        if (label.trimmed().isEmpty()) {
            // An empty name is refused: the node keeps the name it had.
            ++m_quiet;
            // setText emits itemChanged again; the raised count stops this method from calling
            // itself.
            item->setText(stored.toString());
            --m_quiet;
            return;
        }
        // Also reached when something other than the text changed, in which case there is nothing
        // to write.
        if (label == stored.toString()) return;
        db::Transaction tx(*m_billdb);
        m_billdb->execute(QStringLiteral("update qdzj set mc=? where ord=?"), {label, ord});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        // The node keeps the name the library holds.
        try {
            // Queried before the count is raised, so an exception here cannot leave m_quiet above
            // zero. If this read fails too, the label stays as typed.
            const QVariant stored =
                m_billdb->scalar(QStringLiteral("select mc from qdzj where ord=?"), {ord});
            ++m_quiet;
            if (stored.isValid()) item->setText(stored.toString());
            --m_quiet;
        } catch (const db::DbError&) {
        }
    }
}

// ---------------------------------------------------------------------------
// Listing

void BillLibraryWindow::clearrows(int grid) { msjg(grid).setRowCount(1); }

// Column 1 is the first that is not fixed. Unless m_quiet is raised, the move to another row runs
// onrowchanged: the add methods rely on that, while the listing methods raise the count and refill
// the lower levels themselves.
void BillLibraryWindow::setcurrentrow(int grid, int row) { msjg(grid).setCurrentCell(row, 1); }

// The header row, no row and a row past the end all give an empty key, which callers take as
// nothing chosen.
QString BillLibraryWindow::currentkey(int grid) const {
    const grid::GridData& g = *m_grids[std::size_t(grid)];
    const int row = g.currentRow();
    if (row < 1 || row >= g.rowCount()) return {};
    return g.text(row, 0);
}

// Text set here counts as unchanged, so typed text that was not saved before is dropped.
void BillLibraryWindow::showrule(const QString& text) {
    m_rule = text;
    m_ruledirty = false;
    emit ruleshown(text);
}

// The condition is joined into the statement as text, so it has to be a fixed phrase with its
// values in params, as chapterclick and find pass it.
void BillLibraryWindow::listbills(const QString& condition, const QVariantList& params) {
    if (!m_billdb) return;
    ++m_quiet;
    clearrows(0);
    try {
        db::Recordset rs =
            m_billdb->query(QStringLiteral("select xmid,bh,mc,dw,RULE from qdxm WHERE ") + condition, params);
        grid::GridData& g = msjg(0);
        {
            // The inner block ends the rebuild before a row is made current.
            grid::GridData::Rebuild rebuild(g);
            for (; !rs.eof(); rs.moveNext())
                g.setRowTexts(g.appendRow(), 0,
                              {rs.text(QStringLiteral("xmid")), rs.text(QStringLiteral("bh")),
                               rs.text(QStringLiteral("mc")), rs.text(QStringLiteral("dw"))});
        }
        if (g.rowCount() > 1) setcurrentrow(0, 1);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    --m_quiet;
    // onrowchanged was held off by m_quiet, so the bill is taken over here. An empty listing gives
    // an empty key, and the call below then clears what the previous bill showed.
    m_bill = currentkey(0);
    showbilldetail(m_bill);
}

void BillLibraryWindow::showbilldetail(const QString& xmid) {
    if (!m_billdb) return;
    // An empty key becomes 0. Numbers given out by nextnumber start at 1, so no bill added here
    // matches it.
    const qlonglong id = num(xmid);
    ++m_quiet;
    QString rule;
    // In a step of its own, so that a failed read of the rule does not keep the work contents from
    // being listed.
    step([&] { rule = m_billdb->scalar(QStringLiteral("select RULE from qdxm WHERE xmid=?"), {id}).toString(); });
    showrule(rule);
    for (int i = 1; i < 4; ++i) clearrows(i);
    step([&] {
        db::Recordset rs = m_billdb->query(QStringLiteral("select NRID,mc from gznr WHERE xmid=? order by nrid"), {id});
        grid::GridData& g = msjg(1);
        for (; !rs.eof(); rs.moveNext())
            g.setRowTexts(g.appendRow(), 0, {rs.text(QStringLiteral("NRID")), rs.text(QStringLiteral("mc"))});
        if (g.rowCount() > 1) setcurrentrow(1, 1);
    });
    --m_quiet;
    // Set before showprocesses, for the same reason as m_bill in listbills.
    m_content = currentkey(1);
    showprocesses(m_content);
}

// The last case is for a library in which no versioned process table was found.
QString BillLibraryWindow::processtable() const {
    if (m_version == QLatin1String("V5.0")) return QStringLiteral("zyxm2");
    if (m_version == QLatin1String("V4.0")) return QStringLiteral("zyxm1");
    if (m_version == QLatin1String("V3.0")) return QStringLiteral("newzyxm");
    return QStringLiteral("zyxm");
}

void BillLibraryWindow::showprocesses(const QString& nrid) {
    if (!m_billdb) return;
    ++m_quiet;
    clearrows(2);
    step([&] {
        // This condition stays for V4.0 and V5.0, whose list is the same under every bill. V3.0
        // processes hang on the bill, and those of a library without a version hang on the work
        // content.
        QString where = QStringLiteral("NRID=0");
        QVariantList params;
        if (m_version == QLatin1String("V3.0")) {
            where = QStringLiteral("xmid=?");
            params << num(m_bill);
        } else if (m_version.isEmpty()) {
            where = QStringLiteral("NRID=?");
            params << num(nrid);
        }
        db::Recordset rs = m_billdb->query(QStringLiteral("select ZYID,mc from %1 WHERE %2 order by zyid")
                                               .arg(m_billdb->quotedTable(processtable()), where),
                                           params);
        grid::GridData& g = msjg(2);
        for (; !rs.eof(); rs.moveNext())
            g.setRowTexts(g.appendRow(), 0, {rs.text(QStringLiteral("ZYID")), rs.text(QStringLiteral("mc"))});
        if (g.rowCount() > 1) setcurrentrow(2, 1);
    });
    --m_quiet;
    // Called even when the list is empty or failed to load, so that guide rows of the earlier
    // process do not stay on screen.
    showguidequotas(currentkey(2));
}

// With key 12 the table asked for is DYB_12. Callers check for an empty name before they put it
// into a statement.
QString BillLibraryWindow::guidetable() const {
    if (!m_billdb || !m_haskey) return {};
    return m_billdb->tableName(QStringLiteral("DYB_") + QString::number(m_key));
}

// The argument counts only for V3.0 and for libraries without a version, where a process owns the
// guide row. The owner is kept in m_owner because deletecurrent needs it to delete a row from this
// list.
void BillLibraryWindow::showguidequotas(const QString& owner) {
    if (!m_billdb) return;
    // The owner of a guide row follows the version.
    if (m_version == QLatin1String("V5.0"))
        m_owner = m_bill;
    else if (m_version == QLatin1String("V4.0"))
        m_owner = QString::number(num(currentkey(1)));
    else
        m_owner = owner;
    ++m_quiet;
    clearrows(3);
    step([&] {
        const QString table = guidetable();
        if (table.isEmpty()) return;
        db::Recordset rs = m_billdb->query(
            QStringLiteral("select zmid,deh from %1 WHERE ZYID=? order by zmid").arg(m_billdb->quotedTable(table)),
            {num(m_owner)});
        grid::GridData& g = msjg(3);
        grid::GridData::Rebuild rebuild(g);
        for (; !rs.eof(); rs.moveNext()) {
            const int row = g.appendRow();
            const QString deh = rs.text(QStringLiteral("deh"));
            g.setRowTexts(row, 0, {rs.text(QStringLiteral("zmid")), deh});
            // Without a quota library a guide row shows its code alone.
            if (!m_quotadb) continue;
            // One step per row: a quota that is missing or cannot be read leaves its own row
            // without texts, and the loop goes on.
            step([&] {
                db::Recordset q = m_quotadb->query(
                    QStringLiteral("select deh,mc,dw,dergf,declf,dejxf,ylglf from deb where deh=?"), {deh});
                if (q.eof()) return;
                g.setRowTexts(row, 2,
                              {q.text(QStringLiteral("mc")), q.text(QStringLiteral("dw")),
                               q.text(QStringLiteral("dergf")), q.text(QStringLiteral("declf")),
                               q.text(QStringLiteral("dejxf"))});
            });
        }
    });
    // Outside the step, so that the rebuild has ended and rows read before an error still get a
    // current row.
    if (msjg(3).rowCount() > 1) setcurrentrow(3, 1);
    --m_quiet;
    emit statechanged();
}

// ---------------------------------------------------------------------------
// Grid events

void BillLibraryWindow::onrowchanged(int grid, int row, int) {
    // Before m_bill changes below, or the typed rule would be written to the newly chosen bill.
    savebillrule();
    // Remembers the grid last moved in; candelete and deletecurrent act on it.
    m_list = grid;
    const QString key = (row >= 1 && row < msjg(grid).rowCount()) ? msjg(grid).text(row, 0) : QString();
    switch (grid) {
    case 0:
        // Set before the refill, as showprocesses and showguidequotas read m_bill for some
        // versions.
        m_bill = key;
        showbilldetail(m_bill);
        break;
    case 1:
        m_content = key;
        showprocesses(m_content);
        break;
    case 2:
        showguidequotas(key);
        break;
    default:
        break;
    }
    emit statechanged();
}

// The grid already holds the new text when this runs. Column 0 gives the key of the row to update.
void BillLibraryWindow::onafteredit(int grid, int row, int col, const QString& oldText) {
    grid::GridData& g = msjg(grid);
    const QString text = g.text(row, col);
    if (text == oldText || !m_billdb || grid == 3) return;
    const qlonglong key = num(g.text(row, 0));
    QString sql;
    if (grid == 0) {
        // Indexed by column, so an edit in column 2 writes mc. Column 0 is the key and has no
        // field.
        static const char* fields[] = {nullptr, "bh", "mc", "dw"};
        if (col < 1 || col > 3) return;
        sql = QStringLiteral("update qdxm set %1=? WHERE xmid=?").arg(QLatin1String(fields[col]));
    } else if (grid == 1) {
        sql = QStringLiteral("update gznr set mc=? WHERE nrid=?");
    } else {
        // In V4.0 and V5.0 the process list is shared, so a rename here shows under every bill.
        sql = QStringLiteral("update %1 set mc=? WHERE zyid=?").arg(processtable());
    }
    try {
        db::Transaction tx(*m_billdb);
        m_billdb->execute(sql, {text, key});
        tx.commit();
    } catch (const db::DbError& e) {
        // The cell shows what the file holds.
        ++m_quiet;
        g.setText(row, col, oldText);
        --m_quiet;
        ui::tellfailure(e);
    }
}

// ---------------------------------------------------------------------------
// Rule text

void BillLibraryWindow::ruletyped(const QString& t) {
    // Nothing is written while typing; the text goes to the library when the user changes row or
    // chapter, searches, adds a bill or deletes.
    m_rule = t;
    m_ruledirty = true;
}

void BillLibraryWindow::savebillrule() {
    if (!m_ruledirty || !m_billdb) return;
    // Cleared before the write, so that a failed write is reported once and not again at every
    // following move. Further typing sets it again.
    m_ruledirty = false;
    // With no bill chosen the typed text has no row to go to and is dropped.
    if (m_bill.isEmpty()) return;
    try {
        db::Transaction tx(*m_billdb);
        m_billdb->execute(QStringLiteral("update qdxm set RULE=? where xmid=?"), {m_rule, num(m_bill)});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

// ---------------------------------------------------------------------------
// Tool bar

void BillLibraryWindow::addbill() {
    if (!m_billdb) return;
    savebillrule();
    try {
        db::Transaction tx(*m_billdb);
        const qlonglong n = nextnumber(*m_billdb, QStringLiteral("xmid"), QStringLiteral("qdxm"));
        m_billdb->execute(QStringLiteral("insert into qdxm (xmid, zjid) values (?, ?)"), {n, m_chapter});
        // Committed before the grid is touched, so a failed insert leaves no row on screen.
        tx.commit();
        grid::GridData& g = msjg(0);
        const int row = g.appendRow();
        // The key must be in column 0 before the row becomes current: onrowchanged reads it from
        // there, makes it m_bill and clears the lower grids for the new bill.
        g.setText(row, 0, QString::number(n));
        setcurrentrow(0, row);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

void BillLibraryWindow::addcontent() {
    // A work content needs a bill to hang on.
    if (!m_billdb || msjg(0).rowCount() < 2 || m_bill.isEmpty()) return;
    try {
        db::Transaction tx(*m_billdb);
        const qlonglong n = nextnumber(*m_billdb, QStringLiteral("nrid"), QStringLiteral("gznr"));
        m_billdb->execute(QStringLiteral("insert into gznr (nrid, XMID) values (?, ?)"), {n, num(m_bill)});
        tx.commit();
        grid::GridData& g = msjg(1);
        const int row = g.appendRow();
        g.setText(row, 0, QString::number(n));
        setcurrentrow(1, row);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

void BillLibraryWindow::addprocess() {
    // A work content must be listed first, even for V3.0, where the new process is tied to the
    // bill instead.
    if (!m_billdb || msjg(1).rowCount() < 2) return;
    if (m_version == QLatin1String("V4.0") || m_version == QLatin1String("V5.0")) {
        ui::tell(kNoProcessesNeeded);
        return;
    }
    try {
        db::Transaction tx(*m_billdb);
        const QString table = processtable();
        const qlonglong n = nextnumber(*m_billdb, QStringLiteral("zyid"), table);
        if (m_version == QLatin1String("V3.0")) {
            m_billdb->execute(QStringLiteral("insert into newzyxm (ZYID, XMID) values (?, ?)"), {n, num(m_bill)});
        } else {
            // Read again from the grid, so that the new process hangs on the content row that is
            // current now.
            m_content = currentkey(1);
            m_billdb->execute(QStringLiteral("insert into zyxm (ZYID, NRID) values (?, ?)"), {n, num(m_content)});
        }
        tx.commit();
        grid::GridData& g = msjg(2);
        const int row = g.appendRow();
        g.setText(row, 0, QString::number(n));
        setcurrentrow(2, row);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

// Tells the user only when processes are listed but none is chosen; the other refusals are silent.
bool BillLibraryWindow::canaddquotas() {
    if (!m_billdb || guidetable().isEmpty()) return false;
    if (m_version.isEmpty() || m_version == QLatin1String("V3.0")) {
        if (msjg(2).rowCount() < 2) return false;
        if (currentkey(2).isEmpty()) {
            ui::tell(kNoProcessForQuota);
            return false;
        }
        return true;
    }
    // A guide row needs its owner: the work content (V4.0) or the bill (V5.0).
    if (m_version == QLatin1String("V4.0")) return !currentkey(1).isEmpty();
    return !m_bill.isEmpty();
}

void BillLibraryWindow::addguidequotas(const QString& answer) {
    if (answer.isEmpty() || !canaddquotas()) return;
    bool tooLarge = false;
    const QStringList codes = guidequotacodes(answer, &tooLarge);
    if (tooLarge) {
        ui::tell(kQuotaRangeTooLarge, ui::Style::Exclamation);
        return;
    }
    if (codes.isEmpty()) return;
    // Must follow the same version rule as showguidequotas, or the new rows would not appear in
    // the list shown afterwards.
    QString owner = currentkey(2);
    if (m_version == QLatin1String("V4.0"))
        owner = currentkey(1);
    else if (m_version == QLatin1String("V5.0"))
        owner = m_bill;
    try {
        const QString table = m_billdb->quotedTable(guidetable());
        db::Transaction tx(*m_billdb);
        // Read once and counted up in the loop: with a highest zmid of 40, three codes get 41, 42
        // and 43. One transaction covers them all, so either every code is added or none. The
        // codes are not looked up in the quota library.
        qlonglong n = nextnumber(*m_billdb, QStringLiteral("zmid"), guidetable());
        for (const QString& code : codes)
            m_billdb->execute(QStringLiteral("insert into %1 (zmid, deh, zyid) values (?, ?, ?)").arg(table),
                              {n++, code, num(owner)});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    // Also runs after a failure, so the grid shows what the library holds.
    showguidequotas(currentkey(2));
}

bool BillLibraryWindow::candelete() const {
    if (!m_billdb || currentkey(m_list).isEmpty()) return false;
    // The process lists of V4.0 and V5.0 are library-wide: nothing goes there.
    if (m_list == 2 && (m_version == QLatin1String("V4.0") || m_version == QLatin1String("V5.0"))) return false;
    // Without a guide table there is no statement to run for a guide row.
    if (m_list == 3 && guidetable().isEmpty()) return false;
    return true;
}

QString BillLibraryWindow::deletequestion() const {
    const grid::GridData& g = *m_grids[std::size_t(m_list)];
    // Column 1 holds the bill code in grid 0, the name in grids 1 and 2, and the quota code in
    // grid 3.
    const QString name = g.text(g.currentRow(), 1);
    if (m_list == 0) return QStringLiteral("是否删除清单编号为[") + name + QStringLiteral("]的清单项目?");
    return QStringLiteral("是否删除[") + name + QStringLiteral("]的项目?");
}

// Reads the whole list before the caller deletes anything. Errors pass to the caller.
QVariantList BillLibraryWindow::idlist(const QString& sql, const QVariantList& params) {
    QVariantList ids;
    db::Recordset rs = m_billdb->query(sql, params);
    for (; !rs.eof(); rs.moveNext()) ids << rs.field(0);
    return ids;
}

// An empty table name or id list is no error but means nothing to delete, so deletecurrent can
// pass the guide table without checking that it exists. The caller must hold the transaction.
void BillLibraryWindow::deleteby(const QString& table, const QString& field, const QVariantList& ids) {
    if (table.isEmpty() || ids.isEmpty()) return;
    const QString quoted = m_billdb->quotedTable(table);
    for (const QVariant& id : ids)
        m_billdb->execute(QStringLiteral("delete from %1 where %2=?").arg(quoted, field), {id});
}

void BillLibraryWindow::deletecurrent() {
    savebillrule();
    if (!candelete()) return;
    if (ui::ask(deletequestion()) != ui::Answer::Yes) return;
    // The key is read before any row is deleted or any grid refilled.
    const int list = m_list;
    const qlonglong key = num(currentkey(list));
    const QString guide = guidetable();
    const bool v3 = m_version == QLatin1String("V3.0");
    const bool v4 = m_version == QLatin1String("V4.0");
    const bool v5 = m_version == QLatin1String("V5.0");
    const bool plain = m_version.isEmpty();
    try {
        db::Transaction tx(*m_billdb);
        if (list == 0 || list == 1) {
            // A bill item or work content goes with every row that hangs on
            // it: contents, processes and guide rows, and nothing else.
            const QVariantList contents =
                list == 0 ? idlist(QStringLiteral("select nrid from gznr where xmid=?"), {key}) : QVariantList{key};
            // Collected first, because guide rows can be found only through the process ids. In a
            // library without a version, bill 7 with contents 11 and 12 and processes 21 to 23
            // loses the guide rows of 21 to 23, then the zyxm rows of 11 and 12, then both
            // contents, and last the bill itself.
            QVariantList processes;
            if (plain)
                for (const QVariant& c : contents)
                    processes << idlist(QStringLiteral("select zyid from zyxm where nrid=?"), {c});
            // V3.0 processes belong to the bill, so deleting one work content leaves this list
            // empty and the processes and their guide rows stay.
            if (v3 && list == 0) processes = idlist(QStringLiteral("select zyid from newzyxm where xmid=?"), {key});
            if (plain || v3) deleteby(guide, QStringLiteral("zyid"), processes);
            if (v4) deleteby(guide, QStringLiteral("zyid"), contents);
            // In V5.0 the bill owns the guide rows, so they go only with the bill, not with a work
            // content.
            if (v5 && list == 0) deleteby(guide, QStringLiteral("zyid"), {key});
            if (plain) deleteby(QStringLiteral("zyxm"), QStringLiteral("nrid"), contents);
            if (v3 && list == 0) deleteby(QStringLiteral("newzyxm"), QStringLiteral("xmid"), {key});
            deleteby(QStringLiteral("gznr"), QStringLiteral("nrid"), contents);
            if (list == 0) deleteby(QStringLiteral("qdxm"), QStringLiteral("xmid"), {key});
        } else if (list == 2) {
            // candelete has turned V4.0 and V5.0 away, so here the process is the owner of the
            // guide rows.
            deleteby(processtable(), QStringLiteral("zyid"), {key});
            deleteby(guide, QStringLiteral("zyid"), {key});
        } else {
            // Both keys are matched, so only a row of the list on screen can go.
            m_billdb->execute(
                QStringLiteral("delete from %1 where zmid=? and zyid=?").arg(m_billdb->quotedTable(guide)),
                {key, num(m_owner)});
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        // The grids are left as they are after a failure.
        return;
    }

    // The refill starts at the level where something was deleted; everything above it keeps its
    // current row.
    if (list == 2) {
        showprocesses(m_content);
    } else if (list == 3) {
        showguidequotas(currentkey(2));
    } else {
        if (list == 0) {
            // The row is taken out of the grid instead of listing again, because the bills may
            // come from a chapter or from a search and the condition is not at hand here.
            grid::GridData& g = msjg(0);
            const int row = g.currentRow();
            ++m_quiet;
            g.removeRows(row);
            // The next bill moves up into the freed row. When the last of five bills is deleted,
            // the row count is 5 and min(5, 4) picks row 4.
            if (g.rowCount() > 1) setcurrentrow(0, std::min(row, g.rowCount() - 1));
            --m_quiet;
            // Done by hand because onrowchanged was held off. After the last bill is gone the key
            // is empty and the detail grids are cleared.
            m_bill = currentkey(0);
        }
        // After a work content was deleted, this lists the contents of the same bill again.
        showbilldetail(currentkey(0));
    }
    emit statechanged();
}

void BillLibraryWindow::find(const QString& text) {
    if (text.isEmpty()) return;
    savebillrule();
    // A text that starts with a digit is taken as the beginning of a bill code, anything else as a
    // part of the name. The search covers the whole library, and m_chapter keeps the chapter
    // clicked last.
    if (text.at(0).isDigit())
        listbills(QStringLiteral("bh like ? ESCAPE '\\'"), {db::likeStartsWith(text)});
    else
        listbills(QStringLiteral("mc like ? ESCAPE '\\'"), {db::likeContains(text)});
}

}  // namespace gj::libraries
