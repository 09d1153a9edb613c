/*
 * Takes the portal through CreateSession, SelectDevices and Start, each sent from the success
 * callback of the one before, and then feeds key events to the session one at a time. pending_
 * holds the request under way, sessionPath_ the open session and keys_ the events still to send. A
 * failed step, or the desktop closing the session, goes through fail(), which undoes what is open
 * and reports the new state to the handler. start() may be called again after that, while post()
 * takes events in the started state only.
 */
#include "RemoteDesktopSession.h"

#include "PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>

namespace pelto {

Q_LOGGING_CATEGORY(lcRemoteDesktop, "pelto.inject")

namespace {

constexpr const char* remoteDesktopInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";
constexpr std::chrono::seconds answerTimeout{20};
// The user reads the desktop's dialog before answering it.
constexpr std::chrono::minutes consentTimeout{5};
// A bit in a mask: sent as the wanted `types` and tested in the `devices` that Start returns. It
// is a uint so that it travels as D-Bus type u.
constexpr uint keyboardDevice = 1;
constexpr std::uint32_t keysymShiftL = 0xffe1;

} // namespace

RemoteDesktopSession::RemoteDesktopSession(const QDBusConnection& bus)
    : bus_(bus) {}

RemoteDesktopSession::~RemoteDesktopSession() {
    // close() and not fail(), so destruction does not call the state handler.
    close();
}

Expected<std::shared_ptr<RemoteDesktopSession>, std::string>
RemoteDesktopSession::create(const QDBusConnection& bus) {
    if (auto reason = PortalRequest::unavailable(bus, "ask the desktop for permission to type")) {
        return unexpected(std::move(*reason));
    }
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<RemoteDesktopSession>(new RemoteDesktopSession(bus));
}

void RemoteDesktopSession::start() {
    if (state_ == State::starting || state_ == State::started) {
        return;
    }
    setState(State::starting);
    // This token names the session; call() adds a handle_token of its own for the request.
    const QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    pending_ = PortalRequest::call(
        bus_, QString::fromLatin1(remoteDesktopInterface), QStringLiteral("CreateSession"), {},
        options, answerTimeout,
        [this](const PortalReply& reply) {
            // Cleared first in each of the three callbacks: fail() calls close(), which deletes
            // what pending_ points at, and that would be the very request whose callback is
            // running.
            pending_ = nullptr;
            if (reply.status != PortalReply::Status::success) {
                fail(QStringLiteral("This desktop does not let applications type (%1).")
                         .arg(reply.error));
                return;
            }
            const QVariant handle = reply.results.value(QStringLiteral("session_handle"));
            // The path is read from the answer and not worked out from the token, and is accepted
            // as an object path or as a plain string.
            sessionPath_ = handle.userType() == qMetaTypeId<QDBusObjectPath>()
                               ? handle.value<QDBusObjectPath>().path()
                               : handle.toString();
            // Connected before the next step, so a session that the desktop closes during device
            // selection or the prompt is noticed too.
            bus_.connect(PortalRequest::anySender(), sessionPath_,
                         QString::fromLatin1(sessionInterface), QStringLiteral("Closed"), this,
                         SLOT(onSessionClosed()));
            selectDevices();
        },
        this);
}

void RemoteDesktopSession::selectDevices() {
    const QVariantMap options{{QStringLiteral("types"), keyboardDevice}};
    pending_ = PortalRequest::call(
        bus_, QString::fromLatin1(remoteDesktopInterface), QStringLiteral("SelectDevices"),
        {QVariant::fromValue(QDBusObjectPath(sessionPath_))}, options, answerTimeout,
        [this](const PortalReply& reply) {
            pending_ = nullptr;
            if (reply.status != PortalReply::Status::success) {
                fail(QStringLiteral("The desktop offers no keyboard to applications (%1).")
                         .arg(reply.error));
                return;
            }
            startSession();
        },
        this);
}

void RemoteDesktopSession::startSession() {
    pending_ = PortalRequest::call(
        bus_, QString::fromLatin1(remoteDesktopInterface), QStringLiteral("Start"),
        {QVariant::fromValue(QDBusObjectPath(sessionPath_)), QString()}, {}, consentTimeout,
        [this](const PortalReply& reply) {
            pending_ = nullptr;
            // Tested ahead of the general failure below, which would also catch a dismissal and
            // word it as a refusal by the desktop.
            if (reply.status == PortalReply::Status::cancelled) {
                fail(QStringLiteral("Typing into other applications was not allowed on the "
                                    "desktop's prompt."));
                return;
            }
            if (reply.status != PortalReply::Status::success) {
                fail(QStringLiteral("The desktop did not allow typing (%1).").arg(reply.error));
                return;
            }
            // Success alone does not mean a keyboard was granted. With devices 3 the test gives 3
            // & 1 = 1 and passes, with 2 it gives 0 and fails; a missing entry reads as 0.
            if (!(reply.results.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
                fail(QStringLiteral("The desktop allowed no keyboard on its prompt."));
                return;
            }
            failureReason_.clear();
            // Has to precede the post() below, which refuses events in any other state.
            setState(State::started);
            // The desktop makes the keyboard on the first key, and a seat that had none (a
            // headless or remote session) loses that key: a Shift tap, harmless anywhere, goes
            // first, so the first paste arrives whole.
            post({{keysymShiftL, true}, {keysymShiftL, false}});
        },
        this);
}

bool RemoteDesktopSession::post(const std::vector<KeysymEvent>& events) {
    if (state_ != State::started) {
        return false;
    }
    keys_.insert(keys_.end(), events.begin(), events.end());
    // With a key in flight, the handler of its answer picks up the new events; sending here as
    // well would put two calls on the way at once.
    if (!keyInFlight_) {
        sendNextKey();
    }
    // True means queued, not typed: a key the desktop refuses later is only logged.
    return true;
}

void RemoteDesktopSession::sendNextKey() {
    // The portal may handle calls that are in flight together on different threads, and a
    // release that overtakes its press leaves the key held (Ctrl+V became a repeating "v"):
    // each key waits for the answer to the one before it.
    keyInFlight_ = false;
    // What is left when the session is no longer started is dropped, so it cannot turn up in a
    // later one.
    if (keys_.empty() || state_ != State::started) {
        keys_.clear();
        return;
    }
    const KeysymEvent event = keys_.front();
    keys_.pop_front();
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalRequest::service), QString::fromLatin1(PortalRequest::objectPath),
        QString::fromLatin1(remoteDesktopInterface), QStringLiteral("NotifyKeyboardKeysym"));
    // The casts choose the D-Bus types the method expects, a signed keysym and an unsigned state:
    // v goes out as 118 with 1 for the press and 118 with 0 for the release.
    message << QVariant::fromValue(QDBusObjectPath(sessionPath_)) << QVariantMap()
            << int(event.keysym) << uint(event.press ? 1 : 0);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    keyInFlight_ = true;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) {
                    qCWarning(lcRemoteDesktop).noquote()
                        << "The desktop refused a key:" << finished->error().message();
                }
                // Goes on after a refused key as well, so a release still follows its press.
                sendNextKey();
            });
}

