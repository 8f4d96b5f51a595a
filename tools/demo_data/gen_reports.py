#!/usr/bin/env python3
"""Generates the demo report catalogue: the report templates of 报表文件 and
the bb rows of the demo project templates.

    python3 tools/demo_data/gen_reports.py [DATA_DIR] [GUJIA_REPORT]

Writes data/报表文件/*.vxbb (the report engine's JSON templates) and the
catalogue rows: data/模板文件/演示清单计价.vxqd.d/90_reports.sql (the quota
budget templates include it), and those of the power templates
(变电预算模板, 演示送电线路). With the built command gujia_report (given,
or found in build/bin) the templates are then rewritten in the engine's
canonical text, which is the committed form. Demo data: the catalogue rows
say so in their remark, the templates in their page footer.

Queries are written for the project database in general, as the report's
record event expects them: a select list, "from" and one table, a condition
and an order; the event adds the current unit's filter.
"""
import json
import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from common import q  # noqa: E402

FOOTER_NOTE = "演示报表"


def font(size=9, bold=False):
    return {"size": size, "bold": bold, "italic": False, "underline": False}


def box(name, left, top, width, height, text, size=9, bold=False, align="left", dock="none"):
    return {"name": name, "kind": "text", "box": [left, top, width, height], "font": font(size, bold),
            "align": align, "valign": "center", "dock": dock, "border": False, "visible": True,
            "text": text, "png": ""}


def band(height, controls):
    return {"height": height, "visible": True, "controls": controls}


def column(name, width, kind="text", fmt="", align=None, title=None):
    if align is None:
        align = "right" if kind in ("float", "integer") else "left"
    return {"name": name, "field": name, "title": title or name, "width": width, "format": fmt,
            "align": align, "visible": True}, {"name": name, "kind": kind}


def cellrow(parts, width, height=0.7, size=8):
    """A line of bordered cells across `width` cm, as a band's controls:
    parts are (name, text, width, bold, align), a width of None sharing
    what the fixed ones leave. Each text stays inside its own cell."""
    fixed = sum(w for _, _, w, _, _ in parts if w is not None)
    flexible = [p for p in parts if p[2] is None]
    share = (width - fixed) / len(flexible) if flexible else 0
    cells, x = [], 0.0
    for name, text, w, bold, align in parts:
        w = round(share if w is None else w, 2)
        b = box(name, round(x, 2), 0, w, height, text, size, bold, align)
        b["border"] = True
        cells.append(b)
        x += w
    return cells


def totalcells(cols, totals, height=0.7):
    """The totals line as cells of the grid: the caption over the shown
    columns before the first total, then a bordered cell under every shown
    column from there on, the totals summed over the records."""
    shown = [c for c, _ in cols if c.get("visible", True) and c["width"] > 0]
    first = next(i for i, c in enumerate(shown) if c["name"] in totals)
    caption = sum(c["width"] for c in shown[:first])
    cells = []
    if caption > 0:
        b = box("合计", 0, 0, caption, height, "合    计", 9, True, "center")
        b["border"] = True
        cells.append(b)
    x = caption
    for c in shown[first:]:
        text = "{{sum(" + c["name"] + "):0.00}}" if c["name"] in totals else ""
        b = box(c["name"] + "合计", x, 0, c["width"], height, text, 9, False, "right")
        b["border"] = True
        cells.append(b)
        x += c["width"]
    return cells


MARGINS = {"left": 20, "top": 15, "right": 15, "bottom": 15}
PAPER = {"A4": (210, 297), "A3": (297, 420)}


def contentwidth(size, landscape, margins):
    """The width between the page's side margins, in cm."""
    short, long = PAPER[size]
    return ((long if landscape else short) - margins["left"] - margins["right"]) / 10


def spanpage(cols, width):
    """Widens or narrows the shown columns in proportion so that the grid
    spans `width` cm: a printed form's grid runs from margin to margin, its
    title centred over it. Widths to 0.01 cm, the last shown column taking
    what the rounding leaves."""
    shown = [c for c, _ in cols if c.get("visible", True) and c["width"] > 0]
    total = sum(c["width"] for c in shown)
    if not shown or total <= 0:
        return
    for c in shown:
        c["width"] = round(c["width"] * width / total, 2)
    shown[-1]["width"] = round(width - sum(c["width"] for c in shown[:-1]), 2)


