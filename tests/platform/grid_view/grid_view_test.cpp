// GridView offscreen: outline folding, editing with Enter and Esc, drop-down
// picks, cell buttons, frozen header, and Qt's model rules on its model.
#include "platform/grid/grid_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "platform/grid/grid_item_model.h"
#include "support/test_support.h"

using namespace gj::grid;

namespace {

// A small sheet: two header rows, a fixed sequence column, an outline of
// three levels in column 1.
std::unique_ptr<GridData> sheet(int extraRows = 0) {
    // Starts with the two header rows and five columns; the item rows are appended below, so the
    // first of them is row 2.
    auto g = std::make_unique<GridData>(2, 5, 2, 1);
    g->setRowTexts(0, 0, {"", "编码", "名称", "单价(元)", "单价(元)"});
    g->setRowTexts(1, 0, {"", "编码", "名称", "人工费", "材料费"});
    g->setRowMerge(0, true);
    g->setColMerge(1, true);
    g->setColMerge(2, true);
    // The six levels land on rows 2 to 7, so row 3 is a level 2 node with the level 3 rows 4 and 5
    // under it, and the sheet has 8 rows. Tests use these row numbers directly, so changing the
    // levels or their order here breaks them.
    const int levels[] = {1, 2, 3, 3, 2, 1};
    for (int level : levels) {
        const int r = g->appendRow();
        // The sequence number is the row less the header: row 3 gets "2" in column 0 and "L2-3" in
        // column 1.
        g->setRowTexts(r, 0, {QString::number(r - 1), QStringLiteral("L%1-%2").arg(level).arg(r), "项目"});
        g->setNode(r, true, level);
    }
    // Extra rows come after the outline, from row 8 on, with text in column 2 only and no node
    // set.
    for (int i = 0; i < extraRows; ++i) g->setText(g->appendRow(), 2, QStringLiteral("行%1").arg(i));
    g->setOutlineBar(true);
    g->setOutlineCol(1);
    g->setEditable(true);
    g->setColWidthTwips(1, 1500);
    return g;
}

// Owns a grid together with the view that shows it. The view is given a bare pointer to the grid,
// so the order of the members matters: the view is declared last and therefore destroyed first,
// while its grid still exists.
struct ShownView {
    std::unique_ptr<GridData> grid;
    std::unique_ptr<GridView> view;
    explicit ShownView(std::unique_ptr<GridData> g) : grid(std::move(g)) {
        view = std::make_unique<GridView>(grid.get());
        view->resize(500, 300);
        view->show();
        // Handles the pending show and layout events, so that tests can ask for cell rectangles
        // and click on them straight away.
        QApplication::processEvents();
    }
};

// Makes the cell current, asks the view to edit it and looks for a T among the viewport's
// children, where Qt puts item editors. The result is null when no editor opened or it is of
// another type, so callers check it before use. The view keeps ownership of the editor.
template <typename T>
T* openEditor(GridView& view, int row, int col) {
    view.setCurrentIndex(view.cellIndex(row, col));
    view.edit(view.cellIndex(row, col));
    QApplication::processEvents();
    return view.viewport()->findChild<T*>();
}

}  // namespace

TEST(GridView, ModelObeysQtsRulesThroughChanges) {
    auto g = sheet();
    GridItemModel model(g.get());
    // The tester follows the model's signals and aborts the program at the first broken rule, so
    // the changes below need no expectations of their own. It has to exist before the first
    // change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    g->insertRows(3, 2);
    g->removeRows(2, 1);
    // Growing from 5 to 8 columns and then shrinking to 3 covers both column insertion and column
    // removal.
    g->setColCount(8);
    g->setColCount(3);
    g->setFixedRows(1);
    g->setText(3, 2, "x");
    g->setBackColor({2, 0, 4, 2}, Qt::red);
    g->setBold({2, 0, 4, 2}, true);
    g->setCheck({2, 2, 3, 2}, CheckState::Ticked);
    g->setNode(4, true, 1);
    g->foldToLevel(0);
    // This grid has other dimensions than the one it replaces. Its 4 columns are what the last
    // check finds, since the two row count changes after the copy leave the columns alone.
    GridData other(7, 4, 2, 1);
    g->copyFrom(other, true);
    // Goes through a completely empty grid, without even header rows, before growing again.
    g->setRowCount(0);
    g->setRowCount(5);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 4);
}

