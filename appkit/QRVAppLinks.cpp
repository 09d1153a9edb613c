/*
 * Checks a product's links and contact address before a QRVAppLinks value is made from them. make
 * runs checkLink over the required links and then over the optional ones that are present, and
 * tests the address last; the first failure is returned. Whether plain http passes depends on one
 * switch shared by the whole process.
 */
#include "QRVAppLinks.h"

#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// Atomic so that one thread can change it while another checks links. A change affects later
// checks only; links already made are not looked at again.
std::atomic<bool> insecureLinksAllowed{false};

bool isASCIIAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme of an absolute URL (RFC 3986: a letter, then letters, digits, "+", "-" or "."
// before the first ":"), or nothing when the text has none.
std::optional<std::string> schemeOf(std::string_view url) {
    // Whatever stands before the first colon is taken as the scheme, so "host:443" has the scheme
    // "host" and is refused for not being https, not for a missing scheme.
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isASCIIAlpha(url[0])) {
        return std::nullopt;
    }
    const std::string_view scheme = url.substr(0, colon);
    const bool wellFormed = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return isASCIIAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    if (!wellFormed) {
        return std::nullopt;
    }
    // Lower-cased so that "HTTPS" matches the comparison in checkLink.
    return pelto::lowercased(scheme);
}

// The host of "scheme://host…": the text after "//" up to the path, query or fragment, without
// user information and port.
std::string_view hostOf(std::string_view url) {
    // Expects a URL in which schemeOf has already found a colon.
    const auto colon = url.find(':');
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return {};
    }
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The last "@" ends the user information: "a@b@host" gives "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // A bracketed IPv6 address contains colons itself, so it is not cut at the first one; a port
    // after it stays, which does no harm as the caller only asks whether the host is empty.
    if (!authority.starts_with('[')) {
        authority = authority.substr(0, authority.find(':'));
    }
    return authority;
}

bool hasSpaceOrControl(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::optional<QRVAppKitError> checkLink(std::string_view field, std::string_view url) {
    const auto scheme = schemeOf(url);
    if (!scheme) {
        return QRVAppKitError::invalidURL(std::string(field), "missing scheme");
    }
    const bool secure = *scheme == "https";
    const bool insecureButAllowed = *scheme == "http" && QRVAppLinks::allowsInsecureLinks();
    if (!secure && !insecureButAllowed) {
        return QRVAppKitError::invalidURL(std::string(field), "must use https");
    }
    // A link that cannot be opened is as broken as one with the wrong scheme.
    if (hasSpaceOrControl(url)) {
        return QRVAppKitError::invalidURL(std::string(field), "contains whitespace");
    }
    if (hostOf(url).empty()) {
        return QRVAppKitError::invalidURL(std::string(field), "missing host");
    }
    return std::nullopt;
}

} // namespace

void QRVAppLinks::setAllowsInsecureLinks(bool allowed) {
    insecureLinksAllowed = allowed;
}

bool QRVAppLinks::allowsInsecureLinks() {
    return insecureLinksAllowed;
}

// A light check on form: at most 254 code points, no line breaks, spaces or NUL, and one "@" with
// text on both sides.
bool QRVAppLinks::isValidEmailAddress(std::string_view address) {
    std::size_t characters = 0;
    for (const char c : address) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    if (characters > 254) {
        return false;
    }
    // LF, VT, FF, CR (and so CR LF), NUL, space; NEL, U+2028 and U+2029 in UTF-8.
    if (address.find_first_of(std::string_view("\n\v\f\r \0", 6)) != std::string_view::npos) {
        return false;
    }
    // Searched as whole sequences, because a single byte such as 0x85 also occurs inside ordinary
    // characters like "Å".
    for (const std::string_view lineBreak : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        if (address.find(lineBreak) != std::string_view::npos) {
            return false;
        }
    }
    const auto at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    return !local.empty() && !domain.empty() && domain.find('.') != std::string_view::npos;
}

pelto::Expected<QRVAppLinks, QRVAppKitError> QRVAppLinks::make(Fields fields) {
    // The table points into fields, so it may be used only until fields is moved from at the end.
    const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 4> optional{{
        {"documentationURL", &fields.documentationURL},
        {"privacyURL", &fields.privacyURL},
        {"termsURL", &fields.termsURL},
        {"releaseNotesURL", &fields.releaseNotesURL},
    }};
    if (auto error = checkLink("websiteURL", fields.websiteURL)) {
        return pelto::unexpected(*error);
    }
    if (auto error = checkLink("supportURL", fields.supportURL)) {
        return pelto::unexpected(*error);
    }
    for (const auto& [field, url] : optional) {
        if (url->has_value()) {
            if (auto error = checkLink(field, **url)) {
                return pelto::unexpected(*error);
            }
        }
    }
    // An absent address is fine, but one that is blank after trimming is an error. The trimmed
    // text is copied into its own string before it replaces the field it was taken from.
    if (fields.contactEmail) {
        std::string address(pelto::trimmed(*fields.contactEmail));
        if (address.empty() || !isValidEmailAddress(address)) {
            return pelto::unexpected(
                QRVAppKitError::make(QRVAppKitError::Kind::invalidContactEmail));
        }
        fields.contactEmail = std::move(address);
    }
    return QRVAppLinks(std::move(fields));
}
