/*
 * Shows the units of another project file as a tree with a tick at each node, and hands the tree
 * with its ticks to importunits, which works on the session. The dialog's state hangs on m_file:
 * showfile sets it once the units are read and empties it when that was cancelled, and ok does
 * nothing while it is empty. While an import runs, m_run points to it, and reject then asks it to
 * stop instead of closing the dialog.
 */
#include "exchange/forms/frmdrxm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/project_import.h"
#include "platform/common/shared_procedures.h"
#include "platform/ui/progress_bar.h"
#include "project/project_session.h"
#include "sheet/sheet_loader.h"

namespace gj::exchange {
namespace {

constexpr int kStid = Qt::UserRole;

// The icons of a node by its level: projects and single projects as
// folders, units as sheets (an empty unit, without total, plain).
QIcon nodeicon(const ImportUnit& u) {
    QStyle* st = QApplication::style();
    if (u.level() <= 2) return st->standardIcon(QStyle::SP_DirIcon);
    return st->standardIcon(u.zj == 0 ? QStyle::SP_FileIcon : QStyle::SP_FileDialogDetailedView);
}

// Copies the whole subtree, unticked nodes included, so a ticked unit under an unticked group
// still reaches the import with its place in the tree. The recursion ends at nodes without
// children, whose list is empty.
QList<UnitPick> picks(QTreeWidgetItem* parent) {
    QList<UnitPick> out;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* c = parent->child(i);
        out.append({c->data(0, kStid).toLongLong(), c->text(0), c->checkState(0) == Qt::Checked, picks(c)});
    }
    return out;
}

}  // namespace

Frmdrxm::Frmdrxm(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmdrxm"));
    setWindowTitle(QStringLiteral("导入工程项目"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree2"));
    m_tree->setHeaderHidden(true);
    v->addWidget(m_tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("cmdex(1)"));
    m_ok->setToolTip(QStringLiteral("确定"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cmdex(2)"));
    m_cancel->setToolTip(QStringLiteral("取消"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    v->addLayout(buttons);
    // The dialog closes after ok whatever its result, so a stopped import also ends it.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        ok();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 420);
}

bool Frmdrxm::load(const QString& folder) {
    const QString file = common::filedialog({}, 1, folder, QStringLiteral("导入工程文件"),
                                            QStringLiteral("造价文件|*.vxqd|"), QStringLiteral("vxqd"),
                                            QStringLiteral("vxqd"));
    return file.isEmpty() || showfile(file);
}

bool Frmdrxm::showfile(const QString& file) {
    m_tree->clear();
    bool cancelled = false;
    const QList<ImportUnit> units = readunits(file, &cancelled);
    if (cancelled) {
        m_file.clear();
        return false;
    }
    m_file = file;
    // Each node under the node last added one level above it; five levels.
    QTreeWidgetItem* last[6] = {};
    QTreeWidgetItem* first = nullptr;
    for (const ImportUnit& u : units) {
        const int level = u.level();
        // last has slots 1 to 5 only; this test keeps the index inside it.
        if (level < 1 || level > 5) continue;
        QTreeWidgetItem* parent = level == 1 ? nullptr : last[level - 1];
        // A node whose parent level is absent is left out rather than hung elsewhere: with levels
        // 1, 2, 4 the last finds last[3] null and is skipped.
        if (level > 1 && !parent) continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, u.name);
        item->setData(0, kStid, u.stid);
        item->setIcon(0, nodeicon(u));
        item->setCheckState(0, Qt::Unchecked);
        last[level] = item;
        // Forgets the deeper nodes of the previous branch. Without it, levels 1, 2, 3, 2, 4 would
        // put the 4 under the 3 of the first branch.
        for (int l = level + 1; l <= 5; ++l) last[l] = nullptr;
        if (!first && !u.lb.trimmed().isEmpty()) first = item;
    }
    m_tree->expandAll();
    if (first) m_tree->setCurrentItem(first);
    return true;
}

int Frmdrxm::ok() {
    // The m_run test keeps a second call from starting another import while the first still lets
    // events through.
    if (m_file.isEmpty() || m_run) return 0;
    ui::StoppableRun run(sheet::loadprogress(), this);
    const ui::FormHeld held(this, m_cancel);
    m_run = &run;
    // Declared after run, so it clears m_run before run is destroyed, and reject never meets a
    // dangling pointer.
    const auto done = qScopeGuard([this] { m_run = nullptr; });
    return importunits(m_session, m_file, picks(m_tree->invisibleRootItem()),
                       [&run](qint64 rows, qint64 total) { return run(rows, total); });
}

void Frmdrxm::reject() {
    if (m_run) {
        m_run->askstop();
        return;
    }
    QDialog::reject();
}

}  // namespace gj::exchange
