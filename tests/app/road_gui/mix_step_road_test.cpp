// A cost engineer types a quota with a mix list and a step rule into a new
// project's sheet: 子目换算 comes up, the actual thickness is typed, another
// concrete is double-clicked and Enter confirms. The item carries the steps
// and the new concrete, priced, and the mix is remembered for the project.
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/forms/program_dialogs.h"
#include "conversions/forms/forhs.h"
#include "conversions/forms/quota_dialogs.h"
#include "conversions/conversion_record.h"
#include "libraries/forms/related_dialogs.h"
#include "road_fixture.h"
#include "sheet/row_engine_services.h"

using namespace gj;

namespace {

class MixStepRoad : public test::RoadFixture {
protected:
    void TearDown() override {
        RoadFixture::TearDown();
        sheet::defaultrowenginedialogs() = {};
    }
};

TEST_F(MixStepRoad, TypedQuotaOpensTheDialogAndItsStepsAndMixReachTheItem) {
    startwithnewproject(QStringLiteral("演示防水工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {});
    ASSERT_EQ(ids.size(), 2);
    app::installprogramdialogs();
    session()->rowengine.dialogs = sheet::defaultrowenginedialogs();

    bool seen = false;
    QString caption;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<conversions::Forhs*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || seen) return;
        seen = true;
        caption = d->windowTitle();
        QTableWidget* list = d->candidates();
        const auto found = list->findItems(QStringLiteral("401001"), Qt::MatchExactly);
        if (found.isEmpty()) return d->reject();
        emit list->cellDoubleClicked(found.front()->row(), 0);
        d->actual()->setFocus();
        QTest::keyClicks(d->actual(), QStringLiteral("62"));
        QTest::keyClick(d->actual(), Qt::Key_Return);
    });
    t.start();
    select(rowof(ids[1]), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    typeinto(rowof(item), 2, QStringLiteral("A5-9"));
    (void)QTest::qWaitFor([&] { return seen; }, 3000);
    t.stop();
    ASSERT_TRUE(seen) << "子目换算 did not come up";
    EXPECT_EQ(caption, QStringLiteral("定额步距换算"));
    settle();

    const int row = rowof(item);
    EXPECT_EQ(sheet1().text(row, 2), QStringLiteral("A5-9+A5-10*j3换"));
    EXPECT_TRUE(sheet1().text(row, 4).contains(QStringLiteral("^实际做法=62")));
    db::Database& d = *session()->projectdb;
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT sum(shl) FROM hlb WHERE id = ? AND cjid = '401001'"), {item}).toDouble(),
                4.04 + 3 * 1.01, 1e-6);
    EXPECT_GT(number(item, "dj"), 0);
    EXPECT_EQ(conversions::conversionrecord(d, item, 2), QStringLiteral("62\\1\\0"));
    EXPECT_TRUE(session()->mixconversions.startsWith(QStringLiteral("401001\\")));
    EXPECT_EQ(sheet1().currentRow(), row);
    EXPECT_EQ(sheet1().currentCol(), 8);
}

}  // namespace
