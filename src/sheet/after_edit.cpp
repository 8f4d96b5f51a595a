#include "sheet/after_edit.h"

#include "platform/common/shared_procedures.h"
#include "calc/price_row.h"
#include "calc/rollup.h"
#include "conversions/unit_price_split.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/cell_edit.h"
#include "libraries/quota_combination.h"
#include "sheet/code_completion.h"
#include "sheet/code_entry.h"
#include "sheet/detail_edits.h"
#include "sheet/detail_grids.h"
#include "sheet/fee_edits.h"
#include "sheet/grid_events.h"
#include "sheet/lower_tabs.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"
#include "sheet/row_quantity.h"
#include "sheet/undo_edit.h"

namespace gj::sheet {

namespace {

const QString kContentExists = QStringLiteral("选择的工作内容已存在!不能添加内容!");
const QString kQuotaExists = QStringLiteral("选择的子目已存在!不能添加子目!");
const QString kMeasureLinkQuestion = QStringLiteral("是否自动生成措施项目关联!");

// A heading row (工程 … 子项) holds the code of its chapter, never a quota:
// a quota code typed there is told and the heading keeps its code.
bool isheadingkind(const QString& kind) {
    static const QStringList kinds = {QStringLiteral("工程"), QStringLiteral("单项"), QStringLiteral("分部"),
                                      QStringLiteral("分项"), QStringLiteral("子项")};
    return kinds.contains(kind);
}
QString quotaonheading(const QString& kind, const QString& code) {
    return QStringLiteral("[") + kind + QStringLiteral("]行不能输入定额[") + code +
           QStringLiteral("]：请先用“插入”在清单下增加子目行，再在子目行输入定额编号。");
}

bool issheet(int g) { return g == 1 || g == 10 || g == 19; }

qint64 rowidof(const grid::GridData& g, int row) { return gridrowid(g, row).value_or(0); }

// A quota code whose number after the first "-" is written with four
// digits (1-1 gives 1-0001, 2-00015 gives 2-0015); a longer number stays.
QString paddedquotacode(const QString& code) {
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    if (dash < 0) return code;
    const double n = num::val(code.mid(dash + 1));
    QString digits = num::plainText(n);
    if (digits.size() < 4) digits = digits.rightJustified(4, QLatin1Char('0'));
    return code.left(dash + 1) + digits;
}

struct SheetEdit {
    project::ProjectSession& s;
    grid::GridData& grid;
    int g;
    int row;
    int col;
    qint64 id;
    QString kind;              // column 3 before the edit
    QString text;              // the cell's text as committed (or "-1"/"0" for a tick)
    bool failedentry = false;  // code entry failed and has told the user

    db::Database& db() { return *s.projectdb; }

    void priceandroll() {
        calc::pricerow(s, grid, grid.currentRow(), 1);
        calc::rollupsheet(s, 4);
    }

    void entry(int kindcode, QString code, bool replacing) {
        const CodeEntryResult r = fillrowfromcode(s, kindcode, g, code, replacing);
        if (r.outcome == CodeEntryOutcome::Failed) failedentry = true;
    }

    void codecolumn() {
        if (kind == QStringLiteral("分部") && g == 10)
            measurelink();
        else if (kind == QStringLiteral("清单"))
            billcode();
        else if (kind == QStringLiteral("子目"))
            quotacode();
        else if (kind == QStringLiteral("内容"))
            contentcode();
        // 分部 rows (their link to the measure table of grid 11) and other
        // kinds keep the stored text.
    }

