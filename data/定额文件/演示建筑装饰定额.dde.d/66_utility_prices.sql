-- 演示建筑装饰定额: compressed air (020510) as a resource beside water (020501) and electricity (020502), and the
-- power machines whose shifts the utility price sheets of the demo templates are made of. Demo data
-- (演示数据): plausible figures, each machine's price the sum of its composition at library prices.
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (41, '104005000', '00040005', '动力机械');
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('020510', '风', '压缩空气', '', 'm3', 0.165, 0.165, 0.165, '102002000', -1, 1, 2, 0, 0, '0', 0);
-- 柴油发电机组 200kW: 150 + 30 + 2 × 138 + 155.2 × 7.5 = 1620.00 (1200 kW·h a shift).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('305001', '柴油发电机组', '200kW', '', '台班', 1620, 1620, 1620, '104005000', 0, 1, 3, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305001', '990101', 150);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305001', '990102', 30);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305001', '000102', 2);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305001', '020503', 155.2);
-- 电动空气压缩机 10m3/min: 60 + 12 + 138 + 320 × 0.9 = 498.00 (3360 m3 a shift).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('305002', '电动空气压缩机', '10m3/min', '', '台班', 498, 498, 498, '104005000', 0, 1, 3, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305002', '990101', 60);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305002', '990102', 12);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305002', '000102', 1);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305002', '020502', 320);
-- 潜水泵 Φ100: 9 + 0.5 × 138 + 120 × 0.9 = 186.00 (31 m3 a shift).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('305003', '潜水泵', 'Φ100', '', '台班', 186, 186, 186, '104005000', 0, 1, 3, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305003', '990101', 9);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305003', '000102', 0.5);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('305003', '020502', 120);
