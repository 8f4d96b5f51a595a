#include "prices/summary_prices.h"

#include <QRegularExpression>

#include "calc/expression_parser.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_services.h"
#include "prices/resource_list.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

// The summary grid as rejg lays out its twenty standard columns.
enum SummaryCol {
    kCode = 1,
    kQuantity = 5,
    kQuotaPrice = 6,
    kMarketPrice = 7,
    kCoefficient = 8,
    kQuotaTotal = 9,
    kMarketTotal = 10,
    kDifference = 11,
    kDifferenceTotal = 12,
};

// Parent build-up rows are four characters a level.
constexpr int kBuildUpLevel = 4;

}  // namespace

void pricediffrow(project::ProjectSession& session, int row) {
    grid::GridData* g = session.window.mstj(12);
    if (!g || !session.projectdb || !session.projectdb->isOpen() || row < g->fixedRows() || row >= g->rowCount())
        return;
    const bool buildup = buildupshown(*g);
    // The standard layout needs all its difference columns; the build-up
    // layout has as many columns as its fields.
    if (!buildup && g->colCount() <= kDifferenceTotal) return;
    db::Recordset r;
    try {
        r = session.projectdb->query(QStringLiteral("SELECT dedj, scdj, xs FROM rcj WHERE cjid = ?"),
                                     {g->text(row, kCode)});
    } catch (const db::DbError&) {
        return;
    }
    if (r.eof()) return;
    if (buildup) {
        // The price build-up's own columns: the prices and coefficient by
        // the fields they show.
        for (int c = 0; c < g->colCount(); ++c) {
            const QString f = g->text(2, c).trimmed().toLower();
            if (f == QLatin1String("dedj") || f == QLatin1String("scdj") || f == QLatin1String("xs"))
                g->setText(row, c, num::plainText(r.number(f)));
        }
        return;
    }
    const double quota = r.number(QStringLiteral("dedj"));
    const double market = r.number(QStringLiteral("scdj"));
    const double xs = r.isNull(QStringLiteral("xs")) ? 1 : r.number(QStringLiteral("xs"));
    const double quantity = num::numberOf(g->text(row, kQuantity)).value_or(0);
    const double difference = market * xs - quota;
    const std::pair<int, double> cells[] = {
        {kQuotaPrice, quota},           {kMarketPrice, market},         {kCoefficient, xs},
        {kQuotaTotal, quota * quantity}, {kMarketTotal, market * quantity * xs},
        {kDifference, difference},      {kDifferenceTotal, difference * quantity}};
    for (const auto& [col, value] : cells) g->setText(row, col, num::plainText(value));
    g->setBold({row, kMarketPrice, row, kMarketPrice}, quota != market);
}