    void billcode() {
        QString code = text;
        QString full;
        db::Database* bills = s.libraries.billlibdb.get();
        const auto inlibrary = [&](const QString& c) {
            return bills && bills->isOpen() &&
                   bills->scalar(QStringLiteral("SELECT mc FROM qdxm WHERE bh = ?"), {c}).isValid();
        };
        if (code.size() == 12 && inlibrary(code.left(9))) {
            full = code;
            code = code.left(9);
        }
        if (inlibrary(code)) {
            entry(2, code, true);
            if (!full.isEmpty() && !failedentry) {
                grid.setText(row, 2, full);
                applycelledit(s, grid, g, id, 2, full);
            }
            s.codeappliedflag = true;
            return;
        }
        // A work content picked from the code column's list.
        const QString list = grid.colComboList(2);
        if (list.isEmpty() || text.isEmpty() || text.back().isDigit() || !list.contains(text)) return;
        grid.setColComboList(2, QString());
        applycelledit(s, grid, g, id, 2, s.editoldtext);
        grid.setText(row, 2, s.editoldtext);
        if (db().scalar(QStringLiteral("SELECT mc FROM tjb WHERE dwxs = ? AND mc = ?"), {id, text})
                .isValid()) {
            ui::tell(kContentExists);
            return;
        }
        const int added = insertrow(s, kKindContent, g);
        if (added <= 0) return;
        const qint64 newid = rowidof(grid, grid.currentRow());
        applycelledit(s, grid, g, newid, 4, text);
        grid.setText(grid.currentRow(), 4, text);
        grid.setCurrentCell(grid.currentRow(), 4);
    }

    void quotacode() {
        const QVariant deid = db().scalar(QStringLiteral("SELECT deid FROM tjb WHERE id = ?"), {id});
        if (deid.isNull() || deid.toLongLong() <= 0) return;  // not from the library: the text stays
        db::Database* quotas = s.libraries.quotalibdb.get();
        if (!quotas || !quotas->isOpen()) return;
        QString code = text;
        // A combination is entered with the Enter key's completion.
        if (code.contains(QLatin1Char('+')) || code.contains(QLatin1Char('*'))) return;
        db::Recordset found = quotas->query(QStringLiteral("SELECT deh, id FROM deb WHERE deh = ?"), {code});
        if (found.eof() && code.contains(QLatin1Char('-'))) {
            code = paddedquotacode(code);
            found = quotas->query(QStringLiteral("SELECT deh, id FROM deb WHERE deh = ?"), {code});
        }
        if (found.eof()) return;
        s.lastentryrow = row;
        if (code.isEmpty()) return;
        QString key = s.libraries.libversionflag ? found.field(QStringLiteral("id")).toString() : code;
        entry(3, key, true);
        s.codeappliedflag = true;
    }

    void contentcode() {
        const QString code = text;
        grid.setColComboList(2, QString());
        applycelledit(s, grid, g, id, 2, QString());
        grid.setText(row, 2, QString());
        if (db().scalar(QStringLiteral("SELECT mc FROM tjb WHERE dwxs = ? AND debh = ?"), {id, code})
                .isValid()) {
            ui::tell(kQuotaExists);
            return;
        }
        const int added = insertrow(s, kKindQuota, g);
        if (added <= 0) return;
        s.lastentryrow = added;
        s.codeappliedflag = true;
        entry(3, code, false);
        grid.setCurrentCell(grid.currentRow(), 8);
    }

    void namecolumn() {
        static const QString resourcekinds = QStringLiteral("人工材料机械配合比主材设备");
        if (!kind.isEmpty() && resourcekinds.contains(kind)) priceandroll();
        if (g == 10 && kind == QStringLiteral("分部")) measurerename();
    }

    // The divisions of the measure sheet (grid 10) are linked by code to
    // the rows of the measure table csxmb of the unit (gs holds the code),
    // which grid 11 shows with the code in column 5.
    QVariant unit() const { return s.curunit ? QVariant(*s.curunit) : QVariant(); }
    grid::GridData* measuregrid() const { return s.window.mstj(11); }
    int measurerow(const QString& code) const {
        grid::GridData* m = measuregrid();
        return m && m->colCount() > 5 && !code.isEmpty() ? m->findRow(code, 2, 5) : -1;
    }

