/*
 * The window manages a progress file: a database that ties one project file to its construction
 * periods. A file is created from a template or opened, then held in m_db, which the tree of
 * periods, the boxes, the quantity grid and the chart all read. The period current in the tree
 * decides what the boxes show, which period column of the grid is visible and which column an
 * adjustment changes. Edits go to the database as they are made, and handlers return early while
 * no file is open. Two small dialogs collect input and hand it back through newjd and tzjd, and
 * installprogress hooks the window into the main program's commands.
 */
#include "tools/forms/frmjdgl.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QAreaSeries>
#include <QBarCategoryAxis>

#include "platform/common/program_state.h"
#include "platform/common/shared_procedures.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/detail_grids.h"
#include "tools/command_hooks.h"
#include "tools/forms/frmgq.h"
#include "tools/progress/period_cost.h"
#include "tools/progress/progress_file.h"
#include "tools/progress/progress_quantities.h"

namespace gj::tools {

namespace {

// The captions double as object names: build() names each button after its caption and button()
// finds it by the same text. They must therefore stay distinct from one another and from the other
// object names of push buttons in the window.
const QString kNew = QStringLiteral("新建进度管理(&N)");
const QString kOpen = QStringLiteral("打开进度管理(&O)");
const QString kChoose = QStringLiteral("...");
const QString kDivide = QStringLiteral("工期划分");
const QString kCost = QStringLiteral("工期计算");
const QString kEdit = QStringLiteral("工期修改");
const QString kAdjust = QStringLiteral("工期调整");
const QString kExport = QStringLiteral("导出图表");
const QString kProjectFilter = QStringLiteral("造价文件|*.vxqd|");
const QString kChartFile = QStringLiteral("进度图表.bmp");
// Grid column where the periods start. Column 0 is the fixed one, 1 to 6 are hidden, 7 to 11
// describe the item, and from 12 on there is one column a period. It must move together with the
// fields that progressgridsql delivers.
constexpr int kFirstPeriodCol = 12;

struct Box {
    const char* label;
    // Serves both as the line edit's object name, which box() looks up, and as the field name
    // handed to periodfield and setperiodfield.
    const char* field;
};
const Box kBoxes[] = {{"进度名称:", "mc"},  {"工程总造价:", "zj"}, {"计划造价:", "jd"},  {"工期造价:", "gq"},
                      {"完成比例(%):", "bf"}, {"已收款:", "fk"},    {"应收款:", "sk"},    {"开始日期:", "kgrq"},
                      {"完成日期:", "wcrq"}, {"计划成本:", "jhcb"}, {"实际成本:", "sjcb"}};

QString currentfolder(const QString& home) { return QDir(home).filePath(QStringLiteral("我的工程文件")); }

}  // namespace

Frmjdgl::Frmjdgl(const QString& home, ProgressPorts ports, QWidget* parent)
    : QWidget(parent, Qt::Window), m_home(home), m_ports(std::move(ports)) {
    // With WA_DeleteOnClose below, closing destroys the window, so a pointer kept elsewhere has to
    // be a QPointer, as in progresswindow().
    setObjectName(QStringLiteral("Frmjdgl"));
    setWindowTitle(QStringLiteral("项目进度管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
}

// closeEvent may have closed the file already; closeprogress() then finds m_db empty and does
// nothing. A window destroyed without being closed gets its file closed here.
Frmjdgl::~Frmjdgl() { closeprogress(); }

void Frmjdgl::build() {
    // The grid data has to exist before gridpage() runs, which builds the view on it and connects
    // to its signals.
    m_grid = new grid::GridData(this);
    auto* outer = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split);

    auto* left = new QWidget(split);
    auto* leftlayout = new QVBoxLayout(left);
    leftlayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    leftlayout->addWidget(m_tree, 1);
    // The buttons stand below the tree.
    auto* buttons = new QGridLayout;
    const QStringList captions = {kNew, kOpen, kDivide, kCost, kEdit, kAdjust, kExport};
    // Two buttons a row: i = 5 goes to row 2, column 1, and the seventh, i = 6, stands alone in
    // row 3.
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions[i], left);
        b->setObjectName(captions[i]);
        buttons->addWidget(b, i / 2, i % 2);
    }
    leftlayout->addLayout(buttons);

    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(infopage(), QStringLiteral("进度信息"));
    m_tabs->addTab(gridpage(), QStringLiteral("进度工程量"));
    m_tabs->addTab(chartpage(), QStringLiteral("进度图表"));
    // The pages stay disabled until loadperiodtree() has a file to show.
    m_tabs->setEnabled(false);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 900});

    connect(button(kNew), &QPushButton::clicked, this, &Frmjdgl::newprogressfile);
    connect(button(kOpen), &QPushButton::clicked, this, &Frmjdgl::openprogressfile);
    connect(button(kDivide), &QPushButton::clicked, this, [this] {
        Frmnewjd dialog(*this, this);
        dialog.exec();
    });
    connect(button(kCost), &QPushButton::clicked, this, [this] { periodproject(0); });
    connect(button(kEdit), &QPushButton::clicked, this, [this] { periodproject(1); });
    connect(button(kAdjust), &QPushButton::clicked, this, [this] {
        Frmjdtz dialog(*this, this);
        dialog.exec();
    });
    connect(button(kExport), &QPushButton::clicked, this, [this] { exportchart(); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { selectnode(item); });
    // The chart is redrawn whenever its page comes to the front, so it takes in amounts and
    // quantities edited on the other two pages meanwhile.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 2) drawprogresschart();
    });
    // Buttons that need data start disabled. newprogressfile() enables the division,
    // loadperiodtree() the export, and selectnode() the three that work on a single period.
    for (const QString& c : {kDivide, kCost, kEdit, kAdjust, kExport}) button(c)->setEnabled(false);
}

