#pragma once

#include "QRVUpdateError.h"
#include "engine/Expected.h"

#include <string>
#include <string_view>

namespace pelto {

// The product an update feed belongs to: a validated slug and a display name.
struct QRVUpdateProductIdentity {
    std::string slug;
    std::string displayName;

    // Validates the slug (trimmed, lower-cased) and the display name (trimmed, not empty).
    static Expected<QRVUpdateProductIdentity, QRVUpdateError> make(std::string_view slug,
                                                                   std::string_view displayName);

    bool operator==(const QRVUpdateProductIdentity&) const = default;
};

// The slug trimmed and lower-cased when it is 1 to 80 characters of a-z, 0-9 and inner hyphens
// (so it is safe as one folder of the feed address); invalidProductSlug otherwise.
Expected<std::string, QRVUpdateError> validateUpdateSlug(std::string_view slug);

} // namespace pelto
