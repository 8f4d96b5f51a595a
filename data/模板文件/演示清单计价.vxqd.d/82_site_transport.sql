-- 演示清单计价: the transport rows as the site-transport items read them (运输类型 0 for the rows of a material
-- class and section), with the share each carrier takes and the trucks' loading share in per cent, and cement
-- carried packed (毛重 2 %). The page 工程运距设置 shows the section (lb) in place of the type. Demo data.
UPDATE "tbl工程运距设置" SET "运输类型" = '0', "人力运量" = 100, "汽车运量" = 100, "汽车装卸量" = 100;
UPDATE "tbl工程运距设置" SET "毛重" = 2 WHERE "材料类型" = '水泥';
UPDATE gcxxtree SET path = 'select lb,材料类型,损耗率,人力,汽车,拖拉机 from tbl工程运距设置 order by SortID',
    row1 = '运输区段|材料类型|损耗率(%)|人力运距(km)|汽车运距(km)|拖拉机运距(km)' WHERE syid = '0108';
