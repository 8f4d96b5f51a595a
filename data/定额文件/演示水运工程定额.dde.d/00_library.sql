-- 演示水运工程定额: a small demo quota library of waterway dredging works (疏浚工程) for the demo waterway
-- region (水运, region file sysd.sys): ships and floating plant priced by the ship shift (艘班), the conditions
-- and step rules of the conversion dialog 子目换算, and the dredging pipe rule of the cutter-suction quota.
-- Demo data (演示数据): plausible, internally consistent, not any published library; amounts are no basis for
-- pricing. The tables are those of the demo library; its own name and notes follow.
-- gujia:include ../演示建筑装饰定额.dde.d/00_tables.sql
DELETE FROM "about";
INSERT INTO "about" ("mc", "nr") VALUES ('名称', '演示水运工程定额（演示定额库）');
INSERT INTO "about" ("mc", "nr") VALUES ('说明', '演示数据：内容合理、前后一致，但不是任何正式发布的数据，金额不作计价依据。');
INSERT INTO "about" ("mc", "nr") VALUES ('价格', '价格均为除税价；税金按增值税一般计税方法9%在取费中计取。');
INSERT INTO "xtb" ("id", "bb1", "bb2", "bb3", "bb4", "bb5") VALUES (1, '三大材', '', '', '', '');
INSERT INTO "xtb" ("id", "bb1", "bb2", "bb3", "bb4", "bb5") VALUES (2, '一类', '二类', '三类', NULL, NULL);
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (1, '101000000', '0001', '人工');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (2, '102000000', '0002', '材料');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (3, '104000000', '0004', '船舶及机械');
INSERT INTO "cjsyb" ("id", "sybid", "NodeId", "btm") VALUES (4, '105000000', '0005', '排泥管线');
-- Labour, material, and the ships and machines by the shift (艘班 for ships and floating plant, 台班 for plant on
-- shore; the pipe lines by 百米·艘班, the shift of 100 m of pipe). No resource is a main material (sdc 0).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('RG001', '人工', '', '', '工日', 80.00, 110.00, 80.00, '101000000', -1, 1, 1, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('CL001', '钢丝绳', 'Φ24', '', 'kg', 8.50, 9.00, 8.50, '102000000', -1, 1, 2, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX101', '绞吸挖泥船', '1250m3/h', '', '艘班', 28000.00, 30000.00, 28000.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX102', '锚艇', '88kW', '', '艘班', 1800.00, 2000.00, 1800.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX103', '拖轮', '294kW', '', '艘班', 3200.00, 3500.00, 3200.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX104', '泥驳', '280m3', '', '艘班', 1500.00, 1700.00, 1500.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX105', '推土机', '75kW', '', '台班', 800.00, 900.00, 800.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX106', '抓斗挖泥船', '8m3', '', '艘班', 15000.00, 16500.00, 15000.00, '104000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX201', '百米岸管', 'Φ650', '', '百米·艘班', 25.00, 30.00, 25.00, '105000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX202', '百米浮管', 'Φ650', '', '百米·艘班', 40.00, 45.00, 40.00, '105000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX203', '百米水下管', 'Φ650', '', '百米·艘班', 35.00, 40.00, 35.00, '105000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX204', '接力泵站(首站)', '1250m3/h', '', '艘班', 6000.00, 6500.00, 6000.00, '105000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('JX205', '接力泵站(次站)', '1250m3/h', '', '艘班', 5000.00, 5500.00, 5000.00, '105000000', -1, 1, 3, 0, 0, '', 0);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (1, '001000000', '0001', '第一章 疏浚工程', '1. 本章定额以万m3为单位，按自然方计算。' || char(13, 10) || '2. 绞吸挖泥船挖泥的排泥管线长度、排高和泥层厚度超过标准时，按子目换算调整船舶艘班。');
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (2, '001001000', '00010001', '一、绞吸挖泥船', NULL);
INSERT INTO "deSYB" ("id", "syID", "NodeId", "BTM", "NOTE") VALUES (3, '001002000', '00010002', '二、抓斗挖泥船', NULL);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (1, 'S1-1', '绞吸挖泥船挖泥 1250m3/h 排泥管线500m内', '10000m3', 320.00, 17.00, 35720.00, 0, 0, 0, 0, '001001000', '', 'S1-1', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-1', 'RG001', 4.0, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-1', 'CL001', 2.0, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-1', 'JX101', 1.2, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-1', 'JX102', 0.6, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-1', 'JX103', 0.3, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-1', 'JX105', 0.1, 0);
INSERT INTO "deb" ("id", "deh", "mc", "dw", "dergf", "declf", "dejxf", "ylglf", "elglf", "slglf", "sl1glf", "sybh", "zj", "nrid", "gcflb", "跳跃") VALUES (2, 'S1-2', '抓斗挖泥船挖泥 8m3 泥驳运泥 运距1km', '10000m3', 400.00, 0.00, 32700.00, 0, 0, 0, 0, '001002000', '', 'S1-2', '', 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-2', 'RG001', 5.0, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-2', 'JX106', 1.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-2', 'JX104', 3.0, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-2', 'JX103', 1.5, 0);
INSERT INTO "decjb" ("deh", "cjid", "sl", "flag") VALUES ('S1-2', 'JX102', 0.5, 0);
-- The rules of the conversion dialog (子目换算): conditions (1) with the coefficient they state once, step rows (4),
-- and the special condition (6) of the cutter-suction quota. The step rows of S1-1 without content are the
-- inputs of its dredging pipe rule (pipe): the pipe lengths, the discharge height, the thickness of the dredged
-- layer and the booster stations.
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (1, 1, 1, '挖黏土(硬塑)', 'jxxs=1.10');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (2, 1, 1, '挖淤泥(流动)', 'jxxs=0.90');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (3, 1, 4, '岸管长度(m)', '0' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (4, 1, 4, '浮管长度(m)', '0' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (5, 1, 4, '水下管长度(m)', '0' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (6, 1, 4, '排高(m)', '0' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (7, 1, 4, '泥层总厚(m)', '0' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (8, 1, 4, '泵站数(座)', '0' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (9, 1, 6, '泥泵吸口加格栅', '*1.05');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (10, 2, 1, '挖黏土(硬塑)', 'jxxs=1.15');
INSERT INTO "hsxx" ("id", "zmid", "hslb", "tsxx", "hsnr") VALUES (11, 2, 4, '运距(km)', '1' || char(13, 10) || '-' || char(13, 10) || '1' || char(13, 10) || '[JX104]+0.30;[JX103]+0.15;');
-- The dredging pipe rule of S1-1: the equivalent length L = 岸管 + 1.67 × 浮管 + 1.14 × 水下管, plus 50 m a metre of
-- discharge height above the standard 3 m, raises the ship shifts by L × Coef / 100 − Delta (500 m are in the
-- quota; Coef2 and Delta2 from 2,000 m on, continuous there); a layer thinner than the standard cut of 1.5 m adds
-- 0.75 × (1.5 / thickness − 1). The pipe lines and booster stations are added by the resource codes named.
CREATE TABLE "pipe" ("MQCode" Text(20) COLLATE NOCASE, "stdh" Double, "LenStart2" Double, "Coef" Double, "Delta" Double,
  "Coef2" Double, "Delta2" Double, "KnifeD" Double, "AGResCode" Text(20) COLLATE NOCASE, "FGResCode" Text(20) COLLATE NOCASE,
  "SXGResCode" Text(20) COLLATE NOCASE, "BZFirstResCode" Text(20) COLLATE NOCASE, "BZSecondResCode" Text(20) COLLATE NOCASE);
INSERT INTO "pipe" VALUES ('S1-1', 3, 2000, 0.05, 0.25, 0.04, 0.05, 1.5, 'JX201', 'JX202', 'JX203', 'JX204', 'JX205');
