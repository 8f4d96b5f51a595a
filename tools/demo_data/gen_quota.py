"""Writes the SQL of the demo quota library 演示建筑装饰定额.dde."""
import os

from decimal import Decimal

from common import Script, about_table, amount, dec, money, q
import quota_items as qi
import quota_resources as qr

LIBRARY = "演示建筑装饰定额"
LETTER = "A"
FEE_CODE = "jzzj"  # fylist.zj of fee file 1 in the shipped templates
CRLF = " || char(13, 10) || "
# 企业管理费 per item, % of labour + machine, for 一类, 二类, 三类 and 四类 (deb
# ylglf, elglf, slglf, sl1glf): the same rates as the templates' fee programs.
OVERHEAD_RATES = (Decimal(15), Decimal(13), Decimal(11), Decimal(9))

WORK = {
    "001001001": "1. 挖土、装土或抛土于槽边1m以外；2. 修整底边；3. 槽、坑底夯实。",
    "001001002": "1. 挖土、装车或堆放；2. 推土机集土；3. 清理机下余土；4. 人工清底修坡。",
    "001002000": "1. 取土、铺土、平土；2. 分层夯实或碾压；3. 洒水。",
    "002001000": "1. 调、运、铺砂浆；2. 运砖、砌砖；3. 安放砌体内钢筋、预制过梁板、垫块。",
    "002002000": "1. 调、运、铺砂浆；2. 运、砌砌块；3. 镶砌标准砖；4. 安放拉结筋。",
    "002003000": "1. 选石、修石；2. 调、运砂浆；3. 砌石、勾缝。",
    "002004000": "1. 清理基层；2. 拌和、铺设垫层材料；3. 找平、夯实。",
    "003001001": "1. 混凝土搅拌、运输、浇捣；2. 养护。",
    "003001002": "1. 混凝土搅拌、运输、浇捣；2. 养护。",
    "003001003": "1. 混凝土搅拌、运输、浇捣；2. 养护。",
    "003001004": "1. 混凝土搅拌、运输、浇捣；2. 养护；3. 抹面。",
    "003002000": "1. 钢筋制作、绑扎、安装；2. 焊接；3. 浇捣混凝土时钢筋维护。",
    "004001000": "1. 门安装、校正；2. 五金安装；3. 周边塞缝。",
    "004002000": "1. 窗安装、校正；2. 周边发泡塞缝；3. 打胶。",
    "004003000": "1. 基层清理；2. 制作、安装；3. 清理。",
    "005001000": "1. 清理基层；2. 铺设、固定；3. 安装配件。",
    "005002000": "1. 清理基层；2. 刷基层处理剂；3. 铺贴卷材或涂刷涂料；4. 收头。",
    "006001000": "1. 清理基层；2. 调运砂浆或混凝土；3. 抹平、压实、养护。",
    "006002000": "1. 清理基层；2. 调运砂浆；3. 锯板修边；4. 铺贴、擦缝、清理。",
    "006003000": "1. 清理基层；2. 调运砂浆；3. 铺贴或抹面；4. 擦缝、养护。",
    "007001000": "1. 清理、修补基层；2. 调运砂浆；3. 分层抹灰找平、压光。",
    "007002000": "1. 清理基层；2. 调运砂浆或粘结剂；3. 选料、切割、镶贴；4. 擦缝、清洁面层。",
    "008001000": "1. 清理基层；2. 调运砂浆；3. 抹灰找平、压光。",
    "008002000": "1. 定位、弹线；2. 安装吊筋、龙骨或面层；3. 校正、清理。",
    "009001000": "1. 清扫、打磨；2. 刷底油、刮腻子；3. 刷油漆。",
    "009002000": "1. 清扫、打磨；2. 刮腻子；3. 刷或喷涂料。",
    "010001000": "1. 场内外材料搬运；2. 搭、拆脚手架及上下翻板子；3. 拆除后材料堆放。",
    "010002000": "1. 模板制作、安装、拆除；2. 刷隔离剂；3. 场内外运输。",
}
# Items without 工作内容 (the chapter note says it all).
NO_WORK = {"A4-4", "A4-5", "A10-15", "A10-16"}
REMARKS = {
    "A1-1": "挖土深度超过1.5m时，人工乘以系数1.10。",
    qi.DUMP_BASE: "运距超过1km时，每增加1km按本章“每增加1km”子目计算。",
    "A2-9": "砌块墙中的标准砖镶砌已包括在定额内。",
    "A3-12": "有梁板中的梁与板的混凝土合并计算。",
    "A5-7": "涂膜厚度每增减0.5mm，按本章相应子目调整。",
    "A6-1": "找平层厚度每增减5mm，按本章相应子目调整。",
    "A10-1": "综合脚手架已包括内、外墙砌筑及装饰用脚手架。",
    "A6-10": "人工费含石材铺贴地区补贴150.00元/100m2，高于按人工消耗量计算的人工费；套用后的差额列入人工调整。",
    "A10-17": "包括塔式起重机进出场运输及安装、拆卸、试运转；基础另行计算。",
}
ERRATA = {
    "A3-21": "2024年勘误：电焊条用量由6.80kg改为7.20kg。",
    "A7-2": "2024年勘误：钢丝网用量改为12.00m2。",
}


