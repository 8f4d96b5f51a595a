-- 变电预算模板: column layouts of the quota-budget template; the commissioning sheet 调试工程 (sheet 19) is laid
-- out as sheet 10. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/30_layouts.sql
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) SELECT 19, col, mc, gs, yc, xs, width FROM bg WHERE bgid = 10 ORDER BY col;