TEST(GridView, ModelShowsFormatsChecksAndEscapedTooltips) {
    GridData g(3, 3, 1, 0);
    g.setColFormat(1, "0.00");
    g.setText(1, 1, "3.14159");
    g.setCheckBoxCol(2, true);
    g.setCheck(CellRange::cell(2, 2), CheckState::Ticked);
    g.setCellToolTip(CellRange::cell(1, 0), "<b>不是粗体</b> & <i>");
    g.setToolTip("工作内容:挖土\n附注说明:无");
    GridItemModel m(&g);
    // The display role gives the formatted text, while the edit role keeps all stored digits, so
    // opening an editor does not cut the value down to 3.14.
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "3.14");
    EXPECT_EQ(m.data(m.index(1, 1), Qt::EditRole).toString(), "3.14159");
    // In a check box column a cell that was never set reads as unchecked, whereas the header cell
    // of that column gives no check state at all.
    EXPECT_EQ(m.data(m.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m.data(m.index(2, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(m.data(m.index(0, 2), Qt::CheckStateRole).isValid());
    // A tooltip from data shows literally whatever markup it holds.
    const QString tip = m.data(m.index(1, 0), Qt::ToolTipRole).toString();
    // Reading the tip back through a rich text document tests what a person would see, whichever
    // way the markup was escaped.
    QTextDocument doc;
    doc.setHtml(tip);
    EXPECT_EQ(doc.toPlainText(), "<b>不是粗体</b> & <i>");
    // Plain text passes as it is; a cell without its own tip shows the grid's.
    EXPECT_EQ(m.data(m.index(1, 1), Qt::ToolTipRole).toString(), "工作内容:挖土\n附注说明:无");
    // The same index is asked before and after the switch, so the flags must follow the grid's
    // current state. Row 0 is a header row and stays closed to editing either way.
    EXPECT_FALSE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable);  // the grid is not editable
    g.setEditable(true);
    EXPECT_TRUE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(GridView, ClickingAnOutlineBoxFoldsTheSubtree) {
    ShownView s(sheet());
    GridView& v = *s.view;
    // Row 3 (level 2) holds rows 4 and 5 (level 3).
    const QRect box = v.outlineBoxRect(3, 1);
    // A null rectangle means the row has no box, and there would be nothing to click on.
    ASSERT_FALSE(box.isNull());
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(s.grid->isCollapsed(3));
    EXPECT_TRUE(v.isRowHidden(4));
    EXPECT_TRUE(v.isRowHidden(5));
    EXPECT_FALSE(v.isRowHidden(3));
    EXPECT_FALSE(v.isRowHidden(6));
    EXPECT_EQ(s.grid->rowCount(), 8);  // the rows stay
    // The box works as a toggle: the second click on it opens the subtree again.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.outlineBoxRect(3, 1).center());
    EXPECT_FALSE(v.isRowHidden(4));
    // Folding from the model shows in the view too; data-hidden rows stay hidden.
    s.grid->setRowHidden(7, true);
    s.grid->foldToLevel(1);
    // Folding to level 1 still leaves the level 2 rows 3 and 6 on show and hides the level 3 rows
    // 4 and 5. Row 7 is a level 1 row, hidden only by its own flag.
    for (int r = 2; r < 8; ++r) EXPECT_EQ(v.isRowHidden(r), r == 4 || r == 5 || r == 7) << r;
    // Row 5 is out of sight because of the fold above it, so showing it has to undo that fold.
    s.grid->showRow(5);
    EXPECT_FALSE(v.isRowHidden(5));
}

TEST(GridView, EnterEndsAnEditWithAfterEditAndTheOldText) {
    ShownView s(sheet());
    s.grid->setText(3, 2, "旧名称");
    QStringList events;
    // The slot reads the cell while the signal is being sent, so the new text must already be
    // stored by then; the old one comes only as an argument. Passing both texts to one arg() call
    // keeps a percent sign in the first from being taken as a place marker.
    QObject::connect(s.grid.get(), &GridData::afterEdit, [&](int r, int c, const QString& old) {
        events << QStringLiteral("%1,%2 %3 -> %4").arg(r).arg(c).arg(old, s.grid->text(r, c));
    });
    auto* editor = openEditor<QLineEdit>(*s.view, 3, 2);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "旧名称");
    editor->setText("新名称");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's stock item delegate queues the commit on Return, so events are run before the result is
    // read.
    QApplication::processEvents();
    // Comparing the whole list also proves that afterEdit came exactly once.
    EXPECT_EQ(events, QStringList{"3,2 旧名称 -> 新名称"});
    EXPECT_FALSE(s.grid->isEditing());
}

TEST(GridView, EscCancelsAnEdit) {
    ShownView s(sheet());
    s.grid->setText(3, 2, "旧名称");
    QSignalSpy after(s.grid.get(), &GridData::afterEdit);
    auto* editor = openEditor<QLineEdit>(*s.view, 3, 2);
    ASSERT_NE(editor, nullptr);
    editor->setText("不要");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // The editor already held other text, yet a cancelled edit sends no afterEdit, keeps the
    // stored text and ends the editing state.
    EXPECT_EQ(after.count(), 0);
    EXPECT_EQ(s.grid->text(3, 2), "旧名称");
    EXPECT_FALSE(s.grid->isEditing());
}

TEST(GridView, BeforeEditCanRefuseTheEditor) {
    ShownView s(sheet());
    // The answer goes back through the bool reference, so the slot must run inside the emit. It
    // refuses column 2 only, and column 3 of the same row still opens.
    QObject::connect(s.grid.get(), &GridData::beforeEdit, [](int, int c, bool& cancel) { cancel = c == 2; });
    EXPECT_EQ(openEditor<QLineEdit>(*s.view, 3, 2), nullptr);
    EXPECT_NE(openEditor<QLineEdit>(*s.view, 3, 3), nullptr);
}

TEST(GridView, KeysOutsideAnEditGoToKeyDown) {
    ShownView s(sheet());
    QList<int> keys;
    QObject::connect(s.grid.get(), &GridData::keyDown, [&](int key, Qt::KeyboardModifiers, bool& handled) {
        keys << key;
        // Return is claimed by the slot and Down is not. Starting from row 3, only the Down may
        // move the current cell, which gives row 4 below.
        handled = key == Qt::Key_Return;
    });
    s.view->setFocus();
    s.view->setCurrentIndex(s.view->cellIndex(3, 2));
    QTest::keyClick(s.view.get(), Qt::Key_Return);
    QTest::keyClick(s.view.get(), Qt::Key_Down);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Return, Qt::Key_Down}));
    EXPECT_EQ(s.grid->currentRow(), 4);  // an unhandled key keeps its usual effect
}

