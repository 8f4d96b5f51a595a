/*
 * Lets the user set target amounts for a unit and scales its prices or consumptions towards them.
 * The amounts live in m_cells and the widget grid is only their picture: an edit goes through
 * celledited() into m_cells, the engine works out the related cells, and showgrid() draws
 * everything again. start() and restore() pass m_cells and the current options to the engine and
 * then redraw. m_filling separates the dialog's own writes to the grid from the user's, as both
 * raise itemChanged.
 */
#include "conversions/forms/frmtzzj.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"

namespace gj::conversions {

namespace {
const QColor kEditable(240, 248, 255);
// The amounts' five columns and what 开始调价 did.
constexpr int kColumns = 6;
const QString kChangeCaption = QStringLiteral("实际调整(%)");

// An amount of the opening or the latest one, in yuan with its cents (the
// grid's cells keep the amount itself for the spread).
QString shownamount(const QString& amount) {
    double v = 0;
    return num::isNumeric(amount, &v) ? num::format(v, QStringLiteral("0.00")) : amount;
}
}

Frmtzzj::Frmtzzj(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmtzzj"));
    setWindowTitle(QStringLiteral("工程造价调整"));
    auto* layout = new QVBoxLayout(this);

    m_grid = new QTableWidget(9, kColumns, this);
    m_grid->setObjectName(QStringLiteral("mstj(16)"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 110);
    for (int c = 1; c < kColumns; ++c) m_grid->setColumnWidth(c, 105);
    // Column 0 takes 110 pixels and the other five 105 each; with 6 to spare the grid is at least
    // 641 wide, so the columns fit without scrolling.
    m_grid->setMinimumWidth(110 + 105 * (kColumns - 1) + 6);
    m_grid->setMinimumHeight(m_grid->rowHeight(0) * 9 + 6);
    layout->addWidget(m_grid);

    auto* way = new QGroupBox(QStringLiteral("调整方式"), this);
    auto* waylayout = new QVBoxLayout(way);
    m_byprice = new QRadioButton(QStringLiteral("按单价调整(对所有的工料机的市场价格按设置的系数进行调整)"), way);
    m_bycoefficient = new QRadioButton(QStringLiteral("按系数调整(对所有的工料机的消耗量按设置的系数进行调整)"), way);
    m_byprice->setObjectName(QStringLiteral("Option1(0)"));
    m_bycoefficient->setObjectName(QStringLiteral("Option1(1)"));
    auto* ways = new QButtonGroup(this);
    ways->addButton(m_byprice);
    ways->addButton(m_bycoefficient);
    m_byprice->setChecked(true);
    waylayout->addWidget(m_byprice);
    waylayout->addWidget(m_bycoefficient);
    auto* checks = new QGridLayout;
    const char* const captions[] = {"主材设备不参与调价", "甲供材不参与调价", "还原市场单价与定额价相同",
                                    "还原调整的消耗量系数=1"};
    for (int i = 0; i < 4; ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf8(captions[i]), way);
        m_checks[i]->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        checks->addWidget(m_checks[i], i / 2, i % 2);
    }
    m_checks[0]->setChecked(true);
    m_checks[1]->setChecked(true);
    // 按单价调整 was ticked before its toggled handler is connected, so the handler has not run and the
    // matching state of this box is set by hand.
    m_checks[3]->setEnabled(false);
    waylayout->addLayout(checks);
    layout->addWidget(way);

    auto* entry = new QHBoxLayout;
    m_yuan = new QRadioButton(QStringLiteral("调整报价(元)"), this);
    m_percent = new QRadioButton(QStringLiteral("调价系数(%)"), this);
    m_yuan->setObjectName(QStringLiteral("Option2(0)"));
    m_percent->setObjectName(QStringLiteral("Option2(1)"));
    auto* entries = new QButtonGroup(this);
    entries->addButton(m_yuan);
    entries->addButton(m_percent);
    m_yuan->setChecked(true);
    entry->addWidget(m_yuan);
    entry->addWidget(m_percent);
    entry->addStretch();
    entry->addWidget(new QLabel(QStringLiteral("最新造价:"), this));
    m_latest = new QLabel(this);
    m_latest->setObjectName(QStringLiteral("Label2"));
    m_latest->setMinimumWidth(120);
    entry->addWidget(m_latest);
    layout->addLayout(entry);
    m_outcome = new QLabel(this);
    m_outcome->setObjectName(QStringLiteral("Label3"));
    m_outcome->setTextFormat(Qt::PlainText);
    layout->addWidget(m_outcome);

    auto* buttons = new QHBoxLayout;
    auto* backupbutton = new QPushButton(QStringLiteral("备份工程"), this);
    m_start = new QPushButton(QStringLiteral("开始调价"), this);
    auto* restorebutton = new QPushButton(QStringLiteral("还原调价"), this);
    auto* closebutton = new QPushButton(QStringLiteral("关闭"), this);
    backupbutton->setObjectName(QStringLiteral("Command1(0)"));
    m_start->setObjectName(QStringLiteral("Command1(1)"));
    restorebutton->setObjectName(QStringLiteral("Command1(2)"));
    closebutton->setObjectName(QStringLiteral("Command1(3)"));
    // 开始调价 stays disabled until celledited() has taken over a changed target.
    m_start->setEnabled(false);
    for (QPushButton* b : {backupbutton, m_start, restorebutton, closebutton}) {
        // In a QDialog the Enter key presses an auto-default button; switching this off keeps
        // Enter from starting a backup or an adjustment by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(backupbutton, &QPushButton::clicked, this, &Frmtzzj::backup);
    connect(m_start, &QPushButton::clicked, this, &Frmtzzj::start);
    connect(restorebutton, &QPushButton::clicked, this, &Frmtzzj::restore);
    connect(closebutton, &QPushButton::clicked, this, &QDialog::accept);
    // Each way of adjusting has its own restoring option: box 2 belongs to prices, box 3 to
    // coefficients. A disabled box keeps its tick, which options() takes into account.
    connect(m_byprice, &QRadioButton::toggled, this, [this](bool on) {
        m_checks[2]->setEnabled(on);
        m_checks[3]->setEnabled(!on);
    });
    // The two buttons exclude each other, so the toggled signal of this one reports a switch in
    // either direction.
    connect(m_yuan, &QRadioButton::toggled, this, [this] { editablecolumn(); });
    connect(m_grid, &QTableWidget::itemChanged, this, &Frmtzzj::celledited);

    // The cells must be loaded before showgrid(), which reads them and creates the grid's items.
    m_cells = opentargetprice(session);
    showgrid();
}

QCheckBox* Frmtzzj::check(int i) const { return i >= 0 && i < 4 ? m_checks[i] : nullptr; }

TargetOptions Frmtzzj::options() const {
    TargetOptions o;
    o.bycoefficient = m_bycoefficient->isChecked();
    o.keepmainequipment = m_checks[0]->isChecked();
    o.keepownersupplied = m_checks[1]->isChecked();
    // A tick counts only while its box is enabled. With box 2 ticked, switching to 按系数调整 makes
    // restoreprices false; switching back makes it true again without another click.
    o.restoreprices = m_checks[2]->isEnabled() && m_checks[2]->isChecked();
    o.restorecoefficients = m_checks[3]->isEnabled() && m_checks[3]->isChecked();
    return o;
}

void Frmtzzj::showgrid() {
    // setText, setTextAlignment and setBackground each raise itemChanged; without the flag
    // celledited() would take these writes for user input and call showgrid() again.
    m_filling = true;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            // Columns 0 to 4 come from m_cells and column 5 from m_change, whose element 0 is not
            // shown because row 0 carries the caption.
            const QString& text = c < 5 ? m_cells[size_t(r)][size_t(c)]
                                  : r == 0 ? kChangeCaption
                                           : m_change[size_t(r)];
            // Only the display of columns 1 and 2 is formatted; m_cells keeps the full amount for
            // the engine. The target columns 3 and 4 are shown as they stand.
            item->setText(r > 0 && (c == 1 || c == 2) ? shownamount(text) : text);
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r == 0) {
                item->setTextAlignment(Qt::AlignCenter);
                item->setBackground(palette().button());
            }
        }
    m_latest->setText(shownamount(m_cells[1][2]));
    m_filling = false;
    // Called after the flag is cleared because editablecolumn() sets and clears m_filling itself;
    // called earlier, it would end the protection of the fill.
    editablecolumn();
}

