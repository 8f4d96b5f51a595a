// Divisions, items and resources of a format-A file into the item sheet,
// its commissioning rows into sheet 19, the equipment freight rates and the
// split table of mixes.
#include <cmath>

#include "exchange/foreign/bwepc_steps.h"
#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"

namespace gj::exchange::bwepc {

namespace {

// CostType values as the foreign file spells them. The rows written here carry the shorter 甲供材
// instead, so the two spellings are not interchangeable.
const QString kOwnerSupplied = QStringLiteral("甲供材料");
const QString kNoFees = QStringLiteral("不取费");

// Keeps a missing number apart from zero: an empty foreign field is bound as NULL, not as 0.
QVariant numberorempty(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
// A field's value; NULL when the row's table has no such field.
QVariant fieldvalue(const db::SourceRow& r, const QString& field) {
    return r.has(field) ? r.value(field) : QVariant();
}

// A factor of the foreign file; an empty one means none (1).
double factor(const db::SourceRow& r, const QString& field) { return r.number(field).value_or(1.0); }

// The class of a resource type; nullopt for a type none of the five.
std::optional<int> classoftype(const QString& type) {
    // Class 4 is not given here, because a mix arrives typed as 材料; resource() turns it into 4 by
    // its subType.
    if (type == QStringLiteral("人工")) return 1;
    if (type == QStringLiteral("材料")) return 2;
    if (type == QStringLiteral("机械")) return 3;
    if (type == QStringLiteral("主材")) return 5;
    if (type == QStringLiteral("设备")) return 6;
    return std::nullopt;
}
// A resource of a type the file does not name is priced as a material: it
// stays in the item's material cost, and its market price difference counts.
constexpr int kUnknownClass = 2;

}  // namespace

// `where` is put into the SQL text several times and its placeholders are bound from `params` each
// time, so it must be a condition on tjb columns written in code, with file values passed only
// through `params`.
void deleterows(db::Database& d, const QString& where, const QVariantList& params) {
    // Read before anything is deleted, since afterwards the highest id could no longer be found.
    // With no matching rows max() gives NULL and the last step is passed over.
    const QVariant top = d.scalar(QStringLiteral("SELECT max(id) FROM tjb WHERE %1").arg(where), params);
    // The detail records go first: they are found through the tjb rows, so deleting those first
    // would leave the details behind with nothing to select them by.
    for (const char* detail : {"hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr"})
        d.execute(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM tjb WHERE %2)")
                      .arg(QString::fromLatin1(detail), where),
                  params);
    d.execute(QStringLiteral("DELETE FROM tjb WHERE %1").arg(where), params);
    if (!top.isNull() && top.isValid()) common::keeptjbid(d, top.toLongLong());
}

namespace {

// What the resources of one item add up to in each cost class, at the foreign budget prices and
// with the factors applied. resource() fills it and adjust() compares it with the quota costs the
// file states.
struct ClassSums {
    double labour = 0, material = 0, machine = 0;
};

// Writes the item sheet in one pass over the divisions. The fee file in force and the numbering of
// equipment and main materials carry over from one division to the next, so the order of the
// divisions affects the result, and a writer serves one run only.
class ItemWriter {
public:
    explicit ItemWriter(Import& im) : m_im(im) {}

