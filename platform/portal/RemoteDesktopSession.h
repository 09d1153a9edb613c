#pragma once

#include "engine/Expected.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelto {

class PortalRequest;

// A keyboard session of the remote desktop portal (org.freedesktop.portal.RemoteDesktop): once
// the user allowed it in the desktop's own dialog, Pelto may press keys in whichever window has
// the focus. Starting one (CreateSession, SelectDevices for the keyboard, Start) is what asks the
// user; the permission lasts as long as the session, which the desktop may end at any time.
class RemoteDesktopSession final : public QObject {
    Q_OBJECT

public:
    enum class State { idle, starting, started, failed };

    // One key event by keysym: the desktop finds the key in the current layout, and drops keysyms
    // the layout lacks, so only keys every layout has are worth posting.
    struct KeysymEvent {
        std::uint32_t keysym = 0;
        bool press = true;
    };

    // Fails when there is no session bus or no portal service on it. Asks the user nothing yet.
    static Expected<std::shared_ptr<RemoteDesktopSession>, std::string>
    create(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~RemoteDesktopSession() override;

    State state() const { return state_; }
    // In the failed state: why, in a sentence for the user.
    const std::string& failureReason() const { return failureReason_; }
    void setStateHandler(std::function<void(State)> handler) { stateHandler_ = std::move(handler); }

    // Asks the desktop for a keyboard session (its consent dialog or notification shows now);
    // nothing while one is starting or started.
    void start();
    // Queues the events, which reach the desktop in order. False, and nothing posted, unless
    // started.
    bool post(const std::vector<KeysymEvent>& events);

private slots:
    void onSessionClosed();

private:
    explicit RemoteDesktopSession(const QDBusConnection& bus);
    void selectDevices();
    void startSession();
    void sendNextKey();
    void close();
    void fail(const QString& reason);
    void setState(State state);

    QDBusConnection bus_;
    State state_ = State::idle;
    std::string failureReason_;
    std::function<void(State)> stateHandler_;
    QString sessionPath_;
    QPointer<PortalRequest> pending_;
    std::deque<KeysymEvent> keys_;
    bool keyInFlight_ = false;
};

} // namespace pelto
