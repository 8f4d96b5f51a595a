-- Quantity rules of the demo quota library (demo data): a row whose
-- quantity formula is one of these codes takes the labour days, labour, or
-- labour and machine of the category-1 items beside it as its quantity.
INSERT INTO gclgl (GCLBDS, fh, ZMLB, lb) VALUES ('grhj1', '=', '1', 1);
INSERT INTO gclgl (GCLBDS, fh, ZMLB, lb) VALUES ('RGHJ1', '=', '1', 1);
INSERT INTO gclgl (GCLBDS, fh, ZMLB, lb) VALUES ('RGJXHJ1', '=', '1', 1);