def items_by_code():
    return {code: (n + 1, row) for n, row in enumerate(qi.ITEMS) for code in [row[1]]}


def counted(code, cls):
    """The library's sc flag: whether a resource is counted in the unit's
    价差 and in the resource summaries. The resource summary lists a mix and
    a machine shift with a composition beside their components, and prices
    them from those components, so the components count and the composite
    does not (as the program's 输出机械台班二次材料 sets machines). A resource
    priced as a per cent of others (其他材料) counts: the item's 材料费 holds
    it, and its amount is in no other resource of the summary."""
    if cls == 4:
        return False
    return not (cls == 3 and code in qr.MACHINES)


def threeclass(code):
    """The three-materials class (sdc, SCXS) of a resource: the main
    materials a cost engineer lists (steel, reinforcement, timber and cement
    by their class, the few others the region names as 1) carry theirs; any
    other resource, labour and machines above all, none: the program makes
    every resource with a class a main material (主要材料)."""
    return qr.THREE.get(code, (0, 0.0))


def costs(parts, prices, classes):
    s1 = s2 = s3 = Decimal(0)
    percent = Decimal(0)
    for code, quantity in parts:
        cls = classes[code]
        if code == qi.OTHER:
            percent += dec(quantity)
        elif cls == 1:
            s1 += amount(quantity, prices[code])
        elif cls in (2, 4, 5):
            s2 += amount(quantity, prices[code])
        elif cls == 3:
            s3 += amount(quantity, prices[code])
    return money(s1), money(s2 + s2 * percent / 100), money(s3)


