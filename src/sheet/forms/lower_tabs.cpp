/*
 * Builds the notes and conversion pages of the lower tabs and copies the session's LowerTabView
 * into their widgets. installlowertabs registers showlowertabs as the view's refreshed callback,
 * while typing in the two bill text boxes flows back into the view. Builders and display code meet
 * only through object names such as "Texhs(3)", so a name changed on one side must change on the
 * other; a name that is not found is skipped without a message.
 */
#include "sheet/forms/lower_tabs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <tuple>

#include "platform/grid/grid_view.h"
#include "platform/ui/keyboard.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "sheet/lower_tab_view.h"

namespace gj::sheet {

namespace {

QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// The panel frame of a lower tab: Frame1(n) of the window.
int panelofftab(int tab) {
    // Tab and frame numbers differ: tab 2 has Frame1(7) and tab 7 has Frame1(2). A tab without a
    // panel gives -1, which equals no frame number, so showlowertabs then hides all the panels.
    switch (tab) {
        case 2:
            return 7;
        case 3:
            return 3;
        case 4:
            return 4;
        case 6:
            return 6;
        case 7:
            return 2;
        case 9:
            return 8;
        default:
            return -1;
    }
}

QLineEdit* texhs(QWidget* parent, int i) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(indexed("Texhs", i));
    return e;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Without this QLabel guesses the format and could read a text containing tags as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QGroupBox* frame(int i, const QString& title, QWidget* parent) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(indexed("Frahs", i));
    return f;
}

// A panel as wide as its buttons ask (the window makes panels narrow).
void widenforcontent(QWidget* panel) {
    // Limits set earlier on the panel are lifted first; the Fixed policy then holds it at the
    // width its layout asks for.
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void setback(QTextEdit* box, const QColor& colour) {
    // An invalid colour means no change: the box keeps the background it has.
    if (!box || !colour.isValid()) return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

void settext(QTextEdit* box, const QString& text) {
    // setPlainText resets the cursor and the undo history, so a refresh with unchanged text must
    // not call it while the user is typing.
    if (box && box->toPlainText() != text) box->setPlainText(text);
}

void showconversion(project::ProjectWindow& w, const ConversionPanelView& c) {
    if (auto* picture = w.findChild<QWidget*>(QStringLiteral("Picture1"))) {
        // Only the body is hidden when no conversion is found; the button panel beside it stays,
        // with its two buttons disabled below.
        for (QObject* o : picture->children())
            if (auto* inner = qobject_cast<QWidget*>(o);
                inner && inner->objectName() == QStringLiteral("Picture1.body"))
                inner->setVisible(c.found);
    }
    for (int i : {0, 1})
        if (auto* b = w.findChild<QAbstractButton*>(indexed("cmdqd", i))) b->setEnabled(c.found);
    // The boxes count from 1, so element 0 of texhs is not shown.
    for (int i = 1; i <= 9; ++i)
        if (auto* e = w.findChild<QLineEdit*>(indexed("Texhs", i))) e->setText(c.texhs[size_t(i)]);
    if (auto* l = w.findChild<QLabel*>(indexed("Labjc", 5))) {
        l->setText(QStringLiteral("换算前:") + c.before);
        // The tag keeps a value apart from the visible text, which carries a prefix.
        l->setProperty("tag", c.beforetag);
    }
    if (auto* l = w.findChild<QLabel*>(indexed("Labjc", 6))) {
        l->setText(QStringLiteral("换算后:") + c.after);
        l->setProperty("tag", c.aftertag);
    }
    // The index is the Frahs number: 0 coefficients, 1 mix, 2 step rule, 3 conditions, 4 contents.
    for (int i = 0; i < 5; ++i)
        if (auto* f = w.findChild<QGroupBox*>(indexed("Frahs", i))) f->setVisible(c.frames[size_t(i)]);
    if (auto* f = w.findChild<QGroupBox*>(indexed("Frahs", 2))) f->setProperty("tag", c.steptag);
    if (auto* b = w.findChild<QCheckBox*>(indexed("Check3", 0))) b->setChecked(c.mergerelated);
    if (auto* b = w.findChild<QCheckBox*>(indexed("Check3", 1))) b->setChecked(c.decreasebelow);
    if (auto* list = w.findChild<QListWidget*>(QStringLiteral("List1"))) {
        list->clear();
        for (int i = 0; i < c.contents.size(); ++i) {
            list->addItem(c.contents.at(i));
            // An item can be selected only once it is in the list. A missing entry in chosen
            // counts as not selected.
            list->item(i)->setSelected(c.chosen.value(i));
        }
    }
}

// Kind 5 of the library browser: the node found is selected and expanded,
// the expanded nodes with children passed before it collapsed.
void showprojectlistnode(project::ProjectWindow& w, int hit) {
    QTreeWidget* tree = w.tree1(7);
    if (!tree || hit < 0) return;
    // hit counts nodes as the iterator visits them, each parent before its children and collapsed
    // branches included. With A holding a1 and a2, followed by B, hit 3 is B, and A is collapsed
    // on the way if it was open.
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i) {
        QTreeWidgetItem* item = *it;
        if (i == hit) {
            tree->setCurrentItem(item);
            item->setExpanded(true);
            return;
        }
        if (item->isExpanded() && item->childCount() > 0) item->setExpanded(false);
    }
}

}  // namespace

// The page is returned without a parent, so the caller must place it. A null panel gives the text
// box alone.
QWidget* buildnotespage(QWidget* panel) {
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto* notes = new QTextEdit(page);
    notes->setObjectName(indexed("Text1", 0));
    notes->setReadOnly(true);
    notes->setAcceptRichText(false);
    l->addWidget(notes, 1);
    if (panel) {
        panel->setParent(page);
        // The panel must arrive without a layout, because a widget accepts only one.
        auto* v = new QVBoxLayout(panel);
        const char* captions[] = {"子目说明", "章节说明", "附注说明", "斟误说明"};
        for (int i = 0; i < 4; ++i) {
            // Radio buttons under one parent exclude each other, so showlowertabs need only check
            // one to clear the rest.
            auto* option = new QRadioButton(QString::fromUtf8(captions[i]), panel);
            option->setObjectName(indexed("Option1", i));
            v->addWidget(option);
        }
        v->addStretch(1);
        widenforcontent(panel);
        l->addWidget(panel);
    }
    return page;
}

// Builds the page in two parts: a body with three columns of group boxes, and the button panel
// outside it. The grid views and the panel are moved in from elsewhere and each may be null, in
// which case its place stays empty.
QWidget* buildconversionpage(grid::GridView* conditions, grid::GridView* mixes, QWidget* panel) {
    auto* picture = new QWidget;
    picture->setObjectName(QStringLiteral("Picture1"));
    auto* outer = new QHBoxLayout(picture);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(picture);
    body->setObjectName(QStringLiteral("Picture1.body"));
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(2, 2, 2, 2);

    // Left: the coefficients and the contents to add or remove.
    auto* left = new QVBoxLayout;
    QGroupBox* coefficients = frame(0, QStringLiteral("系数调整"), body);
    auto* cg = new QGridLayout(coefficients);
    const char* names[] = {"单价系数", "人工系数", "材料系数", "机械系数"};
    for (int i = 0; i < 4; ++i) {
        cg->addWidget(caption(QString::fromUtf8(names[i]), coefficients), i, 0);
        // Row i belongs to Texhs(i + 1): 单价系数 is box 1 and 机械系数 box 4.
        cg->addWidget(texhs(coefficients, i + 1), i, 1);
    }
    left->addWidget(coefficients);
    QGroupBox* contents = frame(4, QStringLiteral("增减含量"), body);
    auto* ll = new QVBoxLayout(contents);
    auto* list = new QListWidget(contents);
    list->setObjectName(QStringLiteral("List1"));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    ll->addWidget(list);
    left->addWidget(contents, 1);
    columns->addLayout(left);

    // Middle: the step rule above the mix.
    auto* middle = new QVBoxLayout;
    QGroupBox* step = frame(2, QStringLiteral("步距换算"), body);
    auto* sg = new QGridLayout(step);
    // The numbers are Texhs indexes, not positions: the first field shown is Texhs(7), the last
    // Texhs(6). With the four coefficients they make up boxes 1 to 9, which showconversion fills.
    const std::pair<const char*, int> fields[] = {
        {"做  法", 7}, {"实际做法", 5}, {"基本量", 8}, {"步 距", 9}, {"合并定额号", 6}};
    int r = 0;
    for (auto [text, i] : fields) {
        sg->addWidget(caption(QString::fromUtf8(text), step), r, 0);
        QLineEdit* e = texhs(step, i);
        // 实际做法 is the one field of this group the user types into; the others just display the
        // rule.
        if (i != 5) e->setReadOnly(true);
        sg->addWidget(e, r++, 1);
    }
    auto* merge = new QCheckBox(QStringLiteral("合并相关定额"), step);
    merge->setObjectName(indexed("Check3", 0));
    auto* decrease = new QCheckBox(QStringLiteral("小于基本量需递减"), step);
    decrease->setObjectName(indexed("Check3", 1));
    // After the five fields r is 5, so both ticks share the row beneath them.
    sg->addWidget(merge, r, 0);
    sg->addWidget(decrease, r, 1);
    middle->addWidget(step);
    QGroupBox* mix = frame(1, QStringLiteral("配合比换算"), body);
    auto* mg = new QVBoxLayout(mix);
    for (int i : {5, 6}) {
        // The prefixes must match those in showconversion, which replaces the whole label text on
        // each refresh.
        QLabel* l = caption(i == 5 ? QStringLiteral("换算前:") : QStringLiteral("换算后:"), mix);
        l->setObjectName(indexed("Labjc", i));
        mg->addWidget(l);
    }
    if (mixes) {
        mixes->setParent(mix);
        mg->addWidget(mixes, 1);
    }
    middle->addWidget(mix, 1);
    columns->addLayout(middle, 1);

    // Right: the conditions.
    QGroupBox* adjust = frame(3, QStringLiteral("工程调整"), body);
    auto* ag = new QVBoxLayout(adjust);
    if (conditions) {
        conditions->setParent(adjust);
        ag->addWidget(conditions);
    }
    columns->addWidget(adjust, 1);
    // The coefficients alone start visible; showconversion later sets all five frames from the
    // view.
    for (QGroupBox* f : {mix, step, adjust, contents}) f->setVisible(false);

    outer->addWidget(body, 1);
    if (panel) {
        panel->setParent(picture);
        auto* v = new QVBoxLayout(panel);
        // Alt+Y and Alt+C press them while the keyboard is in the pane (the
        // conditions, the boxes, the mixes); elsewhere the keys are the menus'.
        const std::tuple<int, const char*, int> buttons[] = {{0, "确定换算(&Y)", Qt::Key_Y}, {1, "取消换算(&C)", Qt::Key_C}};
        for (auto [i, text, key] : buttons) {
            auto* b = new QToolButton(panel);
            b->setObjectName(indexed("cmdqd", i));
            b->setText(QString::fromUtf8(text));
            // setText turns the "&" letter into a window-wide shortcut, so it is cleared after the
            // text is set; otherwise it would compete with the menus' keys.
            b->setShortcut(QKeySequence());
            ui::panekey(picture, b, key);
            // Stays disabled until showconversion reports a conversion found.
            b->setEnabled(false);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            v->addWidget(b);
        }
        // Shown by the project opener for projects with offshore settings.
        auto* sea = new QToolButton(panel);
        sea->setObjectName(indexed("cmdqd", 6));
        sea->setText(QStringLiteral("外海/内港"));
        sea->setToolButtonStyle(Qt::ToolButtonTextOnly);
        sea->setVisible(false);
        v->addWidget(sea);
        v->addStretch(1);
        widenforcontent(panel);
        outer->addWidget(panel);
    }
    return picture;
}

void showlowertabs(project::ProjectWindow& w) {
    project::ProjectSession& s = w.session();
    const LowerTabView& v = s.lowertabs;
    // v.panel is a tab number and is turned into a frame number here.
    const int shown = panelofftab(v.panel);
    // A panel shows only if the view asks for it and its tab is the current one. With v.panel 4
    // and tab 4 open, Frame1(4) appears; with tab 3 open, none does.
    for (int tab : {2, 3, 4, 6, 7, 9})
        if (auto* f = w.findChild<QFrame*>(indexed("Frame1", panelofftab(tab))))
            f->setVisible(panelofftab(tab) == shown && tab == w.sstab1(1)->currentIndex());
    auto* work = w.findChild<QTextEdit*>(indexed("Text1", 1));
    auto* features = w.findChild<QTextEdit*>(indexed("Text1", 2));
    // Changing a box fires textChanged, whose handler writes the box's text back into this same
    // view.
    settext(work, v.worktext);
    settext(features, v.featuretext);
    setback(work, v.workback);
    setback(features, v.featureback);
    if (auto* save = w.findChild<QAbstractButton*>(indexed("cmdqd", 9))) save->setEnabled(v.savebillenabled);
    // Disabling the frame disables the buttons inside it too.
    if (auto* buttons = w.findChild<QFrame*>(indexed("Frame1", panelofftab(3))))
        buttons->setEnabled(v.compositionbuttons);
    settext(w.findChild<QTextEdit*>(indexed("Text1", 0)), v.note);
    // A negative option leaves the present choice alone. setChecked does not emit clicked, so the
    // handlers that load notes on a click are not run again by a refresh.
    if (v.noteoption >= 0)
        if (auto* option = w.findChild<QRadioButton*>(indexed("Option1", v.noteoption)))
            option->setChecked(true);
    showconversion(w, v.conversion);
    if (auto* paste = w.findChild<QAbstractButton*>(indexed("Command1", 21)))
        paste->setEnabled(v.pasteformulaenabled);
    showprojectlistnode(w, v.projectlisthit);
    // The focus moves only when the view asks for it; moving it on each refresh would take the
    // keyboard from a box being typed in.
    if (v.focussheet)
        if (grid::GridView* sheet = w.mstj(s.cursheet)) sheet->setFocus();
}

// The bill text boxes must already exist in the window: one that is not found gets no connection,
// and its typing does not reach the view.
void installlowertabs(project::ProjectWindow& w) {
    QPointer<project::ProjectWindow> pw(&w);
    project::ProjectSession* s = &w.session();
    // The callback is stored in the session and may be called after the window has gone; the
    // QPointer is null then and nothing is drawn.
    s->lowertabs.refreshed = [pw](project::ProjectSession&) {
        if (pw) showlowertabs(*pw);
    };
    // The boxes are the view's texts: what is typed is what a save stores.
    if (auto* work = w.findChild<QTextEdit*>(indexed("Text1", 1)))
        QObject::connect(work, &QTextEdit::textChanged, &w,
                         [s, work] { s->lowertabs.worktext = work->toPlainText(); });
    if (auto* features = w.findChild<QTextEdit*>(indexed("Text1", 2)))
        QObject::connect(features, &QTextEdit::textChanged, &w,
                         [s, features] { s->lowertabs.featuretext = features->toPlainText(); });
}

}  // namespace gj::sheet
