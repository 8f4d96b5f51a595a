#include "app/forms/fortb.h"

#include "app/forms/main_bars.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversions/forms/conversion_page.h"
#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/file_open_dialog.h"
#include "app/recent_list.h"
#include "app/forms/main_window.h"
#include "app/tool_states.h"
#include "calc/forms/fee_file_view.h"
#include "libraries/forms/library_pane.h"
#include "platform/common/shared_procedures.h"

#include <QEvent>
#include "platform/files/program_folder.h"
#include "platform/ui/desktop_pictures.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_fit.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "project/command_hooks.h"
#include "project/forms/frmxmname.h"
#include "project/window_slots.h"
#include "project/project_save.h"
#include "project/project_session.h"
#include "project/unit_tree.h"
#include "project/forms/info_page_view.h"
#include "prices/forms/audit_panel.h"
#include "prices/forms/price_bar.h"
#include "prices/forms/project_buttons.h"
#include "prices/forms/resource_lookup_bar.h"
#include "reports/bill_printing.h"
#include "reports/forms/report_bar_view.h"
#include "reports/forms/report_dialogs.h"
#include "reports/forms/frmnew.h"
#include "reports/forms/report_viewer.h"
#include "reports/report_tree.h"
#include "sheet/forms/frmsetl.h"
#include "sheet/forms/grid_events.h"
#include "sheet/forms/lower_tabs.h"
#include "sheet/forms/sheet_events.h"
#include "sheet/forms/sheet_window.h"

namespace gj::app {

using namespace project;

namespace {

QString indexed(const char* name, int n) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(n); }

int px(int twips) { return grid::twipsToPixels(twips); }
int tw(int pixels) { return grid::pixelsToTwips(pixels); }

// The images of the unit tree by their index (the list itself is the
// window's own picture data).
QIcon unitimageicon(int image) {
    static QHash<int, QIcon> cache;
    if (cache.contains(image)) return cache.value(image);
    QColor colour;
    switch (image) {
    case 1:
        colour = QColor(0x2e, 0x8b, 0x57);  // a priced unit
        break;
    case 2:
        colour = QColor(0x9a, 0xa5, 0xb1);  // a unit without total
        break;
    case 7:
        colour = QColor(0xc0, 0x39, 0x2b);  // the project
        break;
    case 3:
        colour = QColor(0xd4, 0x8a, 0x1c);  // a single project
        break;
    case 8:
        colour = QColor(0xe0, 0xb0, 0x40);
        break;
    default:
        colour = QColor(0x80, 0x80, 0x80);
        break;
    }
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    if (image == 1 || image == 2)
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);  // a sheet
    else
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 2, 2);  // a folder
    p.end();
    cache.insert(image, QIcon(pm));
    return cache.value(image);
}

// The slot of the window whose tab last decided the main window's tools.
int& toolsowner() {
    static int slot = -1;
    return slot;
}

// The window the main window's commands act on.
Fortb* currentwindow() { return Fortb::windowof(project::windowslots().current()); }

// The keys that move between the window's tabs and panes, wherever the
// keyboard is inside it (a grid included, whose Tab keeps moving its cell):
// Ctrl+Tab and Ctrl+PgDn show the next tab of the tabs the keyboard is
// under (the lower ones inside the lower pane, else the upper ones),
// Ctrl+Shift+Tab and Ctrl+PgUp the one before; F6 and Shift+F6 give the
// keyboard to the next or the previous pane (unit tree, upper tab, lower
// tab). A cell being typed into keeps its keys, Insert among them.
class WindowKeys : public QObject {
public:
    explicit WindowKeys(Fortb* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        auto* focus = qobject_cast<QWidget*>(watched);
        if (!focus || focus != QApplication::focusWidget() || !m_window->isAncestorOf(focus) ||
            QApplication::activePopupWidget())
            return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        // Insert in a cell being typed into stays the editor's: it inserts
        // no row in the middle of the typing.
        if (event->type() == QEvent::ShortcutOverride && k->key() == Qt::Key_Insert && iseditor(focus)) {
            event->accept();
            return true;
        }
        int tabstep = 0, panestep = 0;
        if (mods == Qt::ControlModifier && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_PageDown)) tabstep = 1;
        if ((mods == Qt::ControlModifier && k->key() == Qt::Key_PageUp) ||
            (mods == (Qt::ControlModifier | Qt::ShiftModifier) && (k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Tab)))
            tabstep = -1;
        if (k->key() == Qt::Key_F6 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
            panestep = mods == Qt::ShiftModifier ? -1 : 1;
        if (!tabstep && !panestep) return false;
        if (iseditor(focus)) return false;
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            if (tabstep)
                steptab(focus, tabstep);
            else
                steppane(focus, panestep);
        }
        return true;
    }

private:
    // A cell's editor: it lies inside its list or grid.
    bool iseditor(QWidget* focus) const {
        if (qobject_cast<QAbstractItemView*>(focus)) return false;
        for (QWidget* w = focus->parentWidget(); w && w != m_window; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w)) return true;
        return false;
    }
    bool lowershown() const {
        QTabWidget* lower = m_window->sstab1(1);
        return lower && lower->isVisible() && lower->height() > 0;
    }
    void steptab(QWidget* focus, int step) {
        QTabWidget* tabs = lowershown() && m_window->sstab1(1)->isAncestorOf(focus) ? m_window->sstab1(1)
                                                                                      : m_window->sstab1(0);
        const int count = tabs->count();
        int tab = tabs->currentIndex();
        for (int pass = 0; pass < count; ++pass) {
            tab = (tab + step + count) % count;
            if (tabs->isTabVisible(tab) && tabs->isTabEnabled(tab)) break;
        }
        if (tab == tabs->currentIndex()) return;
        tabs->setCurrentIndex(tab);
        if (!ui::focusinto(tabs->currentWidget())) tabs->tabBar()->setFocus(Qt::TabFocusReason);
    }
    void steppane(QWidget* focus, int step) {
        QList<QWidget*> panes;
        if (m_window->tree2()->isVisible()) panes << m_window->tree2();
        panes << m_window->sstab1(0)->currentWidget();
        if (lowershown()) panes << m_window->sstab1(1)->currentWidget();
        int at = -1;
        for (int i = 0; i < panes.size(); ++i)
            if (panes[i] == focus || panes[i]->isAncestorOf(focus)) at = i;
        // The keyboard on a tab strip stands in its tabs' pane.
        if (at < 0)
            for (int i = 0; i < panes.size(); ++i)
                if (panes[i]->parentWidget() && panes[i]->parentWidget()->parentWidget() &&
                    panes[i]->parentWidget()->parentWidget()->isAncestorOf(focus))
                    at = i;
        for (int pass = 1; pass <= panes.size(); ++pass) {
            const int next = ((at < 0 ? 0 : at) + pass * step + 2 * panes.size()) % int(panes.size());
            if (next != at && ui::focusinto(panes[next])) return;
        }
    }

    Fortb* m_window;
};

