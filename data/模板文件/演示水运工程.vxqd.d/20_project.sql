-- 演示水运工程: unit tree and project information. Demo data: plausible, not a real project.
-- gujia:include ../演示定额预算.vxqd.d/20_project.sql
UPDATE gcgl SET mc = '演示航道疏浚工程' WHERE stid = 1;
UPDATE gcgl SET mc = '演示进港航道' WHERE stid = 2;
UPDATE gcgl SET mc = '航道疏浚', dek = '演示水运工程定额' WHERE stid = 3;
UPDATE gcxx SET nr = '演示航道疏浚工程' WHERE bl = 'ysmc';
UPDATE gcxx SET nr = '本模板为演示数据（水运工程疏浚预算），仅供学习和试用，金额不作任何依据。' WHERE bl = 'sm';
