// A cost engineer's first hour in the window, driven offscreen through the
// widgets: undo after a deletion, closing windows (minimised, right after a
// save, the last one), the 窗口 and 编辑 menus. GUJIA_GALLERY keeps the
// pictures of the screens that change.
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

#include "app/forms/frmxd.h"
#include "app/forms/library_windows.h"
#include "app/forms/open_pages.h"
#include "app/forms/program_dialogs.h"
#include "libraries/forms/frmdek.h"
#include "libraries/quota_library_window.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "road_fixture.h"
#include "sheet/row_engine_services.h"
#include "sheet/undo_edit.h"

namespace gj::test {
namespace {

class FirstHourRoad : public RoadFixture {
protected:
    QString folder;

    void SetUp() override {
        RoadFixture::SetUp();
        folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) folder = tempDir();
        QDir().mkpath(folder);
    }
    void shoot(QWidget* w, const QString& name) {
        settle();
        EXPECT_TRUE(w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    QMdiSubWindow* subwindow() { return main()->mdiArea()->activeSubWindow(); }
    // Every copy of a main-window tool (menu entry, toolbar button) in the
    // state asked.
    void expecttool(const QString& tool, bool visible, bool enabled) {
        SCOPED_TRACE(tool.toStdString());
        for (QAction* a : main()->findChildren<QAction*>(tool)) {
            EXPECT_EQ(a->isVisible(), visible);
            if (visible) {
                EXPECT_EQ(a->isEnabled(), enabled);
            }
        }
        for (QToolButton* b : main()->findChildren<QToolButton*>())
            if (b->property("tool").toString() == tool) {
                EXPECT_EQ(b->isVisibleTo(main()), visible);
                if (visible) {
                    EXPECT_EQ(b->isEnabled(), enabled);
                }
            }
    }
    QString closequestion(const QString& title) {
        return QStringLiteral("关闭前是否保存[%1]工程文件？").arg(title);
    }
    // The header texts of the window's grids on show that do not fit their
    // column (a caption over several columns counts their room together).
    QStringList clippedheaders() {
        QStringList out;
        for (grid::GridView* view : window()->findChildren<grid::GridView*>()) {
            if (!view->isVisible() || !view->grid()) continue;
            const grid::GridData& g = *view->grid();
            const QList<grid::CellRange> merged = g.mergedRanges();
            const QFontMetrics metrics(view->font());
            for (int r = 0; r < g.fixedRows(); ++r) {
                if (g.isRowHidden(r)) continue;
                for (int c = 0; c < g.colCount(); ++c) {
                    const QString text = g.text(r, c);
                    if (text.isEmpty() || g.isColHidden(c)) continue;
                    bool shared = false;
                    for (const grid::CellRange& m : merged)
                        shared = shared || (m.col1 != m.col2 && m.row1 <= r && r <= m.row2 && m.col1 <= c && c <= m.col2);
                    if (!shared && view->columnWidth(c) < metrics.horizontalAdvance(text) + 4)
                        out << view->objectName() + QLatin1Char(':') + text;
                }
            }
        }
        return out;
    }
    int questions(const QString& text) { return int(prompts().texts().count(text)); }
    grid::GridData& grid(int n) { return *session()->window.mstj(n); }
    // The text a cell shows, in its column's format.
    QString shown(int n, int row, int col) { return grid(n).displayText(row, col); }
};

// Money as the cost engineer reads it: two decimals in every money column.
const QRegularExpression kMoney(QStringLiteral("^-?[0-9,]+\\.[0-9]{2}$"));
#define EXPECT_MONEY_TEXT(text) EXPECT_TRUE(kMoney.match(text).hasMatch()) << "not money: " << (text).toStdString()

// An edit committed by a click on another row, then a deletion: the undo
// offers nothing of another row and writes none.
TEST_F(FirstHourRoad, UndoAfterADeletionNeverTouchesAnotherRow) {
    startwithnewproject(QStringLiteral("撤消后"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 1,
                                                 {{QStringLiteral("A1-1"), 10}, {QStringLiteral("A1-21"), 5}});
    ASSERT_EQ(ids.size(), 4);
    const qint64 bill = ids[1], first = ids[2], second = ids[3];
    typeinto(rowof(bill), 8, QStringLiteral("120"));

    // A third item: its code typed, and the editor left by a click on the
    // first item's code, as a person moves on with the mouse.
    select(rowof(second), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 third = rowid(sheet1().currentRow());
    {
        grid::GridView* view = window()->mstj(1);
        view->edit(view->cellIndex(rowof(third), 2));
        settle();
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("A1-17"));
        view->setCurrentIndex(view->cellIndex(rowof(first), 2));
        settle();
    }
    ASSERT_EQ(session()->projectdb->scalar(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {third}).toString(),
              QStringLiteral("A1-17"));
    const QString rows = QStringLiteral("SELECT id, deh, gcl, hj FROM tjb WHERE id IN (?, ?, ?) ORDER BY id");

    // 删除 on the third item.
    select(rowof(third), 2);
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEDelete"));
    ASSERT_LT(rowof(third), 0) << prompts().texts().join('\n').toStdString();
    const QStringList before = rowsof(*session()->projectdb, rows, {bill, first, second});

    // 撤消: the newest edit was on the deleted row; it is told and dropped,
    // no other row is offered in its place.
    prompts().clear();
    click(QStringLiteral("miEundo"));
    EXPECT_EQ(prompts().texts(), QStringList{sheet::kUndoRowGone});
    EXPECT_EQ(rowsof(*session()->projectdb, rows, {bill, first, second}), before);
    // 撤消 again: the edit before it, the bill's own quantity; declined.
    prompts().clear();
    prompts().answer(ui::Answer::No);
    click(QStringLiteral("miEundo"));
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].startsWith(QStringLiteral("是否把[120"))) << prompts().texts()[0].toStdString();
    EXPECT_TRUE(prompts().texts()[0].contains(QStringLiteral("]还原为[1"))) << prompts().texts()[0].toStdString();
    EXPECT_EQ(rowsof(*session()->projectdb, rows, {bill, first, second}), before);
    EXPECT_EQ(sheet1().text(rowof(first), 2), QStringLiteral("A1-1"));
    EXPECT_EQ(sheet1().text(rowof(second), 2), QStringLiteral("A1-21"));
}

// × on a minimised project window asks as on any other; Cancel keeps it.
TEST_F(FirstHourRoad, AMinimisedWindowAsksBeforeItCloses) {
    startwithnewproject(QStringLiteral("最小化"));
    if (HasFatalFailure()) return;
    typebillwithquotas(QStringLiteral("010101002"), 3, {{QStringLiteral("A1-1"), 3}});
    const QString copy = session()->workcopypath;
    QMdiSubWindow* sub = subwindow();
    ASSERT_TRUE(sub);
    sub->showMinimized();
    settle();
    prompts().clear();
    prompts().answer(ui::Answer::Cancel);
    sub->close();
    settle();
    EXPECT_EQ(questions(closequestion(QStringLiteral("最小化"))), 1) << prompts().texts().join('\n').toStdString();
    ASSERT_TRUE(session()) << "Cancel closed the window";
    EXPECT_TRUE(QFileInfo::exists(copy));

    // No: the window goes and its work is kept in 备份文件.
    prompts().clear();
    prompts().answer(ui::Answer::No);
    sub->close();
    settle();
    EXPECT_EQ(questions(closequestion(QStringLiteral("最小化"))), 1);
    EXPECT_FALSE(session());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(files::ProgramFolder::home() + QStringLiteral("/备份文件/最小化.vxqd")));
}

// 保存, then ×: nothing changed since the save, so nothing is asked; a
// change after the save brings the question back.
TEST_F(FirstHourRoad, NoSaveQuestionRightAfterASave) {
    startwithnewproject(QStringLiteral("刚保存"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 3, {{QStringLiteral("A1-1"), 3}});
    ASSERT_EQ(ids.size(), 3);
    const QString file = session()->projectpath;
    click(QStringLiteral("miFSave"));
    // A change after the save is asked about.
    typeinto(rowof(ids[2]), 8, QStringLiteral("4"));
    prompts().clear();
    prompts().answer(ui::Answer::Cancel);
    subwindow()->close();
    settle();
    EXPECT_EQ(questions(closequestion(QStringLiteral("刚保存"))), 1);
    ASSERT_TRUE(session());

    click(QStringLiteral("miFSave"));
    const QDateTime saved = QFileInfo(file).lastModified();
    prompts().clear();
    const QString copy = session()->workcopypath;
    const double quantity = number(ids[2], "gcl");
    subwindow()->close();
    settle();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_FALSE(session());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(QFileInfo(file).lastModified(), saved) << "the saved file was written again";
    // The file holds the quantity as saved.
    db::Database d;
    d.open(file, db::OpenMode::ReadOnly);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {ids[2]}).toDouble(), quantity);
    EXPECT_NE(quantity, 0.03) << "the change after the first save was not saved";
}

