-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/40_fees.sql
-- A quota budget keeps its items at direct cost at quota prices: the item programs still work out each item's
-- 企业管理费 and 利润 (glf, lr) on 定额人工费 + 定额机械费, but its 合计 is the direct cost (人工, 材料, 机械 at quota
-- prices, 主材 at its price) and its 单价 the sum of those parts per unit. The fee summary adds the 措施 tables,
-- 企业管理费, 利润, 其他项目, the price difference of the whole unit (the 价差 table, with the items' 材机调整 of
-- 材价系数调整: jjctz of the sheet, jctz of the measures), 规费 and 税金 9 %, each once.
UPDATE zjb SET gs = 'rgf*gcl' WHERE row = 1 AND fy IN ('1', '2', '10');
UPDATE zjb SET gs = 'clf*gcl' WHERE row = 2 AND fy IN ('1', '2', '10');
UPDATE zjb SET gs = 'jxf*gcl' WHERE row = 3 AND fy IN ('1', '2', '10');
UPDATE zjb SET gs = 'zcf*gcl' WHERE row = 4 AND fy IN ('1', '2', '10');
UPDATE zjb SET mc = '单价', dh = 'dj', gs = 'rgf+clf+jxf+zcf' WHERE row = 8 AND fy IN ('1', '2', '10');
UPDATE zjb SET mc = '合计', dh = 'hj', gs = 'F5' WHERE row = 9 AND fy IN ('1', '2', '10');
DELETE FROM hzb WHERE glid = 3;
-- 默认取费: 直接工程费 (the items of sheet 1), 措施项目费 (the 单价措施 of the measures sheet at direct cost, the
-- 总价措施 and 其他措施 tables), the items' 企业管理费 and 利润 (both sheets), 其他项目费, 价差, 规费, 税金 and the
-- total.
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '001', 1, 1, '直接工程费', 'zjf', '分部分项定额直接费之和', NULL, 0, 'zjgcf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '002', 2, 2, '措施项目费', 'jzjf+qsf+dlf', '单价措施项目费+总价措施项目费+其他措施费', NULL, 0, 'csf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '003', 3, 3, '企业管理费', 'glf+jglf', '分部分项及单价措施的企业管理费', NULL, 0, 'glfhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '004', 4, 4, '利润', 'lr+jlr', '分部分项及单价措施的利润', NULL, 0, 'lrhz', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '005', 5, 5, '其他项目费', 'qtf', '其他项目合计', NULL, 0, 'qtf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '006', 6, 6, '价差', 'jzljc+azljc+jjctz+jctz', '人工、材料、机械价差合计', NULL, 0, 'jc', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '007', 7, 7, '规费', 'lxf', '规费项目合计', NULL, 0, 'gf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '008', 8, 8, '税金', 'F1:F7', '第1至7项之和', 9, 0, 'sj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '009', 9, 9, '工程造价', 'F1:F8', '第1至8项之和', NULL, -1, 'zzj', '');