QWidget* Frmjdgl::infopage() {
    auto* page = new QWidget(this);
    auto* form = new QGridLayout(page);
    int row = 0;
    m_file = new QLineEdit(page);
    m_file->setObjectName(QStringLiteral("文件名称"));
    form->addWidget(new QLabel(QStringLiteral("文件名称:"), page), row, 0);
    form->addWidget(m_file, row, 1, 1, 3);
    auto* choose = new QPushButton(kChoose, page);
    choose->setObjectName(kChoose);
    choose->setMaximumWidth(40);
    form->addWidget(choose, row++, 4);
    int col = 0;
    // Label and box pairs fill columns 0-1 and then 2-3 before the row advances. The eleven boxes
    // leave the last row half full, with col at 2, which is why the row is stepped once more after
    // the loop.
    for (const Box& b : kBoxes) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(b.field));
        form->addWidget(new QLabel(QString::fromUtf8(b.label), page), row, col);
        form->addWidget(e, row, col + 1);
        col += 2;
        if (col > 2) {
            col = 0;
            ++row;
        }
        // The name is handled when editing finishes, since it renames the period and half-typed
        // names must not reach the database. The others are written at each keystroke through
        // textEdited, which setText() does not emit, so filling a box from code writes nothing
        // back. The completion date is not connected.
        const QString field = QString::fromLatin1(b.field);
        if (field == QLatin1String("mc"))
            connect(e, &QLineEdit::editingFinished, this, &Frmjdgl::nameedited);
        else if (field != QLatin1String("wcrq"))
            connect(e, &QLineEdit::textEdited, this, [this, field] { boxedited(field); });
    }
    if (col) ++row;
    m_note = new QPlainTextEdit(page);
    m_note->setObjectName(QStringLiteral("note"));
    form->addWidget(new QLabel(QStringLiteral("进度说明:"), page), row, 0, Qt::AlignTop);
    form->addWidget(m_note, row, 1, 1, 4);
    form->setRowStretch(row, 1);
    // Unlike textEdited, textChanged also fires when selectnode() fills the note, so m_filling has
    // to hold back the write here.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling) boxedited(QStringLiteral("note"));
    });
    connect(m_file, &QLineEdit::editingFinished, this, &Frmjdgl::filenameedited);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = common::filedialog(QString(), 1, currentfolder(m_home), QStringLiteral("打开工程文件"),
                                                kProjectFilter, QStringLiteral("vxqd"), QString());
        if (path.isEmpty()) return;
        // setText() does not emit editingFinished, so the handler that stores the path is called
        // directly.
        m_file->setText(path);
        filenameedited();
    });
    return page;
}

QWidget* Frmjdgl::gridpage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* options = new QHBoxLayout;
    m_options[0] = new QRadioButton(QStringLiteral("按章节调整"), page);
    m_options[1] = new QRadioButton(QStringLiteral("按所有子目调整"), page);
    m_options[0]->setChecked(true);
    options->addWidget(m_options[0]);
    options->addWidget(m_options[1]);
    options->addStretch(1);
    layout->addLayout(options);
    m_view = new grid::GridView(m_grid, page);
    m_view->setObjectName(QStringLiteral("VS1"));
    layout->addWidget(m_view, 1);
    // clicked is used rather than toggled: it comes from the user's click alone, while a change of
    // choice toggles both buttons of the pair and would load the grid twice.
    connect(m_options[0], &QRadioButton::clicked, this, [this] { loadprogressgrid(0); });
    connect(m_options[1], &QRadioButton::clicked, this, [this] { loadprogressgrid(1); });
    // Editing follows the current cell: the grid accepts input while the cell stands in a period
    // column, and the descriptive columns before it stay read-only.
    connect(m_grid, &grid::GridData::currentCellChanged, this,
            [this](int, int c, int, int) { m_grid->setEditable(c >= kFirstPeriodCol); });
    connect(m_grid, &grid::GridData::afterEdit, this, &Frmjdgl::griddedited);
    return page;
}