def template(title, query, cols, landscape=False, titlecells=(), totals=(), size="A4", span=True):
    """A list report: title and project name above, the grid from margin to
    margin (unless `span` is false: a grid whose columns show at run time is
    laid out for all of them), a totals line and the three footer boxes
    below, page numbers at the foot."""
    if span:
        spanpage(cols, contentwidth(size, landscape, MARGINS))
    width = sum(c[0]["width"] for c in cols)
    header = band(1.9, [
        box("标题", 0, 0.1, width, 1.0, title, 16, True, "center", "center"),
        box("工程名称", 0, 1.2, 12, 0.6, "工程名称：{{项目名称}}"),
    ])
    # The totals close the grid: the footer of one group over every record
    # (a group without a field), a row of the grid's cells — "合    计" in
    # one cell over the columns before the first amount, each amount in its
    # own column's cell. The first report footer holds only the project's
    # footer texts, shown when the project has any.
    groups = []
    if totals:
        groups.append({"field": "", "newpage": False, "header": band(0, []),
                       "footer": band(0.7, totalcells(cols, totals))})
    footer_controls = [
        box("表尾左", 0, 0.1, width / 3, 0.6, ""),
        box("表尾中", width / 3, 0.1, width / 3, 0.6, "", align="center"),
        box("表尾右", 2 * width / 3, 0.1, width / 3, 0.6, "", align="right"),
    ]
    return {
        "format": "gujia-report", "version": 1, "title": title,
        "page": {"size": size, "orientation": "landscape" if landscape else "portrait", "margins": dict(MARGINS)},
        "query": query,
        "fields": [f for _, f in cols],
        "parameters": [{"name": "项目名称", "type": "text", "default": ""}, {"name": "编页", "type": "text", "default": ""}],
        "properties": {},
        "reportheader": header,
        "pageheader": band(0, []),
        "pagefooter": band(0.8, [
            box("编页", 0, 0.1, 3, 0.6, "{{编页}}", dock="left"),
            box("页码", 0, 0.1, 6, 0.6, "第{{page}}页 共{{pages}}页", align="center", dock="center"),
            box("说明", 0, 0.1, 3, 0.6, FOOTER_NOTE, 8, align="right", dock="right"),
        ]),
        "groups": groups,
        "detail": {"columns": [c for c, _ in cols], "titlecells": list(titlecells), "titleheight": 0.7,
                   "rowheight": 0.6, "font": font(9), "titlefont": font(9, True), "lineweight": 1,
                   "fillblank": False},
        "reportfooters": [band(0.8, footer_controls)],
    }


# A quantity or a unit price printed beside the amount it makes prints the
# places it is worked with (at least three and two, more where it has
# them): 数量 × 单价 on the line gives the 合价 printed.
QUANTITY = "0.000#####"
PRICE = "0.00####"
# What a budget book adds to the name of an item whose fee program leaves
# its main material out of its price.
MATERIAL_LEFT_OUT = "（主材未计入合价）"
# A resource list's line prints the resource tab's amounts, its quantity
# at least to the places the tab shows it (the sheets' quantity places) and
# to more where the quantity has them and the amounts need them: its
# quantity times its price as printed gives the amount printed; what the
# amounts' rounding leaves of the estimate's total stands on a line 尾差 of
# its own.
RESOURCE_QUANTITY = "0.000#####"


def cell(name, text, first, last, row=0):
    return {"name": name, "text": text, "row": row, "first": first, "last": last, "visible": True}


def billsheet(title, sheet):
    cols = [column("序号", 0.8, "integer", align="center"), column("项目编码", 2.7), column("项目名称", 2.6),
            column("项目特征", 3.3), column("计量单位", 1.0, align="center"),
            column("工程量", 1.7, "float", QUANTITY), column("综合单价", 1.7, "float", "0.00"),
            column("合价", 1.9, "float", "0.00"), column("暂估价", 1.8, "float", "0.00")]
    # The row kind (类别, no column of its own) tells the printed form a
    # bill from a heading: bills are numbered in sheet order and keep their
    # codes and amounts. Every column under 金额 but the unit price is an
    # amount: a bill keeps its provisional materials per unit of its
    # quantity (zgj), so 其中:暂估价 prints them times the quantity, to the
    # cent, and its total adds the amounts printed.
    query = ("select id1 as 序号,deh as 项目编码,mc as 项目名称,xmtz as 项目特征,dw as 计量单位,gcl as 工程量,"
             "dj as 综合单价,hj as 合价,round(zgj*gcl,2) as 暂估价,lb as 类别 from tjb where bg=%d and lb='清单' "
             "order by syid"
             % sheet)
    t = template(title, query, cols, titlecells=[cell("金额", "金额(元)", "综合单价", "暂估价")],
                 totals=("合价", "暂估价"))
    t["fields"] += [{"name": "类别", "kind": "text"}]
    return t


