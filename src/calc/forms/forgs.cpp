/*
 * Shows a formula held in m_pad and passes the user's input back to it. Work on a formula runs in
 * one cycle: takeboxes() copies the typed texts into the pad, the pad acts, and showpad() writes
 * its state back into the widgets and selects the matching tree node. The sheet view works
 * directly on the pad's sheet, so it takes no part in that copying. One instance lives on while
 * hidden, its pad is flushed at each hiding, and unload() ends it.
 */
#include "calc/forms/forgs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "project/window_slots.h"

namespace gj::calc {

// Becomes null by itself when the window is deleted, be it by unload() or along with its owner, so
// instance() can then make a new one.
QPointer<Forgs> Forgs::s_instance;

namespace {

const QString kPictureTitle = QStringLiteral("打开公式图象");
// The image kinds Qt reads among those the library's pictures come in (an
// RLE file is a run-length coded bitmap); Qt reads no WMF.
const QString kPictureFilter = QStringLiteral("图象|*.BMP;*.ICO;*.RLE;*.PNG;*.bmp;*.ico;*.rle;*.png|");
constexpr int kPictureWidth = 220;
constexpr int kPictureHeight = 160;

// Gives a null image both for empty bytes and for bytes Qt cannot decode; callers test isNull()
// for either case.
QImage imageof(const QByteArray& bytes) {
    QImage image;
    if (!bytes.isEmpty()) image.loadFromData(bytes);
    return image;
}

}  // namespace

Forgs::Forgs(QWidget* parent, const std::optional<QString>& library) : QDialog(parent) {
    setObjectName(QStringLiteral("Forgs"));
    setWindowTitle(QStringLiteral("图形公式计算"));
    const QFont font(QStringLiteral("宋体"), 9);
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setFont(font);
        return l;
    };
    auto box = [&](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(font);
        return b;
    };

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setFont(font);

    m_name = box("Text1");
    m_name->setToolTip(QStringLiteral("公式名称"));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setToolTip(QStringLiteral("双击打开公式图象"));
    m_picture->setFixedSize(kPictureWidth, kPictureHeight);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    // A QLabel has no double-click signal, so eventFilter() catches the event for it.
    m_picture->installEventFilter(this);

    m_sheetview = new grid::GridView(&m_pad.sheet(), this);
    m_sheetview->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_sheetview->setFont(font);
    m_sheetview->setMinimumHeight(150);

    m_formula = box("Text2");
    m_process = box("Text3");
    m_quantity = box("Text5");
    // The constructor does not call showpad(), so the pad's starting quantity is put in here;
    // otherwise the first takeboxes() would overwrite it with an empty text.
    m_quantity->setText(m_pad.boxes.quantity);
    m_result = box("Text4");
    m_calculate = new QPushButton(QStringLiteral("计算"), this);
    m_calculate->setObjectName(QStringLiteral("Command1"));
    m_calculate->setFont(font);
    // Buttons in a dialog are auto-default, and Enter in one of the boxes would then press this
    // one.
    m_calculate->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    auto* namecol = new QVBoxLayout;
    namecol->addWidget(m_name);
    namecol->addStretch(1);
    top->addLayout(namecol, 1);
    top->addWidget(m_picture);

    auto* boxes = new QFormLayout;
    boxes->addRow(label(QStringLiteral("计算公式：")), m_formula);
    boxes->addRow(label(QStringLiteral("计算过程：")), m_process);
    auto* last = new QHBoxLayout;
    last->addWidget(m_quantity, 1);
    last->addWidget(label(QStringLiteral("结果：")));
    last->addWidget(m_result, 2);
    last->addWidget(m_calculate);
    boxes->addRow(label(QStringLiteral("数量：")), last);

    auto* right = new QWidget(this);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->addLayout(top);
    rightlayout->addWidget(m_sheetview, 1);
    rightlayout->addLayout(boxes);

    auto* split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({170, 480});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(680, 460);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this] { onnode(); });
    connect(m_calculate, &QPushButton::clicked, this, &Forgs::calculate);
    connect(&m_pad.sheet(), &grid::GridData::doubleClicked, this, [this](int, int) { m_pad.toggleview(); });

    // The library has to be open before filltree() reads the pad's nodes.
    if (library && common::fileexists(*library)) m_pad.open(*library);
    filltree();
}

// The base destructor can no longer reach this class's hideEvent(), so a window deleted while
// still shown is flushed here.
Forgs::~Forgs() { m_pad.flush(); }

void Forgs::showModal(QWidget* owner) {
    Forgs* w = instance(owner);
    // Blocks until the dialog is hidden; hide() in calculate() or closeEvent() ends this loop as
    // well.
    w->exec();
}