TEST(GridView, ComboPickPutsTheFirstColumnIntoTheCell) {
    ShownView s(sheet());
    // Bars separate the entries and tabs the columns within one, and the bar at the end adds no
    // entry, so this makes three entries of two columns. The cell holds the first column: "0"
    // preselects entry 0.
    s.grid->setColComboList(3, QStringLiteral("0\t不取费|10\t建筑工程|19\t安装工程|"));
    s.grid->setText(4, 3, "0");
    QStringList events;
    QObject::connect(s.grid.get(), &GridData::comboPicked, [&](int r, int c, int i, const QStringList& cols) {
        events << QStringLiteral("pick %1,%2 #%3 %4").arg(r).arg(c).arg(i).arg(cols.join('/'));
    });
    QObject::connect(s.grid.get(), &GridData::afterEdit, [&](int r, int c, const QString& old) {
        events << QStringLiteral("after %1,%2 %3 -> %4").arg(r).arg(c).arg(old, s.grid->text(r, c));
    });
    auto* combo = openEditor<QComboBox>(*s.view, 4, 3);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->model()->columnCount(), 2);  // both columns show in the list
    EXPECT_EQ(combo->currentIndex(), 0);
    // QComboBox sends activated only for a choice made by a person, so the test emits it itself;
    // setting the current index would not count as a pick.
    emit combo->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(s.grid->text(4, 3), "19");
    // The order is part of the rule: comboPicked with all columns of the entry first, then
    // afterEdit with the cell already changed.
    EXPECT_EQ(events, (QStringList{"pick 4,3 #2 19/安装工程", "after 4,3 0 -> 19"}));
}

