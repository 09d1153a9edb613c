/*
 * Decodes base64 four characters at a time, each group giving three bytes, or fewer in a padded
 * last group. Empty text gives an empty vector, not a failure.
 */
#include "Base64.h"

namespace pelto {

namespace {

int value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is counted in the last group only; an "=" anywhere else reaches value() and is
        // rejected.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Catches "AB=C", where the single "=" is not at the end.
        if (padding == 1 && text[i + 2] == '=') {
            return std::nullopt;
        }
        std::uint32_t group = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            const int v = j >= 4 - padding ? 0 : value(c);
            if (v < 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // For "TQ==", T is 19 and Q is 16, so the top eight bits give 77, the letter M, and both
        // other bytes are left out.
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
    }
    return bytes;
}

} // namespace pelto
