"""The unit-price analysis reports and the resource summary split by origin.

Each report's title and query choose the builders that complete its rows
(the record engine runs them after the query): the bill's own fields on
its quota rows, the resources of each bill with their class names and the
bill's fee-program lines below them, the two fixed layouts, the headings
and class subtotals of the origin groups. The query gives the skeleton and
empty columns the builders fill, in the order the builders read them.
Loaded by gen_reports.py.
"""
from gen_reports import PRICE, QUANTITY, RESOURCE_QUANTITY, TYPED, band, cellrow, column, template

MONEY = "0.00"


def money(name, width=1.8, title=None):
    return column(name, width, "float", MONEY, title=title)


def qty(name, width=1.6, title=None, fmt="0.000"):
    return column(name, width, "float", fmt, title=title)


# A quantity and a price that make the amount printed beside them.
def worked(name, width=1.6, title=None):
    return qty(name, width, title, QUANTITY)


def price(name, width=1.8, title=None):
    return column(name, width, "float", PRICE, title=title)


# A row's parts at the prices its unit price is built from: in a bill of
# quantities the 综合单价 adds market-price labour, materials and machines
# (scrgf, scclf, scjxf) to the quota's management fee and profit, so those
# are the parts printed. Main materials are materials: with no column of
# their own they count in 材料费, and the five parts add up to the price.
# A bill's lines are its quota items and the main materials typed or drawn
# beside them (the bill's 合价 counts both).
LINES = "lb in ('子目','主材') and " + TYPED
PARTS = ("scrgf as 人工费,coalesce(scclf,0)+coalesce(zcf,0) as 材料费,scjxf as 机械费,glf as 管理费,"
         "lr as 利润费")
EQUIPMENT = ("case when lb='设备' then coalesce(dj,0)-coalesce(scrgf,0)-coalesce(scclf,0)-coalesce(zcf,0)"
             "-coalesce(scjxf,0)-coalesce(glf,0)-coalesce(lr,0) else 0 end as 设备费")


def hidden(name, kind="text"):
    """A column the builders read or fill, not shown (no width, so the
    title centres over the shown ones)."""
    c, f = column(name, 0.0, kind)
    c["visible"] = False
    return c, f


def billgroup(t, fields, height=0.7):
    """Groups the rows by bill (the field 分类, or the bill code), the
    bill's line as the group's header (captions and values in cells of
    their own across the grid), the group's amount in its footer."""
    key, code, name, unit, quantity, price = fields
    width = sum(c["width"] for c in t["detail"]["columns"] if c["visible"])
    header = band(height, cellrow([
        ("清单标题", "项目编码", 1.5, True, "center"),
        ("清单编码", "{{%s}}" % code, 2.4, False, "left"),
        ("名称标题", "项目名称", 1.5, True, "center"),
        ("清单名称", "{{%s}}" % name, None, False, "left"),
        ("单位标题", "计量单位", 1.5, True, "center"),
        ("清单单位", "{{%s}}" % unit, 0.9, False, "center"),
        ("工程量标题", "工程量", 1.2, True, "center"),
        ("清单工程量", "{{%s:0.000}}" % quantity, 1.6, False, "right"),
        ("单价标题", "综合单价", 1.5, True, "center"),
        ("清单单价", "{{%s:0.00}}" % price, 1.5, False, "right"),
    ], width, height))
    t["groups"].insert(0, {"field": key, "newpage": False, "header": header, "footer": band(0, [])})
    return t


def billquotas():
    """清单综合单价分析表: the quota items and main materials of every bill of
    the item sheet, under the bill's own line (its fields filled by the
    builder), closed by the bill's 合价."""
    cols = [column("编码", 2.0), column("名称", 4.6), column("单位", 1.5, align="center"), worked("工程量"),
            money("单价"), money("合价", 2.0), money("人工费"), money("材料费"), money("机械费"),
            money("管理费"), money("利润费"), hidden("分类", "integer"), hidden("清单编码"), hidden("清单名称"),
            hidden("清单单位"), hidden("清单工程量", "float"), hidden("清单单价", "float"), hidden("清单合价", "float")]
    query = ("select deh as 编码,mc as 名称,dw as 单位,gcl as 工程量,dj as 单价,hj as 合价," + PARTS +
             ",id1 as 分类,'' as 清单编码,'' as 清单名称,'' as 清单单位,"
             "'' as 清单工程量,'' as 清单单价,'' as 清单合价 from tjb where bg=1 and " + LINES + " order by syid")
    t = template("清单综合单价分析表", query, cols, landscape=True, totals=("合价",))
    # The line closing a bill's items is the bill's 合价 as the sheet holds
    # it (its rounded unit price times its quantity), which the builder puts
    # in the bill's cells of each row; the items' own totals, each rounded,
    # may differ from it by the rounding of the unit price.
    for c in t["groups"][0]["footer"]["controls"]:
        if c["name"] == "合价合计":
            c["text"] = "{{清单合价:0.00}}"
    return billgroup(t, ("分类", "清单编码", "清单名称", "清单单位", "清单工程量", "清单单价"))


