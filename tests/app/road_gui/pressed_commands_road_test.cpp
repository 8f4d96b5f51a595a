// Commands pressed in the window as a new user presses them (mouse on the
// cell, toolbar, keys, dialog buttons), offscreen: each does in the window
// what its function does, or says why it did nothing, and the project
// file holds what the window shows.
#include <QAbstractItemView>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "demo_estimate.h"
#include "exchange/forms/frmdrxm.h"
#include "libraries/quota_combination.h"
#include "project/forms/frmxmname.h"
#include "sheet/row_clipboard.h"
#include "sheet/row_order.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class PressedRoad : public DemoEstimate {
protected:
    QString text(const QString& sql, const QVariantList& params) {
        return session()->projectdb->scalar(sql, params).toString();
    }
    using DemoEstimate::text;
    using DemoEstimate::number;
    using RoadFixture::number;
    int count(const QString& sql, const QVariantList& params = {}) {
        return session()->projectdb->scalar(sql, params).toInt();
    }
    // A click on the tick box of a cell of grid n, where it is drawn (at the
    // cell's left).
    void clickbox(int n, int row, int col) {
        grid::GridView* view = window()->mstj(n);
        ASSERT_TRUE(view && view->isVisible()) << "grid " << n << " is not shown";
        const QModelIndex at = view->cellIndex(row, col);
        view->scrollTo(at);
        const QRect cell = view->visualRect(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
        settle();
    }
    // The project saved through its tool, and the rows `sql` selects from
    // the file written, a line each with their fields joined by "|".
    QStringList saved(const QString& sql, const QVariantList& params = {}) {
        click(QStringLiteral("miFSave"));
        db::Database file;
        file.open(session()->projectpath, db::OpenMode::ReadOnly);
        return rowsof(file, sql, params);
    }
    // The library node whose text holds `text`, in the tree of the library
    // the pane's tool `tool` shows, clicked.
    void picklibrarynode(const char* tool, int tree, const QString& text) {
        QAction* a = window()->abar1(0)->findChild<QAction*>(QString::fromLatin1(tool));
        ASSERT_TRUE(a) << tool;
        a->trigger();
        settle();
        QTreeWidget* t = window()->tree1(tree);
        const auto found = t->findItems(text, Qt::MatchContains | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        t->scrollToItem(found[0]);
        t->setCurrentItem(found[0]);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(found[0]).center());
        settle();
    }
    // 插入 with the mouse on the sheet row named `heading`, then the quota's
    // code and quantity typed into the new row; its id.
    qint64 quotaunder(const QString& heading, const QString& code, double quantity) {
        clickcell(1, sheetrow(heading), 2);
        click(QStringLiteral("miEinsert"));
        const qint64 id = rowid(sheet1().currentRow());
        typeinto(rowof(id), 2, code);
        typeinto(rowof(id), 8, QString::number(quantity));
        EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}), code);
        return id;
    }
    // A key pressed in grid n with the keyboard in it, the main window
    // active (its tools' keys reach them).
    void presskey(int n, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        main()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main()));
        window()->mstj(n)->setFocus();
        QTest::keyClick(window()->mstj(n), key, modifiers);
        settle();
    }
    // The 编辑 menu as the user sees it on the current tab, separators as "-".
    QStringList editmenu() {
        QMenu* edit = main()->bars()->menu(QStringLiteral("popEdit"));
        QStringList shown;
        if (!edit) return {QStringLiteral("(no 编辑 menu)")};
        for (QAction* a : edit->actions())
            if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : ui::withoutaccesskey(a->text()));
        return shown;
    }
    void showtab(int tab) {
        window()->sstab1(0)->setCurrentIndex(tab);
        settle();
    }
    // A tool of the unit tree's right-click menu chosen on the nth node named
    // `name` (the road fixture's unittreemenu takes the first).
    void unitmenuon(const QString& name, int nth, const char* tool) {
        QTreeWidget* tree = window()->tree2();
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_GT(found.size(), nth) << name.toStdString();
        tree->scrollToItem(found[nth]);
        emit tree->customContextMenuRequested(tree->visualItemRect(found[nth]).center());
        settle();
        QMenu* menu = main()->bars()->menu(QStringLiteral("popgcgl"));
        ASSERT_TRUE(menu && menu->isVisible());
        menu->hide();
        QAction* action = main()->bars()->action(QString::fromLatin1(tool));
        ASSERT_TRUE(action && action->isEnabled()) << tool;
        action->trigger();
        settle();
    }
    // The sheet's column captioned `caption`.
    int sheetcolumn(const QString& caption) {
        for (int c = 0; c < sheet1().colCount(); ++c)
            if (sheet1().text(1, c) == caption) return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return 0;
    }
    // The sheet row whose name cell reads `name`.
    int sheetrow(const QString& name) { return sheet1().findRow(name, 2, 4); }
};

