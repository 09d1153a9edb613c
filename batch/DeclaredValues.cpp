/*
 * Makes values for a field from what its source declares about it (kind, bounds, lengths, format,
 * enum values), and checks whether a given text would fit the same declaration.
 * declaredValueGenerator works the declaration out once into a tree of makers, one per field,
 * member or array element, and the returned generator walks that tree for each cell without
 * changing it. Ordinary cells come from a hash of the context and the maker's path, or from secure
 * random bits when there is no seed; key fields mostly count by record index instead.
 * declaredDistinctRecords tells how far that counting goes, so its ranges have to match the
 * maker's.
 */
#include "DeclaredValues.h"

#include "BatchOutput.h"
#include "engine/Random.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace pelto {

namespace {

using Int = std::int64_t;

// Plain English words for text that nothing else claims: short, ASCII, nothing to escape.
constexpr std::array<std::string_view, 48> words{
    "amber",  "anchor", "aspen",   "birch",  "breeze",  "canyon",  "cedar",   "cobalt",
    "coral",  "delta",  "ember",   "falcon", "fern",    "garnet",  "glacier", "harbor",
    "hazel",  "indigo", "island",  "jasper", "juniper", "kestrel", "lagoon",  "lantern",
    "linen",  "maple",  "meadow",  "meteor", "nectar",  "oak",     "onyx",    "orchid",
    "pebble", "pine",   "prairie", "quartz", "raven",   "river",   "saffron", "sierra",
    "spruce", "summit", "thistle", "tundra", "umber",   "velvet",  "willow",  "zephyr"};

// Each has the sign, hours, colon and minutes that isDateTimeText expects of an offset.
constexpr std::array<std::string_view, 7> offsets{"+00:00", "+01:00", "+02:00", "+03:00",
                                                  "-05:00", "-08:00", "+05:30"};

// Days from 1970-01-01 to the civil date (proleptic Gregorian), and back.
Int daysFromCivil(Int y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // comes last.
    y -= m <= 2;
    // Rounds down for negative years too, so the year within its 400-year era stays between 0 and
    // 399.
    const Int era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and the day in it 135080,
    // so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<Int>(doe) - 719468;
}

// Undoes daysFromCivil step by step, with the same shift and the same eras. A change to one needs
// the matching change in the other.
void appendCivil(std::string& out, Int days) {
    days += 719468;
    const Int era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out before dividing by 365; without that, the last days of an era would
    // land in a year too late.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    Int y = static_cast<Int>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the month counted from March (0 to 11) back into a calendar month: 0 is March, 10 is
    // January.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year that daysFromCivil took them from.
    y += m <= 2;
    char buffer[16];
    const int n =
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    out.append(buffer, static_cast<std::size_t>(n));
}

// Expects 0 to 86399, which the callers ensure with a remainder: 3661 is written as 01:01:01.
void appendTime(std::string& out, Int seconds) {
    char buffer[16];
    const int n = std::snprintf(
        buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    out.append(buffer, static_cast<std::size_t>(n));
}

void appendInt(std::string& out, Int value) {
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    out.append(buffer, static_cast<std::size_t>(n));
}

// The value with `scale` digits after the point, from a count of 10^-scale units.
void appendUnits(std::string& out, Int units, int scale, int writtenScale) {
    // The sign is written apart from the digits, because the whole part may be zero: -5 units at
    // scale 2 must read -0.05. Negative units from decimalLayout go no lower than -10^18, so the
    // negation fits.
    if (units < 0) {
        out.push_back('-');
        units = -units;
    }
    Int factor = 1;
    for (int i = 0; i < scale; ++i) {
        factor *= 10;
    }
    appendInt(out, units / factor);
    if (writtenScale > 0) {
        out.push_back('.');
        char buffer[24];
        // Padded with zeros to the full scale, or 5 units at scale 2 would read 0.5 instead of
        // 0.05.
        const int n = std::snprintf(buffer, sizeof buffer, "%0*lld", scale,
                                    static_cast<long long>(units % factor));
        out.append(buffer, static_cast<std::size_t>(n));
        // Needs writtenScale to be at least scale. With 6 drawn digits and 8 written, 1234567
        // units become 1.23456700.
        out.append(static_cast<std::size_t>(writtenScale - scale), '0');
    }
}

constexpr std::string_view hexDigits = "0123456789abcdef";

void appendHexByte(std::string& out, unsigned byte) {
    out.push_back(hexDigits[byte >> 4 & 0xF]);
    out.push_back(hexDigits[byte & 0xF]);
}

// The digits come out lowest first and are then written in reverse. Sixteen places are enough, as
// 64 bits need at most 13, and the do loop gives 0 a digit of its own. 35 is "z" and 36 is "10".
void appendBase36(std::string& out, Int signedValue) {
    auto value = static_cast<std::uint64_t>(signedValue);
    char buffer[16];
    int n = 0;
    do {
        buffer[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
        value /= 36;
    } while (value > 0);
    while (n > 0) {
        out.push_back(buffer[--n]);
    }
}

// Converting a double outside the range of the integer type is undefined, so the ends are caught
// first. The negated comparison also catches NaN, which gives the smallest value.
Int clampToInt(double value) {
    if (!(value > -9.2e18)) {
        return std::numeric_limits<Int>::min();
    }
    if (!(value < 9.2e18)) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

// The integers a field may hold: its type's range narrowed by its bounds; without bounds, a
// range that reads like real data (1 to 10,000, or as far as the type goes).
IntegerRange integerRange(const FieldDeclaration& d, Int defaultUpper) {
    // The type's own range is the outer limit; the bounds below only narrow it.
    IntegerRange range = integerTypeRange(d);
    const IntegerRange type = range;
    if (d.minimum) {
        // Rounds inwards: a minimum of 2.5 gives 3 whether or not it is exclusive. Only a bound
        // that is itself whole needs the extra step, so an exclusive 2 also gives 3.
        Int lower = clampToInt(std::ceil(*d.minimum));
        if (d.exclusiveMinimum && static_cast<double>(lower) <= *d.minimum) {
            ++lower;
        }
        range.lower = std::max(range.lower, lower);
    } else {
        // Without a minimum the values start at 1, or at the type's largest value if that is
        // smaller.
        range.lower = std::max<Int>(range.lower, std::min<Int>(1, type.upper));
    }
    if (d.maximum) {
        Int upper = clampToInt(std::floor(*d.maximum));
        if (d.exclusiveMaximum && static_cast<double>(upper) >= *d.maximum) {
            --upper;
        }
        range.upper = std::min(range.upper, upper);
    } else if (range.lower <= defaultUpper) {
        // Without a maximum the range ends at the default, or at the lower bound if the two would
        // cross.
        range.upper = std::min(range.upper, std::max(defaultUpper, range.lower));
    } else {
        // A minimum above the default gets a window of that size: from 50000 with a default of
        // 10000, up to 60000 if the type allows it. Keys pass the largest integer as the default
        // and so never reach this sum.
        range.upper = std::min(range.upper, range.lower + defaultUpper);
    }
    if (range.upper < range.lower) {
        // Contradictory bounds shrink to the single lower value, so the draw and the sequence get
        // a range in order.
        range.upper = range.lower;
    }
    return range;
}

Int drawIn(const GenerationContext& context, const StableKey& key, IntegerRange range) {
    return randomInt(context, key, range.lower, range.upper);
}

// A record's place in a sequence over the range, wrapping past its end.
Int sequenceIn(Int recordIndex, IntegerRange range) {
    // Subtracted as unsigned numbers, because the distance between two signed 64-bit values may
    // not fit a signed one. It is one less than the number of values.
    const auto width =
        static_cast<std::uint64_t>(range.upper) - static_cast<std::uint64_t>(range.lower);
    // Records before record 0 (--first-row -7) count on from the other end, still in turn.
    auto offset = static_cast<std::uint64_t>(recordIndex);
    // For the full 64-bit range, width + 1 would wrap to 0 and the remainder would divide by it;
    // there the index needs no wrapping. Over 1 to 5, record 7 gives 7 % 5 = 2 and so the value 3.
    if (width != std::numeric_limits<std::uint64_t>::max()) {
        offset %= width + 1;
    }
    return static_cast<Int>(static_cast<std::uint64_t>(range.lower) + offset);
}

struct DecimalLayout {
    int scale = 2;            // digits after the point, as declared
    int drawnScale = 2;       // the digits drawn (at most 6), the rest written as zeros
    IntegerRange units{0, 0}; // in 10^-drawnScale
};

double power10(int n) {
    return std::pow(10.0, n);
}

DecimalLayout decimalLayout(const FieldDeclaration& d, bool exact) {
    DecimalLayout layout;
    int precision = 0;
    if (exact) {
        // A precision without a scale means whole numbers, as in SQL; with neither, two digits are
        // used.
        layout.scale = d.scale.value_or(d.precision ? 0 : 2);
        precision = d.precision.value_or(12);
    } else {
        // Floating-point kinds ignore a declared precision and scale and get two decimals.
        layout.scale = 2;
        precision = 12;
    }
    layout.scale = std::clamp(layout.scale, 0, 30);
    layout.drawnScale = std::min(layout.scale, 6);
    // At most 12 digits before the point and 6 drawn after it keep a count of units near 10^18,
    // within 64 bits.
    const int integerDigits = std::clamp(precision - layout.scale, 0, 12);
    const double factor = power10(layout.drawnScale);
    // The largest magnitude the type holds, in drawn units.
    const double typeMax = power10(integerDigits) * factor - 1;
    // All limits from here on are in drawn units. Precision 5 with scale 2 has a type maximum of
    // 99999 units, so without bounds the values run from 0.00 to 999.99.
    double lower = 0;
    double upper = std::min(typeMax, 1000 * factor);
    if (d.minimum) {
        // An exclusive bound moves by one unit: above 0 at scale 2 starts at 0.01.
        lower = std::max(-typeMax, std::ceil(*d.minimum * factor + (d.exclusiveMinimum ? 1 : 0)));
        if (!d.maximum) {
            // A minimum alone keeps a span of 1000 above it, so 5000 gives 5000 to 6000 where the
            // type allows it.
            upper = std::min(typeMax, std::max(upper, lower + 1000 * factor));
        }
    }
    if (d.maximum) {
        upper = std::min(typeMax, std::floor(*d.maximum * factor - (d.exclusiveMaximum ? 1 : 0)));
        // A maximum below zero would cross the default lower end, so the span moves down: at most
        // -10 gives -1010 to -10.
        if (!d.minimum && upper < lower) {
            lower = std::max(-typeMax, upper - 1000 * factor);
        }
    }
    if (d.isUnsigned) {
        lower = std::max(lower, 0.0);
    }
    // Bounds that leave nothing between them give one value, the lower one.
    if (upper < lower) {
        upper = lower;
    }
    layout.units = {clampToInt(lower), clampToInt(upper)};
    return layout;
}

// Text of `words`, made to fit [minLength, maxLength] characters.
struct TextLayout {
    Int minLength = 0;
    Int maxLength = 0; // 0: no limit
};

void appendWords(std::string& out, const GenerationContext& context, std::uint64_t hash,
                 TextLayout layout) {
    const std::size_t start = out.size();
    // Without a declared limit the text stays within 24 characters, unless a longer minimum asks
    // for more.
    const Int limit = layout.maxLength > 0 ? layout.maxLength : 24;
    const int count = 1 + static_cast<int>(hash % 3);
    // One to three words, and more while the text is shorter than the minimum.
    for (int i = 0; i < count || static_cast<Int>(out.size() - start) < layout.minLength; ++i) {
        // Moves the hash on for each word, so one cell's hash gives a repeatable series of words.
        hash = mixHash(hash + 0x9E3779B97F4A7C15ULL);
        const std::string_view word = words[hash % words.size()];
        // Cannot go below zero: the loop ends as soon as the text reaches the limit.
        const std::size_t room = static_cast<std::size_t>(limit) - (out.size() - start);
        // Stops before a word that would be cut, once the minimum is met. The first word goes in
        // whatever its length and may be cut below.
        if (i > 0 && room < word.size() + 1 &&
            static_cast<Int>(out.size() - start) >= layout.minLength) {
            break;
        }
        if (i > 0) {
            out.push_back(' ');
        }
        out.append(word);
        if (static_cast<Int>(out.size() - start) >= limit) {
            break;
        }
    }
    (void)context;
    // Cutting by bytes is fine here, since the words are ASCII and a byte is a character.
    if (static_cast<Int>(out.size() - start) > limit) {
        out.resize(start + static_cast<std::size_t>(limit));
    }
    // Reached when the minimum is above the default limit: with a minimum of 40 and no maximum,
    // the words end at 24 characters and the rest is filled up.
    while (static_cast<Int>(out.size() - start) < layout.minLength) {
        out.push_back('x');
    }
}

struct Maker;
using MakerPtr = std::shared_ptr<const Maker>;

// One field's value maker: the declaration worked out once, then a draw per cell.
struct Maker {
    DeclaredKind kind = DeclaredKind::none;
    // Set only for a key field at the top of the tree; most kinds then count by record index
    // instead of drawing.
    bool distinct = false;
    bool hasTimeZone = false;
    std::vector<std::string> enumValues;
    IntegerRange integers{1, 10000};
    DecimalLayout decimals;
    TextLayout text;
    std::string format;
    // Counted in bytes, each written as two hexadecimal digits.
    Int binaryBytes = 8;
    // Made from the field's path, such as "declared.owner" or "declared[]", so that members with
    // the same declaration draw different values.
    std::unique_ptr<StableKey> key;
    MakerPtr element;                                      // arrays
    std::vector<std::pair<std::string, MakerPtr>> members; // objects
    // Arrays: how many elements, and whether they must all differ.
    Int minItems = 1;
    Int maxItems = 3;
    bool uniqueItems = false;
    // Numbers: every value a whole multiple of this.
    std::optional<double> multipleOf;
    // A member or element whose name proposes a provider that fits makes its values so
    // (an owner's "email" is an e-mail address).
    MockGenerator provider;

    // Whether the value is written as JSON itself (not as a JSON string) inside arrays and objects.
    bool isJSONNative() const {
        // Enum values are kept as text, so they are written as JSON strings whatever the kind.
        if (!enumValues.empty()) {
            return false;
        }
        if (provider) {
            // Providers are proposed only where their values are of the member's kind.
            return kind == DeclaredKind::integer || kind == DeclaredKind::decimal ||
                   kind == DeclaredKind::real || kind == DeclaredKind::boolean;
        }
        switch (kind) {
        case DeclaredKind::integer:
        case DeclaredKind::decimal:
        case DeclaredKind::real:
        case DeclaredKind::boolean:
        case DeclaredKind::json:
        case DeclaredKind::object:
        case DeclaredKind::array:
            return true;
        default:
            return false;
        }
    }

    void append(const GenerationContext& context, std::string& out) const;
    void appendJSON(const GenerationContext& context, std::string& out) const;
    // A whole multiple of multipleOf within the bounds.
    void appendMultiple(const GenerationContext& context, std::string& out) const;
};

// Draws the factor n rather than the value, so the result is a multiple by construction. The
// caller has to make sure that multipleOf is set.
void Maker::appendMultiple(const GenerationContext& context, std::string& out) const {
    const double step = *multipleOf;
    double lower = 0;
    double upper = 0;
    if (kind == DeclaredKind::integer) {
        lower = static_cast<double>(integers.lower);
        upper = static_cast<double>(integers.upper);
    } else {
        double factor = 1;
        for (int i = 0; i < decimals.drawnScale; ++i) {
            factor *= 10;
        }
        // Turns the drawn units back into plain numbers, since the step is given in those.
        lower = static_cast<double>(decimals.units.lower) / factor;
        upper = static_cast<double>(decimals.units.upper) / factor;
    }
    // The factors whose product lies within the bounds: 1 to 10000 with a step of 250 gives 1 to
    // 40. The max keeps the range in order when there is no such factor.
    const Int first = clampToInt(std::ceil(lower / step));
    const Int last = std::max(first, clampToInt(std::floor(upper / step)));
    const Int n = randomInt(context, *key, first, last);
    // As many decimals as the step has (0.25: two), at most six.
    int places = 0;
    // The tolerance is needed because a decimal step is rarely exact in binary; without it the
    // loop would often run on to six places.
    for (double scaled = step; places < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9;
         ++places) {
        scaled *= 10;
    }
    char buffer[48];
    // The fixed number of places also removes the noise of the product: 3 times 0.1 is printed as
    // 0.3.
    const int written =
        std::snprintf(buffer, sizeof buffer, "%.*f", places, static_cast<double>(n) * step);
    out.append(buffer, static_cast<std::size_t>(written));
}

MakerPtr makeMaker(const ParsedField& field, const std::string& keyText, int depth,
                   const ProviderResolver& resolve);

// Values that are JSON already go straight out; the others are made apart first, because quoting
// needs the finished text.
void Maker::appendJSON(const GenerationContext& context, std::string& out) const {
    if (isJSONNative()) {
        append(context, out);
        return;
    }
    std::string value;
    append(context, value);
    out.append(encodeJSONString(value));
}

// Appends one cell to whatever the string already holds, so lengths are measured from a remembered
// start and never from the string's beginning.
void Maker::append(const GenerationContext& context, std::string& out) const {
    if (provider) {
        // The member's own cell: its path mixed into the record's, so that two members of one
        // provider differ.
        GenerationContext member = context;
        member.cellHash = key->appendedTo(stableHashPrefix(context));
        out.append(provider(member));
        return;
    }
    // Without a seed each call gets new random bits, so the same cell differs from run to run.
    // Kinds that draw from a range use the context and key again rather than this hash.
    const std::uint64_t hash = context.seed ? seededHash(context, *key) : secureRandom64();
    if (!enumValues.empty()) {
        // A key with enum values takes them in turn and starts over: with three values, record 3
        // gets the first again.
        const std::size_t index =
            distinct ? static_cast<std::size_t>(context.recordIndex) % enumValues.size()
                     : static_cast<std::size_t>(hash % enumValues.size());
        out.append(enumValues[index]);
        return;
    }
    switch (kind) {
    case DeclaredKind::integer:
        if (multipleOf && !distinct) {
            appendMultiple(context, out);
            return;
        }
        appendInt(out, distinct ? sequenceIn(context.recordIndex, integers)
                                : drawIn(context, *key, integers));
        return;
    case DeclaredKind::decimal:
    case DeclaredKind::real:
        if (multipleOf) {
            appendMultiple(context, out);
            return;
        }
        // Decimals are filled with zeros up to their declared scale; the floating kinds stop at
        // the digits drawn.
        appendUnits(out, drawIn(context, *key, decimals.units), decimals.drawnScale,
                    kind == DeclaredKind::decimal ? decimals.scale : decimals.drawnScale);
        return;
    case DeclaredKind::boolean:
        out.append((hash & 1) != 0 ? "true" : "false");
        return;
    case DeclaredKind::date:
        // 4383 days are the twelve years 2015 to 2026 with their three leap days, so the last
        // possible date is 2026-12-31.
        appendCivil(out, daysFromCivil(2015, 1, 1) + static_cast<Int>(hash % 4383));
        return;
    case DeclaredKind::time:
        appendTime(out, static_cast<Int>(hash % 86400));
        return;
    case DeclaredKind::dateTime:
        appendCivil(out, daysFromCivil(2015, 1, 1) + static_cast<Int>(hash % 4383));
        out.push_back('T');
        // Date, time and offset use different parts of the hash, so that they do not simply follow
        // one another.
        appendTime(out, static_cast<Int>((hash >> 20) % 86400));
        if (hasTimeZone) {
            out.append(offsets[(hash >> 40) % offsets.size()]);
        }
        return;
    case DeclaredKind::uuid: {
        char text[36];
        randomUUID(context, *key).writeUppercase(text);
        // The buffer has no terminating zero, so the length has to be given.
        out.append(text, sizeof text);
        return;
    }
    case DeclaredKind::ipAddress: {
        if (format == "ipv6") {
            // 2001:db8::/32 is kept for documentation: never a real host.
            const std::uint64_t bits =
                distinct ? static_cast<std::uint64_t>(context.recordIndex) + 1 : hash;
            out.append("2001:db8:");
            // Six groups follow the fixed two. The last four carry 64 bits, highest first; the two
            // before them are zero for a key and drawn otherwise. The key of record 0 is
            // 2001:db8:0:0:0:0:0:1.
            for (int i = 0; i < 6; ++i) {
                const unsigned group =
                    i < 2
                        ? (distinct ? 0 : static_cast<unsigned>(mixHash(hash) >> (16 * i) & 0xFFFF))
                        : static_cast<unsigned>(bits >> (16 * (5 - i)) & 0xFFFF);
                char buffer[8];
                const int n = std::snprintf(buffer, sizeof buffer, i == 0 ? "%x" : ":%x", group);
                out.append(buffer, static_cast<std::size_t>(n));
            }
            return;
        }
        // 10.0.0.0/8: private, so a made address never names a real host.
        const std::uint64_t host =
            distinct ? (static_cast<std::uint64_t>(context.recordIndex) + 1) & 0xFFFFFF
                     : 1 + hash % 0xFFFFFE;
        // The 24 bits of the host fill the other three parts: host 300 becomes 10.0.1.44. Drawn
        // hosts leave out the first and last address of the block.
        out.append("10.");
        appendInt(out, static_cast<Int>(host >> 16 & 0xFF));
        out.push_back('.');
        appendInt(out, static_cast<Int>(host >> 8 & 0xFF));
        out.push_back('.');
        appendInt(out, static_cast<Int>(host & 0xFF));
        return;
    }
    case DeclaredKind::macAddress: {
        // 02: locally administered, never a vendor's address.
        out.append("02");
        // Uses the low 40 bits of the hash, one byte per pair.
        for (int i = 0; i < 5; ++i) {
            out.push_back(':');
            appendHexByte(out, static_cast<unsigned>(hash >> (8 * i) & 0xFF));
        }
        return;
    }
    case DeclaredKind::json:
        out.append("{\"id\":");
        appendInt(out, static_cast<Int>(1 + hash % 9999));
        out.append(",\"tag\":\"");
        out.append(words[(hash >> 20) % words.size()]);
        out.append("\"}");
        return;
    case DeclaredKind::binary:
        for (Int i = 0; i < binaryBytes; ++i) {
            appendHexByte(
                out, static_cast<unsigned>(mixHash(hash + static_cast<std::uint64_t>(i)) & 0xFF));
        }
        return;
    case DeclaredKind::interval:
        appendInt(out, static_cast<Int>(hash % 30));
        out.append(" days ");
        appendTime(out, static_cast<Int>((hash >> 8) % 86400));
        return;
    case DeclaredKind::array: {
        out.push_back('[');
        // At the depth limit of makeMaker there is no element maker, and the array is written as
        // [].
        if (element) {
            const Int count =
                minItems +
                static_cast<Int>(hash % static_cast<std::uint64_t>(maxItems - minItems + 1));
            GenerationContext inner = context;
            std::vector<std::string> made;
            // Distinct elements by redraws, a bounded number of them.
            for (Int draw = 0; static_cast<Int>(made.size()) < count && draw < 8 * count + 8;
                 ++draw) {
                // The draw's number goes into the cell hash, so a redraw gives another value and a
                // seeded array can be repeated.
                inner.cellHash = stableHashAppendIndex(stableHashPrefix(context), draw);
                std::string one;
                element->appendJSON(inner, one);
                // Compares the finished JSON texts, so nested arrays and objects are compared as
                // well.
                if (!uniqueItems || std::find(made.begin(), made.end(), one) == made.end()) {
                    made.push_back(std::move(one));
                }
            }
            for (std::size_t i = 0; i < made.size(); ++i) {
                if (i > 0) {
                    out.push_back(',');
                }
                out.append(made[i]);
            }
        }
        out.push_back(']');
        return;
    }
    case DeclaredKind::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [name, member] : members) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            out.push_back('"');
            // Escapes quotation marks and backslashes in the name and leaves control characters
            // out, so the key stays a valid JSON string.
            for (const char c : name) {
                if (c == '"' || c == '\\') {
                    out.push_back('\\');
                }
                if (static_cast<unsigned char>(c) >= 0x20) {
                    out.push_back(c);
                }
            }
            out.append("\":");
            // Members share the record's context; their own keys, built from their paths, keep the
            // values apart.
            member->appendJSON(context, out);
        }
        out.push_back('}');
        return;
    }
    case DeclaredKind::text:
    case DeclaredKind::none:
        break;
    }
    // Text, shaped by its format where it has one.
    const std::size_t start = out.size();
    if (format == "email" || format == "idn-email") {
        out.append(words[hash % words.size()]);
        out.push_back('.');
        out.append(words[(hash >> 12) % words.size()]);
        // A key's address holds the record's number, counted from 1; other addresses get a number
        // from 0 to 999, and two of them may be equal.
        appendInt(out, distinct ? context.recordIndex + 1 : static_cast<Int>((hash >> 24) % 1000));
        out.append("@example.com");
    } else if (format == "uri" || format == "url" || format == "iri") {
        out.append("https://example.com/");
        out.append(words[hash % words.size()]);
        if (distinct) {
            out.push_back('/');
            appendInt(out, context.recordIndex + 1);
        }
    } else if (format == "hostname" || format == "idn-hostname") {
        out.append(words[hash % words.size()]);
        if (distinct) {
            out.push_back('-');
            appendInt(out, context.recordIndex + 1);
        }
        out.append(".example.com");
    } else if (distinct) {
        // A word and the record's number: distinct by construction. Where that does not fit,
        // the number alone in base 36.
        const std::string_view word = words[hash % words.size()];
        std::string number;
        appendInt(number, context.recordIndex + 1);
        const Int limit = text.maxLength;
        // With the word "cedar", record 41 gives "cedar-42", which needs 8 characters. If the
        // limit is 4, base 36 gives "15" instead.
        if (limit == 0 || static_cast<Int>(word.size() + 1 + number.size()) <= limit) {
            out.append(word);
            out.push_back('-');
            out.append(number);
        } else {
            // Counts from 0 here, so a limit of 2 characters covers records 0 to 1295;
            // declaredDistinctRecords relies on that number.
            appendBase36(out, context.recordIndex);
        }
        while (static_cast<Int>(out.size() - start) < text.minLength) {
            out.push_back('0');
        }
        return;
    } else {
        appendWords(out, context, hash, text);
        return;
    }
    // Only texts shaped by a format get here, as the other two branches have returned. They are
    // ASCII, so bytes and characters agree.
    if (text.maxLength > 0 && static_cast<Int>(out.size() - start) > text.maxLength) {
        out.resize(start + static_cast<std::size_t>(text.maxLength));
    }
}

// Builds the maker for a field and, through itself, those of its elements and members. keyText
// grows along the path and depth counts the levels; the values of a seeded output depend on that
// path, so changing how it is built changes them.
MakerPtr makeMaker(const ParsedField& field, const std::string& keyText, int depth,
                   const ProviderResolver& resolve) {
    auto maker = std::make_shared<Maker>();
    const auto& d = field.declaration;
    maker->kind = effectiveDeclaredKind(field);
    maker->key = std::make_unique<StableKey>(keyText);
    // Only the field itself can be a key; inside arrays and objects the values are drawn.
    maker->distinct = depth == 0 && isKeyField(d);
    maker->hasTimeZone = d.hasTimeZone;
    maker->enumValues = d.enumValues;
    maker->format = d.format.value_or("");
    // RFC 3339 date-times carry an offset, and so do JSON strings read as date-times.
    if (maker->kind == DeclaredKind::dateTime &&
        ((d.format && *d.format == "date-time") || d.kind == DeclaredKind::text)) {
        maker->hasTimeZone = true;
    }
    // Keys count on through the whole type; other integers read like real data without bounds.
    maker->integers = integerRange(d, maker->distinct ? std::numeric_limits<Int>::max() : 10000);
    maker->decimals = decimalLayout(d, maker->kind == DeclaredKind::decimal);
    maker->text.maxLength = d.maxLength.value_or(0);
    // A minimum above the maximum is lowered to it, so that padding cannot push the text over the
    // limit.
    maker->text.minLength = std::min(d.minLength.value_or(0), d.maxLength.value_or(INT64_MAX));
    maker->uniqueItems = d.uniqueItems;
    // A step of zero or less is left out, because appendMultiple divides by it.
    if (d.multipleOf && *d.multipleOf > 0) {
        maker->multipleOf = d.multipleOf;
    }
    // Keeps 0 <= minItems <= maxItems <= 50, on which the remainder in the array case depends. A
    // minimum of 5 without a maximum gives exactly 5 elements; without either there are 1 to 3.
    maker->minItems = std::clamp<Int>(d.minItems.value_or(1), 0, 50);
    maker->maxItems = std::clamp<Int>(d.maxItems.value_or(std::max<Int>(maker->minItems, 3)),
                                      maker->minItems, 50);
    if (d.maxLength && maker->kind == DeclaredKind::binary) {
        // A declared length shortens the value but never lengthens it beyond the usual 8 bytes.
        maker->binaryBytes = std::clamp<Int>(*d.maxLength, 1, 8);
    }
    // Bounds the recursion: makers at depth 8 get no element and no members.
    if (depth < 8) {
        if (!d.items.empty()) {
            maker->element = makeMaker(d.items.front(), keyText + "[]", depth + 1, resolve);
        } else if (maker->kind == DeclaredKind::array) {
            // An array that does not say what it holds gets short texts of at most 12 characters.
            ParsedField text = ParsedField::create(field.name, FieldValueKind::string, {}, 1);
            text.declaration.kind = DeclaredKind::text;
            text.declaration.maxLength = 12;
            maker->element = makeMaker(text, keyText + "[]", depth + 1, resolve);
        }
        for (const auto& member : d.fields) {
            // Generated members are left out of the object altogether.
            if (member.declaration.isGenerated) {
                continue;
            }
            maker->members.emplace_back(
                member.name, makeMaker(member, keyText + "." + member.name, depth + 1, resolve));
        }
    }
    if (maker->kind == DeclaredKind::object && d.fields.empty()) {
        // An object without declared members is written as the small made-up document of the json
        // kind instead of an empty {}.
        maker->kind = DeclaredKind::json;
    }
    // Only single values below the top ask for a provider. The generator is copied, so the
    // resolver's pointer is needed no longer than this call.
    if (depth > 0 && resolve && maker->members.empty() && !maker->element) {
        if (const AnyMockProvider* provider = resolve(field)) {
            maker->provider = provider->generator;
        }
    }
    return maker;
}

// Documents contain quotation marks and enum values can hold any text, so no promise about their
// characters can be made.
bool madeTextNeedsNoEscape(const Maker& maker) {
    return maker.kind != DeclaredKind::json && maker.kind != DeclaredKind::object &&
           maker.kind != DeclaredKind::array && maker.enumValues.empty();
}

} // namespace

