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
