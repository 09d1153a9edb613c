#pragma once

#include "QRVAppDiagnostics.h"

#include <optional>
#include <string>
#include <string_view>

// The plain-text renderings of diagnostics and the support e-mail link.
struct QRVDiagnosticInfoBuilder {
    // The text "Copy Diagnostic Info" puts on the clipboard: one "Name: value" line per known
    // value, values as they are, no trailing newline.
    static std::string copyText(const QRVAppDiagnostics& diagnostics);
    // "Pelto 0.1.0 — ": name and version on one line each, then an em dash.
    static std::string mailSubject(const QRVAppDiagnostics& diagnostics);
    // The diagnostics on single lines, then "What happened:" for the user to fill in.
    static std::string mailBody(const QRVAppDiagnostics& diagnostics);
    // "mailto:ADDRESS?subject=…&body=…" with diagnostics, the plain "mailto:ADDRESS" without.
    static std::string mailLink(std::string_view contactEmail,
                                const std::optional<QRVAppDiagnostics>& diagnostics);

    // NUL, LF, VT, FF, CR and NEL become spaces; the result is trimmed.
    static std::string singleLine(std::string_view text);
    // Every byte of the UTF-8 text percent-escaped except the RFC 3986 unreserved characters
    // (ASCII letters and digits, "-", ".", "_", "~") and the given extra ones.
    static std::string percentEncoded(std::string_view text, std::string_view alsoKept = {});
};