namespace {

// The empty text is false, which lets the callers refuse a missing part without a test of its own.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YYYY-MM-DD with a real month and day.
bool isDateText(std::string_view text) {
    // The length comes first in the chain; the indexing after it depends on that.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !allDigits(text.substr(0, 4)) ||
        !allDigits(text.substr(5, 2)) || !allDigits(text.substr(8, 2))) {
        return false;
    }
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// HH:MM:SS, with an optional fraction.
bool isTimeText(std::string_view text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':' || !allDigits(text.substr(0, 2)) ||
        !allDigits(text.substr(3, 2)) || !allDigits(text.substr(6, 2))) {
        return false;
    }
    // A point needs at least one digit after it: "09:30:00.5" passes, "09:30:00." does not.
    if (text.size() > 8 && (text[8] != '.' || !allDigits(text.substr(9)))) {
        return false;
    }
    // Both characters are known to be digits by now, so the first one alone shows whether the
    // minutes and seconds are below 60.
    return (text[0] - '0') * 10 + (text[1] - '0') < 24 && text[3] < '6' && text[6] < '6';
}

bool isDateTimeText(std::string_view text, bool needsOffset) {
    if (text.size() < 19 || (text[10] != 'T' && text[10] != ' ') ||
        !isDateText(text.substr(0, 10))) {
        return false;
    }
    std::string_view rest = text.substr(11);
    std::size_t end = 8;
    // Takes in the fraction, if there is one, to find where the offset begins; isTimeText then
    // decides whether those characters form a time.
    while (end < rest.size() && (rest[end] == '.' || (rest[end] >= '0' && rest[end] <= '9'))) {
        ++end;
    }
    if (!isTimeText(rest.substr(0, end))) {
        return false;
    }
    const std::string_view offset = rest.substr(end);
    if (offset.empty()) {
        // A date-time without an offset passes only where the declaration does not ask for one.
        return !needsOffset;
    }
    if (offset == "Z") {
        return true;
    }
    return offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && offset[3] == ':' &&
           allDigits(offset.substr(1, 2)) && allDigits(offset.substr(4, 2));
}

