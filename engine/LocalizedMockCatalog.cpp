/*
 * Produces localized values such as names, addresses, phone numbers, dates and ISO codes, chosen
 * by id. A table built once gives each id a function that appends its value and, for many ids, one
 * that describes the characters it can hold. Values are computed from the GenerationContext and a
 * key: fields sharing a record key redraw the same person, place or dates and so agree without
 * storing anything, while others use a key of the cell. The public methods look an id up and pair
 * it with the locale profiles, which load on first use and fall back to small built-in ones.
 */
#include "LocalizedMockCatalog.h"

#include "BuiltInMockProviderLoader.h"
#include "CatalogDraws.h"
#include "IsoTables.h"
#include "LocalStorage.h"
#include "Log.h"
#include "Random.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <functional>

namespace pelto {

namespace {

using draws::appendDecimal;
using draws::appendFixed;
using draws::appendPadded;
using draws::part;

// The keys of every draw, hashed through tables.
struct DrawKeys {
    // Shared by the fields of one record.
    StableKey person{"person"};
    // Ties together city, region, postal code, street, coordinates and time zone, as well as the
    // area code of landline numbers and the offset of date-times.
    StableKey place{"place"};
    // Behind createdAt, updatedAt and deletedAt, which keep their order only because they come
    // from one draw.
    StableKey timeline{"timeline"};
    // Shared by startDate and endDate.
    StableKey span{"span"};
    // Shared by issueDate and dueDate.
    StableKey invoice{"invoice"};
    // Shared by validFrom and validTo.
    StableKey validity{"validity"};
    // The cell's own.
    StableKey femaleFirstName{"femaleFirstName"};
    StableKey maleFirstName{"maleFirstName"};
    StableKey companyName{"companyName"};
    StableKey domain{"domain"};
    // Serves all four phone ids, which differ in the output form and in whether a mobile number is
    // forced.
    StableKey phone{"phone"};
    StableKey iban{"iban"};
    StableKey bic{"bic"};
};

// Builds the keys on the first call and shares them from then on; the language makes this first
// initialisation thread-safe.
const DrawKeys& drawKeys() {
    static const DrawKeys keys;
    return keys;
}

// Salts of the record serials, so that the e-mail and the user name of a record carry
// different numbers.
constexpr std::uint64_t emailSalt = 0x656d61696c;
constexpr std::uint64_t userSalt = 0x75736572;

// One person of a record: a given and a family name and the bits of everything else.
struct Person {
    // Index into givenNames, and equally into givenGenders and givenLocalParts, which run in step
    // with it.
    std::uint32_t given;
    std::uint32_t family;
    // Each use takes its own part number: 3 birth day, 4 e-mail form, 5 e-mail domain, 6 user name
    // form, 7 title, 8 hire date. A new use needs an unused number, or its choice would move in
    // step with an existing one.
    std::uint64_t bits;
};

// Called afresh by each person field. The key and the context decide the result, so the fields of
// a record get the same person without passing it around.
Person drawPerson(const GenerationContext& context, const LocaleProfile& profile) {
    const std::uint64_t draw = draws::record(context, drawKeys().person);
    // The draw tables hold indexes repeated by weight, so this picks frequent names more often.
    // Their sizes are never zero in a profile that passed parseLocaleProfile.
    return Person{profile.givenDraw[draw % profile.givenDraw.size()],
                  profile.familyDraw[part(draw, 1) % profile.familyDraw.size()], part(draw, 2)};
}

// The birth day of a person: ages 18 to 90 on today's date.
std::int64_t birthDay(const GenerationContext& context, const Person& person) {
    const std::int64_t today = draws::today(context);
    const std::int64_t latest = draws::yearsBefore(today, 18);
    // The day after the 91st anniversary is the earliest birth day that still gives age 90. With
    // today as 15 June 2024, births run from 16 June 1933 (age 90) to 15 June 2006 (age 18).
    const std::int64_t earliest = draws::yearsBefore(today, 91) + 1;
    // The + 1 in the divisor makes both ends of the range reachable.
    return earliest + static_cast<std::int64_t>(part(person.bits, 3) %
                                                static_cast<std::uint64_t>(latest - earliest + 1));
}

// "first.last", "firstlast", "f.last", ... of a person, the same shape for e-mail and user
// name of a record.
void appendNameForm(std::string& out, const LocaleProfile& profile, const Person& person,
                    std::uint64_t form) {
    const auto& given = profile.givenLocalParts()[person.given];
    const auto& family = profile.familyLocalParts()[person.family];
    // Of eight forms, three are the dotted one, so it turns up most often. With the parts "ava"
    // and "stone", 0 to 2 give "ava.stone", 3 "avastone", 4 "ava_stone", 5 "a.stone", 6
    // "stone.ava" and 7 "astone".
    switch (form % 8) {
    case 0:
    case 1:
    case 2:
        out += given;
        out += '.';
        out += family;
        return;
    case 3:
        out += given;
        out += family;
        return;
    case 4:
        out += given;
        out += '_';
        out += family;
        return;
    case 5:
        // Takes a single byte, which is a whole character because the local parts are ASCII, and
        // exists because makeLocalParts leaves no part empty.
        out += given.front();
        out += '.';
        out += family;
        return;
    case 6:
        out += family;
        out += '.';
        out += given;
        return;
    default:
        out += given.front();
        out += family;
        return;
    }
}

// One place of a record: a city and the bits of its street and house.
struct Place {
    // Points into the profile's list of cities, so a Place must not outlive the profile.
    const LocaleCity* city;
    // Part numbers in use: 2 postal code, 3 house number, 4 street, 5 latitude, 6 longitude.
    // Fields that show the same detail must use the same number to agree.
    std::uint64_t bits;
};

// Cities carry no weights, so each row of the profile is equally likely. Repeating the call for
// the same record gives the same city and bits.
Place drawPlace(const GenerationContext& context, const LocaleProfile& profile) {
    const std::uint64_t draw = draws::record(context, drawKeys().place);
    return Place{&profile.cities[draw % profile.cities.size()], part(draw, 1)};
}

void appendPostalCode(std::string& out, const Place& place) {
    // Counts both ends: 10115 to 14199 gives 4085 codes, offsets 0 to 4084, so the upper end can
    // be reached.
    const auto span =
        static_cast<std::uint64_t>(place.city->postalHigh - place.city->postalLow + 1);
    // Padding to five digits keeps leading zeros: 1067 is written as 01067.
    appendPadded(out, place.city->postalLow + static_cast<std::int64_t>(part(place.bits, 2) % span),
                 5);
}

// The house number in the locale's range; German numbers sometimes carry a letter.
void appendHouseNumber(std::string& out, const LocaleProfile& profile, const Place& place) {
    const std::uint64_t draw = part(place.bits, 3);
    switch (profile.locale) {
    case SupportedLocale::englishUS:
        // One draw in three may reach 9999, the others stop at 999. A draw of 3000 is divisible by
        // 3 and gives 3001; a draw of 4000 is not and gives 4000 % 999 + 1 = 5.
        appendDecimal(out, 1 + static_cast<std::int64_t>(draw % (draw % 3 == 0 ? 9999 : 999)));
        return;
    case SupportedLocale::german:
        appendDecimal(out, 1 + static_cast<std::int64_t>(draw % 160));
        // Number, decision and letter come from successive quotients of one draw, so they do not
        // depend on each other. For 1610: 1610 % 160 + 1 = 11, 1610 / 160 = 10 asks for a letter,
        // and 1610 / 1600 = 1 picks b, giving "11b".
        if (draw / 160 % 10 == 0) {
            out.push_back(static_cast<char>('a' + draw / 1600 % 4));
        }
        return;
    case SupportedLocale::turkish:
        appendDecimal(out, 1 + static_cast<std::int64_t>(draw % 120));
        return;
    }
}

// Walks through the form and copies plain text as it stands. "{street} No: {number}" becomes the
// street, then " No: ", then the house number.
void appendStreetAddress(std::string& out, const LocaleProfile& profile, const Place& place) {
    const auto& street = profile.streets[part(place.bits, 4) % profile.streets.size()];
    std::string_view form = profile.streetForm;
    while (!form.empty()) {
        const auto brace = form.find('{');
        // Without a further brace this copies the whole rest, because substr with npos takes
        // everything, and the next check ends the walk.
        out.append(form.substr(0, brace));
        if (brace == std::string_view::npos) {
            return;
        }
        form.remove_prefix(brace);
        if (form.starts_with("{street}")) {
            out += street;
            // Both marks are eight characters long, braces included.
            form.remove_prefix(8);
        } else if (form.starts_with("{number}")) {
            appendHouseNumber(out, profile, place);
            form.remove_prefix(8);
        } else {
            // A brace that opens neither mark is ordinary text. Removing just that one character
            // lets the loop move on.
            out.push_back('{');
            form.remove_prefix(1);
        }
    }
}

// A coordinate within about 5 km of the city's centre, four decimals.
void appendCoordinate(std::string& out, double centre, std::uint64_t draw) {
    // The cast cuts toward zero, so half a unit is added away from zero first to round correctly
    // on both sides: -97.74 becomes -977400.
    const auto scaled = static_cast<std::int64_t>(centre * 10000 + (centre < 0 ? -0.5 : 0.5));
    // The shift runs from -450 to 450 ten-thousandths of a degree, or 0.045 degrees each way. With
    // centre -977400 and draw % 901 = 0 the value is -977850, meaning -97.7850.
    appendFixed(out, scaled + static_cast<std::int64_t>(draw % 901) - 450, 4);
}

// Telephone numbers: the national significant number split into its area (or mobile prefix)
// and subscriber digits.
struct Phone {
    // A view of a string in the profile, so the profile must outlive the Phone.
    std::string_view area;
    // Holds length digits and is not meant to be read as a terminated string; the longest number
    // built for area codes of two or more digits has eight.
    char subscriber[12];
    int length;
    bool mobile;
};

Phone drawPhone(const GenerationContext& context, const LocaleProfile& profile, bool forceMobile) {
    const std::uint64_t draw = draws::cell(context, drawKeys().phone);
    Phone phone{};
    // A locale without mobile prefixes gets a landline even when a mobile number is forced.
    // Otherwise the lowest bit decides, so about half the unforced numbers are mobile.
    const bool mobile = !profile.mobilePrefixes.empty() && (forceMobile || (draw & 1) == 1);
    phone.mobile = mobile;
    std::string digits;
    if (mobile) {
        // Only reached when there are prefixes, so the modulo never divides by zero. The test
        // below reads the second digit, so a German prefix needs at least two.
        phone.area = profile.mobilePrefixes[part(draw, 1) % profile.mobilePrefixes.size()];
        // German 015x numbers have eight subscriber digits, the others seven.
        const bool eight = profile.locale == SupportedLocale::german && phone.area[1] == '5';
        draws::appendDigits(digits, part(draw, 2), eight ? 8 : 7, "123456789");
    } else {
        // Draws the record's place again, so a landline has the area code of the city shown in the
        // record's address fields.
        phone.area = drawPlace(context, profile).city->phoneArea;
        if (profile.locale == SupportedLocale::englishUS) {
            // An exchange of 2xx to 9xx other than N11, then four digits.
            auto exchange = 200 + part(draw, 1) % 800;
            // 211 becomes 212 and 911 becomes 912, which keeps service codes such as 911 out of
            // the exchange.
            if (exchange % 100 == 11) {
                exchange += 1;
            }
            // libphonenumber holds 640-649 (but 644) unassigned in some of the areas.
            if (exchange / 10 == 64) {
                exchange += 10;
            }
            // The exchange is at least 200, so it has three digits without padding, and
            // appendPhone can split after the third.
            appendDecimal(digits, static_cast<std::int64_t>(exchange));
            draws::appendDigits(digits, part(draw, 2), 4);
        } else {
            // Ten digits in all: an area of two to five digits and the subscriber number.
            const int length = 10 - static_cast<int>(phone.area.size());
            draws::appendDigits(digits, part(draw, 2), length, "23456789");
        }
    }
    phone.length = static_cast<int>(digits.size());
    // The digits are copied because the local string ends with this function, while area may stay
    // a view of the profile.
    std::copy(digits.begin(), digits.end(), phone.subscriber);
    return phone;
}

enum class PhoneForm { international, e164, national };

void appendPhone(std::string& out, const LocaleProfile& profile, const Phone& phone,
                 PhoneForm form) {
    const std::string_view subscriber(phone.subscriber, static_cast<std::size_t>(phone.length));
    // Handled before the locales because this form has no separators or trunk prefix: area 30 with
    // 23456789 in Germany gives +493023456789.
    if (form == PhoneForm::e164) {
        out += '+';
        out += profile.phoneCountry;
        out += phone.area;
        out += subscriber;
        return;
    }
    switch (profile.locale) {
    case SupportedLocale::englishUS:
        // The country code is written out here and in the cases below, whereas the e164 form takes
        // it from phoneCountry. Both have to name the same code for a locale.
        out += form == PhoneForm::international ? "+1 (" : "(";
        out += phone.area;
        out += ") ";
        out += subscriber.substr(0, 3);
        out += '-';
        out += subscriber.substr(3);
        return;
    case SupportedLocale::turkish:
        // The national form replaces the country code by the trunk prefix 0, directly before the
        // area code, as in 0212.
        out += form == PhoneForm::international ? "+90 " : "0";
        out += phone.area;
        out += ' ';
        // Groups seven digits as 3, 2 and 2: 2345678 is written as 234 56 78.
        out += subscriber.substr(0, 3);
        out += ' ';
        out += subscriber.substr(3, 2);
        out += ' ';
        out += subscriber.substr(5);
        return;
    case SupportedLocale::german:
        out += form == PhoneForm::international ? "+49 " : "0";
        out += phone.area;
        out += ' ';
        out += subscriber;
        return;
    }
}

// ISO 13616 check digits (ISO 7064 MOD 97-10) over the BBAN and the country.
void appendIBAN(std::string& out, const LocaleProfile& profile, const GenerationContext& context) {
    const std::uint64_t draw = draws::cell(context, drawKeys().iban);
    std::string bban;
    const std::string& country = profile.ibanCountry;
    // ibanCountry is separate from countryCode because the United States issues no IBANs; the
    // built-in American profile uses GB. Countries other than GB and TR take the German layout, so
    // a new one needs its own branch.
    if (country == "GB") {
        // A bank code of four letters, a sort code of six digits, an account of eight.
        std::uint64_t letters = part(draw, 1);
        // Reads the draw as base-26 digits, lowest first: the remainder gives a letter and the
        // division moves on to the next.
        for (int i = 0; i < 4; ++i) {
            bban.push_back(static_cast<char>('A' + letters % 26));
            letters /= 26;
        }
        draws::appendDigits(bban, part(draw, 2), 14);
    } else if (country == "TR") {
        // A bank code of five digits, a reserved zero, an account of sixteen.
        draws::appendDigits(bban, part(draw, 1), 5);
        // This fixed digit brings the Turkish account part to 22 digits and the IBAN to 26
        // characters; the other two layouts give 22 characters.
        bban.push_back('0');
        draws::appendDigits(bban, part(draw, 2), 16);
    } else {
        // A German bank code (which never starts with 0 or 9) and an account of ten digits.
        draws::appendDigits(bban, part(draw, 1), 8, "12345678");
        draws::appendDigits(bban, part(draw, 2), 10);
    }
    // Keeps only the remainder while the characters are fed in, so a number of more than twenty
    // digits never has to be stored. The largest intermediate value is 96 * 100 + 35 = 9635.
    int remainder = 0;
    const auto feed = [&remainder](char c) {
        if (c >= 'A' && c <= 'Z') {
            // Letters count as two digits, A as 10 to Z as 35, hence the factor 100. From
            // remainder 0, G (16) gives 16 and B (11) then gives 1611 % 97 = 59. Capital letters
            // are required, as other characters are read as digits.
            const int code = c - 'A' + 10;
            remainder = (remainder * 100 + code) % 97;
        } else {
            remainder = (remainder * 10 + (c - '0')) % 97;
        }
    };
    // The standard computes over the account part first, then the country, then 00 in place of the
    // check digits. That order differs from the printed one, so it must not follow the output
    // below.
    for (char c : bban) {
        feed(c);
    }
    for (char c : country) {
        feed(c);
    }
    feed('0');
    feed('0');
    out += country;
    // The remainder is 0 to 96, so the check digits run from 98 down to 02. Padding keeps the zero
    // of values below 10.
    appendPadded(out, 98 - remainder, 2);
    out += bban;
}

// A BIC: four letters of the bank, the country, two of the location, sometimes a branch.
void appendBIC(std::string& out, const LocaleProfile& profile, const GenerationContext& context) {
    std::uint64_t draw = draws::cell(context, drawKeys().bic);
    // Uses up the draw as it goes, dividing by the number of choices after each pick, so that the
    // next pick sees fresh digits. Reordering the picks changes the codes produced.
    const auto letter = [&draw]() {
        const char c = static_cast<char>('A' + draw % 26);
        draw /= 26;
        return c;
    };
    for (int i = 0; i < 4; ++i) {
        out.push_back(letter());
    }
    out += profile.countryCode;
    // Leaves out the letter O and the digits 0 and 1, so 33 characters remain.
    constexpr std::string_view alphanumeric = "ABCDEFGHIJKLMNPQRSTUVWXYZ23456789";
    out.push_back(alphanumeric[draw % alphanumeric.size()]);
    draw /= alphanumeric.size();
    out.push_back(alphanumeric[draw % alphanumeric.size()]);
    draw /= alphanumeric.size();
    // One code in three gets the branch XXX. With a two-letter country that makes 11 characters
    // instead of 8.
    if (draw % 3 == 0) {
        out += "XXX";
    }
}

void appendCompanyName(std::string& out, const LocaleProfile& profile,
                       const GenerationContext& context) {
    const std::uint64_t draw = draws::cell(context, drawKeys().companyName);
    // Takes the part number as an argument so that each element of the name is chosen
    // independently, and returns a reference to avoid copying the string.
    const auto pick = [&](const std::vector<std::string>& list, std::uint64_t n) -> const auto& {
        return list[part(draw, n) % list.size()];
    };
    const auto& legal =
        profile.legalForms[profile.legalDraw[part(draw, 1) % profile.legalDraw.size()]];
    // Out of twenty draws, two give a head alone, four a family name with a tail, two a pair of
    // family names, and twelve a head with a tail. The legal form follows in each case, as in
    // "Northstar Labs Inc."
    switch (draw % 20) {
    case 0:
    case 1:
        out += pick(profile.companyHeads, 2);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        out += profile.familyNames[part(draw, 3) % profile.familyNames.size()];
        out += ' ';
        out += pick(profile.companyTails, 4);
        break;
    case 6:
    case 7:
        out += profile.familyNames[part(draw, 3) % profile.familyNames.size()];
        out += " & ";
        // Part 5 instead of 3 makes the second partner an independent pick, which can still be the
        // same name.
        out += profile.familyNames[part(draw, 5) % profile.familyNames.size()];
        break;
    default:
        out += pick(profile.companyHeads, 2);
        out += ' ';
        out += pick(profile.companyTails, 4);
        break;
    }
    out += ' ';
    out += legal;
}

// The gender alphabet is built from both results of this function, so a new word here needs no
// second change there.
std::string_view genderWord(SupportedLocale locale, bool female) {
    switch (locale) {
    case SupportedLocale::turkish:
        return female ? "kadın" : "erkek";
    case SupportedLocale::german:
        return female ? "weiblich" : "männlich";
    case SupportedLocale::englishUS:
        break;
    }
    return female ? "female" : "male";
}

// One salutation in ten is a doctor's.
std::string_view titleWord(SupportedLocale locale, bool female, std::uint64_t draw) {
    if (draw % 10 == 0) {
        return "Dr.";
    }
    switch (locale) {
    case SupportedLocale::turkish:
        return female ? "Bayan" : "Bay";
    case SupportedLocale::german:
        return female ? "Frau" : "Herr";
    case SupportedLocale::englishUS:
        break;
    }
    // Multiples of 10 have already left as doctors. Of the 18 remaining residues modulo 20, only
    // 4, 8, 12 and 16 give "Mrs.", which is two women in nine.
    return female ? (draw % 4 == 0 ? "Mrs." : "Ms.") : "Mr.";
}

// The pairs of dates of a record: the first from a window around today, the second after it.
struct DayPair {
    std::int64_t first;
    std::int64_t second;
};

// Both limits of the window and of the length are included. maxLength must not be below minLength,
// and a minLength above zero puts the second date strictly after the first.
DayPair drawPair(const GenerationContext& context, const StableKey& key, std::int64_t pastDays,
                 std::int64_t futureDays, std::int64_t minLength, std::int64_t maxLength) {
    const std::uint64_t draw = draws::record(context, key);
    // With 365 past and 0 future days the offset is 0 to 365, so the first date runs from 365 days
    // ago up to today.
    const std::int64_t first =
        draws::today(context) - pastDays +
        static_cast<std::int64_t>(draw % static_cast<std::uint64_t>(pastDays + futureDays + 1));
    const std::int64_t length =
        minLength + static_cast<std::int64_t>(
                        part(draw, 1) % static_cast<std::uint64_t>(maxLength - minLength + 1));
    return DayPair{first, first + length};
}

// created <= updated <= deleted, all in the three years before now (seconds).
std::array<std::int64_t, 3> drawTimeline(const GenerationContext& context) {
    const std::uint64_t draw = draws::record(context, drawKeys().timeline);
    // Midnight UTC at the start of today, so values stay the same throughout a day.
    const std::int64_t now = draws::today(context) * 86400;
    constexpr std::int64_t window = 3 * 365 * 86400;
    // The extra second keeps created below now. That makes now - created at least 1, so the modulo
    // for updated never divides by zero.
    const std::int64_t created = now - 1 - static_cast<std::int64_t>(draw % window);
    const std::int64_t updated =
        created +
        static_cast<std::int64_t>(part(draw, 1) % static_cast<std::uint64_t>(now - created));
    // updated is below now for the same reason, so this divisor is at least 1 as well. In the
    // extreme case created is now - 1, both remainders are 0, and all three times are equal.
    const std::int64_t deleted =
        updated +
        static_cast<std::int64_t>(part(draw, 2) % static_cast<std::uint64_t>(now - updated));
    return {created, updated, deleted};
}

// The reference stays valid after the temporary Place is gone, because it refers to a city in the
// profile.
const std::string& zoneOf(const GenerationContext& context, const LocaleProfile& profile) {
    return drawPlace(context, profile).city->timeZone;
}

// The offset is looked up for the moment itself, so a summer and a winter time of the same record
// can carry different offsets where clocks change.
void appendZonedDateTime(std::string& out, const GenerationContext& context,
                         const LocaleProfile& profile, std::int64_t unixSeconds) {
    draws::appendDateTime(out, unixSeconds,
                          draws::zoneOffsetMinutes(zoneOf(context, profile), unixSeconds));
}

// The keys of the cell's own text and ISO draws.
struct TextKeys {
    StableKey jobTitle{"jobTitle"};
    StableKey department{"department"};
    StableKey productName{"productName"};
    StableKey productCategory{"productCategory"};
    StableKey word{"word"};
    StableKey words{"words"};
    StableKey sentence{"sentence"};
    StableKey text{"text"};
    StableKey slug{"slug"};
    StableKey fileName{"fileName"};
    StableKey hostname{"hostname"};
    // Behind countryCode, countryCodeAlpha3 and worldCountry: equal draws lead to the same row of
    // the country table.
    StableKey country{"countryCode"};
    // Used for the code, the name and the symbol of a currency.
    StableKey currency{"currencyCode"};
    // Used for both the code and the name of a language.
    StableKey language{"languageCode"};
    StableKey month{"month"};
    StableKey weekday{"weekday"};
    StableKey dateTime{"dateTime"};
};

const TextKeys& textKeys() {
    static const TextKeys keys;
    return keys;
}

// Gives each entry the same chance and returns a reference into the list, which must not be empty.
template <class T> const T& pickFrom(const std::vector<T>& list, std::uint64_t draw) {
    return list[draw % list.size()];
}

// The i-th word pick of a draw: sixteen bits of a part each, four picks per part.
std::size_t wordIndex(std::uint64_t draw, int i, std::size_t count) {
    // Pick 5 reads part 11 and its bits 16 to 31. Starting at part 10 keeps word picks apart from
    // the low part numbers that callers use for other choices of the same draw.
    const std::uint64_t bits = part(draw, 10 + static_cast<std::uint64_t>(i / 4));
    // Sixteen bits give 65536 values, so a list with more words than that would have entries that
    // are never picked.
    return static_cast<std::size_t>((bits >> (16 * (i % 4))) & 0xFFFF) % count;
}

// `count` words of the locale, lower-case (German nouns keep their capital), separated by
// `separator`; ASCII ones for slugs.
void appendWords(std::string& out, const LocaleProfile& profile, std::uint64_t draw, int count,
                 std::string_view separator, bool ascii) {
    // Both lists have the same order, so the same draw picks the same words in either spelling.
    const auto& words = ascii ? profile.asciiWords() : profile.words;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += separator;
        }
        out += words[wordIndex(draw, i, words.size())];
    }
}

