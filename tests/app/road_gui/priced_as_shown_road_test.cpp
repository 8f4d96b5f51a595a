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
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "conversions/forms/adjustment_dialogs.h"
#include "demo_estimate.h"
#include "platform/numbers/numbers.h"
#include "project/forms/frmxmname.h"
#include "project/unit_tree.h"

using namespace gj;

namespace {

class PricedAsShownRoad : public test::DemoEstimate {
protected:
    bool takestyping(int gridindex, int row, int col);
    QStringList shownlines(int gridindex);
    struct TwoSingleWorks twosingleworks(const QString& name);
    QStringList treefigures(const QString& path);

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
    // What the file saved at `path` answers to `sql`, row by row.
    static QStringList infile(const QString& path, const QString& sql, const QVariantList& params = {}) {
        db::Database file;
        file.open(path, db::OpenMode::ReadOnly);
        return test::rowsof(file, sql, params);
    }
    // The fields of row `id` as the file `path` holds them.
    static QStringList filed(const QString& path, qint64 id, const QString& fields) {
        return infile(path, QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(fields), {id});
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
    EXPECT_EQ(infile(path, QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND bl = 'fbfx'"), {unit}),
              QStringList{"76000.8"});
    EXPECT_EQ(infile(path, QStringLiteral("SELECT scdj FROM cjb WHERE cjid = '402002'")), QStringList{"242.64"});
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
    ASSERT_TRUE(scalemarketprices(QStringLiteral("0.9"))) << "市场价系数 did not come up";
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

// 管理类别 一类 → 三类 on the quota budget of demo_estimate.h (seven items
// on sheet 1, the scaffold on the measures sheet), answered 是 on 工程信息
// while the fee-table tab last showed 其他项目: the class's rates reach the
// items (企业管理费 11 % and 利润 8 % of 定额人工 + 定额机械 a unit) and every
// measure line that lists a rate per class, whichever table was shown:
// 夜间施工增加费 0.5 → 0.3 % and 二次搬运费 0.3 → 0.2 % of 直接工程费
// 35,275.02 + the scaffold's 9,084.20 = 44,359.22:
//   安全文明施工费 3 %   1,330.78
//   夜间施工增加费 0.3 %   133.08
//   二次搬运费   0.2 %      88.72   措施项目合计 1,552.58
//   其他措施 (no class rates) 0.2 % 88.72 + 0.1 % 44.36 = 133.08
// 措施项目费 9,084.20 + 1,552.58 + 133.08 = 10,769.86; 企业管理费 the items'
// 2,445.67 + the scaffold's 828.70 = 3,274.37 (A1-5 11 % of 4,001.65 =
// 440.18 × 1.5 = 660.27, A1-21 130.90, A6-8 341.09, A6-1 151.73, A6-2*2
// 47.03, A9-4 643.62, A9-5 471.03); 利润 1,778.66 + 602.70 = 2,381.36;
// 规费 7,841.16; 税金 9 % of 59,541.77 = 5,358.76; 工程造价 64,900.53 — on
// the screen at once, and in the file saved.
TEST_F(PricedAsShownRoad, AClassChangeReachesEveryRateThatDependsOnTheClass) {
    startwithnewproject(QStringLiteral("演示综合楼"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    typeestimate(false);
    if (HasFatalFailure()) return;
    recalculate();
    const auto showtable = [&](const char* tool) {
        window()->sstab1(0)->setCurrentIndex(3);
        settle();
        QAction* action = window()->abar1(1)->findChild<QAction*>(QString::fromLatin1(tool));
        ASSERT_TRUE(action) << tool;
        action->trigger();
        settle();
    };
    showtable("feetable3");
    window()->sstab1(0)->setCurrentIndex(0);
    settle();
    EXPECT_EQ(choosemanagementclass(QStringLiteral("三类")), QStringList{QStringLiteral("是否统一设置管理类别:[三类]?")});

    const auto lines = [&](grid::GridData& g, int namecol, int ratecol, int amountcol) {
        QStringList out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            out << g.text(r, namecol) + QLatin1Char('|') + g.text(r, ratecol) + QLatin1Char('|') + g.text(r, amountcol);
        return out;
    };
    const QStringList measures{"安全文明施工费|3|1330.78", "夜间施工增加费|0.3|133.08", "二次搬运费|0.2|88.72",
                               "措施项目合计||1552.58"};
    const QStringList others{"冬雨季施工增加费|0.2|88.72", "已完工程及设备保护费|0.1|44.36", "其他措施合计||133.08"};
    const QStringList summary{"直接工程费||35275.02", "措施项目费||10769.86", "企业管理费||3274.37", "利润||2381.36",
                              "其他项目费||0",        "价差||0",           "规费||7841.16",      "税金|9|5358.76",
                              "工程造价||64900.53"};
    showtable("feetable1");
    EXPECT_EQ(lines(data(11), 2, 7, 10), measures);
    showtable("feetable2");
    EXPECT_EQ(lines(data(11), 2, 7, 10), others);
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    EXPECT_EQ(lines(data(13), 2, 5, 6), summary);
    EXPECT_MONEY_EQ(total(), 64900.53);

    click(QStringLiteral("miFSave"));
    const QString path = session()->projectpath;
    const auto stored = [&](const char* table, const char* scope) {
        return infile(path,
                      QStringLiteral("SELECT mc, coalesce(fl, ''), je FROM %1 WHERE %2 = ? ORDER BY LayerID")
                          .arg(QLatin1String(table), QLatin1String(scope)),
                      {unit});
    };
    EXPECT_EQ(stored("csxmb", "syid"), measures);
    EXPECT_EQ(stored("qtcsf", "syid"), others);
    EXPECT_EQ(stored("hzb", "glid"), summary);
    EXPECT_EQ(infile(path, QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}), QStringList{"64900.53"});
}

// Whether a cell of a grid of the project window opens an editor when the
// user starts typing there (the editor is closed again without a change).
bool PricedAsShownRoad::takestyping(int gridindex, int row, int col) {
    grid::GridView* view = window()->mstj(gridindex);
    view->setCurrentIndex(view->cellIndex(row, col));
    settle();
    view->edit(view->cellIndex(row, col));
    settle();
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    if (!editor || !editor->isVisible()) return false;
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    return true;
}

// The lines of a fee grid as shown: name, formula, 计算基础, rate, quantity,
// unit price and amount (the columns named in its field-name row; those it
// lacks are left out).
QStringList PricedAsShownRoad::shownlines(int gridindex) {
    grid::GridData& g = data(gridindex);
    QList<int> cols;
    for (const char* f : {"mc", "gs", "gs1", "fl", "gcl", "dj", "je"})
        for (int c = 1; c < g.colCount(); ++c)
            if (g.text(g.fixedRows() - 1, c) == QLatin1String(f)) cols << c;
    QStringList out;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        QStringList line;
        for (int c : cols) line << g.text(r, c);
        out << line.join(QLatin1Char('|'));
    }
    return out;
}

// 措施项目 of the priced estimate (demo_estimate.h), on 02 tab 措施项目费: its
// lines are priced on 分部分项 42,695.40 + 单价措施 11,336.65 = 54,032.05.
//  - The amounts, the 合计 line, the parts of a rate line and the 计算基础
//    are worked out: they take no typing.
//  - 单价 300 typed on 夜间施工增加费 (0.5 %): the line costs 300, its own
//    price (formula 300, no rate, 计算基础 300), not 0.5 % of 300.
//    措施项目合计 1,620.96 + 300 + 162.10 = 2,083.06.
//  - The formula zjf typed on 二次搬运费: 0.3 % of 42,695.40 = 128.09, its
//    计算基础 the formula in words (分部分项合计, as the unit names zjf).
//    措施项目合计 2,049.05; 措施项目费 11,336.65 + 2,049.05 + 162.09 =
//    13,547.79; 税金 9 % of 64,084.35 = 5,767.59; 工程造价 69,851.94, on
//    费用汇总 and in the file saved.
//  - 撤消 twice: each line as it was, 工程造价 69,856.49 again.
//  - On 其他项目, 10,000 typed as the amount of 暂列金额 (nothing works it
//    out): its formula 10000; 工程造价 (64,088.52 + 10,000) × 1.09 =
//    80,756.49.
TEST_F(PricedAsShownRoad, TheMeasureTablesTakeTypingWhereItMeansSomething) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    grid::GridData& g = data(11);
    const int safety = g.findRow(QStringLiteral("安全文明施工费"), g.fixedRows(), 2);
    const int night = g.findRow(QStringLiteral("夜间施工增加费"), g.fixedRows(), 2);
    const int carry = g.findRow(QStringLiteral("二次搬运费"), g.fixedRows(), 2);
    const int sum = g.findRow(QStringLiteral("措施项目合计"), g.fixedRows(), 2);
    ASSERT_TRUE(safety > 0 && night > 0 && carry > 0 && sum > 0);
    const QStringList before = shownlines(11);
    EXPECT_EQ(before, (QStringList{"安全文明施工费|zjf+jzjf|分部分项工程费+单价措施项目费|3|1|1620.96|1620.96",
                                   "夜间施工增加费|zjf+jzjf|分部分项工程费+单价措施项目费|0.5|1|270.16|270.16",
                                   "二次搬运费|zjf+jzjf|分部分项工程费+单价措施项目费|0.3|1|162.1|162.1",
                                   "措施项目合计|||||0|2053.22"}));
    // Columns: 5 formula, 6 计算基础, 7 rate, 8 quantity, 9 unit price, 10
    // amount, 11 人工费.
    EXPECT_FALSE(takestyping(11, night, 10)) << "金额 of a formula line";
    EXPECT_FALSE(takestyping(11, sum, 10)) << "金额 of the 合计 line";
    EXPECT_FALSE(takestyping(11, sum, 9)) << "单价 of the 合计 line";
    EXPECT_FALSE(takestyping(11, safety, 11)) << "人工费 of a rate line";
    EXPECT_FALSE(takestyping(11, safety, 6)) << "计算基础";
    for (int col : {1, 2, 5, 7, 8, 9}) EXPECT_TRUE(takestyping(11, night, col)) << col;

    typeat(11, night, 9, QStringLiteral("300"));
    typeat(11, carry, 5, QStringLiteral("zjf"));
    const QStringList typed{"安全文明施工费|zjf+jzjf|分部分项工程费+单价措施项目费|3|1|1620.96|1620.96",
                            "夜间施工增加费|300|300||1|300|300", "二次搬运费|zjf|分部分项合计|0.3|1|128.09|128.09",
                            "措施项目合计|||||0|2049.05"};
    EXPECT_EQ(shownlines(11), typed);
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
        main()->grab().save(gallery + QStringLiteral("/measure_price_and_formula_typed.png"));
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    grid::GridData& summary = data(13);
    EXPECT_EQ(summary.text(summary.findRow(QStringLiteral("措施项目费"), summary.fixedRows(), 2), 6),
              QStringLiteral("13547.79"));
    EXPECT_EQ(summary.text(summary.findRow(QStringLiteral("税金"), summary.fixedRows(), 2), 6), QStringLiteral("5767.59"));
    EXPECT_MONEY_EQ(total(), 69851.94);
    click(QStringLiteral("miFSave"));
    {
        const QString path = session()->projectpath;
        EXPECT_EQ(infile(path,
                         QStringLiteral("SELECT mc, coalesce(gs, ''), coalesce(gs1, ''), coalesce(fl, ''), "
                                        "coalesce(gcl, ''), coalesce(dj, ''), je FROM csxmb WHERE syid = ? ORDER BY "
                                        "LayerID"),
                         {unit}),
                  (QStringList{"安全文明施工费|zjf+jzjf|分部分项工程费+单价措施项目费|3|1|1620.96|1620.96",
                               "夜间施工增加费|300|300||1|300|300", "二次搬运费|zjf|分部分项合计|0.3|1|128.09|128.09",
                               "措施项目合计|||||0|2049.05"}));
        EXPECT_EQ(infile(path, QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}), QStringList{"69851.94"});
    }

    // 撤消 on the measure table, answered 是 each time.
    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    for (int step = 0; step < 2; ++step) {
        selectat(11, night, 2);
        test::prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miEundo"));
    }
    EXPECT_EQ(shownlines(11), before);
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    EXPECT_EQ(summary.text(summary.findRow(QStringLiteral("工程造价"), summary.fixedRows(), 2), 6),
              QStringLiteral("69856.49"));
    EXPECT_MONEY_EQ(total(), 69856.49);

    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    QAction* others = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable3"));
    ASSERT_TRUE(others);
    others->trigger();
    settle();
    const int provisional = g.findRow(QStringLiteral("暂列金额"), g.fixedRows(), 2);
    const int estimated = g.findRow(QStringLiteral("总承包服务费"), g.fixedRows(), 2);
    ASSERT_TRUE(provisional > 0 && estimated > 0);
    EXPECT_FALSE(takestyping(11, estimated, 10)) << "金额 of a rate line";
    typeat(11, provisional, 10, QStringLiteral("10000"));
    EXPECT_EQ(shownlines(11).value(provisional - g.fixedRows()), QStringLiteral("暂列金额|10000|10000||||10000"));
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    EXPECT_MONEY_EQ(total(), 80756.49);
}

// On 费用汇总 the amounts and the 计算基础 are worked out: they take no
// typing. The formula jzjf+qsf typed for 措施项目费 (其他措施费 left out):
// 11,336.65 + 2,053.22 = 13,389.87, its 计算基础 单价措施项目费+总价措施项目费;
// 税金 9 % of (42,695.40 + 13,389.87 + 7,841.16) = 5,753.38; 工程造价
// 69,679.81, shown and saved.
TEST_F(PricedAsShownRoad, TheFeeSummaryTakesTypingWhereItMeansSomething) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(5);
    settle();
    grid::GridData& g = data(13);
    const int measures = g.findRow(QStringLiteral("措施项目费"), g.fixedRows(), 2);
    const int tax = g.findRow(QStringLiteral("税金"), g.fixedRows(), 2);
    const int total = g.findRow(QStringLiteral("工程造价"), g.fixedRows(), 2);
    ASSERT_TRUE(measures > 0 && tax > 0 && total > 0);
    // Columns: 1 code, 2 name, 3 formula, 4 计算基础, 5 rate, 6 amount.
    for (int row : {measures, tax, total}) {
        EXPECT_FALSE(takestyping(13, row, 6)) << row;
        EXPECT_FALSE(takestyping(13, row, 4)) << row;
    }
    for (int col : {1, 2, 3, 5}) EXPECT_TRUE(takestyping(13, tax, col)) << col;
    typeat(13, measures, 3, QStringLiteral("jzjf+qsf"));
    EXPECT_EQ(shownlines(13).mid(1, 4),
              (QStringList{"措施项目费|jzjf+qsf|单价措施项目费+总价措施项目费||13389.87", "其他项目费|qtf|其他项目合计||0",
                           "规费|lxf|规费项目合计||7841.16", "税金|F1+F2+F3+F4|第1至4项之和|9|5753.38"}));
    EXPECT_EQ(g.text(total, 6), QStringLiteral("69679.81"));
    click(QStringLiteral("miFSave"));
    const QString path = session()->projectpath;
    EXPECT_EQ(infile(path, QStringLiteral("SELECT gs, gs1, je FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = '002'"),
                     {unit}),
              QStringList{"jzjf+qsf|单价措施项目费+总价措施项目费|13389.87"});
    EXPECT_EQ(infile(path, QStringLiteral("SELECT zj FROM gcgl WHERE stid = ?"), {unit}), QStringList{"69679.81"});
}

// A bill project with two single works: 演示单项工程 holding 演示单位工程
// (010101001 × 100 with A1-1, its total 3,346.65), and 新建项目 (新建同级项目)
// holding two copies of that unit (复制工程, 粘贴工程 on 新建项目). The nodes'
// stids: the unit and the copies.
struct TwoSingleWorks {
    qint64 first = 0, copy1 = 0, copy2 = 0, works = 0;
};

TwoSingleWorks PricedAsShownRoad::twosingleworks(const QString& name) {
    TwoSingleWorks t;
    startwithnewproject(name);
    if (HasFatalFailure()) return t;
    t.first = *session()->curunit;
    unit = t.first;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101001"), 100, {{QStringLiteral("A1-1"), 100}});
    EXPECT_EQ(ids.size(), 3) << test::prompts().texts().join('\n').toStdString();
    click(QStringLiteral("miEzjs"));
    EXPECT_MONEY_EQ(total(), 3346.65);
    unittreemenu(QStringLiteral("演示单项工程"), "Toolnew");
    for (int i = 0; i < 2; ++i) {
        unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
        unittreemenu(QStringLiteral("新建项目"), "Toolpase");
    }
    const auto stidof = [&](const char* syid) {
        return qint64(number(QStringLiteral("SELECT stid FROM gcgl WHERE syid = '%1'").arg(QLatin1String(syid))));
    };
    t.works = stidof("001002");
    t.copy1 = stidof("001002001");
    t.copy2 = stidof("001002002");
    EXPECT_TRUE(t.works > 0 && t.copy1 > 0 && t.copy2 > 0);
    return t;
}

// The figures of the file `path` a user would check: each node's total, in
// the tree's order, and the units the rows stand in with their count.
QStringList PricedAsShownRoad::treefigures(const QString& path) {
    return infile(path, QStringLiteral("SELECT syid, mc, zj FROM gcgl ORDER BY syid")) +
           infile(path, QStringLiteral("SELECT g.syid, count(*) FROM tjb t LEFT JOIN gcgl g ON g.stid = t.glid "
                                       "GROUP BY t.glid ORDER BY g.syid"));
}

// 删除工程 of 演示单位工程 (answered 是), then of 演示单项工程, now empty: the
// window works on the next unit, the first copy, never on 新建项目 that holds
// the copies. 插入清单 there with 010101002 × 50 and A1-18, 汇总计算 and 保存:
// the bill stands in that unit, and 新建项目 and the project total its two
// units. Then every node deleted: no unit is current, the sheets are empty
// and their commands off; 插入子项 writes nothing, and the file holds no
// row and the project's 76 variables as they were.
TEST_F(PricedAsShownRoad, AfterADeleteTheCurrentUnitIsAUnitOrNone) {
    const TwoSingleWorks t = twosingleworks(QStringLiteral("两个单项"));
    if (HasFailure()) return;
    const int variables = int(number(QStringLiteral("SELECT count(*) FROM xtbl WHERE glid = 0")));
    EXPECT_EQ(variables, 76);
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    unittreemenu(QStringLiteral("演示单位工程"), "Tooldel");
    EXPECT_EQ(session()->curunit, t.copy1);
    unittreemenu(QStringLiteral("演示单项工程"), "Tooldel");
    EXPECT_EQ(test::prompts().texts(), QStringList{project::deleteunitquestion(QStringLiteral("演示单位工程"))});
    EXPECT_EQ(session()->curunit, t.copy1);
    QTreeWidgetItem* current = window()->tree2()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), QStringLiteral("演示单位工程"));
    EXPECT_EQ(current->parent() ? current->parent()->text(0) : QString(), QStringLiteral("新建项目"));

    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const qint64 copied = qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND lb = '清单'").arg(t.copy1)));
    EXPECT_GE(rowof(copied), 2) << "the first copy's bill is not shown";
    const qint64 bill = newrow(1, rowid(sheet1().rowCount() - 1), "miEqd");
    typeinto(rowof(bill), 2, QStringLiteral("010101002"));
    typeinto(rowof(bill), 8, QStringLiteral("50"));
    const qint64 quota = this->quota(1, bill, "A1-18", 50);
    click(QStringLiteral("miEzjs"));
    unit = t.copy1;
    EXPECT_EQ(number(QStringLiteral("SELECT glid FROM tjb WHERE id = %1").arg(quota)), t.copy1);
    EXPECT_GT(total(), 3346.65);
    click(QStringLiteral("miFSave"));
    const QString path = session()->projectpath;
    const QString both = num::plainText(num::roundHalfAway(total() + 3346.65, 2));
    EXPECT_EQ(treefigures(path), (QStringList{"001|两个单项|" + both, "001002|新建项目|" + both,
                                              "001002001|演示单位工程|" + num::plainText(total()),
                                              "001002002|演示单位工程|3346.65", "001002001|9", "001002002|7"}));

    // Every node deleted, units first.
    for (const char* node : {"演示单位工程", "演示单位工程", "新建项目", "两个单项"}) {
        // Only a unit with rows asks.
        if (QByteArray(node) != QByteArray("新建项目") && QByteArray(node) != QByteArray("两个单项"))
            test::prompts().answer(ui::Answer::Yes);
        unittreemenu(QString::fromUtf8(node), "Tooldel");
    }
    EXPECT_EQ(window()->tree2()->topLevelItemCount(), 0);
    EXPECT_FALSE(session()->curunit.has_value());
    for (int n : {1, 10, 11, 13}) EXPECT_EQ(data(n).rowCount(), data(n).fixedRows()) << n;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    for (const char* tool : {"miEgc", "miEqd", "miEinsert"}) {
        QAction* action = main()->findChildren<QAction*>(QString::fromLatin1(tool)).value(0);
        ASSERT_TRUE(action) << tool;
        EXPECT_FALSE(action->isEnabled()) << tool;
        action->trigger();  // as a key would
        settle();
    }
    EXPECT_EQ(data(1).rowCount(), data(1).fixedRows());
    // With GUJIA_GALLERY=DIR the window as the user sees it is saved there.
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
        main()->grab().save(gallery + QStringLiteral("/no_unit_left.png"));
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(infile(path, QStringLiteral("SELECT count(*) FROM tjb")), QStringList{"0"});
    EXPECT_EQ(infile(path, QStringLiteral("SELECT count(*) FROM xtbl WHERE glid = 0")),
              QStringList{QString::number(variables)});
}

