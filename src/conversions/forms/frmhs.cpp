/*
 * Lists the resources of one class and lets the user mark each for removal or give it a
 * replacement, then applies the whole grid in one call. fill() builds the rows, afteredit() keeps
 * the two halves of a row consistent, and rows() turns the grid back into data for ok(). A
 * replacement can also come from a picker window, whose choice arrives through a hook and g_open.
 * The end of the file connects this dialog and two others to the command hooks.
 */
#include "conversions/forms/frmhs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "conversions/command_hooks.h"
#include "conversions/forms/frmcgjs.h"
#include "conversions/forms/frmjl.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/kept_window.h"
#include "platform/ui/messages.h"
#include "prices/forms/frmjg.h"
#include "prices/forms/picker_port.h"
#include "prices/resource_summary.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::conversions {

namespace {

// Column 0 is the tick, 1 to 5 hold the present resource and 6 to 10 its replacement in the same
// field order. Column c of the replacement therefore matches c - 5: the code in 6 belongs to the
// code in 1.
constexpr int kCols = 11, kHeaderRows = 2, kCodeCol = 6;
// A QPointer turns null when the dialog is destroyed, so a late pick finds no target.
QPointer<Frmhs> g_open;  // the dialog the picker's target 8 writes into

// Accepts the spellings a ticked cell may hold; other texts, "0" and empty among them, count as
// not ticked.
bool ticked(const QString& text) {
    return text == QLatin1String("-1") || text == QLatin1String("1") ||
           text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

}  // namespace

Frmhs::Frmhs(project::ProjectSession& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_grid(kHeaderRows, kCols, kHeaderRows, 0) {
    setObjectName(QStringLiteral("Frmhs"));
    setWindowTitle(QStringLiteral("批量换算"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < int(kBatchClasses.size()); ++i) {
        m_options[i] = new QRadioButton(kBatchClasses[i], this);
        m_options[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        group->addButton(m_options[i], i);
        options->addWidget(m_options[i]);
    }
    options->addStretch();
    layout->addLayout(options);
    // idClicked reports the user's clicks only. load() checks a button by program and so has to
    // call fill() itself.
    connect(group, &QButtonGroup::idClicked, this, [this](int i) { fill(i); });

    // Two header rows: the now and replacement halves over their fields.
    const QString now = QStringLiteral("原工料机"), repl = QStringLiteral("替换为");
    const QStringList fields{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("单位"),
                             QStringLiteral("定额价"), QStringLiteral("市场价")};
    // The repeated texts are intended: equal neighbours in the merged first row form one heading
    // over each half, and 删除 stands in both rows of its column.
    m_grid.setRowTexts(0, 0, {QStringLiteral("删除"), now, now, now, now, now, repl, repl, repl, repl, repl});
    m_grid.setRowTexts(1, 0, QStringList{QStringLiteral("删除")} + fields + fields);
    m_grid.setRowMerge(0, true);
    m_grid.setColMerge(0, true);
    m_grid.setCheckBoxCol(0, true);
    m_grid.setColComboList(kCodeCol, QStringLiteral("..."));
    const int widths[kCols] = {500, 1000, 1800, 600, 900, 900, 1200, 1800, 600, 900, 900};
    for (int c = 0; c < kCols; ++c) m_grid.setColWidthTwips(c, widths[c]);
    m_grid.setEditable(true);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    m_view->setMinimumSize(860, 360);
    layout->addWidget(m_view);
    connect(&m_grid, &grid::GridData::afterEdit, this, &Frmhs::afteredit);
    connect(&m_grid, &grid::GridData::beforeEdit, this, [this](int row, int, bool& cancel) {
        if (row < kHeaderRows) cancel = true;
    });
    connect(&m_grid, &grid::GridData::cellButtonClicked, this, [this](int row, int col) {
        if (row < kHeaderRows || col != kCodeCol) return;
        // pick() writes into the current row, so the row whose button was pressed has to become
        // current before the picker opens.
        m_grid.setCurrentCell(row, col);
        if (openpicker) openpicker(m_grid.text(row, 1));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* captions[2] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        buttons->addWidget(m_buttons[i]);
    }
    layout->addLayout(buttons);
    connect(m_buttons[0], &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    connect(m_buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    g_open = this;
}

Frmhs::~Frmhs() = default;

QRadioButton* Frmhs::option(int i) const { return i >= 0 && i < 7 ? m_options[i] : nullptr; }
QPushButton* Frmhs::button(int i) const { return i >= 0 && i < 2 ? m_buttons[i] : nullptr; }

void Frmhs::load() {
    prices::rcj(m_session, 1);
    m_options[0]->setChecked(true);
    fill(0);
}

// Rebuilds the rows below the headings, so replacements and ticks entered for the previous class
// are dropped. Three resources give a row count of 5, two of them headings.
void Frmhs::fill(int cls) {
    const std::vector<BatchResource> listed = batchresources(m_session, cls);
    {
        grid::GridData::Rebuild rebuild(m_grid);
        m_grid.setRowCount(kHeaderRows + int(listed.size()));
        for (int r = 0; r < int(listed.size()); ++r) {
            const BatchResource& b = listed[size_t(r)];
            QStringList cells{QStringLiteral("0")};
            for (const QString& t : b.now) cells << t;
            for (int i = 0; i < 5; ++i) cells << QString();
            m_grid.setRowTexts(kHeaderRows + r, 0, cells);
        }
    }
    if (m_grid.rowCount() > kHeaderRows) m_grid.setCurrentCell(kHeaderRows, kCodeCol);
}

// Puts a row in order after an edit. Depending on the column the edit is undone, looked up or
// completed; ticks and unchanged texts need nothing.
void Frmhs::afteredit(int row, int col, const QString& oldtext) {
    if (row < kHeaderRows || col == 0 || m_grid.text(row, col) == oldtext) return;
    // The resource as it is now is read-only; an edit of it fills the
    // replacement with it.
    if (col >= 1 && col <= 5) {
        for (int c = 6; c <= 10; ++c)
            if (m_grid.text(row, c).isEmpty()) m_grid.setText(row, c, c - 5 == col ? oldtext : m_grid.text(row, c - 5));
        m_grid.setText(row, col, oldtext);
        return;
    }
    const QString code = m_grid.text(row, kCodeCol).trimmed();
    // Spaces at the ends and letter case do not make a different code: "a12 " is the same as
    // "A12". An empty code does not count as another one either.
    const bool another = !code.isEmpty() && code.compare(m_grid.text(row, 1).trimmed(), Qt::CaseInsensitive) != 0;
    if (col == kCodeCol && another) {
        // Another code brings its own resource; one no list has is refused.
        const auto found = replacementresource(m_session, code);
        if (!found) {
            ui::tell(unknownreplacement(code), ui::Style::Exclamation);
            // The rest of the replacement is cleared with the code, since it may describe a
            // resource entered earlier.
            for (int c = kCodeCol; c <= 10; ++c) m_grid.setText(row, c, QString());
            return;
        }
        m_grid.setRowTexts(row, kCodeCol, {(*found)[0], (*found)[1], (*found)[2], (*found)[3], (*found)[4]});
        return;
    }
    // Another code's name, unit and prices are its list's.
    if (col > kCodeCol && another) {
        m_grid.setText(row, col, oldtext);
        return;
    }
    // Here the code is the resource's own or blank. Filling the blanks makes a complete
    // replacement out of a single edit, such as a new price for the same resource.
    for (int c = 6; c <= 10; ++c)
        if (m_grid.text(row, c).isEmpty()) m_grid.setText(row, c, m_grid.text(row, c - 5));
}

// Takes over the picker's choice. It is ignored when the current row is a heading or out of range,
// or when the material has no code. A price text that is not a number counts as 0.
void Frmhs::pick(const libraries::PickedMaterial& m) {
    const int row = m_grid.currentRow();
    if (row < kHeaderRows || row >= m_grid.rowCount() || m.cjid.isEmpty()) return;
    m_grid.setRowTexts(row, 6, {m.cjid, m.mc, m.dw, num::plainText(m.dedj.toDouble()), num::plainText(m.scdj.toDouble())});
}

// Reads back the data rows, including those the user left untouched, with spaces trimmed from the
// texts.
std::vector<BatchResource> Frmhs::rows() const {
    std::vector<BatchResource> out;
    for (int r = kHeaderRows; r < m_grid.rowCount(); ++r) {
        BatchResource b;
        b.remove = ticked(m_grid.text(r, 0));
        for (int i = 0; i < 5; ++i) {
            b.now[size_t(i)] = m_grid.text(r, 1 + i).trimmed();
            b.replacement[size_t(i)] = m_grid.text(r, 6 + i).trimmed();
        }
        out.push_back(b);
    }
    return out;
}

bool Frmhs::ok() {
    // A returned message means the conversion was refused; it is shown and the dialog stays open
    // with the grid as it is.
    if (const auto message = applybatchconversion(m_session, rows())) {
        ui::tell(*message, ui::Style::Exclamation);
        return false;
    }
    return true;
}

// Accepting and rejecting both end here, so the picker is closed whichever way the dialog
// finishes.
void Frmhs::done(int result) {
    if (closepicker) closepicker();
    QDialog::done(result);
}

namespace {

// While the batch conversion is open the picker is modal over it; when the
// picker hides it becomes an ordinary tool window again.
class PickerModality : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            if (auto* w = qobject_cast<QWidget*>(watched)) w->setWindowModality(Qt::NonModal);
            watched->removeEventFilter(this);
            // The object is still running its own handler, so its deletion is left to the event
            // loop. Returning false lets the hide go ahead.
            deleteLater();
        }
        return false;
    }
};

void openpicker(project::ProjectSession& s, const QString& code) {
    prices::Frmjg* picker = prices::prepareresourcepicker(s, 8, QStringLiteral("替换材料"), code);
    if (!picker) return;
    // A change of modality takes effect when a window is shown again, so the picker is hidden
    // first. The filter has to be installed after this, or it would react to this very hide and
    // undo the modality. If an earlier filter is still in place, this hide removes it.
    picker->hide();
    picker->setWindowModality(Qt::ApplicationModal);
    picker->installEventFilter(new PickerModality(picker));
    ui::bringtofront(picker);
}

}  // namespace

// Fills the hooks that open the dialogs and the one that delivers a picked material. The openers
// do nothing without a current session that has a project database.
void installbatchconversiondialogs() {
    CommandHooks& hooks = commandhooks();
    hooks.frmhs = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        Frmhs dialog(*s, QApplication::activeWindow());
        dialog.openpicker = [s](const QString& code) { openpicker(*s, code); };
        dialog.closepicker = [] {
            const prices::PickerPort& port = prices::pickerport();
            // The target is reset before the picker is hidden, so it no longer points at the
            // dialog that is closing.
            if (port.setpickertarget) port.setpickertarget(0);
            if (prices::Frmjg* picker = port.existingpicker ? port.existingpicker() : nullptr; picker && picker->isVisible())
                picker->hide();
        };
        dialog.load();
        dialog.exec();
    };
    hooks.frmhspick = [](const libraries::PickedMaterial& m) {
        if (g_open) g_open->pick(m);
    };
    hooks.frmjl = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        Frmjl dialog(*s, QApplication::activeWindow());
        dialog.exec();
    };
    hooks.frmcgjs = [] {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !s->projectdb) return;
        Frmcgjs dialog(*s, QApplication::activeWindow());
        dialog.exec();
    };
}

}  // namespace gj::conversions
