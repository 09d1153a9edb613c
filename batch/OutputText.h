#pragma once

// Helpers shared by the renderers (not part of the library's interface).

#include <unicode/utf8.h>

#include <string>
#include <string_view>

namespace pelto::output {

// Appends text, writing each ill-formed UTF-8 sequence as U+FFFD so that every
// output format stays well-formed whatever a value holds. `escape` is called for
// each ASCII byte and returns false when it did not append the byte itself.
template <class Escape> void appendUTF8(std::string& out, std::string_view text, Escape escape) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            if (!escape(out, static_cast<char>(bytes[i]))) {
                out.push_back(static_cast<char>(bytes[i]));
            }
            ++i;
            continue;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
}

inline void appendUTF8(std::string& out, std::string_view text) {
    appendUTF8(out, text, [](std::string&, char) { return false; });
}

void appendJSONString(std::string& out, std::string_view text);
void appendCSVCell(std::string& out, std::string_view text);
void appendQuoted(std::string& out, std::string_view text, char quote);

} // namespace pelto::output
