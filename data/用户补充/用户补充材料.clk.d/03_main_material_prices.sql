-- Demonstration main materials of 演示建筑装饰定额 (maker "演示数据") at the prices the user last gave them, kept
-- under the library's codes and their variants (code "-" n) where one material comes in two sizes: 主材换算
-- offers the price of the row with the item's code and name. Guangzhou market prices excluding VAT.
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "dw", "dedj", "scdj", "cj", "cjlb", "sybh") VALUES
  ('510001',   '成品木门',     '实木复合 M0921',       'm2', 0, 680, '演示数据', 5, '0005'),
  ('510001-1', '成品木门',     '实木复合 M1021 静音',  'm2', 0, 760, '演示数据', 5, '0005'),
  ('510002',   '钢质防火门',   '乙级 FM1021',          'm2', 0, 820, '演示数据', 5, '0005'),
  ('510002-1', '钢质防火门',   '甲级 FM1021',          'm2', 0, 980, '演示数据', 5, '0005'),
  ('510003',   '铝合金推拉窗', '断桥 5+12A+5',         'm2', 0, 560, '演示数据', 5, '0005');
