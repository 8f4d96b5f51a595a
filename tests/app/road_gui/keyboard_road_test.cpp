// A cost engineer who works with the keyboard alone, on a project the quick
// wizard makes: every key goes to whatever holds the keyboard, as a person
// types. Ctrl+Tab / Ctrl+PgDn step the tabs even from a grid, F6 steps the
// panes, the menus open and choose by their letters, Insert and Alt+Insert
// insert items and bills, the lower lists filter on the arrows as on a
// click, the report tree shows the report its arrows reach and PDF writes
// the report it is named for; a key never blanks a figure and the keyboard
// starts where typing begins.
#include <QFile>
#include <QTabBar>
#include <QTableWidget>

#include "app/forms/program_dialogs.h"
#include "conversions/forms/forhs.h"
#include "demo_estimate.h"
#include "platform/ui/keyboard.h"
#include "reports/report_tab.h"
#include "reports/report_tree.h"
#include "sheet/row_engine_services.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

// The save dialog taken as it comes: the name it offers, in a folder of the
// test's.
class OfferedName : public common::FileChooser {
public:
    explicit OfferedName(QString folder) : m_folder(std::move(folder)) {}
    QString choose(Mode, const QString& name, const QString&, const QString&, const QString& filter) override {
        offered << name;
        const QString ext = filter.section(QStringLiteral("*."), 1).section(QLatin1Char('|'), 0, 0);
        return m_folder + QLatin1Char('/') + name + QLatin1Char('.') + ext;
    }
    QStringList offered;

private:
    QString m_folder;
};

class KeyboardRoad : public DemoEstimate {
protected:
    void SetUp() override {
        DemoEstimate::SetUp();
        startwithnewproject(QStringLiteral("键盘工程"));
        if (HasFatalFailure()) return;
        unit = *session()->curunit;
        main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    }
    QWidget* focus() { return QApplication::focusWidget(); }
    // One key to whatever holds the keyboard.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        ASSERT_TRUE(focus()) << "nothing holds the keyboard";
        QTest::keyClick(focus(), k, m);
        settle();
    }
    // Text typed a key at a time: the first key opens a cell's editor, the
    // rest go into it.
    void typekeys(const QString& text) {
        for (const QChar c : text) {
            ASSERT_TRUE(focus());
            QTest::keyClicks(focus(), QString(c));
            settle();
        }
    }
    // A menu of the menu bar opened by Alt and its letter, then entries
    // chosen by theirs (a sub-menu opens on its letter).
    void menukeys(Qt::Key bar, std::initializer_list<Qt::Key> entries) {
        key(bar, Qt::AltModifier);
        for (Qt::Key entry : entries) {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup) << "no menu open for the letter " << char(entry);
            QTest::keyClick(popup, entry);
            settle();
        }
        EXPECT_FALSE(QApplication::activePopupWidget()) << "a menu is still open";
    }
    // The arrow keys to the sheet's column.
    void tocolumn(int col) {
        for (int i = 0; i < 10 && data(1).currentCol() < col; ++i) key(Qt::Key_Right);
        ASSERT_EQ(data(1).currentCol(), col);
    }
    // The sheet's row under the cursor, by id.
    qint64 currentid() { return idat(1, data(1).currentRow()); }
    // The title the report shown prints at the head of its first page.
    QString pagetitle() {
        const reports::Pages pages = window()->grprintviewer1()->pages();
        if (pages.isEmpty()) return {};
        for (const reports::PageItem& item : pages.first().items)
            if (item.band == QLatin1String("reportheader") && item.kind == reports::PageItem::Kind::Text) return item.text;
        return {};
    }
    bool inside(QWidget* pane) { return focus() && (focus() == pane || pane->isAncestorOf(focus())); }
};

