/*
 * Edits the main materials of one quota item in a grid whose changes are saved together on OK.
 * loadhs() must come first: it sets the item, forgets earlier deletions and fills the grid.
 * deleterows() only reads the database and notes the codes in m_deleted; ok() passes these with
 * the remaining rows to savemainmaterials. Cancel therefore drops edits and deletions alike.
 */
#include "conversions/forms/frmzchs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

namespace gj::conversions {

namespace {

// Column indexes follow the captions set in the constructor; loadhs() and rows() use the same
// order, so a moved column must be moved in all three.
constexpr int kCols = 7, kPriceCol = 4, kNoteCol = 6;
const QColor kPriceColour(255, 255, 200);

}  // namespace

Frmzchs::Frmzchs(project::ProjectSession& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_grid(1, kCols, 1, 0) {
    setObjectName(QStringLiteral("Frmzchs"));
    setWindowTitle(QStringLiteral("主材换算"));
    setModal(true);
    m_grid.setRowTexts(0, 0,
                       {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("规格型号"), QStringLiteral("单位"),
                        QStringLiteral("单价"), QStringLiteral("消耗量"), QStringLiteral("备注")});
    const int widths[kCols] = {1100, 2200, 1800, 700, 1000, 900, 1000};
    // Widths are in twips, 1440 to the inch: 1100 is about 73 pixels at 96 dpi.
    for (int c = 0; c < kCols; ++c) m_grid.setColWidthTwips(c, widths[c]);
    m_grid.setEditable(true);
    auto* layout = new QVBoxLayout(this);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    m_view->setMinimumSize(640, 260);
    layout->addWidget(m_view);
    auto* buttons = new QHBoxLayout;
    m_buttons[2] = new QPushButton(QStringLiteral("删除主材"), this);
    m_buttons[2]->setObjectName(QStringLiteral("Command1"));
    m_buttons[2]->setToolTip(QStringLiteral("删除子目中的主材或设备"));
    buttons->addWidget(m_buttons[2]);
    buttons->addStretch();
    const QStyle::StandardPixmap pictures[2] = {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton};
    const char* tips[2] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        m_buttons[i] = new QPushButton(style()->standardIcon(pictures[i]), {}, this);
        m_buttons[i]->setObjectName(QStringLiteral("Cmdsd(%1)").arg(i));
        m_buttons[i]->setToolTip(QString::fromUtf8(tips[i]));
        m_buttons[i]->setMinimumWidth(60);
        buttons->addWidget(m_buttons[i]);
    }
    layout->addLayout(buttons);
    connect(m_buttons[0], &QPushButton::clicked, this, [this] {
        // The dialog closes only after a successful save; a refusal leaves the grid and the noted
        // deletions in place for another try.
        if (ok()) accept();
    });
    connect(m_buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttons[2], &QPushButton::clicked, this, &Frmzchs::deleterows);
}

QPushButton* Frmzchs::button(int i) const { return i >= 0 && i < 3 ? m_buttons[i] : nullptr; }

void Frmzchs::loadhs(qint64 itemid) {
    m_itemid = itemid;
    m_deleted.clear();
    // The qualifier is needed because the member of the same name hides the free function.
    const std::vector<MainMaterialRow> listed = conversions::loadhs(m_session, itemid);
    {
        grid::GridData::Rebuild rebuild(m_grid);
        // One caption row, the listed materials, then blank rows for new ones: with 3 materials,
        // rows 1 to 3 are filled and the blank ones begin at row 4.
        m_grid.setRowCount(1 + int(listed.size()) + kNewMainMaterialRows);
        // Clears what an earlier load or edit left, so that old text does not reappear in the
        // blank rows.
        m_grid.clearCells({1, 0, m_grid.rowCount() - 1, kCols - 1});
        for (int r = 0; r < int(listed.size()); ++r) {
            const MainMaterialRow& m = listed[size_t(r)];
            m_grid.setRowTexts(r + 1, 0, {m.code, m.name, m.size, m.unit, m.price, m.consumption, m.note});
        }
        m_grid.setColComboList(kNoteCol, kSupplyChoices);
        m_grid.setBackColor({1, kPriceCol, m_grid.rowCount() - 1, kPriceCol}, kPriceColour);
    }
    m_grid.setCurrentCell(1, 0);
}

std::vector<MainMaterialRow> Frmzchs::rows() const {
    std::vector<MainMaterialRow> out;
    // Blank rows are included too, so the receiver has to expect rows with an empty code. Code,
    // price and consumption are trimmed; the other texts are passed as typed.
    for (int r = 1; r < m_grid.rowCount(); ++r)
        out.push_back({m_grid.text(r, 0).trimmed(), m_grid.text(r, 1), m_grid.text(r, 2), m_grid.text(r, 3),
                       m_grid.text(r, 4).trimmed(), m_grid.text(r, 5).trimmed(), m_grid.text(r, 6)});
    return out;
}

void Frmzchs::deleterows() {
    const grid::CellRange sel = m_grid.selection().normalized();
    // Goes from the bottom up because removing a row shifts those below it: for a selection of
    // rows 2 to 4 the order is 4, 3, 2. The bounds keep the caption row out and stay within the
    // grid.
    for (int r = std::min(sel.row2, m_grid.rowCount() - 1); r >= std::max(sel.row1, 1); --r) {
        const QString code = m_grid.text(r, 0).trimmed();
        if (code.isEmpty() || !m_session.projectdb) continue;
        // Only a code the item still holds (after the deletions already
        // taken) is deleted.
        const int held = m_session.projectdb
                             ->scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?"), {m_itemid, code})
                             .toInt();
        // Compares per code, as an item may hold the same code more than once. If it holds two and
        // one is already noted, 2 <= 1 is false and another row may go; after that 2 <= 2 skips
        // the rest. A newly typed code the item does not hold gives 0 <= 0 and its row stays.
        if (held <= int(m_deleted.count(code))) continue;
        m_deleted << code;
        m_grid.removeRows(r, 1);
    }
}

bool Frmzchs::ok() {
    if (const auto message = savemainmaterials(m_session, m_itemid, rows(), m_deleted)) {
        ui::tell(*message, ui::Style::Exclamation);
        return false;
    }
    return true;
}

void showmainmaterials(project::ProjectSession& s, qint64 itemid) {
    // The dialog is filled before exec() shows it, and the focus is put on the grid so that typing
    // can begin at once.
    Frmzchs dialog(s, QApplication::activeWindow());
    dialog.loadhs(itemid);
    dialog.view()->setFocus();
    dialog.exec();
}

}  // namespace gj::conversions
