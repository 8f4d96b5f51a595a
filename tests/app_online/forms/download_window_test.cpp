// The window a download shows while a slow file comes: it comes up with the
// file's name and 取消, and 取消 ends the download with the old file kept.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/forms/download_window.h"
#include "app_online/online_fixture.h"

namespace {

using gj::app::DownloadError;
using gj::test::HttpResponder;

TEST(DownloadWindow, ComesUpForASlowFileAndItsCancelEndsTheDownload) {
    HttpResponder server;
    HttpResponder::Reply slow;
    slow.announced = 1 << 30;
    slow.trickleMs = 30;
    server.serve("/价格.vxjg", slow);
    const QString folder = gj::test::tempDir();
    gj::test::writeBytes(folder + "/价格.vxjg", "the good old prices");

    auto* window = new gj::app::DownloadWindow;
    auto before = gj::app::setdownloadprogress(std::unique_ptr<gj::app::DownloadProgress>(window));
    QString caption;
    bool shown = false, modal = false;
    // What the user sees once the window is up, however long the download
    // took to begin, and 取消 pressed; nothing else closes the window.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QDialog* d = window->window();
        if (shown || !d || !d->isVisible()) return;
        shown = true;
        modal = d == QApplication::activeModalWidget() && d->isModal();
        if (auto* label = d->findChild<QLabel*>()) caption = label->text();
        if (auto* cancel = d->findChild<QPushButton*>(QStringLiteral("cancel"))) cancel->click();
    });
    look.start();
    gj::app::Downloader downloader;
    const auto r = downloader.downloadfile(QUrl(server.base() + "/价格.vxjg"), folder, 60000);
    look.stop();
    EXPECT_TRUE(shown) << "the download window did not come up";
    EXPECT_TRUE(modal);
    EXPECT_TRUE(caption.contains(QStringLiteral("价格.vxjg"))) << caption.toStdString();
    EXPECT_EQ(r.error, DownloadError::Cancelled);
    EXPECT_EQ(gj::test::readBytes(folder + "/价格.vxjg"), QByteArray("the good old prices"));
    EXPECT_EQ(window->window(), nullptr);  // gone with the download
    gj::app::setdownloadprogress(std::move(before));
}

}  // namespace
