// What both layouts of .prj files share: the sheet they fill emptied in the
// target unit, unit rows named, every row given its outline level; and
// the rules and second pass of the other costs.
#include <QHash>
#include <QMultiMap>
#include <QSet>
#include <algorithm>
#include <functional>

#include "exchange/foreign/prj_steps.h"
#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange::prj {

qint64 emptysheet(Import& im) {
    bwepc::deleterows(im.d, QStringLiteral("glid = ? AND bg = ?"), {im.unit, im.sheet});
    return common::nexttjbid(im.d) + 1;
}

QString unitrowname(const QString& name) {
    const qsizetype bracket = name.indexOf(QChar(0xFF09));  // "）"
    if (bracket < 0 || name.contains(QLatin1Char(' '))) return name;
    return name.left(bracket + 1) + QLatin1Char(' ') + name.mid(bracket + 1);
}

QString commissioningcode(const QString& name) {
    QString code;
    if (name.contains(QStringLiteral("整套"))) code = QStringLiteral("ZTTS");
    if (name.contains(QStringLiteral("分系统"))) code = QStringLiteral("STTS");
    if (name.contains(QStringLiteral("单体"))) code = QStringLiteral("DTTS");
    if (name.contains(QStringLiteral("特殊"))) code = QStringLiteral("TSTS");
    return code;
}

void levelpass(Import& im) {
    struct Row {
        qint64 id;
        QString lb;
        int lbid;
        QString zj;
    };
    QHash<qint64, Row> rows;
    QList<qint64> tops;
    QMultiMap<qint64, std::pair<double, qint64>> children;  // parent -> (syid, id)
    for (db::Recordset rs = im.d.query(
             QStringLiteral("SELECT id, dwxs, syid, lb, lbid, zj FROM tjb WHERE glid = ? AND bg = ? ORDER BY syid, id"),
             {im.unit, im.sheet});
         !rs.eof(); rs.moveNext()) {
        const qint64 id = qint64(rs.number(QStringLiteral("id")));
        const int lbid = int(rs.number(QStringLiteral("lbid")));
        rows.insert(id, {id, rs.text(QStringLiteral("lb")), lbid, rs.text(QStringLiteral("zj"))});
        if (lbid == 0)
            tops << id;
        else
            children.insert(qint64(rs.number(QStringLiteral("dwxs"))), {rs.number(QStringLiteral("syid")), id});
    }
    const auto& names = common::programstate().levelnames;
    static const QStringList keep = {QStringLiteral("子目"), QStringLiteral("主材"), QStringLiteral("设备")};
    int z = 0;
    QSet<qint64> changed;
    std::function<void(qint64, int)> walk = [&](qint64 parent, int depth) {
        if (depth > 8) return;
        QList<std::pair<double, qint64>> kids = children.values(parent);
        std::stable_sort(kids.begin(), kids.end());
        for (const auto& [syid, id] : kids) {
            Row& r = rows[id];
            r.lbid = depth;
            if (!keep.contains(r.lb)) r.lb = names[size_t(depth)];
            if (depth == 2) r.zj = QString::number(++z);
            changed.insert(id);
            walk(id, depth + 1);
        }
    };
    for (qint64 top : tops) walk(top, 1);
    for (qint64 id : changed) {
        const Row& r = rows.value(id);
        im.d.execute(QStringLiteral("UPDATE tjb SET lbid = ?, lb = ?, zj = ? WHERE id = ?"),
                     {r.lbid, r.lb, r.zj.isEmpty() ? QVariant() : QVariant(r.zj), id});
    }
}

void othercostnamerules(const QString& mc, const QString& bl, QChar sep, QVariant& gs, QString& lb) {
    if (mc == QStringLiteral("勘察费")) {
        gs = QStringLiteral("KCF");
        lb = QStringLiteral("计算");
    } else if (mc == QStringLiteral("设计费")) {
        gs = QStringLiteral("SJF");
        lb = QStringLiteral("计算");
    }
    if (!bl.contains(sep)) return;
    const QString code = commissioningcode(mc);
    if (code.isEmpty()) return;
    gs = code;
    lb = QStringLiteral("定额");
}

