// The project window's file combos: a price file chosen in ImageCombo1(1)
// is applied to the first resource category, its alternatives offered in
// the pick list Frmscdj beside the summary grid; the fee combos ask first.
// With GUJIA_GALLERY set, the resource tab with the pick list open is saved
// as a picture to look at.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "app/app_state.h"
#include "calc/fee_files.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "project/command_hooks.h"
#include "app/forms/fortb.h"
#include "project/forms/info_page_view.h"
#include "app/forms/project_window_close.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/window_hooks.h"
#include "prices/forms/price_bar.h"
#include "prices/forms/price_file_windows.h"
#include "prices/weighted_prices.h"
#include "sheet/forms/frmscdj.h"
#include "support/escape_at_call.h"
#include "support/modal_dialog.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;

namespace {

class PriceBar : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;
    std::unique_ptr<QMainWindow> main;
    app::Fortb* window = nullptr;
    QString gallery = qEnvironmentVariable("GUJIA_GALLERY");

    void SetUp() override {
        app::resetappstate();
        s = std::make_unique<project::ProjectSession>(0);
        test::templatecopy(*s, QStringLiteral("演示清单计价"));
        s->curunit = 3;
        s->libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
        s->libraries.pricefiles = {QStringLiteral("本季信息价")};
        db::Database f;
        f.open(home(QStringLiteral("价格文件/演示建筑装饰定额/本季信息价.vxjg")), db::OpenMode::Create);
        f.executeScript(QStringLiteral(
            "CREATE TABLE jgk (cjid Text(20), scdj Double);"
            "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
            "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));"
            "INSERT INTO xt VALUES ('本季信息价', '演示数据', 'V2.0', '演示建筑装饰定额');"
            "INSERT INTO jgk VALUES ('040101', 330), ('040201', 75), ('000101', 120);"
            "INSERT INTO jgsy VALUES ('040201', '040202', 72, '中砂(河砂)'), ('040201', '040203', 68, '机制砂');"));
        f.close();
        main = std::make_unique<QMainWindow>();
        window = new app::Fortb(*s, project::ProductFlags{});
        main->setCentralWidget(window);
        main->resize(780, 560);  // inside the offscreen screen (800 × 600)
        app::installprojectwindowservices();
        main->show();
        // The window loads its unit once it is shown; then the unit's
        // summary is put in place.
        QCoreApplication::processEvents();
        window->switchuppertab(4);  // 工料机汇总
        QCoreApplication::processEvents();
        s->projectdb->executeScript(QStringLiteral(
            "DELETE FROM cjb; DELETE FROM rcj;"
            "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb, xs, sc) VALUES "
            "  ('040101', '水泥 32.5', 't', 300, 300, 2, 1, -1), ('040201', '中砂', 'm3', 60, 60, 2, 1, -1),"
            "  ('000101', '综合工日', '工日', 92, 92, 1, 1, -1);"
            "INSERT INTO rcj (cjid, lb, shl, mc, dw, dedj, scdj, cjlb, xs, sc) "
            "  SELECT cjid, 1, 12.5, mc, dw, dedj, scdj, cjlb, xs, sc FROM cjb;"));
        // The category tree as the opening fills it; another node shown.
        QTreeWidget* tree = window->tree1(5);
        tree->clear();
        auto* all = new QTreeWidgetItem(tree, {QStringLiteral("全部")});
        auto* part = new QTreeWidgetItem(tree, {QStringLiteral("分部分项")});
        auto* labour = new QTreeWidgetItem(part, {QStringLiteral("人工")});
        Q_UNUSED(all);
        tree->setCurrentItem(labour);
        project::showresourcecategory(*window);
    }
    void TearDown() override {
        main.reset();
        project::windowhooks() = {};
        project::unitloadhooks() = {};
        project::savehooks() = {};
        project::resetcommandhooks();
        calc::feefileviews() = {};
    }
    QString home(const QString& relative) {
        const QString p = test::programFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(p).absolutePath());
        return p;
    }
    double price(const QString& code) {
        return s->projectdb->scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ?"), {code}).toDouble();
    }
};