void Frmtzzj::editablecolumn() {
    m_filling = true;
    // Column 3 holds the target in yuan and column 4 the percent. One of them is open at a time,
    // so a target is entered in a single form.
    const int editable = m_yuan->isChecked() ? 3 : 4;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item) continue;
            const bool on = r > 0 && c == editable;
            // Changing flags or background raises itemChanged too, hence the guard around this
            // loop. Row 0 stays read-only and keeps its header colour.
            item->setFlags(on ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            if (r > 0) item->setBackground(on ? QBrush(kEditable) : QBrush());
        }
    m_filling = false;
}

void Frmtzzj::celledited(QTableWidgetItem* item) {
    if (m_filling || !item) return;
    const int r = item->row(), c = item->column();
    if (r < 1 || (c != 3 && c != 4)) return;
    // The new text is stored before the engine is called, and the old one goes along so that the
    // engine can compare the two.
    const QString old = m_cells[size_t(r)][size_t(c)];
    m_cells[size_t(r)][size_t(c)] = item->text();
    const bool changed = c == 3 ? targetyuanedited(m_cells, r, old) : targetpercentedited(m_cells, r, old);
    if (changed) m_start->setEnabled(true);
    // Redrawn even when the edit changed nothing, so the grid shows what m_cells holds and not
    // what was typed.
    showgrid();
}

void Frmtzzj::type(int r, int c, const QString& text) {
    // Setting the item's text raises itemChanged, so this takes the same path through celledited()
    // as typing by hand. A missing or read-only cell is left alone.
    if (QTableWidgetItem* item = m_grid->item(r, c); item && (item->flags() & Qt::ItemIsEditable)) item->setText(text);
}

void Frmtzzj::start() {
    // The last run's changes and outcome are cleared first, so a failed run does not leave them
    // standing beside the new amounts.
    m_change = {};
    m_outcome->clear();
    try {
        const TargetResult result = applytargetprice(m_session, m_cells, options());
        m_change = result.change;
        m_outcome->setText(targetresulttext(result));
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("调价未能完成：\n"));
    }
    // Outside the try block, so the grid is redrawn after a database failure as well.
    showgrid();
}

void Frmtzzj::restore() {
    // The changes of an earlier adjustment no longer describe the restored amounts, so column 5 is
    // emptied.
    m_change = {};
    m_outcome->clear();
    try {
        restoretargetprice(m_session, m_cells, options());
    } catch (const db::DbError& e) {
        ui::tellfailure(e, QStringLiteral("还原调价未能完成：\n"));
    }
    showgrid();
}

void Frmtzzj::backup() { backupproject(m_session, files::ProgramFolder::home()); }

}  // namespace gj::conversions
