#include "Commands.h"

#include "AppSettingsFile.h"
#include "Progress.h"
#include "batch/BatchDatasetContract.h"
#include "batch/BatchOutput.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"
#include "engine/Text.h"
#include "intake/ClipboardParser.h"
#include "intake/FieldMapping.h"
#include "quickinject/FuzzySearch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#ifndef PELTO_VERSION
#define PELTO_VERSION "0.0.0"
#endif
#ifndef PELTO_BUILD_NUMBER
#define PELTO_BUILD_NUMBER "0"
#endif

namespace pelto::cli {

namespace {

// A refusal the user must read: one line on standard error, then the given status.
struct Failure {
    int status;
    std::string message;
};

// Messages quote arguments and file contents, which may hold any bytes: the terminal gets
// UTF-8 (ill-formed sequences as U+FFFD).
void printLine(std::FILE* stream, const std::string& text) {
    const std::string line = validUTF8(text);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

std::vector<AnyMockProvider> loadRegistry() {
    RegistryLoader loader;
    auto result = loader.load();
    for (const auto& message : result.messages) {
        printLine(stderr, message);
    }
    return std::move(result.providers);
}

SupportedLocale localeFrom(const std::optional<std::string>& tag) {
    if (!tag) {
        return defaultGenerationContext(AppSettingsFile()).locale;
    }
    if (const auto locale = supportedLocaleFromRawValue(*tag)) {
        return *locale;
    }
    throw Failure{exitUsage, "unknown locale \"" + *tag + "\" (use en-US, tr-TR or de-DE)"};
}

std::optional<std::string_view> builtInTextID(const Uuid& id) {
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid == id) {
            return textID;
        }
    }
    return std::nullopt;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A provider by built-in text id, display name (any letter case) or UUID.
const AnyMockProvider* findProvider(const std::string& name,
                                    const std::vector<AnyMockProvider>& providers) {
    std::optional<Uuid> id = Uuid::parse(name);
    if (!id) {
        id = stableProviderID(name);
    }
    if (id) {
        for (const auto& provider : providers) {
            if (provider.id == *id) {
                return &provider;
            }
        }
    }
    const std::string lower = lowercased(trimmed(name));
    for (const auto& provider : providers) {
        if (lowercased(provider.displayName) == lower) {
            return &provider;
        }
    }
    return nullptr;
}

const AnyMockProvider& requireProvider(const std::string& name,
                                       const std::vector<AnyMockProvider>& providers) {
    if (const auto* provider = findProvider(name, providers)) {
        return *provider;
    }
    std::vector<std::string> suggestions;
    for (const auto& match : FuzzySearch().search(name, providers, 3)) {
        suggestions.push_back(match.displayName);
    }
    if (suggestions.empty()) {
        // A typo is rarely a substring of anything: fall back to the closest names.
        const std::string wanted = normalizeSearchText(name);
        for (const auto& provider : providers) {
            const auto textID = builtInTextID(provider.id);
            const bool close =
                editDistance(wanted, normalizeSearchText(provider.displayName)) <= 2 ||
                (textID && editDistance(wanted, normalizeSearchText(*textID)) <= 2);
            if (close && suggestions.size() < 3) {
                suggestions.push_back(provider.displayName);
            }
        }
    }
    std::string message = "unknown provider \"" + name + "\"";
    if (suggestions.empty()) {
        message += " (see pelto providers)";
    } else {
        message += " (did you mean ";
        for (std::size_t i = 0; i < suggestions.size(); ++i) {
            message += (i == 0                        ? "\""
                        : i + 1 == suggestions.size() ? " or \""
                                                      : ", \"") +
                       suggestions[i] + "\"";
        }
        message += "?)";
    }
    throw Failure{exitUsage, message};
}

std::string readSource(const std::optional<std::string>& source) {
    constexpr std::size_t limit = 256u << 20;
    std::string text;
    char buffer[1 << 16];
    int fd = STDIN_FILENO;
    if (source && *source != "-") {
        struct stat info {};
        if (::stat(source->c_str(), &info) != 0) {
            throw Failure{exitUsage, "cannot read " + *source + ": " + std::strerror(errno)};
        }
        if (S_ISDIR(info.st_mode)) {
            throw Failure{exitUsage, "cannot read " + *source + ": it is a folder"};
        }
        fd = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw Failure{exitUsage, "cannot read " + *source + ": " + std::strerror(errno)};
        }
    }
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const std::string reason = std::strerror(errno);
            if (fd != STDIN_FILENO) {
                ::close(fd);
            }
            throw Failure{exitUsage,
                          "cannot read " + source.value_or("standard input") + ": " + reason};
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > limit) {
            throw Failure{exitUsage, source.value_or("standard input") + " is larger than 256 MB"};
        }
    }
    if (fd != STDIN_FILENO) {
        ::close(fd);
    }
    return text;
}

