/*
 * Shows a price library as a chapter tree, a materials grid and a components grid, and passes each
 * edit, tool and cell event to the PriceLibraryWindow engine. The base frame calls the overrides
 * here with a grid number, 0 for materials and 1 for components. refresh() is the way back: it
 * sets the title, tool states, grid colour, search lists and shown chapter from the engine.
 * Chapter renames come straight from the tree's itemChanged signal, so code that fills the tree
 * has to keep that handler quiet through m_filling.
 */
#include "prices/forms/frmjgk.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libraries/quota_library_window.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/input_line.h"
#include "prices/forms/material_bar.h"

namespace gj::prices {

// The order of the steps matters: the tools and both grids must exist before the closing
// refresh(), which uses them, and grid 1 must be added before buildsplitters() receives it.
Frmjgk::Frmjgk(const QString& programFolder, const libraries::LibraryLevels& levels, QWidget* owner)
    : LibraryWindowFrame(owner), m_engine(std::make_unique<PriceLibraryWindow>(programFolder, levels)) {
    setObjectName(QStringLiteral("Frmjgk"));
    // The access word is typed unseen.
    m_engine->inputbox = [this](const QString& prompt, const QString& title) {
        // The engine passes the prompt first and the title second, while inputline() takes them
        // the other way round.
        return ui::inputline(this, title, prompt, true);
    };
    buildbar();

    buildchaptertree(60);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // itemChanged also fires for changes made by code, so without this test filling the tree
        // would send its nodes to the engine as renames.
        if (m_filling) return;
        const QString sybid = item->data(0, kChapterRole).toString();
        // When the engine refuses the new name, the node still shows what the user typed, so the
        // loop below puts back the text the engine holds for that chapter.
        if (m_engine->renamechapter(sybid, item->text(0))) return;
        for (const MaterialChapter& c : m_engine->chapters())
            if (c.sybid == sybid) {
                // Without the blocker setText() would emit itemChanged again and the restored name
                // would be sent as another rename.
                const QSignalBlocker b(m_tree);
                item->setText(0, c.text);
                break;
            }
    });

    addgrid(0, m_engine->materialgrid());
    addgrid(1, m_engine->componentgrid());
    buildsplitters(m_grid[1]);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(m_split[1], 1);
    resize(1100, 700);
    // 230 + 870 fills the width of 1100. The heights of 440 and 220 below share the room two to
    // one and leave 40 of the 700 for the bar.
    m_split[1]->setSizes({230, 870});
    m_split[0]->setSizes({440, 220});
    refresh();
}

Frmjgk::~Frmjgk() = default;

void Frmjgk::buildbar() {
    m_bar->setObjectName(QStringLiteral("ABar1"));
    m_title = addlibrarylabel(m_bar);
    addtool("butedit", QStringLiteral("编辑"), QStringLiteral("进入编辑状态"), [this] { m_engine->toggleedit(); })
        ->setCheckable(true);
    m_bar->addSeparator();
    addtool("butcr", QStringLiteral("插入"), QStringLiteral("插入"), [this] { m_engine->insert(); });
    addtool("butsc", QStringLiteral("删除"), QStringLiteral("删除"), [this] { m_engine->remove(); });
    addtool("butjs", QStringLiteral("计算"), QStringLiteral("计算材料价格"), [this] { m_engine->recalcmix(); });
    m_bar->addSeparator();
    m_findjg = addsearchbox(m_bar, QStringLiteral("记录"), QStringLiteral("findjg"));
    m_findfh = addsearchbox(m_bar, QStringLiteral("字符"), QStringLiteral("findfh"));
    addtool("find", QStringLiteral("查找"), QStringLiteral("查找记录或字符"),
        [this] { m_engine->search(m_findjg->currentText(), m_findfh->currentText()); });
    m_bar->addSeparator();
    addtool("butdr", QStringLiteral("导入"), QStringLiteral("导入补充材料"), [this] { m_engine->importsupplement(); });
}

void Frmjgk::celledited(int grid, int row, int col, const QString& oldtext) {
    if (grid == 0)
        m_engine->materialcelledited(row, col, oldtext);
    else
        m_engine->componentcelledited(row, col, oldtext);
}

// Only the code column opens the picker. A row without a code passes two empty strings, and the
// chapter lookup is skipped.
void Frmjgk::cellbutton(int row, int col) {
    if (col != kCompCode || !openpicker) return;
    const QString cjid = m_engine->componentgrid().text(row, kCompCode);
    openpicker(cjid, cjid.isEmpty() ? QString() : m_engine->materialchapter(cjid));
}

void Frmjgk::takepickertarget() {
    if (m_engine->onpickertarget) m_engine->onpickertarget();
}

// Nodes are replaced only when the library opened; refresh() follows in both cases, so the tools
// and title match the engine after a failure too.
bool Frmjgk::dkdek(const QString& file) {
    const bool ok = m_engine->dkdek(file);
    if (ok) buildtree();
    refresh();
    return ok;
}

void Frmjgk::emptylist() {
    m_engine->emptylist();
    refresh();
}

// m_filling is raised for the whole fill, so that the itemChanged handler ignores the new nodes.
void Frmjgk::buildtree() {
    m_filling = true;
    filltree(m_tree, m_engine->chapters(), true);
    m_filling = false;
}

// Walks the nodes at every depth and returns the first with this id, or nullptr.
QTreeWidgetItem* Frmjgk::chapternode(const QString& sybid) const {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kChapterRole).toString() == sybid) return *it;
    return nullptr;
}

void Frmjgk::choosechapter(QTreeWidgetItem* item) {
    if (!item) return;
    // The lambda captures the parameter by reference, so it must not be kept beyond this call.
    run([&] {
        m_engine->selectchapter(item->data(0, kChapterRole).toString());
        // Row and column are read after selectchapter(), so the cell entered is the current one of
        // the newly listed chapter.
        m_engine->entercell(0, m_engine->materialgrid().currentRow(), m_engine->materialgrid().currentCol());
    });
}

void Frmjgk::bcjg(int lb, const libraries::PickedMaterial& m) {
    run([&] { m_engine->bcjg(lb, m); });
}

void Frmjgk::setlevelcaption(const QString& caption) {
    m_engine->setlevelcaption(caption);
    refresh();
}

void Frmjgk::refresh() {
    setWindowTitle(m_engine->caption());
    m_title->setText(m_engine->librarytitle());
    m_title->setVisible(m_engine->isopen());
    // Clicking a checkable tool flips it at once; setting it from the engine here undoes the flip
    // if the edit mode did not change.
    tool(QStringLiteral("butedit"))->setChecked(m_engine->editpressed());
    tool(QStringLiteral("butcr"))->setEnabled(m_engine->insertenabled());
    tool(QStringLiteral("butsc"))->setEnabled(m_engine->deleteenabled());
    tool(QStringLiteral("butjs"))->setEnabled(m_engine->calcenabled());
    tool(QStringLiteral("butdr"))->setEnabled(m_engine->importenabled());
    // The palette is copied and only its Base colour replaced, so the grid's other colours stay.
    QPalette p = m_grid[0]->palette();
    p.setColor(QPalette::Base, libraries::librarycolour(m_engine->materialback()));
    m_grid[0]->setPalette(p);
    syncsearchbox(m_findjg, m_engine->searchlists().records);
    syncsearchbox(m_findfh, m_engine->searchlists().characters);
    showchapternode(m_tree, m_engine->listedchapter());
}

}  // namespace gj::prices
