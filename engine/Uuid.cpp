/*
 * Converts UUIDs between 16 bytes, two 64-bit halves and the 36-character dashed text. The bytes
 * are kept in the order in which their digits are written, so parsing and writing both run
 * straight through them. Parsing accepts either letter case and writing gives upper case.
 */
#include "Uuid.h"

#include <array>
#include <cstring>

namespace pelto {

namespace {

constexpr bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    Uuid uuid;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        auto& byte = uuid.bytes[nibble / 2];
        // The first digit of a pair overwrites the byte with its high half, and the second is
        // merged in: for "3F", 0x30 and then 0x3F.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
        ++nibble;
    }
    return uuid;
}

Uuid Uuid::fromHalves(std::uint64_t high, std::uint64_t low) {
    Uuid uuid;
    // On a little-endian machine the swap puts the most significant byte first in memory, so a
    // high half of 0x0011223344556677 starts the text with "00112233-4455-6677".
    const std::uint64_t halves[] = {__builtin_bswap64(high), __builtin_bswap64(low)};
    static_assert(sizeof(halves) == sizeof(uuid.bytes));
    std::memcpy(uuid.bytes.data(), halves, sizeof(halves));
    return uuid;
}

// Writes 36 characters, 32 digits and four dashes, without a terminating zero; the caller must
// provide that room.
void Uuid::writeUppercase(char* out) const {
    // Two digits per byte from one table: this runs for every UUID of a batch.
    static constexpr auto pairs = [] {
        constexpr char digits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i] = {digits[i >> 4], digits[i & 0x0F]};
        }
        return table;
    }();
    // Writes bytes from up to but not including to, and moves out past their digits, ready for the
    // next dash.
    const auto put = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            std::memcpy(out, pairs[bytes[i]].data(), 2);
            out += 2;
        }
    };
    put(0, 4);
    *out++ = '-';
    put(4, 6);
    *out++ = '-';
    put(6, 8);
    *out++ = '-';
    put(8, 10);
    *out++ = '-';
    put(10, 16);
}

std::string Uuid::uppercaseString() const {
    std::string text(36, '\0');
    writeUppercase(text.data());
    return text;
}

} // namespace pelto
