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

// A quantity typed over a bill (its 工程量, or its 计算式) prices the bill
// at once: its quotas follow it, and the bill shows their amount over its
// new quantity as its 综合单价 and that price times the quantity as its
// 合价, in the window and in the file saved straight after, with no 汇总计算
// in between. The other bill keeps its figures. The second bill is typed
// new by its code, with its quotas by code alone (they take its quantity
// of 1); each bill is typed over, on a fresh sheet and after a 汇总计算.
TEST_F(ShownAtOnceRoad, ATypedBillQuantityShowsTheBillsNewPriceAtOnce) {
    startwithnewproject(QStringLiteral("清单工程量"));
    if (HasFatalFailure()) return;
    typebills({{"010101002", 50, {{"A1-1", 50}}}}, true);
    if (HasFatalFailure() || HasFailure()) return;
    const auto idof = [&](const char* where) {
        return qint64(number(
            QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND %2").arg(unit).arg(QLatin1String(where))));
    };
    const qint64 first = idof("deh LIKE '010101002%'");
    // The new bill by its code, typed into the empty row Enter opened under
    // the last quota, then its quantity.
    qint64 second = idat(1, data(1).currentRow());
    ASSERT_EQ(text(QStringLiteral("SELECT lb = '子目' AND coalesce(deh, '') = '' FROM tjb WHERE id = %1")
                       .arg(second)),
              QStringLiteral("1"));
    typeat(1, rowat(1, second), 2, QStringLiteral("010103001"));
    ASSERT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE id = %1").arg(second)), QStringLiteral("清单"));
    typeat(1, rowat(1, second), 8, QStringLiteral("1"));
    // A quota by its code alone, in the empty quota row Enter opened or in
    // a new one (插入子目).
    const auto bycode = [&](qint64 at, const char* code) {
        qint64 id = idat(1, data(1).currentRow());
        if (id == at ||
            text(QStringLiteral("SELECT lb = '子目' AND coalesce(deh, '') = '' FROM tjb WHERE id = %1")
                     .arg(id)) != QLatin1String("1"))
            id = newrow(1, at, "miEinsert");
        typeat(1, rowat(1, id), 2, QString::fromLatin1(code));
        return id;
    };
    const qint64 a25 = bycode(second, "A1-25");
    const qint64 a27 = bycode(a25, "A1-27");
    ASSERT_EQ(idof("deh = 'A1-25'"), a25);
    ASSERT_EQ(idof("deh = 'A1-27'"), a27);
    const qint64 a1 = idof("deh = 'A1-1'");
    const auto column = [&](const char* field) {
        return session()
            ->projectdb
            ->scalar(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = ?"),
                     {QString::fromLatin1(field)})
            .toInt();
    };
    const int dj = column("dj"), hj = column("hj");
    ASSERT_GT(dj, 0);
    ASSERT_GT(hj, 0);
    const auto shown = [&](qint64 id, int col) { return num::val(data(1).text(rowat(1, id), col)); };
    // The new bill at 1: its price is its quotas' amount.
    EXPECT_MONEY_EQ(field(a25, "hj") + field(a27, "hj"), 42.90);
    EXPECT_MONEY_EQ(shown(second, dj), 42.90);
    EXPECT_MONEY_EQ(shown(second, hj), 42.90);

    struct Road {
        const char* name;
        bool typedfirst;    // the first bill typed over, else the new one
        bool recalculated;  // 汇总计算 pressed before the typing
        int column;         // 8: 工程量, 7: 计算式
        const char* typed;
        double quantity;
    };
    const Road roads[] = {{"new bill 工程量", false, false, 8, "368.27", 368.27},
                          {"new bill 工程量 back to 1", false, false, 8, "1", 1},
                          {"first bill 工程量", true, false, 8, "80", 80},
                          {"new bill 工程量 after 汇总计算", false, true, 8, "368.27", 368.27},
                          {"first bill 计算式 after 汇总计算", true, true, 7, "20*3", 60},
                          {"new bill 计算式", false, false, 7, "300+68.27", 368.27},
                          {"new bill 计算式 after 汇总计算", false, true, 7, "100", 100}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (road.recalculated) recalculate();
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        const qint64 typed = road.typedfirst ? first : second, other = road.typedfirst ? second : first;
        const QList<qint64> quotas = road.typedfirst ? QList<qint64>{a1} : QList<qint64>{a25, a27};
        const double otherdj = field(other, "dj"), otherhj = field(other, "hj");
        ASSERT_GT(otherhj, 0);
        prompts().clear();
        typeat(1, rowat(1, typed), road.column, QString::fromUtf8(road.typed));
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
        EXPECT_DOUBLE_EQ(field(typed, "gcl"), road.quantity);
        // The quotas follow the bill, each at its own price.
        double amount = 0;
        for (const qint64 q : quotas) {
            EXPECT_MONEY_EQ(field(q, "hj"), num::roundHalfAway(field(q, "gcl") * field(q, "dj"), 2));
            amount += field(q, "hj");
        }
        EXPECT_GT(amount, 0);
        // The bill: its quotas' amount over its quantity, then times it.
        const double price = num::roundHalfAway(amount / road.quantity, 2);
        const double total = num::roundHalfAway(price * road.quantity, 2);
        if (!road.typedfirst && road.quantity == 368.27) {
            EXPECT_MONEY_EQ(field(a25, "hj"), 13816.53);
            EXPECT_MONEY_EQ(field(a27, "hj"), 1982.09);
            EXPECT_MONEY_EQ(price, 42.90);
            EXPECT_MONEY_EQ(total, 15798.78);
        }
        EXPECT_MONEY_EQ(field(typed, "dj"), price);
        EXPECT_MONEY_EQ(field(typed, "hj"), total);
        EXPECT_MONEY_EQ(shown(typed, dj), price) << data(1).text(rowat(1, typed), dj).toStdString();
        EXPECT_MONEY_EQ(shown(typed, hj), total) << data(1).text(rowat(1, typed), hj).toStdString();
        // The other bill keeps its figures, on screen and in the project.
        EXPECT_FALSE(data(1).text(rowat(1, other), dj).isEmpty());
        EXPECT_FALSE(data(1).text(rowat(1, other), hj).isEmpty());
        EXPECT_MONEY_EQ(shown(other, dj), otherdj);
        EXPECT_MONEY_EQ(shown(other, hj), otherhj);
        EXPECT_MONEY_EQ(field(other, "hj"), otherhj);
        // The file saved straight after holds what was shown.
        const std::unique_ptr<db::Database> file = savedfile();
        const auto saved = [&](qint64 id, const char* f) {
            return file->scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(f)), {id})
                .toDouble();
        };
        EXPECT_MONEY_EQ(saved(typed, "dj"), price);
        EXPECT_MONEY_EQ(saved(typed, "hj"), total);
        EXPECT_MONEY_EQ(saved(other, "hj"), otherhj);
    }
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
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
