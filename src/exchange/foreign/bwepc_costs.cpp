// Other costs, survey and design settings, price-difference tables and
// totals of a format-A file: the measure table csxmb, the settings rows,
// the design-fee lines sjf, the tables jzjc and azjc, and gcxx values.
#include <QHash>
#include <cmath>

#include "exchange/foreign/bwepc_steps.h"
#include "exchange/foreign/formula_check.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_schema.h"
#include "project/settings_tables.h"

namespace gj::exchange::bwepc {

namespace {

struct TermText {
    QString text;
    QString lb;  // the row's kind the term sets; empty: none
};

// Terms of the other-cost formulas.
std::optional<TermText> othercostterm(const QString& term) {
    // Terms must match a key exactly. One that is not listed gives nullopt, and othercosts then
    // tries it as a cost code and as a number.
    static const QHash<QString, TermText> terms = {
        {QStringLiteral("@建安.工程费"), {QStringLiteral("zjf+jzjf"), {}}},
        {QStringLiteral("@建安.设备费"), {QStringLiteral("sbf+jsbf"), {}}},
        {QStringLiteral("@建筑.工程费"), {QStringLiteral("zjf"), {}}},
        {QStringLiteral("@安装.工程费"), {QStringLiteral("jzjf"), {}}},
        {QStringLiteral("@建筑.设备费"), {QStringLiteral("sbf"), {}}},
        {QStringLiteral("@安装.设备费"), {QStringLiteral("sbf+jsbf"), {}}},
        {QStringLiteral("勘察费"), {QStringLiteral("KCF"), QStringLiteral("计算")}},
        {QStringLiteral("设计费"), {QStringLiteral("SJF"), QStringLiteral("计算")}},
        {QStringLiteral("基本设计费"), {QStringLiteral("SJF"), {}}},
        {QStringLiteral("分系统调试费"), {QStringLiteral("STTS"), QStringLiteral("定额")}},
        {QStringLiteral("整套调试费"), {QStringLiteral("ZTTS"), QStringLiteral("定额")}},
        {QStringLiteral("单系统调试费"), {QStringLiteral("DTTS"), QStringLiteral("定额")}},
        {QStringLiteral("单体调试费"), {QStringLiteral("DTTS"), QStringLiteral("定额")}},
        {QStringLiteral("特殊项目调试费"), {QStringLiteral("TSTS"), QStringLiteral("定额")}},
    };
    const auto it = terms.constFind(term);
    if (it == terms.constEnd()) return std::nullopt;
    return *it;
}

// Terms of the price-difference formulas.
std::optional<QString> pricedifferenceterm(const QString& term) {
    // An unlisted term gives nullopt; pricedifferences keeps the source formula when none of its
    // terms is listed.
    static const QHash<QString, QString> terms = {
        {QStringLiteral("@安装.人工价差"), QStringLiteral("jrgjc")}, {QStringLiteral("@安装.材料价差"), QStringLiteral("jcljc")},
        {QStringLiteral("@安装.机械价差"), QStringLiteral("jjxjc")}, {QStringLiteral("@安装.主材价差"), QStringLiteral("jzcjc")},
        {QStringLiteral("@建筑.人工价差"), QStringLiteral("srgjc")}, {QStringLiteral("@建筑.材料价差"), QStringLiteral("scljc")},
        {QStringLiteral("@建筑.机械价差"), QStringLiteral("sjxjc")}, {QStringLiteral("@建筑.主材价差"), QStringLiteral("szcjc")},
        {QStringLiteral("@建筑.人工工日"), QStringLiteral("agrs")},
    };
    const auto it = terms.constFind(term);
    if (it == terms.constEnd()) return std::nullopt;
    return *it;
}

// Tells the second pass of pricedifferences which names are variables, so that they are not looked
// up as row names. Case and outer blanks do not matter.
bool ispricedifferencevariable(const QString& name) {
    static const QStringList vars = {QStringLiteral("jrgjc"), QStringLiteral("jcljc"), QStringLiteral("jjxjc"),
                                     QStringLiteral("jzcjc"), QStringLiteral("srgjc"), QStringLiteral("scljc"),
                                     QStringLiteral("sjxjc"), QStringLiteral("szcjc")};
    return vars.contains(name.trimmed(), Qt::CaseInsensitive);
}

}  // namespace

// Picks one source of layer codes for the whole table, so that two numbering schemes are not
// mixed. Outlines "1", "1.1", "2" give "001", "001001", "002". Both lists must run parallel to the
// rows, since callers index the result by row.
QStringList layersof(const QStringList& outline, const QStringList& foreign) {
    QStringList out;
    bool ok = true;
    for (const QString& bl : outline) {
        const QString l = layerfromoutline(bl);
        if (l.isEmpty()) ok = false;
        out << l;
    }
    // One unusable outline number discards the codes derived from all the others.
    if (ok && !out.isEmpty()) return out;
    ok = true;
    for (const QString& l : foreign)
        if (!islayer(l)) ok = false;
    if (ok) return foreign;
    out.clear();
    // With neither source usable the rows become a flat list, "001", "002" and so on, and lose
    // their nesting.
    for (int i = 0; i < outline.size(); ++i) out << threedigits(i + 1);
    return out;
}

namespace {

// The highest first level among the codes, 0 when there is none. Codes whose first three
// characters are not a number are passed over. For "001", "001001", "002" it gives 2, so the total
// row of othercosts gets "003".
int lasttop(const QStringList& layers) {
    int top = 0;
    for (const QString& l : layers) {
        bool ok = false;
        const int n = l.left(3).toInt(&ok);
        if (ok) top = std::max(top, n);
    }
    return top;
}

}  // namespace

// Clears the formulas of the unit's rows that cannot be calculated with the vocabulary, and
// reports each. It works on what is stored, so it has to run after the step has written its last
// formula.
void checkformulas(Import& im, const QString& table, const FormulaVocabulary& vocabulary) {
    struct Row {
        qint64 key;
        QString mc;
        QString gs;
    };
    // The rows are read to the end before the first UPDATE, so the table does not change under an
    // open recordset.
    QList<Row> rows;
    for (db::Recordset rs = im.d.query(
             QStringLiteral("SELECT rowid AS k, mc, gs FROM %1 WHERE syid = ? ORDER BY id").arg(table), {im.unit});
         !rs.eof(); rs.moveNext())
        rows.append({qint64(rs.number(QStringLiteral("k"))), rs.text(QStringLiteral("mc")), rs.text(QStringLiteral("gs"))});
    for (const Row& r : rows) {
        const QString why = checkfeeformula(r.gs, vocabulary);
        if (why.isEmpty()) continue;
        im.report.skip(QStringLiteral("%1“%2”").arg(table, r.mc),
                       QStringLiteral("公式“%1”不能计算：%2，公式未导入").arg(r.gs, why));
        // Only gs is emptied; the row stays, because others may refer to it by its id.
        im.d.execute(QStringLiteral("UPDATE %1 SET gs = NULL WHERE rowid = ?").arg(table), {r.key});
    }
}


// ---- A ----

void othercosts(Import& im) {
    // Rebuilds the unit's csxmb rows in two passes. The first writes one row for each source row,
    // with ids from 1, and translates its Formula into gs. The second needs the complete table: it
    // marks the top rows, makes sums of children and adds the total. The formulas are checked
    // last.
    im.step(QStringLiteral("其他费用"));
    // Without the table the template's measure table stays as it is.
    if (!im.has(kOtherCosts)) {
        // Called only for its side effect: table() notes that the file lacks the table.
        im.table(kOtherCosts);
        return;
    }
    QList<db::SourceRow> rows = im.table(kOtherCosts).rows();
    // This order fixes the ids, and with them the F numbers that formulas use; it also decides
    // which rows a formula can refer to, as only earlier ones are known.
    db::sortrows(rows, {QStringLiteral("LayerID")});
    im.d.execute(QStringLiteral("DELETE FROM csxmb WHERE syid = ?"), {im.unit});

    QStringList outline, foreign;
    for (const db::SourceRow& r : rows) {
        outline << r.text(QStringLiteral("OrderID")).trimmed();
        foreign << r.text(QStringLiteral("LayerID")).trimmed();
    }
    const QStringList layers = layersof(outline, foreign);
    QList<std::pair<QString, int>> codes;  // CostCode of the rows written, with their id
    for (int i = 0; i < rows.size(); ++i) {
        const db::SourceRow& r = rows.at(i);
        const int id = i + 1;
        // The kind a row keeps unless a term sets another; when several terms set one, the last
        // wins.
        QString lb = QStringLiteral("费用");
        QStringList parts;
        const QString formula = r.text(QStringLiteral("Formula")).trimmed();
        if (!formula.isEmpty()) {
            // Each term is tried as a listed term, then as the cost code of an earlier row, then
            // as a number. With B1 the code of row 3, "设计费+B1+200" becomes "SJF+F3+200" and lb
            // becomes 计算.
            for (QString term : formula.split(QLatin1Char('+'))) {
                term = term.trimmed();
                if (term.isEmpty()) continue;
                if (const auto t = othercostterm(term)) {
                    parts << t->text;
                    if (!t->lb.isEmpty()) lb = t->lb;
                    continue;
                }
                bool found = false;
                // Codes come before numbers, so a term "200" refers to a row if an earlier one has
                // the code 200. When codes repeat, the first row written is taken.
                for (const auto& [code, row] : codes)
                    if (!code.isEmpty() && code.compare(term, Qt::CaseInsensitive) == 0) {
                        parts << QStringLiteral("F%1").arg(row);
                        found = true;
                        break;
                    }
                if (found) continue;
                double v = 0;
                if (num::isNumeric(term, &v)) {
                    parts << term;
                    continue;
                }
                // Only the unknown term is dropped; the rest of the formula is still written.
                im.report.skip(rowplace(kOtherCosts, r.index()),
                               QStringLiteral("“%1”的计算项“%2”无法识别，未计入").arg(r.text(QStringLiteral("CostName")), term));
            }
        } else if (r.text(QStringLiteral("Explain")).contains(QStringLiteral("设备购置费×"))) {
            // Reached only when Formula is empty: the explanation is then the sole sign that the
            // row is a share of the equipment costs, and the share itself comes from CostRate.
            parts << QStringLiteral("sbf+jsbf");
        }
        const std::optional<double> rate = r.number(QStringLiteral("CostRate"));
        // A rate of 100 changes nothing and is stored as NULL, like a missing one. The second pass
        // reads that NULL as "no rate", so such a row can still become the sum of its children.
        const QVariant fl = rate && *rate != 100 ? QVariant(*rate) : QVariant();
        const QString code = r.text(QStringLiteral("CostCode"));
        // The cost code sits in note only until the second pass clears that column.
        im.d.execute(QStringLiteral("INSERT INTO csxmb (syid, id, LayerID, bl, mc, lb, gs, gs1, fl, note) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {im.unit, id, layers.at(i), outline.at(i), r.text(QStringLiteral("CostName")), lb,
                      parts.isEmpty() ? QVariant() : parts.join(QLatin1Char('+')), r.text(QStringLiteral("Explain")), fl,
                      code});
        codes.append({code, id});
        im.report.count(QStringLiteral("其他费用"));
    }

    // Second pass: top rows are the classes of the table, rows without
    // formula and rate sum their direct children.
    struct Row {
        int id;
        QString bl;
        QString gs;
        bool norate;
    };
    // Read back in full first, since the loop below updates the same table and compares each row
    // with all the others.
    QList<Row> written;
    for (db::Recordset rs = im.d.query(QStringLiteral("SELECT id, bl, gs, fl FROM csxmb WHERE syid = ? ORDER BY id"),
                                       {im.unit});
         !rs.eof(); rs.moveNext())
        written.append({int(rs.number(QStringLiteral("id"))), rs.text(QStringLiteral("bl")), rs.text(QStringLiteral("gs")),
                        rs.isNull(QStringLiteral("fl"))});
    im.d.execute(QStringLiteral("UPDATE csxmb SET note = NULL WHERE syid = ?"), {im.unit});
    QStringList tops;
    int t = 0;
    for (const Row& r : written) {
        // An outline number without a dot makes a top row, and so does an empty one. Tops are
        // marked "_1", "_2" in order, and their F references are gathered for the total.
        if (!r.bl.contains(QLatin1Char('.'))) {
            im.d.execute(QStringLiteral("UPDATE csxmb SET st = ? WHERE syid = ? AND id = ?"),
                         {QStringLiteral("_%1").arg(++t), im.unit, r.id});
            tops << QStringLiteral("F%1").arg(r.id);
        }
        // A row with its own formula or rate is not turned into a sum, even if it has children.
        if (!r.norate || !r.gs.isEmpty()) continue;
        QStringList children;
        // The closing dot keeps "1" from matching "10.1", and the test for a further dot leaves
        // out grandchildren: for "1" the rows "1.1" and "1.2" count, "1.1.1" does not.
        const QString prefix = r.bl + QLatin1Char('.');
        for (const Row& c : written)
            if (c.bl.startsWith(prefix, Qt::CaseInsensitive) && !c.bl.mid(prefix.size()).contains(QLatin1Char('.')) &&
                c.bl.size() > prefix.size())
                children << QStringLiteral("F%1").arg(c.id);
        // A leaf without formula and rate stays as it was written.
        if (children.isEmpty()) continue;
        im.d.execute(QStringLiteral("UPDATE csxmb SET gs = ?, lb = NULL WHERE syid = ? AND id = ?"),
                     {children.join(QLatin1Char('+')), im.unit, r.id});
    }
    // The total takes the next free id and the layer after the highest top one. It adds the top
    // rows only, for example "F1+F4", because their children are already contained in them. No
    // total is written for an empty table.
    if (!written.isEmpty())
        im.d.execute(QStringLiteral("INSERT INTO csxmb (syid, id, LayerID, mc, hj, gs) VALUES (?, ?, ?, '合计', -1, ?)"),
                     {im.unit, int(written.size()) + 1, threedigits(lasttop(layers) + 1), tops.join(QLatin1Char('+'))});
    // Runs after the sums and the total are stored, so those formulas are checked too.
    checkformulas(im, QStringLiteral("csxmb"), feetablevocabulary(im.d, im.unit));
}

// ---- B, C ----

bool surveycomplexity(Import& im) {
    QList<db::SourceRow> rows = im.table(kComplexity).rows();
    // False means just that there are no rows, and nothing has been written by then; each later
    // exit returns true.
    if (rows.isEmpty()) return false;
    im.step(QStringLiteral("勘察设计"));
    db::sortrows(rows, {QStringLiteral("SortID")});
    static const QStringList roman = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                      QStringLiteral("IV"), QStringLiteral("V")};
    QString text;
    for (const db::SourceRow& r : rows) {
        const std::optional<double> level = r.number(QStringLiteral("Level"));
        // The level is used as an index into the five numerals, so it must be a whole number from
        // 1 to 5. Others are reported and their row is left out of the text.
        if (!level || *level != std::floor(*level) || *level < 1 || *level > 5) {
            im.report.skip(rowplace(kComplexity, r.index()),
                           QStringLiteral("复杂程度等级“%1”不在1至5之间").arg(r.text(QStringLiteral("Level"))));
            continue;
        }
        text += r.text(QStringLiteral("Class")) + QLatin1Char('@') + roman.at(int(*level) - 1) + QLatin1Char('@') +
                r.text(QStringLiteral("Factor")) + QLatin1Char('@') + r.text(QStringLiteral("Mark")) + QLatin1Char('|');
    }
    project::writextxx(im.d, QStringLiteral("复杂程度"), text, project::RowWrite::AddWhenMissing);
    project::writextxx(im.d, QStringLiteral("规格容量"), im.capacitytext, project::RowWrite::AddWhenMissing);

