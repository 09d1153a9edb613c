#pragma once

#include "QRVUpdateError.h"
#include "engine/Expected.h"

#include <string>
#include <string_view>

namespace pelto {

// Where a product's update feed lives: the base address, the product's folder below it and the
// feed file "appcast.xml". The channel is carried along; it does not change the address.
struct QRVUpdateAppcast {
    std::string baseURL;
    std::string productSlug;
    std::string channel;

    // Validates the slug (invalidProductSlug) and the base address: https with a host, no query
    // or fragment (invalidAppcastURL).
    static Expected<QRVUpdateAppcast, QRVUpdateError>
    make(std::string_view baseURL, std::string_view productSlug, std::string_view channel);

    // baseURL + productSlug + "/appcast.xml". The base keeps its whole path whether or not it
    // ends in "/" (a base of https://host/mirror gives https://host/mirror/pelto/appcast.xml).
    std::string feedURL() const;

    bool operator==(const QRVUpdateAppcast&) const = default;
};

} // namespace pelto
