#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelto {

// Strict standard base64 (with "=" padding, no white space): the bytes, or nothing when the
// text is not exactly that.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

} // namespace pelto
