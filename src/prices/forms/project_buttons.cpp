/*
 * Builds the numbered command buttons of the project window and carries out what each one does.
 * One table gives every button its caption, tip and panel; addprojectbuttons makes the widgets of
 * one panel from it, and installprojectbuttons later finds them by object name and connects them,
 * so the panels must be filled first. Clicks and the command1 hook both end in command1click,
 * which switches on the index and calls the helpers above it or engine routines directly. The
 * session carries the shared state: several commands set curgrid or curfeefile before the engine
 * call that follows.
 */
#include "prices/forms/project_buttons.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "calc/fee_files.h"
#include "exchange/forms/frmgcl.h"
#include "calc/fee_grid_files.h"
#include "calc/forms/forgs.h"
#include "conversions/command_hooks.h"
#include "libraries/forms/fee_dialogs.h"
#include "platform/common/shared_procedures.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_file.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/kept_window.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress_bar.h"
#include "prices/command_hooks.h"
#include "prices/forms/audit_panel.h"
#include "prices/forms/frmbcjg.h"
#include "prices/forms/frmbczc.h"
#include "prices/forms/frmdfs.h"
#include "prices/forms/frmjg.h"
#include "prices/forms/picker_port.h"
#include "prices/forms/frmrgjs.h"
#include "prices/forms/frmyfjs.h"
#include "prices/forms/library_search_box.h"
#include "prices/forms/price_bar.h"
#include "prices/forms/price_file_windows.h"
#include "prices/item_resources.h"
#include "prices/market_prices.h"
#include "prices/panel_commands.h"
#include "prices/price_file.h"
#include "project/forms/project_window.h"
#include "project/forms/info_page_view.h"
#include "project/project_session.h"
#include "project/window_slots.h"
#include "sheet/lower_tabs.h"
#include "sheet/refresh_row.h"