TEST_F(PriceBar, APriceFileChosenInTheComboGoesToTheFirstCategoryWithItsAlternativesOffered) {
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(s->window.mstj(12)->findRow(QStringLiteral("040101"), 3, 1), -1);  // 人工 is shown

    // The pick list comes up for the sand, once the price file's prices
    // went in: the second quote is picked.
    QRect placed;
    QStringList offered;
    const bool picked = test::whenmodal<sheet::Frmscdj>([&] { emit combo->activated(0); }, [&](sheet::Frmscdj* dialog) {
        placed = dialog->frameGeometry();
        for (int i = 0; i < dialog->list()->count(); ++i) offered << dialog->list()->item(i)->text();
        if (!gallery.isEmpty()) {
            QDir().mkpath(gallery);
            main->grab().save(gallery + QStringLiteral("/p2_price_file_choice_window.png"));
            dialog->grab().save(gallery + QStringLiteral("/p2_price_file_choice.png"));
        }
        dialog->list()->setCurrentRow(1);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog->list(), &enter);
    });
    EXPECT_TRUE(picked) << "the pick list did not come up";

    EXPECT_EQ(window->tree1(5)->currentItem(), window->tree1(5)->topLevelItem(0));
    EXPECT_EQ(s->window.summarynodepath, QStringLiteral("\\全部"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("72        中砂(河砂)"), QStringLiteral("68        机制砂")}));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("040101")), 330);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("040201")), 68);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("000101")), 120);
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称1'")).toString(),
              QStringLiteral("本季信息价"));
    EXPECT_FALSE(placed.isEmpty());
    // The category is shown again with the new prices.
    const grid::GridData& g = *s->window.mstj(12);
    const int cement = g.findRow(QStringLiteral("040101"), g.fixedRows(), 1);
    ASSERT_GE(cement, 0);
    EXPECT_EQ(g.text(cement, 7), QStringLiteral("330"));
}

// Esc pressed while the price file's prices go in (after some were taken)
// stops it: every price stored and shown as it was, no quote offered, the
// file not remembered as the window's price file.
TEST_F(PriceBar, EscWhileAPriceFileGoesInLeavesEveryPriceAsItWas) {
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo);
    const grid::GridData& g = *s->window.mstj(12);
    const QStringList codes{QStringLiteral("040101"), QStringLiteral("040201"), QStringLiteral("000101")};
    const auto shown = [&] {
        QStringList cells;
        for (const QString& code : codes) {
            const int row = g.findRow(code, g.fixedRows(), 1);
            cells << (row < 0 ? QStringLiteral("-") : code + QLatin1Char('=') + g.text(row, 7));
        }
        return cells;
    };
    const auto stored = [&] {
        return test::rowsof(*s->projectdb, QStringLiteral("SELECT cjid, scdj FROM cjb ORDER BY cjid"));
    };
    // What the first category shows before any price file came in.
    window->showfirstcategory();
    const QStringList shownbefore = shown(), storedbefore = stored();
    const auto remembered = [&] {
        return test::rowsof(*s->projectdb, QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称1'"));
    };
    const QStringList rememberedbefore = remembered();
    ASSERT_FALSE(shownbefore.contains(QStringLiteral("-"))) << shownbefore.join(' ').toStdString();

    bool picklist = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = main->findChild<sheet::Frmscdj*>(); dialog && dialog->isVisible()) {
            picklist = true;
            dialog->reject();
        }
    });
    closer.start();
    {
        // Esc once a price of the file is stored.
        test::EscapeAtCall esc([&](int, int) { return stored() != storedbefore; });
        emit combo->activated(0);
        EXPECT_TRUE(esc.pressed) << "no price was taken while the pass could be stopped";
        EXPECT_TRUE(esc.ended);
    }
    closer.stop();
    EXPECT_EQ(test::prompts().texts().value(test::prompts().texts().size() - 1), prices::kPricesStopped);
    EXPECT_FALSE(picklist) << "a quote was offered after the stop";
    EXPECT_EQ(stored(), storedbefore);
    EXPECT_EQ(shown(), shownbefore);
    EXPECT_EQ(remembered(), rememberedbefore);
}

// Answers every file dialog with one path.
class OneFile : public common::FileChooser {
public:
    explicit OneFile(QString path) : m_path(std::move(path)) {}
    QString choose(Mode, const QString&, const QString&, const QString&, const QString&) override { return m_path; }

private:
    QString m_path;
};