bool isUUIDText(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // Hyphens have to be at the four fixed places and nowhere else; hexadecimal digits of
        // either case are accepted.
        if (dash ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

// Digits before and after the point of a plain decimal number ("-12.50": 2 and 2).
std::optional<std::pair<int, int>> decimalDigits(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Digits are required on both sides of a point, so ".5" and "5." are refused, as are
    // exponents.
    if (!allDigits(whole) || (point != std::string_view::npos && !allDigits(fraction))) {
        return std::nullopt;
    }
    std::size_t leading = 0;
    // Leading zeros take up no precision: "007.5" counts as one digit before the point and one
    // after.
    while (leading + 1 < whole.size() && whole[leading] == '0') {
        ++leading;
    }
    // A lone zero counts as no digit, so that 0.25 fits a type with precision 2 and scale 2.
    const int wholeDigits = whole == "0" ? 0 : static_cast<int>(whole.size() - leading);
    return std::pair<int, int>{wholeDigits, static_cast<int>(fraction.size())};
}

// Bounds include their own value unless the matching exclusive flag is set; a missing bound limits
// nothing.
bool withinBounds(double number, const FieldDeclaration& d) {
    if (d.minimum && (number < *d.minimum || (d.exclusiveMinimum && number <= *d.minimum))) {
        return false;
    }
    return !(d.maximum && (number > *d.maximum || (d.exclusiveMaximum && number >= *d.maximum)));
}

bool isJSONDocument(std::string_view text) {
    // Made documents and provider texts alike: braces or brackets that balance outside strings.
    if (text.empty() || (text.front() != '{' && text.front() != '[')) {
        return false;
    }
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quotation mark does not end the
            // string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // The bracket that closes the first one has to be the last character: "{}{}" and
            // trailing text are refused.
            if (--depth == 0 && i + 1 != text.size()) {
                return false;
            }
        }
    }
    return depth == 0 && !inString;
}

} // namespace

