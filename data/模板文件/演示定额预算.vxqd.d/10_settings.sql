-- 演示定额预算: the bill-of-quantities demo template with the rows a quota budget differs in. Demo data.
-- gujia:include ../演示清单计价.vxqd.d/10_settings.sql
UPDATE xtxx SET nr = '4' WHERE mc = '计价方式';
UPDATE xtxx SET nr = '演示定额预算取费' WHERE mc = '下拉名称2';
UPDATE xtxx SET nr = '工程信息\建筑工程\措施项目\其他项目\工料机汇总\费用汇总\报表输出\项目汇总\调试工程\|True\True\True\True\True\True\True\True\False\' WHERE mc = '选项页';
UPDATE xtxx SET nr = '工料机\换算信息\工程费用\工作内容\项目特征\子目说明\取费程序\工程量计算\|True\True\True\True\False\True\True\True\' WHERE mc = '分项选项页';
-- A quota budget shows each item at its stored price, which is its direct cost (option 21, 单价按综合单价显示,
-- on: the sheet shows dj and hj as the item's fee program works them out), and takes quota items under
-- headings without bills (option 36, 没有清单时可以增加子目). Its items holding no fees, its budget sheets with fees
-- print each division's fee program under it (option 27, 预算书带取费项目; option 28 leaves out the fees of no amount).
UPDATE xtxx SET nr = '1\1\0\0\0\1\0\0\1\0\0\1\1\0\0\0\0\0\0\0\0\1\0\0\0\1\0\1\1\1\0\0\0\0\0\0\1\0\0\0\0\0\0\1\0\0\0\0\' WHERE mc = '报表设置';
UPDATE xtxx SET nr = '《演示建筑装饰定额》及当地计价办法（演示）' WHERE mc = '编制依据';
