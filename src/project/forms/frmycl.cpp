/*
 * Builds the settings dialog over its own copy of a SettingsForm and connects the result to the
 * project window. A click or an edit changes m_form, mostly through the rule functions, and
 * refresh then copies the form back into the widgets where a rule may have changed more than the
 * widget touched. m_refreshing keeps the list signals raised by that copying from being taken for
 * user input. OK passes the form to applysettingsform, which reaches the window through the
 * callbacks made by settingsservices. showprojectsettings ties it together: it fills in missing
 * tab captions, loads the form, runs the dialog and redraws the page if totals changed.
 */
#include "project/forms/frmycl.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/common/program_state.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"
#include "platform/files/program_folder.h"
#include "platform/ui/desktop_pictures.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"

namespace gj::project {

namespace {

// The widgets' object names carry their index: indexed("Label3", 4) gives "Label3(4)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(i); }

const char* const kColourCaptions[8] = {"工程行背景", "单项行背景", "分部行背景", "分项行背景",
                                        "子项行背景", "子项行背景", "主材背景",   "设备背景"};

// A colour value (0x00BBGGRR) and back.
quint32 valueofcolour(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

}  // namespace

// The form is taken by value, so edits stay in the dialog and Cancel simply drops them.
Frmycl::Frmycl(ProjectSession& session, SettingsForm form, SettingsServices services, QWidget* parent)
    : QDialog(parent), m_session(session), m_form(std::move(form)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("Frmycl"));
    setWindowTitle(QStringLiteral("工程设置"));
    setModal(true);
    QFont font(ui::cjkfamily());
    font.setPointSize(9);
    setFont(font);

    auto* v = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildlistpage(0), settingstabcaption(SettingsTab::HiddenTabs));
    m_tabs->addTab(buildlistpage(1), settingstabcaption(SettingsTab::HiddenTools));
    m_tabs->addTab(buildoptionpage(SettingsTab::Reports), settingstabcaption(SettingsTab::Reports));
    m_tabs->addTab(buildprotectionpage(), settingstabcaption(SettingsTab::Protection));
    m_tabs->addTab(buildanalysispage(), settingstabcaption(SettingsTab::Analysis));
    // The third list sits inside an option page, above its check boxes, while lists 0 and 1 have
    // pages of their own.
    m_tabs->addTab(buildoptionpage(SettingsTab::Sheets, buildlistpage(2)), settingstabcaption(SettingsTab::Sheets));

