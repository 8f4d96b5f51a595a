/*
 * Makes the quota library, price library and material picker windows on demand and wires them to
 * each other, to the main window and to the current project. Each window sits in one static slot,
 * which the getters, the existing... lookups and unload share. The callbacks look the other
 * windows up when they run instead of storing pointers to them. Which window receives a picked
 * material depends on the shared appstate().pickertarget, set by the library windows'
 * onpickertarget callbacks and read by the picker through its target callback.
 */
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
#include "prices/forms/frmjgk.h"
#include "prices/item_resources.h"
#include "project/window_slots.h"

namespace gj::app::librarywindows {

namespace {

// The local static is made on the first call, and each later call returns the same slot.
ui::KeptWindow<libraries::Frmdek>& dekwindow() {
    static ui::KeptWindow<libraries::Frmdek> w;
    return w;
}

ui::KeptWindow<prices::Frmjgk>& jgkwindow() {
    static ui::KeptWindow<prices::Frmjgk> w;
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

// What both library windows do when the user closes them: the project
// tools come back, and the current project window (or the main window)
// gets the focus.
void libraryhidden(MainWindow* main) {
    if (project::windowslots().current()) {
        main->dispatcher().closecd(1, true);
        main->refreshprojecttools();
        // There may be no active subwindow even with a current project; the focus then stays where
        // it is.
        if (QMdiSubWindow* sub = main->mdiArea()->activeSubWindow()) sub->setFocus();
    } else {
        main->activateWindow();
    }
}

void setstatus(const QString& text) { mainbars().setlabel(QStringLiteral("text"), text); }

// The picker, on the library of the window that opens it when it shows none
// yet, at a component's chapter with that component current.
void showpicker(MainWindow* main, const QString& library, const QString& cjid, const QString& heading) {
    prices::Frmjg* picker = frmjg(main);
    // A picker that already has chapters keeps its library, even if the opener works on another
    // one. Loading comes before preparechapter, which needs the chapters.
    if (picker->chaptersempty()) picker->dkdek(library);
    picker->preparechapter(heading, cjid);
    ui::bringtofront(picker);
}

// Built as a child of main. The callbacks are set after construction, so none of them can run from
// the constructor.
libraries::Frmdek* makedek(MainWindow* main, const QString& home) {
    auto* w = new libraries::Frmdek(home, levels(home), main);
    libraries::QuotaLibraryWindow& e = w->engine();
    e.onpickertarget = [] { appstate().pickertarget = 1; };
    // home is captured by value because the callback outlives this call's reference. frmjgk makes
    // the price window if there is none yet, so that the caption has somewhere to go.
    e.onpricecaption = [main, home](const QString& caption) { frmjgk(main, home)->setlevelcaption(caption); };
    w->mainclosing = [] { return appstate().shuttingdown(); };
    w->onstatus = setstatus;
    w->onhidden = [main] { libraryhidden(main); };
    w->openpicker = [main, w](const QString& cjid, const QString& heading) {
        // The path is read when the picker opens, so it is the library the window shows at that
        // moment.
        showpicker(main, w->engine().path(), cjid, heading);
    };
    w->hidepicker = [] {
        // Uses the lookup that makes nothing: hiding must not create a picker.
        if (prices::Frmjg* picker = existingfrmjg()) picker->hide();
    };
    return w;
}

// The counterpart of makedek, with picker target 3 instead of 1 and the caption going the other
// way, to the quota window.
prices::Frmjgk* makejgk(MainWindow* main, const QString& home) {
    auto* w = new prices::Frmjgk(home, levels(home), main);
    prices::PriceLibraryWindow& e = w->engine();
    e.onpickertarget = [] { appstate().pickertarget = 3; };
    e.ondekcaption = [main, home](const QString& caption) {
        libraries::Frmdek* dek = frmdek(main, home);
        dek->engine().setlevelcaption(caption);
        // The caption was set on the engine, not on the window, so the window is refreshed after
        // it.
        dek->refresh();
    };
    e.comdektext = [] { return mainbars().combotext(QStringLiteral("comdek")); };
    w->mainclosing = [] { return appstate().shuttingdown(); };
    w->onstatus = setstatus;
    w->onhidden = [main] { libraryhidden(main); };
    w->openpicker = [main, w](const QString& cjid, const QString& heading) {
        showpicker(main, w->engine().path(), cjid, heading);
    };
    return w;
}

}  // namespace

libraries::Frmdek* frmdek(MainWindow* main, const QString& home) {
    // The maker runs only when the slot is empty; otherwise main and home are unused. It runs
    // within this call, so capturing home by reference is enough here, while makedek copies it for
    // its callbacks.
    return dekwindow().getorcreate([main, &home] { return makedek(main, home); });
}

prices::Frmjgk* frmjgk(MainWindow* main, const QString& home) {
    return jgkwindow().getorcreate([main, &home] { return makejgk(main, home); });
}

prices::Frmjg* frmjg(MainWindow* main) {
    return jgwindow().getorcreate([main] {
        auto* w = new prices::Frmjg(main);
        w->mainclosing = [] { return appstate().shuttingdown(); };
        w->onstatus = setstatus;
        // Read on demand, so the target set last applies, even if it changed after the picker was
        // made.
        w->target = [] { return appstate().pickertarget; };
        // The library windows take a picked material as a component of their
        // current quota item or mix.
        prices::PickReceivers& r = w->picker().receivers;
        // The project window: the material into the current item.
        r.project = [](int mode, const libraries::PickedMaterial& m) {
            project::ProjectSession* s = project::windowslots().current();
            // With no project open the picked material is dropped.
            if (!s) return;
            // Prices and cjlb are converted here; a value that is not a number becomes 0.
            double market = m.scdj.toDouble();
            prices::putresource(*s, mode, m.cjid, m.mc, m.xhgg, m.dw, m.dedj.toDouble(), market, m.cjlb.toInt());
        };
        r.quotalibrary = [](int lb, const libraries::PickedMaterial& m) {
            // A pick never creates a library window; if it does not exist, the material is
            // dropped. The same holds for the price library below.
            if (libraries::Frmdek* dek = existingfrmdek()) dek->bcjg(lb, m);
        };
        r.pricelibrary = [](int lb, const libraries::PickedMaterial& m) {
            if (prices::Frmjgk* jgk = existingfrmjgk()) jgk->bcjg(lb, m);
        };
        return w;
    });
}

// These three return null for a window not made yet, so callers must check the result.
libraries::Frmdek* existingfrmdek() { return dekwindow().get(); }
prices::Frmjgk* existingfrmjgk() { return jgkwindow().get(); }
prices::Frmjg* existingfrmjg() { return jgwindow().get(); }

// The picker goes last. Its receivers find the library windows through the existing... lookups, so
// they hold no pointer to a window already gone.
void unload() {
    dekwindow().unload();
    jgkwindow().unload();
    jgwindow().unload();
}

}  // namespace gj::app::librarywindows
