// Every row's marks stand on that row: the frozen column of the sheet (the
// outline icons, the bills' 序号) beside the row it belongs to on every
// road that scrolls the sheet; the sheet keeps its room and its current
// row beside the conversion page; the lower tabs and the status band's
// count of the row and page shown; a refused fee file leaving the panel as
// it was; the price library's component button; the figures shown at the
// places they are priced with, and whole; the measure tables' columns where
// the user left them. With GUJIA_GALLERY set the windows are kept there.
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>

#include "app/forms/library_windows.h"
#include "calc/fee_display.h"
#include "demo_estimate.h"
#include "platform/numbers/numbers.h"
#include "prices/forms/frmjg.h"
#include "prices/forms/frmjgk.h"
#include "support/drawn_texts.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

// A figure, code or unit as a grid shows it (11264.35, 010101002001, 100m3).
bool istoken(const QString& text) {
    static const QRegularExpression token(QStringLiteral("^[-+0-9A-Za-z.,/()%*~·²³]{1,24}$"));
    return token.match(text.trimmed()).hasMatch();
}

class RowMarksRoad : public DemoEstimate {
protected:
    using RoadFixture::number;
    // The window as the screen shows it, kept where GUJIA_GALLERY names a
    // folder (what the offscreen screen holds: painted bit by bit as the
    // program paints, not painted afresh for the picture).
    void shoot(const QString& name) {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (folder.isEmpty()) return;
        EXPECT_TRUE(main()->screen()->grabWindow(main()->winId()).save(folder + QLatin1Char('/') + name +
                                                                        QStringLiteral(".png")));
    }
    int sheetrow(const QString& name) { return sheet1().findRow(name, 2, 4); }
    // A row put in on row `at` by the tool `tool` (插入清单, 插入), its code
    // and quantity typed; its id.
    qint64 typedrow(const char* tool, int at, const QString& code, double quantity) {
        select(at, 2);
        click(QString::fromLatin1(tool));
        const qint64 id = rowid(sheet1().currentRow());
        typeinto(rowof(id), 2, code);
        typeinto(rowof(id), 8, QString::number(quantity));
        return id;
    }
    // The sheet dragged to its top and then to its end by its scroll bar,
    // and the row `id` clicked there (the last row shown whole, for none).
    void clickatend(qint64 id = 0) {
        grid::GridView* v = window()->mstj(1);
        for (int to : {v->verticalScrollBar()->minimum(), v->verticalScrollBar()->maximum()}) {
            v->verticalScrollBar()->setValue(to);
            settle();
        }
        int row = 2;
        for (int r = 2; r < sheet1().rowCount(); ++r)
            if (!v->isRowHidden(r) && v->visualRect(v->cellIndex(r, 2)).bottom() <= v->viewport()->height()) row = r;
        if (id) row = rowof(id);
        const QRect at = v->visualRect(v->cellIndex(row, 2));
        ASSERT_TRUE(at.top() >= 0 && at.bottom() <= v->viewport()->height()) << "row " << row << " is not shown";
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at.center());
        settle();
        prompts().clear();
    }
    // The rows shown whose marks in the frozen column are drawn elsewhere
    // than the row: "name: marks at y, row at y'".
    QStringList marksoff() {
        grid::GridView* v = window()->mstj(1);
        QTableView* frozen = v->frozenColumnsView();
        QStringList off;
        if (!frozen || !frozen->isVisible()) return {QStringLiteral("no frozen column")};
        for (int r = 2; r < sheet1().rowCount(); ++r) {
            if (v->isRowHidden(r)) continue;
            const QRect row = v->visualRect(v->cellIndex(r, 2));
            if (row.bottom() < 0 || row.top() > v->viewport()->height()) continue;
            // Both where the grid shows them.
            const int marks = frozen->viewport()->mapTo(v, frozen->visualRect(v->cellIndex(r, 0)).topLeft()).y();
            const int at = v->viewport()->mapTo(v, row.topLeft()).y();
            if (marks != at)
                off << QStringLiteral("%1 %2 (序号 %3): marks at %4, row at %5")
                           .arg(sheet1().text(r, 2), sheet1().text(r, 4), sheet1().text(r, 0))
                           .arg(marks)
                           .arg(at);
        }
        return off;
    }
};

