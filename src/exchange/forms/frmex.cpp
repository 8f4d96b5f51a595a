/*
 * Takes data from an outside file through a DataSource into the grid m_grid, has the columns
 * guessed and the rows arranged, and writes the result to an item sheet of the current project.
 * Opening a file, picking a table and typing a query all pass through reading, which catches
 * exhausted memory, and watchedread, which runs the read so that it can be stopped. The import in
 * ok shares the lock of those reads: m_run is set for as long as one runs, and cancel then stops
 * it instead of hiding the form. The row tools and 确定 are enabled only after arrange has
 * succeeded, and fixfirstcolumn takes that back when new data comes in. A single form is kept in
 * g_form between uses.
 */
#include "exchange/forms/frmex.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/command_hooks.h"
#include "exchange/spreadsheet/import_grid.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "platform/common/shared_procedures.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "platform/ui/progress_bar.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/sheet_loader.h"
#include "sheet/undo_edit.h"

namespace gj::exchange {
namespace {

// A QPointer turns null by itself when the form is deleted along with its parent window, so
// instance then makes a new form instead of returning a dead one.
QPointer<Frmex> g_form;

const QString kFilter = QStringLiteral("数据文件|*.xls;*.xlsx;*.csv;*.dbf;*.mdb;*.txt");

// Enter in the source box's editor is the box's own event, not the dialog's
// default button.
class EnterFilter : public QObject {
public:
    // The form is also the filter's parent and deletes it, so m_form stays valid for the filter's
    // life.
    EnterFilter(Frmex* form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_form->sourceentered();
                // Returning true swallows the key; passed on, it would also reach the dialog's own
                // handling of Enter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Frmex* m_form;
};

// An import is a step 撤消 takes back: the window's undo tool says so at
// once, as the import's question tells the user to press it.
void showundo(project::ProjectSession& s) {
    if (project::ProjectWindow* w = project::ProjectWindow::windowof(&s))
        w->setcommandenabled(QStringLiteral("miEundo"), sheet::undoedit(s, s.cursheet, 3));
}

}  // namespace

bool importtab(int tab) { return sheetoftab(tab) > 0; }

int sheetoftab(int tab) { return tab == 1 ? 1 : tab == 2 ? 10 : tab == 8 ? 19 : 0; }

// Builds the list of tabs that can be offered first, then words the question by its length: yes or
// no for a single tab, pairs for more.
std::optional<int> chooseimporttab(const project::ProjectSession& s) {
    const auto caption = [&s](int tab) {
        return tab < s.tabvisible.captions.size() ? s.tabvisible.captions[tab].trimmed() : QString();
    };
    QList<int> tabs;
    // When the session's visibility list is too short to cover a tab, tabs 1 and 2 count as shown
    // and tab 8 as hidden.
    for (int tab : {1, 2, 8})
        if (tab < s.tabvisible.visible.size() ? s.tabvisible.visible[tab] : tab != 8) tabs << tab;
    // With none shown, tab 1 is offered all the same, so tabs and names have at least one entry
    // and names[0] below is valid.
    if (tabs.isEmpty()) tabs << 1;
    const QString here = caption(s.window.uppertab);
    QStringList names;
    for (int tab : tabs) names << QLatin1Char('[') + caption(tab) + QLatin1Char(']');
    const QString lead =
        QStringLiteral("当前页[%1]不能导入数据，可导入的页：%2。\n").arg(here, names.join(QStringLiteral("、")));
    if (tabs.size() == 1) {
        if (ui::ask(lead + QStringLiteral("是否导入到%1？").arg(names[0]), ui::Style::Question) != ui::Answer::Yes)
            return std::nullopt;
        return tabs[0];
    }
    // Two tabs a question: [是] the first, [否] the second, or, while more
    // are left, the question again over the tabs after the first.
    for (qsizetype k = 0; k + 1 < tabs.size(); ++k) {
        const bool lastpair = k + 2 == tabs.size();
        const QString other = lastpair ? names[k + 1] : names.mid(k + 1).join(QStringLiteral("或"));
        const QString text = lead + QStringLiteral("[是]导入到%1，[否]导入到%2，[取消]不导入。").arg(names[k], other);
        switch (ui::ask(text, ui::Style::YesNoCancel)) {
            case ui::Answer::Yes: return tabs[k];
            case ui::Answer::No:
                if (lastpair) return tabs[k + 1];
                break;
            default: return std::nullopt;
        }
    }
    // No answer leads here, since each one in the last pair returns; the line only gives every
    // path a value.
    return std::nullopt;
}

bool taketargettab(project::ProjectSession& s) {
    if (importtab(s.window.uppertab)) return true;
    const std::optional<int> tab = chooseimporttab(s);
    if (!tab) return false;
    // The window is switched before the session's fields are set, and these are set even when the
    // session has no window. Tab and sheet must change together: tab 8, for example, goes with
    // sheet 19.
    if (project::ProjectWindow* w = project::ProjectWindow::windowof(&s)) w->switchuppertab(*tab);
    s.window.uppertab = *tab;
    s.cursheet = sheetoftab(*tab);
    return true;
}

QString workbookfailed(const QString& why) {
    return why.isEmpty() ? kWorkbookFailed : QStringLiteral("导入Excel失败！") + why;
}

Frmex::Frmex(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kFrmexCaption);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);