# The unit-price analysis of each bill (工程量清单综合单价分析表): one bill a
# page (the query reads bill 1; the viewer's bill, with its sheet, replaces
# it), the bill's line above, its quota items, main materials and equipment
# in 20 slots (each slot 22 boxes named by column and slot number, filled by
# the page-start event), the sums below. The equipment the bill holds is a
# part of its price of its own, 设备费. Landscape, so that the eighteen
# amount columns hold a five-figure amount on one line.
SLOT_UNIT = ["人工费", "材料费", "机械费", "管理费", "管理利润费", "利润费", "主材费", "设备费", "单价"]
SLOT_TOTAL = ["人工合计", "材料合计", "机械合计", "管理合计", "管理利润合计", "利润合计", "主材合计", "设备合计", "合价"]
SLOT_SUM = ["人工总计", "材料总计", "机械总计", "管理总计", "管理利润总计", "利润总计", "主材总计", "设备总计", "合价"]
SLOT_TITLES = ["人工费", "材料费", "机械费", "管理费", "管理费\n和利润", "利润", "主材费", "设备费", "合计"]
PAIRS = len(SLOT_UNIT)
SLOT_ROW = 0.54
SLOT_TOP = 2.2
ANALYSIS_WIDTH = 27.7  # A4 landscape within 10 mm margins


def cellbox(name, left, top, width, height, text, size=7, bold=False, align="center"):
    b = box(name, left, top, width, height, text, size, bold, align)
    b["border"] = True
    return b


