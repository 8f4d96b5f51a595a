-- 演示水运工程: a quota budget of waterway dredging works on the library 演示水运工程定额, made as the quota-budget
-- demo template (its fee programs, VAT 9 % by the general method, reports) with what a waterway budget differs in.
-- Demo data: plausible, internally consistent, not a real project.
-- gujia:include ../演示定额预算.vxqd.d/10_settings.sql
UPDATE xtxx SET nr = '演示水运工程定额' WHERE mc = '定额库';
UPDATE xtxx SET nr = '水运工程定额（演示）' WHERE mc = '编制依据';
-- Harbour and waterway works offer the offshore conversion (外海/内港, 外海及内海换算): the row's value is the caption
-- of the project's offshore box; the works start as inland works.
INSERT INTO xtxx (mc, nr) VALUES ('外海设置', '外海工程');
INSERT INTO xtxx (mc, nr) VALUES ('是否外海', '否');
-- A waterway job's tabs: its works on 分部分项 (the name the resource summary's tree gives them, which tells their
-- sheet) and its measures on 措施项目; the price-difference table is the unit's, no building's. A quota budget of
-- dredging works takes no bills: the project names no bill library.
UPDATE xtxx SET nr = '工程信息\分部分项\措施项目\其他项目\工料机汇总\费用汇总\报表输出\项目汇总\调试工程\|True\True\True\True\True\True\True\True\False\' WHERE mc = '选项页';
UPDATE xtxx SET nr = '措施项目\其他措施\其他项目\规费\价差\安装价差\|True\True\True\True\True\False\' WHERE mc = '其他项目';
UPDATE xtxx SET nr = '' WHERE mc = '清单库';
