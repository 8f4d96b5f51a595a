"""Demo report templates of the budget sheets, cost summaries, resource
summaries and price-difference tables (merged by gen_reports.py).

The builders of the report run reshape these reports by their titles, their
queries and their field names, so each template's title, query and fields
are chosen for what the report shows:
- the budget sheets list a sheet's rows with 类别 (the row kind) and 索引 (a
  division's own id, an item's division), so option 27 shows each
  division's fee program under it;
- the bill list's 清单定额 and 清单定额号 fields get the bill's quota items;
- the unit summary's first row (direct cost, "zjf") shows the unit's
  provisional total in 暂估价; calculation texts show their rate for "$f";
- the resource summaries are grouped by their titles (主材材料, 主材设备,
  主材及设备, any other) and may leave equipment out (不计设备);
- the price-difference table carries each row's part in its last query
  column (来源: 1 entity, 2 measures), which is no field of the report;
- the fee budget (费用预算表) gets a column per division of the works (its
  合计 holding every line above it, its figures per unit of size named
  经济指标: each line's own, not the project's investment per unit), and the
  compilation-year table (编制年价差计算表) the divisions under its
  adjustment row.
Demo data: the catalogue rows say so in their remark, the templates in
their page footer.
"""
from gen_reports import MATERIAL_LEFT_OUT, PRICE, QUANTITY, RESOURCE_QUANTITY, TYPED, column, template

HEADING_KINDS = "'分部'"
ITEM_KINDS = "'子目','主材','设备','估价','人工','材料','机械','配合比','费用'"


