-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/50_resources.sql
-- The sheets of a quota budget are 建筑工程 and 措施项目.
UPDATE cjtree SET mc = '建筑工程' WHERE syid = '02';
