#include "reports/builders/bill_analysis.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/db/query.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "reports/builders/bill_unit_parts.h"
#include "reports/builders/builder_helpers.h"
#include "reports/builders/printed_figures.h"

namespace gj::reports {
namespace {

using namespace Qt::StringLiterals;

// A look-up of one run: prepared once, bound anew for each row. Every value
// it is given is bound, never pasted into the text. A statement that fails
// (no database, a missing table or column) gives no row and the builder
// goes on without it.
class Lookup {
public:
    Lookup(BuildContext& ctx, const QString& sql) {
        db::Database* d = ctx.session.projectdb.get();
        if (!d || !d->isOpen()) return;
        try {
            m_q.emplace(*d, sql);
        } catch (const db::DbError&) {
            m_q.reset();
        }
    }
    // Runs the look-up; true when it gave a first row.
    bool first(const QVariantList& params) {
        if (!m_q) return false;
        try {
            m_q->bind(params);
            return m_q->next();
        } catch (const db::DbError&) {
            return false;
        }
    }
    bool next() {
        try {
            return m_q && m_q->next();
        } catch (const db::DbError&) {
            return false;
        }
    }
    QString text(int i) const { return m_q->text(i); }
    std::optional<double> number(int i) const { return m_q->number(i); }

private:
    std::optional<db::Query> m_q;
};

QVariant unitof(const BuildContext& ctx) { return ctx.unit ? QVariant(*ctx.unit) : QVariant(); }

// A group number as the look-ups bind it: the bill number, or the text
// itself when it is none (which then matches no bill).
QVariant groupvalue(const QString& g) {
    if (const auto n = num::numberOf(g)) return QVariant(qint64(*n));
    return g;
}

bool option(const BuildContext& ctx, int n) { return ctx.options[size_t(n)] != 0; }

QString numtext(double v) { return num::plainText(v); }

// The number a cell holds; 0 when it is empty or no number.
double cellnumber(const QString& text) { return num::numberOf(text).value_or(0.0); }

QString firstline(const QString& text) {
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    return lf < 0 ? text : text.left(lf);
}

// The class name of a class number cell; empty for anything but 1 … 8.
QString classname(const BuildContext& ctx, const QString& k) {
    const auto n = num::numberOf(k);
    if (!n || *n < 1 || *n >= double(ctx.costnames.size()) || *n != double(int(*n))) return {};
    return ctx.costnames[size_t(*n)];
}

// The parts per unit of bill `g` from a look-up of billunitcolumns() by
// bill number, kind and unit; none where the bill has no price.
std::optional<BillUnitParts> unitparts(Lookup& perunit, const QString& g, const BuildContext& ctx) {
    if (!perunit.first({groupvalue(g), u"清单"_s, unitof(ctx)}) || !perunit.number(6)) return std::nullopt;
    QList<double> figures;
    for (int i = 0; i < 8; ++i) figures << perunit.number(i).value_or(0.0);
    return billunitparts(figures);
}

// The parts of the whole of bill `g` (its quantity and its 综合合价 as the
// sheet holds them) where its parts per unit times its quantity make its
// 综合合价 but for their rounding (a bill of quantity 1 always): those,
// rounded so that they add up to it; so a bill of quantity 1 prints the
// parts it prints per unit. None otherwise: the whole bill's lines are its
// fee program's amounts.
std::optional<BillUnitParts> wholebillparts(Lookup& perunit, const QString& g, const BuildContext& ctx,
                                            double quantity, double total) {
    const std::optional<BillUnitParts> unit = unitparts(perunit, g, ctx);
    if (!unit || !unit->closes) return std::nullopt;
    QList<double> exact;
    double sum = 0;
    for (const int i : {0, 1, 2, 3, 4, 5, 7}) {
        exact << perunit.number(i).value_or(0.0) * quantity;
        sum += exact.last();
    }
    BillUnitParts p;
    p.price = printed(total);
    if (std::abs(sum - p.price) > 0.005 * double(exact.size()) + 1e-9) return std::nullopt;
    p.setparts(apportion(exact, p.price));
    p.closes = true;
    return p;
}

// What line `r` costs, as printed: its 合价 and, for a provisional material
// (whose price the bill form prints in 暂估单价/暂估合价 of its own), its
// 暂估合价; both are part of its class's cost.
double lineamount(const BuildContext& ctx, int r) {
    return printedamount(ctx, u"市场合价"_s, cellnumber(poscell(ctx, r, u"市场合价"_s))) +
           printedamount(ctx, u"暂估价合计"_s, cellnumber(poscell(ctx, r, u"暂估价合计"_s)));
}

// Row `r` made the line of a class that holds what the filters left out:
// its name and amount, no resource's code, quantity or price.
void otherline(BuildContext& ctx, int r, const QString& name, double amount, int nextamount) {
    for (const QString& position : {u"编码"_s, u"消耗量"_s, u"定额单价"_s, u"单价"_s, u"定额合价"_s, u"暂估价"_s,
                                    u"暂估价合计"_s})
        setposcell(ctx, r, position, QString());
    setposcell(ctx, r, u"名称"_s, name);
    setposcell(ctx, r, u"单位"_s, u"元"_s);
    setposcell(ctx, r, u"市场合价"_s, numtext(amount));
    if (nextamount > 0) ctx.buffer.setText(r, nextamount, numtext(amount));
}

}  // namespace

// ---- bill fields ----

void billheaderfill(BuildContext& ctx) {
    const int from = ctx.positions.at(u"分类"_s);
    if (from <= 0) return;
    Lookup bill(ctx, u"SELECT deh, mc, dw, gcl, dj, hj, nr, xmtz, note, rgf, clf, jxf, zcf, sbf, glf, lr "
                     "FROM tjb WHERE id1 = ? AND delb = 2 AND glid = ?"_s);
    static const QHash<QString, int> fields = {
        {u"清单编码"_s, 0},   {u"清单名称"_s, 1},     {u"清单单位"_s, 2},     {u"清单工程量"_s, 3},
        {u"清单单价"_s, 4},   {u"清单合价"_s, 5},     {u"清单工作内容"_s, 6}, {u"清单项目特征"_s, 7},
        {u"清单备注"_s, 8},   {u"清单人工费"_s, 9},   {u"清单材料费"_s, 10},  {u"清单机械费"_s, 11},
        {u"清单主材费"_s, 12}, {u"清单设备费"_s, 13}, {u"清单管理费"_s, 14},  {u"清单利润"_s, 15}};
    grid::GridData& b = ctx.buffer;
    // Rows of an empty or unknown group keep their own cells: a bill's
    // remark belongs to its own rows only.
    for (int r = 1; r < b.rowCount(); ++r) {
        const QString g = b.text(r, from);
        if (g.isEmpty() || !bill.first({groupvalue(g), unitof(ctx)})) continue;
        for (int c = from + 1; c < b.colCount(); ++c) {
            const int f = fields.value(b.text(0, c), -1);
            if (f >= 0) b.setText(r, c, bill.text(f));
        }
    }

    // A bill's 合价 is its 综合单价, rounded to the cent, times its quantity,
    // a few cents off what its items' totals make: a line after its items
    // holds the difference, so the lines printed add up to the bill's 合价
    // its group closes with.
    int billtotal = 0;
    for (int c = from + 1; c < b.colCount(); ++c)
        if (b.text(0, c) == u"清单合价"_s) billtotal = c;
    const int total = ctx.positions.at(u"合价"_s);
    if (billtotal <= 0 || total <= 0) return;
    for (int r = b.rowCount() - 1; r >= 1; --r) {
        const QString g = b.text(r, from);
        if (g.isEmpty() || (r + 1 < b.rowCount() && b.text(r + 1, from) == g)) continue;  // not the group's last
        const auto whole = num::numberOf(b.text(r, billtotal));
        if (!whole) continue;
        double items = 0;
        for (int k = r; k >= 1 && b.text(k, from) == g; --k)
            items += printedamount(ctx, u"合价"_s, cellnumber(b.text(k, total)));
        const double tail = printed(printedamount(ctx, u"合价"_s, *whole) - items);
        if (tail == 0) continue;
        b.insertRows(r + 1);
        copycells(ctx, r, r + 1, from);
        setposcell(ctx, r + 1, u"名称"_s, kRoundingLine);
        setposcell(ctx, r + 1, u"单位"_s, u"元"_s);
        setposcell(ctx, r + 1, u"合价"_s, numtext(tail));
    }
}

// ---- quota lines ----

void billquotalines(BuildContext& ctx) {
    const int ix = ctx.positions.at(u"索引"_s);
    if (ix <= 0) return;  // no groups to head
    const int billcells = ctx.positions.at(u"清单编码"_s);
    Lookup quotas(ctx, u"SELECT deh, mc, dw, gcl, dj, hj FROM tjb WHERE id1 = ? AND delb >= 3 AND glid = ? "
                       "ORDER BY syid"_s);
    grid::GridData& b = ctx.buffer;
    struct Quota {
        QString deh, mc, dw, gcl, dj, hj;
    };
    for (int r = b.rowCount() - 1; r >= 1; --r) {
        const QString g = b.text(r, ix);
        if (g.isEmpty()) continue;
        if (r > 1 && b.text(r - 1, ix) == g) continue;  // not the group's first row
        QList<Quota> rows;
        for (bool more = quotas.first({groupvalue(g), unitof(ctx)}); more; more = quotas.next())
            if (!quotas.text(0).isEmpty())
                rows.append({quotas.text(0), quotas.text(1), quotas.text(2), quotas.text(3), quotas.text(4),
                             quotas.text(5)});
        int p = r;
        double sum = 0;
        // Each new line goes in above the group's first row, which is then
        // at p + 1: the bill's cells come from it, the line's own after them.
        for (const Quota& q : rows) {
            b.insertRows(p);
            copycells(ctx, p + 1, p, billcells);
            setposcell(ctx, p, u"编码"_s, q.deh);
            setposcell(ctx, p, u"序号"_s, q.deh);
            setposcell(ctx, p, u"名称"_s, q.mc);
            setposcell(ctx, p, u"单位"_s, q.dw);
            setposcell(ctx, p, u"消耗量"_s, q.gcl);
            setposcell(ctx, p, u"单价"_s, q.dj);
            setposcell(ctx, p, u"市场合价"_s, q.hj);
            setposcell(ctx, p, u"索引"_s, g);
            setposcell(ctx, p, u"类别名称"_s, u"           定额子目"_s);
            sum += cellnumber(q.hj);
            ++p;
        }
        b.insertRows(p);
        copycells(ctx, p + 1, p, billcells);
        setposcell(ctx, p, u"名称"_s, u"小计"_s);
        setposcell(ctx, p, u"索引"_s, g);
        setposcell(ctx, p, u"类别名称"_s, u"定额子目"_s);
        setposcell(ctx, p, u"市场合价"_s, numtext(sum));
    }
}

// ---- resource lines ----

void billresourcelines(BuildContext& ctx) {
    grid::GridData& b = ctx.buffer;
    const bool byshare = option(ctx, 41), mainonly = option(ctx, 42), limited = option(ctx, 43);

    // The thresholds, each read by its own look-up: the report's query text
    // stays as it is for the steps after this one.
    double m1 = 0, m2 = 0;
    if (byshare) {
        Lookup shares(ctx, u"SELECT nr FROM xtxx WHERE mc = ?"_s);
        if (shares.first({u"单价分析"_s})) {
            const QString v = shares.text(0);
            if (v.contains(QLatin1Char('|'))) {
                m1 = num::val(v.section(QLatin1Char('|'), 0, 0));
                m2 = num::val(v.section(QLatin1Char('|'), 1));
            }
        }
    }
    // A missing, 0 or negative limit keeps every line.
    int limit = 0;
    if (limited) {
        Lookup top(ctx, u"SELECT nr FROM xtxx WHERE mc = ?"_s);
        if (top.first({u"单价上限"_s})) limit = int(num::val(top.text(0)));
    }

    const bool wholebill = ctx.title.contains(u"合价分析表"_s);
    const bool gbform = ctx.title.contains(u"工程量清单综合单价分析表"_s);
    const int nextamount = amountneighbour(ctx);
    const int groupcol = ctx.positions.at(u"索引"_s);
    const int billcells = ctx.positions.at(u"清单编码"_s);
    const QString letters = u"ABCDEFGH"_s;
    const QString numerals = u"一二三四五六七八九十"_s;
    QString columntitle;
    for (const QChar ch : u"材料费明细表"_s) {
        if (!columntitle.isEmpty()) columntitle += QLatin1Char('\n');
        columntitle += ch;
    }

    Lookup fee(ctx, u"SELECT sum(glf * gcl) FROM tjb WHERE id1 = ? AND delb = 3 AND glid = ?"_s);
    Lookup provisional(ctx, u"SELECT zcf FROM cjb WHERE cjid = ? AND zcf = ?"_s);
    Lookup quotas(ctx, u"SELECT deh, clf + jxf FROM tjb WHERE id1 = ? AND lb = ? AND glid = ? ORDER BY syid, id"_s);
    Lookup content(ctx, u"SELECT nr FROM tjb WHERE id1 = ? AND lb = ? AND glid = ?"_s);
    Lookup mainmaterial(ctx, u"SELECT zc FROM cjb WHERE zc <> 0 AND cjid = ?"_s);

    // Per group (bottom to top): the quota codes, the work content, the
    // share base and the line counter. A group without quota items shows
    // empty texts and has no base.
    QString G;
    bool started = false;
    QString quotalist, work;
    std::optional<double> base;
    int counter = 0;
    // The group's line of each class that holds the lines the filters left
    // out, by class: its row.
    QHash<QString, int> others;

    for (int r = b.rowCount() - 1; r >= 1; --r) {
        const QString k = poscell(ctx, r, u"类别"_s);
        setposcell(ctx, r, u"序号"_s, QString());
        setposcell(ctx, r, u"费用名称"_s, u"直接费"_s);
        if (!k.isEmpty()) {
            const QString name = classname(ctx, k);
            const int kn = name.isEmpty() ? 0 : int(cellnumber(k));
            if (!name.isEmpty()) setposcell(ctx, r, u"类别名称"_s, name);
            if (option(ctx, 6)) {
                if (kn >= 1 && kn <= letters.size()) setposcell(ctx, r, u"类别编号"_s, letters.mid(kn - 1, 1));
            } else if (!option(ctx, 5)) {
                if (kn >= 1 && kn <= numerals.size()) setposcell(ctx, r, u"类别编号"_s, numerals.mid(kn - 1, 1));
            } else {
                setposcell(ctx, r, u"类别编号"_s, k);
            }
        }
        const QString g = poscell(ctx, r, u"索引"_s);
        const QString code = poscell(ctx, r, u"编码"_s);
        // A resource's amount is its quantity times its price as the line
        // prints them: a quantity of more places than printed (a share of a
        // bill unit that does not end) is worked with as printed.
        if (const auto q = num::numberOf(poscell(ctx, r, u"消耗量"_s)),
            p = num::numberOf(poscell(ctx, r, u"单价"_s));
            q && p && code != u"glf"_s && num::numberOf(poscell(ctx, r, u"市场合价"_s)))
            setposcell(ctx, r, u"市场合价"_s,
                       numtext(printedamount(ctx, u"消耗量"_s, *q) * printedamount(ctx, u"单价"_s, *p)));
        const QString amount = poscell(ctx, r, u"市场合价"_s);
        setposcell(ctx, r, u"列标题"_s, columntitle);

        if (code == u"glf"_s) {
            double q = 1;
            if (!wholebill) {
                const auto qty = num::numberOf(poscell(ctx, r, u"工程量"_s));
                if (qty && *qty != 0) q = *qty;
            }
            if (fee.first({groupvalue(g), unitof(ctx)})) {
                const QString v = numtext(fee.number(0).value_or(0.0) / q);
                setposcell(ctx, r, u"消耗量"_s, u"1"_s);
                setposcell(ctx, r, u"定额单价"_s, v);
                setposcell(ctx, r, u"单价"_s, v);
                setposcell(ctx, r, u"定额合价"_s, v);
                setposcell(ctx, r, u"市场合价"_s, v);
                if (nextamount > 0) b.setText(r, nextamount, v);
            }
        }

        const bool newgroup = !started || g != G;
        if (gbform) {
            if (provisional.first({code, u"暂定材料"_s})) {
                setposcell(ctx, r, u"暂估价"_s, poscell(ctx, r, u"单价"_s));
                setposcell(ctx, r, u"暂估价合计"_s, poscell(ctx, r, u"市场合价"_s));
                setposcell(ctx, r, u"单价"_s, u"0"_s);
                setposcell(ctx, r, u"市场合价"_s, u"0"_s);
                if (nextamount > 0) b.setText(r, nextamount, u"0"_s);
            }
            // Labour and machines are not materials: their lines go, but the
            // group's bottom line stays (blank) so the group still shows.
            if (k == u"1"_s || k == u"3"_s) {
                if (!newgroup) {
                    b.removeRows(r);
                    continue;
                }
                // Its group and its bill's cells stay, so it keeps its place.
                for (int c = 1; c <= 12 && c < b.colCount(); ++c)
                    if (c != groupcol && (billcells <= 0 || c < billcells)) b.setText(r, c, QString());
                setposcell(ctx, r, u"类别"_s, u"2"_s);
            }
        }

        if (newgroup) {
            quotalist.clear();
            work.clear();
            base.reset();
            QStringList codes;
            for (bool more = quotas.first({groupvalue(g), u"子目"_s, unitof(ctx)}); more; more = quotas.next()) {
                if (!base) base = quotas.number(1);
                if (!base) base = 0.0;
                if (!quotas.text(0).isEmpty()) codes << quotas.text(0);
            }
            quotalist = codes.join(QLatin1Char(','));
            if (content.first({groupvalue(g), u"清单"_s, unitof(ctx)})) work = content.text(0);
            G = g;
            started = true;
            counter = 1;
            others.clear();
        }
        setposcell(ctx, r, u"清单定额号"_s, quotalist);
        setposcell(ctx, r, u"工作内容"_s, work);

        bool fails = false;
        if (byshare && (k == u"2"_s || k == u"3"_s)) {
            const auto a = num::numberOf(amount);
            if (!a || !base || *base == 0)
                fails = true;
            else
                fails = *a / *base < (k == u"2"_s ? m1 : m2) / 100.0;
        }
        if (mainonly && k == u"2"_s && !mainmaterial.first({code})) fails = true;
        if (limited) {
            if (limit > 0 && counter > limit) fails = true;
            ++counter;
        }
        if (!fails) continue;
        // What a filter leaves out of a class the bill's lettered lines
        // close (labour, materials, machines, main materials) stays on the
        // page as one line of its class, "其他" and the class's name, so the
        // class's lettered line is the sum of the lines printed above it.
        // (Labour and machines are no lines of 工程量清单综合单价分析表.)
        const QString name = classname(ctx, k);
        if (!name.isEmpty() && code != u"glf"_s && !(gbform && (k == u"1"_s || k == u"3"_s))) {
            const double v = lineamount(ctx, r);
            if (const auto it = others.constFind(k); it == others.cend()) {
                otherline(ctx, r, u"其他"_s + name, v, nextamount);
                others.insert(k, r);
                continue;
            } else {
                const int o = it.value();
                setposcell(ctx, o, u"市场合价"_s, numtext(cellnumber(poscell(ctx, o, u"市场合价"_s)) + v));
                if (nextamount > 0) b.setText(o, nextamount, poscell(ctx, o, u"市场合价"_s));
            }
        }
        b.removeRows(r);
        for (int& o : others) --o;  // each stands below the row taken out
    }
}

// ---- fee lines ----

namespace {

// A row of a bill's fee program as its line is printed.
struct Fee {
    QString mc1, note, mc, fl1;
    int row = 0;
    QString dh, gs, layer;
};

// The rows of the fee program `F` of the run's unit that get a line (those
// with a code), in row order.
QList<Fee> feerows(Lookup& program, const QString& F, const BuildContext& ctx) {
    QList<Fee> fees;
    for (bool more = program.first({F, unitof(ctx)}); more; more = program.next())
        if (!program.text(0).isEmpty())
            fees.append({program.text(0), program.text(1), program.text(2), program.text(3),
                         int(program.number(4).value_or(0)), program.text(5), program.text(6),
                         program.text(7)});
    return fees;
}

bool sums(const Fee& by, const Fee& row) {
    return feerowsums(by.gs, !by.fl1.trimmed().isEmpty(), by.layer, row.row, row.layer);
}

// The lines that make the bill's 综合合价 (in an analysis of whole bills)
// or its 综合单价 (per bill unit): the lines above its 综合单价 (or, without
// one, its 综合合价) line that no other of them sums (直接工程费, 企业管理费,
// 利润 — not the 人工费 … that 直接工程费 sums). Their indexes in `fees`,
// and where the closing line goes (that 综合单价 or 综合合价 line); none
// when the program prints no 综合合价 (whole bills) or no 综合单价 (per unit).
struct Closing {
    QList<int> parts;
    int at = -1;
};

Closing closingof(const QList<Fee>& fees, bool wholebill) {
    Closing c;
    bool amount = false;
    for (int i = 0; i < fees.size(); ++i) {
        if (fees[i].dh == (wholebill ? u"hj"_s : u"dj"_s)) amount = true;
        if (c.at < 0 && (fees[i].dh == u"dj"_s || fees[i].dh == u"hj"_s)) c.at = i;
    }
    if (!amount || (!wholebill && fees[c.at].dh != u"dj"_s)) return {};
    for (int i = 0; i < c.at; ++i) {
        bool summed = false;
        for (int j = 0; j < c.at && !summed; ++j) summed = j != i && sums(fees[j], fees[i]);
        if (!summed) c.parts << i;
    }
    if (c.parts.isEmpty()) return {};
    return c;
}

// The lines of a bill's own parts per unit (人工费 … 主材费, named as the
// resource classes, and the rows coded glf and lr) take the parts as every
// report prints them (bill_unit_parts.h), where the parts make the bill's
// 综合单价 and each part has one line.
void ownparts(const QList<Fee>& fees, QList<std::optional<double>>& values, const BillUnitParts& parts) {
    if (!parts.closes) return;
    const std::array<std::pair<double, std::function<bool(const Fee&)>>, 7> owners{{
        {parts.labour, [](const Fee& f) { return f.mc == u"人工费"_s; }},
        {parts.material, [](const Fee& f) { return f.mc == u"材料费"_s; }},
        {parts.machine, [](const Fee& f) { return f.mc == u"机械费"_s; }},
        {parts.mainmaterial, [](const Fee& f) { return f.mc == u"主材费"_s; }},
        {parts.overhead, [](const Fee& f) { return f.dh.compare(u"glf"_s, Qt::CaseInsensitive) == 0; }},
        {parts.profit, [](const Fee& f) { return f.dh.compare(u"lr"_s, Qt::CaseInsensitive) == 0; }},
        {parts.equipment, [](const Fee& f) { return f.mc == kEquipmentLine; }},
    }};
    QList<std::pair<int, double>> taken;
    for (size_t o = 0; o < owners.size(); ++o) {
        const auto& [part, owns] = owners[o];
        QList<int> lines;
        for (int i = 0; i < fees.size(); ++i)
            if (owns(fees[i])) lines << i;
        // Equipment a program has no line for gets a line of its own
        // (billfeelines).
        const bool ownline = o + 1 == owners.size();
        if (lines.size() > 1 || (lines.isEmpty() && part != 0 && !ownline)) return;
        if (!lines.isEmpty()) taken.append({lines.first(), part});
    }
    for (const auto& [i, part] : taken) values[i] = part;
}

// Under the resource lines of the group whose bottom row is `bottom`, one
// line per class where the class's lettered line (the fee line named as
// the class) is not the sum of the class's lines as printed: "…尾差" with
// the difference. The rows added.
int classtails(BuildContext& ctx, int bottom, const QList<Fee>& fees, const QList<std::optional<double>>& values,
               int nextamount) {
    grid::GridData& b = ctx.buffer;
    const QString g = poscell(ctx, bottom, u"索引"_s);
    struct Class {
        QString k;
        int last = 0;
        qint64 cents = 0;
    };
    QHash<QString, Class> classes;  // by class name
    for (int r = bottom; r >= 1 && poscell(ctx, r, u"索引"_s) == g; --r) {
        const QString k = poscell(ctx, r, u"类别"_s);
        const QString name = classname(ctx, k);
        if (name.isEmpty() || poscell(ctx, r, u"编码"_s) == u"glf"_s) continue;  // the fee is no resource
        Class& c = classes[name];
        if (c.k.isEmpty()) c = {k, r, 0};
        c.cents += std::llround(lineamount(ctx, r) * 100);
    }
    QList<std::pair<Class, qint64>> tails;  // each class's line and the cents it lacks
    for (int i = 0; i < fees.size(); ++i) {
        const auto it = classes.constFind(fees[i].mc);
        if (it == classes.cend() || !values[i]) continue;
        if (const qint64 tail = std::llround(*values[i] * 100) - it->cents; tail != 0) tails.append({*it, tail});
    }
    std::sort(tails.begin(), tails.end(), [](const auto& x, const auto& y) { return x.first.last > y.first.last; });
    for (const auto& [c, tail] : tails) {
        const int at = c.last + 1;
        b.insertRows(at);
        copycells(ctx, c.last, at, 1);
        otherline(ctx, at, classname(ctx, c.k) + kTailLine, double(tail) / 100, nextamount);
    }
    return int(tails.size());
}

}  // namespace

void billfeelines(BuildContext& ctx) {
    grid::GridData& b = ctx.buffer;
    const int ix = ctx.positions.at(u"索引"_s);
    if (ix <= 0) return;
    const int billcells = ctx.positions.at(u"清单编码"_s);
    const bool wholebill = ctx.title.contains(u"合价分析表"_s);

    // The bill and its fee amounts F1 … F40 (the fee program's row n in Fn);
    // its figures per unit.
    QString sql = u"SELECT fy, bg, gcl, hj, xs"_s;
    for (int i = 1; i <= 40; ++i) sql += u", F%1"_s.arg(i);
    sql += u" FROM tjb WHERE id1 = ? AND lb = ? AND glid = ?"_s;
    Lookup bill(ctx, sql);
    Lookup perunit(ctx, u"SELECT "_s + billunitcolumns() + u" FROM tjb WHERE id1 = ? AND lb = ? AND glid = ?"_s);
    Lookup program(ctx,
                   u"SELECT mc1, note, mc, fl1, row, dh, gs, LayerID FROM zjb WHERE fy = ? AND glid = ? "
                   "ORDER BY row"_s);

    const int nextamount = amountneighbour(ctx);
    QString G;
    for (int bottom = b.rowCount() - 1; bottom >= 1; --bottom) {
        const QString g = b.text(bottom, ix);
        if (g == G) continue;
        G = g;
        const bool found = bill.first({groupvalue(g), u"清单"_s, unitof(ctx)});
        QString F = QString::number(ctx.feeprogram);
        std::optional<double> gcl, hj, xs;
        QList<std::optional<double>> amounts;
        if (found) {
            F = bill.text(0);
            if (F.isEmpty()) F = bill.number(1).value_or(1) == 1 ? u"1"_s : u"10"_s;
            ctx.feeprogram = F.toInt();
            gcl = bill.number(2);
            hj = bill.number(3);
            xs = bill.number(4);
            for (int i = 1; i <= 40; ++i) amounts.append(bill.number(4 + i));
        }
        const QList<Fee> fees = feerows(program, F, ctx);
        // A line of the bill's; its amount is a printed figure or empty.
        const auto addline = [&](int q, const QString& number, const QString& name, const QString& unit,
                                 const QString& rate, const std::optional<double>& v) {
            b.insertRows(q);
            copycells(ctx, bottom, q, billcells);
            setposcell(ctx, q, u"序号"_s, number);
            setposcell(ctx, q, u"费用名称"_s, u"间接费"_s);
            setposcell(ctx, q, u"索引"_s, g);
            if (!unit.isEmpty()) setposcell(ctx, q, u"单位"_s, unit);
            if (!rate.isEmpty()) setposcell(ctx, q, u"费率"_s, rate);
            setposcell(ctx, q, u"名称"_s, name);
            setposcell(ctx, q, u"市场合价"_s, v ? numtext(*v) : QString());
        };
        // The amount of each line: the unit price itself on the "dj" row and
        // the bill's 合价 as the sheet holds it on the "hj" row (the fee row's
        // own amount sums the items unrounded, a few cents off the rounded
        // unit price times the quantity); else the bill's amount of that fee
        // row, per bill unit unless the report is for whole bills; empty when
        // it cannot be computed. Each is the figure printed, to the cent.
        QList<std::optional<double>> values;
        for (const Fee& f : fees) {
            std::optional<double> v;
            if (f.dh == u"dj"_s) {
                if (hj && gcl && *gcl != 0) v = *hj / *gcl;
            } else if (f.dh == u"hj"_s) {
                v = hj;
            } else if (f.row >= 1 && f.row <= amounts.size() && amounts[f.row - 1]) {
                const double fv = *amounts[f.row - 1];
                // Per bill unit: by the bill's xs, or its quantity where the
                // sheet has not written xs.
                const std::optional<double> per = xs && *xs != 0 ? xs : gcl;
                if (wholebill)
                    v = fv;
                else if (per && *per != 0)
                    v = fv / *per;
            }
            if (v) v = num::roundHalfEven(*v, 2);
            values << v;
        }
        // The lines of the bill's parts print them as every report does:
        // per bill unit, or for the whole bill those times its quantity.
        std::optional<BillUnitParts> parts;
        if (found && !wholebill) parts = unitparts(perunit, g, ctx);
        if (found && wholebill && gcl && hj) parts = wholebillparts(perunit, g, ctx, *gcl, *hj);
        if (parts) ownparts(fees, values, *parts);
        // The equipment the bill holds (priced by a program of its own, so
        // in no line of the bill's program) is a part of its price: a line
        // 设备费 of its own, among the lines that make the 综合单价 or the
        // 综合合价, where the program has no line of that name.
        std::optional<double> equipment;
        if (found &&
            std::none_of(fees.cbegin(), fees.cend(), [](const Fee& f) { return f.mc == kEquipmentLine; })) {
            if (parts)
                equipment = parts->equipment;
            else if (wholebill && gcl && perunit.first({groupvalue(g), u"清单"_s, unitof(ctx)}))
                equipment = num::roundHalfEven(perunit.number(7).value_or(0) * *gcl, 2);
            if (equipment && *equipment == 0) equipment.reset();
        }
        // A line that sums others (直接工程费 of 人工费 … 主材费) is the sum of
        // them as printed, not their unrounded sum rounded on its own.
        for (int i = 0; i < fees.size(); ++i) {
            if (fees[i].dh == u"dj"_s || fees[i].dh == u"hj"_s) continue;
            qint64 cents = 0;
            bool any = false;
            for (int k = 0; k < i; ++k)
                if (sums(fees[i], fees[k]) && values[k]) {
                    cents += qRound64(*values[k] * 100);
                    any = true;
                }
            if (any) values[i] = double(cents) / 100;
        }
        // The bill's 综合单价 (per bill unit) or 综合合价 (for whole bills) is
        // the estimate's, while the lines that make it are what its items
        // cost: a line of the difference stands above the 综合单价, so the
        // lines printed add up to the figure printed under them.
        const Closing closing = found && hj ? closingof(fees, wholebill) : Closing{};
        std::optional<double> tail;
        if (closing.at >= 0) {
            const std::optional<double> target = wholebill ? std::optional<double>(num::roundHalfEven(*hj, 2))
                                                           : values[closing.at];
            if (target) {
                qint64 partcents = equipment ? qRound64(*equipment * 100) : 0;
                for (const int i : closing.parts)
                    if (values[i]) partcents += qRound64(*values[i] * 100);
                tail = double(qRound64(*target * 100) - partcents) / 100;
            }
        }
        // Each class's line closes the resource lines of its class printed
        // above it: a line of the difference stands under them where the
        // bill's own figure is not their sum.
        const int p = bottom + classtails(ctx, bottom, fees, values, nextamount);
        int q = p + 1;
        for (int i = 0; i < fees.size(); ++i) {
            const Fee& f = fees[i];
            if (i == closing.at && equipment)
                addline(q++, QString(), kEquipmentLine, u"元"_s, QString(), equipment);
            if (i == closing.at && tail && *tail != 0) addline(q++, QString(), kRoundingLine, u"元"_s, QString(), tail);
            QString name = f.mc, unit, rate;
            double r = 0;
            if (num::isNumeric(f.fl1, &r) && r == 100) {
                unit = u"元"_s;
            } else if (!num::isNumeric(f.fl1, &r)) {
                unit = u"%"_s;
            } else {
                if (r != 0) rate = f.fl1.trimmed();
                const qsizetype at = f.note.indexOf(u"*%"_s);
                if (at >= 0) name += u" "_s + f.note.left(at) + u"×"_s + f.fl1.trimmed() + u"%"_s;
                unit = u"%"_s;
            }
            addline(q++, f.mc1, name, unit, rate, values[i]);
        }
    }
}

// ---- origin headings ----

void sourcegroupheadings(BuildContext& ctx) {
    grid::GridData& b = ctx.buffer;
    const bool power = ctx.regioncode == u"D"_s || ctx.regioncode == u"Q"_s || ctx.regioncode == u"6"_s;
    const auto firstof = [&](const QString& source) {
        for (int r = 1; r < b.rowCount(); ++r)
            if (poscell(ctx, r, u"来源"_s) == source) return r;
        return 0;
    };
    if (const int r = firstof(u"2"_s)) {
        b.insertRows(r);
        setposcell(ctx, r, u"编码"_s, power ? u"[安装工程]:"_s : u"[措施项目]:"_s);
        setposcell(ctx, r, u"来源"_s, u"2"_s);
    }
    bool closing = false;
    if (const int r = firstof(u"1"_s)) {
        b.insertRows(r);
        setposcell(ctx, r, u"编码"_s, power ? u"[建筑工程]:"_s : u"[分部分项]:"_s);
        setposcell(ctx, r, u"来源"_s, u"1"_s);
        closing = true;
    }

    // Bottom to top: each run of one class gets its subtotal line above it;
    // a heading (a row without a class) shows its group's totals so far.
    struct Sums {
        double base = 0, market = 0;
    };
    QHash<QString, Sums> runs;
    Sums one, other;
    for (int r = b.rowCount() - 1; r >= 1; --r) {
        const QString k = poscell(ctx, r, u"类别"_s);
        const bool first = poscell(ctx, r, u"来源"_s) == u"1"_s;
        if (k.isEmpty()) {
            const Sums& t = first ? one : other;
            setposcell(ctx, r, u"定额合价"_s, numtext(t.base));
            setposcell(ctx, r, u"市场合价"_s, numtext(t.market));
            continue;
        }
        Sums& s = runs[k];
        // As the lines print them: each subtotal is the sum of its lines.
        s.base += printedamount(ctx, u"定额合价"_s, cellnumber(poscell(ctx, r, u"定额合价"_s)));
        s.market += printedamount(ctx, u"市场合价"_s, cellnumber(poscell(ctx, r, u"市场合价"_s)));
        if (r == 1 || poscell(ctx, r - 1, u"类别"_s) != k) {
            Sums& t = first ? one : other;
            t.base += s.base;
            t.market += s.market;
            b.insertRows(r);
            setposcell(ctx, r, u"名称"_s, u"["_s + classname(ctx, k).left(2) + u"]:"_s);
            setposcell(ctx, r, u"定额合价"_s, numtext(s.base));
            setposcell(ctx, r, u"市场合价"_s, numtext(s.market));
            s = {};
        }
    }
    // The closing line totals what the report lists: both groups.
    if (closing) {
        const int r = b.appendRow();
        setposcell(ctx, r, u"名称"_s, u"合计:"_s);
        setposcell(ctx, r, u"定额合价"_s, numtext(one.base + other.base));
        setposcell(ctx, r, u"市场合价"_s, numtext(one.market + other.market));
    }
}

// ---- names and layouts ----

void firstlinenames(BuildContext& ctx) {
    for (int r = 1; r < ctx.buffer.rowCount(); ++r) {
        if (poscell(ctx, r, u"类别"_s) == u"清单"_s) continue;
        const QString name = poscell(ctx, r, u"名称"_s);
        if (name.contains(QLatin1Char('\n'))) setposcell(ctx, r, u"名称"_s, firstline(name));
    }
}

namespace {

// Data rows in ascending numeric order of column `col` (a row without a
// number counts as 0); rows of equal value keep their order, hidden rows
// stay hidden.
void sortrows(grid::GridData& b, int col) {
    struct Row {
        double key;
        QStringList cells;
        bool hidden;
    };
    QList<Row> rows;
    for (int r = 1; r < b.rowCount(); ++r) {
        Row row{cellnumber(b.text(r, col)), {}, b.isRowHidden(r)};
        for (int c = 0; c < b.colCount(); ++c) row.cells << b.text(r, c);
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.key < y.key; });
    for (int r = 1; r < b.rowCount(); ++r) {
        const Row& row = rows[r - 1];
        for (int c = 0; c < b.colCount(); ++c) b.setText(r, c, row.cells[c]);
        b.setRowHidden(r, row.hidden);
    }
}

// A bill's line prints its parts per unit as every report prints them
// (bill_unit_parts.h): 材料费 with its main material in it, and its equipment
// in 设备费 where the report has that column. `bill` looks
// the bill up by its number (the row's 序号). Parts that do not make the
// bill's 综合单价 are each printed as the row holds them.
void billunitline(BuildContext& ctx, Lookup& bill, int r) {
    const auto parts = unitparts(bill, poscell(ctx, r, u"序号"_s), ctx);
    if (!parts || !parts->closes) return;  // each printed as the row holds it
    const std::pair<const char16_t*, double> cells[] = {
        {u"人工费", parts->labour},  {u"材料费", parts->material + parts->mainmaterial},
        {u"机械费", parts->machine}, {u"管理费", parts->overhead},
        {u"利润费", parts->profit},  {u"设备费", parts->equipment}};
    for (const auto& [position, value] : cells) setposcell(ctx, r, QString::fromUtf16(position), numtext(printed(value)));
}

// Each bill row becomes its group's "小计" line after its item rows; every
// item row shows the bill's number, code, name and price with its own name
// (its quota code first under option 45) as work content. Where the bill's
// 合价 is not the sum of its items' as printed (its 综合单价, rounded to the
// cent, times its quantity), a line of the difference stands above its
// 小计.
void billitemlayout(BuildContext& ctx) {
    grid::GridData& b = ctx.buffer;
    Lookup bill(ctx, u"SELECT "_s + billunitcolumns() + u" FROM tjb WHERE id1 = ? AND lb = ? AND glid = ?"_s);
    int n = 1, previous = 0;
    QString S, C, U, N;
    for (int r = 1; r < b.rowCount(); ++r) {
        if (poscell(ctx, r, u"类别"_s) == u"清单"_s) {
            billunitline(ctx, bill, r);
            S = poscell(ctx, r, u"序号"_s);
            C = poscell(ctx, r, u"编码"_s);
            U = poscell(ctx, r, u"单价"_s);
            N = poscell(ctx, r, u"名称"_s);
            setposcell(ctx, r, u"工作内容"_s, u"小计"_s);
            if (previous) setposcell(ctx, previous, u"类别"_s, QString::number(n));
            setposcell(ctx, r, u"定额编号"_s, QString());
            previous = r;
            ++n;
            continue;
        }
        if (C.isEmpty()) break;
        QString t = firstline(poscell(ctx, r, u"名称"_s));
        if (option(ctx, 45)) t = u"["_s + poscell(ctx, r, u"编码"_s) + u"] "_s + t;
        setposcell(ctx, r, u"序号"_s, S);
        setposcell(ctx, r, u"工作内容"_s, t);
        setposcell(ctx, r, u"编码"_s, C);
        setposcell(ctx, r, u"单价"_s, U);
        setposcell(ctx, r, u"名称"_s, N);
        setposcell(ctx, r, u"类别"_s, QString::number(n));
        ++n;
    }
    if (previous) setposcell(ctx, previous, u"类别"_s, QString::number(n));
    if (const int col = ctx.positions.at(u"类别"_s); col > 0) sortrows(b, col);

    // The items of each 小计, as printed, and the line of what its 合价
    // holds beyond them.
    qint64 items = 0;
    for (int r = 1; r < b.rowCount(); ++r) {
        const qint64 amount = std::llround(printedamount(ctx, u"合价"_s, cellnumber(poscell(ctx, r, u"合价"_s))) * 100);
        if (poscell(ctx, r, u"工作内容"_s) != u"小计"_s) {
            items += amount;
            continue;
        }
        const qint64 tail = amount - items;
        items = 0;
        if (tail == 0) continue;
        b.insertRows(r);
        for (const QString& position : {u"序号"_s, u"编码"_s, u"名称"_s, u"单价"_s, u"类别"_s})
            setposcell(ctx, r, position, poscell(ctx, r + 1, position));
        setposcell(ctx, r, u"工作内容"_s, kRoundingLine);
        setposcell(ctx, r, u"单位"_s, u"元"_s);
        setposcell(ctx, r, u"合价"_s, numtext(double(tail) / 100));
        ++r;
    }
}

// Bill rows (a code without "+") are hidden; the rows below them carry the
// bill's code, price, subtotal and name with their own name as work content.
void formonelayout(BuildContext& ctx) {
    grid::GridData& b = ctx.buffer;
    QString C, U, T, N;
    for (int r = 1; r < b.rowCount(); ++r) {
        if (poscell(ctx, r, u"类别"_s) == u"清单"_s && !poscell(ctx, r, u"编码"_s).contains(QLatin1Char('+'))) {
            b.setRowHidden(r, true);
            C = poscell(ctx, r, u"编码"_s);
            U = poscell(ctx, r, u"单价"_s);
            T = poscell(ctx, r, u"小计"_s);
            N = poscell(ctx, r, u"名称"_s);
            continue;
        }
        if (C.isEmpty()) break;
        setposcell(ctx, r, u"工作内容"_s, firstline(poscell(ctx, r, u"名称"_s)));
        setposcell(ctx, r, u"编码"_s, C);
        setposcell(ctx, r, u"单价"_s, U);
        setposcell(ctx, r, u"小计"_s, T);
        setposcell(ctx, r, u"名称"_s, N);
    }
}

}  // namespace

void analysislayouts(BuildContext& ctx) {
    if (!ctx.positions.has(u"编码"_s) || !ctx.positions.has(u"工作内容"_s)) return;
    if (ctx.title == u"分部分项工程量清单综合单价分析表"_s) billitemlayout(ctx);
    if (ctx.title == u"综合单价分析表(格式一)"_s) formonelayout(ctx);
}

}  // namespace gj::reports
