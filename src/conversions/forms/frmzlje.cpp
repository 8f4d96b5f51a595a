/*
 * Shows the details of one fee line in an editable grid and keeps the project in step with the
 * changes made there. The key set by loadzlje picks the fee line for the later calls, so it has to
 * be loaded before the dialog runs. Cell edits arrive through the grid's afterEdit signal and
 * toolbar clicks through toolclick; both pass the grid and the key on to the provisional sums
 * functions. Leaving the dialog goes through done, which writes the total.
 */
#include "conversions/forms/frmzlje.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

#include "conversions/provisional_sums.h"
#include "platform/common/shared_procedures.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"

namespace gj::conversions {

namespace {

const QString kFilter = QStringLiteral("明细表|*.vxms|");

}  // namespace

Frmzlje::Frmzlje(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmzlje"));
    setWindowTitle(QStringLiteral("暂列金额"));
    preparezljegrid(m_grid);
    m_grid.setEditable(true);
    // The list runs from column 0, so the right-aligned columns 5, 6 and 7 below are the ones 900,
    // 1000 and 1100 twips wide.
    const QList<int> widths = {500, 1000, 2600, 1600, 700, 900, 1000, 1100, 1800};
    for (int c = 0; c < widths.size(); ++c) m_grid.setColWidthTwips(c, widths[c]);
    for (int c : {5, 6, 7}) m_grid.setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ActiveBar21"));
    // The main window's toolbar style (text, icons or both) carries over.
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (parent)
        if (const QToolBar* main = parent->window()->findChild<QToolBar*>())
            m_bar->setToolButtonStyle(main->toolButtonStyle());
    const struct {
        const char* name;
        const char* text;
        const char* icon;
    } tools[] = {{"butopen", "打开", "document-open"},
                 {"butsave", "另存", "document-save-as"},
                 {"butadd", "插入", "edit-table-insert-row-above"},
                 {"butdel", "删除", "edit-table-delete-row"}};
    for (const auto& t : tools) {
        QAction* a = m_bar->addAction(QIcon::fromTheme(QLatin1String(t.icon)), QString::fromUtf8(t.text));
        a->setObjectName(QLatin1String(t.name));
        // Captured by value, because t is gone by the time the action is triggered.
        const QString name = QLatin1String(t.name);
        connect(a, &QAction::triggered, this, [this, name] { toolclick(name); });
    }
    layout->addWidget(m_bar);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    layout->addWidget(m_view, 1);
    // An edit is stored at once under the current key; only a refused number is told.
    connect(&m_grid, &grid::GridData::afterEdit, this, [this](int row, int col, const QString& oldtext) {
        if (storezljecell(m_session, m_grid, key(), row, col, oldtext) == DetailEdit::NotNumber)
            ui::tell(QStringLiteral("数量、单价和金额须为数字!"), ui::Style::Exclamation);
    });
    resize(760, 380);
}

QString Frmzlje::key() const { return property("tag").toString(); }

void Frmzlje::loadzlje(const QString& key) {
    setProperty("tag", key);
    conversions::loadzlje(m_session, m_grid, key);
}

void Frmzlje::toolclick(const QString& name) {
    const int row = m_grid.currentRow();
    if (name == QLatin1String("butdel")) {
        deletezljerow(m_session, m_grid, key(), row);
    } else if (name == QLatin1String("butadd")) {
        const int at = insertzljerow(m_session, m_grid, key(), row);
        // The cursor goes to column 2 of the row that insertzljerow reports, which need not be the
        // row that was current.
        m_grid.setCurrentCell(at, 2);
    } else if (name == QLatin1String("butopen")) {
        const QString file = common::filedialog({}, 1, detailfolder(), QStringLiteral("打开明细表"), kFilter,
                                                QString::fromUtf8(kDetailExtension), QString::fromUtf8(kDetailExtension));
        // An empty name leaves the grid and the stored details as they are.
        if (!file.isEmpty()) openzljefile(m_session, m_grid, key(), file);
    } else if (name == QLatin1String("butsave")) {
        const QString file = common::filedialog({}, 2, detailfolder(), QStringLiteral("另存明细表"), kFilter,
                                                QString::fromUtf8(kDetailExtension), QString::fromUtf8(kDetailExtension));
        if (!file.isEmpty()) savezljefile(m_grid, file);
    }
}

// QDialog sends accept, reject and the window's close button through here, so one override covers
// them all.
void Frmzlje::done(int result) {
    // Whatever closes the window, the total goes into the fee line.
    closezlje(m_session, m_grid, key());
    QDialog::done(result);
}

void showfrmzlje(project::ProjectSession& session, const QString& caption, const QString& key, QWidget* parent) {
    Frmzlje dialog(session, parent);
    dialog.setWindowTitle(caption);
    // The key has to be set before exec: edits, tools and closing all read it.
    dialog.loadzlje(key);
    dialog.exec();
}

}  // namespace gj::conversions
