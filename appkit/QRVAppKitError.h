#pragma once

#include <string>

// The one error of the product kit: a rejected identity, link or contact address. The
// description is the message shown to whoever configured the product.
struct QRVAppKitError {
    enum class Kind {
        invalidProductSlug,
        invalidURL,
        emptyProductSlug,
        emptyProductDisplayName,
        emptyBundleIdentifier,
        invalidContactEmail,
    };

    Kind kind = Kind::emptyProductSlug;
    // invalidURL: the link's field name ("documentationURL").
    std::string field;
    // invalidProductSlug and invalidURL: why ("contains slash", "must use https").
    std::string reason;

    static QRVAppKitError make(Kind kind);
    static QRVAppKitError invalidProductSlug(std::string reason);
    static QRVAppKitError invalidURL(std::string field, std::string reason);

    // "invalid product slug: contains slash", "invalid URL in supportURL: must use https", …
    std::string description() const;

    friend bool operator==(const QRVAppKitError&, const QRVAppKitError&) = default;
};
