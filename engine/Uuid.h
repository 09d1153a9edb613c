#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// A 128-bit identifier. Written as upper-case canonical 8-4-4-4-12 text, read in either case.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // Parses canonical text (hex digits in either case, dashes at 8-4-4-4-12); nothing else.
    static std::optional<Uuid> parse(std::string_view text);
    // Builds the identifier from two 64-bit halves, each stored big-endian.
    static Uuid fromHalves(std::uint64_t high, std::uint64_t low);

    std::string uppercaseString() const;
    // Writes the 36 characters of the canonical text to out.
    void writeUppercase(char* out) const;

    friend auto operator<=>(const Uuid&, const Uuid&) = default;
    friend bool operator==(const Uuid&, const Uuid&) = default;
};

} // namespace pelto

template <> struct std::hash<pelto::Uuid> {
    std::size_t operator()(const pelto::Uuid& uuid) const noexcept {
        std::uint64_t h = 0;
        for (std::uint8_t byte : uuid.bytes) {
            h = h * 31 + byte;
        }
        return static_cast<std::size_t>(h);
    }
};
