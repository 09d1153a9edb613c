#pragma once

#include "engine/Expected.h"
#include "platform/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

namespace pelto {

class PortalRequest;

// Global shortcuts through the desktop's shortcuts portal (org.freedesktop.portal.GlobalShortcuts,
// implemented by KDE Plasma 5.27). The portal binds the chords it is given when a session is
// created, so every change of the registered set makes a new session with all of them; the
// session is made from the event loop, after the registrations of the current turn.
//
// The portal front end lists this interface on every desktop, so it counts as usable only once a
// session exists and the desktop bound at least one chord: until then state() is `starting`;
// a refused session or no chord bound (another shortcut holds it) turns it `failed`.
//
// Plasma files the chords under the caller's app id followed by the session token (always the
// same, so the user's changes in System Settings last; once a chord is filed there, Plasma keeps
// it over a different preferred one). The portal derives the app id from the caller's systemd
// unit, app-[<launcher>-]<id>-<n>.scope, and takes only reverse-DNS ids with two dots or more;
// without one the chords are filed under the token alone and still work.
class PortalGlobalShortcuts final : public QObject, public GlobalShortcuts {
    Q_OBJECT

public:
    enum class State { starting, active, failed };

    // Fails when there is no session bus or no portal service on it.
    static Expected<std::unique_ptr<PortalGlobalShortcuts>, std::string>
    create(const QDBusConnection& bus = QDBusConnection::sessionBus());
    // Closes the session: the desktop forgets the chords.
    ~PortalGlobalShortcuts() override;

    State state() const { return state_; }
    // In the failed state: why, in a sentence for the user.
    const std::string& failureReason() const { return failureReason_; }
    // Runs on every change of state(), and after each new session.
    void setStateHandler(std::function<void(State)> handler) { stateHandler_ = std::move(handler); }

    // 0, or noHandler before installHandler().
    int installHandler(Handler handler) override;
    void removeHandler() override;
    // 0 when the chord is taken into the next session (the desktop binds it later; state() tells
    // whether it did), keyNotOnKeyboard for a key the portal has no name for,
    // alreadyRegistered for a known id, noWindowSystem once the portal failed.
    int registerShortcut(const KeyChord& chord, HotKeyID id) override;
    void unregisterShortcut(HotKeyID id) override;

    // What the desktop's shortcut settings call the shortcut ("Open the palette"); set before
    // registering it. Without one: "Pelto" and the chord.
    void setDescription(HotKeyID id, const QString& description);
    // The chord the desktop bound, as it writes it ("Meta+Shift+M"): it may differ from the one
    // registered, since Plasma keeps a chord the user once chose; empty while none is bound.
    QString boundTrigger(HotKeyID id) const;

private slots:
    // Takes the message itself: QtDBus now and then refuses to match a slot whose typed
    // arguments it resolves while its own types are still being registered.
    void onActivated(const QDBusMessage& message);
    void onSessionClosed();

private:
    struct Registration {
        HotKeyID id;
        KeyChord chord;
        QString portalId;
        QString trigger;
    };

    explicit PortalGlobalShortcuts(const QDBusConnection& bus);
    void scheduleSession();
    void createSession();
    void sessionCreated(const QString& sessionPath, const QVariantMap& results);
    // Asks the portal to close the session; the answer comes to the returned watcher (nothing
    // when there was no session).
    QDBusPendingCallWatcher* closeSession();
    void fail(std::string reason);
    void setState(State state);

    QDBusConnection bus_;
    Handler handler_;
    std::vector<Registration> registrations_;
    QHash<std::uint32_t, QString> descriptions_;
    State state_ = State::starting;
    std::string failureReason_;
    std::function<void(State)> stateHandler_;
    QString sessionPath_;
    QPointer<PortalRequest> pending_;
    QPointer<QDBusPendingCallWatcher> closing_;
    bool scheduled_ = false;
    bool changedWhilePending_ = false;
    // A session that bound no key was followed by one more before that was reported.
    bool askedAgain_ = false;
};

} // namespace pelto