QWidget* Frmjdgl::chartpage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    m_options[2] = new QRadioButton(QStringLiteral("按进度分析"), page);
    m_options[3] = new QRadioButton(QStringLiteral("按成本分析"), page);
    m_options[2]->setChecked(true);
    m_charttype = new QComboBox(page);
    m_charttype->addItems(charttypes());
    // The starting type is set before the combo box is connected, so drawprogresschart() is not
    // called while m_chart does not exist yet.
    m_charttype->setCurrentText(QStringLiteral("3-2D线形图"));
    top->addWidget(m_options[2]);
    top->addWidget(m_options[3]);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("图表类型:"), page));
    top->addWidget(m_charttype);
    layout->addLayout(top);
    m_chart = new QChartView(page);
    m_chart->setObjectName(QStringLiteral("MSChart1"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chart, 1);
    connect(m_options[2], &QRadioButton::clicked, this, &Frmjdgl::drawprogresschart);
    connect(m_options[3], &QRadioButton::clicked, this, &Frmjdgl::drawprogresschart);
    connect(m_charttype, &QComboBox::currentIndexChanged, this, &Frmjdgl::drawprogresschart);
    return page;
}

// Callers use the result unchecked, so the caption has to be one that build() has given to a
// button.
QPushButton* Frmjdgl::button(const QString& caption) const { return findChild<QPushButton*>(caption); }
QLineEdit* Frmjdgl::box(const QString& field) const { return findChild<QLineEdit*>(field); }

// May be called repeatedly: after the reset a further call has nothing to close.
void Frmjdgl::closeprogress() {
    if (m_db) m_db->close();
    m_db.reset();
}

void Frmjdgl::closeEvent(QCloseEvent* event) {
    closeprogress();
    event->accept();
}

void Frmjdgl::setperiodbuttons(bool on) {
    for (const QString& c : {kAdjust, kCost, kEdit}) button(c)->setEnabled(on);
}

// Creates the progress file for a chosen project from the template, opens it, records the project
// in it and goes straight on to the division into periods. The checks and questions come first, so
// cancelling at one of them leaves the open file and the disk as they were.
void Frmjdgl::newprogressfile() {
    const QString templ = QDir(m_home).filePath(kProgressTemplate);
    if (!QFileInfo(templ).isFile()) {
        ui::tell(kNoProgressTemplate, ui::Style::Exclamation);
        return;
    }
    const QString project = common::filedialog(QString(), 1, currentfolder(m_home), QStringLiteral("打开工程文件"),
                                               kProjectFilter, QStringLiteral("vxqd"), QString());
    if (project.isEmpty()) return;
    // An empty result means that no file name can be made from the project's name.
    const QString target = progressfilefor(m_home, project);
    if (target.isEmpty()) {
        ui::tell(QStringLiteral("工程文件名不能作为进度文件名！"), ui::Style::Exclamation);
        return;
    }
    if (QFileInfo::exists(target) &&
        ui::ask(QStringLiteral("进度文件[%1]已存在，是否替换？").arg(QDir::toNativeSeparators(target))) !=
            ui::Answer::Yes)
        return;
    // The file being replaced may be the very one that is open, so it is closed before anything on
    // disk changes.
    closeprogress();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The template goes in beside the target and replaces it only whole.
    const QString temp = target + QStringLiteral(".new");
    // QFile::copy does not overwrite, so a copy left behind by an earlier attempt would make this
    // one fail.
    QFile::remove(temp);
    if (!QFile::copy(templ, temp)) {
        ui::tell(QStringLiteral("不能建立进度文件：") + QDir::toNativeSeparators(target), ui::Style::Exclamation);
        return;
    }
    // A copy takes over the template's permissions, and a read-only template would give a progress
    // file that cannot be written.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    // QFile::rename does not replace an existing file either, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        ui::tell(QStringLiteral("不能建立进度文件：") + QDir::toNativeSeparators(target), ui::Style::Exclamation);
        return;
    }
    if (!openprogress(target)) return;
    // This has to follow openprogress(): filenameedited() returns without storing anything while
    // m_db is empty.
    m_file->setText(project);
    filenameedited();
    m_tree->clear();
    m_grid->setRowCount(1);
    // Enabling comes before the click, because click() does nothing on a disabled button. The
    // click opens the division dialog modally, so this method returns after that dialog has
    // closed.
    button(kDivide)->setEnabled(true);
    button(kDivide)->click();
}

void Frmjdgl::openprogressfile() {
    const QString path = common::filedialog(QString(), 1, currentfolder(m_home), QStringLiteral("打开进度文件"),
                                            QStringLiteral("进度文件|*.vxjd|"), QStringLiteral("vxjd"), QString());
    if (path.isEmpty()) return;
    if (!openprogress(path)) return;
    m_filling = true;
    m_file->setText(progressproject(*m_db));
    m_filling = false;
    loadprogressgrid(m_options[1]->isChecked() ? 1 : 0);
    loadperiodtree(path);
}

// Closes the current file and opens another. The new database stays in a local pointer until it
// has opened and shown both required tables; on failure m_db is left empty, and the handlers that
// test it do nothing.
bool Frmjdgl::openprogress(const QString& path) {
    closeprogress();
    auto db = std::make_unique<db::Database>();
    try {
        db->open(path, db::OpenMode::ReadWrite);
        for (const QString& table : {QStringLiteral("gcxx"), QStringLiteral("xtb")})
            if (!db->hasTable(table))
                throw db::DbError(db::DbFault::MissingTable, path, QStringLiteral("No table %1.").arg(table), table);
    } catch (const db::DbError& e) {
        // The file by name, and whether it is damaged, of another kind or
        // short of a table.
        const QString why = e.file().isEmpty() ? db::faulttext(db::DbFault::Damaged, db::shownname(path)) : e.message();
        ui::tell(QStringLiteral("进度文件格式不对！\n") + why, ui::Style::Exclamation);
        return false;
    }
    m_db = std::move(db);
    return true;
}