    void measurelink() {
        const QString code = text.trimmed();
        if (code.isEmpty()) return;
        // A linked division takes its measure row along to the new code (a
        // division without code yet is linked to none).
        const QString old = s.editoldtext.trimmed();
        const QVariant linked =
            old.isEmpty() ? QVariant()
                          : db().scalar(QStringLiteral("SELECT rowid FROM csxmb WHERE syid = ? AND gs = ? ORDER BY rowid"),
                                        {unit(), old});
        if (linked.isValid()) {
            db().execute(QStringLiteral("UPDATE csxmb SET gs = ? WHERE rowid = ?"), {code, linked});
            if (const int r = measurerow(old); r >= 0) measuregrid()->setText(r, 5, code);
            return;
        }
        // Otherwise the row linked to the division above may get a sibling.
        grid::GridData* m = measuregrid();
        const int above = row > grid.fixedRows() ? measurerow(grid.text(row - 1, 2)) : -1;
        if (above < 0 || s.feetablekind != 1) return;
        if (ui::ask(kMeasureLinkQuestion, ui::Style::QuestionInformation) != ui::Answer::Yes) return;
        m->setCurrentCell(above, m->currentCol() >= 0 ? m->currentCol() : 0);
        insertrow(s, 0, 11);
        const int added = m->currentRow();
        if (added < m->fixedRows() || added == above || !m->text(added, 2).isEmpty()) return;
        const QString name = grid.text(row, 4);
        const qint64 key = qint64(num::val(m->text(added, m->colCount() - 1)));
        if (db().execute(QStringLiteral("UPDATE csxmb SET gs = ?, mc = ?, lb = '定额' WHERE syid = ? AND rowid = ?"),
                         {code, name, unit(), key}) == 0)
            return;
        m->setText(added, 2, name);
        m->setText(added, 4, QStringLiteral("定额"));
        m->setText(added, 5, code);
    }

    void measurerename() {
        const QString code = grid.text(row, 2).trimmed();
        if (code.isEmpty()) return;
        if (db().execute(QStringLiteral("UPDATE csxmb SET mc = ? WHERE syid = ? AND gs = ?"), {text, unit(), code}) == 0)
            return;
        if (const int r = measurerow(code); r >= 0) measuregrid()->setText(r, 2, text);
    }

    void unitcolumn() {
        QString base = text;
        const double factor = common::unitfactor(base);
        if (factor == 1) base = text;
        db().execute(QStringLiteral("UPDATE tjb SET unitxs = ?, unit = ? WHERE id = ?"), {factor, base, id});
    }

    void feefilecolumn() {
        if (kind == QStringLiteral("工程")) return;
        const int last = grid.subtreeEnd(row);
        if (last > row) {
            for (int r = row; r <= last && r < grid.rowCount(); ++r) {
                const qint64 rid = rowidof(grid, r);
                db::Recordset rec =
                    db().query(QStringLiteral("SELECT fy, lb FROM tjb WHERE bg = ? AND id = ?"), {g, rid});
                if (rec.eof()) continue;
                if (rec.text(QStringLiteral("lb")) != QStringLiteral("设备") &&
                    (rec.text(QStringLiteral("fy")) != QLatin1String("0") || s.unitpricemode != 0))
                    db().execute(QStringLiteral("UPDATE tjb SET fy = ? WHERE id = ?"), {text, rid});
                calc::pricerow(s, grid, r, 1);
            }
        } else {
            // A row without children took its fee file in applycelledit,
            // which marked it for pricing; it is priced by that file at once
            // (the short roll-up only totals what stands above an item).
            calc::pricerow(s, grid, row, 1);
        }
        calc::rollupsheet(s, 4);
        // The fee program below the sheet is the one the row names now.
        seletab(s);
    }

    void othercolumn() {
        if (kind == QStringLiteral("子目") || kind == QStringLiteral("估价")) {
            db::Recordset r =
                db().query(QStringLiteral("SELECT lb, debh, rgf, clf, jxf FROM tjb WHERE id = ?"), {id});
            if (!r.eof()) {
                QString lb = r.text(QStringLiteral("lb"));
                bool shown = false;
                if (r.text(QStringLiteral("debh")).isEmpty()) {
                    // An item without library code is an estimate (估价).
                    if (lb == QStringLiteral("子目"))
                        db().execute(QStringLiteral("UPDATE tjb SET fy = '0' WHERE id = ?"), {id});
                    db().execute(QStringLiteral("UPDATE tjb SET lb = '估价' WHERE id = ?"), {id});
                    lb = QStringLiteral("估价");
                    if (col == 9 &&
                        (s.editoldtext.isEmpty() || grid.text(row, 3) != QStringLiteral("估价"))) {
                        if (auto& dialog = conversions::unitpricesplitdialog()) dialog(s, id, text);
                        shown = true;
                    }
                }
                if (col == 9 && lb == QStringLiteral("估价") && !shown) splitprice(r);
            }
        }
        priceandroll();
    }

