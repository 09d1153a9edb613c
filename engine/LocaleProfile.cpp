/*
 * Turns the tab-separated text of a locale into a LocaleProfile and derives ASCII and capitalised
 * spellings from its names and words. parseLocaleProfile lets Parser sort the rows into sections
 * and then reads the sections one after another. A problem does not stop the reading: the first
 * one is kept, and a single check at the end rejects the profile. readLocaleProfiles does this for
 * three locales and gives up at the first failure. A finished profile is shared as const, and its
 * derived lists are built once, when one of them is first asked for.
 */
#include "LocaleProfile.h"

#include "Text.h"

#include <charconv>
#include <map>
#include <optional>

namespace pelto {

namespace {

using LoaderError = BuiltInMockProviderLoaderError;

// Keeps empty cells, so n tabs give n + 1 cells: "a", two tabs and "b" give "a", "" and "b". The
// cells are views, so the text behind the line must outlive them.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (auto tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // Adds what follows the last tab, so even a line without tabs has one cell and cells.front()
    // is valid for each row.
    cells.push_back(line.substr(start));
    return cells;
}

// Accepts the text only if the number fills it: "12" gives 12, while "12a", " 12", "+12", an empty
// cell and a value beyond 64 bits give nothing.
std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Expects a point as the decimal separator whatever the process locale is, since from_chars
// ignores it. Leftover characters, as in "30.27N", give nothing.
std::optional<double> decimal(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The rows of each section, with the line number of each row for the messages.
struct Row {
    std::size_t line;
    std::vector<std::string_view> cells;
};

class Parser {
public:
    Parser(std::string_view text, std::string fileName)
        : file_(std::move(fileName)) {
        // Only marks that a heading has been seen; the section's name is in current.
        std::string_view* section = nullptr;
        std::size_t number = 0;
        std::string_view current;
        while (!text.empty()) {
            const auto end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            // Blank and comment lines are counted too, so a message points at the real line of the
            // text.
            ++number;
            // A carriage return left in place would stick to the last cell, where "512" would no
            // longer read as a number, and would hide the closing bracket of a heading.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.empty() || line.front() == '#') {
                continue;
            }
            if (line.front() == '[' && line.back() == ']') {
                current = line.substr(1, line.size() - 2);
                section = &current;
                // Registers the section even if no row follows. A heading that appears twice keeps
                // its earlier rows and gathers the later ones behind them.
                sections_[std::string(current)];
                continue;
            }
            if (section == nullptr) {
                fail(number, "a row before the first [section]");
                return;
            }
            sections_[std::string(current)].push_back(Row{number, splitTabs(line)});
        }
    }

    // The rows of a section that must hold at least one, each with at least `cells` cells.
    const std::vector<Row>& rows(const std::string& section, std::size_t cells) {
        // Returned when a section fails, so the caller loops over nothing and carries on while the
        // recorded problem waits for the final check.
        static const std::vector<Row> none;
        const auto found = sections_.find(section);
        if (found == sections_.end() || found->second.empty()) {
            failOnce("the section [" + section + "] is missing or empty");
            return none;
        }
        for (const auto& row : found->second) {
            // Extra cells pass, which is how optional weights get through. The first cell may not
            // be empty, because it holds the name or key.
            if (row.cells.size() < cells || row.cells.front().empty()) {
                fail(row.line, "expected " + std::to_string(cells) + " cells");
                return none;
            }
        }
        return found->second;
    }

    // The first row with the key wins. A key without a value, such as an empty streetJoiner, gives
    // an empty string without a problem; a missing key gives one too but is recorded.
    std::string profileValue(const std::string& key) {
        for (const auto& row : rows("profile", 1)) {
            if (row.cells.front() == key) {
                return row.cells.size() > 1 ? std::string(row.cells[1]) : std::string();
            }
        }
        failOnce("[profile] has no \"" + key + "\"");
        return {};
    }

    void fail(std::size_t line, const std::string& what) {
        failOnce("line " + std::to_string(line) + ": " + what);
    }
    // Keeps the first problem only, since later ones can be mere consequences of it.
    void failOnce(std::string what) {
        if (!problem_) {
            problem_ = std::move(what);
        }
    }
    const std::optional<std::string>& problem() const { return problem_; }

private:
    std::string file_;
    std::map<std::string, std::vector<Row>, std::less<>> sections_;
    std::optional<std::string> problem_;
};

// A weight cell: absent means 1; otherwise a whole number from 1 to 100.
void addDraws(Parser& parser, const Row& row, std::size_t cell, std::uint32_t index,
              std::vector<std::uint32_t>& draw) {
    std::int64_t weight = 1;
    // A cell that is present but empty, as after a trailing tab, is a bad weight and not an absent
    // one.
    if (row.cells.size() > cell) {
        const auto parsed = integer(row.cells[cell]);
        if (!parsed || *parsed < 1 || *parsed > 100) {
            parser.fail(row.line, "a weight must be a whole number from 1 to 100");
            return;
        }
        weight = *parsed;
    }
    // Index 3 with weight 4 appends 3, 3, 3, 3, so a modulo over the table hits it four times as
    // often as an entry of weight 1.
    draw.insert(draw.end(), static_cast<std::size_t>(weight), index);
}

std::vector<std::string> firstCells(Parser& parser, const std::string& section) {
    std::vector<std::string> values;
    for (const auto& row : parser.rows(section, 1)) {
        values.emplace_back(row.cells.front());
    }
    return values;
}

} // namespace

