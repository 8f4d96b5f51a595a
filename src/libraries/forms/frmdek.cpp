/*
 * Builds the widgets of the quota library window and wires them to a QuotaLibraryWindow, the
 * engine that holds the data and carries out the actions. User input goes down to the engine as
 * calls, and refresh copies the engine's captions, button states, colours and notes back into the
 * widgets. Actions passed through run also show the quota that has become current. m_filling marks
 * the times when code, not the user, fills widgets, so their change signals are not sent back as
 * edits. The chapter tree stays empty until dkdek opens a library and buildtree runs.
 */
#include "libraries/forms/frmdek.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libraries/forms/conversion_tab.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/input_line.h"

namespace gj::libraries {

namespace {
// Item data role holding the chapter id. buildtree stores it, and renaming, chapternode and
// choosechapter read it back to find the chapter behind a node.
constexpr int kChapterRole = Qt::UserRole + 1;
}

// The engine is created in the initialiser list because the grids added below display its data.
// The closing refresh touches the tools, the search box, the quota grid and the three notes, so it
// has to stay after all of them are built.
Frmdek::Frmdek(const QString& programFolder, const LibraryLevels& levels, QWidget* owner)
    : LibraryWindowFrame(owner), m_engine(std::make_unique<QuotaLibraryWindow>(programFolder, levels)) {
    setObjectName(QStringLiteral("Frmdek"));
    setWindowTitle(kDekCaption);
    // The access word of 用户登陆 is typed unseen; amounts are shown.
    m_engine->inputbox = [this](const QString& prompt, const QString& title) {
        // The hook receives the prompt before the title, while inputline is given the title first.
        return ui::inputline(this, title, prompt, title == QStringLiteral("用户登陆"));
    };
    buildbar();

    buildchaptertree(180);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Setting text, data or flags on an item also emits itemChanged; without this test,
        // filling the tree would rename chapters.
        if (m_filling) return;
        const qint64 id = item->data(0, kChapterRole).toLongLong();
        // When the engine refuses the new name, the node gets its stored text back. The blocker
        // keeps that setText from arriving here as another rename.
        if (!m_engine->renamechapter(id, item->text(0))) {
            const int i = m_engine->chapterindex(id);
            const QSignalBlocker b(m_tree);
            if (i >= 0) item->setText(0, m_engine->chapters()[i].text);
        }
    });

    addgrid(0, m_engine->quotagrid());
    addgrid(1, m_engine->compgrid());

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(m_grid[1], QStringLiteral("子目工料机"));
    const QStringList notes{QStringLiteral("章节说明"), QStringLiteral("子目说明"), QStringLiteral("附注说明")};
    for (int i = 0; i < 3; ++i) {
        m_note[i] = new QPlainTextEdit(this);
        m_note[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_note[i]->setToolTip(QStringLiteral("备注说明"));
        m_note[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_note[i]->setFont(QFont(QStringLiteral("宋体"), 9));
        m_tabs->addTab(m_note[i], notes[i]);
        // Every change of the text goes straight to savenote. Text that refreshnotes puts in is
        // skipped, as it came from the engine.
        connect(m_note[i], &QPlainTextEdit::textChanged, this, [this, i] {
            if (!m_filling) m_engine->savenote(i, m_note[i]->toPlainText());
        });
    }
    m_conv = new ConversionTab(this);
    m_tabs->addTab(m_conv, QStringLiteral("子目换算"));
    m_engine->onconversion = [this](const QString& code) { m_conv->xsdehs(code); };
    // Index 4 is 子目换算 because of the order of the addTab calls: the composition is 0, the three
    // notes are 1 to 3. Adding or moving a tab means changing this number.
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { m_engine->conversionshown = index == 4; });

    buildsplitters(m_tabs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(m_hbbar);
    layout->addWidget(m_split[1], 1);
    resize(1000, 680);
    m_split[1]->setSizes({240, 760});
    m_split[0]->setSizes({380, 260});
    refresh();
}

Frmdek::~Frmdek() = default;

void Frmdek::buildbar() {
    m_bar->setObjectName(QStringLiteral("dek"));
    m_bar->addWidget(new QLabel(QStringLiteral("地区类别"), m_bar));
    m_gclb = new QComboBox(m_bar);
    m_gclb->setObjectName(QStringLiteral("comgclb"));
    m_bar->addWidget(m_gclb);
    connect(m_gclb, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_filling) m_engine->setgclb(t);
    });
    m_bar->addSeparator();
    addtool("butedit", QStringLiteral("编辑"), QStringLiteral("进入编辑状态"), [this] { m_engine->toggleedit(); })
        ->setCheckable(true);
    addtool("butdr", QStringLiteral("导入"), QStringLiteral("导入补充定额"), [this] { m_engine->importsupplement(); });
    m_bar->addSeparator();
    addtool("butcr", QStringLiteral("插入"), QStringLiteral("插入"), [this] { m_engine->insert(); });
    m_bar->addSeparator();
    addtool("butsc", QStringLiteral("删除"), QStringLiteral("删除"), [this] { m_engine->remove(); });
    m_bar->addSeparator();
    // The two merge boxes are created further down; the lambda reads them only when it runs, so
    // the order here does no harm.
    addtool("buthb", QStringLiteral("合成"), QStringLiteral("合成多个定额为一个定额"),
        [this] { m_engine->merge(m_hb1->text(), m_hbdeh->text()); });
    m_bar->addSeparator();
    m_bar->addWidget(new QLabel(QStringLiteral("记录"), m_bar));
    m_find = new QComboBox(m_bar);
    m_find->setObjectName(QStringLiteral("findjg"));
    m_find->setEditable(true);
    // Enter must not add the typed text as an entry: refreshtools compares the entry count with
    // the engine's list to decide whether to refill.
    m_find->setInsertPolicy(QComboBox::NoInsert);
    m_find->setMinimumWidth(120);
    m_bar->addWidget(m_find);
    addtool("find", QStringLiteral("查找"), QStringLiteral("查找记录或字符"),
        [this] { m_engine->search(m_find->currentText()); });
    m_bar->addSeparator();
    addtool("butjs", QStringLiteral("计算"), QStringLiteral("计算定额基价"), [this] { m_engine->recalcquota(); });

    m_hbbar = new QToolBar(this);
    m_hbbar->setObjectName(QStringLiteral("hb"));
    m_hbbar->addWidget(new QLabel(QStringLiteral("定额编号"), m_hbbar));
    m_hb1 = new QLineEdit(m_hbbar);
    m_hb1->setObjectName(QStringLiteral("hb1"));
    m_hb1->setMinimumWidth(240);
    m_hbbar->addWidget(m_hb1);
    m_hbbar->addSeparator();
    m_hbbar->addWidget(new QLabel(QStringLiteral("新定额编号"), m_hbbar));
    m_hbdeh = new QLineEdit(m_hbbar);
    m_hbdeh->setObjectName(QStringLiteral("hbdeh"));
    m_hbbar->addWidget(m_hbdeh);
}

