-- 演示市场价格: ready-mixed concrete and mortar (商品砼, 商品砂浆) of 演示建筑装饰定额 (demo prices without VAT).
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401101', 372);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401102', 388);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401103', 403);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401104', 418);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401105', 379);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401106', 395);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('401107', 408);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402101', 326);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402102', 342);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402103', 332);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402104', 347);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402105', 418);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402106', 398);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402107', 377);
INSERT INTO "jgk" ("cjid", "scdj") VALUES ('402108', 357);