// The bill template with its project list, bills and quota items typed
// under its headings until the sheet scrolls. Dragged to its end, each road
// that adds, removes or folds rows there (插入清单, a quota double-clicked
// in the library list and 插入 after it, 粘贴, 删除, 自动统计钢筋制作子目,
// 定位子目) leaves every outline icon and bill number on its row.
TEST_F(RowMarksRoad, TheFrozenColumnScrollsWithTheSheetOnEveryRoadThatMovesIt) {
    startwithnewproject(QStringLiteral("冻结列"), QStringLiteral("演示清单计价"), true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 earth = typedrow("miEqd", sheetrow(QStringLiteral("1.1.1.1 土方工程")), QStringLiteral("010101001"), 100);
    typedrow("miEinsert", rowof(typedrow("miEinsert", rowof(earth), QStringLiteral("A1-1"), 100)), QStringLiteral("A1-2"), 100);
    const qint64 fill = typedrow("miEqd", sheetrow(QStringLiteral("1.1.1.2 回填")), QStringLiteral("010103001"), 50);
    typedrow("miEinsert", rowof(fill), QStringLiteral("A1-23"), 50);
    const qint64 brick = typedrow("miEqd", sheetrow(QStringLiteral("1.1.2.1 砖砌体")), QStringLiteral("010401001"), 20);
    typedrow("miEinsert", rowof(brick), QStringLiteral("A2-4"), 20);
    const qint64 slab = typedrow("miEqd", sheetrow(QStringLiteral("1.1.3.4 现浇混凝土板")), QStringLiteral("010505001"), 20);
    typedrow("miEinsert", rowof(slab), QStringLiteral("A4-1"), 20);
    // The last bill of the sheet, with an item that consumes steel.
    const qint64 roof = typedrow("miEqd", sheetrow(QStringLiteral("1.1.4 其他工程")), QStringLiteral("010902003"), 80);
    typedrow("miEinsert", rowof(roof), QStringLiteral("A5-9"), 80);
    grid::GridView* v = window()->mstj(1);
    ASSERT_GT(v->verticalScrollBar()->maximum(), 0) << "the sheet does not scroll";
    EXPECT_EQ(marksoff(), QStringList()) << "the rows typed";

    // 插入清单 on the last bill: the new bill goes below its items, past
    // the sheet's foot.
    clickatend(roof);
    shoot(QStringLiteral("frozen_before_insert"));
    click(QStringLiteral("miEqd"));
    const qint64 gutter = rowid(sheet1().currentRow());
    typeinto(rowof(gutter), 2, QStringLiteral("010902004"));
    EXPECT_EQ(sheet1().text(rowof(gutter), 3), QStringLiteral("清单"));
    EXPECT_EQ(marksoff(), QStringList()) << "插入清单";
    shoot(QStringLiteral("frozen_after_insert"));

    // 定额库 on the library pane, a chapter clicked, a quota of its list
    // double-clicked: it goes in under the new bill; then 插入 on it.
    clickatend(gutter);
    lowerpage(window()->sstab1(1)->tabText(0));
    QAction* quotas = window()->abar1(0)->findChild<QAction*>(QStringLiteral("butde"));
    ASSERT_TRUE(quotas);
    quotas->trigger();
    settle();
    QTreeWidget* chapters = window()->tree1(2);
    const auto found = chapters->findItems(QStringLiteral("人工土方"), Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    chapters->scrollToItem(found[0]);
    QTest::mouseClick(chapters->viewport(), Qt::LeftButton, {}, chapters->visualItemRect(found[0]).center());
    settle();
    grid::GridView* list = window()->mstj(2);
    const int line = list->grid()->findRow(QStringLiteral("A1-3"), 1, 2);
    ASSERT_GT(line, 0);
    const int rows = sheet1().rowCount();
    const QPoint quota = list->visualRect(list->cellIndex(line, 2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, quota);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, quota);
    settle();
    EXPECT_GT(sheet1().rowCount(), rows) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(marksoff(), QStringList()) << "a double-click in the library list";
    clickatend();
    click(QStringLiteral("miEinsert"));
    EXPECT_EQ(prompts().texts(), QStringList());
    EXPECT_EQ(marksoff(), QStringList()) << "插入 after the double-click";

    // The brick bill copied and pasted on the last bill.
    clickcell(1, rowof(brick), 2);
    click(QStringLiteral("miECopy"));
    clickatend(gutter);
    click(QStringLiteral("miEPaste"));
    EXPECT_EQ(prompts().texts(), QStringList());
    EXPECT_EQ(marksoff(), QStringList()) << "粘贴";

    clickatend();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEDelete"));
    prompts().dropanswers();
    EXPECT_EQ(marksoff(), QStringList()) << "删除";

    // The steel of A5-9 made into a fabrication item under its bill.
    clickatend();
    const int before = sheet1().rowCount();
    click(QStringLiteral("miEgjjs"));
    EXPECT_GT(sheet1().rowCount(), before) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(marksoff(), QStringList()) << "自动统计钢筋制作子目";

    for (int fold = 0; fold < 2; ++fold) {
        clickatend();
        click(QStringLiteral("miEfindde"));
        EXPECT_EQ(marksoff(), QStringList()) << "定位子目 " << fold;
    }
}

// 子目标准换算 on a quota with a step and a mix conversion (A6-1, a screed
// of 20 mm, steps of 5 mm, its mortar), and its lower tab 子目换算 clicked:
// the sheet keeps its rows and A6-1 stays shown whole; the splitter
// dragged down gives the sheet more room, dragged up it keeps A6-1 shown.
TEST_F(RowMarksRoad, TheConversionPageLeavesTheSheetItsRoomAndTheCurrentRowInView) {
    startwithnewproject(QStringLiteral("换算面板"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(
        QStringLiteral("011101001"), 100,
        {{QStringLiteral("A1-1"), 100}, {QStringLiteral("A1-2"), 100}, {QStringLiteral("A1-21"), 100},
         {QStringLiteral("A2-4"), 10}, {QStringLiteral("A6-1"), 100}});
    ASSERT_EQ(ids.size(), 7);
    const qint64 screed = ids[6];
    grid::GridView* sheet = window()->mstj(1);
    QSplitter* split = window()->findChild<QSplitter*>(QStringLiteral("Labre(0)"));
    ASSERT_TRUE(split);
    QTabWidget* lower = window()->sstab1(1);
    // Where A6-1 shows in the sheet: "" when whole, else what is wrong.
    const auto screedshown = [&]() -> QString {
        const int row = rowof(screed);
        const QRect at = sheet->visualRect(sheet->cellIndex(row, 2));
        if (at.top() >= sheet->frozenHeight() && at.bottom() < sheet->viewport()->height()) return {};
        return QStringLiteral("A6-1 at %1..%2 of a sheet %3 high").arg(at.top()).arg(at.bottom()).arg(sheet->viewport()->height());
    };
    clickcell(1, rowof(screed), 2);
    const int room = sheet->viewport()->height();
    shoot(QStringLiteral("conversion_before"));

    click(QStringLiteral("miEhs"));
    EXPECT_EQ(lower->tabText(lower->currentIndex()), QStringLiteral("子目换算"));
    QWidget* step = window()->findChild<QWidget*>(QStringLiteral("Frahs(2)"));
    QWidget* mix = window()->findChild<QWidget*>(QStringLiteral("Frahs(1)"));
    ASSERT_TRUE(step && mix);
    EXPECT_TRUE(step->isVisible() && mix->isVisible()) << "A6-1's step and mix are not shown";
    EXPECT_GE(sheet->viewport()->height(), room) << "子目标准换算 took the sheet's rows";
    EXPECT_EQ(screedshown(), QString()) << "子目标准换算";
    shoot(QStringLiteral("conversion_after"));

    // Another tab, then 子目换算 clicked.
    lowerpage(QStringLiteral("清单定额库"));
    lowerpage(QStringLiteral("子目换算"));
    EXPECT_GE(sheet->viewport()->height(), room) << "the tab 子目换算 took the sheet's rows";
    EXPECT_EQ(screedshown(), QString()) << "the tab 子目换算";

    // The splitter's handle dragged with the mouse, by `dy` pixels.
    const auto drag = [&](int dy) {
        QWidget* handle = split->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, dy)), handle->mapToGlobal(QPointF(from + QPoint(0, dy))),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, dy));
        settle();
    };
    const int shown = sheet->viewport()->height();
    drag(40);
    EXPECT_GE(sheet->viewport()->height(), shown + 40) << "the splitter gave the sheet no room";
    // Up until the sheet's foot would run 30 pixels above A6-1's.
    const int foot = sheet->visualRect(sheet->cellIndex(rowof(screed), 2)).bottom();
    drag(foot - 30 - sheet->viewport()->height());
    EXPECT_LE(sheet->viewport()->height(), foot - 20) << "the splitter did not move up";
    EXPECT_EQ(screedshown(), QString()) << "the splitter dragged up";
    EXPECT_EQ(rowid(sheet1().currentRow()), screed);
}

