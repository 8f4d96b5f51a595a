#include "app/forms/main_bars.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/desktop_pictures.h"
#include "platform/ui/keyboard.h"

namespace gj::app {
namespace {

// m_bandItems and m_letters are both stored under this form, so each lookup has to build its key
// here too.
QString key(const QString& band, const QString& tool) { return band + QLatin1Char('/') + tool; }

// The access letter a menu's tool is given where it has none of its own:
// the letter its command has in most programs, else the first letter its
// caption holds, else the first one free in the menu.
const std::pair<const char*, char> kAccessLetters[] = {
    // 工程
    {"miFnew", 'N'}, {"miFopenfile", 'O'}, {"miFSave", 'S'}, {"miFSaveAs", 'A'}, {"miFdc", 'Z'},
    {"miFdcwj", 'Y'}, {"miFjdgl", 'J'}, {"miFrar", 'R'}, {"miFyy", 'Q'}, {"miFmb", 'M'}, {"mifycl", 'G'},
    // 编辑
    {"miEundo", 'U'}, {"miEinsert", 'I'}, {"miEqd", 'Q'}, {"miEgc", 'X'}, {"miEfb", 'K'}, {"miEzc", 'M'},
    {"miESB", 'E'}, {"miEzjs", 'H'}, {"miEde", 'Z'}, {"miEycl", 'L'}, {"miEbq", 'W'}, {"miEjdgl", 'J'},
    // 子目处理
    {"miEhs", 'H'}, {"miEhs1", 'A'}, {"miEqx", 'R'}, {"miEdegcl", 'G'}, {"miEzdj", 'Z'}, {"miEhb", 'M'},
    {"miEdw", 'D'}, {"miEbcde", 'B'},
    // 帮助
    {"miHbz", 'H'}, {"miHabout", 'A'}, {"miHlive", 'U'},
    // 数据维护
    {"middek", 'D'}, {"midqdk", 'Q'}, {"midjgk", 'C'}, {"midyhk", 'Y'}, {"midjgwj", 'P'}, {"midjq", 'W'},
    {"midhb", 'H'}, {"middown", 'L'}, {"midxj", 'X'},
    // 工程管理
    {"Toolnew", 'N'}, {"Toolnew1", 'X'}, {"Toolnewgc", 'G'}, {"Toolcopy", 'C'}, {"Toolpase", 'P'},
    {"Tooldel", 'D'}, {"Tooldrgc", 'I'}, {"Toolname", 'R'},
    // 取费管理
    {"tooljfadd", 'A'}, {"tooljfdel", 'D'},
};

// The letters of one menu: each tool keeps the letter its caption marks,
// the others get one free in the menu, in the menu's order.
QHash<QString, QChar> accessletters(const Band& band) {
    static const QHash<QString, QChar> preferred = [] {
        QHash<QString, QChar> h;
        for (const auto& [tool, letter] : kAccessLetters) h.insert(QString::fromLatin1(tool), QChar::fromLatin1(letter));
        return h;
    }();
    QHash<QString, QChar> out;
    QSet<QChar> taken;
    // Letters marked in captions are collected before one is handed out, so that a tool early in
    // the menu can't take the letter a later caption already marks.
    for (const ToolInstance& t : band.tools)
        if (const QChar own = ui::accesskeyof(t.caption); !own.isNull()) taken.insert(own);
    QList<const ToolInstance*> open;
    for (const ToolInstance& t : band.tools) {
        if (!ui::accesskeyof(t.caption).isNull()) continue;
        // A tool missing from the table yields a null QChar and goes to the second round, as does
        // one whose wished letter is already taken.
        const QChar wish = preferred.value(t.name);
        if (!wish.isNull() && !taken.contains(wish)) {
            out.insert(t.name, wish);
            taken.insert(wish);
        } else {
            open << &t;
        }
    }
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");
    // The second round waits until all wishes are settled, otherwise a fallback could use up a
    // letter that a later tool asks for by name.
    for (const ToolInstance* t : open) {
        QString candidates;
        for (const QChar c : t->caption)
            if (c.isLetter() && c.unicode() < 128) candidates += c.toUpper();
        // The caption's own Latin letters are tried first: with E taken, a caption holding "Excel"
        // gives the candidates E, X, C, E, L and then the alphabet, so it gets X. Should all 35
        // characters be taken, the tool stays without a letter.
        candidates += alphabet;
        for (const QChar c : candidates)
            if (!taken.contains(c)) {
                out.insert(t->name, c);
                taken.insert(c);
                break;
            }
    }
    return out;
}

}  // namespace

// The display styles of popcd mapped onto what Qt's tool bars offer. A tool
// without a picture shows its caption alone.
Qt::ToolButtonStyle toolbuttonstyle(int style) {
    // Styles 1 and 3 put the text beside the picture; every other number, including one out of
    // range, puts it underneath.
    return style == 1 || style == 3 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon;
}

// The widgets must exist before the listener is set, because sync looks them up. The loop then
// brings each tool to its present state, since build sets little more than captions, icons and
// shortcuts. Toolbar tools ask for a deferred fit on the way, which the direct fit in syncStyle
// makes needless.
MainBars::MainBars(QMainWindow* window, BarModel& model) : QObject(window), m_window(window), m_model(model) {
    build();
    m_model.setlistener([this](const QString& band, const QString& tool) { sync(band, tool); });
    for (const Band& b : m_model.bands())
        for (const ToolInstance& t : b.tools) sync(b.name, t.name);
    syncStyle();
    // A window made narrower or wider fits its toolbars again.
    window->installEventFilter(this);
}

bool MainBars::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only noted here; the base class result is returned, so the window still
    // handles the event itself.
    if (watched == m_window && event->type() == QEvent::Resize) fitbarslater();
    return QObject::eventFilter(watched, event);
}

