// The quick wizard window over the shipped data: what its load shows, OK on
// the create tab, and which of its ways to close keeps the choices.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/forms/frmxd.h"
#include "app/forms/open_pages.h"
#include "app_wizard/wizard_fixture.h"

using namespace gj;
using gj::test::prompts;

namespace {

// Runs the wizard window through its own widgets: a test sets boxes and clicks buttons, then reads
// the outcome from the opened project's database or from the "set" table of the region database.
// The base fixture supplies the program folder, that database, the window slots and the record of
// shown windows, and the form works on these through plain pointers. OK and the close button hide
// the form rather than destroy it, so one form can be shown again within a test with its boxes
// still filled.
class FrmxdTest : public gj::test::WizardFixture {
public:
    std::unique_ptr<app::Frmxd> form;
    void SetUp() override {
        // The base goes first: the form is built from the folder and database it prepares.
        WizardFixture::SetUp();
        form = std::make_unique<app::Frmxd>(home(), sys.get());
        form->windows = windows.get();
        // OK opens the new project through this callback, which here uses the fixture's own
        // context.
        form->opener = [this](const QString& path) { return app::opengcfile(context(), path); };
        form->loadwizard(config, {}, QStringLiteral("估价"), {});
    }
    void TearDown() override {
        // The form holds plain pointers to the database and the window slots, so it has to go
        // before the base clears them away.
        form.reset();
        WizardFixture::TearDown();
    }
    QString setvalue(const char* key) {
        // Table and column are both called set, an SQL keyword, hence the quotes. A missing row
        // reads as an empty text, so the result does not tell an absent row from an empty one.
        return sys->scalar(QStringLiteral("SELECT \"set\" FROM \"set\" WHERE mc = ?"), {QString::fromUtf8(key)})
            .toString();
    }
};

}  // namespace

TEST_F(FrmxdTest, LoadShowsTheCreateTab) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("快速向导"));
    EXPECT_EQ(form->sstab1()->count(), 3);
    EXPECT_EQ(form->sstab1()->tabText(0), QStringLiteral("新建"));
    ASSERT_EQ(form->listv1(1)->topLevelItemCount(), 2);
    EXPECT_EQ(form->listv1(1)->currentItem()->text(0), QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(form->combo1(4)->currentText(), QStringLiteral("演示清单计价"));
    EXPECT_EQ(form->combo1(4)->count(), 3);
    EXPECT_EQ(form->combo1(3)->currentText(), QStringLiteral("9"));
    EXPECT_EQ(form->combo1(5)->currentText(), QStringLiteral("4"));  // the bill template's own rate
    EXPECT_TRUE(form->optsz(5)->isChecked());
    // The form has not been shown, so isVisible would be false for every box; isHidden tells which
    // ones were hidden themselves.
    EXPECT_FALSE(form->optsz(5)->isHidden());
    EXPECT_TRUE(form->optsz(6)->isHidden());
    EXPECT_TRUE(form->optsz(2)->isHidden());
    EXPECT_TRUE(form->cmdsd(0)->isEnabled());
    // Every shipped library, the power one too, in the status band's list.
    EXPECT_EQ(app::mainbars().combolist(QStringLiteral("comdek")),
              (QStringList{QStringLiteral("演示建筑装饰定额"), QStringLiteral("演示水运工程定额"),
                           QStringLiteral("电力预算 建筑工程(2001)")}));
    EXPECT_EQ(app::mainbars().combotext(QStringLiteral("comqdk")), QStringLiteral("演示工程量清单"));
    EXPECT_TRUE(form->existingpage()->folder().contains(QStringLiteral("我的工程文件")));
}

TEST_F(FrmxdTest, OkOnTheCreateTabOpensTheNewProjectAndHidesTheWizard) {
    // Shown first, so that being invisible after the click is the work of OK.
    form->show();
    form->text1()->setText(QStringLiteral("办公楼"));
    // Replaces the offered 9; the 3 has to arrive in the sj row of hzb below.
    form->combo1(3)->setEditText(QStringLiteral("3"));
    form->cmdsd(0)->click();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join(";").toStdString();
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(shown, QList<int>{0});
    db::Database& d = *windows->current()->projectdb;
    EXPECT_EQ(gcxx(d, QStringLiteral("ysmc")), QStringLiteral("办公楼"));
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT fl FROM hzb WHERE bl = 'sj' LIMIT 1")).toDouble(), 3);
    // The target file is gone once opened: the project lives on as its working copy.
    EXPECT_FALSE(QFile::exists(form->existingpage()->folder() + QStringLiteral("办公楼.vxqd")));
    // The new and open commands clear the name and pick their tab.
    form->showtab(1);
    EXPECT_TRUE(form->text1()->text().isEmpty());
    EXPECT_EQ(form->sstab1()->currentIndex(), 1);
}

