-- 演示送电线路: the quota-budget demo template with the unit of a small power line. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/10_settings.sql
-- Option 36 (没有清单时可以增加子目): a quota budget has no bills, items go under the divisions.
UPDATE xtxx SET nr = substr(nr, 1, 72) || '1' || substr(nr, 74) WHERE mc = '报表设置';
-- The rows of the demo unit are stored unpriced: the first opening prices them.
UPDATE xtxx SET nr = '1' WHERE mc = '重算工程';
-- No fee file of the building library: the fee summary is the template's own.
UPDATE xtxx SET nr = '' WHERE mc = '下拉名称2';
UPDATE xtxx SET nr = '《电力建设工程概预算定额》及当地计价办法（演示）' WHERE mc = '编制依据';
