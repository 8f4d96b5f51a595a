#include "conversions/forms/frmdjft.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::conversions {

namespace {
double numberin(const QLineEdit* box) {
    double v = 0;
    return box && num::isNumeric(box->text(), &v) ? v : 0;
}
}  // namespace

Frmdjft::Frmdjft(project::ProjectSession& session, qint64 id, QWidget* parent)
    : QDialog(parent), m_session(session), m_id(id) {
    setObjectName(QStringLiteral("Frmdjft"));
    setWindowTitle(QStringLiteral("单价分摊"));
    auto* layout = new QVBoxLayout(this);
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(m_current);
    auto* form = new QFormLayout;
    const struct {
        int index;
        const char* caption;
    } rows[] = {{1, "新单价"}, {2, "人工费"}, {3, "材料费"}, {4, "机械费"}, {5, "管理费"}, {8, "分摊合计"}};
    for (const auto& r : rows) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(r.index));
        m_boxes[size_t(r.index)] = box;
        form->addRow(QString::fromUtf8(r.caption), box);
    }
    m_boxes[5]->setReadOnly(true);
    m_boxes[8]->setReadOnly(true);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* okbutton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    okbutton->setObjectName(QStringLiteral("Command1(0)"));
    cancel->setObjectName(QStringLiteral("Command1(1)"));
    layout->addWidget(buttons);
    connect(okbutton, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_boxes[1], &QLineEdit::textEdited, this, [this] { propose(); });
    for (int i : {2, 3, 4}) connect(m_boxes[size_t(i)], &QLineEdit::textEdited, this, [this] { showsum(); });
}

QLineEdit* Frmdjft::box(int i) const {
    return i >= 0 && i < int(m_boxes.size()) ? m_boxes[size_t(i)] : nullptr;
}

void Frmdjft::load(const QString& price) {
    m_boxes[1]->setText(price);
    m_boxes[8]->setText(price);
    propose();
}

void Frmdjft::propose() {
    m_split = loadunitpricesplit(m_session, m_id, m_boxes[1]->text());
    m_current->setText(QStringLiteral("原单价 %1：人工费 %2，材料费 %3，机械费 %4，管理费 %5")
                           .arg(num::plainText(m_split.oldprice), num::plainText(m_split.rgf),
                                num::plainText(m_split.clf), num::plainText(m_split.jxf),
                                num::plainText(m_split.glf)));
    m_boxes[2]->setText(num::plainText(m_split.newrgf));
    m_boxes[3]->setText(num::plainText(m_split.newclf));
    m_boxes[4]->setText(num::plainText(m_split.newjxf));
    showsum();
}

void Frmdjft::showsum() {
    // Management takes what labour, material and machine leave of the price.
    const double price = numberin(m_boxes[1]);
    const double rest =
        num::roundHalfAway(price - numberin(m_boxes[2]) - numberin(m_boxes[3]) - numberin(m_boxes[4]), 6);
    m_boxes[5]->setText(num::plainText(rest));
    m_boxes[8]->setText(num::plainText(price));
}

bool Frmdjft::ok() {
    try {
        applyunitpricesplit(m_session, m_id, numberin(m_boxes[2]), numberin(m_boxes[3]),
                            numberin(m_boxes[4]));
        return true;
    } catch (const db::DbError& e) {
        ui::tell(QStringLiteral("单价分摊未能保存：\n") + e.message(), ui::Style::Exclamation);
        return false;
    }
}

void installfrmdjft() {
    unitpricesplitdialog() = [](project::ProjectSession& session, qint64 id, const QString& price) {
        Frmdjft dialog(session, id, QApplication::activeWindow());
        dialog.load(price);
        return dialog.exec() == QDialog::Accepted;
    };
}

}  // namespace gj::conversions