    // Returns false before anything is written or deleted when the file has no divisions, so the
    // old sheet is still whole at that point.
    bool run() {
        QList<db::SourceRow> divisions = m_im.table(kDivisions).rows();
        if (divisions.isEmpty()) return false;
        const bool building = m_im.sheet == 1;
        // A parent's layer code is the beginning of its children's codes (001, then 001002), so
        // sorting by code puts each parent ahead of its children. The parent lookup below depends
        // on this.
        db::sortrows(divisions, {QStringLiteral("PrjType"), building ? QStringLiteral("JzLayerID")
                                                                      : QStringLiteral("AzLayerID")});
        m_s = m_im.sheet;
        // The top row (lbid 0) is spared, for rootrow() to find again. The delete comes before
        // nexttjbid() so that the ids it holds back are already taken into account.
        deleterows(m_im.d, QStringLiteral("glid = ? AND bg = ? AND lbid <> 0"), {m_im.unit, m_s});
        m_im.nextid = common::nexttjbid(m_im.d);
        // May use up an id, so it has to follow the setting of nextid. It also comes before the
        // order number is read: a new top row has syid 0, which makes the first division 1.
        m_root = rootrow();
        // One running order number, after the rows the sheet keeps.
        m_im.nextsyid = m_im.d.scalar(QStringLiteral("SELECT coalesce(max(syid), 0) + 1 FROM tjb WHERE glid = ? AND bg = ?"),
                                      {m_im.unit, m_s})
                            .toInt();
        // Until a division names its own fee file, rows take the last one this import created, or
        // NULL when it created none.
        m_fee = m_im.feefiles.isEmpty() ? QVariant() : QVariant(QString::number(m_im.feefiles.last()));

        // Maps a depth to the id of the division last written at that depth. Depth 0 is never
        // stored, so first-level divisions fall through to the top row.
        QMap<int, qint64> parents;
        // Counts second-level divisions and starts again at each division that has no stored
        // parent. The codes 001, 001001, 001001001, 001002, 002 get 0, 1, 1, 2, 0 in zj.
        int z = 0;
        for (const db::SourceRow& div : divisions) {
            // The loop variable refers into the list itself, so the pointer difference is the
            // row's index; iterating over copies would break it. The call throws db::ReadStopped
            // when the watcher asks to stop.
            m_im.rowsdone(&div - divisions.constData(), divisions.size());
            // The depth comes from the code column of the row's own type, while the layer and key
            // below come from the column of the sheet being written. Three characters make one
            // level: 001002 has six, so depth 2.
            const bool ownbuilding = div.text(QStringLiteral("PrjType")) == QStringLiteral("建筑");
            int depth = int(div.text(ownbuilding ? QStringLiteral("JzLayerID") : QStringLiteral("AzLayerID")).size()) / 3;
            if (depth < 1) {
                m_im.report.note(QStringLiteral("%1：没有层次编码，按第一层导入").arg(rowplace(kDivisions, div.index())));
                depth = 1;
            }
            const QString layer = div.text(building ? QStringLiteral("JzLayerID") : QStringLiteral("AzLayerID"));
            const QVariant key = fieldvalue(div, building ? QStringLiteral("jzItemID") : QStringLiteral("AzItemID"));
            QList<db::SourceRow> quantities = m_im.rowsby(kQuantities, QStringLiteral("ItemId"), key);
            db::sortrows(quantities, {QStringLiteral("SortID")});
            // Done before the division is inserted, because the division's own row carries the fee
            // file too. A division without quantities leaves the current choice alone.
            if (!quantities.isEmpty()) choosefeefile(layer);

            const bool stored = parents.contains(depth - 1);
            const qint64 parent = stored ? parents.value(depth - 1) : m_root;
            if (!stored) z = 0;
            if (depth == 2) ++z;
            const qint64 id = m_im.nextid++;
            // The level names are indexed by depth; depths beyond 9 share the last name used here,
            // which keeps the index within bounds, while lbid still stores the true depth.
            const auto& names = common::programstate().levelnames;
            m_im.d.execute(
                QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, fy, mc, gcl, dezcf, dejgc, "
                               "jgc, zj, dj, hj, zjid) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1, 0, 0, 0, ?, 0, 0, 0)"),
                {id, m_im.unit, m_s, m_im.nextsyid++, depth, parent, names[size_t(std::min(depth, 9))], m_fee,
                 div.text(QStringLiteral("OrderID")) + QStringLiteral(" ") + div.text(QStringLiteral("ItemName")),
                 QString::number(z)});
            parents.insert(depth, id);
            m_im.report.count(QStringLiteral("分部"));

            for (const db::SourceRow& q : quantities) {
                // Commissioning quantities are left out of this sheet; commissioningsheet() fills
                // sheet 19 from a table of its own.
                if (q.text(QStringLiteral("QtyType")) == QStringLiteral("调试")) continue;
                item(q, id, depth + 1);
            }
            lumpsum(layer, id, depth + 1);
        }
        return true;
    }

private:
    // The unit's top row of the sheet, made when the sheet has none.
    qint64 rootrow() {
        // A top row that is already there is reused with its id and name; the lowest id wins if
        // there are several.
        const QVariant id = m_im.d.scalar(
            QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ? AND lbid = 0 ORDER BY id"), {m_im.unit, m_s});
        if (id.isValid() && !id.isNull()) return id.toLongLong();
        const qint64 root = m_im.nextid++;
        const QString name = m_im.d.scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {m_im.unit}).toString();
        m_im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, mc, gcl, dj, hj, "
                                      "zjid) VALUES (?, ?, ?, 0, 0, 0, '工程', 0, ?, 1, 0, 0, 0)"),
                       {root, m_im.unit, m_s, name});
        return root;
    }

    // The fee file the division's leaf summary names, which serves the
    // division and the items after it.
    void choosefeefile(const QString& layer) {
        // Without a summary row, or when its code matches no fee file, m_fee stays as the earlier
        // divisions left it.
        const std::optional<db::SourceRow> leaf = m_im.firstby(kLeafSummary, QStringLiteral("LayerID"), layer);
        if (!leaf) return;
        const QString code = leaf->text(QStringLiteral("OutlayCode"));
        // A fee file this import made comes first, then one the unit had.
        for (int id : m_im.feefiles) {
            const QVariant mc =
                m_im.d.scalar(QStringLiteral("SELECT mc FROM fylist WHERE id = ? AND glid = ?"), {id, m_im.unit});
            if (mc.toString().compare(code, Qt::CaseInsensitive) == 0) {
                m_fee = QString::number(id);
                return;
            }
        }
        const QVariant id = m_im.d.scalar(
            QStringLiteral("SELECT id FROM fylist WHERE mc = ? AND glid = ? ORDER BY id"), {code, m_im.unit});
        if (id.isValid() && !id.isNull()) m_fee = num::plainText(id.toDouble());
    }

    // Writes one quantity as a tjb row and then its hlb records. These come from the file's
    // resources, from the row itself for a main material or equipment without any, or from
    // adjust(), which makes up the difference to the quota costs.
    void item(const db::SourceRow& q, qint64 parent, int level) {
        const QString type = q.text(QStringLiteral("QtyType"));
        const QString lb = type == QStringLiteral("定额") ? QStringLiteral("子目") : type;
        const bool main = lb == QStringLiteral("主材");
        const bool equipment = lb == QStringLiteral("设备");
        // Quota items, notes and fees get delb 3, the other types 4. The test uses the local name,
        // so 定额 has to be turned into 子目 first.
        const int delb = (lb == QStringLiteral("子目") || lb == QStringLiteral("注解") || lb == QStringLiteral("费用")) ? 3 : 4;
        const QString costtype = q.text(QStringLiteral("CostType"));
        const double def = factor(q, QStringLiteral("deDEFxs"));

        QString deh = q.text(QStringLiteral("CodeTag")) + q.text(QStringLiteral("Code"));
        // The factor becomes part of the code only when it is given and differs from 1: code A1
        // with factor 1.5 is stored as A1*1.5. The bare code stays in debh.
        if (const auto x = q.number(QStringLiteral("deDEFxs")); x && *x != 1)
            deh += QStringLiteral("*") + num::plainText(*x);
        QVariant fee = m_fee;
        if (equipment) {
            // Equipment loses its foreign code here and is numbered through the sheet: sb1, sb2
            // and so on.
            deh = QStringLiteral("sb") + QString::number(++m_equipment);
            const double rate = q.number(QStringLiteral("sbTrafficXs")).value_or(0);
            // A freight rate above 1 selects fee file 30, any other 29: 0.7 goes to 29, 1.2 to 30.
            // An empty rate also selects 29 but records nothing for freightrates(). Each file
            // holds one rate, the last one met.
            const int file = rate > 1 ? 30 : 29;
            fee = QString::number(file);
            if (q.number(QStringLiteral("sbTrafficXs"))) m_im.freight[file] = rate;
        }
        QVariant gcf, zl, sh;
        if (main) {
            ++m_main;
            // The running number keeps main materials with the same foreign code apart: the third
            // one of the sheet becomes C01-3, or zc-3 when it has no code.
            deh = deh.isEmpty() ? QStringLiteral("zc-%1").arg(m_main) : QStringLiteral("%1-%2").arg(deh).arg(m_main);
            if (costtype == kOwnerSupplied) gcf = QStringLiteral("甲供材");
            zl = numberorempty(q.number(QStringLiteral("clweight")));
            // The loss is a percentage and is stored as a multiplier: 2.5 gives 1.025. An empty
            // loss stays NULL.
            if (const auto loss = q.number(QStringLiteral("clUllage"))) sh = 1 + *loss / 100.0;
        }
        // Must come after the equipment branch, so that 不取费 also overrides fee file 29 or 30.
        if (costtype == kNoFees) fee = QStringLiteral("0");

        const qint64 id = m_im.nextid++;
        const QVariant gcl = numberorempty(q.number(QStringLiteral("BgtAmount")));
        m_im.d.execute(
            QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, debh, mc, dw, jsgs, gcl, "
                           "hj, dezcf, dejgc, jgc, fy, gcf, zl, sh, zjid) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?, 0)"),
            {id, m_im.unit, m_s, m_im.nextsyid++, level, parent, lb, delb, deh, q.text(QStringLiteral("Code")),
             q.text(QStringLiteral("Name")), q.text(QStringLiteral("unit")), q.text(QStringLiteral("Formula")), gcl,
             fee, gcf, zl, sh});
        m_im.report.count(QStringLiteral("子目"));

        const QList<db::SourceRow> resources = m_im.rowsby(kResources, QStringLiteral("QtyID"), fieldvalue(q, QStringLiteral("OnlyID")));
        const bool ownersupplied = costtype == kOwnerSupplied;
        // One hlb record with quantity 1 repeats the row under the code built above, so the price
        // belongs to one unit. Equipment uses its original price as both budget and market price.
        // adjust() is not reached on this path.
        if (resources.isEmpty() && (main || equipment)) {
            // The material or equipment stands for itself.
            const int cls = main ? 5 : 6;
            const QVariant dedj = numberorempty(q.number(main ? QStringLiteral("clBudget") : QStringLiteral("sbOrigin")));
            const QVariant scdj = numberorempty(q.number(main ? QStringLiteral("clMarket") : QStringLiteral("sbOrigin")));
            addresource(id, deh, q.text(QStringLiteral("Name")), q.text(QStringLiteral("unit")), 1.0, dedj, scdj, cls,
                        -1, 1.0, main && ownersupplied ? QStringLiteral("甲供材") : QString());
            return;
        }
        // The sums stay zero when there are no resources; adjust() then writes each stated cost,
        // times its factors, as one whole adjustment row.
        ClassSums sums;
        if (!resources.isEmpty()) {
            for (const db::SourceRow& r : resources) resource(q, r, id, def, ownersupplied, sums);
        } else {
            costsof(q, id, costtype == kNoFees);
        }
        adjust(q, id, def, sums);
    }

    // Writes one resource and adds its cost to the sum of its class. Main materials and equipment
    // enter no sum, so they play no part in the adjustment.
    void resource(const db::SourceRow& q, const db::SourceRow& r, qint64 item, double def, bool ownersupplied,
                  ClassSums& sums) {
        const QString type = r.text(QStringLiteral("Type"));
        std::optional<int> cls = classoftype(type);
        if (!cls) {
            m_im.report.note(QStringLiteral("%1：类型“%2”不明，按材料导入").arg(rowplace(kResources, r.index()), type));
            cls = kUnknownClass;
        }
        // A type that is not known has already become 2 here, so such a row with subType 配合比 is
        // taken as a mix as well.
        const bool mix = *cls == 2 && r.text(QStringLiteral("subType")) == QStringLiteral("配合比");
        if (mix) cls = 4;
        double xs = 1;
        // Labour, material and machine factors are multiplied by the item's overall factor: 1.1
        // for material and 1.2 overall give 1.32. Classes 5 and 6 keep 1, so neither factor
        // touches them.
        switch (*cls) {
            case 1:
                xs = factor(q, QStringLiteral("deRGFxs")) * def;
                break;
            case 2:
            case 4:
                xs = factor(q, QStringLiteral("deCLFxs")) * def;
                break;
            case 3:
                xs = factor(q, QStringLiteral("deJXFxs")) * def;
                break;
            default:
                break;
        }
        const std::optional<double> shl = r.number(QStringLiteral("RcjAmount"));
        const std::optional<double> dedj = r.number(QStringLiteral("BgtPrice"));
        addresource(item, r.text(QStringLiteral("Code")), r.text(QStringLiteral("Name")), r.text(QStringLiteral("unit")),
                    numberorempty(shl), numberorempty(dedj), numberorempty(r.number(QStringLiteral("MktPrice"))), *cls,
                    mix ? 0 : -1, xs, *cls == 5 && ownersupplied ? QStringLiteral("甲供材") : QString());
        // An empty quantity or price counts as 0 in the sum only; the hlb record written above
        // keeps it as NULL.
        const double amount = xs * shl.value_or(0) * dedj.value_or(0);
        if (*cls == 1) sums.labour += amount;
        if (*cls == 2 || *cls == 4) sums.material += amount;
        if (*cls == 3) sums.machine += amount;
    }

    // The lb column of hlb takes the sheet number, not a type name as in tjb. An empty note is
    // stored as NULL.
    void addresource(qint64 item, const QString& code, const QString& name, const QString& unit, const QVariant& shl,
                     const QVariant& dedj, const QVariant& scdj, int cls, int sc, double xs, const QString& note) {
        m_im.d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, shl, dedj, scdj, sc, cjlb, xs, note) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {item, m_s, code, name, unit, shl, dedj, scdj, sc, cls, xs, note.isEmpty() ? QVariant() : note});
        m_im.report.count(QStringLiteral("工料机"));
    }

    // An item without resources keeps the foreign quota costs as its own.
    void costsof(const db::SourceRow& q, qint64 id, bool nofees) {
        // A cost the file leaves empty keeps the column's present value but counts as 0 in dj.
        // Costs of 10, 20 and 5 with quantity 3 give dj 35 and hj 105.
        const auto rgf = q.number(QStringLiteral("dergf"));
        const auto clf = q.number(QStringLiteral("declf"));
        const auto jxf = q.number(QStringLiteral("dejxf"));
        const double dj = rgf.value_or(0) + clf.value_or(0) + jxf.value_or(0);
        const double gcl = q.number(QStringLiteral("BgtAmount")).value_or(0);
        m_im.d.execute(QStringLiteral("UPDATE tjb SET rgf = coalesce(?, rgf), clf = coalesce(?, clf), "
                                      "jxf = coalesce(?, jxf), dj = ?, hj = ? WHERE id = ?"),
                       {numberorempty(rgf), numberorempty(clf), numberorempty(jxf), dj, gcl * dj, id});
        if (nofees)
            m_im.d.execute(QStringLiteral("UPDATE tjb SET lb = '估价', fy = '0' WHERE id = ?"), {id});
    }

    // Adjustment rows that make each class add up to the foreign quota cost.
    void adjust(const db::SourceRow& q, qint64 id, double def, const ClassSums& sums) {
        // Each entry ties a class to the foreign cost and factor columns it is checked against and
        // to the code its adjustment row gets.
        struct Kind {
            const char* code;
            const char* name;
            int cls;
            const char* cost;
            const char* factor;
            double sum;
        };
        const Kind kinds[] = {{"rgtz", "A 人工调整", 1, "dergf", "deRGFxs", sums.labour},
                              {"cltz", "B 材料调整", 2, "declf", "deCLFxs", sums.material},
                              {"jxtz", "C 机械调整", 3, "dejxf", "deJXFxs", sums.machine}};
        for (const Kind& k : kinds) {
            const auto cost = q.number(QString::fromLatin1(k.cost));
            // Without a stated cost there is nothing to match, so the resources stand as they are.
            if (!cost) continue;
            // The stated cost is raised by the same factors as the resources before comparing:
            // cost 100 with factors 1.1 and 1 makes 110, and resources of 108.5 leave 1.5. The
            // difference may be negative.
            const double d = num::roundHalfEven(factor(q, QString::fromLatin1(k.factor)) * def * *cost - k.sum, 2);
            // After rounding, the smallest difference other than zero is 0.01. The tiny allowance
            // lets exactly that amount through, although a double cannot hold it exactly.
            if (std::fabs(d) < 0.01 - 1e-9) continue;
            // The factors are already inside the difference, so the row has quantity 1 and xs 1;
            // applying them again would count them twice.
            m_im.d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, cjlb, xs) "
                                          "VALUES (?, ?, ?, ?, '元', ?, ?, 1, ?, 1)"),
                           {id, m_s, QString::fromLatin1(k.code), QString::fromUtf8(k.name), d, d, k.cls});
            m_im.report.count(QStringLiteral("调整"));
        }
    }

    // Adds the division's lump sum from the unit summary, under the division and after its items,
    // with the fee file in force at that moment.
    void lumpsum(const QString& layer, qint64 parent, int level) {
        for (const db::SourceRow& r : m_im.rowsby(kUnitSummary, QStringLiteral("SubLayerID"), layer)) {
            // An empty DataID compares unequal to 2 and is passed over. Only rows whose QtyType is
            // NULL qualify.
            if (r.number(QStringLiteral("DataID")) != 2.0 || !r.isNull(QStringLiteral("QtyType"))) continue;
            const double rgf = r.number(QStringLiteral("SumRgf")).value_or(0);
            const double clf = r.number(QStringLiteral("Sumclf")).value_or(0);
            const double jxf = r.number(QStringLiteral("Sumjxf")).value_or(0);
            const double total = rgf + clf + jxf;
            if (total != 0) {
                // Every cost a fee program reads of the row is written: a
                // lump sum has no resources that pricing would take its
                // management fee and main material from, and one left empty
                // would empty its direct cost.
                m_im.d.execute(
                    QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, fy, mc, gcl, rgf, clf, "
                                   "jxf, glf, zcf, dj, hj, dezcf, dejgc, jgc, zjid) "
                                   "VALUES (?, ?, ?, ?, ?, ?, '估价', 3, ?, ?, 1, ?, ?, ?, 0, 0, ?, ?, 0, 0, 0, 0)"),
                    {m_im.nextid++, m_im.unit, m_s, m_im.nextsyid++, level, parent, m_fee, r.text(QStringLiteral("name")),
                     rgf, clf, jxf, total, total});
                m_im.report.count(QStringLiteral("估价"));
            }
            // Ends the search even when that row's total was 0 and nothing was written, so a
            // division gets at most one lump sum.
            return;  // the first such row
        }
    }

    Import& m_im;
    int m_s = 1;
    qint64 m_root = 0;
    // Held as text or NULL, the form in which it is bound to fy.
    QVariant m_fee;
    // These two run through the whole sheet and are not reset per division; the codes of equipment
    // and main materials rely on it to differ.
    int m_equipment = 0;
    int m_main = 0;
};

}  // namespace

