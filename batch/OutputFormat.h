#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// JSON Lines is written by the command line only; the batch window offers the other four.
enum class OutputFormat { json, csv, sql, typescript, jsonLines };

// The batch window's formats.
inline constexpr std::array allOutputFormats{OutputFormat::json, OutputFormat::csv,
                                             OutputFormat::sql, OutputFormat::typescript};

// "JSON", "CSV", "SQL", "TypeScript", "JSON Lines".
std::string_view rawValue(OutputFormat format);
// One of the batch window's formats (saved recipes hold these).
std::optional<OutputFormat> outputFormatFromRawValue(std::string_view raw);
// A format as people type it: its raw value or its file extension in any letter case
// ("json", "CSV", "ts", "typescript", "jsonl"); nothing for any other name.
std::optional<OutputFormat> outputFormatFromName(std::string_view name);
// "json", "csv", "sql", "ts", "jsonl".
std::string_view fileExtension(OutputFormat format);

// The one-line promise shown beside the output: "No output" for an empty text.
std::string outputGuarantee(std::string_view outputText, OutputFormat format);

} // namespace pelto
