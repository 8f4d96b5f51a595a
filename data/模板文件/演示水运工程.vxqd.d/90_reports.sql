-- 演示水运工程: the report catalogue of a waterway quota budget (pricing mode 4): the budget (4) and
-- special (5) classes of the demo catalogue with the books of its dredging works, the measures that
-- make its 措施项目费, and none of the power profile's reports. Demo data (演示报表).
-- Written by tools/demo_data/gen_reports.py.
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('预算报表', 4, '01', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('疏浚工程预算书', 4, '0101', '1', '报表文件\疏浚工程预算书.vxbb', NULL, '演示报表', '1');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工料机汇总表', 4, '0102', '1', '报表文件\工料机汇总表.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('单位工程费用汇总表', 4, '0103', '1', '报表文件\单位工程费用汇总表.vxbb', NULL, '演示报表', '13');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('特殊报表', 5, '01', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('项目总费用表', 5, '0101', '1', '报表文件\项目总费用表.vxbb', NULL, '演示报表', '18');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分析报表', 4, '02', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工料机汇总表(按来源)', 4, '0201', '1', '报表文件\工料机汇总表(按来源).vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('预算书及汇总', 4, '03', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('疏浚工程预算书(带取费)', 4, '0301', '1', '报表文件\疏浚工程预算书带取费.vxbb', NULL, '演示报表', '1');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('措施项目清单计价表', 4, '0302', '1', '报表文件\措施项目清单计价表.vxbb', NULL, '演示报表', '10');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('单位工程汇总表', 4, '0304', '1', '报表文件\单位工程汇总表.vxbb', NULL, '演示报表', '13');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('单位工程费用表带项目汇总', 4, '0305', '1', '报表文件\单位工程费用表带项目汇总.vxbb', NULL, '演示报表', '13');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分部分项工料机汇总表(主材材料)', 4, '0306', '1', '报表文件\工料机汇总表主材材料.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分部分项工料机汇总表(主材设备)', 4, '0307', '1', '报表文件\工料机汇总表主材设备.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分部分项工料机汇总表(主材及设备)', 4, '0308', '1', '报表文件\工料机汇总表主材及设备.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分部分项工料机汇总表(分类)', 4, '0309', '1', '报表文件\工料机汇总表分类.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('分部分项工料机汇总表(不计设备)', 4, '0310', '1', '报表文件\工料机汇总表不计设备.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('材料价差表(分实体及措施)', 4, '0311', '1', '报表文件\材料价差表分实体及措施.vxbb', NULL, '演示报表', '12');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('报表封面', 4, '05', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('封面', 4, '0501', '1', '报表文件\封面.vxbb', NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('对比与汇总报表', 5, '03', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('项目造项横项对比表', 5, '0301', '1', '报表文件\项目造项横项对比表.vxbb', NULL, '演示报表', '18');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工程费用横项对比表', 5, '0302', '1', '报表文件\工程费用横项对比表.vxbb', NULL, '演示报表', '13');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工程项目汇总表', 5, '0303', '1', '报表文件\工程项目汇总表.vxbb', NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('总预算表', 5, '0304', '1', '报表文件\总预算表.vxbb', NULL, '演示报表', '18');
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('工料机与台班', 4, '04', '2', NULL, NULL, '演示报表', NULL);
INSERT INTO bb (mc, jjlb, syid, lb, path, bb, note, bti) VALUES ('汇总工料机表', 4, '0401', '1', '报表文件\汇总工料机表.vxbb', NULL, '演示报表', '12');
