/*
 * Takes one edited cell of a sheet from its column number to the tjb field, then to the records
 * that repeat the value. boundfield resolves the column, storedvalue converts the text to the
 * field's kind, and one transaction on the project database holds the field update and the
 * follow-up writes. Those writes are picked first by column number (7, 8, 9) and then by field
 * name, so a computed column, whose name is empty, can still update quantities and prices. The
 * code, name and price read before the update serve as the old values that later statements search
 * by.
 */
#include "sheet/cell_edit.h"

#include <QRegularExpression>

#include "platform/common/program_state.h"
#include "calc/fee_program.h"
#include "calc/price_row.h"
#include "calc/text_evaluator.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_select.h"

namespace gj::sheet {

namespace {

const QString kMainMaterial = QStringLiteral("主材");
const QString kEquipment = QStringLiteral("设备");

// Accepts only a bare ASCII name. An expression such as dj*gcl fails here, which is how boundfield
// recognises a computed column.
bool plainidentifier(const QString& text) {
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(text).hasMatch();
}

// The number a typed text stands for; nullopt when it is none.
std::optional<double> numberof(const QString& text) {
    double v = 0;
    if (num::isNumeric(text, &v)) return v;
    return std::nullopt;
}

// A value for a tjb column of the given kind, as the row stores it; nullopt
// when the text does not fit the column (a word typed into a number
// column), and then the column keeps its value.
std::optional<QVariant> storedvalue(db::ColumnKind kind, const QString& value) {
    switch (kind) {
        case db::ColumnKind::YesNo:
            // Yes is stored as -1, and only the text -1 counts as yes; other text, 1 included,
            // gives 0.
            return QVariant(value.trimmed() == QLatin1String("-1") ? -1 : 0);
        case db::ColumnKind::Long:
        case db::ColumnKind::Integer:
            if (value.trimmed().isEmpty()) return QVariant(0);
            // The cast drops the fraction: 2.7 is stored as 2.
            if (auto n = numberof(value)) return QVariant(qint64(*n));
            return std::nullopt;
        case db::ColumnKind::Double:
            // The empty QVariant is still a result, so the caller writes it and clears the column;
            // nullopt would leave the old amount standing.
            if (value.trimmed().isEmpty()) return QVariant();  // an emptied amount
            if (auto n = numberof(value)) return QVariant(*n);
            return std::nullopt;
        default:
            return QVariant(value);
    }
}

int currentrow(const grid::GridData& g) { return g.currentRow(); }

void setcell(grid::GridData& g, int col, const QString& text) {
    const int row = currentrow(g);
    // Without a current data row, or in a sheet with too few columns, the cell is skipped and only
    // the database holds the new value.
    if (row >= g.fixedRows() && row < g.rowCount() && col < g.colCount()) g.setText(row, col, text);
}

// Step 10: a typed main-material or equipment price p of a row with code
// oldcode: the row takes a code for its name and price (the old one or a
// variant), its resource record the price, the price list keeps the old
// code's price, and the supplementary library learns the price.
void storematerialprice(project::ProjectSession& session, grid::GridData& sheetgrid, qint64 id,
                        const QString& oldcode, const QString& lb, const QString& name, double p) {
    db::Database& db = *session.projectdb;
    const QString code = prices::resourcecode(session, oldcode, name, p, id);
    // The new code goes into hlb first, because the two scdj and dedj updates below find the
    // record by that code.
    db.execute(QStringLiteral("UPDATE hlb SET cjid = ? WHERE id = ?"), {code, id});
    setcell(sheetgrid, 2, code);
    db.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {code, id});
    db.execute(QStringLiteral("UPDATE hlb SET scdj = ? WHERE id = ? AND cjid = ?"), {p, id, code});
    // The base price is filled from the typed price only while it is null or 0; one that is
    // already set stays.
    db.execute(QStringLiteral("UPDATE hlb SET dedj = scdj WHERE id = ? AND cjid = ? AND nz(dedj, 0) = 0"),
               {id, code});
    db.execute(QStringLiteral("UPDATE tjb SET zc = ? WHERE id = ?"), {p, id});
    // The price lists are updated under oldcode, even when the row itself has just moved to a
    // variant code.
    db.execute(QStringLiteral("UPDATE cjb SET scdj = ? WHERE cjid = ?"), {p, oldcode});
    db.execute(QStringLiteral("UPDATE rcj SET scdj = ? WHERE cjid = ?"), {p, oldcode});
    const int row = currentrow(sheetgrid);
    // The name and unit come from the current grid row as shown; without a current row the stored
    // name is used and the unit stays empty.
    const QString shownname = row >= 0 ? sheetgrid.text(row, 4) : name;
    const QString unit = row >= 0 ? sheetgrid.text(row, 5) : QString();
    storesupplementprice(oldcode, lb, shownname, unit, p);
}

}  // namespace