bool itemsheet(Import& im) {
    im.step(QStringLiteral("分部分项"));
    return ItemWriter(im).run();
}

// Replaces the quota rows of sheet 19 by the file's commissioning rows, each placed under the
// group row of its kind that the unit already has. Groups are not created here.
void commissioningsheet(Import& im) {
    im.step(QStringLiteral("调试工程"));
    QList<db::SourceRow> rows = im.table(kCommissioning).select(
        [](const db::SourceRow& r) { return !r.isNull(QStringLiteral("code")); });
    // Leaves before the delete, so a file without commissioning rows does not touch what sheet 19
    // holds.
    if (rows.isEmpty()) return;
    db::sortrows(rows, {QStringLiteral("DataID"), QStringLiteral("SubLayerID"), QStringLiteral("OrderID")});

    struct Group {
        const char* subtype;
        const char* code;
        int cls;
    };
    const Group groups[] = {{"单体调试", "DTTS", 1}, {"分系统调试", "STTS", 2}, {"整套启动调试", "ZTTS", 3}, {"特殊项目调试", "TSTS", 4}};
    // Maps the foreign subtype to the id of its group row and its class number. A group the unit
    // lacks is kept with a null id, so the loop can tell a missing group from an unknown subtype
    // and report each in its own words.
    QHash<QString, std::pair<QVariant, int>> parents;
    for (const Group& g : groups)
        parents.insert(QString::fromUtf8(g.subtype),
                       {im.d.scalar(QStringLiteral("SELECT id FROM tjb WHERE bg = 19 AND deh = ? AND glid = ? ORDER BY id"),
                                    {QString::fromLatin1(g.code), im.unit}),
                        g.cls});

    deleterows(im.d, QStringLiteral("glid = ? AND bg = 19 AND delb = 3"), {im.unit});
    // Ids are asked for again after the delete; taking the larger value makes sure the counter
    // never steps back behind ids this import has already used.
    im.nextid = std::max(im.nextid, common::nexttjbid(im.d));
    for (int k = 0; k < rows.size(); ++k) {
        const db::SourceRow& r = rows.at(k);
        const QString code = r.text(QStringLiteral("code")).trimmed();
        // The selection above removes only NULL codes; codes that are empty or blank end up here
        // and are reported.
        if (code.isEmpty()) {
            im.report.skip(rowplace(kCommissioning, r.index()), QStringLiteral("没有编号"));
            continue;
        }
        const QString subtype = r.text(QStringLiteral("SubType"));
        const auto it = parents.constFind(subtype);
        if (it == parents.constEnd()) {
            im.report.skip(rowplace(kCommissioning, r.index()), QStringLiteral("调试类别“%1”不明").arg(subtype));
            continue;
        }
        if (it->first.isNull() || !it->first.isValid()) {
            im.report.skip(rowplace(kCommissioning, r.index()),
                           QStringLiteral("单位工程的调试工程中没有“%1”分部").arg(subtype));
            continue;
        }
        const qint64 id = im.nextid++;
        // The order number is the position in the sorted list, so skipped rows leave gaps without
        // disturbing the order: if the second of three is skipped, 1 and 3 are written. An empty
        // coefficient counts as 1.
        im.d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, deh, debh, mc, dw, gcl, "
                                    "jcxs, hj, dezcf, zjid) VALUES (?, ?, 19, ?, 2, ?, '子目', 3, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                     {id, im.unit, k + 1, it->first, code, code, r.text(QStringLiteral("Name")),
                      r.text(QStringLiteral("unit")), numberorempty(r.number(QStringLiteral("Amount"))),
                      r.number(QStringLiteral("Coeff")).value_or(1.0)});
        const QVariant price = numberorempty(r.number(QStringLiteral("RefPrice")));
        // Each item is priced by a single labour record, ts1 to ts4 after its group. Its quantity
        // is the man-days, 1 when empty, and the reference price serves as both budget and market
        // price.
        im.d.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, shl, dedj, scdj, sc, cjlb, xs) "
                                    "VALUES (?, 19, ?, '调试工日', '工日', ?, ?, ?, -1, 1, 1)"),
                     {id, QStringLiteral("ts%1").arg(it->second), r.number(QStringLiteral("ManDay")).value_or(1.0), price,
                      price});
        im.report.count(QStringLiteral("调试子目"));
        // Set only once a row has really been written, so a table whose rows were all skipped does
        // not mark the sheet as filled.
        im.commissioning = true;
    }
}

