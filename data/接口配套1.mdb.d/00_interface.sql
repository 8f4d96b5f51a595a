-- 接口配套1: the interface database of the power-engineering cost files of another program (.BWEPC). Demo data:
-- which project template and quota library a file's specialty (专业类型) and default resource file (建筑默认资源)
-- take, and how the file's settings reach the new project. The statements are the program's own SQL, one per
-- row; the foreign value is bound to its "?" (or, in the form "select FIELD from TABLE where …", put into that
-- field of the first row selected) and they may only read and update the project's tables.
CREATE TABLE "about" ("mc" Text(50), "nr" Memo Text);
INSERT INTO "about" ("mc", "nr") VALUES ('说明', '演示数据：电力造价文件的导入接口配置，不是任何正式发布的数据。');
CREATE TABLE "计价模板" ("zymc" Text(50), "dwmc" Text(100), "mbmc" Text(100), "dek" Text(100));
INSERT INTO "计价模板" ("zymc", "dwmc", "mbmc", "dek") VALUES ('变电', '变电站建筑.rcj', '变电预算模板', '电力预算 建筑工程(2001)');
INSERT INTO "计价模板" ("zymc", "dwmc", "mbmc", "dek") VALUES ('变电', '', '变电预算模板', '电力预算 建筑工程(2001)');
INSERT INTO "计价模板" ("zymc", "dwmc", "mbmc", "dek") VALUES ('发电', '', '变电预算模板', '电力预算 建筑工程(2001)');
INSERT INTO "计价模板" ("zymc", "dwmc", "mbmc", "dek") VALUES ('送电', '', '变电预算模板', '电力预算 建筑工程(2001)');
CREATE TABLE "gcxx" ("name" Text(50), "sql" Memo Text);
INSERT INTO "gcxx" ("name", "sql") VALUES ('工程名称', 'select nr from gcxx where bl=''ysmc''');
INSERT INTO "gcxx" ("name", "sql") VALUES ('建设单位', 'update gcxx set nr = ? where bl = ''zbr''');
INSERT INTO "gcxx" ("name", "sql") VALUES ('编制单位', 'update gcxx set nr = ? where bl = ''BZDW''');
INSERT INTO "gcxx" ("name", "sql") VALUES ('编制日期', 'update gcxx set nr = ? where bl = ''BZSJ''');
INSERT INTO "gcxx" ("name", "sql") VALUES ('设计阶段', '');
-- The unit of the project's size (规模单位), which its investment per unit is stated in: a plant's units in MW, a
-- substation's voltage in kV (the size the import takes when the file has both).
INSERT INTO "gcxx" ("name", "sql") VALUES ('机组容量', 'update gcxx set nr = ''MW'' where bl = ''JZDW''');
INSERT INTO "gcxx" ("name", "sql") VALUES ('电压等级', 'update gcxx set nr = ''kV'' where bl = ''JZDW''');
