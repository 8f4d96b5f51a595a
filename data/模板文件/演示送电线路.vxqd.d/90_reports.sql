-- 演示送电线路: the report catalogue of a power line (pricing mode 4): that of 变电预算模板 with the
-- line's measures sheet, the reports it leaves out, and the line's site transport sheets. Demo data
-- (演示报表).
-- Written by tools/demo_data/gen_reports.py.
-- gujia:include ../变电预算模板.vxqd.d/90_reports.sql
UPDATE bb SET mc = '建筑工程预算书', path = '报表文件\建筑工程预算书.vxbb' WHERE jjlb = 4 AND syid = '0101';
UPDATE bb SET mc = '建筑工程预算书(带取费)', path = '报表文件\预算书带取费.vxbb' WHERE jjlb = 4 AND syid = '0301';
UPDATE bb SET mc = '措施项目预算书(带取费)', path = '报表文件\措施预算书带取费.vxbb' WHERE jjlb = 4 AND syid = '0302';
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('机械台班单价计算表', 4, '0402', '1', '报表文件\机械台班单价计算表.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('送电工程报表', 4, '06', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('送电工程工地运输重量计算表', 4, '0601', '1', '报表文件\送电工程工地运输重量计算表.vxbb', NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('送电工程工地运输工程量计算表', 4, '0602', '1', '报表文件\送电工程工地运输工程量计算表.vxbb', NULL, '演示报表', NULL);
