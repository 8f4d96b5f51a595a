#pragma once
// The upgrade package download of the notice window (Frmxtxx.sj): the
// package is written into 升级包.exe of the program folder while the program
// goes on handling events, with its size, percentage, speed, time used and
// time left for the window to show. The package is kept only when the whole
// announced length arrived and it is larger than 20 KB; it is never opened
// or run: the user is told where it is.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>

class QSaveFile;

namespace gj::app {

inline const QString kUpgradePackage = QStringLiteral("升级包.exe");
// A package of this size or less is no package (an error page).
constexpr qint64 kSmallestPackage = 20 * 1024;

// Seconds as hours:minutes:seconds, plain numbers joined by ":" ("1:2:5").
QString hms(qint64 seconds);

class UpgradeDownload : public QObject {
    Q_OBJECT
public:
    UpgradeDownload(QNetworkAccessManager& network, QString programFolder, QObject* parent = nullptr);
    ~UpgradeDownload() override;

    // Starts the download; false, with nothing started, when the address is
    // no http or https address or a download already runs.
    bool start(const QUrl& package, int timeoutMs);
    // 停止升级, or the window closing: the transfer is cancelled, nothing is
    // kept, and finished is not raised.
    void stop();
    bool running() const { return m_reply != nullptr; }
    bool stopped() const { return m_stopped; }

    qint64 maximum() const { return m_maximum; }  // the announced length; 0 unknown
    qint64 progress() const { return m_progress; }
    // 文件大小: the announced length in KB and "kb".
    QString sizetext() const;
    // The share that arrived, in whole percent and "%"; empty while the
    // length is unknown.
    QString percenttext() const;

    // The statistics of one second (Timer2): 下载速度 as the 1 KB chunks
    // that arrived in it and "KB/s", 用时, and 剩余时间 when chunks arrived
    // (empty otherwise). Each call closes one second.
    struct Second {
        QString speed;
        QString elapsed;
        QString remaining;
    };
    Second tick();

signals:
    // The answer began: the length is known.
    void started();
    // A chunk was written.
    void progressed();
    // The download ended: ok when the package was kept.
    void finished(bool ok);

private:
    void onmetadata();
    void onreadyread();
    void onfinished();
    void discard();

    QNetworkAccessManager& m_network;
    QString m_home;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    bool m_answered = false;  // a 2xx answer began
    bool m_stopped = false;
    qint64 m_maximum = 0;
    qint64 m_progress = 0;
    qint64 m_chunks = 0;   // chunks of the current second
    qint64 m_seconds = 0;  // seconds since the download began
};

// Tells the user how the upgrade download ended: where the package is, or
// that it failed ("下载升级包不成功!…").
void reportupgrade(bool ok, const QString& programFolder);

}  // namespace gj::app
