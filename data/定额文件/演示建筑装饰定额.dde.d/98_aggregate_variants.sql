-- 演示建筑装饰定额: the mix variants by aggregate (jlb) that 统一配合比换算 swaps a project's mixes by, with the pebble
-- (卵石) and fine-sand (细砂) mixes they name. Demo data (演示数据): priced from the library's own materials, not the
-- tables of any published quota. Each jlb row: cjid the mix made with crushed stone (碎石; for a mortar, the
-- standard mix with medium sand), cjid1 its pebble variant (none for a mortar), cjid2 its fine-sand variant.
-- Kept apart from the generated scripts: tools/demo_data does not write this file.

CREATE TABLE "jlb" ("cjid" Text(20) COLLATE NOCASE, "cjid1" Text(20) COLLATE NOCASE, "cjid2" Text(20) COLLATE NOCASE);

-- Pebbles, a little cheaper than crushed stone of the same size.
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('020305', '卵石', '5~20mm', '', 'm3', 95, 95, 95, '102002000', -1, 1, 2, 1, 0, '1', 0);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('020306', '卵石', '5~40mm', '', 'm3', 90, 90, 90, '102002000', -1, 1, 2, 1, 0, '1', 0);

-- Concretes: with pebbles (4012xx) and with fine sand (4013xx).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401201', '现浇混凝土', 'C15 卵石20', '', 'm3', 249.98, 249.98, 249.98, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401201', '020101', 274);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401201', '020201', 0.52);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401201', '020305', 0.87);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401201', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401301', '现浇混凝土', 'C15 碎石20 细砂', '', 'm3', 260.43, 260.43, 260.43, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401301', '020101', 274);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401301', '020202', 0.52);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401301', '020301', 0.87);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401301', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401202', '现浇混凝土', 'C20 卵石20', '', 'm3', 276.61, 276.61, 276.61, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401202', '020102', 298);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401202', '020201', 0.5);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401202', '020305', 0.86);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401202', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401302', '现浇混凝土', 'C20 碎石20 细砂', '', 'm3', 287.01, 287.01, 287.01, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401302', '020102', 298);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401302', '020202', 0.5);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401302', '020301', 0.86);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401302', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401203', '现浇混凝土', 'C25 卵石20', '', 'm3', 294.56, 294.56, 294.56, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401203', '020102', 348);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401203', '020201', 0.47);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401203', '020305', 0.85);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401203', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401303', '现浇混凝土', 'C25 碎石20 细砂', '', 'm3', 304.96, 304.96, 304.96, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401303', '020102', 348);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401303', '020202', 0.47);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401303', '020301', 0.85);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401303', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401204', '现浇混凝土', 'C30 卵石20', '', 'm3', 312.51, 312.51, 312.51, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401204', '020102', 398);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401204', '020201', 0.44);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401204', '020305', 0.84);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401204', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401304', '现浇混凝土', 'C30 碎石20 细砂', '', 'm3', 322.91, 322.91, 322.91, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401304', '020102', 398);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401304', '020202', 0.44);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401304', '020301', 0.84);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401304', '020501', 0.18);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401205', '现浇混凝土', 'C20 卵石40', '', 'm3', 265.37, 265.37, 265.37, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401205', '020102', 280);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401205', '020201', 0.48);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401205', '020306', 0.9);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401205', '020501', 0.17);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401305', '现浇混凝土', 'C20 碎石40 细砂', '', 'm3', 276.47, 276.47, 276.47, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401305', '020102', 280);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401305', '020202', 0.48);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401305', '020302', 0.9);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401305', '020501', 0.17);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401206', '现浇混凝土', 'C25 卵石40', '', 'm3', 281.57, 281.57, 281.57, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401206', '020102', 326);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401206', '020201', 0.45);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401206', '020306', 0.89);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401206', '020501', 0.17);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('401306', '现浇混凝土', 'C25 碎石40 细砂', '', 'm3', 292.67, 292.67, 292.67, '103001000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401306', '020102', 326);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401306', '020202', 0.45);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401306', '020302', 0.89);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('401306', '020501', 0.17);

-- Mortars with fine sand (4022xx).
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402201', '水泥砂浆', 'M5.0 细砂', '', 'm3', 201.89, 201.89, 201.89, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402201', '020101', 220);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402201', '020202', 1.02);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402201', '020501', 0.22);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402202', '水泥砂浆', 'M7.5 细砂', '', 'm3', 218.99, 218.99, 218.99, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402202', '020101', 265);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402202', '020202', 1.02);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402202', '020501', 0.22);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402203', '混合砂浆', 'M5.0 细砂', '', 'm3', 217.5, 217.5, 217.5, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402203', '020101', 200);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402203', '020404', 0.08);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402203', '020202', 1.02);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402203', '020501', 0.4);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402204', '混合砂浆', 'M7.5 细砂', '', 'm3', 227.1, 227.1, 227.1, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402204', '020101', 240);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402204', '020404', 0.06);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402204', '020202', 1.02);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402204', '020501', 0.4);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402205', '水泥砂浆', '1:2 细砂', '', 'm3', 356.95, 356.95, 356.95, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402205', '020102', 550);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402205', '020202', 0.94);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402205', '020501', 0.3);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402206', '水泥砂浆', '1:2.5 细砂', '', 'm3', 338.05, 338.05, 338.05, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402206', '020102', 485);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402206', '020202', 1.03);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402206', '020501', 0.3);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402207', '水泥砂浆', '1:3 细砂', '', 'm3', 304.55, 304.55, 304.55, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402207', '020102', 408);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402207', '020202', 1.04);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402207', '020501', 0.3);
INSERT INTO "cjb" ("cjid", "mc", "xhgg", "cj", "dw", "dedj", "scdj", "nbdj", "sybh", "sc", "xs", "cjlb", "sdc", "sdcxs", "SCBH", "SCXS") VALUES ('402208', '混合砂浆', '1:1:6 细砂', '', 'm3', 280.4, 280.4, 280.4, '103002000', 0, 1, 4, 0, 0, '0', 0);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402208', '020101', 260);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402208', '020404', 0.22);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402208', '020202', 1.02);
INSERT INTO "cjphb" ("phid", "cjid", "sl") VALUES ('402208', '020501', 0.6);

-- The variants, in the order the conversion goes through them.
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('401001', '401201', '401301');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('401002', '401202', '401302');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('401003', '401203', '401303');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('401004', '401204', '401304');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('401005', '401205', '401305');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('401006', '401206', '401306');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402001', '', '402201');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402002', '', '402202');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402003', '', '402203');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402004', '', '402204');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402005', '', '402205');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402006', '', '402206');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402007', '', '402207');
INSERT INTO "jlb" ("cjid", "cjid1", "cjid2") VALUES ('402008', '', '402208');
