/*
 * Runs two modal conversion dialogs and installs the hooks that open them. Forhs1 works on its own
 * RuleDialog: handlers write input into m_state, the conversion functions change it after clicks,
 * and the fill methods redraw the widgets from it. m_filling keeps the entry list and product
 * handlers from taking a redraw for user input. Its accept collects the controls and closes only
 * if confirmruleconversion agrees. Frmjl1 uses a ProductChain to offer types and methods, and its
 * accept hands the checked ids to exchangeallproducts.
 */
#include "conversions/forms/forhs1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "conversions/semi_finished.h"
#include "platform/common/program_state.h"
#include "platform/grid/grid_view.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/refresh_row.h"
#include "sheet/row_engine_services.h"

namespace gj::conversions {

namespace {

// accept is virtual, so OK reaches the overrides in Forhs1 and Frmjl1, while Cancel goes straight
// to QDialog::reject and skips them.
QDialogButtonBox* okcancel(QDialog* d) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

// Replaces the buttons of an option group by one per caption, spread over
// the frame (stretches between them), the button `checked` ticked.
void fillgroup(QButtonGroup* group, QVBoxLayout* layout, const QStringList& captions, int checked) {
    // The old buttons go at once from view; they are deleted later, as one
    // of them may be the button whose click is being handled.
    for (QAbstractButton* b : group->buttons()) {
        // Leaving the group at once frees the ids from 0 for the new buttons and keeps checkedId
        // from reporting an old one. buttons() returns a copy of the list, so removing inside the
        // loop does not disturb it.
        group->removeButton(b);
        b->hide();
        b->deleteLater();
    }
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    // Two captions give stretch, button, stretch, button, stretch, which spaces the buttons
    // evenly. With no captions only this stretch is left.
    layout->addStretch(1);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions.at(i));
        // The id is the caption's index, and idClicked later hands it to the choose functions as
        // the option number.
        group->addButton(b, i);
        layout->addWidget(b);
        layout->addStretch(1);
        // A checked of -1 matches no button and leaves the group without a choice. setChecked does
        // not emit idClicked, so filling a group does not count as choosing.
        if (i == checked) b->setChecked(true);
    }
}

}  // namespace

// The state is moved in before build runs, as build already reads the caption, visibility and tick
// of m_check1 from it. The fill methods need the widgets that build makes.
Forhs1::Forhs1(project::ProjectSession& session, RuleDialog state, QWidget* parent)
    : QDialog(parent), m_session(session), m_state(std::move(state)) {
    setWindowTitle(m_state.caption);
    setModal(true);
    build();
    filltab0();
    fillrules();
    fillproduct();
    // Tabs are hidden and not removed, so the indexes 0 to 2 keep matching tabvisible.
    for (int t = 0; t < 3; ++t) m_tabs->setTabVisible(t, m_state.tabvisible[size_t(t)]);
}