def billresources(title, whole):
    """The resources of every bill of the item sheet from the per-bill
    resource table, then the bill's fee-program lines: per unit of the bill,
    or (合价分析表) for the whole bill."""
    if whole:
        amount = "rcjsl1.shl"
    else:
        amount = "rcjsl1.shl/tjb.gcl"
    cols = [column("序号", 1.0, align="center"), column("编码", 1.8), column("名称", 4.0),
            column("单位", 1.1, align="center"), column("类别名称", 1.8), column("费率", 1.2, "float", "0.00"),
            worked("消耗量", 1.8, "数量"), price("市场单价", 1.8, "单价"), money("市场合价", 2.0, "合价"),
            hidden("分类", "integer"), hidden("类别"), hidden("费用名称"), hidden("清单编码"), hidden("清单名称"),
            hidden("清单单位"), hidden("清单工程量", "float"), hidden("清单单价", "float")]
    query = ("select '' as 序号,rcjsl1.cjid as 编码,cjb.mc as 名称,cjb.dw as 单位,'' as 类别名称,'' as 费率,"
             "%s as 消耗量,cjb.scdj as 市场单价,%s*cjb.scdj as 市场合价,rcjsl1.id1 as 分类,cjb.cjlb as 类别,"
             "'' as 费用名称,tjb.deh as 清单编码,tjb.mc as 清单名称,tjb.dw as 清单单位,tjb.gcl as 清单工程量,"
             "tjb.dj as 清单单价 from tjb inner join rcjsl1 on tjb.id1=rcjsl1.id1 inner join cjb on "
             "rcjsl1.cjid=cjb.cjid where tjb.lb='清单' and tjb.bg=1 order by tjb.syid,cjb.cjlb,rcjsl1.cjid"
             % (amount, amount))
    t = template(title, query, cols)
    return billgroup(t, ("分类", "清单编码", "清单名称", "清单单位", "清单工程量", "清单单价"))


def billform():
    """工程量清单综合单价分析表 in the material-detail form: the bill's
    materials (provisional ones in their own columns; labour and machines
    are in the unit price's other parts), then its fee lines."""
    cols = [column("序号", 1.0, align="center"), column("编码", 1.8), column("名称", 4.0),
            column("单位", 1.1, align="center"), column("费率", 1.2, "float", "0.00"), worked("消耗量", 1.8, "数量"),
            price("市场单价", 1.7, "单价"), money("市场合价", 1.8, "合价"), money("暂估价", 1.7, "暂估单价"),
            money("暂估价合计", 1.8, "暂估合价"), hidden("分类", "integer"), hidden("类别"), hidden("费用名称"),
            hidden("清单编码"), hidden("清单名称"), hidden("清单单位"), hidden("清单工程量", "float"),
            hidden("清单单价", "float"), column("清单定额号", 2.4, title="定额编号")]
    query = ("select '' as 序号,rcjsl1.cjid as 编码,cjb.mc as 名称,cjb.dw as 单位,'' as 费率,"
             "rcjsl1.shl/tjb.gcl as 消耗量,cjb.scdj as 市场单价,rcjsl1.shl/tjb.gcl*cjb.scdj as 市场合价,"
             "'' as 暂估价,'' as 暂估价合计,rcjsl1.id1 as 分类,cjb.cjlb as 类别,'' as 费用名称,tjb.deh as 清单编码,"
             "tjb.mc as 清单名称,tjb.dw as 清单单位,tjb.gcl as 清单工程量,tjb.dj as 清单单价,'' as 清单定额号 "
             "from tjb inner join rcjsl1 on tjb.id1=rcjsl1.id1 inner join cjb on rcjsl1.cjid=cjb.cjid "
             "where tjb.lb='清单' and tjb.bg=1 order by tjb.syid,cjb.cjlb,rcjsl1.cjid")
    t = template("工程量清单综合单价分析表(材料明细)", query, cols, landscape=True)
    return billgroup(t, ("分类", "清单编码", "清单名称", "清单单位", "清单工程量", "清单单价"))


def itemlayout():
    """分部分项工程量清单综合单价分析表: each bill's quota items under the
    bill's number, code, name and price, the bill's own line closing them
    as their 小计."""
    cols = [column("序号", 1.0, align="center"), column("编码", 2.6, title="项目编码"),
            column("名称", 3.4, title="项目名称"), money("单价", 1.8, "综合单价"), column("工作内容", 3.6, title="工程内容"),
            column("定额编号", 1.8), column("单位", 1.6, align="center"), qty("工程量", 1.6),
            money("人工费", 1.4), money("材料费", 1.4), money("机械费", 1.4), money("管理费", 1.4),
            money("利润费", 1.4, "利润"), money("设备费", 1.4), money("合价", 1.9), hidden("类别")]
    # Equipment the bill holds is a line of its own: its price beyond the
    # parts it holds (the whole of it, priced by a program of its own) is
    # its 设备费, a part of the bill's price.
    query = ("select id1 as 序号,deh as 编码,mc as 名称,dj as 单价,'' as 工作内容,deh as 定额编号,dw as 单位,"
             "gcl as 工程量," + PARTS + "," + EQUIPMENT + ",hj as 合价,"
             "lb as 类别 from tjb where bg=1 and (lb='清单' or " + LINES + " or lb='设备') order by syid")
    return template("分部分项工程量清单综合单价分析表", query, cols, landscape=True)