// From the sheet: 插入子项 by its menu letters, a bill by Alt+Insert and an
// item by Insert with their codes and quantities typed; the tabs stepped by
// Ctrl+PgDn and Ctrl+Tab, the panes by F6; the resource categories and the
// report tree worked by their arrows; the PDF key writing the report shown
// under its own name.
TEST_F(KeyboardRoad, AnEstimateIsMadeWithTheKeysAlone) {
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    window()->mstj(1)->setFocus();
    settle();

    const int rows = data(1).rowCount();
    menukeys(Qt::Key_E, {Qt::Key_X});  // 编辑 › 插入子项: the top row
    ASSERT_EQ(data(1).rowCount(), rows + 1);
    key(Qt::Key_Insert, Qt::AltModifier);  // 插入清单
    const qint64 bill = currentid();
    ASSERT_EQ(data(1).text(data(1).currentRow(), 3), QStringLiteral("清单"));
    typekeys(QStringLiteral("010101003"));
    key(Qt::Key_Return);
    tocolumn(8);
    typekeys(QStringLiteral("150"));
    key(Qt::Key_Return);
    select(rowof(bill), 2);
    key(Qt::Key_Insert);  // 插入子目
    const qint64 item = currentid();
    ASSERT_NE(item, bill);
    ASSERT_EQ(data(1).text(data(1).currentRow(), 3), QStringLiteral("子目"));
    typekeys(QStringLiteral("A1-5"));
    key(Qt::Key_Return);
    select(rowof(item), 2);
    tocolumn(8);
    typekeys(QStringLiteral("150"));
    key(Qt::Key_Return);
    EXPECT_TRUE(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(bill)).startsWith(QStringLiteral("010101003")));
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(item)), QStringLiteral("A1-5"));
    EXPECT_DOUBLE_EQ(field(item, "gcl"), 1.5);  // 150 m3 of a quota per 100 m3
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // F6 from the sheet: the lower pane, the unit tree, the sheet again.
    window()->mstj(1)->setFocus();
    settle();
    key(Qt::Key_F6);
    EXPECT_TRUE(inside(window()->sstab1(1)->currentWidget())) << focus()->objectName().toStdString();
    key(Qt::Key_F6);
    EXPECT_EQ(focus(), window()->tree2());
    key(Qt::Key_F6);
    EXPECT_EQ(focus(), window()->mstj(1));
    key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(focus(), window()->tree2());
    key(Qt::Key_F6);

    // Ctrl+PgDn from the grid, tab after tab, the keyboard in each page.
    QTabWidget* upper = window()->sstab1(0);
    for (int tab : {2, 3, 4}) {
        key(Qt::Key_PageDown, Qt::ControlModifier);
        ASSERT_EQ(upper->currentIndex(), tab);
        EXPECT_TRUE(inside(upper->currentWidget())) << tab;
    }
    key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(upper->currentIndex(), 3);
    key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(upper->currentIndex(), 4);

    // 工料机汇总: the arrows choose a category of the tree, and the summary
    // shows its resources as a click on it does.
    QTreeWidget* categories = window()->tree1(5);
    ASSERT_EQ(focus(), categories);
    const int all = data(12).rowCount();
    QTreeWidgetItem* labour = nullptr;
    for (int i = 0; i < 6 && !labour; ++i) {
        key(categories->currentItem() && categories->currentItem()->childCount() ? Qt::Key_Right : Qt::Key_Down);
        if (categories->currentItem() && categories->currentItem()->text(0) == QStringLiteral("人工"))
            labour = categories->currentItem();
    }
    ASSERT_TRUE(labour) << "the arrows never reached 人工";
    const int labourrows = data(12).rowCount() - data(12).fixedRows();
    EXPECT_LT(data(12).rowCount(), all);
    EXPECT_EQ(labourrows, int(number(QStringLiteral("SELECT count(DISTINCT cjid) FROM hlb WHERE cjlb = 1 AND id = %1").arg(item))));
    for (int r = data(12).fixedRows(); r < data(12).rowCount(); ++r)
        EXPECT_TRUE(data(12).text(r, 1).startsWith(QStringLiteral("0001"))) << data(12).text(r, 1).toStdString();

    // 报表输出: the tree has the keyboard; Down shows the next report.
    key(Qt::Key_Tab, Qt::ControlModifier);
    key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(upper->currentIndex(), 6);
    QTreeWidget* reports = window()->tree1(6);
    ASSERT_EQ(focus(), reports);
    const QString first = reports->currentItem()->text(0);
    const QString firsttitle = pagetitle();
    key(Qt::Key_Down);
    const QString next = reports->currentItem()->text(0);
    ASSERT_NE(next, first);
    EXPECT_EQ(window()->report().name, next);
    const QString nexttitle = pagetitle();
    EXPECT_NE(nexttitle, firsttitle);

    // PDF (Alt+D): the file is named for the report it holds.
    const QString folder = tempDir();
    auto* chooser = new OfferedName(folder);
    common::setFileChooser(std::unique_ptr<common::FileChooser>(chooser));
    key(Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(chooser->offered, QStringList{next});
    const QString pdf = folder + QLatin1Char('/') + next + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(pdftext(pdf).contains(nexttitle)) << nexttitle.toStdString();
    EXPECT_FALSE(pdftext(pdf).contains(firsttitle)) << firsttitle.toStdString();

    // Up to the folder above the reports: it holds no report of its own, the
    // report shown stays, and PDF offers the name of the report it writes.
    for (int i = 0; i < 4 && reports->currentItem()->data(0, Qt::UserRole + 1).toInt() != reports::kReportFolderImage; ++i)
        key(Qt::Key_Up);
    const QString folderitem = reports->currentItem()->text(0);
    ASSERT_EQ(reports->currentItem()->data(0, Qt::UserRole + 1).toInt(), reports::kReportFolderImage);
    const QString stays = window()->report().name;
    chooser->offered.clear();
    key(Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(chooser->offered, QStringList{stays});
    const QString again = folder + QLatin1Char('/') + stays + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(again));
    EXPECT_TRUE(pdftext(again).contains(pagetitle()));
}

