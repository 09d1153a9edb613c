#include "HotkeyManager.h"

#include "platform/DesktopTexts.h"

#include <QLoggingCategory>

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
    , batchChord_(batchChord) {}

void HotkeyManager::setRegistrationFailed(bool failed) {
    if (registrationFailed_ != failed) {
        registrationFailed_ = failed;
        emit registrationFailedChanged();
    }
}

void HotkeyManager::registerHotkeys() {
    if (eventHandler_ || hudHotKey_ || batchHotKey_) {
        return;
    }
    setRegistrationFailed(false);

    // The window system calls the handler from inside its event processing; the callbacks run
    // later from the event loop, so they may open windows or re-register freely.
    const int installStatus = shortcuts_.installHandler([this](HotKeyID hotKey) {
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
    batchHotKey_ = registerHotKey(batchChord_, batchHotKeyID);
}

bool HotkeyManager::registerHotKey(const KeyChord& chord, std::uint32_t id) {
    const int status = shortcuts_.registerShortcut(chord, HotKeyID{signature, id});
    if (status != 0) {
        setRegistrationFailed(true);
        qCCritical(lcHotkey).noquote()
            << desktopText(u"Failed to register hotkey id %1 (OSStatus: %2)").arg(id).arg(status);
        return false;
    }
    return true;
}

void HotkeyManager::unregisterHotkeys() {
    if (hudHotKey_) {
        shortcuts_.unregisterShortcut(HotKeyID{signature, hudHotKeyID});
        hudHotKey_ = false;
    }
    if (batchHotKey_) {
        shortcuts_.unregisterShortcut(HotKeyID{signature, batchHotKeyID});
        batchHotKey_ = false;
    }
    if (eventHandler_) {
        shortcuts_.removeHandler();
        eventHandler_ = false;
    }
}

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
