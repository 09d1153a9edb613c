/*
 * Carries out the commands that run without the desktop app. Each runHeadless overload runs its
 * body inside guarded, where a Failure thrown at any depth becomes one line on standard error and
 * an exit status. A batch first builds a BatchPlan from a source or a saved recipe, resolves the
 * tables of an SQL source through an SQLDump, then writes records to standard output or to a
 * target file that is committed at the end, and last reports the validation. Results go to
 * standard output and notes to standard error, so piped data stays free of messages. Inspect
 * shares readSource and readSchema with batch, so both agree on the schema.
 */
#include "Commands.h"

#include "AppSettingsFile.h"
#include "CoreCount.h"
#include "DeclarationJSON.h"
#include "InterruptCleanup.h"
#include "Progress.h"
#include "batch/BatchDatasetContract.h"
#include "batch/BatchOutput.h"
#include "batch/LocalBatchRecipeStore.h"
#include "batch/OutputTarget.h"
#include "batch/SQLDump.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"
#include "engine/Text.h"
#include "intake/ClipboardParser.h"
#include "intake/DeclarationChoice.h"
#include "intake/FieldMapping.h"
#include "intake/SourceDeclaration.h"
#include "quickinject/FuzzySearch.h"

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#ifndef PELTO_VERSION
// Fallback for builds that do not define the version themselves; the build number below works the
// same way.
#define PELTO_VERSION "0.0.0"
#endif
#ifndef PELTO_BUILD_NUMBER
#define PELTO_BUILD_NUMBER "0"
#endif