    // 操作设置: colours and 默认设置 over the options.
    auto* colours = new QGroupBox(QStringLiteral("颜色设置"));
    auto* cg = new QGridLayout(colours);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kColourCaptions[i]), colours);
        b->setObjectName(indexed("Label3", i));
        b->setAutoFillBackground(true);
        connect(b, &QPushButton::clicked, this, [this, i] { oncolour(i); });
        m_colours[size_t(i)] = b;
        // Four buttons to a row: button 5 lands in row 1, column 1.
        cg->addWidget(b, i / 4, i % 4);
    }
    auto* defaults = new QPushButton(QStringLiteral("默认设置"), colours);
    defaults->setObjectName(QStringLiteral("Command1"));
    connect(defaults, &QPushButton::clicked, this, [this] {
        // This changes the dialog's form alone; the default colours still need OK to take effect.
        defaultcolours(m_form);
        refresh();
    });
    cg->addWidget(defaults, 2, 3);
    m_tabs->addTab(buildoptionpage(SettingsTab::Operation, colours), settingstabcaption(SettingsTab::Operation));
    v->addWidget(m_tabs, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* okbutton = new QPushButton(QStringLiteral("确定"), this);
    okbutton->setObjectName(indexed("cmdex", 1));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(indexed("cmdex", 2));
    connect(okbutton, &QPushButton::clicked, this, &Frmycl::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(okbutton);
    buttons->addWidget(cancel);
    v->addLayout(buttons);

    // Set during construction, so a replacement chooser has to be assigned after the dialog is
    // built.
    choosecolourdialog = [this](quint32 current) -> std::optional<quint32> {
        const QColor c = QColorDialog::getColor(common::resolvecolour(current), this, QStringLiteral("颜色"));
        // QColorDialog returns an invalid colour when it is cancelled, which becomes "no choice"
        // for oncolour.
        if (!c.isValid()) return std::nullopt;
        // Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
        return valueofcolour(c);
    };
    // The first fill comes after all pages exist, because refresh uses the lists, analysis boxes
    // and colour buttons without a null check.
    refresh();
    resize(620, 460);
}

QWidget* Frmycl::buildlistpage(int k) {
    // Made without a parent; the tab widget or the layout it is added to takes ownership.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("名称:"), page));
    auto* name = new QLineEdit(page);
    name->setObjectName(indexed("Text1", k));
    row->addWidget(name, 1);
    v->addLayout(row);
    auto* list = new QListWidget(page);
    list->setObjectName(indexed("List1", k));
    // Ten lines at least, so that a choice is seen among its neighbours.
    list->setMinimumHeight(list->fontMetrics().lineSpacing() * 10 + 2 * list->frameWidth() + 8);
    v->addWidget(list, 1);
    m_names[size_t(k)] = name;
    m_lists[size_t(k)] = list;
    connect(list, &QListWidget::currentRowChanged, this, [this, k](int item) {
        // Clearing a list reports row -1, and refresh moves the current row itself; neither is a
        // choice by the user.
        if (m_refreshing || item < 0) return;
        // setText does not emit textEdited, so showing the chosen name does not run the rename
        // below.
        m_names[size_t(k)]->setText(m_form.listtexts[size_t(k)].value(item));
        m_form.listtouched[size_t(k)] = true;
    });
    connect(list, &QListWidget::itemChanged, this, [this, k](QListWidgetItem* it) {
        // itemChanged also fires when refresh sets flags, text or tick, and those must not reach
        // the form as clicks.
        if (m_refreshing) return;
        ticklistitem(m_form, k, m_lists[size_t(k)]->row(it), it->checkState() == Qt::Checked);
    });
    connect(name, &QLineEdit::textEdited, this, [this, k](const QString& text) {
        // The typed text goes into the form first; refresh then shows it in the list row, which
        // stays selected for the next key.
        renamelistitem(m_form, k, m_lists[size_t(k)]->currentRow(), text);
        refresh();
    });
    return page;
}

QWidget* Frmycl::buildoptionpage(SettingsTab tab, QWidget* extra) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // The list on the Sheets page may stretch, while the colour group on the Operation page keeps
    // its natural height.
    if (extra) v->addWidget(extra, tab == SettingsTab::Sheets ? 1 : 0);
    auto* grid = new QGridLayout;
    int n = 0;
    for (const OptionDef& d : optiondefs()) {
        if (d.tab != tab) continue;
        auto* box = new QCheckBox(d.caption, page);
        box->setObjectName(indexed("Check1", d.index));
        if (!d.tooltip.isEmpty()) box->setToolTip(d.tooltip);
        // clicked is emitted for the user's clicks but not for setChecked, so refresh can set the
        // boxes without calling onoption.
        connect(box, &QCheckBox::clicked, this, [this, i = d.index] { onoption(i); });
        // The option's own index is the key, not its place on the page, so check1(i) finds it
        // whichever tab shows it.
        m_checks[size_t(d.index)] = box;
        // n counts just this tab's options, two to a row: the sixth has n = 5 and goes to row 2,
        // column 1.
        grid->addWidget(box, n / 2, n % 2);
        ++n;
    }
    v->addLayout(grid);
    // A list above the options takes the room that is left.
    if (!extra || tab != SettingsTab::Sheets) v->addStretch(1);
    return page;
}

QWidget* Frmycl::buildprotectionpage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    m_password1 = new QLineEdit(page);
    m_password1->setObjectName(indexed("txtsj", 1));
    m_password2 = new QLineEdit(page);
    m_password2->setObjectName(indexed("txtsj", 2));
    for (QLineEdit* e : {m_password1, m_password2}) e->setEchoMode(QLineEdit::Password);
    g->addWidget(new QLabel(QStringLiteral("输入密码"), page), 0, 0);
    g->addWidget(m_password1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("确认密码"), page), 1, 0);
    g->addWidget(m_password2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("设置密码需保存文件后生效!"), page), 2, 0, 1, 2);
    g->setRowStretch(3, 1);
    connect(m_password1, &QLineEdit::textEdited, this, [this](const QString& t) { m_form.password1 = t; });
    connect(m_password2, &QLineEdit::textEdited, this, [this](const QString& t) { m_form.password2 = t; });
    return page;
}