def formone():
    """综合单价分析表(格式一): the bill's line hidden, its code, name, price
    and amount carried onto its quota items, grouped by the bill; the
    bill's line of cells heads its items across the landscape page."""
    cols = [column("工作内容", 7.0, title="工程内容"), column("单位", 1.8, align="center"), qty("工程量", 2.6),
            money("人工费", 3.0), money("材料费", 3.0), money("机械费", 3.0), money("管理费", 3.0),
            money("利润费", 2.8, "利润"), hidden("编码"), hidden("名称"), hidden("单价", "float"),
            hidden("小计", "float"), hidden("类别")]
    query = ("select mc as 工作内容,dw as 单位,gcl as 工程量," + PARTS + ",deh as 编码,mc as 名称,dj as 单价,"
             "hj as 小计,lb as 类别 "
             "from tjb where bg=1 and (lb='清单' or " + LINES + ") order by syid")
    t = template("综合单价分析表(格式一)", query, cols, landscape=True)
    width = sum(c["width"] for c in t["detail"]["columns"] if c["visible"])
    header = band(0.7, cellrow([
        ("编码标题", "项目编码", 2.0, True, "center"),
        ("清单编码", "{{编码}}", 3.0, True, "left"),
        ("名称标题", "项目名称", 2.0, True, "center"),
        ("清单名称", "{{名称}}", None, True, "left"),
        ("单价标题", "综合单价", 2.0, True, "center"),
        ("清单单价", "{{单价:0.00}}", 2.6, False, "right"),
        ("小计标题", "合价", 2.0, True, "center"),
        ("清单小计", "{{小计:0.00}}", 3.0, False, "right"),
    ], width))
    t["groups"].insert(0, {"field": "编码", "newpage": False, "header": header, "footer": band(0, [])})
    return t


def resourcesbyorigin():
    """工料机汇总表 split by origin: the item sheet's resources, then the
    measure sheet's, each class under its subtotal line."""
    cols = [column("编码", 2.4), column("名称", 4.0), column("单位", 1.2, align="center"),
            qty("数量", 2.0, fmt=RESOURCE_QUANTITY),
            price("定额价", 1.7), price("市场价", 1.7), money("定额合价", 2.0), money("市场合价", 2.0),
            hidden("来源"), hidden("类别")]
    # 来源 before 类别: a query with "lb as 来源 from" is a price-difference
    # table's.
    query = ("select cjid as 编码,mc as 名称,dw as 单位,shl as 数量,dedj as 定额价,scdj as 市场价,dedj*shl as 定额合价,"
             "scdj*shl as 市场合价,lb as 来源,cjlb as 类别 from rcj where sc<>0 order by lb,cjlb,cjid")
    return template("工料机汇总表(按来源)", query, cols)


TEMPLATES = {
    "清单综合单价分析表": billquotas(),
    "工程量清单综合单价分析表(材料明细)": billform(),
    "分部分项工程量清单综合单价分析表": itemlayout(),
    "综合单价分析表(格式一)": formone(),
    "清单工料机分析表": billresources("清单综合单价分析表(工料机)", False),
    "清单合价分析表": billresources("清单合价分析表", True),
    "工料机汇总表(按来源)": resourcesbyorigin(),
}

# (class, code, kind, title, template, context code): folder 02 of the bill
# (2) and quota budget (4) classes.
CATALOGUE = [
    (2, "02", 2, "分析报表", None, None),
    (2, "0201", 1, "清单综合单价分析表", "清单综合单价分析表", None),
    (2, "0202", 1, "清单综合单价分析表(工料机)", "清单工料机分析表", None),
    (2, "0203", 1, "工程量清单综合单价分析表(材料明细)", "工程量清单综合单价分析表(材料明细)", None),
    (2, "0204", 1, "分部分项工程量清单综合单价分析表", "分部分项工程量清单综合单价分析表", None),
    (2, "0205", 1, "综合单价分析表(格式一)", "综合单价分析表(格式一)", None),
    (2, "0206", 1, "清单合价分析表", "清单合价分析表", None),
    (2, "0207", 1, "工料机汇总表(按来源)", "工料机汇总表(按来源)", "12"),
    (4, "02", 2, "分析报表", None, None),
    (4, "0201", 1, "工料机汇总表(按来源)", "工料机汇总表(按来源)", "12"),
]