const std::vector<std::string>& LocaleProfile::givenLocalParts() const {
    // The four accessors share one flag: whichever comes first builds all four lists, and
    // concurrent callers wait until they are complete. Names and words must not change afterwards.
    std::call_once(localPartsMade_, [this] { makeLocalParts(); });
    return givenLocalParts_;
}

const std::vector<std::string>& LocaleProfile::familyLocalParts() const {
    std::call_once(localPartsMade_, [this] { makeLocalParts(); });
    return familyLocalParts_;
}

const std::vector<std::string>& LocaleProfile::asciiWords() const {
    std::call_once(localPartsMade_, [this] { makeLocalParts(); });
    return asciiWords_;
}

const std::vector<std::string>& LocaleProfile::capitalizedWords() const {
    std::call_once(localPartsMade_, [this] { makeLocalParts(); });
    return capitalizedWords_;
}

void LocaleProfile::makeLocalParts() const {
    givenLocalParts_ = emailLocalParts(givenNames, locale);
    familyLocalParts_ = emailLocalParts(familyNames, locale);
    asciiWords_ = emailLocalParts(words, locale);
    for (const auto& word : words) {
        capitalizedWords_.push_back(capitalizedFirst(word, locale));
    }
    // A name without any ASCII form still gives an address.
    for (auto* parts : {&givenLocalParts_, &familyLocalParts_, &asciiWords_}) {
        for (auto& part : *parts) {
            // The replacement also keeps front() valid where appendNameForm takes the initial of a
            // given name.
            if (part.empty()) {
                part = "x";
            }
        }
    }
}

std::string localeProfileFileName(SupportedLocale locale) {
    return "locale." + std::string(rawValue(locale)) + ".tsv";
}

