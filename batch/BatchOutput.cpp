#include "BatchOutput.h"

namespace pelto {

void writeOutput(OutputSink& sink, OutputFormat format, const std::optional<std::string>& tableName,
                 const RecordGenerator& generator, std::int64_t count,
                 const RecordVisitor& visitor) {
    switch (format) {
    case OutputFormat::json:
        writeJSON(sink, generator, count, visitor);
        return;
    case OutputFormat::csv:
        writeCSV(sink, generator, count, visitor);
        return;
    case OutputFormat::sql:
        writeSQL(sink, tableName, generator, count, visitor);
        return;
    case OutputFormat::typescript:
        writeTypeScript(sink, tableName, generator, count, visitor);
        return;
    }
}

namespace {

std::string render(OutputFormat format, const std::optional<std::string>& tableName,
                   const std::vector<FieldMapping>& mappings,
                   const std::vector<AnyMockProvider>& providers, std::int64_t count,
                   SupportedLocale locale, std::uint64_t seed) {
    StringSink sink;
    writeOutput(sink, format, tableName, RecordGenerator(mappings, providers, locale, seed), count);
    return sink.take();
}

} // namespace

std::string renderJSON(const std::vector<FieldMapping>& mappings,
                       const std::vector<AnyMockProvider>& providers, std::int64_t count,
                       SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::json, std::nullopt, mappings, providers, count, locale, seed);
}

std::string renderCSV(const std::vector<FieldMapping>& mappings,
                      const std::vector<AnyMockProvider>& providers, std::int64_t count,
                      SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::csv, std::nullopt, mappings, providers, count, locale, seed);
}

std::string renderSQL(const std::optional<std::string>& tableName,
                      const std::vector<FieldMapping>& mappings,
                      const std::vector<AnyMockProvider>& providers, std::int64_t count,
                      SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::sql, tableName, mappings, providers, count, locale, seed);
}

std::string renderTypeScript(const std::optional<std::string>& tableName,
                             const std::vector<FieldMapping>& mappings,
                             const std::vector<AnyMockProvider>& providers, std::int64_t count,
                             SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::typescript, tableName, mappings, providers, count, locale, seed);
}

} // namespace pelto
