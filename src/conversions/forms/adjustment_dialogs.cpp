/*
 * Builds the dialogs that adjust quantities, market prices and section percentages, and hands
 * their entries to the engine functions. In each of them the OK button runs ok() and closes the
 * dialog only on true, so a refusal leaves the entries on screen. Frmtzgcl and Frmxs are single
 * instances that outlive one use and therefore get their session through setsession before every
 * exec; Frmjcjs is built anew for one session. The command hooks installed at the end look up the
 * current session at each call and do nothing without an open project database.
 */
#include "conversions/forms/adjustment_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "conversions/forms/frmtzzj.h"
#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/window_slots.h"

namespace gj::conversions {

namespace {

// OK and Cancel at the bottom right of a dialog.
std::pair<QPushButton*, QPushButton*> okcancel(QDialog* dialog, QBoxLayout* layout) {
    // The buttons come back unconnected, because each dialog closes in its own way; the caller
    // must connect both. The stretch added first pushes them to the right edge.
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* okbutton = new QPushButton(QStringLiteral("确定"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    okbutton->setObjectName(QStringLiteral("Command1(0)"));
    cancel->setObjectName(QStringLiteral("Command1(1)"));
    row->addWidget(okbutton);
    row->addWidget(cancel);
    layout->addLayout(row);
    return {okbutton, cancel};
}

}  // namespace

// ---------------------------------------------------------------------------
// 统一调整工程量

Frmtzgcl::Frmtzgcl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmtzgcl"));
    setWindowTitle(QStringLiteral("统一调整工程量"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_factor = new QLineEdit(this);
    m_factor->setObjectName(QStringLiteral("Text1"));
    m_factor->setToolTip(QStringLiteral("调正系数不能大于2"));
    form->addRow(QStringLiteral("调整系数:"), m_factor);
    layout->addLayout(form);
    m_selected = new QCheckBox(QStringLiteral("调整选择的子目"), this);
    m_selected->setObjectName(QStringLiteral("Check1"));
    m_selected->setToolTip(QStringLiteral("选择后对选择的子目进行工程量调整"));
    m_restore = new QCheckBox(QStringLiteral("按以上系数还原"), this);
    m_restore->setObjectName(QStringLiteral("Check2"));
    m_restore->setToolTip(QStringLiteral("根据以上系数进行反算还原工程量"));
    layout->addWidget(m_selected);
    layout->addWidget(m_restore);
    const auto [okbutton, cancel] = okcancel(this, layout);
    connect(okbutton, &QPushButton::clicked, this, [this] {
        if (ok()) closeafter();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { closeafter(); });
}

// The QPointer turns null when the dialog is deleted, whether by closeafter or together with its
// parent, and the next call then builds a fresh one. While an instance exists, the parent passed
// in is ignored.
Frmtzgcl* Frmtzgcl::instance(QWidget* parent) {
    static QPointer<Frmtzgcl> dialog;
    if (!dialog) dialog = new Frmtzgcl(parent);
    return dialog;
}

void Frmtzgcl::closeafter() {
    // After a restore the factor is spent: the dialog goes; otherwise it is
    // kept with its entries so that the same factor can be restored.
    const bool unload = m_restore->isChecked();
    hide();
    // exec() makes the dialog modal while it runs, so this branch sets the result of a normal use.
    // It is Accepted for Cancel too; the hook does not read it, and whether anything was adjusted
    // is known only from ok().
    if (isModal()) done(QDialog::Accepted);
    // Deletion waits for the event loop, because this runs inside the click handler of one of the
    // dialog's own buttons.
    if (unload) deleteLater();
}

// The checks run from refusal to question to action: a factor with a message is turned down first,
// a zero factor is then asked about, and only after that are quantities touched. Every false
// return leaves the dialog open with its entries.
bool Frmtzgcl::ok() {
    if (!m_session) return false;
    const QString text = m_factor->text();
    const FactorCheck check = checkquantityfactor(text);
    if (const QString message = factorcheckmessage(check); !message.isEmpty()) {
        ui::tell(message, ui::Style::Exclamation);
        return false;
    }
    // Zero is allowed for an adjustment after a Yes, but not for a restore: a quantity of 5 times
    // 0 is 0, and the 5 cannot be computed back from that.
    if (check == FactorCheck::AskZero) {
        if (ui::ask(kAskFactorZero, ui::Style::Question) != ui::Answer::Yes) return false;
        if (m_restore->isChecked()) {
            ui::tell(kFactorZeroRestore, ui::Style::Exclamation);
            return false;
        }
    }
    try {
        adjustquantities(*m_session, text, m_restore->isChecked(), m_selected->isChecked());
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("工程量未能调整：\n"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// 市场价系数

Frmxs::Frmxs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmxs"));
    setWindowTitle(QStringLiteral("市场价系数"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择调整类型:"), this));
    auto* kinds = new QHBoxLayout;
    m_kinds = new QButtonGroup(this);
    const char* const captions[] = {"全部", "人工", "材料", "机械", "主材"};
    // The loop index becomes the button's id, which choice() returns and ok() passes on, so the
    // order of the captions is part of the meaning: 材料 at index 2 must stay choice 2.
    for (int i = 0; i < 5; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(captions[i]), this);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        m_kinds->addButton(option, i);
        kinds->addWidget(option);
    }
    // One option is ticked from the start, and the exclusive group never lets the user clear it,
    // so checkedId() does not return -1 for "none".
    m_kinds->button(0)->setChecked(true);
    layout->addLayout(kinds);
    auto* form = new QFormLayout;
    m_coefficient = new QLineEdit(QStringLiteral("1"), this);
    m_coefficient->setObjectName(QStringLiteral("Text1"));
    form->addRow(QStringLiteral("请输入市场价系数:"), m_coefficient);
    layout->addLayout(form);
    const auto [okbutton, cancel] = okcancel(this, layout);
    connect(okbutton, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    // reject() only hides the dialog; the instance keeps the coefficient and the chosen type for
    // the next opening.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

Frmxs* Frmxs::instance(QWidget* parent) {
    static QPointer<Frmxs> dialog;
    if (!dialog) dialog = new Frmxs(parent);
    return dialog;
}

void Frmxs::choose(int choice) {
    // A number outside 0 to 4 has no button and leaves the present choice as it is.
    if (QAbstractButton* b = m_kinds->button(choice)) b->setChecked(true);
}

int Frmxs::choice() const { return m_kinds->checkedId(); }

// Without a session the right side is not evaluated, and the dialog stays open. The coefficient
// goes over as typed text, so judging it is left to scalemarketprices.
bool Frmxs::ok() { return m_session && scalemarketprices(*m_session, m_coefficient->text(), choice()); }

// ---------------------------------------------------------------------------
// 材价系数调整

Frmjcjs::Frmjcjs(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmjcjs"));
    setWindowTitle(QStringLiteral("材价系数调整"));
    // The hook shows this dialog without waiting and keeps no pointer to it, so closing has to
    // free it. It must therefore be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("mstj"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("分部号"), QStringLiteral("分部名称"), QStringLiteral("调整系数(%)")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 70);
    m_grid->setColumnWidth(1, 240);
    m_grid->setColumnWidth(2, 100);
    layout->addWidget(m_grid);
    auto* form = new QFormLayout;
    m_percent = new QLineEdit(this);
    m_percent->setObjectName(QStringLiteral("Text1(0)"));
    m_base = new QLineEdit(this);
    m_base->setObjectName(QStringLiteral("Text1(1)"));
    form->addRow(QStringLiteral("调整系数(%)"), m_percent);
    form->addRow(QStringLiteral("计算基数:"), m_base);
    layout->addLayout(form);
    const auto [okbutton, cancel] = okcancel(this, layout);
    connect(okbutton, &QPushButton::clicked, this, [this] {
        if (ok()) close();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // textEdited reports only the user's typing, so a text set by code does not overwrite the
    // column.
    connect(m_percent, &QLineEdit::textEdited, this, [this](const QString& text) { fillall(text); });

    const SectionPercentages loaded = loadsectionpercentages(session);
    m_grid->setRowCount(int(loaded.sections.size()));
    for (int r = 0; r < int(loaded.sections.size()); ++r) {
        const SectionPercentage& s = loaded.sections[size_t(r)];
        const QString texts[] = {s.zj, s.mc, s.jcxs};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Only the percentage can be edited. ok() reads number and name back from the cells to
            // save them, so they must stay as loaded.
            if (c < 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
    }
    m_base->setText(loaded.base);
    resize(460, 360);
}

// Runs at each keystroke: typing 12 puts 1 and then 12 into every row, replacing percentages
// entered row by row. Text that is not numeric leaves the column alone.
void Frmjcjs::fillall(const QString& text) {
    if (!num::isNumeric(text)) return;
    for (int r = 0; r < m_grid->rowCount(); ++r) m_grid->item(r, 2)->setText(text);
}

// Rebuilds the sections from the grid in row order. The cells are used without a null check, which
// holds because the constructor puts an item in all three columns of every row; a row added later
// must do the same.
bool Frmjcjs::ok() {
    std::vector<SectionPercentage> sections;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        sections.push_back({m_grid->item(r, 0)->text(), m_grid->item(r, 1)->text(), m_grid->item(r, 2)->text()});
    try {
        savesectionpercentages(m_session, sections, m_base->text());
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("材价系数未能保存：\n"));
        return false;
    }
    // An adjustment the fee summary leaves out is said, not lost quietly.
    const bool adjusted = std::any_of(sections.begin(), sections.end(),
                                      [](const SectionPercentage& s) { return num::val(s.jcxs) != 0; });
    // This comes after the save and is a notice only: the percentages stay written, ok() returns
    // true and the dialog closes. The name put into the message depends on the sheet, jctz for
    // sheet 10 and jjctz for the others.
    if (adjusted && !feesummarytakesadjustment(m_session))
        ui::tell(kAdjustmentNotInSummary.arg(m_session.cursheet == 10 ? QStringLiteral("jctz") : QStringLiteral("jjctz")),
                 ui::Style::Exclamation);
    return true;
}

// ---------------------------------------------------------------------------

void installadjustmentdialogs() {
    // The closures capture nothing and fetch the session when called, so one installation serves
    // whichever project window is current at that time.
    CommandHooks& hooks = commandhooks();
    hooks.frmtzgcl = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        Frmtzgcl* dialog = Frmtzgcl::instance(QApplication::activeWindow());
        // The instance may still hold the session of an earlier use, so it is set before every
        // exec.
        dialog->setsession(s);
        dialog->exec();
    };
    hooks.frmxs = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        Frmxs* dialog = Frmxs::instance(QApplication::activeWindow());
        dialog->setsession(s);
        dialog->exec();
    };
    hooks.frmjcjs = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        // Without blocking the main window; it goes when it closes, or with
        // its project window.
        QWidget* owner = project::ProjectWindow::windowof(s);
        auto* dialog = new Frmjcjs(*s, owner ? owner : QApplication::activeWindow());
        dialog->show();
        dialog->raise();
    };
    hooks.frmtzzj = [] {
        project::ProjectSession* s = project::windowslots().current();
        // This dialog needs a current unit as well as the database. It lives on the stack, so its
        // entries do not carry over to the next use.
        if (!s || !s->projectdb || !s->curunit) return;
        Frmtzzj dialog(*s, QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