// The listener captures this, and the model is only referenced, not owned, so the listener has to
// go before this object does.
MainBars::~MainBars() { m_model.setlistener({}); }

// Works in three passes over the bands: containers, then the tools in them, then the sub-menus.
// The order of bands in the model matters, because the first band holding a tool gets its action.
void MainBars::build() {
    QMenuBar* menubar = m_window->menuBar();
    QStatusBar* status = m_window->statusBar();
    // Containers first, so that sub-menus can be hung under their tools.
    for (const Band& b : m_model.bands()) {
        // Only pop-up menus get letters. For tools of other bands the lookup in sync finds nothing
        // and gives a null QChar.
        if (b.kind == BandKind::Popup)
            for (const auto& [tool, letter] : accessletters(b).asKeyValueRange()) m_letters.insert(key(b.name, tool), letter);
        switch (b.kind) {
        case BandKind::MenuBar:
            menubar->setObjectName(b.name);
            break;
        case BandKind::Popup: {
            auto* menu = new QMenu(b.caption, m_window);
            menu->setObjectName(b.name);
            m_menus.insert(b.name, menu);
            break;
        }
        case BandKind::Toolbar: {
            auto* bar = new QToolBar(b.caption, m_window);
            bar->setObjectName(b.name);
            bar->setToolButtonStyle(toolbuttonstyle(m_model.barstyle()));
            // Each toolbar on a row of its own, so that both show whole.
            if (!m_toolbars.isEmpty()) m_window->addToolBarBreak(Qt::TopToolBarArea);
            m_window->addToolBar(Qt::TopToolBarArea, bar);
            m_toolbars.insert(b.name, bar);
            break;
        }
        case BandKind::StatusBar:
            status->setObjectName(b.name);
            break;
        }
    }

    for (const Band& b : m_model.bands()) {
        for (const ToolInstance& t : b.tools) {
            if (b.kind == BandKind::StatusBar) {
                addStatusTool(t);
                continue;
            }
            const QString band = b.name;
            const QString name = t.name;
            const QIcon icon = ui::toolicon(t.icon);
            // The separator is added ahead of the tool, so it stands before the first tool of the
            // group.
            if (t.groupstart) {
                if (b.kind == BandKind::Popup)
                    m_menus.value(band)->addSeparator();
                else if (b.kind == BandKind::Toolbar)
                    m_toolbars.value(band)->addSeparator();
            }
            if (!m_actions.contains(name)) {
                // The tool's one action, placed in its first band.
                auto* action = new QAction(icon, t.caption, m_window);
                action->setObjectName(name);
                if (!t.shortcut.isEmpty()) action->setShortcut(QKeySequence(t.shortcut));
                if (name == QLatin1String("mifxp")) action->setCheckable(true);
                // triggered is used rather than toggled, because setChecked in sync emits toggled
                // and would otherwise come back as a click.
                connect(action, &QAction::triggered, this, [this, band, name] { clicked(band, name); });
                m_actions.insert(name, action);
                m_firstBand.insert(name, band);
                if (b.kind == BandKind::MenuBar)
                    menubar->addAction(action);
                else if (b.kind == BandKind::Popup)
                    m_menus.value(band)->addAction(action);
                else
                    m_toolbars.value(band)->addAction(action);
                continue;
            }
            // The same tool in a further band, with a state of its own there.
            BandItem item;
            if (b.kind == BandKind::Toolbar) {
                auto* button = new QToolButton;
                button->setObjectName(name + QLatin1Char('@') + band);
                button->setAutoRaise(true);
                button->setIcon(icon);
                // A button added as a widget doesn't follow the toolbar's own style, so it is set
                // here and again on each fit.
                button->setToolButtonStyle(toolbuttonstyle(m_model.barstyle()));
                // The object name has the band appended, as in "tool@band", so the plain tool name
                // is kept in a property.
                button->setProperty("tool", name);
                connect(button, &QToolButton::clicked, this, [this, band, name] { clicked(band, name); });
                item.button = button;
                // addWidget makes the toolbar the button's parent, which fitbars relies on to find
                // a bar's buttons. The returned action is kept because a widget in a toolbar has
                // to be shown or hidden through it.
                item.holder = m_toolbars.value(band)->addWidget(button);
            } else {
                auto* proxy = new QAction(icon, t.caption, m_window);
                proxy->setProperty("tool", name);
                connect(proxy, &QAction::triggered, this, [this, band, name] { clicked(band, name); });
                m_menus.value(band)->addAction(proxy);
                item.holder = proxy;
            }
            m_bandItems.insert(key(band, name), item);
        }
    }

    // Sub-menus under the tools that open them.
    for (const Band& b : m_model.bands())
        for (const ToolInstance& t : b.tools)
            if (!t.submenu.isEmpty())
                if (QMenu* sub = m_menus.value(t.submenu)) {
                    // Follows the placement above: in its first band the tool is the action
                    // itself, elsewhere it is the holder. A submenu name that matches no pop-up
                    // band is passed over.
                    if (m_firstBand.value(t.name) == b.name)
                        m_actions.value(t.name)->setMenu(sub);
                    else if (const BandItem item = m_bandItems.value(key(b.name, t.name)); item.holder)
                        item.holder->setMenu(sub);
                }
}

