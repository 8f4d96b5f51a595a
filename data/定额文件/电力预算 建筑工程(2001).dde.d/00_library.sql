-- 电力预算 建筑工程(2001): a small demo quota library of power-engineering building works (土石方, 基础,
-- 构支架). Demo data: plausible, internally consistent, not any published library; amounts are no basis for
-- pricing. The tables are those of the demo library; its own name and notes follow.
-- gujia:include ../演示建筑装饰定额.dde.d/00_tables.sql
DELETE FROM "about";
INSERT INTO "about" ("mc", "nr") VALUES ('名称', '电力预算 建筑工程(2001)（演示定额库）');
INSERT INTO "about" ("mc", "nr") VALUES ('说明', '演示数据：内容合理、前后一致，但不是任何正式发布的数据，金额不作计价依据。');
INSERT INTO "about" ("mc", "nr") VALUES ('价格', '价格均为除税价；税金按增值税一般计税方法9%在取费中计取。');
INSERT INTO "xtb" ("id", "bb1", "bb2", "bb3", "bb4", "bb5") VALUES (1, '三大材', '', '', '', '');
INSERT INTO "xtb" ("id", "bb1", "bb2", "bb3", "bb4", "bb5") VALUES (2, '一类', '二类', '三类', NULL, NULL);
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (1, '101000000', '0001', '人工');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (2, '102000000', '0002', '材料');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (3, '102001000', '00020001', '土建材料');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (4, '102002000', '00020002', '钢材及焊材');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (5, '103000000', '0003', '配合比');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (6, '104000000', '0004', '机械');
-- No resource carries a three-materials class (SCBH empty, sdc 0): a power budget's main materials (主材) are the
-- installed materials a project adds as 主材 rows, and the labour, the machines and the materials a quota consumes
-- (cement, sand, stone, water and formwork of its concrete, its reinforcement) stay in its 材料费.
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('R0001', '建筑工', '', '', '工日', 34.00, 120.00, 34.00, '101000000', -1, 1, 1, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0101', '水泥 32.5级', '', '', 't', 300.00, 420.00, 300.00, '102001000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0102', '中砂', '', '', 'm3', 60.00, 95.00, 60.00, '102001000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0103', '碎石 20~40mm', '', '', 'm3', 55.00, 90.00, 55.00, '102001000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0104', '水', '', '', 'm3', 2.00, 4.50, 2.00, '102001000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0105', '钢筋 Φ10以上', '', '', 't', 2800.00, 3900.00, 2800.00, '102002000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0106', '型钢', '', '', 't', 3000.00, 4100.00, 3000.00, '102002000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0107', '镀锌铁丝', '', '', 'kg', 5.50, 7.50, 5.50, '102002000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0108', '电焊条', '', '', 'kg', 6.00, 8.00, 6.00, '102002000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('C0109', '木模板', '', '', 'm3', 1200.00, 1600.00, 1200.00, '102001000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('J0301', '电动夯实机 250N·m', '', '', '台班', 20.00, 26.00, 20.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('J0302', '混凝土搅拌机 350L', '', '', '台班', 85.00, 110.00, 85.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('J0303', '交流电焊机 30kVA', '', '', '台班', 45.00, 58.00, 45.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('J0304', '汽车式起重机 8t', '', '', '台班', 480.00, 620.00, 480.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('J0305', '载重汽车 5t', '', '', '台班', 260.00, 330.00, 260.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('P0201', 'C20混凝土', '', '', 'm3', 165.86, 248.86, 165.86, '103000000', 0, 1, 4, 0, 0, '', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('P0201', 'C0101', 0.30);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('P0201', 'C0102', 0.47);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('P0201', 'C0103', 0.86);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('P0201', 'C0104', 0.18);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (1, '001000000', '0001', '第一章 土石方工程', NULL);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (2, '001001000', '00010001', '一、人工土方', NULL);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (3, '002000000', '0002', '第二章 基础工程', NULL);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (4, '002001000', '00020001', '一、混凝土及钢筋', NULL);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (5, '003000000', '0003', '第三章 构支架工程', NULL);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (6, '003001000', '00030001', '一、钢结构构支架', NULL);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (1, 'YT1-1', '人工挖沟槽 普通土', '100m3', 1972.00, 0.00, 0.00, 0, 0, 0, 0, '001001000', '', 'YT1-1', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT1-1', 'R0001', 58.0, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (2, 'YT1-2', '人工回填土 夯填', '100m3', 901.00, 0.00, 160.00, 0, 0, 0, 0, '001001000', '', 'YT1-2', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT1-2', 'R0001', 26.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT1-2', 'J0301', 8.0, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (3, 'YT2-1', '现浇混凝土基础 C20', '10m3', 428.40, 1753.48, 53.55, 0, 0, 0, 0, '002001000', '', 'YT2-1', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-1', 'R0001', 12.6, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-1', 'P0201', 10.15, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-1', 'C0104', 5.0, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-1', 'C0109', 0.05, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-1', 'J0302', 0.63, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (4, 'YT2-2', '钢筋制作安装', 't', 285.60, 2937.95, 25.45, 0, 0, 0, 0, '002001000', '', 'YT2-2', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-2', 'R0001', 8.4, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-2', 'C0105', 1.025, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-2', 'C0107', 4.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-2', 'C0108', 7.2, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-2', 'J0303', 0.45, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT2-2', 'J0305', 0.02, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (5, 'YT3-1', '钢结构构支架安装', 't', 210.80, 3210.00, 93.60, 0, 0, 0, 0, '003001000', '', 'YT3-1', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT3-1', 'R0001', 6.2, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT3-1', 'C0106', 1.06, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT3-1', 'C0108', 5.0, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT3-1', 'J0304', 0.12, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('YT3-1', 'J0303', 0.8, 0);
