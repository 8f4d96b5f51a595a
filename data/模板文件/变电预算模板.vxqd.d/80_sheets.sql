-- 变电预算模板: the top rows of the three sheets and the four groups of the commissioning sheet (调试工程, sheet 19):
-- 单体调试, 分系统调试, 整套启动调试 and 特殊项目调试, coded DTTS, STTS, ZTTS and TSTS, under which commissioning items
-- stand; the other costs read their totals by these codes. Demo data.
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, zjid, note)
  VALUES (2001, 3, 1, 0, 0, 1, '工程', 0, '', '建筑工程', 1, 0, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, zjid, note)
  VALUES (2002, 3, 10, 0, 0, 1, '工程', 0, '', '安装工程', 1, 0, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, zjid, note)
  VALUES (2003, 3, 19, 0, 0, 1, '工程', 0, '', '调试工程', 1, 0, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, zj, deh, mc, gcl, dj, hj, jcxs, zjid)
  VALUES (2004, 3, 19, 1, 2003, 2, '分部', 0, '1', 'DTTS', '单体调试', 1, 0, 0, 1, 0);
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, zj, deh, mc, gcl, dj, hj, jcxs, zjid)
  VALUES (2005, 3, 19, 1, 2003, 3, '分部', 0, '2', 'STTS', '分系统调试', 1, 0, 0, 1, 0);
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, zj, deh, mc, gcl, dj, hj, jcxs, zjid)
  VALUES (2006, 3, 19, 1, 2003, 4, '分部', 0, '3', 'ZTTS', '整套启动调试', 1, 0, 0, 1, 0);
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, zj, deh, mc, gcl, dj, hj, jcxs, zjid)
  VALUES (2007, 3, 19, 1, 2003, 5, '分部', 0, '4', 'TSTS', '特殊项目调试', 1, 0, 0, 1, 0);