// When the last project window has closed, the project tools are off:
// moving tools hidden, insert, delete and 汇总计算 disabled, nothing to save.
TEST_F(FirstHourRoad, TheLastWindowClosedSwitchesTheProjectToolsOff) {
    startwithnewproject(QStringLiteral("关闭后"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    expecttool(QStringLiteral("miEmove1"), true, true);
    expecttool(QStringLiteral("miEzjs"), true, true);
    prompts().answer(ui::Answer::No);
    subwindow()->close();
    settle();
    ASSERT_FALSE(session());
    for (const char* tool : {"miEmove1", "miEmove2", "miEmove3", "miEmove4", "miEfb"})
        expecttool(QString::fromLatin1(tool), false, false);
    for (const char* tool : {"miEinsert", "miEDelete", "miEzjs", "miFSave", "miFSaveAs", "miEundo", "miECut"})
        expecttool(QString::fromLatin1(tool), true, false);
    shoot(main(), QStringLiteral("40_no_project_open"));
}

// 窗口 → 窗口 lists the open project windows; a pick brings one forward.
TEST_F(FirstHourRoad, TheWindowMenuListsTheOpenProjectsAndPicksOne) {
    startwithnewproject(QStringLiteral("第一个工程"));
    if (HasFatalFailure()) return;
    newproject(QStringLiteral("第二个工程"));
    ASSERT_EQ(main()->mdiArea()->subWindowList().size(), 2);
    QMdiSubWindow* second = subwindow();
    ASSERT_TRUE(second);
    QAction* listtool = main()->findChild<QAction*>(QStringLiteral("miWck"));
    ASSERT_TRUE(listtool && listtool->menu());
    QMenu* list = listtool->menu();
    emit list->aboutToShow();
    QStringList entries;
    for (QAction* a : list->actions()) entries << a->text();
    ASSERT_EQ(entries.size(), 2) << entries.join('\n').toStdString();
    EXPECT_TRUE(entries[0].contains(QStringLiteral("第一个工程"))) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].contains(QStringLiteral("第二个工程"))) << entries[1].toStdString();
    EXPECT_TRUE(list->actions()[1]->isChecked());
    EXPECT_FALSE(list->actions()[0]->isChecked());
    list->actions()[0]->trigger();
    settle();
    ASSERT_NE(subwindow(), second);
    EXPECT_TRUE(session()->projectpath.contains(QStringLiteral("第一个工程")));
    // A minimised window comes back when picked.
    second->showMinimized();
    settle();
    emit list->aboutToShow();
    list->actions()[1]->trigger();
    settle();
    EXPECT_EQ(subwindow(), second);
    EXPECT_FALSE(second->isMinimized());
    EXPECT_TRUE(session()->projectpath.contains(QStringLiteral("第二个工程")));
}