TEST(GridView, EditableListTakesTypedText) {
    ShownView s(sheet());
    // This list begins with a bar and its combo is editable, unlike the list without a leading bar
    // in the test above. The text typed below is none of its entries.
    s.grid->setColComboList(2, "|100m3|10m3|m3");
    auto* combo = openEditor<QComboBox>(*s.view, 3, 2);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    combo->setEditText("樘");
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(s.grid->text(3, 2), "樘");
}

TEST(GridView, CellButtonClickIsReported) {
    ShownView s(sheet());
    // Three dots in place of a list give the cells a button instead of a drop-down.
    s.grid->setComboList("...");
    QSignalSpy clicked(s.grid.get(), &GridData::cellButtonClicked);
    s.grid->setCurrentCell(4, 2);
    QApplication::processEvents();
    const QRect button = s.view->cellButtonRect(4, 2);
    ASSERT_FALSE(button.isNull());
    EXPECT_TRUE(s.view->cellButtonRect(3, 2).isNull());  // only the current cell shows it
    QTest::mouseClick(s.view->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 4);
    EXPECT_EQ(clicked[0][1].toInt(), 2);
    // The editor of such a cell carries the button too.
    auto* editor = openEditor<QWidget>(*s.view, 4, 2);
    ASSERT_NE(editor, nullptr);
    // The button is found by its object name, so renaming it in the view breaks this lookup.
    auto* tool = s.view->viewport()->findChild<QToolButton*>("gridCellButton");
    ASSERT_NE(tool, nullptr);
    tool->click();
    EXPECT_EQ(clicked.count(), 2);
}

TEST(GridView, CheckBoxClickIsAnEdit) {
    ShownView s(sheet());
    s.grid->setCheckBoxCol(4, true);
    QSignalSpy after(s.grid.get(), &GridData::afterEdit);
    const QRect cell = s.view->visualRect(s.view->cellIndex(3, 4));
    // The box sits at the left of the cell.
    QTest::mouseClick(s.view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_EQ(s.grid->check(3, 4), CheckState::Ticked);
    // Press and release together count as one edit.
    EXPECT_EQ(after.count(), 1);
}

TEST(GridView, HeaderStaysFrozenAndMerged) {
    // With 60 extra rows the sheet is much taller than the 300 pixel view, so there is something
    // to scroll.
    ShownView s(sheet(60));
    GridView& v = *s.view;
    EXPECT_EQ(v.rowSpan(0, 1), 2);     // 编码 over both header rows
    EXPECT_EQ(v.columnSpan(0, 3), 2);  // 单价(元) over two columns
    // Row 1 holds two different texts in these columns, and row merging is switched on for row 0
    // only.
    EXPECT_EQ(v.columnSpan(1, 3), 1);
    // At 96 dots per inch a pixel is 15 twips, and 1500 / 15 = 100.
    EXPECT_EQ(v.columnWidth(1), 100);  // 1500 twips
    const int header = v.frozenHeight();
    EXPECT_EQ(header, 2 * v.rowHeight(0));
    v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum());
    QApplication::processEvents();
    auto* top = v.frozenRowsView();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->height(), header);
    EXPECT_EQ(top->verticalScrollBar()->value(), 0);  // the header rows do not scroll
    // Moving to a row scrolls it into view below the header, not under it.
    v.scrollTo(v.cellIndex(10, 2));
    // The view stood at its end, so row 10 is reached by scrolling up, the direction in which a
    // row would otherwise stop at the top edge, behind the frozen header.
    EXPECT_GE(v.visualRect(v.cellIndex(10, 2)).top(), header);
    // Hidden columns and rows follow the data.
    s.grid->setColHidden(3, true);
    s.grid->setRowHidden(12, true);
    EXPECT_TRUE(v.isColumnHidden(3));
    // The frozen header is a view of its own, so a hidden column must be hidden in both or the
    // header would no longer line up.
    EXPECT_TRUE(top->isColumnHidden(3));
    EXPECT_TRUE(v.isRowHidden(12));
}

