-- 演示定额预算.jrys: its unit answers to the unit class that projects made from the demo bill template carry
-- (工程量清单计价), so the budget file of such a project finds it and takes its fee programs, fee tables and
-- summaries. Demo data.
UPDATE gcgl SET lb = '工程量清单计价' WHERE stid = 3;
