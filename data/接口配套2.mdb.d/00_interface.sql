-- 接口配套2: the interface database of the .prj power-engineering cost files of other programs. Demo data: which
-- project template and quota library a file takes, by specialty (zymc) and the file's quota library — its number
-- (ID, files with the project tree GC) or its name (dwmc, the other layout). Files of a library not listed here
-- are made from 变电预算模板(06).
CREATE TABLE "about" ("mc" Text(50), "nr" Memo Text);
INSERT INTO "about" ("mc", "nr") VALUES ('说明', '演示数据：电力造价文件(.prj)的导入接口配置，不是任何正式发布的数据。');
CREATE TABLE "计价模板" ("ID" Long, "zymc" Text(50), "dwmc" Text(100), "mbmc" Text(100), "dek" Text(100));
INSERT INTO "计价模板" ("ID", "zymc", "dwmc", "mbmc", "dek") VALUES (1, '变电', '电力建设工程概预算定额(2006)变电', '变电预算模板(06)', '电力预算 建筑工程(2001)');
INSERT INTO "计价模板" ("ID", "zymc", "dwmc", "mbmc", "dek") VALUES (2, '发电', '电力建设工程概预算定额(2006)发电', '变电预算模板(06)', '电力预算 建筑工程(2001)');
INSERT INTO "计价模板" ("ID", "zymc", "dwmc", "mbmc", "dek") VALUES (3, '送电', '电力建设工程概预算定额(2006)送电', '变电预算模板(06)', '电力预算 建筑工程(2001)');
