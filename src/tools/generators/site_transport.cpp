/*
 * Turns the weights of a unit's classed materials into transport quota items. gensitetransport
 * selects the rules first, then within one generator run removes the earlier items, looks for
 * headings and tries each rule under each heading. For each pair it sums the weight and takes one
 * row of distances, from which publish writes named quantities into the session's
 * SiteTransportValues. The rule's conditions and transportvalue read those names, so publish has
 * to come before both. The values belong to the session and remain there after the run.
 */
#include "tools/generators/site_transport.h"

#include <array>

#include "calc/condition_evaluator.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "tools/generators/generated_rows.h"
#include "tools/site_transport_values.h"

namespace gj::tools {
namespace {

const QString kRules = QStringLiteral("auto");
const QString kDistances = QStringLiteral("tbl工程运距设置");

// The carriers in their order (1 … 5); loading shares belong to 2, 3 and 4.
struct Carrier {
    // Serves as the distance column, as the prefix of the share and loading columns and of the
    // published quantities, and as the text looked for in a rule's quantity, so all of these
    // depend on its spelling.
    const char* name;
    bool loads;
    bool dropsrule;  // a rule naming it is dropped when it is not used
};
constexpr std::array<Carrier, 5> kCarriers{{
    {"人力", false, true},
    {"汽车", true, true},
    {"拖拉机", true, true},
    {"船舶", true, true},
    {"索道", false, false},
}};

struct Rule {
    qint64 id = 0;
    QString cls;  // 表格名称
    QString range;
    QString code;  // 定额号1
    QStringList conditions;
    QString quantity;  // 工程量
};

struct Parent {
    qint64 id = 0;
    int bg = 0;
    int yslb = 0;
};

std::vector<Rule> activerules(db::Database& lib, const QStringList& classes) {
    std::vector<Rule> out;
    if (classes.isEmpty()) return out;
    db::Recordset rs = lib.query(QStringLiteral("SELECT * FROM %1 WHERE 范围 IS NOT NULL AND 类别 = 0 ORDER BY id")
                                     .arg(lib.quotedTable(kRules)));
    for (; !rs.eof(); rs.moveNext()) {
        Rule r;
        r.cls = rs.text(QStringLiteral("表格名称"));
        // Active in this run when the unit uses its material class.
        bool used = false;
        for (const QString& c : classes) used |= c.compare(r.cls, Qt::CaseInsensitive) == 0;
        if (!used) continue;
        r.id = rs.field(QStringLiteral("id")).toLongLong();
        r.range = rs.text(QStringLiteral("范围")).trimmed();
        r.code = rs.text(QStringLiteral("定额号1")).trimmed();
        for (int n = 1; n <= 6; ++n) {
            const QString f = QStringLiteral("判断%1").arg(n);
            // A missing column becomes an empty text, which the run treats as a condition that
            // holds, so a table with fewer than six of these columns works too.
            r.conditions << (rs.hasField(f) ? rs.text(f).trimmed() : QString());
        }
        r.quantity = rs.text(QStringLiteral("工程量"));
        out.push_back(r);
    }
    return out;
}

std::vector<Parent> parents(db::Database& d, qint64 unit, const QString& where) {
    std::vector<Parent> out;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT id, bg, yslb FROM tjb WHERE glid = ? AND ") + where +
                                        QStringLiteral(" ORDER BY id"),
                                    {unit});
         !rs.eof(); rs.moveNext())
        out.push_back({rs.field(0).toLongLong(), rs.field(1).toInt(), rs.field(2).toInt()});
    return out;
}

double fieldnumber(const db::Recordset& rs, const QString& name) {
    return rs.hasField(name) ? rs.number(name) : 0.0;
}