namespace gj::prices {

namespace {

// Index 7 gives "Command1(7)". This name is the only link between a button made by
// addprojectbuttons and its connection in installprojectbuttons, so both must build it here.
QString name(int index) { return QStringLiteral("Command1(%1)").arg(index); }

// The names passed in are Chinese literals, hence fromUtf8: "价格文件" gives the program's home folder
// followed by "/价格文件".
QString folder(const char* sub) { return files::ProgramFolder::home() + QLatin1Char('/') + QString::fromUtf8(sub); }

// The file dialogs of the buttons: an empty default name; "" when cancelled.
QString openfile(const char* sub, const char* title, const char* filter, const char* ext1, const char* ext2 = nullptr) {
    const QString e1 = QString::fromLatin1(ext1);
    // The 1 here asks for an open dialog, where savefile passes 2. With a single extension that
    // one is passed twice, so the second slot is filled in either case.
    return common::filedialog(QString(), 1, folder(sub), QString::fromUtf8(title), QString::fromUtf8(filter), e1,
                      ext2 ? QString::fromLatin1(ext2) : e1);
}
QString savefile(const char* sub, const char* title, const char* filter, const char* ext) {
    const QString e = QString::fromLatin1(ext);
    return common::filedialog(QString(), 2, folder(sub), QString::fromUtf8(title), QString::fromUtf8(filter), e, e);
}

// The lower tab of the selected row shown again.
void refreshlowertab(project::ProjectSession& s) { sheet::seletab(s); }

// A cell of a panel grid opened for editing when it is a data cell.
void editcurrent(grid::GridData* g) {
    // A missing grid, no current row or a heading row leaves everything as it is. Column 0 is not
    // opened: with the cursor in column 0, max(1, 0) starts the edit in column 1.
    if (!g) return;
    const int r = g->currentRow();
    if (r >= g->fixedRows() && r < g->rowCount()) g->startEdit(r, std::max(1, g->currentCol()));
}

// 打开(&O): a sub-item fee program file into the fee-program grid.
void openfeeprogram(project::ProjectSession& s) {
    const QString file = openfile("子目取费", "打开子目取费文件", "子目取费文件|*.vxzj;*.vxjf|", "vxzj", "vxjf");
    if (file.isEmpty()) return;
    // Set only after a file was chosen, so a cancelled dialog leaves the current grid as it was.
    s.curgrid = 6;
    calc::loadfeegridfile(s, 1, file);
}

// 另存为(&S): the fee-program grid as a sub-item fee program file.
void savefeeprogram(project::ProjectSession& s) {
    const QString file = savefile("子目取费", "另存为子目取费文件", "子目取费文件|*.vxzj|", "vxzj");
    grid::GridData* g = s.window.mstj(6);
    if (file.isEmpty() || !g) return;
    const grid::GridFileResult r = grid::saveGridFile(*g, file);
    // Only a failure is reported; a successful save ends without a message.
    if (!r.ok()) ui::tell(r.message, ui::Style::Exclamation);
}

// 选择工程取费文件: the open-file dialog on the fee files of the library.
void choosefeefile(project::ProjectWindow& w) {
    project::ProjectSession& s = w.session();
    // The file goes into the fee summary, the grid of this bar's tab.
    s.curgrid = 13;
    // No file name comes back to this function, so the target grid has to be set in the session
    // before the dialog opens.
    w.showopenfile(QStringLiteral("打开取费文件"), QStringLiteral("*.vxjf"),
                   feefilefolder(s, files::ProgramFolder::home()));
}

// 删除(&S): the sub-item fee file selected in ListView1.
void deleteselectedprogram(project::ProjectWindow& w) {
    project::ProjectSession& s = w.session();
    auto* list = w.findChild<QListWidget*>(QStringLiteral("ListView1"));
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item) return;
    bool ok = false;
    // The entry keeps its file id as text under UserRole. Text that is not a number ends the
    // command before the session or the list is touched.
    const int id = item->data(Qt::UserRole).toString().toInt(&ok);
    if (!ok) return;
    s.curfeefile = id;
    // The database side goes first: when the deletion does not take place, the entry stays in the
    // list.
    if (!deletefeeprogram(s, id)) return;
    // takeItem only detaches the entry and hands its ownership to the caller, so it must be
    // deleted here.
    delete list->takeItem(list->row(item));
    QListWidgetItem* now = list->currentItem();
    // Qt may already have moved the selection to a neighbour. If it has not, the first remaining
    // entry is selected, so a list that is not empty ends with a current entry.
    if (!now && list->count() > 0) {
        now = list->item(0);
        list->setCurrentItem(now);
    }
    // An emptied list gives "0". The session's curfeefile and the program shown by xszjb come from
    // this one value and so cannot differ.
    const QString shown = now ? now->data(Qt::UserRole).toString() : QStringLiteral("0");
    s.curfeefile = shown.toInt();
    calc::xszjb(s, shown);
}

// 新建(&N): the new fee-list entry dialog, then the lists again.
void newfeeprogram(project::ProjectSession& s) {
    // The hook may be unset, in which case only the lists are loaded again. They are reloaded
    // whatever the dialog's outcome, because nothing is returned from it.
    if (const auto& frmnewzj = conversions::commandhooks().frmnewzj) frmnewzj();
    calc::loadfylist(s);
}

// 图形计算: the current line's graphic formula in the window, modal.
void graphicformula(project::ProjectWindow& w) {
    project::ProjectSession& s = w.session();
    if (grid::GridData* g = s.window.mstj(9)) g->setComboList(QString());
    const GraphicLine line = graphicline(s);
    calc::Forgs* forgs = calc::Forgs::instance(w.window());
    // Without a record for the current line the window still opens, but showline is not called. It
    // has to come before exec, which blocks until the window closes.
    if (line.record) forgs->showline(*line.record, line.process, line.result);
    forgs->exec();
}

// 定额价: the summary shown again after the prices changed.
void quotaprices(project::ProjectWindow& w) {
    // The category is redrawn only if the switch did something; None leaves the display alone.
    if (switchquotaprices(w.session()) != QuotaPriceSwitch::None) project::showresourcecategory(w);
}

// 插入(&A): the add dialog from the composition panel.
void insertmaterial(project::ProjectWindow& w) {
    project::ProjectSession& s = w.session();
    // Refused before the dialog: a bill or a heading takes no resource.
    if (const grid::GridData* rows = s.window.mstj(s.cursheet)) {
        // A row without an id is looked up as id 0. Passing true asks for the adding rules, so a
        // row that itself stands for one resource is refused as well.
        const std::optional<qint64> id = sheet::gridrowid(*rows, rows->currentRow());
        if (const QString refused = compositionrefusal(s, id.value_or(0), true); !refused.isEmpty()) {
            ui::tell(refused, ui::Style::Information);
            return;
        }
    }
    Frmbczc dialog(s, compositionentry(s), w.window());
    dialog.exec();
    // Runs after every close of the dialog, since the result of exec is not examined.
    refreshlowertab(s);
}

// 开始审查: the audit with the audit panel's choices, the main window's
// progress bar following it.
void audit(project::ProjectWindow& w) {
    AuditPanel* panel = auditpanelof(&w);
    if (!panel) return;
    // The first progress bar found under the top-level window is used. It may be null, and
    // showprogress is then called with null.
    QProgressBar* bar = w.window() ? w.window()->findChild<QProgressBar*>() : nullptr;
    panel->start(w.session(), [bar](int done, int total) { ui::showprogress(bar, done, total); });
    // Puts the bar back to 0 of 0 once start has returned.
    ui::showprogress(bar, 0, 0);
}

// 引用公式: the import window over the calculation sheets of the unit, the
// option of the current sheet chosen, modal over the main window.
void importcalculationsheet(project::ProjectWindow& w) {
    exchange::Frmgcl* dialog = exchange::Frmgcl::instance(w.window());
    // The sheets are loaded before exec, because exec does not return until the window is closed.
    dialog->showcalculationsheets(w.session());
    dialog->exec();
}

// 增加(&I) and 替换(&T): the material picker on the window's quota library
// (opened there when it shows another), captioned for the way the pick goes
// into the item (added under "增加材料", else replacing the current
// resource), listing the materials coded like the current resource.
void showpicker(project::ProjectWindow& w, bool add) {
    project::ProjectSession& s = w.session();
    QString code;
    if (const grid::GridData* c = s.window.mstj(4)) {
        const int r = c->currentRow();
        // The code is in column 0. With no current data row it stays empty, and the picker is
        // prepared without a resource to look for.
        if (r >= c->fixedRows() && r < c->rowCount()) code = c->text(r, 0);
    }
    // A null result means there is no picker to show, and the command ends there.
    if (Frmjg* picker =
            prepareresourcepicker(s, 0, add ? QStringLiteral("增加材料") : QStringLiteral("替换材料"), code))
        ui::bringtofront(picker);
}

}  // namespace