// Called by Frmnewjd with a start date it has already checked. On a database error the message is
// shown and the tree, grid and buttons stay as they were.
void Frmjdgl::newjd(const QString& startdate, const QString&, int count, const QString& unit) {
    if (!m_db) return;
    try {
        divideperiods(*m_db, m_file->text(), startdate, count, unit, QDate::currentDate().year());
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return;
    }
    loadperiodtree(m_db->path());
    // setChecked() does not emit clicked, so the grid is loaded explicitly for the mode just set.
    m_options[0]->setChecked(true);
    loadprogressgrid(0);
    // Once the periods are made the button is switched off again; newprogressfile() turns it back
    // on for a new file.
    button(kDivide)->setEnabled(false);
}

// Rebuilds the tree as one root with the file's title and the periods below it. The depth carries
// meaning: selectedperiod(), selectnode() and nameedited() take an item without a parent for the
// file itself, not for a period.
void Frmjdgl::loadperiodtree(const QString& path) {
    m_tree->clear();
    if (!m_db) return;
    auto* root = new QTreeWidgetItem(m_tree, {common::filetitle(path)});
    for (const QString& p : periods(*m_db)) {
        auto* node = new QTreeWidgetItem(root, {p});
        node->setData(0, Qt::UserRole, p);
    }
    root->setExpanded(true);
    m_tabs->setEnabled(true);
    button(kExport)->setEnabled(true);
    // Clearing the tree has dropped the selection, so no period is current until the user clicks
    // one.
    setperiodbuttons(false);
}

// Fills the grid from the query for the given mode, 0 by chapter or 1 by all items, then lays out
// the columns, colours and outline, and finally applies the tree's selection again.
void Frmjdgl::loadprogressgrid(int mode) {
    m_gridmode = mode;
    grid::GridData& g = *m_grid;
    // Cutting back to the heading row first means that a missing file or table leaves an empty
    // grid instead of the previous rows.
    g.setRowCount(1);
    if (!m_db || !m_db->hasTable(QStringLiteral("tjb"))) return;
    db::Recordset rs = m_db->query(progressgridsql(mode));
    const int fields = rs.fieldCount();
    g.setFixedRows(1);
    g.setFixedCols(1);
    // One column more than the fields, because column 0 is fixed: field k stands in column k + 1.
    // Field 2 thus gives column 3, the row's id, and field 11 the first period column, 12.
    g.setColCount(fields + 1);
    g.setRowCount(rs.recordCount() + 1);
    const QStringList names = rs.fieldNames();
    for (int k = 0; k < fields; ++k) g.setText(0, k + 1, names[k]);
    for (int r = 1; !rs.eof(); rs.moveNext(), ++r)
        for (int k = 0; k < fields; ++k) {
            const QVariant v = rs.field(k);
            // A null shows as a blank cell, not as 0, and doubles go through num::plainText
            // instead of QVariant's own conversion.
            g.setText(r, k + 1, v.isNull() ? QString() : (v.typeId() == QMetaType::Double ? num::plainText(v.toDouble()) : v.toString()));
        }
    // Hidden but still needed: griddedited(), rowids() and tzjd() read the row's id from column 3.
    for (int c = 1; c <= 6 && c < g.colCount(); ++c) g.setColHidden(c, true);
    const struct {
        int col;
        const char* caption;
        int width;
        Qt::Alignment align;
    } shown[] = {{7, "编码", 1200, Qt::AlignLeft}, {8, "类别", 600, Qt::AlignHCenter}, {9, "名称", 3500, Qt::AlignLeft},
                 {10, "单位", 800, Qt::AlignHCenter}, {11, "工程量", 800, Qt::AlignRight}};
    for (const auto& s : shown) {
        if (s.col >= g.colCount()) continue;
        g.setText(0, s.col, QString::fromUtf8(s.caption));
        g.setColWidthTwips(s.col, s.width);
        g.setColAlignment(s.col, s.align | Qt::AlignVCenter);
    }
    // The headings of these columns keep their field names. They are the period names by which
    // showperiod() finds a column and griddedited() and tzjd() address the database, so they must
    // not be replaced by captions.
    for (int c = kFirstPeriodCol; c < g.colCount(); ++c) {
        g.setColWidthTwips(c, 800);
        g.setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (g.rowCount() >= 3) {
        g.setBackColor(grid::CellRange{1, 7, g.rowCount() - 1, 7}, QColor(0xFF, 0xFF, 0xC8));
        g.setBackColor(grid::CellRange{1, 11, g.rowCount() - 1, 11}, QColor(0xE1, 0xFF, 0xFF));
    }
    g.setOutlineBar(true);
    g.setOutlineCol(9);
    // The kind in column 8 gives the outline depth: 工程 0, 分部 1, 清单 2, 子目 and 费用 3, and whatever
    // else 4. Rows down to level 2 also get their level's colour.
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString kind = g.text(r, 8).trimmed();
        int level = 4;
        if (kind == QStringLiteral("工程"))
            level = 0;
        else if (kind == QStringLiteral("分部"))
            level = 1;
        else if (kind == QStringLiteral("清单"))
            level = 2;
        else if (kind == QStringLiteral("子目") || kind == QStringLiteral("费用"))
            level = 3;
        if (level <= 2) sheet::setrowcolour(g, r, 1, g.colCount() - 1, level);
        sheet::setoutline(g, r, level);
    }
    g.autoSizeColumns(9, 9);
    g.setEditable(false);
    // The new columns are all visible at this point; this hides those of the other periods again
    // if one is selected.
    showperiod(selectedperiod());
}