// Creates the widget for one status band tool and files it by name, which is where sync looks for
// it later.
void MainBars::addStatusTool(const ToolInstance& t) {
    QStatusBar* status = m_window->statusBar();
    QWidget* widget = nullptr;
    switch (t.kind) {
    case ToolKind::Combo: {
        auto* combo = new QComboBox(status);
        combo->setPlaceholderText(t.caption);
        combo->setMinimumContentsLength(12);
        // The width follows the 12 characters set above instead of the longest entry, so a long
        // name doesn't stretch the status band.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        const QString name = t.name;
        // Only the user's choice is a change; texts set by the program are not.
        connect(combo, &QComboBox::textActivated, this, [this, name](const QString& text) {
            // The model is told first, since the handler receives only the combo's name and not
            // the new text.
            m_model.setcombotext(name, text);
            if (m_combo) m_combo(name);
        });
        m_combos.insert(t.name, combo);
        widget = combo;
        status->addWidget(combo);
        break;
    }
    case ToolKind::Host:
        m_progress = new QProgressBar(status);
        m_progress->setMaximumWidth(200);
        m_progress->setTextVisible(false);
        m_progress->setValue(0);
        widget = m_progress;
        status->addWidget(m_progress);
        break;
    case ToolKind::Label: {
        auto* label = new QLabel(status);
        m_labels.insert(t.name, label);
        widget = label;
        // The progress text takes the room; the service line sits at the end.
        if (t.name == QLatin1String("text1"))
            status->addPermanentWidget(label);
        else
            status->addWidget(label, 1);
        break;
    }
    case ToolKind::Button:
        // Returns instead of breaking, because no widget was made and the line after the switch
        // would dereference null.
        return;
    }
    widget->setObjectName(t.name);
}

QToolButton* MainBars::bandButton(const QString& band, const QString& tool) const {
    return m_bandItems.value(key(band, tool)).button;
}

QAction* MainBars::bandHolder(const QString& band, const QString& tool) const {
    return m_bandItems.value(key(band, tool)).holder;
}

bool MainBars::owns(const QObject* object) const {
    // Without this test null would count as owned: a further menu entry has a null button, which
    // would compare equal.
    if (!object) return false;
    for (QAction* a : m_actions)
        if (a == object) return true;
    for (const BandItem& i : m_bandItems)
        if (i.button == object || i.holder == object) return true;
    for (QComboBox* c : m_combos)
        if (c == object) return true;
    for (QLabel* l : m_labels)
        if (l == object) return true;
    return object == m_progress;
}

