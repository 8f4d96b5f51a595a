#include "prices/forms/price_file_windows.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>

#include "platform/grid/grid_view.h"
#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmjgwj.h"
#include "prices/forms/frmjjg.h"
#include "prices/forms/price_bar.h"
#include "prices/market_prices.h"
#include "project/forms/project_window.h"
#include "project/window_slots.h"

namespace gj::prices {

namespace {

// The upper tab of the resource summary.
constexpr int kResourceTab = 4;

PriceFileWindowServices g_services;
QPointer<Frmjgwj> g_window;

void showinarea(QWidget* w) {
    if (!g_services.area) {
        w->showMaximized();
        return;
    }
    QMdiSubWindow* sub = nullptr;
    for (QMdiSubWindow* s : g_services.area->subWindowList())
        if (s->widget() == w) sub = s;
    if (!sub) {
        sub = g_services.area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->showMaximized();
    g_services.area->setActiveSubWindow(sub);
}

bool samefile(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath() && QFileInfo(a).exists();
}

// The project window takes the result: its price-file combo shows the
// result's name, and the prices go to the first category of its resource
// summary, brought up to date on the resource tab. The project remembers
// the result as its price file, as a file chosen in the combo is: the
// reopened project names the file its prices came from.
void applyresult(project::ProjectSession& session, const WeightingResult& result) {
    project::ProjectWindow* w = project::ProjectWindow::windowof(&session);
    if (w) {
        if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"))) {
            const QSignalBlocker quiet(combo);
            combo->setEditText(result.name);
        }
        if (w->sstab1(0)->currentIndex() != kResourceTab) w->switchuppertab(kResourceTab);
        w->showfirstcategory();
    }
    FrmscdjChooser chooser(w, w ? w->mstj(12) : nullptr);
    loadchosenpricefile(session, result.path, chooser);
}

}  // namespace

bool weightinghandover(const WeightingResult& result, WeightMode mode, project::ProjectSession* current) {
    // The window may show the file that was just replaced.
    if (g_window && samefile(g_window->view().path(), result.path))
        g_window->loadjgwj(result.path, g_window->view().mode());
    if (current) {
        applyresult(*current, result);
        return true;
    }
    if (ui::ask(modeword(mode) + QStringLiteral("价格文件成功！是否打开？")) != ui::Answer::Yes) return false;
    showpricefile(result.path, kAllMaterials);
    return true;
}

Frmjgwj* pricefilewindow() { return g_window; }

bool showpricefile(const QString& file, int lb) {
    const bool made = !g_window;
    if (made) {
        g_window = new Frmjgwj(g_services.programfolder);
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setprogress(g_services.progress);
        if (g_services.toolbarstyle) g_window->bar()->setToolButtonStyle(g_services.toolbarstyle());
    }
    if (!g_window->loadjgwj(file, lb)) {
        if (made) delete g_window;
        return false;
    }
    showinarea(g_window);
    return true;
}

void showweighting(const QString& caption) {
    const project::ProjectSession* session = project::windowslots().current();
    Frmjjg dialog(g_services.programfolder, session ? session->libraries.quotalibname : QString(), g_services.owner);
    dialog.setWindowTitle(caption);
    dialog.handover = [&dialog](const WeightingResult& result, WeightMode mode) {
        project::ProjectSession* current = project::windowslots().current();
        // The dialog closes before the project takes the prices.
        if (current) dialog.hide();
        return weightinghandover(result, mode, current);
    };
    dialog.exec();
}

void installpricefilewindows(const PriceFileWindowServices& services) {
    g_services = services;
    commandhooks().frmjjg = [](const QString& caption) { showweighting(caption); };
}

}  // namespace gj::prices
