#include "app/forms/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>

#include "app/bar_model.h"
#include "app/desktop_shell.h"
#include "app/open_project.h"
#include "app/file_commands.h"
#include "app/file_open_dialog.h"
#include "app/forms/frmbat.h"
#include "app/forms/frmdown.h"
#include "app/forms/frmfs.h"
#include "app/forms/frmline.h"
#include "app/forms/frmxtxx.h"
#include "app/forms/frmzdj.h"
#include "app/forms/library_windows.h"
#include "app/forms/machine_picker.h"
#include "app/forms/main_bars.h"
#include "app/forms/name_dialogs.h"
#include "app/forms/splash_form.h"
#include "calc/forms/forgs.h"
#include "calc/forms/frmjsq.h"
#include "exchange/forms/frmdcbs.h"
#include "exchange/forms/frmdcgdbs.h"
#include "exchange/forms/frmex.h"
#include "exchange/forms/frmdrxm.h"
#include "exchange/command_hooks.h"
#include "exchange/forms/frmgcl.h"
#include "exchange/forms/frmzhwj.h"
#include "platform/grid/grid_view.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmbczc.h"
#include "prices/forms/frmnewjg.h"
#include "reports/forms/frmview.h"
#include "reports/report_records.h"
#include "libraries/forms/frmdek.h"
#include "libraries/forms/maintenance_windows.h"
#include "libraries/fee_dialogs.h"
#include "libraries/forms/fee_dialogs.h"
#include "libraries/forms/handbook_windows.h"
#include "platform/common/clock.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/kept_window.h"
#include "platform/ui/progress_bar.h"
#include "app/forms/fortb.h"
#include "prices/forms/frmdfs.h"
#include "prices/forms/frmjg.h"
#include "prices/forms/picker_port.h"
#include "prices/forms/frmbcjg.h"
#include "prices/forms/frmjgk.h"
#include "prices/forms/price_file_windows.h"
#include "project/project_save.h"
#include "project/window_slots.h"
#include "sheet/command_hooks.h"
#include "sheet/lower_tabs.h"
#include "sheet/undo_edit.h"
#include "tools/forms/frmjdgl.h"
#include "tools/forms/frmsjf.h"
#include "tools/forms/frmvs.h"

