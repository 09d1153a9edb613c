/*
 * Keeps three sample texts, their display names and a list to iterate over, all usable at compile
 * time. The views returned point at string literals, so they stay valid for the whole run.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelto {

// The three sample sources of the batch workspace.
enum class SourceExample { json, sql, typescript };

// Kept by hand: a new enumerator has to be added here and to both switches below.
inline constexpr std::array allSourceExamples{SourceExample::json, SourceExample::sql,
                                              SourceExample::typescript};

// "JSON", "SQL", "TypeScript".
constexpr std::string_view rawValue(SourceExample example) {
    switch (example) {
    case SourceExample::json:
        return "JSON";
    case SourceExample::sql:
        return "SQL";
    case SourceExample::typescript:
        return "TypeScript";
    }
    // Reached only by a value that is none of the enumerators; the result is then an empty view.
    return {};
}

// The sample's text, lines joined by a line feed, no line feed at the end.
constexpr std::string_view sourceText(SourceExample example) {
    switch (example) {
    case SourceExample::json:
        // A JavaScript array assigned to a const, with a comma after the last member, rather than
        // strict JSON. It has five fields; the other two samples add `active`.
        return "const users = [\n"
               "  {\n"
               "    \"id\": \"usr_001\",\n"
               "    \"full_name\": \"Mira Kestrel\",\n"
               "    \"email\": \"mira.kestrel@example.com\",\n"
               "    \"company\": \"Analytical Engines Ltd\",\n"
               "    \"created_at\": \"2026-05-30T10:00:00Z\",\n"
               "  }\n"
               "]";
    case SourceExample::sql:
        return "CREATE TABLE users (\n"
               "  id UUID PRIMARY KEY,\n"
               "  full_name TEXT,\n"
               "  email VARCHAR(255),\n"
               "  company VARCHAR(255),\n"
               "  active BOOLEAN,\n"
               "  created_at TIMESTAMP\n"
               ");";
    case SourceExample::typescript:
        return "interface UserRecord {\n"
               "  id: string;\n"
               "  full_name: string;\n"
               "  email: string;\n"
               "  company: string;\n"
               "  active: boolean;\n"
               "  created_at: Date;\n"
               "}";
    }
    return {};
}

} // namespace pelto