def budgetsheet(title, sheet, market=False, power=False):
    """A sheet's rows with their amounts and, in the columns 人工费 … 主材费,
    each row's labour, materials, machines and main materials in total, at
    the prices its 合价 is made of: quota prices in a quota budget (its
    items stand at direct cost; option 27 prints each division's fee
    program under it, the price differences are in the fee summary), market
    prices (`market`) in a bill of quantities, whose 综合单价 is built from
    them. Equipment the works hold (its price in the row's 合价) stands in a
    column 设备费 of its own. The items of a bill of quantities and of a
    power budget (`power`) hold their fee program's fees (a power budget's
    with tax) in their unit price: a column 取费 (取费及税金) holds what a
    row's 合价 has beyond its costs, so each row's parts make its 合价. A
    power budget's equipment, bought apart from the works, shows its price
    per unit and its amount in a column 设备费 beside the 合价 (a heading's:
    the equipment under it).

    A quota budget's main materials print as 主材合价: the fee lines'
    builder prints an item's total less its main material beside a column
    主材合计 (the report bar's 综合价 off), and a quota budget's main
    materials stand as rows of their own, whose total is their material."""
    materialfield = "主材合价" if not (market or power) else "主材合计"
    # 序号 holds the numbers a project list gives its headings (1.1.1.1)
    # and 编码 a bill's 12 digits, each on one line.
    cols = [column("序号", 1.5, align="center"), column("编码", 2.8), column("名称", 4.5),
            column("单位", 1.5, align="center"), column("工程量", 1.8, "float", QUANTITY),
            column("单价", 1.9, "float", PRICE), column("合价", 2.2, "float", "0.00"),
            column("人工合计", 1.9, "float", "0.00", title="人工费"), column("材料合计", 1.9, "float", "0.00", title="材料费"),
            column("机械合计", 1.9, "float", "0.00", title="机械费"),
            column(materialfield, 1.9, "float", "0.00", title="主材费")]
    if power:
        cols += [column("取费合计", 2.2, "float", "0.00", title="取费及税金"),
                 column("设备购置费", 2.2, "float", "0.00", title="设备费")]
    else:
        cols += [column("设备合价", 1.9, "float", "0.00", title="设备费")]
        if market:
            cols += [column("取费合计", 2.0, "float", "0.00", title="取费")]
    # Every row keeps its costs per unit of its quantity (a bill or heading
    # without a quantity per 1), so each column prints the unit amount times
    # the quantity: one kind of figure on every row.
    def total(field):
        return ("case when lb in (%s) or coalesce(gcl,0)<>0 then %s*gcl else %s end"
                % (ITEM_KINDS, field, field))
    labour, material, machine = ("scrgf", "scclf", "scjxf") if market else ("rgf", "clf", "jxf")
    costs = "coalesce(%s,0)+coalesce(%s,0)+coalesce(%s,0)+coalesce(zcf,0)" % (labour, material, machine)
    # An item's main material is the part of it its total holds: all of it
    # where its fee program prices it, none where the program leaves it
    # out (an imported program may), whose line then says so; never a fee
    # below nothing for a main material the total never held.
    others = "coalesce(%s,0)+coalesce(%s,0)+coalesce(%s,0)" % (labour, material, machine)
    if market:
        others += "+coalesce(sbf,0)"
    held = "min(coalesce(zcf,0)*gcl,max(0,coalesce(hj,0)-(%s)*gcl))" % others
    mainmaterial = "case when lb in (%s) then %s when coalesce(gcl,0)<>0 then zcf*gcl else zcf end" % (ITEM_KINDS, held)
    name = ("case when lb in (%s) and coalesce(zcf,0)*gcl>%s+0.005 then mc||'%s' else mc end"
            % (ITEM_KINDS, held, MATERIAL_LEFT_OUT))
    price, equipment, fees = "dj", "sbf", ""
    if power:
        # An equipment row keeps its price per unit (transport included) in
        # sbf, a heading the equipment under it.
        price = "case when lb='设备' then sbf else dj end"
        equipment = "case when lb='设备' then sbf*gcl else sbf end"
        fees = (",case when lb='设备' then 0 when lb in (%s) then coalesce(hj,0)-(%s)*gcl-%s "
                "when coalesce(gcl,0)<>0 then coalesce(hj,0)-(%s)*gcl "
                "else coalesce(hj,0)-(%s) end as 取费合计" % (ITEM_KINDS, others, held, costs, costs))
    else:
        # The works' equipment: an equipment row's price per unit (transport
        # included) is its sbf, a heading's sbf the equipment under it.
        fees = ",%s as 设备合价" % total("coalesce(sbf,0)")
        if market:
            fees += (",case when lb in (%s) then coalesce(hj,0)-(%s)*gcl-%s "
                     "when coalesce(gcl,0)<>0 then coalesce(hj,0)-(%s+coalesce(sbf,0))*gcl "
                     "else coalesce(hj,0)-(%s+coalesce(sbf,0)) end as 取费合计" % (ITEM_KINDS, others, held, costs, costs))
    query = ("select id as 序号,deh as 编码,%s as 名称,dw as 单位,lb as 类别,gcl as 工程量,%s as 单价,hj as 合价,"
             "%s as 人工合计,%s as 材料合计,%s as 机械合计,%s as MATERIAL%s,%s as 设备购置费,"
             "case when lb in (%s) then id when lb in (%s) then dwxs end as 索引 "
             "from tjb where bg=%d and (lb<>'子目' or %s) order by syid"
             % (name, price, total(labour), total(material), total(machine), mainmaterial, fees, equipment,
                HEADING_KINDS, ITEM_KINDS, sheet, TYPED)).replace("MATERIAL", materialfield)
    t = template(title, query, cols, landscape=True)
    t["fields"] += [{"name": "类别", "kind": "text"}] + ([] if power else [{"name": "设备购置费", "kind": "float"}]) + [
        {"name": "索引", "kind": "text"}]
    return t


