#include "conversions/target_price.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "calc/load_services.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_copy.h"
#include "project/project_session.h"
#include "project/settings_tables.h"

namespace gj::conversions {

namespace {

constexpr int kAmount0 = 1, kAmount = 2, kYuan = 3, kPercent = 4;

// The resources each component row scales (rows 3 to 8; hlb.lb is the
// sheet of the owning item).
const char* const kRowResources[9] = {
    nullptr, nullptr, nullptr,
    "lb = 1 AND cjlb = 1",          // labour
    "lb = 1 AND cjlb IN (2, 4)",    // material and mixes
    "lb = 1 AND cjlb = 3",          // machine
    "lb = 1 AND cjlb = 5",          // main material
    "lb = 1 AND cjlb = 6",          // equipment
    "lb = 10",                      // every resource of sheet 10
};

// The resources whose market price the resource summary makes from their
// composition: machine shifts unless option 13 enters them by hand, mixes
// unless option 20 does. A price written into their records would not last.
QString fromcomponents(const project::ProjectSession& s) {
    QStringList classes;
    if (s.optionflags[13] == 0) classes << QStringLiteral("3");
    if (s.optionflags[20] == 0) classes << QStringLiteral("4");
    if (classes.isEmpty()) return QStringLiteral("0");
    return QStringLiteral("(cjlb IN (%1) AND cjid IN (SELECT phid FROM cjphb WHERE cjid <> phid))")
        .arg(classes.join(QLatin1Char(',')));
}

std::optional<double> numberin(const QString& text) {
    double v = 0;
    if (!num::isNumeric(text, &v)) return std::nullopt;
    return v;
}

// A component with an amount: neither empty nor "0".
bool hasamount(const TargetGrid& grid, int r) {
    const QString& a = grid[size_t(r)][kAmount];
    return !a.isEmpty() && a != QLatin1String("0");
}

// Steps 1 and 2 of both commands: hlb.gcl 1 on the resources of the items
// of sheets 1 and 10 of the current unit, 0 on every other; every row of
// the project unpriced.
void markparticipants(db::Database& d, qint64 unit) {
    d.execute(QStringLiteral("UPDATE hlb SET gcl = 0"));
    d.execute(QStringLiteral(
                  "UPDATE hlb SET gcl = 1 WHERE id IN (SELECT id FROM tjb WHERE glid = ? AND bg IN (1, 10) AND lb IN "
                  "('子目', '估价', '人工', '材料', '机械', '主材', '设备', '配合比', '费用'))"),
              {unit});
    d.execute(QStringLiteral("UPDATE tjb SET zjid = 0"));
}

// Step 5: the targets emptied, the unit recalculated in full, the latest
// amounts shown.
void recalculate(project::ProjectSession& session, TargetGrid& grid) {
    for (int r = 1; r <= 8; ++r) {
        grid[size_t(r)][kYuan].clear();
        grid[size_t(r)][kPercent].clear();
    }
    calc::loadjs(session, 1, session.window.uppertab);
    const std::array<QString, 9> amounts = targetamounts(session);
    for (int r = 1; r <= 8; ++r) grid[size_t(r)][kAmount] = amounts[size_t(r)];
}

}  // namespace

const std::array<const char*, 9>& targetvariables() {
    static const std::array<const char*, 9> names = {nullptr, "zzj", "zjf", "scrgf", "scclf",
                                                     "scjxf", "zcf", "sbf", "jzjf"};
    return names;
}

TargetGrid emptytargetgrid() {
    static const char* const captions[9] = {"费用项目", "工程造价", "直接费", "人工费",  "材料费",
                                            "机械费",   "主材费",   "设备费", "措施项目费"};
    TargetGrid grid;
    for (int r = 0; r < 9; ++r) grid[size_t(r)][0] = QString::fromUtf8(captions[r]);
    grid[0][kAmount0] = QStringLiteral("原造价(元)");
    grid[0][kAmount] = QStringLiteral("最新造价(元)");
    grid[0][kYuan] = QStringLiteral("调整报价(元)");
    grid[0][kPercent] = QStringLiteral("调价系数(%)");
    return grid;
}

std::array<QString, 9> targetamounts(project::ProjectSession& session) {
    std::array<QString, 9> out;
    if (!session.projectdb || !session.curunit) return out;
    db::Database& d = *session.projectdb;
    for (int r = 1; r <= 8; ++r) {
        const QString name = QString::fromLatin1(targetvariables()[size_t(r)]);
        std::optional<double> je;
        if (r == 1 || r == 8) {
            je = project::readxtbl(d, *session.curunit, name);
        } else {
            db::Recordset rec = d.query(
                QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = ? AND syid LIKE '01%' ORDER BY syid"),
                {*session.curunit, name});
            if (!rec.eof()) je = rec.number(QStringLiteral("je"));
        }
        if (je) out[size_t(r)] = num::plainText(num::roundHalfEven(*je, 2));
    }
    return out;
}

TargetGrid opentargetprice(project::ProjectSession& session) {
    calc::loadjs(session, 1, session.window.uppertab);
    TargetGrid grid = emptytargetgrid();
    const std::array<QString, 9> amounts = targetamounts(session);
    for (int r = 1; r <= 8; ++r) {
        grid[size_t(r)][kAmount0] = amounts[size_t(r)];
        grid[size_t(r)][kAmount] = amounts[size_t(r)];
    }
    return grid;
}

bool targetyuanedited(TargetGrid& grid, int r, const QString& oldtext) {
    if (r < 1 || r > 8) return false;
    auto& row = grid[size_t(r)];
    const std::optional<double> t = numberin(row[kYuan]);
    if (row[kYuan] == oldtext || !t) return false;
    // An amount of 0 (or none) is taken as 1, so that a percentage exists.
    double c = numberin(row[kAmount]).value_or(0);
    if (c == 0) c = 1;
    const QString p = num::format(100 * (*t - c) / c, QStringLiteral("0.000"));
    row[kPercent] = p;
    if (r == 1) {
        const double pv = num::val(p);
        for (int k = 2; k <= 8; ++k) {
            if (!hasamount(grid, k)) continue;
            grid[size_t(k)][kYuan] =
                num::format((100 + pv) * num::val(grid[size_t(k)][kAmount]) / 100, QStringLiteral("0.00"));
            grid[size_t(k)][kPercent] = p;
        }
    } else if (const std::optional<double> total = numberin(grid[1][kYuan])) {
        // The total's target follows the change of this component's target.
        grid[1][kYuan] = num::plainText(*total + *t - num::val(oldtext));
    }
    return true;
}

bool targetpercentedited(TargetGrid& grid, int r, const QString& oldtext) {
    if (r < 1 || r > 8) return false;
    const QString typed = grid[size_t(r)][kPercent];
    const std::optional<double> p = numberin(typed);
    if (typed == oldtext || !p) return false;
    if (r == 1) {
        for (int k = 1; k <= 8; ++k) {
            if (!hasamount(grid, k)) continue;
            grid[size_t(k)][kYuan] = num::plainText((1 + *p / 100) * num::val(grid[size_t(k)][kAmount]));
            grid[size_t(k)][kPercent] = typed;
        }
    }
    return true;
}

namespace {

// The factor of each component row (3 to 8) with a numeric percentage,
// 0 where the row is not adjusted.
std::array<double, 9> rowfactors(const TargetGrid& grid, const TargetOptions& options) {
    std::array<double, 9> m{};
    for (int r = 3; r <= 8; ++r) {
        const std::optional<double> pct = numberin(grid[size_t(r)][kPercent]);
        if (!pct || (options.keepmainequipment && (r == 6 || r == 7))) continue;
        m[size_t(r)] = (*pct + 100) / 100;
    }
    return m;
}

// The resources of a component row that an adjustment touches.
QString rowresources(int r, const TargetOptions& options) {
    QString where = QStringLiteral("gcl = 1 AND ") + QString::fromLatin1(kRowResources[r]);
    if (options.keepownersupplied) where += QStringLiteral(" AND (note IS NULL OR note <> '甲供材料')");
    return where;
}

// The component row whose factor a resource of class `cls` takes: on sheet
// 10 the measures' row, on sheet 1 the row of its class.
int rowofclass(int sheet, int cls) {
    if (sheet == 10) return 8;
    switch (cls) {
        case 1: return 3;
        case 2: case 4: return 4;
        case 3: return 5;
        case 5: return 6;
        case 6: return 7;
        default: return 0;
    }
}

// The components of the composites (machines and mixes priced from their
// composition) the adjusted rows hold, each with the factor of the row of
// its own class, the first found; components an item holds itself are left
// to its own lines (the summary prices the component from them).
std::map<QString, double> componentfactors(db::Database& d, const QString& composites, const std::array<double, 9>& m,
                                           const TargetOptions& options) {
    std::map<QString, double> out;
    for (int r = 3; r <= 8; ++r) {
        if (m[size_t(r)] == 0) continue;
        const int sheet = r == 8 ? 10 : 1;
        for (db::Recordset c = d.query(
                 QStringLiteral("SELECT DISTINCT p.cjid, (SELECT k.cjlb FROM cjb k WHERE k.cjid = p.cjid LIMIT 1) "
                                "FROM cjphb p WHERE p.cjid <> p.phid AND p.phid IN (SELECT cjid FROM hlb WHERE %1 AND %2) "
                                "ORDER BY p.cjid")
                     .arg(rowresources(r, options), composites));
             !c.eof(); c.moveNext()) {
            const double k = m[size_t(rowofclass(sheet, c.field(1).toInt()))];
            if (k != 0) out.emplace(c.field(0).toString(), k);
        }
    }
    for (auto it = out.begin(); it != out.end();)
        it = d.scalar(QStringLiteral("SELECT 1 FROM hlb WHERE gcl = 1 AND cjid = ? LIMIT 1"), {it->first}).isValid()
                 ? out.erase(it)
                 : std::next(it);
    return out;
}

// Each stored value of `field` in the rows `where` of `table` multiplied by
// m and formatted to `decimals` as the database's format would.
void scale(db::Database& d, const QString& table, const QString& key, const QString& field, int decimals,
           const QString& where, const QVariantList& params, double m) {
    std::vector<std::pair<QVariant, double>> values;
    for (db::Recordset rec = d.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4").arg(key, field, table, where),
                                     params);
         !rec.eof(); rec.moveNext())
        values.emplace_back(rec.field(0), num::roundHalfAway(rec.number(field) * m, decimals));
    for (const auto& [k, value] : values)
        d.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, field, key), {value, k});
}

}  // namespace

