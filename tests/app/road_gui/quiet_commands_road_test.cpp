// Commands that did nothing, said nothing or acted unasked, met on the main
// window as a user meets them: the 主材 flags of 工料机汇总 as tick boxes,
// the 计算公式 button of 其他项目 from row to row, a weighted price file
// remembered by the project and 另存材价 saying where it went, the price
// library window as it opens, and the file combos that choose nothing
// unless a file is picked from their list.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

#include "app/forms/library_windows.h"
#include "conversions/forms/adjustment_dialogs.h"
#include "demo_estimate.h"
#include "platform/common/shared_procedures.h"
#include "prices/forms/frmjgk.h"
#include "prices/forms/frmjjg.h"
#include "prices/price_file.h"
#include "prices/price_library_window.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

class QuietCommandsRoad : public DemoEstimate {
protected:
    void TearDown() override {
        common::setFileChooser(nullptr);
        DemoEstimate::TearDown();
    }
    void showtab(int tab) {
        window()->sstab1(0)->setCurrentIndex(tab);
        settle();
    }
    QAbstractButton* button(const char* name) {
        auto* b = window()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(b && b->isVisible()) << name;
        return b;
    }
    // `act` done on the first modal dialog of type D that `open` brings up;
    // any other modal window that comes up meanwhile (a choice the command
    // offers on its way) is closed, as the user closes it.
    template <class D>
    bool ondialog(const std::function<void()>& open, const std::function<void(D*)>& act) {
        bool seen = false;
        QTimer driver, closer;
        driver.setInterval(20);
        closer.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            driver.stop();
            seen = true;
            settle();
            act(d);
            if (d->isVisible()) d->reject();
        });
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || dynamic_cast<D*>(m)) return;
            if (auto* other = qobject_cast<QDialog*>(m))
                other->reject();
            else
                m->hide();
        });
        driver.start();
        closer.start();
        open();
        driver.stop();
        closer.stop();
        settle();
        return seen;
    }
    // 加权价格 on the price bar: both quarters' files clicked in the dialog's
    // list (the formula reads their sum) and 确定. False when no dialog came.
    bool weighbothquarters() {
        return ondialog<prices::Frmjjg>([&] { button("Command1(12)")->click(); }, [&](prices::Frmjjg* d) {
            QListWidget* list = d->list();
            ASSERT_EQ(list->count(), 2);
            for (int i = 0; i < 2; ++i)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
            EXPECT_EQ(d->formula()->text(), QStringLiteral("jgk1+jgk2"));
            d->findChild<QAbstractButton*>(QStringLiteral("cmdex(1)"))->click();
        });
    }
    QString xtxx(db::Database& file, const QString& key) {
        return file.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = ?"), {key}).toString();
    }
};

// 工料机汇总: 主材 is a tick box, never the stored "-1" or "0"; a click on
// the box changes the flag, which the saved file keeps, and the cursor
// merely entering a 主材 cell leaves that flag as it is.
TEST_F(QuietCommandsRoad, TheSummaryShowsTheMainMaterialFlagAsATickBox) {
    startwithnewproject(QStringLiteral("主材标记"));
    if (HasFatalFailure()) return;
    // Earthwork (labour and a machine) and brickwork (bricks, water and a
    // mortar besides).
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A2-1"), 10}});
    ASSERT_EQ(ids.size(), 4);
    showtab(4);
    grid::GridView* view = window()->mstj(12);
    grid::GridData& g = data(12);
    ASSERT_TRUE(view && view->isVisible());
    ASSERT_GT(g.rowCount(), 3);
    ASSERT_EQ(g.text(0, 13), QStringLiteral("主材"));
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QModelIndex at = view->model()->index(r, 13);
        EXPECT_EQ(at.data(Qt::DisplayRole).toString(), QString()) << "row " << r;
        EXPECT_TRUE(at.data(Qt::CheckStateRole).isValid()) << "row " << r << " shows no tick box";
    }
    // The demo library's materials carry a class of three main materials
    // and are main materials: their boxes are ticked; labour and machines
    // carry none, and theirs are not.
    const auto flag = [&](db::Database& file, const QString& cjid) {
        return file.scalar(QStringLiteral("SELECT zc FROM cjb WHERE cjid = ?"), {cjid}).toInt();
    };
    QList<int> flagged;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const bool main = flag(*session()->projectdb, g.text(r, 1)) != 0;
        if (main) flagged << r;
        EXPECT_EQ(view->model()->index(r, 13).data(Qt::CheckStateRole).toInt(),
                  int(main ? Qt::Checked : Qt::Unchecked))
            << "row " << r;
    }
    ASSERT_GE(flagged.size(), 2);
    const int row = flagged[0], other = flagged[1];
    const QString code = g.text(row, 1), othercode = g.text(other, 1);
    // A click on the box clears the flag.
    {
        const QModelIndex at = view->cellIndex(row, 13);
        view->scrollTo(at);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(at);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        settle();
    }
    EXPECT_EQ(view->model()->index(row, 13).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The cursor moved into another main material's 主材 cell changes nothing there.
    selectat(12, other, 13);
    selectat(12, other, 2);
    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(flag(*file, code), 0);
    EXPECT_NE(flag(*file, othercode), 0) << "entering the cell cleared the flag";
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT zc FROM rcj WHERE cjid = ?"), {code}).toInt(), 0);
    EXPECT_EQ(view->model()->index(row, 13).data(Qt::DisplayRole).toString(), QString());
}