QToolButton* toolbutton(QToolBar* bar, const char* name, const QString& caption, bool checkable = false) {
    auto* a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
}

}  // namespace

Fortb::Fortb(ProjectSession& session, QWidget* parent)
    : Fortb(session, app::appstate().config.productflags, parent) {}

Fortb::Fortb(ProjectSession& session, const ProductFlags& flags, QWidget* parent)
    : project::ProjectWindow(session, parent), m_session(session), m_flags(flags) {
    setObjectName(QStringLiteral("Fortb"));
    setProperty("slot", session.slot());
    installcommandhooks();
    sheet::installsheetloader(this);
    buildwindow();
    prices::installprojectbuttons(*this);
    loadstep();
    wireinfopages(*this);
    libraries::wirelibrarypane(*this);
    applytabsettings();
    syncunittree();
    sheet::showunitsheets(this, m_session);
    sheet::installsheetevents(m_session, this);
    sheet::installgridevents(*this);
    sheet::installlowertabs(*this);
    conversions::installconversionpage(*this);
    new WindowKeys(this);
    prices::wireimagecombos(m_session, this, mstj(12), [this] { showfirstcategory(); });
    // A click or key into any control of this window (grid, tree, tab) makes
    // it the current window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) project::windowslots().setcurrent(m_session.slot());
    });
}

Fortb::~Fortb() {
    // The panels let go of the window before any part of it goes.
    endwindow();
}

bool Fortb::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::WindowActivate:
        project::windowslots().setcurrent(m_session.slot());
        restoretools();
        break;
    case QEvent::Resize:
        project::windowslots().setcurrent(m_session.slot());
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

Fortb* Fortb::windowof(const ProjectSession* session) { return qobject_cast<Fortb*>(ProjectWindow::windowof(session)); }

void Fortb::installcommandhooks() {
    sheet::installfrmsetl();
    reports::installreportdialogs();
    reports::installcatalogueforms();
    CommandHooks& h = commandhooks();
    h.uppertab = [] {
        Fortb* w = currentwindow();
        return w ? w->sstab1(0)->currentIndex() : -1;
    };
    h.focusgrid = [](int n) {
        Fortb* w = currentwindow();
        if (!w || !w->mstj(n)) return;
        w->session().curgrid = n;
        grid::GridView* view = w->mstj(n);
        if (view->isVisible()) {
            view->setFocus();
            return;
        }
        // A grid its page does not show now (the mixes of an item without
        // one): the keyboard goes to the page's first control instead.
        // A page that shows nothing to type into has its tab strip take it.
        for (QTabWidget* tabs : {w->sstab1(1), w->sstab1(0)})
            if (QWidget* page = tabs->currentWidget(); page && page->isAncestorOf(view)) {
                if (!ui::focusinto(page)) tabs->tabBar()->setFocus(Qt::OtherFocusReason);
                return;
            }
    };
    installinfopagehooks();
}

SaveContext Fortb::saveoptions() { return programsaveoptions(); }

Fortb* Fortb::current() { return currentwindow(); }

void Fortb::addprojectnode(int kind, const QString& name, const QString& templatefile, int flag) {
    project::addprojectnode(m_session, kind, name, templatefile, std::nullopt, flag);
    syncunittree();
}

void Fortb::setbarstyle(int style) {
    for (int i : {0, 1})
        if (QToolBar* bar = m_abar1[size_t(i)]) bar->setToolButtonStyle(toolbuttonstyle(style));
}

void Fortb::saveproject(int mode) {
    const SaveResult r = save(m_session, mode, saveoptions());
    if (!r.ok) return;
    // The status band says so only after the file was replaced; the
    // caption follows a project that was given its name.
    app::mainbars().setlabel(QStringLiteral("text"), r.status);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(m_session.projectpath);
    // A new project's file exists from its first save: the recent tools
    // show it from then on.
    app::refreshrecenttools();
}

QToolBar* Fortb::abar1(int index) const { return index >= 0 && index < 5 ? m_abar1[size_t(index)] : nullptr; }
grid::GridView* Fortb::mstj(int n) const { return n >= 0 && n < 20 ? m_mstj[size_t(n)] : nullptr; }
QTreeWidget* Fortb::tree1(int n) const { return n >= 0 && n < 9 ? m_tree1[size_t(n)] : nullptr; }
QSplitter* Fortb::labre(int n) const { return n >= 0 && n < 6 ? m_labre[size_t(n)] : nullptr; }

// ---- building ----

grid::GridView* Fortb::makegrid(int n, QWidget* parent) {
    auto* v = new grid::GridView(m_session.window.mstj(n), parent);
    v->setObjectName(indexed("mstj", n));
    m_mstj[size_t(n)] = v;
    // A grid event makes its grid the current one.
    connect(m_session.window.mstj(n), &grid::GridData::currentCellChanged, this,
            [this, n](int, int, int, int) { m_session.curgrid = n; });
    return v;
}

QTreeWidget* Fortb::maketree1(int n, QWidget* parent) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(indexed("Tree1", n));
    t->setHeaderHidden(true);
    m_tree1[size_t(n)] = t;
    return t;
}

QSplitter* Fortb::makesplitter(int n, Qt::Orientation o, QWidget* parent) {
    auto* s = new QSplitter(o, parent);
    s->setObjectName(indexed("Labre", n));
    s->setHandleWidth(4);
    s->setChildrenCollapsible(false);
    m_labre[size_t(n)] = s;
    return s;
}

QFrame* Fortb::makepanel(int n, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(indexed("Frame1", n));
    f->setFixedWidth(px(1200));
    f->setVisible(false);
    m_frame1[size_t(n)] = f;
    return f;
}

QFrame* Fortb::buttonpanel(int n, prices::ButtonPanel buttons, QWidget* parent) {
    QFrame* f = makepanel(n, parent);
    // As wide as its buttons ask.
    f->setMinimumWidth(0);
    f->setMaximumWidth(QWIDGETSIZE_MAX);
    f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    prices::addprojectbuttons(buttons, v, f);
    return f;
}

QWidget* Fortb::gridpage(int n, QWidget* extra) {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(makegrid(n, page), 1);
    if (extra) l->addWidget(extra);
    return page;
}