// A price file loaded with the button beside the box, from any folder: the
// box names it, and the project remembers it as its price file.
TEST_F(PriceBar, APriceFileLoadedWithTheButtonIsNamedInTheBox) {
    const QString file = test::tempDir() + QStringLiteral("/外地信息价.vxjg");
    db::Database f;
    f.open(file, db::OpenMode::Create);
    f.executeScript(QStringLiteral(
        "CREATE TABLE jgk (cjid Text(20), scdj Double);"
        "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
        "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));"
        "INSERT INTO xt VALUES ('外地信息价', '演示数据', 'V2.0', '演示建筑装饰定额');"
        "INSERT INTO jgk VALUES ('040101', 345);"));
    f.close();
    common::setFileChooser(std::make_unique<OneFile>(file));
    struct Reset {
        ~Reset() { common::setFileChooser(nullptr); }
    } reset;
    auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Command1(7)"));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_DOUBLE_EQ(price(QStringLiteral("040101")), 345);
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("外地信息价"));
    EXPECT_EQ(s->projectdb->scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称1'")).toString(),
              QStringLiteral("外地信息价"));
}

TEST(PriceChoice, ThePickListStandsAtTheRightOfTheWindowWithItsBottomBelowTheGrid) {
    // Window at (100, 50), 900 × 700; grid 400 high; list 220 × 180.
    const QPoint p = prices::choiceposition(QRect(100, 50, 900, 700), 400, QSize(220, 180));
    EXPECT_EQ(p.x() + 220, 100 + 900 - grid::twipsToPixels(100));
    EXPECT_EQ(p.y() + 180, 50 + grid::twipsToPixels(2050) + 400);
}

TEST_F(PriceBar, TheFeeFileComboListsTheLibrarysFeeFilesAndAsksBeforeLoading) {
    s->libraries.feefiles = {QStringLiteral("不存在")};
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("ImageCombo1(2)"));
    ASSERT_TRUE(combo);
    // The list is taken when the combo is opened.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(combo, &press);
    combo->hidePopup();
    ASSERT_EQ(combo->count(), 1);
    // A listed name whose file is gone changes nothing and asks nothing: the
    // fee file remembered stays the template's.
    const QString remembered = QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称2'");
    const QString before = s->projectdb->scalar(remembered).toString();
    emit combo->activated(0);
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_EQ(s->projectdb->scalar(remembered).toString(), before);
    EXPECT_NE(before, QStringLiteral("不存在"));
}

TEST_F(PriceBar, AWeightedPriceFileGoesToTheCurrentProjectWindowAndItsCombo) {
    db::Database f;
    f.open(home(QStringLiteral("价格文件/演示建筑装饰定额/上季信息价.vxjg")), db::OpenMode::Create);
    f.executeScript(QStringLiteral(
        "CREATE TABLE jgk (cjid Text(20), scdj Double);"
        "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
        "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));"
        "INSERT INTO xt VALUES ('上季信息价', '演示数据', 'V2.0', '演示建筑装饰定额');"
        "INSERT INTO jgk VALUES ('040101', 310), ('000101', 100);"));
    f.close();
    const auto list = prices::weightinglist(test::programFolder(), s->libraries.quotalibname);
    ASSERT_EQ(list.names, (QStringList{QStringLiteral("上季信息价"), QStringLiteral("本季信息价")}));
    const auto result = prices::weightpricefiles(list, QStringLiteral("jgk1+jgk2"), prices::WeightMode::Weighted);
    ASSERT_TRUE(result.made) << result.error.toStdString();

    EXPECT_TRUE(prices::weightinghandover(result, prices::WeightMode::Weighted, s.get()));
    EXPECT_TRUE(test::prompts().texts().isEmpty());  // nothing asked with a project window
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("上季信息价加权指导价"));
    // The first category takes the averages of both files; the sand, which
    // only the second file has, keeps its price.
    EXPECT_EQ(window->tree1(5)->currentItem(), window->tree1(5)->topLevelItem(0));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("040101")), 320);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("000101")), 110);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("040201")), 60);
}

}  // namespace