    QString category;
    if (im.specialty == QStringLiteral("发电")) category = QStringLiteral("1-火电");
    if (im.specialty == QStringLiteral("变电")) category = QStringLiteral("2-变电");
    if (im.specialty == QStringLiteral("送电")) category = QStringLiteral("3-送电");
    // With an unknown specialty the texts above stay written, but neither the category nor the
    // table sjf is touched.
    if (category.isEmpty()) {
        im.report.note(QStringLiteral("专业类型“%1”不是发电、变电或送电，电力类别未改").arg(im.specialty));
        return true;
    }
    // Has to be read before the write, which adds the setting when it is missing and would make it
    // look as if it had been there.
    const bool had = project::readxtxx(im.d, QStringLiteral("电力类别")).has_value();
    project::writextxx(im.d, QStringLiteral("电力类别"), category, project::RowWrite::AddWhenMissing);
    if (!had && !im.d.hasTable(QStringLiteral("sjf"))) {
        // Created from the project's own schema, with columns but no rows.
        QList<db::ColumnDef> columns;
        for (const project::SchemaColumn& c : project::schematable(QStringLiteral("sjf"))->columns) columns << c.def;
        im.d.createTable(QStringLiteral("sjf"), columns);
    }
    return true;
}

// Carries the design factors into sjf. Two named adjustment factors become a percentage formula on
// row F7; a factor of another name is written as the amount je of the line with that name. The
// updates select by mc alone, not by unit.
void designfactors(Import& im) {
    QList<db::SourceRow> rows = im.table(kDesignFactors).rows();
    db::sortrows(rows, {QStringLiteral("ID")});
    for (const db::SourceRow& r : rows) {
        const QString name = r.text(QStringLiteral("name")).trimmed();
        QString xs = r.text(QStringLiteral("Xs")).trimmed();
        QString line = name;
        bool formula = true;
        if (name == QStringLiteral("施工图预算编制费调整系数"))
            line = QStringLiteral("编制施工图预算费");
        else if (name == QStringLiteral("竣工图编制费调整系数"))
            line = QStringLiteral("竣工图编制费");
        else
            formula = false;
        const QString place = rowplace(kDesignFactors, r.index());
        // The table test comes first, so that the query does not run against a table that is not
        // there.
        if (!im.d.hasTable(QStringLiteral("sjf")) ||
            !im.d.scalar(QStringLiteral("SELECT 1 FROM sjf WHERE mc = ?"), {line}).isValid()) {
            im.report.skip(place, QStringLiteral("设计费项目中没有“%1”").arg(line));
            continue;
        }
        if (formula) {
            // The factor is a percentage: "85" gives "F7*85/100", and ".5" is first completed to
            // "0.5" and gives "F7*0.5/100".
            if (xs.startsWith(QLatin1Char('.'))) xs.prepend(QLatin1Char('0'));
            const QString gs = QStringLiteral("F7*") + xs + QStringLiteral("/100");
            // Checked before it is stored, unlike in checkformulas, so a bad factor leaves the
            // line's existing formula in place.
            const QString why = checkfeeformula(gs, designfeevocabulary());
            if (!why.isEmpty()) {
                im.report.skip(place, QStringLiteral("系数“%1”不能计算：%2").arg(xs, why));
                continue;
            }
            im.d.execute(QStringLiteral("UPDATE sjf SET gs = ? WHERE mc = ?"), {gs, line});
        } else {
            const std::optional<double> v = r.number(QStringLiteral("Xs"));
            if (!v) {
                im.report.skip(place, QStringLiteral("系数“%1”不是数字").arg(xs));
                continue;
            }
            im.d.execute(QStringLiteral("UPDATE sjf SET je = ? WHERE mc = ?"), {*v, line});
        }
        im.report.count(QStringLiteral("设计费系数"));
    }
}

