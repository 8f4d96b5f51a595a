// Commands that must act on what the window shows, through the mouse and
// keys: 删除 on the information pages that hold rows, a double-click on a
// bill of the 清单库 tree, 撤消's state, the fee-file lists of a window as it
// opens and the pricing-mode tool of a bill project opened after a quota
// budget.
#include <QFile>
#include <QListWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>

#include "platform/numbers/numbers.h"
#include "road_fixture.h"

namespace gj::test {
namespace {

class AnsweringCommandsRoad : public RoadFixture {
protected:
    // 清单库 pressed on the library bar: the node of bill 010101001 in its
    // tree, scrolled to.
    QTreeWidgetItem* billintree() {
        QAction* bills = window()->abar1(0)->findChild<QAction*>(QStringLiteral("butqd"));
        if (!bills) {
            ADD_FAILURE() << "no 清单库 on the library bar";
            return nullptr;
        }
        bills->trigger();
        settle();
        QTreeWidget* tree = window()->tree1(1);
        const auto found =
            tree->findItems(QStringLiteral("[010101001]"), Qt::MatchStartsWith | Qt::MatchRecursive);
        if (found.isEmpty()) {
            ADD_FAILURE() << "no bill 010101001 in the tree";
            return nullptr;
        }
        tree->scrollToItem(found.first());
        return found.first();
    }
    db::Database& d() { return *session()->projectdb; }
    QAction* tool(const char* name) {
        return main()->findChildren<QAction*>(QString::fromLatin1(name)).value(0);
    }
    // A page of 工程信息 clicked in its tree.
    void clickpage(const QString& name) {
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        QTreeWidget* pages = window()->tree1(0);
        const QList<QTreeWidgetItem*> found = pages->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        pages->scrollToItem(found.first());
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                          pages->visualItemRect(found.first()).center());
        settle();
    }
    // The data rows of the page on show, by the text of column `col`.
    QStringList pagerows(int col) {
        const grid::GridData& g = *session()->window.mstj(0);
        QStringList out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) out << g.text(r, col);
        return out;
    }
    // A data row of the page on show clicked.
    void clickpagerow(int datarow, int col) {
        grid::GridView* view = window()->mstj(0);
        const int row = view->grid()->fixedRows() + datarow;
        ASSERT_LT(row, view->grid()->rowCount());
        const QModelIndex at = view->cellIndex(row, col);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        settle();
        ASSERT_EQ(view->grid()->currentRow(), row);
    }
    bool undoenabled() {
        QAction* undo = tool("miEundo");
        return undo && undo->isEnabled();
    }
    // Each line of the fee program on show (grid 6) whose 金额 differs from
    // the item's stored fee of that line, as "line shown|stored"; empty when
    // the panel shows the item `id` as it stands.
    QStringList programnotof(qint64 id) {
        const grid::GridData& g = *session()->window.mstj(6);
        QStringList wrong;
        if (g.rowCount() <= g.fixedRows()) return {QStringLiteral("no program lines")};
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            bool ok = false;
            const int n = g.text(r, 0).trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 40) continue;
            const double stored =
                d().scalar(QStringLiteral("SELECT f%1 FROM tjb WHERE id = ?").arg(n), {id}).toDouble();
            const double shown = num::val(g.text(r, 9));
            if (std::abs(shown - stored) > 0.005)
                wrong << QStringLiteral("%1 %2|%3").arg(n).arg(shown, 0, 'f', 2).arg(stored, 0, 'f', 2);
        }
        return wrong;
    }
    qint64 idof(int sheet, const char* code) {
        return d()
            .scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ? AND deh = ? ORDER BY id"),
                    {*session()->curunit, sheet, QString::fromUtf8(code)})
            .toLongLong();
    }
};

