#pragma once

namespace pelto {

// Registers the app's compiled-in resources (the tray glyph); safe to call more than once. A
// static library's resources are not registered by themselves.
void registerAppResources();

} // namespace pelto
