/*
 * Assigns a work period to the rows selected in the current sheet's grid, or takes it away again,
 * through a small modal dialog. The selection becomes a list of item ids, which applyitemperiods
 * handles in the project database; the names it returns are written back into the same grid rows.
 * The grid is touched only after that call has returned, so a database error leaves the shown
 * names as they were.
 */
#include "tools/forms/frmgq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/lower_tabs.h"
#include "tools/progress/item_periods.h"

namespace gj::tools {

Frmgq::Frmgq(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmgq"));
    setWindowTitle(QStringLiteral("设置子目所属工期"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_period = new QComboBox(this);
    // Editable, so a period outside the list can be typed; press passes whatever text stands here
    // through itemperiodof.
    m_period->setEditable(true);
    m_period->addItems(itemperiodlist());
    m_period->setCurrentText(QStringLiteral("q1:第一期"));
    row->addWidget(new QLabel(QStringLiteral("工期名称:"), this));
    row->addWidget(m_period, 1);
    layout->addLayout(row);
    m_items = new QCheckBox(QStringLiteral("子目名称标注工期名称"), this);
    m_resources = new QCheckBox(QStringLiteral("工料机名称标注工期名称"), this);
    layout->addWidget(m_items);
    layout->addWidget(m_resources);
    auto* buttons = new QHBoxLayout;
    // The position of a caption is the index press receives: 0 applies, 1 cancels, 2 restores.
    // Reordering the list changes what the buttons do.
    const QStringList captions = {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("还原工期设置")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { press(i); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

void Frmgq::press(int index) {
    grid::GridData* g = m_session.window.mstj(m_session.cursheet);
    if (index != 1 && g && m_session.projectdb) {
        ItemPeriodRun run;
        run.period = itemperiodof(m_period->currentText());
        run.restore = index == 2;
        run.labelitems = m_items->isChecked();
        run.labelresources = m_resources->isChecked();
        // The selection may run upwards, so the ends are sorted and header rows cut off: current
        // row 7 with selection end 3 and one fixed row gives rows 3 to 7.
        const int first = std::max(g->fixedRows(), std::min(g->currentRow(), g->selectionEndRow()));
        const int last = std::max(g->currentRow(), g->selectionEndRow());
        // The last column holds the item's database id; rows whose text there is not a number are
        // skipped.
        const int idcol = g->colCount() - 1;
        QList<qint64> ids;
        // Remembers the grid row of each id, since the result is keyed by id.
        QMap<qint64, int> rows;
        for (int r = first; r <= last && r < g->rowCount(); ++r) {
            bool ok = false;
            const qint64 id = g->text(r, idcol).toLongLong(&ok);
            if (!ok) continue;
            ids << id;
            rows.insert(id, r);
        }
        try {
            const QMap<qint64, QString> names = applyitemperiods(*m_session.projectdb, ids, run);
            for (auto it = names.cbegin(); it != names.cend(); ++it) g->setText(rows.value(it.key()), 4, it.value());
            // Set only after success; an exception skips it along with the name updates.
            m_session.recalcflags[1] = true;
        } catch (const db::DbError& e) {
            ui::tell(e.message(), ui::Style::Exclamation);
        }
    }
    // Every button closes the dialog and shows the lower tab of the row again.
    done(index == 1 ? QDialog::Rejected : QDialog::Accepted);
    sheet::seletab(m_session);
}

void showfrmgq(QWidget* parent) {
    project::ProjectSession* s = project::windowslots().current();
    // Without a current session that has a project database, nothing opens and no message appears.
    if (!s || !s->projectdb) return;
    Frmgq dialog(*s, parent);
    dialog.exec();
}

}  // namespace gj::tools
