/*
 * Shows the state of a QuickWizard engine in a dialog and feeds the user's choices back into it.
 * Handlers on the create tab run one round: takestate copies the controls into the state, an
 * engine call works on it, and showstate redraws the controls from the result. The OK button
 * serves the tab in front, so its enabling is worked out again when the tab changes. The hooks set
 * at the end build the wizard once and hide it between uses; its choices must be written before
 * the region database closes.
 */
#include "app/forms/frmxd.h"

#include "platform/ui/keyboard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/command_hooks.h"
#include "app/forms/open_pages.h"
#include "app/open_project.h"
#include "app/recent_list.h"
#include "app/region_database.h"
#include "platform/common/shared_procedures.h"
#include "app/startup_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_fit.h"
#include "project/window_slots.h"

namespace gj::app {

namespace {

// The text is set after the items because clear() empties the edit field too; it need not be one
// of the items. A box that is not editable has no edit text, so there the matching item is
// selected, or none when findText gives -1.
void fillcombo(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    box->setEditText(text);
    if (!box->isEditable()) box->setCurrentIndex(box->findText(text));
}

QComboBox* textcombo(QWidget* parent, const QString& tip) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setToolTip(tip);
    // Without this, Enter in the box would add the typed text to the list as a new item.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

}  // namespace

Frmxd::Frmxd(const QString& programfolder, db::Database* systemdb, QWidget* parent)
    : QDialog(parent), m_home(programfolder), m_systemdb(systemdb),
      m_engine(std::make_unique<QuickWizard>(programfolder, systemdb)) {
    setWindowTitle(kWizardCaption);
    setObjectName(QStringLiteral("Frmxd"));
    setModal(true);
    // Both are public, so a caller can replace them after construction; pressok and the page
    // handlers read them at the time of use.
    opener = [](const QString& path) { return opengcfile(path); };
    windows = &windowslots();

    auto* layout = new QVBoxLayout(this);
    m_banner = new QLabel(m_engine->state().banner, this);
    m_banner->setObjectName(QStringLiteral("Lable4"));
    layout->addWidget(m_banner);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    auto* create = new QWidget(m_tabs);
    buildcreatetab(create);
    m_tabs->addTab(create, QStringLiteral("新建"));
    m_existing = new ExistingFilesPage(programfolder, m_tabs);
    m_tabs->addTab(m_existing, QStringLiteral("现存"));
    m_recent = new RecentFilesPage(m_tabs);
    m_tabs->addTab(m_recent, QStringLiteral("最新"));
    layout->addWidget(m_tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdsd[0] = new QPushButton(QStringLiteral("确定"), this);
    m_cmdsd[1] = new QPushButton(QStringLiteral("关闭"), this);
    // Nothing can be confirmed yet: showstate, tabchanged or a click on a file turns the button
    // on.
    m_cmdsd[0]->setEnabled(false);
    m_cmdsd[0]->setDefault(true);
    buttons->addWidget(m_cmdsd[0]);
    buttons->addWidget(m_cmdsd[1]);
    layout->addLayout(buttons);

    // Fonts: 宋体 9 on every control.
    QFont font(QStringLiteral("宋体"), 9);
    // Runs after the last control is made, since findChildren returns just the widgets that exist
    // at this moment.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font);

    connect(m_cmdsd[0], &QPushButton::clicked, this, &Frmxd::pressok);
    connect(m_cmdsd[1], &QPushButton::clicked, this, [this] { hide(); });
    // Connected after the tabs are added: the first addTab already emits currentChanged, and at
    // that time the button that tabchanged enables does not exist.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Frmxd::tabchanged);
    // Hiding ends a modal exec(), but exec() returns only after this handler does, so the file is
    // opened before the caller of exec() goes on.
    auto openpath = [this](const QString& path) {
        if (path.isEmpty()) return;
        hide();
        if (opener) opener(path);
    };
    connect(m_existing, &ExistingFilesPage::openrequested, this, openpath);
    connect(m_recent, &RecentFilesPage::openrequested, this, openpath);
    connect(m_existing->list(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_cmdsd[0]->setEnabled(item && !item->text(0).isEmpty());
    });
    connect(m_recent->list(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_cmdsd[0]->setEnabled(item && !item->text(0).isEmpty());
    });
}

Frmxd::~Frmxd() = default;

// Builds the controls of the create tab in the order the engine's state will fill them. The engine
// must exist before this runs, because captions are read from its state; the lists and boxes stay
// empty until the first showstate.
void Frmxd::buildcreatetab(QWidget* page) {
    auto* grid = new QGridLayout(page);
    auto* options = new QGroupBox(page);
    auto* optrow = new QHBoxLayout(options);
    const WizardState& s = m_engine->state();
    for (int i = 0; i < 7; ++i) {
        m_opt[i] = new QRadioButton(s.optcaption[i], options);
        m_opt[i]->setObjectName(QStringLiteral("Optsz%1").arg(i));
        optrow->addWidget(m_opt[i]);
        // clicked comes from the user and not from setChecked, so the setChecked in showstate does
        // not start another round; m_filling guards the same point a second time.
        connect(m_opt[i], &QRadioButton::clicked, this, [this, i] {
            if (m_filling) return;
            takestate();
            m_engine->chooseoption(i);
            showstate();
        });
    }
    grid->addWidget(options, 0, 0, 1, 4);

    m_libraries = new QTreeWidget(page);
    m_libraries->setObjectName(QStringLiteral("ListV11"));
    m_libraries->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("日期"), QStringLiteral("备注")});
    m_libraries->setToolTip(QStringLiteral("选择工程执行的相关定额"));
    m_libraries->setRootIsDecorated(false);
    m_lists = new QTreeWidget(page);
    m_lists->setObjectName(QStringLiteral("ListV13"));
    m_lists->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("名称"), QStringLiteral("备注")});
    m_lists->setToolTip(QStringLiteral("选择相关项目目录"));
    m_lists->setRootIsDecorated(false);
    grid->addWidget(m_libraries, 1, 0, 1, 2);
    grid->addWidget(m_lists, 1, 2, 1, 2);
    connect(m_libraries, &QTreeWidget::itemClicked, this, [this] { chooselibrary(); });
    connect(m_lists, &QTreeWidget::itemClicked, this, [this] { chooselist(); });
    // A double click on a named row confirms the whole tab like the OK button. The single click
    // that comes first has already passed the row to the engine.
    for (QTreeWidget* list : {m_libraries, m_lists})
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            if (item && !item->text(0).isEmpty()) pressok();
        });

    const QStringList captions = {QStringLiteral("专业模板:"), s.provincelabel, QStringLiteral("装 材 库:"),
                                  s.voltagelabel, QStringLiteral("税金(%)"), QStringLiteral("项目名称:"),
                                  QString(), QStringLiteral("设备运杂费率(%)")};
    for (int i = 0; i < 8; ++i) {
        m_label[i] = new QLabel(captions[i], page);
        m_label[i]->setObjectName(QStringLiteral("Label1%1").arg(i));
    }
    // Labels and boxes are numbered differently: label 0 belongs to box 4, 1 to 0, 2 to 1, 3 to 2,
    // 4 to 3 and 7 to 5, while label 5 belongs to the name. showstate hides them by these pairs.
    m_combo[4] = textcombo(page, QStringLiteral("选择地区模板文件"));
    m_combo[0] = textcombo(page, QStringLiteral("设置地区类别"));
    m_combo[2] = textcombo(page, QString());
    m_combo[3] = textcombo(page, QStringLiteral("根据工程所在地设置税金"));
    m_combo[1] = textcombo(page, QStringLiteral("选择相关主材库"));
    m_combo[5] = textcombo(page, QStringLiteral("普通设备运杂费率(%)"));
    for (int i = 0; i < 6; ++i) m_combo[i]->setObjectName(QStringLiteral("Combo1%1").arg(i));
    m_browse = new QPushButton(QStringLiteral("..."), page);
    m_browse->setToolTip(QStringLiteral("选择工程模板文件"));
    m_browse->setObjectName(QStringLiteral("Command13"));
    m_name = new QLineEdit(page);
    m_name->setToolTip(QStringLiteral("输入你的工程名称"));
    m_name->setObjectName(QStringLiteral("Text10"));

    grid->addWidget(m_label[0], 2, 0);
    auto* templrow = new QHBoxLayout;
    templrow->addWidget(m_combo[4], 1);
    templrow->addWidget(m_browse);
    grid->addLayout(templrow, 2, 1);
    grid->addWidget(m_label[1], 2, 2);
    grid->addWidget(m_combo[0], 2, 3);
    grid->addWidget(m_label[3], 3, 0);
    grid->addWidget(m_combo[2], 3, 1);
    grid->addWidget(m_label[4], 3, 2);
    grid->addWidget(m_combo[3], 3, 3);
    grid->addWidget(m_label[2], 4, 0);
    grid->addWidget(m_combo[1], 4, 1);
    grid->addWidget(m_label[7], 4, 2);
    grid->addWidget(m_combo[5], 4, 3);
    grid->addWidget(m_label[5], 5, 0);
    grid->addWidget(m_name, 5, 1, 1, 3);

    connect(m_browse, &QPushButton::clicked, this, &Frmxd::choosetemplate);
    // A template picked from the list: its library and its own rates.
    connect(m_combo[4], &QComboBox::activated, this, [this] {
        if (m_filling) return;
        takestate();
        m_engine->choosetemplate(m_combo[4]->currentText());
        showstate();
    });
    connect(m_combo[0], &QComboBox::activated, this, [this] {
        if (m_filling) return;
        takestate();
        m_engine->chooseregion();
        showstate();
    });
}

