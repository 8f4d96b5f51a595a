-- 演示清单计价: settings rows. Demo data: plausible, internally consistent, not a real project.
-- 报表设置 holds the 48 project options; option 21 (单价按综合单价显示) is on, so the sheets show each
-- item's 综合单价 as its fee program works it out.
INSERT INTO xtxx (mc, nr) VALUES ('计价方式', '2');
INSERT INTO xtxx (mc, nr) VALUES ('定额库', '演示建筑装饰定额');
INSERT INTO xtxx (mc, nr) VALUES ('清单库', '演示工程量清单');
INSERT INTO xtxx (mc, nr) VALUES ('地区类别', '一类');
INSERT INTO xtxx (mc, nr) VALUES ('地区类别选择', '一类|二类|三类');
INSERT INTO xtxx (mc, nr) VALUES ('工程类别', '一类工程');
INSERT INTO xtxx (mc, nr) VALUES ('工程类别选择', '一类工程|二类工程|三类工程');
INSERT INTO xtxx (mc, nr) VALUES ('主材库', '');
INSERT INTO xtxx (mc, nr) VALUES ('设备库', '');
INSERT INTO xtxx (mc, nr) VALUES ('项目文件', '');
INSERT INTO xtxx (mc, nr) VALUES ('选项页', '工程信息\分部分项\措施项目\其他项目\工料机汇总\费用汇总\报表输出\项目汇总\调试工程\|True\True\True\True\True\True\True\True\False\');
INSERT INTO xtxx (mc, nr) VALUES ('分项选项页', '工料机\换算信息\工程费用\工作内容\项目特征\子目说明\取费程序\工程量计算\|True\True\True\True\True\True\True\True\');
-- A building unit has no installation work: the 安装价差 table stays empty and its tool hidden.
INSERT INTO xtxx (mc, nr) VALUES ('其他项目', '措施项目\其他措施\其他项目\规费\建筑价差\安装价差\|True\True\True\True\True\False\');
INSERT INTO xtxx (mc, nr) VALUES ('报表设置', '1\1\0\0\0\1\0\0\1\0\0\1\1\0\0\0\0\0\0\0\0\1\0\0\0\1\0\0\1\1\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\');
INSERT INTO xtxx (mc, nr) VALUES ('小数位', '0.00');
INSERT INTO xtxx (mc, nr) VALUES ('合价小数位', '0.00');
INSERT INTO xtxx (mc, nr) VALUES ('行高', '300');
INSERT INTO xtxx (mc, nr) VALUES ('重算工程', '0');
INSERT INTO xtxx (mc, nr) VALUES ('密码', '');
INSERT INTO xtxx (mc, nr) VALUES ('编页码', '0');
-- The fee file (取费文件) the fee summary was taken from, named in its combo.
INSERT INTO xtxx (mc, nr) VALUES ('下拉名称2', '演示默认取费');
INSERT INTO xtxx (mc, nr) VALUES ('单价分析', '10|10');
INSERT INTO xtxx (mc, nr) VALUES ('单价上限', '10');
INSERT INTO xtxx (mc, nr) VALUES ('编制依据', '《建设工程工程量清单计价规范》及当地计价办法（演示）');
INSERT INTO xtxx (mc, nr) VALUES ('分解材料', '0');
INSERT INTO xtxx (mc, nr) VALUES ('设置0', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置1', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置2', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置3', '编制：');
INSERT INTO xtxx (mc, nr) VALUES ('设置4', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置5', '审核：');
INSERT INTO xtxx (mc, nr) VALUES ('设置6', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置7', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置8', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置9', '');
INSERT INTO xtxx (mc, nr) VALUES ('设置10', '0');
INSERT INTO xtxx (mc, nr) VALUES ('设置11', '');
