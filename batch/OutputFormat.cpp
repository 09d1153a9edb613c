/*
 * Maps each output format to its display name, file extension and one-line promise, and finds a
 * format again from a saved or typed name. The lookups compare against the same functions that
 * give out the names, so a renamed format changes what they accept.
 */
#include "OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace pelto {

std::string_view rawValue(OutputFormat format) {
    switch (format) {
    case OutputFormat::json:
        return "JSON";
    case OutputFormat::csv:
        return "CSV";
    case OutputFormat::sql:
        return "SQL";
    case OutputFormat::typescript:
        return "TypeScript";
    case OutputFormat::jsonLines:
        return "JSON Lines";
    }
    return {};
}

std::optional<OutputFormat> outputFormatFromRawValue(std::string_view raw) {
    // The list leaves out JSON Lines, so its raw value finds nothing here.
    for (OutputFormat format : allOutputFormats) {
        if (rawValue(format) == raw) {
            return format;
        }
    }
    return std::nullopt;
}

std::optional<OutputFormat> outputFormatFromName(std::string_view name) {
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        // Passing both ends makes texts of different length unequal, so "js" does not match
        // "json". `std::tolower` needs the cast because a negative `char` is outside its range.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (OutputFormat format : allOutputFormats) {
        if (sameLetters(name, rawValue(format)) || sameLetters(name, fileExtension(format))) {
            return format;
        }
    }
    // The loop above does not reach this format, so its extension is compared separately: "JSONL"
    // is found here.
    if (sameLetters(name, fileExtension(OutputFormat::jsonLines))) {
        return OutputFormat::jsonLines;
    }
    return std::nullopt;
}

std::string_view fileExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::json:
        return "json";
    case OutputFormat::csv:
        return "csv";
    case OutputFormat::sql:
        return "sql";
    case OutputFormat::typescript:
        return "ts";
    case OutputFormat::jsonLines:
        return "jsonl";
    }
    return {};
}

std::string outputGuarantee(std::string_view outputText, OutputFormat format) {
    // Past this point the phrase depends on the format alone.
    if (outputText.empty()) {
        return "No output";
    }
    switch (format) {
    case OutputFormat::json:
        return "Valid pretty JSON";
    case OutputFormat::csv:
        return "Escaped CSV";
    case OutputFormat::sql:
        return "Escaped SQL for its dialect";
    case OutputFormat::typescript:
        return "Type + factory + records";
    case OutputFormat::jsonLines:
        return "One JSON object per line";
    }
    return {};
}

} // namespace pelto
