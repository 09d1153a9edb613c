#pragma once

#include "AccessibilityPermissionService.h"
#include "engine/SettingsStore.h"
#include "platform/ActiveWindow.h"
#include "platform/KeystrokePoster.h"
#include "platform/Pasteboard.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <list>
#include <memory>
#include <optional>

namespace pelto {

enum class InjectionError {
    accessibilityPermissionMissing,
    pasteboardWriteFailed,
    eventPostFailed,
};

// The message callers show in their status line.
QString description(InjectionError error);

// Nothing when the injection succeeded.
using InjectionResult = std::optional<InjectionError>;

// Types a value into the focused field of another application: the value goes on the clipboard,
// the paste chord is posted, and restoreDelay later the clipboard gets back what it held before,
// in every format it had, unless somebody wrote it in the meantime. One instance for the app;
// everything runs on the main thread, and the wait does not block the event loop.
class InjectionEngine final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRestoreDelay{120};
    // Settings key: comma-separated WM_CLASS names (either half, any case) of terminal emulators,
    // which paste with Ctrl+Shift+V instead of Ctrl+V.
    static constexpr const char* terminalClassesKey = "terminalWindowClasses";
    static QStringList defaultTerminalClasses();

    InjectionEngine(AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
                    KeystrokePoster& keystrokes, ActiveWindow& activeWindow,
                    const SettingsStore& settings,
                    std::chrono::milliseconds restoreDelay = defaultRestoreDelay,
                    QObject* parent = nullptr);
    // Pending injections restore at once, as if their wait had ended.
    ~InjectionEngine() override;

    // Finishes with the error, or with nothing after the clipboard was restored (about
    // restoreDelay after the chord was posted). Failing before the chord, it finishes at once with
    // the previous content already back. Injections may overlap: each restores only while the
    // clipboard still holds its own write.
    QFuture<InjectionResult> inject(const QString& text);

    // Ends every pending wait now; each restores as it would have (used when the app quits).
    void finishPendingInjections();
    int pendingInjections() const { return int(pending_.size()); }

    std::chrono::milliseconds restoreDelay() const { return restoreDelay_; }

    // Ctrl+Shift+V for a window whose WM_CLASS is in the terminal list, else Ctrl+V.
    static PasteChord pasteChordFor(const std::optional<WindowIdentity>& window,
                                    const QStringList& terminalClasses);
    // The list in the settings, or the default list when the key is absent.
    QStringList terminalClasses() const;

private:
    struct Pending;

    std::optional<InjectionError> postPasteKeystroke();
    void restoreAfterFailure(const PasteboardContent& previous);
    void finish(Pending* pending);

    AccessibilityPermissionService& permissionService_;
    Pasteboard& pasteboard_;
    KeystrokePoster& keystrokes_;
    ActiveWindow& activeWindow_;
    const SettingsStore& settings_;
    std::chrono::milliseconds restoreDelay_;
    std::list<std::unique_ptr<Pending>> pending_;
};

} // namespace pelto