// The engine's load fills the state first; the pages and the bars are then set from it, and
// showstate comes last. The result of the load is returned, but the window is filled whatever it
// is.
bool Frmxd::loadwizard(const ProductConfig& config, const QString& regioncode, const QString& productname,
                       const QString& commandlinefile) {
    // The recovery dialog comes before the region database is read.
    QStringList except;
    if (!commandlinefile.isEmpty()) except << workingcopyfor(m_home, commandlinefile);
    Frmhf::offer(m_home, parentWidget(), except);
    const bool ok = m_engine->load(config, regioncode, productname);
    const WizardState& s = m_engine->state();
    if (m_systemdb) m_recent->fill(m_systemdb);
    m_existing->sethistory(s.history);
    // The match is exact and case-sensitive, so two spellings of a folder that differ in case give
    // two entries.
    for (const QString& f : s.folders)
        if (m_existing->combo2()->findText(f) < 0) m_existing->combo2()->addItem(f);
    // The start folder is created if it is missing, so the page is not pointed at a folder that
    // does not exist yet.
    QDir().mkpath(s.startfolder);
    m_existing->setfolder(s.startfolder);
    BarModel& bars = mainbars();
    bars.setcombolist(QStringLiteral("comdek"), s.comdek);
    bars.setcombotext(QStringLiteral("comdek"), s.comdektext);
    bars.setcombolist(QStringLiteral("comqdk"), s.comqdk);
    bars.setcombotext(QStringLiteral("comqdk"), s.comqdktext);
    // The style is optional: when the state holds none, the bars keep the one they have.
    if (s.xp) bars.setbarstyle(*s.xp);
    showstate();
    return ok;
}

