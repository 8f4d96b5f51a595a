/*
 * Carries out the commands of the lower panels and the price bar against the project database and
 * the session's grids. Commands that work on an item find it through sheetrow, and those that
 * delete, paste or switch prices ask the user first. Related writes share one transaction; the
 * grids are refilled and the stale flags set after it commits. A database failure inside such a
 * transaction is told to the user and becomes a false, 0, -1 or None result. The copied formula is
 * one value shared by the sessions of the process, so a closing session has to be passed to
 * forgetformulacopy.
 */
#include "prices/panel_commands.h"

#include <QDir>
#include <algorithm>

#include "calc/fee_table_rows.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "prices/item_resources.h"
#include "prices/market_prices.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/bill_codes.h"
#include "sheet/cell_edit.h"
#include "sheet/lower_tabs.h"
#include "sheet/row_delete.h"
#include "sheet/row_quantity.h"

namespace gj::prices {

namespace {

constexpr int kCodeCol = 2;  // the code column of an item sheet
constexpr int kKindCol = 3;
const QString kQuotaKind = QStringLiteral("子目");

bool open(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

// The composition grid's current resource row; -1 without one.
int currentresource(const grid::GridData& c) {
    const int r = c.currentRow();
    return r >= c.fixedRows() && r < c.rowCount() ? r : -1;
}

int resourcecount(const grid::GridData& c) { return std::max(0, c.rowCount() - c.fixedRows()); }

// The sheet's current row and its id; the id is 0 without an item.
struct SheetRow {
    grid::GridData* grid = nullptr;
    int row = -1;
    qint64 id = 0;
};
SheetRow sheetrow(project::ProjectSession& s) {
    SheetRow r;
    r.grid = s.window.mstj(s.cursheet);
    if (!r.grid) return r;
    r.row = r.grid->currentRow();
    if (r.row >= r.grid->fixedRows() && r.row < r.grid->rowCount())
        r.id = r.grid->text(r.row, r.grid->colCount() - 1).toLongLong();
    // Without a positive id in the last column of a data row, currowid stands in. The row field
    // keeps the raw grid position, which may be a header or -1, so callers test it against
    // fixedRows again before using it.
    if (r.id <= 0) r.id = s.currowid;
    return r;
}

// The item the quantity panel shows: the sheet's current row.
qint64 lineitem(project::ProjectSession& s) { return sheetrow(s).id; }

// After lines changed: the lines shown again, the item's quantity from
// them, the current line put back.
void linesshownagain(project::ProjectSession& s, int current) {
    // The grid is refilled from the stored lines first because jsgcl is handed that grid; the
    // second call shows the lines again after the calculation. A current of -1 fails the range
    // test below and leaves the cursor alone.
    showquantitylines(s);
    grid::GridData* lines = s.window.mstj(9);
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    if (lines && sheet) sheet::jsgcl(s, *sheet, *lines);
    showquantitylines(s);
    if (lines && current >= lines->fixedRows() && current < lines->rowCount()) lines->setCurrentCell(current, 1);
}

}  // namespace

// ---- composition panel ----

QString deleteresourcequestion(const QString& code) {
    return QStringLiteral("是否删除[") + code + QStringLiteral("]的材料");
}

QString resourcegone(const QString& code) {
    return QStringLiteral("本子目已没有[") + code + QStringLiteral("]的材料，未作删除！");
}

bool deleteresource(project::ProjectSession& s) {
    grid::GridData* c = s.window.mstj(4);
    if (!c || !open(s) || resourcecount(*c) < 2) return false;
    const int r = currentresource(*c);
    if (r < 0) return false;
    const SheetRow item = sheetrow(s);
    // A bill's panel sums its items' resources: none of them is the bill's
    // to delete.
    if (const QString refused = compositionrefusal(s, item.id, false); !refused.isEmpty()) {
        ui::tell(refused, ui::Style::Information);
        return false;
    }
    const QString code = c->text(r, 0);
    if (ui::ask(deleteresourcequestion(code), ui::Style::Question) != ui::Answer::Yes) return false;
    bool numeric = false;
    // The last column holds the hlb key. Text that is no number leaves numeric false, and the test
    // below then skips the DELETE altogether.
    const qint64 key = c->text(r, c->colCount() - 1).toLongLong(&numeric);
    db::Database& d = *s.projectdb;
    try {
        db::Transaction t(d);
        // Only the item's own record: a key that names none deletes nothing
        // and is told, the panel shown as the item now is.
        if (!numeric ||
            d.execute(QStringLiteral("DELETE FROM hlb WHERE stid = ? AND id = ?"), {key, item.id}) == 0) {
            // The transaction ends before the message box opens, so it is not held while the user
            // reads.
            t.rollback();
            ui::tell(resourcegone(code), ui::Style::Exclamation);
            resourcesummary(s, item.id, 2);
            return false;
        }
        if (item.grid && item.row >= item.grid->fixedRows() && item.id > 0 &&
            item.grid->text(item.row, kKindCol) == kQuotaKind) {
            QString base = item.grid->text(item.row, kCodeCol);
            // basequotacode changes base in place, so 改 is appended to the base code and not to
            // the code as the sheet shows it.
            sheet::basequotacode(base);
            sheet::applycelledit(s, *item.grid, s.cursheet, item.id, kCodeCol, base + QStringLiteral("改"));
        }
        // The order matters: the row is priced once its record is gone, and the sheet is rolled up
        // once the row has its new price. Both run before the commit, so a failure in either also
        // brings the deleted record back.
        if (item.grid && item.row >= item.grid->fixedRows()) calc::pricerow(s, *item.grid, item.row, 1);
        calc::rollupsheet(s, 4);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("删除材料未能完成，数据未作修改："));
        resourcesummary(s, item.id, 2);
        return false;
    }
    // The grid row goes only after the commit, so a failed deletion never hides a resource that is
    // still stored. The next resource moves up into row r and becomes current; after deleting the
    // last one, the new last one does. With one header row and resources in rows 1 to 3, deleting
    // row 3 makes row 2 current.
    c->removeRows(r);
    if (r < c->rowCount()) c->setCurrentCell(r, 0);
    else if (c->rowCount() > c->fixedRows()) c->setCurrentCell(c->rowCount() - 1, 0);
    s.recalcflags[0] = true;
    s.recalcflags[2] = true;
    showcomposition(s);
    return true;
}

QString pickerprefix(const project::ProjectSession& s) {
    const grid::GridData* c = s.window.mstj(4);
    if (!c) return {};
    const int r = currentresource(*c);
    if (r < 0) return {};
    const QString code = c->text(r, 0);
    // A five-character code such as C0123 gives C01; a code of exactly two characters gives an
    // empty prefix, just as a shorter one does.
    return code.size() < 2 ? QString() : code.left(code.size() - 2);
}

MaterialEntry compositionentry(const project::ProjectSession& s) {
    MaterialEntry e;
    e.caption = QStringLiteral("插入材料");
    e.type = QStringLiteral("2-材料");
    e.code = defaultmaterialcode(2);
    e.tag = QStringLiteral("1");
    const grid::GridData* c = s.window.mstj(4);
    if (!c || resourcecount(*c) < 2) return e;
    // With the cursor on a header or nowhere, the first data row supplies the values. Prices and
    // quantity are handed over as the grid's text, not parsed here.
    const int r = currentresource(*c) >= 0 ? c->currentRow() : c->fixedRows();
    e.name = c->text(r, 1);
    e.unit = c->text(r, 3);
    e.quotaprice = c->text(r, 4);
    e.marketprice = c->text(r, 5);
    e.quantity = c->text(r, 7);
    return e;
}

// ---- price bar ----

QuotaPriceSwitch switchquotaprices(project::ProjectSession& s) {
    if (!open(s)) return QuotaPriceSwitch::None;
    QuotaPriceSwitch way = QuotaPriceSwitch::None;
    switch (ui::ask(kQuotaPriceQuestion, ui::Style::YesNoCancel)) {
    case ui::Answer::Yes:
        way = QuotaPriceSwitch::MarketFromQuota;
        break;
    case ui::Answer::No:
        // This direction overwrites the quota prices, so it needs a second Yes; any other answer
        // leaves way at None, and the function returns before touching the database.
        if (ui::ask(kQuotaPriceConfirm, ui::Style::QuestionInformation) == ui::Answer::Yes)
            way = QuotaPriceSwitch::QuotaFromMarket;
        break;
    default:
        break;
    }
    if (way == QuotaPriceSwitch::None) return way;
    // The text pasted into the statement is one of these two literals, never input. For a record
    // with dedj 10 and scdj 12, the first leaves both at 10 and the second leaves both at 12.
    const QString set = way == QuotaPriceSwitch::MarketFromQuota ? QStringLiteral("scdj = dedj") : QStringLiteral("dedj = scdj");
    db::Database& d = *s.projectdb;
    try {
        db::Transaction t(d);
        // A table the project does not have is passed over instead of failing the whole switch. A
        // record whose cjlb is NULL does not satisfy the comparison and keeps its prices.
        for (const char* table : {"hlb", "rcj", "cjb"})
            if (d.hasTable(QString::fromLatin1(table)))
                d.execute(QStringLiteral("UPDATE %1 SET %2 WHERE cjlb < 5").arg(QLatin1String(table), set));
        d.execute(QStringLiteral("UPDATE tjb SET zjid = 0"));
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("修改价格未能完成，数据未作修改："));
        return QuotaPriceSwitch::None;
    }
    showcategoryagain(s);
    s.pricesdirty = true;
    return way;
}

