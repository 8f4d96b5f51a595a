/*
 * Shows the progress of one download at a time. begin builds a hidden dialog and starts a
 * single-shot timer, update moves the bar, and end stops the timer and discards the dialog, so a
 * download that ends before the timer fires shows nothing.
 */
#include "app/forms/download_window.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace gj::app {

DownloadWindow::DownloadWindow() {
    m_delay.setSingleShot(true);
    QObject::connect(&m_delay, &QTimer::timeout, [this] { show(); });
}

DownloadWindow::~DownloadWindow() {
    // Deleted at once because the dialog's handlers capture this; the QPointer is already null if
    // the owner window took the dialog with it.
    if (m_dialog) delete m_dialog.data();
}

void DownloadWindow::begin(const QString& name, const std::function<void()>& cancel) {
    // Drops any earlier dialog, timer and callback first.
    end();
    m_cancel = cancel;
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("DownloadWindow"));
    dialog->setWindowTitle(QStringLiteral("下载"));
    // Nothing else of the program takes input while a file comes.
    dialog->setWindowModality(Qt::ApplicationModal);
    m_label = new QLabel(QStringLiteral("正在下载[%1]……").arg(name), dialog);
    m_bar = new QProgressBar(dialog);
    m_bar->setRange(0, 0);  // moving until the length is known
    auto* stop = new QPushButton(QStringLiteral("取消"), dialog);
    stop->setObjectName(QStringLiteral("cancel"));
    QObject::connect(stop, &QPushButton::clicked, dialog, [this] {
        if (m_cancel) m_cancel();
    });
    // Closing the window stops the download as 取消 does.
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] {
        if (m_cancel) m_cancel();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    dialog->resize(360, dialog->sizeHint().height());
    m_dialog = dialog;
    m_delay.start(kShowAfterMs);
}

void DownloadWindow::update(qint64 received, qint64 total) {
    if (!m_bar) return;
    // Without a positive total the bar keeps moving. The + 1 keeps the maximum above 0, since a
    // range of 0 to 0 means moving: 500 bytes give 0 to 1, 10240 bytes give 0 to 11.
    if (total > 0) {
        // In KB, so that large files stay within the bar's range.
        m_bar->setRange(0, int(std::min<qint64>(total / 1024 + 1, std::numeric_limits<int>::max())));
        m_bar->setValue(int(std::min<qint64>(received / 1024, m_bar->maximum())));
    }
}

bool DownloadWindow::takesinput() const { return m_dialog && m_dialog->isVisible(); }

void DownloadWindow::show() {
    if (m_dialog) m_dialog->show();
}

void DownloadWindow::end() {
    m_delay.stop();
    m_cancel = nullptr;
    if (m_dialog) {
        QDialog* dialog = m_dialog;
        // Cleared before hiding, so window() and takesinput() no longer see this dialog. Deletion
        // is deferred because end may run inside one of the dialog's own signals.
        m_dialog = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
}

}  // namespace gj::app