// Compares the current quota before and after the action and shows it when either the code or the
// row differs. For example, a deletion that leaves row 3 current but with another code shows that
// code, and so does a move of the same code from row 3 to row 4. With no current code nothing is
// shown, but refresh still runs.
void Frmdek::run(const std::function<void()>& action) {
    m_busy = true;
    const QString before = m_engine->currentcode();
    const int row = m_engine->quotagrid().currentRow();
    action();
    // A new current item of the quota grid shows itself, as entering it does.
    const QString after = m_engine->currentcode();
    if (!after.isEmpty() && (after != before || row != m_engine->quotagrid().currentRow()))
        m_engine->showquota(after);
    m_busy = false;
    refresh();
}

// Grid 0 is the quota grid and grid 1 the composition. The picker is hidden just in the managing
// modes, before the engine handles the cell.
void Frmdek::entercell(int grid, int row, int col) {
    if (grid == 1 && m_engine->managing() && hidepicker) hidepicker();
    m_engine->entercell(grid, row, col);
}

void Frmdek::celledited(int grid, int row, int col, const QString& oldtext) {
    if (grid == 0)
        m_engine->quotacelledited(row, col, oldtext);
    else
        m_engine->compcelledited(row, col, oldtext);
}

// Buttons outside column 1 do nothing. The picker opens with the material code of the row and the
// chapter the engine finds for it.
void Frmdek::cellbutton(int row, int col) {
    if (col != 1 || !openpicker) return;
    const QString cjid = m_engine->compgrid().text(row, 1);
    openpicker(cjid, m_engine->materialchapter(cjid));
}

