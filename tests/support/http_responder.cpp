/*
 * Takes requests from loopback sockets and answers them from a table keyed by path. All of it runs
 * in socket signals, so the thread that owns the object must run its event loop. Bytes gather per
 * socket until the blank line that ends the head; then the request is recorded and its reply
 * chosen.
 */
#include "support/http_responder.h"

#include <QTimer>
#include <QUrl>

namespace gj::test {

HttpResponder::HttpResponder() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &HttpResponder::onconnection);
}

// A client that hangs up has its socket deleted, which leaves a null QPointer in the list.
HttpResponder::~HttpResponder() {
    for (const QPointer<QTcpSocket>& s : m_stalled)
        if (s) s->abort();
    m_server.close();
}

QString HttpResponder::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

void HttpResponder::serve(const QString& path, const Reply& reply) { m_replies.insert(path, reply); }

void HttpResponder::onconnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onread(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpResponder::onread(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end);
    m_buffers.remove(socket);
    const QList<QByteArray> line = head.split('\n').value(0).trimmed().split(' ');
    const QByteArray target = line.value(1);
    const QString request = QUrl::fromPercentEncoding(target);
    m_requests << request;
    // The query is cut off before decoding, so an encoded question mark stays in the path:
    // /a%3Fb?c=1 looks up /a?b.
    const QString path = QUrl::fromPercentEncoding(target.split('?').value(0));

    const auto found = m_replies.constFind(path);
    const Reply reply = found != m_replies.constEnd() ? *found : status(404);
    if (reply.stall) {
        m_stalled << socket;
        return;
    }
    // With 100 announced and a body of 10 bytes, the client sees the connection close 90 bytes
    // early.
    const qint64 length = reply.announced >= 0 ? reply.announced : reply.body.size();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 300 ? " OK" : " Error") +
                     "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " +
                     QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    if (reply.trickleMs > 0) {
        socket->write(out);
        // The timer is the socket's child, so the drip ends when the socket is deleted.
        auto* drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        drip->start(reply.trickleMs);
        m_stalled << socket;
        return;
    }
    if (reply.stallAfter >= 0) {
        socket->write(out + reply.body.left(reply.stallAfter));
        m_stalled << socket;
        return;
    }
    socket->write(out + reply.body);
    // Closes only once the pending bytes are written, where abort would drop them.
    socket->disconnectFromHost();
}

}  // namespace gj::test