// Redraws the create tab from the engine's state and reads nothing back, so edits not yet taken by
// takestate are lost here; handlers therefore call takestate first. The project's name is the
// exception: it is not written to its box. m_filling stays set throughout, so handlers that test
// it do nothing meanwhile.
void Frmxd::showstate() {
    m_filling = true;
    const WizardState& s = m_engine->state();
    m_banner->setText(s.banner);
    for (int i = 0; i < 7; ++i) {
        m_opt[i]->setText(s.optcaption[i]);
        m_opt[i]->setVisible(s.optvisible[i]);
    }
    // The option indexes the seven buttons directly and must lie between 0 and 6.
    m_opt[s.option]->setChecked(true);
    m_label[1]->setText(s.provincelabel);
    m_label[3]->setText(s.voltagecaption());
    m_lists->setVisible(s.listsvisible);
    m_label[3]->setVisible(s.voltagevisible);
    m_combo[2]->setVisible(s.voltagevisible);
    m_label[1]->setVisible(s.provincevisible);
    m_combo[0]->setVisible(s.provincevisible);
    m_label[4]->setVisible(s.taxvisible);
    m_combo[3]->setVisible(s.taxvisible);
    m_label[2]->setVisible(s.materialvisible);
    m_combo[1]->setVisible(s.materialvisible);
    m_label[7]->setVisible(s.transportvisible);
    m_combo[5]->setVisible(s.transportvisible);

    // The rows are rebuilt in the order of the state's list, so a row's index is the engine's
    // index. chooselibrary and chooselist rely on this; sorting the view would break it.
    m_libraries->clear();
    for (int i = 0; i < s.libraries.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_libraries, {s.libraries[i]});
        if (i == s.library) m_libraries->setCurrentItem(item);
    }
    m_lists->clear();
    // The second column names a second project list; "1" stands for none,
    // and a column of nothing but that is not shown.
    bool secondlists = false;
    for (int i = 0; i < s.projectlists.size(); ++i) {
        const ProjectListItem& p = s.projectlists[i];
        auto* item = new QTreeWidgetItem(m_lists, {p.name, p.name1});
        if (p.mark06) item->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        if (i == s.projectlist) m_lists->setCurrentItem(item);
        // With second names "", "1" and "1" the flag stays false and the column is hidden; a
        // single other name, such as "2", shows it for the whole list.
        secondlists = secondlists || (!p.name1.isEmpty() && p.name1 != QLatin1String("1"));
    }
    m_lists->setColumnHidden(1, !secondlists);
    ui::fitcolumns(m_libraries, 360);
    ui::fitcolumns(m_lists, 360);
    fillcombo(m_combo[4], s.templates, s.templatetext);
    fillcombo(m_combo[0], s.regions, s.regiontext);
    fillcombo(m_combo[2], s.classes, s.classtext);
    fillcombo(m_combo[3], s.taxitems, s.taxtext);
    fillcombo(m_combo[1], s.materials, s.materialtext);
    fillcombo(m_combo[5], s.transportitems, s.transporttext);
    // On the other two tabs the button follows the chosen file, so a redraw of the create tab must
    // leave it alone.
    if (m_tabs->currentIndex() == 0) m_cmdsd[0]->setEnabled(s.okenabled);
    m_filling = false;
}