TargetResult applytargetprice(project::ProjectSession& session, TargetGrid& grid, const TargetOptions& options) {
    TargetResult result;
    if (!session.projectdb || !session.curunit) return result;
    db::Database& d = *session.projectdb;
    result.target = numberin(grid[1][kYuan]);
    std::array<std::optional<double>, 9> before;
    for (int r = 1; r <= 8; ++r) before[size_t(r)] = numberin(grid[size_t(r)][kAmount]);
    const std::array<double, 9> m = rowfactors(grid, options);
    {
        db::Transaction t(d);
        markparticipants(d, *session.curunit);
        if (options.bycoefficient) {
            for (int r = 3; r <= 8; ++r)
                if (m[size_t(r)] != 0)
                    scale(d, QStringLiteral("hlb"), QStringLiteral("stid"), QStringLiteral("xs"), 5,
                          rowresources(r, options), {}, m[size_t(r)]);
        } else {
            // Market prices only. A machine or mix whose price the summary
            // makes from its composition follows its components' prices,
            // each scaled by the factor of its own class.
            const QString composites = fromcomponents(session);
            const std::map<QString, double> components = componentfactors(d, composites, m, options);
            for (int r = 3; r <= 8; ++r)
                if (m[size_t(r)] != 0)
                    scale(d, QStringLiteral("hlb"), QStringLiteral("stid"), QStringLiteral("scdj"), 2,
                          rowresources(r, options) + QStringLiteral(" AND NOT ") + composites, {}, m[size_t(r)]);
            for (const auto& [code, k] : components)
                scale(d, QStringLiteral("cjb"), QStringLiteral("cjid"), QStringLiteral("scdj"), 2,
                      QStringLiteral("cjid = ?"), {code}, k);
        }
        t.commit();
    }
    recalculate(session, grid);
    result.reached = numberin(grid[1][kAmount]).value_or(0);
    for (int r = 1; r <= 8; ++r) {
        const std::optional<double> now = numberin(grid[size_t(r)][kAmount]);
        if (before[size_t(r)] && now && *before[size_t(r)] != 0)
            result.change[size_t(r)] =
                num::format(100 * (*now - *before[size_t(r)]) / *before[size_t(r)], QStringLiteral("0.000"));
    }
    return result;
}

