#include "project/project_schema.h"

#include <QFile>
#include <QFileInfo>
#include <initializer_list>

#include "platform/db/recordset.h"
#include "project/project_error.h"

namespace gj::project {

using db::ColumnDef;
using db::ColumnKind;

namespace {

// Column builders, so the table list below reads like the layout it is.
SchemaColumn col(const QString& name, ColumnKind kind, int size = 0, QVariant def = {},
                 SchemaStep since = SchemaStep::Base) {
    SchemaColumn c;
    c.def.name = name;
    c.def.kind = kind;
    c.def.size = size;
    c.def.defaultValue = std::move(def);
    c.since = since;
    return c;
}
SchemaColumn T(const QString& n, int size = 255) { return col(n, ColumnKind::Text, size); }
SchemaColumn M(const QString& n) { return col(n, ColumnKind::Memo); }
SchemaColumn D(const QString& n) { return col(n, ColumnKind::Double); }
SchemaColumn I(const QString& n) { return col(n, ColumnKind::Integer); }
SchemaColumn L(const QString& n) { return col(n, ColumnKind::Long); }
SchemaColumn Y(const QString& n) { return col(n, ColumnKind::YesNo, 0, 0); }
SchemaColumn A(const QString& n) { return col(n, ColumnKind::AutoNumber); }

void add(QList<SchemaColumn>& to, std::initializer_list<SchemaColumn> cols) {
    for (const auto& c : cols) to.append(c);
}
void addDoubles(QList<SchemaColumn>& to, std::initializer_list<const char*> names) {
    for (const char* n : names) to.append(D(QString::fromLatin1(n)));
}

SchemaTable table(const QString& name, QList<SchemaColumn> cols, SchemaStep since = SchemaStep::Base) {
    SchemaTable t;
    t.name = name;
    t.since = since;
    t.columns = std::move(cols);
    return t;
}

// The six fee tables share one layout; the first twenty columns in this
// order are fixed for jzjc and azjc, the row code LayerID follows.
QList<SchemaColumn> feeTableColumns() {
    return {I("syid"),      I("id"),       T("bl", 50),     T("mc", 100), T("dw", 20), T("lb", 20),
            T("gs", 100),   T("gs1", 100), D("fl"),         D("rgf"),     D("clf"),    D("jxf"),
            D("glf"),       D("lr"),       D("dj"),         D("gcl"),     D("je"),     Y("hj"),
            T("note", 100), T("st", 100),  T("LayerID", 60)};
}

// The price-list columns; the first eighteen in this order are what the
// resource summary appends into cjb.
QList<SchemaColumn> priceListColumns() {
    // The price coefficient of a new row is 1: its market price counts whole.
    QList<SchemaColumn> c = {T("cjid", 50),  T("mc", 100), T("xhgg", 100), T("dw", 20),  D("dedj"),
                             D("scdj"),      I("cjlb"),    Y("sc"),        col(QStringLiteral("xs"), ColumnKind::Double, 0, 1.0),
                             Y("zc"),
                             T("zd", 50),    T("zcf", 20), T("cd", 100),   T("yq", 100), T("cj", 100),
                             T("note", 255), I("sdc"),     D("sdcxs")};
    add(c, {T("sybh", 50)});
    addDoubles(c, {"dwyf", "dwmz", "zs", "ycshl", "ywshl", "ywsh", "cgbgfl", "cgbgf", "bsfl", "bsf"});
    add(c, {T("bz", 255)});
    return c;
}

QList<SchemaTable> buildSchema() {
    QList<SchemaTable> s;

    // Item rows. The first eight columns hold id and dwxs (emptying a row
    // zeroes the Double fields from the ninth on); the rest follow the
    // documented order, then the fields the sheet, price and report code add.
    {
        QList<SchemaColumn> c = {L("id"),       L("glid"), I("bg"),      L("syid"),   I("lbid"),
                                 L("dwxs"),     L("fbid"), L("dxid"),    L("id1"),    T("lb", 20),
                                 I("delb"),     I("yslb"), I("zjid"),    T("zj", 20), T("deh", 50),
                                 T("debh", 50), L("deid"), T("mc", 255), T("dw", 20), T("unit", 20),
                                 D("unitxs"),   D("gcl"),  M("jsgs"),    D("xs"),     T("tz", 50)};
        addDoubles(c, {"dj",    "hj",    "rgf", "clf",   "jxf",  "scrgf", "scclf", "scjxf", "zcf",  "dezcf",
                       "sbf",   "glf",   "lr",  "zc",    "zcdj", "sbdj",  "sh",    "zl",    "zlhj", "zcfhj",
                       "jgc",   "dejgc", "zgj", "zgjhj", "sbfl", "sbyf",  "jcxs",  "jctz",  "grs",  "zzjf",
                       "zjgcf", "zjf",   "csf", "jjf",   "gf",   "qyglf", "sj",    "lrf"});
        for (int i = 1; i <= 40; ++i) c.append(D(QStringLiteral("F%1").arg(i)));
        add(c, {T("fy", 20), L("hzlb1"), L("hzlb2"), Y("check1"), Y("check2"), Y("check3"), M("xmtz"),
                M("nr"), T("note", 255), D("dj1"), D("hj1"), T("SUBTYPE", 50), T("lbmc1", 50), L("qdid"),
                T("gcf", 50), T("xhgg", 100)});
        SchemaTable t = table(QStringLiteral("tjb"), c);
        // Pricing and roll-up go from row to row by id. The sheet loader
        // reads a unit's rows of one sheet in order, straight from the
        // index without sorting them; a row's children are found by parent
        // in order (parent first and all four columns, so the planner
        // prefers it to the sheet index); a new bill takes the largest bill
        // number of its unit's sheet. A bill's rows are found by its number,
        // on its sheet or on any, in order (a report paged by bill reads them
        // page by page; its query is by bill number and ordered by syid).
        // The bill number leads that index: led by glid, the planner would
        // take it for the sums over a whole unit too and add their rows in
        // bill-number order, another sum in the last bits.
        t.indexes = {{QStringLiteral("id")},
                     {QStringLiteral("glid"), QStringLiteral("bg"), QStringLiteral("syid")},
                     {QStringLiteral("dwxs"), QStringLiteral("glid"), QStringLiteral("bg"), QStringLiteral("syid")},
                     {QStringLiteral("glid"), QStringLiteral("bg"), QStringLiteral("lb"), QStringLiteral("id1")},
                     {QStringLiteral("id1"), QStringLiteral("glid"), QStringLiteral("bg"), QStringLiteral("syid")},
                     // The rows that follow a row's quantity, found when it is deleted.
                     {QStringLiteral("tz")}};
        s.append(t);
    }

    // Per-item tables, each with its own AutoNumber stid.
    {
        // deh and cjlb1 came with the sub-version; resource rows that existed
        // before hold "0" in deh.
        SchemaColumn deh = col(QStringLiteral("deh"), ColumnKind::Text, 50, {}, SchemaStep::SubVersion);
        deh.fillExisting = QStringLiteral("0");
        SchemaTable h = table(
            QStringLiteral("hlb"),
            {L("id"), I("lb"), T("cjid", 50), T("mc", 100), T("xhgg", 100), T("dw", 20), D("dedj"), D("scdj"),
             D("shl"), D("xs"), I("cjlb"), Y("sc"), T("note", 50), I("sdc"), D("sdcxs"), D("gcl"), A("stid"),
             deh, col(QStringLiteral("cjlb1"), ColumnKind::Integer, 0, {}, SchemaStep::SubVersion)});
        // An item's resources by its id (and one of them by id and code:
        // with two single-column indexes the planner may take the code's,
        // which every item shares); a resource's uses by its code.
        h.indexes = {{QStringLiteral("id"), QStringLiteral("cjid")}, {QStringLiteral("cjid")}};
        s.append(h);
    }
    // The other detail records of a row, each found by the row's id when the
    // row is copied or deleted.
    const auto byrow = [&s](SchemaTable t) {
        t.indexes = {{QStringLiteral("id")}};
        s.append(t);
    };
    byrow(table(QStringLiteral("hsb"), {L("id"), I("lb"), M("nr"), A("stid")}));
    byrow(table(QStringLiteral("gcf"), {L("id"), T("mc", 100), T("lb", 50), D("js"), D("rgxs"), D("clxs"),
                                        D("jxxs"), D("glxs"), D("rgfhj"), D("clfhj"), D("jxfhj"), D("glfhj"),
                                        D("hj"), D("xs"), T("tz", 100), T("zj", 50), L("id1"), A("stid")}));
    byrow(table(QStringLiteral("gcl"), {L("id"), L("row"), T("th", 50), M("gs"), D("gcl"), T("sy", 50),
                                        T("note", 255), A("stid")}));
    byrow(table(QStringLiteral("cjhlb"),
                {L("id"), T("cjid1", 50), T("cjid", 50), T("mc", 100), T("dw", 20), D("dedj"), D("scdj"),
                 D("shl"), T("xhgg", 100), I("cjlb"), A("stid")}));
    byrow(table(QStringLiteral("tznr"),
                {L("id"), T("mc", 100), T("dw", 20), T("tz", 255), D("xs"), I("sc"), A("stid")}));

    // Price list, mixes, unit tree.
    {
        SchemaTable t = table(QStringLiteral("cjb"), priceListColumns());
        // One row a code: inserting a listed code fails and changes nothing.
        t.indexes = {{QStringLiteral("cjid")}};
        t.uniqueindexes = {{QStringLiteral("cjid")}};
        s.append(t);
    }
    s.append(table(QStringLiteral("cjphb"), {T("phid", 50), T("cjid", 50), D("sl")}));
    {
        QList<SchemaColumn> c = {A("stid"),     T("syid", 60), I("noid"),   T("mc", 255),
                                 T("lb", 50),   T("dek", 100), T("dw", 20), T("bl", 100),
                                 T("gcbh", 50), T("bzsj", 50), D("xg"),     D("sl")};
        addDoubles(c, {"jzf", "azf", "sbf", "zdj", "qsf", "gf", "qtf", "zj"});
        s.append(table(QStringLiteral("gcgl"), c));
    }

    // Tables of the minor-version step.
    s.append(table(QStringLiteral("fbmc"),
                   {I("id"), I("zj"), I("fbid"), T("deh", 50), T("mc", 100), T("lb", 20), I("lbid"),
                    T("dw", 20), D("dj"), D("gcl"), D("hj"), D("sbf"), I("bg"), I("syid"), L("id1")},
                   SchemaStep::MinorVersion));
    {
        SchemaTable t = table(QStringLiteral("sdclist"), {I("sdc"), T("mc", 100)}, SchemaStep::MinorVersion);
        t.seedColumns = {QStringLiteral("sdc"), QStringLiteral("mc")};
        t.seedRows = {{1, QStringLiteral("非三材")},
                      {2, QStringLiteral("钢材")},
                      {3, QStringLiteral("钢筋")},
                      {4, QStringLiteral("木材")},
                      {5, QStringLiteral("水泥")}};
        s.append(t);
    }

    // Settings, information, variables, layouts, reports.
    s.append(table(QStringLiteral("xtxx"), {T("mc", 50), M("nr")}));
    s.append(table(QStringLiteral("gcxx"),
                   {T("bl", 50), T("mc", 100), M("nr"), T("syid", 10), L("id"), A("stid")}));
    s.append(table(QStringLiteral("gcxxtree"),
                   {T("syid", 10), T("mc", 100), M("path"), M("nr"), T("row1", 255), T("row2", 255)}));
    s.append(table(QStringLiteral("xtbl"), {col(QStringLiteral("glid"), ColumnKind::Long, 0, 0),
                                            T("syid", 10), T("bl", 50), T("mc", 100), D("je")}));
    s.append(table(QStringLiteral("sxtbl"),
                   {col(QStringLiteral("glid"), ColumnKind::Long, 0, 0), T("bl", 50), D("je")}));
    s.append(table(QStringLiteral("bg"),
                   {I("bgid"), I("col"), T("mc", 100), T("gs", 255), Y("yc"), T("xs", 20), L("width")}));
    s.append(table(QStringLiteral("bb"), {T("mc", 100), I("jjlb"), L("syid"), T("lb", 50), T("path", 255),
                                          M("bb"), T("note", 255), M("bti")}));
    s.append(table(QStringLiteral("cjtree"), {T("syid", 10), T("mc", 100)}));

    // Fee files, programs, summaries and fee tables.
    s.append(table(QStringLiteral("fylist"),
                   {D("id"), D("lb"), T("mc", 80), T("zj", 20), T("note", 80), L("glid")}));
    {
        QList<SchemaColumn> c = {L("glid"),    T("fy", 20),  L("row"),       T("LayerID", 60), T("mc", 100),
                                 T("mc1", 50), T("dh", 20),  L("dh1"),       T("gs", 255),     T("fl1", 20),
                                 T("fl2", 20), T("fl3", 20), T("fl4", 20),   D("dj"),          D("hj"),
                                 D("je"),      T("st", 100), T("note", 255), A("stid")};
        s.append(table(QStringLiteral("zjb"), c));
    }
    s.append(table(QStringLiteral("hzb"),
                   {L("glid"), L("syid"), T("LayerID", 60), L("row"), T("mc", 100), T("gs", 255),
                    T("gs1", 255), D("fl"), D("je"), Y("hj"), T("dh", 20), T("st", 100), T("bl", 50),
                    T("lb", 20), T("note", 255), L("id"), A("stid")}));
    s.append(
        table(QStringLiteral("xmb"), {L("glid"), L("syid"), A("stid"), T("LayerID", 60), T("mc", 100),
                                      T("gs", 255), T("gs1", 255), D("je"), Y("hj"), D("sl"), T("lb", 20),
                                      T("note", 255), D("jzf"), D("azf"), D("sbf"), D("qsf"), L("id")}));
    for (const char* name : {"csxmb", "qtcsf", "qtxmf", "qtgzf", "jzjc", "azjc"}) {
        QList<SchemaColumn> c = feeTableColumns();
        if (QLatin1String(name) == QLatin1String("csxmb"))
            add(c, {T("deh", 50), D("sbf"), D("zcf"), D("gf"), D("sj")});
        s.append(table(QString::fromLatin1(name), c));
    }
    s.append(table(QStringLiteral("zlje"),
                   {L("glid"), T("syid", 50), L("id"), T("mc", 100), T("dw", 20), D("gcl"), D("dj"), D("hj"),
                    D("je"), T("bl", 50), T("gs1", 255), T("note", 255)}));

    // Utility price sheets, design fees.
    s.append(table(QStringLiteral("fdjs"),
                   {T("syid", 50), A("stid"), T("LayerID", 60), T("bl", 50), T("mc", 100), T("dw", 20),
                    D("je"), T("gs", 255), T("gs1", 255), T("st", 100), T("note", 255), Y("hj"), L("id")}));
    s.append(table(QStringLiteral("fsjsb"), {L("st"), T("cjid", 50), T("mc", 100), T("dw", 20), D("ll"),
                                             D("dj"), D("sl"), D("hj"), T("LayerID", 60), A("stid")}));
    s.append(table(QStringLiteral("sjf"), {L("id"), T("bl", 50), T("mc", 100), T("gs", 255), D("je")}));

    // Resource summary and its work tables; the leading columns are in the
    // order the summary's appends fill them.
    {
        QList<SchemaColumn> c = {T("cjid", 50), D("shl"), I("lb")};
        const QList<SchemaColumn> price = priceListColumns();
        for (const auto& p : price)
            if (p.def.name != QLatin1String("cjid")) c.append(p);
        add(c, {D("sl"), T("deh1", 50)});
        s.append(table(QStringLiteral("rcj"), c));
    }
    s.append(table(QStringLiteral("rcj1"),
                   {T("cjid", 50), I("lb"), D("shl"), col(QStringLiteral("glid"), ColumnKind::Long, 0, 0)}));
    s.append(table(QStringLiteral("rcjsl"), {T("cjid", 50), D("shl"), L("id1"), D("gcl"), T("phid", 50)}));
    s.append(table(QStringLiteral("rcjsl1"), {T("cjid", 50), D("shl"), L("id1"), T("phid", 50)}));

    // Price calculators.
    s.append(table(QStringLiteral("yfjs"),
                   {T("cjid", 50), T("mc", 100), T("dw", 20), D("dj"), T("cy", 50), D("cyxs"), T("hc", 50),
                    D("hc1"), D("hc2"), D("hcxs"), T("qc", 50), D("qcxs"), A("stid"), L("row")}));
    s.append(table(QStringLiteral("yfjs1"),
                   {T("cjid", 50), A("stid"), D("bl"), T("dd", 100), T("jhtj", 100), T("mc", 100), L("row")}));
    s.append(table(QStringLiteral("yfjs2"), {L("syid"), A("stid"), L("row"), T("mc", 100), T("qsdd", 100),
                                             D("jl"), T("gs", 255), D("je")}));
    s.append(table(QStringLiteral("PriceManualBase"), {L("id"), T("GljCode", 50), T("Name", 100),
                                                       T("Unit", 20), D("Hinge"), D("WaterAndRiver")}));
    s.append(table(QStringLiteral("PriceManualArea"), {L("id"), T("AreaName", 100), D("AreaQuotiety")}));
    s.append(table(QStringLiteral("PriceManualAuxiliary"),
                   {L("id"), T("Item", 100), D("Hinge"), D("WaterAndRiver")}));
    s.append(
        table(QStringLiteral("PriceManualAppend"), {L("id"), T("Item", 100), D("GzAndAdvance"), D("Cj")}));
    s.append(table(QStringLiteral("PriceManualOther"), {L("id"), T("Name", 100), D("Value")}));
    s.append(table(QStringLiteral("PriceManulCalFoundation"),
                   {T("usercode", 50), T("Name", 100), T("unit", 20), T("formula", 255), T("formula1", 255),
                    D("price"), Y("isprice"), T("memo", 255), T("layerid", 60), A("stid"), T("cjid", 50)}));
    s.append(table(QStringLiteral("GljMaterialCalTempletSort"),
                   {L("CalSortID"), T("CalSort", 100), T("gs", 255), M("PriceFormula")}));

    // Generators and power-engineering tables.
    s.append(table(
        QStringLiteral("tbl土方计算"),
        {A("stid"),  L("glid"),   I("lb"),   T("jclx", 50), T("tz", 50),     D("heigh"),      D("Length"),
         D("Width"), D("Spilth"), D("xs"),   D("fs"),       T("jsgs1", 255), T("jsgs2", 255), D("gcl1"),
         D("MD"),    D("KS"),     D("gcl2"), D("JS"),       T("deh", 50),    T("layerid", 60)}));
    {
        QList<SchemaColumn> c = {A("stid"),   L("SortID"), I("lb"),     T("材料类型", 50), T("运输类型", 50),
                                 D("损耗率"), D("毛重"),   D("工程量"), T("类型1", 50)};
        for (const char* carrier : {"人力", "汽车", "拖拉机", "船舶", "索道", "索道安装"}) {
            const QString n = QString::fromUtf8(carrier);
            add(c, {D(n), D(n + QStringLiteral("运量")), D(n + QStringLiteral("装卸量"))});
        }
        s.append(table(QStringLiteral("tbl工程运距设置"), c));
    }
    {
        QList<SchemaColumn> c = {A("stid"), T("名称", 100), T("项目类型", 50)};
        for (const char* terrain : {"平地", "丘陵", "一般山地", "高山大岭", "峻岭", "泥沼", "河网"}) {
            const QString n = QString::fromUtf8(terrain);
            add(c, {D(n), D(n + QStringLiteral("比例")), D(n + QStringLiteral("合计"))});
        }
        add(c, {D("合计")});
        s.append(table(QStringLiteral("tbl工程综合地形增加系数"), c));
    }
    {
        QList<SchemaColumn> c = {L("id"), D("xs")};
        for (const char* terrain : {"平地", "丘陵", "一般山地", "高山大岭", "峻岭", "泥沼", "河网"})
            c.append(D(QString::fromUtf8(terrain)));
        add(c, {D("合计")});
        s.append(table(QStringLiteral("综合地形增加系数"), c));
    }
    {
        // Site-transport weights of a unit's main materials per weight class
        // and division, by the line kind (运输类型) the weight report ran for;
        // the quantity report reads 运输重量 from here.
        QList<SchemaColumn> c = {A("stid"),         L("glid"),           T("运输类型", 50), L("行"),
                                 T("序号", 50),     T("材料大类", 100),  T("材料类别", 100), T("单位", 20)};
        for (int i = 1; i <= 10; ++i) c.append(D(QStringLiteral("fb%1").arg(i)));
        add(c, {D("合计"), D("包装系数"), D("运输重量")});
        SchemaTable t = table(QStringLiteral("tbl工地运输重量"), c, SchemaStep::TransportWeights);
        t.indexes = {{QStringLiteral("glid"), QStringLiteral("运输类型")}};
        s.append(t);
    }
    s.append(table(QStringLiteral("gjde"), {T("deh", 50), T("cjid", 50), D("xs")}));
    s.append(table(QStringLiteral("gclgl"), {T("GCLBDS", 255), T("fh", 10), T("ZMLB", 255), I("lb")}));
    return s;
}

QList<db::ColumnDef> defsUpTo(const SchemaTable& t) {
    QList<db::ColumnDef> out;
    for (const auto& c : t.columns) out.append(c.def);
    return out;
}

// An index of the table is named after the table and its columns.
QString indexname(const SchemaTable& t, const QStringList& cols, bool unique) {
    return t.name + QStringLiteral("_") + cols.join(QLatin1Char('_')) + (unique ? QStringLiteral("_unique") : QString());
}

// CREATE INDEX for each index of the table; an index that exists is left
// alone.
void createIndex(db::Database& db, const SchemaTable& t, const QStringList& cols, bool unique) {
    QStringList quoted;
    for (const QString& c : cols) quoted << db::quoteIdentifier(c);
    const QString name = indexname(t, cols, unique);
    db.execute(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(unique ? QStringLiteral("UNIQUE ") : QString(), db::quoteIdentifier(name),
                        db::quoteIdentifier(t.name), quoted.join(QLatin1Char(','))));
}

// Whether two rows of the table hold the same values in `cols` as a unique
// index over them compares them (each column's own collation; a row with
// an empty value in any of them is never the same as another).
bool repeatedvalues(db::Database& db, const SchemaTable& t, const QStringList& cols) {
    QStringList quoted, present;
    for (const QString& c : cols) {
        quoted << db::quoteIdentifier(c);
        present << db::quoteIdentifier(c) + QStringLiteral(" IS NOT NULL");
    }
    return db
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                    .arg(db::quoteIdentifier(t.name), present.join(QStringLiteral(" AND ")),
                         quoted.join(QLatin1Char(','))))
        .isValid();
}

// With `keepgoing`, a unique index the rows already break is left out (an
// older file keeps working as it did) and the others are made. The rows
// are looked at first rather than the index made and its failure caught:
// work that must be all or nothing counts every failed write as its own.
void createIndexes(db::Database& db, const SchemaTable& t, bool keepgoing = false) {
    for (const QStringList& cols : t.indexes) createIndex(db, t, cols, false);
    for (const QStringList& cols : t.uniqueindexes) {
        if (!keepgoing) {
            createIndex(db, t, cols, true);
            continue;
        }
        if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"),
                      {indexname(t, cols, true)})
                .isValid() ||
            repeatedvalues(db, t, cols))
            continue;
        try {
            createIndex(db, t, cols, true);
        } catch (const db::DbError&) {
        }
    }
}