def analysis():
    lead = [("编号", 1.7, "定额编号"), ("名称", 3.6, "定额名称"), ("单位", 1.2, "单位"), ("数量", 1.3, "数量")]
    money = round((ANALYSIS_WIDTH - sum(w for _, w, _ in lead)) / (2 * PAIRS), 2)
    width = sum(w for _, w, _ in lead) + 2 * PAIRS * money
    # The block: its title and the column titles (SLOT_TOP high), then the
    # slots of SLOT_ROW each; the page-start event sizes the block to the
    # slots a page fills, by the first slot's top and height.
    slots = [cellbox("明细", 0, 0, width, 0.6, "清单综合单价组成明细", 8, True)]
    x = 0.0
    for name, w, title in lead:
        slots.append(cellbox(name + "标题", x, 0.6, w, SLOT_TOP - 0.6, title, 7, True))
        x += w
    slots.append(cellbox("单价标题", x, 0.6, PAIRS * money, 0.5, "单价", 7, True))
    slots.append(cellbox("合价标题", x + PAIRS * money, 0.6, PAIRS * money, 0.5, "合价", 7, True))
    for k, title in enumerate(SLOT_TITLES):
        slots.append(cellbox("单价列" + str(k), x + k * money, 1.1, money, SLOT_TOP - 1.1, title, 6, True))
        slots.append(cellbox("合价列" + str(k), x + (PAIRS + k) * money, 1.1, money, SLOT_TOP - 1.1, title, 6, True))
    for i in range(1, 21):
        top = round(SLOT_TOP + (i - 1) * SLOT_ROW, 2)
        x = 0.0
        for name, w, _ in lead:
            slots.append(cellbox(name + str(i), x, top, w, SLOT_ROW, "", 6 if name == "名称" else 7, False,
                                 "left" if name == "名称" else ("right" if name == "数量" else "center")))
            x += w
        for k, name in enumerate(SLOT_UNIT):
            slots.append(cellbox(name + str(i), x + k * money, top, money, SLOT_ROW, "", 7, False, "right"))
        for k, name in enumerate(SLOT_TOTAL):
            slots.append(cellbox(name + str(i), x + (PAIRS + k) * money, top, money, SLOT_ROW, "", 7, False, "right"))
    lead_width = sum(w for _, w, _ in lead)
    sums = [cellbox("小计", 0, 0, lead_width, 0.6, "小计", 7, True),
            cellbox("人工单价标题", 0, 0.6, lead_width - 1.7, 0.6, "人工单价", 7, True),
            cellbox("人工费单价", lead_width - 1.7, 0.6, 1.7, 0.6, "", 7)]
    for k in range(PAIRS):
        sums.append(cellbox("空白" + str(k), lead_width + k * money, 0, money, 0.6, "", 7))
    for k, name in enumerate(SLOT_SUM):
        sums.append(cellbox(name, lead_width + (PAIRS + k) * money, 0, money, 0.6, "", 7, False, "right"))
    sums.append(cellbox("材料费标题", lead_width, 0.6, PAIRS * money, 0.6, "其中材料费", 7, True))
    sums.append(cellbox("材料费总计", lead_width + PAIRS * money, 0.6, PAIRS * money, 0.6, "", 7, False, "right"))
    bill = [cellbox("清单标题", 0, 0, 1.7, 0.7, "项目编码", 7, True),
            cellbox("清单编码", 1.7, 0, 3.0, 0.7, "{{项目编码}}", 7),
            cellbox("名称标题", 4.7, 0, 1.6, 0.7, "项目名称", 7, True),
            cellbox("清单名称", 6.3, 0, 11.4, 0.7, "{{清单名称}}", 7, False, "left"),
            cellbox("单位标题", 17.7, 0, 1.6, 0.7, "计量单位", 7, True),
            cellbox("清单单位", 19.3, 0, 1.4, 0.7, "{{计量单位}}", 7),
            cellbox("工程量标题", 20.7, 0, 1.6, 0.7, "工程量", 7, True),
            cellbox("清单工程量", 22.3, 0, round(width - 22.3, 2), 0.7, "{{工程量:0.000}}", 7, False, "right")]
    fields = [{"name": "分类", "kind": "integer"}, {"name": "分页", "kind": "integer"},
              {"name": "项目编码", "kind": "text"}, {"name": "清单名称", "kind": "text"},
              {"name": "计量单位", "kind": "text"}, {"name": "工程量", "kind": "float"},
              {"name": "综合单价", "kind": "float"}]
    title = "工程量清单综合单价分析表"
    return {
        "format": "gujia-report", "version": 1, "title": title,
        "page": {"size": "A4", "orientation": "landscape",
                 "margins": {"left": 10, "top": 12, "right": 10, "bottom": 12}},
        "query": "select id1 as 分类,deh as 项目编码,mc as 清单名称,dw as 计量单位,gcl as 工程量,dj as 综合单价 "
                 "from tjb where id1=1 and lb='清单' order by syid",
        "fields": fields,
        "parameters": [{"name": "项目名称", "type": "text", "default": ""},
                       {"name": "编页", "type": "text", "default": ""},
                       {"name": "人工费单价", "type": "text", "default": ""}],
        "properties": {"slotcount": ""},
        "reportheader": band(1.9, [
            box("标题", 0, 0.1, width, 1.0, title, 16, True, "center", "center"),
            box("工程名称", 0, 1.2, 12, 0.6, "工程名称：{{项目名称}}"),
        ]),
        "pageheader": band(0, []),
        "pagefooter": band(0.8, [
            box("编页", 0, 0.1, 3, 0.6, "{{编页}}", dock="left"),
            box("页码", 0, 0.1, 6, 0.6, "第{{page}}页 共{{pages}}页", align="center", dock="center"),
            box("说明", 0, 0.1, 3, 0.6, FOOTER_NOTE, 8, align="right", dock="right"),
        ]),
        "groups": [
            {"field": "分类", "newpage": True, "header": band(0.7, bill), "footer": band(0, [])},
            {"field": "分页", "newpage": True, "header": band(round(SLOT_TOP + 20 * SLOT_ROW, 2), slots),
             "footer": band(1.2, sums)},
        ],
        # The grid shows nothing of its own: the bill's line and the slots
        # are the group bands.
        "detail": {"columns": [{"name": "综合单价", "field": "综合单价", "title": "综合单价", "width": 2,
                                "format": "0.00", "align": "right", "visible": False}],
                   "titlecells": [], "titleheight": 0.7, "rowheight": 0.05, "font": font(7),
                   "titlefont": font(7, True), "lineweight": 1, "fillblank": False},
        "reportfooters": [band(0.8, [
            box("表尾左", 0, 0.1, width / 3, 0.6, ""),
            box("表尾中", width / 3, 0.1, width / 3, 0.6, "", align="center"),
            box("表尾右", 2 * width / 3, 0.1, width / 3, 0.6, "", align="right"),
        ])],
    }


