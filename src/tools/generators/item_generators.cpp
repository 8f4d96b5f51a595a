#include "tools/generators/item_generators.h"

#include <QHash>
#include <QMap>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "tools/generators/generated_rows.h"

namespace gj::tools {
namespace {

const QString kEarthwork = QStringLiteral("tbl土方计算");
const QString kSteelRules = QStringLiteral("gjde");
constexpr int kFirstRow = 2;
constexpr int kUnitCol = 5;

bool projectopen(const project::ProjectSession& s) {
    return s.projectdb && s.projectdb->isOpen() && s.curunit.has_value();
}

struct Heading {
    qint64 id = 0;
    int bg = 0;
    int yslb = 0;
};

std::vector<Heading> headings(db::Database& d, qint64 unit, const QString& where, const QVariantList& params) {
    std::vector<Heading> out;
    QVariantList p{unit};
    p << params;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT id, bg, yslb FROM tjb WHERE glid = ? AND ") + where +
                                        QStringLiteral(" ORDER BY id"),
                                    p);
         !rs.eof(); rs.moveNext())
        out.push_back({rs.field(0).toLongLong(), rs.field(1).toInt(), rs.field(2).toInt()});
    return out;
}

// How a run ended, into its result.
GeneratedItems& ended(GeneratedItems& out, RunEnd end) {
    if (end == RunEnd::Failed) out = {};
    out.failed = end == RunEnd::Failed;
    out.recalculated = end == RunEnd::Recalculated;
    if (out.inserted > 0 || out.updated > 0) out.nothingadded.clear();
    return out;
}

std::vector<SteelRule> readsteelrules(db::Database& d) {
    std::vector<SteelRule> out;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT deh, cjid, xs FROM %1").arg(d.quotedTable(kSteelRules)));
         !rs.eof(); rs.moveNext()) {
        SteelRule r{rs.text(QStringLiteral("deh")).trimmed(), rs.text(QStringLiteral("cjid")).trimmed(),
                    rs.number(QStringLiteral("xs"))};
        if (!r.deh.isEmpty() && !r.cjid.isEmpty()) out.push_back(r);
    }
    return out;
}

}  // namespace

std::vector<SteelRule> steelrules(project::ProjectSession& s) {
    try {
        if (s.projectdb && s.projectdb->isOpen() && s.projectdb->hasTable(kSteelRules)) {
            std::vector<SteelRule> own = readsteelrules(*s.projectdb);
            if (!own.empty()) return own;
        }
        db::Database* lib = s.libraries.quotalibdb.get();
        if (lib && lib->isOpen() && lib->hasTable(kSteelRules)) return readsteelrules(*lib);
    } catch (const db::DbError&) {
    }
    return {};
}

GeneratedItems genearthwork(project::ProjectSession& s) {
    GeneratedItems out;
    if (!projectopen(s)) return out;
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    GeneratorRun run(s);
    const RunEnd end = rungenerator(run, [&] {
        // 1. The earthwork items of an earlier run.
        out.removed = run.removeitems(QStringLiteral("lb = '子目' AND yslb = -1"), {});

        // 2. The headings of the sheet, else its top row.
        const int sheet = s.libraries.genrowsexist ? 10 : 1;
        std::vector<Heading> heads =
            headings(d, unit, QStringLiteral("yslb > 0 AND delb = 0 AND bg = ? AND yslb <> 3"), {sheet});
        if (heads.empty()) heads = headings(d, unit, QStringLiteral("delb = 0 AND lb = '工程' AND bg = ?"), {sheet});
        // With nowhere to put items, what was removed stays removed.
        if (heads.empty() || !d.hasTable(kEarthwork)) return run.removedany();

        std::optional<int> previous;
        for (const Heading& p : heads) {
            // 3. Section 2 for a heading marked 2, section 1 for the others;
            // a heading of the same section as the one before gets nothing.
            const int section = p.yslb == 2 ? 2 : 1;
            const bool same = previous && *previous == section;
            previous = section;
            if (same) continue;
            grid::GridData* g = s.window.mstj(p.bg);
            if (!g || gridrowof(*g, p.id) < 0) continue;

            // 4. The quantities per quota code.
            const bool allsections = p.yslb == 0 || p.yslb == 3 || p.yslb == 5;
            QString sql = QStringLiteral("SELECT deh, sum(gcl2 * JS) FROM %1 WHERE glid = ?").arg(d.quotedTable(kEarthwork));
            QVariantList params{unit};
            if (!allsections) {
                sql += QStringLiteral(" AND lb = ?");
                params << section;
            }
            sql += QStringLiteral(" GROUP BY deh ORDER BY deh");
            QList<std::pair<QString, double>> sums;
            for (db::Recordset rs = d.query(sql, params); !rs.eof(); rs.moveNext())
                sums.append({rs.field(0).toString().trimmed(), rs.field(1).toDouble()});

            // 5. One item per code, each after the one before.
            qint64 anchor = p.id;
            for (const auto& [code, quantity] : sums) {
                if (code.size() <= 1) continue;
                const auto item = run.insertitem(p.bg, anchor, code);
                if (!item) continue;
                anchor = item->id;
                run.setfields(p.bg, item->id, {{QStringLiteral("yslb"), -1}, {QStringLiteral("gcl"), quantity}});
                ++out.inserted;
            }
        }
        return true;
    });
    return ended(out, end);
}