namespace {

// The rows below the rows of the other costs, found in one pass: for each
// row holding an outline number, how many rows stand below it (their number
// starts with its own and the separator), the first of them and its direct
// sub-rows (no further separator), in table order. Ordered by number, the
// rows below a number follow one another, so each row is met once for each
// number above it that some row holds: the work grows with the rows and the
// length of their numbers, never with their square. A number several rows
// hold gives each row below it to one of them only, the nearest above it
// (else the first): the rows it sums are counted once in the total.
struct SubRows {
    int count = 0;
    int first = -1;
    QList<int> direct;
};

QHash<int, SubRows> subrowsof(const QStringList& numbers, QChar sep, QStringList& repeated) {
    QHash<QString, QList<int>> holders;  // number -> rows holding it, in table order
    QList<int> order;
    QList<qsizetype> lastsep;
    for (int k = 0; k < numbers.size(); ++k) {
        if (!numbers[k].isEmpty()) holders[numbers[k]].append(k);
        order.append(k);
        lastsep.append(numbers[k].lastIndexOf(sep));
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return numbers[a] < numbers[b]; });
    QHash<int, SubRows> out;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        const QString prefix = it.key() + sep;
        const auto lo = std::lower_bound(order.cbegin(), order.cend(), prefix,
                                         [&](int i, const QString& p) { return numbers[i] < p; });
        const auto hi = std::partition_point(lo, order.cend(), [&](int i) { return numbers[i].startsWith(prefix); });
        if (lo == hi) continue;
        const QList<int>& rows = *it;
        if (rows.size() > 1) repeated << it.key();
        for (auto c = lo; c != hi; ++c) {
            const int j = *c;
            const auto above = std::lower_bound(rows.cbegin(), rows.cend(), j);
            SubRows& sub = out[above == rows.cbegin() ? rows.first() : *(above - 1)];
            ++sub.count;
            if (sub.first < 0 || j < sub.first) sub.first = j;
            if (lastsep[j] == it.key().size()) sub.direct << j;
        }
    }
    for (SubRows& sub : out) std::sort(sub.direct.begin(), sub.direct.end());
    repeated.sort();
    return out;
}

}  // namespace

void othercostsecondpass(Import& im, QChar sep, bool onechild) {
    struct Row {
        qint64 key;  // rowid: the table has no index on syid and id
        int id;
        QString bl;
        QString gs;
        bool norate;
        bool total;
    };
    QList<Row> all;
    for (db::Recordset rs = im.d.query(
             QStringLiteral("SELECT rowid AS k, id, bl, gs, fl, hj FROM csxmb WHERE syid = ? ORDER BY id"), {im.unit});
         !rs.eof(); rs.moveNext())
        all.append({rs.field(QStringLiteral("k")).toLongLong(), int(rs.number(QStringLiteral("id"))),
                    rs.text(QStringLiteral("bl")), rs.text(QStringLiteral("gs")),
                    rs.isNull(QStringLiteral("fl")), rs.number(QStringLiteral("hj")) != 0});
    QStringList outline, numbers;
    for (const Row& r : all) {
        outline << QString(r.bl).replace(sep, QLatin1Char('.'));
        numbers << r.bl;
    }
    const QStringList layers = bwepc::layersof(outline, outline);
    QStringList repeated;
    const QHash<int, SubRows> subrows = subrowsof(numbers, sep, repeated);
    if (!repeated.isEmpty())
        im.report.note(QStringLiteral("其他费用中有%1个编号不止一行使用（%2），其下级费用只计入上方最近的同编号行")
                           .arg(repeated.size())
                           .arg(repeated.mid(0, 10).join(QStringLiteral("、")) +
                                (repeated.size() > 10 ? QStringLiteral("…") : QString())));
    const auto ref = [&all](int k) { return QStringLiteral("F%1").arg(all.at(k).id); };
    int n = 1;
    for (int k = 0; k < all.size(); ++k) {
        im.rowsdone(k, all.size());
        const Row& r = all.at(k);
        QVariant st;
        if (!r.bl.contains(sep) && !r.total) st = QStringLiteral("_%1").arg(n++);
        double v = 0;
        QVariant gs = r.gs.isEmpty() ? QVariant() : QVariant(r.gs);
        bool sums = false;
        if (r.norate && (r.gs.isEmpty() || num::isNumeric(r.gs, &v)) && !r.bl.isEmpty()) {
            if (const auto it = subrows.constFind(k); it != subrows.cend()) {
                if (onechild && it->count == 1) {
                    gs = ref(it->first);
                } else {
                    QStringList direct;
                    for (int j : it->direct) direct << ref(j);
                    gs = direct.join(QLatin1Char('+'));
                }
                sums = true;
            }
        }
        im.d.execute(sums ? QStringLiteral("UPDATE csxmb SET note = NULL, st = ?, LayerID = ?, gs = ?, lb = NULL "
                                           "WHERE rowid = ?")
                          : QStringLiteral("UPDATE csxmb SET note = NULL, st = ?, LayerID = ?, gs = ? WHERE rowid = ?"),
                     {st, layers.at(k), gs, r.key});
    }
    bwepc::checkformulas(im, QStringLiteral("csxmb"), feetablevocabulary(im.d, im.unit));
}

}  // namespace gj::exchange::prj