// ---- E, F ----

void pricedifferences(Import& im) {
    // Refills azjc and jzjc. For each table the rows are written first with translated formulas,
    // then names of rows inside them are replaced by F references, and at the end the formulas are
    // checked.
    im.step(QStringLiteral("编制年价差"));
    const db::SourceTable& table = im.table(kPriceDifference);
    QList<db::SourceRow> rows = table.rows();
    // Without source rows the function leaves before the deletes, so the tables keep what they
    // hold.
    if (rows.isEmpty()) return;
    if (table.hasColumn(QStringLiteral("PrjType")))
        db::sortrows(rows, {QStringLiteral("PrjType"), QStringLiteral("LayerID")});
    else
        db::sortrows(rows, {QStringLiteral("LayerID")});
    im.d.execute(QStringLiteral("DELETE FROM jzjc WHERE syid = ?"), {im.unit});
    im.d.execute(QStringLiteral("DELETE FROM azjc WHERE syid = ?"), {im.unit});

    // Rows whose PrjType is 安装 go to azjc and all others to jzjc, also those with a different or
    // empty type. Each table counts its ids from 1 and chooses its layer codes for itself.
    for (const QString& target : {QStringLiteral("azjc"), QStringLiteral("jzjc")}) {
        const bool installation = target == QStringLiteral("azjc");
        QList<db::SourceRow> mine;
        for (const db::SourceRow& r : rows)
            if ((r.text(QStringLiteral("PrjType")) == QStringLiteral("安装")) == installation) mine << r;
        QStringList outline, foreign;
        for (const db::SourceRow& r : mine) {
            outline << r.text(QStringLiteral("OrderID")).trimmed();
            foreign << r.text(QStringLiteral("LayerID")).trimmed();
        }
        const QStringList layers = layersof(outline, foreign);
        for (int i = 0; i < mine.size(); ++i) {
            const db::SourceRow& r = mine.at(i);
            const QString formula = r.text(QStringLiteral("Formula")).trimmed();
            QString gs;
            // The wage allowance is recognised as a whole, before the split at plus signs. A wage
            // text of "5.2" gives "agrs*5.2" when the formula mentions 安装, otherwise "jgrs*5.2".
            if (formula.contains(QStringLiteral("工日)*工资津贴补差"))) {
                gs = (formula.contains(QStringLiteral("安装")) ? QStringLiteral("agrs*") : QStringLiteral("jgrs*")) + im.wage;
            } else if (!formula.isEmpty()) {
                QStringList parts;
                for (const QString& term : formula.split(QLatin1Char('+')))
                    if (const auto t = pricedifferenceterm(term.trimmed())) parts << *t;
                // If no term is listed, the formula is kept as written, so that the second pass
                // can find row names in it.
                gs = parts.isEmpty() ? formula : parts.join(QLatin1Char('+'));
            }
            const QString mc = r.text(QStringLiteral("CostName"));
            // The row named 合计 gets hj -1, the same mark othercosts gives its total.
            im.d.execute(QStringLiteral("INSERT INTO %1 (syid, id, LayerID, bl, mc, gs, hj) VALUES (?, ?, ?, ?, ?, ?, ?)")
                             .arg(target),
                         {im.unit, i + 1, layers.at(i), outline.at(i), mc, gs.isEmpty() ? QVariant() : gs,
                          mc == QStringLiteral("合计") ? -1 : 0});
            im.report.count(QStringLiteral("价差"));
        }
        // Names of rows of the same table become references to them.
        struct Row {
            int id;
            QString gs;
        };
        QList<Row> written;
        // This pass starts when all rows of the table exist, so a formula can also name a row
        // further down. The list is complete before the updates begin.
        for (db::Recordset rs = im.d.query(
                 QStringLiteral("SELECT id, gs FROM %1 WHERE syid = ? AND gs IS NOT NULL AND gs <> '' ORDER BY id").arg(target),
                 {im.unit});
             !rs.eof(); rs.moveNext())
            written.append({int(rs.number(QStringLiteral("id"))), rs.text(QStringLiteral("gs"))});
        for (const Row& w : written) {
            QStringList terms;
            bool changed = false;
            for (const QString& term : w.gs.split(QLatin1Char('+'))) {
                // Only the part before the first star is looked up, and the factor is put back
                // behind the reference: with 人工费 as row 3, "人工费*0.5" becomes "F3*0.5".
                const qsizetype star = term.indexOf(QLatin1Char('*'));
                const QString head = (star < 0 ? term : term.left(star)).trimmed();
                const QString tail = star < 0 ? QString() : term.mid(star);
                if (ispricedifferencevariable(head)) {
                    terms << term;
                    continue;
                }
                // When several rows of the unit share the name, the one with the lowest id is
                // taken. A head that names no row, such as a plain number, leaves its term
                // unchanged.
                const QVariant id = im.d.scalar(
                    QStringLiteral("SELECT id FROM %1 WHERE mc = ? AND syid = ? ORDER BY id").arg(target), {head, im.unit});
                if (id.isValid() && !id.isNull()) {
                    terms << QStringLiteral("F") + num::plainText(id.toDouble()) + tail;
                    changed = true;
                } else {
                    terms << term;
                }
            }
            if (changed)
                im.d.execute(QStringLiteral("UPDATE %1 SET gs = ? WHERE syid = ? AND id = ?").arg(target),
                             {terms.join(QLatin1Char('+')), im.unit, w.id});
        }
        // Must follow the rewriting, since it is the F references and not the row names that are
        // to be checked.
        checkformulas(im, target, feetablevocabulary(im.d, im.unit));
    }
}

