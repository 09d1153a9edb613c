/*
 * Puts a RemoteDesktopSession behind two interfaces, one that presses the paste chord and one that
 * tells whether typing is allowed, with all state left in the shared session.
 */
#include "RemoteDesktopKeystrokePoster.h"

namespace pelto {

namespace {

constexpr std::uint32_t keysymControlL = 0xffe3;
constexpr std::uint32_t keysymShiftL = 0xffe1;
constexpr std::uint32_t keysymV = 0x76;

} // namespace

RemoteDesktopKeystrokePoster::RemoteDesktopKeystrokePoster(
    std::shared_ptr<RemoteDesktopSession> session)
    : session_(std::move(session)) {}

bool RemoteDesktopKeystrokePoster::postPasteChord(PasteChord chord) {
    std::vector<std::uint32_t> keys{keysymControlL};
    if (chord == PasteChord::controlShiftV) {
        keys.push_back(keysymShiftL);
    }
    keys.push_back(keysymV);
    std::vector<RemoteDesktopSession::KeysymEvent> events;
    for (const std::uint32_t key : keys) {
        events.push_back({key, true});
    }
    // Releases run backwards so the modifiers are still down when v goes up: controlShiftV gives
    // Control, Shift, v down, then v, Shift, Control up.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        events.push_back({*key, false});
    }
    return session_->post(events);
}

RemoteDesktopTrustChecker::RemoteDesktopTrustChecker(std::shared_ptr<RemoteDesktopSession> session)
    : session_(std::move(session)) {}

bool RemoteDesktopTrustChecker::isTrusted() const {
    return session_->state() == RemoteDesktopSession::State::started;
}

void RemoteDesktopTrustChecker::requestTrust() {
    session_->start();
}

} // namespace pelto
