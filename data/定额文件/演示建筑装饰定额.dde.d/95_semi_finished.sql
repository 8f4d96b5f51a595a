-- 演示建筑装饰定额: semi-finished products (半成品) of the concrete and mortar mixes, site-mixed and
-- ready-mixed (商品), for the conversion of a product and 统一调整商品砼<->普通砼; the concrete mixer
-- (BSLBMC) and two precast quotas with a 固定预制厂使用费 line. Demo data (演示数据): plausible prices
-- without VAT, not those of any published price list. Kept apart from the generated scripts.

-- The mixer is the first BSLBMC record; the pump classes of the table keep their codes after it.
INSERT INTO "bslbmc" (rowid, "bslb", "MC") VALUES (0, NULL, '混凝土搅拌机');

-- Ready-mixed concrete and mortar: bought materials (class 2).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401101', '商品混凝土', 'C15 碎石20', '', 'm3', 365, 365, 365, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401102', '商品混凝土', 'C20 碎石20', '', 'm3', 380, 380, 380, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401103', '商品混凝土', 'C25 碎石20', '', 'm3', 395, 395, 395, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401104', '商品混凝土', 'C30 碎石20', '', 'm3', 410, 410, 410, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401105', '商品混凝土', 'C20 碎石40', '', 'm3', 372, 372, 372, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401106', '商品混凝土', 'C25 碎石40', '', 'm3', 387, 387, 387, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401107', '商品细石混凝土', 'C20', '', 'm3', 400, 400, 400, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402101', '商品水泥砂浆', 'M5.0', '', 'm3', 320, 320, 320, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402102', '商品水泥砂浆', 'M7.5', '', 'm3', 335, 335, 335, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402103', '商品混合砂浆', 'M5.0', '', 'm3', 325, 325, 325, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402104', '商品混合砂浆', 'M7.5', '', 'm3', 340, 340, 340, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402105', '商品水泥砂浆', '1:2', '', 'm3', 410, 410, 410, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402106', '商品水泥砂浆', '1:2.5', '', 'm3', 390, 390, 390, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402107', '商品水泥砂浆', '1:3', '', 'm3', 370, 370, 370, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402108', '商品混合砂浆', '1:1:6', '', 'm3', 350, 350, 350, '102002000', -1, 1, 2, 0, 0, '0', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('021001', '固定预制厂使用费', '', '', '元', 1, 1, 1, '102007000', -1, 1, 2, 0, 0, '0', 0);

