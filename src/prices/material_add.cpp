#include "prices/material_add.h"

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::prices {

const QStringList& materialtypes() {
    static const QStringList types = {QStringLiteral("1-人工"), QStringLiteral("2-材料"), QStringLiteral("3-机械"),
                                      QStringLiteral("5-主材"), QStringLiteral("6-设备"), QStringLiteral("8-管理费"),
                                      QStringLiteral("9-暂定费")};
    return types;
}

QString defaultmaterialcode(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("rgf001");
    case 2:
        return QStringLiteral("clf001");
    case 3:
        return QStringLiteral("jxf001");
    case 5:
        return QStringLiteral("zcf001");
    case 6:
        return QStringLiteral("sbf001");
    case 8:
        return QStringLiteral("glf");
    case 9:
        return QStringLiteral("zdj001");
    default:
        return {};
    }
}

namespace {

int typenumber(const QString& type) { return type.section(QLatin1Char('-'), 0, 0).toInt(); }
QString typename_(const QString& type) { return type.section(QLatin1Char('-'), 1); }

}  // namespace

MaterialEntry materialentryfor(project::ProjectSession& session, bool main) {
    MaterialEntry e;
    e.caption = main ? QStringLiteral("增加主材") : QStringLiteral("增加设备");
    e.type = main ? QStringLiteral("5-主材") : QStringLiteral("6-设备");
    e.code = defaultmaterialcode(typenumber(e.type));
    const grid::GridData* g = session.window.mstj(session.cursheet);
    if (!g) return e;
    const int r = g->currentRow();
    e.name = g->text(r, 4);
    QString unit = g->text(r, 5);
    const double factor = common::unitfactor(unit);
    e.unit = unit;
    e.quantity = num::plainText(factor * num::val(g->text(r, 8)));
    return e;
}

QString materialentryproblem(const MaterialEntry& entry) {
    if (entry.name.trimmed().isEmpty()) return kNeedName;
    if (entry.quotaprice.trimmed().isEmpty()) return kNeedQuotaPrice;
    if (entry.marketprice.trimmed().isEmpty()) return kNeedMarketPrice;
    return {};
}

bool addmaterialrow(project::ProjectSession& s, const MaterialEntry& entry) {
    if (const QString problem = materialentryproblem(entry); !problem.isEmpty()) {
        ui::tell(problem, ui::Style::Information);
        return false;
    }
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return false;
    const int t = typenumber(entry.type);
    // The link goes to the quota item the cursor stood on.
    const int cursor = g->currentRow();
    const qint64 owner =
        g->text(cursor, 3) == QStringLiteral("子目") ? sheet::gridrowid(*g, cursor).value_or(0) : 0;
    const double quotaprice = num::val(entry.quotaprice);
    const double marketprice = num::val(entry.marketprice);
    const double quantity = num::val(entry.quantity);
    const QString base = entry.code.trimmed().isEmpty() ? defaultmaterialcode(t) : entry.code.trimmed();
    const QString code = resourcecode(s, base, entry.name.trimmed(), quotaprice, 0);

    const int row = sheet::insertrow(s, sheet::kKindMaterial, s.cursheet);
    if (row <= 0) return false;
    const qint64 id = s.currowid;
    db::Database& d = *s.projectdb;
    try {
        db::Transaction tx(d);
        d.execute(QStringLiteral("UPDATE tjb SET deh = ?, debh = ?, mc = ?, lb = ?, jsgs = ?, gcl = ?, dw = ?, "
                                 "tz = ?, zc = ?, sh = 1 WHERE id = ?"),
                  {code, code, entry.name.trimmed(), typename_(entry.type),
                   num::plainText(quantity) + QStringLiteral("*1"), quantity, entry.unit,
                   owner ? QVariant(QString::number(owner)) : QVariant(QString()), marketprice, id});
        d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, cjlb, dw, mc, shl, xs, dedj, scdj, sc, note, deh) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?, ?, 1, ?, '0')"),
                  {id, s.cursheet, code, t, entry.unit, entry.name.trimmed(), quotaprice, marketprice,
                   QStringLiteral("增加")});
        tx.commit();
        calc::pricerow(s, *g, row, 1);
        calc::rollupsheet(s, 4);
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("增加%1未能完成：%2").arg(typename_(entry.type), e.message()), ui::Style::Exclamation);
        return false;
    }
    return true;
}

}  // namespace gj::prices
