#pragma once

#include "platform/GlobalShortcuts.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelto {

// The two system-wide shortcuts: the palette (Super+Shift+M unless configured otherwise) and the
// batch workspace (Super+Shift+B). Registration failures are logged and recorded, never fatal. A
// shortcut another application holds is reported (shortcutTaken) and registered again as soon as
// it is free: the manager tries every retryInterval until it gets it.
class HotkeyManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool registrationFailed READ registrationFailed NOTIFY registrationFailedChanged)
public:
    static constexpr std::uint32_t signature = fourCharCode("PELT");
    static constexpr std::uint32_t hudHotKeyID = 1;
    static constexpr std::uint32_t batchHotKeyID = 2;
    // Settings keys holding the chords in Qt's portable text ("Meta+Shift+M").
    static constexpr const char* hudShortcutKey = "paletteShortcut";
    static constexpr const char* batchShortcutKey = "batchShortcut";
    static KeyChord defaultHUDChord();
    static KeyChord defaultBatchChord();
    static constexpr std::chrono::milliseconds retryInterval{2000};

    HotkeyManager(GlobalShortcuts& shortcuts, KeyChord hudChord, KeyChord batchChord,
                  QObject* parent = nullptr);
    // Does not unregister: the owner calls unregisterHotkeys() when the app terminates.
    ~HotkeyManager() override = default;

    // Set by the owner before registerHotkeys(); run on the main thread, after the event that
    // triggered them has been handled.
    std::function<void()> onHUDShortcut;
    std::function<void()> onBatchStudioShortcut;

    // Installs the handler and registers both shortcuts; does nothing while any of them is present.
    void registerHotkeys();
    // Removes both shortcuts, then the handler.
    void unregisterHotkeys();

    bool registrationFailed() const { return registrationFailed_; }
    bool hasEventHandler() const { return eventHandler_; }
    bool hasHUDHotKey() const { return hudHotKey_; }
    bool hasBatchHotKey() const { return batchHotKey_; }
    const KeyChord& hudChord() const { return hudChord_; }
    const KeyChord& batchChord() const { return batchChord_; }

    // What the user reads about shortcuts other applications hold; empty when none is taken.
    QString takenShortcutsText() const;

signals:
    void registrationFailedChanged();
    // A shortcut is held by another application; message: what the user is told.
    void shortcutTaken(const QString& message);

private:
    void setRegistrationFailed(bool failed);
    bool registerHotKey(const KeyChord& chord, std::uint32_t id);
    void hotKeyPressed(std::uint32_t id);
    void retryTaken();

    GlobalShortcuts& shortcuts_;
    KeyChord hudChord_;
    KeyChord batchChord_;
    bool registrationFailed_ = false;
    bool eventHandler_ = false;
    bool hudHotKey_ = false;
    bool batchHotKey_ = false;
    // Shortcuts another client held when they were registered, tried again by the timer.
    bool hudTaken_ = false;
    bool batchTaken_ = false;
    QTimer retry_;
};

} // namespace pelto
