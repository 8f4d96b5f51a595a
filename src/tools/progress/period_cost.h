#pragma once
// The cost of one construction period: a copy of the project file whose
// rows carry the period's quantities instead of their totals, recalculated
// in full (every unit, resources, fee programs, fee summaries) without a
// window. 工期计算 works on a temporary copy and keeps only its total;
// 工期修改 leaves the recalculated copy as a project file the window opens.
#include <QString>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::tools {

inline const QString kProgressProjectMissing = QStringLiteral("工程文件不存在,请重新选择文件!");

// Where 工期修改 puts the project of a period: 我的工程文件 of the program
// folder, named after the period; empty when the name cannot be a file name.
QString periodprojectfor(const QString& programfolder, const QString& period);

struct PeriodProject {
    bool ok = false;
    QString message;  // why it failed, for the user
    double total = 0; // the copy's 工程造价 after the recalculation
};

// Writes the project `projectpath` with the quantities of `period` to
// `target` (replacing it) and recalculates it there. The original is only
// read. On a failure `target` is left as it was.
PeriodProject buildperiodproject(db::Database& progress, const QString& projectpath, const QString& period,
                                 const QString& target, const QString& programfolder, const QString& regioncode);

// 工期计算: the period's project built in a temporary folder and deleted
// again; its total becomes the period's 工期造价 (gq), with 完成比例 and 应收款
// following it.
PeriodProject periodcost(db::Database& progress, const QString& projectpath, const QString& period,
                         const QString& programfolder, const QString& regioncode);

}  // namespace gj::tools