// Steps 5.3 and 5.4: the load and the carriers' quantities of one rule,
// published by name. False when the rule needs a carrier that is not used.
bool publish(SiteTransportValues& v, const db::Recordset& row, double weight, const QString& quantitytext) {
    const QString gross = row.hasField(QStringLiteral("毛重")) ? row.text(QStringLiteral("毛重")).trimmed() : QString();
    // The surcharge is a percentage on the whole load: 10 tonnes with 毛重 5 become 10.5, and each
    // carrier's figures below build on that.
    if (!gross.isEmpty()) weight *= 1 + num::val(gross) / 100;
    v.set(QStringLiteral("重量"), weight);
    bool keep = true;
    for (const Carrier& c : kCarriers) {
        const QString name = QString::fromUtf8(c.name);
        const double d = fieldnumber(row, name);
        const double share = fieldnumber(row, name + QStringLiteral("运量"));
        const double loading = c.loads ? fieldnumber(row, name + QStringLiteral("装卸量")) : 0.0;
        const bool used = d > 0;
        // Shares are percentages. With 10.5 tonnes, a distance of 20 and a share of 60, 重量 is 60 ×
        // 20 × 10.5 / 100 = 126 and 质量 is 6.3; a loading share of 50 gives 装量 105.
        v.set(name + QStringLiteral("重量"), used ? share * d * weight / 100 : 0.0);
        // An unused carrier carries nothing: its tonnes are 0 too, not what
        // the rule before left.
        v.set(name + QStringLiteral("质量"), used ? share * weight / 100 : 0.0);
        v.set(name + QStringLiteral("运距"), used ? d : 0.0);
        if (c.loads) v.set(name + QStringLiteral("装量"), used ? loading * d * weight / 100 : 0.0);
        // The loop goes on after a drop, so that the remaining carriers are published too and no
        // figure of the preceding rule stays under their names. 索道 never drops a rule: with
        // distance 0 its quantities are just 0.
        if (!used && c.dropsrule && quantitytext.contains(name)) keep = false;
    }
    const double cableway = fieldnumber(row, QStringLiteral("索道安装"));
    if (cableway > 0) {
        v.set(QStringLiteral("索道安装重量"), cableway * weight / 100);
        v.set(QStringLiteral("索道安装运距"), cableway);
        v.set(QStringLiteral("基数"), cableway);
    } else {
        v.set(QStringLiteral("索道安装重量"), 0.0);
        v.set(QStringLiteral("索道安装运距"), 0.0);
    }
    return keep;
}

}  // namespace

double transportvalue(const SiteTransportValues& values, const QString& text) {
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) return 0.0;
    return values.transportValue(text.mid(eq + 1)).value_or(0.0);
}

std::optional<WeightRange> weightrange(const QString& text) {
    WeightRange r;
    const qsizetype tilde = text.indexOf(QLatin1Char('~'));
    double a = 0, b = 0;
    if (tilde < 0) {
        if (!num::isNumeric(text.trimmed(), &a)) return std::nullopt;
        r.above = a;
        return r;
    }
    if (!num::isNumeric(text.left(tilde).trimmed(), &a) || !num::isNumeric(text.mid(tilde + 1).trimmed(), &b))
        return std::nullopt;
    // "100~500" gives above 100 and upto 500: a piece of 100 is left out and one of 500 is in, so
    // an adjoining range such as "500~800" does not count the same piece twice.
    r.above = a;
    r.hasupper = true;
    r.upto = b;
    return r;
}