// A bill with two quota items, priced, the cursor left on the second item,
// saved, closed and opened again from the recent list: on 分部分项 the
// lower tabs are the quota's (子目工料机 …) before any row is clicked, as
// after a click on it. 工料机汇总's band counts the resources it lists,
// those the file holds.
TEST_F(RowMarksRoad, AReopenedProjectShowsTheTabsOfTheRowAndCountsTheRowsShown) {
    startwithnewproject(QStringLiteral("重开"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 100,
                                                 {{QStringLiteral("A1-1"), 100}, {QStringLiteral("A1-21"), 100}});
    ASSERT_EQ(ids.size(), 4);
    click(QStringLiteral("miEzjs"));
    clickcell(1, rowof(ids[3]), 2);
    const auto strip = [&] {
        QTabWidget* lower = window()->sstab1(1);
        QStringList shown;
        for (int i = 0; i < lower->count(); ++i)
            if (lower->isTabVisible(i)) shown << lower->tabText(i);
        return shown;
    };
    const QStringList quota = strip();
    ASSERT_TRUE(quota.contains(QStringLiteral("子目工料机"))) << quota.join(' ').toStdString();
    click(QStringLiteral("miFSave"));
    prompts().clear();
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    click(QStringLiteral("file1"));
    ASSERT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("重开.vxqd")));

    // 分部分项 clicked on the tab bar.
    QTabBar* upper = window()->sstab1(0)->tabBar();
    QTest::mouseClick(upper, Qt::LeftButton, {}, upper->tabRect(1).center());
    settle();
    const int row = sheet1().currentRow();
    ASSERT_GE(row, 2);
    ASSERT_EQ(sheet1().text(row, 3), QStringLiteral("子目")) << "the cursor is not on an item";
    const QStringList before = strip();
    clickcell(1, row, 2);
    EXPECT_EQ(before, strip()) << "the tabs before the row was clicked";
    EXPECT_EQ(before, quota);

    // 工料机汇总: the band's count is the rows the grid shows, one for each
    // resource of the unit in the file.
    QTest::mouseClick(upper, Qt::LeftButton, {}, upper->tabRect(4).center());
    settle();
    grid::GridView* summary = window()->mstj(12);
    int shown = 0;
    for (int r = summary->grid()->fixedRows(); r < summary->grid()->rowCount(); ++r)
        if (!summary->isRowHidden(r)) ++shown;
    const int held = session()->projectdb->scalar(QStringLiteral(
        "SELECT count(DISTINCT cjid) FROM rcj WHERE cjid NOT IN ('glf', 'rgtz', 'cltz', 'jxtz')")).toInt();
    EXPECT_EQ(shown, held);
    EXPECT_TRUE(window()->statustext().startsWith(QStringLiteral("共%1行,").arg(held)))
        << window()->statustext().toStdString() << " over " << shown << " rows";
    clickcell(12, summary->grid()->rowCount() - 1, 2);
    EXPECT_TRUE(window()->statustext().startsWith(QStringLiteral("共%1行,").arg(held)))
        << window()->statustext().toStdString() << " over " << shown << " rows, after a click";
}

