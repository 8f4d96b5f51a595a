-- The report catalogue of the demo templates: folders and reports of the bid (2), budget (4) and
-- special (5) classes; each report's template is a file of 报表文件. Demo data (演示报表).
-- Written by tools/demo_data/gen_reports.py.
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('投标报表', 2, '01', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分部分项工程量清单计价表', 2, '0101', '1', '报表文件\分部分项工程量清单计价表.vxbb', NULL, '演示报表', '1');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('措施项目清单计价表', 2, '0102', '1', '报表文件\措施项目清单计价表.vxbb', NULL, '演示报表', '10');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('单位工程费用汇总表', 2, '0103', '1', '报表文件\单位工程费用汇总表.vxbb', NULL, '演示报表', '13');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工料机汇总表', 2, '0104', '1', '报表文件\工料机汇总表.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工程量清单综合单价分析表', 2, '0105', '1', '报表文件\工程量清单综合单价分析表.vxbb', NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('预算报表', 4, '01', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('建筑工程预算书', 4, '0101', '1', '报表文件\建筑工程预算书.vxbb', NULL, '演示报表', '1');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工料机汇总表', 4, '0102', '1', '报表文件\工料机汇总表.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('单位工程费用汇总表', 4, '0103', '1', '报表文件\单位工程费用汇总表.vxbb', NULL, '演示报表', '13');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('特殊报表', 5, '01', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('项目总费用表', 5, '0101', '1', '报表文件\项目总费用表.vxbb', NULL, '演示报表', '18');
