// Generated identifiers checked by independent validators: python3-phonenumbers (the Python
// port of libphonenumber) and python3-stdnum, with the ISO lists of iso-codes.

#include "engine/LocalizedMockCatalog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace pelto;

namespace {

// Resolves an id in two steps: a generator registered under it wins, and an id without one goes to
// the locale-driven path. Callers need not know which of the two kinds an id belongs to.
std::string value(std::string_view id, const GenerationContext& context) {
    if (auto generator = LocalizedMockCatalog::generatedGenerator(id)) {
        return (*generator)(context);
    }
    return LocalizedMockCatalog::generateLocalized(id, context);
}

// The field index stays at 2, so for a given seed and locale the record number is what makes the
// values differ.
GenerationContext seeded(std::uint64_t seed, SupportedLocale locale, std::int64_t record) {
    GenerationContext context;
    context.locale = locale;
    context.seed = seed;
    context.recordIndex = record;
    context.fieldIndex = 2;
    return context;
}

// Runs a shell command and returns its output, prefixed with "ok " when it exits with status 0.
// The caller tests for that prefix, and on failure the bare output serves as the explanation.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "cannot start: " + command;
    }
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop; a short read is appended with
    // its exact length.
    while (const auto read = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return status == 0 ? "ok " + output : output;
}

} // namespace

TEST(IdentifierPeers, EveryIdentifierPassesItsValidator) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("pelto-identifiers-" + std::to_string(std::random_device{}()) + ".tsv");
    {
        // The stream lives in a block of its own so that it is flushed and closed before the
        // validator opens the file.
        std::ofstream out(file);
        // One row is kind, region and text, split by tabs. An empty region still leaves its
        // column, so the text stays in the third.
        const auto line = [&out](const char* kind, std::string_view region,
                                 const std::string& text) {
            out << kind << '\t' << region << '\t' << text << '\n';
        };
        constexpr std::int64_t count = 10000;
        for (const auto locale : allSupportedLocales) {
            const auto& profile = LocalizedMockCatalog::profile(locale);
            const std::string_view country = profile.countryCode;
            for (std::int64_t record = 0; record < count; ++record) {
                const auto context = seeded(42, locale, record);
                line("phone", country, value("phoneNumber", context));
                // The IBAN country is separate from the locale's country: US English, for example,
                // produces GB numbers.
                line("iban", profile.ibanCountry, value("iban", context));
                line("subdivision", country, value("regionCode", context));
                line("alpha2", "", value("countryCode", context));
                line("alpha3", "", value("countryCodeAlpha3", context));
                line("currency", "", value("currencyCode", context));
                line("language", "", value("languageCode", context));
                // Records 0, 5, 10 and so on add these four rows, which makes 2000 of each per
                // locale out of 10000 records.
                if (record % 5 == 0) {
                    line("phone", country, value("mobileNumber", context));
                    line("phone", country, value("phoneE164", context));
                    line("phone", country, value("phoneNational", context));
                    line("bic", country, value("bic", context));
                }
            }
        }
        const auto en = SupportedLocale::englishUS;
        // These kinds carry no region, so one locale is enough for them.
        for (std::int64_t record = 0; record < count; ++record) {
            const auto context = seeded(7, en, record);
            line("card", "", value("creditCardNumber", context));
            line("ean", "", value("ean13", context));
            line("isbn", "", value("isbn13", context));
            line("deTaxID", "", value("germanTaxID", context));
            line("trIdentity", "", value("turkishIdentityNumber", context));
            line("ssn", "", value("ssn", context));
        }
        // Unseeded values follow the same rules.
        for (int i = 0; i < 500; ++i) {
            for (const auto locale : allSupportedLocales) {
                // No seed is set here, so the loop covers the unseeded path, with 500 rounds over
                // the locales.
                GenerationContext fresh;
                fresh.locale = locale;
                const auto& profile = LocalizedMockCatalog::profile(locale);
                line("phone", profile.countryCode, value("phoneNumber", fresh));
                line("iban", profile.ibanCountry, value("iban", fresh));
            }
            line("deTaxID", "", value("germanTaxID", GenerationContext{}));
            line("trIdentity", "", value("turkishIdentityNumber", GenerationContext{}));
        }
    }
    const std::string script =
        std::string(PELTO_SOURCE_RESOURCE_DIR) + "/../tests/engine/peers/validate_identifiers.py";
    // popen captures standard output alone; 2>&1 adds the error stream, so a Python traceback also
    // reaches the assertion message.
    const auto result = run("/usr/bin/python3 " + script + " " + file.string() + " 2>&1");
    // The file is removed before the result is judged, so a failed check leaves nothing behind.
    std::filesystem::remove(file);
    EXPECT_TRUE(result.starts_with("ok ")) << result;
}
