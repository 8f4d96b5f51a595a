-- 演示建筑装饰定额: related items, production items, specialties and fee-rate notes.
-- Demo data (演示数据): consistent with this library's codes and prices, not the tables of any published quota.
-- Kept apart from the generated scripts: tools/demo_data does not write this file.

-- Production items: the concrete that a cast-in-place item consumes, supplied and carried to the pour (10 m3 of
-- mix a unit, labour of the site transport, water for cleaning). The base costs equal the compositions and the
-- overheads are 15 %, 13 %, 11 % and 9 % of labour and machines, as in the rest of the library; the main item
-- gives up its own mix when such an item is added, so the concrete is counted once.
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (153, 'A3-31', '现浇混凝土供料 C30 碎石20 含场内运输', '10m3', 138, 3252.45, 0, 20.7, 17.94, 15.18, 12.42, '003001004', 'Ajzzj', 'A3-31', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-31', '000101', 1.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-31', '401004', 10, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-31', '020501', 0.3, 0);
INSERT INTO "dePAG" ("deh", "nr", "fz", "kw") VALUES ('A3-31', '1. 混凝土供料；2. 场内水平运输至浇筑点。', NULL, NULL);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (154, 'A3-32', '现浇混凝土供料 C25 碎石20 含场内运输', '10m3', 138, 3074.45, 0, 20.7, 17.94, 15.18, 12.42, '003001004', 'Ajzzj', 'A3-32', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-32', '000101', 1.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-32', '401003', 10, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-32', '020501', 0.3, 0);
INSERT INTO "dePAG" ("deh", "nr", "fz", "kw") VALUES ('A3-32', '1. 混凝土供料；2. 场内水平运输至浇筑点。', NULL, NULL);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (155, 'A3-33', '现浇混凝土供料 C20 碎石20 含场内运输', '10m3', 138, 2896.45, 0, 20.7, 17.94, 15.18, 12.42, '003001004', 'Ajzzj', 'A3-33', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-33', '000101', 1.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-33', '401002', 10, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-33', '020501', 0.3, 0);
INSERT INTO "dePAG" ("deh", "nr", "fz", "kw") VALUES ('A3-33', '1. 混凝土供料；2. 场内水平运输至浇筑点。', NULL, NULL);

-- Specialties offered as filters of 关联相关子目; the first record stands for "all" and is not offered.
CREATE TABLE "GLZYB" ("ZYID" Long Integer, "ZYMC" Text(50) COLLATE NOCASE);
INSERT INTO "GLZYB" VALUES (0, '全部专业');
INSERT INTO "GLZYB" VALUES (1, '建筑');
INSERT INTO "GLZYB" VALUES (2, '装饰');

-- Formwork that follows a cast-in-place concrete item, with its contact area per m3 of concrete (ZHXS):
-- placement 2 goes into the 分部 of the measure sheet numbered ZYH, placement 1 beside the concrete item.
CREATE TABLE "GJZMGLB" ("YZMID" Long Integer, "YCLH" Text(20) COLLATE NOCASE, "ZYID" Long Integer, "ZHXS" Double, "ZMTZ" Text(100) COLLATE NOCASE, "GLLB" Text(10) COLLATE NOCASE, "MBZMID" Long Integer, "ZYH" Text(20) COLLATE NOCASE);
INSERT INTO "GJZMGLB" VALUES (47, NULL, 1, 10, '矩形柱模板 胶合板 钢支撑', '2', 142, '1');
INSERT INTO "GJZMGLB" VALUES (50, NULL, 1, 8.3, '矩形梁模板 胶合板 钢支撑', '1', 144, '1');
INSERT INTO "GJZMGLB" VALUES (54, NULL, 1, 8.1, '有梁板模板 胶合板 钢支撑', '2', 147, '1');
INSERT INTO "GJZMGLB" VALUES (54, NULL, 1, 0.25, '有梁板 梁侧模板', '2', 144, '1');
INSERT INTO "GJZMGLB" VALUES (55, NULL, 1, 8.6, '平板模板 胶合板 钢支撑', '1', 148, '1');

-- Production links: 圈梁 A3-9 always takes its C20 concrete (401002) from A3-33; 直形墙 A3-11 chooses the
-- supplying item by concrete class and aggregate size (GLZMID 0).
CREATE TABLE "zmglb" ("YZMID" Long Integer, "ifjdzm" Integer, "YSZMID" Text(20) COLLATE NOCASE, "GLZMID" Long Integer);
INSERT INTO "zmglb" VALUES (51, 0, '401002', 155);
INSERT INTO "zmglb" VALUES (53, -1, '401004', 0);

CREATE TABLE "tcllbmc" ("lb" Long Integer, "mc" Text(50) COLLATE NOCASE);
INSERT INTO "tcllbmc" VALUES (1, 'C20');
INSERT INTO "tcllbmc" VALUES (2, 'C25');
INSERT INTO "tcllbmc" VALUES (3, 'C30');
CREATE TABLE "szlbmc" ("lb" Long Integer, "mc" Text(50) COLLATE NOCASE);
INSERT INTO "szlbmc" VALUES (1, '碎石20');
INSERT INTO "szlbmc" VALUES (2, '碎石40');
CREATE TABLE "zzzmmxb" ("tcllb" Long Integer, "szlb" Long Integer, "zmid" Long Integer);
INSERT INTO "zzzmmxb" VALUES (3, 1, 153);
INSERT INTO "zzzmmxb" VALUES (2, 1, 154);
INSERT INTO "zzzmmxb" VALUES (1, 1, 155);

-- Fee-rate notes (费率信息) of the demo library's fee programs: the rates the demo templates use.
CREATE TABLE "flxx" ("id" Long Integer, "PID" Long Integer, "ORD" Long Integer, "FLMC" Text(100) COLLATE NOCASE, "FLXX" Memo Text COLLATE NOCASE);
INSERT INTO "flxx" VALUES (1, 0, 1, '费率说明（演示数据）', '本库费率为演示数据，与演示模板的取费程序一致，不作计价依据。');
INSERT INTO "flxx" VALUES (2, 0, 2, '管理费', '管理费按人工费与机械费之和计取。');
INSERT INTO "flxx" VALUES (3, 2, 1, '一类地区', '管理费率 15%（子目中的 ylglf）。');
INSERT INTO "flxx" VALUES (4, 2, 2, '二类地区', '管理费率 13%（子目中的 elglf）。');
INSERT INTO "flxx" VALUES (5, 2, 3, '三类地区', '管理费率 11%（子目中的 slglf）。');
INSERT INTO "flxx" VALUES (6, 0, 3, '措施项目费', NULL);
INSERT INTO "flxx" VALUES (7, 6, 1, '安全文明施工费', '按分部分项工程费计取，费率见措施项目表。');
INSERT INTO "flxx" VALUES (8, 7, 1, '建筑工程', '安全文明施工费率 3.18%[建筑工程]|2.8%[装饰工程]');
INSERT INTO "flxx" VALUES (9, 0, 4, '税金', '增值税一般计税方法，税率 9%，计税基础为税前工程造价，只计一次。');
