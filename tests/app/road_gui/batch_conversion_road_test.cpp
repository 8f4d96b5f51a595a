// 统一批量换算 driven through the main window offscreen: the dialog lists the
// unit's resources, the "..." button of a row opens the material picker on
// the window's library over the dialog, the material chosen there fills the
// row's replacement, and OK puts it into the item.
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "app/forms/library_windows.h"
#include "app/forms/program_dialogs.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/frmhs.h"
#include "prices/forms/frmjg.h"
#include "road_fixture.h"

using namespace gj;

namespace {

class BatchConversionRoad : public test::RoadFixture {};

TEST_F(BatchConversionRoad, TheMaterialPickedForARowReplacesTheResourceInTheItem) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 item = ids.last();
    const QString old =
        s.projectdb->scalar("SELECT cjid FROM hlb WHERE id = ? AND cjlb = 3 ORDER BY cjid LIMIT 1", {item}).toString();
    ASSERT_FALSE(old.isEmpty()) << "A1-1 shows no machine";

    // The dialogs the program installs at its start.
    app::installprogramdialogs();
    const auto uninstalled = qScopeGuard([] { conversions::resetcommandhooks(); });
    QString chosen;
    bool ran = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        conversions::Frmhs* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<conversions::Frmhs*>(w); f && f->isVisible()) d = f;
        if (!d) return;
        driver.stop();
        const auto closed = qScopeGuard([d] {
            if (d->isVisible()) d->reject();
        });
        grid::GridData& g = d->grid();
        const int row = g.findRow(old, 2, 1);
        ASSERT_GE(row, 2) << old.toStdString() << " is not listed";
        g.userCellButton(row, 6);
        prices::Frmjg* picker = app::librarywindows::frmjg(main());
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("替换材料"));
        EXPECT_EQ(picker->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(app::appstate().pickertarget, 8);
        grid::GridData& list = picker->picker().list();
        int other = -1;
        for (int r = list.fixedRows(); r < list.rowCount() && other < 0; ++r)
            if (picker->picker().picked(r).cjid != old) other = r;
        ASSERT_GE(other, list.fixedRows()) << "nothing else listed beside " << old.toStdString();
        chosen = picker->picker().picked(other).cjid;
        list.setCurrentCell(other, 1);
        picker->tool(QStringLiteral("butcr"))->trigger();
        EXPECT_EQ(g.text(row, 6), chosen);
        picker->close();
        EXPECT_EQ(picker->windowModality(), Qt::NonModal);
        d->button(0)->click();
        ran = true;
    });
    driver.start();
    click(QStringLiteral("miEbaths"));
    settle();
    ASSERT_TRUE(ran);
    EXPECT_EQ(app::appstate().pickertarget, 0);
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?", {item, old}).toInt(), 0);
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?", {item, chosen}).toInt(), 1);
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM cjb WHERE cjid = ?", {chosen}).toInt(), 1);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

}  // namespace
