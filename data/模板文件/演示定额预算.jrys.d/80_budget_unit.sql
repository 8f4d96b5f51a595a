-- 演示定额预算.jrys: its first unit answers to the unit class that projects made from the demo bill template carry
-- (工程量清单计价), so the budget file of such a project finds it and takes its fee programs, fee tables and
-- summaries. A second unit of the same library answers to quota-budget units (定额预算) with the same programs
-- and tables, so a quota-budget project gets its budget file too. Demo data.
UPDATE gcgl SET lb = '工程量清单计价' WHERE stid = 3;

CREATE TEMP TABLE unit4 AS SELECT * FROM gcgl WHERE stid = 3;
UPDATE unit4 SET stid = 4, syid = '001001002', mc = '演示定额预算单位工程', lb = '定额预算';
INSERT INTO gcgl SELECT * FROM unit4;
DROP TABLE unit4;

-- The unit's rows keyed by glid; rows with an id of their own get new ones.
CREATE TEMP TABLE copy AS SELECT * FROM hzb WHERE glid = 3;
UPDATE copy SET glid = 4, stid = NULL;
INSERT INTO hzb SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM zjb WHERE glid = 3;
UPDATE copy SET glid = 4, stid = NULL;
INSERT INTO zjb SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM fylist WHERE glid = 3;
UPDATE copy SET glid = 4;
INSERT INTO fylist SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM xtbl WHERE glid = 3;
UPDATE copy SET glid = 4;
INSERT INTO xtbl SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM xmb WHERE glid = 3;
UPDATE copy SET glid = 4, stid = NULL;
INSERT INTO xmb SELECT * FROM copy;
DROP TABLE copy;

-- The fee tables keyed by syid.
CREATE TEMP TABLE copy AS SELECT * FROM csxmb WHERE syid = 3;
UPDATE copy SET syid = 4;
INSERT INTO csxmb SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM qtcsf WHERE syid = 3;
UPDATE copy SET syid = 4;
INSERT INTO qtcsf SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM qtgzf WHERE syid = 3;
UPDATE copy SET syid = 4;
INSERT INTO qtgzf SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM jzjc WHERE syid = 3;
UPDATE copy SET syid = 4;
INSERT INTO jzjc SELECT * FROM copy;
DROP TABLE copy;
CREATE TEMP TABLE copy AS SELECT * FROM qtxmf WHERE syid = 3;
UPDATE copy SET syid = 4;
INSERT INTO qtxmf SELECT * FROM copy;
DROP TABLE copy;
