// 工程造价调整: targets typed in yuan or percent and how they spread, the
// adjustment and restore of prices and coefficients on sheet 1 and 10 of
// the demo template, and the backup of the project.
#include "conversions/target_price.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include "../../sheet/cell_edit/edit_fixture.h"
#include "conversions/forms/frmtzzj.h"
#include "project/settings_tables.h"

namespace gj::test {
namespace {

using namespace conversions;

TargetGrid withamounts(const QStringList& amounts) {
    TargetGrid g = emptytargetgrid();
    for (int r = 1; r <= 8; ++r) g[size_t(r)][1] = g[size_t(r)][2] = amounts.value(r - 1);
    return g;
}
QString column(const TargetGrid& g, int c) {
    QStringList out;
    for (int r = 1; r <= 8; ++r) out << g[size_t(r)][size_t(c)];
    return out.join(QLatin1Char(' '));
}
const QStringList kAmounts = {"200", "150", "50", "60", "20", "0", "", "30"};

TEST(TargetGridEdits, ATotalTargetSpreadsOverTheComponentsWithAnAmount) {
    TargetGrid g = withamounts(kAmounts);
    g[1][3] = QStringLiteral("190");
    EXPECT_TRUE(targetyuanedited(g, 1, QString()));
    EXPECT_EQ(column(g, 3), QStringLiteral("190 142.50 47.50 57.00 19.00   28.50"));
    EXPECT_EQ(column(g, 4), QStringLiteral("-5.000 -5.000 -5.000 -5.000 -5.000   -5.000"));
    // A component's new target moves the total's by the difference.
    g[3][3] = QStringLiteral("40");
    EXPECT_TRUE(targetyuanedited(g, 3, QStringLiteral("47.50")));
    EXPECT_EQ(g[3][4], QStringLiteral("-20.000"));
    EXPECT_EQ(g[1][3], QStringLiteral("182.5"));
    // Unchanged or no number: nothing happens.
    EXPECT_FALSE(targetyuanedited(g, 3, QStringLiteral("40")));
    g[4][3] = QStringLiteral("5o");
    EXPECT_FALSE(targetyuanedited(g, 4, QStringLiteral("57.00")));
    EXPECT_EQ(g[4][4], QStringLiteral("-5.000"));
    // An amount of 0 is taken as 1.
    g[6][3] = QStringLiteral("5");
    EXPECT_TRUE(targetyuanedited(g, 6, QString()));
    EXPECT_EQ(g[6][4], QStringLiteral("400.000"));
}

TEST(TargetGridEdits, APercentOfTheTotalGivesEveryComponentItsTarget) {
    TargetGrid g = withamounts(kAmounts);
    g[1][4] = QStringLiteral("10");
    EXPECT_TRUE(targetpercentedited(g, 1, QString()));
    EXPECT_EQ(column(g, 3), QStringLiteral("220 165 55 66 22   33"));
    EXPECT_EQ(column(g, 4), QStringLiteral("10 10 10 10 10   10"));
    // Another row's percentage stays as typed and spreads nowhere.
    g[5][4] = QStringLiteral("-3");
    EXPECT_TRUE(targetpercentedited(g, 5, QStringLiteral("10")));
    EXPECT_EQ(g[5][3], QStringLiteral("22"));
    g[5][4] = QStringLiteral("abc");
    EXPECT_FALSE(targetpercentedited(g, 5, QStringLiteral("-3")));
}

class TargetPrice : public EditFixture {
protected:
    static constexpr qint64 kMeasure = 50, kOtherUnit = 60;
    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        // Sheet 1: labour 40, material 10.3, owner-supplied 20, main material 100.
        resource(kQuota, QStringLiteral("R1"), QStringLiteral("综合工日"), 1, 40, 1);
        resource(kQuota, QStringLiteral("M1"), QStringLiteral("水泥"), 2, 10.3, 1);
        resource(kQuota, QStringLiteral("M2"), QStringLiteral("钢筋"), 2, 20, 1);
        resource(kQuota, QStringLiteral("Z1"), QStringLiteral("钢管"), 5, 100, 1);
        d().execute(QStringLiteral("UPDATE hlb SET note = '甲供材料' WHERE cjid = 'M2'"));
        // Sheet 10: a measure item; another unit's item keeps its prices.
        row(kMeasure, 10, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("脚手架"), 1, 0, QStringLiteral("1"));
        row(kOtherUnit, 1, 3, 0, 1, QStringLiteral("子目"), QStringLiteral("他单位"), 1, 0, QStringLiteral("1"), 4);
        resource(kMeasure, QStringLiteral("J1"), QStringLiteral("脚手架钢管"), 2, 8, 1);
        resource(kOtherUnit, QStringLiteral("R1"), QStringLiteral("综合工日"), 1, 40, 1);
        d().execute(QStringLiteral("UPDATE hlb SET lb = 10 WHERE id = ?"), {kMeasure});
        prompts().clear();
    }
    double price(qint64 id, const char* code) { return hlbnumber(id, QString::fromLatin1(code), QStringLiteral("scdj")); }
    double coefficient(qint64 id, const char* code) { return hlbnumber(id, QString::fromLatin1(code), QStringLiteral("xs")); }
    TargetGrid percents(const QString& p) {
        TargetGrid g = emptytargetgrid();
        for (int r = 3; r <= 8; ++r) g[size_t(r)][4] = p;
        g[1][3] = QStringLiteral("190");
        return g;
    }
};

TEST_F(TargetPrice, PricesOfTheUnitsComponentsAreScaledExceptTheKeptOnes) {
    TargetGrid g = percents(QStringLiteral("-5"));
    applytargetprice(*s, g, TargetOptions{});
    EXPECT_DOUBLE_EQ(price(kQuota, "R1"), 38);
    EXPECT_DOUBLE_EQ(price(kQuota, "M1"), 9.79);  // 9.785, a half rounded away from 0
    EXPECT_DOUBLE_EQ(price(kQuota, "M2"), 20);    // owner-supplied
    EXPECT_DOUBLE_EQ(price(kQuota, "Z1"), 100);   // main material kept
    EXPECT_DOUBLE_EQ(price(kMeasure, "J1"), 7.6);
    EXPECT_DOUBLE_EQ(price(kOtherUnit, "R1"), 40);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT SUM(gcl) FROM hlb WHERE id = ?"), {kQuota}).toInt(), 4);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT gcl FROM hlb WHERE id = ?"), {kOtherUnit}).toInt(), 0);
    EXPECT_EQ(column(g, 3).trimmed(), QString());
    EXPECT_EQ(column(g, 4).trimmed(), QString());
    // The unit was recalculated: the latest amounts are shown.
    EXPECT_EQ(g[1][2], targetamounts(*s)[1]);
    EXPECT_FALSE(g[1][2].isEmpty());

    TargetOptions all;
    all.keepmainequipment = all.keepownersupplied = false;
    TargetGrid again = percents(QStringLiteral("10"));
    applytargetprice(*s, again, all);
    EXPECT_DOUBLE_EQ(price(kQuota, "M2"), 22);
    EXPECT_DOUBLE_EQ(price(kQuota, "Z1"), 110);

    // The restore brings back what an adjustment with its boxes changes:
    // with main materials and owner-supplied ones kept out, their prices
    // stay as they are.
    TargetOptions back;
    back.restoreprices = true;
    restoretargetprice(*s, again, back);
    EXPECT_DOUBLE_EQ(price(kQuota, "R1"), 40);
    EXPECT_DOUBLE_EQ(price(kQuota, "M1"), 10.3);
    EXPECT_DOUBLE_EQ(price(kQuota, "M2"), 22);
    EXPECT_DOUBLE_EQ(price(kQuota, "Z1"), 110);
    EXPECT_DOUBLE_EQ(price(kMeasure, "J1"), 8);
    all.restoreprices = true;
    restoretargetprice(*s, again, all);
    EXPECT_DOUBLE_EQ(price(kQuota, "M2"), 20);
    EXPECT_DOUBLE_EQ(price(kQuota, "Z1"), 100);
}

