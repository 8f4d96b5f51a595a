/*
 * Works out the price of labour resources from named wage values and keeps the wage tables
 * editable in a grid. calclabourprices puts each grade's code and name into the session and calls
 * calcresourceprice, which turns every build-up formula into plain arithmetic (pricetermexpr,
 * pricetermvalue, lookupterm), evaluates the tree from the deepest level up and hands the result
 * to savescdj. The session fields have to be set first, because the term lookups read them and not
 * the code passed in. On the editing side, savelabourcell relies on the tag, the hidden field-name
 * row and the hidden id column that showlabourtable leaves in the grid.
 */
#include "prices/labour_prices.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "calc/field_expression.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/market_prices.h"
#include "prices/resource_list.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

// The SQL texts below spell the same name out, so a change here has to be made there too.
const QString kFoundation = QStringLiteral("PriceManulCalFoundation");
// Build-up rows are four characters a level.
constexpr int kLevel = 4;

// Only ASCII digits count; a full-width digit is treated by pricetermexpr as a character of a term
// name.
bool isdigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The first record's field of a lookup, none when there is no record or
// no such table.
std::optional<db::Recordset> firstrow(db::Database& db, const QString& table, const QString& sql,
                                      const QVariantList& params) {
    // A project without the table counts as no hit, so lookupterm goes on to its next table
    // instead of failing.
    if (!db.hasTable(table)) return std::nullopt;
    db::Recordset r = db.query(sql, params);
    if (r.eof()) return std::nullopt;
    return r;
}

QString valuetext(double v) {
    QString t = num::plainText(v);
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    return t;
}

// Base and auxiliary wages: the column of the project class.
double byclass(const project::ProjectSession& s, const db::Recordset& r) {
    return r.number(s.projectclass == QStringLiteral("枢纽工程") ? QStringLiteral("Hinge")
                                                                 : QStringLiteral("WaterAndRiver"));
}

// The order of the lookups is the priority of the tables. A row that holds 0 still ends the
// search, since only the absence of a row moves on to the next table. Database errors pass through
// to pricetermvalue.
std::optional<double> lookupterm(project::ProjectSession& s, const QString& name) {
    db::Database& db = *s.projectdb;
    // The basic wage is found by the labour code in the session, not by its name. When that code
    // has no row, the same term is still tried in the tables that follow.
    if (auto r = name == QStringLiteral("基本工资标准")
                     ? firstrow(db, QStringLiteral("PriceManualBase"),
                                QStringLiteral("SELECT Hinge, WaterAndRiver FROM PriceManualBase WHERE GljCode = ? ORDER BY id"),
                                {s.manualpricecode})
                     : firstrow(db, QStringLiteral("PriceManualBase"),
                                QStringLiteral("SELECT Hinge, WaterAndRiver FROM PriceManualBase WHERE Name = ? ORDER BY id"),
                                {name}))
        return byclass(s, *r);
    // The generic term is swapped for the project's region class; any other name is tried as an
    // area name itself, so a formula can also name a region directly.
    const QString area = name == QStringLiteral("地区工资系数") ? s.regionclass : name;
    if (auto r = firstrow(db, QStringLiteral("PriceManualArea"),
                          QStringLiteral("SELECT AreaQuotiety FROM PriceManualArea WHERE AreaName = ? ORDER BY id"),
                          {area}))
        return r->number(QStringLiteral("AreaQuotiety"));
    if (auto r = firstrow(db, QStringLiteral("PriceManualAuxiliary"),
                          QStringLiteral("SELECT Hinge, WaterAndRiver FROM PriceManualAuxiliary WHERE Item = ? ORDER BY id"),
                          {name}))
        return byclass(s, *r);
    // The grade comes from the session and not from the term, so one formula text can give
    // different values for two labour resources.
    if (auto r = firstrow(db, QStringLiteral("PriceManualAppend"),
                          QStringLiteral("SELECT GzAndAdvance, Cj FROM PriceManualAppend WHERE Item = ? ORDER BY id"),
                          {name}))
        return r->number(s.manualpricename.contains(QStringLiteral("初级工")) ? QStringLiteral("Cj")
                                                                          : QStringLiteral("GzAndAdvance"));
    if (auto r = firstrow(db, QStringLiteral("PriceManualOther"),
                          QStringLiteral("SELECT Value FROM PriceManualOther WHERE Name = ? ORDER BY id"), {name}))
        return r->number(QStringLiteral("Value"));
    // This reads the price as stored at this moment. During calcresourceprice a row already worked
    // out gives its new price, and one still to come gives its old price.
    if (auto r = firstrow(db, kFoundation,
                          QStringLiteral("SELECT price FROM PriceManulCalFoundation WHERE Name = ? AND cjid = ? "
                                         "ORDER BY rowid"),
                          {name, s.manualpricecode}))
        return r->number(QStringLiteral("price"));
    return std::nullopt;
}

