-- 电力预算 建筑工程(2001): the terrain increase (地形增加费) of the library's works. Demo data (演示数据): plausible
-- and consistent with this library's chapters, not the rules or rates of any published quota.
--
-- The works of a site on hills or in mountains cost more labour and machine time than on flat ground. The fee
-- of a quota item is its labour cost (人工地形增加费) and its machine cost (机械地形增加费), each times the
-- project's composite terrain factor: the rule 按地形综合系数 of each section takes the 合计 (per cent) of the
-- project's terrain row of that name (工程信息 → 综合地形增加系数: each terrain's increase times its share of
-- the site), and the fee page's 地形系数 applies it. Without a terrain typed (all flat) the rate is 0.
--
-- The chapters of the quotas, numbered: 1 土石方, 2 基础, 3 构支架.
UPDATE "deb" SET "zj" = '1' WHERE "sybh" LIKE '001%';
UPDATE "deb" SET "zj" = '2' WHERE "sybh" LIKE '002%';
UPDATE "deb" SET "zj" = '3' WHERE "sybh" LIKE '003%';
CREATE TABLE "fbmc" ("id" Long Integer, "fbid" Text(20) COLLATE NOCASE, "mc" Text(100) COLLATE NOCASE);
INSERT INTO "fbmc" VALUES (1, '1', '土石方工程');
INSERT INTO "fbmc" VALUES (2, '2', '基础工程');
INSERT INTO "fbmc" VALUES (3, '3', '构支架工程');
-- The rules: one section a cost, each all to its own cost (share 100 %). No rule 无: choosing 无 writes no
-- fee line.
CREATE TABLE "DEAZJJFB1" ("id" Long Integer, "LBMC" Text(50) COLLATE NOCASE, "ZJID" Text(20) COLLATE NOCASE,
  "QFMC" Text(100) COLLATE NOCASE, "QFJS" Text(50) COLLATE NOCASE, "FL" Double, "RGFL" Double, "CLFL" Double,
  "JXFL" Double, "QTFL" Double, "HzPage" Text(50) COLLATE NOCASE, "ORD" Long Integer, "LB" Long Integer);
INSERT INTO "DEAZJJFB1" VALUES (1, '人工地形增加费', '1', '按地形综合系数', 'rgfhj', 0, 100, 0, 0, 0, '子目费用', 1, 1);
INSERT INTO "DEAZJJFB1" VALUES (2, '人工地形增加费', '2', '按地形综合系数', 'rgfhj', 0, 100, 0, 0, 0, '子目费用', 1, 1);
INSERT INTO "DEAZJJFB1" VALUES (3, '人工地形增加费', '3', '按地形综合系数', 'rgfhj', 0, 100, 0, 0, 0, '子目费用', 1, 1);
INSERT INTO "DEAZJJFB1" VALUES (4, '机械地形增加费', '1', '按地形综合系数', 'jxfhj', 0, 0, 0, 100, 0, '子目费用', 1, 2);
INSERT INTO "DEAZJJFB1" VALUES (5, '机械地形增加费', '2', '按地形综合系数', 'jxfhj', 0, 0, 0, 100, 0, '子目费用', 1, 2);
INSERT INTO "DEAZJJFB1" VALUES (6, '机械地形增加费', '3', '按地形综合系数', 'jxfhj', 0, 0, 0, 100, 0, '子目费用', 1, 2);
-- The terrain names of each chapter and section (dsmc): the key of a chapter's own terrain factor, which a
-- project may hold in 综合地形增加系数 (by this id) in place of the project-wide one. The demo templates hold
-- none, so every chapter takes the project-wide factor.
CREATE TABLE "dsmc" ("id" Long Integer, "zj" Text(20) COLLATE NOCASE, "mc1" Text(50) COLLATE NOCASE);
INSERT INTO "dsmc" VALUES (1, 'j1', '人工地形增加费');
INSERT INTO "dsmc" VALUES (2, 'j2', '人工地形增加费');
INSERT INTO "dsmc" VALUES (3, 'j3', '人工地形增加费');
INSERT INTO "dsmc" VALUES (4, 'j1', '机械地形增加费');
INSERT INTO "dsmc" VALUES (5, 'j2', '机械地形增加费');
INSERT INTO "dsmc" VALUES (6, 'j3', '机械地形增加费');
-- The table of automatic items (AUTO), which a power library carries: this building library generates no
-- item (it holds no rule); the table tells the program that the library rates its fees by terrain.
CREATE TABLE "AUTO" ("id" Long Integer, "表格名称" Text(50) COLLATE NOCASE, "范围" Text(50) COLLATE NOCASE,
  "修改" YesNo Integer, "类别" Short Integer, "定额号1" Text(20) COLLATE NOCASE, "判断1" Text(255) COLLATE NOCASE,
  "判断2" Text(255) COLLATE NOCASE, "判断3" Text(255) COLLATE NOCASE, "判断4" Text(255) COLLATE NOCASE,
  "判断5" Text(255) COLLATE NOCASE, "判断6" Text(255) COLLATE NOCASE, "工程量" Text(100) COLLATE NOCASE);