// The position in this list must equal the index field, because the other functions fetch entries
// with at(index). A new button therefore goes at the end, and also needs a place in a panel's
// order list and a case in command1click. The list is built on the first call and lives as long as
// the program, so the returned reference stays valid.
const QList<ProjectButton>& projectbuttons() {
    using P = ButtonPanel;
    static const QList<ProjectButton> buttons = {
        {0, "补充(&B)", "", P::Composition},
        {1, "增加(&I)", "", P::Composition},
        {2, "替换(&T)", "", P::Composition},
        {3, "删除(&D)", "", P::Composition},
        {4, "打开(&O)", "", P::FeeProgram},
        {5, "插入行(&I)", "", P::Formulas},
        {6, "删除行(&D)", "", P::Formulas},
        {7, "...", "选择价格文件", P::PriceBar},
        {8, "引用价格", "", P::PriceBar},
        {9, "...", "选择工程取费文件", P::FeeFileBar},
        {10, "引用取费文件", "", P::FeeFileBar},
        {11, "系数调整", "", P::PriceBar},
        {12, "加权价格", "", P::PriceBar},
        {13, "开始审查", "", P::Audit},
        {14, "图形计算", "", P::Formulas},
        {15, "引用公式", "", P::Formulas},
        {16, "插入下级", "", P::FeeProgram},
        {17, "删除行(&D)", "", P::FeeProgram},
        {18, "另存为(&S)", "", P::FeeProgram},
        {19, "查询(&F)", "输入关键字模糊查询清单、定额、工料机", P::Library},
        {20, "复制公式", "", P::Formulas},
        {21, "粘贴公式", "", P::Formulas},
        {22, "套用费率", "", P::FeeProgram},
        {23, "新建(&N)", "", P::FeeProgram},
        {24, "删除(&S)", "", P::FeeProgram},
        {25, "另存材价", "", P::PriceBar},
        {26, "宏变量(&D)", "", P::FeeProgram},
        {27, "定额价", "", P::PriceBar},
        {28, "插入(&A)", "", P::Composition},
        {29, "费率信息", "", P::FeeFileBar},
        {30, "插入同级", "", P::FeeProgram},
        {31, "人工计算", "", P::PriceBar},
        {32, "电风水", "", P::PriceBar},
        {33, "运杂费", "", P::PriceBar},
    };
    return buttons;
}

