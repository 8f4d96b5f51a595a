-- 2026年第二季度信息价: ready-mixed concrete and mortar (商品砼, 商品砂浆) of 演示建筑装饰定额 (demo prices without VAT).
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401101', 383);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401102', 399);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401103', 415);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401104', 430);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401105', 391);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401106', 406);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401107', 420);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402101', 336);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402102', 352);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402103', 341);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402104', 357);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402105', 430);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402106', 410);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402107', 388);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402108', 368);