def rules(by_code):
    """Conversion rules (hsxx): (zmid, hslb, tsxx, hsnr lines). A condition
    states each factor once: a factor on a whole class (人工, 材料, 机械) as
    the coefficient of its first line, a factor on one resource as an entry
    of that resource; never both, or the item takes the factor twice."""
    out = []
    ident = lambda code: by_code[code][0]
    for code, (_, row) in by_code.items():
        name, parts = row[2], dict(row[4])
        if code.startswith("A1-") and name.startswith("人工挖"):
            out.append((ident(code), 1, "人工挖湿土", ["rgxs=1.18"]))
        if name.startswith("人工挖沟槽"):
            out.append((ident(code), 17, "在有挡土板支撑下挖土", ["rgxs=1.43"]))
        if name.startswith("混水砖墙"):
            out.append((ident(code), 1, "弧形砖墙", ["rgxs=1.10", "020401||+0.276"]))
        if code == "A2-1":
            out.append((ident(code), 1, "设计采用水泥砂浆M7.5", ["djxs=1.00", "402001>402002"]))
        if code in ("A3-2", "A3-3"):
            out.append((ident(code), 1, "设计采用C25混凝土", ["djxs=1.00", "401002>401003"]))
        if code == "A2-9":
            out.append((ident(code), 1, "墙厚150mm", ["rgxs=1.05", "020403=9.690"]))
        if code in ("A8-3", "A8-4"):
            first = "050108" if code == "A8-3" else "050109"
            # The framing alone takes more: labour by the class, the
            # keel by its entry.
            out.append((ident(code), 1, "天棚面层为跌级", ["rgxs=1.10", first + "||*1.05"]))
        for mix in parts:
            if mix.startswith("401") and code not in (qi.RIGID_STEP, qi.FINE_STEP):
                alt = [mix] + [m for m in ("401001", "401002", "401003", "401004", "401005", "401006")
                               if m != mix]
                out.append((ident(code), 2, "混凝土换算", ["|".join(alt)]))
            elif mix.startswith("402") and mix != "402009" and code not in (qi.SCREED_STEP,):
                out.append((ident(code), 2, "砂浆换算", [mix + "|"]))
    steps = [
        (qi.SCREED_BASE, qi.SCREED_STEP, "水泥砂浆找平层厚度(mm)", "20", "5"),
        (qi.FINE_BASE, qi.FINE_STEP, "细石混凝土找平层厚度(mm)", "40", "5"),
        (qi.COAT_BASE, qi.COAT_STEP, "涂膜厚度(mm)", "2", "0.5"),
        (qi.RIGID_BASE, qi.RIGID_STEP, "刚性防水层厚度(mm)", "40", "10"),
        (qi.DUMP_BASE, qi.DUMP_STEP, "运距(km)", "1", "1"),
        ("A9-4", "A9-11", "刮腻子遍数", "2", "1"),
    ]
    for base, extra, text, value, step in steps:
        out.append((ident(base), 4, text, [value, "-", step, str(ident(extra))]))
    # A step quota with a condition beside its step rule.
    out.append((ident(qi.COAT_BASE), 1, "立面涂刷", ["rgxs=1.20"]))
    return out