// On the bill template's own headings, 插入 on the 分项 垫层 (no bill under
// it) says why it adds nothing, whether the sheet or the fee panel below it
// was clicked last; a quota code typed into the heading's code cell is
// refused and the heading keeps its chapter code.
TEST_F(PressedRoad, InsertOnAHeadingSaysWhyWhicheverGridWasClickedLast) {
    startwithnewproject(QStringLiteral("插入"), QStringLiteral("演示清单计价"), true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const int heading = sheetrow(QStringLiteral("1.1.2.2 垫层"));
    ASSERT_GE(heading, 2);
    const qint64 id = rowid(heading);
    const int rows = sheet1().rowCount();
    const int records = count(QStringLiteral("SELECT count(*) FROM tjb"));
    const QString refused = QStringLiteral("请先增加清单后才可以增加子目！");

    clickcell(1, heading, 2);
    prompts().clear();
    click(QStringLiteral("miEinsert"));
    EXPECT_EQ(prompts().texts(), QStringList{refused});

    // The fee panel under the sheet is clicked, then the heading's code cell
    // again (the sheet's cursor never left it).
    lowerpage(QStringLiteral("工程取费及费用设置"));
    clickcell(6, window()->mstj(6)->grid()->fixedRows(), 2);
    clickcell(1, heading, 2);
    prompts().clear();
    click(QStringLiteral("miEinsert"));
    EXPECT_EQ(prompts().texts(), QStringList{refused});
    EXPECT_EQ(sheet1().rowCount(), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tjb")), records);

    // The code typed next goes into the heading's own cell: refused.
    prompts().clear();
    typeinto(heading, 2, QStringLiteral("A1-1"));
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("[分项]行不能输入定额[A1-1]：请先用“插入”在清单下增加子目行，"
                                         "再在子目行输入定额编号。")});
    EXPECT_EQ(sheet1().text(rowof(id), 2), QStringLiteral("010404"));
    EXPECT_EQ(sheet1().text(rowof(id), 4), QStringLiteral("1.1.2.2 垫层"));
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}), QStringLiteral("010404"));
    EXPECT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {id}), QStringLiteral("分项"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {id}), 0);

    // A chapter code typed there is the heading's to keep.
    prompts().clear();
    typeinto(rowof(id), 2, QStringLiteral("010405"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}), QStringLiteral("010405"));
}

// The library list's tick boxes take the mouse and Space: the 清单 line of a
// bill's guide (which ticks its work contents), a content unticked by
// Space, a guided quota ticked by the mouse; Enter puts the bill in with
// what is ticked. A quota list's lines take ticks the same way.
TEST_F(PressedRoad, TheLibraryListsTickBoxesTakeTheMouseAndSpace) {
    startwithnewproject(QStringLiteral("勾选"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    picklibrarynode("butqd", 1, QStringLiteral("010101001"));
    if (HasFatalFailure()) return;
    grid::GridView* view = window()->mstj(2);
    grid::GridData& list = *view->grid();
    ASSERT_EQ(list.text(1, 1), QStringLiteral("清单"));
    const int site = list.findRow(QStringLiteral("场地找平"), 2, 3);
    const int guided = list.findRow(QStringLiteral("A1-23"), 2, 2);
    ASSERT_GT(site, 1);
    ASSERT_GT(guided, 1);

    clickbox(2, 1, 0);
    QStringList ticked;
    for (int r = 1; r < list.rowCount(); ++r)
        if (list.check(r, 0) == grid::CheckState::Ticked) ticked << list.text(r, 3);
    EXPECT_EQ(ticked, (QStringList{"平整场地", "土方挖填", "场地找平", "运输"}));
    view->setCurrentIndex(view->cellIndex(site, 0));
    QTest::keyClick(view, Qt::Key_Space);
    settle();
    EXPECT_EQ(list.check(site, 0), grid::CheckState::Cleared);
    clickbox(2, guided, 0);
    EXPECT_EQ(list.check(guided, 0), grid::CheckState::Ticked);
    // The texts stay the library's: a text cell takes no typing.
    view->setCurrentIndex(view->cellIndex(guided, 2));
    settle();
    EXPECT_FALSE(view->model()->flags(view->cellIndex(guided, 2)) & Qt::ItemIsEditable);

    QTest::keyClick(view, Qt::Key_Return);
    settle();
    QStringList shown;
    for (int r = 3; r < sheet1().rowCount(); ++r) shown << sheet1().text(r, 3) + "|" + sheet1().text(r, 2) + "|" + sheet1().text(r, 4);
    const QStringList rows{"清单|010101001001|平整场地", "内容||土方挖填", "内容||运输", "子目|A1-23|平整场地"};
    EXPECT_EQ(shown, rows);
    unit = *session()->curunit;
    EXPECT_EQ(saved(QStringLiteral("SELECT lb, deh, mc FROM tjb WHERE glid = ? AND bg = 1 AND lbid > 0 "
                                   "ORDER BY syid"),
                    {unit}),
              rows);

    // A quota list: two lines ticked by the mouse go in under the bill.
    select(3, 2);
    picklibrarynode("butde", 2, QStringLiteral("1. 人工土方"));
    if (HasFatalFailure()) return;
    const int first = list.findRow(QStringLiteral("A1-1"), 1, 2);
    const int second = list.findRow(QStringLiteral("A1-2"), 1, 2);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    clickbox(2, first, 0);
    clickbox(2, second, 0);
    EXPECT_EQ(list.check(first, 0), grid::CheckState::Ticked);
    EXPECT_EQ(list.check(second, 0), grid::CheckState::Ticked);
    QTest::keyClick(view, Qt::Key_Return);
    settle();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND deh IN ('A1-1', 'A1-2') AND lb = '子目'"),
                    {unit}),
              2);
}