void addprojectbuttons(ButtonPanel panel, QBoxLayout* layout, QWidget* owner) {
    // The order each panel shows its buttons in.
    static const QList<int> composition = {0, 1, 28, 2, 3};
    // These lists hold table indexes in display order, which need not rise: 插入同级 (30) stands
    // directly before 插入下级 (16).
    static const QList<int> feeprogram = {4, 18, 23, 24, 30, 16, 17, 22, 26};
    static const QList<int> formulas = {5, 6, 14, 15, 20, 21};
    static const QList<int> pricebar = {7, 8, 25, 27, 11, 12, 31, 32, 33};
    static const QList<int> feefilebar = {9, 10, 29};
    static const QList<int> audit = {13};
    const QList<int>* order = nullptr;
    switch (panel) {
    case ButtonPanel::Composition: order = &composition; break;
    case ButtonPanel::FeeProgram: order = &feeprogram; break;
    case ButtonPanel::Formulas: order = &formulas; break;
    case ButtonPanel::PriceBar: order = &pricebar; break;
    case ButtonPanel::FeeFileBar: order = &feefilebar; break;
    case ButtonPanel::Audit: order = &audit; break;
    case ButtonPanel::Library: return;  // 查询(&F) is part of the library bar
    }
    // Only a left-to-right layout counts as a bar; any other direction is treated as a column.
    const bool bar = layout->direction() == QBoxLayout::LeftToRight;
    // A bar's buttons go before its closing stretch.
    int at = layout->count();
    // A bar holding a combo box and a stretch has count 2. Its last item is a spacer, so at
    // becomes 1, the buttons take places 1, 2 and so on, and the stretch stays last.
    if (bar && at > 0 && layout->itemAt(at - 1)->spacerItem()) --at;
    for (int index : *order) {
        const ProjectButton& b = projectbuttons().at(index);
        auto* button = new QPushButton(QString::fromUtf8(b.caption), owner);
        button->setObjectName(name(index));
        // Inside a dialog an auto-default button could be pressed by the Enter key; this keeps
        // Enter in a panel from running a command.
        button->setAutoDefault(false);
        if (*b.tip) button->setToolTip(QString::fromUtf8(b.tip));
        // Alt+letter belongs to the main window's menus; a panel button is
        // clicked, not reached by its mnemonic.
        button->setShortcut(QKeySequence());
        // The test covers everything from 31 up, so a button appended to the table as 34 would
        // start hidden too.
        if (index >= 31) button->setVisible(false);
        layout->insertWidget(at++, button);
    }
    // In a column the stretch comes after the buttons and holds them together at the top.
    if (!bar) layout->addStretch(1);
}

// Call this once for a window, after its panels are filled. A second call would connect each
// button again, and one click would then run its command twice.
void installprojectbuttons(project::ProjectWindow& w) {
    QPointer<project::ProjectWindow> pw(&w);
    for (int index = 0; index < projectbuttons().size(); ++index) {
        auto* button = w.findChild<QAbstractButton*>(name(index));
        // A button that was not made on this window is passed over, so a window may carry only
        // some of the panels.
        if (!button) continue;
        // A tip the button already has is kept; the table's tip only fills an empty one.
        if (const char* tip = projectbuttons().at(index).tip; *tip && button->toolTip().isEmpty())
            button->setToolTip(QString::fromUtf8(tip));
        // With the window as context the connection ends when the window is destroyed, and the
        // QPointer guards the call itself.
        QObject::connect(button, &QAbstractButton::clicked, &w, [pw, index] {
            if (pw) command1click(*pw, index);
        });
    }
    // Other code presses a button of the current project window.
    commandhooks().command1 = [](int index) {
        // The window is looked up at the moment of the press, so this one shared hook follows the
        // current project window and is not bound to w. With no current window the press does
        // nothing.
        if (project::ProjectWindow* current = project::ProjectWindow::windowof(project::windowslots().current()))
            command1click(*current, index);
    };
}

