-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/20_project.sql
UPDATE gcgl SET lb = '定额预算' WHERE stid = 3;
UPDATE gcxx SET nr = '预算' WHERE bl = 'yslb';
