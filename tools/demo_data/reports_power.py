"""The site transport sheets of a power line (送电工程工地运输重量计算表 and
送电工程工地运输工程量计算表), shipped in the catalogue of the power-line
template only.

Both sheets replace the query's rows by rows of their own; the query's first
record names the transport section they work for (运输类型: the section
mark yslb of the unit's divisions, 1 an overhead line). The weight sheet
lists the library's weight classes with their weight in each division of
that section (a column per division, titled by the division at run time);
the quantity sheet the transport quantity of each class and carrier over
the line's terrains. Loaded by gen_reports.py.
"""
from gen_reports import cell, column, template

# The unit's first transport section: the divisions marked 1 to 4 (named
# "tjb." so the sheet's rows are not dressed as budget rows).
SECTION = "from tjb where tjb.lb='分部' and tjb.yslb>=1 and tjb.yslb<=4 order by tjb.yslb"
DIVISIONS = range(1, 11)


def weights():
    """Weights of each class by division, kg; 总重 the transport weight, t.
    The division columns (fb1 … fb10, each titled by its division) show only
    when the section has that many divisions, so the grid is laid out for
    all ten, with room for a division's name on two lines."""
    cols = [column("序号", 0.8, align="center"), column("运输类型", 1.6, title="材料大类"),
            column("材料类型", 2.2, title="材料类别"), column("单位", 0.8, align="center"),
            column("毛重", 1.2, "float", "0.00", title="包装系数")]
    for k in DIVISIONS:
        c, f = column("数量%d" % k, 1.6, "float", "0.00", title="分部%d" % k)
        c["name"] = "fb%d" % k
        c["visible"] = False
        cols.append((c, f))
    cols += [column("合计", 1.8, "float", "0.00", title="合计(kg)"), column("总重", 1.8, "float", "0.000", title="运输重量(t)")]
    query = ("select '' as 序号,tjb.yslb as 运输类型,'' as 材料类型,'' as 单位,'' as 毛重," +
             ",".join("'' as 数量%d" % k for k in DIVISIONS) + ",'' as 合计,'' as 总重 " + SECTION)
    t = template("送电工程工地运输重量计算表", query, cols, landscape=True, span=False)
    t["detail"]["titleheight"] = 1.2
    return t


TERRAINS = [("平地", "平地"), ("丘陵", "丘陵"), ("山地", "一般山地"), ("高山", "高山大岭"), ("峻岭", "峻岭"),
            ("泥沼", "泥沼")]


def quantities():
    """Transport quantity of each class and carrier, t·km, over the six
    terrains: each terrain's share of the distance and of the quantity."""
    cols = [column("类型", 1.8, title="材料大类"), column("运输类型", 1.8, title="运输方式"),
            column("材料类型", 2.4, title="材料类别"), column("数量", 2.0, "float", "0.000", title="运输量(t·km)")]
    cells = []
    for short, name in TERRAINS:
        cols += [column(short + "运距", 1.4, "float", "0.000", title="运距(km)"),
                 column(short + "量", 1.6, "float", "0.000", title="运输量")]
        cells.append(cell(short + "标题", name, short + "运距", short + "量"))
    query = ("select '' as 类型,tjb.yslb as 运输类型,'' as 材料类型,'' as 数量," +
             ",".join("'' as %s运距,'' as %s量" % (short, short) for short, _ in TERRAINS) + " " + SECTION)
    return template("送电工程工地运输工程量计算表", query, cols, landscape=True, titlecells=cells)


TEMPLATES = {
    "送电工程工地运输重量计算表": weights(),
    "送电工程工地运输工程量计算表": quantities(),
}

# The bill and quota templates carry none of these.
CATALOGUE = []

# The power-line template's own reports: folder "06" of the budget class (4).
LINE_CATALOGUE = [
    (4, "06", 2, "送电工程报表", None, None),
    (4, "0601", 1, "送电工程工地运输重量计算表", "送电工程工地运输重量计算表", None),
    (4, "0602", 1, "送电工程工地运输工程量计算表", "送电工程工地运输工程量计算表", None),
]