// Every case returns by itself, and an index without a case is ignored, which matters for the hook
// because its callers may pass any number.
void command1click(project::ProjectWindow& w, int index) {
    project::ProjectSession& s = w.session();
    QWidget* owner = w.window();
    switch (index) {
    case 0:
        showusermaterials(kUserMaterialsPanel, owner);
        return;
    case 1:
    case 2:
        // Index 1 passes true and adds; index 2 passes false and replaces.
        showpicker(w, index == 1);
        return;
    case 3:
        deleteresource(s);
        return;
    case 4:
        openfeeprogram(s);
        return;
    case 5:
        s.curgrid = 9;
        // The quantity grid is made current first. A negative result means no line was added, so
        // no cell is opened.
        if (addquantityline(s) >= 0) editcurrent(s.window.mstj(9));
        return;
    case 6:
        s.curgrid = 9;
        // After a deletion, editing continues on whichever row is current by then.
        if (deletequantitylines(s) > 0) editcurrent(s.window.mstj(9));
        return;
    case 7: {
        const QString file = openfile("价格文件", "加载价格文件", "价格文件|*.vxjg|", "vxjg");
        if (file.isEmpty()) return;
        FrmscdjChooser chooser(&w, w.mstj(12));
        // The box takes the file name only if the file was opened. completeBaseName drops just the
        // last suffix, so "a.b.vxjg" shows as "a.b".
        if (loadchosenpricefile(s, file, chooser).opened)
            if (auto* box = w.findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)")))
                box->setCurrentText(QFileInfo(file).completeBaseName());
        return;
    }
    case 8: {
        const QString file = openfile("我的工程文件", "引用工程价格", "工程文件|*.vxqd|", "vxqd");
        if (!file.isEmpty()) importprojectprices(s, file);
        return;
    }
    case 9:
        choosefeefile(w);
        return;
    case 10: {
        const QString file = openfile("我的工程文件", "引用工程取费", "工程文件|*.vxqd|", "vxqd");
        if (!file.isEmpty()) calc::importfeesummary(s, file);
        return;
    }
    case 11:
        // The dialog is reached through a hook; while the hook is unset the click has no effect.
        if (const auto& frmxs = conversions::commandhooks().frmxs) frmxs();
        return;
    case 12:
        showweighting(QStringLiteral("加权价格文件"));
        return;
    case 13:
        audit(w);
        return;
    case 14:
        graphicformula(w);
        return;
    case 15:
        importcalculationsheet(w);
        return;
    case 16:
    case 30:
        // 1 inserts the new row a level below (插入下级), 0 on the same level (插入同级).
        insertfeeprogramrow(s, index == 16 ? 1 : 0);
        return;
    case 17:
        deletefeeprogramrows(s);
        return;
    case 18:
        savefeeprogram(s);
        return;
    case 19:
        searchfrombox(s, w.findChild<QComboBox*>(QStringLiteral("Combo2")));
        return;
    case 20:
        copyquantitylines(s);
        refreshlowertab(s);
        return;
    case 21:
        pastequantitylines(s);
        return;
    case 22:
        w.showbatchfiles();
        return;
    case 23:
        newfeeprogram(s);
        return;
    case 24:
        deleteselectedprogram(w);
        return;
    case 25: {
        const QString file = savefile("价格文件", "另存为价格文件", "价格文件|*.vxjg|", "vxjg");
        if (file.isEmpty()) return;
        int written = 0;
        // An empty string means success, and written then holds the count for the confirmation.
        // Otherwise the returned text is the message to show.
        if (const QString problem = savepricefile(s, file, &written); !problem.isEmpty())
            ui::tell(problem, ui::Style::Exclamation);
        else
            ui::tell(pricefilesaved(file, written), ui::Style::Information);
        return;
    }
    case 26:
        libraries::showfrmblsm(owner);
        return;
    case 27:
        quotaprices(w);
        return;
    case 28:
        insertmaterial(w);
        return;
    case 29:
        libraries::showfrmflsm(s, owner);
        return;
    case 31:
        showfrmrgjs(s, owner);
        return;
    case 32:
        showfrmdfs(s, owner);
        return;
    case 33:
        showfrmyfjs(s, owner);
        return;
    default:
        return;
    }
}

}  // namespace gj::prices