// Stores two flags, survey then design: "1|0" means that only the survey table has a price. A row
// counts as soon as its Price is not null, so a price of 0 gives 1 as well; a table without rows
// gives 0.
void surveyflags(Import& im) {
    auto priced = [&im](const QString& table) {
        for (const db::SourceRow& r : im.table(table).rows())
            if (!r.isNull(QStringLiteral("Price"))) return QStringLiteral("1");
        return QStringLiteral("0");
    };
    project::writextxx(im.d, QStringLiteral("是否计算勘察"),
                       priced(kSurveyFee) + QLatin1Char('|') + priced(kDesignFee), project::RowWrite::AddWhenMissing);
}

// ---- G, H, I ----

void surveyfee(Import& im) {
    // Adds the imported survey fee to the csxmb formulas that contain KCF, which othercosts writes
    // for the term 勘察费, so those rows must exist by now. With a fee of 1200, "KCF" becomes
    // "KCF+1200".
    const std::optional<db::SourceRow> row = im.firstby(kOtherCostValues, QStringLiteral("Formula"), QStringLiteral("勘察费"));
    if (!row) return;
    const QString value = row->text(QStringLiteral("CostValue")).trimmed();
    double v = 0;
    if (!num::isNumeric(value, &v)) {
        im.report.skip(rowplace(kOtherCostValues, row->index()),
                       QStringLiteral("勘察费“%1”不是数字").arg(value));
        return;
    }
    struct Row {
        qint64 key;
        QString gs;
    };
    // Collected before the updates, which change the very column the query selects by.
    QList<Row> hits;
    for (db::Recordset rs = im.d.query(
             QStringLiteral("SELECT rowid AS k, gs FROM csxmb WHERE syid = ? AND instr(gs, 'KCF') > 0"), {im.unit});
         !rs.eof(); rs.moveNext())
        hits.append({qint64(rs.number(QStringLiteral("k"))), rs.text(QStringLiteral("gs"))});
    // The line's words described the formula without the imported fee:
    // they go, and the reports name the new formula's parts.
    for (const Row& h : hits) {
        // A formula that already has the amount is left alone, so repeating the step does not add
        // the same fee twice.
        if (h.gs.contains(QLatin1Char('+') + value)) continue;
        im.d.execute(QStringLiteral("UPDATE csxmb SET gs = ?, gs1 = NULL WHERE rowid = ?"),
                     {h.gs + QLatin1Char('+') + value, h.key});
    }
}

