/*
 * Implements the desktop interfaces without touching the desktop, so that callers can use the
 * pointers in Platform without checking for null. The lack of a backend shows in the results
 * instead: false, a negative status or no window.
 */
#pragma once

#include "ActiveWindow.h"
#include "GlobalShortcuts.h"
#include "KeystrokePoster.h"
#include "TrustChecker.h"

#include <QLoggingCategory>

namespace pelto {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Stand-ins where a desktop offers no backend: nothing is typed or grabbed, and each
// says so where it matters.
class NoKeystrokes final : public KeystrokePoster {
public:
    // False also tells the caller that nothing was posted; the inherited postKeys() answers the
    // same.
    bool postPasteChord(PasteChord) override { return false; }
};

class NoTrust final : public TrustChecker {
public:
    explicit NoTrust(QString platformName)
        : platformName_(std::move(platformName)) {}
    bool isTrusted() const override { return false; }
    void requestTrust() override {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Direct typing is not available on the %1 platform")
                   .arg(platformName_);
    }

private:
    QString platformName_;
};

class NoShortcuts final : public GlobalShortcuts {
public:
    int installHandler(Handler) override { return noWindowSystem; }
    void removeHandler() override {}
    // Fails with -1 even before installHandler() is tried, so callers see one reason throughout.
    int registerShortcut(const KeyChord&, HotKeyID) override { return noWindowSystem; }
    void unregisterShortcut(HotKeyID) override {}
};

class NoActiveWindow final : public ActiveWindow {
public:
    // Nothing at all, unlike QtActiveWindow, which reports id 0 when another application has the
    // focus.
    std::optional<WindowIdentity> activeWindow() const override { return std::nullopt; }
};

} // namespace pelto
