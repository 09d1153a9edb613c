#include "PortalGlobalShortcuts.h"

#include "PortalRequest.h"
#include "ShortcutSyntax.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace pelto {

Q_LOGGING_CATEGORY(lcPortalShortcuts, "pelto.hotkey")

namespace {

constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";
constexpr std::chrono::seconds answerTimeout{20};
// Plasma keeps the chords under the app id followed by this token, and the user's changes to them
// in System Settings with it: the same token every time.
constexpr const char* sessionToken = "pelto_shortcuts";

} // namespace

// One element of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    // Sent to the portal and matched against its replies, so it must be the same each time for a
    // given HotKeyID.
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace pelto

Q_DECLARE_METATYPE(pelto::PortalShortcut)

namespace pelto {

namespace {

// "PELT-1": the four-character signature where it is printable, then the number.
QString portalIdFor(HotKeyID id) {
    QString signature;
    // Starts at the highest byte: signature 0x50454C54 with id 1 gives "PELT-1". Bytes outside the
    // printable range, the space included, become an underscore.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = char((id.signature >> shift) & 0xff);
        signature += (c >= 0x21 && c <= 0x7e) ? QChar::fromLatin1(c) : QChar(u'_');
    }
    return QStringLiteral("%1-%2").arg(signature).arg(id.id);
}

// Accepts the session handle as a D-Bus object path or as a plain string; a missing value gives an
// empty path.
QString pathOf(const QVariant& value) {
    return value.userType() == qMetaTypeId<QDBusObjectPath>()
               ? value.value<QDBusObjectPath>().path()
               : value.toString();
}

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(const QDBusConnection& bus)
    : bus_(bus) {
    // QtDBus must know both types before a list of shortcuts can be put into a message or read
    // from one.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Connected once for the object's lifetime rather than per session; onActivated() compares the
    // session path instead.
    bus_.connect(PortalRequest::anySender(), QString::fromLatin1(PortalRequest::objectPath),
                 QString::fromLatin1(shortcutsInterface), QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
}

Expected<std::unique_ptr<PortalGlobalShortcuts>, std::string>
PortalGlobalShortcuts::create(const QDBusConnection& bus) {
    if (auto reason = PortalRequest::unavailable(bus, "ask the desktop for global shortcuts")) {
        return unexpected(std::move(*reason));
    }
    std::unique_ptr<PortalGlobalShortcuts> shortcuts(new PortalGlobalShortcuts(bus));
    // Asks for a session even before anything is registered, so that state() can show whether the
    // portal works.
    shortcuts->scheduleSession();
    return shortcuts;
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    // The returned watcher is a child of this object and is deleted with it; the answer is not
    // waited for.
    closeSession();
}

int PortalGlobalShortcuts::installHandler(Handler handler) {
    handler_ = std::move(handler);
    return 0;
}

void PortalGlobalShortcuts::removeHandler() {
    handler_ = nullptr;
}

int PortalGlobalShortcuts::registerShortcut(const KeyChord& chord, HotKeyID id) {
    // A failed state with a session still open means that no chord got a key. Another chord may
    // fare better, so registering is refused only when there is no session.
    if (state_ == State::failed && sessionPath_.isEmpty()) {
        return noWindowSystem;
    }
    if (std::any_of(registrations_.begin(), registrations_.end(),
                    [&](const Registration& r) { return r.id == id; })) {
        return alreadyRegistered;
    }
    // createSession() dereferences portalTrigger() for each registration without a check and
    // relies on this test.
    if (!portalTrigger(chord)) {
        return keyNotOnKeyboard;
    }
    registrations_.push_back({id, chord, portalIdFor(id), {}});
    scheduleSession();
    return 0;
}

void PortalGlobalShortcuts::setDescription(HotKeyID id, const QString& description) {
    // Keyed by the number alone, without the signature. The text is read when a session is built,
    // so a later change shows only with the next session.
    descriptions_.insert(id.id, description);
}

QString PortalGlobalShortcuts::boundTrigger(HotKeyID id) const {
    for (const Registration& registration : registrations_) {
        if (registration.id == id) {
            return registration.trigger;
        }
    }
    return {};
}

void PortalGlobalShortcuts::unregisterShortcut(HotKeyID id) {
    const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                    [&](const Registration& r) { return r.id == id; });
    if (found == registrations_.end()) {
        return;
    }
    registrations_.erase(found);
    // A session's chords are fixed once it is created, so dropping one also takes a new session.
    scheduleSession();
}

void PortalGlobalShortcuts::scheduleSession() {
    // Several changes in one turn share one timer: three registrations in a row lead to a single
    // session.
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        // A request is under way, so the change is only noted. The reply to CreateSession
        // schedules another round, or the end of the close picks up the current list.
        if (pending_ || closing_) {
            changedWhilePending_ = true;
            return;
        }
        createSession();
    });
}

