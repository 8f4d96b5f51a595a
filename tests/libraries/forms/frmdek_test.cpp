// The quota library window on the shipped demo library: the tree, a chapter's
// items, the tabs, the managing modes of the supplementary chapter, the
// conversion tab typed into, the picker handing a material over, and closing
// as hiding.
#include "libraries/forms/frmdek.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "../quota_window_fixtures.h"
#include "libraries/forms/conversion_tab.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "prices/forms/frmjg.h"
#include "support/test_support.h"

using namespace gj::libraries;

namespace {

QString demoCopy() {
    const QString to = gj::test::tempDir() + QStringLiteral("/演示建筑装饰定额.dde");
    QFile::copy(gj::test::dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

QTreeWidgetItem* node(Frmdek& w, const QString& text) {
    const auto found = w.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

TEST(Frmdek, ShowsTheDemoLibraryChapterByChapter) {
    Frmdek w(gj::test::tempDir(), {});
    ASSERT_TRUE(w.dkdek(demoCopy()));
    EXPECT_FALSE(w.chaptersempty());
    // The classes of xtb row 2.
    EXPECT_EQ(w.classcombo()->count(), 3);
    EXPECT_EQ(w.classcombo()->currentText(), QStringLiteral("一类"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QTreeWidgetItem* chapter = node(w, QStringLiteral("1. 人工土方"));
    ASSERT_TRUE(chapter);
    w.tree()->setCurrentItem(chapter);
    QTest::keyClick(w.tree(), Qt::Key_Return);
    gj::grid::GridData& q = w.engine().quotagrid();
    ASSERT_GT(q.rowCount(), 1);
    EXPECT_EQ(q.text(0, 4), QStringLiteral("基价"));
    EXPECT_TRUE(q.isColHidden(9));
    EXPECT_EQ(w.note(0)->toPlainText(), QStringLiteral("挖沟槽、基坑深度超过6m时另行计算。"));
    EXPECT_FALSE(w.tool("butdr")->isEnabled());
    EXPECT_FALSE(w.tool("butcr")->isEnabled());
    // The first item is shown: its composition and its rules (tab 4).
    EXPECT_GT(w.engine().compgrid().rowCount(), 1);
    w.tabs()->setCurrentIndex(4);
    q.setCurrentCell(2, 1);
    q.setCurrentCell(1, 1);
    ConversionTab* tab = w.conversiontab();
    ASSERT_GT(tab->list(0)->count(), 0);
    EXPECT_FALSE(tab->frame(4)->isEnabled());
    tab->list(0)->setCurrentRow(0);
    EXPECT_TRUE(tab->frame(4)->isEnabled());
    EXPECT_EQ(tab->texhs(2)->text(), QStringLiteral("1.18"));
    // Typed into in browsing mode too: written at once.
    tab->texhs(2)->setFocus();
    tab->texhs(2)->selectAll();
    QTest::keyClicks(tab->texhs(2), QStringLiteral("1.2"));
    const qint64 rule = tab->editor().conditions()[0].id;
    EXPECT_TRUE(w.engine()
                    .database()
                    ->scalar(QStringLiteral("select hsnr from hsxx where id=?"), {rule})
                    .toString()
                    .startsWith(QStringLiteral("人工挖湿土rgxs=1.20")));

    const QString gallery = qEnvironmentVariable("GUJIA_GALLERY");
    if (!gallery.isEmpty()) w.grab().save(gallery + QStringLiteral("/定额库维护.png"));
}

TEST(Frmdek, SupplementaryChapterManagesAndClosingHides) {
    Frmdek w(gj::test::tempDir(), {});
    ASSERT_TRUE(w.dkdek(demoCopy()));
    int hidden = 0;
    w.onhidden = [&] { ++hidden; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTreeWidgetItem* bc = node(w, QStringLiteral("补充定额"));
    ASSERT_TRUE(bc);
    w.choosechapter(bc);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("定额库-定额管理"));
    EXPECT_TRUE(w.tool("butedit")->isChecked());
    EXPECT_TRUE(w.tool("butdr")->isEnabled());
    EXPECT_EQ(w.engine().quotagrid().rowCount(), 1);  // the demo's supplementary chapter is empty
    // 插入 on the quota grid makes BC-001 and shows it.
    w.engine().entercell(0, 0, 1);
    w.tool("butcr")->trigger();
    EXPECT_EQ(w.engine().currentcode(), QStringLiteral("BC-001"));
    EXPECT_GT(w.engine().compgrid().rowCount(), 4);  // blank row and the four summary rows

    // The picker hands a material to the current item.
    gj::prices::Frmjg picker;
    ASSERT_TRUE(picker.dkdek(w.engine().path()));
    EXPECT_FALSE(picker.chaptersempty());
    // The quota library window is the picker's target (1).
    picker.target = [] { return 1; };
    picker.picker().receivers.quotalibrary = [&](int lb, const PickedMaterial& m) { w.bcjg(lb, m); };
    // The amount is asked in the window's own input box, titled with the
    // program's name.
    QString asked, title;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        answer.stop();
        asked = box->labelText();
        title = box->windowTitle();
        box->setTextValue(QStringLiteral("1.5"));
        box->accept();
    });
    answer.start();
    const QString heading = picker.tree()->topLevelItem(0)->text(0);
    picker.preparechapter(heading, QString());
    ASSERT_GT(picker.picker().list().rowCount(), 1);
    const QString code = picker.picker().list().text(1, 1);
    picker.picker().list().setCurrentCell(1, 1);
    picker.tool(QStringLiteral("butcr"))->trigger();
    EXPECT_EQ(w.engine().compgrid().text(1, 1), code);
    EXPECT_DOUBLE_EQ(
        w.engine().database()->scalar(QStringLiteral("select sl from decjb where deh='BC-001'")).toDouble(), 1.5);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("请录入[") + code)) << asked.toStdString();
    EXPECT_EQ(title, gj::ui::defaultTitle());

    const QString gallery = qEnvironmentVariable("GUJIA_GALLERY");
    if (!gallery.isEmpty()) w.grab().save(gallery + QStringLiteral("/定额库维护-补充定额.png"));

    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(hidden, 1);
    // Shown again: the same chapter, rows and mode.
    w.show();
    EXPECT_EQ(w.engine().currentcode(), QStringLiteral("BC-001"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("定额库-定额管理"));
}

// In 系统管理 the four rows under a composition compare what its entries
// make with what the item stores: a consumption typed into 消耗量 moves
// them at once, and 合计 adds up the three rows above it on both sides
// (the item's 管理费 is in neither). Item 1-1 of the small library: R1 0.5 ×
// 100, C1 3 × 400, J1 0.25 × 800; stored 10, 20, 30 and 管理费 1.
TEST(Frmdek, TheSummaryRowsFollowAConsumptionTypedIn) {
    namespace dek = gj::test::dek;
    const QString path = dek::library(QStringLiteral("甲"));
    Frmdek w(gj::test::tempDir(),
             {gj::project::hashpassword(dek::kUserWord), gj::project::hashpassword(dek::kSystemWord)});
    ASSERT_TRUE(w.dkdek(path));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // 编辑, the system word typed into the log-in box.
    QTimer word;
    word.setInterval(20);
    QObject::connect(&word, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        word.stop();
        box->setTextValue(dek::kSystemWord);
        box->accept();
    });
    word.start();
    w.tool("butedit")->trigger();
    word.stop();
    ASSERT_EQ(w.windowTitle(), QStringLiteral("定额库-系统管理"));
    QTreeWidgetItem* chapter = node(w, QStringLiteral("人工土方"));
    ASSERT_TRUE(chapter);
    w.tree()->setCurrentItem(chapter);
    QTest::keyClick(w.tree(), Qt::Key_Return);
    auto* quotas = w.findChild<gj::grid::GridView*>(QStringLiteral("msjg0"));
    auto* comp = w.findChild<gj::grid::GridView*>(QStringLiteral("msjg1"));
    ASSERT_TRUE(quotas && comp);
    gj::grid::GridData& q = w.engine().quotagrid();
    const int item = q.findRow(QStringLiteral("1-1"), 1, 1);
    ASSERT_GT(item, 0);
    QTest::mouseClick(quotas->viewport(), Qt::LeftButton, {},
                      quotas->visualRect(quotas->cellIndex(item, 2)).center());
    QApplication::processEvents();
    gj::grid::GridData& g = w.engine().compgrid();
    const auto rows = [&](int col) {
        QStringList out;
        for (int r = 4; r < g.rowCount(); ++r) out << g.text(r, col);
        return out;
    };
    ASSERT_EQ(g.rowCount(), 8) << "three entries and four summary rows";
    ASSERT_EQ(g.text(1, 1), QStringLiteral("R1"));
    EXPECT_EQ(rows(2), (QStringList{"人工费", "材料费", "机械费", "合计"}));
    EXPECT_EQ(rows(5), (QStringList{"50.00", "1,200.00", "200.00", "1,450.00"}));
    EXPECT_EQ(rows(6), (QStringList{"10.00", "20.00", "30.00", "60.00"}));
    EXPECT_EQ(rows(7), (QStringList{"-40.00", "-1,180.00", "-170.00", "-1,390.00"}));

    // 0.8 typed over R1's 0.5 and Enter.
    comp->setFocus();
    QTest::mouseClick(comp->viewport(), Qt::LeftButton, {}, comp->visualRect(comp->cellIndex(1, 7)).center());
    QApplication::processEvents();
    QTest::keyClicks(comp, QStringLiteral("0.8"));
    auto* editor = comp->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor) << "typing opened no editor";
    editor->setText(QStringLiteral("0.8"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(w.engine()
                         .database()
                         ->scalar(QStringLiteral("select sl from decjb where deh='1-1' and cjid='R1'"))
                         .toDouble(),
                     0.8);
    EXPECT_EQ(rows(5), (QStringList{"80.00", "1,200.00", "200.00", "1,480.00"}));
    EXPECT_EQ(rows(6), (QStringList{"10.00", "20.00", "30.00", "60.00"}));
    EXPECT_EQ(rows(7), (QStringList{"-70.00", "-1,180.00", "-170.00", "-1,420.00"}));
    w.hide();
}