QString targetresulttext(const TargetResult& result) {
    const QString reached = num::format(result.reached, QStringLiteral("0.00"));
    if (!result.target) return QStringLiteral("调价后工程造价%1元。").arg(reached);
    return QStringLiteral("调价后工程造价%1元，目标%2元，相差%3元。")
        .arg(reached, num::format(*result.target, QStringLiteral("0.00")),
             num::format(result.reached - *result.target, QStringLiteral("0.00")));
}

void restoretargetprice(project::ProjectSession& session, TargetGrid& grid, const TargetOptions& options) {
    if (!session.projectdb || !session.curunit) return;
    db::Database& d = *session.projectdb;
    {
        db::Transaction t(d);
        markparticipants(d, *session.curunit);
        // What an adjustment changes, and only that: the market prices of
        // the rows' resources and of the composites' components (never a
        // coefficient), or the coefficients.
        std::array<double, 9> all{};
        for (int r = 3; r <= 8; ++r) all[size_t(r)] = options.keepmainequipment && (r == 6 || r == 7) ? 0 : 1;
        if (options.restoreprices) {
            const QString composites = fromcomponents(session);
            const std::map<QString, double> components = componentfactors(d, composites, all, options);
            for (int r = 3; r <= 8; ++r)
                if (all[size_t(r)] != 0)
                    d.execute(QStringLiteral("UPDATE hlb SET scdj = dedj WHERE %1 AND NOT %2")
                                  .arg(rowresources(r, options), composites));
            for (const auto& component : components)
                d.execute(QStringLiteral("UPDATE cjb SET scdj = dedj WHERE cjid = ?"), {component.first});
        }
        if (options.restorecoefficients) d.execute(QStringLiteral("UPDATE hlb SET xs = 1 WHERE gcl = 1"));
        t.commit();
    }
    recalculate(session, grid);
}

QString targetpricebackuppath(const project::ProjectSession& session, const QString& programfolder) {
    QString title = common::filetitle(session.projectpath);
    if (title.isEmpty()) title = QStringLiteral("未命名工程");
    const QString name = title + QStringLiteral("(备份).vxqd");
    if (!common::plainfilename(name)) return {};
    return QDir(programfolder).filePath(QStringLiteral("我的工程文件/") + name);
}

bool backupproject(project::ProjectSession& session, const QString& programfolder) {
    const QString path = targetpricebackuppath(session, programfolder);
    bool ok = false;
    if (!path.isEmpty() && session.projectdb && QDir().mkpath(QFileInfo(path).absolutePath())) {
        try {
            project::copyprojectfile(*session.projectdb, path);
            ok = common::fileexists(path);
        } catch (const std::runtime_error&) {  // CopyError, DbError
            ok = false;
        }
    }
    if (ok)
        ui::tell(QStringLiteral("已成功备份[") + path + QStringLiteral("]工程文件!"), ui::Style::Information);
    else
        ui::tell(kBackupFailed, ui::Style::Exclamation);
    return ok;
}

}  // namespace gj::conversions