Expected<std::shared_ptr<const LocaleProfile>, BuiltInMockProviderLoaderError>
parseLocaleProfile(std::string_view text, SupportedLocale locale) {
    const std::string file = localeProfileFileName(locale);
    auto profile = std::make_shared<LocaleProfile>();
    profile->locale = locale;
    if (!isValidUTF8(text)) {
        return unexpected(LoaderError{LoaderError::Kind::invalidResource, file, "not UTF-8"});
    }
    Parser parser(text, file);
    profile->country = parser.profileValue("country");
    profile->countryCode = parser.profileValue("countryCode");
    profile->ibanCountry = parser.profileValue("ibanCountry");
    profile->streetForm = parser.profileValue("streetForm");
    profile->streetJoiner = parser.profileValue("streetJoiner");
    profile->phoneCountry = parser.profileValue("phoneCountry");
    {
        // Needs a name of its own because the pieces below are views into it. An empty value is
        // allowed and leaves the locale without mobile prefixes.
        const std::string prefixes = parser.profileValue("mobilePrefixes");
        for (auto piece : splitTabs(prefixes)) {
            std::size_t start = 0;
            while (start < piece.size()) {
                // For "151 160" the first round takes positions 0 to 3 and goes on at 4; the
                // second finds no space and takes the rest. Repeated spaces add no empty prefix.
                auto space = piece.find(' ', start);
                if (space == std::string_view::npos) {
                    space = piece.size();
                }
                if (space > start) {
                    profile->mobilePrefixes.emplace_back(piece.substr(start, space - start));
                }
                start = space + 1;
            }
        }
    }
    if (profile->streetForm.find("{street}") == std::string::npos ||
        profile->streetForm.find("{number}") == std::string::npos) {
        parser.failOnce("\"streetForm\" must hold {street} and {number}");
    }
    for (const auto& row : parser.rows("given", 2)) {
        // The size before the name is added is the index the name will get.
        const auto index = static_cast<std::uint32_t>(profile->givenNames.size());
        const auto gender = row.cells[1];
        if (gender != "f" && gender != "m") {
            parser.fail(row.line, "the gender must be f or m");
            break;
        }
        profile->givenNames.emplace_back(row.cells[0]);
        profile->givenGenders.push_back(gender.front());
        addDraws(parser, row, 2, index, profile->givenDraw);
        // The same index and weight go into the table of its gender, so picks limited to one
        // gender keep the relative frequencies.
        addDraws(parser, row, 2, index, gender == "f" ? profile->femaleDraw : profile->maleDraw);
    }
    // Both tables are later divisors in a modulo, so neither may be empty.
    if (!parser.problem() && (profile->femaleDraw.empty() || profile->maleDraw.empty())) {
        parser.failOnce("[given] needs names of both genders");
    }
    for (const auto& row : parser.rows("family", 1)) {
        addDraws(parser, row, 1, static_cast<std::uint32_t>(profile->familyNames.size()),
                 profile->familyDraw);
        profile->familyNames.emplace_back(row.cells[0]);
    }
    for (const auto& row : parser.rows("city", 9)) {
        LocaleCity city;
        city.name = row.cells[0];
        city.region = row.cells[1];
        city.regionCode = row.cells[2];
        const auto low = integer(row.cells[3]);
        const auto high = integer(row.cells[4]);
        const auto latitude = decimal(row.cells[5]);
        const auto longitude = decimal(row.cells[6]);
        // The limit of 99999 keeps postal codes to five digits and the casts below lossless; low
        // may equal high. The area code must read as a number but is kept as text.
        if (!low || !high || *low < 0 || *low > *high || *high > 99999 || !latitude || !longitude ||
            *latitude < -90 || *latitude > 90 || *longitude < -180 || *longitude > 180 ||
            !integer(row.cells[7])) {
            parser.fail(row.line, "a city needs a postal range, coordinates and an area code");
            break;
        }
        city.postalLow = static_cast<std::int32_t>(*low);
        city.postalHigh = static_cast<std::int32_t>(*high);
        city.latitude = *latitude;
        city.longitude = *longitude;
        city.phoneArea = row.cells[7];
        city.timeZone = row.cells[8];
        profile->cities.push_back(std::move(city));
    }
    const auto stems = firstCells(parser, "streetStem");
    const auto suffixes = firstCells(parser, "streetSuffix");
    // Three stems and two suffixes give six streets. A space as joiner gives "Market Street", an
    // empty one "Hauptstraße".
    for (const auto& stem : stems) {
        for (const auto& suffix : suffixes) {
            profile->streets.push_back(stem + profile->streetJoiner + suffix);
        }
    }
    profile->companyHeads = firstCells(parser, "companyHead");
    profile->companyTails = firstCells(parser, "companyTail");
    for (const auto& row : parser.rows("legalForm", 1)) {
        addDraws(parser, row, 1, static_cast<std::uint32_t>(profile->legalForms.size()),
                 profile->legalDraw);
        profile->legalForms.emplace_back(row.cells[0]);
    }
    profile->domains = firstCells(parser, "domain");
    profile->jobTitles = firstCells(parser, "jobTitle");
    profile->departments = firstCells(parser, "department");
    profile->productAdjectives = firstCells(parser, "productAdjective");
    profile->productNouns = firstCells(parser, "productNoun");
    profile->productCategories = firstCells(parser, "productCategory");
    profile->words = firstCells(parser, "word");
    // Past this check each list read through rows has at least one entry, which the modulo picks
    // rely on; mobilePrefixes alone may be empty.
    if (parser.problem()) {
        return unexpected(LoaderError{LoaderError::Kind::invalidResource, file, *parser.problem()});
    }
    return std::shared_ptr<const LocaleProfile>(std::move(profile));
}

Expected<LocaleProfiles, BuiltInMockProviderLoaderError>
readLocaleProfiles(const ResourceReader& readResource) {
    LocaleProfiles profiles;
    // Must follow the positions profileOf expects: English 0, Turkish 1, German 2.
    const SupportedLocale order[] = {SupportedLocale::englishUS, SupportedLocale::turkish,
                                     SupportedLocale::german};
    for (std::size_t i = 0; i < 3; ++i) {
        auto bytes = readResource(localeProfileFileName(order[i]));
        if (!bytes) {
            // One failing file fails the whole set, so callers never receive an array with null
            // profiles in it.
            return unexpected(bytes.error());
        }
        auto profile = parseLocaleProfile(*bytes, order[i]);
        if (!profile) {
            return unexpected(profile.error());
        }
        profiles[i] = std::move(*profile);
    }
    return profiles;
}

} // namespace pelto