def write(root):
    prices = qr.priced()
    classes = {r[0]: r[4] for r in qr.R}
    by_code = items_by_code()
    folder = os.path.join(root, "定额文件", LIBRARY + ".dde.d")
    head = "%s: %s\nGenerated by tools/demo_data/gen_demo.py; edit the generator, not this file."

    s = Script(head % (LIBRARY, "tables"))
    s.table("xtb", [("id", "long"), ("bb1", "text50"), ("bb2", "text50"), ("bb3", "text50"),
                    ("bb4", "text50"), ("bb5", "text50")])
    s.table("deb", [("id", "long"), ("deh", "text20"), ("mc", "text200"), ("dw", "text20"),
                    ("dergf", "double"), ("declf", "double"), ("dejxf", "double"), ("ylglf", "double"),
                    ("elglf", "double"), ("slglf", "double"), ("sl1glf", "double"), ("sybh", "text20"),
                    ("zj", "text20"), ("nrid", "text20"), ("gcflb", "text20"), ("跳跃", "yesno")])
    s.table("decjb", [("id", "auto"), ("deh", "text20"), ("cjid", "text20"), ("sl", "double"),
                      ("flag", "int")])
    s.table("cjb", [("id", "auto"), ("cjid", "text20"), ("mc", "text100"), ("xhgg", "text100"),
                    ("cj", "text50"), ("dw", "text20"), ("dedj", "double"), ("scdj", "double"),
                    ("nbdj", "double"), ("sybh", "text20"), ("sc", "yesno"), ("xs", "double"),
                    ("cjlb", "int"), ("sdc", "int"), ("sdcxs", "double"), ("SCBH", "text20"),
                    ("SCXS", "double")])
    s.table("cjphb", [("id", "auto"), ("phid", "text20"), ("cjid", "text20"), ("sl", "double")])
    s.table("deSYB", [("id", "long"), ("syID", "text20"), ("NodeId", "text40"), ("BTM", "text100"),
                      ("NOTE", "memo")])
    s.table("cjsyb", [("id", "long"), ("sybid", "text20"), ("NodeId", "text40"), ("btm", "text100")])
    s.table("dePAG", [("id", "auto"), ("deh", "text20"), ("nr", "memo"), ("fz", "memo"), ("kw", "memo")])
    s.table("hsxx", [("id", "long"), ("zmid", "long"), ("hslb", "int"), ("tsxx", "text100"),
                     ("hsnr", "memo")])
    # Work tables the composition readers and library windows fill.
    s.table("jcjs", [("cjid", "text20")])
    s.table("jcjs1", [("cjid1", "text20"), ("cjid", "text20"), ("gcl", "double")])
    s.table("rcj", [("cjid", "text20"), ("dedj", "double"), ("scdj", "double"), ("nbdj", "double"),
                    ("cj", "text50"), ("gcl", "double")])
    s.table("cljc", [("debh", "text20")])
    about_table(s, LIBRARY + "（演示定额库）", prices=True)
    s.write(os.path.join(folder, "00_tables.sql"))

    s = Script(head % (LIBRARY, "version rows: 三大材, management classes, earthwork defaults"))
    s.rows("xtb", ["id", "bb1", "bb2", "bb3", "bb4", "bb5"], [
        (1, "三大材", "", qr.SUPPLEMENT, qr.SUPPLEMENT, qr.SUPPLEMENT),
        (2, "一类", "二类", "三类", None, None),
        (3, "", "1000", "200", None, None),
    ])
    s.write(os.path.join(folder, "10_version.sql"))

    s = Script(head % (LIBRARY, "resources, material chapters, mix and machine compositions"))
    s.rows("cjsyb", ["id", "sybid", "NodeId", "btm"],
           [(n + 1, sy, node, btm) for n, (sy, node, btm) in enumerate(qr.CHAPTERS)])
    rows = []
    for code, name, model, unit, cls, chapter, _ in qr.R:
        price = prices[code]
        sdc, scxs = threeclass(code)
        rows.append((code, name, model, "", unit, price, price, price, chapter, counted(code, cls), 1.0, cls,
                     sdc, scxs, str(sdc), scxs))
    s.rows("cjb", ["cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb",
                   "sdc", "sdcxs", "SCBH", "SCXS"], rows)
    for table in (qr.MIXES, qr.MACHINES):
        s.rows("cjphb", ["phid", "cjid", "sl"], [(code, c, float(a)) for code, parts in table.items()
                                                 for c, a in parts])
    s.write(os.path.join(folder, "20_resources.sql"))

    s = Script(head % (LIBRARY, "chapters and items with their compositions"))
    s.rows("deSYB", ["id", "syID", "NodeId", "BTM", "NOTE"],
           [(n + 1, sy, node, btm, note or None) for n, (sy, node, btm, note) in enumerate(qi.CHAPTERS)])
    deb = []
    decjb = []
    for n, (syid, code, name, unit, parts) in enumerate(qi.ITEMS):
        rg, cl, jx = costs(parts, prices, classes)
        extra = qi.ADJUSTED.get(code)
        if extra:
            rg, cl, jx = (money(dec(v) + Decimal(x)) for v, x in zip((rg, cl, jx), extra))
        base = dec(rg) + dec(jx)
        fees = [money(base * rate / 100) for rate in OVERHEAD_RATES]
        deb.append((n + 1, code, name, unit, rg, cl, jx, *fees, syid, LETTER + FEE_CODE, code, "", False))
        decjb.extend((code, c, float(a), 0) for c, a in parts)
    s.rows("deb", ["id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf",
                   "sybh", "zj", "nrid", "gcflb", "跳跃"], deb)
    s.rows("decjb", ["deh", "cjid", "sl", "flag"], decjb)
    s.write(os.path.join(folder, "30_items.sql"))

    s = Script(head % (LIBRARY, "notes: work contents, remarks, errata"))
    notes = []
    for syid, code, *_ in qi.ITEMS:
        work = None if code in NO_WORK else WORK.get(syid)
        fz, kw = REMARKS.get(code), ERRATA.get(code)
        if work or fz or kw:
            notes.append((code, work, fz, kw))
    s.rows("dePAG", ["deh", "nr", "fz", "kw"], notes)
    s.write(os.path.join(folder, "40_notes.sql"))

    s = Script(head % (LIBRARY, "conversion rules: conditions (1, 17), mixes (2), steps (4)"))
    for n, (zmid, kind, text, lines) in enumerate(rules(by_code)):
        content = CRLF.join(q(line) for line in lines)
        s.add('INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (%d, %d, %d, %s, %s);'
              % (n + 1, zmid, kind, q(text), content))
    s.write(os.path.join(folder, "50_rules.sql"))
    return prices, classes
