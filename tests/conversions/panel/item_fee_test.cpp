// Item fees of the fee page: the grid of one item, the apply as pseudo
// resources or as generated fee rows, cancel, delete and the add dialog's
// engine, on sheet 1 of the demo template (a bill of 20 m3 with two quota
// rows of quantity 5).
#include "../../sheet/detail_edits/detail_edits_fixture.h"
#include "conversions/item_fee_adjust.h"
#include "conversions/panel_buttons.h"
#include "sheet/sheet_layout.h"

namespace gj::test {
namespace {

using conversions::FeeBases;

class ItemFees : public DetailEditFixture {
protected:
    void SetUp() override {
        DetailEditFixture::SetUp();
        if (HasFatalFailure()) return;
        openquotas();
        // Per unit: labour 40, material 20 + mix 10, machine 5.
        resource(kQuota, QStringLiteral("00010"), QStringLiteral("综合工日"), 1, 40, 1);
        resource(kQuota, QStringLiteral("C0001"), QStringLiteral("水泥"), 2, 10, 2);
        resource(kQuota, QStringLiteral("P0001"), QStringLiteral("砂浆"), 4, 10, 1);
        resource(kQuota, QStringLiteral("J0001"), QStringLiteral("搅拌机"), 3, 50, 0.1);
        resource(kQuota100, QStringLiteral("00010"), QStringLiteral("综合工日"), 1, 40, 1);
    }
    void fee(qint64 id, const QString& mc, const QString& js, double xs, double rg, double cl = 0, double jx = 0,
             const QString& lb = QStringLiteral("子目费用")) {
        d().execute(QStringLiteral("INSERT INTO gcf (id, lb, mc, tz, js, xs, rgxs, clxs, jxxs, glxs) "
                                   "VALUES (?, ?, ?, '自定义', ?, ?, ?, ?, ?, 0)"),
                    {id, lb, mc, js, xs, rg, cl, jx});
    }
    QStringList pseudoresources(qint64 id) {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT cjid, mc, shl, cjlb FROM hlb WHERE id = ? AND cjid LIKE "
                                                        "'gcftz%' ORDER BY cjid"),
                                         {id});
             !r.eof(); r.moveNext())
            out << QStringLiteral("%1|%2|%3|%4").arg(r.field(0).toString(), r.field(1).toString(),
                                                     r.field(2).toString(), r.field(3).toString());
        return out;
    }
    QStringList feerows() {
        QStringList out;
        for (db::Recordset r = d().query(QStringLiteral("SELECT dwxs, mc, rgf, clf, jxf, hj, gcl FROM tjb WHERE lb = '费用' "
                                                        "ORDER BY mc"));
             !r.eof(); r.moveNext()) {
            QStringList f;
            for (int i = 0; i < 7; ++i) f << r.field(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    void select(qint64 from, qint64 to) {
        g(1).setCurrentCell(gridrow(1, from), 2);
        g(1).setSelectionEnd(gridrow(1, to), 2);
    }
};

TEST_F(ItemFees, BasesAreEvaluatedByTheProgramAndAnythingElseIsRefused) {
    const FeeBases b{200, 100, 30, 7};
    const struct {
        const char* js;
        std::optional<double> value;
    } cases[] = {
        {"rgfhj", 200}, {"RGFHJ+jxfhj", 230}, {"(rgfhj+clfhj)*0.5", 150}, {"glfhj/7", 1}, {"砼单价", 100},
        {"人工费", std::nullopt}, {"rgfhj;delete from gcf", std::nullopt}, {"select 1", std::nullopt},
        {"rgfhj+hj", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conversions::feebasevalue(QString::fromUtf8(c.js), b), c.value) << c.js;
        EXPECT_EQ(conversions::validfeebase(QString::fromUtf8(c.js)), c.value.has_value()) << c.js;
    }
}

TEST_F(ItemFees, IntoItemsAFeeBecomesPseudoResourcesPerUnitOfQuantityAndASecondApplyChangesNothing) {
    s->optionflags[24] = 1;
    // Labour base 5 × 40 = 200, rate 10: fee 20, all labour; per unit 4.
    fee(kQuota, QStringLiteral("安装增加费"), QStringLiteral("rgfhj"), 10, 100);
    // The same name twice is one group; a line of rate 0 adds nothing.
    fee(kQuota, QStringLiteral("超高费"), QStringLiteral("rgfhj+jxfhj"), 2, 50, 0, 50);
    fee(kQuota, QStringLiteral("超高费"), QStringLiteral("rgfhj+jxfhj"), 2, 50, 0, 50);
    fee(kQuota100, QStringLiteral("零费率"), QStringLiteral("rgfhj"), 0, 100);
    for (int run = 0; run < 2; ++run) {
        const conversions::FeeApplyReport r = conversions::applyfeeadjust(*s);
        EXPECT_TRUE(r.refused.isEmpty());
        // 超高费: base 200 + 25 = 225 per line, fee 2 × 4.5 = 9, split by its
        // shares: labour 50 % and machine 50 %, 4.5 each, 0.9 a unit.
        EXPECT_EQ(pseudoresources(kQuota), (QStringList{"gcftzjx1 |超高费|0.9|3", "gcftzrg0 |安装增加费|4|1",
                                                        "gcftzrg1 |超高费|0.9|1"}))
            << run;
        EXPECT_TRUE(pseudoresources(kQuota100).isEmpty());
        EXPECT_TRUE(feerows().isEmpty());
    }
    // The item's price carries the fee: labour 40 + 4 + 0.9 per unit.
    EXPECT_NEAR(number(kQuota, QStringLiteral("rgf")), 44.9, 1e-6);
}

TEST_F(ItemFees, WithoutTheOptionTheFeesOfABillBecomeOneFeeRowAtTheEndOfItsBlock) {
    fee(kQuota, QStringLiteral("安装增加费"), QStringLiteral("rgfhj"), 10, 100);
    fee(kQuota100, QStringLiteral("安装增加费"), QStringLiteral("rgfhj"), 10, 60, 40);
    // A second line on another base takes its own base (material 5 × 30 = 150).
    fee(kQuota, QStringLiteral("材料检验费"), QStringLiteral("clfhj"), 2, 0, 100);
    for (int run = 0; run < 2; ++run) {
        conversions::applyfeeadjust(*s);
        // 安装增加费: labour bases 200 and 200, fee 20 + 20, split by each
        // line's shares: 20 labour, then 12 labour and 8 material; the
        // parts add up to the fee. 材料检验费 on material.
        EXPECT_EQ(feerows(), (QStringList{"10|安装增加费|32|8|0|40|1", "10|材料检验费|0|3|0|3|1"})) << run;
    }
    EXPECT_DOUBLE_EQ(value("SELECT hj FROM gcf WHERE mc = '材料检验费'").toDouble(), 150);
    EXPECT_EQ(value("SELECT count(DISTINCT id1) FROM gcf").toInt(), 1);
    EXPECT_EQ(value("SELECT id1 FROM gcf LIMIT 1").toLongLong(), kBill);
    // Shown as the last rows of the bill's block, and the bill carries them.
    const int last = gridrow(1, kQuota100);
    EXPECT_EQ(g(1).text(last + 1, 3), QStringLiteral("费用"));
    EXPECT_EQ(g(1).text(last + 2, 3), QStringLiteral("费用"));
    EXPECT_TRUE(pseudoresources(kQuota).isEmpty());
}

// A fee with a management share: its parts still add up to the fee, and
// the 管理费 part is counted once in the fee summary: inside the row's 合价
// where the summary takes the bills' totals, in its 管理费 only where the
// summary adds the items' 管理费 on a line of its own (the quota budget).
TEST_F(ItemFees, AManagementShareIsCountedOnceInTheFeeSummary) {
    // Labour base 200 at 10 %: 20, of it 60 % labour and 40 % management.
    d().execute(QStringLiteral("INSERT INTO gcf (id, lb, mc, tz, js, xs, rgxs, clxs, jxxs, glxs) "
                               "VALUES (?, '子目费用', '安装增加费', '自定义', 'rgfhj', 10, 60, 0, 0, 40)"),
                {kQuota});
    const auto row = [&] {
        return value("SELECT rgf || '|' || glf || '|' || hj FROM tjb WHERE lb = '费用'").toString();
    };
    conversions::applyfeeadjust(*s);
    EXPECT_EQ(row(), QStringLiteral("12.0|8.0|20.0"));
    d().execute(QStringLiteral("INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, fl, hj, bl) "
                               "VALUES (?, 0, '099', 99, 99, '企业管理费', 'glf+jglf', NULL, 0, 'glfhz')"),
                {*s->curunit});
    conversions::applyfeeadjust(*s);
    EXPECT_EQ(row(), QStringLiteral("12.0|8.0|12.0"));
}

TEST_F(ItemFees, ARefusedBaseIsToldOnceAndAddsNothing) {
    fee(kQuota, QStringLiteral("旧费用"), QStringLiteral("人工费"), 10, 100);
    fee(kQuota100, QStringLiteral("旧费用"), QStringLiteral("人工费"), 10, 100);
    const conversions::FeeApplyReport r = conversions::applyfeeadjust(*s);
    EXPECT_EQ(r.refused, QStringList{"旧费用"});
    EXPECT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts().value(0).contains(QStringLiteral("旧费用")));
    EXPECT_TRUE(feerows().isEmpty());
}

TEST_F(ItemFees, TheFeeGridShowsTheLinesOfAQuotaRowOrTheLibraryRulesOfItsChapter) {
    fee(kQuota, QStringLiteral("安装增加费"), QStringLiteral("rgfhj"), 10, 60, 40);
    at(kQuota);
    conversions::showfeeadjust(*s);
    grid::GridData& fees = g(8);
    ASSERT_EQ(fees.rowCount(), 3);
    EXPECT_EQ(fees.text(2, 1), QStringLiteral("安装增加费"));
    // hj 200 × 10 × 60 / 10000 = 12, material 8.
    EXPECT_DOUBLE_EQ(fees.text(2, 9).toDouble(), 12);
    EXPECT_DOUBLE_EQ(fees.text(2, 10).toDouble(), 8);
    EXPECT_EQ(fees.backColor(2, 2), QColor(255, 255, 200));
    EXPECT_TRUE(fees.isRowHidden(1));

    // No lines: the "无" rules of the quota's chapter.
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-1' WHERE id = ?"), {kQuota100});
    at(kQuota100);
    conversions::showfeeadjust(*s);
    QStringList rules;
    for (int r = fees.fixedRows(); r < fees.rowCount(); ++r)
        rules << fees.text(r, 0) + QLatin1Char('|') + fees.text(r, 1) + QLatin1Char('|') + fees.text(r, 2);
    EXPECT_EQ(rules, (QStringList{"子目费用|脚手架搭拆费|无", "子目费用|超高增加费|无", "子目费用|安装与生产同时进行增加费|无",
                                  "措施费用|综合脚手架费|无"}));

    // A bill row empties the grid.
    at(kBill);
    conversions::showfeeadjust(*s);
    EXPECT_EQ(fees.rowCount(), fees.fixedRows());
}

TEST_F(ItemFees, CancelAndDeleteWorkOnTheSelectionAfterAsking) {
    fee(kQuota, QStringLiteral("甲"), QStringLiteral("rgfhj"), 1, 100);
    fee(kQuota, QStringLiteral("乙"), QStringLiteral("rgfhj"), 1, 100);
    fee(kQuota100, QStringLiteral("甲"), QStringLiteral("rgfhj"), 1, 100);
    auto count = [&] { return value("SELECT count(*) FROM gcf").toInt(); };

    // Upwards: nothing.
    select(kQuota100, kQuota);
    prompts().answer(ui::Answer::Yes);
    conversions::cmdqd(*s, 3);
    EXPECT_EQ(prompts().texts().value(0), conversions::kAskCancelFees);
    EXPECT_EQ(count(), 3);

    // Delete 甲 from both rows; 乙 stays.
    select(kQuota, kQuota100);
    conversions::showfeeadjust(*s);
    g(8).setCurrentCell(2, 1);
    ASSERT_EQ(g(8).text(2, 1), QStringLiteral("甲"));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    conversions::cmdqd(*s, 5);
    EXPECT_EQ(prompts().texts().value(0), QStringLiteral("是否要删除[甲]的工程费项目？"));
    EXPECT_EQ(count(), 1);

    prompts().answer(ui::Answer::No);
    conversions::cmdqd(*s, 3);
    EXPECT_EQ(count(), 1);
    prompts().answer(ui::Answer::Yes);
    conversions::cmdqd(*s, 3);
    EXPECT_EQ(count(), 0);
}

TEST_F(ItemFees, TheAddDialogRefusesAMissingNameOrABadBaseAndAddsALinePerSelectedQuota) {
    conversions::NewItemFee fee;
    fee.name.clear();
    EXPECT_EQ(conversions::additemfee(*s, fee), conversions::AddFeeOutcome::NoName);
    EXPECT_EQ(prompts().texts().value(0), conversions::kNeedFeeName);
    fee.name = QStringLiteral("夜间施工费");
    fee.base = QStringLiteral("rgfhj');drop table gcf;--");
    EXPECT_EQ(conversions::additemfee(*s, fee), conversions::AddFeeOutcome::BadBase);
    EXPECT_EQ(prompts().texts().value(1), conversions::kBadFeeBase);
    EXPECT_EQ(value("SELECT count(*) FROM gcf").toInt(), 0);

    // Chapter "Aj01" becomes "j1".
    d().execute(QStringLiteral("UPDATE tjb SET zj = 'Aj01' WHERE id = ?"), {kQuota});
    load();
    fee.base = QStringLiteral("rgfhj+jxfhj");
    fee.rate = QStringLiteral("3");
    select(kBill, kQuota);
    EXPECT_EQ(conversions::additemfee(*s, fee), conversions::AddFeeOutcome::Added);
    EXPECT_EQ(value("SELECT group_concat(id || ' ' || lb || ' ' || tz || ' ' || js || ' ' || xs || ' ' || rgxs) "
                    "FROM gcf")
                  .toString(),
              QStringLiteral("11 子目费用 自定义 rgfhj+jxfhj 3.0 100.0"));
    fee.allitems = true;
    conversions::additemfee(*s, fee);
    EXPECT_EQ(value("SELECT count(*) FROM gcf").toInt(), 3);
}

// A measure fee (措施费用) of a sheet-1 item: the apply on sheet 1 works out
// its amount, the apply on the measures sheet puts it as one fee row at the
// end of the template's division named with 脚手架; a measure fee whose name
// matches no division is left out.
TEST_F(ItemFees, AMeasureFeeGoesUnderTheScaffoldingDivisionOfTheMeasuresSheet) {
    constexpr qint64 kMeasureTop = 1001, kScaffolding = 1002, kFormwork = 1003;
    ASSERT_EQ(value("SELECT lb || '|' || mc FROM tjb WHERE id = ? AND bg = 10", {kScaffolding}).toString(),
              QStringLiteral("分部|脚手架工程"));
    // Labour base 5 × 40 = 200 at 8 %: 16.
    fee(kQuota, QStringLiteral("综合脚手架费"), QStringLiteral("rgfhj"), 8, 25, 70, 5, QStringLiteral("措施费用"));
    fee(kQuota, QStringLiteral("夜间施工增加费"), QStringLiteral("rgfhj"), 2, 100, 0, 0, QStringLiteral("措施费用"));
    conversions::applyfeeadjust(*s);
    EXPECT_TRUE(feerows().isEmpty()) << "sheet 1 takes no measure fee";
    EXPECT_DOUBLE_EQ(value("SELECT hj FROM gcf WHERE mc = '综合脚手架费'").toDouble(), 200);

    sheet::settjb(*s, 10);
    s->cursheet = 10;
    for (int run = 0; run < 2; ++run) {
        conversions::applyfeeadjust(*s);
        // 16 split by the shares 25 / 70 / 5: 4 + 11.2 + 0.8.
        EXPECT_EQ(feerows(), QStringList{QStringLiteral("%1|综合脚手架费|4|11.2|0.8|16|1").arg(kScaffolding)}) << run;
    }
    // Shown as the division's last row.
    grid::GridData& measures = g(10);
    const int division = gridrow(10, kScaffolding);
    ASSERT_GE(division, measures.fixedRows());
    EXPECT_EQ(gridrow(10, kMeasureTop), division - 1);
    // The next division (the formwork) follows it.
    EXPECT_EQ(gridrow(10, kFormwork), division + 2);
    EXPECT_EQ(measures.text(division + 1, 3), QStringLiteral("费用"));
    EXPECT_EQ(measures.text(division + 1, 4), QStringLiteral("综合脚手架费"));
    // The division carries the fee.
    EXPECT_DOUBLE_EQ(number(kScaffolding, QStringLiteral("hj")), 16);
}

}  // namespace
}  // namespace gj::test
