// The price-file window and the weighting dialog offscreen, over the demo
// quota library: the window's tools and basis box, and the dialog's list,
// formula clicks and hand-over. With GUJIA_GALLERY=DIR both are also saved
// as pictures to look at.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmjgwj.h"
#include "prices/forms/frmjjg.h"
#include "prices/forms/price_file_windows.h"
#include "prices/price_file.h"
#include "prices/price_files_fixture.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using namespace pricefiles;
using prices::PriceFileView;

// Runs the price-file window and the weighting dialog on two price files that SetUp derives from
// the demo library, and checks both the widgets and the rows stored in the files. The library has
// to be copied first, since each quarter is created from it, and the window services are installed
// last. showpricefile fills the one window that pricefilewindow() returns, and the weighting path
// ends in that same window when its result is opened without a project. Questions are answered in
// advance through prompts(), and their texts are read back afterwards.
const QString kDemoLibrary = QStringLiteral("演示建筑装饰定额");

// Grabbed unshown, so that it keeps its size on a small offscreen screen.
void picture(QWidget* w, const QString& name, QSize size) {
    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w->resize(size);
    // With this attribute show() lays the window out without putting it on the screen, so the
    // screen's size does not limit it. The size is set again afterwards in case showing changed
    // it.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    w->resize(size);
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class PriceFileForms : public ::testing::Test {
protected:
    QString folder;  // 价格文件/<demo library>

    void SetUp() override {
        const QString libs = QDir(programFolder()).filePath(QStringLiteral("定额文件"));
        QDir().mkpath(libs);
        const QString library = libs + QLatin1Char('/') + kDemoLibrary + QStringLiteral(".dde");
        // A fatal failure in SetUp skips the test body, so no test runs without the library, while
        // TearDown still runs.
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/") + kDemoLibrary + QStringLiteral(".dde"), library));
        folder = QDir(programFolder()).filePath(QStringLiteral("价格文件/") + kDemoLibrary);
        QDir().mkpath(folder);
        // Two quarters of guide prices made from the library, a few prices
        // changed and an alternative for cement.
        const struct {
            const char* name;
            const char* basis;
            double steel;
            double cement;
        } quarters[] = {{"2024年一季度信息价", "2024年第一季度材料信息价（演示数据）", 4120, 0.47},
                        {"2024年二季度信息价", "2024年第二季度材料信息价（演示数据）", 4260, 0.49}};
        for (const auto& q : quarters) {
            const QString path = folder + QLatin1Char('/') + QString::fromUtf8(q.name) + QStringLiteral(".vxjg");
            // createpricefile returns an error text, and an empty string means that the file was
            // made.
            ASSERT_EQ(prices::createpricefile(path, library,
                                              {QString::fromUtf8(q.name), QString::fromUtf8(q.basis), {}, kDemoLibrary}),
                      QString());
            db::Database d;
            d.open(path, db::OpenMode::ReadWrite);
            // This price, the cement price and the labour prices are what later counts as changed
            // against the library. With four codes beginning with 0001 that makes 1 + 1 + 4 = 6
            // prices per quarter, the number the display and export tests expect.
            d.execute(QStringLiteral("UPDATE jgk SET scdj = ? WHERE cjid = '010101'"), {q.steel});
            d.execute(QStringLiteral("UPDATE jgk SET scdj = scdj * 1.08 WHERE cjid LIKE '0001%'"));
            d.execute(QStringLiteral("UPDATE jgk SET scdj = ? WHERE cjid = '020102'"), {q.cement});
            // The alternative is filed under 020101 and points to 020102, at the same price that
            // 020102 has just been given in jgk.
            d.execute(QStringLiteral("INSERT INTO jgsy VALUES ('020101', '020102', ?, '水泥 P.O 42.5')"), {q.cement});
        }
        prices::PriceFileWindowServices services;
        services.programfolder = programFolder();
        prices::installpricefilewindows(services);
    }
    void TearDown() override {
        common::setFileChooser(nullptr);
        // A test may have closed the window already, in which case the pointer is null and nothing
        // is left to delete.
        if (prices::Frmjgwj* w = prices::pricefilewindow()) delete w;
        prices::resetcommandhooks();
    }
    QString quarter(int n) const {
        return folder + (n == 1 ? QStringLiteral("/2024年一季度信息价.vxjg") : QStringLiteral("/2024年二季度信息价.vxjg"));
    }
};

TEST_F(PriceFileForms, TheWindowShowsAFileAndItsToolsFollowTheDisplayedMode) {
    ASSERT_TRUE(prices::showpricefile(quarter(1), prices::kAllMaterials));
    prices::Frmjgwj* w = prices::pricefilewindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("价格文件-") + QDir::toNativeSeparators(quarter(1)));
    EXPECT_EQ(w->basisbox()->text(), QStringLiteral("2024年第一季度材料信息价（演示数据）"));
    QAction* all = w->tool(QStringLiteral("butxs"));
    EXPECT_TRUE(all->isChecked());
    const int every = w->view().materials().rowCount();
    // The library's materials and the header.
    db::Database library;
    library.open(dataBuild() + QStringLiteral("/定额文件/") + kDemoLibrary + QStringLiteral(".dde"), db::OpenMode::ReadOnly);
    EXPECT_EQ(every, library.scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt() + 1);
    if (!qEnvironmentVariable("GUJIA_GALLERY").isEmpty()) {
        // The picture uses a window of its own, so that resizing it and moving its current row
        // leave the window under test alone.
        prices::Frmjgwj shown(programFolder());
        ASSERT_TRUE(shown.loadjgwj(quarter(1), prices::kAllMaterials));
        shown.view().find(QStringLiteral("020101"));
        picture(&shown, QStringLiteral("p4_price_file_window"), QSize(1100, 560));
    }

    // Released: only the changed prices (steel, cement, labour).
    all->trigger();
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(w->view().mode(), prices::kChangedPricesOnly);
    // One header row, steel and cement, and the four labour codes make 7 rows.
    EXPECT_EQ(w->view().materials().rowCount(), 1 + 2 + 4);
    // The open tool loads in the mode the tool shows.
    auto chooser = std::make_unique<OneFile>(quarter(2));
    // The reference is taken before the chooser is moved away. Moving the unique_ptr does not move
    // the object, so the recorded titles and folders can still be read while that chooser stays
    // installed.
    const OneFile& asked = *chooser;
    common::setFileChooser(std::move(chooser));
    w->tool(QStringLiteral("butopen"))->trigger();
    EXPECT_EQ(asked.titles, QStringList{"打开价格文件"});
    EXPECT_EQ(asked.folders, QStringList{QDir(programFolder()).filePath(QStringLiteral("价格文件"))});
    EXPECT_EQ(w->view().path(), quarter(2));
    EXPECT_EQ(w->view().mode(), prices::kChangedPricesOnly);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(w->basisbox()->text(), QStringLiteral("2024年第二季度材料信息价（演示数据）"));

    // Typing in the basis box writes the file, at most 50 characters.
    w->basisbox()->clear();
    QTest::keyClicks(w->basisbox(), QString(60, QLatin1Char('x')));
    // Sixty keystrokes leave fifty characters. The length is read from the file while the window
    // is still open, so the text has to be stored without waiting for a close.
    EXPECT_EQ(rowsof(quarter(2), QStringLiteral("SELECT length(yj) FROM xt")), QStringList{"50"});
    // A find makes the row current at its market price.
    w->findbox()->setText(QStringLiteral("圆钢"));
    w->tool(QStringLiteral("find"))->trigger();
    // The search text is a name, while column 1 holds the code, so this checks that the right row
    // was found. Steel is among the changed prices and is therefore listed in the current mode.
    EXPECT_EQ(w->view().materials().text(w->view().materials().currentRow(), 1), QStringLiteral("010101"));
    EXPECT_EQ(w->view().materials().currentCol(), 6);
    // The one window takes the next file; closing it closes the file.
    ASSERT_TRUE(prices::showpricefile(quarter(1), prices::kAllMaterials));
    EXPECT_EQ(prices::pricefilewindow(), w);
    EXPECT_TRUE(all->isChecked());
    w->close();
    // Pending events run before the pointer is checked, which gives a window that goes away only
    // after close() the time to do so. From here on w must not be used.
    QApplication::processEvents();
    EXPECT_EQ(prices::pricefilewindow(), nullptr);
}