    // A new unit price p of an estimate row in the proportions of its old
    // price; the adjustment resources carry the parts.
    void splitprice(const db::Recordset& r) {
        double p = 0;
        num::isNumeric(text, &p);
        if (g == 19) {
            db().execute(QStringLiteral("UPDATE tjb SET rgf = ?, fy = '' WHERE id = ?"), {p, id});
            return;
        }
        double old = 0;
        const double k = num::isNumeric(s.editoldtext, &old) && old != 0 ? p / old : 0;
        const double rgf = num::roundHalfEven(k * r.number(QStringLiteral("rgf")), 2);
        const double clf = num::roundHalfEven(k * r.number(QStringLiteral("clf")), 2);
        const double jxf = num::roundHalfEven(k * r.number(QStringLiteral("jxf")), 2);
        const double glf = num::roundHalfEven(p - rgf - clf - jxf, 6);
        db().execute(QStringLiteral(
                         "UPDATE tjb SET rgf = ?, clf = ?, jxf = ?, scrgf = ?, scclf = ?, scjxf = ?, glf = ? "
                         "WHERE id = ?"),
                     {rgf, clf, jxf, rgf, clf, jxf, glf, id});
        const struct {
            const char* cjid;
            double shl;
        } parts[] = {{"rgtz", rgf}, {"cltz", clf}, {"jxtz", jxf}, {"glf", glf}};
        for (const auto& part : parts)
            db().execute(QStringLiteral("UPDATE hlb SET shl = ? WHERE id = ? AND cjid = ?"),
                         {part.shl, id, QString::fromLatin1(part.cjid)});
    }

    void run() {
        QString value = text;
        applycelledit(s, grid, g, id, col, value);
        switch (col) {
            case 2:
                codecolumn();
                break;
            case 4:
                namecolumn();
                break;
            case 5:
                unitcolumn();
                break;
            case 6:
                feefilecolumn();
                break;
            case 7:
            case 8:
                setrowquantity(s, grid, text, col);
                break;
            default:
                othercolumn();
                break;
        }
    }
};

// The quantity texts of the sheets (expression, quantity) and the
// formula and result of a quantity line.
bool refusedquantity(project::ProjectSession& s, int gridindex, int col, const QString& text) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    if (issheet(gridindex) && (col == 7 || col == 8)) return unworkablequantity(s, text);
    if (gridindex == 9 && col == 1) {
        const grid::GridData* lines = s.window.mstj(9);
        return !text.trimmed().isEmpty() && !text.contains(QLatin1Char('{')) && lines &&
               !linevalue(s, linesabove(*lines, lines->currentRow()), text);
    }
    if (gridindex == 9 && col == 2) return !text.trimmed().isEmpty() && !num::isNumeric(text);
    return false;
}

void restorerow(project::ProjectSession& s, grid::GridData& grid, int row, qint64 id) {
    int r = row;
    try {
        refreshrow(s, grid, r, id);
    } catch (const db::DbError&) {
        // The row keeps what it shows; the message below tells the user.
    }
}

}  // namespace

bool edittransaction(project::ProjectSession& session, const std::function<void()>& branch) {
    if (!session.projectdb || !session.projectdb->isOpen()) return true;
    db::Transaction t(*session.projectdb);
    try {
        branch();
        t.commit();
        return true;
    } catch (const db::DbError& err) {
        t.rollback();
        ui::tellfailure(err, kEditFailed + QLatin1Char('\n'));
        return false;
    }
}