QWidget* Frmycl::buildanalysispage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("单价分析表"), page);
    auto* g = new QGridLayout(frame);
    // The three fields are made before the options, since the loop below places them beside their
    // check boxes.
    for (int k = 0; k < 3; ++k) {
        m_analysis[size_t(k)] = new QLineEdit(frame);
        m_analysis[size_t(k)]->setObjectName(indexed("Text2", k));
        m_analysis[size_t(k)]->setMaximumWidth(60);
        connect(m_analysis[size_t(k)], &QLineEdit::textEdited, this,
                [this, k](const QString& t) { m_form.analysis[size_t(k)] = t; });
    }
    int row = 0;
    for (int i : {41, 42, 43}) {
        // Here the table is read by position, yet the box is stored under the same number, so
        // entries 41 to 43 must stand at the positions equal to their indexes.
        const OptionDef& d = optiondefs()[size_t(i)];
        auto* box = new QCheckBox(d.caption, frame);
        box->setObjectName(indexed("Check1", i));
        connect(box, &QCheckBox::clicked, this, [this, i] { onoption(i); });
        m_checks[size_t(i)] = box;
        g->addWidget(box, row, 0);
        // Option 41 gets two percentage fields and option 43 the field for rows; option 42 stands
        // alone.
        if (i == 41) {
            auto* h = new QHBoxLayout;
            h->addWidget(new QLabel(QStringLiteral("材料:"), frame));
            h->addWidget(m_analysis[0]);
            h->addWidget(new QLabel(QStringLiteral("%"), frame));
            h->addWidget(new QLabel(QStringLiteral("机械:"), frame));
            h->addWidget(m_analysis[1]);
            h->addWidget(new QLabel(QStringLiteral("%"), frame));
            h->addStretch(1);
            g->addLayout(h, row, 1);
        } else if (i == 43) {
            auto* h = new QHBoxLayout;
            h->addWidget(m_analysis[2]);
            h->addWidget(new QLabel(QStringLiteral("行"), frame));
            h->addStretch(1);
            g->addLayout(h, row, 1);
        }
        ++row;
    }
    v->addWidget(frame);
    v->addStretch(1);
    return page;
}

