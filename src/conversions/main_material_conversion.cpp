/*
 * Reads the main materials of one item for editing and writes the edited rows back. loadhs turns
 * the item's hlb rows into text rows, offering a price found elsewhere before the item's own.
 * savemainmaterials parses the typed numbers first, then deletes, updates or inserts hlb rows and
 * carries each one into cjb, all within one transaction. Only after the commit are the
 * recalculation flags set and the item priced again, so a failed save touches neither.
 */
#include "conversions/main_material_conversion.h"

#include "calc/price_row.h"
#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "prices/price_list.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

// The suggested market price of a listed main material: the latest other
// item using the code (or a variant of it) at a price, else the user's
// supplementary library row of that code and name.
std::optional<double> suggestedprice(db::Database& d, qint64 itemid, const QString& code, const QString& name) {
    // The dash is added before the prefix match, so code C01 finds C01 and C01-2 but not C012.
    // Null and zero prices are passed over, and the highest id wins, then the highest stid.
    db::Recordset r = d.query(QStringLiteral("SELECT scdj FROM hlb WHERE (cjid = ? OR cjid LIKE ? ESCAPE '\\') AND id <> ? "
                                             "AND coalesce(scdj, 0) <> 0 ORDER BY id DESC, stid DESC LIMIT 1"),
                              {code, db::likeStartsWith(code + QLatin1Char('-')), itemid});
    if (!r.eof()) return r.number(QStringLiteral("scdj"));
    db::Database* user = common::programstate().supplementdb.get();
    // The supplementary library is optional: when it is absent, closed or without a cjb table, the
    // result is nullopt and the caller falls back on the item's own price.
    if (user && user->isOpen() && user->hasTable(QStringLiteral("cjb"))) {
        db::Recordset u = user->query(QStringLiteral("SELECT scdj FROM cjb WHERE cjid = ? AND mc = ? ORDER BY rowid LIMIT 1"),
                                      {code, name});
        if (!u.eof()) return u.number(QStringLiteral("scdj"));
    }
    return std::nullopt;
}

// The price list takes the material as the item's record now has it: the
// code's one price, which the summary shows for every item using the code
// and the next item entered with it starts from. (The code was chosen so
// that no other item holds it at another name or price.)
void intopricelist(db::Database& d, const QString& code, const QVariant& stid) {
    if (d.scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = ? LIMIT 1"), {code}).isValid()) {
        // An existing entry takes its name, size, unit and scdj from the hlb row, but its dedj
        // only when it has none. With a listed dedj of 10 and a row dedj of 12, 10 stays; with 0
        // or null listed, 12 goes in.
        d.execute(
            QStringLiteral("UPDATE cjb SET (mc, xhgg, dw, scdj, dedj) = (SELECT h.mc, h.xhgg, h.dw, h.scdj, "
                           "CASE WHEN coalesce(cjb.dedj, 0) = 0 THEN h.dedj ELSE cjb.dedj END FROM hlb h "
                           "WHERE h.stid = ?) WHERE cjid = ?"),
            {stid, code});
        return;
    }
    // The new entry's cjid is read from the hlb row, not from the code argument, so that row must
    // already carry its final code when this runs.
    d.execute(QStringLiteral(
                  "INSERT INTO cjb (cjid, mc, xhgg, dw, dedj, scdj, cjlb, sc, xs) SELECT cjid, mc, xhgg, dw, "
                  "dedj, scdj, cjlb, -1, 1 FROM hlb WHERE stid = ?"),
              {stid});
}

// A typed number: empty counts 0 where `emptyzero`, anything else must be
// a number.
std::optional<double> typednumber(const QString& text, bool emptyzero) {
    if (emptyzero && text.trimmed().isEmpty()) return 0.0;
    return num::numberOf(text);
}

}  // namespace

std::vector<MainMaterialRow> loadhs(project::ProjectSession& s, qint64 itemid) {
    std::vector<MainMaterialRow> rows;
    if (!s.projectdb || !s.projectdb->isOpen()) return rows;
    db::Database& d = *s.projectdb;
    const QVariant quotaid = d.scalar(QStringLiteral("SELECT deid FROM tjb WHERE id = ?"), {itemid});
    // Rows of cjlb 5 or 6 are taken whatever their price. Others need a dedj of exactly 0 and a
    // unit other than % or 元; a null in either column fails that test.
    for (db::Recordset r = d.query(QStringLiteral("SELECT cjid, mc, xhgg, dw, scdj, shl, note FROM hlb WHERE id = ? AND "
                                                  "(cjlb = 5 OR cjlb = 6 OR (dw <> '%' AND dw <> '元' AND dedj = 0)) "
                                                  "ORDER BY cjid, stid"),
                                   {itemid});
         !r.eof(); r.moveNext()) {
        MainMaterialRow m{r.text(QStringLiteral("cjid")), r.text(QStringLiteral("mc")), r.text(QStringLiteral("xhgg")),
                          r.text(QStringLiteral("dw")),   {},
                          num::plainText(r.number(QStringLiteral("shl"))), r.text(QStringLiteral("note"))};
        const QString size = prices::mainmaterialsize(s, quotaid.isValid() ? quotaid : QVariant(0), m.code);
        if (!size.isEmpty()) m.name = size;
        const double own = r.number(QStringLiteral("scdj"));
        // The lookup uses the stored mc because m.name may just have been replaced by the size
        // text, which would not match the library's name. If the item holds 30 and another item
        // 32, 32 is shown.
        m.price = num::plainText(suggestedprice(d, itemid, m.code, r.text(QStringLiteral("mc"))).value_or(own));
        rows.push_back(m);
    }
    return rows;
}

