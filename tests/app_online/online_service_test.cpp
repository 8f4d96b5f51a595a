// Service addresses and the download of one file, against a local server.
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "app/online_service.h"
#include "support/http_responder.h"
#include "support/test_support.h"

namespace {

using gj::app::DownloadError;
using gj::app::Downloader;
using gj::test::HttpResponder;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ServiceAddress, SegmentsStayOneSegmentUnderAWebAddress) {
    struct Case {
        QString base;
        QStringList segments;
        QString expected;  // empty: no address
    };
    const QList<Case> cases = {
        {"http://www.example.com", {"09", "gd.txt"}, "http://www.example.com/09/gd.txt"},
        {"https://www.example.com/sub/", {"09", "gd.txt"}, "https://www.example.com/sub/09/gd.txt"},
        {"HTTP://www.example.com//", {"最新信息.txt"}, "http://www.example.com/%E6%9C%80%E6%96%B0%E4%BF%A1%E6%81%AF.txt"},
        // Separators and query characters inside a name are encoded.
        {"http://h.example", {"down", "a/../b?c#d.vxjg"}, "http://h.example/down/a%2F..%2Fb%3Fc%23d.vxjg"},
        {"", {"09", "gd.txt"}, ""},
        {"   ", {"x"}, ""},
        {"ftp://www.example.com", {"x"}, ""},
        {"file:///etc", {"passwd"}, ""},
        {"javascript:alert(1)", {"x"}, ""},
        {"www.example.com", {"x"}, ""},
        {"http://www.example.com/?q=1", {"x"}, ""},
        {"http://", {"x"}, ""},
    };
    for (const Case& c : cases) {
        const QUrl url = gj::app::serviceurl(c.base, c.segments);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.expected) << c.base.toStdString();
        EXPECT_EQ(url.isValid(), !c.expected.isEmpty()) << c.base.toStdString();
    }
}

