/*
 * Shows the fee rules of the current project in a grid where a cell is filled by choosing from a
 * list. The constructor loads the grid and keeps a copy of its texts; moving between cells or
 * starting an edit fetches the list for that cell. ok() hands both the edited grid and the copy to
 * applyuniformfees(), while Cancel leaves without that call. installfrmazgcf() hooks the dialog up
 * as a command.
 */
#include "conversions/forms/frmazgcf.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/keyboard.h"
#include "conversions/command_hooks.h"
#include "conversions/installation_fees.h"
#include "platform/grid/grid_view.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::conversions {

Frmazgcf::Frmazgcf(project::ProjectSession& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_grid(1, kFirstSectionCol, 1, kFirstSectionCol),
      m_opened(1, kFirstSectionCol, 1, kFirstSectionCol) {
    setObjectName(QStringLiteral("Frmazgcf"));
    // Named as the edit menu names the command that opens it.
    const QAction* tool = parent ? parent->window()->findChild<QAction*>(QStringLiteral("miEazgcf")) : nullptr;
    // The fixed caption stands in when there is no parent, no such action in its window, or the
    // action has no text.
    setWindowTitle(tool && !tool->text().isEmpty() ? ui::withoutaccesskey(tool->text()) : kUniformFeesCaption);
    auto* layout = new QVBoxLayout(this);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    layout->addWidget(m_view, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* defaults = buttons->addButton(QStringLiteral("恢复缺省设置"), QDialogButtonBox::ResetRole);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    defaults->setObjectName(QStringLiteral("cmdqd(2)"));
    layout->addWidget(buttons);
    connect(okbutton, &QPushButton::clicked, this, &Frmazgcf::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &Frmazgcf::restoredefaults);
    connect(&m_grid, &grid::GridData::currentCellChanged, this, [this](int row, int col, int, int) { offerrules(row, col); });
    // Only a cell with rules is chosen, and only from its list.
    connect(&m_grid, &grid::GridData::beforeEdit, this, [this](int row, int col, bool& cancelled) {
        // The list is fetched again before the test, so the decision to refuse the edit rests on
        // this cell and not on another row of the same column.
        offerrules(row, col);
        if (m_grid.colComboList(col).isEmpty()) cancelled = true;
    });
    // A chapter's choice is picked from its cell's list.
    m_grid.setEditable(true);
    // Loading comes first: the copy, the column sizing and the choice of the first cell below
    // depend on the row and column counts it leaves.
    loaduniformfees(m_session, m_grid, 1);
    // What OK compares with: a choice left as it opened changes nothing.
    m_opened.setColCount(m_grid.colCount());
    m_opened.setRowCount(m_grid.rowCount());
    for (int row = 0; row < m_grid.rowCount(); ++row)
        for (int col = 0; col < m_grid.colCount(); ++col) m_opened.setText(row, col, m_grid.text(row, col));
    m_grid.setColWidthTwips(0, 1000);
    m_grid.setColWidthTwips(1, 3000);
    m_grid.autoSizeColumns(kFirstSectionCol, m_grid.colCount() - 1);
    // Done after the signals are connected, so that arriving in the first cell can offer its
    // rules. A grid with nothing but its headings has no such cell.
    if (m_grid.rowCount() > 1 && m_grid.colCount() > kFirstSectionCol) m_grid.setCurrentCell(1, kFirstSectionCol);
    resize(760, 420);
}

// The grid keeps one list per column, but the rules depend on the row too, so the column's list is
// replaced for the row at hand. The heading columns get no list, which makes beforeEdit refuse
// them.
void Frmazgcf::offerrules(int row, int col) {
    if (col >= kFirstSectionCol && col < m_grid.colCount())
        m_grid.setColComboList(col, uniformfeelist(m_session, m_grid, row, col));
}

void Frmazgcf::ok() {
    applyuniformfees(m_session, m_grid, &m_opened);
    accept();
}

// Reloads the grid with 0 where the constructor passes 1. m_opened is left alone, so a later OK
// still compares with the choices the dialog opened with. The current cell is noted first and
// restored if it still lies inside the reloaded grid.
void Frmazgcf::restoredefaults() {
    const int row = m_grid.currentRow(), col = m_grid.currentCol();
    loaduniformfees(m_session, m_grid, 0);
    if (row >= m_grid.fixedRows() && row < m_grid.rowCount() && col < m_grid.colCount()) m_grid.setCurrentCell(row, col);
}

void installfrmazgcf() {
    commandhooks().frmazgcf = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        QWidget* parent = project::ProjectWindow::windowof(s);
        Frmazgcf dialog(*s, parent ? parent->window() : QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
