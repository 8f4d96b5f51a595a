// The program installed in a shared, read-only program folder: its quota
// libraries cannot be written by the user. The kernel holds the test to the
// files' modes (support/file_modes.h), as it holds any user who is not root.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "app/forms/library_windows.h"
#include "demo_estimate.h"
#include "libraries/forms/frmdek.h"
#include "libraries/forms/frmqdk.h"
#include "libraries/forms/maintenance_windows.h"
#include "support/file_modes.h"

using namespace gj;

namespace {

class FileAccessRoad : public test::DemoEstimate {
protected:
    QString libraries() const { return test::programFolder() + QStringLiteral("/定额文件"); }
    // 定额文件 as a read-only installation leaves it: its files 0444, the
    // folder 0555.
    void readonlylibraries() {
        for (const QFileInfo& f : QDir(libraries()).entryInfoList(QDir::Files))
            QFile::setPermissions(f.absoluteFilePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(libraries(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther);
    }
    void TearDown() override {
        DemoEstimate::TearDown();
        QFile::setPermissions(libraries(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QFileInfo& f : QDir(libraries()).entryInfoList(QDir::Files))
            QFile::setPermissions(f.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    static QByteArray bytesof(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The power line made by the quick wizard, its items typed and priced and its
// site transport sheet printed, over a quota library the user may not
// write: the library is read (no "定额文件格式不对"), the items take their
// names and prices from it, the sheet that reads it prints the foundations'
// steel. 定额库维护 shows the library; renaming its 补充定额 chapter, a
// write, is refused as a permission fault, the chapter keeps its name and
// the library file is as it was.
TEST_F(FileAccessRoad, AQuotaLibraryTheUserMayNotWriteIsReadAndAWriteIsToldAsAPermissionFault) {
    readonlylibraries();
    QHash<QString, QByteArray> before;
    for (const QFileInfo& f : QDir(libraries()).entryInfoList({QStringLiteral("*.dde"), QStringLiteral("*.qdk")}, QDir::Files))
        before.insert(f.absoluteFilePath(), bytesof(f.absoluteFilePath()));
    ASSERT_FALSE(before.isEmpty());
    const test::HeldToFileModes held;
    {
        QFile probe(before.keys().constFirst());
        ASSERT_FALSE(probe.open(QIODevice::ReadWrite)) << "the kernel lets this test write a file of mode 0444";
    }
    pricedline();
    if (HasFatalFailure()) return;
    for (const QString& said : test::prompts().texts())
        EXPECT_FALSE(said.contains(QStringLiteral("格式不对"))) << said.toStdString();
    ASSERT_TRUE(session()->libraries.quotalibdb && session()->libraries.quotalibdb->isOpen());
    const qint64 pit = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A1-5'").arg(unit)));
    ASSERT_GT(pit, 0);
    EXPECT_FALSE(session()
                     ->projectdb->scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {pit})
                     .toString()
                     .trimmed()
                     .isEmpty());
    EXPECT_GT(number(QStringLiteral("SELECT dj FROM tjb WHERE id = %1").arg(pit)), 0);
    ASSERT_TRUE(showreport(QStringLiteral("送电工程工地运输重量计算表")));
    EXPECT_TRUE(shownpages().contains(QStringLiteral("\"0.864\""))) << shownpages().toStdString();
    test::prompts().clear();

    click(QStringLiteral("middek"));
    libraries::Frmdek* dek = app::librarywindows::existingfrmdek();
    ASSERT_TRUE(dek);
    auto* chapters = dek->findChild<QTreeWidget*>();
    ASSERT_TRUE(chapters);
    const auto found = chapters->findItems(QStringLiteral("补充定额"), Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << "no 补充定额 chapter";
    chapters->scrollToItem(found.first());
    QTest::mouseClick(chapters->viewport(), Qt::LeftButton, {}, chapters->visualItemRect(found.first()).center());
    settle();
    // The chapter renamed in the tree (F2, a new name, Enter): a write.
    QTest::keyClick(chapters, Qt::Key_F2);
    settle();
    auto* editor = chapters->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor) << "the chapter's name cannot be edited";
    editor->setText(QStringLiteral("本单位补充定额"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    const QString told = test::prompts().texts().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("没有权限"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("格式不对"))) << told.toStdString();
    EXPECT_EQ(found.first()->text(0), QStringLiteral("补充定额"));
    dek->close();
    settle();

    // A bill project over the same folder: its bill library is read too,
    // and a bill typed by its code takes its name from it.
    test::prompts().clear();
    newproject(QStringLiteral("只读定额库上的清单"), QStringLiteral("演示清单计价"));
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(sheet1().text(rowof(ids[1]), 4), QStringLiteral("挖一般土方"));
    EXPECT_EQ(sheet1().text(rowof(ids[2]), 4), QStringLiteral("人工挖一般土方 一、二类土"));
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(bytesof(it.key()), it.value()) << it.key().toStdString();
}

// 清单库维护 over a bill library the user may not write: the window shows
// the library's chapters; 增加清单, a write, is refused as a permission
// fault, no row is added and the library file is as it was.
TEST_F(FileAccessRoad, ABillLibraryTheUserMayNotWriteIsShownAndAWriteIsToldAsAPermissionFault) {
    readonlylibraries();
    QHash<QString, QByteArray> before;
    for (const QFileInfo& f : QDir(libraries()).entryInfoList({QStringLiteral("*.qdk")}, QDir::Files))
        before.insert(f.absoluteFilePath(), bytesof(f.absoluteFilePath()));
    ASSERT_FALSE(before.isEmpty());
    const test::HeldToFileModes held;
    startwithnewproject(QStringLiteral("只读清单库"));
    if (HasFatalFailure()) return;
    test::prompts().clear();
    click(QStringLiteral("midqdk"));
    libraries::Frmqdk* qdk = libraries::billlibrarywindow();
    ASSERT_TRUE(qdk);
    QAbstractItemModel* chapters = qdk->tree1()->model();
    ASSERT_TRUE(chapters);
    EXPECT_GT(chapters->rowCount(), 0) << "the library's chapters are not shown";
    ASSERT_GT(chapters->rowCount(), 0);
    // A chapter clicked lists its bills; 增加清单 is refused.
    QModelIndex chapter = chapters->index(0, 0);
    while (chapters->rowCount(chapter) > 0 && chapters->rowCount(chapters->index(0, 0, chapter)) > 0)
        chapter = chapters->index(0, 0, chapter);
    qdk->tree1()->scrollTo(chapter);
    QTest::mouseClick(qdk->tree1()->viewport(), Qt::LeftButton, {},
                      qdk->tree1()->visualRect(chapter).center());
    settle();
    const int rows = qdk->engine().msjg(0).rowCount();
    QAction* add = qdk->tool(QStringLiteral("butcr"));
    ASSERT_TRUE(add && add->isEnabled());
    add->trigger();
    settle();
    const QString told = test::prompts().texts().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("没有权限"))) << told.toStdString();
    EXPECT_EQ(qdk->engine().msjg(0).rowCount(), rows);
    qdk->close();
    settle();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(bytesof(it.key()), it.value()) << it.key().toStdString();
}

}  // namespace
