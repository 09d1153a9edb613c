#pragma once

#include "Platform.h"

namespace pelto {

// Fills in the backends of a Wayland session, capability by capability: for each, the first way
// this compositor and its portals offer, and the report of what was tried (SessionCapabilities).
// Portal answers come later; the report changes then.
void createWaylandPlatform(Platform& platform);

} // namespace pelto
