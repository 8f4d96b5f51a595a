-- The quick wizard offers the power-line demo template (a quota budget) beside the two others. Demo data.
INSERT INTO "filegl" ("dek", "jjlb", "file", "gclb", "dqlb") VALUES ('演示建筑装饰定额', 1, '演示送电线路', '一类|二类|三类', '广州|深圳|佛山|韶关');
