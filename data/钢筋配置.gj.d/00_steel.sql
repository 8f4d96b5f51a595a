-- 演示数据: the steel-bar list codes of a takeoff program mapped to the
-- quota codes of the demo library (demo only, not a real mapping).
-- list: the mapping table of each quota library.
CREATE TABLE "list" ("mc" Text(100) COLLATE NOCASE, "name" Text(100) COLLATE NOCASE);
INSERT INTO "list" ("mc", "name") VALUES ('演示建筑装饰定额', '演示钢筋对照');
CREATE TABLE "演示钢筋对照" ("deh" Text(50) COLLATE NOCASE, "deh1" Text(50) COLLATE NOCASE);
INSERT INTO "演示钢筋对照" ("deh", "deh1") VALUES ('YG10', 'A3-19');
INSERT INTO "演示钢筋对照" ("deh", "deh1") VALUES ('YG12', 'A3-20');
INSERT INTO "演示钢筋对照" ("deh", "deh1") VALUES ('LW20', 'A3-21');
INSERT INTO "演示钢筋对照" ("deh", "deh1") VALUES ('LW28', 'A3-22');
INSERT INTO "演示钢筋对照" ("deh", "deh1") VALUES ('GJ8', 'A3-23');