// Empty when nothing is selected or the root is, which callers take as no period.
QString Frmjdgl::selectedperiod() const {
    QTreeWidgetItem* item = m_tree->currentItem();
    return item && item->parent() ? item->text(0) : QString();
}

// Shows the column headed by the given period, or all period columns when it is empty. The view's
// "Tag" property remembers that column for tzjd(); clearing it makes toInt() give 0 there, which
// lies below kFirstPeriodCol, so no adjustment takes place.
void Frmjdgl::showperiod(const QString& period) {
    grid::GridData& g = *m_grid;
    for (int c = kFirstPeriodCol; c < g.colCount(); ++c) {
        const bool mine = period.isEmpty() || g.text(0, c) == period;
        g.setColHidden(c, !mine);
        if (!period.isEmpty() && mine) m_view->setProperty("Tag", c);
    }
    if (period.isEmpty()) {
        g.setEditable(false);
        m_view->setProperty("Tag", QVariant());
    }
}

// Brings the boxes, the note, the grid columns and the buttons in line with a tree item.
// periodproject() also calls it for the current item, to read the boxes afresh after a
// calculation.
void Frmjdgl::selectnode(QTreeWidgetItem* item) {
    if (!item || !m_db) return;
    m_tree->setCurrentItem(item);
    if (!item->parent()) {
        showperiod(QString());
        setperiodbuttons(false);
        return;
    }
    const QString period = item->text(0);
    // From here until the flag is cleared, change signals come from the program and must not be
    // written back to the database.
    m_filling = true;
    for (const Box& b : kBoxes) {
        const QString field = QString::fromLatin1(b.field);
        if (QLineEdit* e = box(field); e && field != QLatin1String("wcrq")) {
            // Amounts show with two decimals, as the boxes write them.
            const QString text = periodfield(*m_db, period, field).value_or(QString());
            // The name and the start date are left out of the number test: a period called "2026"
            // would otherwise show as "2026.00". For an amount, "1234.5" shows as "1234.50".
            const std::optional<double> amount = field == QLatin1String("mc") || field == QLatin1String("kgrq")
                                                     ? std::nullopt
                                                     : num::numberOf(text);
            e->setText(amount ? num::format(*amount, QStringLiteral("0.00")) : text);
        }
    }
    m_note->setPlainText(periodfield(*m_db, period, QStringLiteral("note")).value_or(QString()));
    // The receivable is worked out again from the two boxes just filled and overrides the stored
    // value on screen; it is not saved here.
    if (const auto sk = receivabletext(box(QStringLiteral("gq"))->text(), box(QStringLiteral("fk"))->text()))
        box(QStringLiteral("sk"))->setText(*sk);
    m_filling = false;
    showperiod(period);
    setperiodbuttons(true);
}

// Stores one box, or the note, for the selected period and then brings the values that depend on
// it up to date, both on screen and in the file. If the database refuses the value, the dependent
// ones are left alone.
void Frmjdgl::boxedited(const QString& field) {
    const QString period = selectedperiod();
    if (!m_db || period.isEmpty() || m_filling) return;
    const QString text = field == QLatin1String("note") ? m_note->toPlainText() : box(field)->text();
    if (!setperiodfield(*m_db, period, field, text)) return;
    // No value means that nothing can be derived, and the old figure stays. The setText() inside
    // does not come back into boxedited(), so the derived value is saved explicitly.
    auto derive = [&](const QString& target, const std::optional<QString>& value) {
        if (!value) return;
        box(target)->setText(*value);
        setperiodfield(*m_db, period, target, *value);
    };
    const QString gq = box(QStringLiteral("gq"))->text();
    // A change to gq passes both tests and renews bf and sk; jd touches bf alone, and fk sk alone.
    if (field == QLatin1String("jd") || field == QLatin1String("gq"))
        derive(QStringLiteral("bf"), completiontext(gq, box(QStringLiteral("jd"))->text()));
    if (field == QLatin1String("gq") || field == QLatin1String("fk"))
        derive(QStringLiteral("sk"), receivabletext(gq, box(QStringLiteral("fk"))->text()));
}