namespace gj::app {

MainWindow::MainWindow(AppState& state, const QString& programFolder, QWidget* parent,
                       std::unique_ptr<Shell> shell)
    : QMainWindow(parent), m_state(state), m_shell(std::move(shell)), m_home(programFolder) {
    setObjectName(QStringLiteral("MDIForm1"));
    m_load = mainwindowload(state, programFolder);
    setWindowTitle(m_load.caption);
    if (!m_shell) m_shell = std::make_unique<DesktopShell>();
    m_notices = std::make_unique<NoticeWindows>(this, programFolder, common::systemclock());

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("projectArea"));
    m_area->setViewMode(QMdiArea::SubWindowView);
    m_area->viewport()->installEventFilter(this);
    setCentralWidget(m_area);
    // A project window brought to the front (a click on it, the 窗口 menu)
    // shows its own tools, whatever the window before it showed.
    connect(m_area, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        auto* w = sub ? qobject_cast<app::Fortb*>(sub->widget()) : nullptr;
        if (!w) return;
        w->restoretools();
        // The edits 撤消 takes back are the window's own.
        BarModel& bars = mainbars();
        bars.setenabled(QStringLiteral("miEundo"), sheet::canundo(w->session()));
        // The status band names the window's own libraries: its quota
        // library, and its bill library, or none (the combo's prompt) for a
        // project that names none, as a quota budget of dredging works.
        const project::ProjectSession& session = w->session();
        if (!session.quotalibname.isEmpty()) bars.setcombotext(QStringLiteral("comdek"), session.quotalibname);
        bars.setcombotext(QStringLiteral("comqdk"), session.billlibname);
        // The pricing-mode tool is the window's: hidden over a quota budget,
        // shown with its mode over a bill project.
        const int mode = w->session().pricingmode;
        const QString band = QStringLiteral("barTable"), tool = QStringLiteral("miEbd");
        if (mode == 4) {
            bars.setinband(band, tool, ToolProperty::Visible, false);
        } else if (const QString caption = libraries::pricingmodecaption(mode); !caption.isEmpty()) {
            bars.setinband(band, tool, ToolProperty::Caption, caption);
            bars.setinband(band, tool, ToolProperty::Visible, true);
        }
    });

    // The bars start from their layout whatever an earlier window left.
    BarModel& model = mainbars();
    model.reset();
    m_bars = new MainBars(this, model);
    m_dispatcher =
        std::make_unique<CommandDispatcher>(state, windowslots(), model, programFolder, this, m_shell.get());
    m_bars->setClickHandler([this](const ToolClick& t) {
        m_dispatcher->ontoolclick(t);
        // The lower tabs show the row under the cursor of the sheet on show,
        // as the command left it (its figures, the sheet it worked on).
        if (project::ProjectSession* s = windowslots().current())
            if (app::Fortb* w = app::Fortb::windowof(s); w && s->projectdb && s->projectdb->isOpen()) {
                const int tab = s->window.uppertab;
                if (tab == 1 || tab == 2 || tab == 8) {
                    s->cursheet = tab == 1 ? 1 : tab == 2 ? 10 : 19;
                    w->settabsforrow();
                    sheet::showcursorrow(*s);
                    mainbars().setenabled(QStringLiteral("miEundo"), sheet::canundo(*s));
                }
                // The band of the measure and other-item tables marks the
                // table the command left shown (撤消 shows the table its
                // step was made in).
                if (QToolBar* band = tab == 3 ? w->abar1(1) : nullptr)
                    for (QAction* a : band->actions())
                        if (a->isCheckable())
                            a->setChecked(a->objectName() == QStringLiteral("feetable%1").arg(s->feetablekind));
            }
    });
    m_bars->setComboHandler([this](const QString& combo) { m_dispatcher->oncombochange(combo); });

    // The bill rule library window and the data-maintenance windows.
    libraries::MaintenanceWindowServices maintenance;
    maintenance.area = m_area;
    maintenance.billwindowtarget = [self = QPointer<MainWindow>(this)] {
        if (self) self->m_state.pickertarget = 2;
    };
    maintenance.askname = [](QWidget* parent) { return Frmnewg(parent).ask(QStringLiteral("新建目录")); };
    libraries::installmaintenancewindows(maintenance);
    // The price-file window and the weighting of price files.
    prices::PriceFileWindowServices pricefiles;
    pricefiles.programfolder = programFolder;
    pricefiles.area = m_area;
    pricefiles.owner = this;
    pricefiles.progress = [self = QPointer<MainWindow>(this)](int value, int maximum) {
        ui::showprogress(self ? self->progressBar() : nullptr, value, maximum);
    };
    pricefiles.toolbarstyle = [self = QPointer<MainWindow>(this)] {
        const QToolBar* bar = self ? self->findChild<QToolBar*>() : nullptr;
        return bar ? bar->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
    };
    prices::installpricefilewindows(pricefiles);
    // The hand-off of report records shows on the same bar.
    reports::fetchprogress() = [self = QPointer<MainWindow>(this)](int value, int maximum) {
        ui::showprogress(self ? self->progressBar() : nullptr, value, maximum);
    };
    // The user's supplementary materials (menu 用户补充材料维护).
    prices::installusermaterialswindow(this);
    // Handbooks, symbols and the fee dialogs of the current project window.
    libraries::installhandbookwindows(programFolder);
    libraries::installfeedialogs();
    // The bid information dialog and the bid-evaluation export.
    exchange::installbiddialog(programFolder);
    // 生成招标文件: saved as the project first, then as the tender file.
    exchange::TenderServices tender;
    tender.programfolder = programFolder;
    tender.save = [self = QPointer<MainWindow>(this)](project::ProjectSession& s) {
        return self && project::save(s, 1, self->m_dispatcher->filecontext().save).ok;
    };
    tender.saveas = [self = QPointer<MainWindow>(this)](project::ProjectSession& s, const QString& file) {
        return self && cgcwj(s, file, self->m_dispatcher->filecontext()) == SaveAsOutcome::Renamed;
    };
    exchange::installtenderdialog(tender);
    // The spreadsheet and database import (导入Excel、dbf、mdb数据).
    exchange::installspreadsheetimport();
    // 导入工程: units of another project file into the current window's tree.
    exchange::commandhooks().frmdrxm = [self = QPointer<MainWindow>(this)] {
        project::ProjectSession* s = windowslots().current();
        if (!self || !s || !s->projectdb || !s->projectdb->isOpen()) return;
        exchange::Frmdrxm dialog(*s, self.data());
        const FileCommandContext ctx = self->m_dispatcher->filecontext();
        // A read cancelled at the file's password ends the command.
        if (!dialog.load(ctx.wizardfolder ? ctx.wizardfolder() : ctx.programfolder)) return;
        dialog.exec();
        if (app::Fortb* w = app::Fortb::windowof(s)) w->syncunittree();
    };
    // The dialog of the .prj cost-file import.
    exchange::installfrmzhwj();
    // 勘察及设计费计算, from the menu and from the measure grid's 计算 button.
    tools::installfrmsjf(this);
    // 项目进度管理 and 设置子目所属工期: a period's project opens in a window,
    // the exported chart in the desktop's viewer.
    tools::ProgressPorts progress;
    progress.openproject = [](const QString& path) { return opengcfile(path).ok(); };
    progress.opendocument = [self = QPointer<MainWindow>(this)](const QString& path) {
        return self && self->m_shell->opendocument(path);
    };
    tools::installprogress(this, std::move(progress));
    // 文件审核, the audit comparer.
    tools::installfrmvs(this);
    // The material picker and its target for the dialogs and panels that
    // pick into the current project.
    prices::PickerPort& picker = prices::pickerport();
    picker.setpickertarget = [self = QPointer<MainWindow>(this)](int target) {
        if (self) self->m_state.pickertarget = target;
    };
    picker.picker = [self = QPointer<MainWindow>(this)]() -> prices::Frmjg* {
        return self ? librarywindows::frmjg(self.data()) : nullptr;
    };
    picker.existingpicker = [] { return librarywindows::existingfrmjg(); };
    picker.pickmachines = [self = QPointer<MainWindow>(this)](const QString& library) {
        if (self) librarywindows::showmachinepicker(self.data(), library);
    };

    if (m_load.templatemenu)
        m_templateMenu = buildMenu(QStringLiteral("popgc"), QStringLiteral("单位工程"), m_load.templatetools);
    if (m_load.helpmenu)
        m_helpMenu = buildMenu(QStringLiteral("popdehelp"), QStringLiteral("帮助文件"), m_load.helptools);
    applyToolChanges(m_load.toolchanges);
    // 窗口 → 窗口: the open project windows, the active one ticked; a pick
    // brings that window forward.
    if (QAction* list = m_bars->action(QStringLiteral("miWck"))) {
        auto* menu = new QMenu(list->text(), this);
        menu->setObjectName(QStringLiteral("popWindowList"));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillwindowlist(menu); });
        list->setMenu(menu);
    }
    resize(1200, 800);
}