bool afteredit(project::ProjectSession& session, int gridindex, int row, int col) {
    CursorBatch batch(session);
    grid::GridData* grid = session.window.mstj(gridindex);
    if (!grid || row < 0 || row >= grid->rowCount() || col < 0 || col >= grid->colCount()) return true;
    const bool tick = grid->effectiveCheck(row, col) != grid::CheckState::None;
    const QString celltext = grid->text(row, col);
    const bool changed = celltext != session.editoldtext;

    // A quantity formula that cannot be worked out (a syntax error, a
    // division by zero) is told and not taken: stored it would count 0 and
    // take the row's money with it. The cell shows what it held.
    if (changed && !tick && refusedquantity(session, gridindex, col, celltext)) {
        ui::tell(kBadLineFormula);
        grid->setText(row, col, session.editoldtext);
        return false;
    }

    // Head: a changed cell goes on the grid's undo ring; side grids store
    // the cell in their table (the detail grids and the sheets store their
    // own).
    if (changed) undoedit(session, gridindex, 0, row, col);
    if (!issheet(gridindex) && gridindex != 4 && gridindex != 15 && changed) {
        const AuxCellResult stored = saveauxcell(session, *grid, gridindex, QString(), QString(), row, col, celltext);
        if (stored.outcome == AuxStore::Refused || stored.outcome == AuxStore::Failed) {
            // The cell shows what its table still holds; a refusal says why.
            if (stored.outcome == AuxStore::Refused) ui::tell(stored.message);
            grid->setText(row, col, session.editoldtext);
            return stored.outcome == AuxStore::Refused;
        }
    }
    if (isdetailgrid(gridindex)) return detailedit(session, gridindex, row, col, changed, tick);
    if (isfeegrid(gridindex)) return feeedit(session, gridindex, row, col, changed, tick);
    if (!issheet(gridindex) || !session.projectdb || !session.projectdb->isOpen()) return true;
    if (!tick && !changed) return true;

    // Item sheets.
    SheetEdit e{session, *grid, gridindex, row, col, rowidof(*grid, row), QString(), QString()};
    // The kind as it was: the cell may show a kind another step wrote.
    e.kind = grid->text(row, 3);
    e.text = tick ? (grid->check(row, col) == grid::CheckState::Ticked ? QStringLiteral("-1")
                                                                       : QStringLiteral("0"))
                  : celltext;
    if (col == 4) grid->autoSizeColumns(4, 4);
    if (col == 2 && !grid->comboList().isEmpty()) return true;
    session.cursheet = gridindex;

    db::Database& db = *session.projectdb;
    db::Transaction t(db);
    try {
        e.run();
        if (e.failedentry) {
            t.rollback();
            restorerow(session, *grid, row, e.id);
            return false;
        }
        t.commit();
        session.sheetchanged = -1;
        return true;
    } catch (const db::DbError& err) {
        t.rollback();
        restorerow(session, *grid, row, e.id);
        ui::tellfailure(err, kEditFailed + QLatin1Char('\n'));
        return false;
    }
}