// Renames the selected period. The name is the key by which the database, the tree and the grid
// headings refer to a period, so the last two follow once the database has accepted it.
void Frmjdgl::nameedited() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!m_db || !item || !item->parent() || m_filling) return;
    const QString from = item->text(0);
    const QString to = box(QStringLiteral("mc"))->text().trimmed();
    if (to == from) return;
    // On refusal the box goes back to the old name, so that it does not differ from the tree.
    if (!renameperiod(*m_db, from, to)) {
        box(QStringLiteral("mc"))->setText(from);
        return;
    }
    item->setText(0, to);
    for (int c = kFirstPeriodCol; c < m_grid->colCount(); ++c)
        if (m_grid->text(0, c) == from) m_grid->setText(0, c, to);
}

void Frmjdgl::filenameedited() {
    if (!m_db || m_filling) return;
    try {
        setprogressproject(*m_db, m_file->text());
    } catch (const db::DbError&) {
    }
}

// Saves an edited quantity under the row's id and the period named in the column's heading. If it
// is refused, the cell gets its old text back.
void Frmjdgl::griddedited(int row, int col, const QString& oldtext) {
    if (!m_db || col < kFirstPeriodCol) return;
    const qint64 id = m_grid->text(row, 3).toLongLong();
    if (!setperiodquantity(*m_db, id, m_grid->text(0, col), m_grid->text(row, col))) m_grid->setText(row, col, oldtext);
}

// Ids of the grid rows from first to last, both included. The range is cut to the data rows, so
// the heading is left out, and rows whose id cell is not a whole number are skipped.
QList<qint64> Frmjdgl::rowids(int first, int last) const {
    QList<qint64> ids;
    for (int r = std::max(1, first); r <= last && r < m_grid->rowCount(); ++r) {
        bool ok = false;
        const qint64 id = m_grid->text(r, 3).toLongLong(&ok);
        if (ok) ids << id;
    }
    return ids;
}

// Applies the factor typed in Frmjdtz to the selected period's quantities: lb 0 takes all rows,
// anything else the selected ones. Nothing happens if the factor is not a number or no single
// period is shown.
void Frmjdgl::tzjd(int lb, const QString& factor) {
    if (!m_db) return;
    const std::optional<double> f = num::numberOf(factor.trimmed());
    const int col = m_view->property("Tag").toInt();
    if (!f || col < kFirstPeriodCol || col >= m_grid->colCount()) return;
    int first = 1, last = m_grid->rowCount() - 1;
    if (lb != 0) {
        // A selection may have been drawn upwards: with the current row at 9 and the other end at
        // 4, the rows are 4 to 9.
        first = std::min(m_grid->currentRow(), m_grid->selectionEndRow());
        last = std::max(m_grid->currentRow(), m_grid->selectionEndRow());
    }
    // adjustperiod() returns the new quantities by id. Only rows found in that result are
    // rewritten, so the grid need not be loaded again and keeps its position.
    const QMap<qint64, double> shown =
        adjustperiod(*m_db, rowids(first, last), m_grid->text(0, col), *f, m_options[0]->isChecked());
    for (int r = std::max(1, first); r <= last && r < m_grid->rowCount(); ++r) {
        const qint64 id = m_grid->text(r, 3).toLongLong();
        if (shown.contains(id)) m_grid->setText(r, col, num::plainText(shown.value(id)));
    }
}

// Mode 0 calculates the cost of the selected period and shows it in the boxes; mode 1 builds a
// project file of its own for the period and opens it. Both need the main project file to exist
// and a period to be selected.
void Frmjdgl::periodproject(int mode) {
    if (!m_db) return;
    const QString projectpath = m_file->text();
    if (!common::fileexists(projectpath)) {
        ui::tell(kProgressProjectMissing, ui::Style::Exclamation);
        return;
    }
    const QString period = selectedperiod();
    if (period.isEmpty()) return;
    const QString region = common::programstate().region.regioncode;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (mode == 0) {
        const PeriodProject r = periodcost(*m_db, projectpath, period, m_home, region);
        // Each override cursor is taken off before a message appears; they stack, so one left
        // behind would keep the wait cursor on the whole program.
        QApplication::restoreOverrideCursor();
        if (!r.ok) {
            ui::tell(r.message, ui::Style::Exclamation);
            return;
        }
        // Selecting the same item again reads the period's fields from the file once more.
        selectnode(m_tree->currentItem());
        return;
    }
    QApplication::restoreOverrideCursor();
    const QString target = periodprojectfor(m_home, box(QStringLiteral("mc"))->text());
    if (target.isEmpty()) {
        ui::tell(QStringLiteral("进度名称不能作为工程文件名！"), ui::Style::Exclamation);
        return;
    }
    // A project open in one of the program's windows must not be rebuilt underneath it. QFileInfo
    // compares the files rather than the spelling of their paths.
    for (int slot = 0; slot < project::WindowSlots::kSlotCount; ++slot)
        if (project::ProjectSession* s = project::windowslots().session(slot);
            s && QFileInfo(s->projectpath) == QFileInfo(target)) {
            ui::tell(QStringLiteral("工程文件[%1]已经打开，请先关闭它！").arg(QDir::toNativeSeparators(target)),
                     ui::Style::Exclamation);
            return;
        }
    if (QFileInfo::exists(target) &&
        ui::ask(QStringLiteral("工程文件[%1]已存在，是否替换？").arg(QDir::toNativeSeparators(target))) !=
            ui::Answer::Yes)
        return;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PeriodProject r = buildperiodproject(*m_db, projectpath, period, target, m_home, region);
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        ui::tell(r.message, ui::Style::Exclamation);
        return;
    }
    // The period's project opens in the main window; this window, when it
    // covers the screen, steps aside so that the project is in front.
    if (m_ports.openproject && m_ports.openproject(target) && isWindow() && isMaximized()) showMinimized();
}

