#include "tools/generators/item_generators.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <optional>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/row_quantity.h"
#include "sheet/sheet_snapshot.h"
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

// The factor that takes a quantity into the unit `unit` of a quota
// ("100m3" gives 0.01, "m3" 1).
double unitratio(QString unit) {
    const double f = common::unitfactor(unit);
    return f != 0 ? 1 / f : 1;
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

// A row of the earthwork page that gives an item: its quota code, its
// section and its quantity (gcl2 × JS; without a factor JS, the volume gcl2
// to be taken into the unit of its quota).
struct EarthworkRow {
    QString code;
    int section = 1;
    QVariant quantity;
    double volume = 0;
};

// The headings that take the earthwork items: the unit's earthwork
// sections (yslb 1 or 2) and the other marked headings beside them on the
// item sheet that holds them, else the marked headings of the works sheet
// (1), else the first heading of that sheet that has no heading below it:
// earthwork is the first chapter of the works. Earthwork is never a
// measure: the measures sheet's headings of generated items (yslb 5, site
// transport and main-material items) do not take it. Each with the
// sections it takes (empty: every section): section 2 for a heading marked
// 2, section 1 for the others marked 1 … 4, every section for the rest; a
// heading of the same section as the one before gets nothing. A section
// that no heading takes goes under the first one, so that every row of the
// page has its item.
struct Taker {
    Heading head;
    QSet<int> sections;
};
std::vector<Taker> earthworktakers(project::ProjectSession& s, qint64 unit, const std::vector<EarthworkRow>& rows,
                                   int& sheet) {
    db::Database& d = *s.projectdb;
    sheet = 0;
    for (int candidate : {1, 10, 19})
        if (sheet == 0 && !headings(d, unit, QStringLiteral("yslb IN (1, 2) AND delb = 0 AND bg = ?"), {candidate}).empty())
            sheet = candidate;
    if (sheet == 0) sheet = 1;
    std::vector<Heading> heads =
        headings(d, unit, QStringLiteral("yslb > 0 AND delb = 0 AND bg = ? AND yslb <> 3"), {sheet});
    if (heads.empty()) {
        // The first heading, in the sheet's order, without headings below.
        const std::vector<Heading> leaves = headings(
            d, unit,
            QStringLiteral("delb = 0 AND bg = ? AND NOT EXISTS (SELECT 1 FROM tjb c WHERE c.dwxs = tjb.id AND "
                           "c.delb = 0 AND c.glid = tjb.glid)"),
            {sheet});
        QSet<qint64> leafids;
        for (const Heading& h : leaves) leafids.insert(h.id);
        if (grid::GridData* g = s.window.mstj(sheet))
            for (int r = kFirstRow; r < g->rowCount() && heads.empty(); ++r)
                if (const qint64 id = g->text(r, g->colCount() - 1).trimmed().toLongLong(); leafids.contains(id))
                    for (const Heading& h : leaves)
                        if (h.id == id) heads.push_back(h);
    }

    std::vector<Taker> takers;
    std::optional<int> previous;
    for (const Heading& p : heads) {
        const int section = p.yslb == 2 ? 2 : 1;
        const bool same = previous && *previous == section;
        previous = section;
        if (same) continue;
        const bool all = p.yslb == 0 || p.yslb == 3 || p.yslb == 5;
        takers.push_back({p, all ? QSet<int>{} : QSet<int>{section}});
    }
    QSet<int> taken;
    bool alltaken = false;
    for (const Taker& t : takers) {
        alltaken |= t.sections.isEmpty();
        taken |= t.sections;
    }
    if (!takers.empty() && !alltaken)
        for (const EarthworkRow& r : rows)
            if (!taken.contains(r.section)) takers.front().sections.insert(r.section);
    return takers;
}

// Where the items of a heading go: on a bill project quota items stand
// under a bill, so the first bill under the heading (in the sheet's order)
// takes them; a quota budget, or a heading without a bill, has them under
// the heading itself (a bill project then refuses and names the heading).
qint64 earthworkanchor(project::ProjectSession& s, const Heading& head) {
    if (s.pricingmode == 4) return head.id;
    const grid::GridData* g = s.window.mstj(head.bg);
    const int at = g ? gridrowof(*g, head.id) : -1;
    if (at < 0) return head.id;
    for (int r = at + 1; r <= g->subtreeEnd(at) && r < g->rowCount(); ++r)
        if (g->text(r, 3) == QStringLiteral("清单"))
            if (const qint64 id = g->text(r, g->colCount() - 1).trimmed().toLongLong(); id > 0) return id;
    return head.id;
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

        // 2. The rows of the page, in its order; a code of one character is
        // no quota.
        std::vector<EarthworkRow> rows;
        int nocode = 0;
        if (d.hasTable(kEarthwork))
            for (db::Recordset rs = d.query(QStringLiteral("SELECT deh, lb, gcl2 * JS, gcl2 FROM %1 WHERE glid = ? "
                                                           "ORDER BY stid")
                                                .arg(d.quotedTable(kEarthwork)),
                                            {unit});
                 !rs.eof(); rs.moveNext()) {
                EarthworkRow r{rs.field(0).toString().trimmed(), rs.field(1).toInt() == 2 ? 2 : 1, rs.field(2),
                               rs.field(3).toDouble()};
                if (r.code.size() > 1)
                    rows.push_back(r);
                else if (r.volume != 0)
                    ++nocode;
            }
        if (rows.empty()) {
            out.nothingadded = nocode > 0 ? QStringLiteral("土方计算表中的土方都没有定额号。")
                                          : QStringLiteral("土方计算表中没有本单位工程的土方。");
            return run.removedany();
        }

        // 3. The headings that take them.
        int sheet = 0;
        const std::vector<Taker> takers = earthworktakers(s, unit, rows, sheet);
        if (takers.empty()) {
            out.nothingadded = QStringLiteral("[%1]表中没有可放置土方定额的分部。").arg(sheet::sheetcaption(s, sheet));
            return run.removedany();
        }

        // 4. One item per code and heading, each after the one before, with
        // the quantities of its rows; a row without a factor takes that of
        // its quota's unit.
        for (const Taker& t : takers) {
            QMap<QString, std::vector<const EarthworkRow*>> bycode;
            for (const EarthworkRow& r : rows)
                if (t.sections.isEmpty() || t.sections.contains(r.section)) bycode[r.code].push_back(&r);
            qint64 anchor = earthworkanchor(s, t.head);
            for (auto it = bycode.cbegin(); it != bycode.cend(); ++it) {
                const GeneratorRun::Inserted item = run.insertitem(t.head.bg, anchor, it.key());
                anchor = item.id;
                const double ratio =
                    unitratio(d.scalar(QStringLiteral("SELECT dw FROM tjb WHERE id = ?"), {item.id}).toString());
                double quantity = 0;
                for (const EarthworkRow* r : it.value())
                    quantity += r->quantity.isNull() ? r->volume * ratio : r->quantity.toDouble();
                // The quantity is the item's expression too, so that it
                // stays what the generator wrote until the user changes it
                // (under a bill the row came with the bill's quantity as
                // its expression, which a retyped bill carries down).
                run.setfields(t.head.bg, item.id,
                              {{QStringLiteral("yslb"), -1},
                               {QStringLiteral("gcl"), quantity},
                               {QStringLiteral("jsgs"), num::plainText(quantity)}});
                ++out.inserted;
            }
        }
        if (nocode > 0) out.leftout = QStringLiteral("土方计算表中有%1行土方没有定额号，没有生成定额。").arg(nocode);
        out.where = run.where();
        return true;
    });
    return ended(out, end, run.unplaced());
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
    // An item of a fabrication code carries steel; it never consumes it.
    QVariantList fabrication;
    QStringList marks;
    for (const SteelRule& r : rules) {
        fabrication << r.deh;
        marks << QStringLiteral("?");
    }
    const QString consumer = QStringLiteral("tjb.deh NOT IN (%1)").arg(marks.join(QStringLiteral(", ")));
    const auto params = [&fabrication](QVariantList p) { return p << fabrication; };

    GeneratorRun run(s);
    const RunEnd end = rungenerator(run, [&] {
        // 1. Fabrication items start from 0: they are worked out again below.
        for (const SteelRule& r : rules)
            d.execute(QStringLiteral("UPDATE tjb SET gcl = 0, zjid = 0 WHERE deh = ? AND glid = ? AND bg = ?"),
                      {r.deh, unit, sheet});
        int consumers = 0;
        for (const SteelRule& r : rules)
            consumers += d.scalar(QStringLiteral("SELECT count(DISTINCT tjb.id) FROM hlb INNER JOIN tjb ON tjb.id = "
                                                 "hlb.id WHERE tjb.glid = ? AND tjb.bg = ? AND hlb.cjid = ? AND ") +
                                      consumer,
                                  params({unit, sheet, r.cjid}))
                             .toInt();

        // 2. Per row of the sheet with rows below it: the steel its items
        // consume, turned into fabrication quantities under it. The rows are
        // taken before anything is inserted, so each is visited once.
        QList<qint64> parentsshown;
        for (int r = kFirstRow; r < g->rowCount(); ++r)
            if (g->isNode(r) && g->canCollapse(r))
                if (const qint64 id = g->text(r, g->colCount() - 1).trimmed().toLongLong(); id > 0) parentsshown << id;
        for (qint64 p : parentsshown) {
            QHash<QString, double> steel;
            for (db::Recordset rs = d.query(QStringLiteral("SELECT hlb.cjid, sum(hlb.shl * tjb.gcl) FROM tjb INNER JOIN "
                                                           "hlb ON tjb.id = hlb.id WHERE tjb.dwxs = ? AND ") +
                                                consumer + QStringLiteral(" GROUP BY hlb.cjid"),
                                            params({p}));
                 !rs.eof(); rs.moveNext())
                steel[rs.field(0).toString().trimmed().toUpper()] += rs.field(1).toDouble();
            QMap<QString, double> quantities;
            QMap<QString, QStringList> carried;  // the steel each fabrication code takes over
            for (const SteelRule& r : rules) {
                const auto it = steel.constFind(r.cjid.toUpper());
                if (it == steel.constEnd() || r.xs == 0) continue;
                quantities[r.deh] += *it / r.xs;
                carried[r.deh] << r.cjid;
            }
            for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
                const QVariant child =
                    d.scalar(QStringLiteral("SELECT id FROM tjb WHERE dwxs = ? AND deh = ? ORDER BY id"), {p, it.key()});
                qint64 id = 0;
                if (child.isValid() && !child.isNull()) {
                    id = child.toLongLong();
                    run.noteplace(sheet, p);
                    ++out.updated;
                } else {
                    id = run.insertitem(sheet, p, it.key()).id;
                    ++out.inserted;
                }
                run.setfields(sheet, id, {{QStringLiteral("gcl"), it.value()}});
                // The steel the fabrication item now carries leaves the
                // price of the items beside it, and only theirs.
                for (const QString& cjid : carried.value(it.key())) {
                    QList<qint64> users;
                    for (db::Recordset rs = d.query(QStringLiteral("SELECT DISTINCT tjb.id FROM tjb INNER JOIN hlb ON "
                                                                   "tjb.id = hlb.id WHERE tjb.dwxs = ? AND hlb.cjid = ? "
                                                                   "AND ") +
                                                        consumer,
                                                    params({p, cjid}));
                         !rs.eof(); rs.moveNext())
                        users << rs.field(0).toLongLong();
                    for (qint64 user : users) {
                        d.execute(QStringLiteral("UPDATE hlb SET xs = 0 WHERE id = ? AND cjid = ?"), {user, cjid});
                        d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {user});
                    }
                }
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
        out.where = run.where();
        return true;
    });
    return ended(out, end, run.unplaced());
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
            if (!g) continue;
            qint64 anchor = p.id;
            for (const Source& r : sources) {
                // 4. A source whose own code already contains the derived
                // code is that item itself.
                if (r.debh.isEmpty() || r.deh.contains(r.debh, Qt::CaseInsensitive)) continue;
                const GeneratorRun::Inserted item = run.insertitem(p.bg, anchor, r.debh);
                anchor = item.id;
                // The source's quantity in the unit of the new item, kept as
                // a multiple of the source's so that it follows the source.
                const double ratio = unitratio(g->text(item.row, kUnitCol));
                const double quantity = ratio * r.gcl;
                const QString name = d.scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {item.id}).toString();
                run.setfields(p.bg, item.id,
                              {{QStringLiteral("yslb"), 5},
                               {QStringLiteral("mc"), name + QLatin1Char('^') + r.mc},
                               {QStringLiteral("jsgs"), num::plainText(r.gcl) + QLatin1Char('*') + num::plainText(ratio)},
                               {QStringLiteral("gcl"), quantity},
                               {QStringLiteral("tz"), QString::number(r.id)}});
                // The item's own main materials take its quantity as they
                // take a typed one.
                s.cursheet = p.bg;
                sheet::carryquantity(s, *g, gridrowof(*g, item.id), item.id, quantity, 1 / ratio);
                ++out.inserted;
            }
        }
        out.nothingadded = sources.empty()
                               ? QStringLiteral("本单位工程没有标明生成定额的主材（带定额编号且工程量不为0的主材行）。")
                               : QStringLiteral("主材标明的定额就是主材所在的定额。");
        out.where = run.where();
        return true;
    });
    return ended(out, end, run.unplaced());
}

QString earthworknotice(const GeneratedItems& r) { return generatednotice(r, QStringLiteral("土方定额")); }
QString steelitemsnotice(const GeneratedItems& r) { return generatednotice(r, QStringLiteral("钢筋制作子目")); }
QString featureitemsnotice(const GeneratedItems& r) { return generatednotice(r, QStringLiteral("主材子目")); }

}  // namespace gj::tools