    // The entries stand in the order shown on the toolbar, while index is the button's fixed
    // number in m_cmdex. A button can be moved in the row without touching the connections below.
    const struct {
        int index;
        const char* caption;
        const char* tip;
    } tools[] = {
        {3, "打开", "打开数据文件"}, {0, "排列", "格式导入数据"}, {4, "上一级", "上一级"}, {5, "下一级", "下一级"},
        {7, "上移", "上移"},         {6, "下移", "下移"},         {8, "删除", "删除"},     {9, "插入", "插入"},
        {1, "确定", "确定"},         {2, "取消", "取消"},
    };
    auto* toolrow = new QHBoxLayout;
    for (const auto& t : tools) {
        auto* b = new QPushButton(QString::fromUtf8(t.caption), this);
        b->setToolTip(QString::fromUtf8(t.tip));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter typed elsewhere
        // in the form could then press one of them.
        b->setAutoDefault(false);
        m_cmdex[size_t(t.index)] = b;
        toolrow->addWidget(b);
    }
    toolrow->addStretch();

    auto* sourcerow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("数据源"), this);
    label->setFont(font);
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    // A typed query is run but not added to the list, which therefore holds only the names put
    // there from the source's tables.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setFont(font);
    m_combo->setEditText(QStringLiteral("sheet1"));
    m_shown = m_combo->currentText();
    m_combo->setMinimumWidth(180);
    // The filter sits on the line edit because that is the widget receiving the keys typed into an
    // editable box.
    m_combo->lineEdit()->installEventFilter(new EnterFilter(this));
    sourcerow->addWidget(label);
    sourcerow->addWidget(m_combo);
    const char* checks[] = {"子目工程量除单位量", "只导入选中行", "编码子目为清单"};
    for (int k = 0; k < 3; ++k) {
        m_check[size_t(k)] = new QCheckBox(QString::fromUtf8(checks[k]), this);
        m_check[size_t(k)]->setFont(font);
        sourcerow->addWidget(m_check[size_t(k)]);
    }
    m_check[2]->setToolTip(QStringLiteral("有编码的项识别为清单"));
    sourcerow->addStretch();

    m_banner = new QLabel(QStringLiteral("把外部文件中根据格式导入到文件中,以提高我们的工作效率"), this);
    m_banner->setFont(font);

    // Row 0 is the fixed heading and row 1 the 设置 row. reading restores this same 2 by 2 shape
    // when it has to empty the grid.
    m_grid.setRowCount(2);
    m_grid.setColCount(2);
    m_grid.setFixedRows(1);
    m_grid.setFixedCols(1);
    m_grid.setEditable(true);
    m_grid.setToolTip({});
    m_view = new grid::GridView(&m_grid, this);
    m_view->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolrow);
    layout->addLayout(sourcerow);
    layout->addWidget(m_banner);
    layout->addWidget(m_view, 1);
    resize(900, 600);

    settoolsenabled(false);
    connect(cmdex(3), &QPushButton::clicked, this, &Frmex::open);
    connect(cmdex(0), &QPushButton::clicked, this, &Frmex::arrange);
    connect(cmdex(1), &QPushButton::clicked, this, &Frmex::ok);
    connect(cmdex(2), &QPushButton::clicked, this, &Frmex::cancel);
    connect(cmdex(4), &QPushButton::clicked, this, [this] { shiftimportlevel(m_grid, -1); });
    connect(cmdex(5), &QPushButton::clicked, this, [this] { shiftimportlevel(m_grid, +1); });
    connect(cmdex(7), &QPushButton::clicked, this, [this] { moveimportnode(m_grid, true); });
    connect(cmdex(6), &QPushButton::clicked, this, [this] { moveimportnode(m_grid, false); });
    connect(cmdex(8), &QPushButton::clicked, this, [this] { deleteimportrows(m_grid); });
    connect(cmdex(9), &QPushButton::clicked, this, [this] { insertimportrow(m_grid); });
    // activated is emitted for a choice by the user only, so filling the box or setting its text
    // from code starts no read.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &Frmex::sourceclicked);
    // The 设置 row offers the column kinds; other rows edit as free text
    // (column 0 keeps its row-kind list after arranging).
    connect(&m_grid, &grid::GridData::currentCellChanged, this, [this](int row, int, int, int) {
        m_grid.setComboList(row == 1 ? kColumnKinds : QString());
    });
    connect(&m_grid, &grid::GridData::beforeEdit, this, [this](int row, int col, bool& cancel) {
        if (row == 1 && col == 0) cancel = true;  // the 设置 caption stays
    });
}

