/*
 * Runs three project-wide conversions: batch replacement or removal of resources, the swap of
 * aggregate mixes, and the super-height category of quota items. The first two rewrite resource
 * rows in hlb, list the new codes in the price list, and set zjid to 0 on the items concerned so
 * that they are priced again. They write inside one transaction, and the rollup and the
 * recalcflags follow only after its commit, so totals are built from finished data. The lookups
 * that fill the dialogs read the project first and the libraries after it, and apply reuses them,
 * so a code shown in the grid resolves the same way on OK.
 */
#include "conversions/batch_conversions.h"

#include <QSet>
#include <algorithm>

#include "calc/rollup.h"
#include "conversions/condition_entries.h"
#include "conversions/conversion_record.h"
#include "conversions/item_fee_adjust.h"
#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "prices/price_list.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "sheet/refresh_row.h"

namespace gj::conversions {

namespace {

// Both are matched against the text of sheet 1's grid in setheightcategory: a row counts as a
// quota item when column 3 holds exactly this word.
constexpr int kKindCol = 3;
const QString kQuotaKind = QStringLiteral("子目");

bool open(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

// The items (tjb ids) whose resource rows hold `code`.
QSet<qint64> itemsusing(db::Database& d, const QString& code) {
    QSet<qint64> ids;
    for (db::Recordset r = d.query(QStringLiteral("SELECT DISTINCT id FROM hlb WHERE cjid = ?"), {code}); !r.eof();
         r.moveNext())
        ids.insert(r.field(0).toLongLong());
    return ids;
}

// Items are updated one by one, so the set may span several sheets and units; an empty set runs no
// statement.
void markunpriced(db::Database& d, const QSet<qint64>& ids) {
    for (qint64 id : ids) d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {id});
}

}  // namespace

// ---- 批量换算 ----

namespace {

// A replacement code's resource: the project's price list, else the quota
// library's, else the user's supplementary materials (the picker offers
// those too).
std::optional<PriceRecord> replacementrecord(project::ProjectSession& s, const QString& code) {
    // The project's row wins, so a price edited in the project is kept when the library lists the
    // same code.
    if (std::optional<PriceRecord> p = pricerecord(s, code)) return p;
    db::Database* user = common::programstate().supplementdb.get();
    if (!user || !user->isOpen() || !user->hasTable(QStringLiteral("cjb"))) return std::nullopt;
    // A supplementary cjb without the column xhgg still works: NULL takes its place in the SELECT,
    // which keeps the other columns at their positions for the PriceRecord below.
    const QString size =
        user->hasColumn(QStringLiteral("cjb"), QStringLiteral("xhgg")) ? QStringLiteral("xhgg") : QStringLiteral("NULL");
    db::Recordset r = user->query(
        QStringLiteral("SELECT cjid, mc, %1, dw, dedj, scdj, cjlb FROM cjb WHERE cjid = ? LIMIT 1").arg(size), {code});
    if (r.eof()) return std::nullopt;
    // The fields are filled by position, so the SELECT must keep the order code, name, size, unit,
    // quota price, market price, class.
    return PriceRecord{r.field(0), r.field(1), r.field(2), r.field(3), r.field(4), r.field(5), r.field(6)};
}

}  // namespace

QString unknownreplacement(const QString& code) {
    return QStringLiteral("替换材料编码[%1]在工程和定额库的材料中都没有，请重新录入！").arg(code);
}

// The price cells are plain number text, the form in which applybatchconversion later parses them
// back. The returned code is the listed spelling, not the typed one.
std::optional<std::array<QString, 5>> replacementresource(project::ProjectSession& s, const QString& code) {
    if (!open(s)) return std::nullopt;
    const std::optional<PriceRecord> p = replacementrecord(s, code.trimmed());
    if (!p) return std::nullopt;
    return std::array<QString, 5>{p->cjid.toString(), p->mc.toString(), p->dw.toString(),
                                  num::plainText(p->dedj.toDouble()), num::plainText(p->scdj.toDouble())};
}

std::vector<BatchResource> batchresources(project::ProjectSession& s, int cls) {
    std::vector<BatchResource> rows;
    if (!open(s)) return rows;
    // A row whose dw is NULL drops out too, because a comparison with NULL is not true in SQL.
    QString sql = QStringLiteral("SELECT cjid, mc, dw, dedj, scdj FROM rcj WHERE lb = ? AND dw <> '%' AND dw <> '元'");
    QVariantList params{s.cursheet == 1 ? 1 : 2};
    // The condition and its parameter are added together, so the count of placeholders stays equal
    // to the count of values.
    if (cls != 0) {
        sql += QStringLiteral(" AND cjlb = ?");
        params << cls;
    }
    sql += QStringLiteral(" ORDER BY sc, cjid");
    for (db::Recordset r = s.projectdb->query(sql, params); !r.eof(); r.moveNext()) {
        BatchResource b;
        b.now = {r.text(QStringLiteral("cjid")), r.text(QStringLiteral("mc")), r.text(QStringLiteral("dw")),
                 num::plainText(r.number(QStringLiteral("dedj"))), num::plainText(r.number(QStringLiteral("scdj")))};
        rows.push_back(b);
    }
    return rows;
}

// Works cell by cell: with the present row A, sand, t, 80, 95 and only a market price of 100
// typed, the replacement becomes A, sand, t, 80, 100. applybatchconversion then sees the same code
// and treats it as a repricing.
void completereplacement(BatchResource& row) {
    for (size_t i = 0; i < row.now.size(); ++i)
        if (row.replacement[i].isEmpty()) row.replacement[i] = row.now[i];
}

// Works in two passes. The first turns the grid rows into removals and replacements and returns a
// message at the first bad code or price, before any statement has run. The second writes them in
// one transaction. A nullopt result means success, but also a project that is not open, in which
// case nothing happened.
std::optional<QString> applybatchconversion(project::ProjectSession& s, const std::vector<BatchResource>& rows) {
    if (!open(s)) return std::nullopt;
    db::Database& d = *s.projectdb;
    const int sheet = s.cursheet;
    // The typed prices first: a bad one writes nothing.
    struct Replacement {
        QString oldcode, code, name, unit;
        double quotaprice = 0, marketprice = 0;
        QVariant size = {}, cls = {};  // another code's 规格 and class
    };
    std::vector<Replacement> replacements;
    QStringList removed;
    for (const BatchResource& b : rows) {
        if (b.now[0].isEmpty()) continue;
        // The removal tick wins over replacement texts in the same row, which are then not even
        // checked.
        if (b.remove) {
            removed << b.now[0];
            continue;
        }
        if (b.replacement[0].trimmed().isEmpty()) continue;
        Replacement r{b.now[0], b.replacement[0].trimmed(), b.replacement[1], b.replacement[2]};
        // The comparison ignores case, so retyping a code in other letters counts as a rename of
        // the same resource and keeps the typed name, unit and prices.
        if (r.code.compare(r.oldcode, Qt::CaseInsensitive) != 0) {
            // Another code brings its own resource: the project's, else the
            // library's; a code found in neither is refused.
            const std::optional<PriceRecord> p = replacementrecord(s, r.code);
            if (!p) return unknownreplacement(r.code);
            // The stored spelling of the code replaces the typed one, so hlb and cjb agree. Name,
            // unit and prices typed beside another code are overwritten here as well.
            r.code = p->cjid.toString();
            r.name = p->mc.toString();
            r.unit = p->dw.toString();
            r.quotaprice = p->dedj.toDouble();
            r.marketprice = p->scdj.toDouble();
            r.size = p->xhgg;
            r.cls = p->cjlb;
            replacements.push_back(r);
            continue;
        }
        // Cells 3 and 4 are the quota and the market price. They are parsed only for an unchanged
        // code, since another code has taken its prices from its own record above.
        for (int i : {3, 4}) {
            const auto value = num::numberOf(b.replacement[size_t(i)]);
            if (!value)
                return QStringLiteral("“%1”的%2“%3”不是数字，请重新录入！")
                    .arg(r.code, i == 3 ? QStringLiteral("定额价") : QStringLiteral("市场价"), b.replacement[size_t(i)]);
            (i == 3 ? r.quotaprice : r.marketprice) = *value;
        }
        replacements.push_back(r);
    }
    const QVariant unit = s.curunit ? QVariant(*s.curunit) : QVariant();
    try {
        db::Transaction t(d);
        // Collects items that use a replaced code anywhere in the project. The replacements are
        // not limited to the current sheet, so marking that sheet alone would leave items
        // elsewhere with old prices.
        QSet<qint64> touched;
        // The items of the current unit's sheet.
        const QString ofsheet = unit.isValid() ? QStringLiteral("SELECT id FROM tjb WHERE bg = ? AND glid = ?")
                                               : QStringLiteral("SELECT id FROM tjb WHERE bg = ?");
        QVariantList sheetparams{sheet};
        if (unit.isValid()) sheetparams << unit;
        // Removals run before replacements, so a row that a replacement has just given a removed
        // code is not deleted again.
        for (const QString& code : removed)
            d.execute(QStringLiteral("DELETE FROM hlb WHERE cjid = ? AND lb = ? AND id IN (") + ofsheet + QLatin1Char(')'),
                      QVariantList{code, sheet} + sheetparams);
        for (Replacement r : replacements) {
            const bool another = r.code.compare(r.oldcode, Qt::CaseInsensitive) != 0;
            // Looked up anew in each round, so it sees what earlier rounds wrote. If A and B both
            // become C, which is not listed yet, A's row is renamed to C; B then finds C listed
            // and only its own row is deleted.
            db::Recordset listed =
                d.query(QStringLiteral("SELECT mc, dw, dedj, scdj FROM cjb WHERE cjid = ? LIMIT 1"), {r.code});
            // A code some mix or machine is made of keeps its price-list
            // row: the composite is priced from it.
            const bool component =
                another &&
                d.scalar(QStringLiteral("SELECT 1 FROM cjphb WHERE cjid = ? AND phid <> cjid LIMIT 1"),
                         {r.oldcode})
                    .isValid();
            // The 规格 and class stay the old code's only for a
            // rename of it.
            const QString size = another ? QStringLiteral("?") : QStringLiteral("xhgg");
            const QString cls = another ? QStringLiteral("?") : QStringLiteral("cjlb");
            const QVariantList kept = another ? QVariantList{r.size, r.cls} : QVariantList{};
            if (another && !listed.eof()) {
                // The listed row of the replacement stays and gives its values.
                if (!component) d.execute(QStringLiteral("DELETE FROM cjb WHERE cjid = ?"), {r.oldcode});
            } else if (component) {
                // The replacement gets a row of its own, made from the old one.
                d.execute(QStringLiteral(
                              "INSERT INTO cjb (cjid, mc, dw, dedj, scdj, xhgg, cjlb, sc, xs, zc, zd, zcf, "
                              "cd, yq, cj, note, sdc, sdcxs) SELECT ?, ?, ?, ?, ?, %1, %2, sc, xs, zc, "
                              "zd, zcf, cd, yq, cj, note, sdc, sdcxs FROM cjb WHERE cjid = ? LIMIT 1")
                              .arg(size, cls),
                          QVariantList{r.code, r.name, r.unit, r.quotaprice, r.marketprice} + kept +
                              QVariantList{r.oldcode});
            } else {
                d.execute(QStringLiteral("UPDATE cjb SET cjid = ?, mc = ?, dw = ?, dedj = ?, scdj = ?, xhgg = %1, "
                                         "cjlb = %2 WHERE cjid = ?")
                              .arg(size, cls),
                          QVariantList{r.code, r.name, r.unit, r.quotaprice, r.marketprice} + kept +
                              QVariantList{r.oldcode});
            }
            // Read before the UPDATE below, which removes the old code from hlb.
            touched.unite(itemsusing(d, r.oldcode));
            d.execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, dw = ?, dedj = ?, scdj = ?, xhgg = %1, cjlb = %2 "
                                     "WHERE cjid = ?")
                          .arg(size, cls),
                      QVariantList{r.code, r.name, r.unit, r.quotaprice, r.marketprice} + kept +
                          QVariantList{r.oldcode});
            prices::addtopricelist(s, r.code, s.slot());
        }
        // Marks the whole sheet, not only changed items, which also covers items that lost a
        // resource by removal: the deletions add nothing to touched.
        d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (") + ofsheet + QLatin1Char(')'), sheetparams);
        markunpriced(d, touched);
        t.commit();
    } catch (const db::DbError& e) {
        return QStringLiteral("批量换算未能完成，工程未作修改：") + QString::fromUtf8(e.what());
    }
    // Runs even when no row asked for a change, so OK always brings the sheet's totals up to date.
    calc::rollupsheet(s, 1);
    s.recalcflags[0] = true;
    s.recalcflags[2] = true;
    return std::nullopt;
}