std::optional<double> matpricevalue(project::ProjectSession& session, const QString& code) {
    const QString formula = session.matpriceformula.trimmed();
    if (session.matpricecalc == 0 || formula.isEmpty() || !session.projectdb || !session.projectdb->isOpen())
        return std::nullopt;
    db::Database& db = *session.projectdb;
    calc::ExpressionParser parser;
    parser.clsConstant();
    try {
        db::Recordset r = db.query(QStringLiteral("SELECT * FROM cjb WHERE cjid = ?"), {code});
        if (r.eof()) return std::nullopt;
        // Only the numeric fields of the price list are names of the formula.
        QStringList known;
        for (const db::ColumnInfo& c : db.columns(QStringLiteral("cjb"))) {
            if (!db::isNumberKind(c.kind) || r.isNull(c.name)) continue;
            known << c.name.toUpper();
            parser.AddConstant(c.name, r.number(c.name));
        }
        static const QRegularExpression word(QStringLiteral("[A-Za-z_\\x{4e00}-\\x{9fff}][A-Za-z0-9_\\x{4e00}-\\x{9fff}]*"));
        for (auto it = word.globalMatch(formula); it.hasNext();) {
            const QString name = it.next().captured().toUpper();
            if (known.contains(name)) continue;
            if (!calc::ExpressionParser::reservedWords().contains(name, Qt::CaseInsensitive)) return std::nullopt;
        }
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return parser.ParseExpression(formula);
}

bool calcresourceprice(project::ProjectSession& session, const QString& code) {
    if (code.isEmpty() || !session.projectdb || !session.projectdb->isOpen()) return false;
    db::Database& db = *session.projectdb;
    if (!db.hasTable(QStringLiteral("PriceManulCalFoundation"))) return false;
    std::optional<double> pending;
    try {
        db::Transaction t(db);
        QList<qint64> rows;
        for (db::Recordset r = db.query(
                 QStringLiteral("SELECT stid FROM PriceManulCalFoundation WHERE cjid = ? ORDER BY rowid"), {code});
             !r.eof(); r.moveNext())
            rows << qint64(r.number(QStringLiteral("stid")));
        for (const qint64 stid : rows) {
            db::Recordset r = db.query(
                QStringLiteral("SELECT formula1, price, isprice, layerid FROM PriceManulCalFoundation WHERE stid = ?"),
                {stid});
            if (r.eof()) continue;
            double price = r.number(QStringLiteral("price"));
            const QString formula = r.text(QStringLiteral("formula1")).trimmed();
            if (!formula.isEmpty()) {
                price = session.fees.jsblValue(formula, session.formulacontext(12));
                db.execute(QStringLiteral("UPDATE PriceManulCalFoundation SET price = ? WHERE stid = ?"),
                           {price, stid});
            }
            if (r.number(QStringLiteral("isprice")) != 0) pending = num::roundHalfAway(price, 2);
            const QString layer = r.text(QStringLiteral("layerid"));
            if (layer.size() > kBuildUpLevel) {
                const QString parent = layer.left(layer.size() - kBuildUpLevel);
                const double sum =
                    db.scalar(QStringLiteral("SELECT coalesce(sum(price), 0) FROM PriceManulCalFoundation "
                                             "WHERE cjid = ? AND substr(layerid, 1, ?) = ? AND layerid <> ?"),
                              {code, parent.size(), parent, parent})
                        .toDouble();
                db.execute(
                    QStringLiteral("UPDATE PriceManulCalFoundation SET price = ? WHERE cjid = ? AND layerid = ?"),
                    {sum, code, parent});
            }
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return false;
    }
    if (!pending) return false;
    return savescdj(session, QStringLiteral("dedj"), code, *pending) &&
           savescdj(session, QStringLiteral("scdj"), code, *pending);
}

bool savemixgrid(project::ProjectSession& session) {
    grid::GridData* lines = session.window.mstj(4);
    grid::GridData* mixgrid = session.window.mstj(5);
    if (!lines || !mixgrid || !session.projectdb || !session.projectdb->isOpen()) return false;
    const int line = lines->currentRow();
    if (line < lines->fixedRows() || line >= lines->rowCount()) return false;
    const QString mix = lines->text(line, 0).trimmed();
    if (mix.isEmpty()) return false;
    struct Part {
        QString code, name, size, unit;
        double dedj, scdj, amount;
    };
    QList<Part> parts;
    double sum = 0;
    for (int r = mixgrid->fixedRows(); r < mixgrid->rowCount() && mixgrid->colCount() > 6; ++r) {
        double amount = 0, each = 0;
        const bool numbers = num::isNumeric(mixgrid->text(r, 6).trimmed(), &amount) &&
                             num::isNumeric(mixgrid->text(r, 5).trimmed(), &each);
        if (numbers) sum += amount * each;
        const QString code = mixgrid->text(r, 0).trimmed();
        if (!code.isEmpty())
            parts.append({code, mixgrid->text(r, 1), mixgrid->text(r, 2), mixgrid->text(r, 3),
                          num::numberOf(mixgrid->text(r, 4)).value_or(0), num::numberOf(mixgrid->text(r, 5)).value_or(0),
                          num::numberOf(mixgrid->text(r, 6)).value_or(0)});
    }
    const double price = compositeprice(sum);
    db::Database& db = *session.projectdb;
    try {
        db::Transaction t(db);
        db.execute(QStringLiteral("UPDATE hlb SET scdj = ? WHERE cjid = ?"), {price, mix});
        db.execute(QStringLiteral("UPDATE cjb SET scdj = ? WHERE cjid = ?"), {price, mix});
        db.execute(QStringLiteral("DELETE FROM cjphb WHERE phid = ?"), {mix});
        db.execute(QStringLiteral("DELETE FROM cjhlb WHERE id = ? AND cjid1 = ?"), {session.currowid, mix});
        for (const Part& p : parts) {
            db.execute(QStringLiteral("INSERT INTO cjphb (phid, cjid, sl) VALUES (?, ?, ?)"), {mix, p.code, p.amount});
            if (session.currowid > 0)
                db.execute(QStringLiteral("INSERT INTO cjhlb (id, cjid1, cjid, mc, dw, dedj, scdj, shl, xhgg) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {session.currowid, mix, p.code, p.name, p.unit, p.dedj, p.scdj, p.amount, p.size});
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return false;
    }
    if (lines->colCount() > 5) {
        lines->setText(line, 5, num::format(price, QStringLiteral("0.00")));
        lines->setBold({line, 5, line, 5}, true);
    }
    session.pricesdirty = true;
    return true;
}

}  // namespace gj::prices
