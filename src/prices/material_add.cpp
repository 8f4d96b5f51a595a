/*
 * Adds a material, a machine or another resource to the sheet and fills the form it is entered in.
 * An entry is prefilled from the current row, adjusted when a type, a known name or a library code
 * is chosen, then checked and written by addmaterialrow. That writes either a new sheet row (tjb)
 * with one resource row (hlb), or a resource row in the composition of the current item, and then
 * prices the result. The same entry can also be saved to the user's material library. A type
 * travels as text such as "5-主材" and is split at the dash wherever its number or name is needed.
 */
#include "prices/material_add.h"

#include "calc/price_row.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "platform/db/recordset.h"
#include "prices/item_resources.h"
#include "prices/price_list.h"
#include "prices/user_materials.h"
#include "sheet/bill_codes.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "sheet/row_insert.h"

namespace gj::prices {

// The number before the dash is stored as the resource class (hlb.cjlb) and the text after it as
// the row's kind (tjb.lb), so both halves of an entry matter to addmaterialrow.
const QStringList& materialtypes() {
    static const QStringList types = {QStringLiteral("1-人工"), QStringLiteral("2-材料"), QStringLiteral("3-机械"),
                                      QStringLiteral("5-主材"), QStringLiteral("6-设备"), QStringLiteral("8-管理费"),
                                      QStringLiteral("9-暂定费")};
    return types;
}

// Takes the number of a type, not its text. A number outside the list, such as 4 or 7, gives an
// empty code.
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

// "5-主材" gives 5; text that does not start with a number before the dash gives 0, which has no
// default code.
int typenumber(const QString& type) { return type.section(QLatin1Char('-'), 0, 0).toInt(); }
// Everything after the first dash, so "5-主材" gives "主材"; text without a dash gives an empty name.
QString typename_(const QString& type) { return type.section(QLatin1Char('-'), 1); }

}  // namespace

// Without a grid for the current sheet the entry keeps just its caption, type and default code.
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
    // The row's quantity is multiplied by the factor found for its unit: a factor of 100 and a
    // quantity of 2.5 give "250".
    e.quantity = num::plainText(factor * num::val(g->text(r, 8)));
    return e;
}

// Returns the first problem in the order name, quota price, market price, or an empty string when
// there is none. Only blank text counts as missing, so a price of "0" passes.
QString materialentryproblem(const MaterialEntry& entry) {
    if (entry.name.trimmed().isEmpty()) return kNeedName;
    if (entry.quotaprice.trimmed().isEmpty()) return kNeedQuotaPrice;
    if (entry.marketprice.trimmed().isEmpty()) return kNeedMarketPrice;
    return {};
}

// Text without a dash returns with `changes` false and nothing else set. Both queries share one
// try block, so when the fee files cannot be read the names are not looked up either.
TypeChoice choosetype(project::ProjectSession& s, const QString& type) {
    TypeChoice c;
    if (!type.contains(QLatin1Char('-'))) return c;
    c.changes = true;
    const int t = typenumber(type);
    c.code = defaultmaterialcode(t);
    c.label = QStringLiteral("类型:");
    db::Database* d = s.projectdb && s.projectdb->isOpen() ? s.projectdb.get() : nullptr;
    try {
        if (t == 5) {
            c.label = QStringLiteral("主材供材方");
            c.supplies = {kOwnerSupplied, QStringLiteral("乙供材")};
            c.selected = QStringLiteral("乙供材");
        } else if (t == 6) {
            c.label = QStringLiteral("设备类别");
            if (d && s.curunit) {
                // The NULL test is needed because in SQL a NULL lb compared with -1 is not true,
                // and such rows would drop out.
                db::Recordset r = d->query(QStringLiteral("SELECT id, mc FROM fylist WHERE glid = ? AND id >= 26 AND "
                                                          "(lb IS NULL OR lb <> -1) ORDER BY id"),
                                           {*s.curunit});
                for (; !r.eof(); r.moveNext())
                    c.supplies << r.text(QStringLiteral("id")) + QLatin1Char('-') + r.text(QStringLiteral("mc"));
            }
            // The unit and the selection are set only when there is a fee file to choose; the last
            // one, with the highest id, is preselected.
            if (!c.supplies.isEmpty()) {
                c.unit = QStringLiteral("台");
                c.selected = c.supplies.back();
            }
        }
        if ((t == 5 || t == 6) && d) {
            // Grouping offers each name once, however many resource rows carry it.
            db::Recordset r = d->query(QStringLiteral("SELECT mc, sum(xs) FROM hlb WHERE cjlb = ? GROUP BY mc"), {t});
            for (; !r.eof(); r.moveNext()) c.names << r.text(QStringLiteral("mc"));
        }
    } catch (const db::DbError&) {
        // A project without these tables offers empty lists.
    }
    return c;
}