// A mix priced from its components follows them: each component takes the
// factor of its own class, a mix inside the mix that of materials and
// mixes, so +10 % reaches every price the mix is made of.
TEST_F(TargetPrice, AMixInsideAMixTakesTheFactorOfMaterialsAndMixes) {
    resource(kQuota, QStringLiteral("P1"), QStringLiteral("混合砂浆"), 4, 150, 0.1);
    const char* prices[][4] = {{"P1", "混合砂浆", "4", "150"}, {"P2", "石灰膏", "4", "100"}, {"M3", "中砂", "2", "200"}};
    for (const auto& r : prices)
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, cjlb, dedj, scdj, xs) VALUES (?, ?, ?, ?, ?, 1)"),
                    {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                     QString::fromUtf8(r[3])});
    d().execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES ('P1', 'P2', 0.5), ('P1', 'M3', 0.5)"));
    TargetGrid g = percents(QStringLiteral("10"));
    applytargetprice(*s, g, TargetOptions{});
    auto listed = [&](const char* code) {
        return d().scalar(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ?"), {QString::fromLatin1(code)}).toDouble();
    };
    EXPECT_DOUBLE_EQ(listed("P2"), 110);
    EXPECT_DOUBLE_EQ(listed("M3"), 220);
}

// 按单价调整 with a change in per cent, as the dialog passes it on: -10
// typed on the total reaches every component with an amount (here labour,
// material, machine and measures; main material and equipment have none),
// and the start multiplies the market prices of those components'
// resources by 0.9 and changes nothing else: no coefficient (R1 keeps its
// 1.1), consumption or quota price moves.
TEST_F(TargetPrice, APercentChangeByPriceMovesMarketPricesByThatPercentOnly) {
    d().execute(QStringLiteral("UPDATE hlb SET xs = 1.1 WHERE id = ? AND cjid = 'R1'"), {kQuota});
    const auto parts = [&] {
        return d()
            .scalar(QStringLiteral(
                "SELECT group_concat(cjid || '|' || shl || '|' || xs || '|' || dedj, ';') FROM "
                "(SELECT cjid, shl, xs, dedj FROM hlb ORDER BY id, cjid)"))
            .toString();
    };
    const QString before = parts();
    TargetGrid g = withamounts(kAmounts);
    g[1][4] = QStringLiteral("-10");
    ASSERT_TRUE(targetpercentedited(g, 1, QString()));
    TargetOptions all;
    all.keepmainequipment = all.keepownersupplied = false;
    const TargetResult r = applytargetprice(*s, g, all);
    EXPECT_DOUBLE_EQ(price(kQuota, "R1"), 36);
    EXPECT_DOUBLE_EQ(price(kQuota, "M1"), 9.27);
    EXPECT_DOUBLE_EQ(price(kQuota, "M2"), 18);
    EXPECT_DOUBLE_EQ(price(kMeasure, "J1"), 7.2);
    EXPECT_DOUBLE_EQ(price(kQuota, "Z1"), 100) << "main material had no amount, so no percentage";
    EXPECT_DOUBLE_EQ(price(kOtherUnit, "R1"), 40) << "another unit";
    EXPECT_EQ(parts(), before) << "a consumption, coefficient or quota price moved";
    ASSERT_TRUE(r.target.has_value());
    EXPECT_DOUBLE_EQ(*r.target, 180);
}

