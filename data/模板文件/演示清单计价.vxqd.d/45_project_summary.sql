-- Project summary (xmb) of unit 3: the unit's investment split into building, equipment, installation and other
-- cost. Demo data. 建筑工程费 and 安装工程费 are the 分部分项 totals of sheets 1 and 10 (jzzj, azzj), 设备购置费 the
-- equipment of both sheets; the measure tables, 价差, 规费 and 税金 of the default fee summary are the rest of
-- its total zzj, booked as other cost, so every fee stands once and the total is the unit's 工程造价. 价差 is
-- shown as "其中" only (it is inside row 4). F<n> names row n of this table.
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 1, 1, '001', '建筑工程费', 'jzzj', '建筑', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 2, 2, '002', '安装工程费', 'azzj', '安装', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 3, 3, '003', '设备购置费', 'sbf+jsbf', '设备', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 4, 4, '004', '措施项目费、价差、规费及税金', 'zzj-jzzj-azzj-sbf-jsbf', '其他', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 5, 5, '005', '工程费用小计', 'F1+F2+F3+F4', '小计', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 6, 6, '006', '其中：价差', 'jzljc+azljc', '价差', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 7, 7, '007', '工程总投资', 'F5', '合计', 0, -1, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 8, 8, '008', '各项费用比例(%)', '', '比例', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 9, 9, '009', '单位投资(元/m2)', '', '指标', 0, 0, '');