// On a quota's 子目取费及费用设置, 打开 in the panel with a fee summary
// file (演示默认取费.vxjf) chosen: it is refused with a word and the panel
// shows the program as it did, every column (金额, 费用代码, 顺序, 费率说明
// among them) and every figure; the file keeps the program.
TEST_F(RowMarksRoad, ARefusedFeeFileLeavesTheFeeProgramPanelAsItWas) {
    startwithnewproject(QStringLiteral("取费文件"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 100, {{QStringLiteral("A1-1"), 100}});
    ASSERT_EQ(ids.size(), 3);
    click(QStringLiteral("miEzjs"));
    clickcell(1, rowof(ids[2]), 2);
    lowerpage(QStringLiteral("子目取费及费用设置"));
    if (HasFatalFailure()) return;
    grid::GridView* panel = window()->mstj(6);
    // The panel as shown: each column shown, its caption and its cells.
    const auto shown = [&] {
        QStringList out;
        const grid::GridData& g = *panel->grid();
        for (int c = 0; c < g.colCount(); ++c) {
            if (panel->isColumnHidden(c)) continue;
            QStringList cells;
            for (int r = 0; r < g.rowCount(); ++r)
                if (!panel->isRowHidden(r)) cells << g.displayText(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const QString program =
        QStringLiteral("SELECT \"row\", LayerID, mc1, mc, gs, fl1, dh, dh1, st FROM zjb WHERE glid = ? AND fy = ? ORDER BY \"row\"");
    const QVariantList which{*session()->curunit, sheet1().text(rowof(ids[2]), 6)};
    const QStringList before = shown();
    ASSERT_GT(before.size(), 9);
    EXPECT_TRUE(before.join(QLatin1Char('\n')).contains(QStringLiteral("金额"))) << before.join('\n').toStdString();
    const QStringList stored = rowsof(*session()->projectdb, program, which);
    ASSERT_FALSE(stored.isEmpty());

    common::setFileChooser(
        std::make_unique<OneFile>(test::dataBuild() + QStringLiteral("/取费文件/演示建筑装饰定额/演示默认取费.vxjf")));
    auto* open = window()->findChild<QAbstractButton*>(QStringLiteral("Command1(4)"));
    ASSERT_TRUE(open && open->isVisible() && open->text() == QStringLiteral("打开(&O)"));
    prompts().clear();
    open->click();
    settle();
    common::setFileChooser(nullptr);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral(
                                     "此文件的各列是取费文件（费用汇总）的列，不能作为子目取费程序读入，数据未作修改。")});
    const auto captions = [](const QStringList& columns) {
        QStringList out;
        for (const QString& c : columns) out << c.section(QLatin1Char('|'), 0, 0);
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(captions(shown()), captions(before));
    EXPECT_EQ(shown(), before);
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(rowsof(*file, program, which), stored);
}

// 材机库维护, the chapter 补充材料 clicked (价格库-价格管理) and 插入: the
// new material's one component row stands at the cursor. Its code cell
// shows "..." at once; a click there opens the material picker, and 水泥
// found and 替换 there becomes the mix's component, in the window and in
// the library file.
TEST_F(RowMarksRoad, AComponentsCodeCellInThePriceLibraryOffersItsButton) {
    startwithnewproject(QStringLiteral("价格库组成"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("midjgk"));
    prices::Frmjgk* jgk = app::librarywindows::existingfrmjgk();
    ASSERT_TRUE(jgk && jgk->isVisible());
    QTreeWidget* tree = jgk->tree();
    const auto found = tree->findItems(QStringLiteral("补充材料"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    tree->scrollToItem(found[0]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
    settle();
    ASSERT_EQ(jgk->windowTitle(), QStringLiteral("价格库-价格管理"));
    jgk->tool(QStringLiteral("butcr"))->trigger();
    settle();
    const QString mix = jgk->engine().currentcode();
    ASSERT_FALSE(mix.isEmpty());

    grid::GridView* components = jgk->findChild<grid::GridView*>(QStringLiteral("msjg1"));
    ASSERT_TRUE(components && components->isVisible());
    grid::GridData& c = *components->grid();
    ASSERT_EQ(c.text(1, prices::kCompCode), QString());
    const QRect cell = components->visualRect(components->cellIndex(1, prices::kCompCode));
    QTest::mouseClick(components->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    const QRect button = components->cellButtonRect(1, prices::kCompCode);
    ASSERT_FALSE(button.isEmpty()) << "the code cell shows no button";
    bool drawn = false;
    for (const test::DrawnText& d : test::drawntexts(components))
        drawn = drawn || (d.text == QStringLiteral("...") &&
                          button.translated(components->viewport()->pos()).contains(d.at.center().toPoint()));
    EXPECT_TRUE(drawn) << "no \"...\" drawn in the code cell";

    QTest::mouseClick(components->viewport(), Qt::LeftButton, {}, button.center());
    settle();
    prices::Frmjg* picker = app::librarywindows::existingfrmjg();
    ASSERT_TRUE(picker && picker->isVisible()) << "the button opened no picker";
    picker->findbox(0)->setCurrentText(QStringLiteral("水泥"));
    picker->tool(QStringLiteral("find"))->trigger();
    settle();
    grid::GridData& list = picker->picker().list();
    const QString cement = list.text(list.currentRow(), 1);
    ASSERT_TRUE(list.text(list.currentRow(), 2).contains(QStringLiteral("水泥")));
    picker->tool(QStringLiteral("butth"))->trigger();
    settle();
    EXPECT_EQ(c.text(1, prices::kCompCode), cement);
    db::Database library;
    library.open(jgk->engine().path(), db::OpenMode::ReadOnly);
    EXPECT_EQ(rowsof(library, QStringLiteral("SELECT cjid FROM cjphb WHERE phid = ?"), {mix}), QStringList{cement});
    picker->close();
    jgk->close();
}

// On a laptop's screen, a bill of 100,000,000 m3 with A1-1, A1-21 (the
// project nearing a billion yuan) and A2-4 at 1,410.856 m3 (141.0856 of its
// 10 m3), priced: A2-4's quantity shows the four places it is priced with,
// so the figures shown give its total; on 分部分项 and 工料机汇总, from the
// grids' left to their right end, no figure is drawn in part, whole or not
// at all ("…" where the grid's edge leaves it no room).
TEST_F(RowMarksRoad, AFigureIsShownAtThePlacesItIsPricedWithAndWhole) {
    startwithnewproject(QStringLiteral("十亿"));
    if (HasFatalFailure()) return;
    main()->showNormal();
    main()->resize(1366, 768);
    settle();
    const QList<qint64> ids = typebillwithquotas(
        QStringLiteral("010101002"), 1, {{QStringLiteral("A1-1"), 1}, {QStringLiteral("A1-21"), 1}, {QStringLiteral("A2-4"), 1}});
    ASSERT_EQ(ids.size(), 5);
    typeinto(rowof(ids[1]), 8, QStringLiteral("100000000"));
    typeinto(rowof(ids[4]), 8, QStringLiteral("1410.856"));
    click(QStringLiteral("miEzjs"));
    ASSERT_GT(number(ids[0], "hj"), 1e9);

    // A2-4: quantity × unit price as shown is its total as shown and held.
    const int wall = rowof(ids[4]);
    const QString quantity = sheet1().displayText(wall, 8);
    EXPECT_EQ(quantity, QStringLiteral("141.0856"));
    EXPECT_EQ(number(ids[4], "gcl"), 141.0856);
    const double price = num::val(sheet1().displayText(wall, 9)), total = num::val(sheet1().displayText(wall, 10));
    EXPECT_EQ(num::roundHalfAway(num::val(quantity) * price, 2), total)
        << quantity.toStdString() << " × " << price << " beside " << total;
    EXPECT_EQ(num::roundHalfAway(number(ids[4], "hj"), 2), total);
    // A quantity held at three places shows three.
    EXPECT_EQ(sheet1().displayText(rowof(ids[1]), 8), QStringLiteral("100000000.000"));

    // The figures drawn in a grid, scrolled from its left to its right end:
    // each one that reaches past what its cell shows, or is drawn in part.
    const auto partfigures = [&](grid::GridView* view, const QString& where) {
        QStringList wrong;
        QScrollBar* bar = view->horizontalScrollBar();
        for (int step = 0; step <= 4; ++step) {
            bar->setValue(bar->maximum() * step / 4);
            settle();
            shoot(QStringLiteral("billion_%1_%2").arg(where).arg(step));
            // The frozen columns' right edge: what the grid paints left of
            // it under them is out of sight.
            const double frozen = view->viewport()->x() + view->frozenWidth();
            for (const test::DrawnText& d : test::drawntexts(view)) {
                const bool digits = d.text.contains(QRegularExpression(QStringLiteral("[0-9]")));
                if (digits && d.text.contains(QChar(0x2026)))
                    wrong << QStringLiteral("%1 at %2: \"%3\"").arg(where).arg(step).arg(d.text);
                else if (digits && istoken(d.text) && d.seen() && d.at.right() > d.shown.right() + 1)
                    wrong << QStringLiteral("%1 at %2: \"%3\" cut at %4").arg(where).arg(step).arg(d.text).arg(d.shown.right());
                else if (digits && istoken(d.text) && d.at.left() < frozen - 1 && d.at.right() > frozen + 1)
                    wrong << QStringLiteral("%1 at %2: \"%3\" under the frozen columns to %4")
                                 .arg(where).arg(step).arg(d.text).arg(frozen);
            }
        }
        bar->setValue(0);
        settle();
        return wrong;
    };
    EXPECT_EQ(partfigures(window()->mstj(1), QStringLiteral("分部分项")), QStringList());
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    // As it opens, 工料机汇总 shows its amounts 定额合价 and 市场合价 whole.
    grid::GridView* summary = window()->mstj(12);
    for (int c : {9, 10}) {
        const int right = summary->columnViewportPosition(c) + summary->columnWidth(c);
        EXPECT_LE(right, summary->viewport()->width()) << summary->grid()->text(0, c).toStdString();
    }
    EXPECT_EQ(partfigures(summary, QStringLiteral("工料机汇总")), QStringList());
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {ids[4]}).toDouble(), 141.0856);
}

// 其他项目, the table 措施项目: the user widens 数量 by dragging its border,
// types 0.8 over 夜间施工增加费's rate 0.5, shows 其他项目 and 措施项目 again
// on the band, and 分部分项 and 其他项目 on the tabs: every column stays
// where he left it, and a click at 数量 lands in 数量. Then, with 其他项目
// shown, 撤消 shows 措施项目 again and takes the rate back to 0.5 there
// and in the file.
TEST_F(RowMarksRoad, TheMeasureTablesKeepTheirColumnsAndUndoFindsTheirRow) {
    startwithnewproject(QStringLiteral("措施列宽"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    QTabBar* tabs = window()->sstab1(0)->tabBar();
    const auto showtab = [&](int tab) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        settle();
    };
    const auto table = [&](int kind) {
        QToolBar* band = window()->abar1(1);
        QAction* tool = band->findChild<QAction*>(QStringLiteral("feetable%1").arg(kind));
        ASSERT_TRUE(tool);
        QTest::mouseClick(band->widgetForAction(tool), Qt::LeftButton);
        settle();
    };
    showtab(3);
    table(1);
    grid::GridView* view = window()->mstj(11);
    grid::GridData& g = *view->grid();
    ASSERT_EQ(calc::feetableshown(g), QStringLiteral("csxmb"));
    // Where each column shown stands: its left edge and width.
    struct Column {
        QString caption;
        int left = 0, width = 0;
    };
    const auto columns = [&] {
        QList<Column> shown;
        for (int c = 0; c < g.colCount(); ++c)
            if (!view->isColumnHidden(c))
                shown.append({g.text(0, c), view->columnViewportPosition(c), view->columnWidth(c)});
        return shown;
    };
    // The columns that stand elsewhere than in `was` (by more than two
    // pixels: the current cell's "..." may take one beside its figure).
    const auto moved = [&](const QList<Column>& was) {
        const QList<Column> now = columns();
        QStringList out;
        if (now.size() != was.size()) return QStringList{QStringLiteral("other columns shown")};
        for (qsizetype i = 0; i < now.size(); ++i)
            if (std::abs(now[i].left - was[i].left) > 2 || std::abs(now[i].width - was[i].width) > 2)
                out << QStringLiteral("%1 %2+%3 where %4+%5")
                           .arg(now[i].caption)
                           .arg(now[i].left)
                           .arg(now[i].width)
                           .arg(was[i].left)
                           .arg(was[i].width);
        return out;
    };
    // 数量's border dragged 40 pixels to the right, in the heading.
    const int gcl = fieldcolumn(11, "gcl"), fl = fieldcolumn(11, "fl");
    QWidget* heading = view->frozenRowsView()->viewport();
    const QPoint border(view->columnViewportPosition(gcl) + view->columnWidth(gcl) - 1, 5);
    const int before = view->columnWidth(gcl);
    QTest::mousePress(heading, Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(40, 0)), heading->mapToGlobal(QPointF(border + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(heading, &move);
    QTest::mouseRelease(heading, Qt::LeftButton, {}, border + QPoint(40, 0));
    settle();
    EXPECT_GE(view->columnWidth(gcl), before + 35) << "the border drag did not widen 数量";
    const QList<Column> left = columns();

    const int night = g.findRow(QStringLiteral("夜间施工增加费"), g.fixedRows(), 2);
    ASSERT_GE(night, g.fixedRows());
    ASSERT_EQ(g.text(night, fl), QStringLiteral("0.5"));
    typeat(11, night, fl, QStringLiteral("0.8"));
    EXPECT_EQ(moved(left), QStringList()) << "after the rate was typed";
    table(3);
    table(1);
    EXPECT_EQ(moved(left), QStringList()) << "after 其他项目 and 措施项目 on the band";
    showtab(1);
    showtab(3);
    EXPECT_EQ(moved(left), QStringList()) << "after 分部分项 and 其他项目";
    const int row = g.findRow(QStringLiteral("二次搬运费"), g.fixedRows(), 2);
    const QRect aim = view->visualRect(view->cellIndex(row, gcl));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, aim.center());
    settle();
    EXPECT_EQ(g.currentCol(), gcl) << "a click at 数量 landed in " << g.text(0, g.currentCol()).toStdString();

    // 撤消 with 其他项目 shown.
    table(3);
    ASSERT_EQ(calc::feetableshown(g), QStringLiteral("qtxmf"));
    const QString rate = QStringLiteral("SELECT fl FROM csxmb WHERE syid = ? AND mc = '夜间施工增加费'");
    ASSERT_EQ(session()->projectdb->scalar(rate, {unit}).toString(), QStringLiteral("0.8"));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEundo"));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("是否把[0.8]还原为[0.5]?")});
    EXPECT_EQ(calc::feetableshown(g), QStringLiteral("csxmb"));
    QAction* measures = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable1"));
    EXPECT_TRUE(measures && measures->isChecked()) << "the band does not mark 措施项目";
    const int back = g.findRow(QStringLiteral("夜间施工增加费"), g.fixedRows(), 2);
    ASSERT_GE(back, g.fixedRows());
    EXPECT_EQ(g.text(back, fl), QStringLiteral("0.5"));
    EXPECT_EQ(moved(left), QStringList()) << "after 撤消";
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(file->scalar(rate, {unit}).toString(), QStringLiteral("0.5"));
}

}  // namespace
}  // namespace gj::test