TEST_F(TargetPrice, CoefficientsAreScaledToFiveDecimalsAndRestoredToOne) {
    TargetOptions o;
    o.bycoefficient = true;
    TargetGrid g = percents(QStringLiteral("-3.3333"));
    applytargetprice(*s, g, o);
    EXPECT_DOUBLE_EQ(coefficient(kQuota, "R1"), 0.96667);
    EXPECT_DOUBLE_EQ(price(kQuota, "R1"), 40);
    EXPECT_DOUBLE_EQ(coefficient(kQuota, "Z1"), 1);
    // Neither restore box: nothing goes back.
    restoretargetprice(*s, g, TargetOptions{});
    EXPECT_DOUBLE_EQ(coefficient(kQuota, "R1"), 0.96667);
    o.restorecoefficients = true;
    restoretargetprice(*s, g, o);
    EXPECT_DOUBLE_EQ(coefficient(kQuota, "R1"), 1);
    EXPECT_DOUBLE_EQ(coefficient(kMeasure, "J1"), 1);
}

TEST_F(TargetPrice, TheBackupIsAWholeProjectNamedAfterTheProjectFile) {
    const QString home = tempDir();
    s->projectpath = QStringLiteral("/somewhere/住宅楼.vxqd");
    const QString path = targetpricebackuppath(*s, home);
    EXPECT_EQ(path, home + QStringLiteral("/我的工程文件/住宅楼(备份).vxqd"));
    ASSERT_TRUE(backupproject(*s, home));
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("已成功备份[") + path + QStringLiteral("]工程文件!")});
    const auto rows = [&path] {
        db::Database b;
        b.open(path, db::OpenMode::ReadOnly);
        return b.scalar(QStringLiteral("SELECT COUNT(*) FROM tjb")).toInt();
    };
    const int before = rows();
    // A second backup replaces the first.
    row(99, 1, 3, kBill, 9, QStringLiteral("子目"), QStringLiteral("新增"));
    ASSERT_TRUE(backupproject(*s, home));
    EXPECT_EQ(rows(), before + 1);
    // An untitled project is backed up as 未命名工程; a folder that cannot
    // be made fails with the message and leaves no file.
    s->projectpath.clear();
    EXPECT_TRUE(targetpricebackuppath(*s, home).endsWith(QStringLiteral("/我的工程文件/未命名工程(备份).vxqd")));
    const QString blocked = tempDir();
    QFile file(blocked + QStringLiteral("/我的工程文件"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    prompts().clear();
    EXPECT_FALSE(backupproject(*s, blocked));
    EXPECT_EQ(prompts().texts(), QStringList{kBackupFailed});
}

TEST_F(TargetPrice, TheDialogEditsOneColumnAndEnablesTheStartAfterAValidEdit) {
    project::writextbl(d(), 3, QStringLiteral("zzj"), 1234.565);
    Frmtzzj dialog(*s);
    QTableWidget* grid = dialog.grid();
    EXPECT_EQ(grid->item(1, 1)->text(), grid->item(1, 2)->text());
    EXPECT_EQ(dialog.latest()->text(), grid->item(1, 2)->text());
    EXPECT_FALSE(dialog.startbutton()->isEnabled());
    EXPECT_TRUE(grid->item(1, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(1, 4)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grid->item(2, 3)->background().color(), QColor(240, 248, 255));
    dialog.type(3, 3, QStringLiteral("abc"));
    EXPECT_FALSE(dialog.startbutton()->isEnabled());
    dialog.percent()->setChecked(true);
    EXPECT_FALSE(grid->item(1, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(1, 4)->flags() & Qt::ItemIsEditable);
    dialog.type(1, 4, QStringLiteral("10"));
    EXPECT_TRUE(dialog.startbutton()->isEnabled());
    // The restore boxes follow the way of adjusting.
    EXPECT_TRUE(dialog.check(2)->isEnabled());
    EXPECT_FALSE(dialog.check(3)->isEnabled());
    dialog.bycoefficient()->setChecked(true);
    EXPECT_FALSE(dialog.check(2)->isEnabled());
    EXPECT_TRUE(dialog.check(3)->isEnabled());
    const QString opening = grid->item(1, 1)->text();
    dialog.start();
    EXPECT_EQ(grid->item(1, 1)->text(), opening);
    EXPECT_EQ(grid->item(1, 4)->text(), QString());
}

TEST_F(TargetPrice, TheAmountsShowInYuanWithTheirCents) {
    // Amounts as the unit's variables hold them, whole and with one decimal.
    Frmtzzj dialog(*s);
    QTableWidget* grid = dialog.grid();
    const QRegularExpression cents(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 2; ++c)
            if (!grid->item(r, c)->text().isEmpty()) {
                EXPECT_TRUE(cents.match(grid->item(r, c)->text()).hasMatch()) << r << "," << c << " "
                                                                               << grid->item(r, c)->text().toStdString();
            }
    EXPECT_EQ(dialog.latest()->text(), grid->item(1, 2)->text());
    const double total = grid->item(1, 1)->text().toDouble();
    ASSERT_GT(total, 0);
    // The spread still reads the amount itself.
    dialog.type(1, 3, QString::number(total * 0.9, 'f', 4));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("-10.000"));
}

}  // namespace
}  // namespace gj::test
