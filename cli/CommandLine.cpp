/*
 * Turns the program's argument vector into one Command value, or into a UsageError holding the
 * text to show. parseCommandLine looks at the first argument and hands the rest to the parser of
 * that command; the option-heavy ones walk it through an Arguments cursor, and the short ones test
 * the vector directly. Parsing runs left to right and returns at the first error or help request,
 * so an earlier mistake hides a later --help. Checks that depend on several options, such as
 * formatConflict, wait until the loop has ended, because options may come in any order. Nothing
 * here opens a file or loads a recipe.
 */
#include "CommandLine.h"

#include "batch/BatchRowCount.h"

#include <algorithm>
#include <charconv>

namespace pelto::cli {

namespace {

// Reads the whole text as one number or gives nothing. A minus sign parses for signed types only,
// so "-5" is an int64 but not a uint64, and a value too large for T comes back as an error from
// from_chars and not as a wrapped number.
template <class T> std::optional<T> parseNumber(const std::string& text) {
    T value{};
    if (text.empty() || text.front() == '+') {
        return std::nullopt;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text: for "12x" from_chars succeeds with 12 but
    // stops at "x", and the text is refused.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Walks the arguments of one command: options with a value in the next argument or
// after "=", flags, and positional arguments ("--" ends the options).
class Arguments {
public:
    // Keeps a reference to the vector, which must outlive the cursor. The parsers take Arguments
    // by value, so each advances its own index; `start` is 1 to step over the command name.
    Arguments(const std::vector<std::string>& arguments, std::size_t start)
        : arguments_(arguments)
        , index_(start) {}

    bool done() const { return index_ >= arguments_.size(); }

    // The next argument split into a name and an attached value ("--seed=4").
    std::pair<std::string, std::optional<std::string>> next() {
        // Precondition: done() is false, since the index is not checked here.
        std::string argument = arguments_[index_++];
        // A lone "-" is shorter than two characters and so counts as positional, which lets it
        // stand for standard input as a source. After "--" even "-x" comes back as a plain name.
        if (optionsEnded_ || argument.size() < 2 || argument[0] != '-') {
            return {std::move(argument), std::nullopt};
        }
        if (argument == "--") {
            // The marker itself is still returned to the caller, which has to skip it; the parsers
            // that take positional arguments do so before they look at anything else.
            optionsEnded_ = true;
            return {std::move(argument), std::nullopt};
        }
        // Splits long options at the first "=", so "--set=email=Work" yields "--set" and
        // "email=Work". A short option is left whole: "-n=4" stays one name and is then refused as
        // unknown.
        if (const auto equals = argument.find('=');
            argument.starts_with("--") && equals != std::string::npos) {
            return {argument.substr(0, equals), argument.substr(equals + 1)};
        }
        return {std::move(argument), std::nullopt};
    }

    bool optionsEnded() const { return optionsEnded_; }

    // Gives the value of an option that next() has just returned: the attached one if there is
    // one, else the following argument, which is consumed whatever it looks like. That is what
    // lets "--row -3" pass a negative number, and it also means "--seed --row" takes "--row" as
    // the seed, which number() then refuses.
    Expected<std::string, UsageError> value(const std::string& option,
                                            std::optional<std::string>& attached) {
        if (attached) {
            return *std::exchange(attached, std::nullopt);
        }
        if (done()) {
            return unexpected(UsageError{option + " needs a value"});
        }
        return arguments_[index_++];
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t index_;
    bool optionsEnded_ = false;
};

// Parses an option's value and applies a lower bound. The bound also picks the wording: 0 promises
// "0 or more", while other minimums give the shorter text. Callers that accept the full signed
// range pass INT64_MIN, a bound that no parsed value can fall below.
template <class T>
Expected<T, UsageError> number(const std::string& option, const std::string& text, T minimum) {
    const auto parsed = parseNumber<T>(text);
    if (!parsed || *parsed < minimum) {
        return unexpected(UsageError{option + " expects " +
                                     (minimum == 0 ? std::string("a whole number of 0 or more")
                                                   : std::string("a whole number")) +
                                     ", not \"" + text + "\""});
    }
    return *parsed;
}

// Uses the same length rule as Arguments::next, so "-" is not an option here either. It knows
// nothing of "--", so callers that allow positional arguments test optionsEnded() first.
bool isOption(const std::string& name) {
    return name.size() > 1 && name[0] == '-';
}

bool isOneOf(const std::string& name, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), name) != options.end();
}

UsageError unknownOption(const std::string& command, const std::string& option) {
    return UsageError{"unknown option " + option + " for " + command + " (see pelto " + command +
                      " --help)"};
}

UsageError extraArgument(const std::string& command, const std::string& argument) {
    return UsageError{"unexpected argument \"" + argument + "\" for " + command};
}

// Declares `name` as the Expected itself, to be read with *name, and leaves the enclosing function
// when it holds an error. It expands to two statements and the variable has to stay visible
// afterwards, so use it inside braces and not as the body of a bare if.
#define PELTO_TRY(name, expression)                                                                \
    auto name = (expression);                                                                      \
    if (!name) {                                                                                   \
        return unexpected(name.error());                                                           \
    }

// Fills GenOptions from one provider name and its options, in any order. A repeated option
// overwrites the earlier value, while a second positional argument is refused.
Expected<Command, UsageError> parseGen(Arguments args) {
    GenOptions options;
    bool haveProvider = false;
    while (!args.done()) {
        auto [name, attached] = args.next();
        if (name == "--") {
            continue;
        }
        if (!args.optionsEnded() && isOption(name)) {
            if (name == "--help" || name == "-h") {
                return HelpRequest{"gen"};
            }
            // The name is checked before a value is fetched, so a misspelt option is reported as
            // unknown and not as one that lacks a value.
            if (!isOneOf(name, {"-n", "--count", "--seed", "--row", "--field", "--locale"})) {
                return unexpected(unknownOption("gen", name));
            }
            PELTO_TRY(text, args.value(name, attached));
            if (name == "-n" || name == "--count") {
                PELTO_TRY(value, number<std::int64_t>(name, *text, 0));
                options.count = *value;
            } else if (name == "--seed") {
                // Parsed as unsigned, so seeds up to 2^64 - 1 fit and a negative one is refused by
                // the parser itself.
                PELTO_TRY(value, number<std::uint64_t>(name, *text, 0));
                options.seed = *value;
            } else if (name == "--row") {
                // Negative indexes are accepted; runGen later checks that the index plus the count
                // stays within the type.
                PELTO_TRY(value, number<std::int64_t>(name, *text, INT64_MIN));
                options.row = *value;
            } else if (name == "--field") {
                PELTO_TRY(value, number<std::int64_t>(name, *text, INT64_MIN));
                options.field = *value;
            } else if (name == "--locale") {
                options.locale = *text;
            } else {
                // Reached when a name is in the list above but has no branch here, so a new option
                // needs an entry in both places.
                return unexpected(unknownOption("gen", name));
            }
        } else if (!haveProvider) {
            options.provider = name;
            haveProvider = true;
        } else {
            return unexpected(extraArgument("gen", name));
        }
    }
    if (!haveProvider) {
        return unexpected(UsageError{"gen needs a provider, for example: pelto gen email"});
    }
    return options;
}

// "I/K": the I-th of K shards, 1 <= I <= K.
Expected<Shard, UsageError> shardFrom(const std::string& text) {
    // For "2/8" this finds index 2 and count 8. Without a slash both stay empty, and "1/2/3" fails
    // because "2/3" is not a number.
    const auto slash = text.find('/');
    const auto index = slash == std::string::npos
                           ? std::nullopt
                           : parseNumber<std::int64_t>(text.substr(0, slash));
    const auto count = slash == std::string::npos
                           ? std::nullopt
                           : parseNumber<std::int64_t>(text.substr(slash + 1));
    // A count of at least 1 needs no test of its own: it follows from 1 <= index <= count. "0/4"
    // fails the first bound and "5/4" the second.
    if (!index || !count || *index < 1 || *index > *count) {
        return unexpected(UsageError{"--shard expects I/K, part I of K with 1 <= I <= K (such as "
                                     "2/8), not \"" +
                                     text + "\""});
    }
    return Shard{*index, *count};
}

// Collects the batch options in one pass, then checks the combinations. List options such as --set
// and --unique add up in the order given, while for single-valued options the last one wins.
Expected<Command, UsageError> parseBatch(Arguments args) {
    BatchOptions options;
    // What a recipe already fixes; naming it beside --recipe is a mistake worth telling.
    std::optional<std::string> fixedByRecipe;
    while (!args.done()) {
        auto [name, attached] = args.next();
        if (name == "--") {
            continue;
        }
        if (!args.optionsEnded() && isOption(name)) {
            if (name == "--help" || name == "-h") {
                return HelpRequest{"batch"};
            }
            if (name == "--strict") {
                options.strict = true;
                continue;
            }
            // Flags match only without an attached value. "--no-header=yes" falls through to the
            // list below, is not found there and is refused as an unknown option.
            if (name == "--no-header" && !attached) {
                options.noHeader = true;
                continue;
            }
            if (name == "--all-tables" && !attached) {
                options.allTables = true;
                continue;
            }
            if (name == "--csv-plain" && !attached) {
                options.csvPlain = true;
                continue;
            }
            if (!isOneOf(name,
                         {"--rows", "-n", "--format", "-f", "--seed", "--locale", "--set",
                          "--unique", "--nullable", "--output", "-o", "--table", "--recipe",
                          "--first-row", "--shard", "--dialect", "--rows-per-insert", "--nulls"})) {
                return unexpected(unknownOption("batch", name));
            }
            PELTO_TRY(text, args.value(name, attached));
            // Remembers the latest option that clashes with a recipe, for the message after the
            // loop. --recipe may come later, so nothing can be refused yet.
            if (isOneOf(name, {"--seed", "--set", "--unique", "--nullable", "--table"})) {
                fixedByRecipe = name;
            }
            // This branch must come before the plain --rows one, which tests the same names. It
            // splits at the last "=", so "orders=50" becomes {"orders", 50} and a table name may
            // itself contain "=".
            if ((name == "--rows" || name == "-n") && text->find('=') != std::string::npos) {
                const auto equals = text->rfind('=');
                PELTO_TRY(value, number<std::int64_t>(name, text->substr(equals + 1), 0));
                options.tableRows.emplace_back(text->substr(0, equals), *value);
            } else if (name == "--rows" || name == "-n") {
                PELTO_TRY(value, number<std::int64_t>(name, *text, 0));
                options.rows = *value;
            } else if (name == "--dialect") {
                options.dialect = sqlDialectFromRawValue(*text);
                if (!options.dialect) {
                    return unexpected(
                        UsageError{"--dialect expects postgresql, mysql, sqlite or ansi, not \"" +
                                   *text + "\""});
                }
            } else if (name == "--rows-per-insert") {
                // The minimum is 1, since an INSERT statement needs at least one record.
                PELTO_TRY(value, number<std::int64_t>(name, *text, 1));
                options.rowsPerInsert = *value;
            } else if (name == "--format" || name == "-f") {
                options.format = outputFormatFromName(*text);
                if (!options.format) {
                    return unexpected(UsageError{"--format expects json, jsonl, csv, sql or "
                                                 "typescript (or ts), not \"" +
                                                 *text + "\""});
                }
            } else if (name == "--seed") {
                PELTO_TRY(value, number<std::uint64_t>(name, *text, 0));
                options.seed = *value;
            } else if (name == "--locale") {
                options.locale = *text;
            } else if (name == "--set") {
                // Splits at the first "=", so the provider part may contain more of them. The
                // field may not be empty, but the provider may: "email=" is kept as an empty name,
                // which planFromSource reads as "no provider".
                const auto equals = text->find('=');
                if (equals == std::string::npos || equals == 0) {
                    return unexpected(
                        UsageError{"--set expects FIELD=PROVIDER, not \"" + *text + "\""});
                }
                options.overrides.emplace_back(text->substr(0, equals), text->substr(equals + 1));
            } else if (name == "--unique") {
                options.unique.push_back(*text);
            } else if (name == "--nullable") {
                options.nullable.push_back(*text);
            } else if (name == "--nulls") {
                // FIELD=PERCENT, or PERCENT for every nullable field.
                const auto equals = text->rfind('=');
                // "20" gives an empty field and 20, and "email=20" gives "email" and 20. The empty
                // field is the mark that planFromSource reads as the share for all nullable
                // fields.
                const std::string field =
                    equals == std::string::npos ? "" : text->substr(0, equals);
                const auto percent = parseNumber<std::int64_t>(
                    equals == std::string::npos ? *text : text->substr(equals + 1));
                // "=20" is refused explicitly, because its empty field name would otherwise mean
                // every nullable field. The range test also ensures that the cast to int below
                // loses nothing.
                if (!percent || *percent < 0 || *percent > 100 || equals == 0) {
                    return unexpected(
                        UsageError{"--nulls expects FIELD=PERCENT or PERCENT, 0 to 100, not \"" +
                                   *text + "\""});
                }
                options.nulls.emplace_back(field, static_cast<int>(*percent));
            } else if (name == "--output" || name == "-o") {
                options.output = *text;
            } else if (name == "--table") {
                options.table = *text;
            } else if (name == "--recipe") {
                options.recipe = *text;
            } else if (name == "--first-row") {
                PELTO_TRY(value, number<std::int64_t>(name, *text, INT64_MIN));
                options.firstRow = *value;
            } else if (name == "--shard") {
                PELTO_TRY(shard, shardFrom(*text));
                options.shard = *shard;
            } else {
                return unexpected(unknownOption("batch", name));
            }
        } else if (!options.source) {
            // The first positional argument is the source, and "-" counts as one too, so it also
            // clashes with --recipe.
            options.source = name;
            fixedByRecipe = "a source file";
        } else {
            return unexpected(extraArgument("batch", name));
        }
    }
    if (options.recipe && fixedByRecipe) {
        return unexpected(UsageError{"--recipe brings its own source, providers, rules and seed: " +
                                     *fixedByRecipe + " cannot go with it"});
    }
    // A recipe's format is known once it is loaded.
    if (!options.recipe || options.format) {
        // Without --format the check uses JSON, the same default as planFromSource, so "--shard
        // 1/4" alone is refused here. For a recipe without --format, runBatch makes the check once
        // the recipe's format is known.
        if (auto conflict = formatConflict(options, options.format.value_or(OutputFormat::json))) {
            return unexpected(std::move(*conflict));
        }
    }
    return options;
}

// Accepts one source, --table and --json. Without a source the option stays empty, which
// readSource takes as standard input.
Expected<Command, UsageError> parseInspect(Arguments args) {
    InspectOptions options;
    while (!args.done()) {
        auto [name, attached] = args.next();
        if (name == "--") {
            continue;
        }
        if (!args.optionsEnded() && isOption(name)) {
            if (name == "--help" || name == "-h") {
                return HelpRequest{"inspect"};
            }
            if (name == "--json" && !attached) {
                options.json = true;
                continue;
            }
            if (name == "--table") {
                PELTO_TRY(text, args.value(name, attached));
                options.table = *text;
                continue;
            }
            // Also catches "--json=x", since the flag above matches only without an attached
            // value.
            return unexpected(unknownOption("inspect", name));
        }
        if (options.source) {
            return unexpected(extraArgument("inspect", name));
        }
        options.source = name;
    }
    return options;
}

// This command takes no positional arguments, so optionsEnded() plays no part: "--" itself looks
// like an option to isOption and is refused as unknown.
Expected<Command, UsageError> parseRecipes(Arguments args) {
    RecipesOptions options;
    while (!args.done()) {
        auto [name, attached] = args.next();
        if (name == "--help" || name == "-h") {
            return HelpRequest{"recipes"};
        }
        if (name == "--json" && !attached) {
            options.json = true;
        } else if (isOption(name)) {
            return unexpected(unknownOption("recipes", name));
        } else {
            return unexpected(extraArgument("recipes", name));
        }
    }
    return options;
}

// Follows the same scheme as parseRecipes, with one more flag; the two flags are independent and
// may be combined.
Expected<Command, UsageError> parseProviders(Arguments args) {
    ProvidersOptions options;
    while (!args.done()) {
        auto [name, attached] = args.next();
        if (name == "--help" || name == "-h") {
            return HelpRequest{"providers"};
        }
        if (name == "--json" && !attached) {
            options.json = true;
        } else if (name == "--samples" && !attached) {
            options.samples = true;
        } else if (isOption(name)) {
            return unexpected(unknownOption("providers", name));
        } else {
            return unexpected(extraArgument("providers", name));
        }
    }
    return options;
}

// Gets the raw vector, with "open" at index 0, because its forms are fixed by position: one word,
// plus an optional row count after "batch".
Expected<Command, UsageError> parseOpen(const std::vector<std::string>& arguments) {
    if (arguments.size() >= 2 && arguments[1] == "--help") {
        return HelpRequest{"open"};
    }
    if (arguments.size() == 2 && arguments[1] == "quick") {
        return OpenQuickRequest{};
    }
    if (arguments.size() == 2 && arguments[1] == "settings") {
        return OpenSettingsRequest{};
    }
    if (arguments.size() >= 2 && arguments[1] == "batch" && arguments.size() <= 3) {
        OpenBatchRequest request;
        if (arguments.size() == 3) {
            // Text that is not a number is an error; without the argument the request keeps its
            // default row count.
            const auto rows = readBatchRowCount(arguments[2]);
            if (!rows) {
                return unexpected(UsageError{"open batch: ROWS must be a whole number, not \"" +
                                             arguments[2] + "\""});
            }
            request.rows = *rows;
        }
        return request;
    }
    return unexpected(UsageError{"open expects \"quick\", \"batch [ROWS]\" or \"settings\""});
}

} // namespace

// Tests one rule after another and reports the first that is broken, so the order decides which
// message appears. It is called by parseBatch for a format known early and by runBatch for the
// format finally used.
std::optional<UsageError> formatConflict(const BatchOptions& options, OutputFormat format) {
    if (options.shard && (format == OutputFormat::json || format == OutputFormat::typescript)) {
        return UsageError{"--shard needs --format jsonl, csv or sql: " +
                          std::string(rawValue(format)) + " parts cannot be concatenated"};
    }
    if (options.noHeader && format != OutputFormat::csv) {
        return UsageError{"--no-header is for CSV output, not " + std::string(rawValue(format))};
    }
    // One message serves three options and names the first that is set: with both --dialect and
    // --rows-per-insert on CSV output, it blames --dialect.
    if (format != OutputFormat::sql &&
        (options.dialect || options.rowsPerInsert || options.allTables)) {
        return UsageError{std::string(options.allTables ? "--all-tables"
                                      : options.dialect ? "--dialect"
                                                        : "--rows-per-insert") +
                          " is for SQL output (--format sql), not " +
                          std::string(rawValue(format))};
    }
    // The check above has already refused --all-tables for other formats, so here the output is
    // SQL. If both options are present, --table is the one named.
    if (options.allTables && (options.table || options.shard)) {
        return UsageError{std::string("--all-tables writes every table whole: ") +
                          (options.table ? "--table" : "--shard") + " cannot go with it"};
    }
    if (options.csvPlain && format != OutputFormat::csv) {
        return UsageError{"--csv-plain is for CSV output, not " + std::string(rawValue(format))};
    }
    return std::nullopt;
}

// Chooses the command by an exact match on the first argument, so global options such as --version
// count only in that place.
Expected<Command, UsageError> parseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return StartApp{};
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        // Only the word "help" takes a topic: "help gen" asks for gen, while "--help gen" gives
        // the general help.
        return HelpRequest{arguments.size() > 1 && command == "help" ? arguments[1] : ""};
    }
    if (command == "--version" || command == "-V") {
        return VersionRequest{};
    }
    if (command == "gen") {
        return parseGen(Arguments(arguments, 1));
    }
    if (command == "batch") {
        return parseBatch(Arguments(arguments, 1));
    }
    if (command == "inspect") {
        return parseInspect(Arguments(arguments, 1));
    }
    if (command == "providers") {
        return parseProviders(Arguments(arguments, 1));
    }
    if (command == "recipes") {
        return parseRecipes(Arguments(arguments, 1));
    }
    if (command == "palette") {
        if (arguments.size() > 1) {
            // The branches have different types, so the first is spelled out as the full Expected
            // type, to which the error of the second converts.
            return arguments[1] == "--help" ? Expected<Command, UsageError>(HelpRequest{"palette"})
                                            : unexpected(extraArgument("palette", arguments[1]));
        }
        return PaletteRequest{};
    }
    if (command == "open") {
        return parseOpen(arguments);
    }
    if (command == "quit") {
        if (arguments.size() > 1) {
            return arguments[1] == "--help" ? Expected<Command, UsageError>(HelpRequest{"quit"})
                                            : unexpected(extraArgument("quit", arguments[1]));
        }
        return QuitRequest{};
    }
    if (command == "doctor") {
        if (arguments.size() > 2) {
            return unexpected(extraArgument("doctor", arguments[2]));
        }
        if (arguments.size() == 2 && arguments[1] == "--help") {
            return HelpRequest{"doctor"};
        }
        if (arguments.size() == 2 && arguments[1] != "--bind") {
            return unexpected(extraArgument("doctor", arguments[1]));
        }
        // The checks above leave two cases: no further argument, or exactly "--bind". The argument
        // count alone therefore gives the flag.
        return DoctorRequest{arguments.size() == 2};
    }
    return unexpected(UsageError{"unknown command \"" + command + "\" (see pelto --help)"});
}

} // namespace pelto::cli
