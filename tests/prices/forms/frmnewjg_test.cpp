// The price-file wizard window offscreen: its tabs, the hand-over to the
// price-file window (and nothing harmful while that window is missing), and
// hiding rather than unloading. With GUJIA_GALLERY=DIR both tabs are saved
// as pictures to look at.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QFileInfo>

#include "platform/common/shared_procedures.h"
#include "prices/forms/frmnewjg.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmjgwj.h"
#include "prices/forms/price_file_windows.h"
#include "prices/price_file_view.h"
#include "prices/price_file.h"
#include "prices/price_wizard_list.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using prices::Frmnewjg;

// Drives the wizard through its own boxes, tabs and slots, then checks what it shows, which price
// file reaches the price-file window and what survives a close. The fixture fills a program folder
// with one library and three price files and installs the window services before a wizard is
// built. Most tests build a Frmnewjg of their own, but the last goes through showWizard and the
// shared instance(), which is why TearDown also unloads it. The price-file window is likewise
// shared state, so tests delete it before they check that none came up or read its file again.
void picture(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w->show();
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class FrmnewjgTest : public ::testing::Test {
protected:
    QString home;
    void SetUp() override {
        home = programFolder();
        // The folders come first, because QFile::copy does not create missing directories.
        QDir().mkpath(home + QStringLiteral("/定额文件"));
        QDir().mkpath(home + QStringLiteral("/价格文件/演示建筑装饰定额"));
        QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                    home + QStringLiteral("/定额文件/演示建筑装饰定额.dde"));
        // One price file lies in 价格文件 itself and two in the library's subfolder. The tests tell
        // the folders apart by these counts: 1 in the list at first, 2 after browsing to the
        // subfolder.
        for (const char* f : {"/价格文件/演示市场价格.vxjg", "/价格文件/演示建筑装饰定额/2026年第一季度信息价.vxjg",
                              "/价格文件/演示建筑装饰定额/2026年第二季度信息价.vxjg"})
            QFile::copy(dataBuild() + QString::fromUtf8(f), home + QString::fromUtf8(f));
        prices::resetpricewizardlibraries();
        prices::PriceFileWindowServices services;
        services.programfolder = home;
        prices::installpricefilewindows(services);
        prompts().clear();
    }
    void TearDown() override {
        delete prices::pricefilewindow();
        Frmnewjg::unload();
        prices::resetcommandhooks();
    }
};

TEST_F(FrmnewjgTest, TabsChangeTheLabelTheListHeightAndTheBoxes) {
    Frmnewjg w(home);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("价格文件向导"));
    EXPECT_EQ(w.folderbox()->currentText(), QDir::cleanPath(home + QStringLiteral("/价格文件")));
    ASSERT_EQ(w.list()->count(), 1);
    EXPECT_EQ(w.list()->item(0)->text(), QStringLiteral("演示市场价格"));
    EXPECT_EQ(w.librarybox()->itemText(0), QString());  // no library: a copy
    // Index 0 is the empty entry, so a real library must be found at 1 or later; findText gives -1
    // for a missing one, which fails too.
    EXPECT_GE(w.librarybox()->findText(QStringLiteral("演示建筑装饰定额")), 1);
    EXPECT_EQ(w.listlabel()->text(), QStringLiteral("按以下文件新建:"));
    // isVisible is true only for a child of a shown window, so the wizard is shown before the name
    // box is checked and the list height is taken.
    w.show();
    EXPECT_TRUE(w.namebox()->isVisible());
    const int createheight = w.list()->height();
    picture(&w, QStringLiteral("frmnewjg_create"));

    w.tabs()->setCurrentIndex(1);
    EXPECT_EQ(w.wizard().tab(), prices::PriceWizard::Tab::Open);
    EXPECT_EQ(w.listlabel()->text(), QStringLiteral("按以下文件打开:"));
    EXPECT_FALSE(w.namebox()->isVisible());
    EXPECT_GT(w.list()->height(), createheight);
    picture(&w, QStringLiteral("frmnewjg_open"));
}