void Frmycl::refresh() {
    // From here to the reset at the end the list handlers return at once; an early return added in
    // between would leave them deaf.
    m_refreshing = true;
    for (int i = 0; i < kOptionCount; ++i) {
        QCheckBox* b = m_checks[size_t(i)];
        // An option that no page shows has no widget, though its state is still kept in the form.
        if (!b) continue;
        b->setChecked(m_form.checks[size_t(i)]);
        b->setVisible(m_form.visible[size_t(i)]);
        b->setText(m_form.optioncaption(i));
    }
    for (int k = 0; k < 3; ++k) {
        QListWidget* list = m_lists[size_t(k)];
        const QStringList& texts = m_form.listtexts[size_t(k)];
        // Read before a possible clear(), which would lose the selection.
        const int current = list->currentRow();
        // The items are rebuilt only when their number changes; otherwise they are updated in
        // place, so typing a name does not disturb the list.
        if (list->count() != texts.size()) {
            list->clear();
            for (int j = 0; j < texts.size(); ++j) list->addItem(new QListWidgetItem);
        }
        for (int j = 0; j < texts.size(); ++j) {
            QListWidgetItem* it = list->item(j);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setText(texts[j]);
            // A missing tick entry counts as not ticked.
            const bool ticked = m_form.listticked[size_t(k)].value(j);
            it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
        // The selection returns after a rebuild unless the list has become too short for it. The
        // name boxes are left out of refresh on purpose: it runs at each key typed there, and
        // setText would send the cursor to the end.
        if (current >= 0 && current < list->count()) list->setCurrentRow(current);
        m_analysis[size_t(k)]->setText(m_form.analysis[size_t(k)]);
        m_analysis[size_t(k)]->setEnabled(m_form.analysisenabled[size_t(k)]);
    }
    for (int i = 0; i < 8; ++i) {
        // The palette is copied, changed in one role and set again, which keeps the button's other
        // colours.
        QPalette p = m_colours[size_t(i)]->palette();
        p.setColor(QPalette::Button, common::resolvecolour(m_form.colours[size_t(i)]));
        m_colours[size_t(i)]->setPalette(p);
    }
    m_refreshing = false;
}

void Frmycl::onoption(int i) {
    if (m_refreshing) return;
    // Qt has already switched the box when clicked arrives, so this passes the new state. The rule
    // may alter other options as well, hence the full refresh.
    clickoption(m_form, i, m_checks[size_t(i)]->isChecked());
    refresh();
}

void Frmycl::oncolour(int i) {
    // Calling an empty std::function would throw, so a chooser that was cleared means no colour
    // can be picked.
    if (!choosecolourdialog) return;
    if (const auto c = choosecolourdialog(m_form.colours[size_t(i)])) {
        choosecolour(m_form, i, *c);
        refresh();
    }
}

void Frmycl::ok() {
    // The passwords are read again from the boxes, because text put there by setText does not
    // reach the textEdited handlers.
    m_form.password1 = m_password1->text();
    m_form.password2 = m_password2->text();
    m_result = applysettingsform(m_session, m_form, m_services);
    // When the form is not accepted the dialog stays open with the entries still in place, and OK
    // can be pressed again.
    if (m_result.accepted) accept();
}

// ---- the window's side ----

SettingsServices settingsservices(ProjectWindow& window) {
    SettingsServices s;
    // A pointer to the program-wide row colours, not a copy, so whoever uses the service works on
    // the shared state.
    s.colours = &common::programstate().rowcolours;
    // Without a program folder the file name stays empty.
    if (!files::ProgramFolder::home().isEmpty())
        s.colourfile = QDir(files::ProgramFolder::home()).filePath(QStringLiteral("设置.ini"));
    // The callbacks may outlive the window. QPointer turns null when the window is destroyed, and
    // the callbacks that use it test it first.
    QPointer<ProjectWindow> w(&window);
    s.applyuppertabs = [w](ProjectSession& session) {
        if (!w) return;
        w->applytabsettings();
        // The print band's tool of each tab follows it.
        applyprintbar(*w, reports::syncprintbar(session));
    };
    s.applylowertabs = [w](ProjectSession& session) {
        if (!w) return;
        QTabWidget* lower = w->sstab1(1);
        // Stops at the shorter of the two, the tabs on screen or the recorded captions; an empty
        // caption leaves the tab's text as it is.
        for (int i = 0; i < lower->count() && i < session.detailtabvisible.captions.size(); ++i)
            if (!session.detailtabvisible.captions[i].isEmpty())
                lower->setTabText(i, session.detailtabvisible.captions[i]);
        // Comes after the captions, and leaves to the window which lower tabs suit the current
        // row.
        w->settabsforrow();
    };
    s.applyfeetools = [w](ProjectSession& session) {
        if (!w || !w->abar1(1)) return;
        for (int i = 0; i < 6; ++i) {
            // The tools are found by object name and count from one: i = 0 looks for "feetable1".
            // A tool that is not found is passed over.
            if (auto* a = w->abar1(1)->findChild<QAction*>(QStringLiteral("feetable%1").arg(i + 1))) {
                if (i < session.othertools.captions.size() && !session.othertools.captions[i].isEmpty())
                    a->setText(session.othertools.captions[i]);
                // A tool with no recorded visibility is shown.
                a->setVisible(session.othertools.visible.value(i, true));
            }
        }
    };
    s.setdjtab = [w](ProjectSession&, int lb) {
        if (w) w->setdjtab(lb);
    };
    s.reportbar = [w](ProjectSession&, bool line, bool blank) {
        if (!w || !w->abar1(3)) return;
        if (auto* a = w->abar1(3)->findChild<QAction*>(QStringLiteral("butline"))) a->setChecked(line);
        if (auto* a = w->abar1(3)->findChild<QAction*>(QStringLiteral("butblank"))) a->setChecked(blank);
    };
    s.regeneratereport = [w](ProjectSession& session) {
        // The report is built again only while tab 6 of the upper tabs is in front; on another tab
        // nothing is done.
        if (!w || w->sstab1(0)->currentIndex() != 6) return;
        reports::loadselected(session, w->report(), 1);
    };
    // Needs no window: the state is read from the session passed in.
    s.unittreevisible = [](ProjectSession& session) { return session.window.unittreeshown; };
    s.toggleunittree = [w](ProjectSession&) {
        if (w) w->toggleunittree();
    };
    return s;
}

void showprojectsettings(ProjectWindow& window, int tab) {
    ProjectSession& session = window.session();
    // The lists show the window's own tabs when the project names none.
    if (session.tabvisible.captions.isEmpty())
        for (int i = 0; i < window.sstab1(0)->count(); ++i) {
            session.tabvisible.captions.append(window.sstab1(0)->tabText(i));
            session.tabvisible.visible.append(window.sstab1(0)->isTabVisible(i));
        }
    if (session.detailtabvisible.captions.isEmpty())
        for (int i = 0; i < window.sstab1(1)->count(); ++i) {
            session.detailtabvisible.captions.append(window.sstab1(1)->tabText(i));
            // Recorded as visible whatever the screen shows now, unlike the upper tabs, whose
            // present visibility is taken over.
            session.detailtabvisible.visible.append(true);
        }
    Frmycl dialog(session, loadsettingsform(session, common::programstate().rowcolours), settingsservices(window),
                  window.window());
    // -1 or a number past the last tab leaves the dialog on its first tab.
    if (tab >= 0 && tab < dialog.tabs()->count()) dialog.tabs()->setCurrentIndex(tab);
    // Blocks until the dialog closes. After Cancel, result() is whatever the last press of OK
    // left, or the default if there was none.
    dialog.exec();
    // An option that reprices the items (甲供材取费后自动扣除 …) changed the
    // unit's totals: the page on screen shows them at once.
    if (dialog.result().reprice || dialog.result().rollup) window.showtabanew();
}

}  // namespace gj::project