// A file an earlier version wrote with the first copy's rows under 新建项目
// itself (the node that holds the copies), and another with rows under no
// node at all (glid 0, the tree's nodes of those rows gone): each opened,
// the rows are told and put into a unit of their own, 恢复的单位工程, under
// the node they were written to (else under the project), with the fee
// setup of the project's first unit. 汇总计算 on it prices them as before (3,346.65), and
// 新建项目 and the project total its units, in the file saved: nothing is
// lost.
TEST_F(PricedAsShownRoad, RowsAFileHoldsOutsideEveryUnitAreOpenedIntoAUnitOfTheirOwn) {
    const TwoSingleWorks t = twosingleworks(QStringLiteral("旧版文件"));
    if (HasFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEzjs"));
    click(QStringLiteral("miFSave"));
    const QString saved = session()->projectpath;
    const QString rows = QString::number(int(number(QStringLiteral("SELECT count(*) FROM tjb"))));
    struct Case {
        const char* file;
        qint64 into;            // the glid the earlier version gave the first copy's rows
        const char* recovered;  // the code of the unit that takes them
        QStringList figures;
    };
    const QList<Case> cases = {
        {"旧版一.vxqd", t.works, "001002001",
         {"001|旧版文件|10039.95", "001001|演示单项工程|3346.65", "001001001|演示单位工程|3346.65",
          "001002|新建项目|6693.3", "001002001|恢复的单位工程|3346.65", "001002002|演示单位工程|3346.65",
          "001001001|7", "001002001|7", "001002002|7"}},
        {"旧版二.vxqd", 0, "001003",
         {"001|旧版文件|10039.95", "001001|演示单项工程|3346.65", "001001001|演示单位工程|3346.65",
          "001002|新建项目|3346.65", "001002002|演示单位工程|3346.65", "001003|恢复的单位工程|3346.65",
          "001001001|7", "001002002|7", "001003|7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = test::tempDir() + QLatin1Char('/') + QString::fromUtf8(c.file);
        ASSERT_TRUE(QFile::copy(saved, path));
        {
            db::Database old;
            old.open(path, db::OpenMode::ReadWrite);
            old.execute(QStringLiteral("UPDATE tjb SET glid = ? WHERE glid = ?"), {c.into, t.copy1});
            old.execute(QStringLiteral("DELETE FROM gcgl WHERE stid = ?"), {t.copy1});
            for (const char* table : {"hzb", "zjb", "fylist", "xtbl", "xmb"})
                old.execute(QStringLiteral("DELETE FROM %1 WHERE glid = ?").arg(QLatin1String(table)), {t.copy1});
            for (const char* table : {"csxmb", "qtcsf", "qtxmf", "qtgzf", "jzjc", "azjc"})
                old.execute(QStringLiteral("DELETE FROM %1 WHERE syid = ?").arg(QLatin1String(table)), {t.copy1});
        }
        test::prompts().clear();
        const app::OpenGcResult opened = app::opengcfile(path);
        ASSERT_TRUE(opened.ok()) << test::prompts().texts().join('\n').toStdString();
        settle();
        EXPECT_EQ(test::prompts().texts(), QStringList{project::rehomedrows(7)});
        unit = qint64(number(QStringLiteral("SELECT stid FROM gcgl WHERE syid = '%1'").arg(QLatin1String(c.recovered))));
        ASSERT_GT(unit, 0);
        EXPECT_EQ(text(QStringLiteral("SELECT lb FROM gcgl WHERE stid = %1").arg(unit)), QStringLiteral("工程量清单计价"));
        pickunit(unit);
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        EXPECT_GE(rowof(qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND lb = '清单'").arg(unit)))), 2);
        click(QStringLiteral("miEzjs"));
        EXPECT_MONEY_EQ(total(), 3346.65);
        click(QStringLiteral("miFSave"));
        EXPECT_EQ(treefigures(path), c.figures);
        EXPECT_EQ(test::rowsof(*session()->projectdb, QStringLiteral("SELECT count(*) FROM tjb")), QStringList{rows});
    }
}

// 项目属性 of the priced unit (010101001 × 100 with A1-1, 3,346.65): its
// 项目类别 and 定额库 cleared and 确定. The node still holds its rows and
// their figures: the single works and the project keep its total, in the
// file saved.
TEST_F(PricedAsShownRoad, AUnitWhoseKindIsClearedKeepsItsTotalInTheProject) {
    startwithnewproject(QStringLiteral("清空类别"));
    if (HasFatalFailure()) return;
    unit = *session()->curunit;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101001"), 100, {{QStringLiteral("A1-1"), 100}});
    ASSERT_EQ(ids.size(), 3) << test::prompts().texts().join('\n').toStdString();
    click(QStringLiteral("miEzjs"));
    ASSERT_NEAR(total(), 3346.65, 0.005);
    bool cleared = false;
    whilemodal([&] { unittreemenu(QStringLiteral("演示单位工程"), "Toolname"); },
               [&](QWidget* m) {
                   auto* d = qobject_cast<project::Frmxmname*>(m);
                   ASSERT_TRUE(d) << "not 项目属性";
                   d->box(2)->clear();  // 项目类别
                   d->box(6)->clear();  // 定额库
                   d->ok();
                   cleared = true;
               });
    ASSERT_TRUE(cleared);
    click(QStringLiteral("miFSave"));
    EXPECT_EQ(treefigures(session()->projectpath),
              (QStringList{"001|清空类别|3346.65", "001001|演示单项工程|3346.65", "001001001|演示单位工程|3346.65",
                           "001001001|7"}));
}

}  // namespace