// A sentence of four to `most` words, the first capitalised, ending in a full stop.
void appendSentence(std::string& out, const LocaleProfile& profile, std::uint64_t draw,
                    int most = 10) {
    // most must be at least 4. With 10 the remainder is 0 to 6, giving 4 to 10 words; with 7 it is
    // 0 to 3, giving 4 to 7.
    const int count = 4 + static_cast<int>(draw % static_cast<std::uint64_t>(most - 3));
    // The capitalised list is as long as words, so an index computed for one fits the other.
    out += profile.capitalizedWords()[wordIndex(draw, 0, profile.words.size())];
    for (int i = 1; i < count; ++i) {
        out += ' ';
        out += profile.words[wordIndex(draw, i, profile.words.size())];
    }
    out += '.';
}

// Extensions must consist of lower-case ASCII letters and digits, because the fileName alphabet
// admits nothing else after the dot.
constexpr std::array<std::string_view, 12> fileExtensions{
    "pdf", "docx", "xlsx", "csv", "txt", "png", "jpg", "json", "zip", "md", "pptx", "mp4"};

using Append = std::function<void(const GenerationContext&, const LocaleProfile&, std::string&)>;

struct LocalizedEntry {
    std::string_view id;
    // Adds to the end of the string and leaves what is already there, so a caller can build a
    // longer text in one buffer.
    Append append;
    // What the values are made of in a locale; empty: unknown.
    std::function<ValueAlphabet(const LocaleProfile&)> alphabet;
};

