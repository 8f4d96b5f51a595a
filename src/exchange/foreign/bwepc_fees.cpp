// Fee tables of a format-A file (tbl取费表列表, tbl取费表) as fee files of
// the unit, and the translation of their formulas into the local fee
// formula language.
#include <QSet>

#include "calc/fee_program.h"
#include "exchange/foreign/bwepc_steps.h"
#include "exchange/foreign/fee_row_order.h"
#include "exchange/foreign/formula_check.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange::bwepc {

namespace {

// ---- formula translation ----

bool isoperator(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/') ||
           c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.');
}

bool isdigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The tokens of a translated formula: numbers, single operator
// characters, and anything else as one name.
QStringList tokens(const QString& text) {
    QStringList out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (isdigit(c) || (c == QLatin1Char('.') && i + 1 < text.size() && isdigit(text.at(i + 1)))) {
            qsizetype j = i;
            while (j < text.size() && (isdigit(text.at(j)) || text.at(j) == QLatin1Char('.'))) ++j;
            out << text.mid(i, j - i);
            i = j;
        } else if (isoperator(c) && c != QLatin1Char('.')) {
            out << QString(c);
            ++i;
        } else {
            qsizetype j = i;
            while (j < text.size() && !(isoperator(text.at(j)) && text.at(j) != QLatin1Char('.'))) ++j;
            out << text.mid(i, j - i);
            i = j;
        }
    }
    return out;
}

bool iszeronumber(const QString& t) {
    if (t.isEmpty() || !(isdigit(t.front()) || t.front() == QLatin1Char('.'))) return false;
    double v = 0;
    return num::isNumeric(t, &v) && v == 0;
}

bool issign(const QString& t) { return t == QLatin1String("+") || t == QLatin1String("-"); }

}  // namespace

QString dropzeroterms(const QString& text) {
    QStringList t = tokens(text);
    bool changed = true;
    while (changed) {
        changed = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (!iszeronumber(t.at(i))) continue;
            const bool ends = i + 1 >= t.size() || issign(t.at(i + 1)) || t.at(i + 1) == QLatin1String(")");
            if (!ends) continue;
            if (i > 0 && issign(t.at(i - 1))) {
                // "x+0", "x-0"; a sign that opens the formula or a bracket
                // goes with its term.
                t.remove(i - 1, 2);
                changed = true;
                break;
            }
            const bool starts = i == 0 || t.at(i - 1) == QLatin1String("(");
            if (starts && i + 1 < t.size() && t.at(i + 1) == QLatin1String("+")) {
                t.remove(i, 2);
                changed = true;
                break;
            }
        }
    }
    return t.join(QString());
}

namespace {

// Removes one pair of brackets that encloses the whole text.
QString dropouterbrackets(const QString& text) {
    if (text.size() < 2 || text.front() != QLatin1Char('(') || text.back() != QLatin1Char(')')) return text;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('(')) ++depth;
        if (text.at(i) == QLatin1Char(')')) --depth;
        if (depth == 0 && i < text.size() - 1) return text;  // the first bracket closes early
    }
    return text.mid(1, text.size() - 2);
}

// ---- fee rows ----

struct FeeRow {
    int row = 0;
    QString mc;
    QString formula;  // foreign
    QString gs;       // local
    std::optional<double> fl1;
    QString code;  // foreign CostCode
    QString dh;    // local code
    int dh1 = 0;
    QString layer;
    QString mc1;
    QString note;
    int sourceindex = -1;  // row of tbl取费表; -1 for the closing rows
};

