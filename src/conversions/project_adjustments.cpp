/*
 * Applies sheet-wide factors to quantities, market prices and section percentages. Quantities and
 * percentages follow one pattern: the tjb rows are written in a transaction with zjid set to 0,
 * and after the commit the sheet is rolled up so that the totals follow. Market prices are only
 * checked here and handed to prices::savexs. The quantity checks are separate functions, so
 * adjustquantities relies on its caller having run them. Except for the coefficient check, nothing
 * here shows a message, and database errors pass to the caller.
 */
#include "conversions/project_adjustments.h"

#include <QRegularExpression>

#include <QSet>
#include <algorithm>

#include "calc/fee_program.h"
#include "calc/rollup.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/market_prices.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

// Row kinds whose quantity the factor scales ("" too: a row not yet typed).
bool scaledkind(const QString& kind) {
    static const QSet<QString> kinds = {
        QString(),           QStringLiteral("清单"), QStringLiteral("子目"), QStringLiteral("估价"),
        QStringLiteral("人工"), QStringLiteral("材料"), QStringLiteral("机械"), QStringLiteral("主材"),
        QStringLiteral("设备"), QStringLiteral("配合比"), QStringLiteral("费用")};
    return kinds.contains(kind);
}

// The last grid column holds the tjb id, so the grid must have at least one column. Text that is
// no number gives 0.
qint64 rowid(const grid::GridData& g, int r) { return g.text(r, g.colCount() - 1).toLongLong(); }

}  // namespace

// The texts "1" and "0" are numbers too, so they must be caught before the numeric test to get
// their own answers. The limit is inclusive: 2 passes, 2.01 is too large.
FactorCheck checkquantityfactor(const QString& text) {
    if (text.isEmpty()) return FactorCheck::Empty;
    if (text == QLatin1String("1")) return FactorCheck::One;
    if (text == QLatin1String("0")) return FactorCheck::AskZero;
    double v = 0;
    if (!num::isNumeric(text, &v)) return FactorCheck::NotNumber;
    if (v > 2) return FactorCheck::TooLarge;
    return FactorCheck::Ok;
}

QString factorcheckmessage(FactorCheck check) {
    switch (check) {
        case FactorCheck::Empty: return kFactorEmpty;
        case FactorCheck::One: return kFactorOne;
        case FactorCheck::NotNumber: return kFactorNotNumber;
        case FactorCheck::TooLarge: return kFactorTooLarge;
        case FactorCheck::Ok:
        case FactorCheck::AskZero: break;
    }
    return {};
}

// The unit factor f shows up in the formula but cancels out of the quantity. With q 1.5, f 100 and
// factor "1.2" the formula is "(150*1.2)/100" and the quantity 1.8. Restoring q 3 with factor "2"
// and f 100 gives 1.5 and "(150)/100". A restore needs a factor other than 0.
ScaledQuantity scalequantity(double q, double f, const QString& factortext, bool restore) {
    const double value = num::val(factortext);
    ScaledQuantity out;
    if (!restore) {
        if (f == 1) {
            // The rounded value goes into both the formula and the product, so the two agree:
            // 12.3456 with factor 1.1 is stored as "12.346*1.1".
            q = num::roundHalfEven(q, 3);
            out.formula = num::plainText(q) + QLatin1Char('*') + factortext;
        } else {
            out.formula = QLatin1Char('(') + num::plainText(f * q) + QLatin1Char('*') + factortext +
                          QStringLiteral(")/") + num::plainText(f);
        }
        out.quantity = value * q;
    } else {
        out.quantity = (1 / value) * q;
        out.formula = f == 1 ? num::plainText(out.quantity)
                             : QLatin1Char('(') + num::plainText(f * out.quantity) + QStringLiteral(")/") +
                                   num::plainText(f);
    }
    return out;
}

int adjustquantities(project::ProjectSession& session, const QString& factortext, bool restore, bool selectedonly) {
    grid::GridData* g = session.window.mstj(session.cursheet);
    if (!session.projectdb || !g || g->colCount() == 0) return 0;
    if (restore && num::val(factortext) == 0) return 0;  // no division by 0
    db::Database& d = *session.projectdb;
    // A whole-sheet run starts at row 3, while a selection may reach up to row 2.
    int first = 3;
    int last = g->rowCount() - 1;
    if (selectedonly) {
        // The selection can run upwards, so its ends are put in order first; rows 5 to 3 are
        // handled as 3 to 5.
        first = std::min(g->currentRow(), g->selectionEndRow());
        last = std::max(g->currentRow(), g->selectionEndRow());
        first = std::max(first, 2);
    }
    struct Change {
        int row;
        qint64 id;
        ScaledQuantity scaled;
    };
    // New values are collected first, then written, and the grid is touched last. A database
    // failure therefore leaves the grid showing the old quantities.
    std::vector<Change> changes;
    for (int r = first; r <= last && r < g->rowCount(); ++r) {
        if (!scaledkind(g->text(r, 3))) continue;
        const qint64 id = rowid(*g, r);
        db::Recordset rec = d.query(QStringLiteral("SELECT gcl, dw FROM tjb WHERE id = ?"), {id});
        // A grid row without a tjb record is skipped and not counted in the result.
        if (rec.eof()) continue;
        QString unit = rec.text(QStringLiteral("dw"));
        const double f = common::unitfactor(unit);
        changes.push_back({r, id, scalequantity(rec.number(QStringLiteral("gcl")), f, factortext, restore)});
    }
    {
        db::Transaction t(d);
        for (const Change& c : changes)
            d.execute(QStringLiteral("UPDATE tjb SET jsgs = ?, gcl = ?, zjid = 0 WHERE id = ?"),
                      {c.scaled.formula, c.scaled.quantity, c.id});
        t.commit();
    }
    for (const Change& c : changes) {
        if (g->colCount() > 7) g->setText(c.row, 7, c.scaled.formula);
        if (g->colCount() > 8) g->setText(c.row, 8, num::plainText(c.scaled.quantity));
    }
    // Runs even when no row was changed.
    calc::rollupsheet(session, 1);
    return int(changes.size());
}