// 其他项目: the cell button of 计算公式 stays on every row the user clicks
// down the column, and no editor opens by itself.
TEST_F(QuietCommandsRoad, TheFormulaButtonOfOtherItemsStaysFromRowToRow) {
    startwithnewproject(QStringLiteral("计算公式"));
    if (HasFatalFailure()) return;
    showtab(3);
    QAction* others = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable3"));
    ASSERT_TRUE(others);
    others->trigger();
    settle();
    grid::GridData& fees = data(11);
    grid::GridView* view = window()->mstj(11);
    ASSERT_GT(fees.rowCount(), fees.fixedRows() + 3) << "the other-items table is not shown";
    EXPECT_EQ(fees.text(0, 5), QStringLiteral("计算公式"));
    clickcell(11, fees.fixedRows(), 5);
    EXPECT_EQ(fees.comboList(), QStringLiteral("..."));
    // Clicked down the column, row after row (a key pressed on the grid
    // clears the cell's list before it moves).
    for (int step = 1; step <= 3; ++step) {
        clickcell(11, fees.fixedRows() + step, 5);
        EXPECT_EQ(fees.currentRow(), fees.fixedRows() + step);
        EXPECT_EQ(fees.comboList(), QStringLiteral("...")) << "row " << fees.currentRow();
        EXPECT_FALSE(fees.isEditing()) << "an editor opened on row " << fees.currentRow();
        EXPECT_EQ(view->viewport()->findChild<QLineEdit*>(), nullptr) << "an editor opened";
    }
}

// 加权价格 over the two shipped quarters after the first quarter was chosen:
// the project takes the weighted prices and remembers the weighted file, so
// that the reopened project names it. 另存材价 then says where the prices
// went and how many there are.
TEST_F(QuietCommandsRoad, AWeightedPriceFileIsTheOneTheReopenedProjectNames) {
    startwithnewproject(QStringLiteral("加权价格"));
    if (HasFatalFailure()) return;
    // Earthwork (labour and a machine) and brickwork (bricks, water and a
    // mortar besides).
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A2-1"), 10}});
    ASSERT_EQ(ids.size(), 4);
    showtab(4);
    auto* combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo && combo->isVisible());
    combo->showPopup();
    settle();
    int first = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).contains(QStringLiteral("第一季度"))) first = i;
    combo->hidePopup();
    ASSERT_GE(first, 0) << "no first quarter among the price files";
    const QString quarter = combo->itemText(first);
    dialogsshown([&] { pickincombo(combo, quarter); });
    EXPECT_EQ(xtxx(*savedfile(), QStringLiteral("下拉名称1")), quarter);
    prompts().clear();

    QString weighted;
    ASSERT_TRUE(weighbothquarters()) << "加权价格 opened no dialog";
    weighted = combo->currentText();
    ASSERT_TRUE(weighted.endsWith(QStringLiteral("加权指导价"))) << weighted.toStdString();
    {
        std::unique_ptr<db::Database> file = savedfile();
        EXPECT_EQ(xtxx(*file, QStringLiteral("下拉名称1")), weighted);
    }

    // 另存材价: the changed prices into a file of the user's naming, and a
    // word of it.
    const QString target = programFolder() + QStringLiteral("/价格文件/另存的材价.vxjg");
    common::setFileChooser(std::make_unique<OneFile>(target));
    prompts().clear();
    button("Command1(25)")->click();
    settle();
    ASSERT_TRUE(QFile::exists(target));
    db::Database written;
    written.open(target, db::OpenMode::ReadOnly);
    const int prices = written.scalar(QStringLiteral("SELECT count(*) FROM jgk")).toInt();
    EXPECT_GT(prices, 0);
    EXPECT_EQ(prompts().texts(), QStringList{prices::pricefilesaved(target, prices)});
    EXPECT_TRUE(prompts().lasttext().contains(QDir::toNativeSeparators(target)));
    written.close();

    // Closed and opened again from the recent list.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    main()->mdiArea()->activeSubWindow()->close();
    settle();
    ASSERT_FALSE(session());
    prompts().clear();
    click(QStringLiteral("file1"));
    ASSERT_TRUE(session());
    showtab(4);
    combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), weighted);
}