QWidget* Fortb::buildinfopage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    // Rich-text bar.
    auto* bar = new QToolBar(page);
    bar->setObjectName(indexed("ABar1", 4));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    m_abar1[4] = bar;
    // 编辑 and 导出 always; the band "edit" holds the tools that change the
    // page, shown only while the page is edited. Caption, tooltip, picture;
    // a tool without caption shows its picture only.
    struct TextTool {
        const char* name;
        const char* caption;
        const char* tooltip;
        const char* picture;
        bool checkable;
    };
    const TextTool lead[] = {{"butset", "编辑", "切换到编辑状态", "document-edit", true},
                             {"butword", "导出", "导出WORD文档", "document-export", false}};
    const TextTool files[] = {{"butopen", "打开模板", "打开模板文件", "document-open", false},
                              {"butsave", "保存", "保存模板文件", "document-save", false},
                              {"butsaveas", "另存模板文件", "另存模板文件", "document-save-as", false}};
    const TextTool styles[] = {{"butbl", "变量", "插入变量", "", false},
                               {"butbold", "粗体", "设置粗体", "format-text-bold", true},
                               {"butxt", "", "设置斜体", "format-text-italic", true},
                               {"butunder", "", "设置下划线", "format-text-underline", true},
                               {"butleft", "左对齐", "左对齐", "format-justify-left", false},
                               {"butmid", "居中", "居中", "format-justify-center", false},
                               {"butright", "右对齐", "右对齐", "format-justify-right", false}};
    auto* band = new QActionGroup(bar);
    band->setObjectName(QStringLiteral("edit"));
    band->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    const auto add = [bar](const TextTool& t) {
        QToolButton* b = toolbutton(bar, t.name, QString::fromUtf8(t.caption), t.checkable);
        QAction* a = bar->findChild<QAction*>(QString::fromLatin1(t.name));
        a->setToolTip(QString::fromUtf8(t.tooltip));
        a->setIcon(ui::toolicon(QString::fromLatin1(t.picture)));
        // A picture-only tool keeps its tooltip as its name, shown when
        // there is no picture.
        if (!*t.caption) {
            a->setText(QString::fromUtf8(t.tooltip));
            if (b && !a->icon().isNull()) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        return a;
    };
    for (const TextTool& t : lead) add(t);
    band->addAction(bar->addSeparator());
    for (const TextTool& t : files) band->addAction(add(t));
    auto* font = new QComboBox(bar);
    font->setObjectName(QStringLiteral("butfont"));
    font->setToolTip(QStringLiteral("设置字体"));
    font->setMinimumContentsLength(10);
    band->addAction(bar->addWidget(font));
    auto* size = new QComboBox(bar);
    size->setObjectName(QStringLiteral("butsize"));
    size->setToolTip(QStringLiteral("设置字号"));
    band->addAction(bar->addWidget(size));
    for (const TextTool& t : styles) band->addAction(add(t));
    v->addWidget(bar);

    // Page tree | data grid or text page.
    QSplitter* split = makesplitter(1, Qt::Horizontal, page);
    maketree1(0, split);
    m_infostack = new QStackedWidget(split);
    m_infostack->setObjectName(QStringLiteral("infopane"));
    m_infostack->addWidget(makegrid(0, m_infostack));
    m_rbox1 = new QTextEdit(m_infostack);
    m_rbox1->setObjectName(QStringLiteral("RBox1"));
    m_infostack->addWidget(m_rbox1);
    split->addWidget(m_tree1[0]);
    split->addWidget(m_infostack);
    split->setStretchFactor(1, 1);
    split->setSizes({px(2400), px(9000)});
    v->addWidget(split, 1);

    // The settings row.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Combo1(n) with its label Label2(m): the opening names the labels of
    // 管理类别 (2), the project class (3) and 容量及电压 (10).
    struct Setting {
        int combo;
        int label;
        const char* caption;
    };
    const Setting settings[] = {
        {0, 2, "管理类别:"}, {1, 3, "设置地区:"}, {3, 13, "合价小数位"}, {4, 10, "容量及电压"}, {5, 15, "单价小数位"}};
    for (const Setting& st : settings) {
        auto* label = new QLabel(QString::fromUtf8(st.caption), page);
        label->setObjectName(indexed("Label2", st.label));
        auto* combo = new QComboBox(page);
        combo->setObjectName(indexed("Combo1", st.combo));
        combo->setMinimumContentsLength(st.combo == 4 ? 10 : 6);
        // The decimals of totals and unit prices: the formats a project may
        // hold, so that the project's own shows.
        if (st.combo == 3 || st.combo == 5) {
            combo->addItems({QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0.000"),
                             QStringLiteral("0.0000"), QStringLiteral("0.00000")});
            combo->setCurrentText(QStringLiteral("0.00"));  // the window's formats until the project's are read
        }
        if (st.combo == 1) {
            const QString tip = QStringLiteral("设置后影响冬雨季增加费、临时设施费");
            label->setToolTip(tip);
            combo->setToolTip(tip);
        }
        row->addWidget(label);
        row->addWidget(combo);
    }
    // The offshore flag, shown by the opening when the project has one.
    auto* offshore = new QCheckBox(QStringLiteral("是否外海"), page);
    offshore->setObjectName(QStringLiteral("Check5"));
    offshore->setVisible(false);
    row->addWidget(offshore);
    row->addStretch(1);
    // Shown on the earthwork page only.
    auto* earthwork = new QPushButton(QStringLiteral("生成土方定额(&R)"), page);
    earthwork->setObjectName(QStringLiteral("Command4"));
    earthwork->setVisible(false);
    row->addWidget(earthwork);
    v->addLayout(row);
    return page;
}

QWidget* Fortb::buildfeetablepage() {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* bar = new QToolBar(page);
    bar->setObjectName(indexed("ABar1", 1));
    bar->setOrientation(Qt::Vertical);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_abar1[1] = bar;
    // One tool per measure or other-item table.
    const char* tables[] = {"措施项目", "其他措施", "其他项目", "规费", "建筑价差", "安装价差"};
    for (int i = 0; i < 6; ++i) {
        QAction* a = bar->addAction(QString::fromUtf8(tables[i]));
        a->setObjectName(QStringLiteral("feetable%1").arg(i + 1));
        a->setCheckable(true);
    }
    l->addWidget(bar);
    l->addWidget(makegrid(11, page), 1);
    return page;
}

