#pragma once

#include <string_view>

namespace pelto {

// Texts whose original wording names a macOS place, key or framework. Pelto on Linux
// says the same thing in Linux terms; each entry keeps the original beside the text we
// show, so every replacement can be reviewed in this one table.
struct PlatformText {
    std::string_view original;
    std::string_view text;
};

inline constexpr PlatformText dataDirectoryUnavailableText{
    "Unable to resolve the Application Support directory.",
    "Unable to resolve the XDG data directory.",
};

} // namespace pelto
