#pragma once

#include "platform/ActiveWindow.h"
#include "platform/GlobalShortcuts.h"
#include "platform/KeystrokePoster.h"
#include "platform/Pasteboard.h"
#include "platform/TrustChecker.h"
#include "platform/UrlOpener.h"

#include <functional>
#include <map>
#include <vector>

namespace pelto {

// In-memory stand-ins for the desktop, for tests. Each records what was asked of it and can be
// told to fail.

class FakePasteboard final : public Pasteboard {
public:
    void clear() override;
    bool setContent(const PasteboardContent& content) override;
    PasteboardContent content() const override;
    // With ownerAnswers false, answers at once with nothing, as a timed-out read does.
    void readContent(std::chrono::milliseconds deadline,
                     std::function<void(std::optional<PasteboardContent>)> done) const override;
    std::optional<QString> text() const override { return content_.text(); }
    std::uint64_t changeCount() const override { return changeCount_; }
    std::optional<std::uint64_t> fetchCount() const override { return fetches; }

    // Another program takes the clipboard.
    void writeFromElsewhere(const PasteboardContent& content);

    // The next setContent() fails: the clipboard ends up empty, as when the window system
    // refused to make us the owner.
    bool failNextWrite = false;
    // false: the owner of the clipboard does not answer (a stopped process).
    bool ownerAnswers = true;
    // Every content written through this object, in order (clears are not recorded).
    std::vector<PasteboardContent> writes;
    mutable int reads = 0;
    // What fetchCount() answers: nothing, as a backend that cannot tell; a test raises it where
    // the target fetches the value.
    std::optional<std::uint64_t> fetches;

private:
    PasteboardContent content_;
    std::uint64_t changeCount_ = 0;
};

class FakeKeystrokePoster final : public KeystrokePoster {
public:
    bool postPasteChord(PasteChord chord) override;
    bool postKeys(const std::vector<KeyStroke>& keys) override;

    bool fails = false;
    std::vector<PasteChord> posted;
    std::vector<KeyStroke> keys;
    // Runs while the chord is "posted", for example to check what the target would paste.
    std::function<void(PasteChord)> onPost;
};

class FakeTrustChecker final : public TrustChecker {
public:
    bool isTrusted() const override { return trusted; }
    void requestTrust() override { ++requests; }

    bool trusted = true;
    int requests = 0;
};

class FakeActiveWindow final : public ActiveWindow {
public:
    std::optional<WindowIdentity> activeWindow() const override { return window; }
    // Records the request; with activates set, the window becomes the active one at once.
    bool requestActivation(std::uint64_t windowId) override {
        activationRequests.push_back(windowId);
        if (activates) {
            activate(WindowIdentity{windowId, {}, {}});
        }
        return true;
    }
    bool watchActivations(std::function<void()> changed) override {
        watcher = std::move(changed);
        return true;
    }
    bool composites() const override { return compositing; }
    // The window system makes the window the active one (nothing: no window is active).
    void activate(std::optional<WindowIdentity> active) {
        window = std::move(active);
        if (watcher) {
            watcher();
        }
    }

    std::optional<WindowIdentity> window;
    std::function<void()> watcher;
    bool activates = true;
    bool compositing = true;
    std::vector<std::uint64_t> activationRequests;
};

class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;

    bool succeeds = true;
    std::vector<QUrl> opened;
};

class FakeGlobalShortcuts final : public GlobalShortcuts {
public:
    int installHandler(Handler handler) override;
    void removeHandler() override;
    int registerShortcut(const KeyChord& chord, HotKeyID id) override;
    void unregisterShortcut(HotKeyID id) override;

    // The user presses the chord registered under the id (nothing when none is).
    void press(std::uint32_t id);
    // An event for an id that was never registered, as a stray event would arrive.
    void deliver(HotKeyID id);

    // Status returned by installHandler / by registerShortcut for a given id (0 = success).
    int installStatus = 0;
    std::map<std::uint32_t, int> registerStatus;

    bool handlerInstalled = false;
    std::map<std::uint32_t, std::pair<KeyChord, HotKeyID>> registered;
    int installCalls = 0;
    int removeCalls = 0;
    std::vector<std::uint32_t> registerCalls;
    std::vector<std::uint32_t> unregisterCalls;

private:
    Handler handler_;
};

} // namespace pelto
