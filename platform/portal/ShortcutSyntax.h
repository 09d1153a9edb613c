#pragma once

#include "platform/GlobalShortcuts.h"

#include <QString>

#include <optional>

namespace pelto {

// A key chord in the syntax each desktop's shortcut settings use. Each gives nothing for a key it
// has no name for (the same keys KeyChord accepts but no desktop binds, such as media keys).

// The XKB keysym name of the chord's key: "m", "F5", "space", "Return".
std::optional<QString> keysymName(Qt::Key key);
// The shortcuts portal's trigger: "LOGO+SHIFT+m".
std::optional<QString> portalTrigger(const KeyChord& chord);
// sway's bindsym key combination: "Mod4+Shift+m".
std::optional<QString> swayKeyCombination(const KeyChord& chord);
// A GTK accelerator as GNOME's keybinding settings store it: "<Super><Shift>m".
std::optional<QString> gnomeAccelerator(const KeyChord& chord);

} // namespace pelto
