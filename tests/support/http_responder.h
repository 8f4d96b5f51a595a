#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for tests of the online
// services: it answers GET requests from a table of paths, and can answer
// with an error status, a body shorter than its Content-Length, a byte at
// a time without end, or not at all. It records every request it received. Nothing leaves the machine.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace gj::test {

class HttpResponder : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        qint64 announced = -1;  // Content-Length sent; -1: the body's length
        bool stall = false;     // reads the request and never answers
        qint64 stallAfter = -1;  // sends the head and this many bytes, then nothing more
        int trickleMs = 0;       // sends the head, then one byte every this many ms, never ending
    };

    HttpResponder();
    ~HttpResponder() override;

    // "http://127.0.0.1:<port>"
    QString base() const;
    // Answers requests for path (percent-decoded, without the query).
    void serve(const QString& path, const Reply& reply);
    void serve(const QString& path, const QByteArray& body) { serve(path, Reply{200, body}); }
    // The requests received so far, percent-decoded, query included.
    QStringList requests() const { return m_requests; }

    static Reply status(int code, const QByteArray& body = "<html><body>error</body></html>") {
        Reply r;
        r.status = code;
        r.body = body;
        r.contentType = "text/html";
        return r;
    }

private:
    void onconnection();
    void onread(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_stalled;
};

}  // namespace gj::test
