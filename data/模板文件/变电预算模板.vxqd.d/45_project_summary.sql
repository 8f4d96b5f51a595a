-- 变电预算模板: the project summary (xmb) of unit 3: the unit's static investment by kind. Demo data. Each line is
-- a total of the unit once: 建筑工程费 and 安装工程费 (sheets 1 and 10, with their tax), equipment, the other costs
-- (qsf) and the price difference (jzljc + azljc, with its tax).
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 1, 1, '001', '建筑工程费', 'zjf', '建筑', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 2, 2, '002', '安装工程费', 'jzjf', '安装', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 3, 3, '003', '设备购置费', 'sbf+jsbf', '设备', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 4, 4, '004', '其他费用', 'qsf', '其他', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 5, 5, '005', '编制年价差', 'jzljc+azljc', '价差', 0, 0, '');
INSERT INTO xmb (glid, syid, id, LayerID, mc, gs, lb, je, hj, note) VALUES (3, 6, 6, '006', '工程静态投资', 'F1+F2+F3+F4+F5', '合计', 0, -1, '');