QWidget* Fortb::buildresourcepage() {
    QSplitter* split = makesplitter(3, Qt::Horizontal, nullptr);
    maketree1(5, split);
    QSplitter* grids = makesplitter(5, Qt::Vertical, split);
    auto* top = new QWidget(grids);
    auto* topl = new QVBoxLayout(top);
    topl->setContentsMargins(0, 0, 0, 0);
    topl->setSpacing(2);
    QWidget* pricebar = prices::makepricebar(m_session, top);
    if (auto* row = qobject_cast<QBoxLayout*>(pricebar->layout()))
        prices::addprojectbuttons(prices::ButtonPanel::PriceBar, row, pricebar);
    topl->addWidget(pricebar);
    topl->addWidget(makegrid(12, top), 1);
    grids->addWidget(top);
    grids->addWidget(makegrid(15, grids));
    topl->addWidget(prices::makeresourcelookupbar(m_session, mstj(15), [this] { showresourcecategory(*this); }, top));
    grids->setSizes({px(6000), px(2000)});
    split->addWidget(m_tree1[5]);
    split->addWidget(grids);
    split->setStretchFactor(1, 1);
    split->setSizes({px(2200), px(10000)});
    return split;
}

QWidget* Fortb::buildfeesummarypage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(makegrid(13, page), 1);
    auto* files = new calc::FeeSummaryPanel(m_session, page);
    files->setbasewidth(px(2400));
    top->addWidget(files);
    v->addLayout(top, 1);
    auto* basis = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("编制依据"), page);
    label->setObjectName(indexed("Label2", 5));
    auto* text4 = new QLineEdit(page);
    text4->setObjectName(QStringLiteral("Text4"));
    basis->addWidget(label);
    basis->addWidget(text4, 1);
    // The fee-file bar.
    prices::addprojectbuttons(prices::ButtonPanel::FeeFileBar, basis, page);
    v->addLayout(basis);
    return page;
}

QWidget* Fortb::buildreportpage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* bar = new QToolBar(page);
    bar->setObjectName(indexed("ABar1", 3));
    m_abar1[3] = bar;
    reports::fillreportbar(bar, page);
    v->addWidget(bar);
    QSplitter* split = makesplitter(4, Qt::Horizontal, page);
    // The catalogue shows each report's whole title: its column is as wide
    // as the longest title, the pane as wide as the column asks (up to half
    // the tab; the tree scrolls sideways past that), and each node's tip
    // repeats its title.
    QTreeWidget* catalogue = maketree1(6, split);
    catalogue->header()->setStretchLastSection(false);
    catalogue->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    catalogue->setTextElideMode(Qt::ElideNone);
    auto* pic1 = new QFrame(split);
    pic1->setObjectName(QStringLiteral("Pic1"));
    pic1->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QVBoxLayout(pic1);
    pl->setContentsMargins(px(30), px(30), px(30), px(30));
    // The viewer's own tools but print, PDF and close: the report bar prints
    // and exports the report tab's reports.
    const QList<int> viewertools{5, 1, 14, 15, 16, 17, 18, 1, 11, 12, 13, 1, 8, 9, 10};
    m_viewer = new reports::ReportViewer(pic1);
    m_viewer->setObjectName(QStringLiteral("GRPrintViewer1"));
    m_viewer->setProperty("tag", QStringLiteral("1"));
    m_viewer->settools(viewertools);
    pl->addWidget(m_viewer);
    split->addWidget(m_tree1[6]);
    split->addWidget(pic1);
    split->setStretchFactor(1, 1);
    split->setSizes({px(3000), px(9000)});
    ui::fitpanetotree(split, catalogue, 0.5);
    v->addWidget(split, 1);
    return page;
}

QWidget* Fortb::buildlibrarypage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    auto* bar = new QToolBar(page);
    bar->setObjectName(indexed("ABar1", 0));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_abar1[0] = bar;
    const std::array<std::array<const char*, 3>, 6> libs = {{{"butqd", "清单库", "浏览清单库"},
                                                            {"butde", "定额库", "浏览定额库"},
                                                            {"butjg", "价格库", "浏览价格库"},
                                                            {"butzc", "装材库", "浏览主材库"},
                                                            {"butsb", "设备库", ""},
                                                            {"butbz", "标准项", ""}}};
    for (const auto& [name, caption, tip] : libs) {
        toolbutton(bar, name, QString::fromUtf8(caption), true);
        if (QAction* a = bar->findChild<QAction*>(QString::fromLatin1(name)); a && *tip)
            a->setToolTip(QString::fromUtf8(tip));
    }
    auto* search = new QComboBox(bar);
    search->setObjectName(QStringLiteral("Combo2"));
    search->setEditable(true);
    search->setMinimumContentsLength(12);
    bar->addWidget(search);
    auto* add = new QRadioButton(QStringLiteral("增加"), bar);
    add->setObjectName(indexed("Opttz", 2));
    add->setChecked(true);
    bar->addWidget(add);
    auto* replace = new QRadioButton(QStringLiteral("替换"), bar);
    replace->setObjectName(indexed("Opttz", 3));
    replace->setChecked(m_session.window.replacemode);
    connect(replace, &QRadioButton::toggled, this, [this](bool on) { m_session.window.replacemode = on; });
    bar->addWidget(replace);
    auto* find = new QToolButton(bar);
    find->setObjectName(indexed("Command1", 19));
    find->setText(QStringLiteral("查询(&F)"));
    // Alt+F is the 工程 menu's wherever the focus is; the button answers
    // it only while the focus is in this pane.
    find->setShortcut(QKeySequence());
    ui::panekey(page, find, Qt::Key_F);
    bar->addWidget(find);
    // Command2 sits at the right end of the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_command2 = new QToolButton(bar);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setToolTip(QStringLiteral("关闭或显示"));
    m_command2->setArrowType(Qt::DownArrow);
    m_command2->setFixedWidth(px(240));
    bar->addWidget(m_command2);
    v->addWidget(bar);

    QSplitter* split = makesplitter(2, Qt::Horizontal, page);
    m_librarystack = new QStackedWidget(split);
    m_librarystack->setObjectName(QStringLiteral("librarytrees"));
    for (int n : {1, 2, 3, 4, 7, 8}) m_librarystack->addWidget(maketree1(n, m_librarystack));
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(makegrid(2, right), 1);
    m_text5 = new QPlainTextEdit(right);
    m_text5->setObjectName(QStringLiteral("Text5"));
    m_text5->setReadOnly(true);
    m_text5->setVisible(false);
    rl->addWidget(m_text5, 1);
    split->addWidget(m_librarystack);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({px(3000), px(9000)});
    v->addWidget(split, 1);
    return page;
}

