-- 演示定额预算: material price calculation on, with its formula templates, the labour wage tables and the
-- build-ups of the library's three labour grades, and the price sheets of electricity, compressed air and
-- water. Demo data (演示数据): every calculated price equals the demo library's price, so opening a
-- calculator and closing it changes no total.
INSERT INTO xtxx (mc, nr) VALUES ('材料单价计算', '定额价加运杂费及采保费');
INSERT INTO xtxx (mc, nr) VALUES ('电', '020502');
INSERT INTO xtxx (mc, nr) VALUES ('风', '020510');
INSERT INTO xtxx (mc, nr) VALUES ('水', '020501');
INSERT INTO gcxx (syid, id, bl, mc, nr) VALUES ('0103', 12, 'DJJS', '材料单价计算', '定额价加运杂费及采保费');
INSERT INTO GljMaterialCalTempletSort (CalSortID, CalSort, gs, PriceFormula) VALUES (1, '定额价', 'dedj', '材料单价 = 定额单价');
INSERT INTO GljMaterialCalTempletSort (CalSortID, CalSort, gs, PriceFormula) VALUES (2, '定额价加运杂费及采保费', '(dedj+dwyf)*(1+cgbgfl/100)', '材料单价 = (定额单价 + 单位运杂费) × (1 + 采购及保管费率%)');
-- The price build-up layout of the resource summary (材料 and 主材 while material price calculation is on).
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 1, '编号', 'cjid', 0, '', 900);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 2, '名称', 'mc', 0, '', 1800);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 3, '规格', 'xhgg', 0, '', 1200);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 4, '单位', 'dw', 0, '', 600);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 5, '数量', 'shl', 0, '0.000', 1000);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 6, '定额单价', 'dedj', 0, '0.00', 1000);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 7, '运杂费-单位运杂费', 'dwyf', 0, '0.00', 1000);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 8, '采购及保管费-其他费率(%)', 'cgbgfl', 0, '0.00', 1200);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 9, '市场单价', 'scdj', 0, '0.00', 1000);
INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (16, 10, '价格系数', 'xs', 0, '0.00', 800);
-- Wage tables. A grade's price = base wage × region factor × (1 + 10 % + 5 %) + 8 + 15:
-- 普工 60 → 92.00, 一般技工 100 → 138.00, 高级技工 140 → 184.00 (the library's prices).
UPDATE PriceManualBase SET Hinge = 66, WaterAndRiver = 60 WHERE GljCode = '000101';
UPDATE PriceManualBase SET Hinge = 110, WaterAndRiver = 100 WHERE GljCode = '000102';
UPDATE PriceManualBase SET Hinge = 154, WaterAndRiver = 140 WHERE GljCode = '000103';
INSERT INTO PriceManualArea (id, AreaName, AreaQuotiety) VALUES (1, '一类', 1);
INSERT INTO PriceManualArea (id, AreaName, AreaQuotiety) VALUES (2, '二类', 1.05);
INSERT INTO PriceManualArea (id, AreaName, AreaQuotiety) VALUES (3, '三类', 1.1);
INSERT INTO PriceManualAuxiliary (id, Item, Hinge, WaterAndRiver) VALUES (1, '夜餐津贴', 8, 8);
INSERT INTO PriceManualAuxiliary (id, Item, Hinge, WaterAndRiver) VALUES (2, '施工津贴', 18, 15);
INSERT INTO PriceManualAppend (id, Item, GzAndAdvance, Cj) VALUES (1, '养老保险费率', 10, 10);
INSERT INTO PriceManualAppend (id, Item, GzAndAdvance, Cj) VALUES (2, '医疗保险费率', 5, 5);
INSERT INTO PriceManualOther (id, Name, Value) VALUES (1, '年应工作天数', 250);
-- Build-ups: three levels, the top row (isprice) the sum of its children.
DELETE FROM PriceManulCalFoundation;
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('', '人工工日预算单价', '元/工日', '', '', 92, -1, '一+二+三', '0001', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('一', '基本工资', '元/工日', '[基本工资标准×地区工资系数]', '60*1', 60, 0, '', '00010001', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('二', '辅助工资', '元/工日', '', '', 23, 0, '', '00010002', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '夜餐津贴', '元/工日', '[夜餐津贴]', '8', 8, 0, '', '000100020001', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '施工津贴', '元/工日', '[施工津贴]', '15', 15, 0, '', '000100020002', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('三', '工资附加费', '元/工日', '', '', 9, 0, '', '00010003', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '养老保险费', '元/工日', '[基本工资标准×地区工资系数×养老保险费率%]', '60*1*10*0.01', 6, 0, '', '000100030001', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '医疗保险费', '元/工日', '[基本工资标准×地区工资系数×医疗保险费率%]', '60*1*5*0.01', 3, 0, '', '000100030002', '000101');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('', '人工工日预算单价', '元/工日', '', '', 138, -1, '一+二+三', '0001', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('一', '基本工资', '元/工日', '[基本工资标准×地区工资系数]', '100*1', 100, 0, '', '00010001', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('二', '辅助工资', '元/工日', '', '', 23, 0, '', '00010002', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '夜餐津贴', '元/工日', '[夜餐津贴]', '8', 8, 0, '', '000100020001', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '施工津贴', '元/工日', '[施工津贴]', '15', 15, 0, '', '000100020002', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('三', '工资附加费', '元/工日', '', '', 15, 0, '', '00010003', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '养老保险费', '元/工日', '[基本工资标准×地区工资系数×养老保险费率%]', '100*1*10*0.01', 10, 0, '', '000100030001', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '医疗保险费', '元/工日', '[基本工资标准×地区工资系数×医疗保险费率%]', '100*1*5*0.01', 5, 0, '', '000100030002', '000102');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('', '人工工日预算单价', '元/工日', '', '', 184, -1, '一+二+三', '0001', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('一', '基本工资', '元/工日', '[基本工资标准×地区工资系数]', '140*1', 140, 0, '', '00010001', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('二', '辅助工资', '元/工日', '', '', 23, 0, '', '00010002', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '夜餐津贴', '元/工日', '[夜餐津贴]', '8', 8, 0, '', '000100020001', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '施工津贴', '元/工日', '[施工津贴]', '15', 15, 0, '', '000100020002', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('三', '工资附加费', '元/工日', '', '', 21, 0, '', '00010003', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('1', '养老保险费', '元/工日', '[基本工资标准×地区工资系数×养老保险费率%]', '140*1*10*0.01', 14, 0, '', '000100030001', '000103');
INSERT INTO PriceManulCalFoundation (usercode, Name, unit, formula, formula1, price, isprice, memo, layerid, cjid) VALUES ('2', '医疗保险费', '元/工日', '[基本工资标准×地区工资系数×医疗保险费率%]', '140*1*5*0.01', 7, 0, '', '000100030002', '000103');
-- Utility sheets: row ids 1 … are the row references F1 … of the sheet's formulas; the linked row (st)
-- takes the total of its machines; the last row is the resulting price.
-- 电: (90 % × 0.85 + 10 % × 1620 / 1200) = 0.90 元/kW·h.
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020502', 1, '001', 'A', '电网供电比例', '%', 90, NULL, NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020502', 2, '002', 'B', '电网电价', '元/kW·h', 0.85, NULL, NULL, '除税价', 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020502', 3, '003', 'C', '发电机组台班费', '元', 1620, NULL, '1', '下列机械合计', 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020502', 4, '004', 'D', '台班发电量', 'kW·h', 1200, NULL, NULL, '200kW×8h×0.75', 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020502', 5, '005', 'E', '自发电电价', '元/kW·h', 1.35, 'F3/F4', NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020502', 6, '006', 'F', '电价', '元/kW·h', 0.9, '(F1*F2+(100-F1)*F5)/100', NULL, NULL, -1);
-- 风: 498 / (3360 × (1 − 10 %)) = 0.165 元/m3.
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020510', 1, '001', 'A', '空压机台班费', '元', 498, NULL, '2', '下列机械合计', 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020510', 2, '002', 'B', '台班供风量', 'm3', 3360, NULL, NULL, '10m3/min×60×8×0.7', 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020510', 3, '003', 'C', '供风损耗率', '%', 10, NULL, NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020510', 4, '004', 'D', '风价', '元/m3', 0.165, 'F1/(F2*(1-F3/100))', NULL, NULL, -1);
-- 水: (75 % × 4.00 + 25 % × 186 / 31) = 4.50 元/m3.
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020501', 1, '001', 'A', '自来水价', '元/m3', 4, NULL, NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020501', 2, '002', 'B', '自来水比例', '%', 75, NULL, NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020501', 3, '003', 'C', '水泵台班费', '元', 186, NULL, '3', '下列机械合计', 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020501', 4, '004', 'D', '台班供水量', 'm3', 31, NULL, NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020501', 5, '005', 'E', '自供水价', '元/m3', 6, 'F3/F4', NULL, NULL, 0);
INSERT INTO fdjs (syid, id, LayerID, bl, mc, dw, je, gs, st, note, hj) VALUES ('020501', 6, '006', 'F', '水价', '元/m3', 4.5, '(F1*F2+(100-F2)*F5)/100', NULL, NULL, -1);
INSERT INTO fsjsb (st, cjid, mc, dw, ll, dj, sl, hj, LayerID) VALUES (1, '305001', '柴油发电机组', '台班', 200, 1620, 1, 1620, '002');
INSERT INTO fsjsb (st, cjid, mc, dw, ll, dj, sl, hj, LayerID) VALUES (2, '305002', '电动空气压缩机', '台班', 10, 498, 1, 498, '002');
INSERT INTO fsjsb (st, cjid, mc, dw, ll, dj, sl, hj, LayerID) VALUES (3, '305003', '潜水泵', '台班', 100, 186, 1, 186, '002');
