/*
 * Puts a DesignFeeSheet on screen and stores its result on closing. The window works out no fees
 * itself: edits in the boxes, lists and grids are handed to the sheet, and refresh() then copies
 * the sheet's state back into the widgets. The constructor needs its order: sources first, then
 * the widgets, then restore(), then the first refresh(). One index ties together a box, the value
 * label beside it and the sheet's text entry. Closing passes through done(), which collects
 * unfinished input, lets go of the fee database and asks whether to store.
 */
#include "tools/forms/frmsjf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "calc/load_services.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "tools/command_hooks.h"
#include "tools/designfees/design_fees.h"

namespace gj::tools {
namespace {

using S = DesignFeeSheet;

// Gives the calculated values beside the boxes a fixed two decimals, so 1234.5 reads 1234.50.
QString shown(double v) { return num::format(v, QStringLiteral("0.00")); }

}  // namespace

// Takes ownership of the fee database but only borrows the session, which must live as long as the
// window. A null session is allowed.
Frmsjf::Frmsjf(std::unique_ptr<db::Database> feedb, project::ProjectSession* session, QWidget* parent)
    : QDialog(parent), m_feedb(std::move(feedb)), m_sheet(std::make_unique<DesignFeeSheet>()), m_session(session) {
    setObjectName(QStringLiteral("Frmsjf"));
    setWindowTitle(QStringLiteral("勘察及设计费计算"));
    // The sheet receives a plain pointer to the database, which stays owned by the window; done()
    // takes the pointer back before the database is destroyed.
    m_sheet->setsources(m_feedb.get(), session);
    // The widgets must exist before refresh(), which uses most of them without a null check.
    build();
    m_sheet->restore();
    refresh();
}

Frmsjf::~Frmsjf() = default;

// Makes the edit box for entry i of the sheet's text, 0 to 13, and records it under the same
// index. The caller places it in a layout, which moves it to the page concerned.
QLineEdit* Frmsjf::box(int i) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("Text1_%1").arg(i));
    m_boxes[size_t(i)] = e;
    // Enter and loss of focus both emit editingFinished, so one figure can be reported twice;
    // boxleft() drops the second report because the text then equals the sheet's.
    connect(e, &QLineEdit::editingFinished, this, [this, i] { boxleft(i); });
    return e;
}

// Makes the read-only value shown beside box i. Boxes without such a value keep a null entry in
// m_values, which valuetext() allows for.
QLabel* Frmsjf::valuelabel(int i) {
    auto* l = new QLabel(this);
    l->setObjectName(QStringLiteral("value_%1").arg(i));
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_values[size_t(i)] = l;
    return l;
}

// Builds the pages before making the connections, because m_class, the two ticks and the five
// grids are created by the page functions.
void Frmsjf::build() {
    auto* layout = new QVBoxLayout(this);

    // The power type and the two totals, yellow with red figures.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("电力类型:"), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combo1"));
    m_type->addItems(kPowerTypes);
    top->addWidget(m_type);
    top->addSpacing(16);
    for (const auto& [caption, i] : {std::pair{"勘察基价合计(元):", int(S::SurveyTotal)},
                                     std::pair{"工程设计费合计(元):", int(S::DesignTotal)}}) {
        top->addWidget(new QLabel(QString::fromUtf8(caption), this));
        // The totals are ordinary boxes with their own indices, so the user can overwrite them and
        // boxleft() passes the new text on.
        QLineEdit* total = box(i);
        total->setAlignment(Qt::AlignCenter);
        total->setStyleSheet(QStringLiteral("QLineEdit { background: #ffff00; color: #ff0000; }"));
        top->addWidget(total);
    }
    top->addStretch();
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(surveypage(), QStringLiteral("勘察计算-复杂程度赋分"));
    m_tabs->addTab(coefficientpage(), QStringLiteral("勘察计算-附加系数调整"));
    m_tabs->addTab(totalpage(), QStringLiteral("勘察计算-勘察收费合计"));
    m_tabs->addTab(designpage(), QStringLiteral("工程设计费计算"));
    layout->addWidget(m_tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closebutton"));
    // Not the dialog's default: Enter in a box is the figure's, not 关闭's.
    close->setAutoDefault(false);
    close->setDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // activated is emitted for a choice by the user only. When refresh() sets the current entry it
    // does not come back here, so there is no loop.
    connect(m_type, &QComboBox::activated, this, [this](int) {
        m_sheet->choosepowertype(m_type->currentText());
        refresh();
    });
    connect(m_class, &QComboBox::activated, this, [this](int) {
        m_sheet->chooseprepclass(m_class->currentText());
        refresh();
    });
    // toggled also fires when refresh() sets a tick, but it then writes back the value the sheet
    // already holds. No refresh() follows, since only the flag changes.
    for (int i = 0; i < 2; ++i)
        connect(m_ticks[size_t(i)], &QCheckBox::toggled, this, [this, i](bool on) {
            (i == 0 ? m_sheet->surveyticked : m_sheet->designticked) = on;
        });
    wiregrids();
    resize(980, 640);
}

// Handles both Enter keys here, so that QDialog does not get to press a default button with them.
void Frmsjf::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The box has taken its figure (editingFinished) before the key
        // reaches the window; a button with the keyboard is pressed.
        if (qobject_cast<QLineEdit*>(focusWidget()))
            focusNextChild();
        else if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        // Accepted even when neither a box nor a button has the keyboard: Enter then simply does
        // nothing.
        event->accept();
        return;
    }
    // Escape is handled by QDialog, which calls reject() and so reaches done() like the 关闭 button.
    QDialog::keyPressEvent(event);
}