QString localcode(const QString& foreign) {
    static const QHash<QString, QString> map = {
        {QStringLiteral("FFZ"), QStringLiteral("zzjf")},  {QStringLiteral("FFZ1"), QStringLiteral("zjgcf")},
        {QStringLiteral("FFZ2"), QStringLiteral("csf")},  {QStringLiteral("FFJ"), QStringLiteral("jjf")},
        {QStringLiteral("GF"), QStringLiteral("gf")},     {QStringLiteral("GLF"), QStringLiteral("qyglf")},
        {QStringLiteral("FFR"), QStringLiteral("lrf")},   {QStringLiteral("FFS"), QStringLiteral("sj")},
        {QStringLiteral("AZHJ"), QStringLiteral("hj")},   {QStringLiteral("FFF"), QStringLiteral("hj")},
        {QStringLiteral("ZJ"), QStringLiteral("hj")},     {QStringLiteral("DJ"), QStringLiteral("dj")},
        {QStringLiteral("HJ"), QStringLiteral("hj")},     {QStringLiteral("JCTZ"), QStringLiteral("jctz")},
    };
    return map.value(foreign.trimmed().toUpper());
}

// fl1 from Unit and Amount. A rate of 100 % is stored as no rate: the
// row's amount is the same either way, while the no-fee evaluation (fee
// file 0, which multiplies every rated row by 0) would otherwise wipe the
// base rows too and price an item the file charges no fees at nothing
// instead of its direct cost.
std::optional<double> rateof(const db::SourceRow& r) {
    const QString unit = r.text(QStringLiteral("Unit")).trimmed();
    const std::optional<double> amount = r.number(QStringLiteral("Amount"));
    std::optional<double> rate;
    if (unit == QStringLiteral("%"))
        rate = amount.value_or(0.0);
    else if (amount && !(unit == QStringLiteral("元") && *amount == 0))
        rate = 100.0 * *amount;
    if (rate && *rate == 100.0) return std::nullopt;
    return rate;
}

int leadingnumber(const QString& layer) {
    bool ok = false;
    const int n = layer.left(3).toInt(&ok);
    return ok ? n : 0;
}

// The fee file ids after the first: upwards from S + 1, never 19, nothing
// from 26 on (26 to 30 are the program's own files, 31 and above no fee
// file), never an id the unit has.
std::optional<int> nextfeeid(const QSet<int>& used, int from) {
    for (int k = from; k <= 25; ++k)
        if (k != 19 && !used.contains(k)) return k;
    return std::nullopt;
}