// ---- fee-program panel ----

void markfeefilechanged(project::ProjectSession& s) {
    // Set before the checks, so the tables count as changed even when there is no current unit or
    // the note cannot be stored.
    s.feetablesdirty = true;
    if (!open(s) || !s.curunit) return;
    try {
        s.projectdb->execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                             {calc::shownprogram(s), *s.curunit});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
}

int insertfeeprogramrow(project::ProjectSession& s, int kind) {
    // The fee grid is made the session's current grid before the call and stays so afterwards,
    // whether or not a row was added.
    s.curgrid = 6;
    // What insertrow does for the fee-program grid, with its row back.
    const int row = calc::insertfeerow(s, kind, 6);
    if (row >= 0) markfeefilechanged(s);
    return row;
}

int deletefeeprogramrows(project::ProjectSession& s) {
    s.curgrid = 6;
    const sheet::RowsDeleted r = sheet::deleterows(s, 1, 6);
    if (r.ok && r.rows > 0) markfeefilechanged(s);
    return r.ok ? r.rows : 0;
}

QString feefilefolder(const project::ProjectSession& s, const QString& programfolder) {
    const QString root = QDir(programfolder).filePath(QStringLiteral("取费文件"));
    // The window's own library name wins; the session's general one is used only when that is
    // empty.
    const QString name = s.quotalibname.isEmpty() ? s.libraries.quotalibname : s.quotalibname;
    // The name is used as a single folder name. One with a separator, or the parent folder's name,
    // would lead out of the fee folder, so it falls through to the root, as does a subfolder
    // without a fee file.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
        name != QStringLiteral("..")) {
        const QDir sub(QDir(root).filePath(name));
        if (sub.exists() && !sub.entryList({QStringLiteral("*.vxjf")}, QDir::Files).isEmpty()) return sub.path();
    }
    return root;
}

