-- 演示建筑装饰定额: a percentage quota and a quota with a quantity rule, so a
-- new user sees a percentage item and a rule quantity priced. Demo data,
-- not real quotas or rates.
ALTER TABLE "deb" ADD COLUMN "ZMLB" Long Integer;
ALTER TABLE "deb" ADD COLUMN "JBDW" Text(20) COLLATE NOCASE;
ALTER TABLE "deb" ADD COLUMN "FACTOR" Double;
ALTER TABLE "deb" ADD COLUMN "FYWJ" Long Integer;
-- Every building quota counts in category 1, the base of the percentage items.
UPDATE "deb" SET "ZMLB" = 1, "JBDW" = "dw", "FACTOR" = 1, "FYWJ" = 0;
CREATE TABLE "DEZMGCL" ("zmid" Long Integer, "GCLBDS" Text(50) COLLATE NOCASE);
CREATE TABLE "JXLBMC" ("jxzm" Long Integer, "dylb" Long Integer);
-- The percentage quota: labour and machine at a share of the
-- category-1 items of its bill (the prices are set when it is priced).
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃", "ZMLB", "JBDW", "FACTOR", "FYWJ") VALUES (190, 'A10-90', '垂直运输增加费 按人工费、机械费的百分比', '%', 322, 0, 457.6, 116.94, 101.35, 85.76, 70.16, '010003000', 'Ajzzj', 'A10-90', '', 0, 999, '%', 1, 0);
-- Labour 3 % and machine 2 % of the base items (the resources carry the shares;
-- the stored costs above are those shares at catalogue prices, with the
-- library's 企业管理费 rule of 15/13/11/9 % of labour + machine).
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-90', '000101', 2, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-90', '000102', 1, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-90', '304002', 2, 0);
INSERT INTO "JXLBMC" ("jxzm", "dylb") VALUES (190, 1);
-- The rule quantity: the quantity of A10-91 is the labour of the category-1
-- items beside it (gclgl rule "RGHJ1" of the templates).
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃", "ZMLB", "JBDW", "FACTOR", "FYWJ") VALUES (191, 'A10-91', '夜间施工增加费 按人工费计算', '100元', 5.06, 1.17, 0, 0.76, 0.66, 0.56, 0.46, '010004000', 'Ajzzj', 'A10-91', '', 0, 0, '100元', 1, 0);
-- Per 100 元 of labour: the night shift's extra labour and its lighting power.
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-91', '000101', 0.04, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-91', '000102', 0.01, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('A10-91', '020502', 1.3, 0);
INSERT INTO "DEZMGCL" ("zmid", "GCLBDS") VALUES (191, 'RGHJ1');
