-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/30_layouts.sql
-- A quota budget prices its items at quota prices and adds the price difference in the fee summary: the sheets
-- show the item's direct cost (单价, 合价) and its parts at quota prices; 管理费 and 利润 stand beside them.
UPDATE bg SET mc = '单价(元)-单价' WHERE bgid IN (1, 10) AND gs = 'dj';
UPDATE bg SET mc = '合价(元)-合价' WHERE bgid IN (1, 10) AND gs = 'hj';
UPDATE bg SET gs = 'rgf' WHERE bgid IN (1, 10) AND gs = 'scrgf';
UPDATE bg SET gs = 'clf' WHERE bgid IN (1, 10) AND gs = 'scclf';
UPDATE bg SET gs = 'jxf' WHERE bgid IN (1, 10) AND gs = 'scjxf';
UPDATE bg SET gs = 'rgf*gcl' WHERE bgid IN (1, 10) AND gs = 'scrgf*gcl';
UPDATE bg SET gs = 'clf*gcl' WHERE bgid IN (1, 10) AND gs = 'scclf*gcl';
UPDATE bg SET gs = 'jxf*gcl' WHERE bgid IN (1, 10) AND gs = 'scjxf*gcl';