QString feeprograminuse(int rows) {
    return QStringLiteral("当前子目取费文件正被%1行子目使用，不能删除！").arg(rows);
}

bool deletefeeprogram(project::ProjectSession& s, int id) {
    if (!open(s) || !s.curunit) return false;
    if (ui::ask(kDeleteFeeProgramQuestion, ui::Style::QuestionInformation) != ui::Answer::Yes) return false;
    db::Database& d = *s.projectdb;
    const QString fy = QString::number(id);
    try {
        // tjb and zjb hold the program id as text, possibly padded, hence the trimmed comparison
        // with fy, while fylist is matched by the number itself. For id 3, a stored value of 3
        // with spaces around it still counts as a use.
        const int used = d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND trim(fy) = ?"),
                                  {*s.curunit, fy})
                             .toInt();
        if (used > 0) {
            ui::tell(feeprograminuse(used), ui::Style::Exclamation);
            return false;
        }
        // The file's record and its program rows go together, so neither is left behind without
        // the other.
        db::Transaction t(d);
        d.execute(QStringLiteral("DELETE FROM fylist WHERE id = ? AND glid = ?"), {id, *s.curunit});
        d.execute(QStringLiteral("DELETE FROM zjb WHERE trim(fy) = ? AND glid = ?"), {fy, *s.curunit});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("删除子目取费文件未能完成，数据未作修改："));
        return false;
    }
    s.feetablesdirty = true;
    return true;
}

