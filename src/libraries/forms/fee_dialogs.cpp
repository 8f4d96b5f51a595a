/*
 * Builds the modal fee dialogs and hooks them to the window's commands. A dialog that works on
 * fees takes its data from the functions of libraries/fee_dialogs.h when it is built or loaded,
 * and its ok() hands the choice back to them. installfeedialogs() fills the command hooks, which
 * look up the current project when they run. The symbol dialog Frmfh is kept between calls and is
 * hidden rather than closed, while the other dialogs live on the stack for one exec().
 */
#include "libraries/forms/fee_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "calc/fee_files.h"
#include "calc/fee_grid_files.h"
#include "libraries/command_hooks.h"
#include "libraries/fee_dialogs.h"
#include "libraries/symbols.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_view.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/forms/project_window.h"
#include "project/project_session.h"
#include "project/tab_rules.h"
#include "project/window_slots.h"

namespace gj::libraries {

namespace {

// The alpha byte is 0 here, but QColor(QRgb) ignores it and gives an opaque blue.
constexpr QRgb kChosenBlue = 0x0000FF;  // VB colour 16711680 (&HFF0000, BGR)

// Adds the button row and returns OK unconnected, since the dialogs differ in when they may close;
// Cancel is wired to reject() here. The object names let other code find the buttons, as Frmfh
// does with findChild.
QPushButton* okcancel(QDialog* d, QVBoxLayout* layout, const QString& okname, const QString& cancelname) {
    auto* buttons = new QDialogButtonBox(d);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(okname);
    cancel->setObjectName(cancelname);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}

QWidget* ownerof(project::ProjectSession* s) {
    // A null session, or one without a window, falls back to the active window, so the dialog
    // still gets a parent when one is active.
    if (s)
        if (QWidget* w = project::ProjectWindow::windowof(s)) return w;
    return QApplication::activeWindow();
}

// The current project window's session when it has a project.
project::ProjectSession* currentproject() {
    project::ProjectSession* s = project::windowslots().current();
    // The project commands stop on null; Frmfh::ok() instead passes it on to appendsymbol, since a
    // symbol can be copied without a project.
    return s && s->projectdb && s->projectdb->isOpen() ? s : nullptr;
}

}  // namespace

// ---- 费率信息 ----

Frmflsm::Frmflsm(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmflsm"));
    setWindowTitle(QStringLiteral("费率信息"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_text = new QPlainTextEdit(split);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);
    resize(720, 460);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeclicked(item); });
}

bool Frmflsm::load() {
    const auto nodes = feerateinfo(m_session);
    if (!nodes) {
        ui::tell(kNoFeeRates);
        return false;
    }
    // std::function gives the lambda a name it can call itself by, which an auto variable would
    // not allow. A null parent marks the top level, whose items are added to the tree itself.
    std::function<void(QTreeWidgetItem*, const std::vector<FeeRateNode>&)> add =
        [&](QTreeWidgetItem* parent, const std::vector<FeeRateNode>& list) {
            for (const FeeRateNode& n : list) {
                auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
                item->setText(0, n.name);
                // The key is "i" plus the id: 12 is stored as "i12", and nodeclicked() drops the
                // first character to get 12 back.
                item->setData(0, Qt::UserRole, QStringLiteral("i") + QString::number(n.id));
                add(item, n.children);
            }
        };
    add(nullptr, *nodes);
    return true;
}

void Frmflsm::nodeclicked(QTreeWidgetItem* item) {
    if (!item) return;
    const qint64 id = item->data(0, Qt::UserRole).toString().mid(1).toLongLong();
    // The item's text is part of the lookup, as feeratetext() matches id and name together; a node
    // without information clears the pane.
    m_text->setPlainText(feeratetext(m_session, id, item->text(0)));
}

void showfrmflsm(project::ProjectSession& session, QWidget* parent) {
    Frmflsm d(session, parent);
    if (d.load()) d.exec();
}

// ---- 选择费率 ----

Frmfl::Frmfl(project::ProjectSession& session, const QString& caption, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmfl"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("选择费率") : caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择费率:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->addItems(rateentries(session));
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    QPushButton* okb = okcancel(this, layout, QStringLiteral("cmdqd(0)"), QStringLiteral("cmdqd(1)"));
    const auto confirm = [this] {
        if (ok()) accept();
    };
    connect(okb, &QPushButton::clicked, this, confirm);
    connect(m_list, &QListWidget::itemDoubleClicked, this, confirm);
}

