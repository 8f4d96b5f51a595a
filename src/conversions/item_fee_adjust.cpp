/*
 * Calculates the fees charged on quota items and carries them into the sheet. Each fee line (gcf)
 * has a base expression js, a rate xs and shares; the bases come from the item's resources (hlb),
 * the value of js is kept as hj, and the fee is hj × xs / 100. showfeeadjust does this for one
 * item and shows it on the fee page, while applyfeeadjust does it for the current sheet, replaces
 * the results of the previous run with pseudo resources or fee rows, and rolls the sheet up. The
 * remaining functions add or delete lines and redraw the page; the sheet's amounts follow at the
 * next applyfeeadjust.
 */
#include "conversions/item_fee_adjust.h"

#include <QColor>
#include <QRegularExpression>
#include <map>
#include <vector>

#include "calc/field_expression.h"
#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"
#include "sheet/item_fee_choice.h"
#include "sheet/lower_tab_view.h"
#include "sheet/lower_tabs.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"
#include "sheet/sheet_loader.h"

namespace gj::conversions {

namespace {

constexpr int kFeeGrid = 8;
// Columns of the sheet grids, not of the fee page, whose columns are set out in captions().
constexpr int kKindCol = 3, kNameCol = 4, kQuantityCol = 8, kManagementCol = 24;
constexpr int kFirstRow = 2;
const QColor kRuleColumn(255, 255, 200);
const QString kItem = QStringLiteral("子目");
const QString kFeeRow = QStringLiteral("费用");
const QString kItemFees = QStringLiteral("子目费用");
const QString kMeasureFees = QStringLiteral("措施费用");

// The order of the names is a contract with feebasevalue, which passes its values in the same
// order.
const calc::FieldSet& basefields() {
    static const calc::FieldSet f(
        {QStringLiteral("rgfhj"), QStringLiteral("clfhj"), QStringLiteral("jxfhj"), QStringLiteral("glfhj")});
    return f;
}

bool open(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

// A grid without the column counts as 0.
double cellnumber(const grid::GridData& g, int row, int col) {
    return col < g.colCount() ? num::val(g.text(row, col)) : 0.0;
}

// Sum of price × amount × coefficient of an item's resources per class,
// leaving out the pseudo resources of applied item fees.
std::map<int, double> classsums(db::Database& db, qint64 id, bool market) {
    std::map<int, double> sums;
    const QString price = market ? QStringLiteral("scdj") : QStringLiteral("dedj");
    // The gcftz rows are what applyfeeadjust itself writes. Counted here, they would make fees be
    // charged on fees, growing with each run.
    for (db::Recordset r = db.query(QStringLiteral("SELECT cjlb, sum(%1 * shl * xs) FROM hlb WHERE id = ? "
                                                   "AND cjid NOT LIKE 'gcftz%' GROUP BY cjlb")
                                        .arg(price),
                                    {id});
         !r.eof(); r.moveNext())
        sums[r.field(0).toInt()] = r.field(1).toDouble();
    return sums;
}

// The concrete of an item: its mixes and its ready-mixed concrete.
double concretesum(db::Database& db, qint64 id, bool market) {
    const QString price = market ? QStringLiteral("scdj") : QStringLiteral("dedj");
    return db
        .scalar(QStringLiteral("SELECT sum(%1 * shl * xs) FROM hlb WHERE id = ? AND (cjlb = 4 OR mc LIKE ? ESCAPE '\\')")
                    .arg(price),
                {id, db::likePattern(QStringLiteral("*商品混凝土*"), db::PatternSyntax::Jet)})
        .toDouble();
}

// The item's bases from its resources: quantity × class sums; the
// management base as given.
FeeBases itembases(db::Database& db, qint64 id, double q, double management, bool market) {
    const auto sums = classsums(db, id, market);
    auto sum = [&](int k) {
        const auto it = sums.find(k);
        return it == sums.end() ? 0.0 : it->second;
    };
    // Classes 2 and 4 both count as material. With q = 10 and class sums of 5, 20, 3 and 8 for
    // classes 1 to 4, the bases are 50, 280 and 30. The management figure is not multiplied, so it
    // has to come in as the total for the whole quantity.
    return {q * sum(1), q * (sum(2) + sum(4)), q * sum(3), management};
}

// The bases a line of base js takes: the parts its js does not name are 0
// (the management base stays); "砼单价" takes only the concrete.
FeeBases linebases(db::Database& db, qint64 id, double q, const FeeBases& item, const QString& js, bool market) {
    // The concrete amount travels in the material slot, which is where feebasevalue looks for it.
    if (js.trimmed() == kConcreteBase) return {0, q * concretesum(db, id, market), 0, 0};
    const QString l = js.toLower();
    // For "rgfhj+jxfhj" the material base becomes 0 while labour and machine stay. applyfeeadjust
    // stores the result on the line, and lineparts later divides a fee without shares by exactly
    // these figures.
    FeeBases b = item;
    if (!l.contains(QLatin1String("rgfhj"))) b.labour = 0;
    if (!l.contains(QLatin1String("clfhj"))) b.material = 0;
    if (!l.contains(QLatin1String("jxfhj"))) b.machine = 0;
    return b;
}

// The parts of one line's fee F = hj × xs / 100 by its shares (rgxs, clxs,
// jxxs, glxs, in per cent), as the fee page shows them. Shares that do not
// add up to 100 are taken in proportion, so that the parts always add up to
// the fee; a line without shares counts its fee by the bases its js names.
FeeBases lineparts(double fee, const FeeBases& shares, const FeeBases& bases) {
    // The total is the divisor instead of 100. A fee of 200 with shares of 20 labour and 5 machine
    // has a total of 25 and splits into 160 and 40.
    const double total = shares.labour + shares.material + shares.machine + shares.management;
    if (total != 0)
        return {fee * shares.labour / total, fee * shares.material / total, fee * shares.machine / total,
                fee * shares.management / total};
    // Without shares, a fee of 200 on bases of 300 labour and 100 machine splits into 150 and 50.
    const double named = bases.labour + bases.material + bases.machine;
    // With nothing to divide by, the whole fee counts as labour, so that it is not lost.
    if (named == 0) return {fee, 0, 0, 0};
    return {fee * bases.labour / named, fee * bases.material / named, fee * bases.machine / named, 0};
}

// linepartsof reads these columns by position, so a change here has to be made there too. Column 1
// is the fee itself and is null while hj or xs is null.
const QString kLineColumns = QStringLiteral("mc, hj * xs / 100, coalesce(rgxs, 0), coalesce(clxs, 0), "
                                            "coalesce(jxxs, 0), coalesce(glxs, 0), coalesce(rgfhj, 0), "
                                            "coalesce(clfhj, 0), coalesce(jxfhj, 0)");

FeeBases linepartsof(const db::Recordset& r) {
    return lineparts(r.field(1).toDouble(),
                     {r.field(2).toDouble(), r.field(3).toDouble(), r.field(4).toDouble(), r.field(5).toDouble()},
                     {r.field(6).toDouble(), r.field(7).toDouble(), r.field(8).toDouble(), 0});
}

// The fees of one name: the sum of its lines' fees and parts.
struct FeeGroup {
    // Equal names form one group, however many lines and items they come from.
    QString name;
    double fee = 0;
    FeeBases parts;
};

// where is an SQL fragment of the caller and params its values in the order of its question marks.
// Lines without a positive rate or with a zero amount are left out, so they produce neither
// resources nor fee rows.
std::vector<FeeGroup> feegroups(db::Database& db, const QString& where, const QVariantList& params) {
    std::vector<FeeGroup> out;
    for (db::Recordset r = db.query(QStringLiteral("SELECT %1 FROM gcf WHERE %2 AND xs > 0 AND hj <> 0 ORDER BY mc, stid")
                                        .arg(kLineColumns, where),
                                    params);
         !r.eof(); r.moveNext()) {
        const QString name = r.field(0).toString();
        // Comparing with the last group is enough only because the query sorts by name.
        if (out.empty() || out.back().name != name) out.push_back({name, 0, {}});
        FeeGroup& g = out.back();
        const FeeBases p = linepartsof(r);
        g.fee += r.field(1).toDouble();
        g.parts.labour += p.labour;
        g.parts.material += p.material;
        g.parts.machine += p.machine;
        g.parts.management += p.management;
    }
    return out;
}

// Whether the unit's fee summary adds the items' management fee of the
// sheet on a line of its own (glf, jglf for the measures): the sheet's
// amounts are then direct costs, and a generated fee row's management part
// stands in its 管理费 only, not also in its 合价.
bool managementapart(project::ProjectSession& s, int sheetno) {
    // Without a current unit or a summary table the management part stays in the total.
    if (!s.curunit || !s.projectdb->hasTable(QStringLiteral("hzb"))) return false;
    // glf has to stand as a word of its own: "rgf+glf" matches, "jglf" and "glfhj" do not. The
    // formula is put in lower case before matching, as the patterns know only small letters.
    static const QRegularExpression sheet1(QStringLiteral("(^|[^a-z0-9_])glf([^a-z0-9_]|$)"));
    static const QRegularExpression sheet10(QStringLiteral("(^|[^a-z0-9_])jglf([^a-z0-9_]|$)"));
    for (db::Recordset r = s.projectdb->query(QStringLiteral("SELECT gs FROM hzb WHERE glid = ?"), {*s.curunit});
         !r.eof(); r.moveNext())
        if ((sheetno == 10 ? sheet10 : sheet1).match(r.field(0).toString().toLower()).hasMatch()) return true;
    return false;
}

// The last caption is empty because column 13 holds the line's stid and is hidden.
void captions(grid::GridData& g) {
    g.setRowTexts(0, 0,
                  {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("特征"), QStringLiteral("计算基数"),
                   QStringLiteral("费率%"), QStringLiteral("人工%"), QStringLiteral("材料%"), QStringLiteral("机械%"),
                   QStringLiteral("管理费%"), QStringLiteral("人工费"), QStringLiteral("材料费"),
                   QStringLiteral("机械费"), QStringLiteral("管理费"), QString()});
}

// The bill of an item: its parent, or the parent's parent under a content row.
QVariant billof(db::Database& db, qint64 id) {
    const QVariant parent = db.scalar(QStringLiteral("SELECT dwxs FROM tjb WHERE id = ?"), {id});
    // An item without a parent gives an invalid value, which callers bind as null.
    if (!parent.isValid() || parent.isNull()) return {};
    db::Recordset p = db.query(QStringLiteral("SELECT lb, dwxs FROM tjb WHERE id = ?"), {parent});
    if (!p.eof() && p.field(0).toString() == QStringLiteral("内容")) return p.field(1);
    return parent;
}

// A generated fee row at the end of the block of grid row `row`.
bool generatefeerow(project::ProjectSession& s, grid::GridData& g, int row, const FeeGroup& f) {
    // insertrow is given no row, so the current cell has to tell it where; the new row's id is
    // then read from currowid.
    g.setCurrentCell(row, 2);
    int at = sheet::insertrow(s, sheet::kKindQuota, s.cursheet);
    if (at <= 0) return false;
    const qint64 id = s.currowid;
    // Each part is rounded with the project's format for totals before adding, so the total agrees
    // with the parts as they are stored.
    auto money = [&](double v) { return num::format(v, s.totalfmt).toDouble(); };
    // The parts add up to the fee; the management part is in the 合价 only
    // where the fee summary does not add the sheet's 管理费 on its own.
    const double rg = money(f.parts.labour), cl = money(f.parts.material), jx = money(f.parts.machine),
                 gl = money(f.parts.management);
    // Parts of 100, 50, 30 and 20 give 200, or 180 where the summary adds the management fee
    // itself. The 20 is stored in glf either way.
    const double total = money(rg + cl + jx + (managementapart(s, s.cursheet) ? 0 : gl));
    // The quantity is 1, so the unit price and the amount are the same figure, and the market
    // price columns repeat the base price ones.
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET lb = ?, gcl = 1, jsgs = '1', mc = ?, dw = '元', deh = '', "
                                        "debh = '', rgf = ?, clf = ?, jxf = ?, glf = ?, scrgf = ?, scclf = ?, "
                                        "scjxf = ?, zgj = 0, dj = ?, hj = ?, zjid = 1 WHERE id = ?"),
                         {kFeeRow, f.name, rg, cl, jx, gl, rg, cl, jx, total, total, id});
    sheet::refreshrow(s, g, at, id);
    return true;
}

// The last grid row of the block of `row` (its outline subtree).
bool haschildren(db::Database& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE dwxs = ?"), {id}).toInt() > 0;
}

// Rows current .. end of the selection of the current sheet (none when the
// selection runs upwards).
std::vector<qint64> selectedids(project::ProjectSession& s, bool itemsonly) {
    std::vector<qint64> ids;
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g) return ids;
    // The start is held below the caption rows and the end inside the grid. A selection that runs
    // upwards ends before the current row, so the loop does not run.
    for (int r = std::max(g->currentRow(), g->fixedRows()); r <= g->selectionEndRow() && r < g->rowCount(); ++r) {
        if (itemsonly && g->text(r, kKindCol) != kItem) continue;
        if (const auto id = sheet::gridrowid(*g, r)) ids.push_back(*id);
    }
    return ids;
}

}  // namespace