// ---- 统一配合比换算 ----

QString aggregatecolumn(const QString& aggregate) {
    if (aggregate == kAggregates[0]) return QStringLiteral("cjid");
    if (aggregate == kAggregates[1]) return QStringLiteral("cjid1");
    return QStringLiteral("cjid2");
}

// The order decides which message appears when both choices are empty: the missing source is named
// first. Equal choices are refused because source and target would be the same column.
std::optional<QString> checkaggregates(const QString& from, const QString& to) {
    if (from.isEmpty()) return kNoSourceAggregate;
    if (to.isEmpty()) return kNoTargetAggregate;
    if (from == to) return kSameAggregates;
    return std::nullopt;
}

QString rememberedaggregate(project::ProjectSession& s) {
    if (!open(s)) return {};
    return project::readxtxx(*s.projectdb, kAggregateKey).value_or(QString());
}

// Pairs the two chosen columns of each library row and swaps the left code for the right one
// throughout the project. An unusable library or project gives a report with no changes and no
// error, the same as a project without such mixes.
AggregateReport replaceaggregates(project::ProjectSession& s, const QString& from, const QString& to) {
    AggregateReport report;
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!open(s) || !lib || !lib->isOpen() || !lib->hasTable(QStringLiteral("jlb"))) return report;
    db::Database& d = *s.projectdb;
    // Column names come from the fixed list, never from the user's text.
    const QString source = aggregatecolumn(from), target = aggregatecolumn(to);
    try {
        db::Transaction t(d);
        QSet<qint64> touched;
        for (db::Recordset j = lib->query(QStringLiteral("SELECT %1 AS src, %2 AS dst FROM jlb ORDER BY rowid").arg(source, target));
             !j.eof(); j.moveNext()) {
            const QString src = j.text(QStringLiteral("src")).trimmed(), dst = j.text(QStringLiteral("dst")).trimmed();
            if (src.isEmpty() || dst.isEmpty()) continue;
            // The items are kept from before the update because they are needed afterwards for the
            // conversion records and the marking, when src no longer finds them.
            const QSet<qint64> items = itemsusing(d, src);
            if (items.isEmpty()) continue;
            db::Recordset m = lib->query(
                QStringLiteral("SELECT cjid, mc, xhgg, dw, dedj, scdj, cjlb FROM cjb WHERE cjid = ? LIMIT 1"), {dst});
            // A variant missing from the library's cjb is skipped, and the project's mix stays as
            // it is.
            if (m.eof()) continue;
            const QString code = m.text(QStringLiteral("cjid")), name = m.text(QStringLiteral("mc")),
                          unit = m.text(QStringLiteral("dw"));
            const double quotaprice = m.number(QStringLiteral("dedj"));
            // Counted ahead of the UPDATE, while the rows still carry src. An item with two such
            // rows counts twice here but gets one record below.
            report.changed += int(d.scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE cjid = ?"), {src}).toLongLong());
            d.execute(QStringLiteral("UPDATE hlb SET cjid = ?, mc = ?, xhgg = ?, dw = ?, dedj = ?, scdj = ?, cjlb = ? "
                                     "WHERE cjid = ?"),
                      {code, name, m.field(QStringLiteral("xhgg")), unit, quotaprice, m.field(QStringLiteral("scdj")),
                       m.field(QStringLiteral("cjlb")), src});
            prices::addtopricelist(s, code, s.slot());
            // A target C1 named concrete, in m3 at 310.5, is recorded as C1\concrete\m3\310.5.
            const QString record = code + QLatin1Char('\\') + name + QLatin1Char('\\') + unit + QLatin1Char('\\') +
                                   num::plainText(quotaprice);
            for (qint64 id : items) writeconversionrecord(d, id, 1, record);
            touched.unite(items);
        }
        // A run that finds nothing to swap leaves the remembered aggregate as it was.
        if (report.changed > 0) {
            markunpriced(d, touched);
            project::writextxx(d, kAggregateKey, to, project::RowWrite::AddWhenMissing);
        }
        t.commit();
    } catch (const db::DbError& e) {
        // The count may have grown before the failure, so it is cleared to match a project in
        // which nothing was changed.
        report.changed = 0;
        report.error = QStringLiteral("集料未能调整，工程未作修改：") + QString::fromUtf8(e.what());
        return report;
    }
    if (report.changed == 0) return report;
    s.recalcflags[0] = true;
    s.recalcflags[2] = true;
    calc::rollupsheet(s, 1);
    if (d.scalar(QStringLiteral("SELECT 1 FROM gcf LIMIT 1")).isValid()) applyfeeadjust(s);
    if (s.cursheet == 1) {
        // rollupsheet works on the current sheet, so sheet 10 is made current for one call and
        // sheet 1 is put back afterwards.
        s.cursheet = 10;
        calc::rollupsheet(s, 1);
        s.cursheet = 1;
    }
    return report;
}