// The code is not the choice itself: choice 4 gives "5". A choice outside 0 to 4 falls back to
// "*", which means all resources.
QString priceclasscode(int choice) {
    static const char* const codes[] = {"*", "1", "2", "3", "5"};
    return choice >= 0 && choice < 5 ? QString::fromLatin1(codes[choice]) : QStringLiteral("*");
}

bool scalemarketprices(project::ProjectSession& session, const QString& coefficient, int choice) {
    double xs = 0;
    if (!num::isNumeric(coefficient, &xs)) {
        ui::tell(kPriceFactorNotNumber, ui::Style::Information);
        return false;
    }
    // 0 would wipe every price: ignored, the dialog stays.
    if (xs == 0) return false;
    prices::savexs(session, xs, priceclasscode(choice));
    return true;
}

SectionPercentages loadsectionpercentages(project::ProjectSession& session) {
    SectionPercentages out;
    if (!session.projectdb || !session.curunit) return out;
    db::Database& d = *session.projectdb;
    // Sections without a number are left out because saving finds its rows by zj.
    for (db::Recordset r = d.query(QStringLiteral("SELECT zj, mc, jcxs FROM tjb WHERE bg = ? AND glid = ? AND lb = '分部' "
                                                  "AND zj IS NOT NULL AND zj <> '' ORDER BY syid"),
                                   {session.cursheet, *session.curunit});
         !r.eof(); r.moveNext()) {
        // A null percentage is shown as an empty text, which keeps it apart from a stored 0.
        const QVariant jcxs = r.field(QStringLiteral("jcxs"));
        out.sections.push_back({r.text(QStringLiteral("zj")), r.text(QStringLiteral("mc")),
                                jcxs.isNull() ? QString() : num::plainText(jcxs.toDouble())});
    }
    db::Recordset base = d.query(QStringLiteral("SELECT gs FROM zjb WHERE dh = 'jctz' ORDER BY stid"));
    if (!base.eof()) out.base = base.text(QStringLiteral("gs"));
    return out;
}

void savesectionpercentages(project::ProjectSession& session, const std::vector<SectionPercentage>& sections,
                            const QString& base) {
    if (!session.projectdb || !session.curunit) return;
    db::Database& d = *session.projectdb;
    {
        db::Transaction t(d);
        for (const SectionPercentage& s : sections) {
            double v = 0;
            if (!num::isNumeric(s.jcxs, &v)) v = 0;
            // Rows are matched by section number, so sections sharing a number all get the value,
            // and the later list entry wins.
            d.execute(QStringLiteral("UPDATE tjb SET jcxs = ? WHERE bg = ? AND glid = ? AND lb = '分部' AND zj = ?"),
                      {v, session.cursheet, *session.curunit, s.zj});
        }
        d.execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE bg = ?"), {session.cursheet});
        d.execute(QStringLiteral("UPDATE zjb SET gs = ? WHERE dh = 'jctz'"), {base});
        t.commit();
    }
    // Must follow the commit and precede the rollup: the fee programs are composed from the base
    // just saved, and the rollup then prices with them.
    calc::composefeeformulas(session);
    calc::rollupsheet(session, 2);
}

bool feesummarytakesadjustment(project::ProjectSession& session) {
    if (!session.projectdb || !session.curunit) return false;
    db::Database& d = *session.projectdb;
    // The name must stand alone, since "jctz" is also the tail of "jjctz". In "a+jjctz*2" the
    // search for jctz fails because a letter precedes it. Formulas are lowercased before matching,
    // so the pattern needs only small letters.
    const QRegularExpression name(QStringLiteral("(^|[^a-z0-9_])%1([^a-z0-9_]|$)")
                                      .arg(session.cursheet == 10 ? QStringLiteral("jctz") : QStringLiteral("jjctz")));
    // Each table is paired with the column that holds the unit: glid in hzb, syid in the others.
    const std::pair<const char*, const char*> tables[] = {{"hzb", "glid"},   {"csxmb", "syid"}, {"qtcsf", "syid"},
                                                          {"qtxmf", "syid"}, {"qtgzf", "syid"}, {"jzjc", "syid"},
                                                          {"azjc", "syid"}};
    for (const auto& [table, unit] : tables) {
        const QString t = QString::fromLatin1(table);
        // A project may lack some of these tables or their gs column; those are passed over, since
        // querying them would throw.
        if (!d.hasTable(t) || !d.hasColumn(t, QStringLiteral("gs"))) continue;
        for (db::Recordset r = d.query(QStringLiteral("SELECT gs FROM %1 WHERE %2 = ?").arg(t, QLatin1String(unit)),
                                       {*session.curunit});
             !r.eof(); r.moveNext())
            if (name.match(r.field(0).toString().toLower()).hasMatch()) return true;
    }
    return false;
}

}  // namespace gj::conversions
