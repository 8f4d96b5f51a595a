/*
 * Shows a guide-price database as a category tree beside a history of lookup pages, which open in
 * the desktop's browser. A tree click or a search ends in findjg, which builds an address, appends
 * it to m_pages and hands over to opencurrent; back, forward, refresh and a double click in the
 * page list reopen entries without adding any. m_page is the index of the current address, -1
 * before the first lookup. The tree and the makers come from loadzdj, which swaps in a new
 * database only after reading it completely. One instance is kept in s_instance and survives a
 * user's close, because closeEvent hides it.
 */
#include "app/forms/frmzdj.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/desktop_shell.h"
#include "app/download_index.h"
#include "app/forms/frmdown.h"
#include "app/guide_price.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::app {
namespace {

// The pictures of the tree's image list by number: 4 a closed category,
// 5 an open one, 1 and 2 the lowest levels.
QIcon treeimage(int image, int selected) {
    // Image 1 and any number without a case of its own get the plain text picture.
    const auto themed = [](int n) {
        switch (n) {
        case 4:
            return QIcon::fromTheme(QStringLiteral("folder"));
        case 5:
            return QIcon::fromTheme(QStringLiteral("folder-open"));
        case 2:
            return QIcon::fromTheme(QStringLiteral("document-open"));
        default:
            return QIcon::fromTheme(QStringLiteral("text-x-generic"));
        }
    };
    QIcon icon = themed(image);
    const QIcon chosen = themed(selected);
    // The open picture is added pixmap by pixmap as the Selected mode of the same icon, so the
    // tree switches pictures by itself when a row is selected. If the theme offers no sizes for
    // it, nothing is added and a selected row is drawn from the normal picture.
    for (const QSize& size : chosen.availableSizes()) icon.addPixmap(chosen.pixmap(size), QIcon::Selected);
    return icon;
}

// An empty tip falls back to the caption, as for 向前, 向后 and 刷新. The button is returned so that
// buildbar can connect its click.
QToolButton* toolbutton(QToolBar* bar, const QString& name, const QString& caption, const QString& tip,
                        const QString& icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(tip.isEmpty() ? caption : tip);
    b->setIcon(QIcon::fromTheme(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

void caption(QToolBar* bar, const QString& text) { bar->addWidget(new QLabel(text + QLatin1Char(' '), bar)); }

// A captioned drop-down of the bar; an editable one takes typed text
// without adding it to its list.
QComboBox* combo(QToolBar* bar, const QString& text, const QString& name, bool editable) {
    caption(bar, text);
    auto* c = new QComboBox(bar);
    c->setObjectName(name);
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(editable ? 8 : 10);
    bar->addWidget(c);
    return c;
}

}  // namespace

// A QPointer becomes null when the window is destroyed, also when its owner deletes it as a child,
// so showwindow then makes a new one.
QPointer<Frmzdj> Frmzdj::s_instance;

Frmzdj::Frmzdj(const OnlineContext& ctx, QWidget* owner) : QWidget(owner, Qt::Window), m_ctx(ctx) {
    setObjectName(QStringLiteral("Frmzdj"));
    setWindowTitle(QStringLiteral("建设工程材料指导价"));
    // The bar comes first: the layout below needs m_bar, and refillcombo and loadzdj need the
    // combos made there.
    buildbar();

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeclicked(item); });
    m_browser = new QListWidget(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    // Stays hidden, leaving the tree the whole width, until showpages has a first address to list.
    m_browser->setVisible(false);
    connect(m_browser, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // List rows match the indexes of m_pages. The row is read before opencurrent, because
        // showpages clears the list and with it deletes this item.
        m_page = m_browser->row(item);
        opencurrent();
    });
    // The divider between tree and pages (Labre(1)) is dragged to resize.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Labre(1)"));
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_browser);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({260, 640});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_bar);
    layout->addWidget(m_splitter, 1);
    resize(900, 600);

    // Load: the guide-price files of 价格文件, the first one loaded.
    refillcombo();
    // Setting the index in code does not emit activated, so the first database has to be loaded by
    // an explicit call.
    if (m_combo->count() > 0) {
        m_combo->setCurrentIndex(0);
        loadzdj(m_combo->currentText());
    }
}

