/*
 * Resolves the names of tjb's numeric columns into positions once, so that pricing code can index
 * a row's values by integer instead of looking names up. build() filters the schema's columns into
 * the field set, then fills the per-index flags and the named positions from it. get() keeps the
 * single result and quotednames() derives its list from that, so one index means the same column
 * in all of them.
 */
#include "calc/tjb_fields.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <stdexcept>

#include "project/project_schema.h"

namespace gj::calc {

namespace {

int need(const FieldSet& set, const char* name) {
    const int i = set.indexOf(QString::fromLatin1(name));
    // The schema is the program's own; a missing field is a build error.
    if (i < 0) throw std::logic_error(std::string("tjb lacks the field ") + name);
    return i;
}

TjbFields build() {
    TjbFields t;
    const project::SchemaTable* table = project::schematable(QStringLiteral("tjb"));
    if (!table) throw std::logic_error("the schema has no tjb");
    QStringList names;
    QList<bool> yesno;
    // Other column kinds take no position, so an index is not the column's ordinal in the table:
    // after one text column, each numeric column sits one lower.
    for (const project::SchemaColumn& c : table->columns) {
        switch (c.def.kind) {
            case db::ColumnKind::Double:
            case db::ColumnKind::Integer:
            case db::ColumnKind::Long:
            case db::ColumnKind::YesNo:
                names << c.def.name;
                yesno << (c.def.kind == db::ColumnKind::YesNo);
                break;
            default:
                break;
        }
    }
    t.set = FieldSet(names);
    t.yesno.assign(size_t(names.size()), 0);
    for (int i = 0; i < names.size(); ++i) t.yesno[size_t(i)] = yesno.at(i) ? 1 : 0;

    t.writable.assign(size_t(names.size()), 1);
    // Fields are writable unless listed here, so a new key column must be added by hand. A listed
    // name the schema lacks is skipped, where need() would throw.
    for (const char* key : {"id", "glid", "bg", "syid", "lbid", "dwxs", "fbid", "dxid", "id1", "delb", "yslb",
                            "zjid", "deid", "hzlb1", "hzlb2", "qdid", "check1", "check2", "check3"}) {
        const int i = t.set.indexOf(QString::fromLatin1(key));
        if (i >= 0) t.writable[size_t(i)] = 0;
    }

    const FieldSet& s = t.set;
    t.id = need(s, "id");
    t.delb = need(s, "delb");
    t.gcl = need(s, "gcl");
    t.dj = need(s, "dj");
    t.hj = need(s, "hj");
    t.sh = need(s, "sh");
    t.zl = need(s, "zl");
    t.check1 = need(s, "check1");
    t.check2 = need(s, "check2");
    t.rgf = need(s, "rgf");
    t.clf = need(s, "clf");
    t.jxf = need(s, "jxf");
    t.glf = need(s, "glf");
    t.lr = need(s, "lr");
    t.scrgf = need(s, "scrgf");
    t.scclf = need(s, "scclf");
    t.scjxf = need(s, "scjxf");
    t.zcf = need(s, "zcf");
    t.dezcf = need(s, "dezcf");
    t.sbf = need(s, "sbf");
    t.sbdj = need(s, "sbdj");
    t.zc = need(s, "zc");
    t.zcdj = need(s, "zcdj");
    t.zcfhj = need(s, "zcfhj");
    t.jgc = need(s, "jgc");
    t.dejgc = need(s, "dejgc");
    t.zgj = need(s, "zgj");
    t.sbfl = need(s, "sbfl");
    t.grs = need(s, "grs");
    t.zlhj = need(s, "zlhj");
    t.zjid = need(s, "zjid");
    // f[0] keeps the value 0, which is itself a valid position (the first numeric field), so a
    // loop over the fee columns must start at 1.
    for (int n = 1; n <= 40; ++n)
        t.f[size_t(n)] = need(s, QStringLiteral("f%1").arg(n).toLatin1().constData());
    for (const char* name : {"rgf",   "clf",   "jxf", "zcf",   "sbf",  "glf",   "lr",   "scrgf", "scclf",
                             "scjxf", "dezcf", "jgc", "dejgc", "jctz", "zlhj",  "zzjf", "zjgcf", "zjf",
                             "csf",   "jjf",   "gf",  "sj",    "grs",  "qyglf", "lrf"})
        t.headingZeroed.push_back(need(s, name));
    return t;
}

}  // namespace

const TjbFields& TjbFields::get() {
    // Built on the first call; if build() throws, nothing is kept and the next call tries again.
    static const TjbFields fields = build();
    return fields;
}

double fieldvalue(const QVariant& stored) { return fieldvalue(db::storedNumber(stored)); }

const QStringList& TjbFields::quotednames() {
    static const QStringList names = [] {
        QStringList out;
        const TjbFields& tf = get();
        for (int i = 0; i < tf.set.size(); ++i) out << db::quoteIdentifier(tf.set.name(i));
        return out;
    }();
    return names;
}

}  // namespace gj::calc
