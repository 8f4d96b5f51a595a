-- The quick wizard's region choices for products that hide the project-list
-- view: each template row names the regions it serves. Demo data.
UPDATE "filegl" SET "dqlb" = '广州|深圳|佛山|韶关' WHERE "dek" = '演示建筑装饰定额';