Frmzdj::~Frmzdj() { m_zdj.close(); }

void Frmzdj::buildbar() {
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ABar1"));
    m_combo = combo(m_bar, QStringLiteral("指导价"), QStringLiteral("combo1"), false);
    // activated fires only on a user's choice, so the index changes made by refillcombo and
    // loadzdj do not load a database again.
    connect(m_combo, &QComboBox::activated, this, [this](int i) { loadzdj(m_combo->itemText(i)); });
    m_name = combo(m_bar, QStringLiteral("名称"), QStringLiteral("findjg"), true);
    caption(m_bar, QStringLiteral("规格"));
    m_spec = new QLineEdit(m_bar);
    m_spec->setObjectName(QStringLiteral("findgg"));
    m_spec->setMaximumWidth(100);
    m_bar->addWidget(m_spec);
    m_maker = combo(m_bar, QStringLiteral("产家"), QStringLiteral("findcj"), true);
    connect(toolbutton(m_bar, QStringLiteral("find"), QStringLiteral("查找"), QStringLiteral("查找记录或字符"),
                       QStringLiteral("edit-find")),
            &QToolButton::clicked, this, &Frmzdj::search);
    connect(toolbutton(m_bar, QStringLiteral("butdown"), QStringLiteral("下载"), QStringLiteral("下载最新材价平台目录"),
                       QStringLiteral("download")),
            &QToolButton::clicked, this, [this] {
                // The callback may run after this window is gone; the guarded pointer then makes
                // it do nothing.
                QPointer<Frmzdj> self(this);
                Frmdown::showdialog(DownloadKind::EnquiryFiles, m_ctx, this, [self] {
                    if (self) self->refillcombo();
                });
            });
    m_bar->addSeparator();
    connect(toolbutton(m_bar, QStringLiteral("butup"), QStringLiteral("向前"), {}, QStringLiteral("go-previous")),
            &QToolButton::clicked, this, &Frmzdj::back);
    connect(toolbutton(m_bar, QStringLiteral("butnext"), QStringLiteral("向后"), {}, QStringLiteral("go-next")),
            &QToolButton::clicked, this, &Frmzdj::forward);
    connect(toolbutton(m_bar, QStringLiteral("butre"), QStringLiteral("刷新"), {}, QStringLiteral("view-refresh")),
            &QToolButton::clicked, this, &Frmzdj::refresh);
}

// ctx and owner count only when the window is made; later calls show the existing one, with its
// tree, history and database as they were.
Frmzdj* Frmzdj::showwindow(const OnlineContext& ctx, QWidget* owner) {
    if (!s_instance) s_instance = new Frmzdj(ctx, owner);
    s_instance->m_tree->setVisible(true);
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

Frmzdj* Frmzdj::instance() { return s_instance; }

void Frmzdj::unload() {
    if (!s_instance) return;
    Frmzdj* w = s_instance;
    // Must be set before close(), or closeEvent would ignore the event and merely hide the window.
    w->m_unloading = true;
    w->close();
    delete w;
}

// The title is remembered before clear() wipes it and selected again if still listed. Only the
// list changes here; the loaded tree and database stay.
void Frmzdj::refillcombo() {
    const QString text = m_combo->currentText();
    m_combo->clear();
    m_combo->addItems(zdjtitles(m_ctx.home));
    const int i = m_combo->findText(text);
    if (i >= 0) m_combo->setCurrentIndex(i);
}

bool Frmzdj::loadzdj(const QString& title) {
    const QString file = zdjfile(m_ctx.home, title);
    if (file.isEmpty()) return false;
    // Opening and reading go into locals, so a DbError leaves the old database, tree and makers
    // untouched.
    db::Database zdj;
    GuidePriceData data;
    try {
        zdj.open(file, db::OpenMode::ReadOnly);
        data = readguideprices(zdj);
    } catch (const db::DbError&) {
        return false;
    }
    m_zdj.close();
    m_zdj = std::move(zdj);
    if (const int i = m_combo->findText(title); i >= 0) m_combo->setCurrentIndex(i);

    m_tree->clear();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < data.nodes.size(); ++i) {
        const GuidePriceNode& node = data.nodes.at(i);
        // A parent must come before its children in data.nodes, since items holds only the nodes
        // made so far. A node with parent 2 hangs under items[2]; a negative parent makes a
        // top-level node.
        auto* item = node.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items.at(node.parent));
        item->setText(0, node.text);
        // The index in data.nodes is what nodeclicked later sends as the lookup text.
        item->setData(0, Qt::UserRole, i);
        item->setIcon(0, treeimage(node.image, node.selectedimage));
        items << item;
    }
    m_maker->clear();
    m_maker->addItems(data.makers);
    // Filling an empty combo selects its first entry; without this reset every search would be
    // limited to the first maker.
    m_maker->setCurrentIndex(-1);

    // Only the first load adds a page. Later loads reopen the current one, so changing the
    // database does not lengthen the history.
    if (m_pages.isEmpty())
        findjg(3, QStringLiteral("1"));
    else
        refresh();
    return true;
}

