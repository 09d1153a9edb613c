#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

enum class OutputFormat { json, csv, sql, typescript };

inline constexpr std::array allOutputFormats{OutputFormat::json, OutputFormat::csv,
                                             OutputFormat::sql, OutputFormat::typescript};

// "JSON", "CSV", "SQL", "TypeScript".
std::string_view rawValue(OutputFormat format);
std::optional<OutputFormat> outputFormatFromRawValue(std::string_view raw);
// "json", "csv", "sql", "ts".
std::string_view fileExtension(OutputFormat format);

// The one-line promise shown beside the output: "No output" for an empty text.
std::string outputGuarantee(std::string_view outputText, OutputFormat format);

} // namespace pelto
