// The fixed codes of the bid-evaluation files: the fee code of a fee row's
// base or name with its class, and the maps from the project's texts and
// classes to the numbers the evaluation system reads.
#include "exchange/bidxml/bid_codes.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using exchange::BidFeeCodes;

struct FeeCase {
    const char* name;
    const char* base;
    const char* code;
    int feeclass;  // -1: none found, the class stays as it was
};

TEST(BidFeeCode, BaseTextFirstThenWordsOfTheName) {
    const FeeCase cases[] = {
        // Every base, exactly and in any case.
        {"", "qsf_1", "AFWSCXMF", 3}, {"", "SCCLF", "CLF", 2},   {"", "sclf", "CCLF", 3},
        {"", "jglf", "CGLF", 3},      {"", "qsf", "CHJ", 3},     {"", "sjxf", "CJXF", 3},
        {"", "slr", "CLR", 3},        {"", "srgf", "CRGF", 3},   {"", "jsbf", "CSBF", 3},
        {"", "jzcf", "CZCF", 3},      {"", "GLF", "FGLF", 2},    {"", "zjf", "FHJ", 2},
        {"", "scjxf", "FJXF", 2},     {"", "lr", "FLR", 2},      {"", "scrgf", "FRGF", 2},
        {"", "sbf", "FSBF", 2},       {"", "gcf", "FZJF", 0},    {"", "zcf", "FZCF", 2},
        {"", "jzjf", "JSCSF", 3},     {"", "lxf", "LXXM", 4},    {"", "qsf_2", "QTCSF", 3},
        {"", "Qtf", "QTXM", 4},       {"", "dlf", "ZGGC", 4},    {"", "jzljc", "LXF", 4},
        {"", "azljc", "ZBF", 4},      {"", "tshj", "SGSP", 4},
        // A base wins over the name; a formula is no base.
        {"规费", "lr", "FLR", 2},
        {"规费", "f1+f2", "GF", 5},
        {"其他项目费", "f3", "qtf", 4},
        {"应纳税金", "", "SJ", 7},
        // Every word; the last one found wins.
        {"规费及税金", "f1+f2", "SJ", 7},
        {"含税工程造价(税金)", "", "ZZJ", 1},
        {"工程排污费", "", "GCPWF", 5},
        {"社会保障费", "", "SHBXF", 5},
        {"养老保险费", "", "YLBX", 5},
        {"失业保险费", "", "SYBX", 5},
        {"医疗保险费", "", "YILBX", 5},
        {"住房公积金", "", "ZFGJJ", 5},
        {"危险作业意外伤害保险", "", "YWSHBXF", 5},
        {"定额测定费", "", "GCDECDF", 5},
        // An empty base takes the name as it stands, not lower-cased.
        {"qtf", "", "QTXM", 4},
        {"QTF", "", "", -1},
        // Nothing: the class stays.
        {"人工费", "rgf", "", -1},
        {"", "", "", -1},
        {"规 费", "glf1", "", -1},
    };
    for (const FeeCase& c : cases) {
        BidFeeCodes codes;
        codes.bidfeeclass = 6;
        const QString name = QString::fromUtf8(c.name), base = QString::fromUtf8(c.base);
        EXPECT_EQ(codes.bidfeecode(name, base), QString::fromUtf8(c.code)) << c.name << " / " << c.base;
        EXPECT_EQ(codes.bidfeeclass, c.feeclass < 0 ? 6 : c.feeclass) << c.name << " / " << c.base;
    }
}

TEST(BidFeeCode, TheClassIsThatOfTheLastCodeFound) {
    BidFeeCodes codes;
    EXPECT_EQ(codes.bidfeecode(QString(), QStringLiteral("qtf")), QStringLiteral("QTXM"));
    EXPECT_EQ(codes.bidfeeclass, 4);
    EXPECT_EQ(codes.bidfeecode(QStringLiteral("人工费"), QStringLiteral("rgf")), QString());
    EXPECT_EQ(codes.bidfeeclass, 4);
    EXPECT_EQ(codes.bidfeecode(QStringLiteral("税金"), QStringLiteral("f1")), QStringLiteral("SJ"));
    EXPECT_EQ(codes.bidfeeclass, 7);
}

TEST(BidKinds, MapsOfTextsAndClasses) {
    struct TextCase {
        int (*map)(const QString&);
        const char* text;
        int expected;
    };
    const TextCase texts[] = {
        {exchange::specialitykind, "装饰工程", 1}, {exchange::specialitykind, "安装工程", 2},
        {exchange::specialitykind, "市政工程", 3}, {exchange::specialitykind, "园林工程", 4},
        {exchange::specialitykind, "工程量清单计价", 0}, {exchange::specialitykind, "", 0},
        {exchange::bidareakind, "一类", 1},        {exchange::bidareakind, "二类", 2},
        {exchange::bidareakind, "三类", 3},        {exchange::bidareakind, "", 1},
        {exchange::bidareakind, "四类", 1},
        {exchange::analysisareakind, "一类", 1},   {exchange::analysisareakind, "二类", 2},
        {exchange::analysisareakind, "三类", 3},   {exchange::analysisareakind, "", 3},
        {exchange::suretykind, "现金", 0},         {exchange::suretykind, "支票", 1},
        {exchange::suretykind, "电汇", 2},         {exchange::suretykind, "汇票", 3},
        {exchange::suretykind, "", 0},             {exchange::suretykind, "保函", 0},
    };
    for (const TextCase& c : texts) EXPECT_EQ(c.map(QString::fromUtf8(c.text)), c.expected) << c.text;

    const std::pair<int, int> classes[] = {{1, 1}, {2, 2}, {3, 9}, {4, 8}, {5, 4}, {6, 5}, {7, 7}, {8, 8}, {0, 0}};
    for (auto [cjlb, kind] : classes) EXPECT_EQ(exchange::resourcecostkind(cjlb), kind) << cjlb;
}

// An analysis line names the cost kind of its formula: the first of rgf,
// clf, jxf and glf the formula holds, in that order, else the formula.
TEST(BidKinds, CostKindAndCodeOfAFeeProgramLine) {
    struct Case {
        const char* formula;
        const char* dh;
        const char* kind;
        const char* code;
    };
    const Case cases[] = {
        {"rgf*gcl", "", "rgf", "rgf"},
        {"JXF*GCL+RGF*GCL", "", "rgf", "rgf"},  // the first of the four names in the list wins
        {"(RGF+JXF)*GCL", "glf", "rgf", "rgf"},
        {"scrgf * gcl", "", "rgf", "rgf"},
        {"scclf*0.5", "", "clf", "clf"},
        {"jxf*gcl", "", "jxf", "jxf"},
        {"sglf", "", "glf", "glf"},
        {"F1+F3", "glf", "f1+f3", "f1+f3"},
        {"hj/gcl", "DJ", "hj/gcl", "ZMDJ"},
        {"F5+F6+F7", "hj", "f5+f6+f7", "ZMHJ"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString kind = exchange::formulacostkind(QString::fromUtf8(c.formula));
        EXPECT_EQ(kind, QString::fromUtf8(c.kind)) << c.formula;
        EXPECT_EQ(exchange::analysiscostcode(QString::fromUtf8(c.dh), kind), QString::fromUtf8(c.code)) << c.formula;
    }
}

}  // namespace
}  // namespace gj::test