// 导出价格文件 with every material shown: the copy keeps the changed prices
// only (steel, cement and four labour prices), and the window says where it
// went and how many prices it holds; a refused target says why.
TEST_F(PriceFileForms, ExportingTheChangedPricesSaysWhereAndHowMany) {
    ASSERT_TRUE(prices::showpricefile(quarter(1), prices::kAllMaterials));
    prices::Frmjgwj* w = prices::pricefilewindow();
    ASSERT_NE(w, nullptr);
    const QString target = folder + QStringLiteral("/一季度变动价格.vxjg");
    common::setFileChooser(std::make_unique<OneFile>(target));
    prompts().clear();
    w->tool(QStringLiteral("butdc"))->trigger();
    // The window shows every material, but the copy holds 6 prices, so the export picks the
    // changed ones by itself and does not follow the displayed mode.
    EXPECT_EQ(rowsof(target, QStringLiteral("SELECT count(*) FROM jgk")), QStringList{"6"});
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("价格文件已保存！共[6]条市场价格\n") +
                                             QDir::toNativeSeparators(target)});
    // The open file itself (its overwrite confirmed) is refused, with the
    // reason and no word of success.
    common::setFileChooser(std::make_unique<OneFile>(quarter(1)));
    prompts().clear();
    // The Yes is queued for the overwrite question. The refusal has to come after it, which is why
    // the last prompt shown is the one checked for the exclamation style.
    prompts().answer(ui::Answer::Yes);
    w->tool(QStringLiteral("butdc"))->trigger();
    // last() needs a list that is not empty, so this check has to stop the test.
    ASSERT_FALSE(prompts().shown().isEmpty());
    EXPECT_EQ(prompts().shown().last().style, ui::Style::Exclamation);
    EXPECT_EQ(prompts().texts().filter(QStringLiteral("已保存")), QStringList());
}

