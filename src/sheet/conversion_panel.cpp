/*
 * Fills the conversion panel for one quota: the view in s.lowertabs.conversion, the condition list
 * in grid 7 and the mix list in grid 14. loadconversionpanel resets the view, finds the quota in
 * the library and lets Panel turn each conversion rule into a frame with its controls. recorded
 * then lays the conversions stored for the sheet's current row over those defaults. The order
 * matters, because recorded ticks condition rows by position and replaces the coefficients of 1
 * set earlier. Database errors are swallowed step by step, so a failed read leaves its part of the
 * panel empty or partly filled.
 */
#include "sheet/conversion_panel.h"

#include "conversions/conversion_record.h"
#include "conversions/mix_step_conversion.h"

#include <optional>

#include "platform/common/program_state.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/lower_tab_view.h"
#include "sheet/refresh_row.h"
#include "sheet/sheet_loader.h"

namespace gj::sheet {

namespace {

// The option "配合比换算显示所有材料": every mix of the library is offered.
constexpr int kAllMixesOption = 35;
// The hex value holds the same colour with blue in the high byte: C8 is blue 200, the two FF are
// green and red 255.
const QColor kCurrentMix(255, 255, 200);  // &HC8FFFF

// Only DbError is swallowed; other exceptions pass through, and whatever f had set before the
// throw stays set.
template <typename F>
void quietly(F&& f) {
    try {
        f();
    } catch (const db::DbError&) {
    }
}

// Anything but an empty text, "0" or "False" in any case counts as set, so "1", "-1" and "True"
// all do.
bool yes(const QString& flag) {
    const QString f = flag.trimmed();
    return !f.isEmpty() && f != QLatin1String("0") &&
           f.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

// One library resource as "cjid\mc\dw\dedj"; empty when it is not there.
QString resourceline(db::Database& quotas, const QString& code) {
    // Also stays empty when the query fails, since it is assigned only after all four fields are
    // read.
    QString line;
    quietly([&] {
        db::Recordset r =
            quotas.query(QStringLiteral("SELECT cjid, mc, dw, dedj FROM cjb WHERE cjid = ?"), {code});
        if (r.eof()) return;
        QStringList parts;
        for (int i = 0; i < 4; ++i) parts << detail::celltext(r.field(i));
        line = parts.join(QLatin1Char('\\'));
    });
    return line;
}

// Carries the targets that the rule handlers share during one load. Either grid may be null: the
// frame flags and texts of the view are still set, and only the list is left out.
struct Panel {
    project::ProjectSession& s;
    db::Database& quotas;
    ConversionPanelView& v;
    grid::GridData* conditions;
    grid::GridData* mixes;
    bool mixshown = false;

    // A rule without an id is skipped and does not show the frame. Rows are appended in the order
    // of the calls, which recorded relies on when it ticks them by position.
    void condition(const QString& id, const QString& text) {
        if (id.isEmpty()) return;
        v.frames[3] = true;
        if (!conditions) return;
        // One row a rule; no empty row with a box after the last one.
        const int row = conditions->appendRow();
        conditions->setText(row, 1, id);
        conditions->setText(row, 2, text);
        conditions->setCheck(grid::CellRange::cell(row, 0), grid::CheckState::Cleared);
    }

    // Only the first mix rule of a quota is shown; mixshown turns later ones away. The mix in use
    // is the text before the first bar, cut at its first space: "A12 x|B7" gives "A12".
    void mix(const QString& hsnr) {
        if (mixshown) return;
        mixshown = true;
        v.frames[1] = true;
        QString current = hsnr.section(QLatin1Char('|'), 0, 0);
        current = current.section(QLatin1Char(' '), 0, 0).trimmed();
        v.before = resourceline(quotas, current);
        if (!mixes) return;
        if (mixes->colCount() != 5) mixgridlayout(*mixes);
        // The list is rebuilt only when the mix in use is not in it, so rows left from an earlier
        // load are kept when they already offer that mix.
        if (mixes->findRow(current, 1, 0) < 0) {
            mixes->setRowCount(1);
            quietly([&] {
                // The fifth value of a candidate goes third, under 规格, which moves the unit and
                // the price one column to the right.
                for (const QStringList& line : conversions::mixcandidates(quotas, hsnr, s.optionflags[kAllMixesOption] != 0))
                    mixes->setRowTexts(mixes->appendRow(), 0, {line.value(0), line.value(1), line.value(4),
                                                               line.value(2), line.value(3)});
            });
        }
        mixes->setEditable(false);
        // Stays -1 when the candidates do not include the mix in use; then no row is coloured or
        // selected.
        v.mixrow = mixes->findRow(current, 1, 0);
        if (v.mixrow >= 0) {
            mixes->setBackColor({v.mixrow, 0, v.mixrow, mixes->colCount() - 1}, kCurrentMix);
            mixes->setCurrentCell(v.mixrow, 0);
            mixes->showRow(v.mixrow);
        }
        s.lowertabs.focussheet = true;
    }

    // Unlike mix, this has no guard: a later step rule overwrites the base and the text of an
    // earlier one, while boxes 9 and 6 keep their value if the later rule brings no step or no
    // merge id. Box 7 joins the rule text and the base, so "T" with base "50" reads "T=50".
    void step(const QString& key, const QString& tsxx, const QString& hsnr) {
        v.frames[2] = true;
        v.steptag = key;
        const conversions::StepRule rule = conversions::parsesteprule(tsxx, hsnr);
        const QString& base = rule.base;
        v.texhs[8] = base;
        if (!rule.step.isEmpty()) v.texhs[9] = rule.step;
        v.texhs[7] = tsxx + QLatin1Char('=') + base;
        if (const QString merge = rule.mergeid; !merge.isEmpty())
                quietly([&] {
                    // The rule names the quota by its library id, but the box shows its code; with
                    // no such quota the box is left as it was.
                    const QVariant deh = quotas.scalar(QStringLiteral("SELECT deh FROM deb WHERE id = ?"),
                                                       {merge.toDouble()});
                    if (deh.isValid() && !deh.isNull()) v.texhs[6] = deh.toString();
                });
    }
};

// The row's recorded conversions (hsb) into their controls.
void recorded(project::ProjectSession& s, ConversionPanelView& v, grid::GridData* conditions) {
    // Needs the sheet's cursor on a data row that has an id; on a header row or outside the grid
    // the panel keeps its defaults.
    const grid::GridData* sheet = s.window.mstj(s.cursheet);
    if (!sheet) return;
    const int row = sheet->currentRow();
    if (row < sheet->fixedRows() || row >= sheet->rowCount()) return;
    const auto id = gridrowid(*sheet, row);
    if (!id) return;
    quietly([&] {
        for (const conversions::ConversionRecord& rec : conversions::conversionrecords(*s.projectdb, *id)) {
            const QString& nr = rec.text;
            const QStringList parts = nr.split(QLatin1Char('\\'));
            switch (rec.kind) {
                // Parts 0 to 3 fill boxes 1 to 4.
                case 0:
                    // A unit-price coefficient other than 1 is recorded
                    // alone: the boxes it leaves empty show 1.
                    for (int i = 0; i < 4; ++i)
                        v.texhs[size_t(i) + 1] =
                            parts.value(i).trimmed().isEmpty() ? QStringLiteral("1") : parts.at(i);
                    break;
                case 1:
                    v.after = nr;
                    v.aftertag = QStringLiteral("1");
                    break;
                case 2:
                    v.texhs[5] = parts.value(0);
                    v.mergerelated = yes(parts.value(1));
                    v.decreasebelow = yes(parts.value(2));
                    break;
                // Flag i belongs to grid row 1 + i, below the header, for at most ten flags:
                // "1\0\1" ticks rows 1 and 3 and clears row 2. The rules must therefore already be
                // listed, in the same order as when the flags were recorded.
                case 3:
                    for (int i = 0; i < 10 && i < parts.size(); ++i)
                        if (conditions && 1 + i < conditions->rowCount())
                            conditions->setCheck(
                                grid::CellRange::cell(1 + i, 0),
                                yes(parts.at(i)) ? grid::CheckState::Ticked : grid::CheckState::Cleared);
                    break;
                case 4:
                    v.frames[4] = true;
                    for (const QString& item : nr.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                        // The first character of an item is its choice flag and the rest its text:
                        // "1A|0B" lists A as chosen and B as not chosen.
                        v.contents << item.mid(1);
                        v.chosen << (item.left(1) == QLatin1String("1"));
                    }
                    break;
                default:
                    break;
            }
        }
    });
}

}  // namespace

// Also drops the listed rules, as it sets the grid back to its header row. Hidden column 1 keeps
// the rule id beside each box.
void conditionsgridlayout(grid::GridData& g) {
    g.setColCount(3);
    g.setRowCount(1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setRowTexts(0, 0, {QStringLiteral("选择"), QStringLiteral("编号"), QStringLiteral("换算条件")});
    g.setCheckBoxCol(0, true);
    g.setColHidden(1, true);
    g.setColWidthTwips(0, 500);
    g.setColWidthTwips(2, 4000);
}

// Sets the grid back to its header too, so candidates have to be filled in again afterwards. The
// column order must match the one in which Panel::mix writes its rows.
void mixgridlayout(grid::GridData& g) {
    g.setColCount(5);
    g.setRowCount(1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    // The grade (规格) beside the name tells the grades of a mix apart.
    g.setRowTexts(0, 0,
                  {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                   QStringLiteral("单价")});
    const int widths[] = {900, 1500, 1200, 600, 900};
    for (int c = 0; c < 5; ++c) g.setColWidthTwips(c, widths[c]);
    g.setColFormat(4, QStringLiteral("0.00"));
    g.setColAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    g.setEditable(false);
}

void loadconversionpanel(project::ProjectSession& s, const QString& key) {
    ConversionPanelView& v = s.lowertabs.conversion;
    v = ConversionPanelView{};
    db::Database* quotas =
        s.libraries.quotalibdb && s.libraries.quotalibdb->isOpen() ? s.libraries.quotalibdb.get() : nullptr;
    QVariant quotaid;
    if (quotas)
        quietly([&] {
            // With libversionflag the key is an id and must be numeric; other text leaves quotaid
            // invalid, which ends the load below. Without it the key is the quota code.
            if (s.libraries.libversionflag) {
                double n = 0;
                if (num::isNumeric(key, &n))
                    quotaid = quotas->scalar(QStringLiteral("SELECT id FROM deb WHERE id = ?"), {n});
            } else {
                quotaid = quotas->scalar(QStringLiteral("SELECT id FROM deb WHERE deh = ?"), {key});
            }
        });
    if (!quotas || !quotaid.isValid() || quotaid.isNull()) return;  // hidden, apply and cancel disabled
    v.found = true;
    for (int i = 1; i <= 4; ++i) v.texhs[size_t(i)] = QStringLiteral("1");
    grid::GridData* conditions = s.window.mstj(7);
    grid::GridData* mixes = s.window.mstj(14);
    if (conditions) {
        if (conditions->colCount() != 3 || conditions->fixedRows() != 1) conditionsgridlayout(*conditions);
        conditions->setRowCount(1);  // the header; the rules follow
    }
    // Region 5 skips the library's rules, yet the row's recorded conversions are still shown.
    if (common::programstate().region.regioncode != QLatin1String("5")) {
        Panel p{s, *quotas, v, conditions, mixes};
        quietly([&] {
            for (db::Recordset r = quotas->query(
                     QStringLiteral(
                         "SELECT id, zmid, hslb, tsxx, hsnr FROM hsxx WHERE zmid = ? ORDER BY rowid"),
                     {quotaid});
                 !r.eof(); r.moveNext()) {
                const QString kind = r.text(QStringLiteral("hslb")).trimmed();
                const QString tsxx = r.text(QStringLiteral("tsxx"));
                const QString hsnr = r.text(QStringLiteral("hsnr"));
                // Kinds 1 and 17 are both conditions; a kind not named here adds nothing to the
                // panel.
                if (kind == QLatin1String("1") || kind == QLatin1String("17"))
                    p.condition(r.text(QStringLiteral("id")), tsxx);
                else if (kind == QLatin1String("2"))
                    p.mix(hsnr);
                else if (kind == QLatin1String("4"))
                    p.step(key, tsxx, hsnr);
            }
        });
    }
    // Has to come last: it needs the condition rows in place and overwrites the default
    // coefficients.
    recorded(s, v, conditions);
}

}  // namespace gj::sheet