// The page functions fill fixed places of m_grids: 0 and 1 here, 2 on the coefficient page, 3 and
// 4 on the design page. wiregrids() expects all five.
QWidget* Frmsjf::surveypage() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    // The views work on the sheet's own tables, so an edit in the grid is already in the sheet
    // when afterEdit arrives.
    m_grids[0] = new grid::GridView(&m_sheet->complexity, page);
    m_grids[1] = new grid::GridView(&m_sheet->baseprice, page);
    l->addWidget(m_grids[0], 3);
    l->addWidget(m_grids[1], 1);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("初步设计阶段收费基价(元):"), page), 0, 0);
    f->addWidget(box(S::P0), 0, 1);
    f->addWidget(valuelabel(S::P0), 0, 2);
    f->addWidget(new QLabel(QStringLiteral("施工图阶段收费基价(元):"), page), 1, 0);
    f->addWidget(box(S::P1), 1, 1);
    f->addWidget(valuelabel(S::P1), 1, 2);
    f->setColumnStretch(1, 1);
    l->addLayout(f);
    return page;
}

// The two quantities are input only and have no value label; the two prices below them show A1 and
// A2 from the sheet.
QWidget* Frmsjf::coefficientpage() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    m_grids[2] = new grid::GridView(&m_sheet->coefficients, page);
    l->addWidget(m_grids[2], 1);
    auto* quantities = new QGroupBox(QStringLiteral("实物工程量(送电线路单位按km)"), page);
    auto* q = new QHBoxLayout(quantities);
    q->addWidget(new QLabel(QStringLiteral("初步设计阶段:"), quantities));
    q->addWidget(box(S::Q1));
    q->addWidget(new QLabel(QStringLiteral("施工图设计阶段:"), quantities));
    q->addWidget(box(S::Q2));
    q->addStretch();
    l->addWidget(quantities);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("初步设计阶段收费基价(元):"), page), 0, 0);
    f->addWidget(box(S::P4), 0, 1);
    f->addWidget(valuelabel(S::P4), 0, 2);
    f->addWidget(new QLabel(QStringLiteral("施工图阶段收费基价(元):"), page), 1, 0);
    f->addWidget(box(S::P5), 1, 1);
    f->addWidget(valuelabel(S::P5), 1, 2);
    f->setColumnStretch(1, 1);
    l->addLayout(f);
    return page;
}