// The rows of one fee table, read, translated and checked.
QList<FeeRow> buildrows(Import& im, const QString& fy, const QList<db::SourceRow>& source) {
    QList<FeeRow> rows;
    int c = 0;
    for (const db::SourceRow& s : source) {
        FeeRow r;
        r.row = int(rows.size()) + 1;
        r.sourceindex = s.index();
        r.mc = s.text(QStringLiteral("CostName"));
        r.formula = s.text(QStringLiteral("Formula")).trimmed();
        r.fl1 = rateof(s);
        r.code = s.text(QStringLiteral("CostCode")).trimmed();
        r.layer = s.text(QStringLiteral("LayerID")).trimmed();
        const QString order = s.text(QStringLiteral("OrderID"));
        r.mc1 = order.isEmpty() ? QStringLiteral(" ") : order;
        r.note = s.text(QStringLiteral("Explain"));
        const int n = leadingnumber(r.layer);
        if (r.layer.size() == 6 || r.layer.size() == 9) {
            ++c;
            r.dh1 = 100 * n - c;
        } else {
            r.dh1 = 100 * n;
            c = 0;
        }
        rows << r;
    }
    // Formulas, once every row of the table is known: a name that is the
    // code of any row of the same table refers to that row.
    auto code = [&rows](const QString& name) -> std::optional<QString> {
        for (const FeeRow& r : rows)
            if (!r.code.isEmpty() && r.code.compare(name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("F") + QString::number(r.row);
        return std::nullopt;
    };
    for (FeeRow& r : rows)
        if (!r.formula.isEmpty()) r.gs = translatefeeformula(r.formula, im.wage, code);
    // Group rows: the sum of their direct sub-rows, in the order written.
    for (FeeRow& r : rows) {
        if (!r.gs.isEmpty() || r.formula.size() > 0) continue;
        QStringList refs;
        for (const FeeRow& sub : rows)
            if (!r.layer.isEmpty() && sub.layer.size() == r.layer.size() + 3 &&
                sub.layer.startsWith(r.layer, Qt::CaseInsensitive))
                refs << QStringLiteral("F") + QString::number(sub.row);
        r.gs = refs.join(QLatin1Char('+'));
    }
    // Only what the fee program can evaluate is stored.
    for (FeeRow& r : rows) {
        const QString why = checkfeeformula(r.gs, feeprogramvocabulary());
        if (why.isEmpty()) continue;
        im.report.skip(rowplace(kFeeRows, r.sourceindex),
                       QStringLiteral("取费文件%1“%2”的公式“%3”（译为“%4”）不能计算：%5，公式未导入")
                           .arg(fy, r.mc, r.formula, r.gs, why));
        r.gs.clear();
    }
    // Local codes; AZHJ hands "hj" to a later FFF, FFF to a later ZJ.
    int lastazhj = -1;
    int lastfff = -1;
    for (int i = 0; i < rows.size(); ++i) {
        FeeRow& r = rows[i];
        r.dh = localcode(r.code);
        const QString up = r.code.toUpper();
        if (up == QLatin1String("FFF")) {
            if (lastazhj >= 0) rows[lastazhj].dh.clear();
            lastfff = i;
        } else if (up == QLatin1String("ZJ")) {
            if (lastfff >= 0) rows[lastfff].dh.clear();
        } else if (up == QLatin1String("AZHJ")) {
            lastazhj = i;
        }
    }
    // The two rows the local fee program ends with.
    int top = 0;
    for (const FeeRow& r : rows) top = std::max(top, leadingnumber(r.layer));
    FeeRow price;
    price.row = int(rows.size()) + 1;
    price.mc = QStringLiteral("单价");
    price.gs = QStringLiteral("hj/gcl");
    price.dh1 = 2000;
    price.dh = QStringLiteral("dj");
    price.layer = threedigits(top + 1);
    price.mc1 = QStringLiteral(" ");
    FeeRow adjust;
    adjust.row = int(rows.size()) + 2;
    adjust.mc = QStringLiteral("材机系数调整");
    adjust.gs = QStringLiteral("(clf+jxf)*gcl");
    adjust.fl1 = 0.0;
    adjust.dh1 = 3000;
    adjust.dh = QStringLiteral("jctz");
    adjust.layer = threedigits(top + 2);
    adjust.mc1 = QStringLiteral(" ");
    rows << price << adjust;
    return rows;
}

void writerows(Import& im, const QString& fy, const QList<FeeRow>& rows) {
    for (const FeeRow& r : rows)
        im.d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, \"row\", LayerID, mc, mc1, dh, dh1, gs, fl1, st, note) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
                     {im.unit, fy, r.row, r.layer, r.mc, r.mc1, r.dh, r.dh1, r.gs.isEmpty() ? QVariant() : r.gs,
                      r.fl1 ? QVariant(num::plainText(*r.fl1)) : QVariant(), r.note});
}

// Whether the fee program computes every row after the rows it reads: the
// rows its F references name and the rows whose code (a field of the item)
// it names.
bool engineorderholds(const QString& fy, const QList<FeeRow>& rows, const QMap<int, QString>& layers) {
    QList<calc::FeeProgramRow> program;
    for (const FeeRow& r : rows)
        program.append({fy, layers.value(r.row, r.layer), r.row, r.gs,
                        r.fl1 ? num::plainText(*r.fl1) : QString(), r.dh});
    const calc::FeePrograms compiled = calc::FeePrograms::compile(program);
    const calc::FeeProgram* p = compiled.program(fy);
    if (!p) return rows.isEmpty();
    QHash<int, int> position;
    for (int i = 0; i < p->columns.size(); ++i) position.insert(p->columns.at(i).row, i);
    for (const FeeRow& r : rows) {
        if (!position.contains(r.row)) return false;
        const int at = position.value(r.row);
        for (int d : feereferences(r.gs))
            if (position.contains(d) && position.value(d) >= at && d != r.row) return false;
        for (const FeeRow& w : rows) {
            if (w.row == r.row || w.dh.isEmpty()) continue;
            static const QRegularExpression notname(QStringLiteral("[^A-Za-z0-9_]"));
            const QStringList names = r.gs.toLower().split(notname, Qt::SkipEmptyParts);
            if (names.contains(w.dh.toLower()) && position.value(w.row) >= at) return false;
        }
    }
    return true;
}

void orderfile(Import& im, const QString& fy, QList<FeeRow>& rows) {
    for (const QString& t : orderfeerows(im.d, im.unit, fy)) im.report.note(t);
    QMap<int, int> dh1;
    for (db::Recordset rs = im.d.query(QStringLiteral("SELECT \"row\", dh1 FROM zjb WHERE fy = ? AND glid = ?"),
                                       {fy, im.unit});
         !rs.eof(); rs.moveNext())
        dh1.insert(int(rs.number(QStringLiteral("row"))), int(rs.number(QStringLiteral("dh1"))));
    QMap<int, QString> layers;
    if (engineorderholds(fy, rows, layers)) return;
    // The outline of the foreign table would have the fee program compute
    // a row before a row it reads: the rows are laid out flat, in the
    // order of dh1 (rows left unordered last).
    QList<FeeRow> byorder = rows;
    std::stable_sort(byorder.begin(), byorder.end(), [&dh1](const FeeRow& a, const FeeRow& b) {
        const int x = dh1.value(a.row) > 0 ? dh1.value(a.row) : INT_MAX;
        const int y = dh1.value(b.row) > 0 ? dh1.value(b.row) : INT_MAX;
        return x < y;
    });
    for (int i = 0; i < byorder.size(); ++i) layers.insert(byorder.at(i).row, threedigits(i + 1));
    for (auto it = layers.cbegin(); it != layers.cend(); ++it)
        im.d.execute(QStringLiteral("UPDATE zjb SET LayerID = ? WHERE fy = ? AND glid = ? AND \"row\" = ?"),
                     {it.value(), fy, im.unit, it.key()});
    im.report.note(
        QStringLiteral("取费文件%1的层次会使某些行先于其引用的行计算，已按计算顺序排成一层").arg(fy));
    if (!engineorderholds(fy, rows, layers))
        im.report.note(QStringLiteral("取费文件%1仍有不能按顺序计算的行").arg(fy));
}

}  // namespace

