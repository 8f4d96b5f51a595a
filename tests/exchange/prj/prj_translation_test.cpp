// The pieces of the .prj import that need no file: the options a path
// presets, the names of unit rows, and the translation of the foreign fee
// codes of both layouts.
#include <gtest/gtest.h>

#include "exchange/foreign/prj_steps.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using namespace exchange::prj;

TEST(PrjPresets, PathWordsChooseSheetAndSpecialtyInTheirOrder) {
    struct Case {
        const char* path;
        int kind;
        int specialty;
    };
    const Case cases[] = {
        {"/d/某电厂土建安装.prj", 0, 2},        // 土建 before 安装
        {"/d/发电厂建筑.prj", 0, 0},
        {"/d/变电站调试.prj", 2, 1},
        {"/d/发电变电安装.prj", 1, 0},          // 发电 before 变电
        {"/d/线路.prj", 1, 2},
    };
    for (const Case& c : cases) {
        const exchange::PrjChoices p = exchange::prjpresets(QString::fromUtf8(c.path));
        EXPECT_EQ(p.kind, c.kind) << c.path;
        EXPECT_EQ(p.specialty, c.specialty) << c.path;
        EXPECT_FALSE(p.othercosts || p.surveysettings || p.feefiles || p.usedfeefiles) << c.path;
    }
    exchange::PrjChoices c;
    EXPECT_EQ(c.sheet(), 1);
    c.kind = 1;
    EXPECT_EQ(c.sheet(), 10);
    c.kind = 2;
    EXPECT_EQ(c.sheet(), 19);
}

TEST(PrjUnitRows, NamesAndCommissioningCodes) {
    EXPECT_EQ(unitrowname(QStringLiteral("（一）主厂房")), QStringLiteral("（一） 主厂房"));
    EXPECT_EQ(unitrowname(QStringLiteral("（一）主厂房（二）")), QStringLiteral("（一） 主厂房（二）"));
    EXPECT_EQ(unitrowname(QStringLiteral("（一） 主厂房")), QStringLiteral("（一） 主厂房"));
    EXPECT_EQ(unitrowname(QStringLiteral("1 主（厂）房")), QStringLiteral("1 主（厂）房"));
    EXPECT_EQ(commissioningcode(QStringLiteral("分系统整套调试")), QStringLiteral("STTS"));  // the last match wins
    EXPECT_EQ(commissioningcode(QStringLiteral("单体调试")), QStringLiteral("DTTS"));
    EXPECT_EQ(commissioningcode(QStringLiteral("特殊项目单体")), QStringLiteral("TSTS"));
    EXPECT_EQ(commissioningcode(QStringLiteral("主厂房")), QString());
}

// Format B: fee codes, row codes of the same group (A01 is written as row
// 1 whatever its foreign Seq), and whole zero terms only.
TEST(PrjFeeFormulaB, CodesReferencesAndZeroTerms) {
    const auto refrow = [](const QString& name) -> std::optional<int> {
        if (name.compare(QStringLiteral("A01"), Qt::CaseInsensitive) == 0) return 1;
        if (name == QStringLiteral("B1")) return 4;
        return std::nullopt;
    };
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"STRGF+STCLF+STJXF", "rgf*gcl+clf*gcl+jxf*gcl"},
        {"STRGF+STSBF", "rgf*gcl"},
        {"STSBF+STRGF", "rgf*gcl"},
        {"[A01]*0.05", "F1*0.05"},
        {"a01*1.05", "F1*1.05"},             // the zero inside a constant stays
        {"(STRGF+STZYSBF)*10", "(rgf*gcl)*10"},
        {"STZCJC-STJGZCF", "(zcf-dezcf)*gcl-jgc*gcl"},
        // The price differences of labour, materials and machines, and the
        // owner-supplied main materials.
        {"STRGJC+STCLJC+STJXJC", "(scrgf-rgf)*gcl+(scclf-clf)*gcl+(scjxf-jxf)*gcl"},
        {"STYGZCF*0.5", "(dezcf-dejgc)*gcl*0.5"},
        {"STZCF+STCZCF", "dezcf*gcl+dezcf*gcl"},
        {"ABC123+STRGF", "ABC123+rgf*gcl"},  // digits continue a name; unknown names stay for the check
        {"B1+STGLF'说明", "F4+glf*gcl"},     // a name is cut before its first "'"
        {"F3:F5", "F3:F5"},
        {"20.5", "20.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getjs1(QString::fromUtf8(c.formula), refrow), QString::fromUtf8(c.expected)) << c.formula;
}

TEST(PrjFeeFormulaC, CodesRowNumbersAndZeroTerms) {
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"RGF+CLF+JXF", "rgf*gcl+clf*gcl+jxf*gcl"},
        {"RGF+DLF", "rgf*gcl"},
        {"[3]+[4]", "F3+F4"},
        {"F3:F5", "F3:F5"},
        {"RGF1+JXC", "rgf*gcl+jxf*gcl"},      // RGF1 is a name of its own
        {"(ZCF+JGC)*1.05", "((dezcf-dejgc)*gcl+dejgc*gcl)*1.05"},
        {"RGF2+CLF3+QSB", "(scclf-clf)*gcl"},
        {"RGC*0.3", "(scrgf-rgf)*gcl*0.3"},
        {"ABC", "FABC"},                      // left for the check to refuse
    };
    for (const Case& c : cases) EXPECT_EQ(getjs2(QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
    EXPECT_EQ(getbl2(QString()), QStringLiteral("F"));
}

}  // namespace
}  // namespace gj::test