QWidget* Frmsjf::totalpage() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("工程勘察收费基准价(元):"), page), 0, 0);
    f->addWidget(box(S::P6), 0, 1);
    f->addWidget(valuelabel(S::P6), 0, 2);
    f->setColumnStretch(1, 1);
    l->addLayout(f);

    auto* prep = new QGroupBox(QStringLiteral("工程勘察作业准备费=工程勘察收费基准价*工程勘察准备比例"), page);
    auto* p = new QGridLayout(prep);
    p->addWidget(new QLabel(QStringLiteral("机组容量/电压等级:"), prep), 0, 0);
    // The list starts empty. Its entries come from the sheet's prepclasses in refresh(), which
    // refills it when they change.
    m_class = new QComboBox(prep);
    m_class->setObjectName(QStringLiteral("Combo2"));
    m_class->setMinimumContentsLength(16);
    p->addWidget(m_class, 0, 1);
    m_ratio = new QLabel(prep);
    m_ratio->setObjectName(QStringLiteral("ratio"));
    p->addWidget(m_ratio, 0, 2);
    p->addWidget(new QLabel(QStringLiteral("工程勘察作业准备费(元):"), prep), 1, 0);
    p->addWidget(box(S::P7), 1, 1);
    p->addWidget(valuelabel(S::P7), 1, 2);
    p->setColumnStretch(1, 1);
    l->addWidget(prep);

    auto* t = new QGridLayout;
    t->addWidget(new QLabel(QStringLiteral("工程勘察收费基价合计(元):"), page), 0, 0);
    t->addWidget(box(S::P8), 0, 1);
    t->addWidget(valuelabel(S::P8), 0, 2);
    t->setColumnStretch(1, 1);
    l->addLayout(t);
    m_ticks[0] = new QCheckBox(QStringLiteral("本工程需计取勘察费"), page);
    m_ticks[0]->setObjectName(QStringLiteral("Check1_0"));
    l->addWidget(m_ticks[0]);
    l->addStretch();
    return page;
}

// Lays out the design side. The capacity box has no value label, and the one for the fee base can
// be empty, see refresh().
QWidget* Frmsjf::designpage() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("工程设计额(元):"), page), 0, 0);
    f->addWidget(box(S::P9), 0, 1);
    f->addWidget(valuelabel(S::P9), 0, 2);
    m_parts = new QLabel(page);
    m_parts->setObjectName(QStringLiteral("designparts"));
    // Spans the box and value columns, as the text of the parts can be longer than one figure.
    f->addWidget(m_parts, 1, 1, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("工程设计收费基数(元):"), page), 2, 0);
    f->addWidget(box(S::P10), 2, 1);
    auto* j = new QHBoxLayout;
    j->addWidget(new QLabel(QStringLiteral("收费基数(元):"), page));
    j->addWidget(valuelabel(S::P10));
    f->addLayout(j, 2, 2);
    f->addWidget(new QLabel(QStringLiteral("工程设计容量:"), page), 3, 0);
    f->addWidget(box(S::Capacity), 3, 1);
    f->setColumnStretch(1, 1);
    l->addLayout(f);
    m_notice = new QLabel(page);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
    l->addWidget(m_notice);
    auto* grids = new QHBoxLayout;
    m_grids[3] = new grid::GridView(&m_sheet->designbase, page);
    m_grids[4] = new grid::GridView(&m_sheet->feeitems, page);
    grids->addWidget(m_grids[3], 3);
    grids->addWidget(m_grids[4], 7);
    l->addLayout(grids, 1);
    m_ticks[1] = new QCheckBox(QStringLiteral("本工程需计取设计费"), page);
    m_ticks[1]->setObjectName(QStringLiteral("Check1_1"));
    l->addWidget(m_ticks[1]);
    return page;
}

