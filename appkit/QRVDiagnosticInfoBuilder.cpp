/*
 * Turns one diagnostics record into clipboard text, a mail subject, a mail body and a mailto link.
 * The clipboard text and the mail body draw on the same ordered list of labelled values, so a
 * value added there shows up in both. The link percent-encodes the finished subject and body as
 * its last step, which keeps their line breaks and separators from altering it.
 */
#include "QRVDiagnosticInfoBuilder.h"

#include "engine/Text.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The diagnostics as (label, value) pairs in their written order; absent values are skipped
// by the renderers.
Lines diagnosticLines(const QRVAppDiagnostics& d, const char* slugLabel) {
    const auto& runtime = d.runtime;
    // An empty update summary counts as absent. The other optional values get no such treatment:
    // one that holds an empty string is still written as a bare label.
    std::optional<std::string> updates = d.updateSummary;
    if (updates && updates->empty()) {
        updates.reset();
    }
    Lines lines{
        {"App: ", d.productDisplayName},
        {slugLabel, d.productSlug},
        {"Bundle ID: ", d.bundleIdentifier},
        {"Version: ", d.appVersion},
        {"Build: ", d.buildNumber},
        {"OS: ", runtime.operatingSystem},
        {"Architecture: ", runtime.architecture},
        {"Qt: ", runtime.toolkitVersion},
        {"Session: ", runtime.session},
        {"Tray: ", runtime.tray},
        {"Direct typing: ", runtime.directTyping},
        {"Updates: ", updates},
        {"Appcast: ", d.appcastURL},
    };
    Lines details;
    for (const auto& [label, value] : runtime.directTypingDetails) {
        details.emplace_back("  " + label + ": ", value);
    }
    // The details belong right below this line. The search goes by label text, so the string must
    // match the one in the list above; without a match the details would land at the end.
    const auto directTyping = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.first == "Direct typing: ";
    });
    lines.insert(directTyping == lines.end() ? lines.end() : std::next(directTyping),
                 details.begin(), details.end());
    return lines;
}

// The separator depends on the text so far, so empty strings at the start would leave no blank
// line. Both callers begin with the "App: " line, which is present in each list.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

// Replaces each break by one space, so CR LF turns into two; only the ends are trimmed afterwards.
std::string QRVDiagnosticInfoBuilder::singleLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            line += ' ';
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\x85') {
            line += ' '; // NEL
            ++i;
        } else {
            line += c;
        }
    }
    return std::string(pelto::trimmed(line));
}

std::string QRVDiagnosticInfoBuilder::percentEncoded(std::string_view text,
                                                     std::string_view alsoKept) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // Plain char may be signed, and a negative value would give a negative index into the hex
        // digits. The byte E2 becomes "%E2".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || alsoKept.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string QRVDiagnosticInfoBuilder::copyText(const QRVAppDiagnostics& diagnostics) {
    std::vector<std::string> lines;
    for (const auto& [label, value] : diagnosticLines(diagnostics, "Product Slug: ")) {
        if (value) {
            lines.push_back(label + *value);
        }
    }
    return joined(lines);
}

std::string QRVDiagnosticInfoBuilder::mailSubject(const QRVAppDiagnostics& diagnostics) {
    std::string subject = singleLine(diagnostics.productDisplayName);
    if (diagnostics.appVersion && !diagnostics.appVersion->empty()) {
        subject += ' ' + singleLine(*diagnostics.appVersion);
    }
    // The escaped bytes are the UTF-8 form of the em dash; the subject ends with a space after it.
    return subject + " \xE2\x80\x94 ";
}

std::string QRVDiagnosticInfoBuilder::mailBody(const QRVAppDiagnostics& diagnostics) {
    std::vector<std::string> lines;
    for (const auto& [label, value] : diagnosticLines(diagnostics, "Product slug: ")) {
        if (value) {
            lines.push_back(label + singleLine(*value));
        }
    }
    // The empty strings put a blank line before the question and a line break after it, so the
    // body ends in "What happened:" and a newline.
    lines.insert(lines.end(), {"", "What happened:", ""});
    return joined(lines);
}

std::string
QRVDiagnosticInfoBuilder::mailLink(std::string_view contactEmail,
                                   const std::optional<QRVAppDiagnostics>& diagnostics) {
    // The address is escaped too: "?", "&" or "%" in it would otherwise change the link.
    std::string link = "mailto:" + percentEncoded(contactEmail, "@");
    if (!diagnostics) {
        return link;
    }
    // Nothing extra is kept here, so "&" in a value becomes "%26" and a line break "%0A".
    return link + "?subject=" + percentEncoded(mailSubject(*diagnostics)) +
           "&body=" + percentEncoded(mailBody(*diagnostics));
}
