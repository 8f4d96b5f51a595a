/*
 * Lists the materials of one opened library in a grid and hands the current row to the window that
 * asked for it. dkdek opens the library; after that the chapter, prepare and search calls each
 * build a query and pass it to xzjg, which alone fills the grid. dispatchpick and replacepick meet
 * in handover, where the target number selects the receiver. Before a library is open, listings
 * come out empty.
 */
#include "prices/material_picker.h"

#include "conversions/command_hooks.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "prices/command_hooks.h"

namespace gj::prices {

namespace {

// The titles must keep the order of the select in xzjg; picked and findmaterial address these
// columns by number.
const QString kHeader = QStringLiteral(
    "  |<材机编号 |<名称                        |<型号规格       |<单位  |<定额单价|<市场单价|材机类别");
// Right after a library is opened, before the first listing.
const QString kOpenedHeader = QStringLiteral(
    "  |<材机编号 |<名称                        |<型号规格       |<单位  |<定额单价|<市场单价|<内部单价|材机类别");

// A NULL becomes an empty cell, and doubles are formatted by num::plainText instead of by
// QVariant.
QString celltext(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return num::plainText(v.toDouble());
    return v.toString();
}

}  // namespace

MaterialPicker::MaterialPicker() : m_list(std::make_unique<grid::GridData>()) { setheader(true); }

MaterialPicker::~MaterialPicker() = default;

void MaterialPicker::setheader(bool internalprice) {
    grid::GridData& g = *m_list;
    g.setFixedRows(1);
    g.setFixedCols(1);
    // The column count has to match the format string: nine titles with the internal price, eight
    // without.
    g.setColCount(internalprice ? 9 : 8);
    g.applyFormatString(internalprice ? kOpenedHeader : kHeader);
}

// Opens the library into a local object and swaps it in only after the table check and the chapter
// reading succeeded, so a failed open keeps the previous library, chapters and listing.
bool MaterialPicker::dkdek(const QString& path) {
    auto d = std::make_unique<db::Database>();
    QList<MaterialChapter> chapters;
    try {
        d->open(path, db::OpenMode::ReadOnly);
        if (!d->hasTable(QStringLiteral("cjb"))) return false;
        chapters = materialchapters(*d, true);
    } catch (const db::DbError&) {
        return false;
    }
    m_db = std::move(d);
    m_path = path;
    m_chapters = chapters;
    m_listed.clear();
    m_title = QStringLiteral("【") + common::filetitle(path) + QStringLiteral("】");
    {
        grid::GridData::Rebuild r(*m_list);
        // Only the heading row stays; materials appear with the first listing.
        m_list->setRowCount(1);
        setheader(true);
    }
    return true;
}

void MaterialPicker::xzjg(const MaterialQuery& query) {
    grid::GridData& g = *m_list;
    // Remembers the chapter only for a chapter listing; a search or class listing clears it.
    m_listed = query.kind == MaterialQuery::Chapter ? query.value.toString() : QString();
    {
        grid::GridData::Rebuild r(g);
        g.setRowCount(1);
        setheader(false);
        if (m_db && query.kind != MaterialQuery::None) {
            try {
                // Only the fixed condition text from where() is placed into the SQL; the value
                // itself is bound.
                db::Recordset rs = m_db->query(
                    QStringLiteral("select cjid,mc,xhgg,dw,dedj,scdj,cjlb from cjb where %1 order by rowid")
                        .arg(query.where()),
                    {query.parameter()});
                for (; !rs.eof(); rs.moveNext()) {
                    const int row = g.appendRow();
                    // Field 0 goes to column 1, since column 0 is the fixed one; cjlb, field 6,
                    // lands in column 7.
                    for (int c = 0; c < 7; ++c) g.setText(row, c + 1, celltext(rs.field(c)));
                }
            } catch (const db::DbError&) {
                // An error halfway drops the rows already added, so a partial listing is not shown
                // as a whole one.
                g.setRowCount(1);
            }
        }
        // Comes after setheader, so that the kept widths apply to the columns it has just set up.
        grid::restorecolumnwidths(g, widths);
    }
    if (g.rowCount() > 1) g.setCurrentCell(1, std::max(1, g.currentCol()));
}

// Goes from heading to key, so a repeated heading shows its first chapter; showchapter takes the
// key and reaches the later ones. An unknown heading leaves the current listing in place.
void MaterialPicker::xz(int kind, const QString& heading) {
    if (kind != 1 || !m_db) return;
    QVariant sybid;
    try {
        sybid = chapterofheading(*m_db, heading);
    } catch (const db::DbError&) {
        return;
    }
    if (sybid.isNull()) return;
    xzjg({MaterialQuery::Chapter, sybid});
}

void MaterialPicker::showchapter(const QString& sybid) { xzjg({MaterialQuery::Chapter, sybid}); }

// Takes the first code that begins with the text, ignoring case. An empty text would match the
// first row, which is why preparechapter tests for it.
bool MaterialPicker::selectcode(const QString& code) {
    grid::GridData& g = *m_list;
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.text(r, 1).startsWith(code, Qt::CaseInsensitive)) {
            g.setCurrentCell(r, std::max(1, g.currentCol()));
            return true;
        }
    return false;
}