// Builds a new chart from the database at each call, for the chosen analysis and chart type.
// Without an open file an empty chart takes the place of the previous one.
void Frmjdgl::drawprogresschart() {
    auto* chart = new QChart;
    m_chart->setChart(chart);  // the view owns it and deletes the old one
    if (!m_db) return;
    const ProgressChart data = progresschart(*m_db, m_options[3]->isChecked());
    // The number before the first hyphen is the type: "3-2D线形图" gives 3. Below 10, a 3D type and
    // its 2D counterpart share one kind, so 2 and 3 both halve to 1, lines.
    const int type = m_charttype->currentText().section(QLatin1Char('-'), 0, 0).toInt();
    // The chart control's 3D types are drawn as their 2D counterparts.
    const int kind = type < 10 ? type / 2 : type;  // 0 bars, 1 lines, 2 areas, 3 steps, 4 combined, 14 pie, 16 xy
    auto* axisx = new QBarCategoryAxis;
    axisx->append(data.labels);
    auto* axisy = new QValueAxis;
    // With nothing above zero the axis runs from 0 to 1, since a range of no height could not be
    // drawn.
    axisy->setRange(0, data.maximum > 0 ? data.maximum : 1);
    if (kind == 14) {
        // One slice a series: its final running total.
        auto* pie = new QPieSeries;
        for (const ChartSeries& s : data.series) {
            double last = 0;
            for (const auto& v : s.values)
                if (v) last = *v;
            pie->append(s.name, std::max(0.0, last));
        }
        chart->addSeries(pie);
        return;
    }
    chart->addAxis(axisx, Qt::AlignBottom);
    chart->addAxis(axisy, Qt::AlignLeft);
    if (kind == 0) {
        auto* bars = new QBarSeries;
        for (const ChartSeries& s : data.series) {
            auto* set = new QBarSet(s.name);
            // A period without a value still needs a bar of 0, or the later bars would move to the
            // wrong label.
            for (const auto& v : s.values) *set << (v ? *v : 0.0);
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(axisx);
        bars->attachAxis(axisy);
        return;
    }
    for (int si = 0; si < data.series.size(); ++si) {
        const ChartSeries& s = data.series[si];
        QXYSeries* line = (kind == 16) ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        line->setName(s.name);
        double last = 0;
        bool any = false;
        // The index i is the position on the category axis. Inner and trailing gaps repeat the
        // last value: none, 5, none, 8 gives the points (1,5), (2,5), (3,8). The xy kind leaves
        // gaps out and keeps (1,5) and (3,8).
        for (int i = 0; i < s.values.size(); ++i) {
            if (s.values[i]) {
                last = *s.values[i];
                any = true;
            } else if (!any || kind == 16) {
                continue;  // no point before the series' first value
            }
            // For steps, the previous height is first carried to the new position, then the value
            // follows there: from 5 at 1 to 8 at 2 the points are (1,5), (2,5), (2,8).
            if (kind == 3 && line->count() > 0) line->append(i, line->at(line->count() - 1).y());
            line->append(i, last);
        }
        // A series of one point (收款 of the last period alone) has no line
        // to draw: its point shows.
        if (line->count() == 1) line->setPointsVisible(true);
        if (kind == 2) {
            // The cast holds because kind is 2 here, and only kind 16 makes a scatter series.
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
            area->setName(s.name);
            area->setPointsVisible(line->count() == 1);
            chart->addSeries(area);
            area->attachAxis(axisx);
            area->attachAxis(axisy);
        } else {
            chart->addSeries(line);
            line->attachAxis(axisx);
            line->attachAxis(axisy);
        }
    }
}

// Saves the chart as a bitmap under a fixed name in the program folder, replacing the previous
// export, and passes it to the opendocument port if one is set. Returns the path, or an empty
// string when the picture could not be saved.
QString Frmjdgl::exportchart() {
    // The chart page has to be the current one, so that the view is shown at its real size when it
    // is grabbed.
    if (m_tabs->currentIndex() != 2) m_tabs->setCurrentIndex(2);
    drawprogresschart();
    // The new chart is laid out first (its axes and their labels, its
    // legend's names), as the window shows it once it is drawn: the picture
    // is the chart the user sees.
    QCoreApplication::sendPostedEvents();
    if (QGraphicsLayout* layout = m_chart->chart()->layout()) layout->activate();
    const QString path = QDir(m_home).filePath(kChartFile);
    const QPixmap picture = m_chart->grab();
    if (picture.isNull() || !picture.save(path, "BMP")) {
        ui::tell(QStringLiteral("不能保存图表：") + QDir::toNativeSeparators(path), ui::Style::Exclamation);
        return {};
    }
    if (m_ports.opendocument) m_ports.opendocument(path);
    return path;
}

// ---- 工期划分 ----

namespace {
// The 确定 and 取消 buttons of a dialog, to the right.
QHBoxLayout* okcancel(QDialog* dialog) {
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // accept() is virtual, so the button reaches the checks in the dialog's own override before
    // the dialog closes.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
}  // namespace

Frmnewjd::Frmnewjd(Frmjdgl& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
    setObjectName(QStringLiteral("Frmnewjd"));
    setWindowTitle(QStringLiteral("工期划分"));
    auto* form = new QFormLayout(this);
    m_count = new QLineEdit(this);
    m_unit = new QComboBox(this);
    m_unit->addItems({QStringLiteral("月"), QStringLiteral("期"), QStringLiteral("季度")});
    m_date = new QLineEdit(QStringLiteral("年月日"), this);
    form->addRow(QStringLiteral("工期划分(阶段数)"), m_count);
    form->addRow(QStringLiteral("工期单位"), m_unit);
    form->addRow(QStringLiteral("开工日期"), m_date);
    form->addRow(okcancel(this));
}

// Checks the input step by step; a failed check shows its message, puts the focus in the box and
// returns with the dialog still open. The periods are made before the dialog closes.
void Frmnewjd::accept() {
    if (m_count->text().trimmed().isEmpty()) {
        ui::tell(QStringLiteral("工期划分(阶段数)不能为空！"), ui::Style::Exclamation);
        m_count->setFocus();
        return;
    }
    if (m_date->text().trimmed().isEmpty()) {
        ui::tell(QStringLiteral("开工日期不能为空！"), ui::Style::Exclamation);
        m_date->setFocus();
        return;
    }
    double n = 0;
    if (!num::isNumeric(m_count->text(), &n)) {
        ui::tell(QStringLiteral("工期划分只能输入数字！"), ui::Style::Exclamation);
        m_count->setFocus();
        m_count->selectAll();
        return;
    }
    // The periods are named from the start date: a text that is no date
    // would name them from whatever digits stand before 年.
    const std::optional<QString> start = startdatetext(m_date->text());
    if (!start) {
        ui::tell(QStringLiteral("开工日期不是有效的日期，请按“2026年3月1日”的格式输入！"), ui::Style::Exclamation);
        m_date->setFocus();
        m_date->selectAll();
        return;
    }
    // Periods are whole; a huge number is taken as no more than a table can hold.
    const int count = n >= 1000 ? 1000 : int(n);
    m_owner.newjd(*start, QString(), count, m_unit->currentText());
    QDialog::accept();
}

// ---- 进度工程量调整 ----

Frmjdtz::Frmjdtz(Frmjdgl& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
    setObjectName(QStringLiteral("Frmjdtz"));
    setWindowTitle(QStringLiteral("进度工程量调整"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_factor = new QLineEdit(this);
    row->addWidget(new QLabel(QStringLiteral("调整系数:"), this));
    row->addWidget(m_factor);
    layout->addLayout(row);
    auto* all = new QRadioButton(QStringLiteral("按全部子目"), this);
    m_selected = new QRadioButton(QStringLiteral("按选中子目"), this);
    all->setChecked(true);
    layout->addWidget(all);
    layout->addWidget(m_selected);
    layout->addLayout(okcancel(this));
}

void Frmjdtz::accept() {
    if (m_factor->text().trimmed().isEmpty())
        ui::tell(QStringLiteral("请输入调整系数!"), ui::Style::Exclamation);
    else
        m_owner.tzjd(m_selected->isChecked() ? 1 : 0, m_factor->text());
    QDialog::accept();
}

// ---- the window from the menu ----

namespace {
// The one progress window. The QPointer becomes null when the window deletes itself on closing,
// which tells showfrmjdgl() to create a new one.
QPointer<Frmjdgl>& progresswindow() {
    static QPointer<Frmjdgl> window;
    return window;
}
ProgressPorts& progressports() {
    static ProgressPorts ports;
    return ports;
}
}  // namespace

// Shows the existing window, with its file still open, or creates one. The owner and the ports
// count at creation only; a window that already exists keeps those it was made with.
Frmjdgl* showfrmjdgl(QWidget* owner) {
    QPointer<Frmjdgl>& window = progresswindow();
    if (!window) window = new Frmjdgl(files::ProgramFolder::home(), progressports(), owner);
    window->showMaximized();
    window->raise();
    window->activateWindow();
    return window;
}

// To be called before the window is first shown, as the window copies the ports when it is
// created.
void installprogress(QWidget* owner, ProgressPorts ports) {
    progressports() = std::move(ports);
    // The hooks can outlive the main window, so they hold a QPointer and fall back on the active
    // window once it is gone.
    QPointer<QWidget> main(owner);
    commandhooks().frmjdgl = [main] { showfrmjdgl(main ? main.data() : QApplication::activeWindow()); };
    commandhooks().frmgq = [main] { showfrmgq(main ? main.data() : QApplication::activeWindow()); };
}

}  // namespace gj::tools