// 价格库维护 opens the price library window maximised, its flags 计差 and
// 系数 hidden from the start (not only once a chapter is listed), and its
// prices with two decimals.
TEST_F(QuietCommandsRoad, ThePriceLibraryWindowOpensMaximisedWithItsPricesInYuan) {
    startwithnewproject(QStringLiteral("价格库"));
    if (HasFatalFailure()) return;
    click(QStringLiteral("midjgk"));
    settle();
    prices::Frmjgk* jgk = app::librarywindows::existingfrmjgk();
    ASSERT_TRUE(jgk && jgk->isVisible());
    EXPECT_TRUE(jgk->windowState() & Qt::WindowMaximized);
    auto* materials = jgk->findChild<grid::GridView*>(QStringLiteral("msjg0"));
    ASSERT_TRUE(materials);
    const auto flagshidden = [&] {
        return materials->isColumnHidden(prices::kMatSc) && materials->isColumnHidden(prices::kMatXs);
    };
    EXPECT_TRUE(flagshidden()) << "计差 and 系数 show before a listing";
    grid::GridData& g = jgk->engine().materialgrid();
    QTreeWidget* tree = jgk->tree();
    for (QTreeWidgetItemIterator it(tree); *it && g.rowCount() < 2; ++it) {
        tree->scrollToItem(*it);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
        settle();
    }
    ASSERT_GT(g.rowCount(), 1) << "no chapter lists materials";
    EXPECT_TRUE(flagshidden());
    const QRegularExpression yuan(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    int prices = 0;
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c : {prices::kMatQuotaPrice, prices::kMatMarketPrice, prices::kMatInternalPrice}) {
            const QString shown = materials->model()->index(r, c).data(Qt::DisplayRole).toString();
            if (shown.isEmpty()) continue;
            ++prices;
            EXPECT_TRUE(yuan.match(shown).hasMatch()) << r << "," << c << " " << shown.toStdString();
        }
    EXPECT_GT(prices, 0);
    jgk->close();
}