// The reverse of showstate for the texts, the name and the option. The chosen library and project
// list are not read here: their handlers pass the row to the engine. If no button is checked, the
// option keeps its value.
void Frmxd::takestate() {
    WizardState& s = m_engine->state();
    s.templatetext = m_combo[4]->currentText();
    s.regiontext = m_combo[0]->currentText();
    s.classtext = m_combo[2]->currentText();
    s.taxtext = m_combo[3]->currentText();
    s.materialtext = m_combo[1]->currentText();
    s.transporttext = m_combo[5]->currentText();
    s.name = m_name->text();
    for (int i = 0; i < 7; ++i)
        if (m_opt[i]->isChecked()) s.option = i;
}

void Frmxd::chooselibrary() {
    takestate();
    m_engine->chooselibrary(m_libraries->indexOfTopLevelItem(m_libraries->currentItem()));
    showstate();
}

// A row without a name chooses nothing, but the redraw still runs and puts the selection back to
// the one in the state.
void Frmxd::chooselist() {
    takestate();
    QTreeWidgetItem* item = m_lists->currentItem();
    if (item && !item->text(0).isEmpty()) {
        // Set before the engine call, so that anything the call itself decides about the button
        // stands.
        m_engine->state().okenabled = true;
        m_engine->chooseprojectlist(m_lists->indexOfTopLevelItem(item), true);
    }
    showstate();
}

void Frmxd::choosetemplate() {
    const QString path = common::filedialog({}, 1, m_engine->templatefolder(), QStringLiteral("打开工程文件"),
                                    QStringLiteral("造价文件|*.vxqd|"), QStringLiteral("vxqd"),
                                    QStringLiteral("vxqd"));
    // An empty path means the dialog gave no file; the state and the controls stay as they were.
    if (path.isEmpty()) return;
    takestate();
    m_engine->choosetemplate(path);
    showstate();
}

// Gives the OK button the condition of the tab now in front. The file pages are brought up to date
// first, because okpath must be asked of the list as it is after the refresh.
void Frmxd::tabchanged(int index) {
    if (index == 0) {
        m_cmdsd[0]->setEnabled(m_engine->state().okenabled);
    } else if (index == 1) {
        m_existing->refreshifchanged();
        m_cmdsd[0]->setEnabled(!m_existing->okpath().isEmpty());
    } else if (index == 2) {
        m_recent->reloadifmarked(m_systemdb);
        m_cmdsd[0]->setEnabled(!m_recent->okpath().isEmpty());
    }
}

void Frmxd::showtab(int tab) {
    // The name is cleared in the box and in the state: showstate does not write the box, and the
    // next takestate would copy an old text back into the state.
    m_name->clear();
    m_engine->state().name.clear();
    // Each showing starts as the first one did.
    m_engine->restart();
    showstate();
    m_tabs->setCurrentIndex(tab);
    // setCurrentIndex emits nothing when the tab is already in front, so the tab's refresh and the
    // button are handled here directly. When the tab does change, this runs twice.
    tabchanged(tab);
}

