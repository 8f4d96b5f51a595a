// The price-file wizard without its window: the list of a folder, browse,
// the two tabs, OK's three ways (from a library, a copy, open) and the
// five messages, each leaving the wizard and the files as they were.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "prices/price_file.h"
#include "prices/price_wizard.h"
#include "prices/price_wizard_list.h"
#include "support/one_file.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using prices::PriceFile;
using prices::PriceWizard;

// An unreadable file gives an empty array, so a file that has vanished differs from an earlier
// reading that had content.
QByteArray filebytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test runs in a program folder of its own, with an empty price folder and one real quota
// library. Creating from a library and refusing an unknown one can thus both be tried.
class PriceWizardTest : public ::testing::Test {
protected:
    QString home;
    QString prices;
    void SetUp() override {
        home = programFolder();
        prices = home + QStringLiteral("/价格文件");
        QDir().mkpath(prices);
        QDir().mkpath(home + QStringLiteral("/定额文件"));
        QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"),
                    home + QStringLiteral("/定额文件/演示建筑装饰定额.dde"));
        // Reset after the library has been copied, so that the wizard's list of libraries is built
        // from this test's folder.
        prices::resetpricewizardlibraries();
        // The tests compare the recorded prompts exactly, so a text recorded earlier would make
        // them fail.
        prompts().clear();
    }
    // The file chooser is set for the whole process, so a fake one left in place would still
    // answer in the next test.
    void TearDown() override { common::setFileChooser(nullptr); }
    // A price file with one price and a header.
    QString pricefile(const QString& folder, const QString& name, const QString& mc, double price) {
        // The file name and the header title mc are separate arguments, and the basis is always
        // 原依据. A test can therefore tell whether a header was copied from the source or made up
        // from the new name.
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".vxjg");
        db::Database d;
        d.open(path, db::OpenMode::Create);
        d.executeScript(QStringLiteral(
            "CREATE TABLE jgk (cjid Text(20), scdj Double);"
            "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
            "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));"));
        d.execute(QStringLiteral("INSERT INTO jgk VALUES ('000101', ?)"), {price});
        d.execute(QStringLiteral("INSERT INTO xt VALUES (?, '原依据', 'V2.0', '演示建筑装饰定额')"), {mc});
        return path;
    }
};

TEST_F(PriceWizardTest, ListsPriceFilesByNameLessTheirExtensionAndBrowsesToAnotherFolder) {
    // The dot inside the name shows that only the final .vxjg is removed. Cutting at the first dot
    // would list this file as a.
    pricefile(prices, QStringLiteral("a.b"), QStringLiteral("a.b"), 1);
    pricefile(prices, QStringLiteral("广州"), QStringLiteral("广州"), 1);
    // A file with another extension, which must not appear in the list.
    QFile(prices + QStringLiteral("/其他.zdj")).open(QIODevice::WriteOnly);
    PriceWizard w(home);
    w.load();
    EXPECT_EQ(w.folder(), prices);
    EXPECT_EQ(w.entries(), (QStringList{QStringLiteral("a.b"), QStringLiteral("广州")}));
    EXPECT_EQ(w.selected(), -1);

    const QString other = tempDir();
    pricefile(other, QStringLiteral("季度"), QStringLiteral("季度"), 1);
    auto chooser = std::make_unique<OneFile>(other + QStringLiteral("/季度.vxjg"));
    // Ownership passes to setFileChooser two lines below, so this raw pointer is kept to read what
    // was asked. It must not be used after the chooser is replaced further down.
    OneFile* asked = chooser.get();
    common::setFileChooser(std::move(chooser));
    w.browse();
    EXPECT_EQ(asked->titles, QStringList{QStringLiteral("浏览价格文件")});
    EXPECT_EQ(asked->filters, QStringList{QStringLiteral("价格文件|*.vxjg|")});
    EXPECT_EQ(asked->modes, QList<common::FileChooser::Mode>{common::FileChooser::Mode::Open});
    // The dialog returns a file, and the wizard moves to the folder that holds it.
    EXPECT_EQ(w.folder(), QDir::cleanPath(other));
    EXPECT_EQ(w.entries(), QStringList{QStringLiteral("季度")});
    EXPECT_EQ(w.folders(), (QStringList{prices, QDir::cleanPath(other)}));  // each folder once
    // Going back to a folder already in the list must not add it again, so the count stays at 2.
    w.listpricefiles(prices);
    EXPECT_EQ(w.folders().size(), 2);

    // A cancelled dialog changes nothing.
    common::setFileChooser(nullptr);
    w.browse();
    EXPECT_EQ(w.folder(), prices);

    // An empty folder gives an empty list.
    w.listpricefiles(tempDir());
    EXPECT_TRUE(w.entries().isEmpty());
}

