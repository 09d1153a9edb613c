#pragma once

// Helpers shared by the renderers (not part of the library's interface).

#include <unicode/utf8.h>

#include <string>
#include <string_view>

namespace pelto::output {

// Appends text, writing each ill-formed UTF-8 sequence as U+FFFD so that every
// output format stays well-formed whatever a value holds. ASCII bytes for which
// `special` holds go through `escape`; runs of other bytes are copied in bulk.
template <class Special, class Escape>
void appendUTF8(std::string& out, std::string_view text, Special special, Escape escape) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t runStart = 0;
    const auto flush = [&](int32_t end) {
        out.append(text.data() + runStart, static_cast<std::size_t>(end - runStart));
    };
    while (i < length) {
        const uint8_t byte = bytes[i];
        if (byte < 0x80) {
            if (special(static_cast<char>(byte))) {
                flush(i);
                escape(out, static_cast<char>(byte));
                runStart = i + 1;
            }
            ++i;
            continue;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            flush(start);
            out.append("\xEF\xBF\xBD");
            runStart = i;
        }
    }
    flush(length);
}

inline void appendUTF8(std::string& out, std::string_view text) {
    appendUTF8(
        out, text, [](char) { return false; }, [](std::string&, char) {});
}

void appendJSONString(std::string& out, std::string_view text);
void appendCSVCell(std::string& out, std::string_view text);
void appendQuoted(std::string& out, std::string_view text, char quote);

} // namespace pelto::output