SiteTransportResult gensitetransport(project::ProjectSession& s) {
    SiteTransportResult out;
    if (!s.projectdb || !s.projectdb->isOpen() || !s.curunit) return out;
    db::Database* lib = s.libraries.quotalibdb.get();
    // A library without the table, or whose table holds no transport rule
    // (a power library's table may hold only its terrain items), has none.
    const auto hasrules = [lib] {
        if (!lib || !lib->isOpen() || !lib->hasTable(kRules)) return false;
        try {
            return lib->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 范围 IS NOT NULL AND 类别 = 0")
                                   .arg(lib->quotedTable(kRules)))
                       .toInt() > 0;
        } catch (const db::DbError&) {
            return false;
        }
    };
    if (!hasrules()) {
        out.nothingadded = QStringLiteral("当前定额库没有工地运输规则。");
        return out;
    }
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    const bool genrows = s.libraries.genrowsexist;

    // 1, 2: the rules of the material classes the unit uses. The library
    // stays as it is: which rules are active is this run's business only.
    std::vector<Rule> rules;
    try {
        QStringList classes;
        for (db::Recordset rs = d.query(
                 QStringLiteral("SELECT DISTINCT SUBTYPE FROM tjb WHERE glid = ? AND SUBTYPE IS NOT NULL"), {unit});
             !rs.eof(); rs.moveNext())
            classes << rs.field(0).toString();
        rules = activerules(*lib, classes);
        classes.removeAll(QString());
        if (classes.isEmpty())
            out.nothingadded = QStringLiteral("本单位工程没有标明运输类别的材料（材料库中带运输类别和单件重量的主材、设备）。");
        else if (rules.empty())
            out.nothingadded = QStringLiteral("当前定额库的工地运输规则不含本单位工程材料的运输类别（%1）。")
                                   .arg(classes.join(QStringLiteral("、")));
    } catch (const db::DbError&) {
        return out;
    }
    // Without a matching rule the items of an earlier run stay, because their removal happens only
    // inside the run below.
    if (rules.empty()) return out;

    GeneratorRun run(s);
    const RunEnd end = rungenerator(run, [&] {
        // 3. What an earlier run generated.
        out.removed = run.removeitems(QStringLiteral("lb = '子目' AND yslb >= 1 AND yslb < 5"), {});

        // 4. The headings that receive the items, the first query that finds any.
        bool whole = true;
        std::vector<Parent> heads = parents(
            d, unit, genrows ? QStringLiteral("yslb = 5 AND delb = 0 AND bg = 10") : QStringLiteral("yslb = 3 AND delb = 0"));
        if (heads.empty()) {
            // These headings weigh only the rows whose dwxs points to them, not a whole sheet, and
            // unless marked 3 they use the distances of the section given by their yslb.
            whole = false;
            heads = parents(d, unit, QStringLiteral("yslb >= 1 AND delb = 0"));
        }
        if (heads.empty()) {
            whole = true;
            heads = parents(d, unit, QStringLiteral("delb = 0 AND lb = '工程'"));
        }
        if (heads.empty() || !d.hasTable(kDistances)) {
            out.nothingadded = heads.empty() ? QStringLiteral("本单位工程没有可放置运输定额的分部。")
                                             : QStringLiteral("本工程没有工程运距设置。");
            // The earlier items are already gone at this point, so the result depends on whether
            // there were any.
            return run.removedany();
        }

        // 5. Per heading and rule. What stopped the rules, should none
        // give an item: no tonnes, no distances of the class, no carrier.
        bool weighed = false, distanced = false;
        SiteTransportValues& values = s.sitetransportvalues;
        for (const Parent& p : heads) {
            for (const Rule& r : rules) {
                const std::optional<WeightRange> range = weightrange(r.range);
                if (!range) continue;
                QString sql = QStringLiteral("SELECT sum(zlhj) FROM tjb WHERE SUBTYPE = ? AND zl > ?");
                QVariantList params{r.cls, range->above};
                if (range->hasupper) {
                    sql += QStringLiteral(" AND zl <= ?");
                    params << range->upto;
                }
                sql += QStringLiteral(" AND glid = ?");
                params << unit;
                if (whole) {
                    sql += QStringLiteral(" AND bg = ?");
                    // With genrows the materials are weighed on sheet 1 although the items go to
                    // sheet 10.
                    params << (genrows ? 1 : p.bg);
                } else {
                    // The section's own rows.
                    sql += QStringLiteral(" AND dwxs = ? AND bg = ?");
                    params << p.id << p.bg;
                }
                const QVariant sum = d.scalar(sql, params);
                // SQL gives NULL, not 0, for a sum over no rows: no piece of the class lies in the
                // range, so the rule has nothing to carry.
                if (!sum.isValid() || sum.isNull()) continue;
                const double weight = sum.toDouble() / 1000;
                weighed = weighed || weight > 0;

                // A whole-sheet run, or a heading marked 3, takes the first row of the class with
                // lb up to 2, by SortID and stid. Another heading needs the row whose lb equals
                // its yslb, so yslb 2 reads lb 2.
                const bool anysection = whole || p.yslb == 3;
                db::Recordset row = d.query(
                    QStringLiteral("SELECT * FROM %1 WHERE 材料类型 = ? AND %2 AND 运输类型 = '0' ORDER BY SortID, stid")
                        .arg(d.quotedTable(kDistances), anysection ? QStringLiteral("lb <= 2") : QStringLiteral("lb = ?")),
                    anysection ? QVariantList{r.cls} : QVariantList{r.cls, p.yslb});
                if (row.eof()) continue;
                distanced = true;
                // Fills the values that the conditions and the quantity below read. False here
                // means that the rule names a carrier whose distance is 0.
                if (!publish(values, row, weight, r.quantity)) continue;

                if (r.code.isEmpty()) continue;
                bool pass = true;
                for (const QString& c : r.conditions) {
                    if (c.isEmpty()) continue;
                    if (calc::evaltransportrule(c, s.parser, &values) == 0) {
                        pass = false;
                        break;
                    }
                }
                if (!pass) continue;

                const int sheet = genrows ? 10 : p.bg;
                const double quantity = transportvalue(values, r.quantity);
                const GeneratorRun::Inserted item = run.insertitem(sheet, p.id, r.code);
                // The mark 3 on whole-sheet items lies within the yslb range 1 to 4 that the next
                // run removes, so they are replaced rather than doubled.
                run.setfields(sheet, item.id,
                              {{QStringLiteral("yslb"), whole ? 3 : p.yslb}, {QStringLiteral("gcl"), quantity}});
                ++out.inserted;
            }
        }
        // The reasons are tried in the order of the steps. Both flags cover all headings and
        // rules, so a single rule with weight is enough to move the message on to the distances.
        if (out.inserted == 0)
            out.nothingadded = !weighed     ? QStringLiteral("本单位工程运输类别的材料没有重量（单件重量或数量为0）。")
                               : !distanced ? QStringLiteral("工程运距设置中没有这些材料类别的运距。")
                                            : QStringLiteral("工程运距设置中这些材料的运距为0，或不满足运输规则的条件。");
        out.where = run.where();
        return true;
    });
    return ended(out, end, run.unplaced());
}

QString sitetransportnotice(const SiteTransportResult& r) { return generatednotice(r, QStringLiteral("工地运输定额")); }

}  // namespace gj::tools
