#pragma once
// The audit panel's conditions beside the audit list (grid 17): scope
// Combo1(2) "审查范围:", the limits Text3(0..2) "单价上限:", "数量上限:",
// "合价上限:" and the boxes Check2(0) "分析基价构成", Check2(1) "分析含量修改"
// (both ticked) and Check2(2) "只显示有问题子目". 开始审查 (Command1(13))
// calls start().
#include <QWidget>
#include <functional>

#include "prices/quota_audit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace gj::prices {

class AuditPanel : public QWidget {
    Q_OBJECT
public:
    explicit AuditPanel(QWidget* parent = nullptr);

    AuditOptions options() const;
    // The audit of `session` with these conditions into its audit list;
    // `progress(done, total)` drives the main window's progress bar.
    AuditResult start(project::ProjectSession& session,
                      const std::function<void(int done, int total)>& progress = {}) const;

private:
    QComboBox* m_scope = nullptr;
    QLineEdit* m_limits[3] = {};
    QCheckBox* m_checks[3] = {};
};

// The panel inside a window (the project window's audit page); nullptr when
// it has none.
AuditPanel* auditpanelof(QWidget* window);

}  // namespace gj::prices
