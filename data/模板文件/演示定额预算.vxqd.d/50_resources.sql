-- 演示定额预算: resource category tree and the price list. Demo data: plausible, internally consistent, not a real project.
INSERT INTO cjtree (syid, mc) VALUES ('01', '全部');
INSERT INTO cjtree (syid, mc) VALUES ('0101', '人工');
INSERT INTO cjtree (syid, mc) VALUES ('0102', '材料');
INSERT INTO cjtree (syid, mc) VALUES ('0103', '机械');
INSERT INTO cjtree (syid, mc) VALUES ('0104', '配合比');
INSERT INTO cjtree (syid, mc) VALUES ('0105', '主材');
INSERT INTO cjtree (syid, mc) VALUES ('0106', '设备');
INSERT INTO cjtree (syid, mc) VALUES ('02', '建筑工程');
INSERT INTO cjtree (syid, mc) VALUES ('03', '安装工程');
INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs, zc, sdc, sdcxs, note) VALUES ('phbtz', '含量调整', '', '元', 1, 1, 2, 0, 1, 0, 1, 0, '');
