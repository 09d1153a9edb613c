/*
 * Checks how product slugs, app identities and link sets are validated, mostly through tables that
 * pair an input with its exact outcome. The validators return a value or an error; outcome() and
 * linksOutcome() turn both into text, so one comparison covers acceptance, the reason and the
 * field blamed. Several rows break two rules at once, which pins the order of the checks. Link
 * tests start from goodLinks() and change chosen fields. The switch for insecure links is static,
 * so the test that turns it on has to turn it off again.
 */
#include "QRVAppIdentity.h"

#include "engine/Text.h"

#include <gtest/gtest.h>

namespace {

struct SlugCase {
    const char* name;
    std::string input;
    // The accepted slug, or the error's description.
    std::string expected;
};

// The "ok: " prefix keeps an accepted slug from being mistaken for an error text.
std::string outcome(const pelto::Expected<std::string, QRVAppKitError>& result) {
    return result ? "ok: " + *result : result.error().description();
}

// Filled by position, so the values must follow the order in which Fields declares its members.
// The whole set is accepted, so a row's failure comes from what that row changed.
QRVAppLinks::Fields goodLinks() {
    return {"https://qrv.works/pelto",
            "https://qrv.works/pelto/support",
            "https://qrv.works/pelto/docs",
            "https://qrv.works/privacy",
            "https://qrv.works/terms",
            "https://qrv.works/pelto/releases",
            "support@qrv.works"};
}

std::string linksOutcome(const QRVAppLinks::Fields& fields) {
    auto links = QRVAppLinks::make(fields);
    return links ? "ok" : links.error().description();
}

} // namespace

TEST(SlugValidation, RulesInOrder) {
    // The longest accepted slug; one more letter makes 81 and fails.
    const std::string eighty(80, 'a');
    // The trimmed text is what gets judged, so blanks alone count as empty. Length goes before the
    // slash rule: "a/" plus 79 letters is 81 characters and reports the length. A tab is removed
    // at the ends, but inside the slug it counts as unsafe, not as whitespace.
    const SlugCase table[] = {
        {"trimmed and lower-cased", "  My-App  ", "ok: my-app"},
        {"double hyphen inside", "my--app", "ok: my--app"},
        {"safe punctuation", "app_1.x", "ok: app_1.x"},
        {"80 characters", eighty, "ok: " + eighty},
        {"81 characters", eighty + "a", "invalid product slug: exceeds 80 characters"},
        {"81 characters with a slash", "a/" + std::string(79, 'b'),
         "invalid product slug: exceeds 80 characters"},
        {"empty", "", "empty product slug"},
        {"only whitespace and newlines", " \n\t ", "empty product slug"},
        {"slash before unsafe character", "a/b", "invalid product slug: contains slash"},
        {"backslash", "a\\b", "invalid product slug: contains backslash"},
        {"dot-dot", "a..b", "invalid product slug: contains dot-dot"},
        {"space", "app name", "invalid product slug: contains whitespace"},
        {"two spaces", "app  name", "invalid product slug: contains whitespace"},
        {"tab is only unsafe", "app\tname", "invalid product slug: contains unsafe character"},
        {"query", "a?b", "invalid product slug: contains query string"},
        {"fragment", "a#b", "invalid product slug: contains fragment"},
        {"leading hyphen", "-app", "invalid product slug: leading hyphen"},
        {"trailing hyphen", "app-", "invalid product slug: trailing hyphen"},
        {"non-ASCII letter after lower-casing", "ÄPP",
         "invalid product slug: contains unsafe character"},
        {"percent", "a%20b", "invalid product slug: contains unsafe character"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome(QRVAppIdentityValidator::validateSlug(row.input)), row.expected);
    }
}

TEST(AppIdentity, StoresValidatedValuesAndReportsTheFirstFailure) {
    const auto links = QRVAppLinks::make(goodLinks());
    // The calls below dereference `links`, so a failure here has to end the test.
    ASSERT_TRUE(links);
    // All three texts lose the blanks around them; only the slug is lower-cased as well.
    const auto identity = QRVAppIdentity::make("  Pelto ", " Pelto\n", " works.qrv.Pelto ", *links);
    ASSERT_TRUE(identity) << identity.error().description();
    EXPECT_EQ(identity->productSlug(), "pelto");
    EXPECT_EQ(identity->productDisplayName(), "Pelto");
    EXPECT_EQ(identity->bundleIdentifier(), "works.qrv.Pelto");

    struct Case {
        const char* name;
        const char* slug;
        const char* displayName;
        const char* bundle;
        const char* expected;
    };
    // The slug is judged first: "a/b" with an empty name and an empty bundle identifier reports
    // only the slash.
    const Case table[] = {
        {"bad slug with an empty name reports the slug", "a/b", "", "",
         "invalid product slug: contains slash"},
        {"empty slug first", " ", "", "", "empty product slug"},
        {"empty display name", "pelto", " \n ", "x", "empty product display name"},
        {"empty bundle identifier", "pelto", "Pelto", "\t", "empty bundle identifier"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = QRVAppIdentity::make(row.slug, row.displayName, row.bundle, *links);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().description(), row.expected);
    }
}

