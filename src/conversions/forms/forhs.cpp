/*
 * Shows one modal dialog over a ForhsState held elsewhere, with one frame for picking a mix and
 * one for step values. load copies the state into the widgets and keeps pointers to it and to the
 * session, so that double-clicks, remembered mixes and searches can work on that state while the
 * dialog is open. Handlers that pick a mix call store first, then change the state, then redraw
 * the options from it. showforhs fixes the outer order: load, exec, store, and only then forhsok
 * or forhscancel. The dialog object is reused, so load has to overwrite what the last use left in
 * the widgets.
 */
#include "conversions/forms/forhs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "sheet/row_engine_services.h"

namespace gj::conversions {

namespace {
// Pale yellow behind the row of st.highlighted. It is separate from the table's selection, so it
// stays on that row while the arrow keys move on.
const QColor kItemMix(255, 255, 200);
}

// Builds and connects the widgets once; texts, ticks and the visibility of the frames come from
// load. Until then m_state is null, which is why the handlers test it.
Forhs::Forhs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Forhs"));
    setWindowTitle(kForhsCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    m_mixframe = new QGroupBox(QStringLiteral("配合比换算"), this);
    auto* mix = new QVBoxLayout(m_mixframe);
    auto* optionrow = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_options[i] = new QRadioButton(m_mixframe);
        m_options[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        group->addButton(m_options[i], i);
        optionrow->addWidget(m_options[i]);
    }
    optionrow->addStretch();
    mix->addLayout(optionrow);
    auto* searchrow = new QHBoxLayout;
    searchrow->addWidget(new QLabel(QStringLiteral("模糊查询:"), m_mixframe));
    m_search = new QLineEdit(m_mixframe);
    m_search->setObjectName(QStringLiteral("Text1"));
    searchrow->addWidget(m_search, 1);
    m_remembered = new QComboBox(m_mixframe);
    m_remembered->setObjectName(QStringLiteral("Combo1"));
    m_remembered->setToolTip(QStringLiteral("自动记忆换算的配合比"));
    m_remembered->setMinimumContentsLength(16);
    searchrow->addWidget(m_remembered, 1);
    mix->addLayout(searchrow);
    m_list = new QTableWidget(0, 5, m_mixframe);
    m_list->setObjectName(QStringLiteral("mshs"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
                                       QStringLiteral("单位"), QStringLiteral("定额价")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setMinimumSize(520, 220);
    // Lets eventFilter see Enter before the table does, as the current row has to be taken before
    // the dialog closes.
    m_list->installEventFilter(this);
    mix->addWidget(m_list, 1);
    layout->addWidget(m_mixframe, 1);

    m_stepframe = new QGroupBox(QStringLiteral("步距换算"), this);
    auto* step = new QFormLayout(m_stepframe);
    auto line = [this](const char* name, bool readonly) {
        auto* e = new QLineEdit(m_stepframe);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readonly);
        return e;
    };
    m_practice = line("Text2(0)", true);
    m_actual = line("Text2(1)", false);
    m_actual->setToolTip(QStringLiteral("在此输入你的实际情况,以便进行调整"));
    m_base = line("Text2(2)", false);
    m_step = line("Text2(3)", false);
    m_mergecode = line("Text2(4)", false);
    step->addRow(QStringLiteral("做法"), m_practice);
    step->addRow(QStringLiteral("实际做法"), m_actual);
    step->addRow(QStringLiteral("基本量"), m_base);
    step->addRow(QStringLiteral("步 距"), m_step);
    step->addRow(QStringLiteral("合并定额号"), m_mergecode);
    auto* boxes = new QHBoxLayout;
    m_merge = new QCheckBox(QStringLiteral("合并相关定额"), m_stepframe);
    m_merge->setChecked(true);
    m_decrement = new QCheckBox(QStringLiteral("小于基本量需递减"), m_stepframe);
    boxes->addWidget(m_merge);
    boxes->addWidget(m_decrement);
    boxes->addStretch();
    step->addRow(boxes);
    layout->addWidget(m_stepframe);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it. With both off, Enter acts through returnPressed, the event filter or the default that
    // load gives to OK.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_actual, &QLineEdit::returnPressed, this, &QDialog::accept);
    // store brings the state up to date with the radio buttons first, because showoptions
    // afterwards sets them from the state and would undo a click not yet stored.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (!m_state) return;
        store(*m_state);
        choosecandidate(*m_state, row);
        showoptions();
    });
    m_search->installEventFilter(this);
    // activated comes only from a choice by the user, so filling the box in load does not run
    // this.
    connect(m_remembered, &QComboBox::activated, this, [this](int index) {
        if (!m_state) return;
        store(*m_state);
        chooseremembered(*m_state, m_remembered->itemText(index));
        showoptions();
    });
}

