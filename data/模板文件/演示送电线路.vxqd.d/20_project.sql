-- 演示送电线路: the quota-budget demo template with the unit of a small power line. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/20_project.sql
UPDATE gcgl SET mc = '演示送电线路工程' WHERE stid = 3;
UPDATE gcxx SET nr = '演示送电线路工程' WHERE bl = 'ysmc';
UPDATE gcxx SET nr = '送电' WHERE bl = 'zylb';
UPDATE gcxx SET mc = '线路长度(km)', nr = '3.2' WHERE bl = 'jzmj';
