// Field positions of a report run and the small rules the builders share.
#include "reports/field_positions.h"

#include <gtest/gtest.h>

#include "reports/builders/builder_helpers.h"
#include "reports/engine/report.h"

using namespace gj::reports;

namespace {

void setfields(Report& report, const QStringList& names) {
    ReportTemplate def;
    for (const QString& n : names) def.fields.append(FieldDef{n});
    report.load(def);
}

}  // namespace

TEST(FieldPositions, PositionsFollowTheFlagsListAndTheQueryColumns) {
    Report report;
    // 分类 feeds 索引 with the flag set, its own position with it clear; a
    // field without a query column (备注) has none; 合计 and 合价 both feed
    // 合价 and the later field wins.
    setfields(report, {"序号", "市场单价", "单价", "分类", "备注", "合价", "合计", "人工消耗量", "清单定额"});
    const QStringList columns{"序号", "单价", "合计", "分类", "市场单价", "合价", "人工消耗量", "清单定额"};

    const FieldPositions set = findfieldpositions(report, columns, 1);
    EXPECT_EQ(set.at("序号"), 1);
    EXPECT_EQ(set.at("单价"), 5);  // from 市场单价
    EXPECT_EQ(set.at("索引"), 4);
    EXPECT_FALSE(set.has("分类"));
    EXPECT_EQ(set.at("消耗量"), 7);
    EXPECT_FALSE(set.has("合价"));
    EXPECT_FALSE(set.has("清单编码"));

    const FieldPositions clear = findfieldpositions(report, columns, 0);
    EXPECT_EQ(clear.at("单价"), 2);
    EXPECT_EQ(clear.at("分类"), 4);
    EXPECT_FALSE(clear.has("索引"));
    EXPECT_EQ(clear.at("合价"), 3);  // 合计 comes later in the report
    EXPECT_FALSE(clear.has("消耗量"));
    EXPECT_EQ(clear.at("清单编码"), 8);
    EXPECT_FALSE(clear.has("备注"));
    EXPECT_EQ(clear.at("nothing"), 0);
}

TEST(BuilderHelpers, NumberPrefixAndKindLists) {
    struct Case {
        QString text;
        QStringList seps;
        QString prefix, name;
    } cases[] = {
        {"一、土方工程", {" ", "、"}, "一", "土方工程"},
        // The first separator of the list that occurs wins, even when a
        // later one stands earlier in the text.
        {"1)a b", {" ", ")"}, "1)a", "b"},
        {"土方", {" ", "、"}, "", "土方"},
        {"", {" "}, "", ""},
    };
    for (const Case& c : cases) {
        const NumberPrefix p = splitnumberprefix(c.text, c.seps);
        EXPECT_EQ(p.prefix, c.prefix) << c.text.toStdString();
        EXPECT_EQ(p.name, c.name) << c.text.toStdString();
    }
    const QString kinds = "子目估价人工材料机械主材设备配合比费用";
    EXPECT_TRUE(kindlisted("主材", kinds));
    EXPECT_TRUE(kindlisted("", kinds));
    EXPECT_FALSE(kindlisted("清单", kinds));
}
