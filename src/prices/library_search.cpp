/*
 * Searches the open library for a keyword and fills the pane's list with the hits. searchlibrary
 * picks the branch by browserkind, decides between code and name, and passes a filter to the
 * matching lister. For bills, quotas and resources a one-row probe runs first, so a search without
 * hits never reaches the lister and the list stays as it was. A library that is closed or cannot
 * be read makes a probe report no hit.
 */
#include "prices/library_search.h"

#include "libraries/library_browse.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

using libraries::ListField;
using libraries::ListFilter;
using libraries::Match;

// A keyword as a LIKE pattern's literal part (ESCAPE '\\').
QString escaped(const QString& k) {
    QString e = k;
    // The backslash has to go first, or the ones added for "%" and "_" would be doubled. "5%_"
    // becomes "5\%\_".
    e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    e.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    e.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return e;
}

QString contains(const QString& k) { return QLatin1Char('%') + escaped(k) + QLatin1Char('%'); }

// The first value of `column` in `table` whose `field` contains k; empty
// when none (or the library cannot be read).
QString firsthit(db::Database* d, const char* table, const char* column, const char* field, const QString& k) {
    if (!d || !d->isOpen()) return {};
    try {
        // Table and field names come from literals in this code and only the keyword is bound. The
        // doubled backslash reaches SQL as a single one, the character that escaped() inserts.
        const QVariant v = d->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ? ESCAPE '\\' LIMIT 1")
                                         .arg(QLatin1String(column), QLatin1String(table), QLatin1String(field)),
                                     {contains(k)});
        // NULL and no row both come back as an empty text, so the caller needs one test only.
        return v.isValid() && !v.isNull() ? v.toString() : QString();
    } catch (const db::DbError&) {
        return {};
    }
}

bool hashit(db::Database* d, const char* table, const char* field, const QString& k) {
    if (!d || !d->isOpen()) return false;
    try {
        return d->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIKE ? ESCAPE '\\' LIMIT 1")
                             .arg(QLatin1String(table), QLatin1String(field)),
                         {contains(k)})
            .isValid();
    } catch (const db::DbError&) {
        return false;
    }
}

// Main materials: the lister by the kind's conditions; kinds 0 and 1 show
// their hits in six columns, or only the header without any.
bool searchmainmaterials(project::ProjectSession& s, const QString& k, grid::GridData& list) {
    libraries::LibraryState& l = s.libraries;
    db::Database* lib = l.mainmatlibdb.get();
    ListFilter f;
    switch (l.mainmatlibkind) {
    case 0:
        // No probe here: the last character alone decides, so "C30" is looked for in codes and
        // "水泥" in names.
        f = ListFilter::where(iscodesearch(k) ? ListField::Code : ListField::Name, Match::Contains, k);
        break;
    case 1:
        // Here the data decides: the code is used when some code contains the keyword, otherwise
        // the name, even for a keyword ending in a digit.
        f = ListFilter::where(hashit(lib, "ZCDM", "CLH", k) ? ListField::Code : ListField::Name, Match::Contains, k);
        break;
    case 2:
    case 3: {
        // Stays false when the catalogue is closed or the query fails, so the search falls back to
        // names. The probe anchors the keyword at the start of the code, to agree with the
        // BeginsWith filter below.
        bool bycode = false;
        if (db::Database* c = l.mainmatcatalog.get(); c && c->isOpen()) {
            try {
                bycode = c->scalar(QStringLiteral("SELECT 1 FROM tblMaterialList WHERE Code LIKE ? ESCAPE '\\' LIMIT 1"),
                                   {escaped(k) + QLatin1Char('%')})
                             .isValid();
            } catch (const db::DbError&) {
            }
        }
        f = bycode ? ListFilter::where(ListField::Code, Match::BeginsWith, k)
                   : ListFilter::where(ListField::Name, Match::Contains, k);
        // Returns at once, so the six-column headings below apply only to kinds 0 and 1.
        return libraries::listmainmaterials(s, f, list);
    }
    default:
        return false;
    }
    if (!libraries::listmainmaterials(s, f, list)) return false;
    list.setColCount(6);
    const QStringList captions = {QString(), QStringLiteral("材机编号"), QStringLiteral("名称"),
                                  QStringLiteral("型号规格"), QStringLiteral("单位"), QStringLiteral("单价")};
    for (int c = 1; c < 6; ++c) list.setText(0, c, captions.at(c));
    return true;
}

}  // namespace

bool addsearchkeyword(QString& tag, QStringList& history, const QString& keyword) {
    // The test is on the joined text: after "C30" the keyword "C3" is refused as well. It is
    // case-sensitive, so "c30" still joins.
    if (keyword.isEmpty() || tag.contains(keyword)) return false;
    history << keyword;
    tag += keyword;
    return true;
}

// The empty test must come first, as back() needs at least one character. "C30" is a code search,
// "30C" is not.
bool iscodesearch(const QString& keyword) { return !keyword.isEmpty() && keyword.back().isDigit(); }

bool searchlibrary(project::ProjectSession& s, const QString& k) {
    grid::GridData* list = s.window.mstj(2);
    // An empty keyword would turn into the pattern "%%", which matches every text.
    if (!list || k.isEmpty()) return false;
    libraries::LibraryState& l = s.libraries;
    switch (s.browserkind) {
    case 1: {
        // Whichever field is searched, the bill's code is returned, because that is what
        // showbillguide is given.
        const QString bill = firsthit(l.billlibdb.get(), "qdxm", "bh", iscodesearch(k) ? "bh" : "mc", k);
        return !bill.isEmpty() && libraries::showbillguide(s, bill, *list);
    }
    case 2: {
        // The code is probed before the name, so a quota name ending in a digit can still be found
        // when no code contains the keyword.
        const bool bycode = hashit(l.quotalibdb.get(), "deb", "deh", k);
        if (!bycode && !hashit(l.quotalibdb.get(), "deb", "mc", k)) return false;
        return libraries::listquotaitems(
            s, ListFilter::where(bycode ? ListField::Code : ListField::Name, Match::Contains, k), *list);
    }
    case 3: {
        // The last character settles the field and there is no second try: a keyword ending in a
        // digit is looked for in codes only.
        const bool bycode = iscodesearch(k);
        if (!hashit(l.quotalibdb.get(), "cjb", bycode ? "cjid" : "mc", k)) return false;
        return libraries::listlibmaterials(
            s, ListFilter::where(bycode ? ListField::Code : ListField::Name, Match::Contains, k), *list);
    }
    case 4:
        return searchmainmaterials(s, k, *list);
    default:
        return false;
    }
}

}  // namespace gj::prices