// 子目标准换算 by its menu letters gives the keyboard to the conversion pane
// of an item typed at 1 (100 m3): Space ticks 人工挖湿土 there, where it
// opened the item's quantity cell blanked in the sheet, and Alt+Y presses
// 确定换算: the labour takes its 1.18 and the quantity stays.
TEST_F(KeyboardRoad, TheConversionCommandGivesTheKeyboardToItsPane) {
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 100, {{QStringLiteral("A1-5"), 100}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 a15 = ids[2];
    ASSERT_DOUBLE_EQ(field(a15, "rgf"), 3995.56);
    select(rowof(a15), 8);
    window()->mstj(1)->setFocus();
    settle();
    menukeys(Qt::Key_E, {Qt::Key_Z, Qt::Key_H});  // 编辑 › 子目处理 › 子目标准换算
    QWidget* pane = window()->sstab1(1)->currentWidget();
    ASSERT_EQ(window()->sstab1(1)->currentIndex(), 4);
    ASSERT_TRUE(inside(pane)) << (focus() ? focus()->objectName().toStdString() : "nothing");
    ASSERT_EQ(focus(), window()->mstj(7)) << "the conditions";
    if (data(7).currentRow() < data(7).fixedRows()) key(Qt::Key_Down);
    ASSERT_EQ(data(7).text(data(7).currentRow(), 2), QStringLiteral("人工挖湿土"));
    key(Qt::Key_Space);
    EXPECT_FALSE(data(1).isEditing());
    EXPECT_EQ(data(7).check(data(7).currentRow(), 0), grid::CheckState::Ticked);
    key(Qt::Key_Y, Qt::AltModifier);  // 确定换算
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(field(a15, "gcl"), 1);
    EXPECT_DOUBLE_EQ(field(a15, "rgf"), 4714.76);  // 3995.56 × 1.18
}

// The item's quantity 4.560 (456 m3 of a quota per 100 m3): Space on its
// cell opens the editor on the figure (Insert there inserts no row), and
// Enter keeps it, where the space took its place and Enter wrote a blank
// quantity. Home, End and Ctrl+Home
// keep the cursor on the cells shown: never on the hidden 序号 nor on the
// frozen column or heading rows.
TEST_F(KeyboardRoad, ASpaceKeepsTheFigureAndHomeStopsOnAShownCell) {
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101003"), 456, {{QStringLiteral("A1-5"), 456}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 item = ids[2];
    ASSERT_DOUBLE_EQ(field(item, "gcl"), 4.56);
    const double price = field(item, "dj");
    select(rowof(item), 8);
    window()->mstj(1)->setFocus();
    settle();
    const QString shown = data(1).text(rowof(item), 8);
    ASSERT_EQ(num::val(shown), 4.56);
    key(Qt::Key_Space);
    auto* editor = qobject_cast<QLineEdit*>(focus());
    ASSERT_TRUE(editor) << "Space opened no editor";
    EXPECT_EQ(editor->text(), shown);
    // Insert while the cell is typed into inserts no row.
    const int rows = data(1).rowCount();
    key(Qt::Key_Insert);
    EXPECT_EQ(data(1).rowCount(), rows);
    ASSERT_EQ(focus(), editor);
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field(item, "gcl"), 4.56);
    EXPECT_EQ(data(1).text(rowof(item), 8), shown);
    EXPECT_DOUBLE_EQ(field(item, "hj"), num::roundHalfAway(4.56 * price, 2));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    grid::GridView* view = window()->mstj(1);
    grid::GridData& g = data(1);
    const auto firstshown = [&] {
        for (int c = g.fixedCols(); c < g.colCount(); ++c)
            if (!view->isColumnHidden(c)) return c;
        return -1;
    };
    const auto lastshown = [&] {
        for (int c = g.colCount() - 1; c >= g.fixedCols(); --c)
            if (!view->isColumnHidden(c)) return c;
        return -1;
    };
    ASSERT_TRUE(g.isColHidden(1));  // 序号, as the bill template sets its sheet
    select(rowof(item), 8);
    view->setFocus();
    key(Qt::Key_Home);
    EXPECT_EQ(g.currentRow(), rowof(item));
    EXPECT_EQ(g.currentCol(), firstshown());
    key(Qt::Key_Left);
    EXPECT_EQ(g.currentCol(), firstshown()) << "Left stays on the first cell shown";
    key(Qt::Key_End);
    EXPECT_EQ(g.currentCol(), lastshown());
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g.currentRow(), g.fixedRows());
    EXPECT_EQ(g.currentCol(), firstshown());
    key(Qt::Key_Up);
    EXPECT_EQ(g.currentRow(), g.fixedRows()) << "Up stays below the headings";
}

