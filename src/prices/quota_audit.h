#pragma once
// The audit of the project's rows against the quota library (开始审查 of the
// audit panel): the rows that pass a filter, and for quota items their base
// price (their resources at quota prices) against the library's, and their
// resources and consumptions against the library composition. It only
// reads: nothing of the project is written.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

inline const QStringList& auditscopes() {
    static const QStringList s = {QStringLiteral("所有"), QStringLiteral("清单"), QStringLiteral("子目"),
                                  QStringLiteral("估价"), QStringLiteral("主材"), QStringLiteral("设备"),
                                  QStringLiteral("材料"), QStringLiteral("机械")};
    return s;
}
inline const QString kNoItemResources = QStringLiteral("没有发现子目工料机");

struct AuditOptions {
    QString scope = QStringLiteral("子目");  // Combo1(2); empty: no condition
    // Text3(0..2): a text that is a number v keeps rows with dj, gcl, hj > v.
    QString pricelimit, quantitylimit, totallimit;
    bool baseprices = true;     // Check2(0) 分析基价构成
    bool contents = true;       // Check2(1) 分析含量修改
    bool onlyproblems = false;  // Check2(2) 只显示有问题子目
};

// One line of the audit list (its 13 columns; column 9 stays empty).
struct AuditRow {
    qint64 id = 0;         // 0, hidden
    QString debh;          // 1, hidden: the quota number as entered
    QString deh, mc, dw;   // 2, 3, 4
    double gcl = 0, dj = 0, hj = 0;  // 5, 6 and 7 ("0.000")
    QString itembase;      // 8: Σ dedj × shl "0.00"; bold when it differs
    QString librarybase;   // 10: the library's base price "0.00"
    QString note;          // 11
    bool bold = false;     // column 8 bold
    bool restore = false;  // column 12 ticked: the restore command puts it back
};

struct AuditResult {
    std::vector<AuditRow> rows;
    bool examined = false;  // the items were compared with the library
};

// Lists the rows of every unit that pass the filter (ordered by sheet and
// position; no condition at all lists nothing); then, for the scopes 所有
// and 子目 with one of the analysis boxes ticked, examines every row from
// the last up, `progress(done, total)` after each:
//  - library base P = dergf + declf + dejxf + the overhead column of the
//    window's regionclass (二类 elglf, 三类 slglf, else ylglf); a quota the
//    library lacks gets no note and stays listed;
//  - no resources: kNoItemResources;
//  - |P − Q| > 0.1: "1.基价不相等:", bold, restore ticked; with 分析含量修改
//    "2.工料机增加:" m "条", "3.工料机删除:" d "条" and "4.消耗量被修改:"
//    with the changed consumptions, each on a line of its own. Added rows
//    whose name holds 调整 or 管理费 count as neither.
//  - with 只显示有问题子目, a row without a problem leaves the list.
// Limits are parsed as numbers and bound.
AuditResult auditquotas(project::ProjectSession& session, const AuditOptions& options,
                        const std::function<void(int done, int total)>& progress = {});

// 开始审查 (Command1(13)): enables the restore command (cmdqd(8), through
// the conversion hooks), runs the audit and shows it in the audit list
// mstj(17): a header row and the 13 columns (0 and 1 hidden), prices
// "0.000", column 8 bold where the base prices differ, column 12's box
// ticked for the items to restore, the notes in column 11 sized to fit.
AuditResult showaudit(project::ProjectSession& session, const AuditOptions& options,
                      const std::function<void(int done, int total)>& progress = {});

}  // namespace gj::prices
