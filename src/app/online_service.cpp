#include "app/online_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"

namespace gj::app {

bool webaddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool webaddress(const QString& text) { return webaddress(QUrl(text.trimmed(), QUrl::StrictMode)); }

QUrl serviceurl(const QString& base, const QStringList& segments) {
    QUrl url(base.trimmed(), QUrl::StrictMode);
    if (!webaddress(url) || url.hasQuery() || url.hasFragment()) return {};
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    for (const QString& s : segments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
    url.setPath(path, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

bool plainfilename(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    }
    return true;
}

QUrl latestinformationurl(const AppState& state) {
    return serviceurl(state.config.siteurl, {QStringLiteral("最新信息.txt")});
}

// ---------------------------------------------------------------------------

namespace {

std::unique_ptr<DownloadProgress>& progressview() {
    static std::unique_ptr<DownloadProgress> view;
    return view;
}

}  // namespace

std::unique_ptr<DownloadProgress> setdownloadprogress(std::unique_ptr<DownloadProgress> view) {
    auto old = std::move(progressview());
    progressview() = std::move(view);
    return old;
}

Downloader::Downloader() = default;

// The network manager goes with the downloader: deleting it ends and waits
// for its connection thread, and what it and its replies left for deferred
// deletion is deleted at once, not at an event loop that may never run
// again (the program's own downloader outlives the application object,
// which has taken the manager with it by then).
Downloader::~Downloader() {
    if (!m_network) return;
    delete m_network.data();
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QNetworkAccessManager& Downloader::network() {
    if (!m_network) m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return *m_network;
}

namespace {

// Clears the busy mark however the download ends.
struct BusyMark {
    explicit BusyMark(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyMark() { m_flag = false; }
    bool& m_flag;
};

DownloadError replyerror(QNetworkReply& reply, qint64 received) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) return DownloadError::HttpStatus;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    const bool short_ = length.isValid() && received < length.toLongLong();
    switch (reply.error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError:  // the transfer time limit aborts the request
    case QNetworkReply::TimeoutError:
        return DownloadError::Timeout;
    default:
        return short_ ? DownloadError::Incomplete : DownloadError::Network;
    }
    if (!status.isValid()) return DownloadError::Network;
    if (length.isValid() && received != length.toLongLong()) return DownloadError::Incomplete;
    if (received == 0) return DownloadError::Empty;
    return DownloadError::None;
}

}  // namespace

DownloadResult Downloader::downloadfile(const QUrl& address, const QString& folder, int timeoutMs,
                                       const DownloadCheck& check) {
    DownloadResult result;
    if (m_busy) {
        result.error = DownloadError::Busy;
        return result;
    }
    if (!webaddress(address)) {
        result.error = DownloadError::NoAddress;
        return result;
    }
    // The last segment as sent, decoded on its own: an encoded "/" inside it
    // stays part of the name (and makes it no plain name).
    const QString sent = address.path(QUrl::FullyEncoded);
    result.name = QUrl::fromPercentEncoding(sent.mid(sent.lastIndexOf(QLatin1Char('/')) + 1).toLatin1());
    if (!plainfilename(result.name)) {
        result.error = DownloadError::RefusedName;
        return result;
    }
    result.file = QDir(folder).filePath(result.name);
    if (!QFileInfo(folder).isDir()) {
        result.error = DownloadError::Write;
        return result;
    }

    BusyMark busy(m_busy);
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    // The body as sent, so that its length can be held against the
    // announced one.
    request.setRawHeader("Accept-Encoding", "identity");
    std::unique_ptr<QNetworkReply> reply(network().get(request));

    // The whole download has its time, however slowly the answer trickles.
    bool timedout = false;
    bool cancelled = false;
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, reply.get(), [&timedout, r = reply.get()] {
        timedout = true;
        r->abort();
    });
    cap.start(std::max(timeoutMs, 1));
    DownloadProgress* view = progressview().get();
    if (view) {
        view->begin(result.name, [&cancelled, r = QPointer<QNetworkReply>(reply.get())] {
            cancelled = true;
            if (r) r->abort();
        });
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [view](qint64 received, qint64 total) { view->update(received, total); });
    }
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    while (!reply->isFinished()) {
        // The user's input only while the download window takes it.
        const QEventLoop::ProcessEventsFlags input =
            view && view->takesinput() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(input | QEventLoop::WaitForMoreEvents);
    }
    cap.stop();
    if (view) view->end();

    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    result.error = cancelled ? DownloadError::Cancelled
                   : timedout ? DownloadError::Timeout
                              : replyerror(*reply, body.size());
    if (!result.ok()) return result;

    // Written beside the target under a name of its own, checked, and only
    // then put in the target's place.
    const QString arrived = QDir(folder).filePath(QStringLiteral("~$") + result.name + QStringLiteral(".download"));
    {
        QSaveFile out(arrived);
        if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
            out.cancelWriting();
            result.error = DownloadError::Write;
            return result;
        }
    }
    if (check) result.why = check(arrived);
    if (!result.why.isEmpty()) {
        QFile::remove(arrived);
        result.error = DownloadError::Unusable;
        return result;
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(arrived.toStdU16String()),
                            std::filesystem::path(result.file.toStdU16String()), ec);
    if (ec) {
        QFile::remove(arrived);
        result.error = DownloadError::Write;
    }
    return result;
}

Downloader& downloader() {
    static Downloader instance;
    return instance;
}

}  // namespace gj::app