QWidget* Fortb::buildfeaturepage() {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(makegrid(3, page), 1);
    auto* texts = new QVBoxLayout;
    auto* features = new QTextEdit(page);
    features->setObjectName(indexed("Text1", 2));
    auto* work = new QTextEdit(page);
    work->setObjectName(indexed("Text1", 1));
    texts->addWidget(features);
    texts->addWidget(work);
    auto* save = new QToolButton(page);
    save->setObjectName(indexed("cmdqd", 9));
    save->setText(QStringLiteral("保存"));
    texts->addWidget(save);
    auto* box = new QWidget(page);
    box->setLayout(texts);
    box->setFixedWidth(px(4000));
    l->addWidget(box);
    l->addWidget(makepanel(1, page));
    return page;
}

QWidget* Fortb::buildcompositionpage() {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto* grids = new QVBoxLayout;
    grids->addWidget(makegrid(4, page), 3);
    grids->addWidget(makegrid(5, page), 1);
    m_mstj[5]->setVisible(false);
    // The ticks of the composition panel and the item's totals beside them.
    auto* ticks = new QHBoxLayout;
    auto* show = new QCheckBox(QStringLiteral("显示组成"), page);
    show->setObjectName(indexed("Check1", 0));
    connect(show, &QCheckBox::toggled, m_mstj[5], &QWidget::setVisible);
    ticks->addWidget(show);
    auto* mainmat = new QCheckBox(QStringLiteral("显示主材"), page);
    mainmat->setObjectName(indexed("Check1", 4));
    ticks->addWidget(mainmat);
    auto* market = new QCheckBox(QStringLiteral("按市场价"), page);
    market->setObjectName(indexed("Check1", 2));
    ticks->addWidget(market);
    auto* totals = new QLabel(page);
    totals->setObjectName(QStringLiteral("resourcetotals"));
    ticks->addWidget(totals, 1);
    grids->addLayout(ticks);
    l->addLayout(grids, 1);
    l->addWidget(buttonpanel(3, prices::ButtonPanel::Composition, page));
    return page;
}

QWidget* Fortb::buildfeefilepage() {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(makegrid(6, page), 1);
    auto* files = new calc::FeeProgramPanel(m_session, page);
    files->setbasewidth(px(2000));
    l->addWidget(files);
    l->addWidget(buttonpanel(5, prices::ButtonPanel::FeeProgram, page));
    return page;
}

QWidget* Fortb::buildauditpage() {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(makegrid(17, page), 1);
    // The audit's conditions (scope Combo1(2), limits, analysis boxes).
    auto* side = new QVBoxLayout;
    side->addWidget(new prices::AuditPanel(page));
    side->addStretch(1);
    l->addLayout(side);
    l->addWidget(buttonpanel(8, prices::ButtonPanel::Audit, page));
    return page;
}

void Fortb::buildwindow() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The unit tree and its toggle.
    m_tree2 = new QTreeWidget(this);
    m_tree2->setObjectName(QStringLiteral("Tree2"));
    m_tree2->setHeaderHidden(true);
    m_tree2->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree2->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree2->setFixedWidth(px(3000));
    outer->addWidget(m_tree2);
    m_command3 = new QToolButton(this);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setToolTip(QStringLiteral("点击关闭左边管理窗口"));
    m_command3->setArrowType(Qt::LeftArrow);
    m_command3->setFixedWidth(px(150));
    m_command3->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    outer->addWidget(m_command3);

    auto* work = new QWidget(this);
    auto* wl = new QVBoxLayout(work);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->setSpacing(0);
    // The upper tabs' own strip is the one row of tab captions: the print
    // band of the project settings names and shows its tabs (applyprintbar),
    // so the window has no band of its own for them (ABar1(2) stays empty).
    QSplitter* split = makesplitter(0, Qt::Vertical, work);
    m_upper = new QTabWidget(split);
    m_upper->setObjectName(indexed("SSTab1", 0));
    m_upper->addTab(buildinfopage(), QStringLiteral("工程信息"));
    m_upper->addTab(gridpage(1), QStringLiteral("分部分项"));
    m_upper->addTab(gridpage(10), QStringLiteral("措施项目"));
    m_upper->addTab(buildfeetablepage(), QStringLiteral("其他项目"));
    m_upper->addTab(buildresourcepage(), QStringLiteral("工料机汇总"));
    m_upper->addTab(buildfeesummarypage(), QStringLiteral("费用汇总"));
    m_upper->addTab(buildreportpage(), QStringLiteral("报表输出"));
    m_upper->addTab(gridpage(18), QStringLiteral("项目汇总"));
    m_upper->addTab(gridpage(19), QStringLiteral("调试工程"));

    m_lower = new QTabWidget(split);
    m_lower->setObjectName(indexed("SSTab1", 1));
    m_lower->setTabPosition(QTabWidget::North);
    m_lower->addTab(buildlibrarypage(), QStringLiteral("清单定额库"));
    m_lower->addTab(buildfeaturepage(), QStringLiteral("项目特征"));
    m_lower->addTab(sheet::buildnotespage(makepanel(7, nullptr)), QStringLiteral("子目说明"));
    m_lower->addTab(buildcompositionpage(), QStringLiteral("工料机"));
    // The conversion page scrolls inside the pane: its step and mix frames
    // together ask for more height than a laptop's pane has, and would
    // otherwise push the splitter up and take the sheet's rows.
    auto* conversion = new QScrollArea;
    conversion->setObjectName(QStringLiteral("Picture1.scroll"));
    conversion->setFrameShape(QFrame::NoFrame);
    conversion->setWidgetResizable(true);
    conversion->setWidget(
        sheet::buildconversionpage(makegrid(7, nullptr), makegrid(14, nullptr), makepanel(4, nullptr)));
    m_lower->addTab(conversion, QStringLiteral("换算信息"));
    m_lower->addTab(buildfeefilepage(), QStringLiteral("取费程序"));
    m_lower->addTab(gridpage(8, makepanel(6, nullptr)), QStringLiteral("增加费"));
    m_lower->addTab(gridpage(9, buttonpanel(2, prices::ButtonPanel::Formulas, nullptr)), QStringLiteral("工程量计算"));
    auto* unused = new QWidget;
    m_lower->addTab(unused, QString());
    m_lower->addTab(buildauditpage(), QStringLiteral("审核"));
    makepanel(0, m_lower->widget(0));

    split->addWidget(m_upper);
    split->addWidget(m_lower);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    wl->addWidget(split, 1);
    outer->addWidget(work, 1);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &Fortb::timer1tick);

    connect(m_upper, &QTabWidget::currentChanged, this, &Fortb::onuppertab);
    connect(m_lower, &QTabWidget::currentChanged, this, &Fortb::onlowertab);
    connect(m_command2, &QToolButton::clicked, this, &Fortb::togglelowertabs);
    connect(m_command3, &QToolButton::clicked, this, &Fortb::toggleunittree);
    connect(m_tree2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { onunittreeclick(item); });
    connect(m_tree2, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { onunittreeedited(item); });
    connect(m_tree2, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (m_syncing || !item) return;
        m_session.window.unittree.select(item->data(0, Qt::UserRole).toInt());
    });
    connect(m_tree2, &QTreeWidget::customContextMenuRequested, this, &Fortb::showunittreemenu);
    connect(m_tree1[6], &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        // The selection the report loader reads.
        if (!item) {
            m_session.window.reportselected.reset();
            return;
        }
        m_session.window.reportselected = project::ProjectWindowState::ReportNode{
            item->data(0, Qt::UserRole).toString(), item->text(0),
            item->data(0, Qt::UserRole + 1).toInt() == reports::kReportFolderImage};
    });
    // A report chosen by a click or by the keys shows at once.
    const auto chosen = [this] {
        m_session.window.reporttreetag = QStringLiteral("1");
        reports::reportstate().pagecounter = 1;
        loadselectedreport();
    };
    connect(m_tree1[6], &QTreeWidget::itemClicked, this, chosen);
    ui::actonkeys(m_tree1[6], [chosen](QTreeWidgetItem*) { chosen(); });
}

