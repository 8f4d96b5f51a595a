#pragma once
// The window a download shows while a file comes: the file's name, a
// progress bar and 取消. It comes up, modal, only when a file takes longer
// than a moment, so quick fetches (an index, the version check) show
// nothing; once it is up the user can stop the download.
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "app/online_service.h"

class QLabel;
class QProgressBar;

namespace gj::app {

class DownloadWindow : public DownloadProgress {
public:
    // The time a download runs before the window comes up.
    static constexpr int kShowAfterMs = 400;

    DownloadWindow();
    ~DownloadWindow() override;

    void begin(const QString& name, const std::function<void()>& cancel) override;
    void update(qint64 received, qint64 total) override;
    bool takesinput() const override;
    void end() override;

    // The window while a download runs (nullptr otherwise), shown or not.
    QDialog* window() const { return m_dialog; }

private:
    void show();

    QPointer<QDialog> m_dialog;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
    QTimer m_delay;
    std::function<void()> m_cancel;
};

}  // namespace gj::app
