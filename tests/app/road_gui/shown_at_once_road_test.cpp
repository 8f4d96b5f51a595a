// What a command has worked out is on screen at once: the page shown after
// a command reads what the project file holds, without a tab change, a
// 汇总计算 or a save in between.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include "demo_estimate.h"
#include "platform/numbers/numbers.h"
#include "project/forms/frmycl.h"
#include "conversions/command_hooks.h"
#include "conversions/forms/forhs1.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class ShownAtOnceRoad : public DemoEstimate {
protected:
    double storedtotal() {
        return number(QStringLiteral("SELECT je FROM hzb WHERE glid = %1 AND syid = 0 AND bl = 'zzj'").arg(unit));
    }
};

// 甲供材取费后自动扣除 ticked in 工程设置 while 费用汇总 is on screen: the
// items are priced without the owner-supplied resources at once, and the
// summary on screen shows the new amounts the file holds, not the ones
// from before the option.
TEST_F(ShownAtOnceRoad, AnOptionThatRepricesTheItemsShowsTheNewSummaryAtOnce) {
    startwithnewproject(QStringLiteral("甲供扣除"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A2-4"), 5}});
    ASSERT_EQ(ids.size(), 4);
    // 一般技工 supplied by the owner (工料机汇总 供应方式).
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    grid::GridData& resources = data(12);
    const int labour = resources.findRow(QStringLiteral("一般技工"), resources.fixedRows(), 2);
    ASSERT_GE(labour, resources.fixedRows());
    pickfromlist(12, labour, fieldcolumn(12, "zcf"), QStringLiteral("甲供材"));
    if (HasFatalFailure()) return;
    recalculate();
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    ASSERT_EQ(summarynotasstored(unit), QStringList{});
    const double before = storedtotal();
    ASSERT_GT(before, 0);

    prompts().clear();
    bool ticked = false;
    whilemodal([&] { click(QStringLiteral("mifycl")); },
               [&](QWidget* m) {
                   auto* dialog = qobject_cast<project::Frmycl*>(m);
                   ASSERT_TRUE(dialog) << m->metaObject()->className();
                   QCheckBox* box = dialog->check1(23);
                   ASSERT_TRUE(box);
                   EXPECT_EQ(box->text(), QStringLiteral("甲供材取费后自动扣除"));
                   box->click();
                   ticked = box->isChecked();
                   dialog->findChild<QPushButton*>(QStringLiteral("cmdex(1)"))->click();
                   settle();
               });
    ASSERT_TRUE(ticked);
    EXPECT_EQ(window()->sstab1(0)->currentIndex(), 5);
    // The items lost the supplied labour: the total fell, and the summary
    // on screen says so before anything else is pressed.
    const double after = storedtotal();
    EXPECT_LT(after, before - 1);
    EXPECT_EQ(summarynotasstored(unit), QStringList{});
    const int je = fieldcolumn(13, "je");
    const int total = data(13).findRow(QStringLiteral("工程造价"), data(13).fixedRows(), 2);
    ASSERT_GE(total, 0);
    EXPECT_MONEY_EQ(num::val(data(13).text(total, je)), after);

    // The file saved holds what was shown.
    const QString path = saveestimate();
    db::Database file;
    file.open(path, db::OpenMode::ReadOnly);
    EXPECT_MONEY_EQ(file.scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND bl = 'zzj'"), {unit})
                        .toDouble(),
                    after);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// 汇总计算 carries the unit's new total up the unit tree at once: the
// project node holds the sum of its units (here its only one) and, clicked,
// shows it in the tree's line, before anything is saved.
TEST_F(ShownAtOnceRoad, ARecalculationCarriesTheTotalsUpTheUnitTree) {
    startwithnewproject(QStringLiteral("单位汇总"));
    if (HasFatalFailure()) return;
    typebills({{"010101002", 50, {{"A1-1", 50}}}}, true);
    if (HasFatalFailure() || HasFailure()) return;
    const qint64 bill = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND lb = '清单'").arg(unit)));
    const QString project = text(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1"));
    ASSERT_NE(unit, 1);
    for (const char* quantity : {"", "120"}) {
        SCOPED_TRACE(quantity);
        if (*quantity) {
            window()->sstab1(0)->setCurrentIndex(1);
            settle();
            typeat(1, rowat(1, bill), 8, QString::fromLatin1(quantity));
        }
        recalculate();
        const double unittotal = total();
        ASSERT_GT(unittotal, 0);
        EXPECT_MONEY_EQ(number(QStringLiteral("SELECT zj FROM gcgl WHERE stid = 1")), unittotal);
        clickunit(project);
        EXPECT_TRUE(window()->tree2()->toolTip().contains(QStringLiteral("工程造价:") + num::plainText(unittotal)))
            << window()->tree2()->toolTip().toStdString() << " / " << unittotal;
        pickunit(unit);
    }
}

// 统一调整商品砼<->普通砼 to ready-mixed concrete on the sheet, then
// 工料机汇总: the summary lists the ready-mixed concrete the items now
// carry, not the site-mixed 401004 and its cement, without another click.
TEST_F(ShownAtOnceRoad, TheResourceSummaryFollowsAConcreteMadeReadyMixed) {
    startwithnewproject(QStringLiteral("商品砼"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    typebills({{"", 0, {{"A3-5", 25}}}}, false);
    if (HasFatalFailure() || HasFailure()) return;
    const qint64 item = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A3-5'").arg(unit)));
    ASSERT_GT(item, 0);
    const auto listed = [&] {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        grid::GridData& g = data(12);
        QStringList codes;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            if (g.text(r, 1).startsWith(QStringLiteral("4010")) || g.text(r, 1).startsWith(QStringLiteral("4011")))
                codes << g.text(r, 1);
        return codes;
    };
    ASSERT_TRUE(listed().contains(QStringLiteral("401004")));

    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    selectat(1, rowat(1, item), 2);
    if (!conversions::commandhooks().frmjl1) conversions::installruleconversiondialogs();
    bool seen = false;
    whilemodal([&] { click(QStringLiteral("miEtzhyt")); },
               [&](QWidget* w) {
                   auto* d = dynamic_cast<conversions::Frmjl1*>(w);
                   ASSERT_TRUE(d) << w->metaObject()->className();
                   seen = true;
                   QAbstractButton* readymixed = nullptr;
                   for (QAbstractButton* b : d->methodgroup()->buttons())
                       if (b->text().contains(QStringLiteral("商品"))) readymixed = b;
                   ASSERT_TRUE(readymixed);
                   readymixed->click();
                   for (QPushButton* b : d->findChildren<QPushButton*>())
                       if (b->text().contains(QStringLiteral("确定"))) b->click();
                   settle();
               });
    ASSERT_TRUE(seen);
    ASSERT_EQ(number(QStringLiteral("SELECT count(*) FROM hlb WHERE id = %1 AND cjid = '401004'").arg(item)), 0);
    const QString now = text(QStringLiteral("SELECT cjid FROM hlb WHERE id = %1 AND cjid LIKE '4011%'").arg(item));
    ASSERT_FALSE(now.isEmpty());
    // The summary tab, shown straight after: the ready-mixed concrete only.
    EXPECT_EQ(listed(), QStringList{now});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM rcj WHERE cjid = '401004'")), 0);
}

}  // namespace
}  // namespace gj::test