// The load step: report object, font lists, the class list of the
// composition grid, the project tools, the product's library and report
// tools, the hidden lower tab 8 and the window's font.
void Fortb::loadstep() {
    m_report = std::make_unique<reports::ProjectReport>();
    m_report->shown = [this](reports::ProjectReport& r) { showreport(r); };
    // The report bar's toggles, as the report events read them.
    const std::pair<const char*, bool reports::ProjectReport::Toggles::*> toggles[] = {
        {"butdj", &reports::ProjectReport::Toggles::compositeprices},
        {"butline", &reports::ProjectReport::Toggles::boldgrid},
        {"butblank", &reports::ProjectReport::Toggles::blankrows},
        {"butbh", &reports::ProjectReport::Toggles::pagenumbers}};
    for (const auto& [name, flag] : toggles)
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) {
            m_report->toggles.*flag = a->isChecked();
            connect(a, &QAction::toggled, this, [this, flag](bool on) { m_report->toggles.*flag = on; });
        }
    // The report bar's clicks.
    auto* reportbar =
        new reports::ReportBarWindow(m_session, *m_report, m_abar1[3], m_tree1[6], m_viewer, {m_tree1[6]}, this);
    reportbar->setstatusband([this](const QString& text) { setstatustext(text); });

    // The lists start on the program's own font, as the text box shows it.
    if (auto* font = findChild<QComboBox*>(QStringLiteral("butfont"))) {
        font->addItems(QFontDatabase::families());
        font->setCurrentText(ui::cjkfamily());
    }
    if (auto* size = findChild<QComboBox*>(QStringLiteral("butsize"))) {
        for (int s : {6, 8, 9, 11}) size->addItem(QString::number(s));
        for (int s = 10; s <= 48; s += 2) size->addItem(QString::number(s));
        size->setCurrentText(QStringLiteral("9"));
    }

    m_session.feesummaryfile = 0;
    grid::GridData* composition = m_session.window.mstj(4);
    if (composition->colCount() < 10) composition->setColCount(10);
    composition->setColComboList(9, QStringLiteral("|0\t定额|1\t人工|2\t材料|3\t机械|4\t配合比|5\t主材|6\t设备|7\t其他费|8\t管理费"));

    auto tool = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    if (m_flags[8] != 0) tool("butzc")->setVisible(false);
    if (m_flags[9] != 0) tool("butbz")->setVisible(false);
    tool("butsb")->setVisible(m_flags[11] != 0);
    tool("butdj")->setVisible(false);
    tool("butxs")->setVisible(false);
    m_lower->setTabVisible(8, false);

    applyfont();
}

void Fortb::applyfont() {
    auto* label = findChild<QLabel*>(indexed("Label2", 2));
    if (label && label->font().family() == QStringLiteral("宋体") && label->font().pointSize() == 9) return;
    QFont f(ui::cjkfamily());
    f.setPointSize(9);
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QListWidget*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QRadioButton*>(w))
            w->setFont(f);
    // The trees and tab captions read the same way.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QTreeWidget*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QToolBar*>(w))
            w->setFont(f);
}

void Fortb::applytabsettings() {
    const TabStrip& tabs = m_session.tabvisible;
    for (int i = 0; i < m_upper->count() && i < tabs.captions.size(); ++i)
        if (!tabs.captions[i].isEmpty()) m_upper->setTabText(i, tabs.captions[i]);
    for (int i = 0; i < m_upper->count() && i < tabs.visible.size(); ++i) m_upper->setTabVisible(i, tabs.visible[i]);
    // The fee-table bar beside the other items: the captions and the tools
    // the project's 其他项目 names, from the window's first showing on.
    const TabStrip& other = m_session.othertools;
    for (int i = 0; i < 6; ++i)
        if (QAction* tool = m_abar1[1]->findChild<QAction*>(QStringLiteral("feetable%1").arg(i + 1))) {
            if (i < other.captions.size() && !other.captions[i].isEmpty()) tool->setText(other.captions[i]);
            if (i < other.visible.size()) tool->setVisible(other.visible[i]);
        }
}

// ---- unit tree ----

void Fortb::syncunittree() {
    const UnitTree& model = m_session.window.unittree;
    m_tree2->setToolTip(model.tooltip);
    if (model.revision() == m_treerevision) return;
    m_treerevision = model.revision();
    m_syncing = true;
    m_tree2->clear();
    QHash<int, QTreeWidgetItem*> items;
    for (int h : model.treeorder()) {
        const UnitNode& n = model.node(h);
        QTreeWidgetItem* item = n.parent >= 0 ? new QTreeWidgetItem(items.value(n.parent))
                                              : new QTreeWidgetItem(m_tree2);
        item->setText(0, n.text);
        item->setIcon(0, unitimageicon(n.image));
        item->setData(0, Qt::UserRole, h);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        items.insert(h, item);
    }
    m_tree2->expandAll();
    if (QTreeWidgetItem* sel = items.value(model.selected())) m_tree2->setCurrentItem(sel);
    m_syncing = false;
}

void Fortb::onunittreeclick(QTreeWidgetItem* item) {
    if (!item) return;
    const int h = item->data(0, Qt::UserRole).toInt();
    m_session.window.unittree.select(h);
    unitnodeclick(m_session, h);
    selectunitnode(m_session);
    syncunittree();
}