void PortalGlobalShortcuts::createSession() {
    // closeSession() clears the path, so the call from the watcher below skips this branch and
    // goes on to create the session.
    if (!sessionPath_.isEmpty()) {
        // The new session takes the old one's path: it is made once the old one is gone.
        closing_ = closeSession();
        connect(closing_, &QDBusPendingCallWatcher::finished, this, [this](auto* call) {
            call->deleteLater();
            // Reset before createSession() runs, so that later changes are not held back by a
            // close that is over.
            closing_ = nullptr;
            changedWhilePending_ = false; // the new session takes every registration
            createSession();
        });
        return;
    }
    setState(State::starting);
    QList<PortalShortcut> shortcuts;
    for (const Registration& registration : registrations_) {
        shortcuts.push_back(
            {registration.portalId,
             {{QStringLiteral("description"),
               descriptions_.value(registration.id.id, QStringLiteral("Pelto %1")
                                                           .arg(registration.chord.displayText()))},
              {QStringLiteral("preferred_trigger"), *portalTrigger(registration.chord)}}});
    }
    const QVariantMap options{
        {QStringLiteral("session_handle_token"), QString::fromLatin1(sessionToken)},
        {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)},
    };
    // Held until the answer arrives, so that a change made meanwhile does not start a second
    // request.
    pending_ = PortalRequest::call(
        bus_, QString::fromLatin1(shortcutsInterface), QStringLiteral("CreateSession"), {}, options,
        answerTimeout,
        [this](const PortalReply& reply) {
            pending_ = nullptr;
            if (reply.status != PortalReply::Status::success) {
                fail(QStringLiteral("This desktop gives applications no global shortcuts (%1).")
                         .arg(reply.error)
                         .toStdString());
                return;
            }
            sessionCreated(pathOf(reply.results.value(QStringLiteral("session_handle"))),
                           reply.results);
            if (changedWhilePending_) {
                changedWhilePending_ = false;
                scheduleSession();
            }
        },
        this);
}

void PortalGlobalShortcuts::sessionCreated(const QString& sessionPath, const QVariantMap& results) {
    sessionPath_ = sessionPath;
    bus_.connect(PortalRequest::anySender(), sessionPath_, QString::fromLatin1(sessionInterface),
                 QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
    QList<PortalShortcut> bound;
    const QVariant listed = results.value(QStringLiteral("shortcuts"));
    if (listed.userType() == qMetaTypeId<QDBusArgument>()) {
        listed.value<QDBusArgument>() >> bound;
    }
    QStringList unbound;
    for (Registration& registration : registrations_) {
        registration.trigger.clear();
        for (const PortalShortcut& shortcut : bound) {
            if (shortcut.id == registration.portalId) {
                registration.trigger =
                    shortcut.properties.value(QStringLiteral("trigger_description")).toString();
            }
        }
        if (registration.trigger.isEmpty()) {
            unbound << registration.chord.displayText();
        }
    }
    if (changedWhilePending_) {
        return; // the shortcuts changed meanwhile: the next session's answer is the one to tell
    }
    if (!registrations_.empty() && unbound.size() == qsizetype(registrations_.size()) &&
        !askedAgain_) {
        // Plasma gives shortcuts it meets for the first time their preferred keys only after it
        // answered: a second session reads them. Said once that answer is in.
        askedAgain_ = true;
        scheduleSession();
        return;
    }
    if (!registrations_.empty() && unbound.size() == qsizetype(registrations_.size())) {
        // Plasma accepts the session but leaves a shortcut without a key when it cannot give it
        // the preferred one, or when an earlier session left it without one.
        fail(QStringLiteral("The desktop bound no key to %1: another shortcut may hold it. Give "
                            "Pelto's shortcuts a key in the desktop's shortcut settings.")
                 .arg(unbound.join(QStringLiteral(", ")))
                 .toStdString());
        return;
    }
    if (!unbound.isEmpty()) {
        qCWarning(lcPortalShortcuts).noquote()
            << "The desktop bound no key to" << unbound.join(QStringLiteral(", "));
    }
    for (const Registration& registration : registrations_) {
        if (!registration.trigger.isEmpty()) {
            qCInfo(lcPortalShortcuts).noquote()
                << "The desktop bound" << registration.trigger << "to" << registration.portalId;
        }
    }
    failureReason_.clear();
    setState(State::active);
}

QDBusPendingCallWatcher* PortalGlobalShortcuts::closeSession() {
    if (sessionPath_.isEmpty()) {
        return nullptr;
    }
    // Disconnected before the close is sent, so that ending the session ourselves is not taken by
    // onSessionClosed() for the desktop ending it.
    bus_.disconnect(PortalRequest::anySender(), sessionPath_, QString::fromLatin1(sessionInterface),
                    QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
    const QDBusMessage close = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalRequest::service), sessionPath_,
        QString::fromLatin1(sessionInterface), QStringLiteral("Close"));
    // Cleared at once, after the message has taken the path: activations that still arrive no
    // longer match and are dropped.
    sessionPath_.clear();
    return new QDBusPendingCallWatcher(bus_.asyncCall(close, int(answerTimeout.count() * 1000)),
                                       this);
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2) {
        return;
    }
    const QString session = arguments.at(0).value<QDBusObjectPath>().path();
    const QString shortcutId = arguments.at(1).toString();
    // Drops signals for a session other than the current one, and those that come while no handler
    // is installed.
    if (session != sessionPath_ || !handler_) {
        return;
    }
    for (const Registration& registration : registrations_) {
        if (registration.portalId == shortcutId) {
            handler_(registration.id);
            // Returns right after the handler, which may register or unregister shortcuts and so
            // invalidate the loop's iterators.
            return;
        }
    }
}

void PortalGlobalShortcuts::onSessionClosed() {
    // Emptied before fail(), so that a state handler that registers again gets noWindowSystem.
    sessionPath_.clear();
    fail("The desktop ended Pelto's global shortcuts.");
}

void PortalGlobalShortcuts::fail(std::string reason) {
    qCWarning(lcPortalShortcuts).noquote() << QString::fromStdString(reason);
    // Stored before the state changes, because the state handler may read failureReason() right
    // away.
    failureReason_ = std::move(reason);
    setState(State::failed);
}

void PortalGlobalShortcuts::setState(State state) {
    const bool changed = state != state_;
    state_ = state;
    // A repeated `active` or `failed` is reported, since it is the outcome of another session or
    // its loss; a repeated `starting` is not, such as the first one after construction.
    if (stateHandler_ && (changed || state != State::starting)) {
        stateHandler_(state_);
    }
}

} // namespace pelto
