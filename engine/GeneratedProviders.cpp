// The generated providers: values that need no locale data, drawn from the cell's own key.

#include "CatalogDraws.h"
#include "LocalizedMockCatalog.h"
#include "Random.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace pelto {

namespace {

using draws::appendDecimal;
using draws::appendPadded;
using draws::part;

constexpr std::string_view decimalDigits = "0123456789";
constexpr std::string_view lowerHex = "0123456789abcdef";

// Seeded dates of dateISO are the days of 2020-2029.
constexpr std::size_t seededDays = 3653;

void appendDate(std::string& text, std::chrono::sys_days day) {
    draws::appendDay(text, day.time_since_epoch().count());
}

// Their texts, made once when first needed: a batch writes a date per record.
const std::array<std::array<char, 10>, seededDays>& seededDateTexts() {
    static const auto texts = [] {
        using namespace std::chrono;
        std::array<std::array<char, 10>, seededDays> made;
        for (std::size_t offset = 0; offset < seededDays; ++offset) {
            std::string text;
            appendDate(text, sys_days{year{2020} / January / 1} + days{static_cast<int>(offset)});
            text.copy(made[offset].data(), made[offset].size());
        }
        return made;
    }();
    return texts;
}

void appendDateISO(const GenerationContext& context, std::string& text, const StableKey& key) {
    if (context.seed) {
        const auto& date = seededDateTexts()[seededHash(context, key) % seededDays];
        text.append(date.data(), date.size());
        return;
    }
    appendDate(text, std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

void appendPrice(const GenerationContext& context, std::string& text, const StableKey& key) {
    char buffer[32];
    const double value = randomFraction(context, key) * 495 + 5;
    const int written = std::snprintf(buffer, sizeof(buffer), "%.2f", value);
    text.append(buffer, static_cast<std::size_t>(written));
}

// The check digit that makes the Luhn sum of the digits and it a multiple of ten.
char luhnDigit(std::string_view digits) {
    int sum = 0;
    bool twice = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (twice) {
            d *= 2;
            if (d > 9) {
                d -= 9;
            }
        }
        sum += d;
        twice = !twice;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The EAN-13 check digit of twelve digits (weights 1 and 3 from the left).
char eanDigit(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Issuer prefixes of the card numbers that payment processors publish for testing.
constexpr std::array<std::pair<std::string_view, int>, 9> cardPrefixes{{
    {"424242", 16},
    {"400000", 16},
    {"411111", 16},
    {"555555", 16},
    {"510510", 16},
    {"222300", 16},
    {"378282", 15},
    {"371449", 15},
    {"601111", 16},
}};

void appendCardNumber(std::string& out, std::uint64_t draw) {
    const auto& [prefix, length] = cardPrefixes[draw % cardPrefixes.size()];
    std::string digits(prefix);
    draws::appendDigits(digits, part(draw, 1), length - 1 - static_cast<int>(prefix.size()));
    digits.push_back(luhnDigit(digits));
    out += digits;
}

// A German tax identification number: ten digits in which exactly one digit occurs twice,
// the first not 0, and the ISO 7064 MOD 11,10 check digit.
void appendGermanTaxID(std::string& out, std::uint64_t draw) {
    std::array<char, 10> digits{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Shuffle, then let the tenth place repeat one of the first nine.
    for (std::size_t i = 9; i > 0; --i) {
        std::swap(digits[i], digits[draw % (i + 1)]);
        draw = part(draw, i);
    }
    if (digits[0] == '0') {
        std::swap(digits[0], digits[1 + draw % 9]);
    }
    digits[9] = digits[1 + part(draw, 20) % 8];
    std::swap(digits[9], digits[1 + part(draw, 21) % 9]);
    int product = 10;
    for (char c : digits) {
        int sum = (c - '0' + product) % 10;
        if (sum == 0) {
            sum = 10;
        }
        product = sum * 2 % 11;
    }
    const int check = (11 - product) % 10;
    out.append(digits.data(), digits.size());
    out.push_back(static_cast<char>('0' + check));
}

// A Turkish identity number: nine digits (the first not 0), then the two check digits.
void appendTurkishIdentityNumber(std::string& out, std::uint64_t draw) {
    std::string digits;
    draws::appendDigits(digits, draw, 9, "123456789");
    int odd = 0;
    int even = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        (i % 2 == 0 ? odd : even) += digits[i] - '0';
    }
    const int tenth = ((odd * 7 - even) % 10 + 10) % 10;
    digits.push_back(static_cast<char>('0' + tenth));
    int sum = 0;
    for (char c : digits) {
        sum += c - '0';
    }
    digits.push_back(static_cast<char>('0' + sum % 10));
    out += digits;
}

// A US social security number in an area that is never issued (900-999), with a group
// (01-49) that individual taxpayer numbers do not use either.
void appendSSN(std::string& out, std::uint64_t draw) {
    appendDecimal(out, 900 + static_cast<std::int64_t>(draw % 100));
    out.push_back('-');
    appendPadded(out, 1 + static_cast<std::int64_t>(part(draw, 1) % 49), 2);
    out.push_back('-');
    appendPadded(out, 1 + static_cast<std::int64_t>(part(draw, 2) % 9999), 4);
}

void appendIPv4(std::string& out, std::uint64_t draw) {
    // A public unicast address: none of 0/8, 10/8, 127/8, 169.254/16, 172.16/12, 192.168/16.
    std::int64_t first = 1 + static_cast<std::int64_t>(draw % 223);
    if (first == 10 || first == 127) {
        ++first;
    }
    std::int64_t second = static_cast<std::int64_t>(part(draw, 1) % 256);
    if ((first == 172 && second >= 16 && second < 32) || (first == 192 && second == 168) ||
        (first == 169 && second == 254)) {
        second = (second + 64) % 256;
    }
    appendDecimal(out, first);
    out.push_back('.');
    appendDecimal(out, second);
    out.push_back('.');
    appendDecimal(out, static_cast<std::int64_t>(part(draw, 2) % 256));
    out.push_back('.');
    appendDecimal(out, static_cast<std::int64_t>(1 + part(draw, 3) % 254));
}

void appendHexGroup(std::string& out, std::uint64_t value) {
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const auto nibble = (value >> shift) & 0xF;
        if (nibble != 0 || started || shift == 0) {
            out.push_back(lowerHex[nibble]);
            started = true;
        }
    }
}

void appendIPv6(std::string& out, std::uint64_t draw) {
    // A global unicast address (2000::/3), eight groups without leading zeros.
    const std::uint64_t high = part(draw, 1);
    const std::uint64_t low = part(draw, 2);
    appendHexGroup(out, 0x2000 | ((high >> 48) & 0x1FFF));
    for (int i = 1; i < 8; ++i) {
        out.push_back(':');
        const std::uint64_t word = i < 4 ? high >> (48 - 16 * i) : low >> (16 * (7 - i));
        appendHexGroup(out, word & 0xFFFF);
    }
}

void appendMAC(std::string& out, std::uint64_t draw) {
    // A locally administered unicast address: the second-lowest bit of the first byte set,
    // the lowest clear.
    for (int i = 0; i < 6; ++i) {
        std::uint64_t byte = (draw >> (8 * i)) & 0xFF;
        if (i == 0) {
            byte = (byte & 0xFC) | 0x02;
        }
        if (i > 0) {
            out.push_back(':');
        }
        out.push_back(lowerHex[byte >> 4]);
        out.push_back(lowerHex[byte & 0xF]);
    }
}

constexpr std::string_view passwordLower = "abcdefghijkmnopqrstuvwxyz";
constexpr std::string_view passwordUpper = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view passwordDigits = "23456789";
constexpr std::string_view passwordSymbols = "!#$%&*+-=?@^_";

// Sixteen characters with at least one lower-case letter, capital, digit and symbol.
void appendPassword(std::string& out, std::uint64_t draw) {
    static const std::string all = std::string(passwordLower) + std::string(passwordUpper) +
                                   std::string(passwordDigits) + std::string(passwordSymbols);
    std::array<char, 16> chars{};
    const std::array<std::string_view, 4> classes{passwordLower, passwordUpper, passwordDigits,
                                                  passwordSymbols};
    std::uint64_t bits = draw;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i % 8 == 0) {
            bits = part(draw, i + 1);
        }
        const std::string_view from = i < 4 ? classes[i] : std::string_view(all);
        chars[i] = from[bits % from.size()];
        bits /= from.size();
    }
    std::uint64_t order = part(draw, 100);
    for (std::size_t i = chars.size() - 1; i > 0; --i) {
        std::swap(chars[i], chars[order % (i + 1)]);
        order /= (i + 1);
        if (order < 16) {
            order = part(draw, 100 + i);
        }
    }
    out.append(chars.data(), chars.size());
}

template <std::size_t N>
std::string_view weightedPick(const std::array<std::pair<std::string_view, int>, N>& table,
                              std::uint64_t draw) {
    int total = 0;
    for (const auto& [value, weight] : table) {
        total += weight;
    }
    auto at = static_cast<int>(draw % static_cast<std::uint64_t>(total));
    for (const auto& [value, weight] : table) {
        if (at < weight) {
            return value;
        }
        at -= weight;
    }
    return table.front().first;
}

constexpr std::array<std::pair<std::string_view, int>, 7> httpMethods{{{"GET", 12},
                                                                       {"POST", 6},
                                                                       {"PUT", 2},
                                                                       {"PATCH", 2},
                                                                       {"DELETE", 2},
                                                                       {"HEAD", 1},
                                                                       {"OPTIONS", 1}}};

constexpr std::array<std::pair<std::string_view, int>, 17> httpStatuses{{
    {"200", 20},
    {"201", 4},
    {"204", 3},
    {"301", 1},
    {"302", 1},
    {"304", 2},
    {"400", 2},
    {"401", 2},
    {"403", 1},
    {"404", 3},
    {"409", 1},
    {"422", 1},
    {"429", 1},
    {"500", 2},
    {"502", 1},
    {"503", 1},
    {"504", 1},
}};

constexpr std::array<std::pair<std::string_view, int>, 20> mimeTypes{{
    {"application/json", 4},
    {"text/html", 3},
    {"text/plain", 2},
    {"text/csv", 1},
    {"text/css", 1},
    {"application/javascript", 1},
    {"application/xml", 1},
    {"application/pdf", 2},
    {"application/zip", 1},
    {"application/octet-stream", 1},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", 1},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 1},
    {"image/png", 2},
    {"image/jpeg", 2},
    {"image/gif", 1},
    {"image/svg+xml", 1},
    {"image/webp", 1},
    {"audio/mpeg", 1},
    {"video/mp4", 1},
    {"font/woff2", 1},
}};

// Browsers of today and the versions they carry, {version} being the major version.
constexpr std::array<std::pair<std::string_view, int>, 7> userAgents{{
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/{version}.0.0.0 Safari/537.36",
     6},
    {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/{version}.0.0.0 Safari/537.36",
     3},
    {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/{version}.0.0.0 Safari/537.36",
     1},
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:{version}.0) Gecko/20100101 Firefox/{version}.0",
     2},
    {"Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:{version}.0) Gecko/20100101 Firefox/{version}.0",
     1},
    {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/{version}.0.0.0 Safari/537.36 Edg/{version}.0.0.0",
     2},
    {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/{version}.0.0.0 Mobile Safari/537.36",
     3},
}};