Frmex::~Frmex() = default;

void Frmex::settoolsenabled(bool on) {
    // Buttons 0, 2 and 3 are left out: 排列, 取消 and 打开 must work before anything has been arranged.
    for (int k : {1, 4, 5, 6, 7, 8, 9}) cmdex(k)->setEnabled(on);
}

void Frmex::showsource(const QString& text) {
    // For a text not in the list findText gives -1, and making that index current clears the
    // editor, so the text has to be set afterwards.
    m_combo->setCurrentIndex(m_combo->findText(text));
    m_combo->setEditText(text);
    m_shown = text;
}

// Puts the form back into its state before arranging, the reverse of the end of arrange. Rows just
// loaded have no kinds yet, so 确定 and the row tools stay off until arrange has run.
void Frmex::fixfirstcolumn() {
    m_grid.setFixedCols(1);
    settoolsenabled(false);
}

void Frmex::open() {
    common::FileChooser* chooser = common::fileChooser();
    if (!chooser) return;
    const QString path = chooser->choose(common::FileChooser::Mode::Open, {}, {}, QStringLiteral("导入外部数据"), kFilter);
    if (path.isEmpty()) return;
    openfile(path);
}

void Frmex::openfile(const QString& path) {
    reading(path, [&] { readfile(path); });
}

// m_filling tells the handler how far the step came: false means the grid still holds its earlier
// content and is kept, true means it may be half filled and is emptied. Only bad_alloc is caught
// here; any other exception passes on to the caller.
void Frmex::reading(const QString& file, const std::function<void()>& step) {
    m_filling = false;
    try {
        step();
    } catch (const std::bad_alloc&) {
        if (m_filling) {
            grid::GridData::Rebuild rebuild(m_grid);
            // Dropping to no rows first discards the old cells, so the two rows added afterwards
            // start empty.
            m_grid.setRowCount(0);
            m_grid.setColCount(2);
            m_grid.setRowCount(2);
            m_grid.setFixedRows(1);
            m_grid.setFixedCols(1);
            m_grid.setOutlineBar(false);
            fixfirstcolumn();
        }
        ui::tell(ui::outofmemoryreading(file, m_filling ? QStringLiteral("导入表格已清空。")
                                                        : QStringLiteral("导入表格未作改动。")),
                 ui::Style::Exclamation);
    }
    m_filling = false;
}

void Frmex::fillgrid(const DataTable& table, bool worksheet) {
    // Set before loading starts, because the load itself can run out of memory with the grid
    // partly written.
    m_filling = true;
    if (worksheet)
        loadworksheetgrid(m_grid, table);
    else
        loadtablegrid(m_grid, table);
}