// The 编辑 menu holds 撤消 beside the toolbar's: enabled after an edit, and
// the menu entry undoes it.
TEST_F(FirstHourRoad, TheEditMenuUndoesTheLastEdit) {
    startwithnewproject(QStringLiteral("编辑菜单"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 3, {{QStringLiteral("A1-1"), 3}});
    ASSERT_EQ(ids.size(), 3);
    QMenu* edit = main()->findChild<QMenu*>(QStringLiteral("popEdit"));
    ASSERT_TRUE(edit);
    QAction* undo = nullptr;
    for (QAction* a : edit->actions())
        if (a->objectName() == QLatin1String("miEundo") || a->property("tool").toString() == QLatin1String("miEundo"))
            undo = a;
    ASSERT_TRUE(undo) << "no 撤消 in 编辑";
    EXPECT_EQ(ui::withoutaccesskey(undo->text()), QStringLiteral("撤消"));
    typeinto(rowof(ids[2]), 8, QStringLiteral("7"));
    select(rowof(ids[2]), 8);
    EXPECT_TRUE(undo->isVisible());
    EXPECT_TRUE(undo->isEnabled());
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    undo->trigger();
    settle();
    EXPECT_EQ(prompts().texts().size(), 1) << prompts().texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(number(ids[2], "gcl"), 0.03);
    shoot(main(), QStringLiteral("41_menu_edit"));
}


// What the grids show of a priced unit: money with its cents where the
// column's layout says money, quantities and rates in their own formats,
// the fee summary's total the sum of the lines shown and the project
// summary showing the same total, flags as tick boxes.
TEST_F(FirstHourRoad, MoneyShowsItsCentsAndTheFeeSummaryAddsUp) {
    startwithnewproject(QStringLiteral("金额"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4);
    // The sheet: 综合合价 of the bill and the quota items, 工程量 in three
    // decimals.
    for (qint64 id : ids.mid(1)) {
        EXPECT_MONEY_TEXT(shown(1, rowof(id), 10));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{3}$")).match(shown(1, rowof(id), 8)).hasMatch())
            << shown(1, rowof(id), 8).toStdString();
    }
    // 子目取费及费用设置 of the first item: its fee amounts as money.
    select(rowof(ids[2]), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    {
        grid::GridData& fees = grid(6);
        ASSERT_GT(fees.rowCount(), fees.fixedRows());
        for (int r = fees.fixedRows(); r < fees.rowCount(); ++r)
            if (!fees.text(r, 9).isEmpty()) {
                EXPECT_MONEY_TEXT(shown(6, r, 9));
            }
        EXPECT_EQ(clippedheaders(), QStringList());
        shoot(main(), QStringLiteral("42_item_fees"));
    }
    // 子目工料机: prices as money.
    lowerpage(QStringLiteral("子目工料机"));
    {
        grid::GridData& lines = grid(4);
        ASSERT_GT(lines.rowCount(), lines.fixedRows());
        for (int r = lines.fixedRows(); r < lines.rowCount(); ++r)
            for (int c : {4, 5}) EXPECT_MONEY_TEXT(shown(4, r, c));
        EXPECT_EQ(clippedheaders(), QStringList());
        shoot(main(), QStringLiteral("43_item_resources"));
    }
    // 措施项目: amounts as money, the total flag a tick box.
    window()->sstab1(0)->setCurrentIndex(2);
    settle();
    {
        grid::GridData& measures = grid(11);
        ASSERT_GT(measures.rowCount(), measures.fixedRows());
        EXPECT_TRUE(measures.isCheckBoxCol(16));
        for (int r = measures.fixedRows(); r < measures.rowCount(); ++r) {
            EXPECT_MONEY_TEXT(shown(11, r, 10));
            EXPECT_NE(measures.effectiveCheck(r, 16), grid::CheckState::None) << r;
            EXPECT_TRUE(shown(11, r, 16).isEmpty()) << shown(11, r, 16).toStdString();
        }
        EXPECT_EQ(clippedheaders(), QStringList());
        shoot(main(), QStringLiteral("44_measures"));
    }
    // 其他项目: its tables' headers read whole, the total flag a tick box.
    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    EXPECT_EQ(clippedheaders(), QStringList());
    shoot(main(), QStringLiteral("44a_other_items"));
    // 费用汇总: each line once in money, the total the sum of the lines shown.
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    qint64 total = -1;
    {
        grid::GridData& summary = grid(13);
        ASSERT_GT(summary.rowCount(), summary.fixedRows() + 1);
        ASSERT_TRUE(summary.isCheckBoxCol(7));
        qint64 lines = 0;
        for (int r = summary.fixedRows(); r < summary.rowCount(); ++r) {
            const QString amount = shown(13, r, 6);
            EXPECT_MONEY_TEXT(amount);
            const qint64 cents = qRound64(num::val(QString(amount).remove(QLatin1Char(','))) * 100);
            if (summary.effectiveCheck(r, 7) == grid::CheckState::Ticked)
                total = cents;
            else if (summary.outlineLevel(r) <= 1)
                lines += cents;
        }
        ASSERT_GE(total, 0) << "no total row";
        EXPECT_EQ(total, lines) << "the lines shown add up to another total";
        EXPECT_EQ(clippedheaders(), QStringList());
        shoot(main(), QStringLiteral("45_fee_summary"));
    }
    // 项目汇总: the unit's total the same as the fee summary's.
    window()->sstab1(0)->setCurrentIndex(7);
    settle();
    {
        grid::GridData& projectsummary = grid(18);
        QList<qint64> amounts;
        for (int r = projectsummary.fixedRows(); r < projectsummary.rowCount(); ++r) {
            const QString amount = shown(18, r, 9);
            if (amount.isEmpty()) continue;
            EXPECT_MONEY_TEXT(amount);
            amounts << qRound64(num::val(QString(amount).remove(QLatin1Char(','))) * 100);
        }
        EXPECT_TRUE(amounts.contains(total)) << total;
        EXPECT_EQ(clippedheaders(), QStringList());
        shoot(main(), QStringLiteral("46_project_summary"));
    }
}

// A unit added by 新建同级项目 has no fee programs of its own: on its
// quota item the lower page 子目取费及费用设置 says "没有找到子目取费文件",
// every character of it in the combo above the program list.
TEST_F(FirstHourRoad, TheFeeProgramComboShowsItsWholeText) {
    startwithnewproject(QStringLiteral("取费"));
    if (HasFatalFailure()) return;
    QTreeWidget* tree = window()->tree2();
    const int units = tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size();
    unittreemenu(QStringLiteral("演示单位工程"), "Toolnew");
    ASSERT_EQ(tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size(), units + 1);
    clickunit(QStringLiteral("新建项目"));
    ASSERT_EQ(session()->projectdb->scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE glid = ?"),
                                           {*session()->curunit}).toInt(), 0);
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}});
    ASSERT_EQ(ids.size(), 3);
    select(rowof(ids[2]), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    auto* combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(0)"));
    ASSERT_TRUE(combo && combo->isVisible());
    const QString text = QStringLiteral("没有找到子目取费文件");
    EXPECT_EQ(combo->currentText(), text);
    // QLineEdit draws its text 2 px in from each side, with a pixel for the
    // cursor: the whole text shows when that fits.
    QLineEdit* edit = combo->lineEdit();
    const QMargins margins = edit->textMargins();
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(text) + 1 + 2 * 2 + margins.left() + margins.right(),
              edit->contentsRect().width());
    EXPECT_EQ(edit->cursorPosition(), 0);  // never its end alone
    shoot(window(), QStringLiteral("44_fee_program_not_found"));
}

