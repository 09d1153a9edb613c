#include "InstanceServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

namespace pelto {

Q_LOGGING_CATEGORY(lcInstance, "pelto.lifecycle")

namespace {

// A client that connects and never finishes its line is dropped after this long.
constexpr int requestTimeoutMilliseconds = 5000;
constexpr qint64 maximumRequestBytes = 1024;

} // namespace

InstanceServer::InstanceServer(Handler handler, Reporter reporter, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , reporter_(std::move(reporter))
    , server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() {
    server_->close();
}

bool InstanceServer::listen() {
    const auto socketPath = instanceSocketPath();
    if (!socketPath) {
        qCCritical(lcInstance).noquote() << QStringLiteral("Cannot listen for pelto commands: %1")
                                                .arg(QString::fromStdString(socketPath.error()));
        return false;
    }
    const QString path = QString::fromStdString(socketPath->string());
    // We hold the lock, so a socket file there belongs to an app that is gone.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        qCCritical(lcInstance).noquote()
            << QStringLiteral("Cannot listen for pelto commands on %1: %2")
                   .arg(path, server_->errorString());
        return false;
    }
    return true;
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(requestTimeoutMilliseconds, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumRequestBytes) {
                    socket->abort(); // no request is that long
                }
                return;
            }
            const QByteArray line = socket->readLine(maximumRequestBytes);
            if (reporter_ && line.trimmed().toStdString() == instanceReportRequest) {
                socket->write(QByteArray::fromStdString(reporter_() + "\n"));
                socket->flush();
                socket->disconnectFromServer();
                return;
            }
            const auto command = parseInstanceCommandLine(line.toStdString());
            if (!command) {
                socket->write("error: unknown request\n");
                socket->flush();
                socket->disconnectFromServer();
                return;
            }
            // Answer first: the handler may open windows, which can take a moment.
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            handler_(*command);
        });
    }
}

} // namespace pelto