GeneratedItems genrelateditems(project::ProjectSession& s) {
    GeneratedItems out;
    if (!projectopen(s)) return out;
    const std::vector<SteelRule> rules = steelrules(s);
    if (rules.empty()) {
        out.nothingadded = QStringLiteral("当前定额库和本工程都没有钢筋制作规则。");
        return out;
    }
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    const int sheet = s.cursheet;
    grid::GridData* g = s.window.mstj(sheet);
    if (!g || g->colCount() < 2 || (sheet != 1 && sheet != 10 && sheet != 19)) {
        out.nothingadded = QStringLiteral("请先切换到分部分项或措施项目表。");
        return out;
    }

    GeneratorRun run(s);
    const RunEnd end = rungenerator(run, [&] {
        // 1. Fabrication items start from 0; the steel of the items that
        // consume it no longer counts in their price.
        int consumers = 0;
        for (const SteelRule& r : rules) {
            d.execute(QStringLiteral("UPDATE tjb SET gcl = 0, zjid = 0 WHERE deh = ? AND glid = ? AND bg = ?"),
                      {r.deh, unit, sheet});
            QList<qint64> users;
            for (db::Recordset rs = d.query(QStringLiteral("SELECT tjb.id FROM hlb INNER JOIN tjb ON tjb.id = hlb.id "
                                                           "WHERE hlb.cjid = ? AND tjb.deh <> ? AND tjb.glid = ? AND "
                                                           "tjb.bg = ?"),
                                            {r.cjid, r.deh, unit, sheet});
                 !rs.eof(); rs.moveNext())
                users << rs.field(0).toLongLong();
            consumers += int(users.size());
            for (qint64 id : users) {
                d.execute(QStringLiteral("UPDATE hlb SET xs = 0 WHERE id = ? AND cjid = ?"), {id, r.cjid});
                d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {id});
            }
        }

        // 2. Per row of the sheet with rows below it: the steel its children
        // consume, turned into fabrication quantities. The rows are taken
        // before anything is inserted, so each is visited once.
        QList<qint64> parentsshown;
        for (int r = kFirstRow; r < g->rowCount(); ++r)
            if (g->isNode(r) && g->canCollapse(r))
                if (const qint64 id = g->text(r, g->colCount() - 1).trimmed().toLongLong(); id > 0) parentsshown << id;
        for (qint64 p : parentsshown) {
            QHash<QString, double> steel;
            for (db::Recordset rs = d.query(QStringLiteral("SELECT hlb.cjid, sum(hlb.shl * tjb.gcl) FROM tjb INNER JOIN "
                                                           "hlb ON tjb.id = hlb.id WHERE tjb.dwxs = ? GROUP BY hlb.cjid"),
                                            {p});
                 !rs.eof(); rs.moveNext())
                steel[rs.field(0).toString().trimmed().toUpper()] += rs.field(1).toDouble();
            QMap<QString, double> quantities;
            for (const SteelRule& r : rules) {
                const auto it = steel.constFind(r.cjid.toUpper());
                if (it == steel.constEnd() || r.xs == 0) continue;
                quantities[r.deh] += *it / r.xs;
            }
            for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
                const QVariant child =
                    d.scalar(QStringLiteral("SELECT id FROM tjb WHERE dwxs = ? AND deh = ? ORDER BY id"), {p, it.key()});
                qint64 id = 0;
                if (child.isValid() && !child.isNull()) {
                    id = child.toLongLong();
                    ++out.updated;
                } else {
                    const auto item = run.insertitem(sheet, p, it.key());
                    if (!item) continue;
                    id = item->id;
                    ++out.inserted;
                }
                run.setfields(sheet, id, {{QStringLiteral("gcl"), it.value()}});
            }
        }
        if (consumers == 0) {
            QStringList steel;
            for (const SteelRule& r : rules)
                if (!steel.contains(r.cjid)) steel << r.cjid;
            out.nothingadded = QStringLiteral("本表的子目没有消耗钢筋制作规则中的钢筋材料（%1）。")
                                   .arg(steel.join(QStringLiteral("、")));
        } else {
            out.nothingadded = QStringLiteral("消耗钢筋的子目不在清单或分部之下，钢筋制作子目无处放置。");
        }
        return true;
    });
    return ended(out, end);
}

