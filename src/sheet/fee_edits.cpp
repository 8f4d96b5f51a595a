#include "sheet/fee_edits.h"

#include "calc/fee_files.h"
#include "calc/fee_table_rows.h"
#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "prices/price_services.h"
#include "prices/resource_list.h"
#include "prices/labour_prices.h"
#include "prices/material_formula.h"
#include "prices/summary_prices.h"
#include "project/project_session.h"
#include "sheet/after_edit.h"
#include "sheet/detail_grids.h"

namespace gj::sheet {

namespace {

const QStringList kSummaryTables = {QStringLiteral("rcj"), QStringLiteral("cjb")};

// Text naming a supplied or provisional material.
bool specialsupply(const QString& kind) {
    return kind.contains(QStringLiteral("供材")) || kind.contains(QStringLiteral("暂定材料"));
}

struct FeeEdit {
    project::ProjectSession& s;
    grid::GridData& g;
    int n;
    int row;
    int col;
    bool changed;
    bool tick;

    db::Database& db() { return *s.projectdb; }
    QString text() const {
        if (tick) return g.effectiveCheck(row, col) == grid::CheckState::Ticked ? QStringLiteral("-1") : QStringLiteral("0");
        return g.text(row, col);
    }

    // ---- grid 6 ----

    void feeprogram() {
        if (col == 5) calc::separatefeefile(s);
        if (col == 3 || col == 5 || col == 10 || col == 11) {
            s.feetablesdirty = true;
            db().execute(QStringLiteral("UPDATE fylist SET note = '修改' WHERE id = ? AND glid = ?"),
                         {calc::shownprogram(s), s.curunit ? QVariant(*s.curunit) : QVariant()});
        }
    }

    // ---- grid 11 ----

    void feetable() {
        if (g.colCount() > 3) g.autoSizeColumns(2, g.colCount() - 2);
        if (col < 5 || col == 17) return;
        const QString value = text();
        if (col == 6) {
            // A calculation basis gives the quantity; nothing (or 0) counts one.
            const double q = s.fees.jsblValue(value, s.formulacontext(11));
            saveauxcell(s, g, 11, QString(), QString(), row, 8, num::plainText(q == 0 ? 1 : q));
        }
        if (col == 5 && value.isEmpty() && g.colCount() > 9) g.setText(row, 9, QString());
        if (col == 9) {
            g.setText(row, 5, value);
            saveauxcell(s, g, 11, QString(), QString(), row, 5, value);
        }
        const int kind = s.feetablekind;
        calc::jfjs(s, QString::number(kind), QString(), 1);
        s.feetablekind = 3;
        calc::jfjs(s, QStringLiteral("3"), QString(), 0);
        s.feetablekind = kind;
    }

    // ---- grid 12 ----

    // The field a summary column edits: its hidden header row, lower-cased.
    QString summaryfield() const { return g.fixedRows() > 2 ? g.text(2, col).trimmed().toLower() : QString(); }
    QString code() const { return g.text(row, 1); }

    void setsummary(const QString& field, const QVariant& value) {
        for (const QString& table : kSummaryTables)
            if (db().hasColumn(table, field))
                db().execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE cjid = ?")
                                 .arg(db().quotedTable(table), db().quotedColumn(table, field)),
                             {value, code()});
    }
    void sethlb(const QString& field, const QVariant& value) {
        db().execute(QStringLiteral("UPDATE hlb SET %1 = ? WHERE cjid = ?").arg(db().quotedColumn(QStringLiteral("hlb"), field)),
                     {value, code()});
    }
    void restore() { g.setText(row, col, s.editoldtext); }

    // Under a material price formula the resource's market price follows it.
    void formulaprice() {
        prices::formulaprices(s, {code()});
    }

    void summary() {
        const QString field = summaryfield();
        const QString value = text();
        if (field == QLatin1String("sc")) {
            setsummary(field, num::val(value) != 0 ? -1 : 0);
            s.recalcflags[4] = true;
        } else if (field == QLatin1String("mc") || field == QLatin1String("xhgg")) {
            sethlb(field, value);
            setsummary(field, value);
        } else if (field == QLatin1String("dedj") || field == QLatin1String("scdj")) {
            double price = 0;
            if (!num::isNumeric(value.trimmed(), &price)) {
                ui::tell(kNotANumber);
                restore();
                return;
            }
            prices::savescdj(s, field, code(), price);
            if (field == QLatin1String("dedj")) formulaprice();
            prices::pricediffrow(s, row);
        } else if (field == QLatin1String("zc")) {
            setsummary(field, num::val(value) != 0 ? -1 : 0);
        } else if (field == QLatin1String("zcf")) {
            supplykind(value);
        } else if (field == QLatin1String("cd") || field == QLatin1String("yq") || field == QLatin1String("cj") ||
                   field == QLatin1String("note")) {
            setsummary(field, value);
        } else {
            otherfield(field, value);
        }
    }

