-- The chapter tree of the user's library: one root per resource class,
-- materials in two further levels. A root's code is "000" and its class,
-- the chapter the add dialog's 保存到库 files a new material in.
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm", "lb") VALUES
  (1,  '0001',   1, '人工',         1),
  (2,  '0002',   1, '材料',         2),
  (3,  '0201',   2, '建筑材料',     2),
  (4,  '020101', 3, '钢材',         2),
  (5,  '020102', 3, '水泥砂石',     2),
  (6,  '0202',   2, '装饰材料',     2),
  (7,  '020201', 3, '涂料',         2),
  (8,  '020202', 3, '石材',         2),
  (9,  '0003',   1, '机械',         3),
  (10, '0005',   1, '主材',         5),
  (11, '0006',   1, '设备',         6);

-- A few demonstration materials (maker "演示数据"), priced as Guangzhou
-- market prices excluding VAT; the user deletes or keeps them.
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "dw", "dedj", "scdj", "cj", "cjlb", "sybh") VALUES
  ('B000101',  '古建筑木工',         '',            '工日', 180,    220,    '演示数据', 1, '0001'),
  ('B02010101', '热轧带肋钢筋',      'HRB400 Φ12', 't',    3900,   4150,   '演示数据', 2, '020101'),
  ('B02010102', '镀锌钢管',          'DN50',        'm',    28.5,   31.2,   '演示数据', 2, '020101'),
  ('B02010201', '机制砂',            '中砂',        'm3',   110,    135,    '演示数据', 2, '020102'),
  ('B02020101', '外墙弹性涂料',      '',            'kg',   18.6,   21.5,   '演示数据', 2, '020201'),
  ('B02020201', '花岗岩板',          '20mm 芝麻白', 'm2',   120,    145,    '演示数据', 2, '020202'),
  ('B000301',  '小型高空作业平台',   '12m',         '台班', 260,    300,    '演示数据', 3, '0003'),
  ('B000501',  '铝合金断桥窗',       '1.4mm 6+12A+6','m2',  520,    560,    '演示数据', 5, '0005'),
  ('B000601',  '变频给水泵组',       'Q=18m3/h',    '套',   32000,  34500,  '演示数据', 6, '0006');
