/*
 * Keeps a list of handling quotas with their materials in the table cljs of the quota library, and
 * turns the material consumption of the current unit into quantities for those quotas.
 * HandlingLibrary holds its own connection to the library file; its editing and reading methods
 * catch database errors and answer with an empty, false or Nothing result, as they do when the
 * library is not open. computehandling reads the list and the consumption first, adds up one
 * quantity per quota code, then writes these to the matching items of the project in one
 * transaction. The totals of the sheets it touched are rolled up after that commit.
 */
#include "conversions/secondary_handling.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "calc/rollup.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

using db::ColumnDef;
using db::ColumnKind;

// A typed number for a density or loss: empty is NULL, anything else must be
// a number.
std::optional<QVariant> factorvalue(const QString& text) {
    // Returns three outcomes: empty or blank text is a value holding NULL, a number is a value
    // holding that number, and other text is no value at all. Callers therefore test the optional
    // to refuse bad input, not the variant inside it.
    if (text.trimmed().isEmpty()) return QVariant();
    if (const auto v = num::numberOf(text.trimmed())) return QVariant(*v);
    return std::nullopt;
}

QList<CodedName> codednames(db::Database& db, const QString& sql, const QVariantList& params, const char* code,
                            const char* name) {
    QList<CodedName> out;
    for (db::Recordset r = db.query(sql, params); !r.eof(); r.moveNext())
        out.append({r.text(QLatin1String(code)), r.text(QLatin1String(name))});
    return out;
}

}  // namespace

// A path that is empty, missing or not a file leaves the object closed instead of raising an
// error, so callers check isOpen() afterwards. The connection is opened for writing because the
// editing methods change cljs in place.
HandlingLibrary::HandlingLibrary(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    auto db = std::make_unique<db::Database>();
    try {
        db->open(path, db::OpenMode::ReadWrite);
    } catch (const db::DbError&) {
        return;
    }
    // Stored only after a successful open, so a failed one leaves m_db null and isOpen() false.
    m_db = std::move(db);
}

// Takes the configured library path first and falls back to the path of the session's open
// library. Either way a separate connection is opened on that file; with neither, the empty path
// leaves this object closed.
HandlingLibrary::HandlingLibrary(const project::ProjectSession& session)
    : HandlingLibrary(!session.libraries.quotalibpath.isEmpty() ? session.libraries.quotalibpath
                      : session.libraries.quotalibdb && session.libraries.quotalibdb->isOpen()
                          ? session.libraries.quotalibdb->path()
                          : QString()) {}

HandlingLibrary::~HandlingLibrary() = default;

bool HandlingLibrary::isOpen() const { return m_db && m_db->isOpen(); }

// Dereferences m_db unchecked: call it only when isOpen() is true, as computehandling does.
db::Database& HandlingLibrary::database() { return *m_db; }