# A quota row that holds an item: the empty row a sheet keeps open under a
# bill or heading for the next code is not printed.
TYPED = "deh<>''"


def measuresheet():
    """措施项目清单与计价表: the measures sheet as it holds them (its headings
    without amounts, its bills, and the items that stand under no bill, each
    with quantity, unit price and amount), then the report's sheet adds the
    lines of the measure tables with their bases and rates: the amounts add
    up to the unit's 措施项目费."""
    cols = [column("序号", 0.8, "integer", align="center"), column("项目编码", 2.4), column("项目名称", 3.4),
            column("计量单位", 1.3, align="center", title="单位"), column("工程量", 1.5, "float", QUANTITY),
            column("综合单价", 1.7, "float", "0.00"), column("计算基础", 3.0), column("费率", 1.2, "float", "0.00",
                                                                                   title="费率(%)"),
            column("合价", 2.0, "float", "0.00", title="金额(元)")]
    heading = "lb in ('单项','分部','分项')"
    # 序号: the row's id, which the printed form replaces by the items'
    # numbers and the headings' number prefixes. An item is a row with a
    # code straight under the sheet's top row or a heading: a bill, or a
    # quota item under no bill (the rows under a bill or an item are parts
    # of its price).
    query = ("select id as 序号,deh as 项目编码,mc as 项目名称,dw as 计量单位,"
             "case when " + heading + " then null else gcl end as 工程量,"
             "case when " + heading + " then null else dj end as 综合单价,'' as 计算基础,null as 费率,"
             "case when " + heading + " then null else hj end as 合价,lb as 类别 from tjb "
             "where bg=10 and lb<>'工程' and lb<>'内容' and (" + heading + " or (coalesce(deh,'')<>'' "
             "and dwxs in (select id from tjb where bg=10 and (lb='工程' or " + heading + ")))) order by syid")
    t = template("措施项目清单与计价表", query, cols, totals=("合价",))
    t["fields"] += [{"name": "类别", "kind": "text"}]
    return t


def budgetbook(fees=False, title="建筑工程预算书"):
    # The items of sheet 1 with their unit costs, and the main materials
    # priced under them (a main material's price is material), so the total
    # is the works' own: quota items, estimate items and cost items (a lump
    # sum has no code; only an empty quota row, left by Enter, is not
    # printed). The row kind (类别, no column) keeps them printed as items,
    # with their costs. With `fees` (the power budgets, whose items carry
    # their fee program's measures, indirect costs, profit and tax in their
    # unit price) a last part, 取费及税金, is what the unit price holds
    # beyond labour, material and machine, so the parts make the price.
    # Without `fees` the equipment the works hold is an item too, its price
    # in a part of its own, 设备费 (a power budget's equipment is bought apart
    # from the works).
    cols = [column("定额编号", 2.2), column("项目名称", 6.0), column("单位", 1.5, align="center"),
            column("工程量", 2.0, "float", QUANTITY), column("单价", 2.2, "float", PRICE if fees else "0.00"),
            column("合价", 2.5, "float", "0.00"), column("人工费", 2.2, "float", "0.00"),
            column("材料费", 2.2, "float", "0.00"), column("机械费", 2.2, "float", "0.00")]
    material = "case when lb='主材' then dj else clf end"
    name = "mc"
    fee = ""
    last = "机械费"
    kinds = "'子目','主材','估价','费用'"
    if not fees:
        cols.append(column("设备费", 2.2, "float", "0.00"))
        fee = ",case when lb='设备' then dj else 0 end as 设备费"
        last = "设备费"
        kinds += ",'设备'"
    if fees:
        # The unit price prints as the sheet shows it (to the sheet's places:
        # the builder rounds a price stored to more), its fees and tax what
        # it holds beyond the costs.
        cols.append(column("取费", 2.2, "float", PRICE, title="取费及税金"))
        # A main material is material, as much of it as the price holds (a
        # fee program may bear fees on it, or leave it out: the line then
        # says so); the fees and tax are the rest.
        costs = "coalesce(rgf,0)+coalesce(clf,0)+coalesce(jxf,0)"
        held = "min(coalesce(zcf,0),max(0,coalesce(dj,0)-(%s)))" % costs
        material = "coalesce(clf,0)+" + held
        name = "case when coalesce(zcf,0)>%s+0.005 then mc||'%s' else mc end" % (held, MATERIAL_LEFT_OUT)
        fee = ",coalesce(dj,0)-(%s)-%s as 取费" % (costs, held)
        last = "取费"
    t = template(
        title,
        "select deh as 定额编号,mc as 项目名称,dw as 单位,gcl as 工程量,dj as 单价,hj as 合价,rgf as 人工费,"
        + material + " as 材料费,jxf as 机械费" + fee + ",lb as 类别 from tjb "
        "where bg=1 and lb in (" + kinds + ") and (" + TYPED + " or lb<>'子目') order by syid",
        cols, landscape=True, titlecells=[cell("其中", "其中(单价)", "人工费", last)], totals=("合价",))
    t["query"] = t["query"].replace("mc as 项目名称", name + " as 项目名称", 1)
    t["fields"] += [{"name": "类别", "kind": "text"}]
    return t