// The status band adds up amounts and quantities of a selection, never a
// code.
TEST_F(FirstHourRoad, TheStatusBandSumsAmountsNotCodes) {
    startwithnewproject(QStringLiteral("合计"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    auto* band = main()->statusBar()->findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_TRUE(band);
    const int bill = rowof(ids[1]);
    // The bill's code alone: nothing to add up.
    select(bill, 2);
    sheet1().userMouseUp(bill, 2, Qt::LeftButton);
    settle();
    EXPECT_TRUE(band->text().endsWith(QStringLiteral("合计:0"))) << band->text().toStdString();
    // From the code to the quantity: the quantity alone.
    sheet1().setSelectionEnd(bill, 8);
    sheet1().userMouseUp(bill, 8, Qt::LeftButton);
    settle();
    EXPECT_TRUE(band->text().endsWith(QStringLiteral("合计:50"))) << band->text().toStdString();
}

// 工料机汇总 shows the unit's resources on its first visit.
TEST_F(FirstHourRoad, TheResourceSummaryShowsOnItsFirstVisit) {
    startwithnewproject(QStringLiteral("工料机"));
    if (HasFatalFailure()) return;
    typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    grid::GridData& summary = grid(12);
    QStringList codes;
    for (int r = summary.fixedRows(); r < summary.rowCount(); ++r) codes << summary.text(r, 1);
    EXPECT_TRUE(codes.contains(QStringLiteral("000101"))) << codes.join(',').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("301003"))) << codes.join(',').toStdString();
    shoot(main(), QStringLiteral("47_resource_summary_first_visit"));
}

