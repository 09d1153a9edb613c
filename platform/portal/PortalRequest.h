#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pelto {

// The outcome of one portal request: the desktop's answer, or why there was none.
struct PortalReply {
    enum class Status {
        success,   // the Response said 0
        cancelled, // the user dismissed the desktop's dialog (Response 1)
        failed,    // Response 2, a D-Bus error or no answer in time; `error` says which
    };
    Status status = Status::failed;
    QVariantMap results;
    QString error;
};

// One call of an xdg-desktop-portal method that answers through a Request object: the caller's
// handle_token makes the request's object path predictable
// (/org/freedesktop/portal/desktop/request/<sender>/<token>), so the Response signal is
// subscribed before the call goes out and cannot be missed. Everything happens on the event loop;
// `done` runs exactly once, also when the portal never answers within the timeout (then the
// request is closed). Deleting the request before that cancels it without calling `done`.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const PortalReply&)>;

    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";

    // Calls interface.method(arguments..., options) on the portal, with a fresh handle_token
    // added to options. The request deletes itself after `done` has run.
    static PortalRequest* call(const QDBusConnection& bus, const QString& interface,
                               const QString& method, const QVariantList& arguments,
                               QVariantMap options, std::chrono::milliseconds timeout, Done done,
                               QObject* parent = nullptr);

    ~PortalRequest() override;

    // The sender to match the portal's signals from: any. QtDBus drops the signals of a
    // well-known name that had no owner when the match was made, and the portal starts on demand
    // with the first call; the request and session paths are this connection's own.
    static QString anySender() { return QString(); }
    // A token unique in this process, usable as handle_token or session_handle_token.
    static QString newToken();
    // The object path the portal gives a request or session made with `token` by this
    // connection.
    static QString handlePath(const QDBusConnection& bus, const QString& kind,
                              const QString& token);
    // Why Pelto cannot `purpose` ("ask the desktop for …") through the portal on `bus`: no bus,
    // or no portal service on it (running or startable). Nothing when the portal is there.
    static std::optional<std::string> unavailable(const QDBusConnection& bus, const char* purpose);

private slots:
    // (u response, a{sv} results)
    void onResponse(const QDBusMessage& message);

private:
    PortalRequest(const QDBusConnection& bus, Done done, QObject* parent);
    void subscribe(const QString& path);
    void unsubscribe();
    void finish(PortalReply reply);

    QDBusConnection bus_;
    Done done_;
    QString path_;
    QTimer timer_;
    bool finished_ = false;
};

} // namespace pelto