void MainWindow::fillwindowlist(QMenu* menu) {
    menu->clear();
    int n = 0;
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->isHidden() || !sub->property("slot").isValid()) continue;
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_area->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            m_area->setActiveSubWindow(target);
        });
    }
}

MainWindow::~MainWindow() = default;

QMenu* MainWindow::band(const QString& name) const { return m_bars->menu(name); }

QProgressBar* MainWindow::progressBar() const { return m_bars->progressBar(); }

QMenu* MainWindow::buildMenu(const QString& name, const QString& title, const QList<MenuTool>& tools) {
    auto* menu = new QMenu(title, this);
    menu->setObjectName(name);
    // Each entry with an access letter of its own, 1 to 9 and then A to Z.
    static const QString letters = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    int n = 0;
    for (const MenuTool& t : tools) {
        QString caption = t.caption;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QChar letter = n < letters.size() ? letters.at(n++) : QChar();
        QAction* action = menu->addAction(ui::withaccesskey(caption, letter));
        action->setObjectName(t.name);
        action->setData(t.id);
        // The caption names the file: handed over as listed.
        const ToolClick click{t.name, t.caption, {}};
        connect(action, &QAction::triggered, this, [this, click] { m_dispatcher->ontoolclick(click); });
    }
    return menu;
}