// Puts the three commissioning totals into the csxmb rows that stand for them. A row is found when
// gs or gs1 is exactly the code, so a longer formula such as "STTS+F2" does not match, and only
// the first match by rowid is changed.
void commissioningtotals(Import& im) {
    const std::pair<const char*, const char*> pairs[] = {
        {"整套启动试运费", "ZTTS"}, {"分系统调试费", "STTS"}, {"单体调试费", "DTTS"}};
    for (const auto& [name, code] : pairs) {
        const std::optional<db::SourceRow> row = im.firstby(kProjectSummary, QStringLiteral("Name"), QString::fromUtf8(name));
        if (!row) continue;
        const QString v = row->text(QStringLiteral("TextValue")).trimmed();
        double number = 0;
        if (!num::isNumeric(v, &number)) {
            im.report.skip(rowplace(kProjectSummary, row->index()),
                           QStringLiteral("%1“%2”不是数字").arg(QString::fromUtf8(name), v));
            continue;
        }
        const QString c = QString::fromLatin1(code);
        db::Recordset rs = im.d.query(QStringLiteral("SELECT rowid AS k, gs, gs1 FROM csxmb WHERE syid = ? AND "
                                                     "(gs = ? OR gs1 = ?) ORDER BY rowid"),
                                      {im.unit, c, c});
        // Without a row for the code the amount has no place to go; it is noted and the next total
        // follows.
        if (rs.eof()) {
            im.report.note(QStringLiteral("其他费用中没有%1的行，%2未导入").arg(c, QString::fromUtf8(name)));
            continue;
        }
        const qint64 key = qint64(rs.number(QStringLiteral("k")));
        const QString gs = rs.text(QStringLiteral("gs")).trimmed();
        // A row found through gs1 may already hold a number: "300" and a total of "50" give
        // "300+50", and gs1 is cleared. Otherwise a nonzero total replaces the code in gs, while
        // gs1 keeps the code, so the row can still be found by it.
        if (num::isNumeric(gs))
            im.d.execute(QStringLiteral("UPDATE csxmb SET gs = ?, gs1 = NULL WHERE rowid = ?"),
                         {gs + QLatin1Char('+') + v, key});
        else if (v == QStringLiteral("0"))  // a zero total leaves the formula as it is
            im.d.execute(QStringLiteral("UPDATE csxmb SET gs1 = ? WHERE rowid = ?"), {c, key});
        else
            im.d.execute(QStringLiteral("UPDATE csxmb SET gs = ?, gs1 = ? WHERE rowid = ?"), {v, c, key});
        im.report.count(QStringLiteral("调试费合计"));
    }
}

