#pragma once

#include "QuickInjectionViewModel.h"
#include "platform/ActiveWindow.h"
#include "quickinject/InjectionEngine.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace pelto {

// Where a value injected from the main window goes: the last window of another application that
// was active before Pelto's own. It follows the window system's activations; before pasting it
// gives that window the focus back and waits until the window manager shows it active, so the
// paste never lands in one of Pelto's own fields. Main thread only.
class InjectionTarget final : public QObject {
    Q_OBJECT
public:
    // How long the target may take to become active again before the paste is given up.
    static constexpr int refocusTimeoutMilliseconds = 1000;

    // `isOwnWindow` tells Pelto's windows (the main window, the palette) from other applications'.
    InjectionTarget(ActiveWindow& activeWindow, InjectionEngine& injectionEngine,
                    std::function<bool(std::uint64_t windowId)> isOwnWindow,
                    QObject* parent = nullptr);

    // Follows activations where the window system reports them; false where it does not (then
    // only noteActiveWindow() moves the target).
    bool start();
    // Reads the active window now; another application's window becomes the target.
    void noteActiveWindow();
    const std::optional<WindowIdentity>& window() const { return target_; }

    // Activates the target, then types the text into it. Without a target, or when the target
    // does not become active in time (it was closed), ends with noTarget and types nothing.
    void inject(const QString& text, std::function<void(InjectValueResult)> done);
    // Activates the target, then runs `paste` (which posts at once); runs `unreachable` instead
    // when there is no target or it does not become active in time.
    void prepare(std::function<void()> paste, std::function<void()> unreachable);

private:
    void runWhenActive(std::function<void()> paste, std::function<void()> unreachable,
                       int attemptsLeft);

    ActiveWindow& activeWindow_;
    InjectionEngine& injectionEngine_;
    std::function<bool(std::uint64_t)> isOwnWindow_;
    std::optional<WindowIdentity> target_;
    QTimer poll_;
};

} // namespace pelto
