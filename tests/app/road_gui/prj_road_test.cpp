// A cost engineer imports a .prj cost file from the menu: the file chosen in
// the dialog, 导入接口设置 answered (fee programs and the programs of every
// unit row ticked), and the new project opens in its window with the items
// priced through the imported fee program. With GUJIA_GALLERY set, the
// dialog and the window are saved as pictures there.
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QPushButton>

#include "../../exchange/prj/prj_fixture.h"
#include "app/forms/frmmm.h"
#include "app/forms/main_window.h"
#include "exchange/forms/frmzhwj.h"
#include "road_fixture.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class PrjRoad : public RoadFixture {
protected:
    QString gallery() const {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (!folder.isEmpty()) QDir().mkpath(folder);
        return folder;
    }
};

TEST_F(PrjRoad, TheMenuCommandAsksThroughTheDialogAndOpensAPricedProject) {
    const QString file = prjfile(QStringLiteral("substation"), QStringLiteral("菜单变电站土建"));
    QTimer driver;
    driver.setInterval(20);
    bool answered = false;
    int passwords = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (app::Frmxd* w = app::quickwizard(); w && w->isVisible()) w->hide();
        // The new project carries the foreign file's password and asks for it.
        if (auto* p = qobject_cast<app::Frmmm*>(QApplication::activeModalWidget())) {
            ++passwords;
            p->text1()->setText(QStringLiteral("abc123"));
            p->cmdqd(0)->click();
            return;
        }
        auto* d = qobject_cast<exchange::Frmzhwj*>(QApplication::activeModalWidget());
        if (!d || answered) return;
        answered = true;
        d->check1(2)->setChecked(true);
        d->check1(3)->setChecked(true);
        if (!gallery().isEmpty()) d->grab().save(gallery() + QStringLiteral("/21_prj_dialog.png"));
        d->cmdsd(0)->click();
    });
    driver.start();
    controller = std::make_unique<app::StartupController>(programFolder(), QStringList{QStringLiteral("gujia")});
    controller->setSplashInterval(10);
    controller->setEndProgram([] {});
    controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->ticked(); }, 10000));
    settle();
    ASSERT_EQ(session(), nullptr);
    prompts().clear();
    auto* chooser = new OneFile(file);
    common::setFileChooser(std::unique_ptr<common::FileChooser>(chooser));
    const QList<QAction*> actions = main()->findChildren<QAction*>(QStringLiteral("miFhw"));
    ASSERT_FALSE(actions.isEmpty());
    actions.first()->trigger();
    settle();
    common::setFileChooser(nullptr);
    EXPECT_TRUE(answered) << "the dialog was shown";
    EXPECT_EQ(passwords, 1) << "the project asked for the file's password once";

    project::ProjectSession* s = session();
    ASSERT_NE(s, nullptr) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(s->projectpath).absoluteFilePath(),
              QFileInfo(programFolder() + QStringLiteral("/我的工程文件/菜单变电站土建.vxqd")).absoluteFilePath());
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_EQ(s->optionflags[13], -1);
    db::Database& d = *s->projectdb;
    // 人工挖土方 in fee file 1, by hand: 直接费 F1 = (0.5 × 50 + 0.01 × 800) ×
    // 100 = 3,300.00; 措施费 F2 = F1 × 0.05 at 3.5 % = 5.775, to the cent
    // 5.78; 合计 = F1 + F2 + 0.5 × clf × gcl (no material) = 3,305.78.
    db::Recordset rs = d.query(QStringLiteral("SELECT rgf, clf, jxf, hj, fy FROM tjb WHERE glid = 3 AND deh = 'YT1-1'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("fy")), QStringLiteral("1"));
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("rgf")), 25.0);
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("clf")), 0.0);
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("jxf")), 8.0);
    EXPECT_MONEY_EQ(rs.number(QStringLiteral("hj")), 3305.78);
    const QString told = prompts().texts().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("已导入"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("XYZ1"))) << told.toStdString();
    if (!gallery().isEmpty() && main()) {
        showatroadsize();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        EXPECT_TRUE(main()->grab().save(gallery() + QStringLiteral("/21b_prj_imported.png")));
    }
}

}  // namespace
}  // namespace gj::test
