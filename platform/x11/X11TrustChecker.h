#pragma once

#include "platform/TrustChecker.h"

namespace pelto {

// Trusted when the X server offers the XTEST extension, through which the paste chord is posted.
class X11TrustChecker final : public TrustChecker {
public:
    bool isTrusted() const override;
    // X11 has nothing to ask: the extension is part of the server's configuration. Logs that.
    void requestTrust() override;
};

} // namespace pelto
