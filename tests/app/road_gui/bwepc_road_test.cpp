// A cost engineer's first import of another program's power cost file: the
// program started with the file (as a double-click on a .BWEPC file starts
// it), and 导入造价文件 from the menu on the file chosen in the dialog. Either
// way the new project opens in its window, priced, and the engineer is
// told what came in. With GUJIA_GALLERY set, the window is saved as a
// picture there.
#include <QDir>

#include "../../exchange/foreign/bwepc_fixture.h"
#include "app/forms/main_window.h"
#include "road_fixture.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class BwepcRoad : public RoadFixture {
protected:
    QString gallery() const {
        const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
        if (!folder.isEmpty()) QDir().mkpath(folder);
        return folder;
    }

    // The window shows the imported sheet with its priced items.
    void expectpricedproject(const QString& path) {
        project::ProjectSession* s = session();
        ASSERT_NE(s, nullptr) << prompts().texts().join('\n').toStdString();
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(QFileInfo(s->projectpath).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
        db::Database& d = *s->projectdb;
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND deh = 'YT1-1'")).toDouble(), 6206.62);
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND deh = 'TS1-1'")).toDouble(), 3406.03);
        const double top = d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = 3 AND bg = 1 AND lbid = 0")).toDouble();
        EXPECT_GT(top, 9000.0);
        // The sheet on screen shows the divisions and the items.
        QStringList names;
        for (int r = 0; r < sheet1().rowCount(); ++r)
            for (int c = 0; c < sheet1().colCount(); ++c) names << sheet1().text(r, c);
        EXPECT_TRUE(names.contains(QStringLiteral("1 土石方工程"))) << names.join('|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("人工挖沟槽 普通土")));
        // What came in is told, with what was left out.
        const QString told = prompts().texts().join('\n');
        EXPECT_TRUE(told.contains(QStringLiteral("子目 "))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("未导入"))) << told.toStdString();
    }
};

TEST_F(BwepcRoad, StartedWithACostFileTheProgramOpensItAsAPricedProject) {
    const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("示例变电站"));
    startprogram({QStringLiteral("gujia"), file});
    expectpricedproject(programFolder() + QStringLiteral("/我的工程文件/示例变电站.vxqd"));
    if (!gallery().isEmpty() && main()) {
        showatroadsize();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        EXPECT_TRUE(main()->grab().save(gallery() + QStringLiteral("/20_bwepc_imported.png")));
        window()->sstab1(0)->setCurrentIndex(3);
        settle();
        EXPECT_TRUE(main()->grab().save(gallery() + QStringLiteral("/20b_bwepc_other_costs.png")));
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        EXPECT_TRUE(main()->grab().save(gallery() + QStringLiteral("/20c_bwepc_fee_summary.png")));
    }
}

TEST_F(BwepcRoad, TheMenuCommandImportsTheFileChosenInTheDialog) {
    const QString file = bwepcfile(QStringLiteral("station"), QStringLiteral("菜单导入"));
    // The program starts without a file; the engineer closes the quick
    // wizard without making a project.
    startwithoutproject();
    ASSERT_EQ(session(), nullptr);
    prompts().clear();
    auto* chooser = new OneFile(file);
    common::setFileChooser(std::unique_ptr<common::FileChooser>(chooser));
    // The tool stands hidden in the exchange menu, as the product ships it;
    // its command is what the dialog leads to.
    const QList<QAction*> actions = main()->findChildren<QAction*>(QStringLiteral("miFgj"));
    ASSERT_FALSE(actions.isEmpty());
    actions.first()->trigger();
    settle();
    ASSERT_EQ(chooser->titles.size(), 1);
    EXPECT_EQ(chooser->titles.first(), QStringLiteral("导入造价文件"));
    expectpricedproject(programFolder() + QStringLiteral("/我的工程文件/菜单导入.vxqd"));
    common::setFileChooser(nullptr);
}

}  // namespace
}  // namespace gj::test