TEST_F(PriceFileForms, AFileThatCannotBeLoadedOpensNoWindow) {
    // This price file names 外地定额 as its library, while SetUp installs only the demo library, so
    // loading fails at the library and not at the price file.
    const QString other = makepricefile(tempDir() + QStringLiteral("/外地.vxjg"), QString(), QString(),
                                        QStringLiteral("外地定额"));
    EXPECT_FALSE(prices::showpricefile(other, prices::kAllMaterials));
    EXPECT_EQ(prompts().texts(), QStringList{"没有找到定额库,请先安装[外地定额]定额库"});
    EXPECT_EQ(prices::pricefilewindow(), nullptr);
}

TEST_F(PriceFileForms, TheWeightingDialogBuildsItsFormulaAndOffersTheResultWithoutAProject) {
    prices::Frmjjg d(programFolder(), kDemoLibrary);
    d.setWindowTitle(prices::kMergedCaption);
    ASSERT_EQ(d.list()->count(), 2);
    EXPECT_EQ(d.list()->item(0)->text(), QStringLiteral("2024年一季度信息价"));
    bool closed = false;
    QObject::connect(&d, &QDialog::accepted, [&closed] { closed = true; });
    // The null session stands for having no project window, so the result is offered to the
    // price-file window. The returned value decides whether the dialog closes: after No it stays
    // open, after Yes it is accepted.
    d.handover = [](const prices::WeightingResult& r, prices::WeightMode m) {
        return prices::weightinghandover(r, m, nullptr);
    };
    // Without a counted term OK does nothing.
    d.formula()->setText(QStringLiteral("1.2"));
    d.ok();
    EXPECT_TRUE(prompts().texts().isEmpty());
    d.formula()->clear();
    // The third click repeats the first row and must not add its term again: rows 0, 1, 0 give
    // jgk1+jgk2.
    for (int row : {0, 1, 0}) emit d.list()->itemClicked(d.list()->item(row));
    EXPECT_EQ(d.formula()->text(), QStringLiteral("jgk1+jgk2"));
    d.formula()->setText(QStringLiteral("jgk1*1.2+jgk2"));
    picture(&d, QStringLiteral("p4_weighting_dialog"), QSize(400, 360));

    prompts().answer(ui::Answer::No);
    // The answer No only declines to open the result. The merged file is already written by then,
    // as the price read from it below shows.
    d.ok();
    EXPECT_FALSE(closed);
    EXPECT_EQ(prompts().texts(), QStringList{"合并指导价价格文件成功！是否打开？"});
    // The result takes the name of the first file with 合并指导价 added and lies beside it. The sum
    // 4944 + 4260 = 9204 is divided by the 2 files, not by the total weight of 2.2.
    const QString result = folder + QStringLiteral("/2024年一季度信息价合并指导价.vxjg");
    // (1.2 × 4120 + 4260) ÷ 2
    EXPECT_EQ(rowsof(result, QStringLiteral("SELECT scdj FROM jgk WHERE cjid = '010101'")), QStringList{"4602"});
    prompts().answer(ui::Answer::Yes);
    // The second OK runs while the first result already lies in the folder, and the window must
    // still end up on that same path.
    d.ok();
    EXPECT_TRUE(closed);
    ASSERT_NE(prices::pricefilewindow(), nullptr);
    EXPECT_EQ(prices::pricefilewindow()->view().path(), result);
    EXPECT_EQ(prices::pricefilewindow()->view().mode(), prices::kAllMaterials);
}