TEMPLATES = {
    "分部分项工程量清单计价表": billsheet("分部分项工程量清单与计价表", 1),
    "措施项目清单计价表": measuresheet(),
    "单位工程费用汇总表": template(
        "单位工程费用汇总表",
        "select row as 序号,mc as 项目名称,case when trim(coalesce(gs1,''))='' then gs else gs1 end as 计算基础,"
        "fl as 费率,je as 金额 from hzb where syid=0 order by LayerID",
        [column("序号", 1.5, "integer", align="center"), column("项目名称", 5.5), column("计算基础", 5.0),
         column("费率", 2.0, "float", "0.00", title="费率(%)"), column("金额", 3.5, "float", "0.00", title="金额(元)")],
        totals=()),
    # One line a resource, as the resource summary shows it: the unit's
    # summary holds a row of it for each part of the works it serves.
    "工料机汇总表": template(
        "工料机汇总表",
        "select cjid as 编码,mc as 名称,xhgg as 规格型号,dw as 单位,sum(shl) as 数量,dedj as 定额价,scdj*xs as 市场价,"
        "sum(scdj*xs*shl) as 市场合价 from rcj where sc<>0 group by cjid order by cjlb,cjid",
        [column("编码", 2.0), column("名称", 4.0), column("规格型号", 3.0), column("单位", 1.2, align="center"),
         column("数量", 2.0, "float", RESOURCE_QUANTITY), column("定额价", 1.7, "float", PRICE),
         column("市场价", 1.7, "float", PRICE), column("市场合价", 1.9, "float", "0.00", title="合价")],
        titlecells=[cell("单价", "单价(元)", "定额价", "市场价")], totals=("市场合价",)),
    "建筑工程预算书": budgetbook(),
    "电力建筑工程预算书": budgetbook(fees=True),
    "疏浚工程预算书": budgetbook(title="疏浚工程预算书"),
    "工程量清单综合单价分析表": analysis(),
    "项目总费用表": template(
        "项目总费用表",
        # The ratio row's amount is the 100 % the project summary shows. Each
        # line's parts (其他费: the other costs of a power budget) make its
        # 合计.
        "select mc as 项目名称,jzf as 建筑工程费,azf as 安装工程费,sbf as 设备购置费,qsf as 其他费,"
        "case when lb='比例' then 100 else je end as 合计 from xmb order by LayerID",
        [column("项目名称", 6.0), column("建筑工程费", 2.8, "float", "0.00"), column("安装工程费", 2.8, "float", "0.00"),
         column("设备购置费", 2.8, "float", "0.00"), column("其他费", 2.8, "float", "0.00"),
         column("合计", 3.1, "float", "0.00")],
        titlecells=[cell("金额", "金额(元)", "建筑工程费", "合计")], totals=()),
}