// The quota library's chapters on the library pane (定额库 pressed): every
// chapter under its own, 三、预制混凝土 under 第三章 and 五、工地运输 under
// 第十章, with their quotas; 补充定额 last and empty, for the user's own.
// A click on 三、预制混凝土 lists its quota A3-41.
TEST_F(PressedRoad, TheQuotaChaptersStandInTheLibrarysOutline) {
    startwithnewproject(QStringLiteral("定额章节"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    picklibrarynode("butde", 2, QStringLiteral("三、预制混凝土"));
    if (HasFatalFailure()) return;
    QTreeWidget* tree = window()->tree1(2);
    const auto parentof = [&](const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        const QTreeWidgetItem* up = found.isEmpty() ? nullptr : found.first()->parent();
        return up ? up->text(0) : QString();
    };
    EXPECT_EQ(parentof(QStringLiteral("三、预制混凝土")), QStringLiteral("第三章 混凝土及钢筋混凝土工程"));
    EXPECT_EQ(parentof(QStringLiteral("五、工地运输")), QStringLiteral("第十章 措施项目"));
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
    EXPECT_EQ(last->text(0), QStringLiteral("补充定额"));
    EXPECT_EQ(last->childCount(), 0);
    grid::GridData& list = *window()->mstj(2)->grid();
    EXPECT_GT(list.findRow(QStringLiteral("A3-41"), 1, 2), 0);
}

// A rate typed on the measure table (其他项目, 夜间施工增加费 0.5 → 0.8) and
// on the fee summary (税金 9 → 3), Enter: 撤消 is offered at once, without
// a move of the cursor, and takes the rate back in the grid and the file.
TEST_F(PressedRoad, UndoIsOfferedAsSoonAsARateIsTyped) {
    startwithnewproject(QStringLiteral("撤消"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    struct Case {
        int tab;
        int grid;
        const char* name;
        const char* from;
        const char* to;
        const char* rate;  // the rate stored, of the unit's row of that name
    };
    for (const Case& c : {Case{3, 11, "夜间施工增加费", "0.5", "0.8", "SELECT fl FROM csxmb WHERE syid = ? AND mc = ?"},
                          Case{5, 13, "税金", "9", "3", "SELECT fl FROM hzb WHERE glid = ? AND syid = 0 AND mc = ?"}}) {
        SCOPED_TRACE(c.name);
        window()->sstab1(0)->setCurrentIndex(c.tab);
        settle();
        grid::GridData& g = data(c.grid);
        const int row = g.findRow(QString::fromUtf8(c.name), g.fixedRows(), 2);
        const int fl = fieldcolumn(c.grid, "fl");
        ASSERT_GE(row, g.fixedRows());
        ASSERT_EQ(g.text(row, fl), QString::fromLatin1(c.from));
        QAction* undo = main()->findChildren<QAction*>(QStringLiteral("miEundo")).value(0);
        ASSERT_TRUE(undo);
        EXPECT_FALSE(undo->isEnabled());
        typeat(c.grid, row, fl, QString::fromLatin1(c.to));
        EXPECT_EQ(g.currentRow(), row);
        EXPECT_TRUE(undo->isEnabled());
        const QString rate = QString::fromLatin1(c.rate);
        EXPECT_EQ(text(rate, {unit, QString::fromUtf8(c.name)}), QString::fromLatin1(c.to));

        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miEundo"));
        EXPECT_EQ(prompts().texts(),
                  QStringList{QStringLiteral("是否把[%1]还原为[%2]?").arg(QLatin1String(c.to), QLatin1String(c.from))});
        EXPECT_EQ(g.text(row, fl), QString::fromLatin1(c.from));
        EXPECT_EQ(text(rate, {unit, QString::fromUtf8(c.name)}), QString::fromLatin1(c.from));
        EXPECT_FALSE(undo->isEnabled());
    }
}

// Over the quota template's headings, A2-9 copied and pasted on A2-4 with
// the toolbar (the cursor moved by the keys between) and on A1-23 with
// Ctrl+C/V (the cursor moved by the mouse): each paste shows the new row
// beside its destination and its 分部's total grown by the row's amount;
// a paste where none can go says why.
TEST_F(PressedRoad, AQuotaRowIsCopiedAndPastedByTheToolbarAndTheKeys) {
    startwithnewproject(QStringLiteral("复制"), QStringLiteral("演示定额预算"), true);
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 a123 = quotaunder(QStringLiteral("1.1.1.1 土方工程"), QStringLiteral("A1-23"), 10);
    const qint64 a24 = quotaunder(QStringLiteral("1.1.2.1 砖砌体"), QStringLiteral("A2-4"), 20);
    const qint64 a29 = quotaunder(QStringLiteral("1.1.2.1 砖砌体"), QStringLiteral("A2-9"), 30);
    if (HasFailure()) return;
    const double amount = number(a29, "hj");
    ASSERT_GT(amount, 0);
    const int total = sheetcolumn(QStringLiteral("合价"));
    struct Case {
        const char* division;    // the 分部 whose total takes the pasted row
        const char* subdivision;  // the 分项 the row goes under
        qint64 destination;
        bool keys;  // Ctrl+C/V and the mouse, else the toolbar and the arrow keys
    };
    for (const Case& c : {Case{"1.1.2 砌筑工程", "1.1.2.1 砖砌体", a24, false},
                          Case{"1.1.1 土石方工程", "1.1.1.1 土方工程", a123, true}}) {
        SCOPED_TRACE(c.keys ? "Ctrl+C/V" : "toolbar");
        const qint64 division = rowid(sheetrow(QString::fromUtf8(c.division)));
        const qint64 under = rowid(sheetrow(QString::fromUtf8(c.subdivision)));
        const double before = number(division, "hj");
        const int rows = sheet1().rowCount();
        prompts().clear();
        if (c.keys) {
            clickcell(1, rowof(a29), 2);
            presskey(1, Qt::Key_C, Qt::ControlModifier);
            clickcell(1, rowof(c.destination), 2);
            presskey(1, Qt::Key_V, Qt::ControlModifier);
        } else {
            // Down from A2-4 to A2-9, 复制, up again, 粘贴.
            clickcell(1, rowof(a24), 2);
            presskey(1, Qt::Key_Down);
            ASSERT_EQ(sheet1().currentRow(), rowof(a29));
            click(QStringLiteral("miECopy"));
            presskey(1, Qt::Key_Up);
            ASSERT_EQ(sheet1().currentRow(), rowof(c.destination));
            click(QStringLiteral("miEPaste"));
        }
        settle();
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        ASSERT_EQ(sheet1().rowCount(), rows + 1);
        const int pasted = rowof(c.destination) + 1;
        EXPECT_EQ(sheet1().text(pasted, 2), QStringLiteral("A2-9"));
        const qint64 copy = rowid(pasted);
        EXPECT_NE(copy, a29);
        EXPECT_EQ(number(copy, "dwxs"), double(under));
        EXPECT_MONEY_EQ(number(copy, "hj"), amount);
        EXPECT_MONEY_EQ(number(division, "hj"), before + amount);
        EXPECT_MONEY_EQ(sheet1().text(rowof(division), total).toDouble(), before + amount);
    }

    // On the top row a quota cannot go: told, nothing pasted.
    clickcell(1, 2, 2);
    prompts().clear();
    const int rows = sheet1().rowCount();
    click(QStringLiteral("miEPaste"));
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kNoPasteHere});
    EXPECT_EQ(sheet1().rowCount(), rows);

    // A row copied, then deleted before the paste: the paste says so.
    const qint64 gone = quotaunder(QStringLiteral("1.1.2.2 垫层"), QStringLiteral("A2-4"), 1);
    clickcell(1, rowof(gone), 2);
    click(QStringLiteral("miECopy"));
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEDelete"));
    ASSERT_LT(rowof(gone), 0);
    clickcell(1, rowof(a24), 2);
    prompts().clear();
    click(QStringLiteral("miEPaste"));
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kCopiedRowsGone});
    EXPECT_EQ(sheet1().rowCount(), rows);

    EXPECT_EQ(saved(QStringLiteral("SELECT p.mc, count(*) FROM tjb t JOIN tjb p ON p.id = t.dwxs "
                                   "WHERE t.glid = ? AND t.deh = 'A2-9' GROUP BY p.mc ORDER BY p.mc"),
                    {unit}),
              (QStringList{"1.1.1.1 土方工程|1", "1.1.2.1 砖砌体|2"}));
}

