/*
 * Drives the page area of the project window: the node selected in tree 0 becomes a PagePlan,
 * which loadgcxx shows either as rich text in RBox1 or as rows in grid 0. wireinfopages makes the
 * connections through which clicks, keys, edits and settings choices reach these functions. The
 * state that edits depend on is set while a page is shown: the session's auxtable and the
 * "pagekey" property of grid 0 must match the rows on screen. A stored cell edit runs loadgcxx
 * again, so the grid is refilled from the database.
 */
#include "project/forms/info_page_view.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/common/program_state.h"
#include "project/forms/text_bar.h"
#include "project/window_slots.h"
#include "libraries/forms/library_pane.h"
#include "prices/resource_list.h"
#include "sheet/after_edit.h"
#include "tools/generators/item_generators.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messages.h"
#include "project/command_hooks.h"
#include "project/forms/project_window.h"
#include "project/forms/frmycl.h"
#include "project/info_pages.h"
#include "project/project_session.h"
#include "project/price_workbook.h"
#include "project/project_settings.h"
#include "project/window_hooks.h"
#include "project/window_slots.h"

namespace gj::project {

namespace {

// The trailing hex gives the same colours with the bytes in blue, green, red order: C8 FF FF there
// is red FF, green FF, blue C8 here.
const QColor kValueColour(0xFF, 0xFF, 0xC8);  // &HC8FFFF
const QColor kFirstRowColour(0xFF, 0xFF, 0x00);  // &HFFFF

// Position (1-based, in tree order) of the selected node.
int selectedposition(QTreeWidget* tree) {
    QTreeWidgetItem* current = tree->currentItem();
    if (!current) return 0;
    // Nodes are counted parent first, collapsed branches included. With A holding B and C,
    // followed by D, B is 2 and D is 4. The result 0 means that nothing is selected, which
    // loadgcxx takes as no page.
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++n;
        if (*it == current) return n;
    }
    return 0;
}

// Puts the records below the heading rows: with firstrow 2 and three records the grid gets 5 rows
// and the records fill rows 2 to 4. The column count must be set before the call, as values beyond
// it are dropped. A record shorter than the grid leaves its remaining cells untouched.
void filldata(grid::GridData& g, int firstrow, const PageData& data) {
    g.setRowCount(firstrow + int(data.rows.size()));
    for (int r = 0; r < data.rows.size(); ++r)
        for (int c = 0; c < data.rows[r].size() && c < g.colCount(); ++c)
            g.setText(firstrow + r, c, data.rows[r][c].toString());
}

// Builds the five-column page with captions in row 0 and the query's field names in hidden row 1.
// Field names the query does not supply become empty text.
void showinfogrid(ProjectWindow& w, grid::GridData& g, const QString& section) {
    ProjectSession& s = w.session();
    const PageData data = infosection(*s.projectdb, section);
    g.setColCount(5);
    g.setFixedCols(0);
    g.setRowCount(2);
    g.setFixedRows(2);
    const QStringList heads = {QStringLiteral("序号"), QStringLiteral("变量"), QStringLiteral("名称"),
                               QStringLiteral("内容"), QString()};
    for (int c = 0; c < 5; ++c) {
        g.setText(0, c, heads[c]);
        g.setText(1, c, data.columns.value(c));
    }
    filldata(g, 2, data);
    // This name is what the beforeEdit handler tests to let only column 3 be edited, so it has to
    // be set whenever this page is shown.
    s.auxtable = QStringLiteral("gcxx");
    w.mstj(0)->setProperty("pagekey", QStringLiteral("stid"));
    g.setEditable(true);
    // With no records the grid has just its two heading rows, and the range would run from row 2
    // back to row 1, hence the test.
    if (g.rowCount() > 2) g.setBackColor({2, 3, g.rowCount() - 1, 3}, kValueColour);
    // The value column takes what the view has left, so the page fits it
    // and an edit never scrolls the numbers out of sight.
    constexpr int kNumberTwips = 1000, kKeyTwips = 1500, kNameTwips = 3500;
    g.setColWidthTwips(0, kNumberTwips);
    g.setColWidthTwips(1, kKeyTwips);
    g.setColWidthTwips(2, kNameTwips);
    // Twips are 15 to a pixel at 96 dpi. A viewport 800 pixels wide gives 12000 - 6000 - 30 = 5970
    // twips for the values; one of 500 pixels gives 1470, which the next line raises to 1500.
    const int room = w.mstj(0)->viewport()->width() * 15 - kNumberTwips - kKeyTwips - kNameTwips - 30;
    g.setColWidthTwips(3, qMax(1500, room));
    g.setColHidden(4, true);
    g.setRowHidden(1, true);
    w.applytools({{QStringLiteral("miEinsert"), {}, {}, false, {}}, {QStringLiteral("miEDelete"), {}, {}, false, {}}});
}

void showsidegrid(ProjectWindow& w, grid::GridData& g, const PagePlan& plan) {
    ProjectSession& s = w.session();
    // The query runs before the session, the page key or the grid is touched, so that after a
    // failure they still describe the rows on screen.
    const auto data = runpagequery(*s.projectdb, plan.query, plan.params);
    if (!data) return;  // a bad query leaves the grid as it was
    applyplan(s, plan);
    w.mstj(0)->setProperty("pagekey", plan.keycolumn);
    // Without a key column a changed cell could not be traced to its record, so such a page is
    // read-only. The beforeEdit handler refuses the edit as well.
    g.setEditable(!plan.keycolumn.isEmpty());
    const PageGridLayout& l = plan.layout;
    g.setFixedCols(0);
    // The captions' columns; further query columns (the row key last) are
    // kept hidden.
    const int shown = qMax(1, int(l.row1.size()));
    // Five captions over a query of seven columns give seven grid columns, of which 5 and 6 are
    // hidden. They still hold their values, the row key among them.
    g.setColCount(qMax(shown, int(data->columns.size())));
    g.setRowCount(l.rows);
    g.setFixedRows(l.fixedrows);
    g.clearCells({0, 0, l.rows - 1, g.colCount() - 1});
    for (int c = shown; c < g.colCount(); ++c) g.setColHidden(c, true);
    g.setRowMerge(0, true);
    for (int c = 0; c < l.row1.size(); ++c) {
        g.setText(0, c, l.row1[c]);
        g.setColMerge(c, true);
        // The same grid serves every data page, and the gcxx page hides column 4. A caption column
        // therefore has to be shown again explicitly.
        g.setColHidden(c, false);
    }
    for (int c = 0; c < l.row2.size() && c < g.colCount(); ++c) g.setText(1, c, l.row2[c]);
    g.setCellAlignment({0, 0, l.fixedrows - 1, g.colCount() - 1}, Qt::AlignCenter);
    for (int c = 0; c < l.widths.size() && c < g.colCount(); ++c) g.setColWidthTwips(c, l.widths[c]);
    // Rows hidden by the previous page come back first, since the hidden heading row may sit
    // elsewhere: the gcxx page hides row 1, while a layout with three fixed rows hides row 2.
    for (int r = 0; r < g.rowCount(); ++r) g.setRowHidden(r, false);
    // The last heading row names the fields, which the cell saving reads.
    for (int c = 0; c < data->columns.size(); ++c) g.setText(l.fixedrows - 1, c, data->columns[c]);
    g.setRowHidden(l.fixedrows - 1, true);
    filldata(g, l.fixedrows, *data);
    // The colour stops before the last column: with seven columns it covers 0 to 5. The tests make
    // sure that a first data row exists and that the right edge is not negative.
    if (plan.colourfirstrow && g.rowCount() > l.fixedrows && g.colCount() > 1)
        g.setBackColor({l.fixedrows, 0, l.fixedrows, g.colCount() - 2}, kFirstRowColour);
    w.applytools({{QStringLiteral("miEinsert"), {}, {}, true, {}}, {QStringLiteral("miEDelete"), {}, {}, true, {}}});
    // loadgcxx hides this button before every page, so this is where it comes back, and only for
    // an earthwork plan.
    if (auto* b = w.findChild<QWidget*>(QStringLiteral("Command4"))) b->setVisible(plan.earthwork);
}

// Reads the region code and program folder afresh for each settings change. classlabel is left for
// the caller, which fills it in only when the management class changes.
SettingsRowServices rowservices() {
    SettingsRowServices r;
    r.regioncode = common::programstate().region.regioncode;
    r.programfolder = files::ProgramFolder::home();
    return r;
}

// Copies the format at the text cursor to the bar, the reverse of what the bar's tools do.
// setChecked raises toggled but not triggered, and the style tools act on triggered, so showing a
// state here does not apply it to the text.
void setbarstate(ProjectWindow& w) {
    auto* box = w.findChild<QTextEdit*>(QStringLiteral("RBox1"));
    QToolBar* bar = w.abar1(4);
    if (!box || !bar) return;
    const QTextCursor cur = box->textCursor();
    const QTextCharFormat f = cur.charFormat();
    auto press = [bar](const char* name, bool on) {
        if (auto* a = bar->findChild<QAction*>(QString::fromLatin1(name))) {
            a->setCheckable(true);
            a->setChecked(on);
        }
    };
    press("butbold", f.fontWeight() >= QFont::Bold);
    press("butxt", f.fontItalic());
    press("butunder", f.fontUnderline());
    const Qt::Alignment a = box->alignment();
    // Exactly one of the three buttons is pressed. An alignment with none of these flags, such as
    // justified text, leaves them as they were.
    if (a & Qt::AlignHCenter) {
        press("butleft", false), press("butmid", true), press("butright", false);
    } else if (a & Qt::AlignRight) {
        press("butleft", false), press("butmid", false), press("butright", true);
    } else if (a & Qt::AlignLeft) {
        press("butleft", true), press("butmid", false), press("butright", false);
    }
    if (auto* font = bar->findChild<QComboBox*>(QStringLiteral("butfont"))) {
        const QSignalBlocker block(font);
        // Text without a font family of its own shows the family of the box.
        font->setCurrentText(f.fontFamilies().toStringList().value(0, box->font().family()));
    }
    if (auto* size = bar->findChild<QComboBox*>(QStringLiteral("butsize"))) {
        const QSignalBlocker block(size);
        // fontPointSize is 0 where the text sets no size; the box's own font then supplies the
        // number.
        const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : box->font().pointSizeF();
        size->setCurrentText(QString::number(pt));
    }
}

// The rich-text bar over a text page: 编辑 and 导出 always, the band "edit"
// (files, font, size, fields, styles, alignment) only in editing mode.
void showtextbar(QToolBar& bar, bool editing) {
    bar.setVisible(true);
    if (auto* band = bar.findChild<QActionGroup*>(QStringLiteral("edit"))) band->setVisible(editing);
}

// Full path of a tree node, "\"-separated from its top node.
QString nodepath(QTreeWidgetItem* item) {
    // Node B below top node A gives "\A\B": the parts are collected upwards and prepended, and the
    // leading separator is always there.
    QStringList parts;
    for (QTreeWidgetItem* i = item; i; i = i->parent()) parts.prepend(i->text(0));
    return QStringLiteral("\\") + parts.join(QLatin1Char('\\'));
}

// The node click of trees 1 … 8 (tree 0 shows its page, tree 6 is the
// report viewer's).
void onlowertreeclick(ProjectWindow& w, int tree, QTreeWidgetItem* item) {
    ProjectSession& s = w.session();
    // The number kept at UserRole + 1 tells the kinds of node apart; a node without one counts as
    // 0. treeaction decides from the tree and this number together, and a node with no matching
    // action does nothing.
    const int image = item->data(0, Qt::UserRole + 1).toInt();
    switch (treeaction(tree, image)) {
    case TreeAction::BrowseLibrary:
        libraries::browsenode(w, tree, item);
        break;
    case TreeAction::Workbook:
        if (grid::GridView* list = w.mstj(2)) {
            // A missing or unreadable workbook is ignored.
            if (showpriceworkbook(*list->grid(), files::ProgramFolder::home(), item->text(0))) {
                QFont f = list->font();
                f.setPointSize(9);
                list->setFont(f);
            }
        }
        break;
    case TreeAction::ResourceFilter:
        if (grid::GridView* summary = w.mstj(12)) prices::rejg(s, item->text(0), nodepath(item), *summary->grid());
        break;
    default: break;
    }
}

}  // namespace