void Frmzdj::nodeclicked(QTreeWidgetItem* item) {
    if (!item) return;
    // The node's position in the tree, counted from 0.
    findjg(3, QString::number(item->data(0, Qt::UserRole).toInt()));
}

void Frmzdj::search() {
    const QString text = m_name->currentText();
    // The box never inserts typed text itself, so searched names are collected here, once each.
    // The comparison is case sensitive: PVC and pvc become two entries. An empty name is not
    // listed but is still looked up.
    if (!text.isEmpty() && m_name->findText(text) < 0) m_name->addItem(text);
    findjg(1, text);
}

void Frmzdj::findjg(int lb, const QString& text) {
    FindjgFields fields;
    fields.combo = m_combo->currentText();
    fields.findgg = m_spec->text();
    fields.findcj = m_maker->currentText();
    // Without a current project grid12 keeps its default value.
    if (project::ProjectSession* s = project::windowslots().current()) fields.grid12 = s->window.mstj(12);
    const QUrl address = findjgaddress(m_ctx.state.config.siteurl, lb, text, fields);
    // Returning before the history is touched keeps all pages when no valid address can be built.
    if (!address.isValid()) return;
    // A new page drops the pages ahead of the current one.
    while (m_pages.size() > m_page + 1) m_pages.removeLast();
    m_pages << address;
    m_page = int(m_pages.size()) - 1;
    opencurrent();
}

void Frmzdj::opencurrent() {
    // Covers m_page -1, so refresh before any lookup does nothing.
    if (m_page < 0 || m_page >= m_pages.size()) return;
    showpages();
    // Without a shell the list still moves to the page, but no browser opens.
    if (m_ctx.shell) m_ctx.shell->openurl(m_pages.at(m_page));
}

void Frmzdj::showpages() {
    m_browser->clear();
    for (const QUrl& url : m_pages) m_browser->addItem(url.toDisplayString());
    m_browser->setCurrentRow(m_page);
    m_browser->setVisible(true);
}

void Frmzdj::back() {
    if (m_page <= 0) return;
    --m_page;
    opencurrent();
}

void Frmzdj::forward() {
    // Also stops on an empty history, where -1 + 1 is not below 0.
    if (m_page + 1 >= m_pages.size()) return;
    ++m_page;
    opencurrent();
}

void Frmzdj::refresh() { opencurrent(); }

void Frmzdj::closeEvent(QCloseEvent* event) {
    // Only unload or the program's shutdown really closes the window and releases the database.
    // Otherwise the close is refused and the window hidden, ready for showwindow.
    if (m_unloading || m_ctx.state.shuttingdown()) {
        m_zdj.close();
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

}  // namespace gj::app