bool Forhs::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the candidate list is OK; in the search box it searches and
    // leaves the dialog open.
    if ((watched == m_list || watched == m_search) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The mix the keys moved to is the one taken, as a double-click
            // takes it.
            if (watched == m_list) {
                // currentRow is -1 when the table has no current cell, for example when it is
                // empty; Enter then accepts the state as it stands.
                if (m_state && m_list->currentRow() >= 0) {
                    store(*m_state);
                    choosecandidate(*m_state, m_list->currentRow());
                    showoptions();
                }
                accept();
            }
            else if (m_state && m_session && searchchoices(*m_session, *m_state, m_search->text()))
                showcandidates();
            // The key stops here. Passed on from the search box it would reach QDialog, which
            // presses the default button, and a search would close the dialog whenever OK is the
            // default.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the table from st.candidates; setItem deletes the item it replaces. m_state must be
// set: load sets it before calling, and eventFilter tests it.
void Forhs::showcandidates() {
    const ForhsState& st = *m_state;
    m_list->setRowCount(int(st.candidates.size()));
    // Code, name, its grade (规格) beside it (grades of one name), unit,
    // and the price as money.
    const int fields[] = {0, 1, 4, 2, 3};
    for (int r = 0; r < int(st.candidates.size()); ++r)
        for (int c = 0; c < 5; ++c) {
            const QStringList& line = st.candidates[size_t(r)];
            // Column 2 shows field 4 and column 4 shows field 3. value() gives an empty string
            // past the end, so a candidate with too few fields leaves blank cells.
            QString text = line.value(fields[c]);
            // Text that numberOf cannot read as a number is shown unchanged.
            if (c == 4)
                if (const auto price = num::numberOf(text)) text = num::format(*price, QStringLiteral("0.00"));
            auto* item = new QTableWidgetItem(text);
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r == st.highlighted) item->setBackground(kItemMix);
            m_list->setItem(r, c, item);
        }
    m_list->resizeColumnsToContents();
    // Outside the rows there is nothing to select: -1 is skipped, and so is 3 in a list of three.
    // Otherwise the keyboard starts on the highlighted mix, even if it lies below the visible
    // part.
    if (st.highlighted >= 0 && st.highlighted < m_list->rowCount()) {
        m_list->setCurrentCell(st.highlighted, 0);
        m_list->scrollToItem(m_list->item(st.highlighted, 0));
    }
}

void Forhs::showoptions() {
    const ForhsState& st = *m_state;
    for (int i = 0; i < 2; ++i) m_options[i]->setText(st.options[size_t(i)]);
    m_options[1]->setVisible(st.secondoption);
    // selected 1 with no second option ticks option 0, so the tick does not go to a hidden button.
    // Ticking one unticks the other through the button group.
    m_options[st.selected == 1 && st.secondoption ? 1 : 0]->setChecked(true);
}

// Both arguments are kept as pointers for the handlers, so they must outlive the time the dialog
// is open, not just this call.
void Forhs::load(project::ProjectSession& s, ForhsState& st) {
    m_session = &s;
    m_state = &st;
    // Comes before the remembered mixes are read from st further down.
    loadremembered(s, st);
    setWindowTitle(st.caption);
    m_mixframe->setVisible(st.mixframe);
    m_stepframe->setVisible(st.stepframe);
    m_search->clear();
    showoptions();
    showcandidates();
    m_remembered->clear();
    m_remembered->addItems(st.remembered);
    // Adding items to an empty combo box makes the first one current; -1 leaves the box blank, so
    // that no mix looks chosen.
    m_remembered->setCurrentIndex(-1);
    m_remembered->setVisible(!st.remembered.isEmpty());
    m_practice->setText(st.practice);
    m_actual->setText(st.actual);
    m_base->setText(st.base);
    m_step->setText(st.step);
    m_mergecode->setText(st.mergecode);
    m_merge->setChecked(st.merge);
    m_decrement->setChecked(st.decrement);
    // Follows the setVisible calls, so that the size fits the frames actually shown.
    adjustSize();
    // A step frame waits for the actual value; otherwise the keyboard is in
    // the list of mixes, on the item's own: the arrows choose another and
    // Enter takes the one chosen.
    if (st.stepframe)
        m_actual->setFocus();
    else if (st.mixframe)
        m_list->setFocus();
    // With a step frame, Enter in the actual value accepts through returnPressed, so OK is the
    // default only for a mix alone with a highlighted candidate: 0 qualifies, -1 does not.
    m_ok->setDefault(st.highlighted >= 0 && !st.stepframe);
}

// Nothing is checked or turned into a number here. The merge code is trimmed, while the other
// texts go back as typed, spaces included. m_practice is read-only and is not copied back.
void Forhs::store(ForhsState& st) const {
    for (int i = 0; i < 2; ++i) st.options[size_t(i)] = m_options[i]->text();
    st.selected = m_options[1]->isVisible() && m_options[1]->isChecked() ? 1 : 0;
    st.actual = m_actual->text();
    st.base = m_base->text();
    st.step = m_step->text();
    st.mergecode = m_mergecode->text().trimmed();
    st.merge = m_merge->isChecked();
    st.decrement = m_decrement->isChecked();
}

Forhs& forhsdialog() {
    // The pointer turns null when the parent window deletes the dialog, so the next call makes a
    // new one. For the same reason callers should not hold on to the returned reference.
    static QPointer<Forhs> dialog;
    if (!dialog) dialog = new Forhs(QApplication::activeWindow());
    return *dialog;
}

void showforhs(project::ProjectSession& s, const sheet::ConversionDialogRequest& r) {
    // While it is open the library list is left as it is.
    s.lowertabs.conversiondialogshown = true;
    // Clears the flag however the function is left, so an exception from the dialog or the
    // conversion cannot leave it set.
    const auto closed = qScopeGuard([&s] { s.lowertabs.conversiondialogshown = false; });
    ForhsState& st = forhsstate();
    Forhs& d = forhsdialog();
    d.load(s, st);
    // Blocks until the dialog closes; Escape and the window's close button count as Rejected.
    const int answer = d.exec();
    // Has to come before forhsok, which gets the state and not the widgets, and which may show
    // this same dialog again and so overwrite them.
    d.store(st);
    if (answer == QDialog::Accepted)
        forhsok(s, st, r.rowid);
    else
        forhscancel(s, r.rowid);
}

}  // namespace gj::conversions