// Sorts the file by kind: workbooks go to openworkbook, Access databases may ask for a password,
// and the rest are opened directly and read under the file's title. The new source is held in a
// local variable until its read has ended, so a stop can drop it while m_source still serves the
// old table.
void Frmex::readfile(const QString& path) {
    const DataSourceKind kind = sourcekindof(path);
    if (kind == DataSourceKind::None) {
        ui::tell(unknownsourcemessage(path), ui::Style::Exclamation);
        return;
    }
    if (kind == DataSourceKind::Workbook) {
        openworkbook(path);
        return;
    }
    QString error;
    std::unique_ptr<DataSource> source;
    QString connect, table;
    if (kind == DataSourceKind::Access) {
        OpenedDataSource opened = opendb(path, [] { return ui::inputbox(kAskDatabasePassword, QString()); });
        if (!opened.source) {  // given up: no table listed, nothing loaded
            m_combo->clear();
            m_shown.clear();
            m_source.reset();
            m_lastpath = path;
            m_connect = opened.connect;
            return;
        }
        source = std::move(opened.source);
        connect = opened.connect;
        table = source->preselected();
    } else {
        source = DataSource::open(path, &error);
        if (!source) {
            ui::tell(error, ui::Style::Exclamation);
            return;
        }
        table = common::filetitle(path);
    }
    // A stopped read leaves the form as it was: the source, its tables
    // and the grid are taken only once the table is read.
    const auto t = watchedread([&](const db::ReadWatch& watch) {
        // An Access database without a preselected table leaves the name empty, and "result" is
        // asked for instead.
        return source->read(table.isEmpty() ? QStringLiteral("result") : table, &error, watch);
    });
    // Only a stop returns here. After any other failed read the code goes on to take over the
    // source and list its tables, so the user can pick another one.
    if (!t && error == kReadCancelled) {
        ui::tell(error, ui::Style::Information);
        return;
    }
    if (kind == DataSourceKind::Access) {
        m_lastpath = path;
        m_connect = connect;
    }
    m_source = std::move(source);
    m_combo->clear();
    m_combo->addItems(m_source->tables());
    m_combo->setEditText(table);
    m_shown = table;
    fixfirstcolumn();
    if (!t) {
        ui::tell(error, ui::Style::Exclamation);
        return;
    }
    fillgrid(*t, false);
    guess();
}

// Gives nullopt for a stop, for a failed read and when a run is already active; callers tell a
// stop from the others by the error text that read has set. run lives on the stack here, and
// locked clears m_run before it goes.
std::optional<DataTable> Frmex::watchedread(const std::function<std::optional<DataTable>(const db::ReadWatch&)>& read) {
    if (m_run) return std::nullopt;
    std::optional<DataTable> t;
    ui::StoppableRun run(sheet::loadprogress(), this);
    locked(run, [&] { t = read([&run](qint64 done, qint64 total) { return run(done, total); }); });
    return t;
}

void Frmex::openworkbook(const QString& path) {
    // The first sheet is read as a table is: on the progress bar, and a
    // stopped read leaves the form as it was.
    QString error;
    std::unique_ptr<DataSource> source = DataSource::open(path, &error);
    std::optional<DataTable> sheet;
    // A file that does not open or has no sheets leaves sheet empty and ends in the workbookfailed
    // message below, not in the branch for a stop.
    if (source && !source->tables().isEmpty()) {
        sheet = watchedread(
            [&](const db::ReadWatch& watch) { return source->read(source->tables().first(), &error, watch); });
        if (!sheet && error == kReadCancelled) {
            ui::tell(error, ui::Style::Information);
            return;
        }
    }
    m_combo->clear();
    fixfirstcolumn();
    // Replaced even by null, so picks no longer reach the earlier file; the guards of picks and
    // queries then name m_lastpath in their message.
    m_source = std::move(source);
    if (m_source) m_combo->addItems(m_source->tables());
    m_shown = m_combo->currentText();
    m_lastpath = path;
    if (!sheet) {
        ui::tell(workbookfailed(error), ui::Style::Information);
        return;
    }
    fillgrid(*sheet, true);
    guess();
    // A workbook's long texts leave no column wider than 4000 twips.
    for (int c = 1; c < m_grid.colCount(); ++c)
        if (m_grid.colWidthTwips(c) > 4000) m_grid.setColWidthTwips(c, 4000);
}

