/*
 * Registers two global shortcuts and turns their presses into callbacks that run from the event
 * loop. For both chords one flag says that it is registered and another that somebody else holds
 * it; while a chord is held elsewhere, a timer keeps trying to register it. unregisterHotkeys()
 * undoes all of this and has to come before registerHotkeys() can register again.
 */
#include "HotkeyManager.h"

#include "platform/DesktopTexts.h"

#include <QLoggingCategory>
#include <QStringList>

namespace pelto {

Q_LOGGING_CATEGORY(lcHotkey, "pelto.hotkey")

KeyChord HotkeyManager::defaultHUDChord() {
    return KeyChord{Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_M};
}

KeyChord HotkeyManager::defaultBatchChord() {
    return KeyChord{Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_B};
}

HotkeyManager::HotkeyManager(GlobalShortcuts& shortcuts, KeyChord hudChord, KeyChord batchChord,
                             QObject* parent)
    : QObject(parent)
    , shortcuts_(shortcuts)
    , hudChord_(hudChord)
    , batchChord_(batchChord) {
    // Only sets the pace; the timer is started by registerHotkeys() when a chord turns out to be
    // taken.
    retry_.setInterval(retryInterval);
    connect(&retry_, &QTimer::timeout, this, &HotkeyManager::retryTaken);
}

namespace {

// Statuses from the window system (positive) mean somebody else holds the chord; negative ones
// are ours (no window system, no such key) and waiting would not change them.
bool heldElsewhere(int status) {
    return status > 0;
}

} // namespace

QString HotkeyManager::takenShortcutsText() const {
    QStringList taken;
    if (hudTaken_) {
        taken.push_back(hudChord_.displayText());
    }
    if (batchTaken_) {
        taken.push_back(batchChord_.displayText());
    }
    if (taken.isEmpty()) {
        return {};
    }
    // With both chords taken the text reads "… and … are used by another application; Pelto takes
    // them as soon as they are free." Passing the four parts in one call keeps a percent sign in a
    // chord's text from being taken for a placeholder.
    return QStringLiteral("%1 %2 used by another application; Pelto takes %3 as soon as %4 free.")
        .arg(taken.join(QStringLiteral(" and ")),
             taken.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
             taken.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
             taken.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
}

void HotkeyManager::retryTaken() {
    const auto retry = [this](bool& taken, bool& registered, const KeyChord& chord,
                              std::uint32_t id) {
        if (!taken) {
            return;
        }
        // A failed attempt changes nothing and is not logged, so the next tick tries again. On
        // success the registered flag must be set too, or unregisterHotkeys() would not release
        // the chord.
        if (shortcuts_.registerShortcut(chord, HotKeyID{signature, id}) == 0) {
            taken = false;
            registered = true;
            qCInfo(lcHotkey).noquote()
                << QStringLiteral("Registered hotkey id %1 now that it is free").arg(id);
        }
    };
    retry(hudTaken_, hudHotKey_, hudChord_, hudHotKeyID);
    retry(batchTaken_, batchHotKey_, batchChord_, batchHotKeyID);
    if (!hudTaken_ && !batchTaken_) {
        retry_.stop();
        setRegistrationFailed(false);
    }
}

void HotkeyManager::setRegistrationFailed(bool failed) {
    // The signal goes out only on a real change, so repeated failures notify once.
    if (registrationFailed_ != failed) {
        registrationFailed_ = failed;
        emit registrationFailedChanged();
    }
}

void HotkeyManager::registerHotkeys() {
    // Any of these flags means an earlier registration is still in place; registering again would
    // ask for chords we already hold.
    if (eventHandler_ || hudHotKey_ || batchHotKey_) {
        return;
    }
    setRegistrationFailed(false);

    // The window system calls the handler from inside its event processing; the callbacks run
    // later from the event loop, so they may open windows or re-register freely.
    const int installStatus = shortcuts_.installHandler([this](HotKeyID hotKey) {
        // The id is copied into the queued call, and the call is dropped if this object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this, id = hotKey.id] { hotKeyPressed(id); }, Qt::QueuedConnection);
    });
    if (installStatus != 0) {
        setRegistrationFailed(true);
        qCCritical(lcHotkey).noquote()
            << desktopText(u"Failed to install hotkey event handler (OSStatus: %1)")
                   .arg(installStatus);
    } else {
        eventHandler_ = true;
    }

    hudHotKey_ = registerHotKey(hudChord_, hudHotKeyID);
    // Tried whatever became of the first chord, so one taken shortcut does not cost the other.
    batchHotKey_ = registerHotKey(batchChord_, batchHotKeyID);
    if (hudTaken_ || batchTaken_) {
        retry_.start();
        // Sent after both attempts, so one message covers both chords; the retries do not repeat
        // it.
        emit shortcutTaken(takenShortcutsText());
    }
}

bool HotkeyManager::registerHotKey(const KeyChord& chord, std::uint32_t id) {
    const int status = shortcuts_.registerShortcut(chord, HotKeyID{signature, id});
    // Zero is success. A positive status marks the chord as taken, which starts the retries; a
    // negative one only reports the failure.
    if (status != 0) {
        setRegistrationFailed(true);
        qCCritical(lcHotkey).noquote()
            << desktopText(u"Failed to register hotkey id %1 (OSStatus: %2)").arg(id).arg(status);
        (id == hudHotKeyID ? hudTaken_ : batchTaken_) = heldElsewhere(status);
        return false;
    }
    return true;
}

void HotkeyManager::unregisterHotkeys() {
    // Chords still waiting were never registered, so stopping the timer and clearing their flags
    // is enough to give them up.
    retry_.stop();
    hudTaken_ = false;
    batchTaken_ = false;
    if (hudHotKey_) {
        shortcuts_.unregisterShortcut(HotKeyID{signature, hudHotKeyID});
        hudHotKey_ = false;
    }
    if (batchHotKey_) {
        shortcuts_.unregisterShortcut(HotKeyID{signature, batchHotKeyID});
        batchHotKey_ = false;
    }
    // Removed last, so the handler is there as long as a shortcut is registered.
    if (eventHandler_) {
        shortcuts_.removeHandler();
        eventHandler_ = false;
    }
}

// A press queued before unregisterHotkeys() still arrives here afterwards. Unknown ids and unset
// callbacks are ignored.
void HotkeyManager::hotKeyPressed(std::uint32_t id) {
    // The signature is not compared: only our own grabs reach the handler.
    if (id == hudHotKeyID) {
        if (onHUDShortcut) {
            onHUDShortcut();
        }
    } else if (id == batchHotKeyID) {
        if (onBatchStudioShortcut) {
            onBatchStudioShortcut();
        }
    }
}

} // namespace pelto
