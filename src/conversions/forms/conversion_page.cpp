/*
 * Completes the fee, audit and conversion pages of a project window: it adds buttons that are not
 * there yet, sends button clicks to cmdqd and copies the user's edits into the session's
 * lowertabs. Controls are found by object name and skipped when absent, so the window's pages must
 * be built before installconversionpage runs. It also fills command hooks that look up the current
 * window when called. One of them opens Frmaddgcf, which collects a NewItemFee and closes once
 * additemfee reports it added.
 */
#include "conversions/forms/conversion_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "conversions/forms/frmazgcf.h"
#include "conversions/forms/frmcljs.h"
#include "conversions/forms/frmnewzj.h"
#include "conversions/forms/frmwhhs.h"
#include "conversions/panel_buttons.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/lower_tab_view.h"

namespace gj::conversions {

namespace {

// Builds the object name of a control in an array: "cmdqd" and 8 give "cmdqd(8)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// Returns the panel's vertical layout, making one if it has none. A widget holds only one layout,
// so a panel with another kind gives nullptr and callers must skip it. A new layout starts with a
// stretch, which keeps the buttons at the top.
QVBoxLayout* columnof(QFrame* panel) {
    if (auto* l = qobject_cast<QVBoxLayout*>(panel->layout())) return l;
    if (panel->layout()) return nullptr;
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(2, 2, 2, 2);
    l->addStretch(1);
    return l;
}

QToolButton* addbutton(QFrame* panel, int index, const QString& text, const QString& tip) {
    QVBoxLayout* l = columnof(panel);
    if (!l) return nullptr;
    auto* b = new QToolButton(panel);
    b->setObjectName(indexed("cmdqd", index));
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Inserting before the last item keeps the stretch at the bottom, so buttons appear from top
    // to bottom in the order of the calls.
    l->insertWidget(l->count() - 1, b);
    return b;
}

}  // namespace

// Call it once per window. The name checks keep buttons from being added twice, but the
// connections have no such guard: after a second call one click would run cmdqd twice. The
// handlers hold bare pointers into the session, so it must live as long as the window's controls
// can send signals.
void installconversionpage(project::ProjectWindow& w) {
    project::ProjectSession* s = &w.session();
    // The fee page's panel.
    if (auto* fees = w.findChild<QFrame*>(indexed("Frame1", 6)); fees && !w.findChild<QAbstractButton*>(indexed("cmdqd", 2))) {
        addbutton(fees, 2, QStringLiteral("调整"), QStringLiteral("对设置的子目进行工程费调整"));
        addbutton(fees, 3, QStringLiteral("取消"), QStringLiteral("取消对选择子目的工程费设置"));
        addbutton(fees, 4, QStringLiteral("增加项目"), QStringLiteral("增加项目"));
        addbutton(fees, 5, QStringLiteral("删除项目"), QStringLiteral("删除项目"));
        const QString caption = s->libraries.cmdqd10caption.isEmpty() ? QStringLiteral("统一设置")
                                                                      : s->libraries.cmdqd10caption;
        addbutton(fees, 10, caption, s->libraries.cmdqd10tooltip);
        if (QVBoxLayout* l = columnof(fees)) {
            auto* market = new QCheckBox(QStringLiteral("按市场价"), fees);
            market->setObjectName(indexed("Check1", 1));
            market->setToolTip(QStringLiteral("调整基数采用市场价或定额价"));
            l->insertWidget(l->count() - 1, market);
            // toggled also fires when code changes the tick, so the session follows both; the
            // Check3 boxes below use clicked and report the user's clicks only.
            QObject::connect(market, &QCheckBox::toggled, &w, [s](bool on) { s->lowertabs.feeatmarket = on; });
        }
    }
    if (auto* audit = w.findChild<QFrame*>(indexed("Frame1", 8)); audit && !w.findChild<QAbstractButton*>(indexed("cmdqd", 8)))
        addbutton(audit, 8, QStringLiteral("还原"), QStringLiteral("对有问题子目全部进行还原"));
    // Runs after the buttons above were added, so that they are connected along with those the
    // window already had.
    for (int i = 0; i <= 10; ++i) {
        if (i == 7 || i == 9) continue;  // no button 7; 9 is the bill texts' own
        if (auto* b = w.findChild<QAbstractButton*>(indexed("cmdqd", i))) {
            // The button may be destroyed while cmdqd runs; the QPointer is then null and the
            // disabling is skipped.
            QPointer<QAbstractButton> pb(b);
            QObject::connect(b, &QAbstractButton::clicked, &w, [s, i, pb] {
                const ButtonPress press = cmdqd(*s, i);
                if (press.disable && pb) pb->setEnabled(false);
            });
        }
    }
    // The conversion panel's controls are the view's values.
    sheet::ConversionPanelView* v = &s->lowertabs.conversion;
    // Box number and array index are the same, so Texhs(3) writes texhs[3]. textEdited leaves out
    // texts set by code, so filling the panel does not write back into the view.
    for (int i = 1; i <= 9; ++i)
        if (auto* e = w.findChild<QLineEdit*>(indexed("Texhs", i)))
            QObject::connect(e, &QLineEdit::textEdited, &w, [v, i](const QString& t) { v->texhs[size_t(i)] = t; });
    if (auto* b = w.findChild<QCheckBox*>(indexed("Check3", 0)))
        QObject::connect(b, &QCheckBox::clicked, &w, [v](bool on) { v->mergerelated = on; });
    if (auto* b = w.findChild<QCheckBox*>(indexed("Check3", 1)))
        QObject::connect(b, &QCheckBox::clicked, &w, [v](bool on) { v->decreasebelow = on; });
    // The conversion page opened by the user takes the keyboard into its
    // first box: what is typed next is a coefficient, never the text of the
    // sheet's current cell (the sheet keeps the keyboard through a click on
    // a tab, and a typed key opens the editor of its current cell).
    if (QTabWidget* lower = w.sstab1(1))
        if (QLineEdit* first = w.findChild<QLineEdit*>(indexed("Texhs", 1))) {
            QPointer<QTabWidget> pl(lower);
            QPointer<QLineEdit> pf(first);
            QObject::connect(lower->tabBar(), &QTabBar::tabBarClicked, &w, [pl, pf](int index) {
                // A click beside the tabs gives index -1, for which widget() is null. Other tabs
                // are passed over because their page does not contain the box.
                if (!pl || !pf || !pl->widget(index) || !pl->widget(index)->isAncestorOf(pf)) return;
                // The click switches the page (and the page refills) after this signal.
                QTimer::singleShot(0, pf, [pf] {
                    // Checked again because this runs later: the page may not have been switched,
                    // or the box may be disabled by now.
                    if (!pf || !pf->isVisible() || !pf->isEnabled()) return;
                    pf->setFocus(Qt::TabFocusReason);
                    // With the whole text selected, the first key typed replaces the old
                    // coefficient instead of adding to it.
                    pf->selectAll();
                });
            });
        }
    if (auto* list = w.findChild<QListWidget*>(QStringLiteral("List1"))) {
        list->setToolTip(QStringLiteral("选择要调整的工料机"));
        QPointer<QListWidget> pl(list);
        QObject::connect(list, &QListWidget::itemSelectionChanged, &w, [v, pl] {
            // While the list is being refilled its count can differ from the contents, for example
            // 2 rows against 5; copying then would leave chosen out of step with them. Both are
            // matched by row number.
            if (!pl || pl->count() != v->contents.size()) return;
            v->chosen.clear();
            for (int r = 0; r < pl->count(); ++r) v->chosen << pl->item(r)->isSelected();
        });
    }
    installfrmaddgcf();
    installfrmazgcf();
    installfrmwhhs();
    installfrmnewzj();
    installfrmcljs();
    // Finds the button at call time instead of keeping a pointer, so it acts on the current window
    // and does nothing when that has no such button.
    commandhooks().enablerestore = [](bool enabled) {
        project::ProjectWindow* current = project::ProjectWindow::windowof(project::windowslots().current());
        if (auto* b = current ? current->findChild<QAbstractButton*>(indexed("cmdqd", 8)) : nullptr) b->setEnabled(enabled);
    };
}

Frmaddgcf::Frmaddgcf(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmaddgcf"));
    setWindowTitle(QStringLiteral("增加子目工程费"));
    // The boxes start with the defaults of NewItemFee, so a changed default there shows up here
    // without further edits.
    const NewItemFee d;
    auto* form = new QFormLayout;
    auto box = [&](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_name = box("Text1(0)", d.name);
    m_base = box("Text1(1)", d.base);
    // The order is total rate, labour, material, machine; fee() reads the array by the same
    // indexes, so both must change together.
    m_rates[0] = box("Text1(2)", d.rate);
    m_rates[1] = box("Text1(3)", d.labour);
    m_rates[2] = box("Text1(4)", d.material);
    m_rates[3] = box("Text1(5)", d.machine);
    form->addRow(QStringLiteral("费用名称"), m_name);
    form->addRow(QStringLiteral("计算基数"), m_base);
    form->addRow(QString(), new QLabel(QStringLiteral("公式说明:人工:rgfhj,材料:clfhj,机械:jxfhj"), this));
    form->addRow(QStringLiteral("费率(%)"), m_rates[0]);
    form->addRow(QStringLiteral("其中人工占(%)"), m_rates[1]);
    form->addRow(QStringLiteral("材料占(%)"), m_rates[2]);
    form->addRow(QStringLiteral("机械占(%)"), m_rates[3]);
    auto* selected = new QRadioButton(QStringLiteral("选中子目"), this);
    selected->setObjectName(QStringLiteral("Option1(0)"));
    // Radio buttons with the same parent exclude each other, so one of the two is always ticked
    // and fee() needs to ask only m_all.
    selected->setChecked(true);
    m_all = new QRadioButton(QStringLiteral("所有子目"), this);
    m_all->setObjectName(QStringLiteral("Option1(1)"));
    auto* scope = new QHBoxLayout;
    scope->addWidget(selected);
    scope->addWidget(m_all);
    form->addRow(QString(), scope);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdqd(0)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdqd(1)"));
    // OK goes to ok() and not straight to accept(), so that a refused fee keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &Frmaddgcf::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Nothing is checked or converted here; the texts go to additemfee as they stand.
NewItemFee Frmaddgcf::fee() const {
    NewItemFee f;
    f.name = m_name->text();
    f.base = m_base->text();
    f.rate = m_rates[0]->text();
    f.labour = m_rates[1]->text();
    f.material = m_rates[2]->text();
    f.machine = m_rates[3]->text();
    f.allitems = m_all->isChecked();
    return f;
}

// Any outcome other than Added leaves the dialog open with the entries, ready to be corrected.
void Frmaddgcf::ok() {
    if (additemfee(m_session, fee()) == AddFeeOutcome::Added) accept();
}

void installfrmaddgcf() {
    commandhooks().frmaddgcf = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s) return;
        QWidget* parent = project::ProjectWindow::windowof(s);
        // The parent is the top-level window around the project window, or the active window when
        // there is none. The dialog is built for each call, so it opens with the defaults again.
        Frmaddgcf dialog(*s, parent ? parent->window() : QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
