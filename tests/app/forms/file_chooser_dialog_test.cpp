#include "app/forms/file_chooser_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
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