// The extra characters may occur in a value but not at its start, as the second list passed to
// ofBytes leaves them out.
ValueAlphabet asciiLettersDigits(std::string_view extra) {
    std::string bytes = "abcdefghijklmnopqrstuvwxyz0123456789";
    bytes += extra;
    return ValueAlphabet::ofBytes(bytes, "abcdefghijklmnopqrstuvwxyz0123456789");
}

ValueAlphabet ofNames(const std::vector<std::string>& names) {
    return ValueAlphabet::of(names);
}

// The table is built once and not changed afterwards, so pointers to its entries stay valid for
// the whole process. Its order is also the order of localizedIDs.
const std::vector<LocalizedEntry>& localizedEntries() {
    static const std::vector<LocalizedEntry> entries = [] {
        std::vector<LocalizedEntry> made;
        // Leaving out the alphabet marks the characters as unknown, which suits free texts such as
        // addresses and sentences.
        const auto add = [&made](std::string_view id, Append append,
                                 std::function<ValueAlphabet(const LocaleProfile&)> alphabet = {}) {
            made.push_back(LocalizedEntry{id, std::move(append), std::move(alphabet)});
        };
        // One person per record.
        add(
            "fullName",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto person = drawPerson(c, p);
                out += p.givenNames[person.given];
                out += ' ';
                out += p.familyNames[person.family];
            },
            [](const LocaleProfile& p) {
                // Built from the complete name lists, not from the weights, so it covers each name
                // the draw can reach.
                return ofNames(p.givenNames)
                    .followedBy(ValueAlphabet::of({" "}))
                    .followedBy(ofNames(p.familyNames));
            });
        add(
            "firstName",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += p.givenNames[drawPerson(c, p).given];
            },
            [](const LocaleProfile& p) { return ofNames(p.givenNames); });
        add(
            "lastName",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += p.familyNames[drawPerson(c, p).family];
            },
            [](const LocaleProfile& p) { return ofNames(p.familyNames); });
        add(
            "email",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto person = drawPerson(c, p);
                appendNameForm(out, p, person, part(person.bits, 4));
                // Names and forms repeat between records, so a number of the record follows them.
                appendDecimal(out, static_cast<std::int64_t>(draws::recordSerial(c, emailSalt)));
                out += '@';
                out += p.domains[part(person.bits, 5) % p.domains.size()];
            },
            [](const LocaleProfile& p) {
                return asciiLettersDigits("._")
                    .followedBy(ValueAlphabet::of({"@"}))
                    .followedBy(ofNames(p.domains));
            });
        add(
            "username",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto person = drawPerson(c, p);
                appendNameForm(out, p, person, part(person.bits, 6));
                appendDecimal(out, static_cast<std::int64_t>(draws::recordSerial(c, userSalt)));
            },
            [](const LocaleProfile&) { return asciiLettersDigits("._"); });
        add(
            "gender",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Looks up the gender stored with the drawn given name, so the word matches
                // firstName and fullName.
                out += genderWord(p.locale, p.givenGenders[drawPerson(c, p).given] == 'f');
            },
            [](const LocaleProfile& p) {
                return ValueAlphabet::of({genderWord(p.locale, true), genderWord(p.locale, false)});
            });
        add("title", [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
            const auto person = drawPerson(c, p);
            out += titleWord(p.locale, p.givenGenders[person.given] == 'f', part(person.bits, 7));
        });
        add(
            "birthDate",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                draws::appendDay(out, birthDay(c, drawPerson(c, p)));
            },
            [](const LocaleProfile&) { return ValueAlphabet::ofBytes("0123456789-", "12"); });
        add(
            "age",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Derived from the same birthDay call as birthDate, so the two fields of a record
                // agree.
                appendDecimal(out,
                              draws::yearsBetween(birthDay(c, drawPerson(c, p)), draws::today(c)));
            },
            [](const LocaleProfile&) { return ValueAlphabet::ofBytes("0123456789", "123456789"); });
        add(
            "hireDate",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto person = drawPerson(c, p);
                const std::int64_t born = birthDay(c, person);
                const std::int64_t today = draws::today(c);
                // Adds the days of the last 18 years to the birth day. birthDay never returns a
                // day later than 18 years ago, so this falls on today at the latest.
                const std::int64_t adult = born + (today - draws::yearsBefore(today, 18));
                // At least 1, so the modulo is valid. Someone who turns 18 today has a span of 1
                // and is hired today; if the 18 years ended 100 days ago, the span is 101 and each
                // of those days is possible.
                const std::int64_t span = std::max<std::int64_t>(today - adult, 0) + 1;
                draws::appendDay(
                    out, adult + static_cast<std::int64_t>(part(person.bits, 8) %
                                                           static_cast<std::uint64_t>(span)));
            },
            [](const LocaleProfile&) { return ValueAlphabet::ofBytes("0123456789-", "12"); });
        // Names that are not the record's person.
        add(
            "femaleFirstName",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = draws::cell(c, drawKeys().femaleFirstName);
                // Two steps: femaleDraw yields an index, and the name is then taken from the list
                // of both genders.
                out += p.givenNames[p.femaleDraw[draw % p.femaleDraw.size()]];
            },
            [](const LocaleProfile& p) { return ofNames(p.givenNames); });
        add(
            "maleFirstName",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = draws::cell(c, drawKeys().maleFirstName);
                out += p.givenNames[p.maleDraw[draw % p.maleDraw.size()]];
            },
            [](const LocaleProfile& p) { return ofNames(p.givenNames); });
        // One place per record.
        add("streetAddress",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendStreetAddress(out, p, drawPlace(c, p));
            });
        add(
            "streetName",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Part 4 is also what appendStreetAddress uses, so this is the street of the
                // record's address.
                out += p.streets[part(drawPlace(c, p).bits, 4) % p.streets.size()];
            },
            [](const LocaleProfile& p) { return ofNames(p.streets); });
        add(
            "buildingNumber",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Goes through the same function as the full address, so the number and any German
                // letter match it.
                appendHouseNumber(out, p, drawPlace(c, p));
            },
            [](const LocaleProfile&) {
                // The letters a to d are those appendHouseNumber can add; a wider choice there
                // needs a wider list here.
                return ValueAlphabet::ofBytes("0123456789abcd", "123456789");
            });
        add(
            "city",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += drawPlace(c, p).city->name;
            },
            [](const LocaleProfile& p) {
                std::vector<std::string> names;
                for (const auto& city : p.cities) {
                    names.push_back(city.name);
                }
                return ValueAlphabet::of(names);
            });
        add(
            "postalCode",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendPostalCode(out, drawPlace(c, p));
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("0123456789", "0123456789");
            });
        add(
            "region",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += drawPlace(c, p).city->region;
            },
            [](const LocaleProfile& p) {
                std::vector<std::string> names;
                for (const auto& city : p.cities) {
                    names.push_back(city.region);
                }
                return ValueAlphabet::of(names);
            });
        add(
            "regionCode",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += drawPlace(c, p).city->regionCode;
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
            });
        add(
            "country",
            [](const GenerationContext&, const LocaleProfile& p, std::string& out) {
                out += p.country;
            },
            [](const LocaleProfile& p) { return ValueAlphabet::of({p.country}); });
        add(
            "latitude",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto place = drawPlace(c, p);
                // Latitude takes part 5 and longitude part 6, so the point moves in both
                // directions independently instead of along a line.
                appendCoordinate(out, place.city->latitude, part(place.bits, 5));
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("0123456789.-", "0123456789-");
            });
        add(
            "longitude",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto place = drawPlace(c, p);
                appendCoordinate(out, place.city->longitude, part(place.bits, 6));
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("0123456789.-", "0123456789-");
            });
        add(
            "timeZone",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += drawPlace(c, p).city->timeZone;
            },
            [](const LocaleProfile&) {
                // Covers names that start with A, E or P, such as America/Chicago and
                // Europe/Berlin. A profile with a zone starting otherwise, or containing a digit
                // or hyphen, needs these lists extended.
                return ValueAlphabet::ofBytes(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz/_", "AEP");
            });
        add("fullAddress",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Drawn once and used for all pieces, which also match the separate street, city
                // and postal code fields of the record.
                const auto place = drawPlace(c, p);
                appendStreetAddress(out, p, place);
                out += ", ";
                switch (p.locale) {
                case SupportedLocale::englishUS:
                    out += place.city->name;
                    out += ", ";
                    out += place.city->regionCode;
                    out += ' ';
                    appendPostalCode(out, place);
                    return;
                case SupportedLocale::german:
                    appendPostalCode(out, place);
                    out += ' ';
                    out += place.city->name;
                    return;
                case SupportedLocale::turkish:
                    appendPostalCode(out, place);
                    out += ' ';
                    out += place.city->name;
                    // A city that shares its region's name is written once: İstanbul stays
                    // İstanbul, while other cities are followed by a slash and their region.
                    if (place.city->name != place.city->region) {
                        out += '/';
                        out += place.city->region;
                    }
                    return;
                }
            });
        // Telephone numbers: landlines in the record's city.
        add("phoneNumber",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // False leaves the choice to the draw, so this field can show a mobile number
                // where the locale has prefixes.
                appendPhone(out, p, drawPhone(c, p, false), PhoneForm::international);
            });
        add("mobileNumber",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendPhone(out, p, drawPhone(c, p, true), PhoneForm::international);
            });
        add(
            "phoneE164",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendPhone(out, p, drawPhone(c, p, false), PhoneForm::e164);
            },
            [](const LocaleProfile&) { return ValueAlphabet::ofBytes("+0123456789", "+"); });
        add("phoneNational",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendPhone(out, p, drawPhone(c, p, false), PhoneForm::national);
            });
        // The cell's own.
        add("companyName", [](const GenerationContext& c, const LocaleProfile& p,
                              std::string& out) { appendCompanyName(out, p, c); });
        add(
            "domain",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Draws from the cell's own key, so it need not match the domain in the record's
                // e-mail address.
                out += p.domains[draws::cell(c, drawKeys().domain) % p.domains.size()];
            },
            [](const LocaleProfile& p) { return ofNames(p.domains); });
        add(
            "iban",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendIBAN(out, p, c);
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            });
        add(
            "bic",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendBIC(out, p, c);
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            });
        // Pairs of dates in order, from keys of the record.
        const auto dayAlphabet = [](const LocaleProfile&) {
            // Dates begin with the year, hence 1 or 2 as the first character.
            return ValueAlphabet::ofBytes("0123456789-", "12");
        };
        const auto dateTimeAlphabet = [](const LocaleProfile&) {
            return ValueAlphabet::ofBytes("0123456789-:+T", "12");
        };
        add(
            "startDate",
            [](const GenerationContext& c, const LocaleProfile&, std::string& out) {
                // The four numbers have to equal those of endDate. Both fields rebuild the pair on
                // their own, and with different limits the end would no longer belong to this
                // start.
                draws::appendDay(out, drawPair(c, drawKeys().span, 730, 365, 1, 365).first);
            },
            dayAlphabet);
        add(
            "endDate",
            [](const GenerationContext& c, const LocaleProfile&, std::string& out) {
                draws::appendDay(out, drawPair(c, drawKeys().span, 730, 365, 1, 365).second);
            },
            dayAlphabet);
        add(
            "issueDate",
            [](const GenerationContext& c, const LocaleProfile&, std::string& out) {
                // The issue date lies between a year ago and today, and the due date 7 to 90 days
                // after it. dueDate must pass the same limits.
                draws::appendDay(out, drawPair(c, drawKeys().invoice, 365, 0, 7, 90).first);
            },
            dayAlphabet);
        add(
            "dueDate",
            [](const GenerationContext& c, const LocaleProfile&, std::string& out) {
                draws::appendDay(out, drawPair(c, drawKeys().invoice, 365, 0, 7, 90).second);
            },
            dayAlphabet);
        add(
            "validFrom",
            [](const GenerationContext& c, const LocaleProfile&, std::string& out) {
                // Starts between 730 days ago and 30 days ahead and lasts 365 to 1826 days, or one
                // to about five years. validTo repeats these limits.
                draws::appendDay(out, drawPair(c, drawKeys().validity, 730, 30, 365, 1826).first);
            },
            dayAlphabet);
        add(
            "validTo",
            [](const GenerationContext& c, const LocaleProfile&, std::string& out) {
                draws::appendDay(out, drawPair(c, drawKeys().validity, 730, 30, 365, 1826).second);
            },
            dayAlphabet);
        add(
            "createdAt",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // Rebuilds all three times and takes the first; updatedAt and deletedAt take the
                // others from an identical call, which keeps them in order.
                appendZonedDateTime(out, c, p, drawTimeline(c)[0]);
            },
            dateTimeAlphabet);
        add(
            "updatedAt",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendZonedDateTime(out, c, p, drawTimeline(c)[1]);
            },
            dateTimeAlphabet);
        add(
            "deletedAt",
            [](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendZonedDateTime(out, c, p, drawTimeline(c)[2]);
            },
            dateTimeAlphabet);
        // Texts of the locale, from the cell's own key.
        const auto cellOf = [](const GenerationContext& c, const StableKey& key) {
            return draws::cell(c, key);
        };
        add(
            "jobTitle",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(p.jobTitles, cellOf(c, textKeys().jobTitle));
            },
            [](const LocaleProfile& p) { return ofNames(p.jobTitles); });
        add(
            "department",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(p.departments, cellOf(c, textKeys().department));
            },
            [](const LocaleProfile& p) { return ofNames(p.departments); });
        add(
            "productName",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = cellOf(c, textKeys().productName);
                out += pickFrom(p.productAdjectives, draw);
                out += ' ';
                // A second part of the draw chooses the noun, so adjectives and nouns combine
                // freely instead of in fixed pairs.
                out += pickFrom(p.productNouns, part(draw, 1));
            },
            [](const LocaleProfile& p) {
                return ofNames(p.productAdjectives)
                    .followedBy(ValueAlphabet::of({" "}))
                    .followedBy(ofNames(p.productNouns));
            });
        add(
            "productCategory",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(p.productCategories, cellOf(c, textKeys().productCategory));
            },
            [](const LocaleProfile& p) { return ofNames(p.productCategories); });
        add(
            "word",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(p.words, cellOf(c, textKeys().word));
            },
            [](const LocaleProfile& p) { return ofNames(p.words); });
        add("words",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = cellOf(c, textKeys().words);
                // Gives 3 to 6 words.
                appendWords(out, p, draw, 3 + static_cast<int>(draw % 4), " ", false);
            });
        add("sentence",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                appendSentence(out, p, cellOf(c, textKeys().sentence));
            });
        add("text", [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
            const auto draw = cellOf(c, textKeys().text);
            // Two or three sentences of up to seven words: the text of a comment or a note.
            const int count = 2 + static_cast<int>(draw % 2);
            // Makes room for a typical text up front to avoid repeated growth; a longer one still
            // fits, as the string grows on demand.
            out.reserve(out.size() + 200);
            for (int i = 0; i < count; ++i) {
                if (i > 0) {
                    out += ' ';
                }
                // Each sentence gets its own part, 1 to 3, as its draw. With the plain draw the
                // sentences would be identical.
                appendSentence(out, p, part(draw, static_cast<std::uint64_t>(i) + 1), 7);
            }
        });
        add(
            "slug",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = cellOf(c, textKeys().slug);
                // Gives 2 to 4 words, taken from the ASCII list because the alphabet below allows
                // only letters, digits and hyphens.
                appendWords(out, p, draw, 2 + static_cast<int>(draw % 3), "-", true);
            },
            [](const LocaleProfile&) { return asciiLettersDigits("-"); });
        add(
            "fileName",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = cellOf(c, textKeys().fileName);
                // Gives 1 to 3 words before the extension. Word picks start at part 10, so part 1
                // is free to choose the extension.
                appendWords(out, p, draw, 1 + static_cast<int>(draw % 3), "_", true);
                out += '.';
                out += fileExtensions[part(draw, 1) % fileExtensions.size()];
            },
            [](const LocaleProfile&) { return asciiLettersDigits("_."); });
        add(
            "hostname",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                const auto draw = cellOf(c, textKeys().hostname);
                out += pickFrom(p.asciiWords(), draw);
                out += '-';
                // Numbers the host from 1 to 20. Word, number and domain come from different parts
                // and vary independently.
                appendDecimal(out, 1 + static_cast<std::int64_t>(part(draw, 1) % 20));
                out += '.';
                out += pickFrom(p.domains, part(draw, 2));
            },
            [](const LocaleProfile& p) {
                return asciiLettersDigits("-.").followedBy(ofNames(p.domains));
            });
        // ISO codes (iso-codes) and their names in the locale's language (ICU).
        add(
            "countryCode",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // The country key picks from the whole ISO table, so the result is not tied to the
                // country of the record's address.
                out +=
                    pickFrom(isoTables(p.locale).countries, cellOf(c, textKeys().country)).alpha2;
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            });
        add(
            "countryCodeAlpha3",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out +=
                    pickFrom(isoTables(p.locale).countries, cellOf(c, textKeys().country)).alpha3;
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            });
        add("worldCountry",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(isoTables(p.locale).countries, cellOf(c, textKeys().country)).name;
            });
        add(
            "currencyCode",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out +=
                    pickFrom(isoTables(p.locale).currencies, cellOf(c, textKeys().currency)).code;
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            });
        add("currencyName", [cellOf](const GenerationContext& c, const LocaleProfile& p,
                                     std::string& out) {
            out += pickFrom(isoTables(p.locale).currencies, cellOf(c, textKeys().currency)).name;
        });
        add("currencySymbol", [cellOf](const GenerationContext& c, const LocaleProfile& p,
                                       std::string& out) {
            out += pickFrom(isoTables(p.locale).currencies, cellOf(c, textKeys().currency)).symbol;
        });
        add(
            "languageCode",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(isoTables(p.locale).languages, cellOf(c, textKeys().language)).code;
            },
            [](const LocaleProfile&) {
                return ValueAlphabet::ofBytes("abcdefghijklmnopqrstuvwxyz",
                                              "abcdefghijklmnopqrstuvwxyz");
            });
        add("language",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(isoTables(p.locale).languages, cellOf(c, textKeys().language)).name;
            });
        add("month",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(isoTables(p.locale).months, cellOf(c, textKeys().month));
            });
        add("weekday",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                out += pickFrom(isoTables(p.locale).weekdays, cellOf(c, textKeys().weekday));
            });
        add(
            "dateTime",
            [cellOf](const GenerationContext& c, const LocaleProfile& p, std::string& out) {
                // A second of the year before and after today, at the record's place.
                constexpr std::int64_t window = 365 * 86400;
                // Starts 365 days before midnight UTC today and adds less than 730 days, so the
                // end of the window itself is not reached.
                const std::int64_t at =
                    draws::today(c) * 86400 - window +
                    static_cast<std::int64_t>(cellOf(c, textKeys().dateTime) % (2 * window));
                appendZonedDateTime(out, c, p, at);
            },
            dateTimeAlphabet);
        return made;
    }();
    return entries;
}