// Both values follow from the current tab: the list is shorter while creating and taller while
// opening.
TEST_F(PriceWizardTest, TabsSetTheListHeightAndLabel) {
    PriceWizard w(home);
    w.settab(PriceWizard::Tab::Create);
    EXPECT_EQ(w.listheighttwips(), 2415);
    EXPECT_EQ(w.listlabel(), QStringLiteral("按以下文件新建:"));
    w.settab(PriceWizard::Tab::Open);
    EXPECT_EQ(w.listheighttwips(), 4000);
    EXPECT_EQ(w.listlabel(), QStringLiteral("按以下文件打开:"));
}

TEST_F(PriceWizardTest, EachRefusalShowsItsMessageAndMakesNoFile) {
    pricefile(prices, QStringLiteral("已有"), QStringLiteral("已有"), 1);
    struct Case {
        const char* what;
        PriceWizard::Tab tab;
        const char* name;
        const char* library;
        int select;
        QString message;
    };
    // The rows also fix which input matters. An empty name is refused although the library is
    // valid, and the Open tab does not ask for a name at all. With no library given, creating
    // falls back to copying the selected file, so a missing selection is the error there.
    const Case cases[] = {
        {"empty name", PriceWizard::Tab::Create, "", "演示建筑装饰定额", -1, prices::kAskName},
        {"name with a path", PriceWizard::Tab::Create, "../外面", "演示建筑装饰定额", -1, prices::kNotPlainName},
        {"missing library", PriceWizard::Tab::Create, "新", "没有的定额", -1, prices::kNoLibrary},
        {"library given as a path", PriceWizard::Tab::Create, "新", "../定额文件/演示建筑装饰定额", -1,
         prices::kNoLibrary},
        {"no library, nothing selected", PriceWizard::Tab::Create, "新", "", -1, prices::kNoSourceFile},
        {"open, nothing selected", PriceWizard::Tab::Open, "", "", -1, prices::kNoFileToOpen},
    };
    // Each case gets a new wizard and cleared prompts, so the comparison below means exactly one
    // message per refusal, with nothing carried over.
    for (const Case& c : cases) {
        prompts().clear();
        PriceWizard w(home);
        w.load();
        w.settab(c.tab);
        w.name = QString::fromUtf8(c.name);
        w.library = QString::fromUtf8(c.library);
        w.select(c.select);
        EXPECT_EQ(w.ok(), std::nullopt) << c.what;
        EXPECT_EQ(prompts().texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(w.entries(), QStringList{QStringLiteral("已有")}) << c.what;
    }
    // The name ../外面 would lead out of the price folder into its parent, which is home, so this is
    // where a stray file would be found.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/外面.vxjg")));
}

TEST_F(PriceWizardTest, CreatesFromALibraryAndAsksBeforeReplacing) {
    const QString old = pricefile(prices, QStringLiteral("二季度"), QStringLiteral("旧的"), 1);
    const QByteArray before = filebytes(old);
    PriceWizard w(home);
    w.load();
    EXPECT_TRUE(w.libraries().contains(QStringLiteral("演示建筑装饰定额")));
    w.name = QStringLiteral("二季度");
    w.library = QStringLiteral("演示建筑装饰定额");
    w.basis = QStringLiteral("2026年第二季度信息价");

    // Answers are queued before ok() is called, because the question is asked and answered within
    // that call.
    prompts().answer(ui::Answer::No);
    EXPECT_EQ(w.ok(), std::nullopt);
    EXPECT_EQ(prompts().texts(), QStringList{prices::kAskReplace});
    EXPECT_EQ(filebytes(old), before);

    // Dropping the first question as well as its answer lets the second attempt start from a known
    // state.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    // On success ok() returns the full path of the file it made, here the path of the old file
    // that was replaced.
    EXPECT_EQ(w.ok(), old);
    auto f = PriceFile::open(old, nullptr, true);
    ASSERT_NE(f, nullptr);
    db::Database lib;
    lib.open(home + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
    // The file must hold one price for each row of the library's list, including those whose price
    // equals the quota price.
    EXPECT_EQ(f->db().scalar(QStringLiteral("SELECT count(*) FROM jgk")),
              lib.scalar(QStringLiteral("SELECT count(*) FROM cjb")));
    EXPECT_EQ(f->db().scalar(QStringLiteral("SELECT count(*) FROM xt")).toInt(), 1);
    EXPECT_EQ(f->header().mc, QStringLiteral("二季度"));
    EXPECT_EQ(f->header().yj, QStringLiteral("2026年第二季度信息价"));
    EXPECT_EQ(f->header().zy, QStringLiteral("演示建筑装饰定额"));

    // A name typed with its extension keeps it.
    w.name = QStringLiteral("x.vxjg");
    // The extension is always appended, so x.vxjg becomes x.vxjg.vxjg and is listed as x.vxjg. The
    // library chosen above is still set, so this file is created from it too.
    EXPECT_EQ(w.ok(), prices + QStringLiteral("/x.vxjg.vxjg"));
    EXPECT_TRUE(w.entries().contains(QStringLiteral("x.vxjg")));
}

TEST_F(PriceWizardTest, CopiesTheSelectedFileKeepingItsHeaderAndRefusesItself) {
    pricefile(prices, QStringLiteral("源"), QStringLiteral("源文件"), 150);
    PriceWizard w(home);
    w.load();
    // The library is left empty, which makes ok() copy the selected file. The index is looked up
    // by name because it depends on the order of the list.
    w.select(int(w.entries().indexOf(QStringLiteral("源"))));
    w.name = QStringLiteral("副本");
    // A copy keeps the header of its source, so this basis must be ignored. The checks below
    // expect 原依据, and the title 源文件 rather than 副本.
    w.basis = QStringLiteral("不会写入");
    const auto made = w.ok();
    ASSERT_EQ(made, prices + QStringLiteral("/副本.vxjg"));
    auto f = PriceFile::open(*made, nullptr, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->header().mc, QStringLiteral("源文件"));
    EXPECT_EQ(f->header().yj, QStringLiteral("原依据"));
    EXPECT_EQ(f->price(QStringLiteral("000101")), 150.0);

    // Copying 源 onto its own name: asked, then refused; the source stays.
    const QByteArray source = filebytes(prices + QStringLiteral("/源.vxjg"));
    // The index is looked up again because the list now also holds 副本 and the position may have
    // moved.
    w.select(int(w.entries().indexOf(QStringLiteral("源"))));
    w.name = QStringLiteral("源");
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    EXPECT_EQ(w.ok(), std::nullopt);
    // The first text is the question about replacing, answered Yes, and the second is the refusal
    // to copy a file onto itself.
    ASSERT_EQ(prompts().texts().size(), 2);
    EXPECT_EQ(prompts().firsttext(), prices::kAskReplace);
    EXPECT_EQ(filebytes(prices + QStringLiteral("/源.vxjg")), source);
}

TEST_F(PriceWizardTest, OpensTheSelectedFileAndADoubleClickActsAsOkOnlyOnTheOpenTab) {
    const QString file = pricefile(prices, QStringLiteral("甲"), QStringLiteral("甲"), 1);
    // The list goes by extension alone, so this file appears in it although its content is no
    // database. That is found out when it is opened.
    QFile bad(prices + QStringLiteral("/坏.vxjg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    // Closing writes out the buffered text, so the wizard finds the complete file.
    bad.close();
    PriceWizard w(home);
    w.load();
    const int good = int(w.entries().indexOf(QStringLiteral("甲")));
    const int broken = int(w.entries().indexOf(QStringLiteral("坏")));
    // A new wizard starts on the Create tab, where a double click must not create or open
    // anything.
    EXPECT_EQ(w.doubleclick(good), std::nullopt);  // tab 1: only selects
    EXPECT_EQ(w.selected(), good);
    EXPECT_TRUE(prompts().texts().isEmpty());
    w.settab(PriceWizard::Tab::Open);
    // On the Open tab the double click selects the entry and goes on as OK would, returning the
    // path of the file.
    EXPECT_EQ(w.doubleclick(good), file);
    // A file that is no price file is not handed over; its name is shown.
    EXPECT_EQ(w.doubleclick(broken), std::nullopt);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("坏.vxjg")));
}

}  // namespace
}  // namespace gj::test
