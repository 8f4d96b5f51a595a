-- 2026年第一季度信息价: ready-mixed concrete and mortar (商品砼, 商品砂浆) of 演示建筑装饰定额 (demo prices without VAT).
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401101', 376);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401102', 391);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401103', 407);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401104', 422);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401105', 383);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401106', 399);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401107', 412);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402101', 330);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402102', 345);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402103', 335);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402104', 350);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402105', 422);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402106', 402);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402107', 381);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402108', 360);
