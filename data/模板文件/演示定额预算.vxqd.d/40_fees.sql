-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/40_fees.sql
-- A quota budget keeps its items at direct cost: the item programs still work out each item's 企业管理费 and
-- 利润 (glf, lr), but its 合计 is the direct cost; the fee summary adds 企业管理费, 利润, the measure and
-- other-item tables, 价差, 规费 and 税金 9 %, each once.
UPDATE zjb SET mc = '合计', gs = 'F5' WHERE dh = 'hj' AND fy IN ('1', '2', '10');
UPDATE zjb SET mc = '单价' WHERE dh = 'dj' AND fy IN ('1', '2', '10');
DELETE FROM hzb WHERE glid = 3;
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '001', 1, 1, '直接费', 'zjf+jzjf', NULL, NULL, 0, 'zjfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '002', 2, 2, '措施项目费', 'qsf+dlf', NULL, NULL, 0, 'csf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '003', 3, 3, '企业管理费', 'glf+jglf', NULL, NULL, 0, 'glfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '004', 4, 4, '利润', 'lr+jlr', NULL, NULL, 0, 'lrhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '005', 5, 5, '其他项目费', 'qtf', NULL, NULL, 0, 'qtf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '006', 6, 6, '价差', 'jzljc+azljc', NULL, NULL, 0, 'jc', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '007', 7, 7, '规费', 'lxf', NULL, NULL, 0, 'gf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '008', 8, 8, '税金', 'F1:F7', NULL, 9, 0, 'sj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '009', 9, 9, '工程造价', 'F1:F8', NULL, NULL, -1, 'zzj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '001', 1, 1, '直接费', 'zjf', NULL, NULL, 0, 'zjfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '002', 2, 2, '措施项目费', 'qsf+dlf', NULL, NULL, 0, 'csf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '003', 3, 3, '企业管理费', 'glf', NULL, NULL, 0, 'glfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '004', 4, 4, '利润', 'lr', NULL, NULL, 0, 'lrhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '005', 5, 5, '其他项目费', 'qtf', NULL, NULL, 0, 'qtf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '006', 6, 6, '价差', 'jzljc', NULL, NULL, 0, 'jc', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '007', 7, 7, '规费', 'lxf', NULL, NULL, 0, 'gf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '008', 8, 8, '税金', 'F1:F7', NULL, 9, 0, 'sj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 1, '009', 9, 9, '建筑工程造价', 'F1:F8', NULL, NULL, -1, 'jzzj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 10, '001', 1, 1, '直接费', 'jzjf', NULL, NULL, 0, 'zjfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 10, '002', 2, 2, '企业管理费', 'jglf', NULL, NULL, 0, 'glfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 10, '003', 3, 3, '利润', 'jlr', NULL, NULL, 0, 'lrhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 10, '004', 4, 4, '价差', 'azljc', NULL, NULL, 0, 'jc', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 10, '005', 5, 5, '税金', 'F1:F4', NULL, 9, 0, 'sj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 10, '006', 6, 6, '安装工程造价', 'F1:F5', NULL, NULL, -1, 'azzj', '');