def billlist():
    cols = [column("序号", 1.0, align="center"), column("清单定额", 4.8, title="项目编码及组成"),
            column("清单定额号", 6.4, title="项目名称及定额"), column("单位", 1.2, align="center"),
            column("工程量", 1.8, "float", QUANTITY), column("单价", 1.9, "float", "0.00", title="综合单价"),
            column("合价", 2.2, "float", "0.00")]
    t = template("清单项目定额组成表",
                 "select id as 序号,deh as 清单定额,mc as 清单定额号,dw as 单位,lb as 类别,gcl as 工程量,dj as 单价,"
                 "hj as 合价 from tjb where bg=1 and lb='清单' order by syid", cols, landscape=True, totals=("合价",))
    t["fields"] += [{"name": "类别", "kind": "text"}]
    return t


def unitsummary():
    # The formula (计算方法, no column: the provisional total goes on the
    # line whose formula is zjf) and the base in words the summary line
    # carries (计算基础, its formula where it has none).
    cols = [column("序号", 1.2, align="center"), column("名称", 5.0, title="项目名称"),
            column("计算基础", 5.0), column("费率", 1.8, "float", "0.00", title="费率(%)"),
            column("金额", 2.8, "float", "0.00", title="金额(元)"),
            column("暂估价", 2.6, "float", "0.00", title="其中:暂估价")]
    t = template("单位工程汇总表",
                 "select row as 序号,mc as 名称,gs as 计算方法,fl as 费率,je as 金额,'' as 暂估价,"
                 "case when trim(coalesce(gs1,''))='' then gs else gs1 end as 计算基础 from hzb where syid=0 "
                 "order by LayerID", cols)
    fields = {f["name"]: f for f in t["fields"]}
    t["fields"] = [fields["序号"], fields["名称"], {"name": "计算方法", "kind": "text"}, fields["费率"], fields["金额"],
                   fields["暂估价"], fields["计算基础"]]
    return t


def projectsummary():
    cols = [column("序号", 1.2, align="center"), column("名称", 5.6, title="工程名称"),
            column("合价", 3.0, "float", "0.00", title="金额(元)"),
            column("经济指标", 2.6, "float", "0.00", title="经济指标(元/m2)"),
            column("设备购置费", 2.8, "float", "0.00", title="其中:设备购置费"),
            column("暂估价", 2.6, "float", "0.00", title="其中:暂估价")]
    # 经济指标: each amount per m2 of the unit (its information's jzmj, the
    # building area or the line's length); the shares and the per-m2 line
    # have none.
    t = template("单位工程费用表带项目汇总",
                 "select LayerID as 序号,mc as 名称,case when lb='比例' then 100 else je end as 合价,"
                 "case when lb in ('比例','指标') then null else je/[jzmj] end as 经济指标,sbf as 设备购置费,"
                 "'' as 暂估价 from xmb order by LayerID", cols)
    t["parameters"] += [{"name": "jzmj", "type": "text", "default": ""}]
    return t


def resourcesummary(title):
    cols = [column("编码", 2.0), column("名称", 4.0), column("单位", 1.2, align="center"),
            column("消耗量", 2.0, "float", RESOURCE_QUANTITY, title="数量"), column("定额单价", 1.8, "float", PRICE, title="定额价"),
            column("市场单价", 1.8, "float", PRICE, title="市场价"), column("定额合价", 2.0, "float", "0.00"),
            column("市场合价", 2.0, "float", "0.00"), column("金额", 2.0, "float", "0.00", title="计入金额")]
    query = ("select rcjsl.id1 as 分类,cjb.cjlb as 类别,rcjsl.cjid as 编码,cjb.mc as 名称,cjb.dw as 单位,"
             "rcjsl.shl as 消耗量,cjb.dedj as 定额单价,cjb.scdj*cjb.xs as 市场单价,cjb.dedj*rcjsl.shl as 定额合价,"
             "cjb.scdj*cjb.xs*rcjsl.shl as 市场合价,cjb.scdj*cjb.xs*rcjsl.shl as 金额 "
             "from rcjsl inner join cjb on cjb.cjid=rcjsl.cjid order by rcjsl.id1,cjb.cjlb,rcjsl.cjid")
    # With option 11 the class subtotal lines carry their classes' 定额合价
    # and 市场合价, so the closing total is the counted amount alone.
    t = template(title, query, cols, totals=("金额",))
    t["fields"] += [{"name": "分类", "kind": "integer"}, {"name": "类别", "kind": "integer"}]
    return t


