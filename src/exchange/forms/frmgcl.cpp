#include "exchange/forms/frmgcl.h"

#include <QDialogButtonBox>
#include <algorithm>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/calculation_sheet_import.h"
#include "exchange/project_import.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::exchange {

Frmgcl::Frmgcl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmgcl"));
    auto* v = new QVBoxLayout(this);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("Label1"));
    v->addWidget(m_file);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    v->addWidget(m_tree, 1);

    m_sheetframe = new QWidget(this);
    auto* sv = new QVBoxLayout(m_sheetframe);
    sv->setContentsMargins(0, 0, 0, 0);
    auto* options = new QHBoxLayout;
    const QString captions[] = {QStringLiteral("分部分项"), QStringLiteral("措施项目")};
    for (int i = 0; i < 2; ++i) {
        m_option[i] = new QRadioButton(captions[i], m_sheetframe);
        m_option[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        options->addWidget(m_option[i]);
        connect(m_option[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) listitems();
        });
    }
    options->addStretch(1);
    sv->addLayout(options);
    m_items = new QTreeWidget(m_sheetframe);
    m_items->setObjectName(QStringLiteral("List1"));
    m_items->setRootIsDecorated(false);
    m_items->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"),
                              QStringLiteral("工程量"), QStringLiteral("计算式行数")});
    m_items->header()->setStretchLastSection(false);
    m_items->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    sv->addWidget(m_items, 1);
    v->addWidget(m_sheetframe, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdqd(1)"));
    v->addWidget(buttons);
    connect(okbutton, &QPushButton::clicked, this, &Frmgcl::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_items, &QTreeWidget::itemDoubleClicked, this, &Frmgcl::ok);
    settag(QStringLiteral("1"));
    resize(420, 480);
}

Frmgcl* Frmgcl::instance(QWidget* parent) {
    static QPointer<Frmgcl> dialog;
    if (!dialog) dialog = new Frmgcl(parent);
    return dialog;
}

void Frmgcl::settag(const QString& tag) {
    m_tag = tag;
    const bool sheets = tag == QStringLiteral("0");
    m_file->setVisible(!sheets);
    m_tree->setVisible(!sheets);
    m_sheetframe->setVisible(sheets);
    if (!sheets) m_session = nullptr;
}

void Frmgcl::showsource() {
    settag(QStringLiteral("1"));
    const ImportSource& source = importsource();
    setWindowTitle(source.caption.isEmpty() ? QStringLiteral("导入工程数据") : source.caption);
    m_file->setText(QDir::toNativeSeparators(source.file));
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

void Frmgcl::showcalculationsheets(project::ProjectSession& session) {
    settag(QStringLiteral("0"));
    m_session = &session;
    setWindowTitle(kCalculationSheetCaption);
    resize(std::max(width(), 640), height());
    // The option is cleared and set again so that the list is filled even
    // when it was already chosen.
    QRadioButton* chosen = m_option[session.cursheet == 1 ? 0 : 1];
    for (QRadioButton* o : m_option) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    chosen->setChecked(true);
}

void Frmgcl::listitems() {
    m_items->clear();
    if (!m_session) return;
    const int sheet = calculationsheetof(m_option[1]->isChecked() ? 1 : 0);
    for (const CalculationSheetItem& i : calculationsheetitems(*m_session, sheet)) {
        auto* row = new QTreeWidgetItem(m_items, {i.code, i.name, i.unit, num::plainText(i.quantity),
                                                  QString::number(i.lines)});
        row->setData(0, Qt::UserRole, i.id);
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int c : {0, 2, 3, 4}) m_items->resizeColumnToContents(c);
    if (m_items->topLevelItemCount() > 0) m_items->setCurrentItem(m_items->topLevelItem(0));
}

void Frmgcl::ok() {
    if (m_tag != QStringLiteral("0")) {
        ui::tell(kImportNotBuilt, ui::Style::Information);
        hide();
        return;
    }
    const QTreeWidgetItem* row = m_items->currentItem();
    if (!row || !m_session) {
        ui::tell(kChooseCalculationItem, ui::Style::Information);
        return;
    }
    // A refusal (the current item itself) leaves the dialog up for another choice.
    if (importcalculationsheet(*m_session, row->data(0, Qt::UserRole).toLongLong()) > 0) accept();
}

}  // namespace gj::exchange