void loadgcxx(ProjectWindow& w) {
    ProjectSession& s = w.session();
    if (!s.projectdb || !s.projectdb->isOpen()) return;
    // Hidden before the page is known, so that text and gcxx pages never keep the button from an
    // earthwork page.
    if (auto* b = w.findChild<QWidget*>(QStringLiteral("Command4"))) b->setVisible(false);
    QTreeWidget* tree = w.tree1(0);
    auto* stack = w.findChild<QStackedWidget*>(QStringLiteral("infopane"));
    auto* box = w.findChild<QTextEdit*>(QStringLiteral("RBox1"));
    if (!tree || !stack || !box) return;
    QTreeWidgetItem* node = tree->currentItem();
    const int p = selectedposition(tree);
    if (!node || p == 0) return;
    // The plan depends on the node's place in the tree as well as on its text, so reordering the
    // nodes can change which page is shown.
    const PagePlan plan = planpage(*s.projectdb, p, node->text(0), s.curunit);
    QToolBar* bar = w.abar1(4);
    if (plan.kind == PageKind::Text) {
        // A text page holds no rows to insert or delete.
        w.applytools({{QStringLiteral("miEinsert"), {}, {}, false, {}},
                      {QStringLiteral("miEDelete"), {}, {}, false, {}}});
        stack->setCurrentWidget(box);
        const auto page = readpage(*s.projectdb, node->text(0), s.curunit);
        // The checked state of butset is the editing mode. It decides three things together:
        // whether the band of editing tools shows, how the page is loaded and whether the box is
        // read-only.
        auto* edit = bar ? bar->findChild<QAction*>(QStringLiteral("butset")) : nullptr;
        const bool editing = edit && edit->isChecked();
        if (bar) showtextbar(*bar, editing);
        box->setHtml(page ? loaddescpage(*s.projectdb, *page, s.curunit, files::ProgramFolder::home(), p, !editing)
                          : QString());
        box->setReadOnly(!editing);
        // The page opens at its start (the bar's tools keep their state).
        if (box->textCursor().position() != 0) {
            // Moving the cursor would raise cursorPositionChanged and run setbarstate; the blocker
            // holds that back.
            const QSignalBlocker quiet(box);
            box->moveCursor(QTextCursor::Start);
        }
        if (auto* fields = bar ? bar->findChild<QComboBox*>(QStringLiteral("butbl")) : nullptr; fields && !fields->count())
            fields->addItems(fielditems(*s.projectdb, s.curunit));
        return;
    }
    stack->setCurrentWidget(w.mstj(0));
    if (bar) bar->setVisible(false);
    grid::GridData* g = w.mstj(0)->grid();
    if (plan.kind == PageKind::Info) showinfogrid(w, *g, plan.section);
    else if (plan.kind == PageKind::Side) showsidegrid(w, *g, plan);
}