def pricedifference():
    cols = [column("编码", 2.0), column("名称", 4.0), column("单位", 1.2, align="center"),
            column("定额合价", 2.2, "float", "0.00"), column("市场合价", 2.2, "float", "0.00"),
            column("价差合计", 2.2, "float", "0.00", title="价差")]
    # The labour, materials and machines (mixes with the materials) the
    # fee tables count as 价差: a main material or equipment has no quota
    # price, its whole price goes into the works as it is.
    query = ("select cjid as 编码,mc as 名称,dw as 单位,cjlb as 类别,dedj*shl as 定额合价,scdj*xs*shl as 市场合价,"
             "(scdj*xs-dedj)*shl as 价差合计,lb as 来源 from rcj where sc<>0 and cjlb<=4 order by lb desc,cjlb,cjid")
    # The part of each row stays the query's last column, no field: a 来源
    # field would also give the origin headings of the resource summaries.
    t = template("材料价差表(分实体及措施)", query, cols, totals=())
    t["fields"] += [{"name": "类别", "kind": "integer"}]
    return t


def feebudget():
    cols = [column("序号", 1.0, align="center"), column("名称", 4.0, title="费用名称")]
    cols += [column("费用%d" % k, 2.2, "float", "0.00") for k in range(1, 5)]
    cols += [column("合计", 2.4, "float", "0.00"), column("比例", 1.6, "float", "0.00", title="比例(%)"),
             column("单位投资", 2.2, "float", "0.00", title="经济指标(元/km)")]
    # The lines of the works' fee program that are amounts of the works: its
    # unit price (dj) and the base of the material and machine adjustment
    # (jctz) are no share of the total, and are left out.
    query = ("select row as 序号,mc as 名称,'' as 费用1,'' as 费用2,'' as 费用3,'' as 费用4,'' as 合计,'' as 比例,"
             "'' as 单位投资,je as 合价 from zjb where glid=[glid] and fy='1' and mc1 is not null "
             "and coalesce(dh,'') not in ('dj','jctz') order by row")
    t = template("费用预算表", query, cols, landscape=True)
    t["fields"] += [{"name": "合价", "kind": "float"}]
    t["parameters"] += [{"name": "glid", "type": "number", "default": 0},
                        {"name": "zjf", "type": "text", "default": ""},
                        {"name": "jzmj", "type": "text", "default": ""}]
    return t


def yeardifference(title):
    cols = [column("序号", 1.0, align="center"), column("编号", 1.2, align="center"), column("名称", 4.6),
            column("计算基数", 2.6), column("人工费", 2.0, "float", "0.00"), column("材料费", 2.0, "float", "0.00"),
            column("机械费", 2.0, "float", "0.00"), column("费率", 1.6, "float", "0.000", title="调整系数"),
            column("金额", 2.4, "float", "0.00", title="价差")]
    # 计算基数 keeps the formula, where the builder finds the adjustment
    # row; 基数说明 (a field without a column) the line's words, which the
    # report prints in its place.
    query = ("select id as 序号,'' as 编号,mc as 名称,gs as 计算基数,rgf as 人工费,clf as 材料费,jxf as 机械费,"
             "fl as 费率,je as 金额,gs1 as 基数说明 from jzjc order by LayerID")
    t = template(title, query, cols, landscape=True)
    t["fields"] += [{"name": "基数说明", "kind": "text"}]
    return t