// Ctrl+V pastes copied rows as often as it is pressed, and 粘贴 stays on
// while rows are copied; with nothing pastable (the cut rows went in once,
// the clipboard holds no text) the key writes nothing: A1-23 keeps its
// code and prices in the window and in the file.
TEST_F(PressedRoad, CtrlVPastesTheCopiedRowsAndNeverBlanksACode) {
    startwithnewproject(QStringLiteral("再粘贴"), QStringLiteral("演示定额预算"), true);
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 a123 = quotaunder(QStringLiteral("1.1.1.1 土方工程"), QStringLiteral("A1-23"), 10);
    const qint64 a29 = quotaunder(QStringLiteral("1.1.2.1 砖砌体"), QStringLiteral("A2-9"), 30);
    const qint64 a24 = quotaunder(QStringLiteral("1.1.2.1 砖砌体"), QStringLiteral("A2-4"), 20);
    if (HasFailure()) return;
    const double price = number(a123, "hj");
    ASSERT_GT(price, 0);
    QAction* paste = main()->findChildren<QAction*>(QStringLiteral("miEPaste")).value(0);
    ASSERT_TRUE(paste);
    const QString pastedunder =
        QStringLiteral("SELECT count(*) FROM tjb t JOIN tjb p ON p.id = t.dwxs WHERE t.glid = ? AND t.deh = 'A2-9' "
                       "AND p.mc = '1.1.1.1 土方工程'");

    clickcell(1, rowof(a29), 2);
    click(QStringLiteral("miECopy"));
    clickcell(1, rowof(a123), 2);
    const int rows = sheet1().rowCount();
    prompts().clear();
    EXPECT_TRUE(paste->isEnabled());
    for (int pressed = 1; pressed <= 2; ++pressed) {
        SCOPED_TRACE(pressed);
        presskey(1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(sheet1().rowCount(), rows + pressed);
        EXPECT_TRUE(paste->isEnabled()) << "粘贴 greys with the row still copied";
        EXPECT_EQ(count(pastedunder, {unit}), pressed);
        EXPECT_EQ(sheet1().text(rowof(a123), 2), QStringLiteral("A1-23"));
    }
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // A cut goes in once; then nothing is left to paste.
    clickcell(1, rowof(a24), 2);
    click(QStringLiteral("miECut"));
    clickcell(1, rowof(a29), 2);
    presskey(1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_LT(rowof(a24), 0);
    EXPECT_FALSE(paste->isEnabled());
    QGuiApplication::clipboard()->clear();
    clickcell(1, rowof(a123), 2);
    const int now = sheet1().rowCount();
    presskey(1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(sheet1().rowCount(), now);
    EXPECT_EQ(sheet1().text(rowof(a123), 2), QStringLiteral("A1-23"));
    EXPECT_MONEY_EQ(number(a123, "hj"), price);
    EXPECT_EQ(saved(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {a123}), QStringList{QStringLiteral("A1-23")});
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {a123}).value(0).toDouble(), price);
    EXPECT_EQ(saved(pastedunder, {unit}), QStringList{QStringLiteral("2")});
}

// An entry picked with the mouse from a cell's list is what the cell shows
// and what the file keeps: the fee file of a quota row (sheet 1), the kind
// of estimate (工程信息) and the supply of a material (工料机汇总).
TEST_F(PressedRoad, AnEntryPickedFromACellsListIsStored) {
    startwithnewproject(QStringLiteral("下拉"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A2-4"), 5}});
    ASSERT_EQ(ids.size(), 4);
    struct Case {
        const char* place;
        int uppertab;
        int lowertab;  // -1: none
        qint64 sheetrow;  // the sheet row the cursor stands on first
        int grid;
        const char* rowtext;  // the grid row whose column `textcol` reads this
        int textcol;
        const char* column;  // the column, by its field name (last fixed row)
        const char* entry;
        const char* shown;
        const char* stored;  // SELECT of the value kept
    };
    const Case cases[] = {
        {"sheet 1 取费", 1, -1, ids[3], 1, "A2-4", 2, nullptr, "2", "2",
         "SELECT fy FROM tjb WHERE deh = 'A2-4' AND glid = ?"},
        {"工程信息 编制类别", 0, -1, 0, 0, "yslb", 1, nullptr, "投标", "投标",
         "SELECT nr FROM gcxx WHERE bl = 'yslb' AND ? IS NOT NULL"},
        {"工料机汇总 供应方式", 4, -1, 0, 12, "一般技工", 2, "zcf", "甲供材", "甲供材",
         "SELECT zcf FROM cjb WHERE mc = '一般技工' AND ? IS NOT NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        window()->sstab1(0)->setCurrentIndex(c.uppertab);
        settle();
        if (c.sheetrow) clickcell(1, rowof(c.sheetrow), 2);
        if (c.lowertab >= 0) {
            window()->sstab1(1)->setCurrentIndex(c.lowertab);
            settle();
        }
        grid::GridData& g = data(c.grid);
        const int row = g.findRow(QString::fromUtf8(c.rowtext), g.fixedRows(), c.textcol);
        const int col = c.column ? fieldcolumn(c.grid, c.column) : c.grid == 1 ? 6 : 3;
        ASSERT_GE(row, g.fixedRows());
        pickfromlist(c.grid, row, col, QString::fromUtf8(c.entry));
        if (HasFatalFailure()) return;
        EXPECT_EQ(g.text(row, col), QString::fromUtf8(c.shown));
        EXPECT_EQ(saved(QString::fromUtf8(c.stored), {unit}), QStringList{QString::fromUtf8(c.shown)});
    }
}

// A quota budget has no bills: on its sheet tab the 编辑 menu offers none
// of the bill tools (插入清单, 重新排列清单编码, 工程造价调整, 按章节自动进行
// 排序), and it is the same menu when the project is new, after a bill
// project's window was in front, and when it is opened again.
TEST_F(PressedRoad, AQuotaBudgetShowsTheSameToolsHoweverItWasOpened) {
    startwithnewproject(QStringLiteral("清单工程"));
    if (HasFatalFailure()) return;
    showtab(1);
    const QStringList bill = editmenu();
    for (const char* tool : {"插入清单", "重新排列清单编码", "按章节自动进行排序"})
        EXPECT_TRUE(bill.contains(QString::fromUtf8(tool))) << tool;

    newproject(QStringLiteral("定额工程"), QStringLiteral("演示定额预算"));
    ASSERT_EQ(session()->pricingmode, 4);
    showtab(1);
    const QStringList quota = editmenu();
    for (const char* tool : {"插入清单", "重新排列清单编码", "工程造价调整", "按章节自动进行排序"})
        EXPECT_FALSE(quota.contains(QString::fromUtf8(tool))) << tool;
    EXPECT_TRUE(quota.contains(QStringLiteral("插入子目")));

    activate(QStringLiteral("清单工程"));
    showtab(1);
    EXPECT_EQ(editmenu(), bill);
    activate(QStringLiteral("定额工程"));
    showtab(0);
    showtab(1);
    EXPECT_EQ(editmenu(), quota);

    // Saved, closed, opened again from the recent list.
    click(QStringLiteral("miFSave"));
    prompts().clear();
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    click(QStringLiteral("file1"));
    ASSERT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("定额工程.vxqd")));
    showtab(1);
    EXPECT_EQ(editmenu(), quota);
}

// 按章节自动进行排序 on a bill sheet without bills says there is nothing to
// sort; with bills of two chapters it makes their two divisions, named and
// in chapter order, as its question says.
TEST_F(PressedRoad, TheChapterSortSortsTheBillsOrSaysWhyNot) {
    startwithnewproject(QStringLiteral("排序"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    showtab(1);
    click(QStringLiteral("miEgc"));
    prompts().clear();
    click(QStringLiteral("miEsort"));
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kNoBillsToSort});

    const qint64 top = rowid(2);
    for (const char* code : {"010401001", "010101002"}) {
        select(rowof(top), 2);
        click(QStringLiteral("miEqd"));
        const qint64 b = rowid(sheet1().currentRow());
        typeinto(rowof(b), 2, QString::fromLatin1(code));
        typeinto(rowof(b), 8, QStringLiteral("10"));
    }
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEsort"));
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kSortQuestion});
    QStringList shown;
    for (int r = 3; r < sheet1().rowCount(); ++r) shown << sheet1().text(r, 3) + "|" + sheet1().text(r, 4);
    EXPECT_EQ(shown, (QStringList{"分部|土石方工程", "清单|挖一般土方", "分部|砌筑工程", "清单|砖基础"}));
    EXPECT_EQ(saved(QStringLiteral("SELECT t.debh, t.mc, count(b.id) FROM tjb t JOIN tjb b ON b.dwxs = t.id "
                                   "WHERE t.glid = ? AND t.bg = 1 AND t.lb = '分部' GROUP BY t.id ORDER BY t.syid"),
                    {unit}),
              (QStringList{"0101|土石方工程|1", "0104|砌筑工程|1"}));
}