void appendUserAgent(std::string& out, std::uint64_t draw) {
    std::string_view text = weightedPick(userAgents, draw);
    const std::int64_t version = 110 + static_cast<std::int64_t>(part(draw, 1) % 25);
    for (auto at = text.find("{version}"); at != std::string_view::npos;
         at = text.find("{version}")) {
        out.append(text.substr(0, at));
        appendDecimal(out, version);
        text.remove_prefix(at + 9);
    }
    out.append(text);
}

void appendSemanticVersion(std::string& out, std::uint64_t draw) {
    appendDecimal(out, static_cast<std::int64_t>(draw % 10));
    out.push_back('.');
    appendDecimal(out, static_cast<std::int64_t>(part(draw, 1) % 25));
    out.push_back('.');
    appendDecimal(out, static_cast<std::int64_t>(part(draw, 2) % 40));
    const auto pre = part(draw, 3) % 10;
    if (pre == 0) {
        out += "-beta.";
        appendDecimal(out, static_cast<std::int64_t>(1 + part(draw, 4) % 9));
    } else if (pre == 1) {
        out += "-rc.";
        appendDecimal(out, static_cast<std::int64_t>(1 + part(draw, 4) % 5));
    }
}

void appendDuration(std::string& out, std::uint64_t draw) {
    const auto minutes = static_cast<std::int64_t>(1 + draw % 600);
    out += "PT";
    if (minutes >= 60) {
        appendDecimal(out, minutes / 60);
        out.push_back('H');
    }
    if (minutes % 60 != 0) {
        appendDecimal(out, minutes % 60);
        out.push_back('M');
    }
}

