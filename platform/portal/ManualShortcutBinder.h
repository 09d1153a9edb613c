#pragma once

#include "platform/ShortcutBinder.h"

namespace pelto {

// Every desktop: the command to bind by hand in its keyboard settings.
class ManualShortcutBinder final : public ShortcutBinder {
public:
    bool canBind() const override { return false; }
    // Fails, from the event loop, with the instructions as the message.
    void bind(const DesktopBinding& binding, Done done) override;
    QString instructions(const DesktopBinding& binding) const override;
};

} // namespace pelto