    // Any other column of the summary: a field of rcj or cjb as the schema
    // has it, the value of its type.
    void otherfield(const QString& field, const QString& value) {
        bool known = false, numeric = false;
        for (const QString& table : kSummaryTables)
            for (const db::ColumnInfo& c : db().columns(table))
                if (c.name.compare(field, Qt::CaseInsensitive) == 0) {
                    known = true;
                    numeric |= db::isNumberKind(c.kind);
                }
        if (!known) return;
        QVariant bound = value;
        if (numeric) {
            double v = 0;
            if (!value.trimmed().isEmpty() && !num::isNumeric(value.trimmed(), &v)) {
                ui::tell(kNotANumber);
                restore();
                return;
            }
            bound = value.trimmed().isEmpty() ? QVariant() : QVariant(v);
        }
        setsummary(field, bound);
        formulaprice();
        prices::pricediffrow(s, row);
    }

    void supplykind(const QString& kind) {
        bool accepted = !specialsupply(kind) && !specialsupply(s.editoldtext);
        if (!accepted) {
            accepted = kind.isEmpty() || kind.contains(QStringLiteral("供材"));
            const int cls = db().scalar(QStringLiteral("SELECT cjlb FROM cjb WHERE cjid = ?"), {code()}).toInt();
            if (cls == 2 || cls == 4 || cls == 5 || accepted) {
                QList<qint64> items;
                for (db::Recordset r = db().query(QStringLiteral("SELECT DISTINCT id FROM hlb WHERE cjid = ?"), {code()});
                     !r.eof(); r.moveNext())
                    items << qint64(r.number(QStringLiteral("id")));
                if (!items.isEmpty()) {
                    sethlb(QStringLiteral("note"), kind);
                    s.pricesdirty = true;
                    db().execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id IN (SELECT id FROM hlb WHERE cjid = ?)"),
                                 {code()});
                    accepted = true;
                }
            }
        }
        if (!accepted) {
            ui::tell(supplykindrefused(kind));
            restore();
            return;
        }
        setsummary(QStringLiteral("zcf"), kind);
    }

    // ---- grids 13, 15, 18 ----

    void feesummary() {
        if (g.colCount() > 3) g.autoSizeColumns(2, g.colCount() - 2);
        if (col == 3 || col == 5 || col == 6 || col == 7) calc::jfjs(s, QStringLiteral("hzb"), QString(), 1);
    }

    void materialpanel() {
        grid::GridData* summarygrid = s.window.mstj(12);
        const int current = summarygrid ? summarygrid->currentRow() : -1;
        const QString summarycode =
            summarygrid && current >= summarygrid->fixedRows() && current < summarygrid->rowCount()
                ? summarygrid->text(current, 1)
                : QString();
        const QString tag = s.gridevents.grid15tag;
        if (tag == QLatin1String("1")) {
            s.manualpricecode = summarycode;
            saveauxcell(s, g, 15, QString(), QString(), row, col, text());
            db::Recordset base =
                db().query(QStringLiteral("SELECT Name FROM PriceManualBase WHERE GljCode = ?"), {summarycode});
            if (base.eof()) return;
            s.manualpricename = base.text(QStringLiteral("Name"));
            prices::calcresourceprice(s, summarycode);
            if (summarygrid) {
                prices::rejg(s, s.window.summarynodetext, s.window.summarynodepath, *summarygrid);
                if (current < summarygrid->rowCount()) summarygrid->setCurrentCell(current, summarygrid->currentCol());
            }
        } else if (tag == QLatin1String("2")) {
            const QString component = g.text(row, 1);
            if (summarycode.isEmpty() || component.isEmpty()) return;
            double amount = 0;
            if (!num::isNumeric(text().trimmed(), &amount)) {
                ui::tell(kNotANumber);
                restore();
                return;
            }
            db().execute(QStringLiteral("UPDATE cjphb SET sl = ? WHERE phid = ? AND cjid = ?"),
                         {amount, summarycode, component});
            db::Recordset prices =
                db().query(QStringLiteral("SELECT dedj, scdj FROM rcj WHERE cjid = ?"), {component});
            if (prices.eof()) return;
            prices::savescdj(s, QStringLiteral("dedj"), component, prices.number(QStringLiteral("dedj")));
            prices::savescdj(s, QStringLiteral("scdj"), component, prices.number(QStringLiteral("scdj")));
        }
    }

    void run() {
        if (!changed && !(n == 12 && tick)) return;
        switch (n) {
            case 6: feeprogram(); break;
            case 11: feetable(); break;
            case 12: summary(); break;
            case 13: feesummary(); break;
            case 15: materialpanel(); break;
            case 18:
                if (col >= 2) calc::jfjs(s, QStringLiteral("xmb"), QStringLiteral("-1"), 1);
                break;
            default: break;
        }
    }
};

}  // namespace

QString supplykindrefused(const QString& kind) {
    return QStringLiteral("对不起,当前材料不能设置为[") + kind + QStringLiteral("]!");
}

bool isfeegrid(int gridindex) {
    return gridindex == 6 || gridindex == 11 || gridindex == 12 || gridindex == 13 || gridindex == 15 ||
           gridindex == 18;
}

bool feeedit(project::ProjectSession& session, int gridindex, int row, int col, bool changed, bool tick) {
    grid::GridData* g = session.window.mstj(gridindex);
    if (!g || !isfeegrid(gridindex) || !session.projectdb || !session.projectdb->isOpen()) return true;
    if (row < 0 || row >= g->rowCount() || col < 0 || col >= g->colCount()) return true;
    FeeEdit e{session, *g, gridindex, row, col, changed, tick};
    return edittransaction(session, [&e] { e.run(); });
}

}  // namespace gj::sheet