-- Product types, their dimensions and options.
CREATE TABLE "BcpType" ("BcpType" Text(50) COLLATE NOCASE, "Sno" Long Integer);
CREATE TABLE "BcpSpecName" ("BcpType" Text(50) COLLATE NOCASE, "SpecName" Text(50) COLLATE NOCASE, "Sno" Long Integer);
CREATE TABLE "BcpSpecOption" ("BcpType" Text(50) COLLATE NOCASE, "SpecName" Text(50) COLLATE NOCASE, "SpecOption" Text(50) COLLATE NOCASE, "Sno" Long Integer);
CREATE TABLE "BcpSpecStr" ("BcpCode" Text(20) COLLATE NOCASE, "BcpType" Text(50) COLLATE NOCASE, "Name" Text(100) COLLATE NOCASE, "Spec" Text(100) COLLATE NOCASE, "SpecStr" Text(255) COLLATE NOCASE);
INSERT INTO "BcpType" VALUES ('混凝土', 1);
INSERT INTO "BcpType" VALUES ('砂浆', 2);
INSERT INTO "BcpSpecName" VALUES ('混凝土', '拌制方式', 1);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '拌制方式', '现场搅拌', 1);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '拌制方式', '商品', 2);
INSERT INTO "BcpSpecName" VALUES ('混凝土', '强度等级', 2);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '强度等级', 'C15', 1);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '强度等级', 'C20', 2);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '强度等级', 'C25', 3);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '强度等级', 'C30', 4);
INSERT INTO "BcpSpecName" VALUES ('混凝土', '石子', 3);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '石子', '碎石20', 1);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '石子', '碎石40', 2);
INSERT INTO "BcpSpecOption" VALUES ('混凝土', '石子', '细石', 3);
INSERT INTO "BcpSpecName" VALUES ('砂浆', '拌制方式', 1);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '拌制方式', '现场搅拌', 1);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '拌制方式', '商品', 2);
INSERT INTO "BcpSpecName" VALUES ('砂浆', '品种', 2);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '品种', '水泥砂浆', 1);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '品种', '混合砂浆', 2);
INSERT INTO "BcpSpecName" VALUES ('砂浆', '强度等级', 3);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '强度等级', 'M5.0', 1);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '强度等级', 'M7.5', 2);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '强度等级', '1:2', 3);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '强度等级', '1:2.5', 4);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '强度等级', '1:3', 5);
INSERT INTO "BcpSpecOption" VALUES ('砂浆', '强度等级', '1:1:6', 6);
-- The products: each site mix and its ready-mixed variant.
INSERT INTO "BcpSpecStr" VALUES ('401001', '混凝土', '现浇混凝土', 'C15 碎石20', '拌制方式=现场搅拌;强度等级=C15;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401002', '混凝土', '现浇混凝土', 'C20 碎石20', '拌制方式=现场搅拌;强度等级=C20;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401003', '混凝土', '现浇混凝土', 'C25 碎石20', '拌制方式=现场搅拌;强度等级=C25;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401004', '混凝土', '现浇混凝土', 'C30 碎石20', '拌制方式=现场搅拌;强度等级=C30;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401005', '混凝土', '现浇混凝土', 'C20 碎石40', '拌制方式=现场搅拌;强度等级=C20;石子=碎石40;');
INSERT INTO "BcpSpecStr" VALUES ('401006', '混凝土', '现浇混凝土', 'C25 碎石40', '拌制方式=现场搅拌;强度等级=C25;石子=碎石40;');
INSERT INTO "BcpSpecStr" VALUES ('401007', '混凝土', '细石混凝土', 'C20', '拌制方式=现场搅拌;强度等级=C20;石子=细石;');
INSERT INTO "BcpSpecStr" VALUES ('401101', '混凝土', '商品混凝土', 'C15 碎石20', '拌制方式=商品;强度等级=C15;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401102', '混凝土', '商品混凝土', 'C20 碎石20', '拌制方式=商品;强度等级=C20;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401103', '混凝土', '商品混凝土', 'C25 碎石20', '拌制方式=商品;强度等级=C25;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401104', '混凝土', '商品混凝土', 'C30 碎石20', '拌制方式=商品;强度等级=C30;石子=碎石20;');
INSERT INTO "BcpSpecStr" VALUES ('401105', '混凝土', '商品混凝土', 'C20 碎石40', '拌制方式=商品;强度等级=C20;石子=碎石40;');
INSERT INTO "BcpSpecStr" VALUES ('401106', '混凝土', '商品混凝土', 'C25 碎石40', '拌制方式=商品;强度等级=C25;石子=碎石40;');
INSERT INTO "BcpSpecStr" VALUES ('401107', '混凝土', '商品细石混凝土', 'C20', '拌制方式=商品;强度等级=C20;石子=细石;');
INSERT INTO "BcpSpecStr" VALUES ('402001', '砂浆', '水泥砂浆', 'M5.0', '拌制方式=现场搅拌;品种=水泥砂浆;强度等级=M5.0;');
INSERT INTO "BcpSpecStr" VALUES ('402002', '砂浆', '水泥砂浆', 'M7.5', '拌制方式=现场搅拌;品种=水泥砂浆;强度等级=M7.5;');
INSERT INTO "BcpSpecStr" VALUES ('402003', '砂浆', '混合砂浆', 'M5.0', '拌制方式=现场搅拌;品种=混合砂浆;强度等级=M5.0;');
INSERT INTO "BcpSpecStr" VALUES ('402004', '砂浆', '混合砂浆', 'M7.5', '拌制方式=现场搅拌;品种=混合砂浆;强度等级=M7.5;');
INSERT INTO "BcpSpecStr" VALUES ('402005', '砂浆', '水泥砂浆', '1:2', '拌制方式=现场搅拌;品种=水泥砂浆;强度等级=1:2;');
INSERT INTO "BcpSpecStr" VALUES ('402006', '砂浆', '水泥砂浆', '1:2.5', '拌制方式=现场搅拌;品种=水泥砂浆;强度等级=1:2.5;');
INSERT INTO "BcpSpecStr" VALUES ('402007', '砂浆', '水泥砂浆', '1:3', '拌制方式=现场搅拌;品种=水泥砂浆;强度等级=1:3;');
INSERT INTO "BcpSpecStr" VALUES ('402008', '砂浆', '混合砂浆', '1:1:6', '拌制方式=现场搅拌;品种=混合砂浆;强度等级=1:1:6;');
INSERT INTO "BcpSpecStr" VALUES ('402101', '砂浆', '商品水泥砂浆', 'M5.0', '拌制方式=商品;品种=水泥砂浆;强度等级=M5.0;');
INSERT INTO "BcpSpecStr" VALUES ('402102', '砂浆', '商品水泥砂浆', 'M7.5', '拌制方式=商品;品种=水泥砂浆;强度等级=M7.5;');
INSERT INTO "BcpSpecStr" VALUES ('402103', '砂浆', '商品混合砂浆', 'M5.0', '拌制方式=商品;品种=混合砂浆;强度等级=M5.0;');
INSERT INTO "BcpSpecStr" VALUES ('402104', '砂浆', '商品混合砂浆', 'M7.5', '拌制方式=商品;品种=混合砂浆;强度等级=M7.5;');
INSERT INTO "BcpSpecStr" VALUES ('402105', '砂浆', '商品水泥砂浆', '1:2', '拌制方式=商品;品种=水泥砂浆;强度等级=1:2;');
INSERT INTO "BcpSpecStr" VALUES ('402106', '砂浆', '商品水泥砂浆', '1:2.5', '拌制方式=商品;品种=水泥砂浆;强度等级=1:2.5;');
INSERT INTO "BcpSpecStr" VALUES ('402107', '砂浆', '商品水泥砂浆', '1:3', '拌制方式=商品;品种=水泥砂浆;强度等级=1:3;');
INSERT INTO "BcpSpecStr" VALUES ('402108', '砂浆', '商品混合砂浆', '1:1:6', '拌制方式=商品;品种=混合砂浆;强度等级=1:1:6;');

