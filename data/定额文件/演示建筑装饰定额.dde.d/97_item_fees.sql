-- 演示建筑装饰定额: item-fee rules (DEAZJJFB1) the fee page of the project window offers and applies.
-- Demo data (演示数据), not the rules of any published quota. The base QFJS is an expression over a
-- fee line's own bases rgfhj (labour), clfhj (material), jxfhj (machine) and glfhj (management fee),
-- the form the program evaluates; the rules of 93_additional_fees.sql take that form here.
UPDATE "DEAZJJFB1" SET "QFJS" = 'rgfhj' WHERE "QFJS" = '人工费';
-- A measure fee (措施费用): applied on the measure sheet under its 分部 row named with 脚手架.
INSERT INTO "DEAZJJFB1" VALUES (8, '综合脚手架费', 'Ajzzj', '无', 'rgfhj', 0, 0, 0, 0, 0, '措施费用', 1, 4);
INSERT INTO "DEAZJJFB1" VALUES (9, '综合脚手架费', 'Ajzzj', '单层建筑综合脚手架', 'rgfhj', 8, 25, 70, 5, 0, '措施费用', 2, 4);
INSERT INTO "DEAZJJFB1" VALUES (10, '综合脚手架费', 'Ajzzj', '多层建筑综合脚手架', 'rgfhj+jxfhj', 6, 25, 70, 5, 0, '措施费用', 3, 4);