// The power library clicked in the library list: its substation templates,
// the capacity and voltage choices and the template's transport rate show;
// OK makes the substation with the power library and that rate.
TEST_F(FrmxdTest, ThePowerLibraryClickedOffersItsTemplatesCapacitiesAndRate) {
    form->show();
    QTreeWidget* libraries = form->listv1(1);
    QTreeWidgetItem* power = libraries->topLevelItem(1);
    ASSERT_TRUE(power);
    EXPECT_EQ(power->text(0), QStringLiteral("电力预算 建筑工程(2001)"));
    libraries->setCurrentItem(power);
    // setCurrentItem moves the selection without emitting itemClicked, so the click is sent by
    // hand.
    emit libraries->itemClicked(power, 0);
    EXPECT_EQ(form->combo1(4)->currentText(), QStringLiteral("变电预算模板"));
    EXPECT_EQ(form->combo1(4)->count(), 2);
    EXPECT_EQ(form->combo1(2)->count(), 4);
    EXPECT_EQ(form->combo1(2)->currentText(), QStringLiteral("35kV"));
    // The substation template's own rate has taken the place of the 4 offered at load.
    EXPECT_EQ(form->combo1(5)->currentText(), QStringLiteral("1.5"));
    EXPECT_EQ(form->listv1(3)->topLevelItemCount(), 0);
    form->combo1(2)->setEditText(QStringLiteral("110kV"));
    form->text1()->setText(QStringLiteral("变电站"));
    form->cmdsd(0)->click();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join(";").toStdString();
    ASSERT_TRUE(windows->current());
    db::Database& d = *windows->current()->projectdb;
    EXPECT_EQ(xtxx(d, QStringLiteral("定额库")), QStringLiteral("电力预算 建筑工程(2001)"));
    // The chosen capacity comes first, then the whole offered list, so 110kV appears twice.
    EXPECT_EQ(xtxx(d, QStringLiteral("容量及电压")), QStringLiteral("110kV|35kV|110kV|220kV|500kV"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE fy = '30' AND dh = 'sbyf'")).toString(),
              QStringLiteral("1.5"));
}

TEST_F(FrmxdTest, OnlyTheCloseBoxKeepsTheChoices) {
    // With both rows gone, finding them again at the end shows that keeping the choices adds
    // missing rows and does not just update existing ones.
    sys->execute(QStringLiteral("DELETE FROM \"set\" WHERE mc IN ('施工单位', 'XP')"));
    form->show();
    form->combo1(0)->setEditText(QStringLiteral("深圳"));
    form->cmdsd(1)->click();  // 关闭
    EXPECT_FALSE(form->isVisible());
    // 深圳 was typed but the close button wrote nothing.
    EXPECT_EQ(setvalue("工程类别"), QString());
    EXPECT_EQ(setvalue("XP"), QString());

    // The region is not typed again: the hidden form kept 深圳, and the close box below saves it.
    form->show();
    form->optsz(4)->click();
    form->close();  // the close box
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(setvalue("工程类别"), QStringLiteral("深圳"));
    EXPECT_EQ(setvalue("计价方式"), QStringLiteral("4"));
    EXPECT_EQ(setvalue("定额库"), QStringLiteral("演示建筑装饰定额"));
    EXPECT_EQ(setvalue("XP"), QString::number(app::mainbars().barstyle()));  // added
    EXPECT_TRUE(setvalue("浏览").contains(QStringLiteral("我的工程文件")));
    // Exactly one row: it was added once, without a duplicate.
    EXPECT_EQ(sys->scalar(QStringLiteral("SELECT count(*) FROM \"set\" WHERE mc = '施工单位'")).toInt(), 1);
}

TEST_F(FrmxdTest, AtShutdownTheCloseKeepsTheChoicesAndLetsTheWindowGo) {
    form->show();
    form->combo1(0)->setEditText(QStringLiteral("佛山"));
    // This tag is what marks the program as shutting down; the close handling reads it from the
    // shared state.
    app::appstate().tag = QStringLiteral("close");
    QCloseEvent event;
    // The event is sent directly because close() makes its own, and the test needs to see whether
    // this one was accepted.
    QCoreApplication::sendEvent(form.get(), &event);
    // The state outlives the test, so a tag left behind would make later closes look like a
    // shutdown.
    app::appstate().tag.clear();
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(setvalue("工程类别"), QStringLiteral("佛山"));
}
