// 工程设置: the dialog's widgets follow the option rules, OK writes through
// the engine and a password mismatch keeps the dialog open.
#include "project/forms/frmycl.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "platform/db/database.h"
#include "project/password.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::project;

namespace {

// Each test gets its own session over an in-memory project database. SetUp fills the session
// before calling open(), because the form is loaded from it there. The dialog is declared after
// session and colours, so it is destroyed before them; services hands it the address of colours.
struct FrmyclTest : ::testing::Test {
    ProjectSession session{0};
    common::RowColours colours = common::defaultrowcolours();
    std::unique_ptr<Frmycl> dialog;
    QString colourfile = QDir(gj::test::tempDir()).filePath("设置.ini");

    void SetUp() override {
        session.projectdb = std::make_unique<db::Database>();
        session.projectdb->openMemory();
        createprojectdatabase(*session.projectdb);
        // Captions and visible flags are parallel lists, nine of each here and four of each for
        // the detail tabs.
        session.tabvisible.captions = {"工程信息", "分部分项", "措施项目", "其他项目", "工料机汇总",
                                       "费用汇总", "报表输出", "项目汇总", "调试工程"};
        session.tabvisible.visible = QList<bool>(9, true);
        session.detailtabvisible.captions = {"清单定额库", "项目特征", "子目说明", "工料机"};
        session.detailtabvisible.visible = QList<bool>(4, true);
        // Option flags use -1 for checked and 0 for unchecked, so box 41 starts checked.
        session.optionflags[41] = -1;
        writextxx(*session.projectdb, "工程单价", "0");
        open();
    }
    void open() {
        SettingsServices services;
        services.colours = &colours;
        services.colourfile = colourfile;
        dialog = std::make_unique<Frmycl>(session, loadsettingsform(session, colours), services);
        dialog->show();
    }
    // Clicks near the left edge at mid-height, since a check box reacts only over its indicator
    // and label, and the centre of a wide one can miss both.
    void click(int i) { QTest::mouseClick(dialog->check1(i), Qt::LeftButton, {}, QPoint(6, dialog->check1(i)->height() / 2)); }
};

TEST_F(FrmyclTest, WidgetsFollowTheOptionRules) {
    ASSERT_EQ(dialog->tabs()->count(), 7);
    EXPECT_EQ(dialog->tabs()->tabText(6), "操作设置");
    // isHidden() rather than isVisible(): a box on a tab that is not current is invisible without
    // being hidden itself.
    for (int i : {12, 17, 25, 27, 28, 29, 30, 44}) EXPECT_TRUE(dialog->check1(i)->isHidden()) << i;
    EXPECT_FALSE(dialog->check1(47)->isHidden());
    dialog->tabs()->setCurrentIndex(4);
    EXPECT_TRUE(dialog->check1(41)->isChecked());
    EXPECT_TRUE(dialog->text2(0)->isEnabled());
    // Boxes 41, 42 and 43 displace one another: 42 clears 41 and disables text2(0), then 43 clears
    // 42 and enables text2(2). After OK, flag 41 is therefore 0 and flag 43 is -1.
    click(42);
    EXPECT_FALSE(dialog->check1(41)->isChecked());
    EXPECT_FALSE(dialog->text2(0)->isEnabled());
    click(43);
    EXPECT_TRUE(dialog->text2(2)->isEnabled());
    EXPECT_FALSE(dialog->check1(42)->isChecked());

    dialog->tabs()->setCurrentIndex(5);
    click(38);
    EXPECT_EQ(dialog->check1(38)->text(), "清单合价=子目合价");

    dialog->tabs()->setCurrentIndex(0);
    dialog->list1(0)->setCurrentRow(2);
    EXPECT_EQ(dialog->text1(0)->text(), "措施项目");
    dialog->text1(0)->setFocus();
    // With the old caption selected, the typed text replaces it instead of being inserted into it.
    dialog->text1(0)->selectAll();
    // Typed text that is not ASCII arrives as one key event with its text.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("措施费"));
    QApplication::sendEvent(dialog->text1(0), &typed);
    EXPECT_EQ(dialog->list1(0)->item(2)->text(), "措施费");
    // A tick in this list means hidden: checking row 3 makes visible[3] false after OK.
    dialog->list1(0)->item(3)->setCheckState(Qt::Checked);

    dialog->grab().save("/tmp/settings.png");

    dialog->ok();
    EXPECT_EQ(dialog->result().accepted, true);
    EXPECT_EQ(session.tabvisible.captions[2], "措施费");
    EXPECT_FALSE(session.tabvisible.visible[3]);
    EXPECT_EQ(session.optionflags[43], -1);
    EXPECT_EQ(session.optionflags[41], 0);
    EXPECT_EQ(session.optionflags[38], -1);
}

TEST_F(FrmyclTest, PasswordMismatchKeepsTheDialogOpen) {
    dialog->tabs()->setCurrentIndex(3);
    QTest::keyClicks(dialog->txtsj(1), "abc");
    QTest::keyClicks(dialog->txtsj(2), "abd");
    EXPECT_EQ(dialog->txtsj(1)->echoMode(), QLineEdit::Password);
    dialog->ok();
    EXPECT_FALSE(dialog->result().accepted);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(gj::test::prompts().texts(), QStringList{"密码设置不正确"});
    // nullopt means that no password row exists, which differs from a stored empty value.
    EXPECT_EQ(readxtxx(*session.projectdb, "密码"), std::nullopt);

    // Without clearing, the second entry would become "abdabc" and still not match.
    dialog->txtsj(2)->clear();
    QTest::keyClicks(dialog->txtsj(2), "abc");
    dialog->ok();
    EXPECT_TRUE(dialog->result().accepted);
    // Checked through verifypassword, so the test does not depend on the form in which the
    // password is stored.
    EXPECT_TRUE(verifypassword(readxtxx(*session.projectdb, "密码").value_or(""), "abc"));
}

TEST_F(FrmyclTest, ColoursThroughTheChooserAndDefaults) {
    // Stands in for the colour chooser so that no modal dialog waits for input; returning nullopt
    // plays a cancelled choice, which must leave colour 4 at its default.
    dialog->choosecolourdialog = [](quint32) -> std::optional<quint32> { return 0x0000FF; };
    dialog->tabs()->setCurrentIndex(6);
    dialog->label3(3)->click();
    dialog->grab().save("/tmp/settings_ops.png");
    EXPECT_EQ(dialog->form().colours[3], 0x0000FFu);
    dialog->choosecolourdialog = [](quint32) -> std::optional<quint32> { return std::nullopt; };
    dialog->label3(4)->click();
    EXPECT_EQ(dialog->form().colours[4], common::defaultrowcolours()[4]);
    dialog->ok();
    // OK updates the array passed by pointer in open() and also writes the whole set to
    // colourfile.
    EXPECT_EQ(colours[3], 0x0000FFu);
    EXPECT_EQ(common::readrowcolours(colourfile), colours);
}

}  // namespace
