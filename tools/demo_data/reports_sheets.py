"""Report templates whose rows a report sheet makes or completes: the unit and
fee-summary comparisons, the numbered project summary, the total budget, the
machine shift price build-up and the resource summary with class names.

The record engine runs each template's query into the row buffer and hands
it, by the report's title, to its sheet; the query gives the skeleton (the
lines to compare, the machines, the resources) and empty columns the sheet
fills. Loaded by gen_reports.py.
"""
from gen_reports import PRICE, QUANTITY, RESOURCE_QUANTITY, cell, column, template

SLOTS = range(1, 9)
MONEY = "0.00"


def money(name, width=2.0, title=None):
    return column(name, width, "float", MONEY, title=title)


def costcompare():
    cols = [column("名称", 4.0), column("计算基数", 2.6)]
    cols += [money("金额%d" % k, 2.0, "单位%d" % k) for k in SLOTS]
    cols += [money("金额", 2.4, "合计")]
    # 计算基数 holds the formula, by which the sheet matches each unit's
    # lines; 基数说明 (a field without a column) the line's words, which the
    # report prints in its place.
    query = ("select mc as 名称,gs as 计算基数," + ",".join("NULL as 金额%d" % k for k in SLOTS) +
             ",NULL as 金额,gs1 as 基数说明 from xmb order by LayerID")
    t = template("项目造项横项对比表", query, cols, landscape=True,
                 titlecells=[cell("金额标题", "各单位工程金额(元)", "金额1", "金额8")])
    t["fields"] += [{"name": "基数说明", "kind": "text"}]
    return t


def feecompare():
    cols = [column("名称", 3.2), column("计算基数", 2.2)]
    cells = []
    for k in SLOTS:
        cols += [column("费率%d" % k, 1.0, "float", "0.00", title="费率(%)"), money("金额%d" % k, 1.6, "金额")]
        cells.append(cell("项目名称%d" % k, "取费文件%d" % k, "费率%d" % k, "金额%d" % k))
    cols += [money("合计", 2.0)]
    query = ("select mc as 名称,gs as 计算基数," +
             ",".join("NULL as 费率%d,NULL as 金额%d" % (k, k) for k in SLOTS) +
             ",NULL as 合计,gs1 as 基数说明 from hzb where syid=0 order by LayerID")
    # 基数说明 (a field without a column): the line's words, printed in
    # place of its formula.
    t = template("工程费用横项对比表", query, cols, landscape=True, titlecells=cells, size="A3")
    t["fields"] += [{"name": "基数说明", "kind": "text"}]
    return t


def projectsummary():
    cols = [column("编号", 1.2, align="center"), column("名称", 5.0), column("类别", 2.6),
            money("建筑工程费", 2.4), money("安装工程费", 2.4), money("设备购置费", 2.4), money("其他费", 2.2),
            money("合计", 2.6)]
    # The amounts by kind of works come from the units' project summaries
    # (the report's sheet, by each row's unit-tree code syid, a field without
    # a column): the unit table's columns of those names hold the sheets'
    # totals, not the split.
    query = ("select '' as 编号,mc as 名称,lb as 类别,null as 建筑工程费,null as 安装工程费,null as 设备购置费,"
             "null as 其他费,zj as 合计,syid from gcgl order by syid")
    t = template("工程项目汇总表", query, cols, landscape=True,
                 titlecells=[cell("金额标题", "金额(元)", "建筑工程费", "合计")])
    t["fields"] += [{"name": "syid", "kind": "text"}]
    return t


