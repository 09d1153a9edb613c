#pragma once

#include "QRVAppKitError.h"
#include "QRVAppLinks.h"
#include "engine/Expected.h"

#include <optional>
#include <string>
#include <string_view>

// Names and artwork of a product.
struct QRVAppBranding {
    // Name of an accent colour and of an image; absent means the kit's defaults.
    std::optional<std::string> accentName;
    std::optional<std::string> iconName;
    std::string legalName = "QRV Works";
    std::string companyDisplayName = "QRV Works";

    friend bool operator==(const QRVAppBranding&, const QRVAppBranding&) = default;
};

// The rules a product slug must follow; the slug ends up in settings keys, window identifiers
// and file names, so it must never carry a path, a query or anything unsafe.
struct QRVAppIdentityValidator {
    // Trims, lower-cases (Unicode) and checks the rules in order; the first failing rule decides.
    static pelto::Expected<std::string, QRVAppKitError> validateSlug(std::string_view text);
};

// How a product describes itself once; the kit derives About, Support and diagnostics from it.
class QRVAppIdentity {
public:
    // Validates the slug, then trims the display name and the bundle identifier and refuses
    // them when empty. The links were validated when they were made.
    static pelto::Expected<QRVAppIdentity, QRVAppKitError>
    make(std::string_view productSlug, std::string_view productDisplayName,
         std::string_view bundleIdentifier, QRVAppLinks links, QRVAppBranding branding = {});

    const std::string& productSlug() const { return productSlug_; }
    const std::string& productDisplayName() const { return productDisplayName_; }
    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    const QRVAppLinks& links() const { return links_; }
    const QRVAppBranding& branding() const { return branding_; }

private:
    QRVAppIdentity(std::string slug, std::string displayName, std::string bundleIdentifier,
                   QRVAppLinks links, QRVAppBranding branding)
        : productSlug_(std::move(slug))
        , productDisplayName_(std::move(displayName))
        , bundleIdentifier_(std::move(bundleIdentifier))
        , links_(std::move(links))
        , branding_(std::move(branding)) {}

    std::string productSlug_;
    std::string productDisplayName_;
    std::string bundleIdentifier_;
    QRVAppLinks links_;
    QRVAppBranding branding_;
};