// The early returns leave *known false, while those after the layout check leave it true with an
// empty name. Callers rely on that difference to tell an unusable column from a computed one.
QString boundfield(project::ProjectSession& session, int grid, int column, bool* known) {
    if (known) *known = false;
    if (column <= 0 || !session.projectdb || !session.projectdb->isOpen()) return {};
    db::Database& db = *session.projectdb;
    const QVariant gs =
        db.scalar(QStringLiteral("SELECT gs FROM bg WHERE bgid = ? AND col = ?"), {grid, column});
    if (!gs.isValid() || gs.isNull()) return {};
    if (num::isNumeric(gs.toString())) return {};
    if (known) *known = true;
    const int kind = calc::sheetkind(grid);
    // The field list is kept in the session per sheet kind and built only when empty. Taking it by
    // reference lets the split below see what buildsheetfields puts into the slot.
    QString& list = session.sheetfieldlists[size_t(kind)];
    if (list.isEmpty()) buildsheetfields(session, grid);
    const QStringList fields = splitselectlist(list);
    if (column - 1 >= fields.size()) return {};
    // Sheet columns count from 1 and the list from 0: column 7 takes fields[6].
    const QString field = fields[column - 1];
    if (!plainidentifier(field) || !db.hasColumn(QStringLiteral("tjb"), field)) return {};
    // Returns the schema's own spelling of the name. applycelledit compares it exactly with the
    // column names to find the kind, so the list's spelling would not do when the case differs.
    for (const db::ColumnInfo& c : db.columns(QStringLiteral("tjb")))
        if (c.name.compare(field, Qt::CaseInsensitive) == 0) return c.name;
    return {};
}

void storesupplementprice(const QString& oldcode, const QString& lb, const QString& name, const QString& unit,
                          double price) {
    db::Database* sup = common::programstate().supplementdb.get();
    if (!sup || !sup->isOpen() || sup->isReadOnly()) return;
    const int dash = int(oldcode.indexOf(QLatin1Char('-')));
    // Variants of one code share an entry under the part before the dash: C12-3 is looked up and
    // stored as C12.
    const QString base = dash >= 0 ? oldcode.left(dash) : oldcode;
    const int cls = lb == kMainMaterial ? 5 : 6;
    // The supplementary library is a separate database, so the project's transaction does not
    // cover it and it needs its own.
    db::Transaction t(*sup);
    db::Recordset rs = sup->table(QStringLiteral("cjb"), QStringLiteral("cjid = ? AND mc = ?"), {base, name});
    // Code and name must both match, so one base code can have several entries with different
    // names. Code and sybh are set only on a new entry; an existing one keeps its sybh and has
    // name, unit, prices and class rewritten.
    if (rs.eof()) {
        rs.addNew();
        rs.setField(QStringLiteral("cjid"), base);
        rs.setField(QStringLiteral("sybh"), QStringLiteral("000") + QString::number(cls));
    } else {
        rs.edit();
    }
    rs.setField(QStringLiteral("mc"), name);
    rs.setField(QStringLiteral("dw"), unit);
    rs.setField(QStringLiteral("dedj"), price);
    rs.setField(QStringLiteral("scdj"), price);
    rs.setField(QStringLiteral("cjlb"), cls);
    rs.update();
    t.commit();
}