# The catalogue: (class, code, kind, title, template, context code of the
# preview command). Kind 2 is a folder.
CATALOGUE = [
    (2, "01", 2, "投标报表", None, None),
    (2, "0101", 1, "分部分项工程量清单计价表", "分部分项工程量清单计价表", "1"),
    (2, "0102", 1, "措施项目清单计价表", "措施项目清单计价表", "10"),
    (2, "0103", 1, "单位工程费用汇总表", "单位工程费用汇总表", "13"),
    (2, "0104", 1, "工料机汇总表", "工料机汇总表", "12"),
    (2, "0105", 1, "工程量清单综合单价分析表", "工程量清单综合单价分析表", None),
    (4, "01", 2, "预算报表", None, None),
    (4, "0101", 1, "建筑工程预算书", "建筑工程预算书", "1"),
    (4, "0102", 1, "工料机汇总表", "工料机汇总表", "12"),
    (4, "0103", 1, "单位工程费用汇总表", "单位工程费用汇总表", "13"),
    (5, "01", 2, "特殊报表", None, None),
    (5, "0101", 1, "项目总费用表", "项目总费用表", "18"),
]


# The catalogues of the power templates (pricing mode 4): the budget (4) and
# special (5) classes of CATALOGUE, and the power line's own reports. The
# reports of POWER_ONLY (titles) stand in the power catalogues only.
LINE_CATALOGUE = []
POWER_ONLY = []
# The power budgets' templates where they differ from the building ones
# (file names): their items' unit prices hold their fees and tax, their
# equipment is bought apart; a substation's sheet 10 holds its installation
# works (its titles where they differ from the building ones: POWER_TITLES).
POWER_FILES = {"建筑工程预算书": "电力建筑工程预算书", "预算书带取费": "电力预算书带取费",
               "措施预算书带取费": "电力安装预算书带取费"}
POWER_TITLES = {"措施项目预算书(带取费)": "安装工程预算书(带取费)"}
# The power line is priced as a quota budget (its items at direct cost, the
# fees in its fee summary, its equipment in its works) and keeps its measures
# on sheet 10 (its tabs and its fee summary say so): its budget books are the
# building ones, (class, code, title, file) in place of the substation's.
LINE_SHEET10 = [(4, "0101", "建筑工程预算书", "建筑工程预算书"),
                (4, "0301", "建筑工程预算书(带取费)", "预算书带取费"),
                (4, "0302", "措施项目预算书(带取费)", "措施预算书带取费")]
# Reports of the budget classes that a substation budget (变电预算模板) has
# nothing to print in, which the power line keeps: the machines of the power
# libraries and of imported cost files carry no split of their shift price.
NOT_SUBSTATION = ["机械台班单价计算表"]
# Reports neither power budget has anything to print in: a power budget has
# no bills.
NOT_POWER = ["清单项目定额组成表"]
# The waterway template (演示水运工程, a quota budget of dredging works): the
# budget (4) and special (5) classes of the demo catalogue without the power
# profile's reports, the books of its works named after them (WATER_TITLES,
# WATER_FILES), and for its measures the sheet whose lines make 措施项目费:
# the measures sheet's items and the measures priced on a base and a rate,
# which hold a dredging job's measures. Its ships and floating plant carry
# no split of their shift price, so it has no machine-shift sheet.
WATER_TITLES = {"建筑工程预算书": "疏浚工程预算书", "建筑工程预算书(带取费)": "疏浚工程预算书(带取费)",
                "措施项目预算书(带取费)": "措施项目清单计价表"}
WATER_FILES = {"建筑工程预算书": "疏浚工程预算书", "预算书带取费": "疏浚工程预算书带取费",
               "措施预算书带取费": "措施项目清单计价表"}
NOT_WATERWAY = ["电力预算报表", "编制年价差计算表", "编制年价差计算表明细", "机械台班单价计算表"]


