#pragma once
// The notice window (Frmxtxx): a borderless window that slides in at the
// lower right of the main window with a notice, two red title labels and,
// during an upgrade download, the download's progress and statistics. It
// closes by itself after 60 ticks of half a second, on a mouse press and by
// 停止升级; while the upgrade download runs only 停止升级 closes it, and
// closing it cancels the transfer. Its timers run on a clock (the tests
// step theirs).
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "app/online_service.h"

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace gj::common {
class Clock;
class ClockTimer;
}  // namespace gj::common

namespace gj::app {

class UpgradeDownload;

class Frmxtxx : public QWidget {
    Q_OBJECT
public:
    // main: the main window the notice slides against.
    Frmxtxx(QWidget* main, common::Clock& clock);
    ~Frmxtxx() override;

    // The open notice window, if any; unload closes it (shutdown).
    static Frmxtxx* current();
    static void unload();

    // Text2: setting the notice moves the window to the main window's right
    // edge, bottom at the main window's bottom, and slides it in.
    void setText2(const QString& text);
    void settitles(const QString& title1, const QString& title2);
    // Frmxtxx.sj: the upgrade download of package into the program folder;
    // the window is not shown by this. False when it could not start.
    bool sj(const QUrl& package, QNetworkAccessManager& network, const QString& home, int timeoutMs);
    // Tag "1": an upgrade download runs.
    bool upgrading() const;

    int ticks() const { return m_ticks; }
    int slideoffset() const { return m_offset; }
    QTextEdit* text2() const { return m_text2; }
    QLabel* label2(int i) const { return m_titles[i == 0 ? 0 : 1]; }
    QProgressBar* psb() const { return m_psb; }
    QLabel* text1() const { return m_text1; }
    QLabel* label1(int i) const;
    QPushButton* command1() const { return m_stop; }
    UpgradeDownload* upgrade() const { return m_upgrade.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void slide();                 // Timer1
    void showstatistics();        // Timer2
    void countdown();             // Timer3
    void pressed();
    void onprogress();
    void onfinished(bool ok);
    void placeprogress(bool on);
    QRect mainrect() const;

    QPointer<QWidget> m_main;
    QTextEdit* m_text2 = nullptr;
    QLabel* m_titles[2] = {nullptr, nullptr};
    QProgressBar* m_psb = nullptr;
    QLabel* m_text1 = nullptr;
    QLabel* m_size = nullptr;       // Label1(0)
    QLabel* m_speed = nullptr;      // Label1(1)
    QLabel* m_elapsed = nullptr;    // Label1(8)
    QLabel* m_remaining = nullptr;  // Label1(9)
    QPushButton* m_stop = nullptr;  // Command1
    std::unique_ptr<common::ClockTimer> m_timer1;
    std::unique_ptr<common::ClockTimer> m_timer2;
    std::unique_ptr<common::ClockTimer> m_timer3;
    std::unique_ptr<UpgradeDownload> m_upgrade;
    QString m_home;
    int m_offset = 0;  // Timer1's tag, in pixels
    int m_ticks = 0;
    static QPointer<Frmxtxx> s_current;
};

// The notice window as the version check and the downloads reach it: one
// window at a time, made when needed over the main window.
class NoticeWindows : public NoticeBoard {
public:
    NoticeWindows(QWidget* main, QString home, common::Clock& clock);
    void shownotice(const QString& title1, const QString& title2, const QString& text, bool modal) override;
    // The download's time limit is the configured one.
    void startupgrade(const QUrl& package) override;

private:
    Frmxtxx* window();

    QPointer<QWidget> m_main;
    QString m_home;
    common::Clock& m_clock;
};

}  // namespace gj::app
