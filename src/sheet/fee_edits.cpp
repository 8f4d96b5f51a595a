#include "sheet/fee_edits.h"

#include "calc/fee_files.h"
#include "calc/fee_table_rows.h"
#include "calc/fee_display.h"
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
#include "reports/base_words.h"
#include "sheet/after_edit.h"
#include "sheet/detail_grids.h"
#include "sheet/undo_edit.h"

namespace gj::sheet {

namespace {

const QStringList kSummaryTables = {QStringLiteral("rcj"), QStringLiteral("cjb")};

// The field a column of a fee grid shows: its name in the field-name row
// (the last fixed row), lower-cased.
QString fieldof(const grid::GridData& g, int col) {
    if (g.fixedRows() < 1 || col < 0 || col >= g.colCount()) return {};
    return g.text(g.fixedRows() - 1, col).trimmed().toLower();
}

int columnof(const grid::GridData& g, const QString& field) {
    for (int c = 1; c < g.colCount(); ++c)
        if (fieldof(g, c) == field) return c;
    return -1;
}

QString cellof(const grid::GridData& g, int row, const QString& field) {
    const int c = columnof(g, field);
    return c >= 0 ? g.text(row, c).trimmed() : QString();
}

// A total line (合计行): its flag ticked, or a true value where the column
// shows no tick.
bool istotal(const grid::GridData& g, int row) {
    const int c = columnof(g, QStringLiteral("hj"));
    if (c < 0) return false;
    if (g.effectiveCheck(row, c) == grid::CheckState::Ticked) return true;
    const QString t = g.text(row, c).trimmed();
    return t == QLatin1String("-1") || t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Whether lines stand under the line: a LayerID that begins with its own.
bool haslinesunder(const grid::GridData& g, int row) {
    const int c = columnof(g, QStringLiteral("layerid"));
    const QString layer = c >= 0 ? g.text(row, c).trimmed() : QString();
    if (layer.isEmpty()) return false;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        const QString other = g.text(r, c).trimmed();
        if (other.size() > layer.size() && other.startsWith(layer)) return true;
    }
    return false;
}

// A line whose amount is its own: nothing works it out (no formula but a
// plain number, no rate, no quantity, no lines under it, no total).
bool ownamount(const grid::GridData& g, int row) {
    const QString gs = cellof(g, row, QStringLiteral("gs"));
    const QString gcl = cellof(g, row, QStringLiteral("gcl"));
    return (gs.isEmpty() || num::isNumeric(gs)) && cellof(g, row, QStringLiteral("fl")).isEmpty() &&
           (gcl.isEmpty() || num::val(gcl) == 0) && !istotal(g, row) && !haslinesunder(g, row);
}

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

    // ---- grids 11 and 13: what a typed cell decides for the line ----

    // Other fields of the line set with the typed one, each written
    // (stored and shown) and kept for the undo of the edit.
    void alongside(const QList<std::pair<QString, QString>>& fields) {
        QList<std::pair<int, QString>> before;
        for (const auto& [field, value] : fields) {
            const int c = columnof(g, field);
            if (c < 0 || g.text(row, c) == value) continue;
            before.append({c, g.text(row, c)});
            saveauxcell(s, g, n, QString(), QString(), row, c, value);
        }
        if (!before.isEmpty()) recordalongside(s, n, row, before);
    }

    // The 计算基础 of a formula: the formula in words, its codes named as
    // the unit names them and its row references by the lines of the table.
    QString basewords(const QString& formula) {
        if (!s.curunit) return formula;
        reports::BaseWords words(db(), *s.curunit);
        if (n == 13)
            words.uselines(QStringLiteral("hzb"), s.feesummaryfile);
        else
            words.uselines(calc::feetableshown(g));
        return words.words(formula);
    }

    // A formula typed: the 计算基础 describes it. A unit price typed: it is
    // the line's own price from now on, the formula its number, the rate
    // gone (it would take a share of the price typed) and the 计算基础 the
    // price; the amount is the quantity times the price. An amount typed on
    // a line whose amount is its own: the formula its number. While 撤消
    // puts a cell back, the cells it decided come back with it instead.
    void decideline(const QString& field) {
        if (undorestoring()) return;
        const QString value = text().trimmed();
        if (field == QLatin1String("gs")) {
            alongside({{QStringLiteral("gs1"), basewords(value)}});
        } else if (field == QLatin1String("dj")) {
            alongside({{QStringLiteral("gs"), value}, {QStringLiteral("fl"), value.isEmpty() ? cellof(g, row, QStringLiteral("fl")) : QString()},
                       {QStringLiteral("gs1"), value}});
        } else if (field == QLatin1String("je")) {
            alongside({{QStringLiteral("gs"), value}, {QStringLiteral("gs1"), value}});
        }
    }

    // ---- grid 11 ----

    void feetable() {
        // The columns stay where they are: an edit moves none of them.
        const QString field = fieldof(g, col);
        // Code, name, unit, kind and note are stored and change no amount.
        if (field.isEmpty() || field == QLatin1String("bl") || field == QLatin1String("mc") ||
            field == QLatin1String("dw") || field == QLatin1String("lb") || field == QLatin1String("note"))
            return;
        decideline(field);
        if (field == QLatin1String("gs") && text().isEmpty()) {
            const int dj = columnof(g, QStringLiteral("dj"));
            if (dj >= 0) g.setText(row, dj, QString());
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
        const QString field = fieldof(g, col);
        decideline(field);
        // The code too: the unit's tax and fees are the lines coded so.
        if (field == QLatin1String("bl") || field == QLatin1String("gs") || field == QLatin1String("fl") ||
            field == QLatin1String("je") || field == QLatin1String("hj"))
            calc::jfjs(s, QStringLiteral("hzb"), QString(), 1);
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

bool feecelltakestyping(const grid::GridData& g, int row, int col) {
    if (row < g.fixedRows() || row >= g.rowCount() || col < 1 || col >= g.colCount() - 1) return false;
    const QString field = fieldof(g, col);
    // Worked out by the table, or the line's place in it.
    static const QStringList workedout = {QStringLiteral("gs1"), QStringLiteral("rgf"), QStringLiteral("clf"),
                                          QStringLiteral("jxf"), QStringLiteral("glf"), QStringLiteral("lr"),
                                          QStringLiteral("id"),  QStringLiteral("layerid"), QStringLiteral("stid")};
    if (field.isEmpty() || workedout.contains(field)) return false;
    if (field == QLatin1String("je")) return ownamount(g, row);
    // A total line sums the others; a quota line (定额) is priced from the
    // sheet's division its formula names.
    if (field == QLatin1String("dj")) return !istotal(g, row) && cellof(g, row, QStringLiteral("lb")) != QStringLiteral("定额");
    return true;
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
