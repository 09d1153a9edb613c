/*
 * Turns a product's raw names into an identity, or into the error of the first input that fails.
 * make has the slug checked and normalised first, then trims the other two names, and calls the
 * private constructor only when all three have passed.
 */
#include "QRVAppIdentity.h"

#include "engine/Text.h"

#include <algorithm>

namespace {

// Counts UTF-8 code points by skipping continuation bytes (binary 10xxxxxx), so "é" in its
// two-byte form counts once.
std::size_t characterCount(std::string_view utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Only ASCII passes; each byte of a multi-byte character falls outside these ranges.
bool isSafeSlugCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

} // namespace

pelto::Expected<std::string, QRVAppKitError>
QRVAppIdentityValidator::validateSlug(std::string_view text) {
    const std::string_view trimmed = pelto::trimmed(text);
    if (trimmed.empty()) {
        return pelto::unexpected(QRVAppKitError::make(QRVAppKitError::Kind::emptyProductSlug));
    }
    // Lower-casing comes before the checks, so "My-App" is accepted and returned as "my-app".
    std::string slug = pelto::lowercased(trimmed);
    // The specific rules come before the character rule, so the reason names the real problem.
    const auto refuse = [](const char* reason) {
        return pelto::unexpected(QRVAppKitError::invalidProductSlug(reason));
    };
    // Exactly 80 characters still pass.
    if (characterCount(slug) > 80) {
        return refuse("exceeds 80 characters");
    }
    if (slug.find('/') != std::string::npos) {
        return refuse("contains slash");
    }
    if (slug.find('\\') != std::string::npos) {
        return refuse("contains backslash");
    }
    // Single dots are allowed: "app.v2" passes, "app..v2" does not.
    if (slug.find("..") != std::string::npos) {
        return refuse("contains dot-dot");
    }
    // Only a plain space is caught here; a tab between letters gets the reason of the character
    // rule at the end.
    if (slug.find(' ') != std::string::npos) {
        return refuse("contains whitespace");
    }
    if (slug.find('?') != std::string::npos) {
        return refuse("contains query string");
    }
    if (slug.find('#') != std::string::npos) {
        return refuse("contains fragment");
    }
    // front and back need a non-empty string, which is why empty text has to be refused at the
    // top.
    if (slug.front() == '-') {
        return refuse("leading hyphen");
    }
    if (slug.back() == '-') {
        return refuse("trailing hyphen");
    }
    if (!std::all_of(slug.begin(), slug.end(), isSafeSlugCharacter)) {
        return refuse("contains unsafe character");
    }
    return slug;
}

pelto::Expected<QRVAppIdentity, QRVAppKitError>
QRVAppIdentity::make(std::string_view productSlug, std::string_view productDisplayName,
                     std::string_view bundleIdentifier, QRVAppLinks links,
                     QRVAppBranding branding) {
    auto slug = QRVAppIdentityValidator::validateSlug(productSlug);
    if (!slug) {
        return pelto::unexpected(slug.error());
    }
    const std::string_view displayName = pelto::trimmed(productDisplayName);
    if (displayName.empty()) {
        return pelto::unexpected(
            QRVAppKitError::make(QRVAppKitError::Kind::emptyProductDisplayName));
    }
    const std::string_view bundle = pelto::trimmed(bundleIdentifier);
    if (bundle.empty()) {
        return pelto::unexpected(QRVAppKitError::make(QRVAppKitError::Kind::emptyBundleIdentifier));
    }
    return QRVAppIdentity(std::move(*slug), std::string(displayName), std::string(bundle),
                          std::move(links), std::move(branding));
}
