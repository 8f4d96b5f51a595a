/*
 * Lets one fee rule per library chapter and section be chosen for a whole sheet, and turns the
 * choices into fee lines (gcf) of the sheet's quota items. loaduniformfees builds the choice grid
 * from the library, uniformfeelist gives the choices of a cell, and applyuniformfees saves the
 * grid and has the fees calculated. Items find their grid row by chapter code. The lines written
 * here carry only a base expression and rates; their amounts come from applyfeeadjust, which works
 * on the session's current sheet. applyterrainfactor instead rewrites the rate of existing terrain
 * lines and applies the fees again.
 */
#include "conversions/installation_fees.h"

#include <QStringList>
#include <optional>
#include <vector>

#include "conversions/item_fee_adjust.h"
#include "platform/common/program_state.h"
#include "platform/common/row_colours.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/item_fee_choice.h"
#include "sheet/lower_tabs.h"
#include "sheet/refresh_row.h"

namespace gj::conversions {

namespace {

constexpr int kKindCol = 3;
const QString kItem = QStringLiteral("子目");
const QString kNone = QStringLiteral("无");
const QString kUserLine = QStringLiteral("自定义");
const QString kRules = QStringLiteral("DEAZJJFB1");
const QString kTerrainTotals = QStringLiteral("tbl工程综合地形增加系数");

// A closed library counts as none, so callers have a single null test to make.
db::Database* quotas(project::ProjectSession& s) {
    db::Database* q = s.libraries.quotalibdb.get();
    return q && q->isOpen() ? q : nullptr;
}

bool projectopen(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen(); }

bool hasterraintable(project::ProjectSession& s) {
    db::Database* q = quotas(s);
    return s.libraries.libhasauto || (q && q->hasTable(QStringLiteral("AUTO")));
}

// One library rule: base is the expression the fee is charged on, rate a percentage.
struct Rule {
    QString name, base;
    double rate = 0;
};

// Rules come in library order (ORD), which is also their order in the drop-down list. An empty
// result means that the chapter has no choice in this section.
std::vector<Rule> rules(db::Database& q, const QString& section, const QString& chapter) {
    std::vector<Rule> out;
    for (db::Recordset r = q.query(QStringLiteral("SELECT QFMC, QFJS, FL FROM DEAZJJFB1 WHERE LBMC = ? AND ZJID = ? "
                                                  "ORDER BY ORD"),
                                   {section, chapter});
         !r.eof(); r.moveNext())
        out.push_back({r.field(0).toString(), r.field(1).toString(), r.field(2).toDouble()});
    return out;
}

// The project's terrain factor total of a rule name or of a stid.
std::optional<double> terraintotal(project::ProjectSession& s, const QString& where, const QVariant& key) {
    // A missing table, row or value gives nullopt, so that callers can tell a missing factor from
    // a factor of 0.
    if (!projectopen(s) || !s.projectdb->hasTable(kTerrainTotals)) return std::nullopt;
    // A column name cannot be bound as a parameter, so where goes into the SQL as text: pass only
    // fixed names, as the callers do with 名称 and stid. The key is bound.
    const QVariant v =
        s.projectdb->scalar(QStringLiteral("SELECT 合计 FROM tbl工程综合地形增加系数 WHERE %1 = ?").arg(where), {key});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toDouble();
}

// The grid row of a chapter (column 0, compared without case); -1.
int chapterrow(const grid::GridData& g, const QString& chapter) {
    if (chapter.isEmpty()) return -1;
    return g.findRow(chapter.toLower(), g.fixedRows(), 0, Qt::CaseInsensitive);
}

QString number(double v) { return num::plainText(v); }

}  // namespace

void loaduniformfees(project::ProjectSession& s, grid::GridData& g, int mode) {
    grid::GridData::Rebuild rebuild(g);
    // The fixed counts go to 0 before the grid shrinks to one row and two columns, and are set
    // again once those exist.
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRowCount(1);
    g.setColCount(kFirstSectionCol);
    g.setFixedRows(1);
    g.setFixedCols(kFirstSectionCol);
    g.clearCells({0, 0, 0, kFirstSectionCol - 1});
    g.setRowTexts(0, 0, {QStringLiteral("章节号"), QStringLiteral("章节名称")});
    db::Database* q = quotas(s);
    if (!q || !q->hasTable(QStringLiteral("fbmc")) || !q->hasTable(kRules)) return;
    try {
        for (db::Recordset r = q->query(QStringLiteral("SELECT fbid, mc FROM fbmc ORDER BY id")); !r.eof();
             r.moveNext()) {
            const int row = g.appendRow();
            // This text is also the key for rules(), for the gcf queries and for chapterrow, so
            // changing how it is shown changes what is found.
            g.setText(row, 0, r.field(0).toString().toLower());
            g.setText(row, 1, r.field(1).toString());
        }
        // Sections in the order of their class number in the library.
        QStringList sections;
        for (db::Recordset r = q->query(
                 QStringLiteral("SELECT LBMC, sum(LB) FROM DEAZJJFB1 GROUP BY LBMC ORDER BY min(LB), LBMC"));
             !r.eof(); r.moveNext())
            sections << r.field(0).toString();
        // With three sections the grid has 5 columns, and the sections stand in columns 2, 3 and
        // 4.
        g.setColCount(kFirstSectionCol + int(sections.size()));
        for (int k = 0; k < sections.size(); ++k) g.setText(0, kFirstSectionCol + k, sections[k]);
        // Opening, each chapter shows the rule its items of the current
        // sheet carry now: "无" where they carry none, so that OK without a
        // change adds no fee to them.
        const QVariant unit = s.curunit ? QVariant(*s.curunit) : QVariant();
        for (int c = kFirstSectionCol; c < g.colCount(); ++c) {
            const QString section = g.text(0, c);
            for (int row = 1; row < g.rowCount(); ++row) {
                const QString chapter = g.text(row, 0);
                const std::vector<Rule> found = rules(*q, section, chapter);
                // The cell stays empty, which saveuniformfees reads as nothing to write.
                if (found.empty()) continue;
                QString choice = kNone;
                if (mode == 1 && projectopen(s)) {
                    // scalar takes the first row, so where items of one chapter carry different
                    // rules the line with the lowest stid decides what is shown.
                    const QVariant chosen = s.projectdb->scalar(
                        QStringLiteral("SELECT tz FROM gcf WHERE mc = ? AND zj = ? AND coalesce(tz, '') <> ? AND id IN "
                                       "(SELECT id FROM tjb WHERE glid = ? AND bg = ?) ORDER BY stid"),
                        {section, chapter, kUserLine, unit, s.cursheet});
                    if (chosen.isValid() && !chosen.isNull() && !chosen.toString().isEmpty()) choice = chosen.toString();
                }
                g.setText(row, c, choice);
            }
        }
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
    }
    // The chapters of the current sheet's quota items.
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    // Without section columns the range coloured below would run from column 2 back to column 1.
    if (!sheet || g.colCount() <= kFirstSectionCol) return;
    const QColor used = common::resolvecolour(common::programstate().rowcolours[2]);
    for (int r = sheet->fixedRows(); r < sheet->rowCount(); ++r) {
        if (sheet->text(r, kKindCol) != kItem) continue;
        const int row = chapterrow(g, sheet::quotachapter(s, *sheet, r));
        if (row >= 0) g.setBackColor({row, kFirstSectionCol, row, g.colCount() - 1}, used);
    }
}

QString uniformfeelist(project::ProjectSession& s, const grid::GridData& g, int row, int col) {
    db::Database* q = quotas(s);
    // The caption row and the two chapter columns have no list.
    if (!q || row < g.fixedRows() || row >= g.rowCount() || col < kFirstSectionCol || col >= g.colCount()) return {};
    std::vector<Rule> found;
    try {
        found = rules(*q, g.text(0, col), g.text(row, 0));
    } catch (const db::DbError&) {
        // Not told: the cell merely goes without a list.
        return {};
    }
    if (found.empty()) return {};
    const bool terrain = hasterraintable(s);
    QStringList items;
    bool hasnone = false;
    for (const Rule& r : found) {
        QString description;
        // Only these three bases get a text; a rule on another base is listed by its name alone
        // unless a terrain total describes it. A rate of 12.5 on rgfhj reads 人工费的(12.5%).
        const QString base = r.base.trimmed().toLower();
        const QString rate = number(r.rate);
        if (base == QLatin1String("rgfhj"))
            description = QStringLiteral("人工费的(") + rate + QStringLiteral("%)");
        else if (base == QLatin1String("jxfhj"))
            description = QStringLiteral("机械费的(") + rate + QStringLiteral("%)");
        else if (base == QLatin1String("rgfhj+jxfhj"))
            description = QStringLiteral("人工费+机械费的(") + rate + QStringLiteral("%)");
        if (terrain)
            if (const auto total = terraintotal(s, QStringLiteral("名称"), r.name))
                description = QStringLiteral("人工费+机械费的(") + number(*total) + QStringLiteral("%)");
        if (r.name == kNone) hasnone = true;
        items << r.name + QLatin1Char('\t') + description;
    }
    // "无" can thus be picked in each cell with rules. Where the library has no rule of that name,
    // saveuniformfees finds none and writes no line.
    if (!hasnone) items.prepend(kNone);
    return items.join(QLatin1Char('|'));
}

namespace {

// The section columns of a chapter row whose choice differs from the grid
// as it opened (all of them without it).
QList<int> changedsections(const grid::GridData& g, const grid::GridData* opened, int row) {
    // A cell outside the opened grid counts as changed, so it is written rather than skipped.
    QList<int> changed;
    for (int c = kFirstSectionCol; c < g.colCount(); ++c)
        if (!opened || row >= opened->rowCount() || c >= opened->colCount() || opened->text(row, c) != g.text(row, c))
            changed << c;
    return changed;
}

}  // namespace

// Goes through the items of the sheet, finds each one's grid row by chapter, removes its
// library-rule lines of the changed sections and inserts one line per chosen rule. Amounts are not
// calculated here, so applyfeeadjust has to follow.
int saveuniformfees(project::ProjectSession& s, const grid::GridData& g, const grid::GridData* opened) {
    grid::GridData* sheet = s.window.mstj(s.cursheet);
    db::Database* q = quotas(s);
    if (!sheet || !projectopen(s)) return 0;
    db::Database& db = *s.projectdb;
    // While sheet 10's tab is shown a line takes the class of its rule.
    const bool classes = s.tabvisible.visible.value(2, true);
    const bool terrain = hasterraintable(s);
    int written = 0;
    try {
        // One transaction spans all items, so a failure cannot leave an item with its old lines
        // gone and the new ones missing.
        db::Transaction tx(db);
        for (int r = sheet->fixedRows(); r < sheet->rowCount(); ++r) {
            if (sheet->text(r, kKindCol) != kItem) continue;
            const qint64 id = sheet::gridrowid(*sheet, r).value_or(0);
            if (id <= 0) continue;
            db::Recordset item = db.query(QStringLiteral("SELECT deid, hzlb1 FROM tjb WHERE id = ?"), {id});
            if (item.eof()) continue;
            const QVariant hzlb1 = item.field(1);
            const int row = chapterrow(g, sheet::quotachapter(s, *sheet, r));
            if (row < 0) continue;
            const QString chapter = g.text(row, 0);
            const QList<int> changed = changedsections(g, opened, row);
            // An item whose chapter kept its choices is neither touched nor counted.
            if (changed.isEmpty()) continue;
            // Without the opened grid the item loses its library-rule lines of every section,
            // otherwise only those of the changed ones. coalesce matters here: a null tz compared
            // with <> gives null, and such a line would escape the delete.
            if (!opened)
                db.execute(QStringLiteral("DELETE FROM gcf WHERE id = ? AND coalesce(tz, '') <> ?"), {id, kUserLine});
            else
                for (int c : changed)
                    db.execute(QStringLiteral("DELETE FROM gcf WHERE id = ? AND mc = ? AND coalesce(tz, '') <> ?"),
                               {id, g.text(0, c), kUserLine});
            ++written;
            if (!q) continue;
            for (int c : changed) {
                const QString choice = g.text(row, c);
                if (choice.isEmpty()) continue;
                const QString section = g.text(0, c);
                // If several rules share a name, the first in library order is taken.
                db::Recordset rule =
                    q->query(QStringLiteral("SELECT QFJS, FL, RGFL, CLFL, JXFL, QTFL, HzPage FROM DEAZJJFB1 WHERE "
                                            "LBMC = ? AND ZJID = ? AND QFMC = ? ORDER BY ORD"),
                             {section, chapter, choice});
                if (rule.eof()) continue;
                QStringList fields = {QStringLiteral("id"), QStringLiteral("zj"), QStringLiteral("lb"),
                                      QStringLiteral("mc"), QStringLiteral("tz"), QStringLiteral("js")};
                // The values have to stay in step with the field names above; rates are appended
                // to both lists together.
                QVariantList values = {id,      chapter, classes ? rule.field(6).toString() : QStringLiteral("子目费用"),
                                       section, choice,  rule.field(0).toString()};
                const char* rates[] = {"xs", "rgxs", "clxs", "jxxs", "glxs"};
                // Column 1 + k of the query belongs to rates[k]: FL to xs, RGFL to rgxs, and so on
                // to QTFL and glxs. A blank rate is left out of the insert, so the column keeps
                // the table's default instead of becoming 0.
                for (int k = 0; k < 5; ++k) {
                    const QVariant v = rule.field(1 + k);
                    if (v.isNull() || v.toString().trimmed().isEmpty()) continue;
                    fields << QString::fromLatin1(rates[k]);
                    values << v.toDouble();
                }
                // "无" is no fee: it never takes the terrain's rate. The
                // rate is the terrain row the item names, else the row of
                // the rule's name, which the cell's list shows.
                if (terrain && choice != kNone) {
                    std::optional<double> total;
                    if (!hzlb1.isNull() && !hzlb1.toString().isEmpty())
                        total = terraintotal(s, QStringLiteral("stid"), hzlb1);
                    if (!total) total = terraintotal(s, QStringLiteral("名称"), choice);
                    if (total) {
                        // xs is missing from the list when the rule's FL was blank; then it is
                        // added. With FL 10 and a terrain total of 15, the 10 already listed is
                        // overwritten and the line is stored with 15.
                        const int at = int(fields.indexOf(QStringLiteral("xs")));
                        if (at >= 0)
                            values[at] = *total;
                        else {
                            fields << QStringLiteral("xs");
                            values << *total;
                        }
                    }
                }
                insertfeeline(db, fields, values);
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return 0;
    }
    return written;
}

void applyuniformfees(project::ProjectSession& s, const grid::GridData& g, const grid::GridData* opened) {
    if (opened) {
        bool changed = false;
        // Stops at the first chapter with a changed section; one is enough to save.
        for (int row = g.fixedRows(); row < g.rowCount() && !changed; ++row)
            changed = !changedsections(g, opened, row).isEmpty();
        if (!changed) return;
    }
    saveuniformfees(s, g, opened);
    const int keep = s.cursheet;
    // Sheet 1 has to come first: its pass sets the bases and amounts of all the unit's fee lines
    // to 0, including those of sheet 10's items, and the pass for sheet 10 then fills these in
    // again.
    for (int sheetno : {1, 10}) {
        s.cursheet = sheetno;
        applyfeeadjust(s);
    }
    // Restored before the lower page is shown, so that the page belongs to the sheet the user is
    // on.
    s.cursheet = keep;
    sheet::seletab(s);
}

bool applyterrainfactor(project::ProjectSession& s) {
    if (!projectopen(s)) return false;
    db::Database& db = *s.projectdb;
    struct Line {
        QVariant stid;
        QString chapter, section;
    };
    // The lines are collected before any update, so gcf is not changed while a query on it is
    // still being read.
    std::vector<Line> lines;
    try {
        for (db::Recordset r =
                 db.query(QStringLiteral("SELECT stid, zj, mc FROM gcf WHERE tz = ? ORDER BY stid"), {kTerrainRule});
             !r.eof(); r.moveNext())
            lines.push_back({r.field(0), r.field(1).toString(), r.field(2).toString()});
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        // True although nothing was applied: the failure has been told, and false would make the
        // caller open the dialog.
        return true;
    }
    if (lines.empty()) return false;
    db::Database* q = quotas(s);
    try {
        // Both the library's chapter table and the project's factor table are needed; otherwise
        // every line takes the project-wide factor.
        const bool bychapter = q && q->hasTable(QStringLiteral("dsmc")) && db.hasTable(QStringLiteral("综合地形增加系数"));
        // A chapter without a factor of its own takes the project's, the
        // terrain row of the rule's name.
        const std::optional<double> projectwide = terraintotal(s, QStringLiteral("名称"), kTerrainRule);
        db::Transaction tx(db);
        for (const Line& l : lines) {
            std::optional<double> rate;
            if (bychapter) {
                QString chapter = l.chapter.trimmed();
                // Chapter "5" is looked up as "j5"; a code that is not a number is used as it
                // stands.
                if (num::isNumeric(chapter)) chapter.prepend(QLatin1Char('j'));
                const QVariant terrain =
                    q->scalar(QStringLiteral("SELECT id FROM dsmc WHERE zj = ? AND mc1 = ?"), {chapter, l.section});
                if (terrain.isValid() && !terrain.isNull()) {
                    const QVariant total =
                        db.scalar(QStringLiteral("SELECT 合计 FROM 综合地形增加系数 WHERE id = ?"), {terrain});
                    if (total.isValid() && !total.isNull()) rate = total.toDouble();
                }
            }
            if (!rate) rate = projectwide;
            // With neither a chapter factor nor a project-wide one the line keeps its rate.
            if (rate) db.execute(QStringLiteral("UPDATE gcf SET xs = ? WHERE stid = ?"), {*rate, l.stid});
        }
        tx.commit();
    } catch (const db::DbError& e) {
        ui::tellfailure(e);
        return true;
    }
    // Only xs has changed so far; this brings the fees of the current sheet up to date with it.
    applyfeeadjust(s);
    return true;
}

}  // namespace gj::conversions