// The fee summary's combo (ImageCombo1(2)) names the fee file the summary
// was taken from, whole: on a fresh bill project and a fresh quota budget
// the template's own; after a fee file of a long name is picked in it and
// taken over, that name, with the panel grown to show it.
TEST_F(PressedRoad, TheFeeSummaryComboNamesTheFeeFileInUseWhole) {
    // A fee file the user saved under a long name beside the shipped ones.
    const QString folder = programFolder() + QStringLiteral("/取费文件/演示建筑装饰定额/");
    const QString longname = QStringLiteral("演示建筑装饰工程一般计税法默认取费程序（二〇二六年三月修订）");
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("演示默认取费.vxjf"), folder + longname + QStringLiteral(".vxjf")));
    startwithnewproject(QStringLiteral("取费"));
    if (HasFatalFailure()) return;
    newproject(QStringLiteral("定额取费"), QStringLiteral("演示定额预算"));
    const auto shown = [&](const QString& title) {
        activate(title);
        showtab(5);
        auto* combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(2)"));
        EXPECT_TRUE(combo && combo->isVisible());
        if (!combo) return QString();
        // Whole: the edit field holds the text's width.
        const QLineEdit* edit = combo->lineEdit();
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(combo->currentText()) + 4)
            << combo->currentText().toStdString();
        return combo->currentText();
    };
    EXPECT_EQ(shown(QStringLiteral("取费")), QStringLiteral("演示默认取费"));
    EXPECT_EQ(shown(QStringLiteral("定额取费")), QStringLiteral("演示定额预算取费"));

    activate(QStringLiteral("取费"));
    showtab(5);
    auto* combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(2)"));
    ASSERT_TRUE(combo);
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    pickincombo(combo, longname);
    if (HasFatalFailure()) return;
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("是否更新当前取费程序？")});
    EXPECT_EQ(shown(QStringLiteral("取费")), longname);
    EXPECT_EQ(saved(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称2'")), QStringList{longname});
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
        window()->grab().save(gallery + QStringLiteral("/70_fee_summary_combo.png"));
}

// A project made by the quick wizard from the quota template keeps the
// template's own 专业类别 (建筑): the 工程信息 page shows it and the file
// holds it. The power line's template takes 送电 from its name, as before.
TEST_F(PressedRoad, TheQuickWizardKeepsTheTemplatesSpecialty) {
    struct Case {
        const char* project;
        const char* templatename;
        const char* specialty;
    };
    startwithnewproject(QStringLiteral("定额专业"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    newproject(QStringLiteral("线路专业"), QStringLiteral("演示送电线路"));
    for (const Case& c : {Case{"定额专业", "演示定额预算", "建筑"}, Case{"线路专业", "演示送电线路", "送电"}}) {
        SCOPED_TRACE(c.templatename);
        activate(QString::fromUtf8(c.project));
        showtab(0);
        const grid::GridData& page = data(0);
        const int row = page.findRow(QStringLiteral("zylb"), page.fixedRows(), 1);
        ASSERT_GE(row, page.fixedRows()) << "no 专业类别 on the page";
        EXPECT_EQ(page.text(row, 2), QStringLiteral("专业类别"));
        EXPECT_EQ(page.text(row, 3), QString::fromUtf8(c.specialty));
        EXPECT_EQ(saved(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'zylb'")),
                  QStringList{QString::fromUtf8(c.specialty)});
    }
}

// A unit brought in by 导入工程 (the unit tree's menu, its box ticked, 确定)
// keeps its 项目类别: the file holds it, and after the project is opened
// again a click on the unit loads its sheet as on any unit.
TEST_F(PressedRoad, AUnitBroughtInByImportKeepsItsClass) {
    startwithnewproject(QStringLiteral("导入目标"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}}).size(), 3);
    click(QStringLiteral("miFSave"));
    const QString source = tempDir() + QStringLiteral("/来源工程.vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, source));
    const QString unitclass = text(QStringLiteral("SELECT lb FROM gcgl WHERE stid = 3"));
    ASSERT_FALSE(unitclass.isEmpty());

    common::setFileChooser(std::make_unique<OneFile>(source));
    prompts().clear();
    whilemodal([&] { unittreemenu(QStringLiteral("演示单项工程"), "Tooldrgc"); },
        [&](QWidget* m) {
            auto* d = qobject_cast<exchange::Frmdrxm*>(m);
            ASSERT_TRUE(d) << "not the 导入工程 dialog";
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("Tree2"));
            ASSERT_TRUE(tree);
            const auto found = tree->findItems(QStringLiteral("演示单位工程"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            found[0]->setCheckState(0, Qt::Checked);
            d->findChild<QPushButton*>(QStringLiteral("cmdex(1)"))->click();
        });
    common::setFileChooser(nullptr);
    const qint64 imported =
        text(QStringLiteral("SELECT max(stid) FROM gcgl WHERE mc = ?"), {QStringLiteral("演示单位工程")}).toLongLong();
    ASSERT_GT(imported, 3);
    EXPECT_EQ(saved(QStringLiteral("SELECT lb FROM gcgl WHERE stid = ?"), {imported}), QStringList{unitclass});
    // 项目属性 of the imported unit names its class.
    QString shownclass = QStringLiteral("(no dialog)");
    whilemodal([&] { unitmenuon(QStringLiteral("演示单位工程"), 1, "Toolname"); },
               [&](QWidget* m) {
                   if (auto* d = qobject_cast<project::Frmxmname*>(m)) shownclass = d->box(2)->text();
               });
    EXPECT_EQ(shownclass, unitclass);

    // Opened again, the imported unit is a unit: its sheet comes up.
    prompts().clear();
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    click(QStringLiteral("file1"));
    ASSERT_TRUE(session());
    clickunit(QStringLiteral("演示单位工程"), 1);
    EXPECT_EQ(session()->curunit, std::optional<qint64>(imported));
    showtab(1);
    EXPECT_GE(sheet1().findRow(QStringLiteral("A1-1"), 2, 2), 2) << "the imported unit's sheet is not shown";
}

// A right-click on a unit of the tree other than the current one makes it
// the current unit, as a click does: the tree's highlight, the sheets and
// the menu's tools speak of the same unit.
TEST_F(PressedRoad, ARightClickOnAUnitLoadsTheUnitItHighlights) {
    startwithnewproject(QStringLiteral("右键"));
    if (HasFatalFailure()) return;
    const qint64 first = *session()->curunit;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}}).size(), 3);
    const QString firstname = text(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {first});
    newunitfromtemplate(firstname, QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    const qint64 second = *session()->curunit;
    ASSERT_NE(second, first);
    showtab(1);
    ASSERT_LT(sheet1().findRow(QStringLiteral("A1-1"), 2, 2), 0);

    ASSERT_TRUE(openunittreemenu(firstname));
    EXPECT_EQ(session()->curunit, std::optional<qint64>(first));
    QTreeWidgetItem* highlighted = window()->tree2()->currentItem();
    ASSERT_TRUE(highlighted);
    EXPECT_EQ(highlighted->text(0), firstname);
    EXPECT_GE(sheet1().findRow(QStringLiteral("A1-1"), 2, 2), 2) << "the sheet shows another unit than the tree";
}

// 复制工程 on a single works and 粘贴工程: refused with a message, the tree
// and the file as they were; a unit copied and pasted comes with its rows.
TEST_F(PressedRoad, OnlyAUnitIsPastedAndASingleWorksIsToldSo) {
    startwithnewproject(QStringLiteral("粘贴工程"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}}).size(), 3);
    const int nodes = count(QStringLiteral("SELECT count(*) FROM gcgl"));
    const auto treeitems = [&] {
        return window()->tree2()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size();
    };
    const auto shownnodes = treeitems();

    unitmenuon(QStringLiteral("演示单项工程"), 0, "Toolcopy");
    prompts().clear();
    unitmenuon(QStringLiteral("演示单项工程"), 0, "Toolpase");
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("只能粘贴单位工程：复制的[演示单项工程]不是单位工程，请复制它下面的单位工程后再粘贴。")});
    EXPECT_EQ(treeitems(), shownnodes);
    EXPECT_EQ(saved(QStringLiteral("SELECT count(*) FROM gcgl")), QStringList{QString::number(nodes)});

    // The unit itself: pasted beside it with its bill and quota.
    unitmenuon(QStringLiteral("演示单位工程"), 0, "Toolcopy");
    prompts().clear();
    unitmenuon(QStringLiteral("演示单位工程"), 0, "Toolpase");
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const qint64 pasted = *session()->curunit;
    EXPECT_EQ(saved(QStringLiteral("SELECT g.lb, count(t.id) FROM gcgl g JOIN tjb t ON t.glid = g.stid "
                                   "WHERE g.stid = ? AND t.deh IN ('A1-1', '010101002001') GROUP BY g.stid"),
                    {pasted}),
              QStringList{text(QStringLiteral("SELECT lb FROM gcgl WHERE stid = 3")) + QStringLiteral("|2")});
}

