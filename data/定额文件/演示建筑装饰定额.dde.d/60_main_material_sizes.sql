-- 演示建筑装饰定额: the size and type of each quota's main material, and a mix priced above its listed components.
-- Demo data (演示数据): consistent with this library's codes and prices, not the tables of any published quota.
-- Kept apart from the generated scripts: tools/demo_data does not write this file.

-- Main-material sizes and types (zck): when a quota with a main material is entered, the main material stands on a
-- row of its own named by this text (zmid is the quota's id, clh the material's code).
CREATE TABLE "zck" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "zmid" Long Integer, "clh" Text(20) COLLATE NOCASE, "XHGG" Text(100) COLLATE NOCASE);
INSERT INTO "zck" ("zmid", "clh", "XHGG") SELECT "id", '510001', '成品木门 实木复合 M0921 (900×2100)' FROM "deb" WHERE "deh" = 'A4-1';
INSERT INTO "zck" ("zmid", "clh", "XHGG") SELECT "id", '510002', '钢质防火门 乙级 FM1021 (1000×2100)' FROM "deb" WHERE "deh" = 'A4-2';
INSERT INTO "zck" ("zmid", "clh", "XHGG") SELECT "id", '510005', '铝合金卷帘门 电动 JLM3030 (3000×3000)' FROM "deb" WHERE "deh" = 'A4-3';
INSERT INTO "zck" ("zmid", "clh", "XHGG") SELECT "id", '510003', '铝合金推拉窗 断桥 5+12A+5 C1515 (1500×1500)' FROM "deb" WHERE "deh" = 'A4-6';
INSERT INTO "zck" ("zmid", "clh", "XHGG") SELECT "id", '510004', '塑钢平开窗 5+9A+5 C1215 (1200×1500)' FROM "deb" WHERE "deh" = 'A4-7';

-- Waterproof mortar 1:2 with 5 % waterproofing powder: the library lists its cement, sand and water (361.65 元/m3,
-- as mortar 402005) and prices the 27.5 kg of powder (2.20 元/kg = 60.50 元) into the mix's own price 422.15 元/m3.
-- Brought into a project, the mix gets the balancing component phbtz of 60.50.
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402010', '防水砂浆', '1:2 掺5%防水粉', '', 'm3', 422.15, 422.15, 422.15, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402010', '020102', 550);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402010', '020201', 0.94);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402010', '020501', 0.3);
