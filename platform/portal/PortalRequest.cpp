/*
 * Sends one D-Bus call to the desktop portal and turns the Response signal that follows into a
 * single callback. call() subscribes to the path it expects, sends the message and starts the
 * timer; a D-Bus error, the timeout and onResponse() then all lead to finish(), which lets just
 * the first of them through. path_ names the object the signal match is on at the moment, so a new
 * subscribe() has to follow an unsubscribe(). The static helpers for tokens and paths need no
 * request, and sessions use them too.
 */
#include "PortalRequest.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <atomic>

namespace pelto {

namespace {

constexpr const char* requestInterface = "org.freedesktop.portal.Request";

} // namespace

PortalRequest::PortalRequest(const QDBusConnection& bus, Done done, QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , done_(std::move(done)) {
    timer_.setSingleShot(true);
}

PortalRequest::~PortalRequest() {
    // finish() sets finished_ before it runs the callback, so a request deleted from inside its
    // own callback sends no Close.
    if (!finished_) {
        unsubscribe();
        // Nobody waits for the answer any more: let the desktop close its dialog.
        bus_.send(QDBusMessage::createMethodCall(QString::fromLatin1(service), path_,
                                                 QString::fromLatin1(requestInterface),
                                                 QStringLiteral("Close")));
    }
}

std::optional<std::string> PortalRequest::unavailable(const QDBusConnection& bus,
                                                      const char* purpose) {
    // Has to come first: interface() gives null for a connection that is not open, and the check
    // below dereferences it.
    if (!bus.isConnected()) {
        return std::string("There is no D-Bus session bus, so Pelto cannot ") + purpose + ".";
    }
    const QDBusConnectionInterface* daemon = bus.interface();
    // Startable is enough, since the bus launches such a service on the first call to it. The
    // second question goes out only when the portal is not running yet.
    if (!daemon->isServiceRegistered(QString::fromLatin1(service)).value() &&
        !daemon->activatableServiceNames().value().contains(QString::fromLatin1(service))) {
        return std::string("The desktop portal (xdg-desktop-portal) is not installed, so Pelto "
                           "cannot ") +
               purpose + ".";
    }
    return std::nullopt;
}

QString PortalRequest::newToken() {
    // One counter serves requests and sessions on whatever connection and thread: the first token
    // is pelto1, the next pelto2.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("pelto%1").arg(++counter);
}

QString PortalRequest::handlePath(const QDBusConnection& bus, const QString& kind,
                                  const QString& token) {
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // For kind "request", sender ":1.42" and token "pelto1" this gives
    // /org/freedesktop/portal/desktop/request/1_42/pelto1. An object path allows neither ':' nor
    // '.', hence the changes above.
    return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, sender, token);
}

PortalRequest* PortalRequest::call(const QDBusConnection& bus, const QString& interface,
                                   const QString& method, const QVariantList& arguments,
                                   QVariantMap options, std::chrono::milliseconds timeout,
                                   Done done, QObject* parent) {
    auto* request = new PortalRequest(bus, std::move(done), parent);
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    request->subscribe(handlePath(bus, QStringLiteral("request"), token));

    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(objectPath), interface, method);
    // The map goes in as one element, after the method's own arguments.
    message.setArguments(QVariantList(arguments) << options);
    // The watcher is a child of the request, so deleting the request also drops this answer and
    // the lambda cannot run with a dangling pointer.
    auto* watcher = new QDBusPendingCallWatcher(
        request->bus_.asyncCall(message, int(timeout.count())), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request,
            [request, method](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                // A good reply only carries the request's path, and the outcome comes later by
                // signal. After an error there is no signal to wait for, so the request ends here.
                if (reply.isError()) {
                    request->finish({PortalReply::Status::failed,
                                     {},
                                     QStringLiteral("The desktop portal refused %1: %2")
                                         .arg(method, reply.error().message())});
                    return;
                }
                // Portals older than the predictable paths answer on a path of their own.
                const QString path = reply.value().path();
                if (path != request->path_) {
                    // In this order, because subscribe() overwrites path_ and unsubscribe() needs
                    // the old value to find the match.
                    request->unsubscribe();
                    request->subscribe(path);
                }
            });
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    connect(&request->timer_, &QTimer::timeout, request, [request, method, seconds] {
        // Sent ahead of finish(), whose callback may delete the request; the destructor would not
        // send it either, as finished_ is set by then.
        request->bus_.send(QDBusMessage::createMethodCall(
            QString::fromLatin1(service), request->path_, QString::fromLatin1(requestInterface),
            QStringLiteral("Close")));
        request->finish({PortalReply::Status::failed,
                         {},
                         QStringLiteral("The desktop portal did not answer %1 within %2 seconds")
                             .arg(method)
                             .arg(seconds)});
    });
    request->timer_.start(timeout);
    return request;
}

void PortalRequest::subscribe(const QString& path) {
    path_ = path;
    bus_.connect(anySender(), path_, QString::fromLatin1(requestInterface),
                 QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

void PortalRequest::unsubscribe() {
    bus_.disconnect(anySender(), path_, QString::fromLatin1(requestInterface),
                    QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

void PortalRequest::onResponse(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // A signal without arguments counts as 2 and ends as a failure; without the default it would
    // convert to 0 and pass for success.
    const uint response = arguments.value(0, 2u).toUInt();
    QVariantMap results;
    if (arguments.size() > 1) {
        const QVariant& argument = arguments.at(1);
        // QtDBus delivers a nested a{sv} still packed as a QDBusArgument, which toMap() cannot
        // read, so it is unpacked by hand.
        if (argument.userType() == qMetaTypeId<QDBusArgument>()) {
            argument.value<QDBusArgument>() >> results;
        } else {
            results = argument.toMap();
        }
    }
    switch (response) {
    case 0:
        finish({PortalReply::Status::success, results, {}});
        break;
    case 1:
        finish({PortalReply::Status::cancelled, results,
                QStringLiteral("The request was dismissed on the desktop")});
        break;
    // Takes 2 and any code other than 0 and 1.
    default:
        finish({PortalReply::Status::failed, results,
                QStringLiteral("The desktop portal ended the request without an answer")});
        break;
    }
}

void PortalRequest::finish(PortalReply reply) {
    if (finished_) {
        return;
    }
    finished_ = true;
    timer_.stop();
    unsubscribe();
    // Taken before the callback: if that deletes this object, the pointer turns null and no member
    // is touched afterwards.
    const QPointer<PortalRequest> self(this);
    if (done_) {
        done_(reply); // may delete the parent, and this request with it
    }
    if (self) {
        // Not a plain delete, because this may be running inside a signal of the request's own
        // timer or watcher.
        deleteLater();
    }
}

} // namespace pelto
