// What both layouts of .prj files do to the sheet they fill: empty it in
// the target unit, name unit rows, and give every row its outline level.
#include <QHash>
#include <QSet>
#include <functional>
#include <QMultiMap>

#include "exchange/foreign/prj_steps.h"
#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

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

}  // namespace gj::exchange::prj