// Has to run after itemsheet(), which collects the rates while writing equipment. Only the first
// row of the fee file that already holds a rate is changed; without such a row the rate is
// reported and dropped.
void freightrates(Import& im) {
    for (const auto& [file, rate] : im.freight) {
        const QVariant stid = im.d.scalar(
            QStringLiteral("SELECT stid FROM zjb WHERE fl1 IS NOT NULL AND fl1 <> '' AND fy = ? AND glid = ? "
                           "ORDER BY \"row\""),
            {QString::number(file), im.unit});
        if (!stid.isValid() || stid.isNull()) {
            im.report.note(QStringLiteral("取费文件%1没有费率行，设备运杂费率%2未导入").arg(file).arg(num::plainText(rate)));
            continue;
        }
        im.d.execute(QStringLiteral("UPDATE zjb SET fl1 = ? WHERE stid = ?"), {num::plainText(rate), stid});
    }
}

// Adds the components of mixes and the price records of their materials. Records already in the
// project are kept as they are; only missing ones are inserted.
void splittable(Import& im) {
    im.step(QStringLiteral("配合比"));
    QSet<QString> seen;
    for (const db::SourceRow& r : im.table(kSplit).rows()) {
        const QString mix = r.text(QStringLiteral("DisCode")).trimmed();
        const QString code = r.text(QStringLiteral("Code")).trimmed();
        if (mix.isEmpty() || code.isEmpty()) {
            im.report.skip(rowplace(kSplit, r.index()), QStringLiteral("没有配合比编号或材料编号"));
            continue;
        }
        // The query returns an invalid value when no row matches, so this asks whether the pair
        // exists. A pair repeated in the file finds its own first insert and is not added twice.
        if (!im.d.scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE phid = ? AND cjid = ?"), {mix, code}).isValid()) {
            im.d.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"),
                         {mix, code, numberorempty(r.number(QStringLiteral("DisAmount")))});
            im.report.count(QStringLiteral("配合比组成"));
        }
        // A material can occur in many mixes, so its price record is dealt with once, at the first
        // row naming it; name, unit and prices on later rows are not used. Upper and lower case
        // count as the same code.
        if (seen.contains(code.toLower())) continue;
        seen.insert(code.toLower());
        if (im.d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ?"), {code}).isValid()) continue;
        const QString type = r.text(QStringLiteral("Type"));
        std::optional<int> cls = classoftype(type);
        if (!cls) {
            im.report.note(QStringLiteral("%1：类型“%2”不明，按材料导入").arg(rowplace(kSplit, r.index()), type));
            cls = kUnknownClass;
        }
        // Plain materials, including those of an unknown type, get sc -1 and the other classes 0.
        im.d.execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, sc) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {code, r.text(QStringLiteral("Name")), r.text(QStringLiteral("unit")),
                      numberorempty(r.number(QStringLiteral("BgtPrice"))),
                      numberorempty(r.number(QStringLiteral("MktPrice"))), *cls, *cls == 2 ? -1 : 0});
        im.report.count(QStringLiteral("材料"));
    }
}

}  // namespace gj::exchange::bwepc