// Writes the price index and the number of years between two parameters to gcxx. With 编年开工年数 2 and
// 开工竣工年数 5, szn becomes 3.
void contingency(Import& im) {
    const QList<db::SourceRow> rows = im.table(kContingency).rows();
    if (rows.isEmpty()) return;
    QString p;
    double y1 = 0, y2 = 0;
    // The parameters may come in any order, and of two with the same name the later wins. A
    // missing or unreadable year counts as 0, and a missing index leaves the text empty.
    for (const db::SourceRow& r : rows) {
        const QString name = r.text(QStringLiteral("ParName"));
        if (name == QStringLiteral("造价指数")) p = r.text(QStringLiteral("ParValue"));
        if (name == QStringLiteral("编年开工年数")) y1 = r.number(QStringLiteral("ParValue")).value_or(0);
        if (name == QStringLiteral("开工竣工年数")) y2 = r.number(QStringLiteral("ParValue")).value_or(0);
    }
    // Only an existing entry is filled; when there is none, nothing is added and the report says
    // what was not imported.
    if (!project::writegcxx(im.d, QStringLiteral("szn"), num::plainText(y2 - y1), project::RowWrite::ExistingOnly))
        im.report.note(QStringLiteral("工程信息中没有szn，价差预备费的年数未导入"));
    if (!project::writegcxx(im.d, QStringLiteral("nsz"), p, project::RowWrite::ExistingOnly))
        im.report.note(QStringLiteral("工程信息中没有nsz，造价指数未导入"));
}

}  // namespace gj::exchange::bwepc