void showresourcecategory(ProjectWindow& w) {
    QTreeWidget* tree = w.tree1(5);
    // With nothing selected the first top node stands in, so the summary can be filled before the
    // user has clicked. An empty tree leaves item null and nothing happens.
    QTreeWidgetItem* item = tree ? (tree->currentItem() ? tree->currentItem() : tree->topLevelItem(0)) : nullptr;
    if (item) onlowertreeclick(w, 5, item);
}

void createunitdescriptionpage(ProjectWindow& w) {
    if (createunitdescription(w.session()) == UnitPageResult::Declined) return;
    QTreeWidget* tree = w.tree1(0);
    // Steps to the second node in tree order, position 2 for planpage, and selects it if the tree
    // has one.
    QTreeWidgetItemIterator it(tree);
    if (*it) ++it;
    if (*it) tree->setCurrentItem(*it);
    // Selecting a node in code does not raise itemClicked, which is what tree 0 listens to, so the
    // page has to be loaded here.
    loadgcxx(w);
}

void wireinfopages(ProjectWindow& w) {
    // The handlers hold a guarded pointer that turns null once the window is destroyed. Those
    // given to actonkeys need it most, as that call names no window that would end the connection.
    QPointer<ProjectWindow> pw(&w);
    // A node chosen by a click or by the keys (arrows, Home, End, a letter)
    // shows its page or its list alike.
    if (QTreeWidget* tree = w.tree1(0)) {
        QObject::connect(tree, &QTreeWidget::itemClicked, &w, [pw](QTreeWidgetItem*, int) {
            if (pw) loadgcxx(*pw);
        });
        ui::actonkeys(tree, [pw](QTreeWidgetItem*) {
            if (pw) loadgcxx(*pw);
        });
    }
    // The other lower trees: library lists, the resource categories.
    for (int n : {1, 2, 3, 4, 5, 7, 8})
        if (QTreeWidget* tree = w.tree1(n)) {
            QObject::connect(tree, &QTreeWidget::itemClicked, &w, [pw, n](QTreeWidgetItem* item, int) {
                if (pw && item) onlowertreeclick(*pw, n, item);
            });
            ui::actonkeys(tree, [pw, n](QTreeWidgetItem* item) {
                if (pw && item) onlowertreeclick(*pw, n, item);
            });
        }
    // A main material typed into a sheet takes the workbook's row while a
    // workbook node is the selected one.
    if (QTreeWidget* tree = w.tree1(4))
        QObject::connect(tree, &QTreeWidget::currentItemChanged, &w, [pw](QTreeWidgetItem* item) {
            // currentItemChanged also fires when code moves the selection or the tree is emptied,
            // so the flag does not depend on clicks. A null item sets it to false.
            if (pw)
                pw->session().libraries.workbookselected =
                    item && treeaction(4, item->data(0, Qt::UserRole + 1).toInt()) == TreeAction::Workbook;
        });
    if (auto* earthwork = w.findChild<QPushButton*>(QStringLiteral("Command4")))
        QObject::connect(earthwork, &QPushButton::clicked, &w, [pw] {
            // The run says what it added and where, or why nothing.
            if (!pw) return;
            if (const QString notice = tools::earthworknotice(tools::genearthwork(pw->session())); !notice.isEmpty())
                ui::tell(notice, ui::Style::Information);
        });

    if (auto* box = w.findChild<QTextEdit*>(QStringLiteral("RBox1")))
        QObject::connect(box, &QTextEdit::cursorPositionChanged, &w, [pw] {
            if (pw) setbarstate(*pw);
        });
    if (QToolBar* bar = w.abar1(4)) {
        // The field list is a combo of the bar; the window's plain tool of
        // that name gives way to it.
        if (!bar->findChild<QComboBox*>(QStringLiteral("butbl"))) {
            auto* combo = new QComboBox(bar);
            combo->setObjectName(QStringLiteral("butbl"));
            combo->setMinimumContentsLength(12);
            combo->setToolTip(QStringLiteral("插入变量"));
            // findChild matches the type as well as the name, so this finds the plain action and
            // not the combo just given the same name.
            QAction* tool = bar->findChild<QAction*>(QStringLiteral("butbl"));
            // A toolbar shows and hides an embedded widget through the action returned here. That
            // is why the band receives this holder and not the combo.
            QAction* holder = tool ? bar->insertWidget(tool, combo) : bar->addWidget(combo);
            holder->setObjectName(QStringLiteral("butblcombo"));
            // The combo takes the tool's place in the editing band.
            if (auto* band = bar->findChild<QActionGroup*>(QStringLiteral("edit"))) {
                // Left in the band, the plain tool would reappear next to the combo as soon as
                // showtextbar makes the band visible.
                if (tool) band->removeAction(tool);
                band->addAction(holder);
            }
            if (tool) tool->setVisible(false);
        }
        if (auto* font = bar->findChild<QComboBox*>(QStringLiteral("butfont")))
            QObject::connect(font, &QComboBox::textActivated, &w, [pw](const QString& family) {
                if (auto* box = pw ? pw->findChild<QTextEdit*>(QStringLiteral("RBox1")) : nullptr)
                    box->setFontFamily(family);
            });
        if (auto* size = bar->findChild<QComboBox*>(QStringLiteral("butsize")))
            QObject::connect(size, &QComboBox::textActivated, &w, [pw](const QString& text) {
                bool ok = false;
                // Text that is not a positive number changes nothing: "10.5" sets 10.5 points,
                // while "abc" and "0" are ignored.
                const double pt = text.toDouble(&ok);
                if (auto* box = pw ? pw->findChild<QTextEdit*>(QStringLiteral("RBox1")) : nullptr; box && ok && pt > 0)
                    box->setFontPointSize(pt);
            });
        if (auto* fields = bar->findChild<QComboBox*>(QStringLiteral("butbl")))
            QObject::connect(fields, &QComboBox::textActivated, &w, [pw](const QString& item) {
                const QString text = fieldinsertion(item);
                // The text goes in at the cursor and replaces a selection if there is one. An item
                // for which fieldinsertion gives no text inserts nothing.
                if (auto* box = pw ? pw->findChild<QTextEdit*>(QStringLiteral("RBox1")) : nullptr; box && !text.isEmpty())
                    box->textCursor().insertText(text);
            });
        if (auto* edit = bar->findChild<QAction*>(QStringLiteral("butset")))
            QObject::connect(edit, &QAction::toggled, &w, [pw](bool) {
                // A change of editing mode reloads the page, because loadgcxx is where the band,
                // the read-only state and the loaded form of the text are set.
                if (pw) loadgcxx(*pw);
            });
        wiretextbar(w);
    }

    // 编制依据: written at every key.
    if (auto* basis = w.findChild<QLineEdit*>(QStringLiteral("Text4")))
        QObject::connect(basis, &QLineEdit::textEdited, &w, [pw](const QString& text) {
            // textEdited is raised by typing only, so filling the box with setText does not write
            // to the database.
            if (pw && pw->session().projectdb) writebasis(*pw->session().projectdb, text);
        });

    // Grid 0: on a gcxx page only the values are edited; a side-table page
    // without a row key is read-only.
    if (grid::GridView* g0 = w.mstj(0)) {
        QObject::connect(g0->grid(), &grid::GridData::beforeEdit, &w, [pw](int, int col, bool& cancel) {
            if (!pw) return;
            const ProjectSession& s = pw->session();
            // Before a first data page has been shown the property is unset and reads as empty
            // text, so the edit is refused.
            const QString key = pw->mstj(0)->property("pagekey").toString();
            if (key.isEmpty() || (s.auxtable == QStringLiteral("gcxx") && col != 3)) cancel = true;
        });
        // An edit is stored into the page's table, then the page is shown
        // again with what the table holds (an earthwork row re-derived).
        QObject::connect(g0->grid(), &grid::GridData::afterEdit, &w, [pw](int row, int col, const QString& old) {
            if (!pw) return;
            ProjectSession& s = pw->session();
            if (!s.projectdb) return;
            // The old text goes to the session before afteredit runs, as the call itself carries
            // only the grid number, the row and the column.
            s.editoldtext = old;
            sheet::afteredit(s, 0, row, col);
            grid::GridData* g = pw->mstj(0)->grid();
            QPointer<ProjectWindow> again = pw;
            loadgcxx(*pw);
            // The reload may bring fewer rows or columns than before, so the edited cell is
            // selected again only if it still exists.
            if (again && row < g->rowCount() && col < g->colCount()) g->setCurrentCell(row, col);
        });
    }

    // The settings row.
    for (int n : {0, 1, 3, 4, 5}) {
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("Combo1(%1)").arg(n));
        if (!combo) continue;
        // activated comes from the user's choice alone, so setting a combo's text in code does not
        // run the change again.
        QObject::connect(combo, &QComboBox::activated, &w, [pw, combo, n](int) {
            if (!pw) return;
            ProjectSession& s = pw->session();
            const QString text = combo->currentText();
            SettingsRowServices r = rowservices();
            switch (n) {
            case 0:
                // The question names the class as its label reads.
                if (auto* label = pw->findChild<QLabel*>(QStringLiteral("Label2(2)")))
                    r.classlabel = label->text();
                if (!changemanagementclass(s, text, r)) {
                    // The change did not go through, so the combo returns to the class the session
                    // still holds. The blocker keeps this step back from being signalled as
                    // another change.
                    const QSignalBlocker block(combo);
                    combo->setCurrentText(s.regionclass);
                }
                break;
            case 1: changeprojectclass(s, text, r); break;
            case 3: changetotaldecimals(s, text); break;
            case 4: {
                QStringList choices;
                // The whole list is handed over in the order shown, along with the chosen text.
                for (int i = 0; i < combo->count(); ++i) choices << combo->itemText(i);
                changecapacityvoltage(s, text, choices, r);
                break;
            }
            case 5: changepricedecimals(s, text); break;
            default: break;
            }
        });
    }
    if (auto* check5 = w.findChild<QCheckBox*>(QStringLiteral("Check5")))
        QObject::connect(check5, &QCheckBox::clicked, &w, [pw](bool on) {
            if (pw) changeoffshore(pw->session(), on, rowservices());
        });
}

void installinfopagehooks() {
    CommandHooks& h = commandhooks();
    // The window is looked up at each call, not when the hooks are installed, so a command reaches
    // whichever window is current then. With no current session or no window the command does
    // nothing.
    auto current = []() -> ProjectWindow* {
        ProjectSession* s = project::windowslots().current();
        return s ? ProjectWindow::windowof(s) : nullptr;
    };
    h.showprojectsettings = [current](int tab) {
        if (ProjectWindow* w = current()) showprojectsettings(*w, tab);
    };
    h.createunitdescription = [current] {
        if (ProjectWindow* w = current()) createunitdescriptionpage(*w);
    };
    windowhooks().loadgcxx = [](ProjectSession& s) {
        if (ProjectWindow* w = ProjectWindow::windowof(&s)) loadgcxx(*w);
    };
}

}  // namespace gj::project
