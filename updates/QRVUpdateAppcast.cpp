/*
 * Builds the address of a product's update feed from a base address and a slug. make is the
 * checked way in: it validates both parts and normalizes the scheme, and feedURL then only joins
 * strings and relies on those checks.
 */
#include "QRVUpdateAppcast.h"

#include "QRVUpdateDefaults.h"
#include "QRVUpdateProductIdentity.h"

#include <algorithm>

namespace pelto {

namespace {

constexpr std::string_view httpsPrefix = "https://";

// https://host[:port][/path], ASCII without spaces, no query, fragment or user info.
bool isValidBase(std::string_view url) {
    if (url.size() <= httpsPrefix.size()) {
        return false;
    }
    std::string scheme(url.substr(0, httpsPrefix.size()));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != httpsPrefix) {
        return false;
    }
    const auto rest = url.substr(httpsPrefix.size());
    const auto host = rest.substr(0, rest.find('/'));
    if (host.empty() || host.front() == ':' || host.find('@') != std::string_view::npos) {
        return false;
    }
    return std::all_of(url.begin(), url.end(), [](unsigned char c) {
        return c > ' ' && c < 0x7f && c != '?' && c != '#' && c != '\\';
    });
}

} // namespace

Expected<QRVUpdateAppcast, QRVUpdateError> QRVUpdateAppcast::make(std::string_view baseURL,
                                                                  std::string_view productSlug,
                                                                  std::string_view channel) {
    auto slug = validateUpdateSlug(productSlug);
    if (!slug) {
        return unexpected(slug.error());
    }
    if (!isValidBase(baseURL)) {
        return unexpected(QRVUpdateError{QRVUpdateError::Kind::invalidAppcastURL, {}});
    }
    std::string base = "https://" + std::string(baseURL.substr(httpsPrefix.size()));
    return QRVUpdateAppcast{std::move(base), std::move(*slug), std::string(channel)};
}

std::string QRVUpdateAppcast::feedURL() const {
    std::string url = baseURL;
    // Adds the slash only when it is missing, so the path never gets a doubled one here.
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url + productSlug + "/" + QRVUpdateDefaults::feedFileName;
}

} // namespace pelto
