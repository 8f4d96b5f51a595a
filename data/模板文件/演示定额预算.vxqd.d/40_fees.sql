-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/40_fees.sql
UPDATE fylist SET mc = '建筑工程' WHERE id = 1;
UPDATE fylist SET mc = '安装工程' WHERE id = 10;