// On the file tabs the chosen file is opened; on the create tab the engine makes the project in
// the folder selected on the existing-files page. The hooks let the engine hide this window and
// open the result without knowing the dialog.
void Frmxd::pressok() {
    const int tab = m_tabs->currentIndex();
    if (tab == 1 || tab == 2) {
        const QString path = tab == 1 ? m_existing->okpath() : m_recent->okpath();
        if (path.isEmpty()) return;
        hide();
        if (opener) opener(path);
        return;
    }
    takestate();
    QuickWizard::CreateHooks hooks;
    hooks.windows = windows;
    hooks.open = opener;
    hooks.hide = [this] { hide(); };
    const QuickWizard::CreateResult made = m_engine->create(m_existing->folder(), hooks);
    // The name may differ after the creation, and since showstate leaves this box alone it is
    // copied back here.
    m_name->setText(m_engine->state().name);
    // The opening listed the new file in the recent tools, which creation
    // then deleted: the project has a file again from its first save, and
    // the tools show it from then on.
    if (made.open.ok()) refreshrecenttools();
}

// Takes the controls first, so a text typed since the last choice is kept too. Without a database
// nothing is written, which is also the case after unloadatshutdown.
void Frmxd::saveremembered() {
    if (!m_systemdb) return;
    takestate();
    writeremembered(*m_systemdb, m_engine->remembered(m_existing->history(), mainbars().barstyle()));
}

// Saving must come before the closing, as it writes to this database. Only the program's own
// database is closed; one given by another caller stays open. The pointer is then cleared, so a
// second call or a late close writes nothing.
void Frmxd::unloadatshutdown() {
    saveremembered();
    hide();
    if (m_systemdb == systemdb()) closesystemdb();
    m_systemdb = nullptr;
}

void Frmxd::closeEvent(QCloseEvent* event) {
    // The close box: the only place, with shutdown, that keeps the choices.
    if (appstate().shuttingdown()) {
        unloadatshutdown();
        event->accept();
        return;
    }
    saveremembered();
    // The close is refused and the window merely hidden, so the same wizard can be shown again.
    // Hiding also ends the modal exec().
    event->ignore();
    hide();
    if (windows) {
        // The current project window, if there is one, is made active again in place of the hidden
        // wizard.
        if (const auto slot = windows->curwindow())
            if (openprojecthooks().activatewindow) openprojecthooks().activatewindow(*slot);
    }
}

void Frmxd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_tabs->currentIndex() == 0)
        m_name->setFocus(Qt::OtherFocusReason);
    else
        ui::focusinto(m_tabs->currentWidget());
}

// Escape is the close button: hidden, nothing kept.
void Frmxd::reject() { hide(); }

// ---- installation ----

namespace {
// The main window owns the wizard as its child; without one it is removed
// by removequickwizard.
QPointer<Frmxd>& instance() {
    // The guarded pointer turns null when the main window deletes its child, so the hooks that
    // test it do nothing after that.
    static QPointer<Frmxd> w;
    return w;
}
}  // namespace

Frmxd* quickwizard() { return instance().data(); }
void removequickwizard() {
    delete instance().data();
    instance() = nullptr;
}

void installquickwizard(const QString& programfolder, const QString& commandlinefile,
                        std::function<QWidget*()> mainwindow) {
    // The hooks outlive this call, so they hold copies of the folder, the file and the window
    // function.
    StartupHooks& hooks = startuphooks();
    hooks.loadwizard = [programfolder, commandlinefile, mainwindow] {
        // A second load keeps the wizard that is there, with its choices.
        if (instance()) return;
        AppState& state = appstate();
        // The main window is asked for now and not at installation, so it may be made between the
        // two.
        instance() = new Frmxd(programfolder, systemdb(), mainwindow ? mainwindow() : nullptr);
        instance()->loadwizard(state.config, state.region.regioncode, state.config.productname, commandlinefile);
    };
    hooks.showwizard = [] {
        if (instance()) instance()->exec();
    };
    hooks.hidewizard = [] {
        if (instance()) instance()->hide();
    };
    hooks.wizardvisible = [] { return instance() && instance()->isVisible(); };
    // The hook set earlier is kept and called after the wizard's own unloading. It is copied
    // before the assignment; reading the hook inside the new function would make it call itself.
    auto previous = hooks.unloadtoolwindows;
    hooks.unloadtoolwindows = [previous] {
        if (instance()) instance()->unloadatshutdown();
        if (previous) previous();
    };
    CommandHooks& commands = commandhooks();
    commands.showwizard = [](int tab) {
        if (!instance()) return;
        // The tab and the state are prepared before exec(), which returns only when the dialog is
        // hidden or closed.
        instance()->showtab(tab);
        instance()->exec();
    };
    commands.wizardfolder = [] { return instance() ? instance()->existingpage()->folder() : QString(); };
}

}  // namespace gj::app