// The result says only whether the user stopped the read. A failed read, or no source at all, also
// gives true, and the caller then accepts the picked name as the shown one.
bool Frmex::loadtable(const QString& table) {
    QString error;
    const auto t = m_source ? watchedread([&](const db::ReadWatch& watch) { return m_source->read(table, &error, watch); })
                            : std::nullopt;
    if (!t && error == kReadCancelled) {
        ui::tell(error, ui::Style::Information);
        return false;
    }
    fixfirstcolumn();
    if (!t) {
        if (!error.isEmpty()) ui::tell(error, ui::Style::Exclamation);
        return true;
    }
    fillgrid(*t, m_source->kind() == DataSourceKind::Workbook);
    return true;
}

void Frmex::sourceclicked(int index) {
    reading(m_source ? m_source->path() : m_lastpath, [&] { pick(index); });
}

void Frmex::pick(int index) {
    // before is saved first, since the box already shows the pick while the read runs and a stop
    // has to put the old text back.
    const QString text = m_combo->itemText(index), before = m_shown;
    m_combo->setEditText(text);
    if (text.isEmpty()) {
        fixfirstcolumn();
    } else if (m_lastpath.contains(QLatin1String("xls"), Qt::CaseInsensitive) && m_source &&
               m_source->kind() == DataSourceKind::Workbook) {
        // Read as a table is: on the progress bar, and a stopped read
        // leaves the form as it was.
        QString error;
        // The sheet is read by its place in the list straight from m_lastpath, not by name through
        // m_source, so the list must keep the order of the workbook's sheets.
        const auto sheet =
            watchedread([&](const db::ReadWatch& watch) { return readworksheet(m_lastpath, index, &error, watch); });
        if (!sheet && error == kReadCancelled) {
            ui::tell(error, ui::Style::Information);
            showsource(before);
            return;
        }
        fixfirstcolumn();
        if (sheet) {
            fillgrid(*sheet, true);
        } else {
            ui::tell(workbookfailed(error), ui::Style::Information);
        }
    } else if (!loadtable(text)) {
        showsource(before);  // stopped: the form as it was
        return;
    }
    m_shown = text;
    guess();
}

void Frmex::sourceentered() {
    reading(m_source ? m_source->path() : m_lastpath, [&] { enter(); });
}

void Frmex::enter() {
    const QString text = m_combo->currentText().trimmed();
    // Taken before the query runs, unlike in pick: after a stop the typed text stays in the box,
    // ready to be corrected.
    m_shown = m_combo->currentText();
    if (!text.isEmpty() && m_source) {
        QString error;
        if (const auto t = watchedread([&](const db::ReadWatch& watch) { return m_source->run(text, &error, watch); })) {
            // A workbook's result that carries field names is loaded as a table's records; only
            // one without them is laid out as worksheet cells.
            fillgrid(*t, m_source->kind() == DataSourceKind::Workbook && t->fields.isEmpty());
        } else if (error == kReadCancelled) {
            ui::tell(error, ui::Style::Information);
            return;  // stopped: the grid as it was
        } else if (!error.isEmpty()) {
            ui::tell(error, ui::Style::Exclamation);
        }
    }
    // Reached for an empty text and a failed query too; only a stop returns earlier.
    restoresettingsrow(m_grid);
}

// Arranging follows at once, so opening a file or picking a table can already end in the automatic
// import and in the form being unloaded.
void Frmex::guess() {
    guesscolumns(m_grid);
    arrange();
}

void Frmex::arrange() {
    // Version1 leads to the automatic import and returns in every case before the row tools are
    // enabled. The other outcome goes on to the manual path, where the user corrects the rows and
    // presses 确定.
    if (arrangerows(m_grid, m_check[2]->isChecked()) == Arranged::Version1) {
        project::ProjectSession* s = project::windowslots().current();
        if (!s || !taketargettab(*s)) return;
        AutoImportResult r;
        try {
            r = autoimportsheet(*s, m_grid);
        } catch (const std::bad_alloc&) {
            // Before any row was written (the import takes back its own).
            ui::tell(kImportFailed + QLatin1Char('\n') + ui::kOutOfMemory, ui::Style::Exclamation);
        }
        // Called after a failure too, so the undo tool shows what undoedit reports for the sheet
        // whatever the outcome.
        showundo(*s);
        if (r.end == AutoImportEnd::Imported) {
            hide();
            unload();
        }
        return;
    }
    // Column 0 now holds the row kinds and is released from the fixed columns, so that it can be
    // edited like the others.
    m_grid.setFixedCols(0);
    // The kinds stand indented by their levels: column 0 fits the deepest.
    m_grid.autoSizeColumns(0, 0);
    settoolsenabled(true);
}

