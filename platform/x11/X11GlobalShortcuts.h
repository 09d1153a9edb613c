#pragma once

#include "platform/GlobalShortcuts.h"

#include <memory>

namespace pelto {

// Global shortcuts as passive key grabs on the root window (one grab per Caps Lock / Num Lock
// combination, so the chord works whatever the lock state), read from Qt's event loop through a
// native event filter. A chord another client already grabbed fails with BadAccess (10).
class X11GlobalShortcuts final : public GlobalShortcuts {
public:
    X11GlobalShortcuts();
    // Releases every grab that is still held.
    ~X11GlobalShortcuts() override;

    int installHandler(Handler handler) override;
    void removeHandler() override;
    int registerShortcut(const KeyChord& chord, HotKeyID id) override;
    void unregisterShortcut(HotKeyID id) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pelto
