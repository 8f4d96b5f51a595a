// The .prj layout with Information and projectlist: other costs
// (OtherCostList), unit rows, items and resources (projectlist, WorkList,
// QuotaName, AddQuota, MaterialList, AddMaterial) and fee programs
// (CostList).
#include <QHash>
#include <cmath>

#include "exchange/foreign/prj_steps.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange::prj {

namespace {

QVariant orempty(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }
// A column the table lacks and a NULL field both give an empty QVariant, so callers need not tell
// them apart and the database receives NULL.
QVariant valueof(const db::SourceRow& r, const QString& field) {
    return r.has(field) && !r.isNull(field) ? r.value(field) : QVariant();
}
// Reads a flag stored as a number or as the text "true" or "yes"; an absent or empty value counts
// as no.
bool yes(const db::SourceRow& r, const QString& field) {
    if (const auto v = r.number(field)) return *v != 0;
    const QString t = r.text(field).trimmed().toLower();
    return t == QStringLiteral("true") || t == QStringLiteral("yes");
}

// The local formula text of a term and the kind it forces on the row; an empty lb leaves the kind
// unchanged.
struct TermText {
    const char* text;
    const char* lb;
};

// The amount terms A1 … A13 of the other costs.
const TermText* amountterm(const QString& term) {
    static const QHash<QString, TermText> terms = {
        {QStringLiteral("A1"), {"jzjf", ""}},
        {QStringLiteral("A2"), {"sbf+jsbf", ""}},
        {QStringLiteral("A3"), {"dezcf", ""}},
        {QStringLiteral("A4"), {"dergf", ""}},
        {QStringLiteral("A5"), {"zjf", ""}},
        {QStringLiteral("A6"), {"dergf+declf+dejxf+deglf", ""}},
        {QStringLiteral("A7"), {"dergf", ""}},
        {QStringLiteral("A8"), {"dezcf", ""}},
        {QStringLiteral("A9"), {"sbf+jsbf", ""}},
        {QStringLiteral("A10"), {"jgsbf", ""}},
        {QStringLiteral("A11"), {"jgc", ""}},
        {QStringLiteral("A12"), {"KCF", "计算"}},
        {QStringLiteral("A13"), {"SJF", "计算"}},
    };
    // The term is matched whole and in any case, so "a12" is found. The result points into a
    // static table that is not changed later.
    const auto it = terms.constFind(term.toUpper());
    return it == terms.constEnd() ? nullptr : &*it;
}

}  // namespace

// ---- other costs ----

