#pragma once

#include "platform/KeystrokePoster.h"

namespace pelto {

// Posts the paste chord through the XTEST extension to the window with the keyboard focus.
class X11KeystrokePoster final : public KeystrokePoster {
public:
    bool postPasteChord(PasteChord chord) override;
    bool postKeys(const std::vector<KeyStroke>& keys) override;
};

} // namespace pelto
