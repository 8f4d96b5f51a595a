-- 演示建筑装饰定额: the class list of the price library window (clspt): the class number a material's
-- 材机类别 takes and its name. Demo data (演示数据). The library's 补充材料 chapter (sybid 011000000, named in
-- the fifth field of the first xtb row) stays empty for the user's own materials; the mixes and composite
-- machines of 20_resources.sql are priced at the sums of their components.
-- Kept apart from the generated scripts: tools/demo_data does not write this file.
CREATE TABLE "clspt" ("lb" Short Integer, "mc" Text(20) COLLATE NOCASE);
INSERT INTO "clspt" ("lb", "mc") VALUES (1, '人工');
INSERT INTO "clspt" ("lb", "mc") VALUES (2, '材料');
INSERT INTO "clspt" ("lb", "mc") VALUES (3, '机械');
INSERT INTO "clspt" ("lb", "mc") VALUES (4, '配合比');
INSERT INTO "clspt" ("lb", "mc") VALUES (5, '主材');
INSERT INTO "clspt" ("lb", "mc") VALUES (6, '设备');