std::optional<QString> feebasename(const QString& name, const QString& wage) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("不取费定额费"), QStringLiteral("0")},
        {QStringLiteral("定额费"), QStringLiteral("(rgf+clf+jxf+glf)*gcl")},
        {QStringLiteral("脚手架搭拆费"), QStringLiteral("0")},
        {QStringLiteral("泵送增加费"), QStringLiteral("0")},
        {QStringLiteral("主材费"), QStringLiteral("(dezcf-dejgc)*gcl")},
        {QStringLiteral("不取费主材费"), QStringLiteral("0")},
        {QStringLiteral("主材损耗费"), QStringLiteral("0")},
        {QStringLiteral("人工费"), QStringLiteral("RGF*gcl")},
        {QStringLiteral("材料费"), QStringLiteral("CLF*gcl")},
        {QStringLiteral("机械费"), QStringLiteral("JXF*gcl")},
        {QStringLiteral("甲供主材费"), QStringLiteral("dejgc*gcl")},
        {QStringLiteral("人工工日数"), QStringLiteral("grs")},
        {QStringLiteral("甲供主材损耗费"), QStringLiteral("0")},
    };
    if (name == QStringLiteral("工资津贴补差")) return wage.isEmpty() ? QStringLiteral("0") : wage;
    const auto it = names.constFind(name);
    if (it == names.constEnd()) return std::nullopt;
    return *it;
}

