-- 演示清单计价: fee files, sub-item fee programs, fee summaries and fee tables of unit 3. Demo data: plausible,
-- internally consistent, not a real project. Prices are tax-exclusive (除税价); VAT (general method, 9 %) is
-- charged once, in the fee summary. An item's 综合单价 is 人工费 + 材料费 + 机械费 (+ 主材费) at market prices,
-- + 企业管理费 + 利润 on 定额人工费 + 定额机械费 (risk included), as GB 50500-2013 defines it; 措施, 其他项目, 规费
-- and 税金 stand only in the summary. The summary lines are those of the unit's 招标控制价/投标报价汇总表:
-- 分部分项工程费, 措施项目费 (单价措施 of the measures sheet + 总价措施), 其他项目费, 规费, 税金.
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (1, 1, '建筑工程', 'jzzj', ' ', 3);
-- File 10 is the program of the measures sheet (sheet 10) for items that name no file of their own.
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (10, 10, '措施项目', 'azzj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (30, 0, '设备购置费', 'sbzj', ' ', 3);
-- File 2 (code -1) is the fallback of a quota whose chapter names no fee file of the unit; its program is file 1's.
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (2, 1, '其他工程', '-1', ' ', 3);
-- Sub-item fee programs of files 1 and 10: 人工, 材料, 机械 and 主材 at market prices; 企业管理费 15 % and 利润
-- 10 % of 定额人工费 + 定额机械费 (一类; the rate texts of the classes are in 60_wizard.sql, the quota library's
-- ylglf … sl1glf follow the same rule). 综合单价 is the sum of the parts per unit, each to the cent, and 综合合价
-- 综合单价 × 工程量, so the parts shown for an item add up to its price and its total to price × quantity.
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 1, '001', '人工费', 'A', '', 1, 'scrgf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 2, '002', '材料费', 'B', '', 2, 'scclf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 3, '003', '机械费', 'C', '', 3, 'scjxf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 4, '004', '主材费', 'D', '', 4, 'zcf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 5, '005', '直接工程费', 'E', 'zjgcf', 5, 'F1:F4', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 6, '006', '企业管理费', 'F', 'glf', 6, '(rgf+jxf)*gcl', '15');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 7, '007', '利润', 'G', 'lr', 7, '(rgf+jxf)*gcl', '10');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 8, '008', '综合单价', 'H', 'dj', 8, 'scrgf+scclf+scjxf+zcf+glf+lr', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 9, '009', '综合合价', 'I', 'hj', 9, 'F8*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '1', 10, '010', '材机系数调整', 'J', 'jctz', 10, '(clf+jxf)*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 1, '001', '人工费', 'A', '', 1, 'scrgf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 2, '002', '材料费', 'B', '', 2, 'scclf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 3, '003', '机械费', 'C', '', 3, 'scjxf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 4, '004', '主材费', 'D', '', 4, 'zcf*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 5, '005', '直接工程费', 'E', 'zjgcf', 5, 'F1:F4', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 6, '006', '企业管理费', 'F', 'glf', 6, '(rgf+jxf)*gcl', '15');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 7, '007', '利润', 'G', 'lr', 7, '(rgf+jxf)*gcl', '10');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 8, '008', '综合单价', 'H', 'dj', 8, 'scrgf+scclf+scjxf+zcf+glf+lr', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 9, '009', '综合合价', 'I', 'hj', 9, 'F8*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '10', 10, '010', '材机系数调整', 'J', 'jctz', 10, '(clf+jxf)*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 1, '001', '设备原价', 'A', '', 1, 'sbf', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 2, '002', '普通设备运杂费', 'B', 'sbyf', 2, 'f1', '4');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 3, '003', '设备购置费', 'C', 'sbf', 3, 'f1+f2', NULL);
-- Equipment a bill holds (工程设备, GB 50500-2013) is priced in the bill's 综合单价: the row's unit price is its
-- 设备购置费 (原价 and 运杂费) and its total that times its quantity, so the bill, 分部分项工程费 and 工程造价 hold it.
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 4, '004', '综合单价', 'D', 'dj', 4, 'f3', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '30', 5, '005', '合价', 'E', 'hj', 5, 'f4*gcl', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) SELECT glid, '2', row, LayerID, mc, mc1, dh, dh1, gs, fl1 FROM zjb WHERE glid = 3 AND fy = '1' ORDER BY row;
-- 默认取费 (fee summary 0), the unit's summary, line by line as the 单位工程招标控制价/投标报价汇总表 of GB
-- 50500-2013: 分部分项工程费 (sheet 1), 措施项目费 (the 单价措施 of the measures sheet, jzjf, the 总价措施 table qsf
-- and the 其他措施 table dlf), 其他项目费, 规费 (the 规费 table, on 人工费), 税金 9 % once on all of it, and the
-- total. The items carry their market prices, so no 价差 line is added: the 价差 tables show how much of the
-- total the market prices make, already inside it. The unit has this one summary; 工程造价 of the unit is its
-- total. gs1 (计算基础) says each line's base in words, as the grids and reports show it.
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '001', 1, 1, '分部分项工程费', 'zjf', '分部分项清单合价之和', NULL, 0, 'fbfx', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '002', 2, 2, '措施项目费', 'jzjf+qsf+dlf', '单价措施项目费+总价措施项目费+其他措施费', NULL, 0, 'csf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '003', 3, 3, '其他项目费', 'qtf', '其他项目合计', NULL, 0, 'qtf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '004', 4, 4, '规费', 'lxf', '规费项目合计', NULL, 0, 'gf', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '005', 5, 5, '税金', 'F1+F2+F3+F4', '第1至4项之和', 9, 0, 'sj', '');
INSERT INTO hzb (glid, syid, LayerID, row, id, mc, gs, gs1, fl, hj, bl, note) VALUES (3, 0, '006', 6, 6, '工程造价', 'F1:F5', '第1至5项之和', NULL, -1, 'zzj', '');
-- 单价措施 stand on the measures sheet; these are the 总价措施项目, on 分部分项工程费 + 单价措施项目费 (zjf + jzjf).
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, gcl, je, hj, st) VALUES (3, 1, '001', 'aqwm', '安全文明施工费', '项', '费用', 'zjf+jzjf', '分部分项工程费+单价措施项目费', 3, 1, 0, 0, '_1');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, gcl, je, hj, st) VALUES (3, 2, '002', 'ysf', '夜间施工增加费', '项', '费用', 'zjf+jzjf', '分部分项工程费+单价措施项目费', 0.5, 1, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, gcl, je, hj, st) VALUES (3, 3, '003', 'ecby', '二次搬运费', '项', '费用', 'zjf+jzjf', '分部分项工程费+单价措施项目费', 0.3, 1, 0, 0, '');
INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, gcl, je, hj, st) VALUES (3, 4, '004', 'cshj', '措施项目合计', NULL, NULL, NULL, NULL, NULL, NULL, 0, -1, '');
-- 其他项目: 专业工程暂估价 and its 总承包服务费 (1.5 % of it through F2); 暂列金额 and 计日工 are entered by the user
-- (暂列金额 without a formula, so that its cell button opens the details window).
INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 1, '001', 'zlje', '暂列金额', '项', NULL, NULL, 0, 0);
INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 2, '002', 'zgj', '暂估价', '项', '0', NULL, 0, 0);
INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 3, '003', 'jrg', '计日工', '项', '0', NULL, 0, 0);
INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 4, '004', 'zcbf', '总承包服务费', '项', 'F2', 1.5, 0, 0);
INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 5, '005', 'qthj', '其他项目合计', NULL, NULL, NULL, 0, -1);
-- 其他措施 (总价措施项目 beside csxmb): rates on the same base (zjf + jzjf); the table total is dlf.
INSERT INTO qtcsf (syid, id, LayerID, bl, mc, dw, gs, gs1, fl, je, hj) VALUES (3, 1, '001', 'dyj', '冬雨季施工增加费', '项', 'zjf+jzjf', '分部分项工程费+单价措施项目费', 0.2, 0, 0);
INSERT INTO qtcsf (syid, id, LayerID, bl, mc, dw, gs, gs1, fl, je, hj) VALUES (3, 2, '002', 'ywbh', '已完工程及设备保护费', '项', 'zjf+jzjf', '分部分项工程费+单价措施项目费', 0.1, 0, 0);
INSERT INTO qtcsf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 3, '003', 'qtcshj', '其他措施合计', NULL, NULL, NULL, 0, -1);
-- 规费: the one rule, on 定额人工费 of both sheets (rgf + jrgf); the fee summary reads its total lxf.
INSERT INTO qtgzf (syid, id, LayerID, bl, mc, dw, gs, gs1, fl, je, hj) VALUES (3, 1, '001', 'shbx', '社会保险费', '项', 'rgf+jrgf', '定额人工费(分部分项及单价措施)', 20, 0, 0);
INSERT INTO qtgzf (syid, id, LayerID, bl, mc, dw, gs, gs1, fl, je, hj) VALUES (3, 2, '002', 'zfgjj', '住房公积金', '项', 'rgf+jrgf', '定额人工费(分部分项及单价措施)', 8, 0, 0);
INSERT INTO qtgzf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES (3, 3, '003', 'gfhj', '规费合计', NULL, NULL, NULL, 0, -1);
-- 价差 tables: what the market prices add to the quota prices of labour, material and machine over the whole
-- unit (its resource summary, both sheets: the unit is building work throughout), each line rounded once. The
-- bill-of-quantities items already carry these prices, so its summary reads no 价差; the quota budget adds the
-- total jzljc once. A building unit has no installation work: the 安装价差 table is empty (azljc 0) and its tab
-- hidden. No tax here: 税金 is the summary's.
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, note, st) VALUES (3, 1, '001', 'rgjc', '人工价差', '元', '价差', 'zrgjc', NULL, NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, note, st) VALUES (3, 2, '002', 'cljc', '材料价差', '元', '价差', 'zcljc', NULL, NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, note, st) VALUES (3, 3, '003', 'jxjc', '机械价差', '元', '价差', 'zjxjc', NULL, NULL, 0, 0, '', '');
INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, lb, gs, gs1, fl, je, hj, note, st) VALUES (3, 4, '004', 'jchj', '价差合计', NULL, NULL, NULL, NULL, NULL, 0, -1, '', '');