GeneratedItems genfeatureitems(project::ProjectSession& s) {
    GeneratedItems out;
    if (!projectopen(s)) return out;
    db::Database& d = *s.projectdb;
    const qint64 unit = *s.curunit;
    GeneratorRun run(s);
    const RunEnd end = rungenerator(run, [&] {
        // 1. The derived items of an earlier run.
        out.removed = run.removeitems(QStringLiteral("lb = '子目' AND yslb = 5"), {});

        // 2. The headings that receive them.
        const std::vector<Heading> heads = headings(d, unit, QStringLiteral("yslb = 5 AND delb = 0 AND bg = 10"), {});
        if (heads.empty()) {
            out.nothingadded = QStringLiteral("措施项目表中没有接收主材子目的分部（标明生成主材子目的分部）。");
            return run.removedany();
        }

        // 3. The marked rows, read once: the items this run adds are never
        // sources of it.
        struct Source {
            QString debh;
            double gcl = 0;
            QString mc;
            qint64 id = 0;
            QString deh;
        };
        std::vector<Source> sources;
        for (db::Recordset rs = d.query(QStringLiteral("SELECT debh, gcl, mc, id, deh FROM tjb WHERE glid = ? AND gcl <> 0 "
                                                       "AND debh IS NOT NULL AND yslb = 5 ORDER BY id"),
                                        {unit});
             !rs.eof(); rs.moveNext())
            sources.push_back({rs.text(QStringLiteral("debh")).trimmed(), rs.number(QStringLiteral("gcl")),
                               rs.text(QStringLiteral("mc")), rs.field(QStringLiteral("id")).toLongLong(),
                               rs.text(QStringLiteral("deh"))});

        for (const Heading& p : heads) {
            grid::GridData* g = s.window.mstj(p.bg);
            if (!g || gridrowof(*g, p.id) < 0) continue;
            qint64 anchor = p.id;
            for (const Source& r : sources) {
                // 4. A source whose own code already contains the derived
                // code is that item itself.
                if (r.debh.isEmpty() || r.deh.contains(r.debh, Qt::CaseInsensitive)) continue;
                const auto item = run.insertitem(p.bg, anchor, r.debh);
                if (!item) continue;
                anchor = item->id;
                // The source's quantity in the unit of the new item.
                QString unittext = g->text(item->row, kUnitCol);
                const double factor = common::unitfactor(unittext);
                const double ratio = factor != 0 ? 1 / factor : 1;
                const QString ratiotext = num::plainText(ratio);
                const QString name =
                    d.scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {item->id}).toString();
                run.setfields(p.bg, item->id,
                              {{QStringLiteral("yslb"), 5},
                               {QStringLiteral("mc"), name + QLatin1Char('^') + r.mc},
                               {QStringLiteral("jsgs"), num::plainText(r.gcl) + QLatin1Char('*') + ratiotext},
                               {QStringLiteral("gcl"), ratio * r.gcl},
                               {QStringLiteral("tz"), QString::number(r.id)}});
                ++out.inserted;
            }
        }
        out.nothingadded = sources.empty()
                               ? QStringLiteral("本单位工程没有标明生成定额的主材（带定额编号且工程量不为0的主材行）。")
                               : QStringLiteral("主材标明的定额不能插入（定额库中没有，或就是主材所在的定额）。");
        return true;
    });
    return ended(out, end);
}

namespace {
QString notice(const GeneratedItems& r, const QString& what) {
    if (r.failed) return {};
    QString text;
    if (!r.nothingadded.isEmpty())
        text = QStringLiteral("没有生成%1：").arg(what) + r.nothingadded;
    else if (r.updated > 0)
        text = QStringLiteral("已生成%1：新增%2条，更新%3条。").arg(what).arg(r.inserted).arg(r.updated);
    else
        text = QStringLiteral("已生成%1%2条。").arg(what).arg(r.inserted);
    if (r.removed > 0) text += QStringLiteral("\n上次生成的%1条已删除。").arg(r.removed);
    return text;
}
}  // namespace

QString steelitemsnotice(const GeneratedItems& r) { return notice(r, QStringLiteral("钢筋制作子目")); }
QString featureitemsnotice(const GeneratedItems& r) { return notice(r, QStringLiteral("主材子目")); }

}  // namespace gj::tools
