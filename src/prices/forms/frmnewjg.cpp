/*
 * Runs the price file wizard, a modal dialog with one tab for creating a file and one for opening
 * one. PriceWizard holds the folder, entries, selection and tab; showlist() and settab() bring
 * them into the widgets, and takeboxes() carries the typed values the other way. OK and a double
 * click both end in handover(), which closes the dialog and shows the price file once the wizard
 * returns a path. A single instance is kept in s_instance and reused by showWizard() until it is
 * deleted.
 */
#include "prices/forms/frmnewjg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "prices/forms/price_file_windows.h"
#include "prices/price_file_view.h"

namespace gj::prices {

// QPointer becomes null when the dialog is deleted, also when its parent deletes it, so
// showWizard() can tell that a new one is needed.
QPointer<Frmnewjg> Frmnewjg::s_instance;

namespace {
// A twip is 1/1440 inch, so at 96 pixels per inch one pixel is 1440 / 96 = 15 twips.
constexpr int kTwipsPerPixel = 15;
}

Frmnewjg::Frmnewjg(const QString& programfolder, QWidget* parent)
    : QDialog(parent), m_wizard(std::make_unique<PriceWizard>(programfolder)) {
    setObjectName(QStringLiteral("Frmnewjg"));
    setWindowTitle(QStringLiteral("价格文件向导"));
    setModal(true);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(QStringLiteral("新建价格文件"));
    m_tabs->addTab(QStringLiteral("打开价格文件"));

    m_folder = new QComboBox(this);
    m_folder->setObjectName(QStringLiteral("Combo1(0)"));
    m_folder->setMinimumWidth(360);
    m_browse = new QPushButton(QStringLiteral("浏览(&F)"), this);
    m_browse->setObjectName(QStringLiteral("cmdqd(2)"));
    auto* folderrow = new QHBoxLayout;
    folderrow->addWidget(new QLabel(QStringLiteral("文件路径:"), this));
    folderrow->addWidget(m_folder, 1);
    folderrow->addWidget(m_browse);

    m_listlabel = new QLabel(this);
    m_listlabel->setObjectName(QStringLiteral("Label1(4)"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListV1"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);

    m_createboxes = new QWidget(this);
    auto* form = new QFormLayout(m_createboxes);
    form->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(m_createboxes);
    m_name->setObjectName(QStringLiteral("Text1(1)"));
    m_library = new QComboBox(m_createboxes);
    m_library->setObjectName(QStringLiteral("Combo1(1)"));
    m_basis = new QPlainTextEdit(m_createboxes);
    m_basis->setObjectName(QStringLiteral("Text1(0)"));
    m_basis->setFixedHeight(m_name->sizeHint().height() * 3);
    form->addRow(QStringLiteral("文件名称:"), m_name);
    form->addRow(QStringLiteral("采用定额:"), m_library);
    form->addRow(QStringLiteral("编制依据:"), m_basis);

    auto* okbutton = new QPushButton(QStringLiteral("确定"), this);
    okbutton->setObjectName(QStringLiteral("cmdqd(0)"));
    okbutton->setToolTip(QStringLiteral("确定"));
    okbutton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    okbutton->setDefault(true);
    auto* cancelbutton = new QPushButton(QStringLiteral("取消"), this);
    cancelbutton->setObjectName(QStringLiteral("cmdqd(1)"));
    cancelbutton->setToolTip(QStringLiteral("取消"));
    cancelbutton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);

    auto* v = new QVBoxLayout(this);
    v->addWidget(m_tabs);
    v->addLayout(folderrow);
    v->addWidget(m_listlabel);
    v->addWidget(m_list);
    v->addWidget(m_createboxes);
    v->addStretch(1);
    v->addLayout(buttons);

    connect(m_tabs, &QTabBar::currentChanged, this,
            [this](int index) { settab(index == 1 ? PriceWizard::Tab::Open : PriceWizard::Tab::Create); });
    // Another folder of the list shows its files.
    connect(m_folder, &QComboBox::activated, this, [this](int index) {
        // activated is emitted only for a choice by the user, so refilling the combo box in
        // showlist() does not come back here.
        m_wizard->listpricefiles(m_folder->itemText(index));
        showlist();
    });
    connect(m_browse, &QPushButton::clicked, this, &Frmnewjg::browse);
    connect(okbutton, &QPushButton::clicked, this, &Frmnewjg::ok);
    connect(cancelbutton, &QPushButton::clicked, this, &Frmnewjg::cancel);
    // This signal also follows changes made by code, so the setCurrentRow() in showlist() reaches
    // select() too. The row is -1 when no item is current.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_wizard->select(row); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { doubleclick(m_list->row(item)); });

    // Loading: the library list and the folder 价格文件.
    m_library->addItem(QString());  // no library: copy the selected file
    // The empty entry added first stays the current one, so the library is empty unless the user
    // chooses another.
    m_library->addItems(m_wizard->libraries());
    // load() has to precede showlist(), which displays the wizard's folders and entries.
    m_wizard->load();
    showlist();
    // Index 0 is already current, so the tab bar sends no signal; the call is needed to set the
    // list's height and label and show the boxes for a new file.
    settab(PriceWizard::Tab::Create);
}

Frmnewjg::~Frmnewjg() = default;

// The folder and owner count only when the dialog is created; a later call reuses the hidden
// instance with the boxes as they were left. exec() blocks until the dialog is finished.
void Frmnewjg::showWizard(const QString& programfolder, QWidget* owner) {
    if (!s_instance) s_instance = new Frmnewjg(programfolder, owner);
    s_instance->exec();
}

Frmnewjg* Frmnewjg::instance() { return s_instance; }

// Deleting a null pointer does nothing, so this may be called without an instance, and the
// QPointer clears itself afterwards.
void Frmnewjg::unload() { delete s_instance.data(); }

void Frmnewjg::showlist() {
    m_folder->clear();
    m_folder->addItems(m_wizard->folders());
    // On a combo box that is not editable, setCurrentText() only selects a matching entry, so the
    // folders must be added first.
    m_folder->setCurrentText(m_wizard->folder());
    m_list->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& e : m_wizard->entries()) m_list->addItem(new QListWidgetItem(icon, e));
    if (m_wizard->selected() >= 0) m_list->setCurrentRow(m_wizard->selected());
}

void Frmnewjg::settab(PriceWizard::Tab tab) {
    // The wizard changes tab first because the list height and label read below come from it.
    m_wizard->settab(tab);
    // The bar's index is one less than the enum value. Changing it emits currentChanged, which
    // calls settab() once more with the same tab; the index then matches and the recursion ends.
    if (m_tabs->currentIndex() != int(tab) - 1) m_tabs->setCurrentIndex(int(tab) - 1);
    // Twips become whole pixels, so 3000 twips would give a height of 200.
    m_list->setFixedHeight(m_wizard->listheighttwips() / kTwipsPerPixel);
    m_listlabel->setText(m_wizard->listlabel());
    m_createboxes->setVisible(tab == PriceWizard::Tab::Create);
}

void Frmnewjg::browse() {
    m_wizard->browse();
    showlist();
}

// The wizard reads these values from its own members, so the boxes must be copied before ok() or
// doubleclick() is called on it.
void Frmnewjg::takeboxes() {
    m_wizard->name = m_name->text();
    m_wizard->library = m_library->currentText();
    m_wizard->basis = m_basis->toPlainText();
}

void Frmnewjg::ok() {
    takeboxes();
    handover(m_wizard->ok());
}

void Frmnewjg::doubleclick(int entry) {
    takeboxes();
    handover(m_wizard->doubleclick(entry));
}

// The list is redrawn even without a path, in which case the dialog stays open for another try.
void Frmnewjg::handover(const std::optional<QString>& path) {
    showlist();
    if (!path) return;
    // The dialog is hidden and finished before the price file is shown, so it no longer blocks
    // other windows. exec() itself returns only after this handler has, hence after
    // showpricefile().
    hide();
    done(QDialog::Accepted);
    // Frmjgwj.loadjgwj(path, 1) and the window shown; a file it cannot load
    // is told there and the new file stays as made.
    showpricefile(*path, kAllMaterials);
}

// The instance is only hidden, not deleted, so what was typed is still there when the wizard is
// next shown.
void Frmnewjg::cancel() {
    hide();
    done(QDialog::Rejected);
}

}  // namespace gj::prices
