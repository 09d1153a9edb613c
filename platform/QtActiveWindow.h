#pragma once

#include "ActiveWindow.h"

#include <QMetaObject>

namespace pelto {

// The active window as far as a desktop tells an ordinary client, which on Wayland is only
// whether one of its own windows has the keyboard focus. Any other application's window is
// reported as the one window with id 0 and no names: somebody else has the focus, and a paste
// goes there.
class QtActiveWindow final : public ActiveWindow {
public:
    QtActiveWindow() = default;
    ~QtActiveWindow() override;

    std::optional<WindowIdentity> activeWindow() const override;
    bool watchActivations(std::function<void()> changed) override;

private:
    QMetaObject::Connection watch_;
};

} // namespace pelto
