/*
 * Collects the choices for a tender file in a modal dialog, packs them into a TenderOptions and
 * passes that to maketenderfile with the session and services given at construction. The menu
 * reaches it through a command hook, which looks up the current window's session at each call and
 * builds a fresh dialog on the stack. The session is held by reference, so it must outlive the
 * dialog.
 */
#include "exchange/forms/frmdcbs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/command_hooks.h"
#include "libraries/fee_dialogs.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::exchange {
namespace {

// The index is the box's slot in m_check and the number options() reads, not its place on screen:
// caption 1.3 stands fourth but is box 6. The indexes must cover 0 to 7 once each, since options()
// dereferences every slot.
struct Box {
    int index;
    const char* caption;
    const char* tip;
    bool ticked;
    bool sub;  // enabled only while box 0 is ticked
};
// In the order the dialog shows them.
const Box kBoxes[] = {
    {0, "1.导出定额子目", "导出相关子目", false, false},
    {1, "1.1 保留定额子目工程量", "设置后投标人知道你子目的工程量", false, true},
    {2, "1.2 保留工料机市场", "设置后用投标人知道你的市场价格", false, true},
    {6, "1.3 保留子目换算信息", "选择后投标人知道你是如何换算的", false, true},
    {7, "1.4 保留子目费用调整信息", "选择后投标人知道你是如何进行工程费调整的", false, true},
    {3, "2.保留主要材料", "不删除已选取主要材料信息", true, false},
    {4, "3.保留投标指定材料", "不删除已选取指定材料信息", true, false},
    {5, "4.保留甲供材", "不删除已选取甲供材信息", true, false},
};

}  // namespace

Frmdcbs::Frmdcbs(project::ProjectSession& session, TenderServices services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(std::move(services)) {
    setObjectName(QStringLiteral("Frmdcbs"));
    setWindowTitle(kTenderCaption);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* banner = new QLabel(kTenderBanner, this);
    banner->setObjectName(QStringLiteral("Label1"));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("QLabel { background: white; padding: 8px; font-weight: bold; }"));
    v->addWidget(banner);
    for (const Box& b : kBoxes) {
        auto* c = new QCheckBox(QString::fromUtf8(b.caption), this);
        c->setObjectName(QStringLiteral("Check1(%1)").arg(b.index));
        c->setToolTip(QString::fromUtf8(b.tip));
        c->setChecked(b.ticked);
        // Set by hand because the toggled connection is made after this loop; it matches box 0,
        // which starts unticked.
        c->setEnabled(!b.sub);
        m_check[size_t(b.index)] = c;
        auto* row = new QHBoxLayout;
        if (b.sub) row->addSpacing(20);
        row->addWidget(c);
        row->addStretch(1);
        v->addLayout(row);
    }
    // Unticking box 0 greys its sub-boxes but leaves their ticks, which reappear usable when it is
    // ticked again. The indexes listed here must match the rows marked sub in kBoxes.
    connect(m_check[0], &QCheckBox::toggled, this, [this](bool on) {
        for (int i : {1, 2, 6, 7}) m_check[size_t(i)]->setEnabled(on);
    });
    auto* pw = new QHBoxLayout;
    pw->addWidget(new QLabel(QStringLiteral("投标文件密码:"), this));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text1"));
    m_password->setEchoMode(QLineEdit::Password);
    pw->addWidget(m_password, 1);
    v->addLayout(pw);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* tips[] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        m_cmd[size_t(i)] = new QPushButton(QString::fromUtf8(tips[i]), this);
        m_cmd[size_t(i)]->setObjectName(QStringLiteral("cmdqd(%1)").arg(i));
        m_cmd[size_t(i)]->setToolTip(QString::fromUtf8(tips[i]));
        buttons->addWidget(m_cmd[size_t(i)]);
    }
    v->addLayout(buttons);
    connect(m_cmd[0], &QPushButton::clicked, this, &Frmdcbs::ok);
    connect(m_cmd[1], &QPushButton::clicked, this, &QDialog::reject);
}

TenderOptions Frmdcbs::options() const {
    TenderOptions o;
    const auto ticked = [this](int i) { return m_check[size_t(i)]->isChecked(); };
    o.items = ticked(0);
    // Sub-options count only while 1.导出定额子目 is ticked.
    o.quantities = o.items && ticked(1);
    o.marketprices = o.items && ticked(2);
    o.conversions = o.items && ticked(6);
    o.itemfees = o.items && ticked(7);
    o.mainmaterials = ticked(3);
    o.bidmaterials = ticked(4);
    o.ownersupplied = ticked(5);
    o.password = m_password->text();
    return o;
}

// The dialog closes whatever the outcome, so an accepted result does not mean a file was made;
// callers read outcome() for that.
void Frmdcbs::ok() {
    m_outcome = maketenderfile(m_session, options(), m_services).outcome;
    if (m_outcome == TenderOutcome::Written || m_outcome == TenderOutcome::InPlace) {
        // The main window's pricing-mode tool shows 投标.
        if (project::ProjectWindow* w = project::ProjectWindow::windowof(&m_session)) {
            // Skipped when no window belongs to the session, so the dialog also works without one.
            project::ToolState ebd;
            ebd.tool = QStringLiteral("miEbd");
            ebd.band = QStringLiteral("barTable");
            ebd.caption = libraries::pricingmodecaption(2);
            w->applytools({ebd});
        }
    }
    accept();
}

// The services are captured by value because the hook is called long after this function returns.
// Without an open project database the command does nothing and shows no message.
void installtenderdialog(TenderServices services) {
    commandhooks().frmdcbs = [services] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb || !s->projectdb->isOpen()) return;
        Frmdcbs dialog(*s, services, QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::exchange