TEST(ServiceAddress, PlainFileNames) {
    const QList<std::pair<QString, bool>> cases = {
        {"gd.txt", true},          {"广东2024年5月(06).vxjg", true}, {"a b.rar", true},
        {"", false},               {".hidden", false},              {"..", false},
        {"../x.txt", false},       {"a/b.txt", false},              {"a\\b.txt", false},
        {"x..y", false},           {QStringLiteral("a\nb"), false}, {QString("a") + QChar(0) + "b", false},
        {QStringLiteral("a\tb"), false},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(gj::app::plainfilename(name), plain) << name.toStdString();
}

// A server sending a byte every `ms` of a file that never ends.
HttpResponder::Reply trickling(int ms) {
    HttpResponder::Reply slow;
    slow.announced = 1 << 30;
    slow.trickleMs = ms;
    return slow;
}

class DownloadTest : public ::testing::Test {
protected:
    QString folder = gj::test::tempDir();
    HttpResponder server;
    Downloader downloader;

    QUrl at(const QString& path) const { return QUrl(server.base() + path); }
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
};

TEST_F(DownloadTest, AWholeAnswerIsWrittenUnderTheLastSegment) {
    server.serve("/down/downjg/gd/价格(06).vxjg", QByteArray("price-file-bytes\r\n\x01\x02", 20));
    const auto r = downloader.downloadfile(gj::app::serviceurl(server.base(), {"down", "downjg", "gd", "价格(06).vxjg"}),
                                           folder, 5000);
    ASSERT_TRUE(r.ok()) << int(r.error);
    EXPECT_EQ(r.name, QStringLiteral("价格(06).vxjg"));
    EXPECT_EQ(r.file, folder + "/价格(06).vxjg");
    EXPECT_EQ(readAll(r.file), QByteArray("price-file-bytes\r\n\x01\x02", 20));
    EXPECT_EQ(files(), QStringList{"价格(06).vxjg"});
}

TEST_F(DownloadTest, AFailedAnswerLeavesTheOldFileAndNothingElse) {
    struct Case {
        const char* what;
        HttpResponder::Reply reply;
        DownloadError error;
    };
    HttpResponder::Reply shortBody{200, QByteArray(3000, 'x')};
    shortBody.announced = 5000;
    HttpResponder::Reply stalled;
    stalled.stall = true;
    const QList<Case> cases = {
        {"not found", HttpResponder::status(404), DownloadError::HttpStatus},
        {"server error", HttpResponder::status(500), DownloadError::HttpStatus},
        {"short body", shortBody, DownloadError::Incomplete},
        {"empty body", HttpResponder::Reply{200, QByteArray()}, DownloadError::Empty},
        {"stalled", stalled, DownloadError::Timeout},
    };
    for (const Case& c : cases) {
        write(folder + "/good.vxjg", "the good file");
        server.serve("/good.vxjg", c.reply);
        const auto r = downloader.downloadfile(at("/good.vxjg"), folder, 400);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(readAll(folder + "/good.vxjg"), QByteArray("the good file")) << c.what;
        EXPECT_EQ(files(), QStringList{"good.vxjg"}) << c.what;
    }
}

TEST_F(DownloadTest, AnErrorPageSentAsSuccessIsStillAFile) {
    // Status 200 with a page: the download cannot tell; the readers of
    // version and index files recognise it by "<".
    server.serve("/09/gd.txt", HttpResponder::Reply{200, "<html><body>维护中</body></html>", "text/html"});
    const auto r = downloader.downloadfile(at("/09/gd.txt"), folder, 5000);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(readAll(r.file).startsWith("<html>"));
}

TEST_F(DownloadTest, HostileNamesAreRefusedBeforeAnyRequest) {
    const QString outside = gj::test::tempDir();
    for (const char* path : {"/x/..%2F..%2Fevil.txt", "/x/%2E%2E", "/x/.profile", "/x/", "/x/a%5Cb.txt", "/x/a%0Ab"}) {
        QUrl url(server.base() + QString::fromLatin1(path), QUrl::StrictMode);
        const auto r = downloader.downloadfile(url, folder, 5000);
        EXPECT_EQ(r.error, DownloadError::RefusedName) << path;
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
}

TEST_F(DownloadTest, NoWebAddressNoRequest) {
    for (const QUrl& url : {QUrl(), QUrl("file:///etc/passwd"), QUrl("ftp://127.0.0.1/x.txt")})
        EXPECT_EQ(downloader.downloadfile(url, folder, 5000).error, DownloadError::NoAddress);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DownloadTest, AFolderThatIsNotThereOrANameTakenByAFolderFails) {
    server.serve("/a.txt", QByteArray("a"));
    EXPECT_EQ(downloader.downloadfile(at("/a.txt"), folder + "/missing", 5000).error, DownloadError::Write);
    QDir(folder).mkdir("a.txt");
    EXPECT_EQ(downloader.downloadfile(at("/a.txt"), folder, 5000).error, DownloadError::Write);
    EXPECT_TRUE(QFileInfo(folder + "/a.txt").isDir());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DownloadTest, OneRequestAtATime) {
    HttpResponder::Reply stalled;
    stalled.stall = true;
    server.serve("/slow.txt", stalled);
    server.serve("/fast.txt", QByteArray("fast"));
    gj::app::DownloadResult second;
    second.error = DownloadError::None;
    bool ran = false;
    // A timer firing while the first request waits asks for a second file.
    QTimer::singleShot(50, [&] {
        ran = true;
        second = downloader.downloadfile(at("/fast.txt"), folder, 5000);
    });
    EXPECT_TRUE(downloader.busy() == false);
    const auto first = downloader.downloadfile(at("/slow.txt"), folder, 600);
    EXPECT_TRUE(ran);
    EXPECT_EQ(second.error, DownloadError::Busy);
    EXPECT_EQ(first.error, DownloadError::Timeout);
    EXPECT_FALSE(downloader.busy());
    // Free again afterwards.
    EXPECT_TRUE(downloader.downloadfile(at("/fast.txt"), folder, 5000).ok());
}

// A server that keeps sending a byte now and then never reaches a pause
// long enough for a pause limit: the limit bounds the whole download.
TEST_F(DownloadTest, ASlowServerIsCutOffAtTheTimeLimitOfTheWholeDownload) {
    write(folder + "/good.vxjg", "the good file");
    server.serve("/good.vxjg", trickling(40));
    const auto r = downloader.downloadfile(at("/good.vxjg"), folder, 700);
    EXPECT_EQ(r.error, DownloadError::Timeout);
    EXPECT_EQ(readAll(folder + "/good.vxjg"), QByteArray("the good file"));
    EXPECT_EQ(files(), QStringList{"good.vxjg"});
}

// What a downloader makes goes with it: its network manager (and with it
// the manager's thread), after a download cut off midway as after a whole
// one. (Left
// to the application object, they outlived every test, and the leak
// checker found now and then what the manager's thread had not yet let go
// of when the program ended.)
TEST_F(DownloadTest, WhatADownloaderMadeGoesWithIt) {
    server.serve("/slow.vxjg", trickling(40));
    server.serve("/fast.txt", QByteArray("fast"));
    QPointer<QNetworkAccessManager> network;
    const QList<QObject*> before = qApp->children();
    {
        gj::app::Downloader local;
        EXPECT_TRUE(local.downloadfile(at("/fast.txt"), folder, 5000).ok());
        EXPECT_EQ(local.downloadfile(at("/slow.vxjg"), folder, 300).error, DownloadError::Timeout);
        network = &local.network();
    }
    EXPECT_TRUE(network.isNull());
    EXPECT_EQ(qApp->children(), before);
}

// What arrived replaces the old file only when it passes the check it was
// downloaded with; the check sees the file as it arrived.
TEST_F(DownloadTest, AFileThatFailsItsCheckReplacesNothing) {
    write(folder + "/good.vxjg", "the good file");
    server.serve("/good.vxjg", HttpResponder::Reply{200, "<html>维护中</html>", "text/html"});
    QByteArray seen;
    const auto refuse = [&](const QString& file) {
        seen = readAll(file);
        return QStringLiteral("不是价格文件。");
    };
    const auto r = downloader.downloadfile(at("/good.vxjg"), folder, 5000, refuse);
    EXPECT_EQ(r.error, DownloadError::Unusable);
    EXPECT_EQ(r.why, QStringLiteral("不是价格文件。"));
    EXPECT_EQ(seen, QByteArray("<html>维护中</html>"));
    EXPECT_EQ(readAll(folder + "/good.vxjg"), QByteArray("the good file"));
    EXPECT_EQ(files(), QStringList{"good.vxjg"});
    const auto ok = downloader.downloadfile(at("/good.vxjg"), folder, 5000, [](const QString&) { return QString(); });
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(readAll(folder + "/good.vxjg"), QByteArray("<html>维护中</html>"));
}

// The download window: it is told what comes and how much, and its 取消
// ends the download at once; the old file stays.
class CancellingView : public gj::app::DownloadProgress {
public:
    void begin(const QString& name, const std::function<void()>& cancel) override {
        began << name;
        m_cancel = cancel;
    }
    void update(qint64 received, qint64) override {
        last = received;
        // The user presses 取消 once some bytes came.
        if (received > 3 && m_cancel) {
            auto cancel = m_cancel;
            m_cancel = nullptr;
            QTimer::singleShot(0, [cancel] { cancel(); });
        }
    }
    bool takesinput() const override { return true; }
    void end() override { ++ended; }
    QStringList began;
    qint64 last = 0;
    int ended = 0;

private:
    std::function<void()> m_cancel;
};

TEST_F(DownloadTest, TheDownloadWindowFollowsAndCancelsADownload) {
    write(folder + "/good.vxjg", "the good file");
    server.serve("/good.vxjg", trickling(20));
    auto* view = new CancellingView;
    auto before = gj::app::setdownloadprogress(std::unique_ptr<gj::app::DownloadProgress>(view));
    const auto r = downloader.downloadfile(at("/good.vxjg"), folder, 60000);
    EXPECT_EQ(r.error, DownloadError::Cancelled);
    EXPECT_EQ(view->began, QStringList{"good.vxjg"});
    EXPECT_GT(view->last, 3);
    EXPECT_EQ(view->ended, 1);
    EXPECT_EQ(readAll(folder + "/good.vxjg"), QByteArray("the good file"));
    EXPECT_EQ(files(), QStringList{"good.vxjg"});
    gj::app::setdownloadprogress(std::move(before));
}

}  // namespace