// A build-up row held in memory. Its price is kept both here and in the table: parents are summed
// from memory, while formulas that name a row read the table.
struct BuildUpRow {
    qint64 stid = 0;
    QString layer, formula;
    double price = 0;
    bool isprice = false;
};

}  // namespace

QString pricetermvalue(project::ProjectSession& session, const QString& name) {
    if (!session.projectdb || !session.projectdb->isOpen() || name.isEmpty()) return QStringLiteral("0");
    try {
        // A name found nowhere becomes 0 rather than an empty text, so the operators around it
        // keep an operand.
        return valuetext(lookupterm(session, name).value_or(0));
    } catch (const db::DbError&) {
        // The error ends here, so a term that cannot be read counts as 0 and the calculation goes
        // on.
        return QStringLiteral("0");
    }
}

// Scans the basis once, copying numbers and operators to out and collecting other characters in
// term until something ends the name. With a basic wage of 300, "[基本工资标准×15%]" becomes
// "300*15*0.01": "×" flushes the name as 300 and adds "*", 15 is copied, and "%" adds "*0.01".
QString pricetermexpr(project::ProjectSession& session, const QString& basis) {
    QString text = basis;
    // Text before the bracket is a label and is dropped. Without a closing bracket, everything
    // after the opening one is used.
    if (const qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0) {
        text = text.mid(open + 1);
        if (const qsizetype close = text.indexOf(QLatin1Char(']')); close >= 0) text = text.left(close);
    }
    QString out, term;
    // Ends the name collected so far and puts its value in its place. A blank term adds nothing,
    // so this can be called when no name is pending.
    auto flush = [&] {
        const QString name = term.trimmed();
        if (!name.isEmpty()) out += pricetermvalue(session, name);
        term.clear();
    };
    static const QString operators = QStringLiteral("+-*/()");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar previous = i > 0 ? text.at(i - 1) : QChar();
        if (isdigit(c)) {
            // An empty term is what tells a number from a digit inside a name, so each operator
            // has to flush before the next character is looked at.
            if (term.isEmpty()) out += c;
            else term += c;
        } else if (c == QChar(0x00D7) || c == QChar(0x00F7)) {  // × and ÷
            flush();
            out += c == QChar(0x00D7) ? QLatin1Char('*') : QLatin1Char('/');
        } else if (c == QChar(0x5143)) {  // 元
        } else if (operators.contains(c) || (c == QLatin1Char('.') && isdigit(previous) && term.isEmpty())) {
            // For a decimal point this does nothing, as that case requires an empty term. A point
            // that does not follow a digit, or stands inside a name, is collected with the name
            // instead.
            flush();
            out += c;
        } else if (c == QLatin1Char('%')) {
            flush();
            out += QStringLiteral("*0.01");
        } else {
            term += c;
        }
    }
    // A name at the end of the text has no operator after it and would be lost without this.
    flush();
    return out;
}