bool applycelledit(project::ProjectSession& session, grid::GridData& sheetgrid, int grid, qint64 id,
                   int column, const QString& value) {
    QString v = value;
    // The local copy is a non-const lvalue, which selects the QString& overload; passing value
    // itself would call this function again without end.
    return applycelledit(session, sheetgrid, grid, id, column, v);
}

bool applycelledit(project::ProjectSession& session, grid::GridData& sheetgrid, int grid, qint64 id,
                   int column, QString& value) {
    // 1. The column's field.
    bool known = false;
    const QString field = boundfield(session, grid, column, &known);
    // Tests known and not an empty field: a computed column has no field to store but still goes
    // through the steps below.
    if (!known) return false;
    db::Database& db = *session.projectdb;

    // 2. The row.
    db::Recordset row =
        db.query(QStringLiteral("SELECT lb, deh, mc, dj, zj, yslb, zc FROM tjb WHERE id = ?"), {id});
    if (row.eof() || row.text(QStringLiteral("lb")).isEmpty()) return false;
    const QString lb = row.text(QStringLiteral("lb"));
    // Copied before step 3 overwrites deh. In the name and price branches hlb, cjb and rcj are
    // still searched by this old code.
    const QString oldcode = row.text(QStringLiteral("deh"));
    const QString name = row.text(QStringLiteral("mc"));
    const double currentzc = row.number(QStringLiteral("zc"));
    const QVariant yslb = row.field(QStringLiteral("yslb"));

    db::Transaction t(db);

    // 3. The value into its field (a computed column stores nothing).
    QString fieldname = field;
    if (!field.isEmpty()) {
        db::ColumnKind kind = db::ColumnKind::Text;
        for (const db::ColumnInfo& c : db.columns(QStringLiteral("tjb")))
            if (c.name == field) kind = c.kind;
        // Text that does not fit the column skips only this update; the later steps still run and
        // test the text for themselves.
        if (const std::optional<QVariant> stored = storedvalue(kind, value))
            db.execute(QStringLiteral("UPDATE tjb SET %1 = ? WHERE id = ?")
                           .arg(db.quotedColumn(QStringLiteral("tjb"), field)),
                       {*stored, id});
    }

    // A row that names another fee file is priced by it: marked for
    // pricing, so that the next roll-up (汇总计算) prices it whatever road
    // stored the name.
    if (fieldname.compare(QLatin1String("fy"), Qt::CaseInsensitive) == 0)
        db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {id});

    // 4. A rate on a 工程 row changes its fee file.
    if (fieldname.compare(QLatin1String("jcxs"), Qt::CaseInsensitive) == 0 && lb == QStringLiteral("工程") &&
        !row.text(QStringLiteral("zj")).isEmpty()) {
        session.feetablesdirty = true;
        // Without a current unit a null is bound, and glid = NULL is true for no row, so only the
        // session flag changes.
        db.execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                   {session.curfeefile, session.curunit ? QVariant(*session.curunit) : QVariant()});
    }

    // 5, 6. Quantity of the row, its quantity line and its resources.
    if (column == 7 || column == 8) {
        std::optional<double> q;
        if (column == 7) {
            const QString expr =
                field.isEmpty()
                    ? value
                    : db.scalar(QStringLiteral("SELECT jsgs FROM tjb WHERE id = ?"), {id}).toString();
            // A formula that yields no quantity counts as 0, and the 0 reaches the row and its
            // resources.
            q = sheetquantity(session, expr).value_or(0);
            db.execute(QStringLiteral("UPDATE tjb SET gcl = ? WHERE id = ?"), {*q, id});
            // The line keeps the typed formula; the resources follow the
            // row's own quantity (the line's value is the unwrapped one).
            if (session.curgrid != 9) storequantityline(session, id, expr);
        } else {
            // Column 8 is a plain number. If it is not numeric, q stays empty and the resources
            // keep their quantity; the row's own field was handled in step 3.
            q = numberof(value);
        }
        if (q) db.execute(QStringLiteral("UPDATE hlb SET gcl = ? WHERE id = ?"), {*q, id});
    }

    // 7. The unit price of a main material or equipment is its own price.
    if (column == 9 && (lb == kMainMaterial || lb == kEquipment)) {
        const QString target = lb == kMainMaterial ? QStringLiteral("zc") : QStringLiteral("sbdj");
        if (auto p = numberof(value))
            db.execute(QStringLiteral("UPDATE tjb SET %1 = ? WHERE id = ?").arg(target), {*p, id});
        // Renaming the field sends the edit into the zc/sbdj branch below, so a price typed in
        // column 9 also updates the code, the resource record and the price lists.
        fieldname = target;
    }

    // 9. Resource rows and the material-price column.
    if (!kResourceRowKinds.contains(lb) || lb.isEmpty()) {
        if (column != 12) {
            t.commit();
            return true;
        }
    }
    const QString branch = fieldname.toLower();
    if (branch == QLatin1String("deh")) {
        // Copied because value is replaced by the shown price further down, while the updates
        // still need the code.
        const QString code = value;
        db.execute(QStringLiteral("UPDATE hlb SET cjid = ? WHERE id = ?"), {code, id});
        db::Recordset found =
            db.query(QStringLiteral("SELECT zc FROM tjb WHERE deh = ? ORDER BY id"), {code});
        if (!found.eof()) {
            // The value becomes the row's price as shown (column 12); the row
            // takes the price of another row of that code when one carries a
            // price other than this current one.
            const int r = currentrow(sheetgrid);
            value =
                r >= sheetgrid.fixedRows() && r < sheetgrid.rowCount() ? sheetgrid.text(r, 12) : QString();
            const double current = numberof(value).value_or(currentzc);
            double zc = found.number(QStringLiteral("zc"));
            // Only the first and the last row of that code are looked at. With a current price of
            // 10 and rows priced 10, 11 and 12, the first equals 10, so the last gives 12. If both
            // are 10, nothing is written.
            if (zc == current) {
                found.moveLast();
                zc = found.number(QStringLiteral("zc"));
            }
            if (zc != current) {
                db.execute(QStringLiteral("UPDATE hlb SET scdj = ? WHERE cjid = ? AND id = ?"),
                           {zc, code, id});
                db.execute(QStringLiteral("UPDATE tjb SET zc = ? WHERE id = ?"), {zc, id});
                // The row was priced with the old zc, so it is calculated again once the new one
                // is stored.
                calc::pricerow(session, sheetgrid, r, 1);
            }
        }
    } else if (branch == QLatin1String("mc")) {
        // The record with the lowest stid that already has this name decides code and price.
        // Without one, the row keeps the old code's price and resourcecode supplies a code for the
        // new name.
        db::Recordset same =
            db.query(QStringLiteral("SELECT * FROM hlb WHERE mc = ? ORDER BY stid"), {value});
        QString code;
        double price = 0;
        bool copyfrom = false;
        QVariantList copied;
        QStringList copiedfields;
        if (!same.eof()) {
            code = same.text(QStringLiteral("cjid"));
            price = same.number(QStringLiteral("scdj"));
            value = same.text(QStringLiteral("mc"));
            copyfrom = true;
            const QStringList names = same.fieldNames();
            // The first two columns and stid are left out, so the target record keeps its own
            // values there; the rest is copied from the found record.
            for (int k = 2; k < names.size(); ++k) {
                if (names[k].compare(QLatin1String("stid"), Qt::CaseInsensitive) == 0) continue;
                copiedfields << names[k];
                copied << same.field(k);
            }
        } else {
            const QVariant old =
                db.scalar(QStringLiteral("SELECT scdj FROM hlb WHERE cjid = ? ORDER BY stid"), {oldcode});
            // An old code without a price record gives a null, which counts as price 0.
            price = old.isNull() ? 0 : old.toDouble();
            code = prices::resourcecode(session, oldcode, value, price, id);
        }
        setcell(sheetgrid, 2, code);
        db.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {code, id});
        if (lb == kMainMaterial || lb == kEquipment)
            db.execute(QStringLiteral("UPDATE tjb SET zc = ? WHERE id = ?"), {price, id});
        if (copyfrom) {
            QStringList sets;
            for (const QString& f : copiedfields)
                sets << db.quotedColumn(QStringLiteral("hlb"), f) + QStringLiteral(" = ?");
            QVariantList params = copied;
            // Parameters follow the placeholders: the copied values for SET, then id and oldcode
            // for WHERE. The record is found by oldcode because its cjid is replaced only by this
            // statement.
            params << id << oldcode;
            db.execute(QStringLiteral("UPDATE hlb SET %1 WHERE id = ? AND cjid = ?")
                           .arg(sets.join(QStringLiteral(", "))),
                       params);
        } else {
            db.execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, scdj = ? WHERE id = ? AND cjid = ?"),
                       {code, value, price, id, oldcode});
        }
    } else if (branch == QLatin1String("dw")) {
        db.execute(QStringLiteral("UPDATE hlb SET dw = ? WHERE id = ?"), {value, id});
    } else if (branch == QLatin1String("gcf")) {
        // The text goes only to the row's resource record with the lowest stid, whereas the price
        // lists take it for every entry with the old code.
        db.execute(
            QStringLiteral("UPDATE hlb SET note = ? WHERE stid = (SELECT min(stid) FROM hlb WHERE id = ?)"),
            {value, id});
        db.execute(QStringLiteral("UPDATE cjb SET zcf = ? WHERE cjid = ?"), {value, oldcode});
        db.execute(QStringLiteral("UPDATE rcj SET zcf = ? WHERE cjid = ?"), {value, oldcode});
    } else if (branch == QLatin1String("zc") || branch == QLatin1String("sbdj")) {
        // Each kind accepts only its own price field. A typed zc on equipment, or sbdj on a main
        // material, stays a plain field update.
        const bool fits = (lb == kMainMaterial && branch == QLatin1String("zc")) ||
                          (lb == kEquipment && branch == QLatin1String("sbdj"));
        if (fits && !oldcode.isEmpty()) {
            if (auto p = numberof(value)) storematerialprice(session, sheetgrid, id, oldcode, lb, name, *p);
        }
    } else if (branch == QLatin1String("zcdj")) {
        if (lb == kMainMaterial && !oldcode.isEmpty()) {
            if (auto p = numberof(value)) {
                // This changes the base price dedj, not the market price scdj, so the row keeps
                // its old code and no variant is made.
                db.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"), {oldcode, id});
                db.execute(QStringLiteral("UPDATE hlb SET dedj = ? WHERE id = ? AND cjid = ?"),
                           {*p, id, oldcode});
                db.execute(QStringLiteral("UPDATE cjb SET dedj = ? WHERE cjid = ?"), {*p, oldcode});
                db.execute(QStringLiteral("UPDATE rcj SET dedj = ? WHERE cjid = ?"), {*p, oldcode});
            }
        }
    } else if (branch == QLatin1String("subtype")) {
        // A row without yslb looks up the loss rate as kind 1.
        const int kind = yslb.isNull() || yslb.toString().isEmpty() ? 1 : yslb.toInt();
        const QVariant rate = db.scalar(
            QStringLiteral("SELECT 损耗率 FROM tbl工程运距设置 WHERE 材料类型 = ? AND lb = ? ORDER BY stid"),
            {value, kind});
        double r = 0;
        // The rate is a percentage and sh a factor: 5 becomes 5 / 100 + 1 = 1.05. A missing or
        // non-numeric rate leaves sh unchanged.
        if (rate.isValid() && !rate.isNull() && num::isNumeric(rate.toString(), &r))
            db.execute(QStringLiteral("UPDATE tjb SET sh = ? WHERE id = ?"), {r / 100 + 1, id});
    }
    t.commit();
    return true;
}

}  // namespace gj::sheet
