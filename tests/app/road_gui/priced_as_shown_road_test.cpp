// What the window prices is what the estimate holds: a mix repriced by any
// road reaches the items that use it, and a mix brought in by a new item
// is priced at the project's prices. Each road is walked as a cost
// engineer walks it over a project the quick wizard made, and the figures
// are compared, in the window, as stored and in the file saved, with
// figures worked by hand.
//
// The brick foundations of the demo library (a unit of 10 m3):
//   A2-1 (mortar M5.0 402001) and A2-2 (mortar M7.5 402002), each
//     人工 4.37 普工 × 92 + 7.29 技工 × 138 = 1408.06
//     材料 5.236 千块 标准砖 × 450 + 2.36 m3 mortar + 1.05 m3 水 × 4.5
//     机械 0.39 台班 灰浆搅拌机 302002 × 164.74 = 64.25
//     管理费 220.85 (一类), 利润 10 % of 定额人工 + 定额机械 = 147.23
//   402001 = 220 kg 水泥 + 1.02 m3 中砂 × 120 + 0.22 m3 水 × 4.5 (206.99 at
//   水泥 0.38), 402002 the same with 265 kg 水泥 (224.09);
//   302002 = 19.00 of its own costs + 机上人工 138 + 8.6 kW·h 电 × 0.90.
// An item's 材料费 is its materials and its mixes, each class rounded to the
// cent, the materials with the library's adjustment line (B 材料调整, 1 元:
// -0.0014 in A2-1, +0.0026 in A2-2, which make its materials at quota
// prices the quota's 材料 2849.42 and 2889.78).
#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>

#include "conversions/forms/adjustment_dialogs.h"
#include "demo_estimate.h"

using namespace gj;

namespace {

class PricedAsShownRoad : public test::DemoEstimate {
protected:
    // The program's own start installs the adjustment dialogs (main.cpp).
    void SetUp() override {
        DemoEstimate::SetUp();
        conversions::installadjustmentdialogs();
    }

