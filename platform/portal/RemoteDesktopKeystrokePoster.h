#pragma once

#include "RemoteDesktopSession.h"
#include "platform/KeystrokePoster.h"
#include "platform/TrustChecker.h"

#include <memory>

namespace pelto {

// Posts the paste chord through a remote desktop portal session, by keysym: Control_L, Shift_L
// and v are in every layout (the desktop drops keysyms its layout lacks, which is why the value
// itself goes by the clipboard). The keys the user still holds cannot be read through the portal,
// so none are released first.
class RemoteDesktopKeystrokePoster final : public KeystrokePoster {
public:
    explicit RemoteDesktopKeystrokePoster(std::shared_ptr<RemoteDesktopSession> session);
    // False, and nothing posted, until the session has started.
    bool postPasteChord(PasteChord chord) override;

private:
    std::shared_ptr<RemoteDesktopSession> session_;
};

// Trusted while the portal session runs; asking for trust starts it, which shows the desktop's
// own consent prompt.
class RemoteDesktopTrustChecker final : public TrustChecker {
public:
    explicit RemoteDesktopTrustChecker(std::shared_ptr<RemoteDesktopSession> session);
    bool isTrusted() const override;
    void requestTrust() override;

private:
    std::shared_ptr<RemoteDesktopSession> session_;
};

} // namespace pelto
