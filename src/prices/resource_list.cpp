#include "prices/resource_list.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "platform/grid/grid_data.h"
#include "prices/price_file.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

const QColor kMarketColour(0xFF, 0xFF, 0xC8);  // C8FFFF (blue, green, red)
constexpr int kMarketCol = 7;
constexpr int kMainMaterialCol = 13;
constexpr int kThreeMatCol = 18;

QStringList captions() {
    return {QStringLiteral("选择"),   QStringLiteral("编号"),   QStringLiteral("名称"),   QStringLiteral("规格"),
            QStringLiteral("单位"),   QStringLiteral("数量"),   QStringLiteral("定额价"), QStringLiteral("市场价"),
            QStringLiteral("系数"),   QStringLiteral("定额合价"), QStringLiteral("市场合价"), QStringLiteral("单价差"),
            QStringLiteral("价差合计"), QStringLiteral("主材"),  QStringLiteral("供应方式"), QStringLiteral("产地"),
            QStringLiteral("要求"),   QStringLiteral("厂家"),   QStringLiteral("三大材"), QStringLiteral("备注")};
}

// The number columns and the format each shows with: the quantity as the
// sheets show quantities, unit prices and totals with the window's decimals.
enum class Shown { Quantity, Price, Total };
constexpr int kPricePlaces = 6;
const std::pair<int, Shown> kNumberCols[] = {{5, Shown::Quantity}, {6, Shown::Price},  {7, Shown::Price},
                                             {9, Shown::Total},    {10, Shown::Total}, {11, Shown::Price},
                                             {12, Shown::Total}};

// The format of the quantity column of sheet 1; three decimals when the
// layout gives none.
QString quantityformat(db::Database& db) {
    try {
        const QString xs =
            db.scalar(QStringLiteral("SELECT xs FROM bg WHERE bgid = 1 AND gs = 'gcl'")).toString().trimmed();
        if (xs.startsWith(QLatin1Char('0'))) return xs;
    } catch (const db::DbError&) {
        // A project without layouts keeps the default.
    }
    return QStringLiteral("0.000");
}

// A price shows at least the window's price places, and the places it is
// held with up to six (a price scaled by 系数调整, 0.75 × 1.1, shows 0.825,
// not 0.83 beside a market amount worked from 0.825).
QString priceformat(const QString& windowformat) {
    const int places = std::max(0, num::patternDecimals(windowformat));
    if (places >= kPricePlaces) return windowformat;
    return QStringLiteral("0.") + QString(places, QLatin1Char('0')) + QString(kPricePlaces - places, QLatin1Char('#'));
}

// The pseudo resources that are not shown.
const QString kNotPseudo = QStringLiteral("cjid NOT IN ('glf','rgtz','cltz','jxtz')");

}  // namespace

ResourceCategory resourcecategory(const QString& text, const QString& path) {
    ResourceCategory c;
    struct Special {
        const char* text;
        const char* condition;
    };
    static const Special specials[] = {
        {"主要材料", "zc<>0"},
        {"补充材料", "cjid LIKE '%-%'"},
        {"甲供材", "zcf='甲供材'"},
        {"评标指定材料", "zcf='评标材料'"},
        {"暂定材料", "zcf='暂定材料'"},
    };
    for (const Special& s : specials)
        if (text == QString::fromUtf8(s.text)) {
            c.sheet = 0;
            c.condition = QString::fromUtf8(s.condition);
            return c;
        }
    // The sheet from the path: a later match wins.
    int level = -1;
    if (path.contains(QStringLiteral("\\建筑工程"))) level = 1;
    if (path.contains(QStringLiteral("\\分部分项"))) level = 1;
    if (path.contains(QStringLiteral("\\安装工程"))) level = 0;
    if (path.contains(QStringLiteral("\\措施项目"))) level = 0;
    if (level < 0 && path.contains(QStringLiteral("全部"))) level = 2;
    if (path.contains(QStringLiteral("调差项目"))) level = 1;
    c.sheet = level == 2 ? 0 : level == 1 ? 1 : 2;
    if (text == QStringLiteral("人工")) c.condition = QStringLiteral("cjlb=1");
    else if (text == QStringLiteral("材料")) c.condition = QStringLiteral("cjlb IN (2,4)");  // mixes count as materials
    else if (text == QStringLiteral("主材")) c.condition = QStringLiteral("cjlb=5");
    else if (text == QStringLiteral("机械")) c.condition = QStringLiteral("cjlb=3");
    else if (text == QStringLiteral("设备")) c.condition = QStringLiteral("cjlb=6");
    return c;
}