// A quota combination typed into the code cell of a quota budget, with
// blanks around its parts as a user types it: "A1-5 + A1-6 * 2" is priced
// as "A1-5+A1-6*2" is (15,902.99 a 100 m3: A1-5 and twice A1-6, not A1-5
// alone at 4,001.65) and keeps the text typed. "A1-5+A9-99" names a quota
// the library does not hold: it is told, and the row keeps what it held
// (A1-1 and its price over a priced row, nothing over an empty one).
TEST_F(PressedRoad, ACombinationIsPricedAsItReadsOrToldWhenAPartNamesNoQuota) {
    quotabudget(QStringLiteral("定额组合"));
    if (HasFatalFailure()) return;
    const auto typed = [&](qint64 at, const QString& code, const QString& quantity) {
        const qint64 id = newrow(1, at, "miEinsert");
        EXPECT_NE(id, at);
        typeat(1, rowat(1, id), 2, code);
        if (!quantity.isEmpty()) typeat(1, rowat(1, id), 8, quantity);
        return id;
    };
    const auto resources = [&](qint64 id) {
        return rowsof(*session()->projectdb,
                      QStringLiteral("SELECT cjid, round(shl, 6), dedj FROM hlb WHERE id = ? ORDER BY cjid"), {id});
    };
    const qint64 blanks = typed(top, QStringLiteral("A1-5 + A1-6 * 2"), QStringLiteral("100"));
    const qint64 tight = typed(blanks, QStringLiteral("A1-5+A1-6*2"), QStringLiteral("100"));
    EXPECT_EQ(prompts().texts(), QStringList());
    EXPECT_EQ(sheet1().text(rowof(blanks), 2), QStringLiteral("A1-5 + A1-6 * 2"));
    EXPECT_MONEY_EQ(field(blanks, "dj"), 15902.99);
    EXPECT_MONEY_EQ(field(tight, "dj"), 15902.99);
    EXPECT_EQ(resources(blanks), resources(tight));

    const qint64 priced = typed(tight, QStringLiteral("A1-1"), QStringLiteral("100"));
    const double price = field(priced, "dj");
    const QStringList held = resources(priced);
    ASSERT_GT(price, 0);
    prompts().clear();
    typeat(1, rowof(priced), 2, QStringLiteral("A1-5+A9-99"));
    EXPECT_EQ(prompts().texts(), QStringList{libraries::kUnknownCombinationPart.arg(QStringLiteral("A9-99"))});
    EXPECT_EQ(sheet1().text(rowof(priced), 2), QStringLiteral("A1-1"));
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(priced)), QStringLiteral("A1-1"));
    EXPECT_MONEY_EQ(field(priced, "dj"), price);
    EXPECT_EQ(resources(priced), held);

    prompts().clear();
    const qint64 empty = typed(priced, QStringLiteral("A1-5+A9-99"), QString());
    EXPECT_EQ(prompts().texts(), QStringList{libraries::kUnknownCombinationPart.arg(QStringLiteral("A9-99"))});
    EXPECT_EQ(sheet1().text(rowof(empty), 2), QString());
    EXPECT_EQ(text(QStringLiteral("SELECT coalesce(deh, '') FROM tjb WHERE id = %1").arg(empty)), QString());
    EXPECT_EQ(resources(empty), QStringList());
    EXPECT_MONEY_EQ(field(empty, "dj"), 0);
}