using Append = void (*)(const GenerationContext&, const StableKey&, std::string&);

struct GeneratedEntry {
    std::string_view id;
    Append append;
    ValueAlphabet alphabet;
    bool alphabetKnown = true;
};

const std::vector<GeneratedEntry>& generatedEntries() {
    static const std::vector<GeneratedEntry> entries = [] {
        std::vector<GeneratedEntry> made;
        const auto digits = ValueAlphabet::ofBytes(decimalDigits, decimalDigits);
        const auto positive = ValueAlphabet::ofBytes(decimalDigits, "123456789");
        const auto add = [&made](std::string_view id, Append append, ValueAlphabet alphabet) {
            made.push_back(GeneratedEntry{id, append, std::move(alphabet), true});
        };
        add(
            "uuid",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                char text[36];
                randomUUID(c, key).writeUppercase(text);
                out.append(text, sizeof text);
            },
            ValueAlphabet::ofBytes("0123456789ABCDEF-", "0123456789ABCDEF"));
        add(
            "dateISO",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendDateISO(c, out, key);
            },
            ValueAlphabet::ofBytes("0123456789-", decimalDigits));
        add(
            "integer",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendDecimal(out, randomInt(c, key, 1, 999));
            },
            digits);
        add(
            "price",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendPrice(c, out, key);
            },
            ValueAlphabet::ofBytes("0123456789.", decimalDigits));
        add(
            "boolean",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                out += randomBit(c, key) ? "true" : "false";
            },
            ValueAlphabet::of({"true", "false"}));
        add(
            "ipv4",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendIPv4(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("0123456789.", "123456789"));
        add(
            "ipv6",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendIPv6(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("0123456789abcdef:", "23"));
        add(
            "macAddress",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendMAC(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("0123456789abcdef:", lowerHex));
        add(
            "password",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendPassword(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes(std::string(passwordLower) + std::string(passwordUpper) +
                                       std::string(passwordDigits) + std::string(passwordSymbols),
                                   std::string(passwordLower) + std::string(passwordUpper) +
                                       std::string(passwordDigits) + std::string(passwordSymbols)));
        add(
            "hexColor",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                const auto draw = draws::cell(c, key);
                out.push_back('#');
                for (int i = 0; i < 6; ++i) {
                    out.push_back(lowerHex[(draw >> (4 * i)) & 0xF]);
                }
            },
            ValueAlphabet::ofBytes("#0123456789abcdef", "#"));
        add(
            "port",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendDecimal(out, 1024 + static_cast<std::int64_t>(draws::cell(c, key) % 64512));
            },
            positive);
        add(
            "httpMethod",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                out += weightedPick(httpMethods, draws::cell(c, key));
            },
            ValueAlphabet::of({"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"}));
        add(
            "httpStatus",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                out += weightedPick(httpStatuses, draws::cell(c, key));
            },
            positive);
        add(
            "mimeType",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                out += weightedPick(mimeTypes, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("abcdefghijklmnopqrstuvwxyz0123456789/.+-", "afitv"));
        add(
            "userAgent",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendUserAgent(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 "
                                   "/.;:()_,",
                                   "M"));
        add(
            "semver",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendSemanticVersion(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("0123456789.-abcert", decimalDigits));
        add(
            "commitHash",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                const auto draw = draws::cell(c, key);
                for (int i = 0; i < 40; ++i) {
                    const auto bits = part(draw, static_cast<std::uint64_t>(i / 16));
                    out.push_back(lowerHex[(bits >> (4 * (i % 16))) & 0xF]);
                }
            },
            ValueAlphabet::ofBytes(lowerHex, lowerHex));
        add(
            "ean13",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                std::string code;
                draws::appendDigits(code, draws::cell(c, key), 12, "123456789");
                code.push_back(eanDigit(code));
                out += code;
            },
            positive);
        add(
            "isbn13",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                std::string code = "978";
                draws::appendDigits(code, draws::cell(c, key), 9);
                code.push_back(eanDigit(code));
                out += code;
            },
            positive);
        add(
            "sku",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                auto draw = draws::cell(c, key);
                for (int i = 0; i < 3; ++i) {
                    out.push_back(static_cast<char>('A' + draw % 26));
                    draw /= 26;
                }
                out.push_back('-');
                draws::appendDigits(out, draw, 5);
            },
            ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-",
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        add(
            "quantity",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                // Small quantities are the common ones: 1 to 20, the square of a fraction.
                const double u = static_cast<double>(draws::cell(c, key) % 10000) / 10000.0;
                appendDecimal(out, 1 + static_cast<std::int64_t>(20 * u * u));
            },
            positive);
        add(
            "rating",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendDecimal(out, 1 + static_cast<std::int64_t>(draws::cell(c, key) % 5));
            },
            ValueAlphabet::of({"1", "2", "3", "4", "5"}));
        add(
            "percentage",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                draws::appendFixed(out, static_cast<std::int64_t>(draws::cell(c, key) % 10001), 2);
            },
            ValueAlphabet::ofBytes("0123456789.", decimalDigits));
        add(
            "decimal",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                draws::appendFixed(out, static_cast<std::int64_t>(draws::cell(c, key) % 1000000),
                                   2);
            },
            ValueAlphabet::ofBytes("0123456789.", decimalDigits));
        add(
            "time",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                draws::appendTimeOfDay(out, static_cast<std::int64_t>(draws::cell(c, key) % 86400));
            },
            ValueAlphabet::ofBytes("0123456789:", "012"));
        add(
            "unixTimestamp",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                // A second of the five years before today.
                constexpr std::int64_t window = 5 * 365 * 86400;
                appendDecimal(out, draws::today(c) * 86400 - 1 -
                                       static_cast<std::int64_t>(draws::cell(c, key) % window));
            },
            positive);
        add(
            "pastDate",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                draws::appendDay(out, draws::today(c) - 1 -
                                          static_cast<std::int64_t>(draws::cell(c, key) % 1095));
            },
            ValueAlphabet::ofBytes("0123456789-", "12"));
        add(
            "futureDate",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                draws::appendDay(out, draws::today(c) + 1 +
                                          static_cast<std::int64_t>(draws::cell(c, key) % 1095));
            },
            ValueAlphabet::ofBytes("0123456789-", "12"));
        add(
            "duration",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendDuration(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("PTHM0123456789", "P"));
        add(
            "creditCardNumber",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendCardNumber(out, draws::cell(c, key));
            },
            positive);
        add(
            "cardCVV",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendPadded(out, static_cast<std::int64_t>(draws::cell(c, key) % 1000), 3);
            },
            digits);
        add(
            "cardExpiry",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                using namespace std::chrono;
                const auto day = draws::today(c) + 31 +
                                 static_cast<std::int64_t>(draws::cell(c, key) % (5 * 365));
                const year_month_day date{sys_days{days{day}}};
                appendPadded(out, static_cast<unsigned>(date.month()), 2);
                out.push_back('/');
                appendPadded(out, static_cast<int>(date.year()) % 100, 2);
            },
            ValueAlphabet::ofBytes("0123456789/", "01"));
        add(
            "ssn",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendSSN(out, draws::cell(c, key));
            },
            ValueAlphabet::ofBytes("0123456789-", "9"));
        add(
            "germanTaxID",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendGermanTaxID(out, draws::cell(c, key));
            },
            positive);
        add(
            "turkishIdentityNumber",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                appendTurkishIdentityNumber(out, draws::cell(c, key));
            },
            positive);
        add(
            "nationalID",
            [](const GenerationContext& c, const StableKey& key, std::string& out) {
                switch (c.locale) {
                case SupportedLocale::turkish:
                    appendTurkishIdentityNumber(out, draws::cell(c, key));
                    return;
                case SupportedLocale::german:
                    appendGermanTaxID(out, draws::cell(c, key));
                    return;
                case SupportedLocale::englishUS:
                    appendSSN(out, draws::cell(c, key));
                    return;
                }
            },
            ValueAlphabet::ofBytes("0123456789-", "123456789"));
        return made;
    }();
    return entries;
}

const GeneratedEntry* findGenerated(std::string_view id) {
    for (const auto& entry : generatedEntries()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

std::optional<AppendingGenerator> LocalizedMockCatalog::generatedAppender(std::string_view id) {
    const auto* entry = findGenerated(id);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // The key is the id itself; its hashing tables live as long as the process.
    auto key = std::make_shared<const StableKey>(std::string(id));
    return AppendingGenerator{
        [append = entry->append, key](const GenerationContext& context, std::string& out) {
            append(context, *key, out);
        },
        inEveryLocale(entry->alphabet)};
}

bool LocalizedMockCatalog::isGeneratedID(std::string_view id) {
    return findGenerated(id) != nullptr;
}

std::span<const std::string_view> LocalizedMockCatalog::generatedIDs() {
    static const std::vector<std::string_view> ids = [] {
        std::vector<std::string_view> made;
        for (const auto& entry : generatedEntries()) {
            made.push_back(entry.id);
        }
        return made;
    }();
    return ids;
}

} // namespace pelto