// Compares ids exactly, case included, and returns null for an unknown one. The pointer refers to
// the static table and can be kept.
const LocalizedEntry* findEntry(std::string_view id) {
    for (const auto& entry : localizedEntries()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// The small built-in profile (a few names and places per locale), for a process whose
// resource folder has no locale data.
constexpr std::string_view minimalProfiles[3] = {
    "[profile]\ncountry\tUnited States\ncountryCode\tUS\nibanCountry\tGB\n"
    "streetForm\t{number} {street}\nstreetJoiner\t \nphoneCountry\t1\nmobilePrefixes\t\n"
    "[given]\nAva\tf\nNoah\tm\nMia\tf\nEthan\tm\n[family]\nStone\nCarter\nBrooks\nMorgan\n"
    "[city]\nAustin\tTexas\tTX\t78701\t78799\t30.27\t-97.74\t512\tAmerica/Chicago\n"
    "[streetStem]\nMarket\n[streetSuffix]\nStreet\n[companyHead]\nNorthstar\n[companyTail]\nLabs\n"
    "[legalForm]\nInc.\n[domain]\nexample.com\n[jobTitle]\nEngineer\n[department]\nSales\n"
    "[productAdjective]\nCompact\n[productNoun]\nLamp\n[productCategory]\nHome\n[word]\ntime\n",
    "[profile]\ncountry\tTürkiye\ncountryCode\tTR\nibanCountry\tTR\n"
    "streetForm\t{street} No: {number}\nstreetJoiner\t \nphoneCountry\t90\nmobilePrefixes\t532\n"
    "[given]\nEce\tf\nDeniz\tm\nMert\tm\nSelin\tf\n[family]\nYılmaz\nKaya\nDemir\nÇetin\n"
    "[city]\nİstanbul\tİstanbul\t34\t34000\t34999\t41.01\t28.98\t212\tEurope/Istanbul\n"
    "[streetStem]\nBağdat\n[streetSuffix]\nCaddesi\n[companyHead]\nYıldız\n[companyTail]\nYazılım\n"
    "[legalForm]\nA.Ş.\n[domain]\nornek.com.tr\n[jobTitle]\nMühendis\n[department]\nSatış\n"
    "[productAdjective]\nKompakt\n[productNoun]\nLamba\n[productCategory]\nEv\n[word]\nzaman\n",
    "[profile]\ncountry\tDeutschland\ncountryCode\tDE\nibanCountry\tDE\n"
    "streetForm\t{street} {number}\nstreetJoiner\t\nphoneCountry\t49\nmobilePrefixes\t151\n"
    "[given]\nAnna\tf\nLukas\tm\nLea\tf\nFelix\tm\n[family]\nMüller\nSchmidt\nWeber\nFischer\n"
    "[city]\nBerlin\tBerlin\tBE\t10115\t14199\t52.52\t13.40\t30\tEurope/Berlin\n"
    "[streetStem]\nHaupt\n[streetSuffix]\nstraße\n[companyHead]\nNordlicht\n[companyTail]"
    "\nSoftware\n"
    "[legalForm]\nGmbH\n[domain]\nbeispiel.de\n[jobTitle]\nIngenieur\n[department]\nVertrieb\n"
    "[productAdjective]\nKompakte\n[productNoun]\nLampe\n[productCategory]\nHaushalt\n[word]"
    "\nZeit\n",
};

// Loads the profiles on the first call and keeps the result for the life of the process, so later
// changes to the files have no effect.
const std::shared_ptr<const LocaleProfiles>& processProfiles() {
    static const std::shared_ptr<const LocaleProfiles> profiles = [] {
        const auto folder = resourceDirectory();
        // The reader passes failures on as loader errors that carry the resource name, so the log
        // line below can say what went wrong.
        auto read = readLocaleProfiles(
            [&folder](
                std::string_view name) -> Expected<std::string, BuiltInMockProviderLoaderError> {
                auto location = resolveResource(folder, name);
                if (!location) {
                    return unexpected(location.error());
                }
                auto bytes = readFileContents(*location);
                if (!bytes) {
                    return unexpected(BuiltInMockProviderLoaderError{
                        BuiltInMockProviderLoaderError::Kind::unreadableResource,
                        std::string(name),
                        {}});
                }
                return std::move(*bytes);
            });
        // All or nothing: one bad file discards the other two as well, so real and built-in data
        // are never mixed.
        if (read) {
            return std::make_shared<const LocaleProfiles>(std::move(*read));
        }
        log(LogLevel::error, "catalog",
            "Pelto locale data load failed: " + read.error().description());
        LocaleProfiles minimal;
        const SupportedLocale order[] = {SupportedLocale::englishUS, SupportedLocale::turkish,
                                         SupportedLocale::german};
        for (std::size_t i = 0; i < 3; ++i) {
            // The result is dereferenced directly, so the built-in texts must satisfy the parser:
            // names of both genders, nine cells per city, both marks in streetForm and at least
            // one row in each section. The order has to match minimalProfiles and profileOf.
            minimal[i] = *parseLocaleProfile(minimalProfiles[i], order[i]);
        }
        return std::make_shared<const LocaleProfiles>(std::move(minimal));
    }();
    return profiles;
}

std::vector<std::string_view> idsOf(const std::vector<LocalizedEntry>& entries) {
    std::vector<std::string_view> ids;
    for (const auto& entry : entries) {
        ids.push_back(entry.id);
    }
    return ids;
}

} // namespace

const LocaleProfiles& LocalizedMockCatalog::profiles() {
    return *processProfiles();
}

const LocaleProfile& LocalizedMockCatalog::profile(SupportedLocale locale) {
    return profileOf(profiles(), locale);
}

// An unknown id gives an empty string, not an error. Callers that need to tell the two apart can
// ask isLocalizedID first.
std::string LocalizedMockCatalog::generateLocalized(std::string_view id,
                                                    const GenerationContext& context) {
    std::string text;
    if (const auto* entry = findEntry(id)) {
        entry->append(context, profile(context.locale), text);
    }
    return text;
}

std::optional<AppendingGenerator>
LocalizedMockCatalog::localizedAppender(std::string_view id,
                                        std::shared_ptr<const LocaleProfiles> profiles) {
    const auto* entry = findEntry(id);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // Stays empty when the entry has no alphabet, which passes "unknown" on to the generator.
    AlphabetOf alphabet;
    if (entry->alphabet) {
        // Copies the shared pointer, so this has to come before the profiles are moved into the
        // generator below. The entry can be a plain pointer because its table lives as long as the
        // process.
        alphabet = [profiles, entry](SupportedLocale locale) {
            return entry->alphabet(profileOf(*profiles, locale));
        };
    }
    // The generator shares ownership of the profiles and picks the locale from the context at each
    // call, so one generator serves all three locales.
    return AppendingGenerator{[profiles = std::move(profiles),
                               entry](const GenerationContext& context, std::string& out) {
                                  entry->append(context, profileOf(*profiles, context.locale), out);
                              },
                              std::move(alphabet)};
}

std::optional<AppendingGenerator> LocalizedMockCatalog::localizedAppender(std::string_view id) {
    return localizedAppender(id, processProfiles());
}

std::optional<MockGenerator> LocalizedMockCatalog::localizedGenerator(std::string_view id) {
    auto append = localizedAppender(id);
    // Wraps the appending generator in the general generator type and passes an unknown id on as
    // nothing.
    return append ? std::optional<MockGenerator>(std::move(*append)) : std::nullopt;
}

std::optional<MockGenerator> LocalizedMockCatalog::generatedGenerator(std::string_view id) {
    auto append = generatedAppender(id);
    return append ? std::optional<MockGenerator>(std::move(*append)) : std::nullopt;
}

bool LocalizedMockCatalog::isLocalizedID(std::string_view id) {
    return findEntry(id) != nullptr;
}

std::span<const std::string_view> LocalizedMockCatalog::localizedIDs() {
    // The span returned below points into this list, which therefore has to be static. The ids are
    // views of string literals and stay valid too.
    static const std::vector<std::string_view> ids = idsOf(localizedEntries());
    return ids;
}

} // namespace pelto