// Writes one fee line. Field names go into the statement as text and have to come from code; the
// values are bound. Both lists need the same length and order: three fields give "?,?,?". There is
// no transaction here, as the callers hold one around their whole loop.
void insertfeeline(db::Database& db, const QStringList& fields, const QVariantList& values) {
    db.execute(QStringLiteral("INSERT INTO gcf (%1) VALUES (%2)")
                   .arg(fields.join(QLatin1Char(',')), QStringLiteral("?,").repeated(int(fields.size())).chopped(1)),
               values);
}

// Blank passes, since a line may have no expression; additemfee, which requires one, tests for
// blank itself. Otherwise the text has to compile with the four base names as its only fields.
bool validfeebase(const QString& js) {
    const QString t = js.trimmed();
    if (t.isEmpty() || t == kConcreteBase) return true;
    return calc::FieldExpression::compile(t, basefields()).isValid();
}

// Gives the amount the rate is applied to: "rgfhj+jxfhj" with 300 labour and 100 machine gives
// 400. nullopt means that the expression does not compile or has no value for these bases, which
// is different from a result of 0.
std::optional<double> feebasevalue(const QString& js, const FeeBases& b) {
    const QString t = js.trimmed();
    if (t == kConcreteBase) return b.material;
    const calc::FieldExpression e = calc::FieldExpression::compile(t, basefields());
    if (!e.isValid()) return std::nullopt;
    // Same order as the names in basefields().
    const double values[] = {b.labour, b.material, b.machine, b.management};
    const double v = e.evaluate(values);
    if (calc::isNullValue(v)) return std::nullopt;
    return v;
}

