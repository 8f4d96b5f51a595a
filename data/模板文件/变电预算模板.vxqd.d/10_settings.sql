-- 变电预算模板: settings rows of the quota-budget demo template, with what a power budget differs in. Demo data:
-- plausible, internally consistent, not a real project.
-- gujia:include ../演示定额预算.vxqd.d/10_settings.sql
UPDATE xtxx SET nr = '电力预算 建筑工程(2001)' WHERE mc = '定额库';
UPDATE xtxx SET nr = '电力工程预算编制办法及定额（演示）' WHERE mc = '编制依据';
-- No fee file of the building library: the fee summary is the template's own.
UPDATE xtxx SET nr = '' WHERE mc = '下拉名称2';
-- Option 27 (预算书带取费项目) off: a power budget's items hold their fees and tax, which its budget sheets with fees
-- print in a column of their own; fee lines under the divisions would count them twice.
UPDATE xtxx SET nr = substr(nr, 1, 54) || '0' || substr(nr, 56) WHERE mc = '报表设置';
-- Upper tabs: 其他费用 stands where a bill project has its measures, and the commissioning sheet 调试工程 is shown.
UPDATE xtxx SET nr = '工程信息\建筑工程\安装工程\其他费用\工料机汇总\费用汇总\报表输出\项目汇总\调试工程\|True\True\True\True\True\True\True\True\True\' WHERE mc = '选项页';
UPDATE xtxx SET nr = '其他费用\其他措施\其他项目\规费\建筑价差\安装价差\|True\False\False\False\True\True\' WHERE mc = '其他项目';
-- Survey and design settings that the survey and design fee window and the import of cost files fill.
INSERT INTO xtxx (mc, nr) VALUES ('电力类别', '2-变电');
INSERT INTO xtxx (mc, nr) VALUES ('复杂程度', '');
INSERT INTO xtxx (mc, nr) VALUES ('规格容量', '');
INSERT INTO xtxx (mc, nr) VALUES ('是否计算勘察', '0|0');
