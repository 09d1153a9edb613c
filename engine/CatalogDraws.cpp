/*
 * Turns day numbers, Unix seconds and record indexes into date and time texts, zone offsets and
 * serial numbers. Days since 1970-01-01 are the common currency: calendar fields are derived from
 * them through std::chrono and converted back the same way. appendDateTime does not look up a
 * zone, so its offset has to come from the caller, for instance from zoneOffsetMinutes for the
 * same instant. With a seed, neither the clock nor the secure random source is used here. The only
 * state kept between calls is the block table in recordSerial.
 */
#include "CatalogDraws.h"

#include "LocalizedMockCatalog.h"

#include <array>
#include <numeric>

namespace pelto::draws {

namespace {

using namespace std::chrono;

year_month_day civil(std::int64_t day) {
    return year_month_day{sys_days{days{day}}};
}

std::int64_t dayNumber(const year_month_day& date) {
    return sys_days{date}.time_since_epoch().count();
}

// Writes only the last two digits, so larger values must be split first, as appendDay does with
// the year: 2024 becomes 20 and 24.
void appendTwo(std::string& out, unsigned value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// The Unix time of 00:00 UTC of the n-th (or the last, n = 0) given weekday of a month.
std::int64_t weekdayOfMonth(int yearValue, unsigned monthValue, unsigned weekday, unsigned n) {
    // Weekday 0 is Sunday.
    const year y{yearValue};
    const month m{monthValue};
    sys_days day = n == 0 ? sys_days{y / m / weekday_last{std::chrono::weekday{weekday}}}
                          : sys_days{y / m / std::chrono::weekday{weekday}[n]};
    return day.time_since_epoch().count() * 86400;
}

// Offsets are minutes east of UTC, so American zones are negative; daylight time adds 60 to them.
struct Zone {
    std::string_view name;
    int standardMinutes;
    enum class Rule { none, european, american } rule;
};

// The first entry also serves names that are not in the table, so its position matters.
constexpr std::array zones{
    Zone{"Europe/Berlin", 60, Zone::Rule::european},
    Zone{"Europe/Istanbul", 180, Zone::Rule::none},
    Zone{"America/New_York", -300, Zone::Rule::american},
    Zone{"America/Detroit", -300, Zone::Rule::american},
    Zone{"America/Indiana/Indianapolis", -300, Zone::Rule::american},
    Zone{"America/Kentucky/Louisville", -300, Zone::Rule::american},
    Zone{"America/Chicago", -360, Zone::Rule::american},
    Zone{"America/Denver", -420, Zone::Rule::american},
    Zone{"America/Boise", -420, Zone::Rule::american},
    Zone{"America/Phoenix", -420, Zone::Rule::none},
    Zone{"America/Los_Angeles", -480, Zone::Rule::american},
    Zone{"America/Anchorage", -540, Zone::Rule::american},
    Zone{"Pacific/Honolulu", -600, Zone::Rule::none},
};

} // namespace

std::int64_t today(const GenerationContext& context) {
    if (context.seed) {
        return seededToday;
    }
    return floor<days>(system_clock::now()).time_since_epoch().count();
}

void appendDay(std::string& out, std::int64_t day) {
    const auto date = civil(day);
    const auto y = static_cast<unsigned>(static_cast<int>(date.year()));
    appendTwo(out, y / 100);
    appendTwo(out, y % 100);
    out.push_back('-');
    appendTwo(out, static_cast<unsigned>(date.month()));
    out.push_back('-');
    appendTwo(out, static_cast<unsigned>(date.day()));
}

void appendTimeOfDay(std::string& out, std::int64_t second) {
    // Expects 0 to 86399; 3661 gives 01:01:01.
    const auto s = static_cast<unsigned>(second);
    appendTwo(out, s / 3600);
    out.push_back(':');
    appendTwo(out, s / 60 % 60);
    out.push_back(':');
    appendTwo(out, s % 60);
}

void appendDateTime(std::string& out, std::int64_t unixSeconds, int offsetMinutes) {
    const std::int64_t local = unixSeconds + std::int64_t{offsetMinutes} * 60;
    // Rounds down, where plain division would round towards zero. Second -1 gives day -1 and
    // leaves 86399, shown as 1969-12-31T23:59:59.
    const std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    appendDay(out, day);
    out.push_back('T');
    appendTimeOfDay(out, local - day * 86400);
    out.push_back(offsetMinutes < 0 ? '-' : '+');
    // The sign is already written, so the digits come from the magnitude: -210 gives -03:30.
    const auto magnitude =
        static_cast<unsigned>(offsetMinutes < 0 ? -offsetMinutes : offsetMinutes);
    appendTwo(out, magnitude / 60);
    out.push_back(':');
    appendTwo(out, magnitude % 60);
}

int zoneOffsetMinutes(std::string_view zoneName, std::int64_t unixSeconds) {
    const Zone* zone = &zones[0];
    for (const auto& candidate : zones) {
        if (candidate.name == zoneName) {
            zone = &candidate;
        }
    }
    if (zone->rule == Zone::Rule::none) {
        return zone->standardMinutes;
    }
    const std::int64_t day = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
    // The UTC year is enough: near New Year, where the local year can differ, both candidate years
    // give standard time.
    const int y = static_cast<int>(civil(day).year());
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (zone->rule == Zone::Rule::european) {
        // From 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October.
        start = weekdayOfMonth(y, 3, 0, 0) + 3600;
        end = weekdayOfMonth(y, 10, 0, 0) + 3600;
    } else {
        // From 02:00 local standard time on the second Sunday of March to 02:00 local
        // daylight time on the first Sunday of November.
        start = weekdayOfMonth(y, 3, 0, 2) + 7200 - zone->standardMinutes * 60;
        // 02:00 daylight time is 01:00 standard time, hence 3600. For New York (-300) the change
        // falls at 3600 + 18000 seconds, 06:00 UTC.
        end = weekdayOfMonth(y, 11, 0, 1) + 3600 - zone->standardMinutes * 60;
    }
    // The start second already has daylight time, the end second no longer does.
    return unixSeconds >= start && unixSeconds < end ? zone->standardMinutes + 60
                                                     : zone->standardMinutes;
}

int yearsBetween(std::int64_t fromDay, std::int64_t toDay) {
    const auto from = civil(fromDay);
    const auto to = civil(toDay);
    int years = static_cast<int>(to.year()) - static_cast<int>(from.year());
    // Takes a year off when the anniversary is still ahead: 2000-06-15 to 2024-06-14 is 23 years.
    if (std::pair(static_cast<unsigned>(to.month()), static_cast<unsigned>(to.day())) <
        std::pair(static_cast<unsigned>(from.month()), static_cast<unsigned>(from.day()))) {
        --years;
    }
    return years;
}

std::int64_t yearsBefore(std::int64_t day, int years) {
    auto date = civil(day);
    year_month_day earlier{date.year() - std::chrono::years{years}, date.month(), date.day()};
    // Month and day are kept, so only 29 February can fail, when the target year is no leap year.
    if (!earlier.ok()) {
        earlier = year_month_day{earlier.year(), earlier.month(), std::chrono::day{28}};
    }
    return dayNumber(earlier);
}

std::uint64_t recordSerial(const GenerationContext& context, std::uint64_t salt) {
    // Without a seed, neither the record index nor the salt plays a part.
    if (!context.seed) {
        return secureRandomBelow(10000);
    }
    // Blocks [0, 10^4), [10^4, 10^5), [10^5, 10^6), ...: multipliers near the golden section
    // of each block's size and prime to it, worked out once.
    struct Block {
        std::uint64_t low;
        std::uint64_t size;
        std::uint64_t multiplier;
    };
    static const auto blocks = [] {
        std::array<Block, 15> made{};
        std::uint64_t low = 0;
        std::uint64_t high = 10000;
        for (auto& block : made) {
            block.low = low;
            block.size = high - low;
            block.multiplier =
                static_cast<std::uint64_t>(static_cast<double>(block.size) * 0.6180339887);
            // Sharing no factor with the size is what makes the multiplication a bijection. The
            // first block starts at 6180, which shares 20 with 10000, and settles on 6181.
            while (std::gcd(block.multiplier, block.size) != 1) {
                ++block.multiplier;
            }
            low = high;
            high *= 10;
        }
        return made;
    }();
    const auto index = static_cast<std::uint64_t>(context.recordIndex);
    // Indexes from 10^18 on stay in the last block, beyond the range in which numbers are
    // distinct.
    const Block* block = &blocks.back();
    for (const auto& candidate : blocks) {
        if (index < candidate.low + candidate.size) {
            block = &candidate;
            break;
        }
    }
    // The shift is the same for the whole block, so it rotates the order without causing
    // duplicates. With shift 100, record 3 gets (3 * 6181 + 100) % 10000 = 8643.
    const std::uint64_t shift = mixHash(*context.seed ^ salt) % block->size;
    // (a * i + b) mod n in 128 bits, since a * i passes 2^64 from the block of 10^10 on.
    __extension__ using Wide = unsigned __int128;
    const Wide product = Wide{block->multiplier} * (index - block->low);
    // Adding the block's start keeps the result inside the block, so numbers of different blocks
    // cannot meet.
    return block->low + static_cast<std::uint64_t>((product + shift) % block->size);
}

} // namespace pelto::draws