TEMPLATES = {
    "预算书带取费": budgetsheet("建筑工程预算书(带取费)", 1),
    "措施预算书带取费": budgetsheet("措施项目预算书(带取费)", 10),
    "清单预算书带取费": budgetsheet("建筑工程预算书(带取费)", 1, market=True),
    "清单措施预算书带取费": budgetsheet("措施项目预算书(带取费)", 10, market=True),
    # A power budget's: its items hold their fees and tax, its equipment is
    # bought apart; its sheet 10 holds the installation works.
    "电力预算书带取费": budgetsheet("建筑工程预算书(带取费)", 1, power=True),
    "电力安装预算书带取费": budgetsheet("安装工程预算书(带取费)", 10, power=True),
    # The waterway template's dredging works.
    "疏浚工程预算书带取费": budgetsheet("疏浚工程预算书(带取费)", 1),
    "清单项目定额组成表": billlist(),
    "单位工程汇总表": unitsummary(),
    "单位工程费用表带项目汇总": projectsummary(),
    "工料机汇总表主材材料": resourcesummary("分部分项工料机汇总表(主材材料)"),
    "工料机汇总表主材设备": resourcesummary("分部分项工料机汇总表(主材设备)"),
    "工料机汇总表主材及设备": resourcesummary("分部分项工料机汇总表(主材及设备)"),
    "工料机汇总表分类": resourcesummary("分部分项工料机汇总表(分类)"),
    "工料机汇总表不计设备": resourcesummary("分部分项工料机汇总表(不计设备)"),
    "材料价差表分实体及措施": pricedifference(),
    "费用预算表": feebudget(),
    "编制年价差计算表": yeardifference("编制年价差计算表"),
    "编制年价差计算表明细": yeardifference("编制年价差计算表明细"),
}

# Folder "03" of the bid (2) and budget (4) classes, folder "02" of the
# power-profile class (5).
_LIST = [
    ("0301", "建筑工程预算书(带取费)", "预算书带取费", "1"),
    ("0302", "措施项目预算书(带取费)", "措施预算书带取费", "10"),
    ("0303", "清单项目定额组成表", "清单项目定额组成表", "1"),
    ("0304", "单位工程汇总表", "单位工程汇总表", "13"),
    ("0305", "单位工程费用表带项目汇总", "单位工程费用表带项目汇总", "13"),
    ("0306", "分部分项工料机汇总表(主材材料)", "工料机汇总表主材材料", "12"),
    ("0307", "分部分项工料机汇总表(主材设备)", "工料机汇总表主材设备", "12"),
    ("0308", "分部分项工料机汇总表(主材及设备)", "工料机汇总表主材及设备", "12"),
    ("0309", "分部分项工料机汇总表(分类)", "工料机汇总表分类", "12"),
    ("0310", "分部分项工料机汇总表(不计设备)", "工料机汇总表不计设备", "12"),
    ("0311", "材料价差表(分实体及措施)", "材料价差表分实体及措施", "12"),
]
# A bill of quantities prices its sheets at market prices: its budget sheets
# print their costs at those prices.
_BILL_FILES = {"预算书带取费": "清单预算书带取费", "措施预算书带取费": "清单措施预算书带取费"}
# The bill list (清单项目定额组成表) lists a sheet's bills with their quotas:
# a quota budget (class 4) has no bills, so its catalogue leaves it out.
_BILLS_ONLY = ["清单项目定额组成表"]
CATALOGUE = []
for _cls in (2, 4):
    CATALOGUE.append((_cls, "03", 2, "预算书及汇总", None, None))
    CATALOGUE += [(_cls, code, 1, title, _BILL_FILES.get(file, file) if _cls == 2 else file, bti)
                  for code, title, file, bti in _LIST if _cls == 2 or title not in _BILLS_ONLY]
CATALOGUE += [
    (5, "02", 2, "电力预算报表", None, None),
    (5, "0201", 1, "费用预算表", "费用预算表", "13"),
    (5, "0202", 1, "编制年价差计算表", "编制年价差计算表", "13"),
    (5, "0203", 1, "编制年价差计算表明细", "编制年价差计算表明细", "13"),
]
# The fee budget puts the power works' divisions side by side and states the
# investment per unit of the project's size (km of line, kV of a
# substation): only the power templates carry it, not the building ones.
POWER_ONLY = ["费用预算表"]
