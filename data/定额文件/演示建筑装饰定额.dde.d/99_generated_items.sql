-- 演示建筑装饰定额: the rules of the automatic items of power-line work and the quota items they insert.
-- Demo data (演示数据): consistent with this library's codes and prices, not the rules or tables of any
-- published quota. Kept apart from the generated scripts: tools/demo_data does not write this file.
--
-- Site transport (自动统计工地运输定额): one rule per material class (tjb.SUBTYPE), weight range of a piece
-- (kg, "a~b" more than a and at most b, "a" more than a) and carrier. 工程量 names after its "=" the
-- transport quantity the item takes; a condition reads a quantity by its quoted name.
CREATE TABLE "auto" ("id" Long Integer, "表格名称" Text(50) COLLATE NOCASE, "范围" Text(50) COLLATE NOCASE, "修改" YesNo Integer, "类别" Short Integer, "定额号1" Text(20) COLLATE NOCASE, "判断1" Text(255) COLLATE NOCASE, "判断2" Text(255) COLLATE NOCASE, "判断3" Text(255) COLLATE NOCASE, "判断4" Text(255) COLLATE NOCASE, "判断5" Text(255) COLLATE NOCASE, "判断6" Text(255) COLLATE NOCASE, "工程量" Text(100) COLLATE NOCASE);
INSERT INTO "auto" VALUES (1, '钢材', '0~1000', 0, 0, 'A10-92', '''人力运距''>0', NULL, NULL, NULL, NULL, NULL, '人力运输量=人力重量');
INSERT INTO "auto" VALUES (2, '钢材', '0~1000', 0, 0, 'A10-93', '''汽车运距''>0', NULL, NULL, NULL, NULL, NULL, '汽车运输量=汽车重量');
INSERT INTO "auto" VALUES (3, '钢材', '0~1000', 0, 0, 'A10-94', '''汽车质量''>0', NULL, NULL, NULL, NULL, NULL, '汽车装卸量=汽车质量');
INSERT INTO "auto" VALUES (4, '钢材', '1000', 0, 0, 'A10-93', '''汽车运距''>0', NULL, NULL, NULL, NULL, NULL, '汽车运输量=汽车重量');
INSERT INTO "auto" VALUES (5, '钢材', '1000', 0, 0, 'A10-94', '''汽车质量''>0', NULL, NULL, NULL, NULL, NULL, '汽车装卸量=汽车质量');
INSERT INTO "auto" VALUES (6, '一般材料', '0', 0, 0, 'A10-92', '''人力运距''>0', NULL, NULL, NULL, NULL, NULL, '人力运输量=人力重量');
INSERT INTO "auto" VALUES (7, '一般材料', '0', 0, 0, 'A10-93', '''汽车运距''>0', NULL, NULL, NULL, NULL, NULL, '汽车运输量=汽车重量');
INSERT INTO "auto" VALUES (8, '水泥', '0', 0, 0, 'A10-92', '''人力运距''>0', NULL, NULL, NULL, NULL, NULL, '人力运输量=人力重量');
INSERT INTO "auto" VALUES (9, '水泥', '0', 0, 0, 'A10-93', '''汽车运距''>0', NULL, NULL, NULL, NULL, NULL, '汽车运输量=汽车重量');
INSERT INTO "auto" VALUES (10, '砂石', '0', 0, 0, 'A10-92', '''人力运距''>0', NULL, NULL, NULL, NULL, NULL, '人力运输量=人力重量');
INSERT INTO "auto" VALUES (11, '砂石', '0', 0, 0, 'A10-93', '''汽车运距''>0', NULL, NULL, NULL, NULL, NULL, '汽车运输量=汽车重量');
-- The weight classes of site transport (送电工程工地运输重量/工程量计算表): a class takes the main materials of
-- its types (tjb.SUBTYPE, 类型1 … 类型8), steel split by the weight of one piece (kg), and its transport weight
-- is the class's weight raised by the packing factor, in t.
CREATE TABLE "工地运输计算表" ("行" Long Integer, "序号" Text(10) COLLATE NOCASE, "材料大类" Text(50) COLLATE NOCASE, "材料类别" Text(50) COLLATE NOCASE, "单位" Text(20) COLLATE NOCASE, "类型1" Text(50) COLLATE NOCASE, "类型2" Text(50) COLLATE NOCASE, "类型3" Text(50) COLLATE NOCASE, "类型4" Text(50) COLLATE NOCASE, "类型5" Text(50) COLLATE NOCASE, "类型6" Text(50) COLLATE NOCASE, "类型7" Text(50) COLLATE NOCASE, "类型8" Text(50) COLLATE NOCASE, "fb1" Double, "fb2" Double, "fb3" Double, "fb4" Double, "fb5" Double, "fb6" Double, "fb7" Double, "fb8" Double, "fb9" Double, "fb10" Double, "合计" Double, "包装系数" Double, "运输重量" Double);
INSERT INTO "工地运输计算表" ("行", "序号", "材料大类", "材料类别", "单位", "类型1", "包装系数") VALUES (1, '1', '钢材', '1000kg以内', 't', '钢材', 1);
INSERT INTO "工地运输计算表" ("行", "序号", "材料大类", "材料类别", "单位", "类型1", "包装系数") VALUES (2, '2', '钢材', '1000kg以上', 't', '钢材', 1);
INSERT INTO "工地运输计算表" ("行", "序号", "材料大类", "材料类别", "单位", "类型1", "包装系数") VALUES (3, '3', '一般材料', '一般材料', 't', '一般材料', 1.05);
INSERT INTO "工地运输计算表" ("行", "序号", "材料大类", "材料类别", "单位", "类型1", "类型2", "包装系数") VALUES (4, '4', '砂石水泥', '砂石、水泥', 't', '砂石', '水泥', 1.01);
-- Steel fabrication (自动统计钢筋制作子目): the steel resource an item consumes becomes a fabrication item under
-- the item's parent; xs is the steel a unit of the fabrication item consumes, as in its composition.
CREATE TABLE "gjde" ("deh" Text(20) COLLATE NOCASE, "cjid" Text(20) COLLATE NOCASE, "xs" Double);
INSERT INTO "gjde" VALUES ('A3-19', '010101', 1.025);
INSERT INTO "gjde" VALUES ('A3-21', '010103', 1.025);
-- The site-transport items, per tonne-kilometre carried or tonne loaded. Base costs equal the compositions;
-- the overheads are 15 %, 13 %, 11 % and 9 % of labour and machines, as in the rest of the library.
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (44, '010005000', '00100005', '五、工地运输', '装置性材料自仓库运至施工地点，按运输重量(t)乘运距(km)计算；装卸按运输重量计算。');
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃", "ZMLB", "JBDW", "FACTOR", "FYWJ") VALUES (192, 'A10-92', '人力运输 装置性材料', 't·km', 126.5, 1.16, 0, 18.98, 16.45, 13.92, 11.39, '010005000', 'Ajzzj', 'A10-92', '', 0, 1, 't·km', 1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-92', '000101', 1.3, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-92', '000102', 0.05, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-92', '010302', 0.2, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃", "ZMLB", "JBDW", "FACTOR", "FYWJ") VALUES (193, 'A10-93', '汽车运输 装置性材料', 't·km', 1.84, 0.29, 12.21, 2.11, 1.83, 1.55, 1.26, '010005000', 'Ajzzj', 'A10-93', '', 0, 1, 't·km', 1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-93', '000101', 0.02, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-93', '010302', 0.05, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-93', '301005', 0.02, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃", "ZMLB", "JBDW", "FACTOR", "FYWJ") VALUES (194, 'A10-94', '汽车装卸 装置性材料', 't', 23, 0.58, 12.21, 5.28, 4.58, 3.87, 3.17, '010005000', 'Ajzzj', 'A10-94', '', 0, 1, 't', 1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-94', '000101', 0.25, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-94', '010302', 0.1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-94', '301005', 0.02, 0);
-- A tower foundation whose composition holds its reinforcing steel: the steel-fabrication rule moves that
-- steel into A3-21 under the foundation's parent. Base costs: A3-3 plus 0.8 t of 螺纹钢 at 3950.
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃", "ZMLB", "JBDW", "FACTOR", "FYWJ") VALUES (195, 'A3-34', '铁塔基础 现浇混凝土 含钢筋', '10m3', 797.18, 6110.48, 171.12, 145.25, 125.88, 106.51, 87.15, '003001001', 'Ajzzj', 'A3-34', '', 0, 1, '10m3', 1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") SELECT 'A3-34', "cjid", "sl", "flag" FROM "decjb" WHERE "deh" = 'A3-3' ORDER BY "id";
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-34', '010103', 0.8, 0);
