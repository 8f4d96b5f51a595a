-- 演示水运工程: as the quota-budget demo template. Demo data.
-- gujia:include ../演示定额预算.vxqd.d/40_fees.sql
-- The measures a dredging job is charged on its direct cost, as the waterway budgets list them beside 安全文明施工费,
-- 夜间施工增加费 and 冬雨季施工增加费: 临时设施费 and 施工辅助费 (demo rates), no 二次搬运 of building materials, no
-- protection of finished building works.
UPDATE csxmb SET bl = 'lsss', mc = '临时设施费', fl = 1.5 WHERE syid = 3 AND bl = 'ecby';
UPDATE qtcsf SET bl = 'sgfz', mc = '施工辅助费', fl = 0.5 WHERE syid = 3 AND bl = 'ywbh';
