#include "app/forms/file_chooser_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTimer>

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