// Enter on the quantity of a quota just typed opens the next quota row under
// the same bill, its code cell ready for typing, as it does on the last
// row: here the row typed stands before the next bill.
TEST_F(PressedRoad, EnterOnTheQuantityOfAQuotaJustTypedOpensTheNextQuotaRow) {
    startwithnewproject(QStringLiteral("回车开新行"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    top = idat(1, data(1).currentRow());
    const qint64 first = bill(top, "010101002", 50);
    quota(1, first, "A1-1", 50);
    // The quota row Enter opened under the first bill, then the second bill.
    const qint64 opened = idat(1, data(1).currentRow());
    ASSERT_EQ(text(QStringLiteral("SELECT lb || '|' || coalesce(deh, '') FROM tjb WHERE id = %1").arg(opened)),
              QStringLiteral("子目|"));
    const qint64 second = bill(first, "010101003", 20);
    quota(1, second, "A1-5", 20);
    ASSERT_EQ(rowof(second), rowof(opened) + 1);
    const int rows = sheet1().rowCount();

    typeat(1, rowof(opened), 2, QStringLiteral("A1-2"));
    EXPECT_EQ(sheet1().currentRow(), rowof(opened));
    EXPECT_EQ(sheet1().currentCol(), 8);
    typeat(1, rowof(opened), 8, QStringLiteral("30"));
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(opened)), QStringLiteral("A1-2"));
    ASSERT_EQ(sheet1().rowCount(), rows + 1) << "no quota row opened";
    const qint64 next = rowid(sheet1().currentRow());
    EXPECT_EQ(sheet1().currentRow(), rowof(opened) + 1);
    EXPECT_EQ(sheet1().currentCol(), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT lb || '|' || coalesce(deh, '') || '|' || dwxs FROM tjb WHERE id = %1").arg(next)),
              QStringLiteral("子目||%1").arg(first));
    EXPECT_EQ(rowof(second), rowof(next) + 1);
}

}  // namespace
}  // namespace gj::test