// Back in a project window whose fee-file combo kept the focus, the arrow
// keys, Enter and the wheel over the file combos choose nothing and ask
// nothing: the fee file and the prices stay as they were.
TEST_F(QuietCommandsRoad, TheFileCombosAskNothingUnlessAFileIsPicked) {
    startwithnewproject(QStringLiteral("甲"));
    if (HasFatalFailure()) return;
    newproject(QStringLiteral("乙"));
    activate(QStringLiteral("甲"));
    showtab(5);
    auto* fees = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(2)"));
    ASSERT_TRUE(fees && fees->isVisible());
    const QString feefile = fees->currentText();
    prompts().clear();
    // The edit field of the fee-file combo has the focus when the user
    // goes to the other window and comes back.
    fees->lineEdit()->setFocus();
    settle();
    activate(QStringLiteral("乙"));
    activate(QStringLiteral("甲"));
    EXPECT_EQ(prompts().texts(), QStringList()) << "moving between the windows asked";
    QWidget* keys = fees->lineEdit() ? static_cast<QWidget*>(fees->lineEdit()) : fees;
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(keys, key);
        settle();
    }
    const auto wheel = [&](QWidget* over, int steps) {
        const QPointF at = QPointF(over->rect().center());
        QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
        settle();
    };
    wheel(fees, 1);
    wheel(fees, -1);
    showtab(4);
    auto* prices = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(prices && prices->isVisible());
    const double before =
        session()->projectdb->scalar(QStringLiteral("SELECT sum(scdj) FROM cjb")).toDouble();
    wheel(prices, 1);
    QTest::keyClick(prices->lineEdit() ? static_cast<QWidget*>(prices->lineEdit()) : prices, Qt::Key_Down);
    settle();
    EXPECT_EQ(prompts().texts(), QStringList()) << "a question came unasked";
    EXPECT_EQ(fees->currentText(), feefile);
    EXPECT_EQ(session()->projectdb->scalar(QStringLiteral("SELECT sum(scdj) FROM cjb")).toDouble(), before);
    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '下拉名称1'")).toInt(), 0);

    // A file picked from the list is still asked about and taken.
    showtab(5);
    if (fees->count() > 1) {
        const QString other = fees->itemText(fees->currentIndex() == 0 ? 1 : 0);
        prompts().answer(ui::Answer::No);
        pickincombo(fees, other);
        EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("是否更新当前取费程序？")});
    }
}

// 汇总计算 pressed with 工料机汇总 on show rebuilds the summary and shows
// what it rebuilt: concrete (A3-1, its 混凝土搅拌机 302001 a machine made of
// parts the price files price) under the weighted price file of the two
// quarters, then 材料 × 1.1 by 系数调整. After each, every row's market price
// on screen is the project's, in the places the summary shows prices with.
TEST_F(QuietCommandsRoad, TheRecalculationOnTheResourceSummaryShowsWhatItRebuilt) {
    startwithnewproject(QStringLiteral("工料机重算"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010501001"), 10, {{QStringLiteral("A3-1"), 10}}).size(), 3);
    showtab(4);
    grid::GridData& g = data(12);
    const int market = fieldcolumn(12, "scdj");
    ASSERT_GE(market, 0);
    // The rows whose market price on screen is not the project's: "code
    // shown|held".
    const auto notasheld = [&] {
        QStringList wrong;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            const QString code = g.text(r, 1);
            if (code.isEmpty()) continue;
            const QString held = num::format(price(code.toLatin1().constData(), "scdj"), session()->pricefmt);
            if (g.text(r, market) != held && num::format(num::val(g.text(r, market)), session()->pricefmt) != held)
                wrong << code + QLatin1Char(' ') + g.text(r, market) + QLatin1Char('|') + held;
        }
        return wrong;
    };
    const auto recalculatehere = [&] {
        ASSERT_EQ(window()->sstab1(0)->currentIndex(), 4);
        click(QStringLiteral("miEzjs"));
        ASSERT_EQ(window()->sstab1(0)->currentIndex(), 4);
        ASSERT_GE(g.findRow(QStringLiteral("302001"), g.fixedRows(), 1), 0) << "the machines are not shown";
    };

    // The first quarter, then the weighted file of both.
    auto* combo = window()->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo && combo->isVisible());
    const int first = combo->findText(QStringLiteral("2026年第一季度信息价"));
    ASSERT_GE(first, 0);
    dialogsshown([&] { pickincombo(combo, combo->itemText(first)); });
    ASSERT_TRUE(weighbothquarters()) << "加权价格 opened no dialog";
    // 全部 shown, the machines among it.
    QTreeWidget* tree = window()->tree1(5);
    ASSERT_TRUE(tree && tree->topLevelItem(0));
    tree->setCurrentItem(tree->topLevelItem(0));
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    settle();
    recalculatehere();
    if (HasFatalFailure()) return;
    EXPECT_EQ(notasheld(), QStringList()) << "after the weighted price file";

    // 系数调整: 材料 × 1.1 (the program's dialogs in place, as main puts them).
    ASSERT_TRUE(scalemarketprices(QStringLiteral("1.1")))
        << "市场价系数 did not come up" << prompts().texts().join('\n').toStdString();
    recalculatehere();
    if (HasFatalFailure()) return;
    EXPECT_EQ(notasheld(), QStringList()) << "after 系数调整";
}

}  // namespace
}  // namespace gj::test
