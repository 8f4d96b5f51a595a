/*
 * Asks for the settings of a .prj import and carries them as a PrjChoices in and out. choose
 * builds a dialog, presets it, runs it modally and reads the widgets back if cmdsdclick set the
 * tag to "1". installfrmzhwj puts choose into the command hooks, so the import reaches the dialog
 * without naming its class. Button positions are the stored values, so the order of captions in
 * the constructor must match preset and choices.
 */
#include "exchange/forms/frmzhwj.h"

#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "exchange/command_hooks.h"
#include "platform/ui/desktop_pictures.h"

namespace gj::exchange {

Frmzhwj::Frmzhwj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmzhwj"));
    setWindowTitle(QStringLiteral("导入接口设置"));
    // With these hints the title bar offers a close button, which rejects the dialog and leaves
    // the tag empty, just as 取消 does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);

    auto* banner = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ui::toolicon(QStringLiteral("document-import")).pixmap(32, 32));
    banner->addWidget(picture);
    auto* text = new QLabel(QStringLiteral("本电力软件兼容性强,可兼容国内多家电力造价文件格式....."), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    banner->addWidget(text, 1);
    v->addLayout(banner);

    // Builds one group of three options; captions must have three entries and buttons must point
    // to room for three.
    const auto frame = [this, v](const QString& name, const QString& caption, const QString& prefix,
                                 const QStringList& captions, QRadioButton** buttons) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(name);
        auto* h = new QHBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            // Radio buttons exclude each other among siblings, so having the box as parent keeps
            // the two groups independent.
            buttons[i] = new QRadioButton(captions.at(i), box);
            buttons[i]->setObjectName(QStringLiteral("%1(%2)").arg(prefix).arg(i));
            h->addWidget(buttons[i]);
        }
        buttons[0]->setChecked(true);
        v->addWidget(box);
    };
    frame(QStringLiteral("Frame2"), QStringLiteral("专业类别"), QStringLiteral("Option1"),
          {QStringLiteral("发电"), QStringLiteral("变电"), QStringLiteral("送电")}, m_option1);
    frame(QStringLiteral("Frame1"), QStringLiteral("导入类型"), QStringLiteral("Option2"),
          {QStringLiteral("建筑工程"), QStringLiteral("安装工程"), QStringLiteral("调试工程")}, m_option2);

    const QString checks[] = {QStringLiteral("导入其他费用"), QStringLiteral("导入勘察设计费"),
                              QStringLiteral("导入费用文件"), QStringLiteral("导入所用费用取费")};
    auto* grid = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_check1[i] = new QCheckBox(checks[i], this);
        m_check1[i]->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        grid->addWidget(m_check1[i]);
    }
    v->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString captions[] = {QStringLiteral("确定"), QStringLiteral("取消")};
    const QString icons[] = {QStringLiteral("dialog-ok"), QStringLiteral("dialog-cancel")};
    for (int i = 0; i < 2; ++i) {
        m_cmdsd[i] = new QPushButton(ui::toolicon(icons[i]), captions[i], this);
        m_cmdsd[i]->setObjectName(QStringLiteral("Cmdsd(%1)").arg(i));
        // i is captured by value, since the loop variable is gone when the click comes.
        connect(m_cmdsd[i], &QPushButton::clicked, this, [this, i] { cmdsdclick(i); });
        buttons->addWidget(m_cmdsd[i]);
    }
    m_cmdsd[0]->setDefault(true);
    v->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);
}

void Frmzhwj::preset(const PrjChoices& c) {
    // A value outside 0 to 2 would index past the array; -1 selects the first button and 7 the
    // last.
    m_option1[std::clamp(c.specialty, 0, 2)]->setChecked(true);
    m_option2[std::clamp(c.kind, 0, 2)]->setChecked(true);
    m_check1[0]->setChecked(c.othercosts);
    m_check1[1]->setChecked(c.surveysettings);
    m_check1[2]->setChecked(c.feefiles);
    m_check1[3]->setChecked(c.usedfeefiles);
}

PrjChoices Frmzhwj::choices() const {
    PrjChoices c;
    for (int i = 0; i < 3; ++i) {
        // The checked button's index becomes the value, so 送电, the third, gives specialty 2.
        if (m_option1[i]->isChecked()) c.specialty = i;
        if (m_option2[i]->isChecked()) c.kind = i;
    }
    c.othercosts = m_check1[0]->isChecked();
    c.surveysettings = m_check1[1]->isChecked();
    c.feefiles = m_check1[2]->isChecked();
    c.usedfeefiles = m_check1[3]->isChecked();
    return c;
}

void Frmzhwj::cmdsdclick(int index) {
    // The tag is set before accept, and choose tests the tag, not the result of exec.
    if (index == 0) m_tag = QStringLiteral("1");
    if (index == 0)
        accept();
    else
        reject();
}

bool Frmzhwj::choose(PrjChoices& choices, QWidget* parent) {
    // A new dialog for each call starts with an empty tag, so an earlier OK cannot count for this
    // one.
    Frmzhwj dialog(parent);
    dialog.preset(choices);
    dialog.exec();
    if (dialog.tag() != QStringLiteral("1")) return false;
    choices = dialog.choices();
    return true;
}

void installfrmzhwj() {
    // The active window is looked up when the import asks, not when the hook is installed.
    commandhooks().frmzhwj = [](PrjChoices& choices) { return Frmzhwj::choose(choices, QApplication::activeWindow()); };
}

}  // namespace gj::exchange
