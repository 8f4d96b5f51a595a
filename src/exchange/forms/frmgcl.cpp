#include "exchange/forms/frmgcl.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/project_import.h"
#include "platform/ui/messages.h"

namespace gj::exchange {

Frmgcl::Frmgcl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmgcl"));
    auto* v = new QVBoxLayout(this);
    auto* file = new QLabel(this);
    file->setObjectName(QStringLiteral("Label1"));
    v->addWidget(file);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    v->addWidget(m_tree, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    v->addWidget(buttons);
    connect(okbutton, &QPushButton::clicked, this, &Frmgcl::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 480);
}

Frmgcl* Frmgcl::instance(QWidget* parent) {
    static QPointer<Frmgcl> dialog;
    if (!dialog) dialog = new Frmgcl(parent);
    return dialog;
}

void Frmgcl::showsource() {
    const ImportSource& source = importsource();
    setWindowTitle(source.caption.isEmpty() ? QStringLiteral("导入工程数据") : source.caption);
    if (auto* label = findChild<QLabel*>(QStringLiteral("Label1"))) label->setText(QDir::toNativeSeparators(source.file));
    m_tree->clear();
    // Each unit under the nearest unit above it with a shorter code.
    QList<QPair<int, QTreeWidgetItem*>> path;
    for (const ImportUnit& u : source.units) {
        while (!path.isEmpty() && path.last().first >= u.level()) path.removeLast();
        auto* item = path.isEmpty() ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(path.last().second);
        item->setText(0, u.name);
        item->setData(0, Qt::UserRole, u.stid);
        path.append({u.level(), item});
    }
    m_tree->expandAll();
}

void Frmgcl::ok() {
    ui::tell(kImportNotBuilt, ui::Style::Information);
    hide();
}

}  // namespace gj::exchange