// 子目换算's conditions: the tick box toggles by a click on it, by Space and
// by a double-click, and no empty row with a box follows the rules.
TEST_F(FirstHourRoad, ConversionConditionsToggleByClickSpaceAndDoubleClick) {
    startwithnewproject(QStringLiteral("换算条件"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    select(rowof(ids[2]), 2);
    lowerpage(QStringLiteral("子目换算"));
    grid::GridData& conditions = grid(7);
    ASSERT_EQ(conditions.rowCount(), 2) << "one rule, and no empty row after it";
    ASSERT_FALSE(conditions.text(1, 1).isEmpty());
    grid::GridView* view = window()->mstj(7);
    ASSERT_TRUE(view && view->isVisible());
    const auto box = [&] { return view->visualRect(view->cellIndex(1, 0)).center(); };
    const auto ticked = [&] { return conditions.check(1, 0) == grid::CheckState::Ticked; };
    const auto labour = [&] { return session()->lowertabs.conversion.texhs[2]; };
    ASSERT_FALSE(ticked());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box());
    settle();
    EXPECT_TRUE(ticked()) << "a click on the box";
    EXPECT_NE(labour(), QStringLiteral("1")) << "the condition's coefficient";
    shoot(main(), QStringLiteral("48_conversion_condition_ticked"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    settle();
    EXPECT_FALSE(ticked()) << "Space";
    EXPECT_EQ(labour(), QStringLiteral("1"));
    // A double-click as the window system delivers it: press and release,
    // then the double-click and its release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, box());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, box());
    settle();
    EXPECT_TRUE(ticked()) << "a double-click";
    // A click on the condition's text, as before.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->cellIndex(1, 2)).center());
    settle();
    EXPECT_FALSE(ticked()) << "a click on the text";
}

// 定额库: classes by name, one money format a column, labels as the program
// names them.
TEST_F(FirstHourRoad, TheQuotaLibraryWindowShowsClassesByNameAndMoneyAlike) {
    startwithnewproject(QStringLiteral("定额库"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("middek"));
    settle();
    libraries::Frmdek* dek = app::librarywindows::existingfrmdek();
    ASSERT_TRUE(dek);
    libraries::QuotaLibraryWindow& engine = dek->engine();
    engine.search(QStringLiteral("A1-"));
    settle();
    grid::GridData& quotas = engine.quotagrid();
    ASSERT_GT(quotas.rowCount(), 2);
    for (int r = 1; r < quotas.rowCount(); ++r)
        for (int c = 4; c <= 8; ++c)
            if (!quotas.text(r, c).isEmpty()) {
                EXPECT_MONEY_TEXT(quotas.text(r, c));
            }
    engine.showquota(QStringLiteral("A1-21"));
    settle();
    grid::GridData& comp = engine.compgrid();
    ASSERT_GT(comp.rowCount(), 2);
    QStringList classes;
    for (int r = 1; r < comp.rowCount(); ++r) {
        classes << comp.text(r, 8);
        for (int c : {5, 6})
            if (!comp.text(r, c).isEmpty()) {
                EXPECT_MONEY_TEXT(comp.text(r, c));
            }
    }
    EXPECT_TRUE(classes.contains(QStringLiteral("人工"))) << classes.join(',').toStdString();
    EXPECT_TRUE(classes.contains(QStringLiteral("机械"))) << classes.join(',').toStdString();
    for (const QString& c : classes) EXPECT_FALSE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(c).hasMatch()) << c.toStdString();
    QStringList labels;
    for (QLabel* l : dek->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("定额编号")));
    EXPECT_FALSE(labels.contains(QStringLiteral("定额编号1")));
    dek->resize(1200, 800);
    shoot(dek, QStringLiteral("49_quota_library"));
    dek->close();
}

// The mixes a quota may take tell their grades apart: the grade (规格)
// stands beside the name.
TEST_F(FirstHourRoad, MixListsShowTheGradeBesideTheName) {
    startwithnewproject(QStringLiteral("配合比"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    app::installprogramdialogs();
    session()->rowengine.dialogs = sheet::defaultrowenginedialogs();
    whilemodal(
        [&] {
            select(rowof(ids[2]), 2);
            click(QStringLiteral("miEinsert"));
            typeinto(sheet1().currentRow(), 2, QStringLiteral("A2-1"));
        },
        [&](QWidget* w) {
            auto* list = w->findChild<QTableWidget*>(QStringLiteral("mshs"));
            ASSERT_TRUE(list);
            QStringList headers;
            for (int c = 0; c < list->columnCount(); ++c) headers << list->horizontalHeaderItem(c)->text();
            EXPECT_EQ(headers.mid(0, 3), (QStringList{"编号", "名称", "规格"}));
            QStringList grades;
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->item(r, 1)->text() == QStringLiteral("水泥砂浆")) grades << list->item(r, 2)->text();
            EXPECT_TRUE(grades.contains(QStringLiteral("M5.0")) && grades.contains(QStringLiteral("M7.5")))
                << grades.join(',').toStdString();
            for (int r = 0; r < list->rowCount(); ++r) EXPECT_MONEY_TEXT(list->item(r, 4)->text());
            shoot(w, QStringLiteral("50_mix_grades"));
        });
    sheet::defaultrowenginedialogs() = {};
}

// 打开 on the quick wizard: 现存 starts in 我的工程文件 with the project files
// there, and its folder tree is the user's own.
TEST_F(FirstHourRoad, TheExistingFilesTabStartsInMyProjects) {
    startwithnewproject(QStringLiteral("现存文件"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("miFSave"));
    const QString mine = QDir::cleanPath(files::ProgramFolder::home() + QStringLiteral("/我的工程文件"));
    whilemodal([&] { click(QStringLiteral("miFopen")); },
               [&](QWidget* w) {
                   auto* wizard = qobject_cast<app::Frmxd*>(w);
                   ASSERT_TRUE(wizard);
                   EXPECT_EQ(wizard->sstab1()->currentIndex(), 1);
                   app::ExistingFilesPage* page = wizard->existingpage();
                   EXPECT_EQ(QDir::cleanPath(page->folder()), mine);
                   QStringList titles;
                   for (int i = 0; i < page->list()->topLevelItemCount(); ++i)
                       titles << page->list()->topLevelItem(i)->text(0);
                   EXPECT_TRUE(titles.contains(QStringLiteral("现存文件"))) << titles.join(',').toStdString();
                   // The tree begins at the user's own folder, not at the
                   // root of the machine.
                   const QTreeView* tree = page->dir1();
                   const auto* model = qobject_cast<const QFileSystemModel*>(tree->model());
                   ASSERT_TRUE(model);
                   const QString root = QDir::cleanPath(model->filePath(tree->rootIndex()));
                   EXPECT_NE(root, QDir::rootPath());
                   EXPECT_TRUE(mine.startsWith(root + QLatin1Char('/'))) << root.toStdString();
                   // The project lists of the new tab name their column 名称.
                   QTreeWidget* lists = wizard->listv1(3);
                   for (int c = 0; c < lists->columnCount(); ++c)
                       if (!lists->isColumnHidden(c)) {
                           EXPECT_NE(lists->headerItem()->text(c), QStringLiteral("名称1"));
                       }
                   shoot(w, QStringLiteral("51_existing_files"));
               });
}

}  // namespace
}  // namespace gj::test