// Runs in two stages: the tree is recalculated and committed, then the price goes out through
// savescdj, which uses its own transactions. The caller must have set session.manualpricecode to
// the same code, or the terms are taken from another resource.
bool calcresourceprice(project::ProjectSession& session, const QString& code) {
    if (code.isEmpty() || !session.projectdb || !session.projectdb->isOpen()) return false;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(kFoundation)) return false;
    // Stays empty when no row is ticked isprice, which keeps "no price" apart from a price of 0.
    std::optional<double> result;
    try {
        db::Transaction t(db);
        std::vector<BuildUpRow> rows;
        for (db::Recordset r = db.query(QStringLiteral("SELECT stid, layerid, formula, price, isprice FROM "
                                                       "PriceManulCalFoundation WHERE cjid = ? ORDER BY rowid"),
                                        {code});
             !r.eof(); r.moveNext())
            rows.push_back({qint64(r.number(QStringLiteral("stid"))), r.text(QStringLiteral("layerid")).trimmed(),
                            r.text(QStringLiteral("formula")), r.number(QStringLiteral("price")),
                            r.number(QStringLiteral("isprice")) != 0});
        // Only the indexes are sorted. rows keeps the stored order, which the choice of the
        // isprice row below depends on.
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) order[i] = i;
        // Longer layers come first, so "00010001" is priced before its parent "0001". The stable
        // sort keeps stored order within a level, which matters when one row's formula names
        // another.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return rows[a].layer.size() > rows[b].layer.size(); });
        for (const size_t i : order) {
            BuildUpRow& row = rows[i];
            const QString expression = pricetermexpr(session, row.formula);
            // The test is on the converted text, so a formula of blanks only, or an empty pair of
            // brackets, is treated like no formula and the row is summed from its children.
            if (!expression.isEmpty()) {
                // Only a whole arithmetic text with a value is a price; a
                // bracket left open or a division by zero keeps the row's.
                const calc::FieldExpression e = calc::FieldExpression::compile(expression, {});
                // The trial evaluation only decides whether the text is usable; the price itself
                // comes from jsbl. No fields are passed, because the names have already been
                // replaced by values.
                const QString v = !e.isValid() || calc::isNullValue(e.evaluate(nullptr))
                                      ? QString()
                                      : session.fees.jsbl(expression, session.formulacontext(session.curgrid));
                if (const auto n = num::numberOf(v)) row.price = *n;
            } else {
                bool parent = false;
                double sum = 0;
                // Only direct children count, one level being four characters. For "0001",
                // children "00010001" at 120 and "00010002" at 30 give 150, while "000100010001"
                // is already contained in its own parent's price.
                for (const BuildUpRow& child : rows)
                    if (child.layer.size() == row.layer.size() + kLevel && child.layer.startsWith(row.layer)) {
                        parent = true;
                        sum += child.price;
                    }
                // Without the flag a leaf row without a formula would lose its entered price to a
                // sum of 0.
                if (parent) row.price = sum;
            }
            // Written row by row and not at the end, because later formulas may look this row up
            // by name in the table.
            db.execute(QStringLiteral("UPDATE PriceManulCalFoundation SET formula1 = ?, price = ? WHERE stid = ?"),
                       {expression, row.price, row.stid});
        }
        // No break, so the last ticked row wins. Only the result is rounded, for example 46.125 to
        // 46.13; the row keeps its full price.
        for (const BuildUpRow& row : rows)
            if (row.isprice) result = num::roundHalfAway(row.price, 2);
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("人工单价计算失败，数据未作修改："));
        return false;
    }
    if (!result) return false;
    // The market price is stored only after the quota price succeeded. A failure here does not
    // undo the build-up rows, which are already committed.
    return savescdj(session, QStringLiteral("dedj"), code, *result) &&
           savescdj(session, QStringLiteral("scdj"), code, *result);
}

// ---- Frmrgjs ----

const QList<LabourTable>& labourtables() {
    // The position in this list is the index showlabourtable takes. In each entry the selected
    // fields must follow the order of the captions with id last, because savelabourcell uses the
    // last column as the row's key.
    static const QList<LabourTable> tables = {
        {QStringLiteral("PriceManualBase"), QStringLiteral("基本工资标准"),
         {QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("枢纽工程"), QStringLiteral("引水及河道工程"),
          QStringLiteral("对应人工编码")},
         {1500, 800, 1500, 1500, 1500},
         QStringLiteral("SELECT Name, Unit, Hinge, WaterAndRiver, GljCode, id FROM PriceManualBase ORDER BY id")},
        {QStringLiteral("PriceManualArea"), QStringLiteral("地区工资系数"),
         {QStringLiteral("地区名称"), QStringLiteral("地区系数")},
         {3000, 2000},
         QStringLiteral("SELECT AreaName, AreaQuotiety, id FROM PriceManualArea ORDER BY id")},
        {QStringLiteral("PriceManualAuxiliary"), QStringLiteral("辅助工资标准"),
         {QStringLiteral("名称"), QStringLiteral("枢纽工程"), QStringLiteral("引水及河道工程")},
         {3000, 1500, 1500},
         QStringLiteral("SELECT Item, Hinge, WaterAndRiver, id FROM PriceManualAuxiliary ORDER BY id")},
        {QStringLiteral("PriceManualAppend"), QStringLiteral("工资附加费标准"),
         {QStringLiteral("项目"), QStringLiteral("工长及高中级工"), QStringLiteral("初级工")},
         {3000, 1500, 1500},
         QStringLiteral("SELECT Item, GzAndAdvance, Cj, id FROM PriceManualAppend ORDER BY id")},
        {QStringLiteral("PriceManualOther"), QStringLiteral("其他"),
         {QStringLiteral("名称"), QStringLiteral("数值")},
         {3000, 2000},
         QStringLiteral("SELECT Name, Value, id FROM PriceManualOther ORDER BY id")},
    };
    return tables;
}