// Uses the current row of the current sheet. Without a usable row the id is 0, which leaves the
// fee page empty.
void showfeeadjust(project::ProjectSession& s) {
    grid::GridData* sheetgrid = s.window.mstj(s.cursheet);
    const int row = sheetgrid ? sheetgrid->currentRow() : -1;
    showfeeadjust(s, sheetgrid && row >= sheetgrid->fixedRows() ? sheet::gridrowid(*sheetgrid, row).value_or(0) : 0);
}

// Empties the fee page, then fills it for the item, writing freshly calculated bases and amounts
// into its lines on the way. An item without lines gets the library's "无" rules of its chapter
// listed instead, and nothing is stored for them.
void showfeeadjust(project::ProjectSession& s, qint64 id) {
    grid::GridData* g = s.window.mstj(kFeeGrid);
    if (!g || !open(s)) return;
    const int keeprow = g->currentRow(), keepcol = g->currentCol();
    if (g->colCount() < 14) g->setColCount(14);
    // Two fixed rows are the sign that the page has been set up, so captions and column settings
    // are made only the first time.
    if (g->fixedRows() != 2) {
        g->setFixedRows(0);
        g->setRowCount(2);
        g->setFixedRows(2);
        g->setFixedCols(0);
        captions(*g);
        g->setColHidden(13, true);
    }
    // Cutting back to the fixed rows removes the lines of the item shown before.
    g->setRowCount(g->fixedRows());
    g->setRowHidden(1, true);
    grid::GridData* sheetgrid = s.window.mstj(s.cursheet);
    // The sheet grids keep the row id in their last column.
    const int row = sheetgrid && id > 0 ? sheetgrid->findRow(QString::number(id), sheetgrid->fixedRows(),
                                                             sheetgrid->colCount() - 1)
                                        : -1;
    // Only quota items carry fees; for other rows the page stays empty.
    if (row < 0 || sheetgrid->text(row, kKindCol) != kItem) return;
    db::Database& db = *s.projectdb;
    const bool market = s.lowertabs.feeatmarket;
    try {
        // Quantity and management fee are taken from the sheet as displayed, whereas
        // applyfeeadjust reads them from the project. Column 24 goes in as a total, without a
        // multiplication by the quantity.
        const double q = cellnumber(*sheetgrid, row, kQuantityCol);
        const FeeBases bases = itembases(db, id, q, cellnumber(*sheetgrid, row, kManagementCol), market);
        std::vector<std::pair<QVariant, QString>> lines;
        for (db::Recordset r = db.query(QStringLiteral("SELECT stid, js FROM gcf WHERE id = ?"), {id}); !r.eof();
             r.moveNext())
            lines.emplace_back(r.field(0), r.field(1).toString());
        if (!lines.empty()) {
            db::Transaction tx(db);
            db.execute(QStringLiteral("UPDATE gcf SET rgfhj = ?, clfhj = ?, jxfhj = ?, glfhj = ? WHERE id = ?"),
                       {bases.labour, bases.material, bases.machine, bases.management, id});
            for (const auto& [stid, js] : lines) {
                // A line without an expression keeps its stored amount, as does one whose
                // expression gives no value.
                if (js.trimmed().isEmpty()) continue;
                const FeeBases own =
                    js.trimmed() == kConcreteBase ? linebases(db, id, q, bases, js, market) : bases;
                if (const auto hj = feebasevalue(js, own))
                    db.execute(QStringLiteral("UPDATE gcf SET hj = ? WHERE stid = ?"), {*hj, stid});
            }
            tx.commit();
            sheet::gridfromsql(db, *g,
                               QStringLiteral("select lb,mc,tz,js,xs,rgxs,clxs,jxxs,glxs,hj*xs*rgxs/10000 as rgfhj,"
                                              "hj*xs*clxs/10000 as clfhj,hj*xs*jxxs/10000 as jxfhj,"
                                              "hj*xs*glxs/10000 as glfhj,stid from gcf where id=? order by stid"),
                               0, {id});
            // The four parts as applying counts them: they add up to the fee.
            int line = g->fixedRows();
            // The lines are matched to the grid rows by order alone, so this query has to sort by
            // stid as the one above does.
            for (db::Recordset r = db.query(QStringLiteral("SELECT %1 FROM gcf WHERE id = ? ORDER BY stid").arg(kLineColumns),
                                            {id});
                 !r.eof() && line < g->rowCount(); r.moveNext(), ++line) {
                const FeeBases p = linepartsof(r);
                const double parts[] = {p.labour, p.material, p.machine, p.management};
                // Columns 9 to 12 are overwritten with the parts; a line whose fee is null shows
                // blanks instead of zeros.
                for (int k = 0; k < 4; ++k)
                    g->setText(line, 9 + k, r.field(1).isNull() ? QString() : sheet::detail::celltext(parts[k]));
            }
        } else if (db::Database* quotas = s.libraries.quotalibdb.get();
                   quotas && quotas->isOpen() && quotas->hasTable(QStringLiteral("DEAZJJFB1"))) {
            const QString chapter = sheet::quotachapter(s, *sheetgrid, row);
            for (db::Recordset r = quotas->query(QStringLiteral("SELECT HzPage, lbmc, qfmc FROM DEAZJJFB1 WHERE "
                                                                "zjid = ? AND qfmc = '无' ORDER BY lb"),
                                                 {chapter});
                 !r.eof(); r.moveNext()) {
                const int line = g->appendRow();
                for (int c = 0; c < 3; ++c) g->setText(line, c, r.field(c).toString());
            }
            captions(*g);
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    g->setRowHidden(1, true);
    if (g->rowCount() > 1) g->setBackColor({1, 2, g->rowCount() - 1, 2}, kRuleColumn);
    // The cursor returns to its row if the new list is long enough. A column of -1, meaning none,
    // becomes 0.
    if (keeprow >= g->fixedRows() && keeprow < g->rowCount()) g->setCurrentCell(keeprow, std::max(keepcol, 0));
}

// Recalculates the fee lines of the current sheet's items and replaces what the last run produced.
// Bases and amounts are stored and committed first, because the later steps read the fees back
// from gcf. Depending on the option, the fees then go into the items as pseudo resources or into
// the sheet as fee rows, and the sheet is rolled up at the end. Expressions that cannot be
// evaluated are collected and told once.
FeeApplyReport applyfeeadjust(project::ProjectSession& s) {
    FeeApplyReport report;
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !open(s)) return report;
    db::Database& db = *s.projectdb;
    const int sheetno = s.cursheet;
    const bool market = s.lowertabs.feeatmarket;
    const bool intoitems = s.optionflags[24] != 0;
    // Without a current unit this is null, and as no row equals null in SQL, the statements
    // limited to the unit then touch nothing.
    const QVariant unit = s.curunit ? QVariant(*s.curunit) : QVariant();
    // Holds one question mark, so wherever the fragment is appended the unit has to be the last
    // parameter.
    const QString unitlines = QStringLiteral("id IN (SELECT id FROM tjb WHERE glid = ?)");
    // Fee rows for item fees are made only on a sheet that has a 分部 or 工程 row.
    bool anchor = false;
    for (const QString& kind : {QStringLiteral("分部"), QStringLiteral("工程")})
        if (!anchor && g->findRow(kind, kFirstRow, kKindCol) >= 0) anchor = true;
    try {
        {
            db::Transaction tx(db);
            // Bases and amounts are derived: the unit's lines start again from 0.
            if (sheetno == 1)
                db.execute(QStringLiteral("UPDATE gcf SET rgfhj = 0, clfhj = 0, jxfhj = 0, glfhj = 0, hj = 0 WHERE ") +
                               unitlines,
                           {unit});
            // The previous run's pseudo resources go first; left in place, they would be joined by
            // the new ones and the fees counted twice.
            db.execute(QStringLiteral("DELETE FROM hlb WHERE cjid LIKE 'gcftz%' AND id IN (SELECT id FROM tjb WHERE "
                                      "bg = ? AND glid = ?)"),
                       {sheetno, unit});
            for (int r = kFirstRow; r < g->rowCount(); ++r) {
                if (g->text(r, kKindCol) != kItem) continue;
                const qint64 id = sheet::gridrowid(*g, r).value_or(0);
                if (id <= 0) continue;
                std::vector<std::tuple<QVariant, QString, QString>> lines;
                for (db::Recordset l = db.query(QStringLiteral("SELECT stid, js, mc FROM gcf WHERE id = ? ORDER BY js DESC"),
                                                {id});
                     !l.eof(); l.moveNext())
                    lines.emplace_back(l.field(0), l.field(1).toString(), l.field(2).toString());
                if (lines.empty()) continue;
                // Read from the project, not from the grid cells; glf is a unit figure here and
                // becomes a total by the quantity.
                const double q = db.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {id}).toDouble();
                const double management =
                    q * db.scalar(QStringLiteral("SELECT glf FROM tjb WHERE id = ?"), {id}).toDouble();
                const FeeBases item = itembases(db, id, q, management, market);
                // Stored as id1 on each line, which is how the fees of all items under one bill
                // are found again below.
                const QVariant bill = billof(db, id);
                for (const auto& [stid, js, mc] : lines) {
                    const FeeBases b = linebases(db, id, q, item, js, market);
                    // Stays null when there is no expression or no value, and the coalesce in the
                    // update then keeps the stored amount.
                    QVariant hj;
                    if (!js.trimmed().isEmpty()) {
                        if (const auto v = feebasevalue(js, b))
                            hj = *v;
                        else if (!report.refused.contains(mc))
                            report.refused << mc;
                    }
                    db.execute(QStringLiteral("UPDATE gcf SET rgfhj = ?, clfhj = ?, jxfhj = ?, glfhj = ?, id1 = ?, "
                                              "hj = coalesce(?, hj) WHERE stid = ?"),
                               {b.labour, b.material, b.machine, b.management, bill, hj, stid});
                }
            }
            // Old fee rows are removed even when the fees now go into the items, so changing the
            // option leaves no rows of the other kind behind.
            db.execute(QStringLiteral("DELETE FROM tjb WHERE lb = '费用' AND bg = ? AND glid = ?"), {sheetno, unit});
            tx.commit();
        }
        // From the bottom up, since removing a row shifts the ones after it.
        for (int r = g->rowCount() - 1; r >= kFirstRow; --r)
            if (g->text(r, kKindCol) == kFeeRow) g->removeRows(r, 1);
        if (intoitems) {
            db::Transaction tx(db);
            for (int r = g->rowCount() - 1; r >= kFirstRow; --r) {
                if (g->text(r, kKindCol) != kItem) continue;
                const qint64 id = sheet::gridrowid(*g, r).value_or(0);
                if (id <= 0) continue;
                double q = cellnumber(*g, r, kQuantityCol);
                // The fee is divided by the quantity below; with none, the whole fee is entered as
                // if the quantity were 1.
                if (q == 0) q = 1;
                // A measure fee goes to the measures sheet (below), not
                // also into the item: it would be counted twice.
                const auto groups =
                    feegroups(db, QStringLiteral("id = ? AND coalesce(lb, '') <> ?"), {id, kMeasureFees});
                for (size_t k = 0; k < groups.size(); ++k) {
                    const FeeGroup& f = groups[k];
                    const std::pair<const char*, double> parts[] = {
                        {"gcftzrg", f.parts.labour}, {"gcftzcl", f.parts.material}, {"gcftzjx", f.parts.machine}};
                    // Labour, material and machine become classes 1, 2 and 3 by c + 1. The number
                    // k keeps the codes of different fees apart, as in gcftzrg0 and gcftzrg1.
                    for (int c = 0; c < 3; ++c) {
                        if (parts[c].second == 0) continue;
                        // At a price of 1 the amount per unit is the fee divided by the quantity:
                        // 100.00 on a quantity of 8 gives 12.5, and 8 × 12.5 is the fee again.
                        // Rounding comes before the division, so the fee is rounded and the amount
                        // per unit is not.
                        const double amount = num::roundHalfEven(parts[c].second, 2) / q;
                        db.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb, xs) "
                                                  "VALUES (?, ?, ?, ?, '元', 1, 1, ?, ?, 1)"),
                                   {id, sheetno, QString::fromLatin1(parts[c].first) + QString::number(k) + QLatin1Char(' '),
                                    f.name, amount, c + 1});
                        ++report.pseudoresources;
                    }
                }
                db.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {id});
            }
            tx.commit();
        } else if (anchor) {
            // From the bottom up, so that the rows inserted for one block do not move the blocks
            // still to come.
            for (int r = g->rowCount() - 1; r >= kFirstRow; --r) {
                const qint64 id = sheet::gridrowid(*g, r).value_or(0);
                // Only a row with children can be the bill of an item; the others are passed over
                // without a query for fees.
                if (id <= 0 || !haschildren(db, id)) continue;
                for (const FeeGroup& f :
                     feegroups(db, QStringLiteral("id1 = ? AND lb = ? AND ") + unitlines, {id, kItemFees, unit}))
                    if (generatefeerow(s, *g, r, f)) ++report.feerows;
            }
        }
        if (sheetno == 10) {
            // Takes the measure fees of the whole unit, not only those of sheet 10's own items.
            for (const FeeGroup& f : feegroups(db, QStringLiteral("lb = ? AND ") + unitlines, {kMeasureFees, unit})) {
                // The target is found by a short key: a scaffolding fee by 脚手架, others by the
                // first two characters, so 安全文明施工费 looks for 安全.
                const QString key =
                    f.name.contains(QStringLiteral("脚手架")) ? QStringLiteral("脚手架") : f.name.left(2);
                int found = -1;
                // The first row containing the key decides. The fee gets its row only if that one
                // is a 分部.
                for (int r = 3; r < g->rowCount() && found < 0; ++r)
                    if (g->text(r, kNameCol).contains(key, Qt::CaseInsensitive)) found = r;
                if (found >= 0 && g->text(found, kKindCol) == QStringLiteral("分部") && generatefeerow(s, *g, found, f))
                    ++report.feerows;
            }
        }
        // Comes last, so that the totals include the resources or rows just written.
        calc::rollupsheet(s, intoitems ? 1 : 2);
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    if (!report.refused.isEmpty())
        ui::tell(QStringLiteral("以下工程费的计算基数无法计算，未计入：") + report.refused.join(QStringLiteral("、")),
                 ui::Style::Exclamation);
    return report;
}

