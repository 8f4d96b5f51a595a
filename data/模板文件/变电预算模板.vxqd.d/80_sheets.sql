-- 变电预算模板: the top rows of the three sheets, the substation's headings of its building and installation works
-- and the four groups of the commissioning sheet (调试工程, sheet 19): 单体调试, 分系统调试, 整套启动调试 and 特殊项目调试,
-- coded DTTS, STTS, ZTTS and TSTS, under which commissioning items stand; the other costs read their totals by these
-- codes. Demo data.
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
-- The headings of a substation's works, each priced by the fee file of its sheet (建筑工程取费 1, 安装工程取费 10),
-- which the budget sheets with fees print under it. Every heading counts one of itself (工程量 1), as the sheet
-- makes new headings.
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2008, 3, 1, 1, 2001, 2, '分部', 0, '', '一、主要生产工程', 1, 0, 0, '1', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2009, 3, 1, 1, 2001, 3, '分部', 0, '', '二、辅助生产工程', 1, 0, 0, '1', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2010, 3, 1, 1, 2001, 4, '分部', 0, '', '三、与站址有关的单项工程', 1, 0, 0, '1', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2011, 3, 10, 1, 2002, 2, '分部', 0, '', '一、主变压器系统', 1, 0, 0, '10', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2012, 3, 10, 1, 2002, 3, '分部', 0, '', '二、配电装置', 1, 0, 0, '10', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2013, 3, 10, 1, 2002, 4, '分部', 0, '', '三、无功补偿', 1, 0, 0, '10', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2014, 3, 10, 1, 2002, 5, '分部', 0, '', '四、控制及直流系统', 1, 0, 0, '10', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2015, 3, 10, 1, 2002, 6, '分部', 0, '', '五、站用电系统', 1, 0, 0, '10', 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, fy, zjid, note)
  VALUES (2016, 3, 10, 1, 2002, 7, '分部', 0, '', '六、电缆及接地', 1, 0, 0, '10', 0, '演示数据');
