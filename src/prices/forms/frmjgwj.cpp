/*
 * Shows one price file as a grid of materials, a grid of alternatives and a line for the basis
 * text, all backed by the PriceFileView member m_view. Each tool is wired to toolclick() under its
 * object name, and that one function asks for file names and calls the view. Both grids work
 * directly on the view's data, so the window itself only has to bring its caption, tools and basis
 * box into line. showstate() does this after a load or a change of display mode, and loadjgwj()
 * also fills the basis box.
 */
#include "prices/forms/frmjgwj.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "libraries/quota_library.h"
#include "platform/common/shared_procedures.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "prices/price_file.h"

namespace gj::prices {

namespace {

// Description and file pattern are separated by bars, with a closing bar, the same form as the
// Excel filter in toolclick().
const QString kPriceFilter = QStringLiteral("价格文件|*.vxjg|");
// The limit in characters for the basis box. QLineEdit applies it to text set by code as well as
// to typing.
constexpr int kBasisWidth = 50;

}  // namespace

Frmjgwj::Frmjgwj(const QString& programfolder, QWidget* parent)
    : QWidget(parent), m_home(programfolder), m_view(programfolder) {
    setObjectName(QStringLiteral("Frmjgwj"));
    setWindowTitle(QStringLiteral("价格文件"));

    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ABar1"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto add = [this](const char* name, const char* caption, const char* icon) {
        QAction* a = m_bar->addAction(QIcon::fromTheme(QString::fromUtf8(icon)), QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        // The name is copied into the lambda by value because the connection outlives this call.
        // It has to match one of the names toolclick() compares with, or the tool does nothing.
        const QString n = a->objectName();
        connect(a, &QAction::triggered, this, [this, n] { toolclick(n); });
        return a;
    };
    add("butopen", "打开价格文件", "document-open");
    add("butdc", "导出价格文件", "document-save-as");
    add("butdr", "导入Excel价格文件", "document-import");
    m_bar->addSeparator();
    add("butcr", "插入", "list-add");
    add("butsc", "删除", "list-remove");
    m_bar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("findjg"));
    m_find->setPlaceholderText(QStringLiteral("查询"));
    m_find->setMaximumWidth(160);
    m_bar->addWidget(m_find);
    add("find", "查找", "edit-find")->setToolTip(QStringLiteral("查找记录或字符"));
    connect(m_find, &QLineEdit::returnPressed, this, [this] { toolclick(QStringLiteral("find")); });
    m_bar->addSeparator();
    add("butxs", "显示所有价格", "view-list-details")->setCheckable(true);

    m_materials = new grid::GridView(&m_view.materials(), this);
    m_materials->setObjectName(QStringLiteral("msjg(0)"));
    m_alternatives = new grid::GridView(&m_view.alternatives(), this);
    m_alternatives->setObjectName(QStringLiteral("msjg(1)"));
    // The alternatives keep this width; the materials grid has the stretch and takes the remaining
    // room.
    m_alternatives->setFixedWidth(330);
    m_basislabel = new QLabel(QStringLiteral("编制依据:"), this);
    m_basislabel->setObjectName(QStringLiteral("Label1"));
    m_basis = new QLineEdit(this);
    m_basis->setObjectName(QStringLiteral("Text1"));
    m_basis->setMaxLength(kBasisWidth);
    // Only the user's typing is written; a load shows the file's own text.
    connect(m_basis, &QLineEdit::textEdited, this, [this](const QString& text) { m_view.setbasis(text); });

    auto* grids = new QHBoxLayout;
    grids->addWidget(m_materials, 1);
    grids->addWidget(m_alternatives);
    auto* basis = new QHBoxLayout;
    basis->addWidget(m_basislabel);
    basis->addWidget(m_basis, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_bar);
    layout->addLayout(grids, 1);
    layout->addLayout(basis);
    // Needs the tools and the basis box built above, since it looks the tools up by name and uses
    // the result directly. With no file open yet it leaves only the open tool enabled among the
    // actions.
    showstate();
    resize(1000, 620);
}

Frmjgwj::~Frmjgwj() = default;