void MainWindow::attachStartMenus() {
    // The tool shows the band's own actions in a menu of its own, so that
    // the band keeps its caption (a menu hung under an action takes the
    // action's text).
    const auto attach = [this](QMenu* band, const QString& toolName) {
        QAction* tool = m_bars->action(toolName);
        if (!band || !tool || tool->menu()) return;
        auto* holder = new QMenu(band->title(), this);
        holder->setObjectName(band->objectName() + QLatin1Char('@') + toolName);
        holder->addActions(band->actions());
        tool->setMenu(holder);
    };
    attach(m_templateMenu, QStringLiteral("Toolnewgc"));
    attach(m_helpMenu, QStringLiteral("miHdebz"));
}

void MainWindow::applyToolChanges(const QList<ToolChange>& changes) {
    mainbars().apply(changes);
    // Tools the window holds beside its bars.
    for (const ToolChange& c : changes) {
        if (c.band.isEmpty() || c.band == QLatin1String("barStatus")) {
            for (QWidget* w : findChildren<QWidget*>(c.tool)) {
                if (m_bars->owns(w)) continue;
                if (c.kind == ToolChange::Kind::Hide)
                    w->setVisible(false);
                else if (c.kind == ToolChange::Kind::Show)
                    w->setVisible(true);
                else if (auto* label = qobject_cast<QLabel*>(w))
                    label->setText(c.caption);
            }
        }
        for (QAction* a : findChildren<QAction*>(c.tool)) {
            if (m_bars->owns(a)) continue;
            if (!c.band.isEmpty()) {
                bool inBand = false;
                for (QObject* o : a->associatedObjects())
                    if (o->objectName() == c.band) inBand = true;
                if (!inBand) continue;
            }
            if (c.kind == ToolChange::Kind::Hide)
                a->setVisible(false);
            else if (c.kind == ToolChange::Kind::Show)
                a->setVisible(true);
            else
                a->setText(c.caption);
        }
    }
}

void MainWindow::applyProductConfig(const ProductConfig& config) {
    if (!config.iconpath.isEmpty()) {
        const QIcon icon(config.iconpath);
        if (!icon.isNull()) setWindowIcon(icon);
    }
    if (config.statusline) mainbars().setlabel(QStringLiteral("text1"), *config.statusline);
}

// ---------------------------------------------------------------------------
// Window operations

QMdiSubWindow* MainWindow::subWindow(int slot) const {
    for (QMdiSubWindow* w : m_area->subWindowList()) {
        const QVariant v = w->property("slot");
        if (v.isValid() && v.toInt() == slot) return w;
    }
    return nullptr;
}

void MainWindow::cascade() { m_area->cascadeSubWindows(); }

