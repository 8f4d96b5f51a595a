-- 变电预算模板: the terrain page of the project information (综合地形增加系数), whose row feeds the terrain
-- increase of the library 电力预算 建筑工程(2001) (its rule 按地形综合系数). Demo data (演示数据): plausible
-- increases, not the rates of any published quota.
--
-- Each terrain's 系数 is the increase (per cent) of the works' labour and machine cost on that ground, its 比例
-- the share of the site (per cent); 合计 = the sum of 系数 × 比例 / 100, flat ground adding nothing. The site
-- starts all flat (合计 0): typing the shares gives the rate of every fee line of the rule.
INSERT INTO gcxxtree (syid, mc, path, nr, row1, row2) VALUES ('0109', '综合地形增加系数', 'select 名称,平地,平地比例,丘陵,丘陵比例,一般山地,一般山地比例,高山大岭,高山大岭比例,峻岭,峻岭比例,泥沼,泥沼比例,河网,河网比例,合计 from tbl工程综合地形增加系数 order by stid', '2200|800|800|800|800|800|800|800|800|800|800|800|800|800|800|900', '名称|平地系数|平地比例|丘陵系数|丘陵比例|一般山地系数|一般山地比例|高山大岭系数|高山大岭比例|峻岭系数|峻岭比例|泥沼系数|泥沼比例|河网系数|河网比例|合计', NULL);
INSERT INTO "tbl工程综合地形增加系数" ("名称", "项目类型", "平地", "平地比例", "平地合计", "丘陵", "丘陵比例", "丘陵合计", "一般山地", "一般山地比例", "一般山地合计", "高山大岭", "高山大岭比例", "高山大岭合计", "峻岭", "峻岭比例", "峻岭合计", "泥沼", "泥沼比例", "泥沼合计", "河网", "河网比例", "河网合计", "合计") VALUES ('按地形综合系数', '变电', 0, 100, 0, 10, 0, 0, 25, 0, 0, 60, 0, 0, 80, 0, 0, 50, 0, 0, 30, 0, 0, 0);
