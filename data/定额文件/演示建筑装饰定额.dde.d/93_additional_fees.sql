-- 演示建筑装饰定额: the additional-fee rules (DEAZJJFB1). Each section (LBMC) is one additional-fee
-- class; its number LB names the unit variable gcf<LB> that holds the amount of the fee rows of that
-- name. Demo data (演示数据): plausible rates for this library's one chapter (Ajzzj), not the rules of
-- any published quota. Kept apart from the generated scripts: tools/demo_data does not write this file.
CREATE TABLE "DEAZJJFB1" ("id" Long Integer, "LBMC" Text(50) COLLATE NOCASE, "ZJID" Text(20) COLLATE NOCASE,
  "QFMC" Text(100) COLLATE NOCASE, "QFJS" Text(50) COLLATE NOCASE, "FL" Double, "RGFL" Double, "CLFL" Double,
  "JXFL" Double, "QTFL" Double, "HzPage" Text(50) COLLATE NOCASE, "ORD" Long Integer, "LB" Long Integer);
INSERT INTO "DEAZJJFB1" VALUES (1, '脚手架搭拆费', 'Ajzzj', '无', '人工费', 0, 0, 0, 0, 0, '子目费用', 1, 1);
INSERT INTO "DEAZJJFB1" VALUES (2, '脚手架搭拆费', 'Ajzzj', '脚手架搭拆费', '人工费', 5, 25, 75, 0, 0, '子目费用', 2, 1);
INSERT INTO "DEAZJJFB1" VALUES (3, '超高增加费', 'Ajzzj', '无', '人工费', 0, 0, 0, 0, 0, '子目费用', 1, 2);
INSERT INTO "DEAZJJFB1" VALUES (4, '超高增加费', 'Ajzzj', '檐高20m以上', '人工费', 2, 100, 0, 0, 0, '子目费用', 2, 2);
INSERT INTO "DEAZJJFB1" VALUES (5, '超高增加费', 'Ajzzj', '檐高40m以上', '人工费', 4, 100, 0, 0, 0, '子目费用', 3, 2);
INSERT INTO "DEAZJJFB1" VALUES (6, '安装与生产同时进行增加费', 'Ajzzj', '无', '人工费', 0, 0, 0, 0, 0, '子目费用', 1, 3);
INSERT INTO "DEAZJJFB1" VALUES (7, '安装与生产同时进行增加费', 'Ajzzj', '安装与生产同时进行增加费', '人工费', 10, 100, 0, 0, 0, '子目费用', 2, 3);