TEST_F(FrmnewjgTest, OkHandsTheFileToThePriceFileWindowAndHidesTheWizard) {
    Frmnewjg w(home);
    w.show();
    w.namebox()->setText(QStringLiteral("我的价格"));
    w.librarybox()->setCurrentText(QStringLiteral("演示建筑装饰定额"));
    w.basisbox()->setPlainText(QStringLiteral("2026年3月询价"));
    w.ok();
    EXPECT_TRUE(w.isHidden());
    const QString made = home + QStringLiteral("/价格文件/我的价格.vxjg");
    ASSERT_NE(prices::pricefilewindow(), nullptr);
    // Canonical paths are compared, so links or a different spelling of the temporary folder do
    // not matter.
    EXPECT_EQ(QFileInfo(prices::pricefilewindow()->view().path()).canonicalFilePath(),
              QFileInfo(made).canonicalFilePath());
    EXPECT_EQ(prices::pricefilewindow()->view().mode(), prices::kAllMaterials);
    EXPECT_EQ(prices::pricefilewindow()->view().basis(), QStringLiteral("2026年3月询价"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('|').toStdString();

    // A refusal keeps the wizard open and hands nothing over.
    delete prices::pricefilewindow();
    w.show();
    // The empty name causes the refusal. The window was deleted above, so a null pointer after
    // ok() means that this call opened none.
    w.namebox()->clear();
    w.ok();
    EXPECT_EQ(prices::pricefilewindow(), nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompts().texts(), QStringList{prices::kAskName});
}

TEST_F(FrmnewjgTest, ADoubleClickOnTheOpenTabOpensTheFileUnchanged) {
    Frmnewjg w(home);
    w.show();
    w.tabs()->setCurrentIndex(1);
    const QString file = home + QStringLiteral("/价格文件/演示市场价格.vxjg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are kept for comparison, and the file is closed before the wizard gets to open it.
    const QByteArray before = f.readAll();
    f.close();
    w.doubleclick(0);
    EXPECT_TRUE(w.isHidden());
    ASSERT_NE(prices::pricefilewindow(), nullptr);
    EXPECT_EQ(prices::pricefilewindow()->view().basis(), QStringLiteral("演示数据：广州地区市场参考价，2026年3月，除税价"));
    // The window goes before the second read, so that anything it might write while being
    // destroyed is compared as well.
    delete prices::pricefilewindow();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(FrmnewjgTest, ClosingHidesTheWizardSoTheNextUseShowsTheSameFolderAndBoxes) {
    const QString sub = QDir::cleanPath(home + QStringLiteral("/价格文件/演示建筑装饰定额"));
    ASSERT_TRUE(whenmodal<Frmnewjg>([&] { Frmnewjg::showWizard(home, nullptr); }, [&](Frmnewjg* w) {
        EXPECT_EQ(w, Frmnewjg::instance());
        // The chooser answers with a file, yet the wizard is expected to take over that file's
        // folder, which is what folderbox shows on the next use.
        common::setFileChooser(std::make_unique<OneFile>(sub + QStringLiteral("/2026年第一季度信息价.vxjg")));
        w->browse();
        common::setFileChooser(nullptr);
        w->namebox()->setText(QStringLiteral("留着"));
        w->cancel();
    }));
    Frmnewjg* first = Frmnewjg::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHidden());
    QString folder, name;
    // No list can count -1 entries, so the check below cannot pass on a value that was never read.
    int count = -1;
    EXPECT_TRUE(whenmodal<Frmnewjg>([&] { Frmnewjg::showWizard(home, nullptr); }, [&](Frmnewjg* w) {
        folder = w->folderbox()->currentText();
        name = w->namebox()->text();
        count = w->list()->count();
        w->close();
    }));
    // The same pointer shows that the wizard was hidden and reused; a rebuilt one could also have
    // lost the name typed earlier.
    EXPECT_EQ(Frmnewjg::instance(), first);
    EXPECT_EQ(folder, sub);
    EXPECT_EQ(name, QStringLiteral("留着"));
    EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace gj::test