    // What sheet 1 shows of row `id` in the column of `field` (its layout,
    // bg 1).
    QString shown(qint64 id, const char* field) {
        const int col = int(number(
            QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = '%1'").arg(QLatin1String(field))));
        const int row = rowat(1, id);
        EXPECT_GT(col, 0) << field;
        EXPECT_GE(row, 0) << id;
        return col > 0 && row >= 0 ? data(1).text(row, col) : QString();
    }
    // The fields of row `id` as the file `path` holds them.
    static QStringList filed(const QString& path, qint64 id, const QString& fields) {
        db::Database file;
        file.open(path, db::OpenMode::ReadOnly);
        return test::rowsof(file, QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(fields), {id});
    }
    // A new project from the bill template: 010401001 (80 m3) on sheet 1
    // with A2-1 (8 × 10 m3) under it; the ids of the bill and of A2-1.
    std::pair<qint64, qint64> brickfoundations() {
        startwithnewproject(QStringLiteral("砖基础"));
        if (HasFatalFailure()) return {};
        unit = *session()->curunit;
        const QList<qint64> ids = typebillwithquotas(QStringLiteral("010401001"), 80, {{QStringLiteral("A2-1"), 80}});
        EXPECT_EQ(ids.size(), 3) << test::prompts().texts().join('\n').toStdString();
        if (ids.size() != 3) return {};
        EXPECT_EQ(number(QStringLiteral("SELECT gcl FROM tjb WHERE id = %1").arg(ids[2])), 8);
        return {ids[1], ids[2]};
    }
    // 汇总计算 on 工料机汇总, then on 分部分项, then 保存: the file's path.
    QString recalculateandsave() {
        window()->sstab1(0)->setCurrentIndex(4);
        settle();
        click(QStringLiteral("miEzjs"));
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEzjs"));
        click(QStringLiteral("miFSave"));
        return session()->projectpath;
    }
    // An item's price parts, its 综合单价 and 合价 as stored, as sheet 1
    // shows them and as the file holds them, against the figures by hand.
    void checkitem(const QString& path, qint64 id, double scclf, double scjxf, double dj, double hj) {
        const QStringList fields{QStringLiteral("scclf"), QStringLiteral("scjxf"), QStringLiteral("dj"),
                                 QStringLiteral("hj")};
        const double expected[] = {scclf, scjxf, dj, hj};
        const QStringList infile = filed(path, id, fields.join(QLatin1Char(','))).value(0).split(QLatin1Char('|'));
        for (int i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i].toStdString());
            EXPECT_MONEY_EQ(number(QStringLiteral("SELECT %1 FROM tjb WHERE id = %2").arg(fields[i]).arg(id)),
                            expected[i]);
            EXPECT_MONEY_EQ(shown(id, fields[i].toLatin1().constData()).toDouble(), expected[i]);
            EXPECT_MONEY_EQ(infile.value(i).toDouble(), expected[i]);
        }
    }
};

// 水泥 (020101) bought at 0.45 on 工料机汇总: A2-1's mortar follows at once,
// 402001 = 220 × 0.45 + 122.40 + 0.99 = 222.39. Then A2-2 typed under the
// bill: its mortar 402002 is new to the project and comes in at the
// project's prices, 265 × 0.45 + 122.40 + 0.99 = 242.64, not the library's
// 224.09. 汇总计算 and 保存: each item is priced with its mortar as the
// resource list holds it, in the window and in the file.
//   A2-1 材料 2360.92 + 2.36 × 222.39 = 524.84: 2885.76; 综合单价
//        1408.06 + 2885.76 + 64.25 + 220.85 + 147.23 = 4726.15, × 8 = 37809.20
//   A2-2 材料 2360.93 + 2.36 × 242.64 = 572.63: 2933.56; 综合单价 4773.95,
//        × 8 = 38191.60
// and the bill 76000.80 = 80 × 950.01, 分部分项工程费 on 费用汇总.
TEST_F(PricedAsShownRoad, AMixBroughtInByANewItemTakesTheProjectsComponentPrices) {
    const auto [bill, a21] = brickfoundations();
    if (HasFailure()) return;
    changemarketprice(QStringLiteral("材料"), QStringLiteral("020101"), 0.45);
    EXPECT_EQ(test::rowsof(*session()->projectdb, QStringLiteral("SELECT scdj FROM hlb WHERE id = ? AND cjid = '402001'"),
                           {a21}),
              QStringList{"222.39"});
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 a22 = quota(1, a21, "A2-2", 80);
    EXPECT_EQ(test::rowsof(*session()->projectdb,
                           QStringLiteral("SELECT dedj, scdj FROM hlb WHERE id = ? AND cjid = '402002'"), {a22}),
              QStringList{"224.09|242.64"});
    const QString path = recalculateandsave();
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
    checkitem(path, a21, 2885.76, 64.25, 4726.15, 37809.20);
    checkitem(path, a22, 2933.56, 64.25, 4773.95, 38191.60);
    checkitem(path, bill, 581.932, 12.85, 950.01, 76000.80);
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    grid::GridData& summary = data(13);
    const int line = summary.findRow(QStringLiteral("分部分项工程费"), summary.fixedRows(), 2);
    ASSERT_GE(line, summary.fixedRows());
    EXPECT_EQ(summary.text(line, 6), QStringLiteral("76000.8"));
    db::Database file;
    file.open(path, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND bl = 'fbfx'"), {unit}),
              QStringList{"76000.8"});
    EXPECT_EQ(test::rowsof(file, QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '402002'")), QStringList{"242.64"});
}

// 市场价系数 0.9 on 材料 from the price bar of 工料机汇总: the materials cost
// 90 %; the mortar and the mixer, made of them, are priced anew by the
// resource summary that 汇总计算 rebuilds (402001 = 0.9 × 206.99 = 186.29;
// 302002 = 19 + 138 + 8.6 × 0.81 = 163.97), after 分部分项 was looked at
// in between. A2-1 takes both:
//   材料 5.236 × 405 + 1.05 × 4.05 - 0.0014 × 0.90 = 2124.83
//        + 2.36 × 186.29 = 439.64: 2564.47
//   机械 0.39 × 163.97 + 0.0014 = 63.95
//   综合单价 1408.06 + 2564.47 + 63.95 + 220.85 + 147.23 = 4404.56, × 8 =
//   35236.48, in the window and in the file; the bill 35236.48 / 80 =
//   440.46 a m3, 35236.80.
TEST_F(PricedAsShownRoad, AMixRepricedByTheResourceSummaryReachesItsItems) {
    const auto [bill, a21] = brickfoundations();
    if (HasFailure()) return;
    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : window()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("系数调整")) button = b;
    ASSERT_NE(button, nullptr) << "no 系数调整 on the price bar";
    bool seen = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<conversions::Frmxs*>(QApplication::activeModalWidget());
        if (seen || !d) return;
        seen = true;
        settle();
        d->findChild<QAbstractButton*>(QStringLiteral("Option1(2)"))->click();
        d->coefficientbox()->setText(QStringLiteral("0.9"));
        test::prompts().answer(ui::Answer::Yes);  // every material's market price
        d->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
        if (d->isVisible()) d->reject();
    });
    driver.start();
    button->click();
    driver.stop();
    settle();
    ASSERT_TRUE(seen) << "市场价系数 did not come up";
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const QString path = recalculateandsave();
    EXPECT_EQ(test::rowsof(*session()->projectdb,
                           QStringLiteral("SELECT cjid, scdj FROM hlb WHERE id = ? AND cjid IN ('402001', '302002') "
                                          "ORDER BY cjid"),
                           {a21}),
              (QStringList{"302002|163.97", "402001|186.29"}));
    checkitem(path, a21, 2564.47, 63.95, 4404.56, 35236.48);
    checkitem(path, bill, 256.447, 6.395, 440.46, 35236.80);
}

