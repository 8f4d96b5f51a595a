-- sysd.sys: region file of the demo waterway region (水运, code 5), the tables of the demo region's file with the
-- waterway library and template in the quick wizard's lists. Demo data.
--
-- The first region file of a program folder (by name) chooses its region, and gdsd.sys comes before this one:
-- a folder of its own holding only this file (copied from the program folder) starts as the waterway region,
-- since the program never adds a region file to a folder that has one. There the conversion dialog 子目换算 of
-- the waterway quotas opens when a quota code is typed.
-- gujia:include ../gdsd.sys.d/00_region.sql
DELETE FROM "about";
INSERT INTO "about" ("mc", "nr") VALUES ('名称', 'sysd.sys（演示水运地区文件）');
INSERT INTO "about" ("mc", "nr") VALUES ('说明', '演示数据：内容合理、前后一致，但不是任何地区正式发布的数据，金额不作计价依据。');
UPDATE "set" SET "set" = '演示水运工程定额' WHERE "mc" = '定额库';
UPDATE "set" SET "set" = '4' WHERE "mc" = '计价方式';
DELETE FROM "filegl";
DELETE FROM "xmfile";
DELETE FROM "FYFILE";
INSERT INTO "filegl" ("dek", "jjlb", "file", "gclb", "dqlb") VALUES ('演示水运工程定额', 1, '演示水运工程', '一类|二类|三类', '');
INSERT INTO "filegl" ("dek", "jjlb", "file", "gclb", "dqlb") VALUES ('演示水运工程定额', 3, '演示水运工程', '', '');
