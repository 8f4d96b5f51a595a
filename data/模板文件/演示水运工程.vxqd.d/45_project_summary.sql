-- 演示水运工程: as the quota-budget demo template. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/45_project_summary.sql
-- The investment per m3 dredged (the project's size, jzmj).
UPDATE xmb SET mc = '单位投资(元/m3)' WHERE glid = 3 AND lb = '指标';