CodeEntryOutcome entercode(project::ProjectSession& session, int gridindex, int row, const QString& oldtext) {
    grid::GridData* grid = session.window.mstj(gridindex);
    if (!grid || !issheet(gridindex) || row < grid->fixedRows() || row >= grid->rowCount() ||
        !session.projectdb)
        return CodeEntryOutcome::Ignored;
    QString code = grid->text(row, 2).trimmed();
    const QString kindtext = grid->text(row, 3);
    const bool billrow = kindtext == QStringLiteral("清单");
    const bool quotarow = kindtext == QStringLiteral("子目") || kindtext == QStringLiteral("估价");
    int k = 0;
    if (billrow) {
        k = 2;
    } else if (quotarow) {
        k = 3;
        if (!code.isEmpty() && code.front().isDigit() && code.size() >= 9) k = 2;
    } else if (!kindtext.isEmpty() && QStringLiteral("人工材料机械配合比主材设备").contains(kindtext)) {
        // A resource row takes a resource code. Headings, notes and
        // contents keep their text: a code there is no library resource.
        k = 4;
    } else if (isheadingkind(kindtext) && !code.isEmpty()) {
        // A quota code over a heading is no chapter code: it is refused, and
        // the heading keeps the code it had.
        db::Database* quotas = session.libraries.quotalibdb.get();
        if (!quotas || !quotas->isOpen()) return CodeEntryOutcome::Ignored;
        const QString padded = paddedquotacode(code);
        const bool quota =
            quotas->scalar(QStringLiteral("SELECT 1 FROM deb WHERE deh = ? OR deh = ? LIMIT 1"), {code, padded})
                .isValid();
        if (!quota) return CodeEntryOutcome::Ignored;
        ui::tell(quotaonheading(kindtext, code), ui::Style::Information);
        return CodeEntryOutcome::Kept;
    } else {
        return CodeEntryOutcome::Ignored;
    }
    if (session.codeappliedflag && (billrow || k == 3)) {
        session.codeappliedflag = false;
        return CodeEntryOutcome::Ignored;
    }

    // Quota completion: the code as typed, a bare number in the chapter of
    // the quota above, and the number after "-" with four digits.
    QVariant quotaid;
    db::Database* quotas = session.libraries.quotalibdb.get();
    if (quotas && !quotas->isOpen()) quotas = nullptr;
    if (quotarow && quotas) {
        const QVariant id = quotas->scalar(QStringLiteral("SELECT id FROM deb WHERE deh = ?"), {code});
        if (id.isValid()) {
            quotaid = id;
        } else {
            if (k == 3 && num::isNumeric(code)) {
                for (int r = row - 1; r >= 2; --r) {
                    const QString above = grid->text(r, 2);
                    if (grid->text(r, 3) == QStringLiteral("子目") && above.contains(QLatin1Char('-'))) {
                        code = above.left(above.indexOf(QLatin1Char('-')) + 1) + code;
                        break;
                    }
                }
            }
            if (code.contains(QLatin1Char('-')) && !code.contains(QLatin1Char('+')) &&
                !code.contains(QLatin1Char('*'))) {
                const QString padded = paddedquotacode(code);
                db::Recordset found = quotas->query(
                    QStringLiteral(
                        "SELECT deh, id FROM deb WHERE length(deh) >= ? AND substr(deh, -?) = ? "
                        "ORDER BY id"),
                    {padded.size(), padded.size(), padded});
                if (!found.eof()) {
                    code = padded;
                    quotaid = found.field(QStringLiteral("id"));
                }
            }
        }
    }
    if (code.isEmpty()) return CodeEntryOutcome::Ignored;
    const qint64 id = rowidof(*grid, row);
    session.cursheet = gridindex;

    // A quota combination (1-5+1-6*2): the head is entered, the whole
    // expression combined into the item's resources; the cell keeps the
    // whole text.
    if (k != 2 && (code.contains(QLatin1Char('+')) || code.contains(QLatin1Char('*')))) {
        const qsizetype plus = code.indexOf(QLatin1Char('+'));
        QString head = code.left(plus >= 0 ? plus : code.indexOf(QLatin1Char('*'))).trimmed();
        if (head.isEmpty()) return CodeEntryOutcome::Ignored;
        // Every part names a quota, or the code is refused as a whole: a
        // part left out would price the row as something its code does not
        // say. The row keeps what it held.
        if (const QStringList unknown = libraries::unknownterms(session, code); !unknown.isEmpty()) {
            ui::tell(libraries::kUnknownCombinationPart.arg(unknown.join(QChar(0x3001))), ui::Style::Exclamation);
            return CodeEntryOutcome::Kept;
        }
        session.editoldtext = oldtext;
        grid->setCurrentCell(row, 2);
        QString key = head;
        if (k == 3 && session.libraries.libversionflag) {
            // A library keyed by id takes the id of the quota the head names.
            const std::optional<qint64> hid = quotas ? quotaidofcode(*quotas, head) : std::nullopt;
            if (!hid) return CodeEntryOutcome::NotFound;
            key = QString::number(*hid);
        }
        const CodeEntryResult entered = fillrowfromcode(session, k, gridindex, key, true);
        if (entered.outcome == CodeEntryOutcome::Failed || entered.outcome == CodeEntryOutcome::NoRow)
            return entered.outcome;
        session.currowid = id;
        if (const libraries::CombinationResult combined = libraries::combinequota(session, head, code);
            combined.outcome == libraries::CombinationOutcome::Failed) {
            ui::tell(combined.message, ui::Style::Exclamation);
            return CodeEntryOutcome::Failed;
        }
        grid->setText(row, 2, code);
        applycelledit(session, *grid, gridindex, id, 2, code);
        calc::pricerow(session, *grid, row, 1);
        // Its parents and the unit follow the combined price at once.
        calc::rollupsheet(session, 4);
        if (k == 3) session.lastentryrow = row;
        return entered.outcome;
    }

    if (k == 2) {
        code = completebillcode(*grid, row, code);
    } else if (k == 3 && quotas && num::isNumeric(code) && code.size() > 3 &&
               quotas->scalar(QStringLiteral("SELECT cjid FROM cjb WHERE cjid = ?"), {code}).isValid()) {
        // A material code typed into a quota row.
        k = 4;
    }
    // A bill typed over a row of another kind goes beside the bill that
    // encloses the row.
    const BillPlace place = k == 2 && !billrow ? billplace(session, *grid, row) : BillPlace{};

    session.editoldtext = oldtext;
    const QString typed = grid->text(row, 2);
    db::Recordset target =
        session.projectdb->query(QStringLiteral("SELECT debh, deid FROM tjb WHERE id = ?"), {id});
    if (target.eof()) return CodeEntryOutcome::NoRow;
    const bool replacing = !target.text(QStringLiteral("debh")).isEmpty();
    if (k == 3 && session.libraries.libversionflag) {
        // A library keyed by id is handed the id of a quota found by its
        // code, never the typed text: a number that is no code would read
        // as the id of an unrelated quota.
        if (!quotaid.isValid() && quotas)
            if (const std::optional<qint64> id = quotaidofcode(*quotas, code)) quotaid = *id;
        if (!quotaid.isValid()) return CodeEntryOutcome::NotFound;
        code = quotaid.toString();
    }
    grid->setCurrentCell(row, 2);
    const CodeEntryResult result = fillrowfromcode(session, k, gridindex, code, replacing);
    if (k == 3) session.lastentryrow = row;
    if (place.found && result.outcome == CodeEntryOutcome::Filled)
        movebilltoplace(session, gridindex, id, place, typed);
    return result.outcome;
}

