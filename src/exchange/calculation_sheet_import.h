#pragma once
// 引用公式 (导入工程计算表): the calculation lines of another item of the
// current unit taken into the current item. The import window lists the
// unit's items that carry lines on the sheet its option names (分部分项:
// sheet 1, 措施项目: sheet 10); the chosen item's lines are appended to the
// current item's and its quantity worked out again.
#include <QList>
#include <QString>

namespace gj::project {
class ProjectSession;
}

namespace gj::exchange {

inline const QString kCalculationSheetCaption = QStringLiteral("导入工程计算表");
inline const QString kChooseCalculationItem = QStringLiteral("请选择要引用计算公式的子目！");

struct CalculationSheetItem {
    qint64 id = 0;
    QString code, name, unit;
    double quantity = 0;
    int lines = 0;
};

// The sheet an option of the window stands for: 0 分部分项 → 1, 1 措施项目 → 10.
int calculationsheetof(int option);
// The items (and bills) of the session's current unit on `sheet` that have
// calculation lines, in sheet order; the current row's item is left out.
QList<CalculationSheetItem> calculationsheetitems(const project::ProjectSession& session, int sheet);
// The lines of item `from` appended to the current item (the quantity-formula
// panel's own rule, so the same item is refused). Returns the lines added.
int importcalculationsheet(project::ProjectSession& session, qint64 from);

}  // namespace gj::exchange