void othercostsc(Import& im) {
    im.step(QStringLiteral("其他费用"));
    const db::SourceTable& table = im.table(kOtherCostList);
    // An empty table returns before the DELETE, so existing other costs of the unit stay.
    if (table.isEmpty()) return;
    // Only the project of the table's first row is imported; rows with another ProjectNo are left
    // out.
    const QVariant project = valueof(table.row(0), QStringLiteral("ProjectNo"));
    QList<db::SourceRow> rows = table.where(QStringLiteral("ProjectNo"), project);
    db::sortrows(rows, {QStringLiteral("Number")});
    im.d.execute(QStringLiteral("DELETE FROM csxmb WHERE syid = ?"), {im.unit});

    // Collects the rows whose SM is a plain number. If these have ids 1 and 4, it grows to
    // "F1+F4+", and the last "+" is removed after the loop.
    QString total;
    for (int k = 0; k < rows.size(); ++k) {
        im.rowsdone(k, rows.size());
        const db::SourceRow& r = rows.at(k);
        const QString mc = r.text(QStringLiteral("Name")).trimmed();
        if (mc.isEmpty()) continue;
        // The id is the place in the sorted list. A row without a name is skipped but still uses
        // up its number, so F references keep their meaning.
        const int id = k + 1;
        const QString bl = r.text(QStringLiteral("SM")).trimmed();
        QString lb = QStringLiteral("费用");
        QVariant gs, fl;
        double v = 0;
        if (num::isNumeric(bl, &v)) total += QStringLiteral("F%1+").arg(id);
        const QString price = r.text(QStringLiteral("txtPrice")).trimmed();
        // Only text that is not a number is treated as a formula. A numeric or empty txtPrice
        // falls through to the Price field, where zero leaves gs NULL.
        if (!price.isEmpty() && !num::isNumeric(price, &v)) {
            QString expr = price;
            const qsizetype star = expr.indexOf(QLatin1Char('*'));
            double rate = 0;
            // Splits a rate from its base: "(A1+A2)*0.05" gives fl 5 and the base "A1+A2". If the
            // text after the first "*" is not a number, the expression stays whole.
            if (star >= 0 && num::isNumeric(expr.mid(star + 1).trimmed(), &rate)) {
                expr = expr.left(star).trimmed();
                // The factor becomes a percentage. Rounding to 8 places removes binary residue, as
                // in 0.07 * 100, which is slightly more than 7 in floating point.
                fl = num::roundHalfEven(rate * 100, 8);
                if (expr.contains(QLatin1Char(')')) && expr.size() >= 2) expr = expr.mid(1, expr.size() - 2);
            }
            QStringList parts;
            for (QString term : expr.split(QLatin1Char('+'))) {
                term = term.trimmed();
                if (term.isEmpty()) continue;
                // Amount terms are tried first, so "A12" is not taken for a reference. A term with
                // an lb changes the kind of the whole row.
                if (const TermText* t = amountterm(term)) {
                    parts << QString::fromLatin1(t->text);
                    if (*t->lb) lb = QString::fromUtf8(t->lb);
                    continue;
                }
                // "T3" and "3" both look for the cost row of Type 3, but they differ when there is
                // none: "3" then stays a constant, while "T3" is reported and left out.
                const bool typed = term.contains(QLatin1Char('T'), Qt::CaseInsensitive);
                const QString bare = typed ? term.mid(1).trimmed() : term;
                double n = 0;
                if (!num::isNumeric(bare, &n)) {
                    parts << term;  // the formula check names it
                    continue;
                }
                // The F number is the found row's Number plus 1. This agrees with the ids given
                // above when Number runs 0, 1, 2 and so on: Number 4 is the fifth row and gives
                // "F5".
                if (const auto typerow = im.firstby(kOtherCostList, QStringLiteral("Type"), n)) {
                    const double number = typerow->number(QStringLiteral("Number")).value_or(0);
                    parts << QStringLiteral("F") + num::plainText(number + 1);
                } else if (!typed) {
                    parts << bare;
                } else {
                    im.report.skip(rowplace(kOtherCostList, r.index()),
                                   QStringLiteral("“%1”的计算项“%2”没有对应的费用行，未计入").arg(mc, term));
                }
            }
            if (!parts.isEmpty()) gs = parts.join(QLatin1Char('+'));
        } else if (const auto p = r.number(QStringLiteral("Price")); p && *p != 0) {
            gs = num::plainText(*p);
        }
        othercostnamerules(mc, bl, QLatin1Char('-'), gs, lb);
        im.d.execute(QStringLiteral("INSERT INTO csxmb (syid, id, bl, mc, lb, gcl, gs, gs1, fl, hj) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                     {im.unit, id, bl, mc, lb, valueof(r, QStringLiteral("Amount")), gs,
                      orempty(r.text(QStringLiteral("Note"))), fl});
        im.report.count(QStringLiteral("其他费用"));
    }
    // When no row was numeric, total is still empty and the sum row below gets a NULL formula.
    if (total.endsWith(QLatin1Char('+'))) total.chop(1);
    // The total takes the id after the last position, which no cost row can have, even if some
    // were skipped.
    im.d.execute(QStringLiteral("INSERT INTO csxmb (syid, id, mc, gs, gs1, hj) VALUES (?, ?, '合计', ?, '1+2+3+4+5+6', -1)"),
                 {im.unit, int(rows.size()) + 1, orempty(total)});

    // Needs all rows, the total included, to be in csxmb. The separator "-" matches the one passed
    // to othercostnamerules.
    othercostsecondpass(im, QLatin1Char('-'), true);
}