// ---- quantity-formula panel ----

void renumberquantitylines(project::ProjectSession& s, qint64 id) {
    if (!open(s)) return;
    db::Database& d = *s.projectdb;
    // The keys are collected before the first UPDATE, because the updates change the very column
    // the query sorts by. Lines numbered 1, 3, 3 become 1, 2, 3, the two equal ones in stid order.
    // No transaction is opened here and errors pass through: the callers wrap this in their own.
    QList<qint64> keys;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT stid FROM gcl WHERE id = ? ORDER BY row, stid"), {id});
         !rs.eof(); rs.moveNext())
        keys << rs.field(QStringLiteral("stid")).toLongLong();
    for (int i = 0; i < keys.size(); ++i)
        d.execute(QStringLiteral("UPDATE gcl SET row = ? WHERE stid = ?"), {i + 1, keys.at(i)});
}

int addquantityline(project::ProjectSession& s) {
    const qint64 id = lineitem(s);
    if (!open(s) || id <= 0) return -1;
    grid::GridData* g = s.window.mstj(9);
    // After the current line; line 1 without one, line 2 on the header.
    int p = 1;
    if (g) {
        const int r = g->currentRow();
        if (r >= g->fixedRows() && r < g->rowCount()) p = r - g->fixedRows() + 2;
        else if (r >= 0 && r < g->fixedRows() && g->rowCount() > g->fixedRows()) p = 2;
    }
    db::Database& d = *s.projectdb;
    try {
        db::Transaction t(d);
        // The new line comes before the old one of its number.
        d.execute(QStringLiteral("UPDATE gcl SET row = row + 1 WHERE id = ? AND row >= ?"), {id, p});
        d.execute(QStringLiteral("INSERT INTO gcl (id, row) VALUES (?, ?)"), {id, p});
        renumberquantitylines(s, id);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return -1;
    }
    showquantitylines(s);
    sheet::seletab(s);
    if (!g) return -1;
    const int row = std::min(g->fixedRows() + p - 1, g->rowCount() - 1);
    g->setCurrentCell(row, 1);
    return row;
}

int deletequantitylines(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(9);
    const qint64 id = lineitem(s);
    if (!g || !open(s) || id <= 0) return 0;
    const int f = g->fixedRows();
    // A negative selection end means that only the current row is taken. The ends are swapped for
    // a selection made upwards and then cut to the data rows: from row 5 up to header row 0, with
    // one header row, gives rows 1 to 5.
    int first = g->currentRow(), last = g->selectionEndRow();
    if (last < 0) last = first;
    if (first > last) std::swap(first, last);
    first = std::max(first, f);
    last = std::min(last, g->rowCount() - 1);
    if (first > last) return 0;
    if (ui::ask(kDeleteLineQuestion, ui::Style::Question) != ui::Answer::Yes) return 0;
    QList<qint64> keys;
    for (int r = first; r <= last; ++r) {
        bool ok = false;
        // The last column holds the line's stid. A row without a number there is skipped and does
        // not count in the result.
        const qint64 key = g->text(r, g->colCount() - 1).toLongLong(&ok);
        if (ok) keys << key;
    }
    db::Database& d = *s.projectdb;
    try {
        db::Transaction t(d);
        // Matching the item id as well keeps a key left in the grid from another item from
        // deleting that item's line.
        for (qint64 key : keys) d.execute(QStringLiteral("DELETE FROM gcl WHERE stid = ? AND id = ?"), {key, id});
        renumberquantitylines(s, id);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("删除行未能完成，数据未作修改："));
        return 0;
    }
    s.curgrid = 9;
    // Deleting rows 3 and 4 makes row 2 current; deleting from the first data row on leaves the
    // cursor on that row.
    linesshownagain(s, first > f ? first - 1 : f);
    sheet::seletab(s);
    return int(keys.size());
}

