-- 演示工程量清单: a work content that already carries its number, beside the
-- unnumbered ones of the same bill (安全文明施工, which also has a quantity
-- formula), so entering the bill shows both forms. Demo data (演示数据), not
-- the text of any published bill library.
INSERT INTO "gznr" ("nrid", "xmid", "mc") VALUES (287, 89, '5.扬尘污染防治（演示）');
INSERT INTO "zyxm2" ("zyid", "nrid", "mc") VALUES (301, 287, '子目指引');
