/*
 * Translates fee variables, fee names and class texts into the codes and small numbers of the bid
 * exchange. bidfeecode searches two tables, first by base and then by words of the name, and
 * leaves the fee class of its match in the member bidfeeclass, so read that before the next call.
 * The other functions keep no state and give a fixed fallback or pass their input on when nothing
 * matches.
 */
#include "exchange/bidxml/bid_codes.h"

#include <array>

namespace gj::exchange {

namespace {

// Keys of kBases must be lower-case ASCII, since they are compared as Latin-1 with a lowered base;
// those of kNames are read as UTF-8.
struct Code {
    const char* key;   // base text (lower case) or word of the name
    const char* code;
    int feeclass;
};

// Bases, compared exactly; the first match wins.
constexpr std::array<Code, 26> kBases{{
    {"qsf_1", "AFWSCXMF", 3}, {"scclf", "CLF", 2},    {"sclf", "CCLF", 3},  {"jglf", "CGLF", 3},
    {"qsf", "CHJ", 3},        {"sjxf", "CJXF", 3},    {"slr", "CLR", 3},    {"srgf", "CRGF", 3},
    {"jsbf", "CSBF", 3},      {"jzcf", "CZCF", 3},    {"glf", "FGLF", 2},   {"zjf", "FHJ", 2},
    {"scjxf", "FJXF", 2},     {"lr", "FLR", 2},       {"scrgf", "FRGF", 2}, {"sbf", "FSBF", 2},
    {"gcf", "FZJF", 0},       {"zcf", "FZCF", 2},     {"jzjf", "JSCSF", 3}, {"lxf", "LXXM", 4},
    {"qsf_2", "QTCSF", 3},    {"qtf", "QTXM", 4},     {"dlf", "ZGGC", 4},   {"jzljc", "LXF", 4},
    {"azljc", "ZBF", 4},      {"tshj", "SGSP", 4},
}};

// Words of the name; every row is tried and the last match wins. The first
// code is lower case in the evaluation system's list, unlike the others.
constexpr std::array<Code, 12> kNames{{
    {"其他项目", "qtf", 4},    {"规费", "GF", 5},         {"税金", "SJ", 7},        {"含税", "ZZJ", 1},
    {"工程排污", "GCPWF", 5},  {"社会保障", "SHBXF", 5},  {"养老保险", "YLBX", 5},  {"失业保险", "SYBX", 5},
    {"医疗保险", "YILBX", 5},  {"住房公积", "ZFGJJ", 5},  {"意外伤害保险", "YWSHBXF", 5},
    {"定额测定费", "GCDECDF", 5},
}};

}  // namespace

// A base that is not in kBases still falls through to the name search. With no match at all the
// result is empty and bidfeeclass keeps its previous value.
QString BidFeeCodes::bidfeecode(const QString& name, const QString& base) {
    QString key = base.toLower();
    if (key.isEmpty()) key = name;
    for (const Code& c : kBases)
        if (key == QLatin1String(c.key)) {
            bidfeeclass = c.feeclass;
            return QString::fromLatin1(c.code);
        }
    QString found;
    // No early exit, so row order decides: a name holding both 规费 and 税金 ends with SJ and class 7.
    for (const Code& c : kNames)
        if (name.contains(QString::fromUtf8(c.key))) {
            found = QString::fromLatin1(c.code);
            bidfeeclass = c.feeclass;
        }
    return found;
}

int specialitykind(const QString& lb) {
    if (lb == QStringLiteral("装饰工程")) return 1;
    if (lb == QStringLiteral("安装工程")) return 2;
    if (lb == QStringLiteral("市政工程")) return 3;
    if (lb == QStringLiteral("园林工程")) return 4;
    return 0;
}

// Unknown or empty text counts as class 1 here but as 3 in analysisareakind, so the two are not
// interchangeable.
int bidareakind(const QString& dqlb) {
    if (dqlb == QStringLiteral("二类")) return 2;
    if (dqlb == QStringLiteral("三类")) return 3;
    return 1;
}

int analysisareakind(const QString& regionclass) {
    if (regionclass == QStringLiteral("一类")) return 1;
    if (regionclass == QStringLiteral("二类")) return 2;
    return 3;
}

int suretykind(const QString& text) {
    if (text == QStringLiteral("支票")) return 1;
    if (text == QStringLiteral("电汇")) return 2;
    if (text == QStringLiteral("汇票")) return 3;
    return 0;
}

// Apply this once only: class 5 becomes 4, and a second pass would turn that into 8.
int resourcecostkind(int cjlb) {
    switch (cjlb) {
    case 3: return 9;
    case 4: return 8;
    case 5: return 4;
    case 6: return 5;
    default: return cjlb;  // 1 labour and 2 material keep their class, as do 7, 8 and the rest
    }
}

// The order of the list decides, not the position in the formula: "clf+rgf" gives rgf. Longer
// variables match too, so "scclf" gives clf.
QString formulacostkind(const QString& formula) {
    const QString f = formula.toLower();
    for (const char* kind : {"rgf", "clf", "jxf", "glf"})
        if (f.contains(QLatin1String(kind))) return QString::fromLatin1(kind);
    return f;
}

QString analysiscostcode(const QString& rowcode, const QString& costkind) {
    const QString code = rowcode.toLower();
    if (code == QStringLiteral("dj")) return QStringLiteral("ZMDJ");
    if (code == QStringLiteral("hj")) return QStringLiteral("ZMHJ");
    return costkind;
}

}  // namespace gj::exchange
