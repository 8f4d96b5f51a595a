-- 演示送电线路: the quota-budget demo template with the unit of a small power line. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/45_project_summary.sql
-- The line's investment is stated per km of its length (线路长度, the project's measure jzmj), not per m2.
UPDATE xmb SET mc = '单位投资(元/km)' WHERE glid = 3 AND mc = '单位投资(元/m2)';
