// The user-materials window offscreen over a copy of the shipped library:
// both modes, the chapter tree, grid edits into the library, adding and
// deleting. With GUJIA_GALLERY=DIR it is also saved as pictures.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmbcjg.h"
#include "prices/user_materials.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Does nothing unless the gallery variable is set, so an ordinary run leaves the window unshown
// and at its own size. The folder is created on demand, because QPixmap::save() does not create
// missing directories.
void materialspicture(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Has to be set before show(): Qt then lays the widget out as if visible without putting it on
    // the screen. The attribute stays on the widget after the return.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    w->resize(900, 520);
    // Delivers the pending resize and layout events, so the picture has the 900 x 520 arrangement.
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    w->hide();
}

// Gives each test its own writable copy of the library, opened as the program-wide supplementary
// database, and a window built on top of it. Tests act on the window and then read the library
// through `lib` to see what was really stored.
class UserMaterialsWindow : public ::testing::Test {
protected:
    std::unique_ptr<prices::Frmbcjg> w;
    // Borrowed from programstate().supplementdb, which owns it; it dangles as soon as a test
    // resets that pointer.
    db::Database* lib = nullptr;

    // The order matters. QFile::copy() refuses to overwrite, so an old copy is removed first; the
    // copy takes over the source's permissions, so it is made writable before it is opened
    // ReadWrite. The window comes last and finds the library already in place.
    void SetUp() override {
        const QString copy = tempDir() + QStringLiteral("/用户补充材料.clk");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/用户补充/用户补充材料.clk"), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        auto& sup = common::programstate().supplementdb;
        sup = std::make_unique<db::Database>();
        sup->open(copy, db::OpenMode::ReadWrite);
        lib = sup.get();
        w = std::make_unique<prices::Frmbcjg>();
    }
    void TearDown() override {
        // The window goes before the database it works on.
        w.reset();
        common::programstate().supplementdb.reset();
    }
    // Finds an exact title at any depth of the tree; null when there is none, so callers that
    // dereference the result assert it first.
    QTreeWidgetItem* node(const char* title) {
        const QList<QTreeWidgetItem*> found =
            w->tree()->findItems(QString::fromUtf8(title), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(UserMaterialsWindow, TheModesShowTheirButtonsAndTheTreeItsThreeLevels) {
    w->setcaption(prices::kUserMaterialsMaintenance);
    // The window is not shown here, so isVisible() would be false for every button; isHidden()
    // reads the button's own state.
    for (int i : {2, 3, 4}) EXPECT_TRUE(w->button(i)->isHidden()) << i;
    EXPECT_EQ(w->tree()->topLevelItemCount(), 5);
    QTreeWidgetItem* steel = node("钢材");
    ASSERT_TRUE(steel);
    EXPECT_EQ(steel->parent()->text(0), QStringLiteral("建筑材料"));
    EXPECT_EQ(steel->parent()->parent()->text(0), QStringLiteral("材料"));
    // All materials until a chapter is chosen.
    EXPECT_EQ(w->grid()->rowCount(), lib->scalar(QStringLiteral("SELECT count(*) FROM cjb")).toInt());
    // Making the chapter current is enough to filter: the grid goes from all materials to the two
    // of 020101.
    w->tree()->setCurrentItem(steel);
    EXPECT_EQ(w->chapter().sybid, QStringLiteral("020101"));
    EXPECT_EQ(w->grid()->rowCount(), 2);
    EXPECT_TRUE(w->grid()->isColumnHidden(9));
    materialspicture(w.get(), QStringLiteral("user_materials_maintenance"));
    // The same window changes mode in place, so the buttons hidden above have to come back.
    w->setcaption(prices::kUserMaterialsPanel);
    for (int i : {2, 3, 4}) EXPECT_FALSE(w->button(i)->isHidden()) << i;
    EXPECT_EQ(w->button(5)->toolTip(), QStringLiteral("把工料机中的某个材料保存到用户补充库中"));
    w->tree()->setCurrentItem(node("涂料"));
    materialspicture(w.get(), QStringLiteral("user_materials_panel"));
}

TEST_F(UserMaterialsWindow, AddingEditingAndDeletingGoStraightToTheLibrary) {
    w->setcaption(prices::kUserMaterialsPanel);
    w->tree()->setCurrentItem(node("石材"));
    const int before = w->grid()->rowCount();
    w->command1(0);
    ASSERT_EQ(w->grid()->rowCount(), before + 1);
    const int r = w->grid()->currentRow();
    EXPECT_EQ(w->grid()->item(r, 1)->text(), QStringLiteral("B02020202"));
    w->grid()->item(r, 2)->setText(QStringLiteral("大理石板"));
    w->grid()->item(r, 6)->setText(QStringLiteral("210"));
    // The price is stored as a REAL, which SQLite turns into "210.0" when concatenating, while the
    // grid shows the same value as "210".
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT mc || '/' || scdj FROM cjb WHERE cjid = 'B02020202'")).toString(),
              QStringLiteral("大理石板/210.0"));
    // A price that is no number is not stored; the grid shows the stored one.
    w->grid()->item(r, 6)->setText(QStringLiteral("贵"));
    EXPECT_EQ(w->grid()->item(r, 6)->text(), QStringLiteral("210"));
    // A code another material has is refused and said so: one code, one
    // material; the row keeps its own code.
    ASSERT_GE(before, 1);
    // Any row but the new one serves: row 1 if the new row is 0, else row 0. This needs at least
    // one material in the chapter beforehand.
    const QString taken = w->grid()->item(r == 0 ? 1 : 0, 1)->text();
    prompts().clear();
    w->grid()->item(r, 1)->setText(taken);
    EXPECT_EQ(prompts().texts(), QStringList{prices::usermaterialcodetakenmessage(taken)});
    EXPECT_EQ(w->grid()->item(r, 1)->text(), QStringLiteral("B02020202"));
    // Both counts are needed: the first shows that no second material took the code, the second
    // that the edited one was neither renamed nor lost.
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = ?"), {taken}).toInt(), 1);
    EXPECT_EQ(lib->scalar(QStringLiteral("SELECT count(*) FROM cjb WHERE cjid = 'B02020202'")).toInt(), 1);
    // Deleting works on the current row, so it is set explicitly after the edits.
    w->grid()->setCurrentCell(r, 1);
    w->command1(1);
    EXPECT_EQ(w->grid()->rowCount(), before);
    EXPECT_FALSE(lib->scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = 'B02020202'")).isValid());
    // 关闭窗口 hides.
    w->show();
    w->command1(4);
    EXPECT_TRUE(w->isHidden());
}

// The window was built with a library and loses it afterwards; setcaption() after the reset is
// what empties the tree and grid. `lib` must not be used in this test.
TEST_F(UserMaterialsWindow, WithoutALibraryTheWindowIsEmptyAndItsButtonsChangeNothing) {
    common::programstate().supplementdb.reset();
    w->setcaption(prices::kUserMaterialsPanel);
    EXPECT_EQ(w->tree()->topLevelItemCount(), 0);
    EXPECT_EQ(w->grid()->rowCount(), 0);
    // Index 4 is left out because it hides the window instead of working on materials.
    for (int i : {0, 1, 2, 3, 5}) w->command1(i);
    EXPECT_EQ(w->grid()->rowCount(), 0);
}

// Uses the window behind the hook, not the fixture's `w`. It is created without an owner here, so
// the test deletes it itself.
TEST_F(UserMaterialsWindow, TheMenuCommandReachesTheWindowThroughItsHook) {
    prices::installusermaterialswindow(nullptr);
    ASSERT_TRUE(prices::commandhooks().frmbcjg);
    prices::commandhooks().frmbcjg(prices::kUserMaterialsMaintenance);
    prices::Frmbcjg* shown = prices::usermaterialswindow();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), prices::kUserMaterialsMaintenance);
    EXPECT_FALSE(shown->isModal());
    shown->hide();
    delete shown;
    // The hooks are shared by the whole process; later tests must not find this one still
    // installed.
    prices::resetcommandhooks();
}

}  // namespace
}  // namespace gj::test
