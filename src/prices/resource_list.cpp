#include "prices/resource_list.h"

#include <QStringList>
#include <utility>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::prices {

namespace {

const QColor kMarketColour(0xFF, 0xFF, 0xC8);  // C8FFFF (blue, green, red)
constexpr int kMarketCol = 7;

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

bool rejg(project::ProjectSession& s, const QString& text, const QString& path, grid::GridData& g) {
    if (!s.projectdb || !s.projectdb->isOpen() || !s.projectdb->hasTable(QStringLiteral("rcj"))) return false;
    const ResourceCategory c = resourcecategory(text, path);
    QStringList where = {kNotPseudo};
    if (c.sheet) where << QStringLiteral("lb=%1").arg(c.sheet);
    if (!c.condition.isEmpty()) where << QLatin1Char('(') + c.condition + QLatin1Char(')');
    // Both sheets add up to one row per resource.
    const QString qty = c.sheet ? QStringLiteral("shl") : QStringLiteral("sum(shl)");
    const QString sql =
        QStringLiteral("select sc,cjid,mc,xhgg,dw,%1 as shl,dedj,scdj,xs,dedj*%1,scdj*%1*xs,scdj*xs-dedj,"
                       "(scdj*xs-dedj)*%1,zc,zcf,cd,yq,cj,sdc,note from rcj where %2%3 order by sc,cjid")
            .arg(qty, where.join(QStringLiteral(" and ")), c.sheet ? QString() : QStringLiteral(" group by cjid"));
    grid::GridData scratch(3, 20, 3, 0);
    if (!sheet::gridfromsql(*s.projectdb, scratch, sql, 0)) return false;

    const QStringList heads = captions();
    g.setFixedCols(0);
    g.setColCount(int(heads.size()));
    g.setFixedRows(3);
    g.setRowCount(scratch.rowCount());
    g.clearCells({0, 0, g.rowCount() - 1, g.colCount() - 1});
    g.setRowTexts(0, 0, heads);
    g.setRowTexts(1, 0, heads);
    g.setRowMerge(0, true);
    for (int r = 2; r < scratch.rowCount(); ++r)
        for (int col = 0; col < g.colCount(); ++col) g.setText(r, col, scratch.text(r, col));
    g.setRowHidden(2, true);
    g.setCellAlignment({0, 0, 1, g.colCount() - 1}, Qt::AlignCenter);
    // A caption standing in both heading rows is one cell; 选择 is a tick box;
    // numbers show with the window's decimals.
    for (int col = 0; col < g.colCount(); ++col) g.setColMerge(col, true);
    g.setCheckBoxCol(0, true);
    const QString quantity = quantityformat(*s.projectdb);
    for (const auto& [col, shown] : kNumberCols) {
        g.setColFormat(col, shown == Shown::Quantity ? quantity : shown == Shown::Price ? s.pricefmt : s.totalfmt);
        g.setColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    }
    g.setColAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    // The editable columns carry a ticked mark in the hidden row.
    for (int col = 0; col < g.colCount(); ++col) {
        const bool editable = col == 0 || col == kMarketCol || col >= 13;
        g.setCheck({2, col, 2, col}, editable ? grid::CheckState::Ticked : grid::CheckState::Cleared);
    }
    if (g.rowCount() > 3) {
        g.setBackColor({3, kMarketCol, g.rowCount() - 1, kMarketCol}, kMarketColour);
        for (int r = 3; r < g.rowCount(); ++r) g.setBold({r, kMarketCol, r, kMarketCol}, g.text(r, 6) != g.text(r, 7));
    }
    return true;
}

}  // namespace gj::prices