struct ReadSource {
    ParsedSchema schema;
    std::vector<AnyMockProvider> providers;
    std::vector<FieldMapping> mappings;
};

ReadSource readAndMap(const std::optional<std::string>& source) {
    const std::string text = readSource(source);
    ReadSource read;
    read.schema = ClipboardParser().parse(text);
    read.providers = loadRegistry();
    read.mappings = suggestMappings(read.schema.fields, {}, read.providers);
    return read;
}

int runGen(const GenOptions& options) {
    const auto providers = loadRegistry();
    const auto& provider = requireProvider(options.provider, providers);
    GenerationContext context;
    context.locale = localeFrom(options.locale);
    context.seed = options.seed;
    context.fieldIndex = options.field;
    if (options.count > 0 && options.row > INT64_MAX - (options.count - 1)) {
        throw Failure{exitUsage, "--row plus --count passes the largest record index"};
    }
    FileDescriptorSink out(STDOUT_FILENO);
    std::string line;
    for (std::int64_t i = 0; i < options.count && !out.failed(); ++i) {
        context.recordIndex = options.row + i;
        line = provider.generate(context);
        line.push_back('\n');
        out.write(line);
    }
    if (!out.flush() && out.error() != EPIPE) {
        throw Failure{exitInternalError,
                      std::string("cannot write the output: ") + std::strerror(out.error())};
    }
    return exitSuccess;
}

// Where batch output goes: standard output, or a temporary file beside --output that
// replaces it only once everything was written.
class OutputTarget {
public:
    explicit OutputTarget(const std::optional<std::string>& output) {
        if (!output) {
            return;
        }
        final_ = *output;
        temporary_ = *output + ".pelto-" + std::to_string(::getpid()) + ".tmp";
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            throw Failure{exitUsage, "cannot write " + *output + ": " + std::strerror(errno)};
        }
    }
    ~OutputTarget() {
        if (!temporary_.empty()) {
            ::close(fd_);
            ::unlink(temporary_.c_str());
        }
    }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    int fd() const { return fd_; }

    void commit(int writeError) {
        if (temporary_.empty()) {
            return;
        }
        if (writeError == 0 && ::fsync(fd_) != 0) {
            writeError = errno;
        }
        if (writeError == 0 && ::rename(temporary_.c_str(), final_.c_str()) != 0) {
            writeError = errno;
        }
        if (writeError != 0) {
            throw Failure{exitUsage, "cannot write " + final_ + ": " + std::strerror(writeError)};
        }
        ::close(fd_);
        temporary_.clear();
    }

private:
    int fd_ = STDOUT_FILENO;
    std::string final_;
    std::string temporary_;
};

OutputFormat formatFrom(const std::string& name) {
    if (name == "csv") {
        return OutputFormat::csv;
    }
    if (name == "sql") {
        return OutputFormat::sql;
    }
    if (name == "typescript") {
        return OutputFormat::typescript;
    }
    return OutputFormat::json;
}

std::vector<FieldMapping*> mappingsNamed(std::vector<FieldMapping>& mappings,
                                         const std::string& field) {
    std::vector<FieldMapping*> found;
    for (auto& mapping : mappings) {
        if (mapping.field.name == field) {
            found.push_back(&mapping);
        }
    }
    return found;
}

std::string fieldList(const std::vector<FieldMapping>& mappings) {
    std::string list;
    for (const auto& mapping : mappings) {
        list += (list.empty() ? "" : ", ") + mapping.field.name;
    }
    return list;
}

