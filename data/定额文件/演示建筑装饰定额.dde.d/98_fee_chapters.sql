-- 演示建筑装饰定额: the chapters (fbmc) the uniform installation fee dialog lists, one per chapter code
-- of the fee rules (DEAZJJFB1.ZJID) and of the items (deb.zj). Demo data (演示数据): the library's one
-- chapter, not the chapter list of any published quota. Kept apart from the generated scripts:
-- tools/demo_data does not write this file.
CREATE TABLE "fbmc" ("id" Long Integer, "fbid" Text(20) COLLATE NOCASE, "mc" Text(100) COLLATE NOCASE);
INSERT INTO "fbmc" VALUES (1, 'Ajzzj', '建筑装饰工程');