// 配合比换算 of A2-2 (砖基础, mortar 水泥砂浆M7.5) as the item is typed: the
// keyboard is in the list of mortars, on the item's own; Down chooses the
// next and Enter takes it, where the keyboard sat on 确定 and Enter kept the
// old mortar.
TEST_F(KeyboardRoad, TheMixListTakesTheArrowsAndEnterTakesTheMixChosen) {
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010401001"), 10, {});
    ASSERT_EQ(ids.size(), 2);
    app::installprogramdialogs();
    session()->rowengine.dialogs = sheet::defaultrowenginedialogs();
    QString own, chosen;
    bool seen = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<conversions::Forhs*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || seen) return;
        seen = true;
        // The keys go to the dialog's control that holds its keyboard (the
        // offscreen screen leaves the main window active behind it).
        const auto typing = [d] { return d->focusWidget(); };
        QTableWidget* list = d->candidates();
        EXPECT_EQ(typing(), list) << typing()->metaObject()->className() << " " << typing()->objectName().toStdString();
        if (list->currentRow() < 0 || list->currentRow() + 1 >= list->rowCount()) return d->reject();
        own = list->item(list->currentRow(), 0)->text();
        QTest::keyClick(typing(), Qt::Key_Down);
        chosen = list->item(list->currentRow(), 0)->text();
        QTest::keyClick(typing(), Qt::Key_Return);
        if (d->isVisible()) d->reject();
    });
    t.start();
    select(rowof(ids[1]), 2);
    window()->mstj(1)->setFocus();
    key(Qt::Key_Insert);
    const qint64 item = currentid();
    typekeys(QStringLiteral("A2-2"));
    key(Qt::Key_Return);
    (void)QTest::qWaitFor([&] { return seen; }, 3000);
    t.stop();
    settle();
    ASSERT_TRUE(seen) << "配合比换算 did not come up";
    ASSERT_EQ(own, QStringLiteral("402002"));
    ASSERT_NE(chosen, own);
    db::Database& d = *session()->projectdb;
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?"), {item, own}).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?"), {item, chosen}).toInt(), 1);
}

// 新建: the quick wizard opens with the keyboard in 项目名称, so the name is
// typed at once and Enter makes the project.
TEST_F(KeyboardRoad, TheQuickWizardStartsOnTheProjectsName) {
    bool seen = false;
    QTimer driver;
    onwizard(driver, [&](app::Frmxd* w) {
        seen = true;
        EXPECT_EQ(QApplication::focusWidget(), w->text1());
        // Each character as a key whose text it is (an input method's).
        for (const QChar c : QStringLiteral("第二工程")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        EXPECT_EQ(w->text1()->text(), QStringLiteral("第二工程"));
        w->engine().state().projectlist = -1;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (w->isVisible()) w->hide();
    });
    click(QStringLiteral("miFnew"));
    settle();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(session() && session()->projectpath.endsWith(QStringLiteral("第二工程.vxqd")))
        << (session() ? session()->projectpath.toStdString() : "no project");
}

// Every entry of the main window's menus shows a letter of its own in its
// menu, so Alt and the letters reach every command.
TEST_F(KeyboardRoad, EveryMenuEntryHasALetterOfItsOwn) {
    // The menus of the bar (工程 … 帮助 and their sub-menus, the unit tree's
    // and the fee files'), of the unit templates and the help files.
    QList<QMenu*> menus;
    for (QMenu* m : main()->findChildren<QMenu*>())
        if (m->objectName().startsWith(QStringLiteral("pop"))) menus << m;
    ASSERT_GE(menus.size(), 10);
    int entries = 0;
    for (QMenu* menu : menus) {
        QHash<QChar, QString> letters;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->text().isEmpty()) continue;
            ++entries;
            const QChar letter = ui::accesskeyof(a->text());
            EXPECT_FALSE(letter.isNull()) << menu->objectName().toStdString() << ": " << a->text().toStdString();
            if (letter.isNull() || !a->isVisible()) continue;
            EXPECT_FALSE(letters.contains(letter)) << menu->objectName().toStdString() << ": " << a->text().toStdString()
                                                   << " and " << letters.value(letter).toStdString();
            letters.insert(letter, a->text());
        }
    }
    EXPECT_GT(entries, 80);
    // The caption the command is known by stays as it was.
    EXPECT_EQ(ui::withoutaccesskey(main()->bars()->action(QStringLiteral("miEinsert"))->text()), QStringLiteral("插入子目"));
}

}  // namespace
}  // namespace gj::test