QString scanfeeformula(const QString& formula, const std::function<QString(const QString&)>& translate) {
    static const QString operators = QStringLiteral("+-*/().:");
    QString out;
    QString name;
    auto flush = [&] {
        if (name.isEmpty()) return;
        out += translate(name);
        name.clear();
    };
    for (qsizetype i = 0; i < formula.size(); ++i) {
        const QChar c = formula.at(i).toUpper();
        if (c == QLatin1Char('[')) {
            const qsizetype close = formula.indexOf(QLatin1Char(']'), i + 1);
            if (close > i) {
                flush();
                out += translate(formula.mid(i, close - i + 1));
                i = close;
                continue;
            }
        }
        if (c.isSpace()) {
            flush();
        } else if (isdigit(c) && name.isEmpty()) {
            out += c;  // digits after a name's characters continue it (FFZ12)
        } else if (operators.contains(c)) {
            flush();
            out += c;
        } else {
            name += c;
        }
    }
    flush();
    return dropzeroterms(out);
}

QString translatefeeformula(const QString& formula, const QString& wage,
                            const std::function<std::optional<QString>(const QString&)>& code) {
    return dropouterbrackets(scanfeeformula(formula, [&](const QString& name) {
        if (const auto base = feebasename(name, wage)) return *base;
        if (const auto ref = code(name)) return *ref;
        return name;
    }));
}

void feetables(Import& im) {
    im.step(QStringLiteral("取费表"));
    const db::SourceTable& divisions = im.table(kDivisions);
    im.sheet = 1;
    if (divisions.rowCount() > 0 && divisions.hasColumn(QStringLiteral("PrjType")))
        im.sheet = divisions.row(0).text(QStringLiteral("PrjType")) == QStringLiteral("建筑") ? 1 : 10;

    QList<db::SourceRow> lists = im.table(kFeeTableList).rows();
    if (lists.isEmpty()) return;
    db::sortrows(lists, {QStringLiteral("SortID")});

    const QString s = QString::number(im.sheet);
    im.d.execute(QStringLiteral("DELETE FROM zjb WHERE fy = ? AND glid = ?"), {s, im.unit});
    im.d.execute(QStringLiteral("DELETE FROM fylist WHERE id = ? AND glid = ?"), {im.sheet, im.unit});
    QSet<int> used;
    for (db::Recordset rs = im.d.query(QStringLiteral("SELECT id FROM fylist WHERE glid = ?"), {im.unit}); !rs.eof();
         rs.moveNext())
        used.insert(int(rs.number(QStringLiteral("id"))));

    for (const db::SourceRow& list : lists) {
        const QString name = list.text(QStringLiteral("Name"));
        if (!im.firstby(kLeafSummary, QStringLiteral("OutlayCode"), name)) {
            im.report.skip(rowplace(kFeeTableList, list.index()),
                           QStringLiteral("取费表“%1”没有项目使用，未导入").arg(name));
            continue;
        }
        std::optional<int> id = im.feefiles.isEmpty() ? std::optional<int>(im.sheet) : nextfeeid(used, im.sheet + 1);
        if (!id) {
            im.report.skip(rowplace(kFeeTableList, list.index()),
                           QStringLiteral("取费表“%1”：单位工程已没有可用的取费文件编号，未导入").arg(name));
            continue;
        }
        used.insert(*id);
        im.feefiles << *id;
        const QString fy = QString::number(*id);
        im.d.execute(QStringLiteral("INSERT INTO fylist (glid, id, lb, mc, zj, note) VALUES (?, ?, ?, ?, '0', ?)"),
                     {im.unit, *id, im.sheet, name, list.text(QStringLiteral("Explain"))});
        im.report.count(QStringLiteral("取费文件"));

        QList<db::SourceRow> source = im.rowsby(kFeeRows, QStringLiteral("OutlayName"), name);
        if (source.isEmpty()) continue;
        db::sortrows(source, {QStringLiteral("LayerID")});
        QList<FeeRow> rows = buildrows(im, fy, source);
        writerows(im, fy, rows);
        im.report.count(QStringLiteral("取费行"), int(source.size()));
        orderfile(im, fy, rows);
    }
}

}  // namespace gj::exchange::bwepc
