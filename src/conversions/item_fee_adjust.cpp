#include "conversions/item_fee_adjust.h"

#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

namespace gj::conversions {

void adjustitemfees(project::ProjectSession& s) { calc::rollupsheet(s, s.optionflags[24] != 0 ? 1 : 2); }

void showfeeadjust(project::ProjectSession& s, qint64 id) {
    grid::GridData* g = s.window.mstj(8);
    if (!g || !s.projectdb || !s.projectdb->isOpen()) return;
    if (g->colCount() < 14) g->setColCount(14);
    if (g->fixedRows() < 2) {
        g->setRowCount(qMax(g->rowCount(), 2));
        g->setFixedRows(2);
        g->setFixedCols(0);
        g->setRowTexts(0, 0,
                       {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("特征"), QStringLiteral("计算基数"),
                        QStringLiteral("费率%"), QStringLiteral("人工%"), QStringLiteral("材料%"),
                        QStringLiteral("机械%"), QStringLiteral("管理费%"), QStringLiteral("人工费"),
                        QStringLiteral("材料费"), QStringLiteral("机械费"), QStringLiteral("管理费"), QString()});
        g->setColHidden(13, true);
    }
    sheet::gridfromsql(*s.projectdb, *g,
                       QStringLiteral("select lb,mc,tz,js,xs,rgxs,clxs,jxxs,glxs,hj*xs*rgxs/10000 as rgfhj,"
                                      "hj*xs*clxs/10000 as clfhj,hj*xs*jxxs/10000 as jxfhj,hj*xs*glxs/10000 as glfhj,"
                                      "stid from gcf where id=? order by stid"),
                       0, {id});
    g->setRowHidden(g->fixedRows() - 1, true);
}

}  // namespace gj::conversions