// A returned string is the message for the user; nullopt means there is nothing to report, which
// includes the case of no open project database.
std::optional<QString> savemainmaterials(project::ProjectSession& s, qint64 itemid,
                                         const std::vector<MainMaterialRow>& rows, const QStringList& deleted) {
    if (!s.projectdb || !s.projectdb->isOpen()) return std::nullopt;
    db::Database& d = *s.projectdb;
    // Every typed number first: a bad one writes nothing.
    struct Written {
        // Points into the caller's rows, which outlive this list, so no row is copied.
        const MainMaterialRow* row;
        double price, consumption;
    };
    std::vector<Written> written;
    for (const MainMaterialRow& m : rows) {
        // A row lacking code, name or price is skipped without a message, whereas an empty
        // consumption is accepted and saved as 0.
        if (m.code.trimmed().isEmpty() || m.name.trimmed().isEmpty() || m.price.trimmed().isEmpty()) continue;
        const auto price = typednumber(m.price, false);
        if (!price)
            return QStringLiteral("“%1 %2”的单价“%3”不是数字，请重新录入！").arg(m.code, m.name, m.price);
        const auto consumption = typednumber(m.consumption, true);
        if (!consumption)
            return QStringLiteral("“%1 %2”的消耗量“%3”不是数字，请重新录入！").arg(m.code, m.name, m.consumption);
        written.push_back({&m, *price, *consumption});
    }
    try {
        db::Transaction t(d);
        // Deletions run before the writes, so a code that is both deleted and present in the rows
        // loses its old record first. Each entry removes one record, the lowest stid with that
        // code; a code listed twice removes up to two.
        for (const QString& code : deleted) {
            if (code.trimmed().isEmpty()) continue;
            d.execute(QStringLiteral("DELETE FROM hlb WHERE stid = (SELECT stid FROM hlb WHERE id = ? AND cjid = ? "
                                     "ORDER BY stid LIMIT 1)"),
                      {itemid, code});
        }
        for (const Written& w : written) {
            const MainMaterialRow& m = *w.row;
            const QString shown = m.code.trimmed();
            // The item's own row must not count as another use of the code.
            const QString code = shown.contains(QLatin1Char('-')) ? shown
                                                                  : prices::resourcecode(s, shown, m.name, w.price, itemid);
            // Searched by the code as shown, since the record still has it; searching by the new
            // code could miss the record and insert a second one.
            QVariant stid = d.scalar(QStringLiteral("SELECT stid FROM hlb WHERE id = ? AND cjid = ? ORDER BY stid LIMIT 1"),
                                     {itemid, shown});
            if (!stid.isValid()) {
                // Only the columns the following UPDATE leaves alone, plus cjid and dedj, are set
                // here; name, size, unit, scdj, shl and note come from that UPDATE, which new and
                // existing records share.
                d.execute(QStringLiteral("INSERT INTO hlb (id, cjid, cjlb, lb, dedj, xs, sc, deh) VALUES (?, ?, 5, ?, ?, 1, -1, '0')"),
                          {itemid, shown, s.cursheet, w.price});
                stid = d.lastInsertId();
            }
            // The typed price always becomes scdj but fills dedj only where that is null or 0: at
            // a price of 25, a dedj of 0 becomes 25 while one of 18 stays.
            d.execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, xhgg = ?, dw = ?, scdj = ?, shl = ?, note = ?, "
                                     "dedj = CASE WHEN coalesce(dedj, 0) = 0 THEN ? ELSE dedj END WHERE stid = ?"),
                      {code, m.name, m.size, m.unit, w.price, w.consumption, m.note, w.price, stid});
            // Must follow the UPDATE, because the price list copies its values from the record
            // just written.
            intopricelist(d, code, stid);
        }
        d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {itemid});
        t.commit();
    } catch (const db::DbError& e) {
        return QStringLiteral("主材未能保存，本子目未作修改：") + QString::fromUtf8(e.what());
    }
    // Reached only after the commit, so pricing works from the saved rows.
    s.recalcflags[0] = true;
    s.recalcflags[2] = true;
    calc::pricerow(s, itemid, 1);
    return std::nullopt;
}

}  // namespace gj::conversions
