/*
 * Runs the library pane of a project window: a tool click presses its button, brings its tree to
 * the front and either fills the list from the current node or asks for a library file. The trees
 * are widget copies of the LibraryTree models held by the session. wirelibrarypane makes model
 * changes mark a copy as stale, and synctree refills it when its tool is next used, while
 * showlibrarytrees refills them all at once. The session's browserkind records which library is
 * being browsed, and the choice between showing and asking depends on it.
 */
#include "libraries/forms/library_pane.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "libraries/library_browse.h"
#include "libraries/library_tree.h"
#include "libraries/material_libraries.h"
#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "project/forms/project_window.h"
#include "project/project_list.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/undo_edit.h"

namespace gj::libraries {

namespace {

// The tools of the library bar, their trees and the kind they show.
struct Tool {
    const char* name;
    int tree;
    int kind;
};
// Tree number and kind agree only for the first four tools: butbz shows tree 7 for kind 5 and
// butsb tree 8 for kind 6, so one cannot stand in for the other.
constexpr Tool kTools[] = {{"butqd", 1, 1}, {"butde", 2, 2}, {"butjg", 3, 3},
                           {"butzc", 4, 4}, {"butbz", 7, 5}, {"butsb", 8, 6}};

// A dynamic property on the tree widget, true when its model changed after the last fill. A tree
// that never got it reads as false.
const char* kStale = "gujia_stale";

// Copies the children of a model item and then theirs, depth first; a null parent makes top-level
// nodes. The item to select is compared by address, so it must belong to the same model.
void additems(QTreeWidgetItem* parent, QTreeWidget& tree, const QStandardItem* from, const QStandardItem* selected) {
    for (int r = 0; r < from->rowCount(); ++r) {
        const QStandardItem* child = from->child(r);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, child->text());
        if (!child->toolTip().isEmpty()) item->setToolTip(0, child->toolTip());
        // The key goes along with the copy because browsenode later identifies the node by it.
        item->setData(0, Qt::UserRole, child->data(KeyRole));
        item->setData(0, Qt::UserRole + 1, child->data(ImageRole));
        // Setting a check state makes a check box appear, so nodes that are not checkable are left
        // without one.
        if (child->isCheckable()) item->setCheckState(0, child->checkState());
        if (child == selected) tree.setCurrentItem(item);
        additems(item, tree, child, selected);
    }
}

// The library tree of the session behind tree control n.
LibraryTree* modelof(project::ProjectSession& s, int tree) {
    // The pointers stay owned by the session. The result is null for a number without a library
    // and for a tree not yet made, so callers test it.
    LibraryState& l = s.libraries;
    switch (tree) {
    case 1: return l.billchapters.get();
    case 2: return l.quotachapters.get();
    case 3: return l.pricechapters.get();
    case 4: return l.mainmatchapters.get();
    case 7: return s.projectlisttree.get();
    case 8: return l.equipmentchapters.get();
    default: return nullptr;
    }
}

// Tree control n shows its library tree again when the tree changed since.
void synctree(project::ProjectWindow& w, int n, bool force = false) {
    QTreeWidget* t = w.tree1(n);
    const LibraryTree* model = modelof(w.session(), n);
    if (!t || !model) return;
    // A refill clears the widget and with it the current node, so an unchanged tree is left alone
    // unless forced.
    if (!force && !t->property(kStale).toBool()) return;
    t->setProperty(kStale, false);
    filltree(*t, *model);
}

void showtree(project::ProjectWindow& w, int n) {
    if (auto* stack = w.findChild<QStackedWidget*>(QStringLiteral("librarytrees")))
        if (QTreeWidget* t = w.tree1(n)) stack->setCurrentWidget(t);
}

void presstool(project::ProjectWindow& w, const QString& tool) {
    QToolBar* bar = w.abar1(0);
    if (!bar) return;
    for (const Tool& t : kTools)
        if (QAction* a = bar->findChild<QAction*>(QString::fromLatin1(t.name))) {
            // An action must be checkable before it can be checked. The state is set on every tool
            // because a click has already toggled the one clicked: a second click on the same tool
            // would otherwise leave it unpressed.
            a->setCheckable(true);
            a->setChecked(a->objectName() == tool);
        }
}

// The node to browse of a tree shown by its tool: the current one; the
// material tree takes its first node when none is current.
QTreeWidgetItem* browsednode(QTreeWidget& t, int tree) {
    if (QTreeWidgetItem* item = t.currentItem()) return item;
    // An empty material tree gives null here as well, which browsenode takes as an empty node.
    return tree == 3 ? t.topLevelItem(0) : nullptr;
}

// butzc, butbz, butsb: a library file chosen, named in the project's
// settings row when it has one, and opened. False when none was chosen.
bool choosefile(project::ProjectWindow& w, int kind) {
    project::ProjectSession& s = w.session();
    struct Ask {
        QString title, filter, folder, ext, setting;
    };
    Ask a;
    switch (kind) {
    case 4:
        a = {QStringLiteral("打开主材文件"), QStringLiteral("主材文件|*.zck;*.zzk;*.BWCLK;*.pwk|"), kMainMatFolder,
             QStringLiteral("*"), QStringLiteral("主材库")};
        break;
    case 5:
        a = {QStringLiteral("打开项目文件"), QStringLiteral("项目文件|*.dl;*.dl|"), project::kProjectListFolder,
             QStringLiteral("dl"), QStringLiteral("项目文件")};
        break;
    case 6:
        a = {QStringLiteral("打开设备库"), QStringLiteral("设备库|*.bwsbk|"), kEquipmentFolder,
             QStringLiteral("bwsbk"), QStringLiteral("设备库")};
        break;
    default:
        return false;
    }
    const QString folder = QDir(files::ProgramFolder::home()).filePath(a.folder);
    // The pattern * is no usable extension, so for main materials zck is passed in its place as
    // the sixth argument while the last stays *. The other kinds pass their own extension twice.
    const QString path = common::filedialog(QString(), 1, folder, a.title, a.filter, a.ext == QLatin1String("*")
                                                                                           ? QStringLiteral("zck")
                                                                                           : a.ext, a.ext);
    // Cancelling returns before the settings or the session are touched.
    if (path.isEmpty()) return false;
    const QString title = common::filetitle(path);
    if (s.projectdb) try {
            // A project list is recorded with its folder in front, as folder\title; the other
            // kinds record the title alone. Only an existing row is written, and a database error
            // here does not keep the file from being opened.
            project::writextxx(*s.projectdb, a.setting,
                               kind == 5 ? project::kProjectListFolder + QLatin1Char('\\') + title : title,
                               project::RowWrite::ExistingOnly);
        } catch (const db::DbError&) {
        }
    try {
        if (kind == 4) openzck(s.libraries, path);
        if (kind == 5) project::openprojectlist(s, path);
        if (kind == 6) openpwsbk(s.libraries, path);
    } catch (const std::exception&) {
        // A file that is no library leaves the pane as it was.
    }
    // True says that a file was chosen, not that it could be opened.
    return true;
}

// Enter released on a leaf of the quota, material or main-material tree
// moves the focus to the list.
class LeafEnter : public QObject {
public:
    // The filter is a child of the tree and is deleted with it, so the code that creates it keeps
    // no pointer. The list is held weakly because it may be destroyed first.
    LeafEnter(QTreeWidget* tree, grid::GridView* list) : QObject(tree), m_tree(tree), m_list(list) {
        tree->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Acting on the release lets the tree handle the key press first. The event is passed on
        // in any case, and a node with children keeps the focus.
        if (o == m_tree && e->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            QTreeWidgetItem* item = m_tree->currentItem();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item && item->childCount() == 0 && m_list)
                m_list->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QTreeWidget* m_tree;
    QPointer<grid::GridView> m_list;
};

}  // namespace

// Replaces the whole content, so earlier item pointers become invalid, and leaves every node
// expanded. Without a selected item no node is picked.
void filltree(QTreeWidget& tree, const LibraryTree& model, const QStandardItem* selected) {
    tree.clear();
    additems(nullptr, tree, model.invisibleRootItem(), selected);
    tree.expandAll();
}

void browsenode(project::ProjectWindow& w, int tree, QTreeWidgetItem* item) {
    grid::GridView* list = w.mstj(2);
    if (!list) return;
    // No item gives an empty caption and key; the browse still runs, so the list and the note
    // follow it.
    const BrowseNode node = item ? BrowseNode{item->text(0), item->data(0, Qt::UserRole).toString()} : BrowseNode{};
    const BrowseView v = browselibrary(w.session(), tree, node, *list->grid());
    if (v.treetip)
        if (QTreeWidget* t = w.tree1(tree)) t->setToolTip(*v.treetip);
    auto* note = w.findChild<QPlainTextEdit*>(QStringLiteral("Text5"));
    if (note && v.note) note->setPlainText(*v.note);
    if (note) {
        // The note takes the place of the empty list; a list filled from
        // another tree is shown again.
        const bool shown = v.noteshown.value_or(v.listed ? false : note->isVisible());
        // An explicit noteshown wins. Without one, a view that filled the list hides the note, and
        // a view that did not leaves the note as it was. Note and list are never both set visible.
        note->setVisible(shown);
        list->setVisible(!shown);
    }
}

void runlibrarytool(project::ProjectWindow& w, const QString& tool) {
    project::ProjectSession& s = w.session();
    const Tool* t = nullptr;
    for (const Tool& c : kTools)
        if (tool == QLatin1String(c.name)) t = &c;
    if (!t) return;
    // Read before browserkind is overwritten below; it tells a repeated click from a change of
    // library.
    const bool wasshown = s.browserkind == t->kind;
    const int previous = s.browserkind;
    presstool(w, tool);
    // Every library tool forgets the window's undo entries of the measure
    // and other-item tables.
    sheet::undoedit(s, 11, 1);
    showtree(w, t->tree);
    s.browserkind = t->kind;
    // Comes before the node is picked, since a refill would destroy the item.
    synctree(w, t->tree);
    QTreeWidget* tree = w.tree1(t->tree);
    if (!tree) return;
    // The bill, quota and material trees are browsed at once and never ask for a file.
    if (t->tree <= 3) {
        browsenode(w, t->tree, browsednode(*tree, t->tree));
        return;
    }
    // The first click on another library with a filled tree only shows it. With kind 2 shown,
    // butzc brings up tree 4 and stops here; clicking it again, or clicking it while its tree is
    // empty, asks for a file.
    if (!wasshown && tree->topLevelItemCount() > 0) return;
    // A file is asked for; without one the library shown before stays the
    // one the browser serves.
    if (choosefile(w, t->kind))
        synctree(w, t->tree, true);
    else
        s.browserkind = previous;
}

// Refills the trees whatever their mark says, then presses the tool and shows the tree of the
// current kind. It does not fill the list, and a kind that is not in the table presses nothing.
void showlibrarytrees(project::ProjectWindow& w) {
    for (const Tool& t : kTools) synctree(w, t.tree, true);
    for (const Tool& t : kTools)
        if (t.kind == w.session().browserkind) {
            presstool(w, QString::fromLatin1(t.name));
            showtree(w, t.tree);
        }
}

// Call it once for a window, after its session's trees exist: a tree without a model is skipped,
// and a second call would connect the tools again, so that one click ran twice.
void wirelibrarypane(project::ProjectWindow& w) {
    QPointer<project::ProjectWindow> pw(&w);
    project::ProjectSession& s = w.session();
    for (const Tool& t : kTools) {
        QTreeWidget* tree = w.tree1(t.tree);
        LibraryTree* model = modelof(s, t.tree);
        if (!tree || !model) continue;
        // A library opened or reopened marks its tree to be shown again.
        tree->setProperty(kStale, true);
        QPointer<QTreeWidget> pt(tree);
        // Only sets the mark. Loading a library can raise many model signals, and this way they
        // cost a single refill at the next use of the tool.
        auto stale = [pt] {
            if (pt) pt->setProperty(kStale, true);
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, tree, stale);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, tree, stale);
        QObject::connect(model, &QAbstractItemModel::modelReset, tree, stale);
        QObject::connect(model, &QAbstractItemModel::dataChanged, tree, stale);
        // The tree owns the new filter; with no list it does nothing.
        if (t.tree == 2 || t.tree == 3 || t.tree == 4) new LeafEnter(tree, w.mstj(2));
    }
    if (QTreeWidget* list = w.tree1(7)) list->setToolTip(project::kProjectListTip);
    if (QToolBar* bar = w.abar1(0))
        for (const Tool& t : kTools)
            if (QAction* a = bar->findChild<QAction*>(QString::fromLatin1(t.name)))
                QObject::connect(a, &QAction::triggered, &w, [pw, name = QString::fromLatin1(t.name)] {
                    if (pw) runlibrarytool(*pw, name);
                });
}

}  // namespace gj::libraries