void Forhs1::build() {
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    // Tab 0: conditions, coefficients and entries.
    auto* tab0 = new QWidget;
    auto* t0 = new QHBoxLayout(tab0);
    m_conditions.setColCount(3);
    m_conditions.setRowCount(1);
    // Row 0 is the header, so condition n, counted from 0, stands in row n + 1. The rule grid uses
    // the same offset for its steps.
    m_conditions.setFixedRows(1);
    m_conditions.setFixedCols(0);
    m_conditions.setRowTexts(0, 0, {QStringLiteral("选择"), QStringLiteral("编号"), QStringLiteral("换算条件")});
    m_conditions.setCheckBoxCol(0, true);
    m_conditions.setColHidden(1, true);
    m_conditions.setColWidthTwips(0, 500);
    m_conditions.setColWidthTwips(2, 4200);
    m_conditions.setEditable(false);
    auto* conditions = new grid::GridView(&m_conditions, tab0);
    conditions->setObjectName(QStringLiteral("mstj7"));
    conditions->setMinimumWidth(320);
    t0->addWidget(conditions, 3);
    auto* right = new QVBoxLayout;
    m_coefficientframe = new QGroupBox(QStringLiteral("系数调整"), tab0);
    auto* grid = new QGridLayout(m_coefficientframe);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(kCoefficientCaptions[size_t(i)]), i, 0);
        m_boxes[size_t(i)] = new QLineEdit(QStringLiteral("1"));
        m_boxes[size_t(i)]->setObjectName(QStringLiteral("Texhs%1").arg(i + 1));
        grid->addWidget(m_boxes[size_t(i)], i, 1);
        // textEdited reports typing only, so the setText calls in filltab0 do not come back here
        // and no m_filling test is needed.
        connect(m_boxes[size_t(i)], &QLineEdit::textEdited, this,
                [this, i](const QString& t) { m_state.coefficients[size_t(i)] = t; });
    }
    right->addWidget(m_coefficientframe);
    m_entryframe = new QGroupBox(QStringLiteral("增减含量"), tab0);
    auto* el = new QVBoxLayout(m_entryframe);
    m_entries = new QListWidget(m_entryframe);
    m_entries->setToolTip(QStringLiteral("选择要调整的工料机"));
    el->addWidget(m_entries);
    right->addWidget(m_entryframe, 1);
    m_check6 = new QCheckBox(QStringLiteral("不直接调整定额消耗量"), tab0);
    m_check6->setObjectName(QStringLiteral("Check6"));
    right->addWidget(m_check6);
    t0->addLayout(right, 2);
    m_tabs->addTab(tab0, QStringLiteral("附注调整"));
    connect(&m_conditions, &grid::GridData::mouseUp, this,
            [this](int row, int col, Qt::MouseButton) { conditionclicked(row, col); });
    connect(m_entries, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged also fires while filltab0 builds an item. Without this test, setFlags would
        // report a ticked entry as still unchecked, ticked would be set to false, and the
        // following setCheckState would read that false: the tick would be lost.
        if (m_filling) return;
        const int i = m_entries->row(item);
        if (i >= 0 && i < int(m_state.entries.size()))
            m_state.entries[size_t(i)].ticked = item->checkState() == Qt::Checked;
    });
    // Also fires when filltab0 sets the box, but then it only writes back the value the box was
    // set from.
    connect(m_check6, &QCheckBox::toggled, this, [this](bool on) { m_state.directxs = on; });

    // Tab 1: the rule grid.
    auto* tab1 = new QWidget;
    auto* t1 = new QVBoxLayout(tab1);
    m_rules.setColCount(6);
    m_rules.setRowCount(1);
    m_rules.setFixedRows(1);
    m_rules.setFixedCols(1);
    m_rules.setRowTexts(0, 0,
                        {QString(), QStringLiteral("换算说明"), QStringLiteral("基本值"), QStringLiteral("步距"),
                         QStringLiteral("换算内容"), QStringLiteral("实际值")});
    const int widths[] = {300, 2400, 800, 700, 2400, 900};
    for (int c = 0; c < 6; ++c) m_rules.setColWidthTwips(c, widths[c]);
    m_rules.setEditable(false);
    auto* rules = new grid::GridView(&m_rules, tab1);
    rules->setObjectName(QStringLiteral("VGrid1"));
    t1->addWidget(rules, 1);
    auto* contentrow = new QHBoxLayout;
    contentrow->addWidget(new QLabel(QStringLiteral("换算内容:")));
    m_content = new QLabel;
    m_content->setObjectName(QStringLiteral("Label1_1"));
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contentrow->addWidget(m_content, 1);
    t1->addLayout(contentrow);
    m_tabs->addTab(tab1, QStringLiteral("步距换算"));
    // showsteprule works on the state, not on the label, so the text is fetched from contentlabel
    // afterwards.
    connect(&m_rules, &grid::GridData::mouseUp, this, [this](int row, int, Qt::MouseButton) {
        showsteprule(m_state, row);
        m_content->setText(m_state.contentlabel);
    });
    // Only the actual value (column 5) is typed into, and editing starts as
    // soon as the cell is entered.
    connect(&m_rules, &grid::GridData::currentCellChanged, this, [this](int row, int col, int, int) {
        // The flag belongs to the grid and not to a cell, so it is switched each time the current
        // cell moves, and before startEdit is called.
        m_rules.setEditable(col == 5);
        // The header row is left out, as it has no step behind it.
        if (col == 5 && row >= m_rules.fixedRows()) m_rules.startEdit(row, col);
    });
    connect(&m_rules, &grid::GridData::afterEdit, this, [this](int row, int col, const QString&) {
        // Row 3 writes steps[2]; the bounds keep the header and rows past the last step out of the
        // vector.
        if (col == 5 && row >= 1 && row <= int(m_state.steps.size()))
            m_state.steps[size_t(row) - 1].actual = m_rules.text(row, col);
    });

    // Tab 2: the product chain.
    auto* tab2 = new QWidget;
    auto* t2 = new QVBoxLayout(tab2);
    m_productframe = new QGroupBox(tab2);
    auto* chain = new QHBoxLayout(m_productframe);
    for (int l = 0; l < 5; ++l) {
        m_levelframes[size_t(l)] = new QGroupBox(l == 0 ? QStringLiteral("类型") : QString(), m_productframe);
        m_levellayouts[size_t(l)] = new QVBoxLayout(m_levelframes[size_t(l)]);
        m_levelgroups[size_t(l)] = new QButtonGroup(this);
        chain->addWidget(m_levelframes[size_t(l)]);
        // Slot 0 holds the types and slots 1 to 4 the dimensions 0 to 3, hence l - 1: option 1
        // clicked in slot 2 calls chooseproductoption with dimension 1 and option 1. The whole
        // chain is redrawn, as the call may change more than the clicked level.
        connect(m_levelgroups[size_t(l)], &QButtonGroup::idClicked, this, [this, l](int id) {
            if (m_filling) return;
            if (l == 0) chooseproducttype(m_session, m_state, id);
            else chooseproductoption(m_session, m_state, l - 1, id);
            fillproduct();
        });
    }
    t2->addWidget(m_productframe, 1);
    auto* chosenrow = new QHBoxLayout;
    chosenrow->addWidget(new QLabel(QStringLiteral("替换为:")));
    m_chosen = new QLabel;
    m_chosen->setObjectName(QStringLiteral("Label3_1"));
    chosenrow->addWidget(m_chosen, 1);
    t2->addLayout(chosenrow);
    m_tabs->addTab(tab2, QStringLiteral("半成品换算"));

    // Outside the tabs.
    m_check1 = new QCheckBox(m_state.check1caption.isEmpty() ? QStringLiteral("泥泵吸口加格栅") : m_state.check1caption,
                             this);
    m_check1->setVisible(m_state.check1visible);
    m_check1->setChecked(m_state.check1);
    // Connected after setChecked, so the initial tick does not arrive as a change.
    connect(m_check1, &QCheckBox::toggled, this, [this](bool on) { m_state.check1 = on; });
    layout->addWidget(m_check1);
    m_check2 = new QCheckBox(kLongHaul, this);
    m_check2->setVisible(false);
    connect(m_check2, &QCheckBox::toggled, this, [this](bool on) { m_state.check2 = on; });
    layout->addWidget(m_check2);
    layout->addWidget(okcancel(this));
    resize(760, 460);
}