// ---- 统一设置超高降效高度 ----

QStringList heightcategories(project::ProjectSession& s) {
    QStringList names;
    db::Database* lib = s.libraries.quotalibdb.get();
    if (!lib || !lib->isOpen() || !lib->hasTable(QStringLiteral("ZMLBMC"))) return names;
    for (db::Recordset r = lib->query(QStringLiteral("SELECT MC FROM ZMLBMC ORDER BY ZMLB")); !r.eof(); r.moveNext())
        names << r.field(0).toString();
    return names;
}

// The category is looked up by name and written to the grid's quota rows through their tjb ids. A
// database failure is not told to the user; it shows only as a result of 0.
int setheightcategory(project::ProjectSession& s, const QString& name, bool all) {
    int changed = 0;
    db::Database* lib = s.libraries.quotalibdb.get();
    grid::GridData* g = s.window.mstj(1);
    QVariant category;
    if (lib && lib->isOpen() && lib->hasTable(QStringLiteral("ZMLBMC")))
        category = lib->scalar(QStringLiteral("SELECT ZMLB FROM ZMLBMC WHERE MC = ? ORDER BY ZMLB LIMIT 1"), {name});
    if (category.isValid() && !category.isNull() && g && open(s)) {
        // Work starts at row 2 even when the selection begins higher up. A grid with fewer rows
        // makes last smaller than first, and the loop does not run.
        int first = 2, last = g->rowCount() - 1;
        if (!all) {
            // The selection may have been drawn upwards: with the current row 9 and the selection
            // end 5, rows 5 to 9 are handled.
            first = std::max(2, std::min(g->currentRow(), g->selectionEndRow()));
            last = std::min(last, std::max(g->currentRow(), g->selectionEndRow()));
        }
        db::Database& d = *s.projectdb;
        try {
            db::Transaction t(d);
            for (int r = first; r <= last; ++r) {
                if (g->text(r, kKindCol) != kQuotaKind) continue;
                const std::optional<qint64> id = sheet::gridrowid(*g, r);
                if (!id) continue;
                // coalesce lets rows without a category be updated, since NULL <> 999 would not be
                // true. The returned row count adds 0 for an item left at 999.
                changed += d.execute(QStringLiteral("UPDATE tjb SET hzlb1 = ? WHERE id = ? AND coalesce(hzlb1, 0) <> 999"),
                                     {category, *id});
            }
            t.commit();
        } catch (const db::DbError&) {
            changed = 0;
        }
    }
    calc::rollupsheet(s, 2);
    return changed;
}

}  // namespace gj::conversions