void insertSeedRows(db::Database& db, const SchemaTable& t) {
    if (t.seedRows.isEmpty()) return;
    QStringList cols, marks;
    for (const auto& c : t.seedColumns) {
        cols << db::quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(db::quoteIdentifier(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (const auto& row : t.seedRows) db.execute(sql, row);
}

// Writes the version row of a step when it is missing; a present row keeps
// its value (versions are never lowered).
void writeVersionRow(db::Database& db, SchemaStep step) {
    if (versionkey(step).isEmpty()) return;
    const QVariant have = db.scalar(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = ? COLLATE BINARY"),
                                    {versionkey(step)});
    if (have.toInt() == 0)
        db.execute(QStringLiteral("INSERT INTO xtxx (mc, nr) VALUES (?, ?)"),
                   {versionkey(step), versionvalue(step)});
}

// One upgrade step, generated from the description: the tables the step
// brings in are made (with their rows) unless they exist, an existing one
// gains the columns it lacks; the columns the step adds to older tables are
// added unless present, and existing rows get their fill value.
void applyStep(db::Database& db, SchemaStep step) {
    for (const SchemaTable& t : projectschema()) {
        if (t.since == step) {
            if (!db.hasTable(t.name)) {
                db.createTable(t.name, defsUpTo(t));
                createIndexes(db, t);
                insertSeedRows(db, t);
            } else {
                for (const auto& c : t.columns)
                    if (!db.hasColumn(t.name, c.def.name)) db.addColumn(db.tableName(t.name), c.def);
            }
            continue;
        }
        for (const auto& c : t.columns) {
            if (c.since != step || t.since == step) continue;
            if (!db.hasTable(t.name))
                throw ProjectError(QStringLiteral("工程文件缺少表 %1，不能升级。").arg(t.name));
            if (db.hasColumn(t.name, c.def.name)) continue;
            const QString stored = db.tableName(t.name);
            db.addColumn(stored, c.def);
            if (!c.fillExisting.isNull())
                db.execute(QStringLiteral("UPDATE %1 SET %2 = ?")
                               .arg(db.quotedTable(stored), db.quotedColumn(stored, c.def.name)),
                           {c.fillExisting});
        }
    }
}

void runUpgrade(db::Database& db, SchemaStep step) {
    try {
        if (!db.hasTable(QStringLiteral("xtxx")))
            throw ProjectError(QStringLiteral("工程文件缺少表 xtxx，不能升级。"));
        db::Transaction tx(db);
        writeVersionRow(db, step);
        applyStep(db, step);
        tx.commit();
    } catch (const db::DbError& e) {
        throw ProjectError(QStringLiteral("工程文件升级失败：%1").arg(e.message()));
    }
}

}  // namespace

QString versionkey(SchemaStep step) {
    switch (step) {
        case SchemaStep::Base:
            return QStringLiteral("文件版本");
        case SchemaStep::MinorVersion:
            return QStringLiteral("次版本");
        case SchemaStep::SubVersion:
            return QStringLiteral("子版本");
        case SchemaStep::TransportWeights:
            return {};
    }
    return {};
}

QString versionvalue(SchemaStep step) {
    if (versionkey(step).isEmpty()) return {};
    return step == SchemaStep::Base ? QStringLiteral("7") : QStringLiteral("1.0");
}

const SchemaColumn* SchemaTable::column(const QString& n) const {
    for (const auto& c : columns)
        if (c.def.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QStringList SchemaTable::columnNames() const {
    QStringList out;
    for (const auto& c : columns) out << c.def.name;
    return out;
}

const QList<SchemaTable>& projectschema() {
    static const QList<SchemaTable> schema = buildSchema();
    return schema;
}

const SchemaTable* schematable(const QString& name) {
    for (const auto& t : projectschema())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

void createprojectdatabase(db::Database& db) {
    for (const auto& t : projectschema())
        if (db.hasTable(t.name))
            throw ProjectError(QStringLiteral("数据库中已有表 %1，不能再建工程数据库。").arg(t.name));
    try {
        db::Transaction tx(db);
        for (const auto& t : projectschema()) {
            db.createTable(t.name, defsUpTo(t));
            createIndexes(db, t);
            insertSeedRows(db, t);
        }
        for (SchemaStep step : {SchemaStep::Base, SchemaStep::MinorVersion, SchemaStep::SubVersion})
            writeVersionRow(db, step);
        tx.commit();
    } catch (const db::DbError& e) {
        throw ProjectError(QStringLiteral("不能建立工程数据库：%1").arg(e.message()));
    }
}

void addfbmcsdclist(db::Database& db) { runUpgrade(db, SchemaStep::MinorVersion); }

void addhlbfields(db::Database& db) { runUpgrade(db, SchemaStep::SubVersion); }

QList<SchemaStep> upgradeprojectdatabase(db::Database& db) {
    QList<SchemaStep> ran;
    for (SchemaStep step : {SchemaStep::MinorVersion, SchemaStep::SubVersion, SchemaStep::TransportWeights}) {
        if (versionkey(step).isEmpty()) {
            bool missing = false;
            for (const SchemaTable& t : projectschema())
                if (t.since == step && !db.hasTable(t.name)) missing = true;
            if (!missing) continue;
        } else {
            const QVariant have = db.scalar(
                QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = ? COLLATE BINARY"), {versionkey(step)});
            if (have.toInt() > 0) continue;
        }
        runUpgrade(db, step);
        ran.append(step);
    }
    return ran;
}

void ensureprojectindexes(db::Database& db) {
    try {
        for (const auto& t : projectschema()) {
            if ((t.indexes.isEmpty() && t.uniqueindexes.isEmpty()) || !db.hasTable(t.name)) continue;
            createIndexes(db, t, true);
        }
        // Names an earlier build gave to the same indexes.
        for (const char* old : {"gj_tjb_id", "gj_tjb_dwxs", "gj_hlb_id", "tjb_dwxs", "hlb_id", "tjb_glid_bg_lbid_syid"})
            db.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(old)));
    } catch (const db::DbError&) {
        // A file opened read-only is simply read without them.
    }
}

CheckResult checkprojectfile(db::Database& db) {
    const auto bad = [](const QString& message) { return CheckResult{ProjectCheck::BadFormat, message}; };
    try {
        // A view in place of a table the program reads and writes would
        // answer for that table: such a file has been altered by another
        // program.
        for (const QString& view : db.views())
            if (schematable(view)) return bad(kBadProjectFormat + QLatin1Char('\n') + viewinplaceof(view));
        for (const char* table : {"tjb", "zjb"})
            if (!db.hasTable(QString::fromLatin1(table)))
                return bad(kBadProjectFormat + QLatin1Char('\n') +
                           db::faulttext(db::DbFault::MissingTable, db::shownname(db.path()), QString::fromLatin1(table)));
        if (!db.hasTable(QStringLiteral("xtxx"))) return {};
        // Keys are compared exactly; the first row of the key decides.
        db::Recordset rs = db.query(QStringLiteral("SELECT nr FROM xtxx WHERE mc = ? COLLATE BINARY"),
                                    {versionkey(SchemaStep::Base)});
        if (rs.eof()) return {};
        bool ok = false;
        const double version = rs.text(QStringLiteral("nr")).trimmed().toDouble(&ok);
        if (!ok || version < kMinimumFileVersion) return {ProjectCheck::TooOld, kProjectTooOld};
        if (version > kCurrentFileVersion)
            return {ProjectCheck::TooNew, projecttoonew(rs.text(QStringLiteral("nr")).trimmed())};
        return {};
    } catch (const db::DbError& e) {
        return bad(badprojectfile(db.path(), e));
    }
}

QString viewinplaceof(const QString& table) {
    return QStringLiteral("表[%1]不是数据表（是视图），文件已被其他程序改动过。").arg(table);
}

QString projecttoonew(const QString& fileversion) {
    return QStringLiteral("当前文件版本(%1)高于本程序的文件版本(%2),不能打开！请使用较新的程序。")
        .arg(fileversion, QString::number(kCurrentFileVersion));
}

bool issqlitefile(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

CheckResult checkprojectfile(const QString& path) {
    if (const QString fault = projectfilefault(path); !fault.isEmpty())
        return {ProjectCheck::BadFormat, kBadProjectFormat + QLatin1Char('\n') + fault};
    try {
        db::Database db;
        db.open(path, db::OpenMode::ReadOnly);
        return checkprojectfile(db);
    } catch (const db::DbError& e) {
        return {ProjectCheck::BadFormat, badprojectfile(path, e)};
    }
}

QString projectfilefault(const QString& path, const QStringList& tables) {
    const QString shown = db::shownname(path);
    const QFileInfo info(path);
    const auto named = [&shown](const QString& what) { return QStringLiteral("文件[%1]").arg(shown) + what; };
    if (!info.exists()) return db::faulttext(db::DbFault::Missing, shown);
    if (!info.isFile()) return named(QStringLiteral("是文件夹，不是工程文件。"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return named(QStringLiteral("不能读取：%1。").arg(f.errorString()));
    const QByteArray head = f.read(16);
    if (head.isEmpty()) return named(QStringLiteral("是空文件，不是工程文件。"));
    if (head != QByteArray("SQLite format 3\0", 16)) return named(QStringLiteral("不是工程文件（是另一种文件）。"));
    f.close();
    try {
        db::Database db;
        db.open(path, db::OpenMode::ReadOnly);
        for (const QString& table : tables)
            if (!db.hasTable(table)) return db::faulttext(db::DbFault::MissingTable, shown, table);
    } catch (const db::DbError& e) {
        if (e.fault() == db::DbFault::Other) return named(QStringLiteral("已损坏，不能读取。"));
        return e.message();
    }
    return {};
}

QString badprojectfile(const QString& path, const QStringList& tables) {
    const QString fault = projectfilefault(path, tables);
    return fault.isEmpty() ? kBadProjectFormat : kBadProjectFormat + QLatin1Char('\n') + fault;
}

QString badprojectfile(const QString& path, const db::DbError& error) {
    // What the file shows says most; else the engine's words when they name
    // the file; else the file is damaged.
    if (const QString fault = path.isEmpty() ? QString() : projectfilefault(path); !fault.isEmpty())
        return kBadProjectFormat + QLatin1Char('\n') + fault;
    if (error.fault() != db::DbFault::Other && !error.file().isEmpty())
        return kBadProjectFormat + QLatin1Char('\n') + error.message();
    return kBadProjectFormat + QLatin1Char('\n') + QStringLiteral("文件[%1]已损坏，不能读取。").arg(db::shownname(path));
}

}  // namespace gj::project
