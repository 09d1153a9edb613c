/*
 * Builds the kit's error values and words their messages. The two named makers fill in the parts
 * their message uses, while make leaves field and reason empty.
 */
#include "QRVAppKitError.h"

QRVAppKitError QRVAppKitError::make(Kind kind) {
    return {kind, {}, {}};
}

QRVAppKitError QRVAppKitError::invalidProductSlug(std::string reason) {
    return {Kind::invalidProductSlug, {}, std::move(reason)};
}

QRVAppKitError QRVAppKitError::invalidURL(std::string field, std::string reason) {
    return {Kind::invalidURL, std::move(field), std::move(reason)};
}

std::string QRVAppKitError::description() const {
    // With no default case, compilers can warn about an unhandled kind; the return after the
    // switch covers values outside the enum.
    switch (kind) {
    case Kind::invalidProductSlug:
        return "invalid product slug: " + reason;
    case Kind::invalidURL:
        return "invalid URL in " + field + ": " + reason;
    case Kind::emptyProductSlug:
        return "empty product slug";
    case Kind::emptyProductDisplayName:
        return "empty product display name";
    case Kind::emptyBundleIdentifier:
        return "empty bundle identifier";
    case Kind::invalidContactEmail:
        return "invalid contact e-mail address";
    }
    return {};
}
