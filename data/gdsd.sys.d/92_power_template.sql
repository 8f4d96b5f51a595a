-- The quick wizard offers the power-line demo template (a quota budget) beside the two others. Demo data.
INSERT INTO "filegl" ("dek", "jjlb", "file", "gclb", "dqlb") VALUES ('演示建筑装饰定额', 1, '演示送电线路', '一类|二类|三类', '广州|深圳|佛山|韶关');
-- The substation budget templates go with the power library, which offers no project list (they carry their own
-- sheets): its template row gives the capacity and voltage choices of 容量及电压. Demo data.
INSERT INTO "filegl" ("dek", "jjlb", "file", "gclb", "dqlb") VALUES ('电力预算 建筑工程(2001)', 1, '变电预算模板', '35kV|110kV|220kV|500kV', '');
INSERT INTO "filegl" ("dek", "jjlb", "file", "gclb", "dqlb") VALUES ('电力预算 建筑工程(2001)', 1, '变电预算模板(06)', '35kV|110kV|220kV|500kV', '');