void showlabourtable(project::ProjectSession& session, grid::GridData& grid, int index) {
    if (index < 0 || index >= labourtables().size()) return;
    const LabourTable& t = labourtables().at(index);
    grid::GridData::Rebuild rebuild(grid);
    grid.setFixedRows(2);
    grid.setFixedCols(1);
    // Cuts the grid back to its heading rows, so no data of the table shown before remains.
    grid.setRowCount(2);
    // One fixed column in front and the id column behind: the area table with its 2 captions gets
    // 4 columns, the id in column 3.
    grid.setColCount(int(t.heads.size()) + 2);
    grid.clearCells({0, 0, 1, grid.colCount() - 1});
    for (int c = 0; c < t.heads.size(); ++c) {
        grid.setText(0, c + 1, t.heads.at(c));
        grid.setColWidthTwips(c + 1, t.widths.value(c, 1500));
        // The column may have been the hidden id column of the table shown before, as column 3 is
        // when the auxiliary table follows the area table.
        grid.setColHidden(c + 1, false);
    }
    grid.setColWidthTwips(grid.colCount() - 1, 0);
    grid.setColHidden(grid.colCount() - 1, true);
    grid.setRowHidden(1, true);
    grid.setProperty("tag", t.table);
    if (session.projectdb && session.projectdb->isOpen() && session.projectdb->hasTable(t.table))
        sheet::gridfromsql(*session.projectdb, grid, t.select, 1);
    // Repeated after the fill, so the field-name row ends up hidden whatever the fill did to it.
    grid.setRowHidden(1, true);
}

// Stores one edit, working out its target from the grid alone: tag gives the table, row 1 the
// field, the last column the id. A rejected number or failed write puts the old text back; the
// other refusals leave the cell as it is.
bool savelabourcell(project::ProjectSession& session, grid::GridData& grid, int row, int col,
                    const QString& oldtext) {
    const QString text = grid.text(row, col);
    if (text == oldtext || !session.projectdb || !session.projectdb->isOpen()) return false;
    if (row < grid.fixedRows() || row >= grid.rowCount() || col < 1 || col >= grid.colCount() - 1) return false;
    const QString table = grid.property("tag").toString();
    bool listed = false;
    // The names become part of the SQL text and cannot be bound, so the tag must match a listed
    // table and the field an existing column.
    for (const LabourTable& t : labourtables()) listed = listed || t.table == table;
    db::Database& db = *session.projectdb;
    const QString field = grid.text(1, col).trimmed();
    double id = 0;
    if (!listed || !db.hasTable(table) || field.isEmpty() || !db.hasColumn(table, field) ||
        !num::isNumeric(grid.text(row, grid.colCount() - 1).trimmed(), &id))
        return false;
    db::ColumnKind kind = db::ColumnKind::Text;
    for (const db::ColumnInfo& c : db.columns(table))
        if (c.name.compare(field, Qt::CaseInsensitive) == 0) kind = c.kind;
    QVariant value = text;
    // Tested before the number check, so a cleared cell is stored as NULL in a number field too
    // instead of being refused.
    if (text.trimmed().isEmpty()) {
        value = QVariant();
    } else if (db::isNumberKind(kind)) {
        double n = 0;
        if (!num::isNumeric(text.trimmed(), &n)) {
            ui::tell(QStringLiteral("请输入数字!"));
            grid.setText(row, col, oldtext);
            return false;
        }
        value = n;
    }
    try {
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(db.quotedTable(table), db.quotedColumn(table, field)),
                   {value, id});
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("修改未能保存，已恢复原值："));
        grid.setText(row, col, oldtext);
        return false;
    }
    return true;
}

// Prices every grade in turn. The session keeps the code and name of the last grade afterwards,
// and a grade whose price is not stored is just not counted.
int calclabourprices(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.projectdb->hasTable(QStringLiteral("PriceManualBase")))
        return 0;
    struct Grade {
        QString code, name;
    };
    // The grades are read to the end first, so the query is finished before the calculations start
    // writing.
    QList<Grade> grades;
    for (db::Recordset r = session.projectdb->query(QStringLiteral("SELECT GljCode, Name FROM PriceManualBase ORDER BY id"));
         !r.eof(); r.moveNext())
        grades.append({r.text(QStringLiteral("GljCode")), r.text(QStringLiteral("Name"))});
    int stored = 0;
    for (const Grade& g : grades) {
        // Both must be set before the call: the code selects the basic wage and build-up rows, the
        // name the column of the wage additions.
        session.manualpricecode = g.code;
        session.manualpricename = g.name;
        if (calcresourceprice(session, g.code)) ++stored;
    }
    // Refreshed once after all grades, and only if a category has been chosen in the summary.
    if (grid::GridData* summary = session.window.mstj(12); summary && !session.window.summarynodetext.isEmpty())
        rejg(session, session.window.summarynodetext, session.window.summarynodepath, *summary);
    return stored;
}

}  // namespace gj::prices
