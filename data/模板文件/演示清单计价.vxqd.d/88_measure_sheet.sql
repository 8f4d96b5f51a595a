-- The measures sheet (措施项目, sheet 10) of the demo unit starts with its top row and a division
-- named with 脚手架 (demo data, noted 演示数据): measure fees of the fee page (措施费用, such as the
-- demo library's 综合脚手架费) are applied as a fee row at the end of this division. Both headings count one
-- of themselves (工程量 1), as the sheet makes new headings, so that the unit totals read their amounts.
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, rgf, clf, jxf, glf, zgj, lr, zcf, note)
  VALUES (1001, 3, 10, 0, 0, 1, '工程', 0, '', '措施项目', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '演示数据');
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, mc, gcl, dj, hj, rgf, clf, jxf, glf, zgj, lr, zcf, note)
  VALUES (1002, 3, 10, 1, 1001, 2, '分部', 0, '', '脚手架工程', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '演示数据');
-- The division of formwork (混凝土模板及支架) is numbered 1 (zj), the number the demo library's related items of
-- cast-in-place concrete name for their formwork (GJZMGLB.ZYH): 关联相关子目 of a column or slab puts the
-- formwork item there.
INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, delb, deh, zj, mc, gcl, dj, hj, rgf, clf, jxf, glf, zgj, lr, zcf, note)
  VALUES (1003, 3, 10, 1, 1001, 3, '分部', 0, '', '1', '混凝土模板及支架', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '演示数据');
