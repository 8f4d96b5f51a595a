-- Project summary (xmb) of unit 3: the unit's investment split into building, installation, equipment and other
-- cost. Demo data. The unit is building and decoration work: 建筑工程费 is the unit's whole 工程造价 (zzj, its
-- works, measures, other items, 规费 and 税金) less its equipment, which stands on its own row (设备购置费, the
-- equipment of both sheets). The part of the formula after "+" is the equipment of the row itself (none). The unit
-- has no installation work (its second sheet is the measures sheet), so 安装工程费 is 0 and there is no other cost.
-- 工程费用小计 adds the three rows column by column; 其中：价差 shows how much of the total the market prices make
-- (already inside it). F<n> names row n of this table.
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 1, 1, '001', '建筑工程费', 'zzj-sbf-jsbf+0', '建筑', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 2, 2, '002', '安装工程费', '0', '安装', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 3, 3, '003', '设备购置费', 'sbf+jsbf', '设备', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 4, 4, '004', '工程费用小计', 'F1+F2+F3', '合计', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 5, 5, '005', '其中：价差', 'jzljc+azljc', '价差', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 6, 6, '006', '工程总投资', 'F4', '合计', 0, -1, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 7, 7, '007', '各项费用比例(%)', '', '比例', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 8, 8, '008', '单位投资(元/m2)', '', '指标', 0, 0, '');