TEST(AppLinks, FirstFailingLinkWinsInFieldOrder) {
    struct Case {
        const char* name;
        void (*change)(QRVAppLinks::Fields&);
        const char* expected;
    };
    // Rows with two bad fields assign the later-checked one first, so the reported field must
    // follow from the order of checks and not of assignment. "https:terms" has a scheme but no
    // "//", hence no host, while "//qrv.works" has a host but no scheme.
    const Case table[] = {
        {"all good", [](QRVAppLinks::Fields&) {}, "ok"},
        {"scheme in capitals", [](QRVAppLinks::Fields& f) { f.websiteURL = "HTTPS://qrv.works"; },
         "ok"},
        {"absent optional links",
         [](QRVAppLinks::Fields& f) {
             f.documentationURL.reset();
             f.privacyURL.reset();
             f.termsURL.reset();
             f.releaseNotesURL.reset();
             f.contactEmail.reset();
         },
         "ok"},
        {"no scheme", [](QRVAppLinks::Fields& f) { f.websiteURL = "qrv.works/pelto"; },
         "invalid URL in websiteURL: missing scheme"},
        {"http refused", [](QRVAppLinks::Fields& f) { f.supportURL = "http://qrv.works"; },
         "invalid URL in supportURL: must use https"},
        {"other scheme", [](QRVAppLinks::Fields& f) { f.documentationURL = "ftp://qrv.works"; },
         "invalid URL in documentationURL: must use https"},
        {"website before support",
         [](QRVAppLinks::Fields& f) {
             f.supportURL = "http://qrv.works";
             f.websiteURL = "mailto:x@y.z";
         },
         "invalid URL in websiteURL: must use https"},
        {"privacy before terms",
         [](QRVAppLinks::Fields& f) {
             f.termsURL = "nope";
             f.privacyURL = "file:///etc/passwd";
         },
         "invalid URL in privacyURL: must use https"},
        {"release notes last", [](QRVAppLinks::Fields& f) { f.releaseNotesURL = "//qrv.works"; },
         "invalid URL in releaseNotesURL: missing scheme"},
        {"no host", [](QRVAppLinks::Fields& f) { f.termsURL = "https:///terms"; },
         "invalid URL in termsURL: missing host"},
        {"no authority", [](QRVAppLinks::Fields& f) { f.termsURL = "https:terms"; },
         "invalid URL in termsURL: missing host"},
        {"space inside", [](QRVAppLinks::Fields& f) { f.websiteURL = "https://qrv.works/a b"; },
         "invalid URL in websiteURL: contains whitespace"},
        {"links before the address",
         [](QRVAppLinks::Fields& f) {
             f.contactEmail = "broken";
             f.releaseNotesURL = "http://qrv.works";
         },
         "invalid URL in releaseNotesURL: must use https"},
        {"bad address", [](QRVAppLinks::Fields& f) { f.contactEmail = "support"; },
         "invalid contact e-mail address"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        auto fields = goodLinks();
        row.change(fields);
        EXPECT_EQ(linksOutcome(fields), row.expected);
    }
}

TEST(AppLinks, InsecureSwitchLetsHttpThrough) {
    auto fields = goodLinks();
    fields.supportURL = "http://localhost:8080/support";
    // Held outside the link set, so it applies to sets made afterwards, not just to these fields.
    QRVAppLinks::setAllowsInsecureLinks(true);
    EXPECT_EQ(linksOutcome(fields), "ok");
    QRVAppLinks::setAllowsInsecureLinks(false);
    // The same fields are refused again, which shows that the switch is off for the tests that
    // follow.
    EXPECT_EQ(linksOutcome(fields), "invalid URL in supportURL: must use https");
}

TEST(AppLinks, ContactAddresses) {
    struct Case {
        const char* name;
        // A std::string and not a pointer, because one row holds a NUL that would end a C string.
        std::string address;
        bool accepted;
    };
    // 244 letters plus the 10 characters of "@qrv.works" make 254, the longest accepted address.
    // Blanks at the ends are removed first, but inside they are refused, and so are line breaks,
    // including those that take two or three bytes in UTF-8. The NUL row passes its length, 3 + 1
    // + 4 + 10 = 18, to keep what follows the NUL.
    const Case table[] = {
        {"plain", "support@qrv.works", true},
        {"trimmed", "  support@qrv.works\n", true},
        {"254 characters", std::string(244, 'a') + "@qrv.works", true},
        {"255 characters", std::string(245, 'a') + "@qrv.works", false},
        {"empty", "", false},
        {"whitespace only", " \t ", false},
        {"two at signs", "a@b@qrv.works", false},
        {"no at sign", "support.qrv.works", false},
        {"nothing before at", "@qrv.works", false},
        {"nothing after at", "support@", false},
        {"no dot after at", "support@localhost", false},
        {"dot only before at", "first.last@localhost", false},
        {"space inside", "sup port@qrv.works", false},
        {"line feed inside", "sup\nport@qrv.works", false},
        {"carriage return inside", "sup\rport@qrv.works", false},
        {"vertical tab inside", "sup\vport@qrv.works", false},
        {"form feed inside", "sup\fport@qrv.works", false},
        {"NEL inside", "sup\xC2\x85port@qrv.works", false},
        {"line separator inside", "sup\xE2\x80\xA8port@qrv.works", false},
        {"paragraph separator inside", "sup\xE2\x80\xA9port@qrv.works", false},
        {"NUL inside", std::string("sup\0port@qrv.works", 18), false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        auto fields = goodLinks();
        fields.contactEmail = row.address;
        const auto links = QRVAppLinks::make(fields);
        ASSERT_EQ(bool(links), row.accepted);
        if (links) {
            // The address is stored without its outer blanks, so the expected text is trimmed too.
            EXPECT_EQ(*links->contactEmail(), std::string(pelto::trimmed(row.address)));
        }
    }
}
