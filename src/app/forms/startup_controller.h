#pragma once
// The start and the end of the program. start() is the splash form's load:
// it reads the product configuration (creating the main window when the
// configuration first touches it) and starts the splash timer. One second
// later the timer shows the main window, loads the quick wizard, hides the
// splash and hands a file named on the command line to its opener, or runs
// the version check and offers the quick wizard. Closing the main window
// asks every project window, then a one-shot tick deletes the left-over
// working copies and ends the program with exit code 0.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/app_state.h"

namespace gj::app {

class MainWindow;
class SplashForm;

class StartupController : public QObject {
    Q_OBJECT
public:
    StartupController(const QString& programFolder, const QStringList& arguments, QObject* parent = nullptr);
    ~StartupController() override;

    // The splash load.
    void start();
    // Closes the program as the main window's close does (--quit-after).
    void requestQuit();

    // The splash timer's interval (1000 ms).
    void setSplashInterval(int ms) { m_splashTimer.setInterval(ms); }
    // What ends the program; QCoreApplication::exit(0) unless replaced.
    void setEndProgram(std::function<void()> end) { m_endProgram = std::move(end); }

    MainWindow* mainWindow() const { return m_main.get(); }
    SplashForm* splash() const { return m_splash.get(); }
    bool ticked() const { return m_ticked; }

signals:
    // After the splash timer's start sequence ran.
    void started();
    // Right before the program ends.
    void ending();

private:
    void ensureMainWindow();
    void splashTick();
    void closeRequest();
    void shutdownTick();

    AppState& m_state;
    QString m_home;
    QStringList m_arguments;
    std::unique_ptr<SplashForm> m_splash;
    std::unique_ptr<MainWindow> m_main;
    QTimer m_splashTimer;
    QTimer m_shutdownTimer;  // MDIForm1.Timer2: one shot, 1 ms
    std::function<void()> m_endProgram;
    bool m_ticked = false;
};

}  // namespace gj::app