// On 土方计算, 删除 takes the clicked earthwork row away at once (the page
// is a worksheet of the unit), down to none, the status band counting the
// rows left, and 生成土方定额 then
// generates nothing from the deleted pits. On 工程运距设置 it asks first; 否 keeps the
// row. A text page (封面) offers no 删除. The saved file holds what the
// pages show.
TEST_F(AnsweringCommandsRoad, TheDeleteToolRemovesTheRowsOfTheInformationPagesThatHoldRows) {
    startwithnewproject(QStringLiteral("删除土方"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    const qint64 unit = *session()->curunit;
    const auto earthrows = [&] {
        return d().scalar(QStringLiteral("SELECT count(*) FROM tbl土方计算 WHERE glid = ?"), {unit}).toInt();
    };
    clickpage(QStringLiteral("土方计算"));
    if (HasFatalFailure()) return;
    const QStringList earth = pagerows(8);
    ASSERT_EQ(earth.size(), 2);
    ASSERT_EQ(earthrows(), 3);

    // The status band counts the page's rows as they go.
    const auto band = [&] { return window()->statustext().section(QLatin1Char(','), 0, 0); };
    prompts().clear();
    clickpagerow(1, 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(band(), QStringLiteral("共2行"));
    click(QStringLiteral("miEDelete"));
    EXPECT_EQ(pagerows(8), QStringList{earth[0]});
    EXPECT_EQ(earthrows(), 2);
    EXPECT_EQ(band(), QStringLiteral("共1行"));
    clickpagerow(0, 1);
    if (HasFatalFailure()) return;
    click(QStringLiteral("miEDelete"));
    EXPECT_TRUE(pagerows(8).isEmpty());
    EXPECT_EQ(earthrows(), 1);  // the template's pit of the other page kind, on no page here
    EXPECT_EQ(band(), QStringLiteral("共0行")) << "the emptied page";
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    // 生成土方定额 generates from what is left: the deleted pits give none.
    auto* earthwork = window()->findChild<QPushButton*>(QStringLiteral("Command4"));
    ASSERT_TRUE(earthwork && earthwork->isVisible());
    earthwork->click();
    settle();
    EXPECT_EQ(prompts().texts(), QStringList{"已生成土方定额1条，放在[建筑工程]表[一、基础工程]之下。"});
    EXPECT_EQ(
        d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND yslb = -1 AND lb = '子目' "
                                  "AND deh IN ('A1-10', 'A1-5')"),
                   {unit})
            .toInt(),
        0);

    // 工程运距设置: asked, 否 keeps the row, 是 takes it.
    clickpage(QStringLiteral("工程运距设置"));
    if (HasFatalFailure()) return;
    const QStringList transport = pagerows(1);
    ASSERT_GE(transport.size(), 2);
    const int stored = d().scalar(QStringLiteral("SELECT count(*) FROM tbl工程运距设置")).toInt();
    clickpagerow(1, 1);
    if (HasFatalFailure()) return;
    prompts().clear();
    prompts().answer(ui::Answer::No);
    click(QStringLiteral("miEDelete"));
    EXPECT_EQ(prompts().texts(), QStringList{"是否删除当前行？"});
    EXPECT_EQ(pagerows(1), transport);
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEDelete"));
    QStringList left = transport;
    left.removeAt(1);
    EXPECT_EQ(pagerows(1), left);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tbl工程运距设置")).toInt(), stored - 1);

    // A text page holds no rows: 删除 is off there.
    clickpage(QStringLiteral("封面"));
    ASSERT_TRUE(tool("miEDelete"));
    EXPECT_FALSE(tool("miEDelete")->isEnabled());

    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(
        file->scalar(QStringLiteral("SELECT count(*) FROM tbl土方计算 WHERE glid = ? AND lb = 1"), {unit})
            .toInt(),
        0);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM tbl工程运距设置")).toInt(), stored - 1);
}

// A double-click on a bill of the 清单库 tree puts that bill into the sheet
// at the cursor, as a double-click on the list's bill line does.
TEST_F(AnsweringCommandsRoad, ADoubleClickOnABillOfTheLibraryTreePutsItIntoTheSheet) {
    startwithnewproject(QStringLiteral("双击清单"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    lowerpage(window()->sstab1(1)->tabText(0));
    QTreeWidget* tree = window()->tree1(1);
    QTreeWidgetItem* bill = billintree();
    ASSERT_TRUE(bill);
    ASSERT_EQ(bill->childCount(), 0);
    const QPoint at = tree->visualItemRect(bill).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    settle();
    prompts().clear();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    settle();
    QStringList shown;
    for (int r = 2; r < sheet1().rowCount(); ++r)
        shown << sheet1().text(r, 3) + QLatin1Char('|') + sheet1().text(r, 2);
    EXPECT_TRUE(shown.contains(QStringLiteral("清单|010101001001"))) << shown.join(' ').toStdString();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(
        file->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE lb = '清单' AND deh = '010101001001'"))
            .toInt(),
        1);
}

// 撤消 is on exactly when the window has an edit to take back: off in a
// new project though another project was edited, on after a quantity is
// typed and still after a bill is put in from the library list or a
// generator has run, and the press takes back that typed quantity, not a
// newer edit another window made to a row of the same id.
TEST_F(AnsweringCommandsRoad, UndoIsOnExactlyWhenTheWindowHasSomethingToTakeBack) {
    startwithnewproject(QStringLiteral("撤消一"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 3, {{QStringLiteral("A1-1"), 3}});
    ASSERT_EQ(ids.size(), 3);
    EXPECT_TRUE(undoenabled());

    newproject(QStringLiteral("撤消二"));
    ASSERT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("撤消二.vxqd")));
    EXPECT_FALSE(undoenabled()) << "a new project has nothing to take back";
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    EXPECT_FALSE(undoenabled());

    const QList<qint64> mine =
        typebillwithquotas(QStringLiteral("010101003"), 10, {{QStringLiteral("A1-5"), 10}});
    ASSERT_EQ(mine.size(), 3);
    typeinto(rowof(mine[2]), 8, QStringLiteral("12"));
    EXPECT_TRUE(undoenabled());

    // A bill put in from the library list by Enter on its line:
    // the bill picked in the 清单库 tree is listed first.
    select(rowof(mine[0]), 2);
    window()->sstab1(1)->setCurrentIndex(0);
    settle();
    QTreeWidget* tree = window()->tree1(1);
    QTreeWidgetItem* bill = billintree();
    ASSERT_TRUE(bill);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(bill).center());
    settle();
    grid::GridView* list = window()->mstj(2);
    ASSERT_EQ(list->grid()->text(1, 1), QStringLiteral("清单"));
    const int before = sheet1().rowCount();
    list->setCurrentIndex(list->cellIndex(1, 2));
    settle();
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    ASSERT_GT(sheet1().rowCount(), before) << "the list's bill did not go in";
    EXPECT_TRUE(undoenabled()) << "after a bill from the library list";

    // A generator run from its menu.
    prompts().clear();
    click(QStringLiteral("miEgjjs"));
    EXPECT_TRUE(undoenabled()) << "after 自动统计钢筋制作子目";

    // A newer edit in the other window, of its row of the same id (A1-1's
    // 0.03 typed as 5 m3), is on top of the ring: it is not taken back here.
    ASSERT_EQ(ids[2], mine[2]) << "the two projects' items no longer share their ids";
    activate(QStringLiteral("撤消一"));
    typeinto(rowof(ids[2]), 8, QStringLiteral("5"));
    ASSERT_DOUBLE_EQ(number(ids[2], "gcl"), 0.05);
    activate(QStringLiteral("撤消二"));

    // The press takes back this window's typed quantity.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEundo"));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("是否把[0.12]还原为[0.1]?")});
    EXPECT_DOUBLE_EQ(number(mine[2], "gcl"), 0.1);
    activate(QStringLiteral("撤消一"));
    EXPECT_DOUBLE_EQ(number(ids[2], "gcl"), 0.05) << "the other window's edit was taken back";
}

// The sub-item fee files and the fee summaries of a unit are listed in the
// window as it opens, in the first project and in a second one alike, and
// after the project is reopened.
TEST_F(AnsweringCommandsRoad, TheFeeFileListsAreFilledAsTheWindowOpens) {
    startwithnewproject(QStringLiteral("取费列表一"));
    if (HasFatalFailure()) return;
    const auto listed = [&](const char* name) {
        QStringList out;
        if (auto* list = window()->findChild<QListWidget*>(QString::fromLatin1(name)))
            for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    };
    const auto stored = [&](const char* condition) {
        QStringList out;
        for (db::Recordset rs =
                 d().query(QStringLiteral("SELECT mc FROM fylist WHERE glid = ? AND %1 ORDER BY id")
                               .arg(QLatin1String(condition)),
                           {*session()->curunit});
             !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("mc"));
        return out;
    };
    const QStringList programs = stored("lb <> -1");
    ASSERT_FALSE(programs.isEmpty());
    EXPECT_EQ(listed("ListView1"), programs);
    EXPECT_FALSE(listed("ListView2").isEmpty());
    // On the sheet, an item's 子目取费及费用设置 lists them to pick from.
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}});
    ASSERT_EQ(ids.size(), 3);
    select(rowof(ids[2]), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    EXPECT_EQ(listed("ListView1"), programs);
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    EXPECT_FALSE(listed("ListView2").isEmpty());

    newproject(QStringLiteral("取费列表二"));
    ASSERT_TRUE(session()->projectpath.endsWith(QStringLiteral("取费列表二.vxqd")));
    EXPECT_EQ(listed("ListView1"), stored("lb <> -1"));
    EXPECT_FALSE(listed("ListView2").isEmpty());

    // Saved, and opened again under another name.
    click(QStringLiteral("miFSave"));
    const QString again = tempDir() + QStringLiteral("/取费列表三.vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, again));
    ASSERT_TRUE(app::opengcfile(again).ok()) << prompts().texts().join('\n').toStdString();
    settle();
    ASSERT_TRUE(session()->projectpath.endsWith(QStringLiteral("取费列表三.vxqd")));
    EXPECT_EQ(listed("ListView1"), stored("lb <> -1"));
    EXPECT_FALSE(listed("ListView2").isEmpty());
}

// The lower tabs show the row under the cursor of the sheet on show: after
// the unit is loaded by a right-click on its node (the site-transport items
// of 措施项目 were the last rows loaded), and after 自动根据主材生成子目,
// which works on 措施项目, the fee program of 建筑工程 is the cursor row's,
// with its stored figures.
TEST_F(AnsweringCommandsRoad, TheLowerTabsShowTheRowUnderTheCursorAfterAUnitLoadAndAGenerator) {
    startwithnewproject(QStringLiteral("下方面板"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    click(QStringLiteral("miEgjjs"));
    const qint64 foundations = idof(1, "A3-34");
    ASSERT_GT(foundations, 0);
    ASSERT_GT(idof(10, "A10-92"), 0);
    select(rowof(foundations), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(programnotof(foundations), QStringList());

    // A second unit beside it (the unit template 演示送电线路), then the
    // first loaded again by a right-click on its node.
    const qint64 first = *session()->curunit;
    const QString unitname =
        d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {first}).toString();
    newunitfromtemplate(unitname, QStringLiteral("演示送电线路"));
    const QString second =
        d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid <> ? ORDER BY stid DESC"), {first})
            .toString();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(openunittreemenu(second));
    EXPECT_NE(*session()->curunit, first);
    EXPECT_TRUE(openunittreemenu(unitname));
    EXPECT_EQ(*session()->curunit, first);
    EXPECT_EQ(session()->cursheet, 1);
    const qint64 at = rowid(sheet1().currentRow());
    ASSERT_GT(at, 0);
    EXPECT_EQ(programnotof(at), QStringList()) << "after the unit was loaded";

    const qint64 fabrication = idof(1, "A3-21");
    ASSERT_GT(fabrication, 0);
    select(rowof(fabrication), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("miEzcjs"));
    EXPECT_EQ(session()->cursheet, 1);
    EXPECT_EQ(rowid(sheet1().currentRow()), fabrication);
    EXPECT_EQ(programnotof(fabrication), QStringList()) << "after 自动根据主材生成子目";
}

// The pricing-mode tool of 编辑: hidden over a quota budget, shown again
// with its mode in a bill project opened after one, and each window, when
// brought to the front, shows it as its own project has it.
TEST_F(AnsweringCommandsRoad, ABillProjectShowsItsPricingModeAfterAQuotaBudget) {
    startwithnewproject(QStringLiteral("定额预算在先"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(session()->pricingmode, 4);
    const auto shown = [&] {
        QAction* ebd = tool("miEbd");
        return ebd && ebd->isVisible() ? ebd->text() : QString();
    };
    EXPECT_EQ(shown(), QString());

    newproject(QStringLiteral("清单在后"), QStringLiteral("演示清单计价"));
    ASSERT_TRUE(session()->projectpath.endsWith(QStringLiteral("清单在后.vxqd")));
    const int mode = session()->pricingmode;
    ASSERT_TRUE(mode >= 1 && mode <= 3) << mode;
    const QString caption = QStringList{"招   标", "投   标", "标   底"}.at(mode - 1);
    EXPECT_EQ(shown(), caption);

    activate(QStringLiteral("定额预算在先"));
    EXPECT_EQ(shown(), QString());
    activate(QStringLiteral("清单在后"));
    EXPECT_EQ(shown(), caption);
}

// The fee program of 子目取费及费用设置 shows the item's amounts as they
// stand: a rate typed into the program, then 汇总计算, and the 金额 beside
// the new rate are the repriced item's, the cursor still on it.
TEST_F(AnsweringCommandsRoad, TheFeeProgramShowsTheAmountsOfTheRepricedItem) {
    startwithnewproject(QStringLiteral("子目取费金额"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}});
    ASSERT_EQ(ids.size(), 3);
    select(rowof(ids[2]), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(programnotof(ids[2]), QStringList());
    grid::GridData& program = *session()->window.mstj(6);
    const int line = program.findRow(QStringLiteral("6"), program.fixedRows(), 0);
    ASSERT_GE(line, program.fixedRows());
    const double before = number(ids[2], "f6");
    ASSERT_GT(before, 0);
    // 否: the rate goes into the program the item shares, not a file of its own.
    prompts().clear();
    prompts().answer(ui::Answer::No);
    typeintoview(window()->mstj(6), line, 5, QStringLiteral("30"));
    click(QStringLiteral("miEzjs"));
    ASSERT_NE(number(ids[2], "f6"), before) << "the rate typed did not reprice the item";
    EXPECT_EQ(rowid(sheet1().currentRow()), ids[2]);
    EXPECT_EQ(programnotof(ids[2]), QStringList()) << "after 汇总计算";
}

}  // namespace
}  // namespace gj::test