namespace pelto::cli {

namespace {

// A refusal the user must read: one line on standard error, then the given status.
struct Failure {
    // Failure is thrown by value and does not derive from std::exception, so guarded needs a
    // handler of its own for it.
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

// Writes `text` to standard output in full; a failed write (a full disk, `>/dev/full`) is the
// command's failure, a reader that went away (`| head`) is not.
void writeStandardOutput(std::string_view text) {
    // The result of flush decides, as text may still be held back until then. EPIPE can arrive
    // here as an error code because guarded ignores SIGPIPE; otherwise the signal would end the
    // process first.
    FileDescriptorSink out(STDOUT_FILENO);
    out.write(text);
    if (!out.flush() && out.error() != EPIPE) {
        throw Failure{exitInternalError,
                      std::string("cannot write the output: ") + std::strerror(out.error())};
    }
}

// The registry in display-name order, as listings show it; `sorted` false leaves it in load
// order (the built-ins, then the custom providers in file order).
std::vector<AnyMockProvider> loadRegistry(bool sorted = true) {
    // Messages from loading are shown but do not stop the command, which goes on with the
    // providers that did load.
    RegistryLoader loader;
    loader.sortByDisplayName = sorted;
    auto result = loader.load();
    for (const auto& message : result.messages) {
        printLine(stderr, message);
    }
    return std::move(result.providers);
}

// The registry for finding providers by id or by name. Ids are unique, and when no two names
// are the same however they are cased (as among the built-ins) a name also finds one provider
// whatever the order: then the collation sort, which needs a collator built for the user's
// locale, is skipped. Otherwise the first of the same names in display-name order wins.
std::vector<AnyMockProvider> loadRegistryForLookup() {
    auto providers = loadRegistry(false);
    std::unordered_set<std::string> lowered;
    std::unordered_set<std::string> folded;
    for (const auto& provider : providers) {
        // insert().second is false when the name was seen before. Names are compared in two ways,
        // lowercased as findProvider does and case-folded, and a repeat under either one triggers
        // the sort. Sorting inside the loop over the same vector works because the break follows
        // at once and the iterators are not used again.
        if (!lowered.insert(lowercased(provider.displayName)).second ||
            !folded.insert(caseFolded(provider.displayName)).second) {
            sortProvidersByDisplayName(providers);
            break;
        }
    }
    return providers;
}

// An explicit tag has to be a known locale or the command stops; without a tag, the desktop app's
// settings file decides.
SupportedLocale localeFrom(const std::optional<std::string>& tag) {
    if (!tag) {
        return defaultGenerationContext(AppSettingsFile()).locale;
    }
    if (const auto locale = supportedLocaleFromRawValue(*tag)) {
        return *locale;
    }
    throw Failure{exitUsage, "unknown locale \"" + *tag + "\" (use en-US, tr-TR or de-DE)"};
}

// Reverse lookup from UUID to text id by scanning the stable table. The result is empty for an id
// that is not in the table, which listings show as "-".
std::optional<std::string_view> builtInTextID(const Uuid& id) {
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid == id) {
            return textID;
        }
    }
    return std::nullopt;
}

// Levenshtein distance, keeping a single row of the table. It counts bytes, so replacing a
// non-ASCII letter may cost more than 1. A swap of two letters costs 2: "emial" is two
// substitutions away from "email".
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        // Turning an empty prefix of `a` into the first j bytes of `b` takes j insertions.
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` holds the previous row's value at j - 1. The single row overwrites that cell
        // before it is needed for the substitution step, so it has to be saved in advance.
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
    // Ids are tried before names. An id that belongs to no loaded provider does not end the
    // search: the text is then compared as a display name. The result points into `providers`, so
    // that vector must outlive the pointer and must not be resized or reordered meanwhile.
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
    // Surrounding blanks are dropped for the name comparison only; the id lookups above get the
    // text as typed.
    const std::string lower = lowercased(trimmed(name));
    for (const auto& provider : providers) {
        if (lowercased(provider.displayName) == lower) {
            return &provider;
        }
    }
    return nullptr;
}

// Declared ahead because requireProvider calls it. Being [[noreturn]], it also lets that function
// end without a return statement.
[[noreturn]] void unknownProvider(const std::string& name,
                                  const std::vector<AnyMockProvider>& providers);

// Like findProvider, but a miss ends the command with suggestions. The reference points into the
// caller's vector, with the same lifetime rule.
const AnyMockProvider& requireProvider(const std::string& name,
                                       const std::vector<AnyMockProvider>& providers) {
    if (const auto* provider = findProvider(name, providers)) {
        return *provider;
    }
    // Suggestions come in display-name order, whatever order the lookup had.
    auto sorted = providers;
    // Sorts a copy, since the caller's vector is const and may already have pointers into it.
    sortProvidersByDisplayName(sorted);
    unknownProvider(name, sorted);
}

[[noreturn]] void unknownProvider(const std::string& name,
                                  const std::vector<AnyMockProvider>& providers) {
    // Builds the error text in two stages: fuzzy search first, and edit distance only when that
    // finds nothing. Both stages stop at three names.
    std::vector<std::string> suggestions;
    for (const auto& match : FuzzySearch().search(name, providers, 3)) {
        suggestions.push_back(match.displayName);
    }
    if (suggestions.empty()) {
        // A typo is rarely a substring of anything: fall back to the closest names.
        const std::string wanted = normalizeSearchText(name);
        // A typo of one word of a name ("adress" for Street Address): about one slip in
        // four letters.
        const std::size_t wordSlips = std::max<std::size_t>(1, wanted.size() / 4);
        // True if a single word of the display name is near the wanted text. For "adress", six
        // letters allow 6 / 4 = 1 slip, and "address" is one insertion away, so Street Address
        // qualifies although the whole name is far off.
        const auto closeToAWord = [&](const std::string& displayName) {
            // Words between blanks; "_" is a blank here too.
            const std::string spaced = normalizeSearchText(displayName);
            std::string_view rest = spaced;
            constexpr std::string_view blanks = "_ \t\n\v\f\r";
            while (!rest.empty()) {
                const auto start = rest.find_first_not_of(blanks);
                if (start == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(start);
                // For the last word find_first_of returns npos, and substr then takes all that
                // remains.
                const std::string_view word = rest.substr(0, rest.find_first_of(blanks));
                rest.remove_prefix(word.size());
                // Words of one or two letters are left out, because nearly any short input would
                // be within a slip or so of them.
                if (word.size() >= 3 && editDistance(wanted, word) <= wordSlips) {
                    return true;
                }
            }
            return false;
        };
        // The limit of 2 applies to the whole display name and to the text id of a built-in.
        // Matches are taken in the order of `providers`, not by closeness, which is why
        // requireProvider passes a sorted copy.
        for (const auto& provider : providers) {
            const auto textID = builtInTextID(provider.id);
            const bool close =
                editDistance(wanted, normalizeSearchText(provider.displayName)) <= 2 ||
                (textID && editDistance(wanted, normalizeSearchText(*textID)) <= 2) ||
                closeToAWord(provider.displayName);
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
        // Three names read "A", "B" or "C": the first gets a bare quote, the last gets " or " and
        // those between get a comma. The test for the first comes before the test for the last, so
        // a single name is not preceded by " or ".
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

// Text a person would paste: no NUL byte, and at most a quarter of its bytes outside
// well-formed UTF-8 (a Latin-1 file still reads, with U+FFFD for its accents).
bool looksLikeText(std::string_view text) {
    // A NUL byte rules the text out at once, whatever the rest holds.
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    int64_t illFormed = 0;
    for (int64_t i = 0; i < length;) {
        // ASCII bytes are well formed on their own and skip the decoder.
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT moves i past the sequence it read and sets c negative if that was ill formed, so
        // i - start is the number of bad bytes just passed.
        illFormed += c < 0 ? i - start : 0;
    }
    // The comparison is strict: of 8 bytes, one ill-formed byte passes (4 < 8) and two do not (8 <
    // 8). Empty input needs its own clause, as 0 < 0 is false.
    return illFormed * 4 < length || length == 0;
}

// The outcome of readSource: the text, how messages call it, and which file must be kept from
// being overwritten.
struct SourceText {
    std::string text;
    std::string label; // the file name, or "standard input"
    // The file read, when it is a regular file (also through standard input): output must
    // never replace it.
    std::optional<FileIdentity> identity;
};

// Reads the file or standard input to its end, and throws a usage Failure for anything that cannot
// be read as text. Both an absent source and "-" mean standard input.
SourceText readSource(const std::optional<std::string>& source) {
    // 256 * 2^20, which is 268,435,456 bytes.
    constexpr std::size_t limit = 256u << 20;
    SourceText read;
    const bool standardInput = !source || *source == "-";
    read.label = standardInput ? "standard input" : *source;
    char buffer[1 << 16];
    int fd = STDIN_FILENO;
    if (!standardInput) {
        struct stat info {};
        if (::stat(source->c_str(), &info) != 0) {
            throw Failure{exitUsage, "cannot read " + *source + ": " + std::strerror(errno)};
        }
        // Opening a folder for reading can succeed on Linux and fail only at the first read, so it
        // is refused here with a plainer message.
        if (S_ISDIR(info.st_mode)) {
            throw Failure{exitUsage, "cannot read " + *source + ": it is a folder"};
        }
        fd = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw Failure{exitUsage, "cannot read " + *source + ": " + std::strerror(errno)};
        }
    } else if (::isatty(STDIN_FILENO) == 1) {
        // Otherwise a bare `pelto batch` seems to hang.
        printLine(stderr, "pelto: reading the source from standard input (end it with Ctrl+D)");
    }
    // Taken from the open descriptor and not from the path, so it identifies the file that is
    // really being read, even if the path is changed to another one meanwhile.
    read.identity = regularFileIdentity(fd);
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        // A signal can interrupt the read before any data came; that is not an error, and the read
        // is repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // The reason is copied before close, which may change errno.
            const std::string reason = std::strerror(errno);
            if (fd != STDIN_FILENO) {
                ::close(fd);
            }
            throw Failure{exitUsage, "cannot read " + read.label + ": " + reason};
        }
        if (got == 0) {
            break;
        }
        read.text.append(buffer, static_cast<std::size_t>(got));
        // Checked while reading, because a pipe has no size to ask for beforehand. The text can
        // pass the limit by at most one buffer before the command stops.
        if (read.text.size() > limit) {
            throw Failure{exitUsage, read.label + " is larger than 256 MB"};
        }
    }
    if (fd != STDIN_FILENO) {
        ::close(fd);
    }
    if (!looksLikeText(read.text)) {
        throw Failure{exitUsage, read.label + " is not text (it holds NUL bytes or is not UTF-8)"};
    }
    return read;
}

// Joins the names with commas. Callers pass `from` = 1 to list the declarations other than the
// first.
std::string namesOf(const std::vector<SourceDeclaration>& declarations, std::size_t from = 0) {
    std::string names;
    for (std::size_t i = from; i < declarations.size(); ++i) {
        names += (names.empty() ? "" : ", ") + declarations[i].name;
    }
    return names;
}

const char* declarationWord(const SourceDeclaration& declaration) {
    return declaration.kind == ParsedInputKind::sqlCreateTable ? "table" : "type";
}

// What a source gives a command: its schema and, for a TypeScript declaration picked by
// name, that name for the TypeScript output's type.
struct ReadSchema {
    ParsedSchema schema;
    std::optional<std::string> typeName;
};

// The declaration `--table` names (case-insensitively), or else, for a source of several
// tables or types, the first one (saying so on standard error). A source of one CREATE
// TABLE statement is read from that statement, so that comments around it and table
// options do not matter; any other source is read whole, as the batch window reads it.
ReadSchema readSchema(const SourceText& source, const std::vector<SourceDeclaration>& declarations,
                      const std::optional<std::string>& table, bool sayWhich) {
    const ClipboardParser parser;
    if (table) {
        // The name as declared, else without its schema ("customers" for public.customers).
        const auto named = [&](const SourceDeclaration& declaration, bool unqualified) {
            std::string_view name = declaration.name;
            // Cuts at the last dot, so "db.public.customers" also answers to "customers".
            if (unqualified && name.find('.') != std::string_view::npos) {
                name.remove_prefix(name.rfind('.') + 1);
            }
            return caseFolded(name) == caseFolded(*table);
        };
        // Two passes, so that an exact name beats a shortened one: with audit.orders declared
        // before orders, "--table orders" still picks orders. If several tables match only by
        // their short name, the first declared wins.
        auto chosen = std::find_if(declarations.begin(), declarations.end(),
                                   [&](const auto& d) { return named(d, false); });
        if (chosen == declarations.end()) {
            chosen = std::find_if(declarations.begin(), declarations.end(),
                                  [&](const auto& d) { return named(d, true); });
        }
        if (chosen != declarations.end()) {
            // A schema the declaration already carries is used as it is. Otherwise the
            // declaration's text is parsed, with the whole source passed along beside it.
            ReadSchema read{chosen->schema ? *chosen->schema
                                           : parser.parse(chosen->text, source.text),
                            std::nullopt};
            if (chosen->kind == ParsedInputKind::typeScriptShape) {
                read.typeName = chosen->name;
            }
            return read;
        }
        throw Failure{exitUsage,
                      declarations.empty()
                          ? source.label + " declares no table or TypeScript type for --table"
                          : "no table or type named \"" + *table + "\" in " + source.label +
                                " (found: " + namesOf(declarations) + ")"};
    }
    // The caller turns this note off when the choice does not matter or is shown in another way:
    // batch with --all-tables, and inspect, which lists the declarations itself.
    if (declarations.size() > 1 && sayWhich) {
        const auto& first = declarations.front();
        printLine(stderr, std::string("pelto: using the ") + declarationWord(first) + " " +
                              first.name + "; " + source.label + " also declares " +
                              namesOf(declarations, 1) + " (choose one with --table NAME)");
    }
    // A single TypeScript or other declaration does not enter here and is parsed with the whole
    // source below. No type name is returned on either path, because none was asked for.
    if (declarations.size() > 1 || (declarations.size() == 1 &&
                                    declarations.front().kind == ParsedInputKind::sqlCreateTable)) {
        const auto& first = declarations.front();
        return {first.schema ? *first.schema : parser.parse(first.text, source.text), std::nullopt};
    }
    return {parser.parse(source.text), std::nullopt};
}

// Prints one generated value per line. `provider` refers into `providers`, which therefore stays
// alive for the whole function.
int runGen(const GenOptions& options) {
    const auto providers = loadRegistryForLookup();
    const auto& provider = requireProvider(options.provider, providers);
    GenerationContext context;
    context.locale = localeFrom(options.locale);
    context.seed = options.seed;
    context.fieldIndex = options.field;
    // The last index is row + count - 1. The sum is rearranged so that the test itself cannot
    // overflow: the largest row passes with a count of 1 and is refused with 2. The count > 0 test
    // comes first because with a count of 0 the subtraction could overflow.
    if (options.count > 0 && options.row > INT64_MAX - (options.count - 1)) {
        throw Failure{exitUsage, "--row plus --count passes the largest record index"};
    }
    FileDescriptorSink out(STDOUT_FILENO);
    std::string line;
    // A failed sink ends the loop, so `pelto gen ... | head` stops soon after its reader has gone
    // and does not produce the remaining values.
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

// Finds all mappings whose field has exactly this name, letter case included. The pointers refer
// into `mappings`, which must not grow or shrink while they are in use.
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

// Everything a batch run needs before it writes.
struct BatchPlan {
    // The schema whose records are written. For an SQL source it is one of `tables`, and
    // `mappings` and `contract` belong to it alone.
    ParsedSchema schema;
    std::optional<std::string> typeName;
    std::vector<AnyMockProvider> providers;
    std::vector<FieldMapping> mappings;
    BatchDatasetContract contract;
    std::int64_t rows = 10;
    OutputFormat format = OutputFormat::json;
    // Stays empty for a recipe, whose source text is stored in the recipe, so there is no input
    // file to protect.
    std::optional<FileIdentity> input;
    // An SQL source's tables (read with the whole source) and which of them `schema` is: the
    // chosen table's foreign keys take their parents' keys, and --all-tables writes them all.
    std::vector<ParsedSchema> tables;
    // An index into `tables`, with a meaning only when that list is not empty.
    std::size_t chosen = 0;
    // A recipe saved with "All tables".
    bool allTables = false;
    // A recipe's SQL dialect, when the window chose one.
    std::optional<SQLDialect> dialect;
};

// Builds the plan in a fixed order: schema, providers, proposed mappings, --set overrides, field
// rules, and finally the null shares. Each stage works on the result of those before it.
BatchPlan planFromSource(const BatchOptions& options) {
    const auto source = readSource(options.source);
    const auto declarations = sourceDeclarations(source.text);
    auto [schema, typeName] = readSchema(source, declarations, options.table, !options.allTables);
    BatchPlan plan;
    // Needs the schema to tell which table was chosen, so it has to run before the schema is moved
    // into the plan below.
    auto tables = sourceTables(declarations, schema);
    plan.tables = std::move(tables.tables);
    plan.chosen = tables.chosen;
    // Notes about the SQL text are of use only when tables were found in it.
    if (!plan.tables.empty()) {
        for (const auto& note : sqlSourceNotes(source.text)) {
            printLine(stderr, "pelto: " + note);
        }
    }
    plan.schema = std::move(schema);
    plan.typeName = std::move(typeName);
    plan.input = source.identity;
    if (plan.schema.fields.empty()) {
        throw Failure{exitUsage, "Paste JSON or CREATE TABLE text to build a batch schema."};
    }
    plan.providers = loadRegistryForLookup();
    plan.mappings = suggestMappings(plan.schema.fields, {}, plan.providers);
    for (const auto& [field, providerName] : options.overrides) {
        // A name may match several fields, and the override is applied to each of them.
        const auto targets = mappingsNamed(plan.mappings, field);
        if (targets.empty()) {
            throw Failure{exitUsage, "no field named \"" + field +
                                         "\" (fields: " + fieldList(plan.mappings) + ")"};
        }
        // An empty provider name, from "--set email=", removes the proposed provider and leaves
        // the field without one.
        const AnyMockProvider* provider =
            providerName.empty() ? nullptr : &requireProvider(providerName, plan.providers);
        for (auto* mapping : targets) {
            mapping->providerID = provider ? std::optional(provider->id) : std::nullopt;
            mapping->providerDisplayName =
                provider ? std::optional(provider->displayName) : std::nullopt;
            // A user's choice counts as certain, 1.0, and a removed provider as 0.0; both are
            // marked as overridden.
            mapping->confidence = provider ? 1.0 : 0.0;
            mapping->isUserOverridden = true;
            mapping->rule = MappingRule::user;
        }
    }
    plan.contract = BatchDatasetContract{options.seed.value_or(defaultSeed()), {}};
    // The contract starts with no rules. They have to be in place before setRule runs, because it
    // looks a rule up and refuses a name it cannot find.
    syncFieldRules(plan.contract, plan.mappings);
    // Takes a pointer to the flag to set, so one lambda serves both --unique and --nullable as
    // well as --nulls. It changes the first rule with that name.
    const auto setRule = [&plan](const std::string& field, bool BatchFieldRule::*flag) {
        for (auto& rule : plan.contract.fieldRules) {
            if (rule.fieldName == field) {
                rule.*flag = true;
                return;
            }
        }
        throw Failure{exitUsage, "no field named \"" + field +
                                     "\" (fields: " + fieldList(plan.mappings) + ")"};
    };
    for (const auto& field : options.unique) {
        setRule(field, &BatchFieldRule::isUnique);
    }
    for (const auto& field : options.nullable) {
        setRule(field, &BatchFieldRule::isNullable);
    }
    // A share for every nullable field first, then the fields named.
    for (const auto& [field, percent] : options.nulls) {
        // Applies to the fields that are nullable by now, which is why the --nullable options are
        // handled above. With "--nulls email=50 --nulls 20", email still ends at 50, because the
        // named shares come in the second loop whatever the order on the command line.
        if (field.empty()) {
            for (auto& rule : plan.contract.fieldRules) {
                rule.nullPercent = rule.isNullable ? percent : rule.nullPercent;
            }
        }
    }
    for (const auto& [field, percent] : options.nulls) {
        if (field.empty()) {
            continue;
        }
        // Giving a field a share also makes it nullable. The same call refuses an unknown field
        // name, so the loop below is sure to find a rule.
        setRule(field, &BatchFieldRule::isNullable);
        for (auto& rule : plan.contract.fieldRules) {
            if (rule.fieldName == field) {
                rule.nullPercent = percent;
            }
        }
    }
    // --rows may be 0 here; the value is not clamped as a recipe's saved count is.
    plan.rows = options.rows.value_or(10);
    plan.format = options.format.value_or(OutputFormat::json);
    return plan;
}

// The saved recipes; a file that cannot be read is reported, never replaced.
std::vector<BatchRecipe> loadSavedRecipes() {
    auto recipes = LocalBatchRecipeStore().loadRecipes();
    if (!recipes) {
        // The path is added to the message when the data folder is known, so the user can find the
        // file.
        const auto folder = LocalStorage().appDataDirectory();
        throw Failure{exitUsage,
                      recipes.error().description() +
                          (folder ? " (" + (*folder / batchRecipesFileName).string() + ")" : "")};
    }
    return std::move(*recipes);
}

// A recipe restored as the batch window restores it: its source read whole, the proposed
// providers with the recipe's own on top, its contract and seed; its row count (clamped
// as the window clamps it) and format unless the options name others.
BatchPlan planFromRecipe(const BatchOptions& options) {
    const auto recipes = loadSavedRecipes();
    // Text that parses as a UUID is compared with ids only, and other text with names only,
    // ignoring case. If several recipes share a name, the first in the list is taken.
    const auto id = Uuid::parse(*options.recipe);
    const auto found = std::find_if(recipes.begin(), recipes.end(), [&](const BatchRecipe& r) {
        return id ? r.id == *id : caseFolded(r.name) == caseFolded(*options.recipe);
    });
    if (found == recipes.end()) {
        throw Failure{exitUsage, "no recipe named \"" + *options.recipe + "\" (see pelto recipes)"};
    }
    BatchPlan plan;
    // The table the window's picker chose, read as the window reads it.
    const auto declarations = sourceDeclarations(found->sourceText);
    plan.schema =
        readChosenDeclaration(ClipboardParser(), found->sourceText, declarations, found->tableName);
    // The window resolves the chosen table's foreign keys against the other tables too.
    auto tables = sourceTables(declarations, plan.schema);
    plan.tables = std::move(tables.tables);
    plan.chosen = tables.chosen;
    // With a single table there is nothing to add to the chosen one, so the setting is dropped and
    // the ordinary path of runBatch is used.
    plan.allTables = found->allTables && plan.tables.size() > 1;
    if (found->sqlDialect) {
        plan.dialect = sqlDialectFromRawValue(*found->sqlDialect);
    }
    if (plan.schema.fields.empty()) {
        throw Failure{exitUsage, "the recipe \"" + found->name + "\" has no fields: " +
                                     "Paste JSON or CREATE TABLE text to build a batch schema."};
    }
    plan.providers = loadRegistryForLookup();
    plan.mappings = suggestMappings(plan.schema.fields, {}, plan.providers);
    // The saved contract brings the seed and the rules, and is then synced with the mappings of
    // the schema as it was read just now. The recipe's own providers go on last, over the proposed
    // ones.
    plan.contract = found->contract;
    syncFieldRules(plan.contract, plan.mappings);
    applyRecipeProviders(*found, plan.mappings, plan.providers);
    // The clamp covers the saved count alone: a stored 5000 becomes 1000, while an explicit --rows
    // 5000 is used as given.
    plan.rows = options.rows.value_or(std::clamp<std::int64_t>(found->rowCount, 1, 1000));
    // A saved format name that is not recognised falls back to JSON.
    plan.format = options.format.value_or(
        outputFormatFromRawValue(found->outputFormat).value_or(OutputFormat::json));
    return plan;
}

// `-o FILE`, when given: the writer of its temporary file (never the source itself), and the
// removal of that file on Ctrl+C, SIGTERM or SIGHUP.
void openTarget(const BatchOptions& options, const BatchPlan& plan,
                std::optional<PathWriter>& target, std::optional<InterruptCleanup>& cleanup) {
    // Both optionals stay empty, and that is how the callers know to write to standard output.
    if (!options.output) {
        return;
    }
    std::vector<FileIdentity> inputs;
    if (plan.input) {
        inputs.push_back(*plan.input);
    }
    // The identity of the source goes along, so that an output path leading to the same file can
    // be recognised, even under another name.
    auto opened = openOutputTarget(*options.output, inputs);
    if (!opened) {
        throw Failure{exitUsage, opened.error().description()};
    }
    target.emplace(std::move(*opened));
    // Set up only after the writer has its final place, and before the first record is written.
    // The callers declare `cleanup` after `target`, so it is destroyed first.
    cleanup.emplace(target->temporaryPath());
}

// Every table of the dump in one SQL output, parents before children: each table's
// statements as `--table` writes them alone.
int runAllTables(const BatchOptions& options, const BatchPlan& plan, const SQLDump& dump) {
    // One total over all tables lets a single progress display span the whole dump.
    std::int64_t records = 0;
    for (std::size_t t = 0; t < dump.size(); ++t) {
        records += dump.table(t).rows;
    }
    std::optional<PathWriter> target;
    std::optional<InterruptCleanup> cleanup;
    openTarget(options, plan, target, cleanup);
    Progress progress(records);
    FileDescriptorSink sink(target ? target->fd() : STDOUT_FILENO);
    BatchContractValidation total;
    bool passes = true;
    std::int64_t done = 0;
    // Parents come first so that a row's foreign key refers to a row inserted earlier. Each table
    // gets a validator of its own, as mappings and rules differ, and the results are summed into
    // `total`.
    for (const std::size_t t : dump.parentsFirst()) {
        const auto& table = dump.table(t);
        ContractValidator validator(table.mappings, table.rules);
        WriteOptions write;
        write.validator = &validator;
        // `done` is captured by value and holds the rows of the tables already finished. If those
        // had 100 rows, the 20th row of this table reports 120.
        write.progress = [&progress, done](std::int64_t written) {
            progress.update(done + written);
        };
        write.workerThreads = std::min(usableCoreCount(), 8U) - 1;
        write.firstRecord = options.firstRow;
        write.sql = sqlWriteOptions(table.schema);
        // The dialect comes from --dialect, else from the recipe, else from the source as it was
        // read.
        write.sql.dialect = options.dialect.value_or(plan.dialect.value_or(write.sql.dialect));
        write.sql.rowsPerInsert = options.rowsPerInsert.value_or(defaultRowsPerInsert);
        writeOutput(sink, OutputFormat::sql, table.schema.tableName, dump.generator(t), table.rows,
                    write);
        done += table.rows;
        const auto validation = validator.result();
        passes = passes && validation.passes();
        total.requiredPassed += validation.requiredPassed;
        total.requiredTotal += validation.requiredTotal;
        total.uniquePassed += validation.uniquePassed;
        total.uniqueTotal += validation.uniqueTotal;
        total.typesPassed += validation.typesPassed;
        total.typesTotal += validation.typesTotal;
        // Further tables could not be written either, so the loop ends and the error is dealt with
        // below.
        if (sink.failed()) {
            break;
        }
    }
    sink.flush();
    progress.finish();
    // An empty temporary path means the data went straight to the target, with no file to put in
    // place afterwards. In that case a reader that left early is treated as it is on standard
    // output.
    const bool streamed = !target || target->temporaryPath().empty();
    if (sink.error() == EPIPE && streamed) {
        return exitSuccess;
    }
    if (!target && sink.error() != 0) {
        throw Failure{exitInternalError,
                      std::string("cannot write the output: ") + std::strerror(sink.error())};
    }
    if (target) {
        // The sink's error is handed to commit, so a failed write to the target is reported from
        // here and not by the check above.
        if (auto committed = target->commit(sink.error()); !committed) {
            throw Failure{exitUsage, committed.error().description()};
        }
    }
    const auto row = [](const char* label, std::int64_t passed, std::int64_t all) {
        printLine(stderr,
                  std::string(label) + " " + std::to_string(passed) + "/" + std::to_string(all));
    };
    printLine(stderr, passes ? "Validation passed" : "Review contract failures");
    row("Required", total.requiredPassed, total.requiredTotal);
    row("Unique", total.uniquePassed, total.uniqueTotal);
    row("Types", total.typesPassed, total.typesTotal);
    // A broken contract changes the exit status only with --strict. The output has been committed
    // by then and stays in place.
    return options.strict && !passes ? exitStrictFailure : exitSuccess;
}

// The rows of each table: --rows TABLE=N (by its name with or without its schema), else the
// plan's row count.
std::vector<std::int64_t> tableRows(const BatchOptions& options, const BatchPlan& plan) {
    // Runs parallel to plan.tables: entry t is the row count of table t, and starts as the plan's
    // general count.
    std::vector<std::int64_t> rows(plan.tables.size(), plan.rows);
    for (const auto& [name, count] : options.tableRows) {
        bool found = false;
        for (std::size_t t = 0; t < plan.tables.size(); ++t) {
            const auto& table = plan.tables[t];
            // The loop does not stop at a match, so "orders" sets the count for both a.orders and
            // b.orders. For a table named twice, the later option wins.
            if (caseFolded(qualifiedTableName(table)) == caseFolded(name) ||
                caseFolded(table.tableName.value_or("")) == caseFolded(name)) {
                rows[t] = count;
                found = true;
            }
        }
        if (!found) {
            std::string names;
            for (const auto& table : plan.tables) {
                names += (names.empty() ? "" : ", ") + qualifiedTableName(table);
            }
            throw Failure{exitUsage, "--rows " + name + "=" + std::to_string(count) +
                                         ": no table named \"" + name + "\"" +
                                         (names.empty() ? "" : " (tables: " + names + ")")};
        }
    }
    return rows;
}

// The source's tables with their foreign keys resolved; the chosen one with the plan's own
// mappings and rules (the options' overrides), the others as proposed.
SQLDump dumpOf(const BatchPlan& plan, const std::vector<std::int64_t>& rows, SupportedLocale locale,
               std::int64_t firstRow) {
    // `rows` has to match plan.tables entry by entry, as tableRows returns it. The plan's seed is
    // used for all the tables.
    auto tables = dumpTables({plan.tables, plan.chosen}, plan.mappings, plan.contract.fieldRules,
                             plan.providers, plan.contract.seed, rows);
    auto dump =
        SQLDump::make(std::move(tables), plan.providers, locale, plan.contract.seed, firstRow);
    if (!dump) {
        throw Failure{exitUsage, dump.error().description()};
    }
    // Notes about the tables are shown before any output is opened.
    for (const auto& note : dump->notes()) {
        printLine(stderr, "pelto: " + note);
    }
    return std::move(*dump);
}

// Runs a batch from plan to report. Everything that can be refused from the options, the source or
// the tables is checked before openTarget, so such a refusal does not touch the output file.
int runBatch(const BatchOptions& options) {
    // Resolved first, so that a bad --locale is refused without waiting for a source on standard
    // input.
    const SupportedLocale locale = localeFrom(options.locale);
    BatchPlan plan = options.recipe ? planFromRecipe(options) : planFromSource(options);
    // parseBatch could not make this check for a recipe that brings its own format. Here the
    // format is final, whichever place it came from.
    if (auto conflict = formatConflict(options, plan.format)) {
        throw Failure{exitUsage, conflict->message};
    }
    if (!options.tableRows.empty() && plan.tables.empty()) {
        throw Failure{exitUsage, "--rows TABLE=N needs an SQL source with CREATE TABLE statements"};
    }
    if (options.allTables && plan.tables.empty()) {
        throw Failure{exitUsage, "--all-tables needs an SQL source with CREATE TABLE statements"};
    }
    std::optional<SQLDump> dump;
    if (!plan.tables.empty()) {
        const auto rows = tableRows(options, plan);
        // The chosen table may have a count of its own: with "--rows 10 --rows orders=50" and
        // orders chosen, the plan now holds 50.
        plan.rows = rows[plan.chosen];
        // Built for any output format, not just SQL, since the chosen table's foreign keys take
        // their values from the other tables.
        dump.emplace(dumpOf(plan, rows, locale, options.firstRow));
    }
    // A recipe's "All tables" applies only to SQL output: with --format csv the chosen table is
    // written alone. The dump exists on both conditions, because each of them implies a non-empty
    // table list.
    if (options.allTables || (plan.allTables && plan.format == OutputFormat::sql)) {
        return runAllTables(options, plan, *dump);
    }
    // The same rearranged test as in runGen: the last index, firstRow + rows - 1, has to fit in 64
    // bits.
    if (plan.rows > 0 && options.firstRow > INT64_MAX - (plan.rows - 1)) {
        throw Failure{exitUsage, "--first-row plus --rows passes the largest record index"};
    }
    // The size of this part, used for the progress display and the contract notes. writeOutput
    // gets the full row count together with the shard.
    const std::int64_t records =
        options.shard ? recordsOf(*options.shard, plan.rows).size() : plan.rows;

    std::optional<PathWriter> target;
    std::optional<InterruptCleanup> cleanup;
    openTarget(options, plan, target, cleanup);
    // For an SQL source the generator comes from the dump, which has the foreign keys resolved.
    // Other sources have no related tables and build one straight from the plan.
    const RecordGenerator generator =
        dump ? dump->generator(plan.chosen)
             : RecordGenerator(plan.mappings, plan.providers, locale, plan.contract.seed,
                               plan.contract.fieldRules);
    ContractValidator validator(plan.mappings, plan.contract.fieldRules);
    Progress progress(records);
    FileDescriptorSink sink(target ? target->fd() : STDOUT_FILENO);
    WriteOptions write;
    write.validator = &validator;
    write.progress = [&progress](std::int64_t written) { progress.update(written); };
    // One core for the writing thread (which also makes blocks), the others for workers;
    // past a few workers the writing thread is the limit.
    write.workerThreads = std::min(usableCoreCount(), 8U) - 1;
    // Set only when --table picked a TypeScript declaration.
    write.typeScriptTypeName = plan.typeName;
    write.firstRecord = options.firstRow;
    write.shard = options.shard;
    write.csvHeader = !options.noHeader;
    write.sql = sqlWriteOptions(plan.schema);
    write.sql.dialect = options.dialect.value_or(plan.dialect.value_or(write.sql.dialect));
    write.sql.rowsPerInsert = options.rowsPerInsert.value_or(defaultRowsPerInsert);
    write.csvFormulaGuard = !options.csvPlain;
    // The validator and the progress callback are handed over by pointer and reference, so both
    // are declared before this call and outlive it.
    writeOutput(sink, plan.format, plan.schema.tableName, generator, plan.rows, write);
    sink.flush();
    progress.finish();
    // A reader that went away (`| head`, a FIFO's reader): nothing more to say.
    const bool streamed = !target || target->temporaryPath().empty();
    if (sink.error() == EPIPE && streamed) {
        return exitSuccess;
    }
    if (!target && sink.error() != 0) {
        throw Failure{exitInternalError,
                      std::string("cannot write the output: ") + std::strerror(sink.error())};
    }
    if (target) {
        // Reached only after the writing has ended and the sink is flushed, so an error in the
        // last buffered bytes is known to commit as well.
        if (auto committed = target->commit(sink.error()); !committed) {
            throw Failure{exitUsage, committed.error().description()};
        }
    }

    const auto validation = validator.result();
    const auto row = [](const char* label, std::int64_t passed, std::int64_t total) {
        printLine(stderr,
                  std::string(label) + " " + std::to_string(passed) + "/" + std::to_string(total));
    };
    printLine(stderr, validation.passes() ? "Validation passed" : "Review contract failures");
    // The notes use the number of records really written, so for a shard they speak of that part
    // and not of the whole set.
    for (const auto& note : contractNotes(plan.mappings, plan.contract.fieldRules, records)) {
        printLine(stderr, note);
    }
    row("Required", validation.requiredPassed, validation.requiredTotal);
    row("Unique", validation.uniquePassed, validation.uniqueTotal);
    row("Types", validation.typesPassed, validation.typesTotal);
    return options.strict && !validation.passes() ? exitStrictFailure : exitSuccess;
}

// Spells the kinds for the JSON output, where scripts may rely on them. The switch has no default,
// which lets a compiler that checks enum switches point out a kind that was added and not handled.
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

// Two decimals, so that 0.5 and 1 line up as 0.50 and 1.00. snprintf cuts off anything that does
// not fit the buffer.
std::string fixed2(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2f", value);
    return buffer;
}

// Pads to a width in characters (not bytes), so non-ASCII names line up.
std::string padded(const std::string& text, std::size_t width) {
    std::size_t characters = 0;
    for (unsigned char c : text) {
        // Counts the bytes that do not continue a UTF-8 sequence. "ü" is C3 BC: the first byte
        // counts and BC, of the form 10xxxxxx, does not, which gives 1.
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    // Text wider than the column is returned whole and not cut; the test keeps the unsigned
    // subtraction from wrapping.
    return text + std::string(width > characters ? width - characters : 0, ' ');
}

// Two passes: the first measures the columns and the second prints them, so the whole table is
// held in memory before anything is written.
void writeTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) {
            std::size_t characters = 0;
            for (unsigned char ch : row[c]) {
                characters += (ch & 0xC0) != 0x80 ? 1 : 0;
            }
            // Caps a column at 40 characters, so that one very long cell does not widen all the
            // rows. The cell itself is printed in full and pushes the rest of its own line to the
            // right.
            widths[c] = std::max(widths[c], std::min<std::size_t>(characters, 40));
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The last cell is not padded, which avoids trailing blanks.
            line += c + 1 == row.size() ? row[c] : padded(row[c], widths[c]) + "  ";
        }
        out += line + "\n";
    }
    writeStandardOutput(out);
}

// One schema as `inspect --json` shows it.
nlohmann::ordered_json describeSchema(const ParsedSchema& schema,
                                      const std::vector<FieldMapping>& mappings) {
    // Missing values are written as null and not left out, so the objects have the same keys
    // throughout. ordered_json keeps the keys in the order they are set here.
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const auto& mapping : mappings) {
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
        field["declaration"] = declarationJSON(mapping.field.declaration);
        fields.push_back(std::move(field));
    }
    nlohmann::ordered_json object;
    object["inputKind"] = kindName(schema.inputKind);
    object["tableName"] = schema.tableName ? nlohmann::ordered_json(*schema.tableName)
                                           : nlohmann::ordered_json(nullptr);
    object["fields"] = std::move(fields);
    return object;
}

// One schema as `inspect` shows it: the table or type name, the field count and a table.
void showSchema(const ParsedSchema& schema, const std::vector<FieldMapping>& mappings,
                const std::optional<std::string>& typeName) {
    FileDescriptorSink header(STDOUT_FILENO);
    if (schema.tableName) {
        header.write("Table: " + *schema.tableName + "\n");
    } else if (typeName) {
        header.write("Type: " + *typeName + "\n");
    }
    header.write(std::to_string(schema.fields.size()) + " fields\n");
    // writeTable opens a sink of its own on the same descriptor, so the heading has to be out
    // before the table.
    header.flush();
    // Without fields there is no table to draw, and the count of 0 above says enough.
    if (mappings.empty()) {
        return;
    }
    std::vector<std::vector<std::string>> rows{
        {"FIELD", "KIND", "SOURCE TYPE", "CONFIDENCE", "PROVIDER", "MAPPING"}};
    for (const auto& mapping : mappings) {
        rows.push_back({mapping.field.name, std::string(rawValue(mapping.field.valueKind)),
                        mapping.field.sourceType.value_or("-"), fixed2(mapping.field.confidence),
                        mapping.providerDisplayName.value_or("-"), fixed2(mapping.confidence)});
    }
    writeTable(rows);
}

// The schema `batch` would use (with the same --table), and every table or type of a
// source that declares several.
int runInspect(const InspectOptions& options) {
    // Goes through the same reading and mapping steps as planFromSource, without overrides or
    // rules, so it shows what batch starts from.
    const auto source = readSource(options.source);
    const auto declarations = sourceDeclarations(source.text);
    const auto [schema, typeName] = readSchema(source, declarations, options.table, false);
    const auto providers = loadRegistryForLookup();
    const auto mappings = suggestMappings(schema.fields, {}, providers);
    // Every declaration is listed when none was chosen and there is more than one.
    const bool listAll = !options.table && declarations.size() > 1;
    if (options.json) {
        auto object = describeSchema(schema, mappings);
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& declaration : declarations) {
            // Parsed again one by one, because readSchema returned only the chosen declaration.
            const auto declared = ClipboardParser().parse(declaration.text, source.text);
            nlohmann::ordered_json entry;
            entry["name"] = declaration.name;
            // update merges the schema's keys into the entry. None of them is called "name", so
            // the name set above is kept and comes first.
            entry.update(describeSchema(declared, suggestMappings(declared.fields, {}, providers)));
            list.push_back(std::move(entry));
        }
        object["declarations"] = std::move(list);
        FileDescriptorSink sink(STDOUT_FILENO);
        // The replace handler turns ill-formed UTF-8 into U+FFFD; by default dump would throw on
        // it, and a source is allowed to hold some.
        sink.write(object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
        return exitSuccess;
    }
    {
        // The block ends this sink's life before showSchema opens another on the same descriptor,
        // which keeps the lines in order.
        FileDescriptorSink header(STDOUT_FILENO);
        header.write("Input: " + std::string(statusLabel(schema.inputKind)) + "\n");
        if (listAll) {
            header.write(std::to_string(declarations.size()) + " " +
                         declarationWord(declarations.front()) + "s: " + namesOf(declarations) +
                         "\n");
        }
    }
    if (!listAll) {
        showSchema(schema, mappings, typeName);
        return exitSuccess;
    }
    // Each declaration gets its own mappings, with a blank line in front to set it apart from the
    // one before.
    for (const auto& declaration : declarations) {
        FileDescriptorSink(STDOUT_FILENO).write("\n");
        const auto declared = ClipboardParser().parse(declaration.text, source.text);
        showSchema(declared, suggestMappings(declared.fields, {}, providers),
                   declaration.kind == ParsedInputKind::typeScriptShape
                       ? std::optional(declaration.name)
                       : std::nullopt);
    }
    return exitSuccess;
}

// The saved recipes, newest first: the file's own JSON with --json.
int runRecipes(const RecipesOptions& options) {
    const auto recipes = loadSavedRecipes();
    FileDescriptorSink out(STDOUT_FILENO);
    // Comes before the test for an empty list, so --json gives a JSON document even when there are
    // no recipes.
    if (options.json) {
        out.write(prettyPrintedJSON(encodeRecipes(recipes)) + "\n");
        return exitSuccess;
    }
    if (recipes.empty()) {
        // Sent to standard error, so a script that reads the listing sees empty output and a
        // success status.
        printLine(stderr, "No saved recipes: save one with Save Recipe in the batch window.");
        return exitSuccess;
    }
    std::vector<std::vector<std::string>> rows{{"NAME", "FORMAT", "ROWS", "SAVED", "ID"}};
    for (const auto& recipe : recipes) {
        // An unrecognised format is shown as JSON, the same fallback planFromRecipe uses when it
        // runs the recipe.
        rows.push_back(
            {recipe.name,
             std::string(rawValue(
                 outputFormatFromRawValue(recipe.outputFormat).value_or(OutputFormat::json))),
             std::to_string(recipe.rowCount), iso8601(recipe.updatedAt),
             recipe.id.uppercaseString()});
    }
    out.flush();
    writeTable(rows);
    return exitSuccess;
}

int runProviders(const ProvidersOptions& options) {
    const auto providers = loadRegistry();
    // The samples follow the locale of the desktop app's settings. One context serves all the
    // providers.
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
        writeStandardOutput(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                            "\n");
        return exitSuccess;
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"NAME", "ID", "UUID", "CATEGORY", "KIND"});
    if (options.samples) {
        // The optional column has to be added both here and to each row below, or header and cells
        // would no longer match.
        rows.front().push_back("SAMPLE");
    }
    for (const auto& provider : providers) {
        const auto textID = builtInTextID(provider.id);
        // A provider without a text id shows "-" and has to be named by its UUID or display name.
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

namespace {

// Runs one command: a refusal becomes its line on standard error and its status.
template <class Body> int guarded(Body body) {
    // A closed pipe shows up as EPIPE on write and ends the command quietly.
    std::signal(SIGPIPE, SIG_IGN);
    // The body's own return value is the normal exit status. A Failure brings its status and a
    // message meant for the user, while any other standard exception is reported as an internal
    // error.
    try {
        return body();
    } catch (const Failure& failure) {
        printLine(stderr, "pelto: " + failure.message);
        return failure.status;
    } catch (const std::exception& error) {
        printLine(stderr, std::string("pelto: internal error: ") + error.what());
        return exitInternalError;
    }
}

} // namespace

// One overload for each kind of headless command, so that the type of the parsed command selects
// its runner.
int runHeadless(const GenOptions& options) {
    return guarded([&] { return runGen(options); });
}

int runHeadless(const BatchOptions& options) {
    return guarded([&] { return runBatch(options); });
}

int runHeadless(const InspectOptions& options) {
    return guarded([&] { return runInspect(options); });
}

int runHeadless(const ProvidersOptions& options) {
    return guarded([&] { return runProviders(options); });
}

int runHeadless(const RecipesOptions& options) {
    return guarded([&] { return runRecipes(options); });
}

int runHeadless(const HelpRequest& request) {
    // Runs under guarded too, because writeStandardOutput throws a Failure when the text cannot be
    // written.
    return guarded([&] {
        writeStandardOutput(helpText(request.topic));
        return exitSuccess;
    });
}

int runHeadless(const VersionRequest&) {
    return guarded([] {
        // Both macros are string literals, as their fallbacks are, and are joined to the text as
        // such.
        writeStandardOutput(std::string("pelto ") + PELTO_VERSION + " (build " +
                            PELTO_BUILD_NUMBER + ")\n");
        return exitSuccess;
    });
}

} // namespace pelto::cli
