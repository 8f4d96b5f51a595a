-- 演示建筑装饰定额: the names offered on the earthwork page for the terrain (lb 1) and the soil class (lb 3).
-- Demo data (演示数据): the soil classes are those of the slope table T_xs of this library; not the lists of
-- any published quota. Kept apart from the generated scripts: tools/demo_data does not write this file.
CREATE TABLE "T_LB" ("mc" Text(50) COLLATE NOCASE, "lb" Long Integer);
INSERT INTO "T_LB" VALUES ('平地', 1);
INSERT INTO "T_LB" VALUES ('丘陵', 1);
INSERT INTO "T_LB" VALUES ('一般山地', 1);
INSERT INTO "T_LB" VALUES ('高山大岭', 1);
INSERT INTO "T_LB" VALUES ('泥沼', 1);
INSERT INTO "T_LB" VALUES ('一、二类土', 3);
INSERT INTO "T_LB" VALUES ('三类土', 3);
INSERT INTO "T_LB" VALUES ('四类土', 3);