// Copies one tool's state from the model to whatever shows it in the given band. An empty band
// name stands for a change of the bars' look as a whole.
void MainBars::sync(const QString& band, const QString& tool) {
    if (band.isEmpty()) {
        syncStyle();
        return;
    }
    const ToolInstance* t = m_model.instance(band, tool);
    if (!t) return;
    if (band == QLatin1String("barStatus")) {
        QWidget* w = nullptr;
        if (QComboBox* combo = m_combos.value(tool)) {
            QSignalBlocker block(combo);
            QStringList current;
            for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
            // The list is rebuilt only when it differs. A text outside the items is appended
            // below, so with items A, B and text C the combo holds A, B, C; on the next call that
            // differs from A, B, the list is rebuilt, and C stays only if it is still the text.
            if (current != t->items) {
                combo->clear();
                combo->addItems(t->items);
            }
            if (!t->text.isEmpty() && combo->findText(t->text) < 0) combo->addItem(t->text);
            // Index -1 leaves nothing selected, so the placeholder caption shows.
            combo->setCurrentIndex(t->text.isEmpty() ? -1 : combo->findText(t->text));
            combo->setToolTip(t->tooltip);
            w = combo;
        } else if (QLabel* label = m_labels.value(tool)) {
            label->setText(t->caption);
            w = label;
        } else if (tool == QLatin1String("PrgBar1")) {
            w = m_progress;
        }
        if (w) {
            w->setEnabled(t->enabled);
            w->setVisible(t->visible);
        }
        return;
    }
    // A new caption or visibility can change the bar's width, so a fit is requested even before
    // the tool itself is updated.
    if (m_toolbars.contains(band)) fitbarslater();
    // A menu's entry shows its access letter.
    const QString shown = ui::withaccesskey(t->caption, m_letters.value(key(band, tool)));
    if (m_firstBand.value(tool) == band) {
        QAction* a = m_actions.value(tool);
        a->setText(shown);
        // Without a tooltip the caption serves, stripped of its access mark: "Save(&S)" becomes
        // "Save(S)".
        a->setToolTip(t->tooltip.isEmpty() ? QString(t->caption).remove(QLatin1Char('&')) : t->tooltip);
        a->setEnabled(t->enabled);
        a->setVisible(t->visible);
        if (a->isCheckable()) a->setChecked(t->checked);
        return;
    }
    const BandItem item = m_bandItems.value(key(band, tool));
    if (item.button) {
        item.button->setText(t->caption);
        item.button->setToolTip(t->tooltip.isEmpty() ? t->caption : t->tooltip);
        item.button->setEnabled(t->enabled);
    } else if (item.holder) {
        item.holder->setText(shown);
        item.holder->setEnabled(t->enabled);
    }
    if (item.holder) item.holder->setVisible(t->visible);
}

void MainBars::syncStyle() {
    for (QToolBar* bar : m_toolbars) {
        // The XP look: flat buttons that rise under the mouse.
        bar->setProperty("xplook", m_model.xplook());
        // Setting a dynamic property doesn't repaint the bar by itself.
        bar->update();
    }
    fitbars();
}

void MainBars::fitbars() {
    // Cleared first, so a timer still queued finds nothing to do and a later change can queue a
    // new one.
    m_fitpending = false;
    const Qt::ToolButtonStyle chosen = toolbuttonstyle(m_model.barstyle());
    // Larger pictures over their captions, small ones beside them.
    const QSize pictures = chosen == Qt::ToolButtonTextUnderIcon ? QSize(22, 22) : QSize(16, 16);
    for (QToolBar* bar : m_toolbars) {
        const auto apply = [&](Qt::ToolButtonStyle style) {
            bar->setToolButtonStyle(style);
            bar->setIconSize(pictures);
            for (const BandItem& i : m_bandItems)
                if (i.button && i.button->parentWidget() == bar) {
                    i.button->setToolButtonStyle(style);
                    i.button->setIconSize(pictures);
                }
        };
        // The chosen style is applied before measuring, as sizeHint depends on it. This also lets
        // a bar that was switched to captions underneath go back once the window is wide enough.
        apply(chosen);
        // In a window 1200 wide, a bar needing 1400 with captions beside gets them underneath,
        // while one needing 1100 keeps them beside. The pictures stay at 16 by 16 either way,
        // because their size follows the chosen style.
        if (chosen == Qt::ToolButtonTextBesideIcon && bar->sizeHint().width() > m_window->width())
            apply(Qt::ToolButtonTextUnderIcon);
    }
}

// Tools shown or hidden one by one (a tab switch) are fitted once.
void MainBars::fitbarslater() {
    if (m_fitpending) return;
    m_fitpending = true;
    // A zero timer runs once control is back in the event loop, after the current run of changes.
    // The flag is tested again because a direct fitbars may have done the work meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (m_fitpending) fitbars();
    });
}

void MainBars::clicked(const QString& band, const QString& tool) {
    if (!m_click) return;
    // Looked up at click time and by band, as the caption can change and can differ between bands.
    // If the model has no such instance, the handler still gets the tool's name.
    const ToolInstance* t = m_model.instance(band, tool);
    ToolClick click;
    click.name = tool;
    if (t) {
        click.caption = QString(t->caption).remove(QLatin1Char('&'));
        click.path = t->path;
    }
    m_click(click);
}

}  // namespace gj::app