void MaterialPicker::prepareresource(const QString& text, const QString& code) {
    caption = text;
    m_treeshown = true;
    // Drops the last two characters to list the neighbours of a code: "clf001" lists the codes
    // beginning with "clf0". A code of two characters or fewer leaves an empty prefix.
    xzjg({MaterialQuery::CodePrefix, code.left(std::max<qsizetype>(0, code.size() - 2))});
}

void MaterialPicker::preparemachines() {
    caption = kAddMachineCaption;
    m_treeshown = false;
    xzjg({MaterialQuery::Class, 3});
}

void MaterialPicker::preparechapter(const QString& heading, const QString& cjid) {
    m_treeshown = true;
    xz(1, heading);
    if (!cjid.isEmpty()) selectcode(cjid);
}

// Reads the record back from the grid's cells. The column numbers fit the eight-column listing;
// under the wider opening header there are no data rows to pick. A row outside the data gives a
// record with an empty cjid, which handover takes as nothing to do.
libraries::PickedMaterial MaterialPicker::picked(int row) const {
    libraries::PickedMaterial m;
    const grid::GridData& g = *m_list;
    if (row < 1 || row >= g.rowCount()) return m;
    m.cjid = g.text(row, 1);
    m.mc = g.text(row, 2);
    m.xhgg = g.text(row, 3);
    m.dw = g.text(row, 4);
    const auto number = [&](int c) -> QVariant {
        // A cell that holds no number becomes a null value and not 0, so an empty price stays
        // empty.
        const auto v = num::numberOf(g.text(row, c));
        return v ? QVariant(*v) : QVariant();
    };
    m.dedj = number(5);
    m.scdj = number(6);
    m.cjlb = number(7);
    return m;
}

void MaterialPicker::dispatchpick(int target) { handover(target, false); }
void MaterialPicker::replacepick(int target) { handover(target, true); }

void MaterialPicker::handover(int target, bool replace) {
    const libraries::PickedMaterial m = picked(m_list->currentRow());
    if (m.cjid.isEmpty()) return;
    const int lb = replace ? 2 : 1;
    switch (target) {
    case 1:
        if (receivers.quotalibrary) receivers.quotalibrary(lb, m);
        return;
    case 2:
        return;  // the bill library window takes no material
    case 3:
        if (receivers.pricelibrary) receivers.pricelibrary(lb, m);
        return;
    case 8:
        // Targets 8 and 9 make no difference between adding and replacing, and target 9 receives
        // only the code.
        if (const auto& hook = conversions::commandhooks().frmhspick) hook(m);
        return;
    case 9:
        if (const auto& hook = commandhooks().frmdfsaddjx) hook(m.cjid);
        return;
    default:
        // The caption steers the result here and is more than a title: 1 is sent only for a pick
        // that does not replace and was opened under kAddMaterialCaption, 2 in every other case.
        if (receivers.project) receivers.project(!replace && caption == kAddMaterialCaption ? 1 : 2, m);
        return;
    }
}

void MaterialPicker::entercell(int row, int col) {
    // The heading row is not counted, so a grid of 21 rows reports 共20行.
    m_status = QStringLiteral("共%1行,%2行,%3列").arg(m_list->rowCount() - 1).arg(row).arg(col);
}

void MaterialPicker::search(const QString& record, const QString& characters) {
    // Listings made by the search also go through xzjg, so they clear the remembered chapter and
    // refill the grid before findmaterial looks through it.
    findmaterial(record, characters, m_search, *m_list, [this](const MaterialQuery& q) { xzjg(q); });
}

}  // namespace gj::prices
