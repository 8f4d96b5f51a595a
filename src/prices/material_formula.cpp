/*
 * Prices materials from one formula, compiled over a fixed list of cjb fields instead of being run
 * as SQL. savedjjs stores an edited template and, when the formula changed, hands the class 2
 * codes to formulaprices, which takes each value from matpricevalue and stores it through
 * savescdj. The order of the field list ties the parts together: the compiled expression reads its
 * values by position in that list. The session holds the shared state, and formulaprices reads the
 * formula from there, so matpriceformula must be set before repricing.
 */
#include "prices/material_formula.h"

#include <vector>

#include "calc/field_expression.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "prices/market_prices.h"
#include "project/project_session.h"

namespace gj::prices {

namespace {

// Built on first use and then shared. Compiling and evaluating must use this same set, because
// matpricevalue fills its array by the set's index.
const calc::FieldSet& fieldset() {
    static const calc::FieldSet set(materialformulafields());
    return set;
}

QString faultmessage(const QString& fault) {
    return QStringLiteral("材料单价计算公式有误，价格未作修改：%1").arg(fault);
}

// The price build-up of a material (transport cost, its rates, losses,
// purchase and storage, packing): a field nobody filled in is no cost, so
// it counts 0. The quota price, market price and coefficient must be there.
bool countszerowhenempty(const QString& field) {
    // With dwyf unfilled, dedj+dwyf is still dedj; with dedj unfilled the slot stays null and the
    // row is not priced.
    return field != QLatin1String("dedj") && field != QLatin1String("scdj") && field != QLatin1String("xs");
}

}  // namespace

// At most ten materials are listed. With 12, ten lines appear and the last line reads 共12种, the
// total and not the remainder.
QString unpricedmessage(const QString& formula, const QStringList& materials) {
    const QStringList shown = materials.mid(0, 10);
    // Both texts go into one arg call, so a "%2" typed inside the formula is not taken for a place
    // marker.
    QString text = QStringLiteral("材料单价计算公式 %1 算不出以下材料的市场价，价格未作修改：\n%2")
                       .arg(formula, shown.join(QLatin1Char('\n')));
    if (materials.size() > shown.size()) text += QStringLiteral("\n……共%1种").arg(materials.size());
    return text;
}

const QStringList& materialformulafields() {
    static const QStringList fields = {
        QStringLiteral("dedj"),  QStringLiteral("scdj"),   QStringLiteral("xs"),    QStringLiteral("dwyf"),
        QStringLiteral("dwmz"),  QStringLiteral("zs"),     QStringLiteral("ycshl"), QStringLiteral("ywshl"),
        QStringLiteral("ywsh"),  QStringLiteral("cgbgfl"), QStringLiteral("cgbgf"), QStringLiteral("bsfl"),
        QStringLiteral("bsf")};
    return fields;
}

// Compiles only to learn whether the formula is accepted and drops the result. When the compiler
// leaves no error text the formula itself is returned, because an empty answer would mean
// accepted.
QString materialformulafault(const QString& formula) {
    if (formula.trimmed().isEmpty()) return {};
    QString error;
    if (calc::FieldExpression::compile(formula, fieldset(), &error).isValid()) return {};
    return error.isEmpty() ? formula : error;
}

// A blank formula, a closed database, a refused formula, an unlisted code, a database error and a
// null result all end in nullopt. A caller that must tell these apart has to check beforehand, as
// formulaprices does.
std::optional<double> matpricevalue(db::Database& db, const QString& formula, const QString& code) {
    if (formula.trimmed().isEmpty() || !db.isOpen()) return std::nullopt;
    const calc::FieldExpression e = calc::FieldExpression::compile(formula, fieldset());
    if (!e.isValid()) return std::nullopt;
    // Each slot starts as null, so a required field that is absent from the table, NULL or blank
    // stays null without a branch of its own.
    std::vector<double> values(size_t(fieldset().size()), calc::kNull);
    try {
        db::Recordset r = db.query(QStringLiteral("SELECT * FROM cjb WHERE cjid = ?"), {code});
        if (r.eof()) return std::nullopt;
        for (int i = 0; i < fieldset().size(); ++i) {
            const QString& f = fieldset().name(i);
            // Blank text is treated like NULL here; otherwise an empty cell would go to number()
            // as if it had been filled in.
            if (r.hasField(f) && !r.isNull(f) && !r.text(f).trimmed().isEmpty())
                values[size_t(i)] = r.number(f);
            else if (countszerowhenempty(f))
                values[size_t(i)] = 0;
        }
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    const double v = e.evaluate(values.data());
    if (calc::isNullValue(v)) return std::nullopt;
    return v;
}

std::optional<double> matpricevalue(project::ProjectSession& session, const QString& code) {
    if (!session.projectdb) return std::nullopt;
    return matpricevalue(*session.projectdb, session.matpriceformula, code);
}

// Works code by code, so one material without a value does not stop the others.
int formulaprices(project::ProjectSession& session, const QStringList& codes) {
    const QString formula = session.matpriceformula;
    if (formula.trimmed().isEmpty() || !session.projectdb || !session.projectdb->isOpen()) return 0;
    // Tested once before the loop: matpricevalue gives a refused formula the same empty result as
    // a row without a value, so otherwise each listed material would be reported as unpriced.
    if (const QString fault = materialformulafault(formula); !fault.isEmpty()) {
        ui::tell(faultmessage(fault), ui::Style::Exclamation);
        return 0;
    }
    int stored = 0;
    QStringList unpriced;
    for (const QString& code : codes) {
        if (const auto v = matpricevalue(*session.projectdb, formula, code)) {
            // A price that savescdj does not accept is left out of the count, but is not listed as
            // unpriced either, since the formula did give a value.
            if (savescdj(session, QStringLiteral("scdj"), code, *v)) ++stored;
            continue;
        }
        // Listed, but the formula gives it no value (no quota price, a
        // division by zero): the user is told, not left with an old price.
        try {
            db::Recordset r = session.projectdb->query(QStringLiteral("SELECT mc FROM cjb WHERE cjid = ?"), {code});
            // A code without a cjb row is passed over silently; only listed materials are named in
            // the box.
            if (!r.eof()) unpriced << QStringLiteral("%1 %2").arg(code, r.text(QStringLiteral("mc")));
        } catch (const db::DbError&) {
        }
    }
    // Told after the loop, so that a long list of materials raises one box and not one for each.
    if (!unpriced.isEmpty())
        ui::tell(unpricedmessage(formula, unpriced), ui::Style::Exclamation);
    return stored;
}

// ---- Frmdjjs ----

QStringList formulatemplatenames(db::Database& db) {
    QStringList names;
    // A project without the template table is a normal case and gives an empty list.
    if (!db.isOpen() || !db.hasTable(QStringLiteral("GljMaterialCalTempletSort"))) return names;
    // rowid settles the order of templates that share a CalSortID.
    for (db::Recordset r =
             db.query(QStringLiteral("SELECT CalSort FROM GljMaterialCalTempletSort ORDER BY CalSortID, rowid"));
         !r.eof(); r.moveNext())
        names << r.text(QStringLiteral("CalSort"));
    return names;
}

// Names may repeat. The lowest CalSortID wins, then the lowest rowid, the same order in which
// formulatemplatenames lists them.
std::optional<FormulaTemplate> formulatemplate(db::Database& db, const QString& name) {
    if (!db.isOpen() || !db.hasTable(QStringLiteral("GljMaterialCalTempletSort"))) return std::nullopt;
    db::Recordset r = db.query(QStringLiteral("SELECT CalSortID, CalSort, gs, PriceFormula FROM "
                                              "GljMaterialCalTempletSort WHERE CalSort = ? ORDER BY CalSortID, rowid"),
                               {name});
    if (r.eof()) return std::nullopt;
    return FormulaTemplate{qint64(r.number(QStringLiteral("CalSortID"))), r.text(QStringLiteral("CalSort")),
                           r.text(QStringLiteral("gs")), r.text(QStringLiteral("PriceFormula"))};
}

FormulaTemplate djjsstart(project::ProjectSession& session) {
    if (!session.projectdb || !session.projectdb->isOpen()) return {};
    db::Database& db = *session.projectdb;
    const QVariant chosen =
        db.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = ?"), {QStringLiteral("材料单价计算")});
    // Without the settings row the dialog starts from an empty template with id 0; a name that
    // matches no template ends the same way below.
    if (!chosen.isValid()) return {};
    return formulatemplate(db, chosen.toString()).value_or(FormulaTemplate{});
}

// Checks first, then writes all changed texts in one transaction, and touches the session and the
// grid only after the commit. A failed write therefore leaves the window's name and formula as
// they were.
DjjsOutcome savedjjs(project::ProjectSession& session, const FormulaTemplate& start, qint64 shownid,
                     const QString& name, const QString& formula, const QString& explanation) {
    if (name.isEmpty()) {
        ui::tell(QStringLiteral("请录入公式名称!"));
        return DjjsOutcome::NoName;
    }
    // An unchanged formula is not checked again, so a template whose stored formula is refused can
    // still get a new name or explanation.
    const bool newformula = formula != start.formula;
    if (const QString fault = materialformulafault(formula); newformula && !fault.isEmpty()) {
        ui::tell(QStringLiteral("材料单价计算公式有误：%1").arg(fault), ui::Style::Exclamation);
        return DjjsOutcome::FormulaFault;
    }
    if (!session.projectdb || !session.projectdb->isOpen()) return DjjsOutcome::Failed;
    db::Database& db = *session.projectdb;
    try {
        db::Transaction t(db);
        if (name != start.name) {
            // The name is the link between the setting and the template, so both must change in
            // the same transaction; djjsstart would otherwise look up a name that no template has.
            db.execute(QStringLiteral("UPDATE xtxx SET nr = ? WHERE mc = ?"), {name, QStringLiteral("材料单价计算")});
            db.execute(QStringLiteral("UPDATE gcxx SET nr = ? WHERE bl = 'DJJS'"), {name});
            db.execute(QStringLiteral("UPDATE GljMaterialCalTempletSort SET CalSort = ? WHERE CalSortID = ?"),
                       {name, shownid});
        }
        if (newformula)
            db.execute(QStringLiteral("UPDATE GljMaterialCalTempletSort SET gs = ? WHERE CalSortID = ?"),
                       {formula, shownid});
        if (explanation != start.explanation)
            db.execute(QStringLiteral("UPDATE GljMaterialCalTempletSort SET PriceFormula = ? WHERE CalSortID = ?"),
                       {explanation, shownid});
        t.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("材料单价计算公式未能保存："));
        return DjjsOutcome::Failed;
    }
    if (name != start.name) {
        session.matpricesort = name;
        // The name goes into whichever cell is current in the grid; without a valid current cell
        // the grid is left alone.
        if (grid::GridData* info = session.window.mstj(0); info && info->isValidCell(info->currentRow(), info->currentCol()))
            info->setText(info->currentRow(), info->currentCol(), name);
    }
    if (newformula) {
        // Must come before formulaprices, which takes the formula from the session and not as an
        // argument. An emptied formula is stored too, but then formulaprices returns at once and
        // the old prices stay.
        session.matpriceformula = formula;
        QStringList materials;
        // The codes are collected first, so this recordset is finished before prices are stored.
        for (db::Recordset r = db.query(QStringLiteral("SELECT cjid FROM cjb WHERE cjlb = 2 ORDER BY rowid"));
             !r.eof(); r.moveNext())
            materials << r.text(QStringLiteral("cjid"));
        formulaprices(session, materials);
    }
    return DjjsOutcome::Saved;
}

}  // namespace gj::prices
