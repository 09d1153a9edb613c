#pragma once

#include "QRVAppKitError.h"
#include "engine/Expected.h"

#include <optional>
#include <string>

// A product's web and mail endpoints, validated: every link is an https address with a host,
// and the contact address is a plausible single e-mail address.
class QRVAppLinks {
public:
    struct Fields {
        std::string websiteURL;
        std::string supportURL;
        std::optional<std::string> documentationURL;
        std::optional<std::string> privacyURL;
        std::optional<std::string> termsURL;
        std::optional<std::string> releaseNotesURL;
        std::optional<std::string> contactEmail;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    // Checks the links in field order (the first failing one is reported), then the contact
    // address, which is stored trimmed.
    static pelto::Expected<QRVAppLinks, QRVAppKitError> make(Fields fields);

    // The check behind the contact address: at most 254 characters, no line break, NUL or space,
    // exactly one "@" with text on both sides and a "." after it.
    static bool isValidEmailAddress(std::string_view address);

    // Process-wide and off by default: when on, http links are accepted too (for local testing).
    static void setAllowsInsecureLinks(bool allowed);
    static bool allowsInsecureLinks();

    const std::string& websiteURL() const { return fields_.websiteURL; }
    const std::string& supportURL() const { return fields_.supportURL; }
    const std::optional<std::string>& documentationURL() const { return fields_.documentationURL; }
    const std::optional<std::string>& privacyURL() const { return fields_.privacyURL; }
    const std::optional<std::string>& termsURL() const { return fields_.termsURL; }
    const std::optional<std::string>& releaseNotesURL() const { return fields_.releaseNotesURL; }
    const std::optional<std::string>& contactEmail() const { return fields_.contactEmail; }

    friend bool operator==(const QRVAppLinks&, const QRVAppLinks&) = default;

private:
    explicit QRVAppLinks(Fields fields)
        : fields_(std::move(fields)) {}
    Fields fields_;
};
