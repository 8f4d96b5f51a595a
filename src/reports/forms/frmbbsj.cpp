/*
 * Edits a report definition in place through tables. refill() and fillband() copy the definition
 * into the widgets, post() and postband() copy the widgets back, and table rows match list entries
 * by index. A command that changes a list therefore posts first, changes the definition, then
 * fills again, or typed text would be lost. m_filling mutes the change signals during a fill, and
 * m_bandshown tells which band the control table belongs to. The smaller dialogs write to the
 * definition only on OK, and done() asks about saving before the designer closes.
 */
#include "reports/forms/frmbbsj.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "reports/engine/report.h"
#include "reports/forms/dialog_buttons.h"
#include "reports/forms/frmfxset.h"
#include "reports/forms/report_dialogs.h"
#include "reports/report_catalogue.h"
#include "reports/report_services.h"

namespace gj::reports {

namespace {

const QString kSaveQuestion = QStringLiteral("退出！是否保存当前报表文件？");
const QString kFilter = QStringLiteral("报表|*.vxbb|");

QString templatefolder() { return QDir(files::ProgramFolder::home()).filePath(QStringLiteral("报表文件")); }

QTableWidget* table(QWidget* parent, const QString& name, const QStringList& heads) {
    auto* t = new QTableWidget(0, int(heads.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(heads);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(22);
    return t;
}

// A position that was never given an item reads as empty text.
QString cell(const QTableWidget* t, int row, int col) {
    const QTableWidgetItem* i = t->item(row, col);
    return i ? i->text() : QString();
}

// Text that is no number, empty text included, gives `fallback`. Callers mostly pass the present
// value, so a mistyped "1,5" leaves the old measure as it was.
double number(const QTableWidget* t, int row, int col, double fallback) {
    bool ok = false;
    const double v = cell(t, row, col).trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

bool checked(const QTableWidget* t, int row, int col) {
    const QTableWidgetItem* i = t->item(row, col);
    return i && i->checkState() == Qt::Checked;
}

void settext(QTableWidget* t, int row, int col, const QString& text) { t->setItem(row, col, new QTableWidgetItem(text)); }

// The flags leave out ItemIsEditable, so the cell can be ticked but no text typed into it. The
// table owns the new item and deletes the one it replaces.
void setcheck(QTableWidget* t, int row, int col, bool on) {
    auto* i = new QTableWidgetItem;
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    t->setItem(row, col, i);
}

// Six significant digits without trailing zeros: 2.50 shows as "2.5" and 12.34567 as "12.3457".
// Posting reads this text back, so the shown precision is what the definition keeps.
QString cm(double v) { return QString::number(v, 'g', 6); }

// The index is cast straight to and from HAlign, so the order here must follow that enum's values.
const QStringList& alignnames() {
    static const QStringList names = {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")};
    return names;
}
QString alignname(HAlign a) { return alignnames().at(int(a)); }
// Text outside the three names falls back to left.
HAlign aligncode(const QString& text) {
    const qsizetype i = alignnames().indexOf(text.trimmed());
    return i < 0 ? HAlign::Left : HAlign(i);
}

// The list index is cast to and from FieldKind, so a kind may only be added here at the place its
// enum value has.
const QStringList& kindnames() {
    static const QStringList names = {QStringLiteral("文字"), QStringLiteral("整数"), QStringLiteral("数值"),
                                      QStringLiteral("是否"), QStringLiteral("日期"), QStringLiteral("其他")};
    return names;
}

// The range is set before the value, so a value outside it is clamped: 35 under an upper bound of
// 30 shows as 30. Two decimals are kept.
QDoubleSpinBox* spin(QWidget* parent, const QString& name, double lo, double hi, double step, double value) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setDecimals(2);
    s->setValue(value);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// The designer

Frmbbsj::Frmbbsj(project::ProjectSession& session, Report& report, QWidget* parent)
    : QDialog(parent), m_session(session), m_report(report) {
    setObjectName(QStringLiteral("frmbbsj"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(980, 640);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("报表标题:"), this));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("title"));
    top->addWidget(m_title, 1);
    v->addLayout(top);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    v->addWidget(tabs, 1);

    // The tab widget takes over the page, and the returned layout is already installed on it, so
    // callers only add to it.
    auto page = [tabs](const QString& caption) {
        auto* w = new QWidget(tabs);
        tabs->addTab(w, caption);
        return new QVBoxLayout(w);
    };
    auto tool = [this](QBoxLayout* row, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    QVBoxLayout* columnspage = page(QStringLiteral("表格栏目"));
    // The order of these headings fixes the column numbers that refill() and post() use: 0 name, 1
    // field, 2 title, 3 width, 4 shown.
    m_columns = table(this, QStringLiteral("columns"),
                      {QStringLiteral("名称"), QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("宽度(厘米)"),
                       QStringLiteral("显示")});
    columnspage->addWidget(m_columns, 1);
    auto* columnrow = new QHBoxLayout;
    tool(columnrow, QStringLiteral("增加栏目"), [this] { addcolumn(); });
    tool(columnrow, QStringLiteral("删除栏目"), [this] { removecolumn(); });
    tool(columnrow, QStringLiteral("上移"), [this] { movecolumn(-1); });
    tool(columnrow, QStringLiteral("下移"), [this] { movecolumn(1); });
    columnrow->addStretch(1);
    columnspage->addLayout(columnrow);

    QVBoxLayout* fieldspage = page(QStringLiteral("字段"));
    m_fields = table(this, QStringLiteral("fields"), {QStringLiteral("名称"), QStringLiteral("类型")});
    fieldspage->addWidget(m_fields, 1);

    QVBoxLayout* bandspage = page(QStringLiteral("版面"));
    auto* bandrow = new QHBoxLayout;
    bandrow->addWidget(new QLabel(QStringLiteral("区域:"), this));
    m_bands = new QComboBox(this);
    m_bands->setObjectName(QStringLiteral("bands"));
    bandrow->addWidget(m_bands);
    bandrow->addWidget(new QLabel(QStringLiteral("高度(厘米):"), this));
    m_bandheight = spin(this, QStringLiteral("bandheight"), 0, 30, 0.1, 0);
    bandrow->addWidget(m_bandheight);
    tool(bandrow, QStringLiteral("增加文字框"), [this] { addcontrol(); });
    tool(bandrow, QStringLiteral("删除文字框"), [this] { removecontrol(); });
    bandrow->addStretch(1);
    bandspage->addLayout(bandrow);
    // fillband() and postband() address these ten columns by number, from 0 for the name to 9 for
    // the shown tick.
    m_controls = table(this, QStringLiteral("controls"),
                       {QStringLiteral("名称"), QStringLiteral("文字"), QStringLiteral("左"), QStringLiteral("上"),
                        QStringLiteral("宽"), QStringLiteral("高"), QStringLiteral("字号"), QStringLiteral("粗体"),
                        QStringLiteral("对齐"), QStringLiteral("显示")});
    bandspage->addWidget(m_controls, 1);

    QVBoxLayout* querypage = page(QStringLiteral("查询"));
    m_query = new QPlainTextEdit(this);
    m_query->setObjectName(QStringLiteral("query"));
    // The query is display only. It changes through the row selection dialog, by way of
    // m_selectiontag, and post() does not read it.
    m_query->setReadOnly(true);
    querypage->addWidget(m_query, 1);

    // A caption's place is its button's number, used in the object name and by the cmdqd(n) calls
    // below, so the captions cannot be reordered alone.
    const char* captions[] = {"确定", "取消", "打开报表", "保存报表", "另存报表",
                              "页面设置", "表格标题", "数据格式", "分项设置", "表尾信息"};
    for (int n = 0; n < 10; ++n) {
        auto* b = new QPushButton(QString::fromUtf8(captions[n]), this);
        b->setObjectName(QStringLiteral("Cmdqd(%1)").arg(n));
        m_buttons[size_t(n)] = b;
    }
    auto* buttons = new QHBoxLayout;
    // Buttons 2 to 9 stand on the left; 确定 (0) and 取消 (1) go last, after the stretch.
    for (int n = 2; n < 10; ++n) buttons->addWidget(cmdqd(n));
    buttons->addStretch(1);
    buttons->addWidget(cmdqd(0));
    buttons->addWidget(cmdqd(1));
    v->addLayout(buttons);
    cmdqd(0)->setDefault(true);

    connect(cmdqd(0), &QPushButton::clicked, this, &QDialog::accept);
    // The tag tells a press of 取消 from Escape or closing the window, which also reject. With it
    // set, done() does not ask about plain changes.
    connect(cmdqd(1), &QPushButton::clicked, this, [this] {
        m_tag = QStringLiteral("1");
        reject();
    });
    connect(cmdqd(2), &QPushButton::clicked, this, &Frmbbsj::openreport);
    connect(cmdqd(3), &QPushButton::clicked, this, [this] { savereport(); });
    connect(cmdqd(4), &QPushButton::clicked, this, &Frmbbsj::saveas);
    connect(cmdqd(5), &QPushButton::clicked, this, &Frmbbsj::pagesetup);
    connect(cmdqd(6), &QPushButton::clicked, this, &Frmbbsj::tabletitles);
    connect(cmdqd(7), &QPushButton::clicked, this, &Frmbbsj::dataformats);
    connect(cmdqd(8), &QPushButton::clicked, this, &Frmbbsj::rowselection);
    connect(cmdqd(9), &QPushButton::clicked, this, &Frmbbsj::footer);

    // itemChanged also fires when code sets an item or its flags, so these connections depend on
    // touch() ignoring signals while m_filling is set.
    for (QTableWidget* t : {m_columns, m_fields, m_controls})
        connect(t, &QTableWidget::itemChanged, this, [this] { touch(); });
    // textEdited comes from the user's typing only, so setText() in refill() does not raise it.
    connect(m_title, &QLineEdit::textEdited, this, [this] { touch(); });
    connect(m_bandheight, &QDoubleSpinBox::valueChanged, this, [this] { touch(); });
    // The order matters: postband() still writes to the band in m_bandshown, the one being left,
    // and fillband() then moves m_bandshown to the new choice. The other way round, the old band's
    // edits would be lost.
    connect(m_bands, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_filling) return;
        postband();
        fillband();
    });

    refill();
}

void Frmbbsj::touch() {
    if (!m_filling) m_changed = true;
}

// A set `rundialog` stands in for exec(), so a caller can drive the smaller dialogs without a
// modal loop. Its result is taken as the dialog's.
int Frmbbsj::execsub(QDialog& dialog) { return rundialog ? rundialog(dialog) : dialog.exec(); }

// The order must match the names refill() puts in the combo box. With one group and two report
// footers, 0 and 1 are the two headers, 2 and 3 the group's header and footer, 4 and 5 the report
// footers, 6 the page footer. The pointer leads into the definition's own lists, so it must not be
// kept across a change to them; an index out of range gives nullptr.
Band* Frmbbsj::bandat(int index) {
    ReportTemplate& t = m_report.definition();
    QList<Band*> bands = {&t.reportheader, &t.pageheader};
    for (GroupDef& g : t.groups) bands << &g.header << &g.footer;
    for (Band& b : t.reportfooters) bands << &b;
    bands << &t.pagefooter;
    return index >= 0 && index < bands.size() ? bands.at(index) : nullptr;
}

// Overwrites whatever the widgets hold, so edits worth keeping must have been posted before.
void Frmbbsj::refill() {
    m_filling = true;
    const ReportTemplate& t = m_report.definition();
    m_title->setText(t.title);
    const QList<ColumnDef>& cols = t.detail.columns;
    m_columns->setRowCount(int(cols.size()));
    for (int r = 0; r < cols.size(); ++r) {
        settext(m_columns, r, 0, cols[r].name);
        settext(m_columns, r, 1, cols[r].field);
        settext(m_columns, r, 2, cols[r].title);
        settext(m_columns, r, 3, cm(cols[r].width));
        setcheck(m_columns, r, 4, cols[r].visible);
    }
    m_fields->setRowCount(int(t.fields.size()));
    for (int r = 0; r < t.fields.size(); ++r) {
        settext(m_fields, r, 0, t.fields[r].name);
        // The kind lives in a combo box set as the cell's widget, not in an item, which is why
        // post() asks for cellWidget() here.
        auto* kind = new QComboBox(m_fields);
        kind->addItems(kindnames());
        kind->setCurrentIndex(int(t.fields[r].kind));
        connect(kind, &QComboBox::currentIndexChanged, this, [this] { touch(); });
        m_fields->setCellWidget(r, 1, kind);
    }
    // Remembers the band on view before the combo box is emptied. The box's handler returns early
    // during the fill, so m_bandshown is not disturbed by clear() and addItems().
    const int shown = m_bandshown < 0 ? 0 : m_bandshown;
    m_bands->clear();
    QStringList names = {QStringLiteral("报表头"), QStringLiteral("页眉")};
    for (int g = 1; g <= t.groups.size(); ++g)
        names << QStringLiteral("分组%1头").arg(g) << QStringLiteral("分组%1尾").arg(g);
    for (int f = 1; f <= t.reportfooters.size(); ++f) names << QStringLiteral("报表尾%1").arg(f);
    names << QStringLiteral("页脚");
    m_bands->addItems(names);
    // A report with fewer bands falls back to its last one: index 6 from before becomes 4 when
    // only five bands exist.
    m_bands->setCurrentIndex(qMin(shown, int(names.size()) - 1));
    m_filling = false;
    // Called by hand because the combo box's handler was muted while the index was set.
    fillband();
    // A row selection made in this session takes the place of the template's own query on view.
    m_query->setPlainText(m_selectiontag.isEmpty() ? t.query : m_selectiontag);
    // Row selection only for reports over the item table.
    cmdqd(8)->setVisible(t.query.contains(QStringLiteral("from tjb"), Qt::CaseInsensitive));
}

// Shows the band chosen in the combo box and records it in m_bandshown, the band the next
// postband() writes to.
void Frmbbsj::fillband() {
    // The earlier flag is put back at the end rather than cleared, so a call from within another
    // fill does not unmute the signals too soon.
    const bool was = m_filling;
    m_filling = true;
    m_bandshown = m_bands->currentIndex();
    const Band* band = bandat(m_bandshown);
    m_bandheight->setValue(band ? band->height : 0);
    m_controls->setRowCount(band ? int(band->controls.size()) : 0);
    // With no band the row count is 0 and the loop must not run, since `band` is null.
    for (int r = 0; band && r < band->controls.size(); ++r) {
        const Control& c = band->controls[r];
        settext(m_controls, r, 0, c.name);
        settext(m_controls, r, 1, c.kind == ControlKind::Picture ? QString() : c.text);
        // A picture has no text to edit: its cell is blank and locked, and postband() leaves the
        // control's text alone.
        if (c.kind == ControlKind::Picture) m_controls->item(r, 1)->setFlags(Qt::ItemIsEnabled);
        settext(m_controls, r, 2, cm(c.box.left));
        settext(m_controls, r, 3, cm(c.box.top));
        settext(m_controls, r, 4, cm(c.box.width));
        settext(m_controls, r, 5, cm(c.box.height));
        settext(m_controls, r, 6, cm(c.font.size));
        setcheck(m_controls, r, 7, c.font.bold);
        settext(m_controls, r, 8, alignname(c.align));
        setcheck(m_controls, r, 9, c.visible);
    }
    m_filling = was;
}

// Writes to the band in m_bandshown, not the combo box's current one, because the two differ while
// the user is switching bands.
void Frmbbsj::postband() {
    Band* band = bandat(m_bandshown);
    if (!band) return;
    band->height = m_bandheight->value();
    for (int r = 0; r < m_controls->rowCount() && r < band->controls.size(); ++r) {
        Control& c = band->controls[r];
        c.name = cell(m_controls, r, 0).trimmed();
        if (c.kind != ControlKind::Picture) c.text = cell(m_controls, r, 1);
        // Left and top may be negative, but width and height are raised to at least 0: a typed
        // "-2" becomes 0, while "abc" keeps the old value.
        c.box = {number(m_controls, r, 2, c.box.left), number(m_controls, r, 3, c.box.top),
                 qMax(0.0, number(m_controls, r, 4, c.box.width)), qMax(0.0, number(m_controls, r, 5, c.box.height))};
        const double size = number(m_controls, r, 6, c.font.size);
        // A size of 0 or below is ignored and the font keeps the one it had.
        if (size > 0) c.font.size = size;
        c.font.bold = checked(m_controls, r, 7);
        c.align = aligncode(cell(m_controls, r, 8));
        c.visible = checked(m_controls, r, 9);
    }
}

// Brings the definition level with the widgets. Both loops stop at the shorter of table and list,
// so a row without an entry is not written.
void Frmbbsj::post() {
    ReportTemplate& t = m_report.definition();
    t.title = m_title->text();
    for (int r = 0; r < m_columns->rowCount() && r < t.detail.columns.size(); ++r) {
        ColumnDef& c = t.detail.columns[r];
        c.name = cell(m_columns, r, 0).trimmed();
        c.field = cell(m_columns, r, 1).trimmed();
        c.title = cell(m_columns, r, 2);
        const double width = number(m_columns, r, 3, c.width);
        // A negative width is ignored; 0 is accepted.
        if (width >= 0) c.width = width;
        c.visible = checked(m_columns, r, 4);
    }
    for (int r = 0; r < m_fields->rowCount() && r < t.fields.size(); ++r) {
        t.fields[r].name = cell(m_fields, r, 0).trimmed();
        // currentIndex() is -1 when nothing is chosen, so qMax turns that into the first kind
        // instead of casting -1.
        if (auto* kind = qobject_cast<QComboBox*>(m_fields->cellWidget(r, 1)))
            t.fields[r].kind = FieldKind(qMax(0, kind->currentIndex()));
    }
    postband();
}

// Posts first because the refill() at the end rebuilds the tables from the definition and would
// drop text typed since the last post.
void Frmbbsj::addcolumn() {
    post();
    QList<ColumnDef>& cols = m_report.definition().detail.columns;
    ColumnDef c;
    // A name no other column has.
    int n = int(cols.size()) + 1;
    // The number starts at the column count plus one and climbs while it is in use: with three
    // columns, one of them 栏目4, the new one is 栏目5.
    const auto taken = [&cols](const QString& name) {
        return std::any_of(cols.begin(), cols.end(), [&](const ColumnDef& d) { return d.name == name; });
    };
    while (taken(QStringLiteral("栏目%1").arg(n))) ++n;
    c.name = QStringLiteral("栏目%1").arg(n);
    // The column goes in just after the current row, or at the end when no row is current.
    const int at = m_columns->currentRow() < 0 ? int(cols.size()) : m_columns->currentRow() + 1;
    cols.insert(at, c);
    m_changed = true;
    refill();
    m_columns->setCurrentCell(at, 0);
}

void Frmbbsj::removecolumn() {
    const int at = m_columns->currentRow();
    post();
    QList<ColumnDef>& cols = m_report.definition().detail.columns;
    if (at < 0 || at >= cols.size()) return;
    // Copied before the removal, since the title cells below refer to columns by name and the
    // entry itself is about to go.
    const QString name = cols[at].name;
    cols.removeAt(at);
    // Title cells that began or ended at it go with it.
    QList<TitleCell>& cells = m_report.definition().detail.titlecells;
    // Only a cell whose first or last column is the removed one goes; a cell that merely spans
    // across it stays.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](const TitleCell& c) { return c.first == name || c.last == name; }),
                cells.end());
    m_changed = true;
    refill();
}

// `step` is -1 for up and 1 for down. With no current row, or a target beyond either end, nothing
// moves, though the edits have been posted by then.
void Frmbbsj::movecolumn(int step) {
    const int at = m_columns->currentRow();
    post();
    QList<ColumnDef>& cols = m_report.definition().detail.columns;
    const int to = at + step;
    if (at < 0 || to < 0 || to >= cols.size()) return;
    cols.swapItemsAt(at, to);
    m_changed = true;
    refill();
    // The selection follows the moved column, so pressing the button again moves the same one
    // further.
    m_columns->setCurrentCell(to, 0);
}

void Frmbbsj::addcontrol() {
    post();
    Band* band = bandat(m_bandshown);
    if (!band) return;
    Control c;
    c.name = QStringLiteral("文字框%1").arg(band->controls.size() + 1);
    // The new box starts in the band's top left corner, 4 wide and 0.6 high; a lower band is
    // raised to 0.6 so that the box fits.
    c.box = {0, 0, 4, 0.6};
    band->controls.append(c);
    if (band->height < 0.6) band->height = 0.6;
    m_changed = true;
    // The list of bands is unchanged, so filling the one band is enough.
    fillband();
}

// The row is read first, then the edits are posted while table rows and controls still match;
// removing before posting would write the rows to the wrong controls.
void Frmbbsj::removecontrol() {
    const int at = m_controls->currentRow();
    post();
    Band* band = bandat(m_bandshown);
    if (!band || at < 0 || at >= band->controls.size()) return;
    band->controls.removeAt(at);
    m_changed = true;
    fillband();
}

void Frmbbsj::openreport() {
    if (m_changed && ui::ask(QStringLiteral("打开新文件是否保存当前文件？"), ui::Style::Question) == ui::Answer::Yes)
        savereport();
    const QString file = common::filedialog({}, 1, templatefolder(), QStringLiteral("打开报表"), kFilter,
                                            QStringLiteral("vxbb"), QStringLiteral("vxbb"));
    if (file.isEmpty()) return;
    TemplateError error;
    if (!m_report.loadfromfile(file, &error)) {
        ui::tell(error.message, ui::Style::Exclamation);
        return;
    }
    // The row selection belonged to the report just replaced and must not be stored with the new
    // one.
    m_selectiontag.clear();
    // The loaded definition is in memory only, so it counts as a change until savereport() stores
    // it in the project.
    m_changed = true;
    refill();
}

// Stores the definition and the row selection under the report selected in the project window. It
// gives false without an open project database, before anything is posted. m_changed is cleared
// only on success, so a failed save still leads to the question on closing.
bool Frmbbsj::savereport() {
    if (!m_session.projectdb || !m_session.projectdb->isOpen()) return false;
    post();
    if (!savedefinition(*m_session.projectdb, m_session.window.reportselected, m_report, m_selectiontag)) return false;
    m_changed = false;
    return true;
}

// Writes a file beside the project, so m_changed stays as it is and closing still asks about
// saving to the project.
void Frmbbsj::saveas() {
    const QString file = common::filedialog({}, 2, templatefolder(), QStringLiteral("另存报表"), kFilter,
                                            QStringLiteral("vxbb"), QStringLiteral("vxbb"));
    if (file.isEmpty()) return;
    post();
    QString error;
    if (!m_report.savetofile(file, &error)) ui::tell(error, ui::Style::Exclamation);
}

// The dialog holds a reference to the page settings and changes them on OK. The designer shows
// none of them, so no refill follows.
void Frmbbsj::pagesetup() {
    post();
    PageSetupDialog d(m_report.definition().page, this);
    if (execsub(d) == QDialog::Accepted) m_changed = true;
}

// Posting first lets the dialog check title cells against the column names as just typed, not as
// last stored.
void Frmbbsj::tabletitles() {
    post();
    TitleCellsDialog d(m_report.definition().detail, this);
    if (execsub(d) == QDialog::Accepted) m_changed = true;
    refill();
}

void Frmbbsj::dataformats() {
    post();
    DataFormatDialog d(m_report.definition().detail, this);
    if (execsub(d) == QDialog::Accepted) m_changed = true;
    refill();
}

void Frmbbsj::rowselection() {
    if (!m_session.projectdb) return;
    post();
    // The selection as last chosen while the designer is open.
    Frmfxset d(*m_session.projectdb, m_selectiontag.isEmpty() ? m_report.query() : m_selectiontag, this);
    if (execsub(d) != QDialog::Accepted) return;
    // The tag is set only if the query differs from the one the dialog began with. OK without a
    // change thus leaves an empty tag empty, which matters because a set tag makes done() ask.
    if (d.query() != (m_selectiontag.isEmpty() ? m_report.query() : m_selectiontag)) m_selectiontag = d.query();
    m_query->setPlainText(m_selectiontag.isEmpty() ? m_report.query() : m_selectiontag);
}

void Frmbbsj::footer() {
    // The designer holds the report object: nothing is reloaded meanwhile.
    Frmsetym d(m_session, [] {}, this);
    execsub(d);
}

// accept(), reject() and closing the window all end here. Returning without calling QDialog::done
// keeps the designer open.
void Frmbbsj::done(int result) {
    reportstate().pagecounter = 1;
    // A row selection made in this session asks in any case, even after 取消; other changes ask
    // unless 取消 set the tag.
    if (!m_selectiontag.isEmpty() || (m_tag.isEmpty() && m_changed)) {
        switch (ui::ask(kSaveQuestion, ui::Style::YesNoCancel)) {
        case ui::Answer::Cancel:
            // Staying open undoes the press of 取消; otherwise a later Escape would pass for one and
            // skip the question.
            m_tag.clear();
            return;
        case ui::Answer::Yes:
            // When the save fails the designer stays open, so the edits are not lost with it.
            if (!savereport()) {
                m_tag.clear();
                return;
            }
            break;
        default:
            break;
        }
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------------------
// 页面设置

PageSetupDialog::PageSetupDialog(PageSetup& page, QWidget* parent) : QDialog(parent), m_page(page) {
    setObjectName(QStringLiteral("pagesetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->addItems({QStringLiteral("A4"), QStringLiteral("A3")});
    // The box is not editable, so a size the list lacks leaves the first entry, A4, selected.
    m_size->setCurrentText(page.size);
    form->addRow(QStringLiteral("纸张:"), m_size);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    m_orientation->setCurrentIndex(page.landscape ? 1 : 0);
    form->addRow(QStringLiteral("方向:"), m_orientation);
    // The three arrays run in step, left, top, right, bottom, and apply() reads m_margins in that
    // same order.
    const char* names[] = {"left", "top", "right", "bottom"};
    const char* captions[] = {"左边距(毫米):", "上边距(毫米):", "右边距(毫米):", "下边距(毫米):"};
    const double values[] = {page.left, page.top, page.right, page.bottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[size_t(i)] = spin(this, QString::fromLatin1(names[i]), 0, 100, 1, values[i]);
        form->addRow(QString::fromUtf8(captions[i]), m_margins[size_t(i)]);
    }
    v->addLayout(form);
    QPushButton* ok = okcancelrow(this, v, QStringLiteral("ok"), QStringLiteral("cancel")).first;
    // Values are copied before accept(), so the page already holds them when the caller's exec()
    // returns. Cancel skips apply() and leaves the page untouched.
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
}

void PageSetupDialog::apply() {
    m_page.size = m_size->currentText();
    m_page.landscape = m_orientation->currentIndex() == 1;
    m_page.left = m_margins[0]->value();
    m_page.top = m_margins[1]->value();
    m_page.right = m_margins[2]->value();
    m_page.bottom = m_margins[3]->value();
}

// ---------------------------------------------------------------------------
// 表格标题

TitleCellsDialog::TitleCellsDialog(DetailGrid& grid, QWidget* parent) : QDialog(parent), m_grid(grid) {
    // Rows are added, removed and edited in the table alone; the grid changes only in apply().
    setObjectName(QStringLiteral("titlecells"));
    setWindowTitle(QStringLiteral("表格标题"));
    resize(640, 360);
    auto* v = new QVBoxLayout(this);
    m_cells = table(this, QStringLiteral("cells"),
                    {QStringLiteral("名称"), QStringLiteral("文字"), QStringLiteral("行"), QStringLiteral("起始栏"),
                     QStringLiteral("结束栏"), QStringLiteral("显示")});
    m_cells->setRowCount(int(grid.titlecells.size()));
    for (int r = 0; r < grid.titlecells.size(); ++r) {
        const TitleCell& c = grid.titlecells[r];
        settext(m_cells, r, 0, c.name);
        settext(m_cells, r, 1, c.text);
        settext(m_cells, r, 2, QString::number(c.row));
        settext(m_cells, r, 3, c.first);
        settext(m_cells, r, 4, c.last);
        setcheck(m_cells, r, 5, c.visible);
    }
    v->addWidget(m_cells, 1);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("增加标题"), this);
    auto* remove = new QPushButton(QStringLiteral("删除标题"), this);
    row->addWidget(add);
    row->addWidget(remove);
    row->addWidget(new QLabel(QStringLiteral("标题行高(厘米):"), this));
    m_height = spin(this, QStringLiteral("titleheight"), 0.3, 5, 0.1, grid.titleheight);
    row->addWidget(m_height);
    row->addWidget(new QLabel(QStringLiteral("字号:"), this));
    m_fontsize = spin(this, QStringLiteral("titlefont"), 5, 36, 0.5, grid.titlefont.size);
    row->addWidget(m_fontsize);
    row->addStretch(1);
    v->addLayout(row);
    connect(add, &QPushButton::clicked, this, &TitleCellsDialog::addcell);
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no row is current.
        if (m_cells->currentRow() >= 0) m_cells->removeRow(m_cells->currentRow());
    });
    QPushButton* ok = okcancelrow(this, v, QStringLiteral("ok"), QStringLiteral("cancel")).first;
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
}

void TitleCellsDialog::addcell() {
    const int r = m_cells->rowCount();
    m_cells->insertRow(r);
    settext(m_cells, r, 0, QStringLiteral("标题%1").arg(r + 1));
    // Column 2, the title row, starts at "0" and the text and both end columns start empty. The
    // user has to enter the names of existing columns at both ends for apply() to keep the row.
    for (int c = 1; c < 5; ++c) settext(m_cells, r, c, c == 2 ? QStringLiteral("0") : QString());
    setcheck(m_cells, r, 5, true);
}

void TitleCellsDialog::apply() {
    QStringList columns;
    for (const ColumnDef& c : m_grid.columns) columns << c.name;
    QList<TitleCell> cells;
    for (int r = 0; r < m_cells->rowCount(); ++r) {
        TitleCell c;
        c.name = cell(m_cells, r, 0).trimmed();
        c.text = cell(m_cells, r, 1);
        // Negative numbers and text that is no number become row 0, and fractions are cut off:
        // "1.8" gives 1.
        c.row = qMax(0, int(number(m_cells, r, 2, 0)));
        c.first = cell(m_cells, r, 3).trimmed();
        c.last = cell(m_cells, r, 4).trimmed();
        c.visible = checked(m_cells, r, 5);
        // A cell over columns the grid does not have would span nothing.
        if (!columns.contains(c.first) || !columns.contains(c.last)) continue;
        cells << c;
    }
    // The list is replaced as a whole, so rows deleted in the table disappear from the grid and
    // the table's order becomes the grid's.
    m_grid.titlecells = cells;
    m_grid.titleheight = m_height->value();
    m_grid.titlefont.size = m_fontsize->value();
}

// ---------------------------------------------------------------------------
// 数据格式

DataFormatDialog::DataFormatDialog(DetailGrid& grid, QWidget* parent) : QDialog(parent), m_grid(grid) {
    setObjectName(QStringLiteral("dataformats"));
    setWindowTitle(QStringLiteral("数据格式"));
    resize(520, 360);
    auto* v = new QVBoxLayout(this);
    m_formats = table(this, QStringLiteral("formats"), {QStringLiteral("栏目"), QStringLiteral("格式"), QStringLiteral("对齐")});
    m_formats->setRowCount(int(grid.columns.size()));
    for (int r = 0; r < grid.columns.size(); ++r) {
        const ColumnDef& c = grid.columns[r];
        // A column without a title is shown by its name. The cell is locked because it only labels
        // the row; apply() reads just the format and the alignment.
        settext(m_formats, r, 0, c.title.isEmpty() ? c.name : c.title);
        m_formats->item(r, 0)->setFlags(Qt::ItemIsEnabled);
        settext(m_formats, r, 1, c.format);
        settext(m_formats, r, 2, alignname(c.align));
    }
    v->addWidget(m_formats, 1);
    v->addWidget(new QLabel(QStringLiteral("格式如 0、0.00、0.000、#,##0.00；空为原样显示。对齐：左、中、右。"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("行高(厘米):"), this));
    m_rowheight = spin(this, QStringLiteral("rowheight"), 0.3, 5, 0.1, grid.rowheight);
    row->addWidget(m_rowheight);
    row->addWidget(new QLabel(QStringLiteral("字号:"), this));
    m_fontsize = spin(this, QStringLiteral("font"), 5, 36, 0.5, grid.font.size);
    row->addWidget(m_fontsize);
    row->addStretch(1);
    v->addLayout(row);
    QPushButton* ok = okcancelrow(this, v, QStringLiteral("ok"), QStringLiteral("cancel")).first;
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
}

// Rows were made one for each column and none can be added or removed here, so row r is column r.
// An alignment other than 左, 中 or 右 is stored as left.
void DataFormatDialog::apply() {
    for (int r = 0; r < m_formats->rowCount() && r < m_grid.columns.size(); ++r) {
        m_grid.columns[r].format = cell(m_formats, r, 1).trimmed();
        m_grid.columns[r].align = aligncode(cell(m_formats, r, 2));
    }
    m_grid.rowheight = m_rowheight->value();
    m_grid.font.size = m_fontsize->value();
}

// ---------------------------------------------------------------------------

void showfrmbbsj(project::ProjectSession& session, const std::function<void(Frmbbsj&)>& run) {
    project::ProjectWindow* w = project::ProjectWindow::windowof(&session);
    if (!w) return;
    ProjectReport& report = w->report();
    // The designer edits the window's own report object, so the selected definition has to be in
    // it first; if that fails, no designer opens.
    if (!loadselecteddefinition(session, report)) return;
    {
        // The inner scope destroys the designer, which holds a reference to `report`, before
        // loadselected() is given the same object below.
        Frmbbsj designer(session, report, w);
        // A given `run` gets the designer instead of exec() and decides itself how to drive it.
        if (run) run(designer);
        else designer.exec();
    }
    w->setFocus();
    loadselected(session, report, 1);
}

}  // namespace gj::reports
