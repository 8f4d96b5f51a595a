-- 演示建筑装饰定额: the chapter table in outline order. The library's chapter tree is built in one pass over
-- deSYB in stored order, each chapter under the last chapter of the level above it; the chapters the scripts
-- after the generated ones add (三、预制混凝土, 五、工地运输) would otherwise follow 补充定额 and hang under it.
-- NodeId holds four characters a level, so its order is the outline's. Ids stay as they are.
-- Kept apart from the generated scripts: tools/demo_data does not write this file; it runs last.
CREATE TEMP TABLE "chapter_order" AS SELECT "id", "syID", "NodeId", "BTM", "NOTE" FROM "deSYB";
DELETE FROM "deSYB";
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE")
  SELECT "id", "syID", "NodeId", "BTM", "NOTE" FROM "chapter_order" ORDER BY "NodeId";
DROP TABLE "chapter_order";