TEST_F(PriceFileForms, TheWeightingToolsOpenTheDialogWithTheirCaption) {
    // No project window: the files of 价格文件 itself.
    makepricefile(QDir(programFolder()).filePath(QStringLiteral("价格文件/全省信息价.vxjg")), QString());
    for (const QString& caption : {prices::kWeightedCaption, prices::kMergedCaption}) {
        QString title;
        QStringList names;
        // The tools reach the dialog through this hook, so it is checked before the call below
        // relies on it.
        ASSERT_TRUE(prices::commandhooks().frmjjg);
        const bool shown = whenmodal<prices::Frmjjg>([&] { prices::commandhooks().frmjjg(caption); },
                                                     [&](prices::Frmjjg* d) {
                                                         title = d->windowTitle();
                                                         for (int i = 0; i < d->list()->count(); ++i)
                                                             names << d->list()->item(i)->text();
                                                         // Rejecting the dialog ends the modal call, so that
                                                         // the loop can go on to the next caption.
                                                         d->reject();
                                                     });
        EXPECT_TRUE(shown) << caption.toStdString();
        EXPECT_EQ(title, caption);
        // The two quarters lie in the library's subfolder and must not appear here; only the file
        // placed directly in 价格文件 is listed.
        EXPECT_EQ(names, QStringList{"全省信息价"});
    }
}

TEST_F(PriceFileForms, TheShippedQuartersMergeIntoAGuidePriceTheWindowShows) {
    const QString shipped = dataBuild() + QStringLiteral("/价格文件/") + kDemoLibrary;
    const QStringList names = QDir(shipped).entryList({QStringLiteral("*.vxjg")}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 2);
    // The quarters made by SetUp are removed, so that the list and its jgk numbers cover the two
    // shipped files alone.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& n : names) ASSERT_TRUE(QFile::copy(shipped + QLatin1Char('/') + n, folder + QLatin1Char('/') + n));
    const auto list = prices::weightinglist(programFolder(), kDemoLibrary);
    ASSERT_EQ(list.names.size(), 2);
    const auto result = prices::weightpricefiles(list, QStringLiteral("jgk1+jgk2"), prices::WeightMode::Merged);
    ASSERT_TRUE(result.made) << result.error.toStdString();
    EXPECT_TRUE(result.name.endsWith(QStringLiteral("合并指导价")));
    ASSERT_TRUE(prices::showpricefile(result.path, prices::kChangedPricesOnly));
    prices::Frmjgwj* w = prices::pricefilewindow();
    ASSERT_NE(w, nullptr);
    // Guide prices differ from the library's quota prices, and the first
    // quarter's alternatives came along.
    EXPECT_GT(w->view().materials().rowCount(), 10);
    // Loading the merged file must raise no message, and it is shown in the mode that leaves out
    // prices equal to the library's.
    EXPECT_TRUE(prompts().texts().isEmpty());
    // The count equals that of the first file alone, so the alternatives of both quarters are not
    // added together.
    EXPECT_EQ(rowsof(result.path, QStringLiteral("SELECT count(*) FROM jgsy")),
              rowsof(folder + QLatin1Char('/') + names.first(), QStringLiteral("SELECT count(*) FROM jgsy")));
    if (!qEnvironmentVariable("GUJIA_GALLERY").isEmpty()) {
        prices::Frmjgwj shown(programFolder());
        ASSERT_TRUE(shown.loadjgwj(result.path, prices::kChangedPricesOnly));
        picture(&shown, QStringLiteral("p4_merged_guide_prices"), QSize(1100, 560));
    }
}

}  // namespace
}  // namespace gj::test