// ---- unit rows, items and resources ----

namespace {

// Which MaterialList columns hold the quota price and the market price of a resource type. A null
// name means the resource is stored without that price.
struct Prices {
    const char* dedj;
    const char* scdj;
    int sum;  // 1 labour, 2 material, 3 machine; 0 none
};

}  // namespace

bool sheetc(Import& im) {
    im.step(QStringLiteral("分部分项"));
    // Rows with Number missing or below 1 are dropped here, which is what allows the loop to read
    // Number without testing it.
    QList<db::SourceRow> units = im.table(kProjectList).select(
        [](const db::SourceRow& r) { return r.number(QStringLiteral("Number")).value_or(0) >= 1; });
    // Returns before emptysheet when no unit row is left, so the sheet is not started without any
    // rows.
    if (units.isEmpty()) return false;
    db::sortrows(units, {QStringLiteral("Brother")});
    const qint64 base = emptysheet(im);
    const int s = im.sheet;
    const QString sheettext = QString::number(s);

    // The Numbers actually inserted; a work row pointing to any other project is reported and
    // skipped.
    QSet<double> numbers;
    for (int i = 0; i < units.size(); ++i) {
        const db::SourceRow& r = units.at(i);
        const double number = *r.number(QStringLiteral("Number"));
        // The row with Number 1 is the top row with parent 0. Others hang under base + Owner: with
        // base 1000 and Owner 3, the parent is 1003, whatever order the rows are inserted in.
        const bool root = number == 1;
        const QString name = unitrowname(r.text(QStringLiteral("Name")));
        QVariant deh;
        if (s == 19 && i > 0) deh = orempty(commissioningcode(name));
        const std::optional<double> amount = r.number(QStringLiteral("AMount"));
        // A missing or zero amount is stored as quantity 1.
        im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, mc, dw, gcl, dj, "
                                    "hj, zjid) VALUES (?, ?, ?, ?, ?, ?, '工程', 0, ?, ?, ?, ?, 0, 0, 0)"),
                     {base + qint64(number), im.unit, s, i + 1, root ? 0 : 1,
                      root ? qint64(0) : base + qint64(r.number(QStringLiteral("Owner")).value_or(0)), deh, name,
                      r.text(QStringLiteral("Unit")), amount && *amount != 0 ? *amount : 1.0});
        numbers.insert(number);
        im.report.count(QStringLiteral("工程行"));
    }

    // Read after the unit rows are inserted, so new ids do not meet theirs. The value is one too
    // low because it is incremented before each use.
    qint64 itemid = common::nexttjbid(im.d) - 1;
    int order = 1;
    int k = 1;  // equipment resources
    int n = 1;  // equipment of a work row
    // Without this, work rows get no mark and feesc finds nothing to assign.
    const bool provisional = im.choices.feefiles && im.choices.usedfeefiles;
    const QVariant jcxs = s == 19 ? QVariant(1) : QVariant();
    QList<db::SourceRow> work = im.table(kWorkList).rows();
    db::sortrows(work, {QStringLiteral("ProjectNo"), QStringLiteral("PrintID")});
    // Counts the fee rows of each project, for the choice of an equipment row's file below. The
    // keys made here and the number text used in that lookup must agree.
    QHash<QString, int> costrows;  // ProjectNo -> CostList rows
    for (const db::SourceRow& c : im.table(kCostList).rows()) ++costrows[bwepc::indexkey(valueof(c, QStringLiteral("ProjectNo")))];

    // Stores one resource for the tjb row owner. Class 4 gets sc 0 and the others -1; an empty
    // note becomes NULL.
    auto addresource = [&](qint64 owner, const QString& code, const QString& name, const QString& grade,
                           const QString& unit, const QVariant& shl, const QVariant& dedj, const QVariant& scdj, int cls,
                           const QString& note) {
        im.d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, shl, dedj, scdj, cjlb, sc, xs, note) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                     {owner, s, code, name, grade, unit, shl, dedj, scdj, cls, cls == 4 ? 0 : -1, orempty(note)});
        im.report.count(QStringLiteral("工料机"));
    };

    for (int i = 0; i < work.size(); ++i) {
        im.rowsdone(i, work.size());
        const db::SourceRow& w = work.at(i);
        QString name;
        // The name comes from QuotaName and, if that gives none, from the supplementary quota. The
        // record in added is needed again further down to complete the amounts.
        if (const auto q = im.firstby(kQuotaName, QStringLiteral("ID"), valueof(w, QStringLiteral("NameAddess"))))
            name = q->text(QStringLiteral("Name"));
        const std::optional<db::SourceRow> added =
            im.firstby(kAddQuota, QStringLiteral("ID"), valueof(w, QStringLiteral("QuotaID")));
        if (name.isEmpty() && added) name = added->text(QStringLiteral("Name"));
        // Such a row is left before an id or order number is used up; its materials are not read
        // either.
        if (name == QStringLiteral("无子目主材及设备")) continue;
        const std::optional<double> project = w.number(QStringLiteral("ProjectNo"));
        if (!project || !numbers.contains(*project)) {
            im.report.skip(rowplace(kWorkList, w.index()),
                           QStringLiteral("所属工程行“%1”不存在，子目“%2”未导入").arg(w.text(QStringLiteral("ProjectNo")), name));
            continue;
        }
        const qint64 parent = base + qint64(*project);
        const qint64 id = ++itemid;
        ++order;
        // The untouched number goes into debh, while deh may get a suffix below.
        const QString quota = w.text(QStringLiteral("QuotaID"));
        QString deh = quota;
        QString lb = QStringLiteral("子目");
        int delb = 3;
        QVariant fy;
        const double mainprice = w.number(QStringLiteral("MainMaterial")).value_or(0);
        const double eqprice = w.number(QStringLiteral("EQ")).value_or(0);
        // A row with a main material price and a "/" in its number becomes a material row itself.
        // The position makes the code distinct: "A/B" in the fifth row becomes "A/B-5".
        if (mainprice != 0 && deh.contains(QLatin1Char('/'))) {
            deh += QStringLiteral("-%1").arg(i + 1);
            lb = QStringLiteral("主材");
            delb = 4;
        }
        // Tested after the main material, so equipment decides the kind when both prices are set.
        // Without a "/" the row stays an item, and its equipment is added separately at the end.
        if (eqprice != 0 && deh.contains(QLatin1Char('/'))) {
            deh += QStringLiteral("-%1").arg(i + 1);
            lb = QStringLiteral("设备");
            delb = 4;
            fy = QStringLiteral("30");
        }
        // Only items get the mark, such as "12-" for project 12; feesc replaces exactly this text.
        if (lb == QStringLiteral("子目") && provisional) fy = QStringLiteral("%1-").arg(num::plainText(*project));
        if (lb == QStringLiteral("设备")) {
            // An equipment row uses file "0" when its project has one to five fee rows. With none,
            // or more than five, it keeps "30".
            const int c = costrows.value(num::plainText(*project));
            if (c >= 1 && c <= 5) fy = QStringLiteral("0");
        }
        const QString unit = w.text(QStringLiteral("Unit"));
        const QVariant gcl = valueof(w, QStringLiteral("Amount"));
        im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, jcxs, deh, debh, mc, gcl, "
                                    "dw, fy, dezcf, dejgc, jgc, dj, hj, zjid) "
                                    "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                     {id, im.unit, s, order, parent, lb, delb, jcxs, deh, quota, name, gcl, unit, fy});
        im.report.count(lb);

        // Sums of quantity times quota price for labour, material and machine at indices 1 to 3;
        // index 0 is not used. They are compared with a supplementary quota's own amounts below.
        double sums[4] = {0, 0, 0, 0};
        bool hasequipment = false;
        for (const db::SourceRow& m : im.rowsby(kMaterialList, QStringLiteral("WorkNo"), valueof(w, QStringLiteral("Number")))) {
            const std::optional<double> type = m.number(QStringLiteral("Type"));
            // A resource without a type is taken as class 4 and stored without prices.
            int cls = 4;
            Prices prices{nullptr, nullptr, 0};
            if (type) {
                switch (int(*type)) {
                    case 1: cls = 1; prices = {"Labor", "RGMarket", 1}; break;
                    case 2: cls = 2; prices = {"RepQPrice", "RepMPrice", 2}; break;
                    case 3: cls = 3; prices = {"Machine", "JXMarket", 3}; break;
                    case 5: cls = 4; break;
                    case 0: cls = 5; prices = {"QuotaPrice", "Price", 0}; break;
                    case 4: cls = 6; prices = {"QuotaPrice", "Price", 0}; break;
                    // Types 6 to 8 also keep null price columns, so they are stored without prices
                    // and add nothing to the sums.
                    default:
                        // Types 6 to 8 are classes of their own; anything
                        // else is counted as a mix (priced by its parts).
                        cls = *type >= 6 && *type <= 8 ? int(*type) : 4;
                        if (cls == 4)
                            im.report.note(QStringLiteral("%1：类型“%2”不明，按配合比导入")
                                               .arg(rowplace(kMaterialList, m.index()), m.text(QStringLiteral("Type"))));
                        break;
                }
            }
            QString code = m.text(QStringLiteral("MaterialID")).trimmed();
            QString rname, grade;
            // Name and specification come from AddMaterial. Without a name there, the resource
            // takes the name of its work row.
            if (const auto a = im.firstby(kAddMaterial, QStringLiteral("ID"), valueof(m, QStringLiteral("MaterialID")))) {
                rname = a->text(QStringLiteral("Name"));
                grade = a->text(QStringLiteral("Specification"));
            }
            if (rname.isEmpty()) rname = name;
            const QVariant dedj = prices.dedj ? valueof(m, QString::fromLatin1(prices.dedj)) : QVariant();
            const QVariant scdj = prices.scdj ? valueof(m, QString::fromLatin1(prices.scdj)) : QVariant();
            QVariant shl = valueof(m, QStringLiteral("Amount"));
            const QString runit = m.text(QStringLiteral("Unit"));
            qint64 owner = id;
            // Equipment gets a tjb row of its own beside the work row. The resource's quantity
            // moves to that row, and the resource itself is then stored with quantity 1, so the
            // quantity does not count twice.
            if (cls == 6) {
                // Sheet and counter are appended to keep codes apart: "X" on sheet 1 as the third
                // equipment resource becomes "X1-3".
                code = code + sheettext + QStringLiteral("-%1").arg(k++);
                owner = ++itemid;
                ++order;
                // The price type selects the fee file: 3 gives 29, 4 gives 26, 5 gives 28, and
                // anything else, a missing value included, gives 30.
                const double pricetype = m.number(QStringLiteral("PriceType")).value_or(0);
                const QString file = pricetype == 3   ? QStringLiteral("29")
                                     : pricetype == 4 ? QStringLiteral("26")
                                     : pricetype == 5 ? QStringLiteral("28")
                                                      : QStringLiteral("30");
                im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, debh, fy, mc, "
                                            "gcl, dw, dezcf, dejgc, jgc, dj, hj, zjid) "
                                            "VALUES (?, ?, ?, ?, 1, ?, '设备', 4, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                             {owner, im.unit, s, order, parent, code, code, file, rname, shl, runit});
                im.report.count(QStringLiteral("设备"));
                shl = 1.0;
                // Remembered so that the equipment price of the work row does not add the same
                // equipment a second time.
                hasequipment = true;
            } else if (code.isEmpty()) {
                // The number is the work row's position, so resources without a code in the same
                // work row share one code.
                code = QStringLiteral("bc-%1").arg(i + 1);
            }
            addresource(owner, code, rname, grade, runit, shl, dedj, scdj, cls, {});
            // Missing prices or quantities count as 0. Types whose sum is 0 stay out of the
            // comparison.
            if (prices.sum > 0) sums[prices.sum] += dedj.toDouble() * shl.toDouble();
        }

        // A supplementary quota: the resources completed to its own amounts.
        if (added) {
            struct Completion {
                const char* amount;
                const char* rate;
                const char* code;
                const char* name;
                const char* unit;
                int cls;
            };
            static const Completion parts[] = {{"Labor", "LaborRate", "rgtz", "人工费", "工日", 1},
                                               {"Material", "MaterialRate", "cltz", "材料费", "元", 2},
                                               {"Machine", "MachineRate", "jxtz", "机械费", "元", 3}};
            for (const Completion& p : parts) {
                // A missing rate counts as 1. With Labor 120, rate 1.1 and labour resources worth
                // 100, d is 132 - 100 = 32.
                const double rate = w.number(QString::fromLatin1(p.rate)).value_or(1.0);
                const double d =
                    rate * added->number(QString::fromLatin1(p.amount)).value_or(0) - sums[p.cls];
                // Differences up to 0.1 either way are ignored as rounding. A larger negative one
                // is kept and reduces the total.
                if (std::fabs(d) <= 0.1) continue;
                // The difference is stored as a quantity at price 1, so 32 adds exactly 32 to the
                // amount.
                addresource(id, QString::fromLatin1(p.code), QString::fromUtf8(p.name), {}, QString::fromUtf8(p.unit),
                            num::roundHalfEven(d, 2),
                            1.0, 1.0, p.cls, {});
                im.report.count(QStringLiteral("调整"));
            }
        }
        // The main material price becomes one unit of class 5 at equal quota and market price,
        // attached to the work row itself whether that row is an item or a material.
        if (mainprice != 0)
            addresource(id, deh, name, {}, unit, 1.0, mainprice, mainprice, 5,
                        yes(w, QStringLiteral("JMat")) ? QStringLiteral("甲供材") : QString());
        // Used only when the materials brought no equipment of their own.
        if (eqprice != 0 && !hasequipment) {
            const QString code = QStringLiteral("sb%1-%2").arg(sheettext).arg(n++);
            qint64 owner = id;
            // A row that is already equipment carries the resource itself. An item gets a separate
            // equipment row next to it, with the same quantity and unit and file 30.
            if (lb != QStringLiteral("设备")) {
                owner = ++itemid;
                ++order;
                im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, debh, fy, mc, "
                                            "gcl, dw, dezcf, dejgc, jgc, dj, hj, zjid) "
                                            "VALUES (?, ?, ?, ?, 1, ?, '设备', 4, ?, 'sb', '30', ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                             {owner, im.unit, s, order, parent, code, name, gcl, unit});
                im.report.count(QStringLiteral("设备"));
            }
            addresource(owner, code, name, {}, unit, 1.0, eqprice, eqprice, 6,
                        yes(w, QStringLiteral("JEQ")) ? QStringLiteral("甲供设备") : QString());
        }
    }
    // Comes last, when the rows of all units, items and equipment are in place.
    levelpass(im);
    return true;
}

