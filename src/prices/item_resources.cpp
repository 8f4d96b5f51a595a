/*
 * Puts a resource into the composition of the current sheet item, either as a new record or in
 * place of an existing one, and decides when that is refused. putresource reads the target from
 * the sheet and composition grids, then works inside one transaction: it converts the item if
 * needed, checks for refusals, writes the hlb record, updates the sheet row and prices the result.
 * The Put structure carries the shared context between the steps. The grids are refreshed from the
 * database only after the transaction has ended.
 */
#include "prices/item_resources.h"

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "prices/price_services.h"
#include "project/project_session.h"
#include "sheet/bill_codes.h"
#include "sheet/cell_edit.h"
#include "sheet/refresh_row.h"

namespace gj::prices {

namespace {

const QString kQuotaKind = QStringLiteral("子目");
const QString kEstimateKind = QStringLiteral("估价");
// The kinds of a sheet row that stands for one resource.
const QStringList kResourceKinds = {QStringLiteral("人工"), QStringLiteral("材料"), QStringLiteral("机械"),
                                    QStringLiteral("主材"), QStringLiteral("设备"), QStringLiteral("配合比")};
constexpr int kCodeCol = 2, kKindCol = 3, kNameCol = 4, kUnitCol = 5;

// Each text returned here is also in kResourceKinds, so a row given this kind is recognised as a
// resource row next time. Any class outside 1 to 5 gives 设备.
QString kindofclass(int cls) {
    switch (cls) {
    case 1: return QStringLiteral("人工");
    case 2: return QStringLiteral("材料");
    case 3: return QStringLiteral("机械");
    case 4: return QStringLiteral("配合比");
    case 5: return QStringLiteral("主材");
    default: return QStringLiteral("设备");
    }
}

// The composition grid's current line, when it shows resources.
int compositionline(const grid::GridData* c) {
    // -1 covers a missing grid, a grid with headings only and a cursor outside the data rows.
    if (!c || c->rowCount() <= c->fixedRows()) return -1;
    const int r = c->currentRow();
    return r >= c->fixedRows() && r < c->rowCount() ? r : -1;
}

// Writes a cell of the sheet row through the cell-edit routine and shows it.
void editcell(project::ProjectSession& s, grid::GridData& sheet, int row, qint64 id, int col, const QString& text) {
    QString value = text;
    sheet::applycelledit(s, sheet, s.cursheet, id, col, value);
    // The sheet shows value as it stands after applycelledit, not the text passed in.
    if (col < sheet.colCount()) sheet.setText(row, col, value);
}

// Lives for one putresource call and refers to objects it does not own. lines may be null when
// there is no composition grid; kind must follow each change of the row's lb.
struct Put {
    project::ProjectSession& s;
    db::Database& d;
    grid::GridData& sheet;
    grid::GridData* lines;  // the composition grid
    int row;
    qint64 id;
    int mode;
    QString kind;  // the row kind as the sheet shows it
};

// Step 2: a 子目 without a library quota becomes an estimate item.
void estimateconversion(Put& p) {
    db::Recordset r = p.d.query(QStringLiteral("SELECT lb, deid FROM tjb WHERE id = ?"), {p.id});
    if (r.eof() || r.text(QStringLiteral("lb")) != kQuotaKind) return;
    // A deid that is null or 0 means no library quota; any other number leaves the item a 子目.
    if (!r.isNull(QStringLiteral("deid")) && r.number(QStringLiteral("deid")) != 0) return;
    p.d.execute(QStringLiteral("UPDATE tjb SET lb = ?, check3 = -1 WHERE id = ?"), {kEstimateKind, p.id});
    // The copy in p changes together with the database, so step 11 already sees an estimate item
    // and adds no mark to its code.
    p.kind = kEstimateKind;
    if (kKindCol < p.sheet.colCount()) p.sheet.setText(p.row, kKindCol, kEstimateKind);
}

// Steps 6 and 7 for a replacement: the record to rewrite, 0 for none.
qint64 replacedrecord(Put& p) {
    const int line = compositionline(p.lines);
    QVariant stid;
    if (line < 0) {
        // Without a current line the record with the lowest stid is taken.
        stid = p.d.scalar(QStringLiteral("SELECT stid FROM hlb WHERE id = ? ORDER BY stid LIMIT 1"), {p.id});
    } else {
        bool ok = false;
        // The last column holds the record's stid. The query also asks for the item's id, so a
        // line that belongs to another item finds nothing; text that is not a number gives 0 as
        // well.
        const qint64 key = p.lines->text(line, p.lines->colCount() - 1).trimmed().toLongLong(&ok);
        if (ok) stid = p.d.scalar(QStringLiteral("SELECT stid FROM hlb WHERE id = ? AND stid = ?"), {p.id, key});
    }
    return stid.isValid() && !stid.isNull() ? stid.toLongLong() : 0;
}

// Step 11: the item's code (and a mix's name) carries the change.
void markitem(Put& p, const QString& mark, int cls, const QString& name) {
    QString code = p.sheet.text(p.row, kCodeCol);
    // The earlier mark is removed first, so repeated changes do not pile up marks behind the code.
    const QString base = sheet::basequotacode(code);
    editcell(p.s, p.sheet, p.row, p.id, kCodeCol, base + mark);
    if (p.kind == kQuotaKind && cls == 4) {
        QString itemname = p.sheet.text(p.row, kNameCol);
        const int mixmark = int(itemname.indexOf(QStringLiteral("换")));
        // Cutting at the first 换 removes the previous mix: "A 换B" becomes "A", and with the new
        // mix C the name reads "A 换C".
        if (mixmark >= 0) itemname = itemname.left(mixmark);
        editcell(p.s, p.sheet, p.row, p.id, kNameCol, itemname.trimmed() + QStringLiteral(" 换") + name);
    }
}

}  // namespace

QString compositionrefusal(project::ProjectSession& s, qint64 id, bool adding) {
    const QString none = adding ? kNoResourcesHere : kNoResourcesToDelete;
    if (!s.projectdb || !s.projectdb->isOpen()) return none;
    QString kind;
    try {
        // An id with no row gives an empty kind, which belongs to none of the accepted kinds and
        // is therefore refused below.
        kind = s.projectdb->scalar(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {id}).toString();
    } catch (const db::DbError& e) {
        // A database error also counts as a refusal, with its reason added to the message.
        return none + e.message();
    }
    if (kind == kQuotaKind || kind == kEstimateKind) return {};
    if (!kResourceKinds.contains(kind)) return none;
    return adding ? kOnlyReplaceOnResourceRow : QString();
}

QString duplicateresource(const QString& code) {
    return QStringLiteral("当前子目工料机中已含有[") + code + QStringLiteral("]材料");
}

bool putresource(project::ProjectSession& s, int mode, const QString& code, const QString& name, const QString& size,
                 const QString& unit, double quotaprice, double& marketprice, int cls) {
    // An unknown mode, a blank code or a closed project ends the call without a message or a
    // change.
    if ((mode != kPutAdd && mode != kPutReplace) || code.trimmed().isEmpty() || !s.projectdb ||
        !s.projectdb->isOpen())
        return false;
    grid::GridData* sheetgrid = s.window.mstj(s.cursheet);
    if (!sheetgrid) return false;
    const int row = sheetgrid->currentRow();
    const std::optional<qint64> id = sheet::gridrowid(*sheetgrid, row);
    if (!id) return false;
    db::Database& d = *s.projectdb;
    Put p{s, d, *sheetgrid, s.window.mstj(4), row, *id, mode, {}};
    const int line = compositionline(p.lines);
    // The old code is read before anything is rewritten, because the note needs it: replacing A1
    // gives "替换:A1".
    const QString current = line >= 0 ? p.lines->text(line, 0).trimmed() : QString();
    // Step 1.
    const QString note = mode == kPutAdd ? QStringLiteral("增加") : QStringLiteral("替换:") + current;
    bool changed = false;
    try {
        // The kind is read from the database, not from the text in the sheet. This check comes
        // before the transaction, so refusing here leaves nothing to commit.
        p.kind = d.scalar(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {p.id}).toString();
        const bool resourcerow = kResourceKinds.contains(p.kind);
        if (p.kind != kQuotaKind && p.kind != kEstimateKind && !resourcerow) {
            ui::tell(kNoResourcesHere, ui::Style::Information);
            return false;
        }
        db::Transaction t(d);
        estimateconversion(p);
        // Steps 3 and 4: the refusals keep the estimate conversion.
        const bool has =
            d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = ? LIMIT 1"), {p.id, code}).isValid();
        // In replace mode a listed code passes only when it is the current line's own code,
        // ignoring case. Replacing A1 by A1 goes on, while replacing A2 by A1 is refused if the
        // item already holds A1.
        if (has && (mode == kPutAdd || current.compare(code, Qt::CaseInsensitive) != 0)) {
            // Committing before the message keeps the conversion and does not hold the transaction
            // open while the user reads.
            t.commit();
            ui::tell(duplicateresource(code), ui::Style::Information);
            return false;
        }
        if (mode == kPutAdd && resourcerow) {
            t.commit();
            ui::tell(kOnlyReplaceOnResourceRow, ui::Style::Information);
            return false;
        }
        // Step 5.
        if (const QVariant listed = d.scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ? LIMIT 1"), {code});
            listed.isValid() && !listed.isNull())
            marketprice = listed.toDouble();
        // Steps 6 to 8.
        QString mark;
        qint64 stid = 0;
        if (mode == kPutAdd) {
            // The new record starts with the item's own quantity; its descriptive fields are
            // filled by the common UPDATE below.
            const QVariant quantity = d.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {p.id});
            d.execute(QStringLiteral("INSERT INTO hlb (id, shl, xs, deh, gcl) VALUES (?, 1, 1, '0', ?)"),
                      {p.id, quantity});
            // Finds the record just inserted as the item's highest stid, which relies on new
            // records being numbered upwards.
            stid = d.scalar(QStringLiteral("SELECT max(stid) FROM hlb WHERE id = ?"), {p.id}).toLongLong();
            mark = QStringLiteral("扩");
        } else if ((stid = replacedrecord(p)) != 0) {
            mark = QStringLiteral("换");
        }
        // stid 0 means a replacement found no record. Nothing is written to hlb then, and changed
        // stays false.
        if (stid != 0) {
            // Serves both a new and a replaced record. The CASE keeps a note that is already
            // there, so after A1 to A2 to A3 it still says "替换:A1". Class 4 stores sc as 0, the
            // others as -1.
            d.execute(QStringLiteral("UPDATE hlb SET lb = ?, cjid = ?, mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, "
                                     "cjlb = ?, sc = ?, note = CASE WHEN coalesce(note, '') = '' THEN ? ELSE note END "
                                     "WHERE stid = ?"),
                      {s.cursheet, code, name, size, unit, quotaprice, marketprice, cls, cls != 4 ? -1 : 0, note,
                       stid});
            if (p.lines) p.lines->setProperty("tag", code);
            // Step 9.
            addtopricelist(s, code, s.slot());
            changed = true;
        }
        if (resourcerow) {
            // Step 10: the row is the resource itself and carries no mark.
            if (stid != 0) {
                editcell(s, p.sheet, row, p.id, kCodeCol, code);
                editcell(s, p.sheet, row, p.id, kKindCol, kindofclass(cls));
                // The name as given: the cell edit's renaming would look
                // for another resource of that name.
                d.execute(QStringLiteral("UPDATE tjb SET mc = ? WHERE id = ?"), {name, p.id});
                if (kNameCol < p.sheet.colCount()) p.sheet.setText(row, kNameCol, name);
                editcell(s, p.sheet, row, p.id, kUnitCol, unit);
            }
        } else {
            // Step 11.
            markitem(p, p.kind == kEstimateKind ? QString() : mark, cls, name);
        }
        // Step 12.
        calc::pricerow(s, p.sheet, row, 1);
        // Follows the pricing of the row, so the totals take in its new price, and precedes the
        // commit, so a failure in either step undoes the whole change.
        calc::rollupsheet(s, 4);
        t.commit();
    } catch (const db::DbError& e) {
        int r = row;
        // The cells may already show values that were taken back. The transaction object is gone
        // when this handler runs, so the row and the composition are read again from the restored
        // data.
        sheet::refreshrow(s, p.sheet, r, p.id);
        resourcesummary(s, p.id, 2);
        ui::tellfailure(e, kPutResourceFailed);
        return false;
    }
    if (changed) {
        // Set only after a record was really written; a replacement that found none does not make
        // the results stale.
        s.recalcflags[0] = true;
        s.recalcflags[2] = true;
    }
    s.currowid = p.id;
    resourcesummary(s, p.id, 2);
    if (p.lines) {
        // The search comes after resourcesummary, which shows the composition again and may move
        // the lines. If the code is not found the cursor stays where it is.
        const int found = p.lines->findRow(code, p.lines->fixedRows(), 0);
        if (found >= 0) p.lines->setCurrentCell(found, 0);
    }
    return changed;
}

}  // namespace gj::prices
