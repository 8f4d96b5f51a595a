-- 演示建筑装饰定额: earthwork rules of the earthwork page (tbl土方计算) and the category lists of the
-- sheet columns hzlb1 / hzlb2. Demo data (演示数据): plausible and consistent with the trench and pit quotas
-- A1-4 … A1-15 of this library, not the rules of any published quota.
-- Kept apart from the generated scripts: tools/demo_data does not write this file.

-- Defaults of a foundation type: working space (CZYD), length, width, depth and the volume of one pit.
CREATE TABLE "T_Spilth" ("Category" Text(50) COLLATE NOCASE, "Spilth" Double, "Length" Double, "Width" Double, "Heigh" Double, "gs1" Text(255) COLLATE NOCASE);
INSERT INTO "T_Spilth" VALUES ('沟槽', 0.3, NULL, 0.8, 1.5, '(W+2*CZYD+FPXS*H)*H*L');
INSERT INTO "T_Spilth" VALUES ('基坑', 0.3, 2.0, 2.0, 1.5, '(L+2*CZYD+FPXS*H)*(W+2*CZYD+FPXS*H)*H+FPXS*FPXS*H*H*H/3');
INSERT INTO "T_Spilth" VALUES ('2', 0.2, 1.6, 1.6, 2.0, '(L+2*CZYD+FPXS*H)*(W+2*CZYD+FPXS*H)*H+FPXS*FPXS*H*H*H/3');

-- Slope coefficient by soil type: no slope up to the depth where sloping starts, then 1:xs. Tried in table order.
CREATE TABLE "T_xs" ("TZ" Text(50) COLLATE NOCASE, "fh" Text(10) COLLATE NOCASE, "Heigh" Double, "xs" Double);
INSERT INTO "T_xs" VALUES ('一、二类土', '<=', 1.2, 0);
INSERT INTO "T_xs" VALUES ('一、二类土', '>', 1.2, 0.5);
INSERT INTO "T_xs" VALUES ('三类土', '<=', 1.5, 0);
INSERT INTO "T_xs" VALUES ('三类土', '>', 1.5, 0.33);
INSERT INTO "T_xs" VALUES ('四类土', '<=', 2.0, 0);
INSERT INTO "T_xs" VALUES ('四类土', '>', 2.0, 0.25);

-- Tower foundations (page kind 2): volume per 100 pieces and length by foundation type and method (1 人工, 2 机械).
CREATE TABLE "T_DLTSFFLB" ("JCXS" Text(50) COLLATE NOCASE, "FSFF" Double, "TFL" Double, "CD" Double, "HJ" Double);
INSERT INTO "T_DLTSFFLB" VALUES ('台阶式基础', 1, 1250, 2.4, 1250);
INSERT INTO "T_DLTSFFLB" VALUES ('台阶式基础', 2, 1380, 2.6, 1380);
INSERT INTO "T_DLTSFFLB" VALUES ('板式基础', 1, 1860, 3.2, 1860);
INSERT INTO "T_DLTSFFLB" VALUES ('板式基础', 2, 2040, 3.4, 2040);

-- Quota of an earthwork row by foundation type, soil type and depth band; type '2' is the tower-foundation page.
CREATE TABLE "T_deh" ("JCLX" Text(50) COLLATE NOCASE, "tz" Text(50) COLLATE NOCASE, "Heigh1" Double, "Heigh2" Double, "deh" Text(20) COLLATE NOCASE);
INSERT INTO "T_deh" VALUES ('沟槽', '一、二类土', 0, 2, 'A1-4');
INSERT INTO "T_deh" VALUES ('沟槽', '三类土', 0, 2, 'A1-5');
INSERT INTO "T_deh" VALUES ('沟槽', '四类土', 0, 2, 'A1-6');
INSERT INTO "T_deh" VALUES ('沟槽', '一、二类土', 2, 4, 'A1-7');
INSERT INTO "T_deh" VALUES ('沟槽', '三类土', 2, 4, 'A1-8');
INSERT INTO "T_deh" VALUES ('沟槽', '四类土', 2, 4, 'A1-9');
INSERT INTO "T_deh" VALUES ('基坑', '一、二类土', 0, 2, 'A1-10');
INSERT INTO "T_deh" VALUES ('基坑', '三类土', 0, 2, 'A1-11');
INSERT INTO "T_deh" VALUES ('基坑', '四类土', 0, 2, 'A1-12');
INSERT INTO "T_deh" VALUES ('基坑', '一、二类土', 2, 4, 'A1-13');
INSERT INTO "T_deh" VALUES ('基坑', '三类土', 2, 4, 'A1-14');
INSERT INTO "T_deh" VALUES ('基坑', '四类土', 2, 4, 'A1-15');
INSERT INTO "T_deh" VALUES ('2', '一、二类土', 0, 2, 'A1-10');
INSERT INTO "T_deh" VALUES ('2', '三类土', 0, 2, 'A1-11');
INSERT INTO "T_deh" VALUES ('2', '四类土', 0, 2, 'A1-12');
INSERT INTO "T_deh" VALUES ('2', '一、二类土', 2, 4, 'A1-13');
INSERT INTO "T_deh" VALUES ('2', '三类土', 2, 4, 'A1-14');
INSERT INTO "T_deh" VALUES ('2', '四类土', 2, 4, 'A1-15');

-- Pick lists of the sheet columns hzlb1 (quota category) and hzlb2 (pumping class).
CREATE TABLE "ZMLBMC" ("ZMLB" Long Integer, "MC" Text(50) COLLATE NOCASE);
INSERT INTO "ZMLBMC" VALUES (0, '一般子目');
INSERT INTO "ZMLBMC" VALUES (90, '土方');
INSERT INTO "ZMLBMC" VALUES (91, '石方');
INSERT INTO "ZMLBMC" VALUES (99, '吊装基数');
INSERT INTO "ZMLBMC" VALUES (999, '百分比子目');
CREATE TABLE "bslbmc" ("bslb" Long Integer, "MC" Text(50) COLLATE NOCASE);
INSERT INTO "bslbmc" VALUES (0, '非泵送');
INSERT INTO "bslbmc" VALUES (1, '泵送');
