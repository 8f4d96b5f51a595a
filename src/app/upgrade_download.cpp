/*
 * Downloads the upgrade package into the program folder, reports progress as text, and tells the
 * user how it ended. start issues the request; a 2xx answer opens the target file, arriving data
 * is written to it in pieces, and the end of the reply either commits the file or discards it. The
 * caller drives tick, which turns the pieces counted since the last call into a speed.
 */
#include "app/upgrade_download.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include "app/online_service.h"
#include "platform/ui/messages.h"

namespace gj::app {

// Parts are not zero-padded: 3725 seconds gives "1:2:5".
QString hms(qint64 seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

UpgradeDownload::UpgradeDownload(QNetworkAccessManager& network, QString programFolder, QObject* parent)
    : QObject(parent), m_network(network), m_home(std::move(programFolder)) {}

UpgradeDownload::~UpgradeDownload() { stop(); }

bool UpgradeDownload::start(const QUrl& package, int timeoutMs) {
    if (running() || !webaddress(package)) return false;
    m_stopped = false;
    m_answered = false;
    m_maximum = m_progress = m_chunks = m_seconds = 0;
    QNetworkRequest request(package);
    request.setTransferTimeout(timeoutMs);
    // Asks for the bytes uncompressed, so that the count written can be compared with
    // Content-Length.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpgradeDownload::onmetadata);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpgradeDownload::onreadyread);
    connect(m_reply, &QNetworkReply::finished, this, &UpgradeDownload::onfinished);
    return true;
}

void UpgradeDownload::stop() {
    if (!m_reply) return;
    m_stopped = true;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Must come before abort(), which emits finished at once and would otherwise run onfinished. A
    // stopped download therefore emits no finished signal of its own.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    discard();
}

void UpgradeDownload::discard() {
    if (m_file) m_file->cancelWriting();
    m_file.reset();
}

void UpgradeDownload::onmetadata() {
    // Headers can be announced more than once; only the first 2xx answer opens the file.
    if (m_answered || !m_reply) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) return;
    m_answered = true;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Zero stands for an unknown length: percent and remaining time then stay empty.
    m_maximum = length.isValid() ? std::max<qint64>(0, length.toLongLong()) : 0;
    m_file = std::make_unique<QSaveFile>(QDir(m_home).filePath(kUpgradePackage));
    // Without a file the download still runs on, but its data is dropped and onfinished reports
    // failure.
    if (!m_file->open(QIODevice::WriteOnly)) m_file.reset();
    emit started();
}

void UpgradeDownload::onreadyread() {
    if (!m_reply) return;
    if (!m_answered || !m_file) {
        m_reply->readAll();  // an error answer: nothing of it is kept
        return;
    }
    bool wrote = false;
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(1024);
        if (chunk.isEmpty()) break;
        if (m_file->write(chunk) != chunk.size()) {
            // After cancelWriting, commit() fails, so a short write ends as a failed download.
            m_file->cancelWriting();
            break;
        }
        m_progress += chunk.size();
        ++m_chunks;
        wrote = true;
    }
    if (wrote) emit progressed();
}

void UpgradeDownload::onfinished() {
    if (!m_reply) return;
    // Takes what is still buffered before the size is checked.
    onreadyread();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // The length must match if it was announced, and the package must exceed kSmallestPackage in
    // any case.
    const bool whole = m_answered && reply->error() == QNetworkReply::NoError &&
                       (m_maximum == 0 || m_progress == m_maximum) && m_progress > kSmallestPackage;
    reply->deleteLater();
    const bool ok = whole && m_file && m_file->commit();
    if (!ok) discard();
    m_file.reset();
    emit finished(ok);
}

QString UpgradeDownload::sizetext() const {
    return QString::number(double(m_maximum) / 1024.0, 'g', 12) + QStringLiteral("kb");
}

QString UpgradeDownload::percenttext() const {
    if (m_maximum <= 0) return {};
    const qint64 shown = std::min(m_progress, m_maximum);
    // Rounds to whole percent: 1536 of 4096 bytes is 37.5 and shows "38%".
    return QString::number(qRound64(double(shown) * 100.0 / double(m_maximum))) + QLatin1Char('%');
}

// Meant to be called once a second, since each call counts as one second and restarts the piece
// count.
UpgradeDownload::Second UpgradeDownload::tick() {
    Second s;
    s.speed = QString::number(m_chunks) + QStringLiteral("KB/s");
    s.elapsed = hms(m_seconds);
    // With 5242880 bytes left and 512 pieces this second, 5242880 / 512 / 1024 gives 10, shown as
    // "0:0:10". The test on m_chunks also prevents a division by zero.
    if (m_chunks > 0 && m_maximum > 0)
        s.remaining = hms((m_maximum - std::min(m_progress, m_maximum)) / m_chunks / 1024);
    m_chunks = 0;
    ++m_seconds;
    return s;
}

void reportupgrade(bool ok, const QString& programFolder) {
    if (ok) {
        // The package is never started by the program: the user runs it.
        ui::tell(QStringLiteral("你没有进行升级！如要升级可以到[") + QDir::toNativeSeparators(programFolder) +
                     QStringLiteral("]中运行[升级包.exe]升级！"),
                 ui::Style::Information, QStringLiteral("手工升级"));
    } else {
        ui::tell(QStringLiteral("下载升级包不成功!请访问我们网站下载安装程序进行安装升级"), ui::Style::Information,
                 QStringLiteral("升级提示"));
    }
}

}  // namespace gj::app
