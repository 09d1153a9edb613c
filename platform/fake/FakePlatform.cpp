/*
 * Implements the in-memory desktop backends that tests drive through public fields. Calls are
 * recorded in counters and lists, and switches such as fails, succeeds or installStatus choose the
 * outcome. Callbacks run synchronously inside the call, so a test needs no event loop.
 */
#include "FakePlatform.h"

namespace pelto {

void FakePasteboard::clear() {
    content_ = {};
    ++changeCount_;
}

bool FakePasteboard::setContent(const PasteboardContent& content) {
    // Counts as a change even when the write fails, because the old content is lost then too. The
    // failure applies to one write only and is not recorded in writes.
    ++changeCount_;
    if (failNextWrite) {
        failNextWrite = false;
        content_ = {};
        return false;
    }
    content_ = content;
    writes.push_back(content);
    return true;
}

PasteboardContent FakePasteboard::content() const {
    ++reads;
    return content_;
}

void FakePasteboard::readContent(std::chrono::milliseconds,
                                 std::function<void(std::optional<PasteboardContent>)> done) const {
    if (!ownerAnswers) {
        done(std::nullopt);
        return;
    }
    // Goes through content() so that the read is counted; an unanswered read is not.
    done(content());
}

void FakePasteboard::writeFromElsewhere(const PasteboardContent& content) {
    content_ = content;
    ++changeCount_;
}

bool FakeKeystrokePoster::postKeys(const std::vector<KeyStroke>& replayed) {
    if (fails) {
        return false;
    }
    keys.insert(keys.end(), replayed.begin(), replayed.end());
    return true;
}

bool FakeKeystrokePoster::postPasteChord(PasteChord chord) {
    if (fails) {
        return false;
    }
    posted.push_back(chord);
    // Runs after the chord was recorded, so the callback already finds it in posted.
    if (onPost) {
        onPost(chord);
    }
    return true;
}

bool FakeUrlOpener::open(const QUrl& url) {
    opened.push_back(url);
    return succeeds;
}

int FakeGlobalShortcuts::installHandler(Handler handler) {
    ++installCalls;
    if (installStatus != 0) {
        return installStatus;
    }
    handler_ = std::move(handler);
    handlerInstalled = true;
    return 0;
}

void FakeGlobalShortcuts::removeHandler() {
    ++removeCalls;
    handler_ = nullptr;
    handlerInstalled = false;
}

int FakeGlobalShortcuts::registerShortcut(const KeyChord& chord, HotKeyID id) {
    registerCalls.push_back(id.id);
    // A status set by the test wins over the duplicate check; an entry of 0 means no forced
    // failure. A second registration of an id keeps the first chord.
    if (const auto status = registerStatus.find(id.id);
        status != registerStatus.end() && status->second != 0) {
        return status->second;
    }
    if (registered.count(id.id) != 0) {
        return alreadyRegistered;
    }
    registered.emplace(id.id, std::pair(chord, id));
    return 0;
}

void FakeGlobalShortcuts::unregisterShortcut(HotKeyID id) {
    unregisterCalls.push_back(id.id);
    registered.erase(id.id);
}

void FakeGlobalShortcuts::press(std::uint32_t id) {
    const auto found = registered.find(id);
    if (found != registered.end() && handler_) {
        handler_(found->second.second);
    }
}

// Skips the lookup that press() does, so the handler also receives unregistered ids.
void FakeGlobalShortcuts::deliver(HotKeyID id) {
    if (handler_) {
        handler_(id);
    }
}

} // namespace pelto