// Probes by running a query that names each column of cljs, so a table lacking one of them counts
// as absent too. The table degl is not probed; its readers treat a failing query as having no
// variants.
bool HandlingLibrary::hastables() const {
    if (!isOpen()) return false;
    try {
        m_db->query(QStringLiteral("select deh, mc, cjid, cjmc, sl, xs, deh1 from cljs order by deh"));
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool HandlingLibrary::createtables() {
    if (!isOpen()) return false;
    try {
        // Both tables are created in one transaction, and the commit is reached only when both
        // succeeded.
        db::Transaction t(*m_db);
        m_db->createTable(QStringLiteral("cljs"), {ColumnDef{QStringLiteral("deh"), ColumnKind::Text, 20},
                                                   ColumnDef{QStringLiteral("mc"), ColumnKind::Text, 80},
                                                   ColumnDef{QStringLiteral("cjid"), ColumnKind::Text, 20},
                                                   ColumnDef{QStringLiteral("cjmc"), ColumnKind::Text, 80},
                                                   ColumnDef{QStringLiteral("sl"), ColumnKind::Double},
                                                   ColumnDef{QStringLiteral("xs"), ColumnKind::Double},
                                                   ColumnDef{QStringLiteral("deh1"), ColumnKind::Text, 20}});
        m_db->createTable(QStringLiteral("degl"), {ColumnDef{QStringLiteral("deh"), ColumnKind::Text, 20},
                                                   ColumnDef{QStringLiteral("tz"), ColumnKind::Text, 80},
                                                   ColumnDef{QStringLiteral("deh1"), ColumnKind::Text, 20}});
        t.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// A quota has one row per material besides the row addquota makes, so its code repeats in cljs.
// Ordering by deh puts equal codes side by side, and comparing with the last one kept is enough to
// drop repeats: rows A/x, A/y, B/z give A/x and B/z, the name coming from the lowest rowid.
QList<CodedName> HandlingLibrary::quotas() const {
    QList<CodedName> out;
    if (!isOpen()) return out;
    try {
        for (const CodedName& c : codednames(*m_db, QStringLiteral("select deh, mc from cljs order by deh, rowid"), {},
                                             "deh", "mc"))
            if (out.isEmpty() || out.last().code != c.code) out.append(c);
    } catch (const db::DbError&) {
    }
    return out;
}

QStringList HandlingLibrary::variants() const {
    QStringList out;
    if (!isOpen()) return out;
    try {
        db::Recordset r = m_db->query(QStringLiteral("select deh, tz from degl order by deh, tz"));
        if (r.eof()) return out;
        // The rows are sorted by deh and reading stops when it changes, so the list holds the
        // variants of the first quota code in degl only.
        const QString first = r.text(QStringLiteral("deh"));
        for (; !r.eof() && r.text(QStringLiteral("deh")) == first; r.moveNext()) out << r.text(QStringLiteral("tz"));
    } catch (const db::DbError&) {
    }
    return out;
}

// Reads one row for the whole quota, because setrelated writes deh1 to all rows of a quota and
// addmaterial copies it into new ones.
QString HandlingLibrary::relatedcode(const QString& quota) const {
    if (!isOpen()) return {};
    try {
        return m_db->scalar(QStringLiteral("select deh1 from cljs where deh = ? order by cjid, rowid limit 1"), {quota})
            .toString();
    } catch (const db::DbError&) {
        return {};
    }
}

// The filter on cjid leaves out the row that addquota inserts, which carries a quota but no
// material.
QList<CodedName> HandlingLibrary::materials(const QString& quota) const {
    if (!isOpen()) return {};
    try {
        return codednames(*m_db,
                          QStringLiteral("select cjid, cjmc from cljs where deh = ? and coalesce(cjid, '') <> '' "
                                         "order by cjid, rowid"),
                          {quota}, "cjid", "cjmc");
    } catch (const db::DbError&) {
        return {};
    }
}

HandlingLibrary::Factors HandlingLibrary::factors(const QString& quota, const QString& material) const {
    Factors f;
    if (!isOpen()) return f;
    try {
        db::Recordset r =
            m_db->query(QStringLiteral("select xs, sl from cljs where deh = ? and cjid = ? order by rowid"), {quota, material});
        if (r.eof()) return f;
        // A NULL leaves the field at its default rather than showing 0, since computehandling
        // treats NULL and 0 differently: NULL density means a factor of 1, while 0 makes the
        // quantity 0.
        if (!r.field(QStringLiteral("xs")).isNull()) f.density = num::plainText(r.number(QStringLiteral("xs")));
        if (!r.field(QStringLiteral("sl")).isNull()) f.loss = num::plainText(r.number(QStringLiteral("sl")));
    } catch (const db::DbError&) {
    }
    return f;
}

bool HandlingLibrary::setdensity(const QString& quota, const QString& material, const QString& text) {
    return setfactor(QStringLiteral("xs"), quota, material, text);
}

bool HandlingLibrary::setloss(const QString& quota, const QString& material, const QString& text) {
    return setfactor(QStringLiteral("sl"), quota, material, text);
}

// The column name goes into the SQL text, so it must be one of the fixed names passed by
// setdensity and setloss; the values are bound. Blank text clears the factor to NULL. False covers
// text that is not a number, a closed library, a database error and a pair that matches no row.
bool HandlingLibrary::setfactor(const QString& field, const QString& quota, const QString& material,
                                const QString& text) {
    const std::optional<QVariant> v = factorvalue(text);
    if (!isOpen() || !v) return false;
    try {
        return m_db->execute(QStringLiteral("update cljs set %1 = ? where deh = ? and cjid = ?").arg(field),
                             {*v, quota, material}) > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

void HandlingLibrary::setrelated(const QString& quota, const QString& text) {
    if (!isOpen()) return;
    try {
        m_db->execute(QStringLiteral("update cljs set deh1 = ? where deh = ?"), {text, quota});
    } catch (const db::DbError&) {
    }
}

// No value means the code is not in deb or could not be read, which keeps that case apart from a
// quota whose name is empty. renamequota and addquota rely on this to accept only codes the
// library knows.
std::optional<QString> HandlingLibrary::quotaname(const QString& code) const {
    if (!isOpen() || code.trimmed().isEmpty()) return std::nullopt;
    try {
        db::Recordset r = m_db->query(QStringLiteral("select mc from deb where deh = ? limit 1"), {code.trimmed()});
        if (r.eof()) return std::nullopt;
        return r.text(QStringLiteral("mc"));
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

std::optional<QString> HandlingLibrary::materialname(const QString& code) const {
    if (!isOpen() || code.trimmed().isEmpty()) return std::nullopt;
    try {
        db::Recordset r = m_db->query(QStringLiteral("select mc from cjb where cjid = ? limit 1"), {code.trimmed()});
        if (r.eof()) return std::nullopt;
        return r.text(QStringLiteral("mc"));
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// The new code must exist in deb, and the name is taken from there, so code and name change
// together. All rows of the quota are updated, which keeps its materials attached to it. The
// trimmed code is returned for the caller to display.
std::optional<CodedName> HandlingLibrary::renamequota(const QString& quota, const QString& code) {
    const std::optional<QString> name = quotaname(code);
    if (!name) return std::nullopt;
    const CodedName renamed{code.trimmed(), *name};
    try {
        m_db->execute(QStringLiteral("update cljs set mc = ?, deh = ? where deh = ?"), {renamed.name, renamed.code, quota});
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return renamed;
}

// Bounded by quota and material together, unlike deletematerial, so the same code under another
// quota keeps its row.
std::optional<CodedName> HandlingLibrary::renamematerial(const QString& quota, const QString& material,
                                                         const QString& code) {
    const std::optional<QString> name = materialname(code);
    if (!name) return std::nullopt;
    const CodedName renamed{code.trimmed(), *name};
    try {
        m_db->execute(QStringLiteral("update cljs set cjmc = ?, cjid = ? where deh = ? and cjid = ?"),
                      {renamed.name, renamed.code, quota, material});
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return renamed;
}

HandlingAdd HandlingLibrary::addquota(const QString& code, CodedName* added) {
    const QString c = code.trimmed();
    if (c.isEmpty() || !isOpen()) return HandlingAdd::Nothing;
    const std::optional<QString> name = quotaname(c);
    if (!name) return HandlingAdd::NotInLibrary;
    try {
        if (m_db->scalar(QStringLiteral("select count(*) from cljs where deh = ?"), {c}).toInt() > 0)
            return HandlingAdd::Exists;
        // This row has no cjid: it makes the quota visible in quotas() before it has a material,
        // and both materials() and computehandling pass over it.
        m_db->execute(QStringLiteral("insert into cljs (deh, mc) values (?, ?)"), {c, *name});
    } catch (const db::DbError&) {
        return HandlingAdd::Nothing;
    }
    if (added) *added = {c, *name};
    return HandlingAdd::Added;
}

// Tests run in a fixed order and the first that fails decides the answer: blank input or no quota,
// code unknown to cjb, code already listed, factor not a number. `added` is written only when the
// row was inserted.
HandlingAdd HandlingLibrary::addmaterial(const CodedName& quota, const QString& code, const QString& density,
                                         const QString& loss, CodedName* added) {
    const QString c = code.trimmed();
    if (c.isEmpty() || quota.code.isEmpty() || !isOpen()) return HandlingAdd::Nothing;
    const std::optional<QString> name = materialname(c);
    if (!name) return HandlingAdd::NotInLibrary;
    try {
        // The count has no condition on deh, so a material already listed under another quota is
        // refused as well.
        if (m_db->scalar(QStringLiteral("select count(*) from cljs where cjid = ?"), {c}).toInt() > 0)
            return HandlingAdd::Exists;
        const std::optional<QVariant> xs = factorvalue(density), sl = factorvalue(loss);
        if (!xs || !sl) return HandlingAdd::NotNumber;
        m_db->execute(QStringLiteral("insert into cljs (deh, mc, cjid, cjmc, xs, sl, deh1) values (?, ?, ?, ?, ?, ?, ?)"),
                      {quota.code, quota.name, c, *name, *xs, *sl, relatedcode(quota.code)});
    } catch (const db::DbError&) {
        return HandlingAdd::Nothing;
    }
    if (added) *added = {c, *name};
    return HandlingAdd::Added;
}

// Removes the quota's material rows along with its own.
void HandlingLibrary::deletequota(const QString& quota) {
    if (!isOpen()) return;
    try {
        m_db->execute(QStringLiteral("delete from cljs where deh = ?"), {quota});
    } catch (const db::DbError&) {
    }
}

// Deletes by material code alone, under whichever quota it stands, matching the table-wide check
// in addmaterial. The row without a material that addquota made does not match, so the quota
// itself stays listed.
void HandlingLibrary::deletematerial(const QString& material) {
    if (!isOpen()) return;
    try {
        m_db->execute(QStringLiteral("delete from cljs where cjid = ?"), {material});
    } catch (const db::DbError&) {
    }
}

namespace {

// The unit's items whose resources count: sheets 1 and 10, no headings,
// bills or fee rows.
const QString kCountedItems =
    QStringLiteral("tjb.glid = ? and tjb.bg in (1, 10) and coalesce(tjb.lb, '') not in ('分部', '清单', '费用')");

// Consumption per material code in the current unit: direct, plus the
// components of mixes (cjlb 4) by their proportions.
QMap<QString, double> consumption(db::Database& d, qint64 unit) {
    // Both queries add into the same map, since a material can be used directly and inside a mix.
    // With 10 of a mix holding 0.4 of cement per unit and 3 of cement used directly, the mix keeps
    // 10 and cement gets 3 + 4 = 7.
    QMap<QString, double> out;
    // The placeholder %1 takes an extra condition: empty for the direct sums, and cjlb = 4 when
    // the same query serves as the inner table of the mixes.
    const QString direct = QStringLiteral("select hlb.cjid as cjid, sum(tjb.gcl * hlb.shl * hlb.xs) as shl from tjb "
                                          "inner join hlb on hlb.id = tjb.id where ") +
                           kCountedItems + QStringLiteral(" %1 group by hlb.cjid");
    for (db::Recordset r = d.query(direct.arg(QString()), {unit}); !r.eof(); r.moveNext())
        out[r.text(QStringLiteral("cjid"))] += r.number(QStringLiteral("shl"));
    // Opens mixes one level deep: a component that is itself a mix is counted under its own code
    // but not split further.
    for (db::Recordset r = d.query(QStringLiteral("select cjphb.cjid as cjid, sum(m.shl * cjphb.sl) as shl from (") +
                                       direct.arg(QStringLiteral("and hlb.cjlb = 4")) +
                                       QStringLiteral(") m inner join cjphb on cjphb.phid = m.cjid group by cjphb.cjid"),
                                   {unit});
         !r.eof(); r.moveNext())
        out[r.text(QStringLiteral("cjid"))] += r.number(QStringLiteral("shl"));
    return out;
}

}  // namespace

// Returns one entry per quota code that received a quantity, including those with no item in the
// unit. Library errors are caught here, whereas errors of the project database reach the caller.
QList<HandlingQuantity> computehandling(project::ProjectSession& session, HandlingLibrary& library,
                                        const QString& variant) {
    QList<HandlingQuantity> out;
    if (!library.isOpen() || !session.projectdb || !session.projectdb->isOpen() || !session.curunit) return out;
    db::Database& lib = library.database();
    db::Database& d = *session.projectdb;
    const qint64 unit = *session.curunit;

    struct Material {
        QString quota, code;
        double factor = 1;
    };
    QList<Material> rows;
    try {
        for (db::Recordset r = lib.query(QStringLiteral("select deh, cjid, xs, sl from cljs "
                                                        "where coalesce(cjid, '') <> '' order by deh, cjid"));
             !r.eof(); r.moveNext()) {
            Material m{r.text(QStringLiteral("deh")), r.text(QStringLiteral("cjid"))};
            // Loss counts only together with a density. Density 1.5 and loss 1.02 give 1.53,
            // density 1.5 without loss gives 1.5, and a loss without density leaves the factor at
            // 1.
            if (!r.field(QStringLiteral("xs")).isNull()) {
                const double loss = r.field(QStringLiteral("sl")).isNull() ? 1 : r.number(QStringLiteral("sl"));
                m.factor = r.number(QStringLiteral("xs")) * loss;
            }
            rows.append(m);
        }
    } catch (const db::DbError&) {
        return out;
    }

    // Per code, in the order the codes first give a quantity.
    QStringList order;
    QMap<QString, double> quantities;
    // A QMap sorts by key, so `order` keeps the sequence in which codes first appear. Several
    // materials of one quota add up under its code.
    const auto add = [&](const QString& code, double q) {
        if (!quantities.contains(code)) order << code;
        quantities[code] += q;
    };
    QMap<QString, double> used;
    // Read in full before anything is written, so the quantities stored below cannot change the
    // consumption they are derived from.
    if (!rows.isEmpty()) used = consumption(d, unit);
    // A material the unit does not use adds nothing, and a quota with none in use does not appear
    // and its item is left alone. One used with a quantity of 0 does count, and can set the item
    // to 0.
    for (const Material& m : rows)
        if (used.contains(m.code)) add(m.quota, used.value(m.code) * m.factor);
    if (!variant.trimmed().isEmpty() && !rows.isEmpty()) {
        try {
            for (db::Recordset r = lib.query(QStringLiteral("select deh, deh1 from degl where tz = ? order by deh"),
                                             {variant.trimmed()});
                 !r.eof(); r.moveNext()) {
                const QString from = r.text(QStringLiteral("deh")), to = r.text(QStringLiteral("deh1")).trimmed();
                if (to.isEmpty()) continue;
                // The variant's code receives the plain consumption, without density or loss, in
                // addition to what the base quota got. With 100 used and a factor of 1.53, the
                // base quota gets 153 and the variant's code 100.
                for (const Material& m : rows)
                    if (m.quota == from && used.contains(m.code)) add(to, used.value(m.code));
            }
        } catch (const db::DbError&) {
        }
    }
    if (order.isEmpty()) return out;

    QSet<int> sheets;
    {
        // One transaction covers all items, so the unit does not end up with only some of the new
        // quantities.
        db::Transaction t(d);
        for (const QString& code : order) {
            HandlingQuantity h{code, quantities.value(code)};
            // When the code occurs more than once in the unit, only the item with the lowest id
            // takes the quantity.
            db::Recordset item = d.query(QStringLiteral("select id, bg from tjb where debh = ? and glid = ? and bg in (1, 10) "
                                                        "order by id limit 1"),
                                         {code, unit});
            if (!item.eof()) {
                h.item = qint64(item.number(QStringLiteral("id")));
                h.sheet = int(item.number(QStringLiteral("bg")));
                // The row's expression is the quantity worked out, so that
                // it stays until the user changes it (a bill's quantity
                // carried down passes over a row without a multiple).
                d.execute(QStringLiteral("update tjb set gcl = ?, jsgs = ?, zjid = 0 where id = ?"),
                          {h.quantity, num::plainText(h.quantity), h.item});
                // The resource lines carry their item's quantity in a column of their own, which
                // has to follow the change in tjb.
                d.execute(QStringLiteral("update hlb set gcl = ? where id = ?"), {h.quantity, h.item});
                sheets.insert(h.sheet);
            }
            out.append(h);
        }
        t.commit();
    }
    // rollupsheet takes no sheet argument, so each changed sheet is made current in turn and the
    // user's sheet is put back afterwards. It runs after the commit, when the new quantities are
    // in place.
    const int current = session.cursheet;
    for (int sheet : {1, 10}) {
        if (!sheets.contains(sheet)) continue;
        session.cursheet = sheet;
        calc::rollupsheet(session, 3);
    }
    session.cursheet = current;
    session.recalcflags[0] = true;
    session.recalcflags[2] = true;
    return out;
}

}  // namespace gj::conversions
