-- 演示送电线路: the rows of the demo unit (stid 3) that the automatic items work from. Demo data (演示数据):
-- plausible and internally consistent, not a real project. Items and their resources are written as code entry
-- writes them from the demo library (composition, mixes and machines, library prices); the template opens with
-- 重算工程 set, so the first opening prices every row.
--
-- Sheet 1 (建筑工程): the tower foundations, whose composition holds 0.8 t of reinforcing steel (010103) in every
-- 10 m3 (自动统计钢筋制作子目 moves it into A3-21, 1.025 t a tonne: 2.05 t of steel, 2 t of fabrication), with
-- their anchor bolts and stub angles as main materials; the terminal substation's walls with its fire doors,
-- marked (yslb 5) with the quota of their fitting (debh A4-2) for 自动根据主材生成子目. Every main material has its
-- transport class (SUBTYPE) and the weight of one piece in kg (zl) for 自动统计工地运输定额.
-- Sheet 10 (措施项目: the line keeps its measures there, as its tabs and its fee summary count them): the heading
-- marked 5 receives the generated items.
-- Every heading counts one of itself (工程量 1), as the sheet makes new headings: a heading's parts stand per unit of
-- its quantity, so the row above it and the unit totals read its amounts.
-- 一、基础工程 is transport section 1 (yslb 1, 架空线路): the site transport sheets weigh its main materials by
-- class and carry them over the section's distances and the line's terrain.
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, mc, gcl, dj, hj, note) VALUES (2001, 3, 1, 1, 0, 0, '工程', 0, NULL, 0, '', '送电线路本体工程', 1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, mc, gcl, dj, hj, note) VALUES (2002, 3, 1, 2, 1, 2001, '分部', 0, 1, 0, '', '一、基础工程', 1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, zjid, deid, deh, debh, mc, dw, gcl, fy, hzlb1, unit, unitxs, rgf, clf, jxf, glf, dj, hj, note) VALUES (2003, 3, 1, 3, 2, 2002, '子目', 3, 0, 195, 'A3-34', 'A3-34', '铁塔基础 现浇混凝土 含钢筋', '10m3', 2.5625, '1', 1, '10m3', 1, 797.18, 6110.48, 171.12, 145.25, 7224.03, 0, '演示数据');
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '000101', '普工', '', '工日', 92, 92, 2.29, 1, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '000102', '一般技工', '', '工日', 138, 138, 4.25, 1, 1, 0, '0', 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('401002', '020102', 298);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020102', '水泥', 'P.O 42.5', 'kg', 0.45, 0.45, 2, 0, '5', 0.001);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('401002', '020201', 0.5);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020201', '中砂', '', 'm3', 120, 120, 2, 0, '1', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('401002', '020301', 0.86);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020301', '碎石', '5~20mm', 'm3', 110, 110, 2, 0, '1', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('401002', '020501', 0.18);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020501', '水', '', 'm3', 4.5, 4.5, 2, 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '401002', '现浇混凝土', 'C20 碎石20', 'm3', 289.51, 289.51, 10.15, 4, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '020501', '水', '', 'm3', 4.5, 4.5, 1.17, 2, 1, 0, '0', 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302001', '990101', 35);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('990101', '折旧费', '', '元', 1, 1, 3, 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302001', '990102', 8);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('990102', '检修费', '', '元', 1, 1, 3, 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302001', '990103', 30);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('990103', '维护费', '', '元', 1, 1, 3, 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302001', '990104', 15);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('990104', '安拆费及场外运费', '', '元', 1, 1, 3, 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302001', '000104', 1);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('000104', '机上人工', '', '工日', 138, 138, 1, 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302001', '020502', 43);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020502', '电', '', 'kW·h', 0.9, 0.9, 2, 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '302001', '混凝土搅拌机', '400L', '台班', 264.7, 264.7, 0.62, 3, 1, 0, '0', 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302003', '990101', 3);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302003', '990102', 0.5);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302003', '990103', 2);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302003', '020502', 4);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '302003', '混凝土振捣器', '插入式', '台班', 9.1, 9.1, 0.77, 3, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '050125', '塑料薄膜', '', 'm2', 0.8, 0.8, 8.36, 2, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2003, 1, '010103', '螺纹钢', 'HRB400 Φ10~Φ25', 't', 3950, 3950, 0.8, 2, 1, 0, '0', 0, '3', 1);
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, debh, mc, dw, gcl, SUBTYPE, zl, sh, zlhj, dj, zc, zcf, hj, note) VALUES (2004, 3, 1, 4, 3, 2002, '主材', 4, NULL, 0, 'ZC0101', 'ZC0101', '地脚螺栓 M36×1200', '套', 48, '钢材', 18, 1, 864, 0, 216, 216, 0, '演示数据');
INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, cjlb, sc, shl, xs) VALUES (2004, 1, 'ZC0101', '地脚螺栓 M36×1200', '套', 0, 216, 5, -1, 1, 1);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs, zc, sdc, sdcxs, note) VALUES ('ZC0101', '地脚螺栓', 'M36×1200', '套', 0, 216, 5, -1, 1, -1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, debh, mc, dw, gcl, SUBTYPE, zl, sh, zlhj, dj, zc, zcf, hj, note) VALUES (2005, 3, 1, 5, 3, 2002, '主材', 4, NULL, 0, 'ZC0202', 'ZC0202', '插入式角钢 Q345 L200×20', '件', 4, '钢材', 1250, 1, 5000, 0, 8500, 8500, 0, '演示数据');
INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, cjlb, sc, shl, xs) VALUES (2005, 1, 'ZC0202', '插入式角钢 Q345 L200×20', '件', 0, 8500, 5, -1, 1, 1);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs, zc, sdc, sdcxs, note) VALUES ('ZC0202', '插入式角钢', 'Q345 L200×20', '件', 0, 8500, 5, -1, 1, -1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, mc, gcl, dj, hj, note) VALUES (2006, 3, 1, 6, 1, 2001, '分部', 0, NULL, 0, '', '二、终端配电房', 1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, zjid, deid, deh, debh, mc, dw, gcl, fy, hzlb1, unit, unitxs, rgf, clf, jxf, glf, dj, hj, note) VALUES (2007, 3, 1, 7, 2, 2006, '子目', 3, 0, 32, 'A2-4', 'A2-4', '混水砖墙 1砖 混合砂浆M5.0', '10m3', 1.8, '1', 1, '10m3', 1, 1962.36, 2896.92, 62.6, 303.74, 5225.62, 0, '演示数据');
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2007, 1, '000101', '普工', '', '工日', 92, 92, 5.82, 1, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2007, 1, '000102', '一般技工', '', '工日', 138, 138, 10.34, 1, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2007, 1, '020401', '标准砖', '240×115×53', '千块', 450, 450, 5.314, 2, 1, 0, '0', 0, '1', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('402003', '020101', 200);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020101', '水泥', 'P.S.A 32.5', 'kg', 0.38, 0.38, 2, 0, '5', 0.001);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('402003', '020404', 0.08);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, sdc, sdcxs) VALUES ('020404', '石灰膏', '', 'm3', 280, 280, 2, 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('402003', '020201', 1.02);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('402003', '020501', 0.4);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2007, 1, '402003', '混合砂浆', 'M5.0', 'm3', 222.6, 222.6, 2.25, 4, 1, 0, '0', 0, '0', 0);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2007, 1, '020501', '水', '', 'm3', 4.5, 4.5, 1.06, 2, 1, 0, '0', 0, '0', 0);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302002', '990101', 6);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302002', '990102', 1.5);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302002', '990103', 6);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302002', '990104', 5.5);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302002', '000104', 1);
INSERT INTO cjphb (phid, cjid, sl) VALUES ('302002', '020502', 8.6);
INSERT INTO hlb (id, lb, cjid, mc, xhgg, dw, dedj, scdj, shl, cjlb, xs, sc, deh, cjlb1, sdc, sdcxs) VALUES (2007, 1, '302002', '灰浆搅拌机', '200L', '台班', 164.74, 164.74, 0.38, 3, 1, 0, '0', 0, '0', 0);
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, debh, mc, dw, gcl, SUBTYPE, zl, sh, zlhj, dj, zc, zcf, hj, note) VALUES (2008, 3, 1, 8, 3, 2006, '主材', 4, 5, 0, '510002', 'A4-2', '钢质防火门 乙级', 'm2', 12.6, '一般材料', 45, 1, 567, 0, 560, 560, 0, '演示数据');
INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, cjlb, sc, shl, xs) VALUES (2008, 1, '510002', '钢质防火门 乙级', 'm2', 0, 560, 5, -1, 1, 1);
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs, zc, sdc, sdcxs, note) VALUES ('510002', '钢质防火门', '乙级', 'm2', 0, 560, 5, -1, 1, -1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, mc, gcl, dj, hj, note) VALUES (3001, 3, 10, 1, 0, 0, '工程', 0, NULL, 0, '', '送电线路措施项目', 1, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, yslb, zjid, deh, mc, gcl, dj, hj, note) VALUES (3002, 3, 10, 2, 1, 3001, '分部', 0, 5, 0, '', '一、工地运输及辅助工程', 1, 0, 0, '演示数据');
-- The earthwork table of the unit: two foundation pits a tower leg (4 a tower), the earthing trench and the
-- backfill of section 2.
INSERT INTO "tbl土方计算" (glid, lb, jclx, tz, heigh, Length, Width, Spilth, xs, jsgs1, gcl1, MD, KS, gcl2, JS, deh, layerid) VALUES (3, 1, '基坑', '一、二类土', 1.5, 2, 2, 0.3, 0.5, '(L+2*CZYD+FPXS*H)*(W+2*CZYD+FPXS*H)*H+FPXS*FPXS*H*H*H/3', 17.115, 0, 4, 68.46, 0.01, 'A1-10', '001');
INSERT INTO "tbl土方计算" (glid, lb, jclx, tz, heigh, Length, Width, Spilth, xs, jsgs1, gcl1, MD, KS, gcl2, JS, deh, layerid) VALUES (3, 1, '沟槽', '三类土', 0.8, 120, 0.4, 0.3, 0, '(W+2*CZYD+FPXS*H)*H*L', 96, 0, 1, 96, 0.01, 'A1-5', '002');
INSERT INTO "tbl土方计算" (glid, lb, jclx, tz, heigh, Length, Width, Spilth, xs, jsgs1, gcl1, MD, KS, gcl2, JS, deh, layerid) VALUES (3, 2, '回填', '一、二类土', 1.5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 120, 0.01, 'A1-25', '003');
-- Transport of the line's materials, by class and section (运输类型 0): distances in km, the share each carrier
-- takes and the share trucks load, in per cent; 一般材料 travels packed (毛重 10 %).
DELETE FROM "tbl工程运距设置";
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "毛重", "人力", "人力运量", "汽车", "汽车运量", "汽车装卸量", "拖拉机", "船舶", "索道", "索道安装") VALUES (1, 1, '钢材', '0', 0.5, NULL, 0.6, 100, 18, 100, 100, 0, 0, 0, 0);
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "毛重", "人力", "人力运量", "汽车", "汽车运量", "汽车装卸量", "拖拉机", "船舶", "索道", "索道安装") VALUES (2, 1, '一般材料', '0', 1, 10, 0.6, 100, 18, 100, 100, 0, 0, 0, 0);
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "毛重", "人力", "人力运量", "汽车", "汽车运量", "汽车装卸量", "拖拉机", "船舶", "索道", "索道安装") VALUES (3, 2, '钢材', '0', 0.5, NULL, 1.2, 100, 25, 100, 100, 0, 0, 0, 0);
INSERT INTO "tbl工程运距设置" (SortID, lb, "材料类型", "运输类型", "损耗率", "毛重", "人力", "人力运量", "汽车", "汽车运量", "汽车装卸量", "拖拉机", "船舶", "索道", "索道安装") VALUES (4, 2, '一般材料', '0', 1, 10, 1.2, 100, 25, 100, 100, 0, 0, 0, 0);
-- The line's terrain (项目类型 架空线路), shares in per cent: 60 % flat, 30 % hills, 10 % mountains.
INSERT INTO "tbl工程综合地形增加系数" ("名称", "项目类型", "平地", "平地比例", "平地合计", "丘陵", "丘陵比例", "丘陵合计", "一般山地", "一般山地比例", "一般山地合计", "高山大岭", "高山大岭比例", "高山大岭合计", "峻岭", "峻岭比例", "峻岭合计", "泥沼", "泥沼比例", "泥沼合计", "河网", "河网比例", "河网合计", "合计") VALUES ('架空线路地形增加', '架空线路', 0, 60, 0, 1.2, 30, 0.36, 1.5, 10, 0.15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.51);
-- 勘察设计费 among the other items: its 计算 cell opens 勘察及设计费计算, whose 勘察费 (KCF) and 设计费 (SJF) the
-- row adds; both start at 0 until the fees are computed. The table's total row moves below it.
UPDATE qtxmf SET id = 6, LayerID = '006' WHERE syid = 3 AND bl = 'qthj';
INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, lb, gs, fl, je, hj) VALUES (3, 5, '005', 'kcsjf', '勘察设计费', '项', '计算', 'KCF+SJF', NULL, 0, 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (0, '0902', 'KCF', '勘察费', 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (0, '0903', 'SJF', '设计费', 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0902', 'KCF', '勘察费', 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0903', 'SJF', '设计费', 0);
-- The price differences of the unit count as code entry marks them from the library (sc): labour, materials and
-- the components of the mixes and machine shifts count, the mixes and the composed machine shifts themselves do not.
UPDATE hlb SET sc = -1 WHERE id IN (2003, 2007) AND cjid NOT IN ('401002', '402003', '302001', '302002', '302003');
UPDATE cjb SET sc = -1 WHERE cjid IN ('000104', '020101', '020102', '020201', '020301', '020404', '020501', '020502',
    '990101', '990102', '990103', '990104');