// ---- fee programs ----

void feesc(Import& im) {
    im.step(QStringLiteral("取费文件"));
    // Creating this removes the earlier fee files of the sheet, so it has to precede the first
    // write.
    FeeFiles files(im);
    QList<db::SourceRow> rows = im.table(kCostList).rows();
    // Groups are found by comparing neighbouring rows, so equal ProjectNo values must be adjacent;
    // Number orders the rows within a program.
    db::sortrows(rows, {QStringLiteral("ProjectNo"), QStringLiteral("Number")});
    // Freight rates found in the fee rows, kept as text. Empty means that no row supplied one,
    // which decides the last step of this function.
    std::optional<QString> sbf, zsb;
    bool first = true;
    qsizetype i = 0;
    while (i < rows.size()) {
        const QVariant project = valueof(rows.at(i), QStringLiteral("ProjectNo"));
        qsizetype end = i + 1;  // a row without ProjectNo is a group of its own
        while (end < rows.size() && db::sourceequal(valueof(rows.at(end), QStringLiteral("ProjectNo")), project)) ++end;
        // Without separate files per project only the first group is read; sheetc then set no
        // marks, so the update changes nothing.
        if (!first && !im.choices.usedfeefiles) break;
        first = false;
        const int f = files.next();
        // Replaces the mark of this project with the new file number. No test of lb is needed,
        // because sheetc marks items only.
        im.d.execute(QStringLiteral("UPDATE tjb SET fy = ? WHERE fy = ? AND glid = ? AND bg = ?"),
                     {QString::number(f), db::sourcetext(project) + QLatin1Char('-'), im.unit, im.sheet});
        QList<FeeLine> lines;
        for (qsizetype j = i; j < end; ++j) {
            const db::SourceRow& c = rows.at(j);
            FeeLine line;
            line.mc = c.text(QStringLiteral("Name"));
            line.mc1 = c.text(QStringLiteral("IDNo"));
            line.note = c.text(QStringLiteral("Base"));
            line.where = rowplace(kCostList, c.index());
            const QString rate = c.text(QStringLiteral("txtRate")).trimmed();
            double v = 0;
            if (!rate.isEmpty()) {
                // A rate that is not a number is reported and left NULL, but its row is still
                // imported. Here 100 is stored like any other rate.
                if (num::isNumeric(rate, &v))
                    line.fl1 = num::plainText(v);
                else
                    im.report.skip(line.where, QStringLiteral("“%1”的费率“%2”不是数字，未导入").arg(line.mc, rate));
            }
            const QString base = line.note.trimmed();
            // The two freight rates are recognised by the whole base text, in upper case only. A
            // later row replaces an earlier one.
            if (!line.fl1.isNull() && base == QStringLiteral("SBF")) sbf = line.fl1.toString();
            if (!line.fl1.isNull() && base == QStringLiteral("ZSB")) zsb = line.fl1.toString();
            if (!base.isEmpty()) {
                // Whatever follows the first "'" is dropped from the formula; note still holds the
                // full text.
                const qsizetype quote = base.indexOf(QLatin1Char('\''));
                line.formula = (quote >= 0 ? base.left(quote) : base).trimmed();
                // Must follow the reading of txtRate, because it tests whether a rate was given: a
                // JXC row without one gets 0.
                if (line.formula.compare(QStringLiteral("JXC"), Qt::CaseInsensitive) == 0 && line.fl1.isNull())
                    line.fl1 = QStringLiteral("0");
                if (!line.formula.isEmpty()) line.gs = getjs2(line.formula);
            }
            // Rows without a base are added too, so that the row numbers in F references stay
            // right.
            lines << line;
        }
        files.write(f, lines);
        i = end;
    }
    // Runs after the loop, when only marks of projects without an imported program are left.
    files.clearprovisional();
    // The keys are fee file numbers used by the equipment rows; only rates that were found are
    // set.
    if (sbf) im.freight[30] = sbf->toDouble();
    if (zsb) im.freight[29] = zsb->toDouble();
    // With at least one rate the freight step runs. With none, equipment rows still on file 30
    // move to 28; rows that got another file from their price type are not affected.
    if (sbf || zsb)
        bwepc::freightrates(im);
    else
        im.d.execute(QStringLiteral("UPDATE tjb SET fy = '28' WHERE fy = '30' AND glid = ? AND bg = ?"), {im.unit, im.sheet});
}

}  // namespace gj::exchange::prj