def totalbudget():
    cols = [column("序号", 1.2, align="center"), column("名称", 4.6), column("类别", 1.2, align="center"),
            money("建筑工程费", 2.2), money("安装工程费", 2.2), money("设备购置费", 2.2), money("其他费", 2.0),
            money("合价", 2.4), money("经济指标", 1.8), column("比例", 1.6, "float", "0.00", title="比例(%)")]
    # The heading rows of the unit come from its sheets; the query adds the
    # ratio and index rows of the project summary below them.
    query = ("select '' as 序号,mc as 名称,lb as 类别,jzf as 建筑工程费,azf as 安装工程费,sbf as 设备购置费,"
             "qsf as 其他费,je as 合价,NULL as 经济指标,NULL as 比例 from xmb where lb='比例' or lb='指标' "
             "order by LayerID")
    t = template("总预算表", query, cols, landscape=True,
                 titlecells=[cell("金额标题", "金额(元)", "建筑工程费", "合价")])
    t["parameters"] += [{"name": "JTZZJ", "type": "text", "default": ""},
                        {"name": "XZZJ", "type": "text", "default": ""},
                        {"name": "JZMJ", "type": "text", "default": ""}]
    return t


def machineshift():
    # A component that is neither depreciation, repair nor dismantling (the
    # maintenance and the power of the demo machines) counts with the fuel.
    cols = [column("编码", 1.6), column("名称", 3.2), column("规格型号", 2.0), column("单位", 1.0, align="center"),
            money("台班单价", 1.8), money("折旧费", 1.6), money("检修费", 1.6), money("安拆费", 1.8, "安拆费及场外运费"),
            money("人工费", 1.6), money("燃料费", 1.8, "燃料动力及维护费"), money("其他费", 1.4)]
    # The machines priced from a composition, once each (the unit's summary
    # holds a row of a machine for each part of the works it serves); their
    # parts, listed as machine costs too, are no machines.
    query = ("select cjid as 编码,mc as 名称,xhgg as 规格型号,dw as 单位,scdj as 台班单价,NULL as 折旧费,"
             "NULL as 检修费,NULL as 安拆费,NULL as 人工费,NULL as 燃料费,NULL as 其他费 "
             "from rcj where cjlb=3 and cjid in (select phid from cjphb) group by cjid order by cjid")
    return template("机械台班单价计算表", query, cols, landscape=True,
                    titlecells=[cell("组成标题", "其中(元/台班)", "折旧费", "其他费")])


def classsummary():
    cols = [column("类别名称", 1.4, align="center"), column("编码", 1.8), column("名称", 3.6),
            column("规格型号", 2.6), column("单位", 1.0, align="center"), column("数量", 1.8, "float", RESOURCE_QUANTITY),
            column("市场价", 1.6, "float", PRICE), money("市场合价", 2.0, "合价")]
    # One line a resource, as the resource summary shows it.
    query = ("select cjlb as 类别名称,cjid as 编码,mc as 名称,xhgg as 规格型号,dw as 单位,sum(shl) as 数量,"
             "scdj*xs as 市场价,sum(scdj*xs*shl) as 市场合价 from rcj where sc<>0 group by cjid order by cjlb,cjid")
    return template("汇总工料机表", query, cols, totals=("市场合价",))


TEMPLATES = {
    "项目造项横项对比表": costcompare(),
    "工程费用横项对比表": feecompare(),
    "工程项目汇总表": projectsummary(),
    "总预算表": totalbudget(),
    "机械台班单价计算表": machineshift(),
    "汇总工料机表": classsummary(),
}

# (class, code, kind, title, template, context code of the preview command)
CATALOGUE = [
    (5, "03", 2, "对比与汇总报表", None, None),
    (5, "0301", 1, "项目造项横项对比表", "项目造项横项对比表", "18"),
    (5, "0302", 1, "工程费用横项对比表", "工程费用横项对比表", "13"),
    (5, "0303", 1, "工程项目汇总表", "工程项目汇总表", None),
    (5, "0304", 1, "总预算表", "总预算表", "18"),
]
for cls in (2, 4):
    CATALOGUE += [
        (cls, "04", 2, "工料机与台班", None, None),
        (cls, "0401", 1, "汇总工料机表", "汇总工料机表", "12"),
        (cls, "0402", 1, "机械台班单价计算表", "机械台班单价计算表", "12"),
    ]
