-- 变电预算模板: fee files, sub-item fee programs, fee summary and fee tables of unit 3. Demo data: plausible,
-- internally consistent, not a real project. Prices are tax-exclusive (除税价). As power budgets do, each item's
-- program carries its own 措施费, 间接费 (规费, 企业管理费), 利润 and 税金 9 % (VAT, general method), so 建筑工程费
-- and 安装工程费 are totals with tax; the fee summary adds equipment, the other costs and the price difference
-- (whose table carries its own tax), and no second tax.
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (1, 1, '建筑工程取费', 'jzzj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (10, 10, '安装工程取费', 'azzj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (19, 19, '调试工程取费', 'tszj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (29, 0, '设备购置费（运杂费率1%及以下）', 'sbzj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (30, 0, '设备购置费（运杂费率1%以上）', 'sbzj', ' ', 3);
-- 直接工程费 is an item's labour, materials and machines at quota prices, its main materials (装置性材料, zcf: a
-- 主材 row's own, or those its quota keeps) at their price, and its other costs; the fees below are on it.
-- 建筑工程: 措施费 3.5 % of 直接工程费; 规费 25 % of labour; 企业管理费 8 % of 直接费; 利润 5 % and 税金 9 %.
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 1, '001', '直接费', ' ', 'zzjf', 1, 'F2+F3', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 2, '001001', '直接工程费', ' ', 'zjgcf', 2, '(rgf+clf+jxf+zcf+glf)*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 3, '001002', '措施费', ' ', 'csf', 3, 'F2', '3.5');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 4, '002', '间接费', ' ', 'jjf', 4, 'F5+F6', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 5, '002001', '规费', ' ', 'gf', 5, 'rgf*gcl', '25');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 6, '002002', '企业管理费', ' ', 'qyglf', 6, 'F1', '8');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 7, '003', '利润', ' ', 'lrf', 7, 'F1+F4', '5');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 8, '004', '税金', ' ', 'sj', 8, 'F1+F4+F7', '9');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 9, '005', '合计', ' ', 'hj', 9, 'F1+F4+F7+F8', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 10, '006', '单价', ' ', 'dj', 10, 'hj/gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 11, '007', '材机系数调整', ' ', 'jctz', 11, '(clf+jxf)*gcl', NULL);
-- 安装工程: 措施费 15 % and 企业管理费 55 % of labour; the rest as 建筑工程.
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 1, '001', '直接费', ' ', 'zzjf', 1, 'F2+F3', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 2, '001001', '直接工程费', ' ', 'zjgcf', 2, '(rgf+clf+jxf+zcf+glf)*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 3, '001002', '措施费', ' ', 'csf', 3, 'rgf*gcl', '15');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 4, '002', '间接费', ' ', 'jjf', 4, 'F5+F6', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 5, '002001', '规费', ' ', 'gf', 5, 'rgf*gcl', '25');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 6, '002002', '企业管理费', ' ', 'qyglf', 6, 'rgf*gcl', '55');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 7, '003', '利润', ' ', 'lrf', 7, 'F1+F4', '5');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 8, '004', '税金', ' ', 'sj', 8, 'F1+F4+F7', '9');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 9, '005', '合计', ' ', 'hj', 9, 'F1+F4+F7+F8', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 10, '006', '单价', ' ', 'dj', 10, 'hj/gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 11, '007', '材机系数调整', ' ', 'jctz', 11, '(clf+jxf)*gcl', NULL);
-- 调试工程: the commissioning labour (times the item's coefficient jcxs), 企业管理费 55 % of it, 利润 5 %, 税金 9 %.
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '19', 1, '001', '人工费', ' ', '', 1, 'rgf*jcxs*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '19', 2, '002', '企业管理费', ' ', 'qyglf', 2, 'F1', '55');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '19', 3, '003', '利润', ' ', 'lrf', 3, 'F1+F2', '5');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '19', 4, '004', '税金', ' ', 'sj', 4, 'F1+F2+F3', '9');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '19', 5, '005', '合计', ' ', 'hj', 5, 'F1+F2+F3+F4', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '19', 6, '006', '单价', ' ', 'dj', 6, 'hj/gcl', NULL);
-- 设备购置费: the equipment's price and its freight (运杂费) at the file's rate; the rate row is the one an import
-- of a cost file sets from the equipment's freight rate.
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '29', 1, '001', '设备原价', ' ', '', 1, 'sbf', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '29', 2, '002', '设备运杂费', ' ', 'sbyf', 2, 'F1', '0.7');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '29', 3, '003', '设备购置费', ' ', 'sbf', 3, 'F1+F2', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 1, '001', '设备原价', ' ', '', 1, 'sbf', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 2, '002', '设备运杂费', ' ', 'sbyf', 2, 'F1', '1.5');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 3, '003', '设备购置费', ' ', 'sbf', 3, 'F1+F2', NULL);
-- 默认取费 (fee summary 0): the static investment of the unit. Each fee stands once: the sheets' totals carry their
-- tax, equipment is bought without fees, the other costs and the price difference (with its tax) are added.
-- gs1 (计算基础) says each line's base in words, as the fee summary and its reports show it.
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '001', 1, 1, '建筑工程费', 'zjf', '建筑工程各项合计', NULL, 0, 'jzgcf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '002', 2, 2, '安装工程费', 'jzjf', '安装工程各项合计', NULL, 0, 'azgcf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '003', 3, 3, '设备购置费', 'sbf+jsbf', '建筑及安装工程的设备购置费', NULL, 0, 'sbgzf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '004', 4, 4, '其他费用', 'qsf', '其他费用合计', NULL, 0, 'qtfy', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '005', 5, 5, '编制年价差', 'jzljc+azljc', '建筑及安装工程的编制年价差', NULL, 0, 'jc', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '006', 6, 6, '工程静态投资', 'F1:F5', '第1至5项之和', NULL, -1, 'zzj', '');
-- 其他费用 (the measure table csxmb of a power budget): 建设管理费 on the building and installation costs, the survey
-- and design fees of the survey and design fee window (KCF, SJF), the commissioning fees of sheet 19 by its groups
-- (DTTS, STTS, ZTTS: the totals of those divisions) and 基本预备费; the classes _1 … _4 and the total. gs1 (计算基础)
-- says each line's base in words, as the measures list prints it.
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 1, '001', '1', '项目建设管理费', '项', '费用', 'zjf+jzjf', '建筑工程费+安装工程费', 2, 0, 0, '_1');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 2, '002', '2', '项目建设技术服务费', '项', NULL, 'F3+F4', '勘察费+设计费', NULL, 0, 0, '_2');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 3, '002001', '2.1', '勘察费', '项', '计算', 'KCF', '勘察设计费计算的勘察费', NULL, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 4, '002002', '2.2', '设计费', '项', '计算', 'SJF', '勘察设计费计算的设计费', NULL, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 5, '003', '3', '调试费', '项', NULL, 'F6+F7+F8', '单体调试费+分系统调试费+整套启动调试费', NULL, 0, 0, '_3');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 6, '003001', '3.1', '单体调试费', '项', '定额', 'DTTS', '调试工程的单体调试合计', NULL, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 7, '003002', '3.2', '分系统调试费', '项', '定额', 'STTS', '调试工程的分系统调试合计', NULL, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 8, '003003', '3.3', '整套启动调试费', '项', '定额', 'ZTTS', '调试工程的整套启动调试合计', NULL, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 9, '004', '4', '基本预备费', '项', '费用', 'zjf+jzjf+sbf+jsbf+F1+F2+F5', '建筑工程费+安装工程费+设备购置费+项目建设管理费+项目建设技术服务费+调试费', 3, 0, 0, '_4');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, st) VALUES (3, 10, '005', NULL, '合计', NULL, NULL, 'F1+F2+F5+F9', '项目建设管理费+项目建设技术服务费+调试费+基本预备费', NULL, 0, -1, NULL);
-- 编制年价差: market minus quota prices of labour, material and machine of each sheet, with the tax the price
-- difference bears (9 %), so market prices reach the total with tax once.
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 1, '001', '1', '人工价差', '元', '价差', 'srgjc', NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 2, '002', '2', '材料价差', '元', '价差', 'scljc', NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 3, '003', '3', '机械价差', '元', '价差', 'sjxjc', NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 4, '004', '4', '小计', '元', '价差', 'F1+F2+F3', NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 5, '005', '5', '税金', '元', '价差', 'F4', 9, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 6, '006', '', '合计', '元', '价差', 'F4+F5', NULL, 0, -1, '', '');
INSERT INTO azjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 1, '001', '1', '人工价差', '元', '价差', 'jrgjc', NULL, 0, 0, '', '');
INSERT INTO azjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 2, '002', '2', '材料价差', '元', '价差', 'jcljc', NULL, 0, 0, '', '');
INSERT INTO azjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 3, '003', '3', '机械价差', '元', '价差', 'jjxjc', NULL, 0, 0, '', '');
INSERT INTO azjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 4, '004', '4', '小计', '元', '价差', 'F1+F2+F3', NULL, 0, 0, '', '');
INSERT INTO azjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 5, '005', '5', '税金', '元', '价差', 'F4', 9, 0, 0, '', '');
INSERT INTO azjc (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj, note, st) VALUES (3, 6, '006', '', '合计', '元', '价差', 'F4+F5', NULL, 0, -1, '', '');
-- 设计费 lines of the survey and design fee window, as it starts them.
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (1, '1', '基本设计收费', NULL, NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (2, '1.1', '工程设计收费的计费额', 'sjf', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (3, '1.2', '工程收费基价', 'sfjj', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (4, '1.3', '专业调整系数', NULL, 1);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (5, '1.4', '复杂程度调整系数', NULL, 1);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (6, '1.5', '附加调整系数', NULL, 1);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (7, NULL, '基本设计收费合计', 'F3*(F4+F5+F6-3+1)', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (8, '2', '其他设计收费', NULL, NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (9, '2.1', '非标准设备设计费', 'F7*0/100', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (10, '2.2', '编制施工图预算费', 'F7*10/100', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (11, '2.3', '竣工图编制费', 'F7*8/100', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (12, NULL, '其他设计收费合计', 'F9+F10+F11', NULL);
INSERT INTO sjf (id, bl, mc, gs, je) VALUES (13, '3', '工程设计收费基准价', 'F7+F12', NULL);