-- Precast members made in a fixed plant: the plant's use fee is a line of their composition.
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (903, '003003000', '00030003', '三、预制混凝土', NULL);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (801, 'A3-41', '预制混凝土过梁', '10m3', 1462.8, 4529.78, 175.4, 245.73, 212.97, 180.2, 147.44, '003003000', 'Ajzzj', 'A3-41', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '000101', 4.2, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '000102', 7.8, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '401002', 10.15, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '020501', 2.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '302001', 0.62, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '302003', 1.24, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-41', '021001', 1580, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (802, 'A3-42', '预制混凝土平板', '10m3', 1255.8, 4453.15, 172.63, 214.26, 185.7, 157.13, 128.56, '003003000', 'Ajzzj', 'A3-42', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '000101', 3.6, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '000102', 6.7, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '401003', 10.15, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '020501', 3.1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '302001', 0.62, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '302004', 0.99, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A3-42', '021001', 1320, 0);
INSERT INTO "dePAG" ("deh", "nr", "fz", "kw") VALUES ('A3-41', '1. 混凝土搅拌、浇捣、养护；2. 构件在固定预制厂内制作、堆放。', NULL, NULL);
INSERT INTO "dePAG" ("deh", "nr", "fz", "kw") VALUES ('A3-42', '1. 混凝土搅拌、浇捣、养护；2. 构件在固定预制厂内制作、堆放。', NULL, NULL);