void MainWindow::tile(Qt::Orientation stacking) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : m_area->subWindowList())
        if (w->isVisible() && !w->isMinimized()) shown << w;
    if (shown.isEmpty()) return;
    const QRect area = m_area->viewport()->rect();
    const int n = int(shown.size());
    for (int i = 0; i < n; ++i) {
        shown[i]->showNormal();
        if (stacking == Qt::Vertical) {
            const int h = area.height() / n;
            shown[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            shown[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

// 窗口（上下）排列: the windows one above the other.
void MainWindow::tilehorizontally() { tile(Qt::Vertical); }
// 窗口（左右）排列: the windows side by side.
void MainWindow::tilevertically() { tile(Qt::Horizontal); }

void MainWindow::minimisewindow(int slot) {
    if (QMdiSubWindow* w = subWindow(slot)) w->showMinimized();
}

bool MainWindow::windowvisible(int slot) {
    QMdiSubWindow* w = subWindow(slot);
    return w && w->isVisible();
}

void MainWindow::showabout() {
    if (!m_about) {
        m_about = new SplashForm(this);
        m_about->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_about->setWindowModality(Qt::ApplicationModal);
    }
    m_about->applyProductConfig(m_state.config);
    m_about->setaboutbox(true);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MainWindow::closemainwindow() { close(); }

void MainWindow::refreshprojecttools() {
    if (QMdiSubWindow* sub = m_area->activeSubWindow())
        if (auto* w = qobject_cast<app::Fortb*>(sub->widget())) w->restoretools(true);
}

OnlineContext MainWindow::online() { return {m_state, m_home, downloader(), m_shell.get(), m_notices.get()}; }

NoticeBoard* MainWindow::noticeboard() { return m_notices.get(); }

void MainWindow::showdownload() { Frmdown::showdialog(DownloadKind::PriceFiles, online(), this); }

void MainWindow::showonline(const QString& page) { Frmline::showpage(page, m_shell.get(), this); }

void MainWindow::showguideprice() { Frmzdj::showwindow(online(), this); }

// The quota library window, the price library window and the material picker.
bool MainWindow::frmdekempty() { return librarywindows::frmdek(this, m_home)->chaptersempty(); }
void MainWindow::frmdekdkdek(const QString& file) { librarywindows::frmdek(this, m_home)->dkdek(file); }
void MainWindow::frmdekemptylists() { librarywindows::frmdek(this, m_home)->emptylists(); }
bool MainWindow::showfrmdek() {
    ui::bringtofront(librarywindows::frmdek(this, m_home));
    return true;
}
QString MainWindow::frmdektag() { return librarywindows::frmdek(this, m_home)->engine().tag; }
void MainWindow::setfrmdektag(const QString& text) { librarywindows::frmdek(this, m_home)->engine().tag = text; }
bool MainWindow::frmjgkempty() { return librarywindows::frmjgk(this, m_home)->chaptersempty(); }
void MainWindow::frmjgkdkdek(const QString& file) { librarywindows::frmjgk(this, m_home)->dkdek(file); }
void MainWindow::frmjgkemptylist() { librarywindows::frmjgk(this, m_home)->emptylist(); }
bool MainWindow::showfrmjgk() {
    // The price library window is one to work in: it opens maximised (its
    // own size is what it returns to when the user restores it).
    prices::Frmjgk* w = librarywindows::frmjgk(this, m_home);
    w->showMaximized();
    ui::bringtofront(w);
    return true;
}
QString MainWindow::frmjgktag() { return librarywindows::frmjgk(this, m_home)->engine().tag; }
void MainWindow::setfrmjgktag(const QString& text) { librarywindows::frmjgk(this, m_home)->engine().tag = text; }
bool MainWindow::frmjgempty() { return librarywindows::frmjg(this)->chaptersempty(); }
void MainWindow::frmjgdkdek(const QString& file) { librarywindows::frmjg(this)->dkdek(file); }

// ---------------------------------------------------------------------------
// The current project window for the sheet and file commands

namespace {

app::Fortb* fortbof(project::ProjectSession& session) { return app::Fortb::windowof(&session); }

// The position of an item in the tree's pre-order, counted from 1.
int preorderindex(QTreeWidget* tree, QTreeWidgetItem* wanted) {
    int n = 0;
    std::function<bool(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        ++n;
        if (item == wanted) return true;
        for (int i = 0; i < item->childCount(); ++i)
            if (walk(item->child(i))) return true;
        return false;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (walk(tree->topLevelItem(i))) return n;
    return 0;
}

}  // namespace

void MainWindow::clearedittext(project::ProjectSession& session, int grid) {
    app::Fortb* w = fortbof(session);
    grid::GridView* view = w ? w->mstj(grid) : nullptr;
    if (!view) return;
    // The cell editor is the line edit inside the grid that has the focus.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); editor && view->isAncestorOf(editor))
        editor->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
             combo && combo->isEditable() && view->isAncestorOf(combo))
        combo->setEditText(QString());
}

void MainWindow::setclipboard(const QString& text) { QApplication::clipboard()->setText(text); }

int MainWindow::infonodeindex(project::ProjectSession& session) {
    app::Fortb* w = fortbof(session);
    QTreeWidget* tree = w ? w->tree1(0) : nullptr;
    return tree && tree->currentItem() ? preorderindex(tree, tree->currentItem()) : 0;
}

std::optional<FeeFileItem> MainWindow::selectedfeefile(project::ProjectSession& session) {
    app::Fortb* w = fortbof(session);
    auto* list = w ? w->findChild<QListWidget*>(QStringLiteral("ListView2")) : nullptr;
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item) return std::nullopt;
    return FeeFileItem{item->data(Qt::UserRole).toInt(), item->text()};
}

void MainWindow::removeselectedfeefile(project::ProjectSession& session) {
    app::Fortb* w = fortbof(session);
    auto* list = w ? w->findChild<QListWidget*>(QStringLiteral("ListView2")) : nullptr;
    if (list && list->currentItem()) delete list->takeItem(list->currentRow());
}

void MainWindow::showaddmaterial(project::ProjectSession& session, const prices::MaterialEntry& entry) {
    prices::Frmbczc dialog(session, entry, this);
    dialog.exec();
}

void MainWindow::findguideprice(int lb, const QString& name) {
    if (Frmzdj* w = Frmzdj::showwindow(online(), this)) w->findjg(lb, name);
}

QString MainWindow::feefilecombotext(project::ProjectSession& session) {
    app::Fortb* w = fortbof(session);
    auto* combo = w ? w->findChild<QComboBox*>(QStringLiteral("ImageCombo1(2)")) : nullptr;
    return combo ? combo->currentText() : QString();
}

void MainWindow::setfeefilecombotext(project::ProjectSession& session, const QString& text) {
    app::Fortb* w = fortbof(session);
    if (auto* combo = w ? w->findChild<QComboBox*>(QStringLiteral("ImageCombo1(2)")) : nullptr)
        combo->setCurrentText(text);
}

void MainWindow::projectrenamed(project::ProjectSession& session) {
    app::Fortb* w = fortbof(session);
    if (!w) return;
    w->syncunittree();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->setWindowTitle(session.projectpath);
}

void MainWindow::unittreechanged(project::ProjectSession& session) {
    if (app::Fortb* w = fortbof(session)) w->syncunittree();
}

void MainWindow::addprojectnode(int kind, const QString& name, const QString& templatefile) {
    if (app::Fortb* w = app::Fortb::current()) w->addprojectnode(kind, name, templatefile);
}
void MainWindow::copyunit() {
    if (app::Fortb* w = app::Fortb::current()) w->rununittreetool(QStringLiteral("Toolcopy"));
}
void MainWindow::pasteunit() {
    if (app::Fortb* w = app::Fortb::current()) w->rununittreetool(QStringLiteral("Toolpase"));
}
void MainWindow::deleteunit() {
    if (app::Fortb* w = app::Fortb::current()) w->rununittreetool(QStringLiteral("Tooldel"));
}
void MainWindow::showprojectname() {
    if (app::Fortb* w = app::Fortb::current()) w->rununittreetool(QStringLiteral("Toolname"));
}
void MainWindow::selectlowertab(int tab) {
    if (app::Fortb* w = app::Fortb::current()) w->sstab1(1)->setCurrentIndex(tab);
}
void MainWindow::showuppertab(project::ProjectSession& session, int tab) {
    if (app::Fortb* w = app::Fortb::windowof(&session)) w->switchuppertab(tab);
}
void MainWindow::saveproject(int mode) {
    if (app::Fortb* w = app::Fortb::current()) w->saveproject(mode);
}
void MainWindow::setprojectbarstyle(project::ProjectSession& session, int style) {
    if (app::Fortb* w = app::Fortb::windowof(&session)) w->setbarstyle(style);
}

// ---- the formula windows and the price-file wizard ----

void MainWindow::showcalculator() { calc::Frmjsq::showCalculator(this); }
void MainWindow::showgraphicformulas() { calc::Forgs::showModal(this); }
void MainWindow::showpricefilewizard() { prices::Frmnewjg::showWizard(m_home, this); }

void MainWindow::showimport(project::ProjectSession& session) {
    exchange::Frmgcl* dialog = exchange::Frmgcl::instance(this);
    dialog->showsource(session);
    dialog->exec();
}

reports::ProjectReport* MainWindow::windowreport(project::ProjectSession& session) {
    app::Fortb* w = fortbof(session);
    return w ? &w->report() : nullptr;
}

void MainWindow::showpreview(project::ProjectSession& session, reports::ProjectReport& report) {
    reports::Frmview view(report, &session, this);
    view.exec();
}

void MainWindow::showopenfile(project::ProjectSession& session, FileOpenDialog& dialog) {
    Frmfs form(session, dialog, this, this);
    form.exec();
}

void MainWindow::showbatchfiles(project::ProjectSession& session) {
    Frmbat form(session, m_home, this);
    form.exec();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport() && event->type() == QEvent::MouseButtonPress)
        m_dispatcher->mainwindowclick();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closeHandler) {
        event->accept();
        return;
    }
    // The window stays until the shutdown tick ends the program (or the
    // user kept a project open).
    event->ignore();
    m_closeHandler();
}

}  // namespace gj::app