def extensions():
    """Templates and catalogue rows of the report groups kept in modules of
    their own (reports_*.py beside this file, each with TEMPLATES and
    CATALOGUE in the form above, and LINE_CATALOGUE for the power line's
    own, and POWER_ONLY for the titles only the power templates carry), in name
    order."""
    import glob
    import importlib
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sorted(glob.glob(os.path.join(here, "reports_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        TEMPLATES.update(module.TEMPLATES)
        CATALOGUE.extend(module.CATALOGUE)
        LINE_CATALOGUE.extend(getattr(module, "LINE_CATALOGUE", []))
        POWER_ONLY.extend(getattr(module, "POWER_ONLY", []))


def writecatalogue(script, heading, rows, include=None, replaced=()):
    """The bb rows of a template's catalogue: those of the script `include`
    (a path relative to `script`), then `rows`; `replaced` (class, code,
    title, file) gives an included report another title and template."""
    lines = heading + ["-- Written by tools/demo_data/gen_reports.py."]
    if include:
        lines.append("-- gujia:include " + include)
    for cls, code, title, file in replaced:
        lines.append("UPDATE bb SET mc = %s, path = %s WHERE jjlb = %d AND syid = %s;"
                     % (q(title), q("报表文件\\" + file + ".vxbb"), cls, q(code)))
    for cls, code, kind, title, file, bti in rows:
        path = "报表文件\\" + file + ".vxbb" if file else None
        lines.append("INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES (%s, %d, %s, %s, %s, NULL, %s, %s);"
                     % (q(title), cls, q(code), q(str(kind)), q(path), q(FOOTER_NOTE), q(bti)))
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    extensions()
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data")
    tool = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "build", "bin", "gujia_report")
    folder = os.path.join(root, "报表文件")
    os.makedirs(folder, exist_ok=True)
    written = []
    for name, t in TEMPLATES.items():
        path = os.path.join(folder, name + ".vxbb")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(t, f, ensure_ascii=False, indent=4, sort_keys=True)
            f.write("\n")
        written.append(path)
    if os.path.exists(tool):
        subprocess.run([tool, "canonical"] + written, check=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    else:
        print("gujia_report not built: run it with 'canonical' on the templates before committing", file=sys.stderr)

    templates = os.path.join(root, "模板文件")
    writecatalogue(os.path.join(templates, "演示清单计价.vxqd.d", "90_reports.sql"),
                   ["-- The report catalogue of the demo templates: folders and reports of the bid (2), budget (4) and",
                    "-- special (5) classes; each report's template is a file of 报表文件. Demo data (演示报表)."],
                   [row for row in CATALOGUE if row[3] not in POWER_ONLY])
    budget = [(cls, code, kind, POWER_TITLES.get(title, title), POWER_FILES.get(file, file), bti)
              for cls, code, kind, title, file, bti in CATALOGUE if cls in (4, 5) and title not in NOT_POWER]
    writecatalogue(os.path.join(templates, "变电预算模板.vxqd.d", "90_reports.sql"),
                   ["-- 变电预算模板: the report catalogue of a power budget (pricing mode 4): the budget (4) and special",
                    "-- (5) classes of the demo catalogue, but for the reports a substation has nothing to print in.",
                    "-- Demo data (演示报表)."],
                   [row for row in budget if row[3] not in NOT_SUBSTATION])
    writecatalogue(os.path.join(templates, "演示送电线路.vxqd.d", "90_reports.sql"),
                   ["-- 演示送电线路: the report catalogue of a power line (pricing mode 4): that of 变电预算模板 with the",
                    "-- line's measures sheet, the reports it leaves out, and the line's site transport sheets. Demo data",
                    "-- (演示报表)."],
                   [row for row in budget if row[3] in NOT_SUBSTATION] + LINE_CATALOGUE,
                   include="../变电预算模板.vxqd.d/90_reports.sql", replaced=LINE_SHEET10)
    writecatalogue(os.path.join(templates, "演示水运工程.vxqd.d", "90_reports.sql"),
                   ["-- 演示水运工程: the report catalogue of a waterway quota budget (pricing mode 4): the budget (4) and",
                    "-- special (5) classes of the demo catalogue with the books of its dredging works, the measures that",
                    "-- make its 措施项目费, and none of the power profile's reports. Demo data (演示报表)."],
                   [(cls, code, kind, WATER_TITLES.get(title, title), WATER_FILES.get(file, file), bti)
                    for cls, code, kind, title, file, bti in CATALOGUE
                    if cls in (4, 5) and title not in POWER_ONLY + NOT_POWER + NOT_WATERWAY])


if __name__ == "__main__":
    main()