// After a confirmation, removes all fee lines of the selected rows, those added by the user
// included. Amounts already applied to the sheet stay until applyfeeadjust runs again.
void cancelitemfees(project::ProjectSession& s) {
    if (!open(s) || ui::ask(kAskCancelFees) != ui::Answer::Yes) return;
    try {
        db::Transaction tx(*s.projectdb);
        // Rows of other kinds may be in the selection; for a row without fee lines the delete does
        // nothing.
        for (qint64 id : selectedids(s, false))
            s.projectdb->execute(QStringLiteral("DELETE FROM gcf WHERE id = ?"), {id});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    showfeeadjust(s);
}

// Deletes the fee named in the current row of the fee page from every selected row of the sheet,
// not only from the item the page shows. Lines are matched by name, so all lines of an item with
// that name go together.
void deleteitemfee(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(kFeeGrid);
    if (!g || !open(s) || g->rowCount() <= g->fixedRows()) return;
    const int row = g->currentRow();
    if (row < g->fixedRows() || row >= g->rowCount()) return;
    const QString name = g->text(row, 1);
    // A row without a name has nothing to match, so the question is not asked.
    if (name.isEmpty()) return;
    if (ui::ask(QStringLiteral("是否要删除[") + name + QStringLiteral("]的工程费项目？")) != ui::Answer::Yes) return;
    try {
        db::Transaction tx(*s.projectdb);
        for (qint64 id : selectedids(s, false))
            s.projectdb->execute(QStringLiteral("DELETE FROM gcf WHERE id = ? AND mc = ?"), {id, name});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    showfeeadjust(s);
}

// Checks the input completely before touching the project, then adds the same line to each quota
// item of the sheet or of the selection. The amounts are not calculated here.
AddFeeOutcome additemfee(project::ProjectSession& s, const NewItemFee& fee) {
    if (fee.name.trimmed().isEmpty()) {
        ui::tell(kNeedFeeName, ui::Style::Exclamation);
        return AddFeeOutcome::NoName;
    }
    // The blank test is needed as well, because validfeebase accepts a blank base.
    if (fee.base.trimmed().isEmpty() || !validfeebase(fee.base)) {
        ui::tell(kBadFeeBase, ui::Style::Exclamation);
        return AddFeeOutcome::BadBase;
    }
    // A blank rate or share is allowed and is left out of the insert below, so its column keeps
    // the table's default.
    for (const QString& v : {fee.rate, fee.labour, fee.material, fee.machine})
        if (!v.trimmed().isEmpty() && !num::isNumeric(v.trimmed())) {
            ui::tell(kBadFeeBase, ui::Style::Exclamation);
            return AddFeeOutcome::BadBase;
        }
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (g && open(s)) {
        // The selection runs from the current row to its end; one that runs upwards adds nothing.
        const int first = fee.allitems ? kFirstRow : std::max(g->currentRow(), g->fixedRows());
        const int last = fee.allitems ? g->rowCount() - 1 : g->selectionEndRow();
        try {
            db::Transaction tx(*s.projectdb);
            for (int r = first; r <= last && r < g->rowCount(); ++r) {
                if (g->text(r, kKindCol) != kItem) continue;
                const qint64 id = sheet::gridrowid(*g, r).value_or(0);
                if (id <= 0) continue;
                QString chapter = g->colCount() >= 3 ? g->text(r, g->colCount() - 3) : QString();
                if (chapter.contains(QLatin1String("j0"))) chapter = QLatin1Char('j') + chapter.right(1);
                QStringList fields = {QStringLiteral("id"), QStringLiteral("zj"), QStringLiteral("lb"),
                                      QStringLiteral("mc"), QStringLiteral("tz"), QStringLiteral("js")};
                // The rule name 自定义 marks the line as the user's own, and saveuniformfees spares
                // lines marked this way when it replaces the library's.
                QVariantList values = {id, chapter, kItemFees, fee.name.trimmed(), QStringLiteral("自定义"),
                                       fee.base.trimmed()};
                const std::pair<const char*, QString> rates[] = {
                    {"xs", fee.rate}, {"rgxs", fee.labour}, {"clxs", fee.material}, {"jxxs", fee.machine}};
                for (const auto& [field, v] : rates)
                    if (!v.trimmed().isEmpty()) {
                        fields << QString::fromLatin1(field);
                        values << num::val(v);
                    }
                insertfeeline(*s.projectdb, fields, values);
            }
            tx.commit();
        } catch (const db::DbError& e) {
            ui::tellfailure(e);
        }
    }
    sheet::seletab(s);
    return AddFeeOutcome::Added;
}

}  // namespace gj::conversions
