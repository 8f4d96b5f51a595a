-- 变电预算模板: unit tree, project information and variables. Demo data: plausible, internally consistent, not a
-- real project.
-- gujia:include ../演示定额预算.vxqd.d/20_project.sql
UPDATE gcgl SET mc = '演示变电站工程' WHERE stid = 1;
UPDATE gcgl SET mc = '演示110kV变电站' WHERE stid = 2;
UPDATE gcgl SET mc = '变电站建筑安装工程', dek = '电力预算 建筑工程(2001)' WHERE stid = 3;
UPDATE gcxx SET nr = '演示变电站工程' WHERE bl = 'ysmc';
UPDATE gcxx SET nr = '电力' WHERE bl = 'zylb';
UPDATE gcxx SET mc = '规模(MW或kV)', nr = '0' WHERE bl = 'jzmj';
UPDATE gcxx SET nr = '本模板为演示数据（电力工程预算），仅供学习和试用，金额不作任何依据。' WHERE bl = 'sm';
-- The price contingency: years from the start of the estimate to completion and the price index.
INSERT INTO gcxx (syid, id, bl, mc, nr) VALUES ('0103', 12, 'szn', '建设期(年)', '0');
INSERT INTO gcxx (syid, id, bl, mc, nr) VALUES ('0103', 13, 'nsz', '造价指数(%)', '0');
-- The unit of the size, which the investment per unit is stated in: a substation's voltage in kV (an import of a
-- cost file sets the unit of the size it takes).
INSERT INTO gcxx (syid, id, bl, mc, nr) VALUES ('0103', 14, 'JZDW', '规模单位', 'kV');
-- The survey and design fees of the survey and design fee window, read by the other costs as KCF and SJF.
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (0, '0902', 'kcf', '勘察费', 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (0, '0903', 'sjf', '设计费', 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0902', 'kcf', '勘察费', 0);
INSERT INTO xtbl (glid, syid, bl, mc, je) VALUES (3, '0903', 'sjf', '设计费', 0);
-- The variables by what they hold in a power budget: sheet 1 the building works, sheet 10 the installation works
-- (not the measures of a building project), the measure table the other costs. Their names name the codes of the
-- formulas wherever the program shows a base in words.
UPDATE xtbl SET mc = '建筑工程合计' WHERE bl IN ('zjf', 'jzzj');
UPDATE xtbl SET mc = '安装工程合计' WHERE bl IN ('jzjf', 'azzj');
UPDATE xtbl SET mc = replace(mc, '-措施', '-安装') WHERE mc LIKE '%-措施';
UPDATE xtbl SET mc = '建筑安装工程合计' WHERE bl = 'dezjf';
UPDATE xtbl SET mc = '安装材机调整' WHERE bl = 'jctz';
UPDATE xtbl SET mc = '安装工日数' WHERE bl = 'agrs';
UPDATE xtbl SET mc = '安装价差' WHERE bl = 'jzjc';
UPDATE xtbl SET mc = replace(mc, '措施专用', '安装') WHERE mc LIKE '措施专用%';
UPDATE xtbl SET mc = '其他费用合计' WHERE bl = 'qsf';
