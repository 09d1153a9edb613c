#pragma once

// Helpers shared by the code-made providers: one 64-bit draw per value, split into parts,
// and the number, date and time texts they append.

#include "GenerationContext.h"
#include "Random.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelto::draws {

// The cell's draw for `key`: the seeded hash, or fresh secure bits.
inline std::uint64_t cell(const GenerationContext& context, const StableKey& key) {
    return context.seed ? seededHash(context, key) : secureRandom64();
}

// The record's draw for `key`, the same in every field of the record.
inline std::uint64_t record(const GenerationContext& context, const StableKey& key) {
    if (!context.seed) {
        return secureRandom64();
    }
    return mixHash(key.appendedTo(stableRecordHash(*context.seed, context.recordIndex)));
}

// The n-th independent part of a draw.
inline std::uint64_t part(std::uint64_t draw, std::uint64_t n) {
    return mixHash(draw + n * 0x9E3779B97F4A7C15ULL);
}

inline std::uint64_t below(std::uint64_t draw, std::uint64_t count) {
    return draw % count;
}

inline void appendDecimal(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// At least `width` digits, zeros in front (after the sign).
inline void appendPadded(std::string& out, std::int64_t value, int width) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
    std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
    if (value < 0) {
        out.push_back('-');
        digits.remove_prefix(1);
        --width;
    }
    if (static_cast<int>(digits.size()) < width) {
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    out.append(digits);
}

// `count` decimal digits of the draw, the first one from `firstDigits` (e.g. "123456789").
inline void appendDigits(std::string& out, std::uint64_t draw, int count,
                         std::string_view firstDigits = "0123456789") {
    for (int i = 0; i < count; ++i) {
        if (i % 18 == 0 && i > 0) {
            draw = part(draw, static_cast<std::uint64_t>(i));
        }
        if (i == 0) {
            out.push_back(firstDigits[draw % firstDigits.size()]);
            draw /= firstDigits.size();
        } else {
            out.push_back(static_cast<char>('0' + draw % 10));
            draw /= 10;
        }
    }
}

// A fixed-point number with `decimals` places, e.g. 52.5213 from 525213 and 4.
inline void appendFixed(std::string& out, std::int64_t scaled, int decimals) {
    if (scaled < 0) {
        out.push_back('-');
        scaled = -scaled;
    }
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) {
        unit *= 10;
    }
    appendDecimal(out, scaled / unit);
    out.push_back('.');
    appendPadded(out, scaled % unit, decimals);
}

// Today as days since 1970-01-01: seededToday for seeded contexts, else the UTC date.
std::int64_t today(const GenerationContext& context);

// "YYYY-MM-DD" of a day since 1970-01-01 (years 1000 to 9999).
void appendDay(std::string& out, std::int64_t day);
// "HH:MM:SS" of a second of the day.
void appendTimeOfDay(std::string& out, std::int64_t second);
// "YYYY-MM-DDTHH:MM:SS+HH:MM" of a Unix time shown at `offsetMinutes` from UTC.
void appendDateTime(std::string& out, std::int64_t unixSeconds, int offsetMinutes);

// The offset from UTC, in minutes, of an IANA zone of the locales' cities at a Unix time
// (their standard offsets and daylight-saving rules of today).
int zoneOffsetMinutes(std::string_view zone, std::int64_t unixSeconds);

// Whole years from one day to a later one.
int yearsBetween(std::int64_t fromDay, std::int64_t toDay);
// The day `years` years before `day` (29 February becomes 28 February).
std::int64_t yearsBefore(std::int64_t day, int years);

// A number that no other record of the run shares (for record indexes from 0 to 10^18):
// records below 10^4 get 0 to 9999, those from 10^k to 10^(k+1) a number of that range,
// each range shuffled by a bijection that depends on the seed and the salt.
std::uint64_t recordSerial(const GenerationContext& context, std::uint64_t salt);

} // namespace pelto::draws