void Frmdek::takepickertarget() {
    if (m_engine->onpickertarget) m_engine->onpickertarget();
}

// The tree and tools are rebuilt even when opening fails, so they match whatever the engine holds
// afterwards. The conversion editor is handed the engine's database on each call.
bool Frmdek::dkdek(const QString& file) {
    const bool ok = m_engine->dkdek(file);
    m_conv->editor().setdatabase(m_engine->database());
    buildtree();
    refresh();
    return ok;
}

bool Frmdek::chaptersempty() const { return m_tree->topLevelItemCount() == 0; }

void Frmdek::emptylists() {
    m_engine->emptylists();
    refresh();
}

// A chapter's parent is an index into the same list, so a parent must come before its children.
// Parents -1, 0, 1 give a chain of three levels; -1, 0, 0 give one top node with two children.
void Frmdek::buildtree() {
    m_filling = true;
    m_tree->clear();
    QList<QTreeWidgetItem*> items;
    for (const DekChapter& c : m_engine->chapters()) {
        auto* item = c.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[c.parent]);
        item->setText(0, c.text);
        item->setData(0, kChapterRole, c.id);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        items << item;
    }
    {
        const QSignalBlocker b(m_gclb);
        m_gclb->clear();
        m_gclb->addItems(m_engine->classes());
        // If the engine's class matches no entry, the first one added stays selected.
        m_gclb->setCurrentText(m_engine->gclb());
        m_gclb->setEnabled(m_engine->classesenabled());
    }
    m_filling = false;
}

QTreeWidgetItem* Frmdek::chapternode(qint64 id) const {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kChapterRole).toLongLong() == id) return *it;
    return nullptr;
}

// run shows a quota just when the code or row changed. The explicit showquota also covers choosing
// a chapter that leaves both as they were.
void Frmdek::choosechapter(QTreeWidgetItem* item) {
    if (!item) return;
    run([&] {
        m_engine->showchapter(item->data(0, kChapterRole).toLongLong());
        const QString code = m_engine->currentcode();
        if (!code.isEmpty()) m_engine->showquota(code);
    });
}

void Frmdek::bcjg(int kind, const PickedMaterial& m) {
    run([&] { m_engine->bcjg(kind, m); });
}

void Frmdek::refreshtools() {
    setWindowTitle(m_engine->caption());
    // A click flips a checkable button by itself; this brings it back in line with the engine's
    // mode.
    tool(QStringLiteral("butedit"))->setChecked(m_engine->editpressed());
    tool(QStringLiteral("butdr"))->setEnabled(m_engine->importenabled());
    tool(QStringLiteral("butcr"))->setEnabled(m_engine->insertenabled());
    tool(QStringLiteral("butsc"))->setEnabled(m_engine->deleteenabled());
    tool(QStringLiteral("butjs"))->setEnabled(m_engine->calcenabled());
    QPalette p = m_grid[0]->palette();
    p.setColor(QPalette::Base, librarycolour(m_engine->quotaback()));
    m_grid[0]->setPalette(p);
    const QStringList list = m_engine->searchlist();
    // Clearing and refilling the box would replace what the user typed, so the text is saved and
    // put back with signals blocked.
    if (m_find->count() != list.size()) {
        const QString text = m_find->currentText();
        const QSignalBlocker b(m_find);
        m_find->clear();
        m_find->addItems(list);
        m_find->setCurrentText(text);
    }
}

void Frmdek::refreshnotes() {
    m_filling = true;
    // Unchanged notes are left alone, since setPlainText moves the cursor to the start and drops
    // the undo history, which would disturb someone typing.
    for (int i = 0; i < 3; ++i)
        if (m_note[i]->toPlainText() != m_engine->note(i)) m_note[i]->setPlainText(m_engine->note(i));
    m_filling = false;
}

void Frmdek::refresh() {
    refreshtools();
    refreshnotes();
}

}  // namespace gj::libraries
