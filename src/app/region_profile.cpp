/*
 * Decides which regional data set applies from the files found in the program folder. chooseregion
 * lists the region files, takes the first name and looks it up through RegionTable::find, which
 * scans the fixed table in order. A match fills the remaining fields of the profile. The profile
 * is returned by value and not remembered here, so another call reads the folder again; only the
 * table is shared between calls.
 */
#include "app/region_profile.h"

#include <QDir>

#include "app/password_setting.h"

namespace gj::app {

// Built on the first call and never changed, so references and row pointers handed out stay valid
// while the program runs. The region file names all differ, which makes them usable as the lookup
// key. Values follow the field order of RegionRow; as all five are plain strings, a swapped pair
// would still compile.
const QList<RegionRow>& RegionTable::rows() {
    static const QList<RegionRow> table = {
        {"gdsd.sys", "广东版本.txt", "gd", "gdjg.ini", "G"},       // 广东
        {"zjsd.sys", "浙江版本.txt", "zj", "zjjg.ini", "Z"},       // 浙江
        {"bjsd.sys", "北京版本.txt", "bj", "bjjg.ini", "B"},       // 北京
        {"gcsd.sys", "广西版本.txt", "gc", "gcjg.ini", "C"},       // 广西
        {"nhsd.sys", "海南版本.txt", "nh", "nhjg.ini", "N"},       // 海南
        {"hnsd.sys", "河南版本.txt", "hn", "hnjg.ini", "1"},       // 河南
        {"hbsd.sys", "湖北版本.txt", "hb", "hbjg.ini", "H"},       // 湖北
        {"hnsd1.sys", "湖南版本.txt", "hn1", "hnjg1.ini", "2"},    // 湖南
        {"jlsd.sys", "吉林版本.txt", "jl", "jljg.ini", "#"},       // 吉林
        {"jssd.sys", "江苏版本.txt", "js", "jsjg.ini", "J"},       // 江苏
        {"sdsd.sys", "山东版本.txt", "sd", "sdjg.ini", "D"},       // 山东
        {"sxsd.sys", "山西版本.txt", "sx", "sxjg.ini", "$"},       // 山西
        {"jxsd.sys", "江西版本.txt", "jx", "jxjg.ini", "&"},       // 江西
        {"szsd.sys", "深圳版本.txt", "sz", "szjg.ini", "S"},       // 深圳
        {"dshsd.sys", "上海版本.txt", "sh", "shjg.ini", "%"},      // 上海
        {"xjsd.sys", "新疆版本.txt", "xj", "xjjg.ini", "X"},       // 新疆
        {"ynsd.sys", "云南版本.txt", "yn", "ynjg.ini", "Y"},       // 云南
        {"ahsd.sys", "安徽版本.txt", "ah", "ahjg.ini", "A"},       // 安徽
        {"fjsd.sys", "福建版本.txt", "fj", "fjjg.ini", "F"},       // 福建
        {"scsd.sys", "四川版本.txt", "sc", "scjg.ini", "*"},       // 四川
        {"cqsd.sys", "重庆版本.txt", "cq", "cqjg.ini", "3"},       // 重庆
        {"hhbsd.sys", "河北版本.txt", "hhb", "hhbjg.ini", "+"},    // 河北
        {"hljsd.sys", "黑龙江版本.txt", "hlj", "hljjg.ini", "L"},  // 黑龙江
        {"lnsd.sys", "辽宁版本.txt", "ln", "lnjg.ini", "="},       // 辽宁
        {"sbsd.sys", "陕西版本.txt", "sb", "sbjg.ini", "@"},       // 陕西
        {"tjsd.sys", "天津版本.txt", "tj", "tjjg.ini", "T"},       // 天津
        {"mgsd.sys", "内蒙古版本.txt", "mg", "mgjg.ini", "M"},     // 内蒙古
        {"gzsd.sys", "贵州版本.txt", "gz", "gzjg.ini", "\\"},      // 贵州
        {"gssd.sys", "甘肃版本.txt", "gs", "gsjg.ini", "4"},       // 甘肃
        {"dlxd.sys", "电力版本.txt", "dl", "dljg.ini", "D"},       // 电力预算
        {"dlqd.sys", "电力清单.txt", "dl", "dljg.ini", "Q"},       // 电力清单
        {"slsd.sys", "水利版本.txt", "sl", "sljg.ini", "/"},       // 水利清单
        {"fnsd.sys", "风电版本.txt", "fn", "fnjg.ini", "P"},       // 风电
        {"sysd.sys", "水运版本.txt", "gk", "gkjg.ini", "5"},       // 水运
        {"pwsd.sys", "配网版本.txt", "pw", "pwjg.ini", "6"},       // 配网
        {"dzsd.sys", "电子版本.txt", "dz", "dzjg.ini", ">"},       // 电子
        {"cgsd.sys", "轨道版本.txt", "cg", "cgjg.ini", "7"},       // 轨道交通
        {"mtsd.sys", "煤炭版本.txt", "mt", "mtjg.ini", "8"},       // 煤炭
        {"gtsd.sys", "国土整理版本.txt", "gt", "gtjg.ini", "9"},   // 国土整理
        {"tlsd.sys", "铁路版本.txt", "tl", "tljg.ini", "O"},       // 铁路
        {"bpsd.sys", "爆破版本.txt", "bp", "bpjg.ini", "U"},       // 爆破
        {"kssd.sys", "矿山版本.txt", "ks", "ksjg.ini", "E"},       // 矿山
        {"rfsd.sys", "人防版本.txt", "rf", "rfjg.ini", "R"},       // 人防
        {"yjsd.sys", "冶金版本.txt", "yj", "yjjg.ini", "I"},       // 冶金
        {"shsd.sys", "石化版本.txt", "sh", "shjg.ini", "^"},       // 石化
    };
    return table;
}

// The comparison is exact, including case: hnsd.sys and hnsd1.sys are different regions, and
// GDSD.SYS finds nothing. The pointer refers into the static table, so a caller must not delete
// it.
const RegionRow* RegionTable::find(const QString& name) {
    for (const RegionRow& row : rows())
        if (name == QString::fromUtf8(row.regionfile)) return &row;
    return nullptr;
}

RegionProfile chooseregion(const QString& programFolder) {
    RegionProfile profile;
    // The *.sys pattern matches without regard to case, and the names are
    // taken in name order ignoring case, as the file list always gave them.
    const QStringList files =
        QDir(programFolder).entryList({QStringLiteral("*.sys")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty()) return profile;
    // Set before the lookup, so the marker names the file even when no row fits. Only this first
    // file is tried: with bjsd.sys and zjsd.sys both present, bjsd.sys decides, and an unknown
    // name sorting first is not passed over for a known one.
    profile.regionmarker = files.first();
    if (const RegionRow* row = RegionTable::find(profile.regionmarker)) {
        // Fetched only for a region the table knows; otherwise the field keeps its initial value.
        profile.libpassword = librarypassword(programFolder, profile.regionmarker);
        // The literals are read as UTF-8 because the version file names hold Chinese characters,
        // which a Latin-1 conversion would garble.
        profile.regionversionfile = QString::fromUtf8(row->versionfile);
        profile.regionprefix = QString::fromUtf8(row->prefix);
        profile.regionpriceini = QString::fromUtf8(row->priceini);
        profile.regioncode = QString::fromUtf8(row->code);
    }
    return profile;
}

}  // namespace gj::app