void Fortb::onunittreeedited(QTreeWidgetItem* item) {
    if (m_syncing || !item) return;
    const int h = item->data(0, Qt::UserRole).toInt();
    unitlabeledit(m_session, h, item->text(0));
    // A refused edit shows the stored text again.
    m_treerevision = -1;
    QTimer::singleShot(0, this, &Fortb::syncunittree);
}

void Fortb::showunittreemenu(const QPoint& pos) {
    // The node under the mouse is highlighted by the press: it becomes the
    // current one as a click makes it (its unit loaded), so that the tree,
    // the sheets and the menu's tools all speak of the same node.
    if (QTreeWidgetItem* item = m_tree2->itemAt(pos)) onunittreeclick(item);
    // The main window's pop-up 工程管理 when it has one; 粘贴工程 there is on
    // while a copied project waits.
    if (QMenu* menu = window()->findChild<QMenu*>(QStringLiteral("popgcgl")); menu && window() != this) {
        setcommandenabled(QStringLiteral("Toolpase"), canpasteunit());
        menu->popup(m_tree2->viewport()->mapToGlobal(pos));
        return;
    }
    if (!m_localmenu) {
        m_localmenu = new QMenu(QStringLiteral("工程管理"), this);
        const std::pair<const char*, const char*> tools[] = {
            {"Toolnew", "新建同级项目(&N)"}, {"Toolnew1", "新建下级项目(&X)"}, {nullptr, nullptr},
            {"Toolcopy", "复制工程(&C)"},    {"Toolpase", "粘贴工程(&P)"},    {nullptr, nullptr},
            {"Tooldel", "删除工程(&D)"},     {"Toolname", "项目属性(&R)"}};
        for (auto [name, caption] : tools) {
            if (!name) {
                m_localmenu->addSeparator();
                continue;
            }
            QAction* a = m_localmenu->addAction(QString::fromUtf8(caption));
            const QString tool = QString::fromLatin1(name);
            connect(a, &QAction::triggered, this, [this, tool] { rununittreetool(tool); });
        }
    }
    for (QAction* a : m_localmenu->actions())
        if (ui::withoutaccesskey(a->text()) == QStringLiteral("粘贴工程")) a->setEnabled(canpasteunit());
    m_localmenu->popup(m_tree2->viewport()->mapToGlobal(pos));
}

void Fortb::rununittreetool(const QString& tool) {
    if (tool == QLatin1String("Toolname")) {
        openproperties();
    } else {
        const std::optional<qint64> unit = m_session.curunit;
        project::rununittreetool(m_session, tool);
        // Another unit, or none: the tab and its tools follow it.
        if (m_session.curunit != unit) switchuppertab(m_upper->currentIndex());
    }
    syncunittree();
}

void Fortb::addunitfromtemplate(const QString& caption) {
    project::addunitfromtemplate(m_session, files::ProgramFolder::home(), caption);
    syncunittree();
}

void Fortb::openproperties() {
    Frmxmname dialog(m_session, window());
    dialog.exec();
    syncunittree();
}

// ---- tabs ----

void Fortb::onuppertab(int tab) { switchuppertab(tab); }

void Fortb::switchuppertab(int tab) {
    if (m_upper->currentIndex() != tab) {
        // The click event runs the switch.
        m_upper->setCurrentIndex(tab);
        return;
    }
    const UpperTabSwitch r = project::switchuppertab(m_session, m_flags, tab);
    // The summary the switch brought up to date shows at once, in the
    // category selected (a new project's first visit included).
    if (tab == 4) showresourcecategory(*this);
    showlowertabs(r.lowertabs);
    // The lower tabs of a sheet tab are those of the row at its cursor (a
    // quota's 子目工料机, a bill's 项目特征), also before any row is clicked:
    // the window may have opened on another tab.
    if (r.lowertabs) settabsforrow();
    if (r.unitpricepane) setdjtab(0);
    applytools(r.tools);
    toolsowner() = m_session.slot();
    if (r.loadreport) loadselectedreport();
    if (r.reporttimer) m_timer1->start();
}

void Fortb::showtabanew() {
    // The fee tables and the fee summary are worked out again on the way
    // (the unit's totals and variables with them), as a tab change does
    // when a price changed.
    m_session.recalcflags[3] = true;
    switchuppertab(m_upper->currentIndex());
    syncunittree();
}

void Fortb::showfirstcategory() {
    if (QTreeWidget* tree = tree1(5); tree && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    showresourcecategory(*this);
}

void Fortb::showlowertabs(bool on) {
    if (on == !m_lower->isHidden()) return;
    QSplitter* split = m_labre[0];
    if (on) {
        m_lower->setVisible(true);
        if (!m_lowersizes.isEmpty()) split->setSizes(m_lowersizes);
    } else {
        if (!m_lower->isHidden()) m_lowersizes = split->sizes();
        m_lower->setVisible(false);
    }
}

void Fortb::onlowertab(int tab) {
    for (QFrame* f : m_frame1)
        if (f) f->setVisible(false);
    switchlowertab(m_session, tab);
}

void Fortb::applylowertabs(const LowerTabs& tabs) {
    for (int i = 0; i < 10 && i < m_lower->count(); ++i) {
        if (tabs.visible[size_t(i)]) m_lower->setTabVisible(i, *tabs.visible[size_t(i)]);
        if (tabs.caption[size_t(i)]) m_lower->setTabText(i, *tabs.caption[size_t(i)]);
    }
}

void Fortb::settabsforrow() { applylowertabs(project::settabsforrow(m_session)); }

void Fortb::setdjtab(int lb) {
    const DetailPaneLayout d = project::setdjtab(m_session, lb);
    applytools(d.tools);
    m_abar1[0]->setVisible(!d.outline);
    // The outline takes the whole pane; the library trees come back after.
    m_librarystack->setVisible(!d.outline);
    if (d.hidetabs)
        for (int i = 1; i < m_lower->count(); ++i) m_lower->setTabVisible(i, false);
    m_text5->setVisible(false);
    if (grid::GridView* list = mstj(2)) list->setVisible(true);
    applylowertabs(d.tabs);
}

// ---- panes ----

int Fortb::sheettwips() const {
    const grid::GridView* sheet = mstj(m_session.cursheet);
    return tw(sheet ? sheet->height() : m_upper->height());
}

void Fortb::togglelowertabs() {
    QSplitter* split = m_labre[0];
    const int handle = split->handleWidth();
    const int total = split->height() - handle;
    const PaneSplit p = project::togglelowerpane(m_session, tw(total), tw(height()), sheettwips(),
                                                 tw(mstj(2)->height()));
    const int upper = qBound(0, px(p.upper), total);
    split->setSizes({upper, qMax(0, total - upper)});
    m_command2->setArrowType(m_session.window.command2tag.isEmpty() ? Qt::DownArrow : Qt::UpArrow);
}

void Fortb::toggleunittree() {
    if (!unittreetoggle(m_session)) return;
    m_tree2->setVisible(m_session.window.unittreeshown);
    m_command3->setArrowType(m_session.window.unittreeshown ? Qt::LeftArrow : Qt::RightArrow);
}

// ---- reports ----

void Fortb::loadselectedreport() { reports::loadselected(m_session, *m_report, 1); }

void Fortb::showreport(reports::ProjectReport& report) {
    // Every load stops the report tab's viewer; a load for it shows its pages.
    if (report.viewer == 1) {
        m_viewer->setpages(report.pages(), report.name);
        // A report paged by bill: the viewer's page tools step through the bills.
        m_viewer->setbills(report.viewertag.toInt(), report.billpagecount,
                           [&report](int bill) { reports::showbill(report, bill); });
    } else {
        m_viewer->stop();
    }
    m_viewer->setProperty("tag", report.viewertag);
    if (!report.status.isEmpty()) app::mainbars().setlabel(QStringLiteral("text"), report.status);
    if (QToolBar* bar = m_abar1[3]) {
        bar->setProperty("tag", report.templatepath);
        if (auto* save = bar->findChild<QAction*>(QStringLiteral("butsave"))) save->setEnabled(report.savable);
    }
}

void Fortb::timer1tick() {
    m_timer1->stop();
    QList<reports::ReportNodeMark> nodes;
    QList<QTreeWidgetItem*> items;
    QTreeWidget* tree = m_tree1[6];
    QList<QTreeWidgetItem*> pending;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) pending << tree->topLevelItem(i);
    // Every node, in the tree's order.
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        items << item;
        nodes.append({item->data(0, Qt::UserRole).toString(), item->text(0), item->checkState(0) == Qt::Checked});
        for (int i = item->childCount() - 1; i >= 0; --i) pending << item->child(i);
    }
    reports::timer1tick(m_session, nodes);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (nodes[i].checked) items[i]->setCheckState(0, Qt::Checked);
}

