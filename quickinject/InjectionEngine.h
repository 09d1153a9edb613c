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
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace pelto {

enum class InjectionError {
    accessibilityPermissionMissing,
    pasteboardWriteFailed,
    eventPostFailed,
    // No window had the keyboard focus (the target closed): nothing was posted and the value
    // stays on the clipboard for the user to paste.
    noFocusedWindow,
    // The chord was posted but the focused application never fetched the value (it had not got
    // the keyboard back, or ignores the chord): nothing was typed, and the value stays on the
    // clipboard. Only where the clipboard tells when its content is fetched.
    pasteNotTaken,
};

// The message callers show in their status line.
QString description(InjectionError error);

// Nothing when the injection succeeded.
using InjectionResult = std::optional<InjectionError>;

// Types a value into the focused field of another application: the value goes on the clipboard,
// the paste chord is posted, and restoreDelay later the clipboard gets back what it held before,
// in every format it had, unless somebody wrote it in the meantime. One instance for the app;
// everything runs on the main thread, and no step blocks the event loop: the earlier content is
// read with a deadline (snapshotDeadline), and an owner that misses it costs the restore, never
// the injection.
class InjectionEngine final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRestoreDelay{120};
    // Settings key: comma-separated WM_CLASS names (either half, any case) of terminal emulators,
    // which paste with Ctrl+Shift+V instead of Ctrl+V.
    static constexpr const char* terminalClassesKey = "terminalWindowClasses";
    static QStringList defaultTerminalClasses();
    // How long the clipboard's owner has to hand over its content before the value is typed
    // without it (that content is then not restored).
    static constexpr std::chrono::milliseconds snapshotDeadline{300};
    // How long after the chord the focused application may take to fetch the value, where the
    // clipboard tells (Pasteboard::fetchCount), before the paste counts as not taken.
    static constexpr std::chrono::milliseconds pasteTakenDeadline{1000};

    // Runs when the paste chord is due, with the step that posts it; it must run that step once,
    // at once or later (after handing the keyboard to the target application).
    using ChordGate = std::function<void(std::function<void()> post)>;

    InjectionEngine(AccessibilityPermissionService& permissionService, Pasteboard& pasteboard,
                    KeystrokePoster& keystrokes, ActiveWindow& activeWindow,
                    const SettingsStore& settings,
                    std::chrono::milliseconds restoreDelay = defaultRestoreDelay,
                    QObject* parent = nullptr);
    // Pending injections restore at once, as if their wait had ended.
    ~InjectionEngine() override;

    // Finishes with the error, or with nothing after the clipboard was restored (about
    // restoreDelay after the chord was posted). Failing before the chord, it finishes with the
    // previous content already back. Injections may overlap: the content saved before the first
    // of them is the one every one of them restores (never another injection's value), and only
    // while the clipboard still holds the restoring injection's own write.
    QFuture<InjectionResult> inject(const QString& text, ChordGate gate = {});

    // Ends every pending wait now; each restores as it would have (used when the app quits).
    void finishPendingInjections();
    int pendingInjections() const { return int(pending_.size()); }
    // Posts key events the user typed while an injection held them back.
    bool replayKeys(const std::vector<KeyStroke>& keys) { return keystrokes_.postKeys(keys); }

    std::chrono::milliseconds restoreDelay() const { return restoreDelay_; }

    // Ctrl+Shift+V for a window whose WM_CLASS is in the terminal list, else Ctrl+V.
    static PasteChord pasteChordFor(const std::optional<WindowIdentity>& window,
                                    const QStringList& terminalClasses);
    // The list in the settings, or the default list when the key is absent.
    QStringList terminalClasses() const;

signals:
    // The injection going on now cannot restore the earlier clipboard content: its owner did not
    // hand it over in time.
    void previousContentUnavailable();

private:
    struct Pending;

    void saved(std::optional<PasteboardContent> content);
    bool isPending(const Pending* pending) const;
    void proceed(Pending* pending);
    void post(Pending* pending);
    std::optional<InjectionError> postPasteKeystroke(Pending* pending);
    // The restore is due: restores, or waits on while the target has not fetched the value yet.
    void restoreDue(Pending* pending);
    void restoreSaved();
    // Ends the injection with the result; `restore`: put the saved content back, unless somebody
    // wrote the clipboard after this injection did.
    void finish(Pending* pending, InjectionResult result, bool restore);

    AccessibilityPermissionService& permissionService_;
    Pasteboard& pasteboard_;
    KeystrokePoster& keystrokes_;
    ActiveWindow& activeWindow_;
    const SettingsStore& settings_;
    std::chrono::milliseconds restoreDelay_;
    std::list<std::unique_ptr<Pending>> pending_;
    // While injections are pending: the content the user had before the first of them (nothing
    // inside: its owner did not answer), and whether it is still being read.
    std::optional<std::optional<PasteboardContent>> saved_;
    bool reading_ = false;
};

} // namespace pelto