bool Frmfl::ok() {
    // A row without rates to offer: the dialog closes and writes nothing.
    QListWidgetItem* item = m_list->currentItem();
    if (!item) return true;
    const std::optional<QString> rate = parserate(item->text());
    // An entry with no readable number leaves the dialog open for another pick.
    if (!rate) return false;
    applyrate(m_session, *rate);
    return true;
}

// ---- 系统宏变量 ----

Frmgcbl::Frmgcbl(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmgcbl"));
    setWindowTitle(QStringLiteral("系统宏变量"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const QStringList headers{QStringLiteral("序号"), QStringLiteral("宏变量名"), QStringLiteral("名称"),
                              QStringLiteral("合计")};
    // Row 0 holds the headings, so variable i of the list sits in row i + 1 and tests for a real
    // row start at 1.
    for (int c = 0; c < 4; ++c) m_grid.setText(0, c, headers[c]);
    m_grid.setColFormat(3, QStringLiteral("0.00"));
    m_grid.setColWidthTwips(0, 600);
    m_grid.setColWidthTwips(1, 1400);
    m_grid.setColWidthTwips(2, 3600);
    m_grid.setColWidthTwips(3, 1500);
    // The tree is drawn in the caption column; the levels that shape it are set in loadbl().
    m_grid.setOutlineCol(2);
    m_grid.setOutlineBar(true);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    m_view->setToolTip(QStringLiteral("双击选择插入变量"));
    m_view->setMinimumSize(560, 360);
    layout->addWidget(m_view);
    layout->addWidget(new QLabel(QStringLiteral("系统宏变量让你运用更灵活"), this));
    QPushButton* okb = okcancel(this, layout, QStringLiteral("cmdqd(0)"), QStringLiteral("cmdqd(1)"));
    const auto confirm = [this] {
        if (ok()) accept();
    };
    connect(okb, &QPushButton::clicked, this, confirm);
    connect(&m_grid, &grid::GridData::doubleClicked, this, [confirm](int row, int) {
        if (row > 0) confirm();
    });
}

void Frmgcbl::loadbl() {
    // The qualifier is needed: inside the class, loadbl names this member, which hides the free
    // function.
    const std::vector<MacroVariable> vars = libraries::loadbl(m_session);
    m_grid.setRowCount(1 + int(vars.size()));
    for (int i = 0; i < int(vars.size()); ++i) {
        const MacroVariable& v = vars[size_t(i)];
        m_grid.setText(i + 1, 0, QString::number(i + 1));
        m_grid.setText(i + 1, 1, v.name);
        m_grid.setText(i + 1, 2, v.caption);
        m_grid.setText(i + 1, 3, num::plainText(v.value));
        m_grid.setOutlineLevel(i + 1, v.level);
    }
    // ok() reads the current row, so the first variable is chosen up front.
    if (!vars.empty()) m_grid.setCurrentCell(1, 1);
}

bool Frmgcbl::ok() {
    // Without variables the dialog closes and writes nothing.
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount()) return true;
    // Column 1 holds bl, the name that goes into the cell; mc in column 2 is for display.
    insertvariable(m_session, m_grid.text(row, 1));
    return true;
}

// ---- 宏变量说明 ----

Frmblsm::Frmblsm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmblsm"));
    setWindowTitle(QStringLiteral("宏变量说明"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    layout->addWidget(m_list);
    resize(560, 420);
}

bool Frmblsm::load(const QString& programfolder) {
    const auto lines = variablenotes(programfolder);
    // nullopt means the file is missing or cannot be opened; an empty file still opens an empty
    // list.
    if (!lines) {
        ui::tell(kNoVariableNotes);
        return false;
    }
    m_list->addItems(*lines);
    return true;
}

void showfrmblsm(QWidget* parent) {
    Frmblsm d(parent);
    if (d.load(files::ProgramFolder::home())) d.exec();
}

// ---- 新建取费文件 ----

Frmnewjf::Frmnewjf(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmnewjf"));
    setWindowTitle(QStringLiteral("新建取费文件"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const char* labels[3] = {"费用名称:", "代号:", "费用模板:"};
    // Box 0 is the name, 1 the code and 2 the template path. The path box is read-only, so it is
    // filled through choosetemplate() and stays empty when no template is wanted.
    for (int n = 0; n < 3; ++n) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(n));
        box->setMinimumWidth(320);
        m_boxes[size_t(n)] = box;
        if (n == 2) {
            box->setReadOnly(true);
            auto* row = new QHBoxLayout;
            row->addWidget(box);
            auto* pick = new QPushButton(QStringLiteral("..."), this);
            pick->setObjectName(QStringLiteral("Command1"));
            pick->setToolTip(QStringLiteral("选择报表模板文件"));
            pick->setAutoDefault(false);
            connect(pick, &QPushButton::clicked, this, [this] { choosetemplate(); });
            row->addWidget(pick);
            form->addRow(QString::fromUtf8(labels[n]), row);
        } else {
            form->addRow(QString::fromUtf8(labels[n]), box);
        }
    }
    m_boxes[1]->setText(proposefeefilecode(session));
    layout->addLayout(form);
    QPushButton* okb = okcancel(this, layout, QStringLiteral("cmdqd(0)"), QStringLiteral("cmdqd(1)"));
    connect(okb, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
}

void Frmnewjf::choosetemplate() {
    // 取费文件, or its subfolder of the window's quota library when that holds templates.
    QString folder = files::ProgramFolder::home() + QStringLiteral("/取费文件");
    // Either lookup can come back empty, and the plain 取费文件 folder then stands.
    if (const calc::FeeGridFileKind* kind = calc::feegridfilekind(QStringLiteral("vxjf")))
        if (const auto f = calc::feegridfolder(*kind, m_session.libraries.quotalibname)) folder = *f;
    const QString file = common::filedialog({}, 1, folder, QStringLiteral("选择取费文件"),
                                            QStringLiteral("取费文件|*.vxjf|"), QStringLiteral("vxjf"),
                                            QStringLiteral("vxjf"));
    // An empty result leaves the boxes as they were; a picked file replaces a name already typed
    // as well as the path.
    if (file.isEmpty()) return;
    m_boxes[0]->setText(common::filetitle(file));
    m_boxes[2]->setText(file);
}

bool Frmnewjf::ok() {
    // The row must exist before the template is loaded, because addfeefile() sets the session's
    // fee-summary file that the loaded rows belong to.
    const NewFeeFile added = addfeefile(m_session, m_boxes[0]->text().trimmed(), m_boxes[1]->text().trimmed());
    if (!added.message.isEmpty()) {
        ui::tell(added.message);
        return false;
    }
    // No message and id 0 mean there was no open database or current unit: nothing was added.
    if (added.id == 0) return false;
    loadfeetemplate(m_session, m_boxes[2]->text());
    // The new file at the end of the window's list of fee summaries.
    if (QWidget* w = project::ProjectWindow::windowof(&m_session))
        if (auto* list = w->findChild<QListWidget*>(QStringLiteral("ListView2"))) {
            auto* item = new QListWidgetItem(m_boxes[0]->text().trimmed(), list);
            // The id is stored before the item is made current, so a slot that reacts to the
            // selection can read it.
            item->setData(Qt::UserRole, QString::number(added.id));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            list->setCurrentItem(item);
        }
    return true;
}

// ---- 选择文件类别 ----

Frmjjlb::Frmjjlb(project::ProjectSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("Frmjjlb"));
    setWindowTitle(QStringLiteral("选择文件类别"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const struct {
        const char* caption;
        const char* note;
    } options[3] = {
        {"招标文件电子标书", "由招标人或受其委托具有相应资质工程造价咨询机构、招标代理机构进行编制（可以编制工程量清单及特征描述）"},
        {"投标文件电子标书",
         "由投标人根据工程量清单,按照企业定额或参照建设行政主管部门发布的现行消耗量定额以及市场价格信息，自主报价（可以对工程量清单进行报价）"},
        {"标底编制", "由有编制招标文件能力人的招标人或受其委托具有相应资质工程造价咨询机构、招标代理机构进行编制（可以编制工程量清单及报价）"},
    };
    for (int n = 0; n < 3; ++n) {
        auto* row = new QHBoxLayout;
        auto* o = new QRadioButton(QString::fromUtf8(options[n].caption), this);
        o->setObjectName(QStringLiteral("Option1(%1)").arg(n));
        o->setMinimumWidth(150);
        auto* frame = new QGroupBox(this);
        auto* inner = new QVBoxLayout(frame);
        auto* note = new QLabel(QString::fromUtf8(options[n].note), frame);
        note->setWordWrap(true);
        note->setMinimumWidth(360);
        inner->addWidget(note);
        m_options[size_t(n)] = o;
        m_notes[size_t(n)] = note;
        row->addWidget(o);
        row->addWidget(frame, 1);
        layout->addLayout(row);
        // toggled also fires for the button being switched off, hence the test. The connection has
        // to precede setChecked() below, which colours the stored mode's option through it.
        connect(o, &QRadioButton::toggled, this, [this, n](bool on) {
            if (on) select(n);
        });
    }
    QPushButton* okb = okcancel(this, layout, QStringLiteral("cmdqd(0)"), QStringLiteral("cmdqd(1)"));
    connect(okb, &QPushButton::clicked, this, [this] {
        ok();
        accept();
    });
    const int mode = session.pricingmode;
    // Modes count from 1 and options from 0: mode 2 checks option 1. A value outside 1 to 3, such
    // as 0, leaves all three unchecked.
    if (mode >= 1 && mode <= 3) m_options[size_t(mode - 1)]->setChecked(true);
}

// Repaints all three options, so the one chosen before returns to the application's colour.
// Setting both text roles lets one loop serve a button and a label.
void Frmjjlb::select(int n) {
    for (int i = 0; i < 3; ++i) {
        QPalette p = m_options[size_t(i)]->palette();
        const QColor colour = i == n ? QColor(kChosenBlue) : QApplication::palette().color(QPalette::ButtonText);
        for (QWidget* w : {static_cast<QWidget*>(m_options[size_t(i)]), static_cast<QWidget*>(m_notes[size_t(i)])}) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, colour);
            pal.setColor(QPalette::ButtonText, colour);
            w->setPalette(pal);
        }
    }
}

void Frmjjlb::ok() {
    int mode = 0;
    for (int n = 0; n < 3; ++n)
        if (m_options[size_t(n)]->isChecked()) mode = n + 1;
    // With no option chosen or the mode unchanged, nothing is written and the tool keeps its
    // caption. The dialog closes all the same, as the OK slot accepts without a test.
    if (mode == 0 || !setpricingmode(m_session, mode)) return;
    // The main window's tool shows the new mode.
    if (project::ProjectWindow* w = project::ProjectWindow::windowof(&m_session)) {
        project::ToolState ebd;
        ebd.tool = QStringLiteral("miEbd");
        ebd.band = QStringLiteral("barTable");
        ebd.caption = pricingmodecaption(mode);
        w->applytools({ebd});
    }
}

// ---- 符号 ----

Frmfh::Frmfh(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frmfh"));
    setWindowTitle(QStringLiteral("符号"));
    setModal(true);
    const QFont song(QStringLiteral("宋体"), 9);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(QStringLiteral("符号(&S)"));
    m_tabs->addTab(QStringLiteral("特殊符号(&P)"));
    m_tabs->setFont(song);
    layout->addWidget(m_tabs);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("子集(&U):"), this);
    label->setFont(song);
    m_subsets = new QComboBox(this);
    m_subsets->setObjectName(QStringLiteral("Combo1"));
    m_subsets->setFont(song);
    m_subsets->addItems(symbolsubsets());
    label->setBuddy(m_subsets);
    top->addWidget(label);
    top->addWidget(m_subsets);
    top->addStretch();
    layout->addLayout(top);

    const auto& rows = symbolrows();
    m_grid.setRowCount(int(rows.size()));
    // Column 0 carries the subset number for cellentered() and is hidden; symbol c of a row
    // therefore goes to column c + 1.
    m_grid.setColHidden(0, true);
    for (int r = 0; r < int(rows.size()); ++r) {
        m_grid.setText(r, 0, QString::number(rows[size_t(r)].subset));
        for (int c = 0; c < rows[size_t(r)].symbols.size(); ++c) m_grid.setText(r, c + 1, rows[size_t(r)].symbols[c]);
    }
    for (int c = 1; c < 16; ++c) {
        m_grid.setColWidthTwips(c, 420);
        m_grid.setColAlignment(c, Qt::AlignCenter);
    }
    m_grid.setEditable(false);
    m_grid.setCurrentCell(0, 1);
    m_view = new grid::GridView(&m_grid, this);
    m_view->setObjectName(QStringLiteral("Grid1"));
    // Fifteen symbol columns of 420 twips are 28 pixels each at 96 dpi; 30 per column plus 40 asks
    // for 490 pixels.
    m_view->setMinimumSize(15 * 30 + 40, 260);
    layout->addWidget(m_view);
    QPushButton* okb = okcancel(this, layout, QStringLiteral("cmdqd(0)"), QStringLiteral("cmdqd(1)"));
    // okcancel() wired Cancel to reject(); that link is cut and replaced by hide(), which also
    // ends a running exec().
    disconnect(findChild<QPushButton*>(QStringLiteral("cmdqd(1)")), nullptr, this, nullptr);
    connect(findChild<QPushButton*>(QStringLiteral("cmdqd(1)")), &QPushButton::clicked, this, &QDialog::hide);
    const auto confirm = [this] {
        if (ok(currentproject())) hide();
    };
    connect(okb, &QPushButton::clicked, this, confirm);
    connect(&m_grid, &grid::GridData::doubleClicked, this, [confirm](int, int) { confirm(); });
    // The grid and the subset box drive each other. This does not loop, because activated fires
    // for a user's choice and not for the setCurrentIndex() in cellentered().
    connect(&m_grid, &grid::GridData::currentCellChanged, this, [this](int row, int, int, int) { cellentered(row); });
    connect(m_subsets, &QComboBox::activated, this, [this](int i) { subsetchosen(i); });
}

void Frmfh::subsetchosen(int subset) {
    const int row = firstrowofsubset(subset);
    if (row < 0) return;
    // The column is kept, but raised to at least 1 so that the hidden column 0 does not become
    // current.
    m_grid.setCurrentCell(row, std::max(m_grid.currentCol(), 1));
    if (m_view) m_view->scrollTo(m_view->cellIndex(row, 1), QAbstractItemView::PositionAtTop);
    m_subsets->setFocus();
}

void Frmfh::cellentered(int row) {
    if (row < 0 || row >= m_grid.rowCount()) return;
    const int subset = m_grid.text(row, 0).toInt();
    if (m_subsets->currentIndex() != subset) m_subsets->setCurrentIndex(subset);
}

// The symbol goes to the clipboard first, so it can be pasted even if appendsymbol() does not
// write it. Having no project therefore counts as success; other outcomes short of Written return
// false and keep the dialog open, as does an empty cell.
bool Frmfh::ok(project::ProjectSession* session) {
    const QString symbol = m_grid.text(m_grid.currentRow(), m_grid.currentCol());
    if (symbol.isEmpty()) return false;
    QApplication::clipboard()->setText(symbol);
    const SymbolWrite w = appendsymbol(session, symbol);
    return w == SymbolWrite::Written || w == SymbolWrite::NoProject;
}

// ---- the commands ----

void installfeedialogs() {
    // The lambdas look up the project when they run, so they can be installed before one is open.
    CommandHooks& h = commandhooks();
    h.frmgcbl = [] {
        project::ProjectSession* s = currentproject();
        if (!s) return;
        Frmgcbl d(*s, ownerof(s));
        // Filled before exec(), because the constructor sets up the headings alone.
        d.loadbl();
        d.exec();
    };
    h.frmfl = [](const QString& caption) {
        project::ProjectSession* s = currentproject();
        if (!s) return;
        Frmfl d(*s, caption, ownerof(s));
        d.exec();
    };
    h.frmjjlb = [] {
        project::ProjectSession* s = currentproject();
        if (!s) return;
        Frmjjlb d(*s, ownerof(s));
        d.exec();
    };
    h.frmnewjf = [] {
        project::ProjectSession* s = currentproject();
        // A fee file belongs to a unit, so without a current one addfeefile() would have nothing
        // to attach it to.
        if (!s || !s->curunit) return;
        Frmnewjf d(*s, ownerof(s));
        d.exec();
    };
    h.frmfh = [] {
        // The form outlives the call and keeps its cell and subset for the next one. Its parent is
        // the window active at its creation, if there is one; when that window deletes it, the
        // QPointer turns null and the next call makes a new form.
        static QPointer<Frmfh> form;
        if (!form) form = new Frmfh(QApplication::activeWindow());
        form->exec();
    };
}

}  // namespace gj::libraries