// ---- the main window's services for the panels ----

void Fortb::setcommandenabled(const QString& tool, bool on) { app::mainbars().setenabled(tool, on); }

void Fortb::setstatustext(const QString& text) { app::mainbars().setlabel(QStringLiteral("text"), text); }

QString Fortb::statustext() const {
    const ToolInstance* label = app::mainbars().tool(QStringLiteral("text"));
    return label ? label->caption : QString();
}

void Fortb::popupband(const QString& band) {
    if (auto* main = qobject_cast<MainWindow*>(window()))
        if (QMenu* menu = main->band(band)) menu->popup(QCursor::pos());
}

void Fortb::showopenfile(const QString& caption, const QString& filter, const QString& folder) {
    auto* main = qobject_cast<MainWindow*>(window());
    if (!main) return;
    FileOpenDialog& dialog = app::frmfs();
    dialog.setup(caption, filter, folder);
    main->showopenfile(m_session, dialog);
}

void Fortb::showbatchfiles() {
    if (auto* main = qobject_cast<MainWindow*>(window())) main->showbatchfiles(m_session);
}

// ---- the main window's tools ----

void Fortb::restoretools(bool force) {
    if (window() == this) return;  // no main window around this one
    app::BarModel& bars = app::mainbars();
    if (!force && !bars.projecttoolsoff() && toolsowner() == m_session.slot()) return;
    if (bars.projecttoolsoff()) {
        const app::AppState& state = app::appstate();
        app::closecd(bars, 1, true, state.region.regioncode, state.config.flag(app::ProductFlag::sbf));
    }
    applytools(uppertabtools(m_session, libraryfacts(m_session), m_flags, m_upper->currentIndex()));
    toolsowner() = m_session.slot();
}

void Fortb::applytools(const ToolStates& states) {
    QWidget* top = window();
    if (top == this) return;  // no main window around this one
    // In the program's main window its tools go through its bar model, so
    // that what the model holds is what shows (closecd then switches off
    // what this turned on); other tools, and every tool of another host
    // window, directly.
    app::BarModel& bars = app::mainbars();
    const bool modelled = qobject_cast<app::MainWindow*>(top) != nullptr;
    ToolStates own;
    ToolStates main;
    for (const ToolState& s : states) (modelled && bars.has(s.tool) ? main : own) << s;
    app::applytoolstates(bars, main);
    for (const ToolState& s : own) {
        QList<QObject*> targets;
        const QList<QAction*> actions = top->findChildren<QAction*>(s.tool);
        if (!s.band.isEmpty()) {
            // The tool where the band holds it: its own action when the band
            // is where it lives, else the band's copy of it.
            for (QAction* a : actions)
                for (QObject* o : a->associatedObjects())
                    if (o->objectName() == s.band && !targets.contains(a)) targets << a;
            for (QWidget* w : top->findChildren<QWidget*>(s.tool + QLatin1Char('@') + s.band)) targets << w;
            if (QMenu* band = top->findChild<QMenu*>(s.band))
                for (QAction* a : band->actions())
                    if (a->property("tool").toString() == s.tool && !targets.contains(a)) targets << a;
        }
        if (targets.isEmpty())
            for (QAction* a : actions) targets << a;
        // A state for no band in particular is the tool's in every band: its
        // copies (buttons and menu entries) in its further bands follow.
        if (s.band.isEmpty()) {
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->objectName().startsWith(s.tool + QLatin1Char('@')) && w->property("tool").toString() == s.tool)
                    targets << w;
            for (QAction* a : top->findChildren<QAction*>())
                if (a->property("tool").toString() == s.tool && !targets.contains(a)) targets << a;
        }
        for (QObject* o : targets) {
            if (auto* a = qobject_cast<QAction*>(o)) {
                if (s.visible) a->setVisible(*s.visible);
                if (s.enabled) a->setEnabled(*s.enabled);
                if (s.caption) a->setText(*s.caption);
            } else if (auto* w = qobject_cast<QWidget*>(o)) {
                if (s.visible) {
                    // A bar's button is shown through its holder action.
                    bool done = false;
                    if (auto* bar = qobject_cast<QToolBar*>(w->parentWidget()))
                        for (QAction* a : bar->actions())
                            if (bar->widgetForAction(a) == w) {
                                a->setVisible(*s.visible);
                                done = true;
                            }
                    if (!done) w->setVisible(*s.visible);
                }
                if (s.enabled) w->setEnabled(*s.enabled);
                if (s.caption)
                    if (auto* b = qobject_cast<QToolButton*>(w)) b->setText(*s.caption);
            }
        }
    }
}

}  // namespace gj::app
