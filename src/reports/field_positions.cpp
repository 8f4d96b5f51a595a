/*
 * Maps position names to buffer columns in two steps: each report field is first looked up among
 * the query columns, then its name is held against the name table under the fetch's flag. The
 * table is turned into QStrings once, and a null QString carries the "no such name" mark of the
 * nullptr entries. Fields run in report order and a later match overwrites an earlier one.
 */
#include "reports/field_positions.h"

#include <vector>

#include "reports/engine/report.h"

namespace gj::reports {
namespace {

// With the flag clear, `whenclear2` is a second field name for the same position: both 合价 and 合计
// feed 合价.
struct PositionName {
    const char* position;
    const char* whenset;    // nullptr: not a position with the flag set
    const char* whenclear;  // nullptr: not a position with the flag clear
    const char* whenclear2 = nullptr;
};

// The position names of the two lists; 消耗量 (flag set) matches by
// containment and is handled apart.
const PositionName kNames[] = {
    {"序号", "序号", "序号"},
    {"编码", "编码", "编码"},
    {"名称", "名称", "名称"},
    {"单位", "单位", "单位"},
    {"定额单价", "定额单价", nullptr},
    {"单价", "市场单价", "单价"},
    {"定额合价", "定额合价", "定额合价"},
    {"市场合价", "市场合价", "市场合价"},
    {"费率", "费率", "费率"},
    {"计算方法", "计算公式", "计算方法"},
    {"代号", "代号", nullptr},
    {"索引", "分类", "索引"},
    {"类别", "类别", "类别"},
    {"类别编号", "类别编号", nullptr},
    {"类别名称", "类别名称", "类别名称"},
    {"费用名称", "费用名称", nullptr},
    {"清单定额号", "清单定额号", "清单定额号"},
    {"工作内容", "清单工作内容", "工作内容"},
    {"清单编码", "清单编码", "清单定额"},
    {"工程量", "清单工程量", "工程量"},
    {"列标题", "列标题", nullptr},
    {"暂估价", "暂估价", "暂估价"},
    {"暂估价合计", "暂估价合计", nullptr},
    {"定额编号", nullptr, "定额编号"},
    {"小计", nullptr, "小计"},
    {"是否", nullptr, "是否"},
    {"建筑工程费", nullptr, "建筑工程费"},
    {"安装工程费", nullptr, "安装工程费"},
    {"设备购置费", nullptr, "设备购置费", "设备合计"},
    {"其他费", nullptr, "其他费"},
    {"合价", nullptr, "合价", "合计"},
    {"人工合计", nullptr, "人工合计"},
    {"材料合计", nullptr, "材料合计"},
    {"机械合计", nullptr, "机械合计"},
    {"主材合计", nullptr, "主材合计"},
    {"价差合计", nullptr, "价差合计"},
    {"金额", nullptr, "金额"},
    {"来源", nullptr, "来源"},
    {"计算基数", nullptr, "计算基数"},
    {"比例", nullptr, "比例"},
    {"经济指标", nullptr, "经济指标"},
    {"分类", nullptr, "分类"},
    {"不取费", nullptr, "不取费"},
    {"人工费", nullptr, "人工费"},
    {"材料费", nullptr, "材料费"},
    {"机械费", nullptr, "机械费"},
    {"主材费", nullptr, "主材费"},
    {"设备费", nullptr, "设备费"},
    {"管理费", nullptr, "管理费"},
    {"利润费", nullptr, "利润费"},
};

// The names above as texts, made once: a report paged by bill finds its
// positions on every bill's run.
struct PositionTexts {
    QString position, whenset, whenclear, whenclear2;  // null where the name is none
};
const std::vector<PositionTexts>& positiontexts() {
    // Built on the first call and kept for the program's life, so the reference handed out stays
    // valid.
    static const std::vector<PositionTexts> texts = [] {
        const auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
        std::vector<PositionTexts> out;
        for (const PositionName& p : kNames)
            out.push_back({text(p.position), text(p.whenset), text(p.whenclear), text(p.whenclear2)});
        return out;
    }();
    return texts;
}

}  // namespace

const QStringList& costpositionnames() {
    static const QStringList names{QStringLiteral("人工费"), QStringLiteral("材料费"), QStringLiteral("机械费"),
                                   QStringLiteral("主材费"), QStringLiteral("设备费"), QStringLiteral("管理费"),
                                   QStringLiteral("利润费")};
    return names;
}

FieldPositions findfieldpositions(const Report& report, const QStringList& columns, int flag) {
    FieldPositions positions;
    const bool set = flag != 0;
    for (int f = 0; f < report.fieldcount(); ++f) {
        const QString name = report.fieldname(f);
        // 0 means not found, which is free for that use because query column c sits in buffer
        // column c + 1: a match at c = 3 gives 4.
        int column = 0;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].compare(name, Qt::CaseInsensitive) == 0) {
                // The first of several query columns with the same name wins, unlike fields, where
                // the last does.
                column = c + 1;
                break;
            }
        if (column == 0) continue;
        for (const PositionTexts& p : positiontexts()) {
            const QString& a = set ? p.whenset : p.whenclear;
            const QString& b = set ? QString() : p.whenclear2;
            // This comparison heeds case, though the column lookup above does not. The null checks
            // keep a field with an empty name from matching an absent entry, since Qt counts null
            // and empty strings as equal.
            if ((!a.isNull() && name == a) || (!b.isNull() && name == b)) positions.set(p.position, column);
        }
        if (set && name.contains(QStringLiteral("消耗量"))) positions.set(QStringLiteral("消耗量"), column);
    }
    return positions;
}

}  // namespace gj::reports