bool aftercodeenter(project::ProjectSession& session, int gridindex, int row, const QString& oldtext) {
    CursorBatch batch(session);
    grid::GridData* grid = session.window.mstj(gridindex);
    if (!grid || !session.projectdb || !session.projectdb->isOpen() || row < 0 || row >= grid->rowCount()) {
        session.editoldtext = oldtext;
        return afteredit(session, gridindex, row, 2);
    }
    const qint64 id = rowidof(*grid, row);
    // A row filled from a library before the edit (a quota with its library
    // id, a bill with its library code).
    bool filled = false;
    if (db::Recordset r = session.projectdb->query(QStringLiteral("SELECT deid, debh FROM tjb WHERE id = ?"), {id});
        !r.eof())
        filled = r.field(0).toLongLong() > 0 || !r.text(QStringLiteral("debh")).isEmpty();
    session.editoldtext = oldtext;
    db::Transaction t(*session.projectdb);
    bool ok = afteredit(session, gridindex, row, 2);
    CodeEntryOutcome entered = CodeEntryOutcome::Ignored;
    // Only a changed code is entered.
    if (ok && grid->text(row, 2) != oldtext) {
        try {
            entered = entercode(session, gridindex, row, oldtext);
            ok = entered != CodeEntryOutcome::Failed;
        } catch (const db::DbError& err) {
            ui::tellfailure(err, kEditFailed + QLatin1Char('\n'));
            ok = false;
        }
    }
    session.codeappliedflag = false;
    // A code the libraries do not know, or one this entry does not take,
    // typed over a filled row leaves the row as it was: its stored code
    // shows again beside its name and prices. A code refused for its row (a
    // quota over a heading) goes whatever the row held.
    const bool nottaken = entered == CodeEntryOutcome::NotFound || entered == CodeEntryOutcome::Kept;
    if (!ok || entered == CodeEntryOutcome::Kept || (nottaken && filled)) {
        // The code typed goes with the entry that failed or was not taken.
        t.rollback();
        restorerow(session, *grid, row, id);
        return ok;
    }
    t.commit();
    return true;
}

}  // namespace gj::sheet
