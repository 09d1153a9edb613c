#pragma once

// The generated layer-shell header names an argument `namespace`, a C++ keyword: include it
// through this header, which renames that argument while the header is read. Everything the
// generated header includes comes first, so nothing else sees the rename.
#include "xdg-shell-client-protocol.h"

#include <stdint.h>
#include <wayland-client.h>

#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
