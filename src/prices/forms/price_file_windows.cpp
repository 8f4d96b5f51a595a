#include "prices/forms/price_file_windows.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QToolBar>

#include "platform/ui/messages.h"
#include "prices/command_hooks.h"
#include "prices/forms/frmjgwj.h"
#include "prices/forms/frmjjg.h"
#include "project/forms/fortb.h"
#include "project/window_slots.h"

namespace gj::prices {

namespace {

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

}  // namespace

bool weightinghandover(const WeightingResult& result, WeightMode mode) {
    // The window may show the file that was just replaced.
    if (g_window && samefile(g_window->view().path(), result.path))
        g_window->loadjgwj(result.path, g_window->view().mode());
    if (project::ProjectSession* session = project::windowslots().current()) {
        if (project::Fortb* w = project::Fortb::windowof(session))
            if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("ImageCombo1(1)"))) combo->setCurrentText(result.name);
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
    dialog.handover = weightinghandover;
    dialog.exec();
}

void installpricefilewindows(const PriceFileWindowServices& services) {
    g_services = services;
    commandhooks().frmjjg = [](const QString& caption) { showweighting(caption); };
}

}  // namespace gj::prices