namespace {

// One column of the layout from the price build-up (bg 16).
struct BuildUpColumn {
    QString caption, field, xs;
    bool hidden = false;
    int width = 0;
};

QList<BuildUpColumn> buildupcolumns(db::Database& db) {
    QList<BuildUpColumn> cols;
    try {
        for (db::Recordset rs = db.query(QStringLiteral("SELECT mc, gs, yc, xs, width FROM bg WHERE bgid = 16 ORDER BY col"));
             !rs.eof(); rs.moveNext())
            cols.append({rs.text(QStringLiteral("mc")), rs.text(QStringLiteral("gs")).trimmed(),
                         rs.text(QStringLiteral("xs")).trimmed(), rs.number(QStringLiteral("yc")) != 0,
                         int(rs.number(QStringLiteral("width")))});
    } catch (const db::DbError&) {
        cols.clear();
    }
    return cols;
}

// The select list of the build-up layout: a field the summary does not
// have shows empty (the layout is project data, never SQL of its own).
QString buildupselect(db::Database& db, const QList<BuildUpColumn>& cols, bool pricelist) {
    QStringList out = {pricelist ? QStringLiteral("cjb.sc") : QStringLiteral("sc")};
    for (const BuildUpColumn& c : cols) {
        if (!db.hasColumn(QStringLiteral("rcj"), c.field) || c.field.contains(QLatin1Char('"')))
            out << QStringLiteral("null");
        else if (!pricelist)
            out << QStringLiteral("\"%1\"").arg(c.field);
        else if (c.field.compare(QLatin1String("shl"), Qt::CaseInsensitive) == 0)
            out << QStringLiteral("rcjsl.shl");
        else if (db.hasColumn(QStringLiteral("cjb"), c.field))
            out << QStringLiteral("cjb.\"%1\"").arg(c.field);
        else
            out << QStringLiteral("null");
    }
    return QStringLiteral("select ") + out.join(QLatin1Char(','));
}

const char* kLayoutTag = "layouttag";

// Headings and marks of the build-up layout; returns the market-price column.
int laybuildup(grid::GridData& g, const QList<BuildUpColumn>& cols) {
    int market = -1;
    g.setCheckBoxCol(0, true);
    g.setText(0, 0, QStringLiteral("选择"));
    g.setText(1, 0, QStringLiteral("选择"));
    g.setCheck({2, 0, 2, 0}, grid::CheckState::Ticked);
    for (int i = 0; i < cols.size(); ++i) {
        const BuildUpColumn& c = cols.at(i);
        const int col = i + 1;
        const int dash = c.caption.indexOf(QLatin1Char('-'));
        g.setText(0, col, dash < 0 ? c.caption : c.caption.left(dash));
        g.setText(1, col, dash < 0 ? c.caption : c.caption.mid(dash + 1));
        g.setColHidden(col, c.hidden);
        if (c.width > 0) g.setColWidthTwips(col, c.width);
        g.setCheckBoxCol(col, c.xs.compare(QLatin1String("check"), Qt::CaseInsensitive) == 0);
        g.setColAlignment(col, c.xs.isEmpty() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        const bool editable = c.caption.contains(QStringLiteral("单价")) || c.caption.contains(QStringLiteral("其他"));
        g.setCheck({2, col, 2, col}, editable ? grid::CheckState::Ticked : grid::CheckState::Cleared);
        if (c.field.compare(QLatin1String("scdj"), Qt::CaseInsensitive) == 0) market = col;
    }
    return market;
}

// The standard layout's headings, formats and marks.
void laystandard(project::ProjectSession& s, grid::GridData& g) {
    const QStringList heads = captions();
    g.setRowTexts(0, 0, heads);
    g.setRowTexts(1, 0, heads);
    // A caption standing in both heading rows is one cell; 选择 and 主材 are
    // tick boxes (the flags hold -1 / 0, never shown as numbers); numbers
    // show with the window's decimals.
    for (int col = 0; col < g.colCount(); ++col) g.setColMerge(col, true);
    g.setCheckBoxCol(0, true);
    g.setCheckBoxCol(kMainMaterialCol, true);
    const QString quantity = quantityformat(*s.projectdb);
    const QString price = priceformat(s.pricefmt);
    for (const auto& [col, shown] : kNumberCols) {
        g.setColFormat(col, shown == Shown::Quantity ? quantity : shown == Shown::Price ? price : s.totalfmt);
        g.setColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    }
    g.setColAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    // The narrow columns (a tick, a unit, a factor) start narrow, so that the
    // amounts come into view whole on a laptop's screen; a width the user
    // gave a column stays.
    for (const auto& [col, twips] : {std::pair{0, 600}, std::pair{4, 900}, std::pair{8, 900}, std::pair{13, 600}})
        if (col < g.colCount() && g.colWidthTwips(col) < 0) g.setColWidthTwips(col, twips);
    // The editable columns carry a ticked mark in the hidden row.
    for (int col = 0; col < g.colCount(); ++col) {
        const bool editable = col == 0 || col == kMarketCol || col >= 13;
        g.setCheck({2, col, 2, col}, editable ? grid::CheckState::Ticked : grid::CheckState::Cleared);
    }
    // Visibility: the n-th row of layout 15 stands for column n.
    try {
        int col = 0;
        for (db::Recordset rs = s.projectdb->query(QStringLiteral("SELECT yc FROM bg WHERE bgid = 15 ORDER BY col"));
             !rs.eof() && col < g.colCount(); rs.moveNext(), ++col)
            g.setColHidden(col, rs.number(QStringLiteral("yc")) != 0);
    } catch (const db::DbError&) {
    }
    // Column 18 offers the three-materials classes, and takes a typed value.
    QString list;
    try {
        for (db::Recordset rs = s.projectdb->query(QStringLiteral("SELECT sdc, mc FROM sdclist ORDER BY sdc"));
             !rs.eof(); rs.moveNext())
            list += rs.text(QStringLiteral("sdc")) + QLatin1Char('\t') + rs.text(QStringLiteral("mc")) +
                    QLatin1Char('|');
    } catch (const db::DbError&) {
        list.clear();
    }
    g.setColComboList(kThreeMatCol, list.isEmpty() ? QString() : QLatin1Char('|') + list);
}

// The codes of the adjusted-materials list (.tzcl) of the unit's quota
// library; nullopt when it has none.
std::optional<QSet<QString>> adjustedmaterials(project::ProjectSession& s) {
    const auto path =
        libraries::libraryfile(libraries::kPriceFolder, s.libraries.quotalibname, kAdjustedListExtension);
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    try {
        const auto list = PriceFile::openadjustedlist(*path, nullptr);
        if (!list) return std::nullopt;
        return list->codes();
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

}  // namespace

bool buildupshown(const grid::GridData& g) { return g.property(kLayoutTag).toString() == QStringLiteral("1"); }

int marketpricecolumn(const grid::GridData& g) {
    if (!buildupshown(g)) return kMarketCol;
    for (int col = 0; col < g.colCount(); ++col)
        if (g.rowCount() > 2 && g.text(2, col).trimmed().compare(QLatin1String("scdj"), Qt::CaseInsensitive) == 0)
            return col;
    return -1;
}

bool rejg(project::ProjectSession& s, const QString& text, const QString& path, grid::GridData& g) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.projectdb->hasTable(QStringLiteral("rcj"))) return false;
    db::Database& db = *s.projectdb;
    const ResourceCategory c = resourcecategory(text, path);
    QStringList where = {kNotPseudo};
    if (c.sheet) where << QStringLiteral("lb=%1").arg(c.sheet);
    if (!c.condition.isEmpty()) where << QLatin1Char('(') + c.condition + QLatin1Char(')');
    const QString condition = where.join(QStringLiteral(" and "));

    QList<BuildUpColumn> buildup;
    if (s.matpricecalc != 0 && (text == QStringLiteral("材料") || text == QStringLiteral("主材")))
        buildup = buildupcolumns(db);
    const bool useBuildup = !buildup.isEmpty();

    QString sql;
    // Both sheets add up to one row per resource, priced from the price list.
    const QString summed = QStringLiteral(" from cjb inner join (select cjid, sum(shl) as shl from rcj where %1 "
                                          "group by cjid) rcjsl on cjb.cjid = rcjsl.cjid order by cjb.sc, cjb.cjid")
                               .arg(condition);
    if (useBuildup)
        sql = buildupselect(db, buildup, c.sheet == 0) +
              (c.sheet == 0 ? summed : QStringLiteral(" from rcj where %1 order by sc, cjid").arg(condition));
    else if (c.sheet == 0)
        sql = QStringLiteral("select cjb.sc,cjb.cjid,cjb.mc,cjb.xhgg,cjb.dw,rcjsl.shl,cjb.dedj,cjb.scdj,cjb.xs,"
                             "cjb.dedj*rcjsl.shl,cjb.scdj*rcjsl.shl*cjb.xs,cjb.scdj*cjb.xs-cjb.dedj,"
                             "(cjb.scdj*cjb.xs-cjb.dedj)*rcjsl.shl,cjb.zc,cjb.zcf,cjb.cd,cjb.yq,cjb.cj,cjb.sdc,"
                             "cjb.note") +
              summed;
    else
        sql = QStringLiteral("select sc,cjid,mc,xhgg,dw,shl,dedj,scdj,xs,dedj*shl,scdj*shl*xs,scdj*xs-dedj,"
                             "(scdj*xs-dedj)*shl,zc,zcf,cd,yq,cj,sdc,note from rcj where %1 order by sc,cjid")
                  .arg(condition);
    const int cols = useBuildup ? int(buildup.size()) + 1 : 20;
    grid::GridData scratch(3, cols, 3, 0);
    if (!sheet::gridfromsql(db, scratch, sql, 0)) return false;
    s.window.summarynodetext = text;
    s.window.summarynodepath = path;

    // Only the resources of the library's adjusted-materials list.
    if (text.contains(QStringLiteral("调差项目")))
        if (const auto adjusted = adjustedmaterials(s))
            for (int r = scratch.rowCount() - 1; r >= 3; --r)
                if (!adjusted->contains(scratch.text(r, 1))) scratch.removeRows(r);

    g.setFixedRows(0);
    g.setRowCount(0);
    g.setFixedCols(0);
    g.setColCount(cols);
    g.setFixedRows(0);
    g.setRowCount(scratch.rowCount());
    g.setFixedRows(3);
    for (int col = 0; col < cols; ++col) {
        g.setColHidden(col, false);
        g.setColFormat(col, QString());
        g.setColComboList(col, QString());
        g.setCheckBoxCol(col, false);
        g.setColMerge(col, false);
        g.setColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (int r = 2; r < scratch.rowCount(); ++r)
        for (int col = 0; col < cols; ++col) g.setText(r, col, scratch.text(r, col));
    g.setRowHidden(2, true);
    g.setRowMerge(0, true);
    const int market = useBuildup ? laybuildup(g, buildup) : kMarketCol;
    if (!useBuildup) laystandard(s, g);
    g.setProperty(kLayoutTag, useBuildup ? QStringLiteral("1") : QString());
    g.setCellAlignment({0, 0, 1, g.colCount() - 1}, Qt::AlignCenter);
    if (g.rowCount() > 3 && market >= 0) {
        g.setBackColor({3, market, g.rowCount() - 1, market}, kMarketColour);
        if (!useBuildup)
            for (int r = 3; r < g.rowCount(); ++r)
                g.setBold({r, kMarketCol, r, kMarketCol}, num::numberOf(g.text(r, 6)) != num::numberOf(g.text(r, 7)));
    }
    return true;
}

}  // namespace gj::prices
