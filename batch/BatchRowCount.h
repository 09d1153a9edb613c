#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace pelto {

// How many records the batch window makes: asked for by "batch N" in the palette, by
// `pelto open batch N` and by the window's own Records field. Headless batches have no cap.
inline constexpr int defaultBatchRowCount = 10;
inline constexpr int minimumBatchRowCount = 1;
inline constexpr int maximumBatchRowCount = 1000;

inline int clampBatchRowCount(long long rows) {
    return static_cast<int>(
        std::clamp<long long>(rows, minimumBatchRowCount, maximumBatchRowCount));
}

// A whole number (an optional sign, then digits), clamped to the window's range; a number of
// any length counts, clamped by its sign. Nothing for any other text, surrounding spaces
// included.
inline std::optional<int> readBatchRowCount(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
        return negative ? minimumBatchRowCount : maximumBatchRowCount;
    }
    return clampBatchRowCount(negative ? -value : value);
}

} // namespace pelto