TEST(GridView, CurrentCellAndSelectionLiveInTheModel) {
    ShownView s(sheet());
    QSignalSpy moved(s.grid.get(), &GridData::currentCellChanged);
    s.view->setCurrentIndex(s.view->cellIndex(5, 2));
    EXPECT_EQ(s.grid->currentRow(), 5);
    EXPECT_EQ(s.grid->currentCol(), 2);
    EXPECT_EQ(moved.count(), 1);
    // The first move came from the view and had to reach the grid; this one goes the other way.
    s.grid->setCurrentCell(6, 3);
    // The selection spans from the current cell (6, 3) to this end, which may lie above it: rows 4
    // to 6, columns 3 and 4. Cell (5, 3) is inside and (3, 3) is not.
    s.grid->setSelectionEnd(4, 4);
    EXPECT_EQ(s.view->currentIndex(), s.view->cellIndex(6, 3));
    EXPECT_TRUE(s.view->selectionModel()->isSelected(s.view->cellIndex(4, 4)));
    EXPECT_TRUE(s.view->selectionModel()->isSelected(s.view->cellIndex(5, 3)));
    EXPECT_FALSE(s.view->selectionModel()->isSelected(s.view->cellIndex(3, 3)));
    // One signal for each of the two moves: neither the selection end nor the syncing between view
    // and grid adds another.
    EXPECT_EQ(moved.count(), 2);
}

TEST(GridView, ColumnsSizeToTheirContentsOnRequest) {
    ShownView s(sheet());
    s.grid->setText(3, 2, QStringLiteral("一个相当长的项目名称，用来撑宽这一列的内容"));
    // 300 twips are 20 pixels, far too narrow for the text, so a width above 200 can only come
    // from the sizing.
    s.grid->setColWidthTwips(2, 300);
    s.grid->autoSizeColumns(2, 2);
    EXPECT_GT(s.view->columnWidth(2), 200);
    // The new width is also written back to the data, in twips.
    EXPECT_EQ(s.grid->colWidthTwips(2), pixelsToTwips(s.view->columnWidth(2)));
}

TEST(GridView, DraggingAHeaderBorderResizesTheColumn) {
    ShownView s(sheet());
    GridView& v = *s.view;
    QSignalSpy resized(s.grid.get(), &GridData::columnResized);
    auto* top = v.frozenRowsView();
    ASSERT_NE(top, nullptr);
    // The right border of column 2 in the coordinates of the frozen view, since that is the widget
    // the mouse events go to.
    const int right = top->columnViewportPosition(2) + top->columnWidth(2);
    const int y = v.rowHeight(0) / 2;
    const int before = v.columnWidth(2);
    QTest::mousePress(top->viewport(), Qt::LeftButton, {}, QPoint(right, y));
    // The move is built by hand so that it carries the held left button, as a real drag does.
    QMouseEvent move(QEvent::MouseMove, QPointF(right + 40, y),
                     top->viewport()->mapToGlobal(QPointF(right + 40, y)), Qt::LeftButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(top->viewport(), &move);
    QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, QPoint(right + 40, y));
    // The whole drag gives one report, whose first argument is the column.
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized[0][0].toInt(), 2);
    EXPECT_EQ(v.columnWidth(2), before + 40);
    EXPECT_EQ(s.grid->colWidthTwips(2), pixelsToTwips(before + 40));
}

TEST(GridView, CommandsCanOpenACellEditor) {
    ShownView s(sheet());
    s.grid->startEdit(4, 2);
    // The command goes to the grid, and the view needs a turn of the event loop to open the
    // editor.
    QApplication::processEvents();
    EXPECT_EQ(s.grid->currentRow(), 4);
    EXPECT_TRUE(s.grid->isEditing());
    EXPECT_NE(s.view->viewport()->findChild<QLineEdit*>(), nullptr);
    s.grid->startEdit(0, 2);  // header cells are never edited
    QApplication::processEvents();
    // The refused request does not move the current cell either; it stays where the first command
    // put it.
    EXPECT_EQ(s.grid->currentRow(), 4);
}
