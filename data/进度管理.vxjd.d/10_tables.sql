-- 进度管理.vxjd: the template of a progress file. xtb names the project file the progress belongs
-- to (key gcmc, then its path); gcxx holds one row per construction period with its planned and
-- actual values and payments. The table of per-period quantities (tjb) is made when the project is
-- divided into periods, with one column per period.
CREATE TABLE "xtb" ("bl" Text(50) COLLATE NOCASE, "nr" Memo Text COLLATE NOCASE);
CREATE TABLE "gcxx" ("syid" Long Integer, "lb" Long Integer, "mc" Text(50) COLLATE NOCASE, "zj" Double, "jd" Double, "jhcb" Double, "gq" Double, "bf" Double, "fk" Double, "sk" Double, "kgrq" Text(50) COLLATE NOCASE, "sjcb" Double, "note" Memo Text COLLATE NOCASE);