// Sets up the tables' editing, widths and alignment and connects their events. It runs once, after
// the pages have created the views.
void Frmsjf::wiregrids() {
    for (int i = 0; i < 5; ++i) m_grids[size_t(i)]->setObjectName(QStringLiteral("Grid1_%1").arg(i));
    DesignFeeSheet& s = *m_sheet;
    // The user edits the complexity, base price, coefficient and fee item
    // tables (within the limits their events set); the fee bases are read only.
    for (grid::GridData* g : {&s.complexity, &s.baseprice, &s.coefficients, &s.feeitems}) g->setEditable(true);
    s.designbase.setEditable(false);
    // Column widths in twips, as the tables read best.
    const std::pair<grid::GridData*, QList<int>> widths[] = {
        {&s.complexity, {0, 0, 2000, 1000, 2600, 900, 0}},
        {&s.baseprice, {1200, 0, 2400, 1500, 1500}},
        {&s.coefficients, {600, 2600, 800, 1000, 900, 1300, 1000, 700, 1600}},
        {&s.designbase, {1500, 1300}},
        {&s.feeitems, {450, 650, 2200, 2400, 1300}},
    };
    // A width of 0 leaves the column as it is, and entries beyond the table's last column are
    // skipped. For the complexity table this sets columns 2 to 5 and leaves 0, 1 and 6 alone.
    for (const auto& [g, list] : widths)
        for (int c = 0; c < list.size() && c < g->colCount(); ++c)
            if (list[c] > 0) g->setColWidthTwips(c, list[c]);
    // Figures to the right.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    s.complexity.setColAlignment(S::kScore, right);
    for (int c : {int(S::kLowerCol), int(S::kUpperCol)}) s.baseprice.setColAlignment(c, right);
    for (int c : {0, 1}) s.designbase.setColAlignment(c, right);
    s.feeitems.setColAlignment(S::kFeeAmount, right);

    // The sheet decides cell by cell whether editing is allowed and which choices to offer. The
    // list belongs to the whole table, so it is set just before each edit.
    connect(&s.complexity, &grid::GridData::beforeEdit, this, [this](int row, int col, bool& cancel) {
        DesignFeeSheet& sh = *m_sheet;
        cancel = !sh.complexityeditable(row, col);
        if (!cancel) sh.complexity.setComboList(sh.complexitylist(row, col));
    });
    connect(&s.complexity, &grid::GridData::afterEdit, this, [this](int row, int col, const QString& old) {
        // Cleared before the comparison below, so that the list of this cell does not stay behind
        // when the edit changed nothing.
        m_sheet->complexity.setComboList(QString());
        if (m_sheet->complexity.text(row, col) == old) return;
        m_sheet->complexityedited(row, col);
        refresh();
    });
    // One cell only can be edited in this table: the note column of row 1. Other cells are refused
    // before the editor opens.
    connect(&s.baseprice, &grid::GridData::beforeEdit, this, [](int row, int col, bool& cancel) {
        cancel = !(row == 1 && col == DesignFeeSheet::kBaseNote);
    });
    connect(&s.baseprice, &grid::GridData::afterEdit, this, [this](int row, int col, const QString& old) {
        if (m_sheet->baseprice.text(row, col) == old) return;
        m_sheet->basepriceedited(row, col);
        refresh();
    });
    // Unlike the two tables above, this one does not compare with the old text: each finished edit
    // goes to the sheet. The same holds for the fee items below.
    connect(&s.coefficients, &grid::GridData::afterEdit, this, [this](int, int, const QString&) {
        m_sheet->coefficientsedited();
        refresh();
    });
    connect(&s.feeitems, &grid::GridData::afterEdit, this, [this](int row, int col, const QString&) {
        m_sheet->feeitemedited(row, col);
        refresh();
    });
}

// Takes over the text of a box the user has left. While the window closes it does nothing, because
// done() gathers the boxes itself and the focus changes of closing must not start another round.
void Frmsjf::boxleft(int i) {
    if (m_closing) return;
    QLineEdit* e = m_boxes[size_t(i)];
    if (e->text() == m_sheet->text[size_t(i)]) return;
    // boxchanged() is told only the index, so the new text has to be in the sheet before the call.
    m_sheet->text[size_t(i)] = e->text();
    m_sheet->boxchanged(i);
    refresh();
}

// The index must be 0 to 13. A box without a value label gives an empty string.
QString Frmsjf::valuetext(int box) const {
    const QLabel* l = m_values[size_t(box)];
    return l ? l->text() : QString();
}

QString Frmsjf::noticetext() const { return m_notice->text(); }

// Copies in one direction, from sheet to widgets. It can be called at any time after build(), but
// text typed into a box and not yet handed over would be replaced by the sheet's.
void Frmsjf::refresh() {
    const DesignFeeSheet& s = *m_sheet;
    for (int i = 0; i < 14; ++i)
        if (QLineEdit* e = m_boxes[size_t(i)]; e && e->text() != s.text[size_t(i)]) {
            // setText() does not emit editingFinished, so boxleft() is not called again. The
            // cursor goes to the front so that a long figure shows its leading digits.
            e->setText(s.text[size_t(i)]);
            e->setCursorPosition(0);
        }
    // Pairs each box index with the sheet's value for it. An index added here needs a valuelabel()
    // on one of the pages, as the labels are used without a null check.
    const std::pair<int, double> values[] = {{S::P0, s.B1}, {S::P1, s.B2}, {S::P4, s.A1}, {S::P5, s.A2},
                                             {S::P6, s.E},  {S::P7, s.R},  {S::P8, s.K},  {S::P9, s.X}};
    for (const auto& [i, v] : values) m_values[size_t(i)]->setText(shown(v));
    // J may have no value; the label is then left empty, which differs from a calculated 0.00.
    m_values[S::P10]->setText(s.J ? shown(*s.J) : QString());
    // Choosing a text the list does not contain leaves a fixed list unchanged. The comparison that
    // follows detects this, adds the sheet's type as a new entry and selects it, so that an
    // unlisted type is still shown.
    m_type->setCurrentText(s.powertypetext);
    if (m_type->currentText() != s.powertypetext) {
        m_type->addItem(s.powertypetext);
        m_type->setCurrentText(s.powertypetext);
    }
    QStringList shownclasses;
    for (int i = 0; i < m_class->count(); ++i) shownclasses << m_class->itemText(i);
    // The list is rebuilt only when its entries differ from the sheet's; otherwise just the
    // selection is updated.
    if (shownclasses != s.prepclasses) {
        m_class->clear();
        m_class->addItems(s.prepclasses);
    }
    // A class missing from the list gives index -1, which shows the list with nothing selected.
    m_class->setCurrentIndex(int(s.prepclasses.indexOf(s.prepclass)));
    m_ratio->setText(num::plainText(s.prepratio) + QLatin1Char('%'));
    m_parts->setText(s.designparts);
    m_notice->setText(s.notice);
    for (int i = 0; i < 2; ++i) {
        const bool on = i == 0 ? s.surveyticked : s.designticked;
        if (m_ticks[size_t(i)]->isChecked() != on) m_ticks[size_t(i)]->setChecked(on);
    }
}