// Copies from the resource row of that name with the lowest stid. Type and quantity stay as
// entered, and the supply changes only when that row is owner-supplied. With no such row the entry
// is untouched.
bool fillfromname(project::ProjectSession& s, const QString& name, MaterialEntry& e) {
    if (!s.projectdb || !s.projectdb->isOpen()) return false;
    try {
        db::Recordset r = s.projectdb->query(
            QStringLiteral("SELECT cjid, dw, mc, dedj, scdj, note FROM hlb WHERE mc = ? ORDER BY stid LIMIT 1"), {name});
        if (r.eof()) return false;
        e.code = r.text(QStringLiteral("cjid"));
        e.unit = r.text(QStringLiteral("dw"));
        e.name = r.text(QStringLiteral("mc"));
        e.quotaprice = num::plainText(r.number(QStringLiteral("dedj")));
        e.marketprice = num::plainText(r.number(QStringLiteral("scdj")));
        if (r.text(QStringLiteral("note")) == kOwnerSupplied) e.supply = kOwnerSupplied;
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// Replaces name, unit and both prices; code, type, quantity and supply stay as they were. An
// unknown code leaves the entry unchanged.
bool fillfromlibrary(const QString& code, MaterialEntry& e) {
    const std::optional<UserMaterial> m = findusermaterial(usermaterials(), code);
    if (!m) return false;
    e.name = m->name;
    e.unit = m->unit;
    e.quotaprice = num::plainText(m->quotaprice);
    e.marketprice = num::plainText(m->marketprice);
    return true;
}

// Tag "1" puts the resource into the composition of the current row; any other tag inserts a new
// sheet row for it. True means the resource is stored, even if the pricing afterwards failed.
bool addmaterialrow(project::ProjectSession& s, const MaterialEntry& entry) {
    if (const QString problem = materialentryproblem(entry); !problem.isEmpty()) {
        ui::tell(problem, ui::Style::Information);
        return false;
    }
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return false;
    db::Database& d = *s.projectdb;
    const int t = typenumber(entry.type);
    const QString kind = typename_(entry.type);
    const bool composition = entry.tag == QStringLiteral("1");
    // The supply box: a fee file of the unit, or the supply of a material.
    QString feefile, supply;
    QVariant rate;
    // A supply of "27-设备" gives fee file "27" and looks up its rate; text without a dash, such as
    // "乙供材", is the supply itself. If the lookup fails the rate stays invalid and the row keeps
    // its own.
    if (entry.supply.contains(QLatin1Char('-'))) {
        feefile = entry.supply.section(QLatin1Char('-'), 0, 0).trimmed();
        try {
            rate = d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE row = 2 AND fy = ? AND glid = ?"),
                            {feefile, s.curunit ? QVariant(*s.curunit) : QVariant()});
        } catch (const db::DbError&) {
        }
    } else {
        supply = entry.supply;
    }
    const bool owner = supply == kOwnerSupplied;
    // The cursor's row and id are read before anything is inserted, because the link below must
    // name the row the user stood on, not the new one.
    const int cursor = g->currentRow();
    const qint64 cursorid = sheet::gridrowid(*g, cursor).value_or(0);
    const double quotaprice = num::val(entry.quotaprice);
    const double marketprice = num::val(entry.marketprice);
    const double quantity = num::val(entry.quantity);
    const QString base = entry.code.trimmed().isEmpty() ? defaultmaterialcode(t) : entry.code.trimmed();
    const QString code = resourcecode(s, base, entry.name.trimmed(), quotaprice, 0);

    int row = cursor;
    qint64 id = cursorid;
    if (!composition) {
        // The link goes to the quota item the cursor stood on.
        const qint64 link = g->text(cursor, 3) == QStringLiteral("子目") ? cursorid : 0;
        row = sheet::insertrow(s, sheet::kKindMaterial, s.cursheet);
        if (row <= 0) return false;
        // After the insertion the session's current row id is that of the new row, and the writes
        // below go to it.
        id = s.currowid;
        try {
            // COALESCE keeps the inserted row's own fy, gcf and sbfl where a null is passed: no
            // fee file, not owner-supplied, or no rate or not equipment. A quantity of 2.5 is
            // stored as the formula "2.5*1" and as the number 2.5.
            d.execute(QStringLiteral("UPDATE tjb SET deh = ?, debh = ?, mc = ?, lb = ?, jsgs = ?, gcl = ?, dw = ?, "
                                     "tz = ?, zc = ?, sh = 1, fy = COALESCE(?, fy), gcf = COALESCE(?, gcf), "
                                     "sbfl = COALESCE(?, sbfl) WHERE id = ?"),
                      {code, code, entry.name.trimmed(), kind, num::plainText(quantity) + QStringLiteral("*1"), quantity,
                       entry.unit, QString::number(link), marketprice, feefile.isEmpty() ? QVariant() : QVariant(feefile),
                       owner ? QVariant(kOwnerSupplied) : QVariant(),
                       kind == QStringLiteral("设备") && rate.isValid() ? rate : QVariant(), id});
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("增加%1未能完成：").arg(kind));
            return false;
        }
    } else if (id <= 0) {
        return false;
    } else if (const QString refused = compositionrefusal(s, id, true); !refused.isEmpty()) {
        // Only an item takes a resource into its composition: a bill or a
        // heading would turn into an estimate item.
        ui::tell(refused, ui::Style::Information);
        return false;
    }
    try {
        // The item's new marking and its resource row are committed together, so an item is not
        // marked as changed without the resource that changed it.
        db::Transaction tx(d);
        if (composition) {
            // An item with deid 0 becomes an estimate item (估价); any other keeps its kind and has
            // its base code marked with 扩.
            const qint64 deid = d.scalar(QStringLiteral("SELECT deid FROM tjb WHERE id = ?"), {id}).toLongLong();
            if (deid == 0) {
                d.execute(QStringLiteral("UPDATE tjb SET lb = '估价', check3 = -1 WHERE id = ?"), {id});
            } else {
                QString itemcode = d.scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}).toString();
                d.execute(QStringLiteral("UPDATE tjb SET deh = ? WHERE id = ?"),
                          {sheet::basequotacode(itemcode) + QStringLiteral("扩"), id});
            }
        }
        // In a composition shl carries the entered quantity, say 2.5. For a new row it is 1, since
        // the 2.5 already stands in the row's gcl and would otherwise count twice.
        d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, cjlb, dw, mc, shl, xs, dedj, scdj, sc, note, deh) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, -1, ?, '0')"),
                  {id, s.cursheet, code, t, entry.unit, entry.name.trimmed(), composition ? quantity : 1.0, quotaprice,
                   marketprice, owner ? kOwnerSupplied : QStringLiteral("增加")});
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("增加%1未能完成：").arg(kind));
        return false;
    }
    if (composition)
        if (grid::GridData* c = s.window.mstj(4)) c->setProperty("tag", code);
    // Runs after the commit, the row first and then the sheet's totals that build on it. A failure
    // here is told but does not undo the stored resource.
    try {
        calc::pricerow(s, *g, row, 1);
        calc::rollupsheet(s, 4);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("增加%1后未能计算：").arg(kind));
    }
    return true;
}

// Returns the text to show, for success as well as for failure, so a non-empty result does not
// mean an error. An empty one means the type had no dash and nothing was saved.
QString savematerialtolibrary(const MaterialEntry& e) {
    if (const QString problem = materialentryproblem(e); !problem.isEmpty()) return problem;
    if (!e.type.contains(QLatin1Char('-'))) return {};
    const QString code = e.code.trimmed();
    const QString name = e.name.trimmed();
    if (!saveusermaterial(usermaterials(), code, name, e.unit, num::val(e.quotaprice), num::val(e.marketprice),
                          typenumber(e.type)))
        return QStringLiteral("未能补充[%1] [%2]材料到库中：用户补充材料库没有打开或不能写入。").arg(code, name);
    return QStringLiteral("已成功补充[") + code + QStringLiteral("] [") + name + QStringLiteral("]材料到库中");
}

}  // namespace gj::prices