void RemoteDesktopSession::onSessionClosed() {
    // With the path empty, close() sends no Close to a session the desktop has already ended.
    sessionPath_.clear();
    fail(QStringLiteral("The desktop ended Pelto's permission to type."));
}

void RemoteDesktopSession::close() {
    // Deleting an unfinished request withdraws it from the desktop without running its callback;
    // with none pending this deletes null, which does nothing.
    delete pending_.data();
    keys_.clear();
    if (sessionPath_.isEmpty()) {
        return;
    }
    // Disconnected before Close goes out, so a Closed signal that follows is not taken for a
    // failure.
    bus_.disconnect(PortalRequest::anySender(), sessionPath_, QString::fromLatin1(sessionInterface),
                    QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
    bus_.send(QDBusMessage::createMethodCall(QString::fromLatin1(PortalRequest::service),
                                             sessionPath_, QString::fromLatin1(sessionInterface),
                                             QStringLiteral("Close")));
    sessionPath_.clear();
}

void RemoteDesktopSession::fail(const QString& reason) {
    // Everything is cleaned up and the reason stored before setState(), because the handler may
    // read failureReason() or call start() again right away.
    close();
    qCWarning(lcRemoteDesktop).noquote() << reason;
    failureReason_ = reason.toStdString();
    setState(State::failed);
}

void RemoteDesktopSession::setState(State state) {
    if (state == state_) {
        return;
    }
    // Stored before the handler runs, so state() already gives the new value inside it.
    state_ = state;
    if (stateHandler_) {
        stateHandler_(state_);
    }
}

} // namespace pelto
