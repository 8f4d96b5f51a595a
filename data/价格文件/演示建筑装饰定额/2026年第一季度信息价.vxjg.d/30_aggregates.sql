-- 2026年第一季度信息价: the pebbles (卵石) of 演示建筑装饰定额 that its pebble concretes are made with (demo prices without VAT).
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('020305', 104);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('020306', 99);