QAction* Frmjgwj::tool(const QString& name) const { return m_bar->findChild<QAction*>(name); }

void Frmjgwj::setprogress(std::function<void(int value, int maximum)> progress) {
    m_view.progress = std::move(progress);
}

// A refused load returns before a widget is touched, so the display stays as it was. setText()
// does not emit textEdited, so showing the loaded basis does not write it back to the view.
bool Frmjgwj::loadjgwj(const QString& file, int lb) {
    if (!m_view.loadjgwj(file, lb)) return false;
    m_basis->setText(m_view.basis());
    showstate();
    return true;
}

void Frmjgwj::showstate() {
    setWindowTitle(m_view.isopen() ? m_view.caption() : QStringLiteral("价格文件"));
    // setChecked() emits toggled but not triggered, and the tools are connected to triggered, so
    // this does not run toolclick() again.
    tool(QStringLiteral("butxs"))->setChecked(m_view.mode() == kAllMaterials);
    // butopen is left out of the list because it must work while no file is open.
    for (const char* name : {"butdc", "butdr", "butcr", "butsc", "find", "butxs"})
        tool(QString::fromLatin1(name))->setEnabled(m_view.isopen());
    m_basis->setEnabled(m_view.isopen());
}

// Runs the tool with this object name; an unknown name has no effect. An empty result from the
// file dialog ends the action without a change.
void Frmjgwj::toolclick(const QString& name) {
    const QString folder = QDir(m_home).filePath(libraries::kPriceFolder);
    if (name == QLatin1String("butopen")) {
        // The second argument is 1 where a file to read is asked for and 2 where one is to be
        // written.
        const QString file = common::filedialog(QString(), 1, folder, QStringLiteral("打开价格文件"), kPriceFilter,
                                                QStringLiteral("vxjg"), QStringLiteral("vxjg"));
        // The new file opens in the mode the tool shows: kAllMaterials if butxs is pressed,
        // otherwise kChangedPricesOnly.
        if (!file.isEmpty())
            loadjgwj(file, tool(QStringLiteral("butxs"))->isChecked() ? kAllMaterials : kChangedPricesOnly);
    } else if (name == QLatin1String("butdc")) {
        const QString file = common::filedialog(QString(), 2, folder, QStringLiteral("另存为价格文件"), kPriceFilter,
                                                QStringLiteral("vxjg"), QStringLiteral("vxjg"));
        if (file.isEmpty()) return;
        int written = 0;
        // The error text decides the message: if it is empty the saved file and the count in
        // written are reported, otherwise the error alone.
        const QString error = m_view.exportchanged(file, &written);
        if (!error.isEmpty())
            ui::tell(error, ui::Style::Exclamation);
        else
            ui::tell(pricefilesaved(file, written), ui::Style::Information);
    } else if (name == QLatin1String("butdr")) {
        // This dialog starts in the current directory, while the two for price files start in the
        // price folder under the program folder.
        const QString file = common::filedialog(QString(), 1, QDir::currentPath(), QStringLiteral("导入Excel价格文件"),
                                                QStringLiteral("Excel文件|*.xls|"), QStringLiteral("xls"),
                                                QStringLiteral("xls"));
        if (!file.isEmpty()) m_view.importworkbook(file);
    } else if (name == QLatin1String("butcr")) {
        // Focus moves to the alternatives only for a result above 0; otherwise it stays where it
        // was. The search below treats the materials grid the same way.
        if (m_view.insertalternative() > 0) m_alternatives->setFocus();
    } else if (name == QLatin1String("butsc")) {
        m_view.deletealternative();
    } else if (name == QLatin1String("find")) {
        if (m_view.find(m_find->text()) > 0) m_materials->setFocus();
    } else if (name == QLatin1String("butxs")) {
        // Pressed: every material; released: the changed prices only.
        m_view.showfileprices(tool(name)->isChecked() ? kAllMaterials : kChangedPricesOnly);
        // Qt flips a checkable action before it emits triggered, so the mode was chosen from the
        // new state. This call then sets the tool to the mode the view really has.
        showstate();
    }
}

}  // namespace gj::prices