Forgs* Forgs::instance(QWidget* owner) {
    // The owner counts only when the window is made; later calls return the existing one under its
    // first owner.
    if (!s_instance) s_instance = new Forgs(owner);
    return s_instance;
}

void Forgs::unload() {
    if (!s_instance) return;
    Forgs* w = s_instance;
    // Must be set before close(), or closeEvent() would refuse the event and merely hide the
    // window.
    w->m_unloading = true;
    w->close();
    delete w;
}

void Forgs::filltree() {
    m_tree->clear();
    QHash<QString, QTreeWidgetItem*> items;
    for (const FormulaNode& n : m_pad.tree()) {
        // Nodes are linked by text, so a parent has to come before its children in the pad's list;
        // a node whose parent is not yet known lands at the top level. When a text occurs twice,
        // later children go under the latest node bearing it.
        QTreeWidgetItem* parent = n.parent.isEmpty() ? nullptr : items.value(n.parent);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, n.text);
        items.insert(n.text, item);
    }
}

void Forgs::xsgs(const QString& name) {
    takeboxes();
    m_pad.xsgs(name);
    showpad();
}

void Forgs::showline(const FormulaRecord& record, const QString& process, const QString& result) {
    takeboxes();
    m_pad.showline(record, process, result);
    showpad();
}

void Forgs::onnode() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty()) return;
    takeboxes();
    m_pad.treeclick(item->text(0));
    showpad();
}

void Forgs::calculate() {
    takeboxes();
    const bool stored = m_pad.calculate(project::windowslots().current());
    // Shown before hiding, so the widgets already hold the outcome when the window opens again.
    showpad();
    if (stored) hide();
}

void Forgs::pickpicture() {
    common::FileChooser* chooser = common::fileChooser();
    if (!chooser) return;
    // The dialog starts in the program's own folder, or in the home directory when that folder is
    // not given.
    const auto folder = files::ProgramFolder::inside(QStringLiteral("定额文件"));
    const QString file = chooser->choose(common::FileChooser::Mode::Open, {}, folder.value_or(QDir::homePath()),
                                         kPictureTitle, kPictureFilter);
    if (file.isEmpty()) return;
    if (!common::fileexists(file)) {
        ui::tell(QStringLiteral("当前图象文件不存在!"), ui::Style::Exclamation);
        return;
    }
    QFile f(file);
    // A file that cannot be opened yields empty bytes and so ends in the same message as one that
    // cannot be decoded.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (imageof(bytes).isNull()) {
        ui::tell(QStringLiteral("当前图象文件不能读入!"), ui::Style::Exclamation);
        return;
    }
    // The pad gets the file's bytes as read, not the decoded image; showpad() decodes them again
    // for display.
    m_pad.setpicture(bytes);
    showpad();
}

void Forgs::takeboxes() {
    FormulaBoxes& b = m_pad.boxes;
    b.name = m_name->text();
    b.formula = m_formula->text();
    b.process = m_process->text();
    b.quantity = m_quantity->text();
    b.result = m_result->text();
}

void Forgs::showpad() {
    const FormulaBoxes& b = m_pad.boxes;
    m_name->setText(b.name);
    m_formula->setText(b.formula);
    m_process->setText(b.process);
    m_quantity->setText(b.quantity);
    m_result->setText(b.result);
    // The picture is scaled into the label less 4 pixels each way, 216 by 156, with its
    // proportions kept: one of 400 by 200 is shown as 216 by 108.
    const QImage image = imageof(m_pad.picture());
    if (image.isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(QPixmap::fromImage(image).scaled(m_picture->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation));
    // The tree follows the formula shown.
    const QString selected = m_pad.selected;
    QTreeWidgetItem* current = m_tree->currentItem();
    // A current node that already bears the text is left alone, so with two nodes of the same text
    // the clicked one stays selected instead of jumping to the first found. Setting the current
    // item emits no itemClicked, so this does not lead back into onnode().
    if (!current || current->text(0) != selected) {
        const QList<QTreeWidgetItem*> found = m_tree->findItems(selected, Qt::MatchExactly | Qt::MatchRecursive);
        m_tree->setCurrentItem(selected.isEmpty() || found.isEmpty() ? nullptr : found.first());
    }
}

void Forgs::closeEvent(QCloseEvent* event) {
    if (m_unloading) {
        event->accept();
        return;
    }
    // Closing only hides: the tree, the formula and the values stay.
    event->ignore();
    hide();
}

void Forgs::hideEvent(QHideEvent* event) {
    // Closing, Escape and a stored calculation all end in hiding, which makes this the common
    // place to flush.
    m_pad.flush();
    QDialog::hideEvent(event);
}

bool Forgs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick) {
        pickpicture();
        // The double-click is consumed here; other events go on to the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace gj::calc
