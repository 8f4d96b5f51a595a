// 生成招标文件 as a cost engineer makes it: an estimate typed with the row
// commands, the dialog's boxes ticked, OK; the window goes on with the
// tender file, which holds what the boxes kept, and the estimate stays in
// the user's own file.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "exchange/forms/frmdcbs.h"
#include "platform/db/database.h"
#include "project/password.h"
#include "road_fixture.h"

namespace gj::test {
namespace {

class TenderRoad : public RoadFixture {
protected:
    // Clicks 生成招标文件; while the dialog is up, `fill` sets it, then OK.
    void maketender(const std::function<void(exchange::Frmdcbs*)>& fill) {
        bool seen = false;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = qobject_cast<exchange::Frmdcbs*>(QApplication::activeModalWidget());
            if (!d || seen) return;
            seen = true;
            t.stop();
            fill(d);
            d->cmdqd(0)->click();
        });
        t.start();
        click(QStringLiteral("miFdc"));
        settle();
        EXPECT_TRUE(seen) << "生成招标文件 showed no dialog";
    }
    static QStringList quotas(db::Database& d) {
        return rowsof(d, QStringLiteral("SELECT deh, gcl FROM tjb WHERE lb = '子目' AND coalesce(deh, '') <> '' ORDER BY deh"));
    }
};

TEST_F(TenderRoad, TheTenderFileHoldsWhatTheBoxesKept) {
    startwithnewproject(QStringLiteral("教学楼"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101003"), 150, {{QStringLiteral("A1-5"), 150}, {QStringLiteral("A1-21"), 150}});
    ASSERT_EQ(ids.size(), 4) << prompts().texts().join('\n').toStdString();
    const QStringList typed = quotas(*session()->projectdb);
    // In quota units: 150 m3 of A1-5 (100m3) is 1.5.
    ASSERT_EQ(typed.size(), 2);
    ASSERT_EQ(typed[1], QStringLiteral("A1-5|1.5"));
    const QString estimate = session()->projectpath;
    prompts().clear();

    // The quota items with their quantities, a password.
    maketender([](exchange::Frmdcbs* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("生成招标文件"));
        EXPECT_FALSE(d->check1(1)->isEnabled());
        EXPECT_TRUE(d->check1(3)->isChecked() && d->check1(4)->isChecked() && d->check1(5)->isChecked());
        d->check1(0)->click();
        EXPECT_TRUE(d->check1(1)->isEnabled() && d->check1(7)->isEnabled());
        d->check1(1)->click();
        d->text1()->setText(QStringLiteral("bid2024"));
    });
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // The window works on the tender file, named after it, in the mode 投标.
    const QString tender = QFileInfo(estimate).dir().filePath(QStringLiteral("教学楼(投标文件).vxqd"));
    EXPECT_EQ(QFileInfo(session()->projectpath).fileName(), QStringLiteral("教学楼(投标文件).vxqd"));
    EXPECT_EQ(session()->pricingmode, 2);
    EXPECT_EQ(window()->tree2()->topLevelItem(0)->text(0), QStringLiteral("教学楼(投标文件)"));
    const QList<QAction*> ebd = main()->findChildren<QAction*>(QStringLiteral("miEbd"));
    ASSERT_FALSE(ebd.isEmpty());
    EXPECT_EQ(ebd.first()->text(), QStringLiteral("投   标"));

    // The file written holds the items with their quantities, 计价方式 2
    // and the password, hashed.
    {
        db::Database d;
        d.open(session()->projectpath, db::OpenMode::ReadOnly);
        EXPECT_EQ(quotas(d), typed);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '计价方式'")).toString(), QStringLiteral("2"));
        const QString stored = d.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '密码'")).toString();
        EXPECT_FALSE(stored.contains(QStringLiteral("bid2024")));
        EXPECT_TRUE(project::verifypassword(stored, QStringLiteral("bid2024")));
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'ysmc'")).toString(),
                  QStringLiteral("教学楼(投标文件)"));
    }
    // The user's own file keeps the estimate, without a password.
    {
        db::Database d;
        d.open(estimate, db::OpenMode::ReadOnly);
        EXPECT_EQ(quotas(d), typed);
        EXPECT_TRUE(d.scalar(QStringLiteral("SELECT coalesce(max(nr), '') FROM xtxx WHERE mc = '密码'")).toString().isEmpty());
    }

    // A tender file of the tender file, with the defaults: the quota items
    // go, in the working copy only; no new file.
    maketender([](exchange::Frmdcbs*) {});
    EXPECT_EQ(QFileInfo(session()->projectpath).fileName(), QStringLiteral("教学楼(投标文件).vxqd"));
    EXPECT_TRUE(quotas(*session()->projectdb).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(tender).dir().filePath(QStringLiteral("教学楼(投标文件)(投标文件).vxqd"))));

    // The bidder opens a copy of the file sent (written by the save that
    // came first): the password is asked, and the project holds the items
    // with their quantities.
    const QString sent = tempDir() + QStringLiteral("/教学楼(投标文件).vxqd");
    ASSERT_TRUE(QFile::copy(session()->projectpath, sent));
    prompts().clear();
    project::setpasswordprompter(std::make_unique<TypedPasswords>(QStringList{"wrong", "bid2024"}));
    const app::OpenGcResult opened = app::opengcfile(sent);
    ASSERT_TRUE(opened.ok()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(prompts().texts(), QStringList{project::kWrongPassword});
    project::ProjectSession* bidder = app::windowslots().session(opened.slot);
    ASSERT_TRUE(bidder);
    EXPECT_EQ(quotas(*bidder->projectdb), typed);
    EXPECT_EQ(bidder->pricingmode, 2);
}

}  // namespace
}  // namespace gj::test
