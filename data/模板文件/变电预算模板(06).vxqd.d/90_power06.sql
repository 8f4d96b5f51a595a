-- 变电预算模板(06): what the 2006 edition adds to 变电预算模板. Demo data: plausible, internally consistent, not a
-- real project. The fixed fee files of the power templates are 19 (commissioning), 26 to 28 (equipment bought by
-- the owner, imported equipment, equipment without freight) and 29, 30 (main and general equipment, each with the
-- freight rate row an import sets); imported fee programs take the other ids.
UPDATE gcxx SET nr = '演示变电站工程(06)' WHERE bl = 'ysmc';
-- The unit of the size (规模单位) is the one the imported .prj file names.
UPDATE gcxx SET nr = '' WHERE bl = 'JZDW';
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (26, 0, '甲供设备费', 'sbzj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (27, 0, '进口设备购置费', 'sbzj', ' ', 3);
INSERT INTO fylist (id, lb, mc, zj, note, glid) VALUES (28, 0, '设备购置费（不计运杂费）', 'sbzj', ' ', 3);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '26', 1, '001', '设备原价', ' ', '', 1, 'sbf', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '26', 2, '002', '设备运杂费', ' ', 'sbyf', 2, 'F1', '0.7');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '26', 3, '003', '设备购置费', ' ', 'sbf', 3, 'F1+F2', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '27', 1, '001', '设备原价', ' ', '', 1, 'sbf', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '27', 2, '002', '国内运杂费', ' ', 'sbyf', 2, 'F1', '1');
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '27', 3, '003', '设备购置费', ' ', 'sbf', 3, 'F1+F2', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '28', 1, '001', '设备原价', ' ', '', 1, 'sbf', NULL);
INSERT INTO zjb (glid, fy, row, LayerID, mc, mc1, dh, dh1, gs, fl1) VALUES (3, '28', 2, '002', '设备购置费', ' ', 'sbf', 2, 'F1', NULL);
