#include "app/forms/startup_controller.h"

#include <QCoreApplication>

#include "app/bar_model.h"
#include "app/command_line.h"
#include "app/forms/frmline.h"
#include "app/forms/frmmm.h"
#include "app/forms/frmxtxx.h"
#include "app/forms/frmzdj.h"
#include "app/forms/library_windows.h"
#include "app/forms/frmxd.h"
#include "app/forms/main_window.h"
#include "app/forms/project_window_glue.h"
#include "app/open_project.h"
#include "app/forms/splash_form.h"
#include "app/shutdown.h"
#include "app/startup_hooks.h"
#include "app/tool_states.h"
#include "app/version_check.h"
#include "app/working_copy.h"
#include "calc/forms/forgs.h"
#include "calc/forms/frmjsq.h"
#include "exchange/forms/frmex.h"
#include "platform/ui/messages.h"
#include "prices/forms/frmnewjg.h"
#include "project/window_slots.h"

namespace gj::app {

StartupController::StartupController(const QString& programFolder, const QStringList& arguments,
                                     QObject* parent)
    : QObject(parent), m_state(appstate()), m_home(programFolder), m_arguments(arguments) {
    m_splashTimer.setInterval(1000);
    m_splashTimer.setSingleShot(true);
    connect(&m_splashTimer, &QTimer::timeout, this, &StartupController::splashTick);
    m_shutdownTimer.setInterval(1);
    m_shutdownTimer.setSingleShot(true);
    connect(&m_shutdownTimer, &QTimer::timeout, this, &StartupController::shutdownTick);
    m_endProgram = [] { QCoreApplication::exit(0); };
    // The tool windows that exist go with the program.
    if (!startuphooks().unloadtoolwindows)
        startuphooks().unloadtoolwindows = [] {
            calc::Frmjsq::unload();
            calc::Forgs::unload();
            Frmxtxx::unload();
            Frmzdj::unload();
            Frmline::unload();
            librarywindows::unload();
            prices::Frmnewjg::unload();
        };
    // Every way of opening a project ends in opengcfile; the project
    // password is asked by Frmmm.
    if (!project::passwordprompter()) project::setpasswordprompter(std::make_unique<FrmmmPrompter>());
    // The quick wizard: loaded at the splash tick, shown by it and by the
    // new and open commands.
    if (!startuphooks().loadwizard)
        installquickwizard(m_home, commandlinefile(m_arguments),
                           [this]() -> QWidget* { return m_main.get(); });

    // The last project window closing sweeps the working copies without
    // ending the program.
    project::WindowSlots::Notifications n;
    n.sweepworkingcopies = [this] { m_shutdownTimer.start(); };
    // A window's working copy is let go with its slot, before that sweep.
    n.released = [](int) { releaseclosedworkingcopies(); };
    // The project tools: the common part on with the first window, the full
    // set off when the last one closes.
    n.projecttools = [this](bool on) {
        // The spreadsheet import form goes with the last project window.
        if (!on) exchange::Frmex::unload();
        closecd(mainbars(), on ? 0 : 1, on, m_state.region.regioncode, m_state.config.flag(ProductFlag::sbf));
    };
    windowslots().setnotifications(std::move(n));
}

StartupController::~StartupController() {
    windowslots().setnotifications({});
    if (m_main) m_main->setCloseHandler({});
}

void StartupController::start() {
    m_splash = std::make_unique<SplashForm>();
    readproductconfig(m_state, m_home, [this] { ensureMainWindow(); });
    const ProductConfig& cfg = m_state.config;
    // The application title names the message boxes. It is not made the
    // desktop's display name, which the window system would append to every
    // caption (the main window's caption already is that title).
    if (!cfg.applicationtitle.isEmpty()) ui::setDefaultTitle(cfg.applicationtitle);
    m_splash->applyProductConfig(cfg);
    m_splash->show();
    m_splashTimer.start();
}

void StartupController::ensureMainWindow() {
    if (m_main) return;
    m_main = std::make_unique<MainWindow>(m_state, m_home);
    installprojectwindowglue(*m_main);
    m_main->setCloseHandler([this] { closeRequest(); });
}

void StartupController::splashTick() {
    if (m_ticked || m_state.shuttingdown()) return;
    m_ticked = true;
    StartupHooks& hooks = startuphooks();

    // What killed writes and crashed instances left in the program folder
    // goes before anything looks at it; left working copies stay for the
    // recovery the wizard's load offers.
    cleanprogramfolder(m_home);

    ensureMainWindow();
    m_main->applyToolChanges(m_state.config.toolchanges);
    m_main->applyProductConfig(m_state.config);
    m_main->attachStartMenus();
    m_main->showMaximized();

    if (hooks.loadwizard) hooks.loadwizard();
    m_splashTimer.stop();
    m_splash->unsetCursor();

    const QString file = commandlinefile(m_arguments);
    m_splash->hide();
    if (!file.isEmpty()) {
        handovercommandline(classifycommandline(file));
    } else {
        sj(0, m_main->online());
        const bool wizardShown = hooks.wizardvisible && hooks.wizardvisible();
        if (!windowslots().curwindow() && !wizardShown && hooks.showwizard) hooks.showwizard();
    }
    emit started();
}

void StartupController::closeRequest() {
    if (closerequest(m_state, windowslots()) == CloseOutcome::Cancelled) return;
    m_splashTimer.stop();
    if (m_splash) m_splash->hide();
    m_shutdownTimer.start();
}

void StartupController::requestQuit() {
    if (m_main && m_main->isVisible())
        m_main->close();
    else
        closeRequest();
}

void StartupController::shutdownTick() {
    m_shutdownTimer.stop();
    if (!shutdowntick(m_state, m_home)) return;
    if (m_main) m_main->hide();
    if (m_splash) m_splash->hide();
    emit ending();
    m_endProgram();
}

}  // namespace gj::app