// The target tab is settled before the run starts, because its questions need a form that is not
// locked. A tab changed there stays changed even if the import is stopped later.
void Frmex::ok() {
    project::ProjectSession* s = project::windowslots().current();
    if (!s) return;
    if (m_run) return;
    if (!taketargettab(*s)) return;
    SheetImportOptions o;
    o.dividebyunit = m_check[0]->isChecked();
    o.selectedonly = m_check[1]->isChecked();
    // While the rows go in, only 取消 (and Esc) answer: the form's events
    // are let through a few times a second, the progress shown with them.
    ui::StoppableRun run(sheet::loadprogress(), this);
    // The callback holds run by reference, so o must not be used after this method has returned.
    o.watch = [&run](int done, int total) { return run(done, total); };
    SheetImportResult r;
    try {
        locked(run, [&] { r = importrows(*s, m_grid, o); });
    } catch (const std::bad_alloc&) {
        // Before any row was written (the import takes back its own).
        ui::tell(kImportFailed + QLatin1Char('\n') + ui::kOutOfMemory, ui::Style::Exclamation);
    }
    showundo(*s);
    // The rows are in the sheet: the form's work is done, and the sheet
    // that took them is in front again.
    if (r.end == SheetImportEnd::Imported && r.written > 0) cancel();
}

// Disables the form's direct children except 取消 for the length of pass and sets m_run, which turns
// cancel into a stop request. Both are undone on leaving, so when ok calls cancel after a finished
// import, the form is hidden.
void Frmex::locked(ui::StoppableRun& run, const std::function<void()>& pass) {
    // Undone however the pass ends, a failure thrown through it included.
    struct Lock {
        Frmex& form;
        QList<QWidget*> held;
        Lock(Frmex& form, ui::StoppableRun& run) : form(form) {
            // findChildren also finds nested widgets; the parent test skips them, as they are
            // disabled along with their parent. Widgets already disabled are not recorded, so a 确定
            // that was off before a read is still off after it.
            for (QWidget* w : form.findChildren<QWidget*>())
                if (w != form.cmdex(2) && w->isEnabled() && w->parentWidget() == &form) {
                    w->setEnabled(false);
                    held << w;
                }
            form.m_run = &run;
        }
        ~Lock() {
            // Cleared in the destructor, while the caller's run still exists, so m_run never
            // points to a finished run.
            form.m_run = nullptr;
            for (QWidget* w : held) w->setEnabled(true);
        }
    } lock(*this, run);
    pass();
}

void Frmex::cancel() {
    if (m_run) {
        // This only asks: the form stays open and locked until the running pass notices the
        // request and returns.
        m_run->askstop();
        return;
    }
    project::ProjectSession* s = project::windowslots().current();
    if (s) s->rowengine.importmainmatflag = false;
    hide();
    if (s)
        if (project::ProjectWindow* w = project::ProjectWindow::windowof(s)) w->setFocus();
}

Frmex* Frmex::instance(QWidget* parent) {
    // The parent counts only when the form is made; later calls return the existing form under its
    // first parent.
    if (!g_form) g_form = new Frmex(parent);
    return g_form;
}

Frmex* Frmex::loaded() { return g_form; }

void Frmex::unload() {
    // Deletion waits for the event loop because arrange calls this from inside the form, and
    // openworkbook still sets column widths in m_grid after guess has returned. A plain delete
    // would pull the grid away under it.
    if (g_form) g_form->deleteLater();
    g_form = nullptr;
}

void installspreadsheetimport() {
    commandhooks().frmex = [] {
        // Without a current project the command does nothing, as there would be no sheet to import
        // into.
        if (!project::windowslots().current()) return;
        Frmex* form = Frmex::instance(QApplication::activeWindow());
        // exec returns once the form is hidden, so hide in cancel and in arrange is what ends the
        // modal state.
        form->exec();
    };
}

}  // namespace gj::exchange