// An enum list decides alone. Otherwise the lengths are checked for every kind, and then the form
// that the kind asks for.
bool valueFitsDeclaration(std::string_view value, const ParsedField& field) {
    const auto& d = field.declaration;
    if (!d.enumValues.empty()) {
        return std::find(d.enumValues.begin(), d.enumValues.end(), value) != d.enumValues.end();
    }
    if (d.maxLength && characterCount(value) > *d.maxLength) {
        return false;
    }
    if (d.minLength && characterCount(value) < *d.minLength) {
        return false;
    }
    switch (effectiveDeclaredKind(field)) {
    case DeclaredKind::integer: {
        // Only a minus sign may come first; "+5", a lone "-" and the empty text are refused.
        if (!allDigits(value.substr(!value.empty() && value[0] == '-' ? 1 : 0))) {
            return false;
        }
        // strtoll sets errno on overflow but never clears it, so an old value would be mistaken
        // for one. The test is needed because an overflowing number comes back as the largest or
        // smallest 64-bit value, which could pass the range.
        errno = 0;
        const long long number = std::strtoll(std::string(value).c_str(), nullptr, 10);
        const IntegerRange range = integerTypeRange(d);
        return errno != ERANGE && number >= range.lower && number <= range.upper &&
               withinBounds(static_cast<double>(number), d);
    }
    case DeclaredKind::decimal:
    case DeclaredKind::real: {
        const auto digits = decimalDigits(value);
        if (!digits) {
            return false;
        }
        if (effectiveDeclaredKind(field) == DeclaredKind::decimal && d.precision) {
            const int scale = d.scale.value_or(0);
            // Precision 5 with scale 2 leaves three digits before the point: 999.99 fits, 1000 and
            // 1.234 do not.
            if (digits->first > *d.precision - scale || digits->second > scale) {
                return false;
            }
        }
        if (d.isUnsigned && !value.empty() && value[0] == '-') {
            return false;
        }
        // Copied into a string because strtod needs a terminating zero, which a view does not
        // promise.
        return withinBounds(std::strtod(std::string(value).c_str(), nullptr), d);
    }
    case DeclaredKind::boolean:
        return value == "true" || value == "false";
    case DeclaredKind::date:
        return isDateText(value);
    case DeclaredKind::time:
        return isTimeText(value);
    case DeclaredKind::dateTime:
        return isDateTimeText(value, d.hasTimeZone || (d.format && *d.format == "date-time"));
    case DeclaredKind::uuid:
        return isUUIDText(value);
    case DeclaredKind::json:
    case DeclaredKind::object:
    case DeclaredKind::array:
        return isJSONDocument(value);
    default:
        // The remaining kinds have no form to check; the lengths above are the whole test.
        return true;
    }
}

