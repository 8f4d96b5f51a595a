-- The user's supplementary-materials library: materials that no quota
-- library holds, shared by every project. Shipped with a chapter tree and a
-- few demonstration materials (02_chapters.sql).

-- Chapters, one row per tree node, read in table order.
CREATE TABLE "cjsyb" (
  "id" Long Integer,                      -- position of the node in the tree, 1, 2, 3 ...
  "sybid" Text(20) COLLATE NOCASE,        -- chapter code, matched by cjb.sybh
  "NodeId" Short Integer,                 -- level of the node: 1, 2 or 3
  "btm" Text(100) COLLATE NOCASE,         -- chapter title, also the node's key
  "lb" Short Integer                      -- resource class given to materials added here
);
CREATE UNIQUE INDEX "cjsyb_btm" ON "cjsyb" ("btm");

-- Materials.
CREATE TABLE "cjb" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT, -- row key
  "cjid" Text(20) COLLATE NOCASE,         -- material code
  "mc" Text(100) COLLATE NOCASE,          -- name
  "xhgg" Text(100) COLLATE NOCASE,        -- specification
  "dw" Text(20) COLLATE NOCASE,           -- unit
  "dedj" Double DEFAULT 0,                -- quota price
  "scdj" Double DEFAULT 0,                -- market price
  "cj" Text(100) COLLATE NOCASE,          -- maker
  "cjlb" Short Integer,                   -- resource class
  "sybh" Text(20) COLLATE NOCASE          -- chapter code (cjsyb.sybid)
);
CREATE INDEX "cjb_cjid" ON "cjb" ("cjid");
CREATE INDEX "cjb_sybh" ON "cjb" ("sybh");
