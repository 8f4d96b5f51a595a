-- A demo guide-price database: the material categories of a guide-price
-- service as a tree of up to five levels, and the makers that the name
-- search offers. The prices themselves are pages of the service.

CREATE TABLE "about" (
  "item" Text(50),                      -- what the row says
  "nr" Text(255)                        -- its text
);
INSERT INTO "about" VALUES
  ('说明', '演示数据：材料指导价分类目录，仅供演示使用，不是任何地区发布的指导价。'),
  ('版本', '演示 2024.1');

-- Categories in tree order: tn is the level, 1 to 5; a row of level n hangs
-- under the last row of level n - 1 above it.
CREATE TABLE "cjsyb" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT, -- row key, the tree order
  "mc" Text(100) COLLATE NOCASE,          -- category name, also its key in the tree
  "tn" Short Integer                      -- level, 1 to 5
);
INSERT INTO "cjsyb" ("mc", "tn") VALUES
  ('黑色及有色金属', 1),
    ('钢筋', 2),
      ('热轧光圆钢筋', 3),
        ('HPB300', 4),
          ('HPB300 Φ6～Φ10', 5),
      ('热轧带肋钢筋', 3),
        ('HRB400', 4),
          ('HRB400 Φ12～Φ14', 5),
          ('HRB400 Φ16～Φ25', 5),
    ('型钢', 2),
      ('工字钢', 3),
      ('槽钢', 3),
      ('角钢', 3),
    ('钢管', 2),
      ('焊接钢管', 3),
      ('无缝钢管', 3),
  ('水泥、砖瓦灰砂石', 1),
    ('水泥', 2),
      ('普通硅酸盐水泥', 3),
        ('P.O 42.5', 4),
        ('P.O 52.5', 4),
      ('复合硅酸盐水泥', 3),
        ('P.C 32.5R', 4),
    ('砂石', 2),
      ('中砂', 3),
      ('碎石', 3),
        ('碎石 5～20mm', 4),
        ('碎石 20～40mm', 4),
    ('砖', 2),
      ('蒸压加气混凝土砌块', 3),
      ('烧结页岩多孔砖', 3),
  ('混凝土及砂浆', 1),
    ('预拌混凝土', 2),
      ('C20', 3),
      ('C25', 3),
      ('C30', 3),
    ('预拌砂浆', 2),
      ('干混砌筑砂浆 DM M7.5', 3),
  ('木材及竹材', 1),
    ('板方材', 2),
    ('胶合板', 2),
  ('装饰材料', 1),
    ('陶瓷墙地砖', 2),
    ('石材', 2),
      ('花岗岩板', 3),
    ('涂料', 2),
      ('内墙乳胶漆', 3),
  ('管材及管件', 1),
    ('PPR给水管', 2),
    ('PVC-U排水管', 2),
  ('电线电缆', 1),
    ('聚氯乙烯绝缘电线', 2),
      ('BV 2.5mm2', 3),
      ('BV 4mm2', 3),
    ('电力电缆', 2),
      ('YJV 4×25+1×16', 3);

-- Makers offered by the name search (产家).
CREATE TABLE "Factory" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT, -- row key
  "name" Text(100) COLLATE NOCASE         -- maker
);
INSERT INTO "Factory" ("name") VALUES
  ('演示钢铁股份公司'),
  ('演示水泥有限公司'),
  ('演示建材集团'),
  ('演示管业有限公司'),
  ('演示电缆厂');
