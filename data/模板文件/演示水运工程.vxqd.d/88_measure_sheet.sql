-- 演示水运工程: the measures sheet (措施项目, sheet 10) starts with its top row alone: a dredging job has no
-- scaffold or formwork; the measures it is charged by a rate (安全文明施工费, 临时设施费, ...) stand in the
-- measure tables, and measures priced by quantity are entered under the top row. Demo data (演示数据).
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, rgf, clf, jxf, glf, zgj, lr, zcf, note)
  VALUES (1001, 3, 10, 0, 0, 1, '工程', 0, '', '措施项目', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '演示数据');