int runBatch(const BatchOptions& options) {
    const SupportedLocale locale = localeFrom(options.locale);
    auto read = readAndMap(options.source);
    if (read.schema.fields.empty()) {
        throw Failure{exitUsage, "Paste JSON or CREATE TABLE text to build a batch schema."};
    }
    for (const auto& [field, providerName] : options.overrides) {
        const auto targets = mappingsNamed(read.mappings, field);
        if (targets.empty()) {
            throw Failure{exitUsage, "no field named \"" + field +
                                         "\" (fields: " + fieldList(read.mappings) + ")"};
        }
        const AnyMockProvider* provider =
            providerName.empty() ? nullptr : &requireProvider(providerName, read.providers);
        for (auto* mapping : targets) {
            mapping->providerID = provider ? std::optional(provider->id) : std::nullopt;
            mapping->providerDisplayName =
                provider ? std::optional(provider->displayName) : std::nullopt;
            mapping->confidence = provider ? 1.0 : 0.0;
            mapping->isUserOverridden = true;
        }
    }
    BatchDatasetContract contract{options.seed.value_or(defaultSeed()), {}};
    syncFieldRules(contract, read.mappings);
    const auto setRule = [&contract, &read](const std::string& field, bool BatchFieldRule::*flag) {
        for (auto& rule : contract.fieldRules) {
            if (rule.fieldName == field) {
                rule.*flag = true;
                return;
            }
        }
        throw Failure{exitUsage, "no field named \"" + field +
                                     "\" (fields: " + fieldList(read.mappings) + ")"};
    };
    for (const auto& field : options.unique) {
        setRule(field, &BatchFieldRule::isUnique);
    }
    for (const auto& field : options.nullable) {
        setRule(field, &BatchFieldRule::isNullable);
    }

    OutputTarget target(options.output);
    const RecordGenerator generator(read.mappings, read.providers, locale, contract.seed);
    ContractValidator validator(read.mappings, contract.fieldRules);
    Progress progress(options.rows);
    FileDescriptorSink sink(target.fd());
    WriteOptions write;
    write.validator = &validator;
    write.progress = [&progress](std::int64_t written) { progress.update(written); };
    // One core for the writing thread (which also makes blocks), the others for workers;
    // past a few workers the writing thread is the limit.
    write.workerThreads = std::min(std::max(std::thread::hardware_concurrency(), 1U), 8U) - 1;
    writeOutput(sink, formatFrom(options.format), read.schema.tableName, generator, options.rows,
                write);
    sink.flush();
    progress.finish();
    if (sink.error() == EPIPE && !options.output) {
        // The reader went away (`| head`): nothing more to say.
        return exitSuccess;
    }
    if (sink.error() != 0 && !options.output) {
        throw Failure{exitInternalError,
                      std::string("cannot write the output: ") + std::strerror(sink.error())};
    }
    target.commit(sink.error());

    const auto validation = validator.result();
    const auto row = [](const char* label, std::int64_t passed, std::int64_t total) {
        printLine(stderr,
                  std::string(label) + " " + std::to_string(passed) + "/" + std::to_string(total));
    };
    printLine(stderr, validation.passes() ? "Validation passed" : "Review contract failures");
    row("Required", validation.requiredPassed, validation.requiredTotal);
    row("Unique", validation.uniquePassed, validation.uniqueTotal);
    row("Types", validation.typesPassed, validation.typesTotal);
    return options.strict && !validation.passes() ? exitStrictFailure : exitSuccess;
}

std::string kindName(ParsedInputKind kind) {
    switch (kind) {
    case ParsedInputKind::jsonSample:
        return "jsonSample";
    case ParsedInputKind::jsonSchemaLike:
        return "jsonSchemaLike";
    case ParsedInputKind::sqlCreateTable:
        return "sqlCreateTable";
    case ParsedInputKind::typeScriptShape:
        return "typeScriptShape";
    case ParsedInputKind::plainText:
        return "plainText";
    }
    return {};
}

std::string fixed2(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2f", value);
    return buffer;
}

// Pads to a width in characters (not bytes), so non-ASCII names line up.
std::string padded(const std::string& text, std::size_t width) {
    std::size_t characters = 0;
    for (unsigned char c : text) {
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return text + std::string(width > characters ? width - characters : 0, ' ');
}

void writeTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) {
            std::size_t characters = 0;
            for (unsigned char ch : row[c]) {
                characters += (ch & 0xC0) != 0x80 ? 1 : 0;
            }
            widths[c] = std::max(widths[c], std::min<std::size_t>(characters, 40));
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += c + 1 == row.size() ? row[c] : padded(row[c], widths[c]) + "  ";
        }
        out += line + "\n";
    }
    FileDescriptorSink sink(STDOUT_FILENO);
    sink.write(out);
}

