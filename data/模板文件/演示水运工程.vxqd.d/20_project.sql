-- 演示水运工程: unit tree and project information. Demo data: plausible, not a real project.
-- gujia:include ../演示定额预算.vxqd.d/20_project.sql
UPDATE gcgl SET mc = '演示航道疏浚工程' WHERE stid = 1;
UPDATE gcgl SET mc = '演示进港航道' WHERE stid = 2;
UPDATE gcgl SET mc = '航道疏浚', dek = '演示水运工程定额' WHERE stid = 3;
UPDATE gcxx SET nr = '演示航道疏浚工程' WHERE bl = 'ysmc';
UPDATE gcxx SET nr = '本模板为演示数据（水运工程疏浚预算），仅供学习和试用，金额不作任何依据。' WHERE bl = 'sm';
-- A dredging job is sized by the volume it dredges, not by a floor area: the project summary's index and the
-- reports' per-unit figures are per m3 of it. Its pages: no earthwork of foundations (土方计算).
UPDATE gcxx SET nr = '水运' WHERE bl = 'zylb';
UPDATE gcxx SET mc = '疏浚工程量(m3)', nr = '500000' WHERE bl = 'jzmj';
UPDATE gcxxtree SET nr = '<html><body><p align="center"><b>编制说明</b></p><p>一、工程名称：&lt;#ysmc#&gt;，疏浚工程量 &lt;#jzmj#&gt; m3。</p><p>二、编制单位：&lt;#BZDW#&gt;。</p><p>三、工程造价：&lt;#zzj#&gt; 元。</p></body></html>' WHERE syid = '0101';
DELETE FROM gcxxtree WHERE mc = '土方计算';
