-- 演示清单计价: the transport-distance and terrain pages of the project information, their rows, and the
-- labour price build-up of 普工. Demo data (演示数据): plausible, internally consistent, not a real project.
INSERT INTO gcxxtree (syid, mc, path, nr, row1, row2) VALUES ('0108', '工程运距设置', 'select 运输类型,材料类型,损耗率,人力,汽车,拖拉机 from tbl工程运距设置 order by SortID', '1200|1500|1000|1000|1000|1000', '运输类型|材料类型|损耗率(%)|人力运距(km)|汽车运距(km)|拖拉机运距(km)', NULL);
INSERT INTO gcxxtree (syid, mc, path, nr, row1, row2) VALUES ('0109', '综合地形增加系数', 'select 名称,平地,平地比例,丘陵,丘陵比例,一般山地,一般山地比例,高山大岭,高山大岭比例,峻岭,峻岭比例,泥沼,泥沼比例,河网,河网比例,合计 from tbl工程综合地形增加系数 order by stid', '2200|800|800|800|800|800|800|800|800|800|800|800|800|800|800|900', '名称|平地系数|平地比例|丘陵系数|丘陵比例|一般山地系数|一般山地比例|高山大岭系数|高山大岭比例|峻岭系数|峻岭比例|泥沼系数|泥沼比例|河网系数|河网比例|合计', NULL);
-- Transport kinds 1 人力 and 2 汽车 (tjb.yslb of the site-transport items), by material type (tjb.SUBTYPE).
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "人力", "汽车", "拖拉机") VALUES (1, 1, '砂石', '人力运输', 1.5, 0.3, 0, 0);
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "人力", "汽车", "拖拉机") VALUES (2, 1, '水泥', '人力运输', 1, 0.3, 0, 0);
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "人力", "汽车", "拖拉机") VALUES (3, 2, '砂石', '汽车运输', 1.5, 0, 12, 0);
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "人力", "汽车", "拖拉机") VALUES (4, 2, '钢材', '汽车运输', 0.5, 0, 12, 0);
-- The item fees whose fee name (gcf.tz) is a row's 名称 take the row's 合计 as coefficient. Shares in per cent.
INSERT INTO "tbl工程综合地形增加系数" ("名称", "项目类型", "平地", "平地比例", "平地合计", "丘陵", "丘陵比例", "丘陵合计", "一般山地", "一般山地比例", "一般山地合计", "高山大岭", "高山大岭比例", "高山大岭合计", "峻岭", "峻岭比例", "峻岭合计", "泥沼", "泥沼比例", "泥沼合计", "河网", "河网比例", "河网合计", "合计") VALUES ('建筑工程地形增加', '建筑', 0, 60, 0, 1.2, 30, 0.36, 1.5, 10, 0.15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.51);
INSERT INTO "tbl工程综合地形增加系数" ("名称", "项目类型", "平地", "平地比例", "平地合计", "丘陵", "丘陵比例", "丘陵合计", "一般山地", "一般山地比例", "一般山地合计", "高山大岭", "高山大岭比例", "高山大岭合计", "峻岭", "峻岭比例", "峻岭合计", "泥沼", "泥沼比例", "泥沼合计", "河网", "河网比例", "河网合计", "合计") VALUES ('安装工程地形增加', '安装', 0, 80, 0, 1.1, 20, 0.22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.22);
-- Labour grades and the build-up of 普工: 基本工资 + 辅助工资 + 工资附加费 = 92.00 元/工日, the price list's own.
INSERT INTO PriceManualBase (id, GljCode, Name, Unit, Hinge, WaterAndRiver) VALUES (1, '000101', '普工', '工日', 60, 60);
INSERT INTO PriceManualBase (id, GljCode, Name, Unit, Hinge, WaterAndRiver) VALUES (2, '000102', '一般技工', '工日', 90, 90);
INSERT INTO PriceManualBase (id, GljCode, Name, Unit, Hinge, WaterAndRiver) VALUES (3, '000103', '高级技工', '工日', 120, 120);
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '基本工资', '元/工日', '[基本工资标准]', '60', 60, 0, '', '00010001', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '辅助工资', '元/工日', '[20元]', '20', 20, 0, '', '00010002', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('3', '工资附加费', '元/工日', '[基本工资×20%]', '60*20*0.01', 12, 0, '', '00010003', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('', '人工工日预算单价', '元/工日', '', '', 92, -1, '', '0001', '000101');