std::int64_t characterCount(std::string_view text) {
    std::int64_t count = 0;
    for (const char c : text) {
        // Counts the bytes that start a character and skips UTF-8 continuation bytes, so "é"
        // counts once though it takes two.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

void cutToLength(std::string& text, std::size_t from, std::int64_t maxCharacters) {
    // A negative limit means no limit, while 0 removes everything after from. The text before from
    // is neither counted nor changed.
    if (maxCharacters < 0) {
        return;
    }
    std::int64_t seen = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts where the first surplus character starts, so no character is split: "añb" cut
            // to 2 keeps the three bytes of "añ".
            if (seen == maxCharacters) {
                text.resize(i);
                return;
            }
            ++seen;
        }
    }
}

AppendingGenerator declaredValueGenerator(const ParsedField& field,
                                          const ProviderResolver& resolve) {
    // The path starts from the same word for each field, so telling top-level fields apart is left
    // to the context.
    const MakerPtr maker = makeMaker(field, "declared", 0, resolve);
    AlphabetOf alphabet;
    // Without this promise the alphabet stays unset, and writers such as the CSV one have to look
    // at the values themselves.
    if (madeTextNeedsNoEscape(*maker)) {
        // Words, digits, dates, addresses: printable ASCII without quotes or backslashes.
        alphabet = inEveryLocale(ValueAlphabet::ofBytes(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .:-+@/T",
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"));
    }
    // The generator shares ownership of the maker tree, so copies of it remain usable after this
    // function returns.
    return AppendingGenerator{[maker](const GenerationContext& context, std::string& out) {
                                  maker->append(context, out);
                              },
                              alphabet};
}

// The number of records a key can count through before its values repeat. 0 means that nothing is
// promised, as for fields that are no key and for enum values.
std::int64_t declaredDistinctRecords(const ParsedField& field) {
    const auto& d = field.declaration;
    if (!isKeyField(d) || !d.enumValues.empty()) {
        return 0;
    }
    constexpr Int unlimited = std::numeric_limits<Int>::max();
    switch (effectiveDeclaredKind(field)) {
    case DeclaredKind::integer: {
        // Has to be the range that makeMaker gives a key, with the same default, or the number
        // would not match the sequence.
        const IntegerRange range = integerRange(d, std::numeric_limits<Int>::max());
        const auto width =
            static_cast<std::uint64_t>(range.upper) - static_cast<std::uint64_t>(range.lower);
        // One more than the width, held at the largest signed value: 1 to 127 gives 127 records.
        return width >= static_cast<std::uint64_t>(unlimited) ? unlimited
                                                              : static_cast<Int>(width + 1);
    }
    case DeclaredKind::text:
    case DeclaredKind::none: {
        if (!d.maxLength || *d.maxLength >= 12) {
            return unlimited; // the record's number fits whole
        }
        Int capacity = 1;
        // One factor of 36 for each character, so a length of 2 gives 1296. Lengths stop at 11
        // here, which keeps the product within 64 bits.
        for (Int i = 0; i < std::max<Int>(*d.maxLength, 0); ++i) {
            capacity *= 36;
        }
        return capacity;
    }
    case DeclaredKind::ipAddress:
        // Key addresses use hosts 1 to 0xFFFFFF; the record after that wraps to host 0.
        return d.format && *d.format == "ipv6" ? unlimited : 0xFFFFFF;
    default:
        // A drawn UUID is only very likely distinct: checked.
        return 0;
    }
}

} // namespace pelto
