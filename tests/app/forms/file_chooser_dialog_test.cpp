#include "app/forms/file_chooser_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QTreeView>

#include "support/test_support.h"

namespace gj::app {
namespace {

TEST(FileChooserDialog, SaveDialogLeavesTheOverwriteQuestionToTheProgram) {
    const QString dir = test::tempDir();
    auto d = FileChooserDialog::makeDialog(nullptr, common::FileChooser::Mode::Save, "新工程.vxqd", dir, "保存工程",
                                           "造价文件|*.vxqd|所有文件|*.*|");
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d->windowTitle(), "保存工程");
    EXPECT_EQ(d->nameFilters(), (QStringList{"造价文件 (*.vxqd)", "所有文件 (*)"}));
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(dir).canonicalPath());
}

TEST(FileChooserDialog, OpenDialogLetsAnyNameBeTyped) {
    auto d = FileChooserDialog::makeDialog(nullptr, common::FileChooser::Mode::Open, "", "", "打开", "");
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(d->fileMode(), QFileDialog::AnyFile);  // a missing file gets the program's own message
}

// Texts of a window that read as English words (a letter run of two or more
// outside a mnemonic like "(&O)").
QStringList englishtexts(QWidget* w) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList out;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w)) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
        if (text.contains(word)) out << text;
    }
    return out;
}

TEST(FileChooserDialog, SpeaksChineseAndOpensInTheProgramFolderWhenTheNamedOneIsMissing) {
    auto d = FileChooserDialog::makeDialog(nullptr, common::FileChooser::Mode::Open, "", test::programFolder() + "/我的工程文件",
                                           "打开工程文件", "造价文件|*.vxqd|");
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->show();
    QApplication::processEvents();
    // Qt's own captions (查找范围, 文件名, 打开 …) in the program's language.
    EXPECT_EQ(englishtexts(d.get()), QStringList());
    // 我的工程文件 is not made yet: the program folder, not the process's
    // working folder.
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(test::programFolder()).canonicalPath());
    d->hide();
    // The named folder when it is there.
    QDir(test::programFolder()).mkdir("我的工程文件");
    auto e = FileChooserDialog::makeDialog(nullptr, common::FileChooser::Mode::Open, "", test::programFolder() + "/我的工程文件",
                                           "打开工程文件", "造价文件|*.vxqd|");
    EXPECT_EQ(QDir(e->directory()).canonicalPath(), QDir(test::programFolder() + "/我的工程文件").canonicalPath());
}

// The dialog's file list in detail view: its captions, sizes, kinds and
// dates hold no English word, whatever the system's locale (a file's own
// name and its suffix aside).
TEST(FileChooserDialog, TheFileListSpeaksChinese) {
    const QString dir = test::tempDir();
    ASSERT_TRUE(QDir(dir).mkdir("子文件夹"));
    const QDateTime march(QDate(2026, 3, 5), QTime(9, 30));
    for (const auto& [name, bytes] : std::vector<std::pair<QString, qint64>>{
             {"小.vxqd", 10}, {"中.vxqd", 5000}, {"大.xlsx", 3 * 1024 * 1024 + 7}, {"无后缀", 1}}) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(march, QFileDevice::FileModificationTime));
    }
    const QLocale before = QLocale();
    QLocale::setDefault(QLocale::c());  // as on a system set to English
    auto d = FileChooserDialog::makeDialog(nullptr, common::FileChooser::Mode::Open, "", dir, "打开", "所有文件|*.*|");
    d->setViewMode(QFileDialog::Detail);
    d->show();
    auto* view = d->findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* list = view->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount(view->rootIndex()) == 5; }, 5000));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList english, sizes;
    for (int c = 0; c < list->columnCount(view->rootIndex()); ++c) {
        const QString caption = list->headerData(c, Qt::Horizontal).toString();
        if (caption.contains(word)) english << caption;
    }
    for (int r = 0; r < list->rowCount(view->rootIndex()); ++r) {
        const QModelIndex name = list->index(r, 0, view->rootIndex());
        const QString suffix = QFileInfo(name.data().toString()).suffix().toUpper();
        for (int c = 1; c <= 3; ++c) {
            QString text = list->index(r, c, view->rootIndex()).data().toString();
            if (c == 1) sizes << name.data().toString() + ":" + text;
            if (c == 2 && !suffix.isEmpty()) text.remove(suffix);
            if (text.contains(word)) english << text;
        }
        if (name.data().toString() != "子文件夹")
            EXPECT_EQ(list->index(r, 3, view->rootIndex()).data().toString(), "2026/03/05 09:30");
        else
            EXPECT_EQ(list->index(r, 2, view->rootIndex()).data().toString(), "文件夹");
    }
    EXPECT_EQ(english, QStringList());
    // Each of those columns as wide as its widest text.
    QApplication::processEvents();
    for (int c = 1; c <= 3; ++c) {
        int widest = 0;
        for (int r = 0; r < list->rowCount(view->rootIndex()); ++r)
            widest = std::max(widest, view->fontMetrics().horizontalAdvance(
                                          list->index(r, c, view->rootIndex()).data().toString()));
        EXPECT_GT(view->header()->sectionSize(c), widest) << c;
    }
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty()) {
        d->resize(900, 500);
        QApplication::processEvents();
        EXPECT_TRUE(d->grab().save(gallery + "/61_file_dialog_list.png"));
    }
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList{"中.vxqd:4.9 千字节", "大.xlsx:3.0 兆字节", "子文件夹:", "小.vxqd:10 字节",
                                  "无后缀:1 字节"}));
    d->hide();
    QLocale::setDefault(before);
}

// Shows the real dialog and presses a button on it once it is up.
QString runChooser(common::FileChooser::Mode mode, const QString& name, const QString& dir, bool accept,
                   bool* questionShown) {
    *questionShown = false;
    // Two timers: Qt does not fire a timer again while its own handler runs,
    // and a question box would open inside the file dialog's accept().
    QTimer press, watch;
    press.setInterval(20);
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *questionShown = true;
            box->reject();
        }
    });
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (QDialog* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // After a question of Qt's own the dialog is cancelled, so a
            // failing run ends instead of asking again.
            accept && !*questionShown ? dialog->accept() : dialog->reject();
        }
    });
    press.start();
    watch.start();
    FileChooserDialog chooser;
    return chooser.choose(mode, name, dir, "t", "造价文件|*.vxqd|");
}

TEST(FileChooserDialog, ChoosesWithoutAskingAndCancelsToEmpty) {
    const QString dir = test::tempDir();
    {
        QFile f(dir + "/old.vxqd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool question = false;
    const QString chosen = runChooser(common::FileChooser::Mode::Save, "old.vxqd", dir, true, &question);
    EXPECT_FALSE(question);
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(dir + "/old.vxqd").canonicalFilePath());

    EXPECT_EQ(runChooser(common::FileChooser::Mode::Open, "old.vxqd", dir, false, &question), QString());
}

}  // namespace
}  // namespace gj::app
