/*
 * Turns raw text into a product identity or an error. The slug is normalised before it is checked,
 * so callers must use the returned string, not the one they passed in. make() builds on the slug
 * check and passes its error on.
 */
#include "QRVUpdateProductIdentity.h"

#include "engine/Text.h"

#include <algorithm>

namespace pelto {

namespace {

// Accepts lower-case ASCII only, so text must be lower-cased before it gets here.
bool isSlugCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

Expected<std::string, QRVUpdateError> validateUpdateSlug(std::string_view text) {
    const auto invalid = unexpected(QRVUpdateError{QRVUpdateError::Kind::invalidProductSlug, {}});
    const std::string slug = lowercased(trimmed(text));
    // Rejecting empty text here is what makes front() and back() below valid. The limit counts
    // what is left after trimming.
    if (slug.empty() || slug.size() > 80) {
        return invalid;
    }
    if (slug.find("..") != std::string::npos || slug.find('/') != std::string::npos ||
        slug.find('\\') != std::string::npos) {
        return invalid;
    }
    // ^[a-z0-9]$ or ^[a-z0-9][a-z0-9-]*[a-z0-9]$
    if (!isSlugCharacter(slug.front()) || !isSlugCharacter(slug.back())) {
        return invalid;
    }
    // Hyphens may repeat inside: "a--b" passes, while "a_b" fails here.
    if (!std::all_of(slug.begin(), slug.end(),
                     [](char c) { return isSlugCharacter(c) || c == '-'; })) {
        return invalid;
    }
    return slug;
}

Expected<QRVUpdateProductIdentity, QRVUpdateError>
QRVUpdateProductIdentity::make(std::string_view slug, std::string_view displayName) {
    auto validSlug = validateUpdateSlug(slug);
    // The slug is judged first, so if both arguments are bad the slug's error is the one reported.
    if (!validSlug) {
        return unexpected(validSlug.error());
    }
    const auto name = trimmed(displayName);
    if (name.empty()) {
        return unexpected(QRVUpdateError{QRVUpdateError::Kind::invalidProductDisplayName, {}});
    }
    return QRVUpdateProductIdentity{std::move(*validSlug), std::string(name)};
}

} // namespace pelto
