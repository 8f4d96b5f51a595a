/*
 * Lays out the bill library window around m_window, which supplies the chapter tree model and the
 * data of the four grids and carries out the actions. Tool clicks are dispatched by object name in
 * toolclick, which then updates the delete button. The rule text travels both ways: ruleshown
 * fills the edit box, and typing is reported through ruletyped, with m_showing keeping the two
 * apart. The rule is saved when the box loses focus and when the window closes.
 */
#include "libraries/forms/frmqdk.h"

#include "platform/grid/grid_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace gj::libraries {

Frmqdk::Frmqdk(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frmqdk"));
    setWindowTitle(kBillWindowCaption);

    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ABar1"));
    const auto add = [this](const char* name, const char* caption) {
        QAction* a = m_bar->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        // The object name is the key for both toolclick and tool, so a new button needs a matching
        // branch in toolclick.
        const QString n = a->objectName();
        connect(a, &QAction::triggered, this, [this, n] { toolclick(n); });
    };
    add("butcr", "增加清单");
    add("butnr", "增加内容");
    add("butgx", "增加工序");
    add("butde", "增加定额");
    m_bar->addSeparator();
    add("butsc", "删除");
    m_bar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("findjg"));
    m_find->setMaximumWidth(160);
    m_bar->addWidget(m_find);
    add("find", "查找");
    connect(m_find, &QLineEdit::returnPressed, this, [this] { toolclick(QStringLiteral("find")); });

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    m_tree->setModel(&m_window.tree1());
    // A first click on a chapter just shows it; editing starts with the edit key or a click on the
    // node already selected.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        m_window.chapterclick(index.data(KeyRole).toString());
    });

    for (int i = 0; i < 4; ++i) {
        auto* view = new grid::GridView(&m_window.msjg(i), this);
        view->setObjectName(QStringLiteral("msjg%1").arg(i));
        m_views[std::size_t(i)] = view;
    }
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setToolTip(QStringLiteral("备注说明"));
    m_text->setFont(QFont(QStringLiteral("宋体"), 9));
    m_find->setFont(QFont(QStringLiteral("宋体"), 9));
    // Focus changes of the text box have no signal of their own, so eventFilter watches for them.
    m_text->installEventFilter(this);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing) m_window.ruletyped(m_text->toPlainText());
    });
    connect(&m_window, &BillLibraryWindow::ruleshown, this, [this](const QString& t) {
        // setPlainText emits textChanged before it returns; the flag keeps a rule that is merely
        // displayed from being reported as typed.
        m_showing = true;
        m_text->setPlainText(t);
        m_showing = false;
    });
    connect(&m_window, &BillLibraryWindow::statechanged, this, &Frmqdk::refreshtools);

    // Splitters: the bar right of the tree, and the one above the guide grid.
    auto* middle = new QSplitter(Qt::Horizontal);
    middle->addWidget(m_views[1]);
    middle->addWidget(m_views[2]);
    middle->addWidget(m_text);
    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(QStringLiteral("Labre0"));
    right->addWidget(m_views[0]);
    right->addWidget(middle);
    right->addWidget(m_views[3]);
    auto* body = new QSplitter(Qt::Horizontal);
    body->setObjectName(QStringLiteral("Labre1"));
    body->addWidget(m_tree);
    body->addWidget(right);
    // Extra width goes to the grids on the right when the window grows, and the tree keeps its
    // size.
    body->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(body, 1);
    refreshtools();
}

Frmqdk::~Frmqdk() = default;

// Works because addAction makes the action a child of the bar. An unknown name gives nullptr,
// which callers have to test.
QAction* Frmqdk::tool(const QString& name) const { return m_bar->findChild<QAction*>(name); }

void Frmqdk::dkdek(const QString& billname, const QString& quotaname) {
    m_window.dkdek(billname, quotaname);
    if (activated) activated();
}

// A name that matches no branch does nothing except refresh the delete button.
void Frmqdk::toolclick(const QString& name) {
    if (name == QLatin1String("butcr")) {
        m_window.addbill();
    } else if (name == QLatin1String("butnr")) {
        m_window.addcontent();
    } else if (name == QLatin1String("butgx")) {
        m_window.addprocess();
    } else if (name == QLatin1String("butde")) {
        // Checked before asking, so the user is not prompted for quotas that could not be added.
        if (!m_window.canaddquotas()) return;
        // askquotas, when set, replaces the input dialog. Cancelling the dialog yields an empty
        // string, which is still passed to addguidequotas.
        const QString answer = askquotas ? askquotas(kAddQuotasPrompt)
                                         : QInputDialog::getText(this, kBillWindowCaption, kAddQuotasPrompt);
        m_window.addguidequotas(answer);
    } else if (name == QLatin1String("butsc")) {
        m_window.deletecurrent();
    } else if (name == QLatin1String("find")) {
        m_window.find(m_find->text());
    }
    refreshtools();
}

void Frmqdk::refreshtools() {
    if (QAction* a = tool(QStringLiteral("butsc"))) a->setEnabled(m_window.candelete());
}

// The events are only observed: the base result is returned so that the text box still handles its
// own focus. Returning true would swallow them.
bool Frmqdk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text) {
        if (event->type() == QEvent::FocusIn) m_window.rulefocus();
        if (event->type() == QEvent::FocusOut) m_window.savebillrule();
    }
    return QWidget::eventFilter(watched, event);
}

// activated can run several times for one visit, for instance when the mouse enters and again when
// the window becomes active, so the callback must tolerate repeated calls.
bool Frmqdk::event(QEvent* event) {
    if ((event->type() == QEvent::Enter || event->type() == QEvent::WindowActivate ||
         event->type() == QEvent::FocusIn) &&
        activated)
        activated();
    return QWidget::event(event);
}

void Frmqdk::closeEvent(QCloseEvent* event) {
    // Saved here because the text box may still have the focus, and before closedatabases, while
    // the databases are open.
    m_window.savebillrule();
    m_window.closedatabases();
    QWidget::closeEvent(event);
}

}  // namespace gj::libraries