FormulaCopy& formulacopy() {
    // One copy serves all sessions, which is what lets lines copied in one project window be
    // pasted in another. It holds a plain pointer and does not own the session.
    static FormulaCopy copy;
    return copy;
}

void copyquantitylines(project::ProjectSession& s) {
    const qint64 id = lineitem(s);
    if (id <= 0) return;
    formulacopy() = {&s, id};
}

void forgetformulacopy(const project::ProjectSession& s) {
    // A copy made in a different session survives this one closing.
    if (formulacopy().window == &s) formulacopy() = {};
}

int pastequantitylines(project::ProjectSession& s) {
    const FormulaCopy copy = formulacopy();
    if (copy.empty() || !open(s)) return 0;
    if (ui::ask(kPasteLinesQuestion, ui::Style::Question) != ui::Answer::Yes) return 0;
    const int n = appendquantitylines(s, *copy.window, copy.row);
    // The copy is kept when nothing was appended, so after a refusal or a failure the user can
    // choose another item and paste again.
    if (n > 0) formulacopy() = {};
    return n;
}

int appendquantitylines(project::ProjectSession& s, const project::ProjectSession& source, qint64 from) {
    if (!open(s) || !open(source)) return 0;
    struct Line {
        // Kept as variants so that the values, NULL included, go into the new record without
        // passing through text or numbers.
        QVariant th, gs, gcl, note, sy;
    };
    // All lines are read into memory before the first INSERT, since the source may be the very
    // database being written.
    QList<Line> lines;
    try {
        for (db::Recordset rs = source.projectdb->query(
                 QStringLiteral("SELECT th, gs, gcl, note, sy FROM gcl WHERE id = ? ORDER BY row, stid"), {from});
             !rs.eof(); rs.moveNext())
            lines << Line{rs.field(QStringLiteral("th")), rs.field(QStringLiteral("gs")), rs.field(QStringLiteral("gcl")),
                          rs.field(QStringLiteral("note")), rs.field(QStringLiteral("sy"))};
    } catch (const db::DbError&) {
        return 0;
    }
    if (lines.isEmpty()) return 0;
    const qint64 id = lineitem(s);
    if (id <= 0) return 0;
    // Both parts are compared because ids are counted per project: item 12 of another project is a
    // different item and may be pasted.
    if (&source == &s && id == from) {
        ui::tell(kSameItem, ui::Style::Exclamation);
        return 0;
    }
    db::Database& d = *s.projectdb;
    try {
        db::Transaction t(d);
        // The count serves as the last line number, which relies on the lines being numbered 1 to
        // n without gaps, as renumberquantitylines leaves them. Three existing lines put two new
        // ones at 4 and 5.
        const int n = d.scalar(QStringLiteral("SELECT count(*) FROM gcl WHERE id = ?"), {id}).toInt();
        for (int k = 0; k < lines.size(); ++k) {
            const Line& l = lines.at(k);
            d.execute(QStringLiteral("INSERT INTO gcl (id, row, th, gs, gcl, note, sy) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {id, n + k + 1, l.th, l.gs, l.gcl, l.note, l.sy});
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("计算公式未能加入，数据未作修改："));
        return 0;
    }
    s.curgrid = 9;
    linesshownagain(s, -1);
    sheet::seletab(s);
    return int(lines.size());
}

GraphicLine graphicline(const project::ProjectSession& s) {
    GraphicLine l;
    const grid::GridData* g = s.window.mstj(9);
    if (!g) return l;
    const int r = g->currentRow();
    // Without a current data row the result stays empty. Otherwise the text and value are filled
    // in even when no record could be read from the line.
    if (r < g->fixedRows() || r >= g->rowCount()) return l;
    const QString sy = g->text(r, 4);
    if (sy.contains(QLatin1Char(':'))) l.record = calc::parseformularecord(sy);
    l.process = g->text(r, 1);
    l.result = g->text(r, 2);
    return l;
}

}  // namespace gj::prices
