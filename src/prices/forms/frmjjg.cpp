/*
 * Lets the user build a formula over numbered price files and turns it into a weighted or merged
 * result. The constructor reads the file list once into m_files, and both the list widget and the
 * calculation use that same list, so row order and term numbers agree. ok() computes the result
 * and passes it to the handover callback, which decides whether the dialog closes.
 */
#include "prices/forms/frmjjg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/messages.h"

namespace gj::prices {

Frmjjg::Frmjjg(const QString& programfolder, const QString& quotalibname, QWidget* parent)
    : QDialog(parent), m_files(weightinglist(programfolder, quotalibname)) {
    setObjectName(QStringLiteral("Frmjjg"));
    // The caption is more than a label: ok() derives the mode from windowTitle(), so changing the
    // title changes the calculation.
    setWindowTitle(kWeightedCaption);

    auto* listlabel = new QLabel(QStringLiteral("选择相关价格文件"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->addItems(m_files.names);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Rows count from 0 and formula terms from 1: a click on the first file passes 1, on the
        // third 3. Sorting the list widget alone would break this match.
        m_formula->setText(addformulaterm(m_formula->text(), m_list->row(item) + 1));
    });
    auto* example = new QLabel(QStringLiteral("公式示例：jgk1*1.2+jgk2"), this);
    m_formula = new QLineEdit(this);
    m_formula->setObjectName(QStringLiteral("Text1"));

    auto* okbutton = new QPushButton(QStringLiteral("确定"), this);
    okbutton->setObjectName(QStringLiteral("cmdex(1)"));
    okbutton->setToolTip(QStringLiteral("确定"));
    okbutton->setDefault(true);
    connect(okbutton, &QPushButton::clicked, this, &Frmjjg::ok);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdex(2)"));
    cancel->setToolTip(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okbutton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listlabel);
    layout->addWidget(m_list, 1);
    layout->addWidget(example);
    layout->addWidget(m_formula);
    layout->addLayout(buttons);
    resize(380, 360);
}

Frmjjg::~Frmjjg() = default;

// An error is told and the dialog stays open, so the formula can be corrected.
void Frmjjg::ok() {
    const WeightMode mode = weightmode(windowTitle());
    const WeightingResult result = weightpricefiles(m_files, m_formula->text(), mode);
    if (!result.error.isEmpty()) {
        ui::tell(result.error, ui::Style::Exclamation);
        return;
    }
    if (!result.made) return;  // no term counted: the dialog stays
    // If handover is unset or returns false, the dialog also stays open.
    if (handover && handover(result, mode)) accept();
}

}  // namespace gj::prices