// The unit's figures as the file `path` (the working copy when empty)
// holds them, with the nodes above it: name, 规费, 税金 and total of each
// node of the tree, and the unit's variables gf, sj and zzj.
QStringList storedtotals(project::ProjectSession& s, qint64 unit, const QString& path = {}) {
    db::Database saved;
    db::Database* d = s.projectdb.get();
    if (!path.isEmpty()) {
        saved.open(path, db::OpenMode::ReadOnly);
        d = &saved;
    }
    QStringList out = test::rowsof(*d, QStringLiteral("SELECT mc, gf, sl, zj FROM gcgl ORDER BY syid"));
    out << test::rowsof(*d, QStringLiteral("SELECT bl, je FROM xtbl WHERE glid = ? AND bl IN ('gf', 'sj', 'zzj') "
                                           "ORDER BY bl"),
                        {unit});
    return out;
}

// On 费用汇总 of the priced estimate (demo_estimate.h), 税金 renamed 增值税
// as the contract calls it, then its rate typed 10: the tax is 10 % of
// 第1至4项 64,088.52, 6,408.85, and 工程造价 70,497.37, on the screen, in
// the unit's stored tax and total and, once saved, in the single works and
// the project above it. Then the 规费 line deleted: the unit has no 规费
// any more (0, not the 7,841.16 it had), the tax is 10 % of 42,695.40 +
// 13,551.96 = 5,624.74, and the total 61,872.10.
TEST_F(PricedAsShownRoad, TheTaxAndTheFeesFollowTheirLinesHoweverTheyAreNamed) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    grid::GridData& summary = data(13);
    const int tax = summary.findRow(QStringLiteral("税金"), summary.fixedRows(), 2);
    const int total = summary.findRow(QStringLiteral("工程造价"), summary.fixedRows(), 2);
    ASSERT_GE(tax, summary.fixedRows());
    ASSERT_GE(total, summary.fixedRows());
    typeat(13, tax, 2, QStringLiteral("增值税"));
    typeat(13, tax, 5, QStringLiteral("10"));
    EXPECT_EQ(summary.text(tax, 6), QStringLiteral("6408.85"));
    EXPECT_EQ(summary.text(total, 6), QStringLiteral("70497.37"));
    EXPECT_EQ(storedtotals(*session(), unit).mid(2),
              (QStringList{"演示单位工程|7841.16|6408.85|70497.37", "gf|7841.16", "sj|6408.85", "zzj|70497.37"}));
    click(QStringLiteral("miFSave"));
    const QString path = session()->projectpath;
    EXPECT_EQ(storedtotals(*session(), unit, path),
              (QStringList{"演示综合楼|7841.16|6408.85|70497.37", "演示单项工程|7841.16|6408.85|70497.37",
                           "演示单位工程|7841.16|6408.85|70497.37", "gf|7841.16", "sj|6408.85", "zzj|70497.37"}));

    selectat(13, summary.findRow(QStringLiteral("规费"), summary.fixedRows(), 2), 2);
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEDelete"));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否删除当前行？")});
    EXPECT_EQ(summary.text(summary.findRow(QStringLiteral("增值税"), summary.fixedRows(), 2), 6), QStringLiteral("5624.74"));
    EXPECT_EQ(summary.text(summary.findRow(QStringLiteral("工程造价"), summary.fixedRows(), 2), 6), QStringLiteral("61872.1"));
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(storedtotals(*session(), unit, path),
              (QStringList{"演示综合楼|0|5624.74|61872.1", "演示单项工程|0|5624.74|61872.1",
                           "演示单位工程|0|5624.74|61872.1", "gf|0", "sj|5624.74", "zzj|61872.1"}));
}

}  // namespace
