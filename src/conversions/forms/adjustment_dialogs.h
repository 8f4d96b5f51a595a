#pragma once
// The dialogs that scale a whole sheet by one factor (engine:
// project_adjustments.h):
//  - Frmtzgcl 统一调整工程量 (modal; kept hidden between uses so that the
//    same factor can be restored, unloaded after a restore);
//  - Frmxs 市场价系数 (modal; hidden after use);
//  - Frmjcjs 材价系数调整 (modeless; unloaded after use).
#include <QDialog>

#include "conversions/project_adjustments.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace gj::conversions {

class Frmtzgcl : public QDialog {
    Q_OBJECT
public:
    explicit Frmtzgcl(QWidget* parent = nullptr);
    void setsession(project::ProjectSession* session) { m_session = session; }
    QLineEdit* factorbox() const { return m_factor; }
    QCheckBox* selectedbox() const { return m_selected; }
    QCheckBox* restorebox() const { return m_restore; }
    // OK: the checks in order, then the adjustment. True when it was made
    // (the dialog then closes: unloaded after a restore, else hidden).
    bool ok();
    // The one instance, made on first use over `parent`.
    static Frmtzgcl* instance(QWidget* parent);

private:
    void closeafter();

    project::ProjectSession* m_session = nullptr;
    QLineEdit* m_factor = nullptr;
    QCheckBox* m_selected = nullptr;
    QCheckBox* m_restore = nullptr;
};

class Frmxs : public QDialog {
    Q_OBJECT
public:
    explicit Frmxs(QWidget* parent = nullptr);
    void setsession(project::ProjectSession* session) { m_session = session; }
    QLineEdit* coefficientbox() const { return m_coefficient; }
    // Choice 0 全部, 1 人工, 2 材料, 3 机械, 4 主材.
    void choose(int choice);
    int choice() const;
    // OK: true when the prices were handed to the price coefficient (the
    // dialog is then hidden).
    bool ok();
    static Frmxs* instance(QWidget* parent);

private:
    project::ProjectSession* m_session = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QLineEdit* m_coefficient = nullptr;
};

class Frmjcjs : public QDialog {
    Q_OBJECT
public:
    Frmjcjs(project::ProjectSession& session, QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    QLineEdit* percentbox() const { return m_percent; }
    QLineEdit* basebox() const { return m_base; }
    // OK: the percentages and the base written, the sheet rolled up; a
    // database failure is told and the dialog stays. True when written.
    bool ok();

private:
    void fillall(const QString& text);

    project::ProjectSession& m_session;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_percent = nullptr;
    QLineEdit* m_base = nullptr;
};

// Fills the command hooks frmtzgcl, frmxs, frmjcjs and frmtzzj with these
// dialogs over the current project window.
void installadjustmentdialogs();

}  // namespace gj::conversions