// Redraws tab 0 from m_state alone. It runs again after each click on a condition, so anything the
// user changed must already be in m_state or it is lost here.
void Forhs1::filltab0() {
    m_filling = true;
    {
        // The braces end the rebuild once the grid's rows are written, before the other controls
        // are filled.
        grid::GridData::Rebuild rebuild(m_conditions);
        m_conditions.setRowCount(1 + m_state.conditionrows());
        for (int r = 1; r < m_conditions.rowCount(); ++r) {
            // conditionrows() may exceed the number of conditions. With 8 rows and 3 conditions,
            // rows 1 to 3 are real and 4 to 8 are blank with a cleared box.
            const bool real = r <= int(m_state.conditions.size());
            const ConditionRow c = real ? m_state.conditions[size_t(r) - 1] : ConditionRow{};
            m_conditions.setText(r, 1, c.ruleid);
            m_conditions.setText(r, 2, c.text);
            m_conditions.setCheck(grid::CellRange::cell(r, 0),
                                  c.ticked ? grid::CheckState::Ticked : grid::CheckState::Cleared);
        }
    }
    // Coefficients typed earlier survive this, since textEdited has already put them into m_state.
    for (int i = 0; i < 4; ++i) m_boxes[size_t(i)]->setText(m_state.coefficients[size_t(i)]);
    m_entries->clear();
    for (const EntryLine& e : m_state.entries) {
        auto* item = new QListWidgetItem(e.text, m_entries);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_entryframe->setVisible(m_state.entriesframe);
    m_coefficientframe->setVisible(m_state.coefficientframe);
    m_check6->setChecked(m_state.directxs);
    m_filling = false;
}

void Forhs1::fillrules() {
    grid::GridData::Rebuild rebuild(m_rules);
    m_rules.setRowCount(1 + int(m_state.steps.size()));
    for (int r = 1; r < m_rules.rowCount(); ++r) {
        const StepRow& s = m_state.steps[size_t(r) - 1];
        m_rules.setText(r, 0, QString::number(r));
        m_rules.setText(r, 1, s.text);
        m_rules.setText(r, 2, s.base);
        m_rules.setText(r, 3, s.step);
        m_rules.setText(r, 4, s.content);
        m_rules.setText(r, 5, s.actual);
    }
    // Marks the cells that take input, column 5 from row 1 to the last. Without steps the last row
    // would be 0, above the first, so nothing is coloured.
    if (m_rules.rowCount() > 1) m_rules.setBackColor({1, 5, m_rules.rowCount() - 1, 5}, QColor(255, 255, 0));
    m_content->setText(m_state.contentlabel);
}

void Forhs1::fillproduct() {
    m_filling = true;
    const ProductChain& c = m_state.chain;
    m_productframe->setVisible(m_state.productframe);
    m_productframe->setTitle(m_state.productcaption);
    fillgroup(m_levelgroups[0], m_levellayouts[0], c.types, c.chosentype);
    for (int l = 0; l < 4; ++l) {
        const ChainLevel& level = c.levels[size_t(l)];
        QGroupBox* frame = m_levelframes[size_t(l) + 1];
        frame->setTitle(level.name);
        // With dimensions 2, only slots 1 and 2 can show, and each of them only if its level is
        // visible. Hidden levels are refilled as well, so no buttons of an earlier type stay in
        // their groups.
        frame->setVisible(l < c.dimensions && level.visible);
        fillgroup(m_levelgroups[size_t(l) + 1], m_levellayouts[size_t(l) + 1], level.options, level.chosen);
    }
    m_chosen->setText(c.chosenlabel);
    m_filling = false;
}

// For -1 the cast gives the largest size_t, and adding 1 wraps it round to 0, the slot of the
// types; level 3 gives slot 4. Other levels return null, which callers have to expect.
QButtonGroup* Forhs1::productgroup(int level) const {
    return level >= -1 && level < 4 ? m_levelgroups[size_t(level) + 1] : nullptr;
}

// The tick must be flipped in m_state too, because filltab0 redraws the box from there and would
// otherwise undo the click. Blank rows and conditions without a rule id are not flipped, so the
// redraw clears their box again.
void Forhs1::conditionclicked(int row, int col) {
    if (row < 1) return;
    // The tick box toggles itself; the condition's text toggles it in
    // showcondition.
    if (col == 0 && row <= int(m_state.conditions.size()) && !m_state.conditions[size_t(row) - 1].ruleid.isEmpty())
        m_state.conditions[size_t(row) - 1].ticked = !m_state.conditions[size_t(row) - 1].ticked;
    showcondition(m_session, m_state, row, col);
    filltab0();
    // Puts the cursor back on the clicked cell after the rows were rebuilt.
    m_conditions.setCurrentCell(row, col);
}

void Forhs1::readcontrols() {
    if (m_rules.isEditing()) m_rules.commitEdit(m_rules.text(m_rules.editRow(), m_rules.editCol()));
    // Typed text is in m_state already; reading the boxes again also picks up text set by code,
    // which textEdited does not report.
    for (int i = 0; i < 4; ++i) m_state.coefficients[size_t(i)] = m_boxes[size_t(i)]->text();
}

void Forhs1::accept() {
    readcontrols();
    // Returning without QDialog::accept keeps the dialog open with its entries, so the user can
    // correct them and press OK again.
    if (!confirmruleconversion(m_session, m_state)) return;
    QDialog::accept();
}

// Needs a grid for the current sheet, an open project database and a row id on the current row; if
// one is missing it returns without a message of its own.
void showforhs1(project::ProjectSession& s) {
    grid::GridData* g = s.window.mstj(s.cursheet);
    if (!g || !s.projectdb) return;
    const auto id = sheet::gridrowid(*g, g->currentRow());
    if (!id) return;
    RuleDialog state = openruleconversion(s, *id);
    // openruleconversion can end the matter itself; closed then means that there is no dialog to
    // show.
    if (state.closed) return;
    Forhs1 dialog(s, std::move(state), QApplication::activeWindow());
    // The answer is not needed, as accept has already run the conversion by the time exec returns.
    dialog.exec();
}

// ---- Frmjl1 ----

Frmjl1::Frmjl1(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setWindowTitle(QStringLiteral("半成品智能换算"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("选择相关半成品类型后,批量更换半成品的拌制方式..."));
    layout->addWidget(header);
    auto* frames = new QHBoxLayout;
    auto* typeframe = new QGroupBox(QStringLiteral("类型"));
    auto* typelayout = new QVBoxLayout(typeframe);
    m_types = new QButtonGroup(this);
    m_methodframe = new QGroupBox(QStringLiteral("拌制方式"));
    m_methodlayout = new QVBoxLayout(m_methodframe);
    m_methods = new QButtonGroup(this);
    frames->addWidget(typeframe);
    frames->addWidget(m_methodframe);
    layout->addLayout(frames, 1);
    m_boxes[0] = new QCheckBox(QStringLiteral("采用商品砼!将砼搅拌机械费消耗量设置为0"));
    m_boxes[1] = new QCheckBox(QStringLiteral("采用商品砼!将固定预制厂使用费消耗量设置为0"));
    for (QCheckBox* b : m_boxes) {
        b->setChecked(true);
        layout->addWidget(b);
    }
    // The plant box is offered in the gksd region only; elsewhere it stays
    // ticked while hidden.
    if (common::programstate().region.regionmarker != QStringLiteral("gksd.sys")) m_boxes[1]->setVisible(false);
    layout->addWidget(okcancel(this));

    // A borrowed pointer that the handler below captures too, so the session has to keep this
    // library open as long as the dialog lives.
    db::Database* lib = session.libraries.quotalibdb.get();
    m_chain.loadtypes(lib);
    fillgroup(m_types, typelayout, m_chain.types, m_chain.types.isEmpty() ? -1 : 0);
    // Ticking the first type in fillgroup emits no click, so its methods are loaded by this
    // explicit call. An empty list passes -1 above and leaves no type chosen.
    if (!m_chain.types.isEmpty()) m_chain.choosetype(lib, 0);
    fillmethods();
    connect(m_types, &QButtonGroup::idClicked, this, [this, lib](int id) {
        // Cleared first, so that choosetype starts without a reference left from the type chosen
        // before.
        m_chain.reference.clear();
        m_chain.choosetype(lib, id);
        fillmethods();
    });
    resize(460, 300);
}

// Only the first level of the chain is offered here. Its name replaces the title unless it is
// empty, since the title depends on the type chosen.
void Frmjl1::fillmethods() {
    m_methodframe->setTitle(m_chain.levels[0].name.isEmpty() ? QStringLiteral("拌制方式") : m_chain.levels[0].name);
    fillgroup(m_methods, m_methodlayout, m_chain.levels[0].options, m_chain.levels[0].chosen);
}

// checkedId is -1 when nothing is ticked, as with an empty library. The exchange is then skipped,
// m_exchanged stays 0 and the dialog still closes.
void Frmjl1::accept() {
    const int type = m_types->checkedId();
    const int method = m_methods->checkedId();
    if (type >= 0 && method >= 0)
        m_exchanged = exchangeallproducts(m_session, type, method, m_boxes[0]->isChecked(), m_boxes[1]->isChecked());
    QDialog::accept();
}

// The lambdas look up the session when they are called, so they can be installed before a project
// is open; without a current session the two command hooks do nothing.
void installruleconversiondialogs() {
    commandhooks().forhs1 = [] {
        if (project::ProjectSession* s = project::windowslots().current()) showforhs1(*s);
    };
    commandhooks().frmjl1 = [] {
        project::ProjectSession* s = project::windowslots().current();
        // The database is tested here because Frmjl1 does not test it; for the other dialog
        // showforhs1 does so itself.
        if (!s || !s->projectdb) return;
        Frmjl1 dialog(*s, QApplication::activeWindow());
        dialog.exec();
    };
    // The row id is dropped: showforhs1 takes the current row of the current sheet, so the item to
    // convert has to be the current one.
    sheet::defaultrowenginedialogs().otherconversions = [](project::ProjectSession& s, qint64) { showforhs1(s); };
}

}  // namespace gj::conversions