// The single way out, for 关闭, Escape and the title bar alike. m_closing lets it run once and
// silences boxleft() while the question is on screen.
void Frmsjf::done(int result) {
    if (m_closing) return;
    m_closing = true;
    // What is typed into a box and not left yet counts.
    for (int i = 0; i < 14; ++i)
        if (QLineEdit* e = m_boxes[size_t(i)]; e && e->text() != m_sheet->text[size_t(i)]) {
            m_sheet->text[size_t(i)] = e->text();
            // For the two totals only the typed text is kept; the sheet is not told of a change as
            // it is for the other boxes.
            if (i != S::SurveyTotal && i != S::DesignTotal) m_sheet->boxchanged(i);
        }
    // The sheet must drop its database pointer before the reset below destroys the database. The
    // session is kept only for an open project, since store() comes later.
    m_sheet->setsources(nullptr, m_sheet->projectopen() ? m_session : nullptr);
    m_feedb.reset();
    // Without an open project there is nowhere to store, so the question is skipped and the window
    // just closes.
    if (m_sheet->projectopen() && ui::ask(kStoreDesignFees, ui::Style::QuestionInformation) == ui::Answer::Yes) {
        QString error;
        const bool stored = m_sheet->store(&error);
        if (!stored) ui::tell(kDesignFeesNotStored + error, ui::Style::Exclamation);
        // The dialog ends whether or not storing succeeded. It ends before the project page is
        // redrawn, and that happens only after a successful store.
        QDialog::done(result);
        // The fees reach the other items and the fee summary: the page on
        // screen shows them at once.
        if (project::ProjectWindow* w = project::ProjectWindow::windowof(m_session); stored && w) w->showtabanew();
        return;
    }
    QDialog::done(result);
}

// Checks and opens the fee file before any window is made, so each failure ends in a message and
// leaves nothing on screen.
void showfrmsjf(QWidget* parent) {
    const auto file = files::ProgramFolder::fileIn(files::ProgramFolder::home(), kDesignFeeFile);
    if (!file || !QFileInfo(*file).isFile()) {
        ui::tell(kNoDesignFeeFile, ui::Style::Exclamation);
        return;
    }
    auto feedb = std::make_unique<db::Database>();
    try {
        feedb->open(*file, db::OpenMode::ReadOnly);
    } catch (const db::DbError& e) {
        ui::tellfailure(e, kNoDesignFeeFile + QLatin1Char('\n'));
        return;
    }
    project::ProjectSession* session = project::windowslots().current();
    // The design amount is read from the unit's totals: what edits left
    // pending is worked out first, as saving would, so that the window never
    // works from totals older than the sheets.
    if (session && session->projectdb && session->curunit) calc::bringunitsuptodate(*session);
    // The window lives on the stack and exec() returns after done(), so the session pointer is
    // needed only for the length of this call.
    Frmsjf window(std::move(feedb), session, parent);
    window.exec();
}

void installfrmsjf(QWidget* owner) {
    // The guarded pointer turns null if the main window is destroyed; the command then falls back
    // to the active window instead of using a dead one.
    QPointer<QWidget> main(owner);
    commandhooks().frmsjf = [main] { showfrmsjf(main ? main.data() : QApplication::activeWindow()); };
}

}  // namespace gj::tools
