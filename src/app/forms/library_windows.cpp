#include "app/forms/library_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/app_state.h"
#include "app/bar_model.h"
#include "app/forms/main_window.h"
#include "app/password_setting.h"
#include "libraries/forms/frmdek.h"
#include "platform/ui/kept_window.h"
#include "prices/forms/frmjg.h"
#include "prices/price_library_window.h"
#include "project/window_slots.h"

namespace gj::app::librarywindows {

namespace {

ui::KeptWindow<libraries::Frmdek>& dekwindow() {
    static ui::KeptWindow<libraries::Frmdek> w;
    return w;
}

ui::KeptWindow<prices::Frmjg>& jgwindow() {
    static ui::KeptWindow<prices::Frmjg> w;
    return w;
}

libraries::LibraryLevels levels(const QString& home) {
    return {passwordsetting(home, QStringLiteral("librarylevels"), QStringLiteral("user")),
            passwordsetting(home, QStringLiteral("librarylevels"), QStringLiteral("system"))};
}

libraries::Frmdek* makedek(MainWindow* main, const QString& home) {
    auto* w = new libraries::Frmdek(home, levels(home), main);
    libraries::QuotaLibraryWindow& e = w->engine();
    e.onpickertarget = [] { appstate().pickertarget = 1; };
    e.onpricecaption = [](const QString& caption) { prices::setpricelibrarycaption(caption); };
    w->mainclosing = [] { return appstate().shuttingdown(); };
    w->onstatus = [](const QString& text) { mainbars().setlabel(QStringLiteral("text"), text); };
    w->onhidden = [main] {
        // The project tools come back, and the current project window (or
        // the main window) gets the focus.
        if (project::windowslots().current()) {
            main->dispatcher().closecd(1, true);
            main->refreshprojecttools();
            if (QMdiSubWindow* sub = main->mdiArea()->activeSubWindow()) sub->setFocus();
        } else {
            main->activateWindow();
        }
    };
    w->openpicker = [main, w](const QString& cjid, const QString& heading) {
        prices::Frmjg* picker = frmjg(main);
        if (picker->chaptersempty()) picker->dkdek(w->engine().path());
        picker->showmaterial(cjid, heading);
        ui::bringtofront(picker);
    };
    w->hidepicker = [] {
        if (prices::Frmjg* picker = existingfrmjg()) picker->hide();
    };
    return w;
}

}  // namespace

libraries::Frmdek* frmdek(MainWindow* main, const QString& home) {
    return dekwindow().getorcreate([main, &home] { return makedek(main, home); });
}

prices::Frmjg* frmjg(MainWindow* main) {
    return jgwindow().getorcreate([main] {
        auto* w = new prices::Frmjg(main);
        w->mainclosing = [] { return appstate().shuttingdown(); };
        // While the quota library window is the target, picked materials go
        // into its current item.
        w->onpick = [](int kind, const libraries::PickedMaterial& m) {
            libraries::Frmdek* dek = existingfrmdek();
            if (!dek || appstate().pickertarget != 1) return;
            dek->bcjg(kind, m);
        };
        return w;
    });
}

libraries::Frmdek* existingfrmdek() { return dekwindow().get(); }
prices::Frmjg* existingfrmjg() { return jgwindow().get(); }

void unload() {
    dekwindow().unload();
    jgwindow().unload();
}

}  // namespace gj::app::librarywindows