int runInspect(const InspectOptions& options) {
    const auto read = readAndMap(options.source);
    if (options.json) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::array();
        for (const auto& mapping : read.mappings) {
            nlohmann::ordered_json field;
            field["name"] = mapping.field.name;
            field["valueKind"] = std::string(rawValue(mapping.field.valueKind));
            field["sourceType"] = mapping.field.sourceType
                                      ? nlohmann::ordered_json(*mapping.field.sourceType)
                                      : nlohmann::ordered_json(nullptr);
            field["confidence"] = mapping.field.confidence;
            field["provider"] = mapping.providerDisplayName
                                    ? nlohmann::ordered_json(*mapping.providerDisplayName)
                                    : nlohmann::ordered_json(nullptr);
            field["mappingConfidence"] = mapping.confidence;
            fields.push_back(std::move(field));
        }
        nlohmann::ordered_json object;
        object["inputKind"] = kindName(read.schema.inputKind);
        object["tableName"] = read.schema.tableName ? nlohmann::ordered_json(*read.schema.tableName)
                                                    : nlohmann::ordered_json(nullptr);
        object["fields"] = std::move(fields);
        FileDescriptorSink sink(STDOUT_FILENO);
        sink.write(object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
        return exitSuccess;
    }
    FileDescriptorSink header(STDOUT_FILENO);
    header.write("Input: " + std::string(statusLabel(read.schema.inputKind)) + "\n");
    if (read.schema.tableName) {
        header.write("Table: " + *read.schema.tableName + "\n");
    }
    header.write(std::to_string(read.schema.fields.size()) + " fields\n");
    header.flush();
    if (read.mappings.empty()) {
        return exitSuccess;
    }
    std::vector<std::vector<std::string>> rows{
        {"FIELD", "KIND", "SOURCE TYPE", "CONFIDENCE", "PROVIDER", "MAPPING"}};
    for (const auto& mapping : read.mappings) {
        rows.push_back({mapping.field.name, std::string(rawValue(mapping.field.valueKind)),
                        mapping.field.sourceType.value_or("-"), fixed2(mapping.field.confidence),
                        mapping.providerDisplayName.value_or("-"), fixed2(mapping.confidence)});
    }
    writeTable(rows);
    return exitSuccess;
}

int runProviders(const ProvidersOptions& options) {
    const auto providers = loadRegistry();
    const GenerationContext context = defaultGenerationContext(AppSettingsFile());
    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& provider : providers) {
            nlohmann::ordered_json item;
            item["id"] = provider.id.uppercaseString();
            item["displayName"] = provider.displayName;
            item["category"] = std::string(rawValue(provider.category));
            item["isLocked"] = provider.isLocked;
            item["searchTokens"] = provider.searchTokens;
            if (options.samples) {
                item["sample"] = provider.generate(context);
            }
            list.push_back(std::move(item));
        }
        FileDescriptorSink sink(STDOUT_FILENO);
        sink.write(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
        return exitSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"NAME", "ID", "UUID", "CATEGORY", "KIND"});
    if (options.samples) {
        rows.front().push_back("SAMPLE");
    }
    for (const auto& provider : providers) {
        const auto textID = builtInTextID(provider.id);
        rows.push_back({provider.displayName, textID ? std::string(*textID) : "-",
                        provider.id.uppercaseString(), std::string(rawValue(provider.category)),
                        provider.isLocked ? "built-in" : "custom"});
        if (options.samples) {
            rows.back().push_back(provider.generate(context));
        }
    }
    writeTable(rows);
    return exitSuccess;
}

} // namespace

bool isHeadless(const Command& command) {
    return std::holds_alternative<GenOptions>(command) ||
           std::holds_alternative<BatchOptions>(command) ||
           std::holds_alternative<InspectOptions>(command) ||
           std::holds_alternative<ProvidersOptions>(command) ||
           std::holds_alternative<HelpRequest>(command) ||
           std::holds_alternative<VersionRequest>(command);
}

int runHeadless(const Command& command) {
    // A closed pipe shows up as EPIPE on write and ends the command quietly.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        if (const auto* help = std::get_if<HelpRequest>(&command)) {
            FileDescriptorSink(STDOUT_FILENO).write(helpText(help->topic));
            return exitSuccess;
        }
        if (std::holds_alternative<VersionRequest>(command)) {
            FileDescriptorSink(STDOUT_FILENO)
                .write(std::string("pelto ") + PELTO_VERSION + " (build " + PELTO_BUILD_NUMBER +
                       ")\n");
            return exitSuccess;
        }
        if (const auto* gen = std::get_if<GenOptions>(&command)) {
            return runGen(*gen);
        }
        if (const auto* batch = std::get_if<BatchOptions>(&command)) {
            return runBatch(*batch);
        }
        if (const auto* inspect = std::get_if<InspectOptions>(&command)) {
            return runInspect(*inspect);
        }
        if (const auto* providers = std::get_if<ProvidersOptions>(&command)) {
            return runProviders(*providers);
        }
        return exitInternalError;
    } catch (const Failure& failure) {
        printLine(stderr, "pelto: " + failure.message);
        return failure.status;
    } catch (const std::exception& error) {
        printLine(stderr, std::string("pelto: internal error: ") + error.what());
        return exitInternalError;
    }
}

} // namespace pelto::cli
