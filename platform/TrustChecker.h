#pragma once

namespace pelto {

// Whether this session may post synthetic input to other applications ("Accessibility" in
// Pelto's words). On X11 that is the XTEST extension of the X server.
class TrustChecker {
public:
    virtual ~TrustChecker() = default;
    // Never prompts.
    virtual bool isTrusted() const = 0;
    // Asks the desktop to grant the permission, where it has a way to ask; otherwise explains in
    // the log why there is none.
    virtual void requestTrust() = 0;
};

} // namespace pelto
