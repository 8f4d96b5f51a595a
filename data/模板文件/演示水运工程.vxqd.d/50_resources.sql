-- 演示水运工程: as the quota-budget demo template. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/50_resources.sql
-- The works' sheet is 分部分项 (a node under it lists the resources of sheet 1).
UPDATE cjtree SET mc = '分部分项' WHERE syid = '02';
