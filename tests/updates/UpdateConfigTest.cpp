/*
 * Tests the rules of the update client's configuration and its visible texts without any network.
 * A product slug and display name are validated first, then joined with a base address into the
 * feed's address; a refusal comes back as a result that holds an error with a fixed description.
 * The last tests go through the texts of the update states and errors, where a failed state must
 * repeat its error's description.
 */
#include "updates/QRVUpdateConfig.h"
#include "updates/QRVUpdateState.h"

#include <gtest/gtest.h>

namespace pelto {
namespace {

using Kind = QRVUpdateError::Kind;

TEST(UpdateSlug, ValidAndInvalidSlugs) {
    // An expected value of std::nullopt means that the slug must be refused. The name goes into
    // the failure trace, since some slugs are blank or hard to tell apart in print.
    struct Case {
        const char* name;
        std::string slug;
        std::optional<std::string> expected;
    };
    // The length limit is tested on both sides: 80 characters pass and 81 do not. Spaces are
    // trimmed at the ends only, so "  pelto \n" passes and "my app" is refused. The bytes C3 B6
    // are one non-ASCII letter in UTF-8.
    const std::vector<Case> cases = {
        {"plain", "pelto", "pelto"},
        {"one character", "a", "a"},
        {"inner hyphen and digit", "my-app2", "my-app2"},
        {"upper case is lowered", "PELTO", "pelto"},
        {"surrounding spaces are trimmed", "  pelto \n", "pelto"},
        {"eighty characters", std::string(80, 'a'), std::string(80, 'a')},
        {"leading hyphen", "-pelto", std::nullopt},
        {"trailing hyphen", "pelto-", std::nullopt},
        {"dot-dot", "my..app", std::nullopt},
        {"slash", "a/b", std::nullopt},
        {"backslash", "a\\b", std::nullopt},
        {"empty", "", std::nullopt},
        {"only spaces", "   ", std::nullopt},
        {"eighty-one characters", std::string(81, 'a'), std::nullopt},
        {"underscore", "my_app", std::nullopt},
        {"single dot", "a.b", std::nullopt},
        {"lone hyphen", "-", std::nullopt},
        {"inner space", "my app", std::nullopt},
        {"non-ASCII letter", "pelt\xC3\xB6", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto result = validateUpdateSlug(test.slug);
        if (test.expected) {
            // An assertion and not an expectation, because the next line dereferences the result.
            ASSERT_TRUE(result.hasValue());
            EXPECT_EQ(*result, *test.expected);
        } else {
            ASSERT_FALSE(result.hasValue());
            // The text is the same whichever rule the slug breaks.
            EXPECT_EQ(result.error().description(), "The update product slug is invalid.");
        }
    }
}

TEST(UpdateIdentity, DisplayNameIsTrimmedAndRequired) {
    // The slug is lowered to "pelto", while the display name is only trimmed and keeps its capital
    // letter.
    const auto identity = QRVUpdateProductIdentity::make("Pelto", "  Pelto \t");
    ASSERT_TRUE(identity.hasValue());
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(*identity, (QRVUpdateProductIdentity{"pelto", "Pelto"}));

    const auto spaces = QRVUpdateProductIdentity::make("pelto", "   ");
    ASSERT_FALSE(spaces.hasValue());
    EXPECT_EQ(spaces.error().description(), "The update product display name is invalid.");
    // The slug is checked first.
    EXPECT_EQ(QRVUpdateProductIdentity::make("-x", "").error().kind, Kind::invalidProductSlug);
}

TEST(UpdateConfig, FeedAddressKeepsTheBasePath) {
    struct Case {
        const char* base;
        const char* feed;
    };
    const std::vector<Case> cases = {
        {"https://downloads.qrv.works/", "https://downloads.qrv.works/pelto/appcast.xml"},
        {"https://downloads.qrv.works", "https://downloads.qrv.works/pelto/appcast.xml"},
        {"https://example.com/mirror/", "https://example.com/mirror/pelto/appcast.xml"},
        {"https://example.com/mirror", "https://example.com/mirror/pelto/appcast.xml"},
        {"HTTPS://127.0.0.1:8443/good", "https://127.0.0.1:8443/good/pelto/appcast.xml"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.base);
        const auto config = QRVUpdateConfig::make(
            {.productSlug = "pelto", .productDisplayName = "Pelto", .baseURL = test.base});
        ASSERT_TRUE(config.hasValue());
        EXPECT_EQ(config->appcastURL, test.feed);
        // The address is held in two places, the config and its appcast part, and they must agree.
        EXPECT_EQ(config->appcast.feedURL(), test.feed);
    }
    // Leaving baseURL out selects the default server.
    const auto defaults =
        QRVUpdateConfig::make({.productSlug = "pelto", .productDisplayName = "Pelto"});
    ASSERT_TRUE(defaults.hasValue());
    EXPECT_EQ(defaults->appcastURL, "https://downloads.qrv.works/pelto/appcast.xml");
}

TEST(UpdateConfig, RefusesFeedAddressesThatAreNotHttps) {
    // Https alone is not enough: an address without a host, or with a query, a fragment, a user
    // name or a space, is refused with the same text.
    for (const char* base : {"http://downloads.qrv.works/", "ftp://example.com/", "https://",
                             "https:///path", "downloads.qrv.works", "https://a.b/?x=1",
                             "https://a.b/#top", "https://user@a.b/", "https://a b/", ""}) {
        SCOPED_TRACE(base);
        const auto config = QRVUpdateConfig::make(
            {.productSlug = "pelto", .productDisplayName = "Pelto", .baseURL = base});
        ASSERT_FALSE(config.hasValue());
        EXPECT_EQ(config.error().description(), "The update feed URL is invalid.");
    }
}

TEST(UpdateConfig, CopiesFlagsAndChannels) {
    auto config = QRVUpdateConfig::make({.productSlug = "pelto",
                                         .productDisplayName = "Pelto",
                                         .channel = "stable",
                                         .automaticallyChecksForUpdates = false,
                                         .automaticallyDownloadsUpdates = true,
                                         .checkInterval = 3600,
                                         .allowsPrereleaseUpdates = false});
    ASSERT_TRUE(config.hasValue());
    EXPECT_FALSE(config->automaticallyChecksForUpdates);
    EXPECT_TRUE(config->automaticallyDownloadsUpdates);
    EXPECT_EQ(config->checkInterval, 3600);
    EXPECT_EQ(config->appcast.channel, "stable");
    // With prereleases off the set is empty, although the config's own channel is "stable"; with
    // them on, further down, "stable" is listed beside the two prerelease channels.
    EXPECT_TRUE(config->allowedChannels().empty());

    config = QRVUpdateConfig::make(
        {.productSlug = "pelto", .productDisplayName = "Pelto", .allowsPrereleaseUpdates = true});
    EXPECT_EQ(config->allowedChannels(), (std::set<std::string>{"stable", "beta", "prerelease"}));
}

TEST(UpdateTexts, EveryStateHasItsSettingsAndBadgeText) {
    struct Case {
        QRVUpdateState state;
        const char* settings;
        const char* badge;
    };
    // Only an available update shows its version, and only in the settings text: the download's
    // 0.5 and the version that is ready to install do not appear. A failed state shows its error's
    // description in the settings and a general text on the badge.
    const std::vector<Case> cases = {
        {QRVUpdateState::idle(), "Idle", "Updates"},
        {QRVUpdateState::checking(), "Checking\u2026", "Checking\u2026"},
        {QRVUpdateState::updateAvailable("0.2.0"), "Update available (0.2.0)", "Update available"},
        {QRVUpdateState::updateAvailable(std::nullopt), "Update available", "Update available"},
        {QRVUpdateState::downloading(0.5), "Downloading\u2026", "Downloading\u2026"},
        {QRVUpdateState::readyToInstall("0.2.0"), "Ready to install", "Ready to install"},
        {QRVUpdateState::installing(), "Installing\u2026", "Installing\u2026"},
        {QRVUpdateState::noUpdateAvailable(), "Up to date", "Up to date"},
        {QRVUpdateState::failed(QRVUpdateError{Kind::updaterUnavailable, {}}),
         "The update system is unavailable.", "Update failed"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.settings);
        EXPECT_EQ(test.state.settingsText(), test.settings);
        EXPECT_EQ(test.state.badgeText(), test.badge);
    }
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(checkForUpdatesMenuText, "Check for Updates\u2026");
}

TEST(UpdateTexts, EveryErrorDescription) {
    // The first four kinds append their detail after a colon, here "x". The other five are
    // complete sentences.
    const std::vector<std::pair<QRVUpdateError, const char*>> cases = {
        {QRVUpdateError::checkFailed("x"), "Update check failed: x"},
        {QRVUpdateError::downloadFailed("x"), "Update download failed: x"},
        {QRVUpdateError::installFailed("x"), "Update installation failed: x"},
        {{Kind::unknown, "x"}, "Update failed: x"},
        {{Kind::invalidProductSlug, {}}, "The update product slug is invalid."},
        {{Kind::invalidProductDisplayName, {}}, "The update product display name is invalid."},
        {{Kind::invalidAppcastURL, {}}, "The update feed URL is invalid."},
        {{Kind::updaterUnavailable, {}}, "The update system is unavailable."},
        {{Kind::cancelled, {}}, "The update was cancelled."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.description(), text);
        // The settings page must show the error's own description, with nothing added.
        EXPECT_EQ(QRVUpdateState::failed(error).settingsText(), text);
    }
}

} // namespace
} // namespace pelto
