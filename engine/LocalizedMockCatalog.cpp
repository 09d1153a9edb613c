#include "LocalizedMockCatalog.h"

#include "Random.h"
#include "Text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace pelto {

namespace {

enum class LocalizedField {
    firstName,
    lastName,
    fullName,
    email,
    domain,
    phoneNumber,
    streetAddress,
    city,
    country,
    postalCode,
    iban,
};

struct NamedField {
    std::string_view id;
    LocalizedField field;
};

constexpr std::array localizedFields{
    NamedField{"fullName", LocalizedField::fullName},
    NamedField{"firstName", LocalizedField::firstName},
    NamedField{"lastName", LocalizedField::lastName},
    NamedField{"email", LocalizedField::email},
    NamedField{"phoneNumber", LocalizedField::phoneNumber},
    NamedField{"streetAddress", LocalizedField::streetAddress},
    NamedField{"city", LocalizedField::city},
    NamedField{"country", LocalizedField::country},
    NamedField{"postalCode", LocalizedField::postalCode},
    NamedField{"domain", LocalizedField::domain},
    NamedField{"iban", LocalizedField::iban},
};

constexpr std::array<std::string_view, 5> generatedIDs{"uuid", "dateISO", "integer", "price",
                                                       "boolean"};

std::optional<LocalizedField> localizedField(std::string_view id) {
    for (const auto& named : localizedFields) {
        if (named.id == id) {
            return named.field;
        }
    }
    return std::nullopt;
}

LocalizedMockCatalog::Profile makeProfile(SupportedLocale locale) {
    LocalizedMockCatalog::Profile profile;
    switch (locale) {
    case SupportedLocale::englishUS:
        profile.firstNames = {"Ava", "Noah", "Mia", "Ethan"};
        profile.lastNames = {"Stone", "Carter", "Brooks", "Morgan"};
        profile.cities = {"Austin", "Seattle", "Boston"};
        profile.addresses = {"100 Market Street", "42 Brindor Avenue", "18 Lakeview Drive"};
        profile.domains = {"example.com", "northstarlabs.example", "lumenworks.example"};
        profile.country = "United States";
        profile.ibanCountry = "GB";
        profile.ibanLength = 22;
        profile.phone = LocalizedMockCatalog::PhonePattern::northAmerican;
        profile.postalCodeUpper = 99999;
        break;
    case SupportedLocale::turkish:
        profile.firstNames = {"Ece", "Deniz", "Mert", "Selin"};
        profile.lastNames = {"Yılmaz", "Kaya", "Demir", "Çetin"};
        profile.cities = {"İstanbul", "Ankara", "İzmir"};
        profile.addresses = {"Bağdat Caddesi No: 42", "Tuvanel Bulvarı No: 18",
                             "Orvelik Caddesi No: 7"};
        profile.domains = {"ornek.com.tr", "yildizyazilim.example", "maviada.example"};
        profile.country = "Türkiye";
        profile.ibanCountry = "TR";
        profile.ibanLength = 26;
        profile.phone = LocalizedMockCatalog::PhonePattern::turkishMobile;
        profile.postalCodeUpper = 81999;
        break;
    case SupportedLocale::german:
        profile.firstNames = {"Anna", "Lukas", "Lea", "Felix"};
        profile.lastNames = {"Müller", "Schmidt", "Weber", "Fischer"};
        profile.cities = {"Berlin", "Hamburg", "München"};
        profile.addresses = {"Hauptstraße 42", "Bahnhofstraße 18", "Gartenweg 7"};
        profile.domains = {"beispiel.de", "nordlicht.example", "bergwerk-digital.example"};
        profile.country = "Deutschland";
        profile.ibanCountry = "DE";
        profile.ibanLength = 22;
        profile.phone = LocalizedMockCatalog::PhonePattern::germanMobile;
        profile.postalCodeUpper = 99999;
        break;
    }
    for (const auto& name : profile.firstNames) {
        profile.firstNameLocalParts.push_back(emailLocalPart(name));
    }
    for (const auto& name : profile.lastNames) {
        profile.lastNameLocalParts.push_back(emailLocalPart(name));
    }
    for (std::size_t first = 0; first < profile.firstNames.size(); ++first) {
        for (std::size_t last = 0; last < profile.lastNames.size(); ++last) {
            profile.fullNames.push_back(profile.firstNames[first] + ' ' + profile.lastNames[last]);
            profile.emailNames.push_back(profile.firstNameLocalParts[first] + '.' +
                                         profile.lastNameLocalParts[last] + '@');
        }
    }
    return profile;
}

void appendDecimal(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// Like printf's "%0*lld": at least `width` characters, zeros after the sign.
void appendPadded(std::string& out, std::int64_t value, int width) {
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

void appendPhoneNumber(std::string& text, const LocalizedMockCatalog::Profile& profile,
                       const GenerationContext& context) {
    switch (profile.phone) {
    case LocalizedMockCatalog::PhonePattern::northAmerican:
        text += "+1 (";
        appendDecimal(text, randomInt(context, "phone.area", 201, 989));
        text += ") ";
        appendDecimal(text, randomInt(context, "phone.prefix", 200, 999));
        text += '-';
        appendDecimal(text, randomInt(context, "phone.line", 1000, 9999));
        break;
    case LocalizedMockCatalog::PhonePattern::turkishMobile:
        text += "+90 5";
        appendDecimal(text, randomInt(context, "phone.operator", 30, 59));
        text += ' ';
        appendDecimal(text, randomInt(context, "phone.a", 100, 999));
        text += ' ';
        appendDecimal(text, randomInt(context, "phone.b", 10, 99));
        text += ' ';
        appendDecimal(text, randomInt(context, "phone.c", 10, 99));
        break;
    case LocalizedMockCatalog::PhonePattern::germanMobile:
        text += "+49 ";
        appendDecimal(text, randomInt(context, "phone.operator", 151, 179));
        text += ' ';
        appendDecimal(text, randomInt(context, "phone.line", 1000000, 9999999));
        break;
    }
}

// ISO 13616 IBAN with ISO 7064 MOD 97-10 check digits over a digits-only account part.
void appendIBAN(std::string& text, const LocalizedMockCatalog::Profile& profile,
                const GenerationContext& context) {
    const int digitCount = std::max(profile.ibanLength - 4, 1);
    std::string account;
    account.reserve(static_cast<std::size_t>(digitCount));
    const std::uint64_t prefix =
        context.seed ? stableHashAppend(stableHashPrefix(context), "iban.") : 0;
    char index[12];
    for (int i = 0; i < digitCount; ++i) {
        std::uint64_t digit;
        if (context.seed) {
            const auto end = std::to_chars(index, index + sizeof(index), i).ptr;
            digit = mixHash(stableHashAppend(prefix, std::string_view(index, end))) % 10;
        } else {
            digit = secureRandomBelow(10);
        }
        account.push_back(static_cast<char>('0' + digit));
    }
    std::string country;
    for (char c : profile.ibanCountry) {
        country.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    int remainder = 0;
    const auto feed = [&remainder](int digit) { remainder = (remainder * 10 + digit) % 97; };
    for (char c : account) {
        feed(c - '0');
    }
    for (char c : country) {
        const int code = c - 55;
        feed(code / 10);
        feed(code % 10);
    }
    feed(0);
    feed(0);
    text += country;
    appendPadded(text, 98 - remainder, 2);
    text += account;
}

// The keys drawn in every cell of a batch column, hashed through tables.
struct DrawKeys {
    StableKey firstName{"firstName.first"};
    StableKey lastName{"lastName.last"};
    StableKey fullNameFirst{"fullName.first"};
    StableKey fullNameLast{"fullName.last"};
    StableKey emailFirst{"email.first"};
    StableKey emailLast{"email.last"};
    StableKey emailDomain{"email.domain"};
    StableKey domain{"domain"};
    StableKey streetAddress{"streetAddress"};
    StableKey city{"city"};
    StableKey postal{"postal"};
    StableKey uuid{"uuid"};
    StableKey dateISO{"dateISO"};
    StableKey integer{"integer"};
    StableKey price{"price"};
    StableKey boolean{"boolean"};
};

// Appenders look them up once, when they are made.
const DrawKeys& drawKeys() {
    static const DrawKeys keys;
    return keys;
}

void appendValue(std::string& text, LocalizedField field, const GenerationContext& context,
                 const DrawKeys& keys) {
    const auto& profile = LocalizedMockCatalog::profile(context.locale);
    switch (field) {
    case LocalizedField::firstName:
        text += randomElement(context, keys.firstName, profile.firstNames);
        return;
    case LocalizedField::lastName:
        text += randomElement(context, keys.lastName, profile.lastNames);
        return;
    case LocalizedField::fullName: {
        const std::size_t first =
            randomIndex(context, keys.fullNameFirst, profile.firstNames.size());
        const std::size_t last = randomIndex(context, keys.fullNameLast, profile.lastNames.size());
        text += profile.fullNames[first * profile.lastNames.size() + last];
        return;
    }
    case LocalizedField::email: {
        const std::size_t first = randomIndex(context, keys.emailFirst, profile.firstNames.size());
        const std::size_t last = randomIndex(context, keys.emailLast, profile.lastNames.size());
        text += profile.emailNames[first * profile.lastNames.size() + last];
        text += randomElement(context, keys.emailDomain, profile.domains);
        return;
    }
    case LocalizedField::domain:
        text += randomElement(context, keys.domain, profile.domains);
        return;
    case LocalizedField::phoneNumber:
        appendPhoneNumber(text, profile, context);
        return;
    case LocalizedField::streetAddress:
        text += randomElement(context, keys.streetAddress, profile.addresses);
        return;
    case LocalizedField::city:
        text += randomElement(context, keys.city, profile.cities);
        return;
    case LocalizedField::country:
        text += profile.country;
        return;
    case LocalizedField::postalCode:
        appendPadded(text, randomInt(context, keys.postal, 1000, profile.postalCodeUpper), 5);
        return;
    case LocalizedField::iban:
        appendIBAN(text, profile, context);
        return;
    }
}

void appendDate(std::string& text, std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    const auto year = static_cast<unsigned>(static_cast<int>(date.year()));
    const auto month = static_cast<unsigned>(date.month());
    const auto dayOfMonth = static_cast<unsigned>(date.day());
    // Years are 2020-2029 seeded and today's otherwise, so four digits.
    const auto digit = [](unsigned value) { return static_cast<char>('0' + value % 10); };
    const char iso[10] = {digit(year / 1000),
                          digit(year / 100),
                          digit(year / 10),
                          digit(year),
                          '-',
                          digit(month / 10),
                          digit(month),
                          '-',
                          digit(dayOfMonth / 10),
                          digit(dayOfMonth)};
    text.append(iso, sizeof iso);
}

// Seeded dates are the days of 2020-2029.
constexpr std::size_t seededDays = 3653;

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

} // namespace

const LocalizedMockCatalog::Profile& LocalizedMockCatalog::profile(SupportedLocale locale) {
    static const std::array<Profile, 3> profiles{makeProfile(SupportedLocale::englishUS),
                                                 makeProfile(SupportedLocale::turkish),
                                                 makeProfile(SupportedLocale::german)};
    switch (locale) {
    case SupportedLocale::turkish:
        return profiles[1];
    case SupportedLocale::german:
        return profiles[2];
    case SupportedLocale::englishUS:
        break;
    }
    return profiles[0];
}

std::string LocalizedMockCatalog::generateLocalized(std::string_view id,
                                                    const GenerationContext& context) {
    std::string text;
    if (const auto field = localizedField(id)) {
        appendValue(text, *field, context, drawKeys());
    }
    return text;
}

namespace {

// What the values of the list-made fields are made of; phone numbers, postal codes and IBANs
// are left unknown (writers then look at each value).
AlphabetOf localizedAlphabet(LocalizedField field) {
    using Profile = LocalizedMockCatalog::Profile;
    const auto ofList = [](std::vector<std::string> Profile::*list) -> AlphabetOf {
        return [list](SupportedLocale locale) {
            return ValueAlphabet::of(LocalizedMockCatalog::profile(locale).*list);
        };
    };
    switch (field) {
    case LocalizedField::firstName:
        return ofList(&Profile::firstNames);
    case LocalizedField::lastName:
        return ofList(&Profile::lastNames);
    case LocalizedField::fullName:
        return ofList(&Profile::fullNames);
    case LocalizedField::email:
        return [](SupportedLocale locale) {
            const auto& profile = LocalizedMockCatalog::profile(locale);
            return ValueAlphabet::of(profile.emailNames)
                .followedBy(ValueAlphabet::of(profile.domains));
        };
    case LocalizedField::domain:
        return ofList(&Profile::domains);
    case LocalizedField::streetAddress:
        return ofList(&Profile::addresses);
    case LocalizedField::city:
        return ofList(&Profile::cities);
    case LocalizedField::country:
        return [](SupportedLocale locale) {
            return ValueAlphabet::of({LocalizedMockCatalog::profile(locale).country});
        };
    case LocalizedField::phoneNumber:
    case LocalizedField::postalCode:
    case LocalizedField::iban:
        break;
    }
    return {};
}

constexpr std::string_view decimalDigits = "0123456789";

} // namespace

std::optional<AppendingGenerator> LocalizedMockCatalog::localizedAppender(std::string_view id) {
    const auto field = localizedField(id);
    if (!field) {
        return std::nullopt;
    }
    return AppendingGenerator{
        [field = *field, &keys = drawKeys()](const GenerationContext& context, std::string& out) {
            appendValue(out, field, context, keys);
        },
        localizedAlphabet(*field)};
}

std::optional<AppendingGenerator> LocalizedMockCatalog::generatedAppender(std::string_view id) {
    const auto& keys = drawKeys();
    if (id == "uuid") {
        return AppendingGenerator{
            [&key = keys.uuid](const GenerationContext& context, std::string& out) {
                char text[36];
                randomUUID(context, key).writeUppercase(text);
                out.append(text, sizeof text);
            },
            inEveryLocale(ValueAlphabet::ofBytes("0123456789ABCDEF-", "0123456789ABCDEF"))};
    }
    if (id == "dateISO") {
        return AppendingGenerator{
            [&key = keys.dateISO](const GenerationContext& context, std::string& out) {
                appendDateISO(context, out, key);
            },
            inEveryLocale(ValueAlphabet::ofBytes("0123456789-", decimalDigits))};
    }
    if (id == "integer") {
        return AppendingGenerator{
            [&key = keys.integer](const GenerationContext& context, std::string& out) {
                appendDecimal(out, randomInt(context, key, 1, 999));
            },
            inEveryLocale(ValueAlphabet::ofBytes(decimalDigits, decimalDigits))};
    }
    if (id == "price") {
        return AppendingGenerator{
            [&key = keys.price](const GenerationContext& context, std::string& out) {
                appendPrice(context, out, key);
            },
            inEveryLocale(ValueAlphabet::ofBytes("0123456789.", decimalDigits))};
    }
    if (id == "boolean") {
        return AppendingGenerator{
            [&key = keys.boolean](const GenerationContext& context, std::string& out) {
                out += randomBit(context, key) ? "true" : "false";
            },
            inEveryLocale(ValueAlphabet::of({"true", "false"}))};
    }
    return std::nullopt;
}

std::optional<MockGenerator> LocalizedMockCatalog::localizedGenerator(std::string_view id) {
    auto append = localizedAppender(id);
    return append ? std::optional<MockGenerator>(std::move(*append)) : std::nullopt;
}

std::optional<MockGenerator> LocalizedMockCatalog::generatedGenerator(std::string_view id) {
    auto append = generatedAppender(id);
    return append ? std::optional<MockGenerator>(std::move(*append)) : std::nullopt;
}

bool LocalizedMockCatalog::isLocalizedID(std::string_view id) {
    return localizedField(id).has_value();
}

bool LocalizedMockCatalog::isGeneratedID(std::string_view id) {
    for (auto generated : generatedIDs) {
        if (generated == id) {
            return true;
        }
    }
    return false;
}

} // namespace pelto
