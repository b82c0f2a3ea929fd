// A small HTTP server on 127.0.0.1 for the showcase page's tests, whose
// answers the test chooses (or holds back).
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace nolt::test
{

// A whole HTTP/1.1 response that closes the connection.
inline QByteArray http_response(int status, const QByteArray &body, bool declare_length = true)
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                   "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n";
    if (declare_length)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

class LocalHttpServer : public QObject
{
  public:
    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::on_connection);
    }

    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    // The response to a request for a path; none holds the request open until release().
    std::function<std::optional<QByteArray>(const QString &path)> answer;
    QStringList paths; // every path requested, in order

    // Answers every held request.
    void release(const QByteArray &response)
    {
        for (const auto &socket : held_)
            if (socket) {
                socket->write(response);
                socket->disconnectFromHost();
            }
        held_.clear();
    }

  private:
    void on_connection()
    {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_data(socket); });
        }
    }
    void on_data(QTcpSocket *socket)
    {
        QByteArray &buffer = requests_[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0 || buffer.isEmpty())
            return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        paths << path;
        const std::optional<QByteArray> response = answer ? answer(path) : std::nullopt;
        if (!response) {
            held_.emplace_back(socket);
            return;
        }
        socket->write(*response);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> requests_;
    std::vector<QPointer<QTcpSocket>> held_;
};

} // namespace nolt::test
