/*
 * Settles once, from the mappings, how each column gets its values, then writes records by index
 * from that plan. The constructor picks a provider, a declaration or neither for a column and
 * works out its JSON type, alphabet, limits and null share. generate walks the columns in order
 * and appends their values to one RecordValues, with finish trimming or numbering a made value
 * while it is still the last text in the buffer. It keeps no state between records: the context it
 * hands on holds the locale, the seed, the two indexes and the cell hash. record and
 * generateRecords are wrappers around it.
 */
#include "RecordGenerator.h"

#include "DeclaredValues.h"
#include "engine/Random.h"
#include "engine/ValueShape.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace pelto {

namespace {

// The key for the draw that decides whether a cell is null. Built on the first call and shared by
// later ones, so that the draw does not make a key per cell.
const StableKey& nullKey() {
    static const StableKey key("null");
    return key;
}

JSONValueType jsonTypeOf(const ParsedField& field) {
    const auto& declaration = field.declaration;
    switch (effectiveDeclaredKind(field)) {
    case DeclaredKind::integer:
    case DeclaredKind::decimal:
    case DeclaredKind::real:
        // A numeric declaration that lists its allowed values counts as a string.
        return declaration.enumValues.empty() ? JSONValueType::number : JSONValueType::string;
    case DeclaredKind::boolean:
        return JSONValueType::boolean;
    case DeclaredKind::object:
    case DeclaredKind::array:
    case DeclaredKind::json:
        return JSONValueType::document;
    default:
        return JSONValueType::string;
    }
}

// Appends the record's number to a value so that no two records share it: before the "@" of
// an e-mail address ("ava.stone.12@example.com"), else after a hyphen. Where the value has a
// length limit, its own text is cut to leave room for the number.
void uniquifyValue(std::string& out, std::size_t start, std::int64_t recordIndex,
                   std::int64_t maxLength) {
    const std::string number = std::to_string(recordIndex + 1);
    // The search begins at start because out also holds the record's earlier values, and an "@" in
    // one of those must not be taken for this value's.
    const std::size_t at = out.find('@', start);
    const std::string suffix = (at != std::string::npos ? "." : "-") + number;
    std::string tail = at != std::string::npos ? out.substr(at) : std::string();
    if (at != std::string::npos) {
        out.resize(at);
    }
    if (maxLength > 0) {
        const std::int64_t room =
            maxLength - static_cast<std::int64_t>(suffix.size() + tail.size());
        cutToLength(out, start, std::max<std::int64_t>(room, 0));
    }
    out.append(suffix);
    out.append(tail);
}

// Brings "ava.stone1234@inbox.example" within `maxLength` characters by dropping letters of
// the name before its number, so that the value stays an address and stays its record's own.
void shortenName(std::string& out, std::size_t start, std::int64_t maxLength) {
    if (characterCount(std::string_view(out).substr(start)) <= maxLength) {
        return;
    }
    std::size_t tail = out.find('@', start);
    tail = tail == std::string::npos ? out.size() : tail;
    // Steps back over the digits in front of the "@", or at the end where there is none. The bound
    // at start keeps it out of digits that end the previous value.
    while (tail > start && out[tail - 1] >= '0' && out[tail - 1] <= '9') {
        --tail;
    }
    const std::string kept = out.substr(tail);
    out.resize(tail);
    const std::int64_t room = maxLength - characterCount(kept);
    cutToLength(out, start, std::max<std::int64_t>(room, 1));
    out.append(kept);
}

} // namespace

RecordGenerator::RecordGenerator(const std::vector<FieldMapping>& mappings,
                                 const std::vector<AnyMockProvider>& providers,
                                 SupportedLocale locale, std::uint64_t seed,
                                 const std::vector<BatchFieldRule>& rules)
    : locale_(locale)
    , seed_(seed) {
    // emplace leaves an existing entry alone, so of providers with the same id the first one
    // counts. The same goes for rules with the same field name below.
    std::unordered_map<Uuid, const AnyMockProvider*> byID;
    for (const auto& provider : providers) {
        byID.emplace(provider.id, &provider);
    }
    std::unordered_map<std::string_view, const BatchFieldRule*> ruleByName;
    for (const auto& rule : rules) {
        ruleByName.emplace(rule.fieldName, &rule);
    }
    std::unordered_map<std::string_view, std::size_t> firstColumnByName;
    columns_.reserve(mappings.size());
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        const auto& mapping = mappings[i];
        Column column;
        column.name = mapping.field.name;
        column.kind = mapping.field.valueKind;
        column.declaration = mapping.field.declaration;
        column.sourceType = mapping.field.sourceType;
        column.jsonType = jsonTypeOf(mapping.field);
        // Holds for a column with neither a provider nor a declaration to make its values. Both
        // branches below reset it, since a leftover alphabet would vouch for bytes it knows
        // nothing of.
        column.alphabet = ValueAlphabet::of({""});
        const auto rule = ruleByName.find(mapping.field.name);
        const BatchFieldRule* found = rule == ruleByName.end() ? nullptr : rule->second;
        const bool unique = found != nullptr && found->isUnique;
        if (found != nullptr && found->isNullable && found->nullPercent > 0) {
            // The share is in millionths, to match the draw from 0 to 999,999 in generate: 25
            // percent gives 250,000, and 100 percent gives 1,000,000, which every draw is below.
            column.nullShare = std::min(found->nullPercent, 100) * std::int64_t{10000};
        }
        const AnyMockProvider* provider = nullptr;
        if (mapping.providerID) {
            if (const auto match = byID.find(*mapping.providerID); match != byID.end()) {
                provider = match->second;
            }
        }
        // A provider that was found wins over the mapping's rule. An id that matches none leaves
        // the pointer null, and the mapping falls through to the branches below.
        if (provider != nullptr) {
            const auto& generator = provider->generator;
            column.alphabet.reset();
            // An appending generator writes straight into the record's buffer; others return a
            // value that generate then appends. Without an alphabet the renderers cannot skip
            // their look at each value.
            if (const auto* appending = generator.target<AppendingGenerator>()) {
                column.appender = appending->append;
                if (appending->alphabet) {
                    column.alphabet = appending->alphabet(locale);
                }
            } else {
                column.generator = generator;
            }
            const auto shape = builtInValueShape(provider->id);
            // The limit is noted only where a value could exceed it: a built-in shape of at most
            // 36 characters under a limit of 40 needs no cut, while an unknown shape does.
            if (const auto limit = mapping.field.declaration.maxLength;
                limit && *limit >= 0 && (!shape || shape->maxLength > *limit)) {
                column.maxLength = std::max<std::int64_t>(*limit, 0);
            }
            const bool text = !shape || shape->kind == ValueKind::text;
            // Values are written as JSON numbers, booleans or documents only where the
            // provider is known to make them.
            const JSONValueType made =
                !shape ? JSONValueType::string
                : shape->kind == ValueKind::integer || shape->kind == ValueKind::decimal
                    ? JSONValueType::number
                : shape->kind == ValueKind::boolean ? JSONValueType::boolean
                : shape->kind == ValueKind::json    ? JSONValueType::document
                                                    : JSONValueType::string;
            // A number made for a text column, or text made for a number column, is written as a
            // JSON string; both sides have to agree for anything else.
            if (made != column.jsonType) {
                column.jsonType = JSONValueType::string;
            }

            // MariaDB and MySQL refuse an offset in a DATETIME; PostgreSQL drops it anyway.
            column.dropOffset = shape && shape->kind == ValueKind::dateTime &&
                                effectiveDeclaredKind(mapping.field) == DeclaredKind::dateTime &&
                                !mapping.field.declaration.hasTimeZone &&
                                mapping.field.declaration.kind == DeclaredKind::dateTime &&
                                mapping.field.declaration.format.value_or("") != "date-time";
            const UniqueForm form = builtInUniqueForm(provider->id);
            // Such a value carries its record's number near the end, where a plain cut would
            // remove it, so finish shortens the name in front instead.
            column.shortenName = form == UniqueForm::perRecord && column.maxLength > 0;
            if (form == UniqueForm::perRecord && (!shape || shape->kind == ValueKind::text)) {
                column.distinctRecords = std::numeric_limits<std::int64_t>::max();
            }
            if (unique && text && form == UniqueForm::takesANumber) {
                column.uniquify = true;
                // The record's number makes the value longer: room is made within the limit.
                if (const auto limit = mapping.field.declaration.maxLength; limit && *limit > 0) {
                    // Sets the limit even where the shape alone fits it: 20 characters fit a limit
                    // of 24, but "-12345" brings them to 26.
                    column.maxLength = *limit;
                }
                if (column.alphabet) {
                    // The alphabet has to cover the suffix too, or a renderer would skip its check
                    // on bytes it was never told of. "-" and "." are also possible first bytes, as
                    // a value cut to nothing begins with its suffix.
                    column.alphabet =
                        column.alphabet->followedBy(ValueAlphabet::ofBytes("-.0123456789", "-."));
                }
            }
        } else if (mapping.rule == MappingRule::declaration) {
            ParsedField field = mapping.field;
            // A batch rule can add uniqueness to the declaration but not take it away. The change
            // is made on a copy, which the generator and the count of distinct records below both
            // read.
            field.declaration.isUnique = field.declaration.isUnique || unique;
            // Nested members are mapped as fields are: by name, where the provider fits.
            const auto resolve = [&providers, &byID](const ParsedField& member) {
                const ParsedField one[] = {member};
                const auto mapped = suggestMappings(one, {}, providers);
                const auto match =
                    mapped.front().providerID ? byID.find(*mapped.front().providerID) : byID.end();
                return match == byID.end() ? nullptr : match->second;
            };
            auto made = declaredValueGenerator(field, resolve);
            column.appender = std::move(made.append);
            column.alphabet.reset();
            if (made.alphabet) {
                column.alphabet = made.alphabet(locale);
            }
            column.distinctRecords = declaredDistinctRecords(field);
        } else {
            column.jsonType = JSONValueType::string;
        }
        // The first column of a name points to itself, later ones to the first: the names id,
        // name, id give 0, 1, 0. The source thus comes earlier than its copies, which both the
        // alphabet below and generate rely on.
        column.sourceColumn = firstColumnByName.emplace(mapping.field.name, i).first->second;
        if (column.sourceColumn != i) {
            column.alphabet = columns_[column.sourceColumn].alphabet;
        }
        columns_.push_back(std::move(column));
    }
}

void RecordGenerator::generate(std::int64_t recordIndex, RecordValues& values) const {
    values.clear();
    GenerationContext context;
    context.locale = locale_;
    context.seed = seed_;
    context.recordIndex = recordIndex;
    // Every draw of a cell hashes its key after "<record>:<field>:"; work that out once.
    const std::uint64_t recordHash = stableRecordHash(seed_, recordIndex);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const auto& column = columns_[i];
        context.fieldIndex = static_cast<std::int64_t>(i);
        context.cellHash = stableCellHash(recordHash, context.fieldIndex);
        // A repeated name copies the value already written in this record; a draw of its own would
        // use another field index and could differ.
        if (column.sourceColumn != i) {
            // The order of these cases matters: a copy also takes over a null, and a column with a
            // source decides on null itself, without the draw or finish.
            values.pushCopyOf(column.sourceColumn);
        } else if (column.source) {
            if (column.source(recordIndex, values.open())) {
                values.endValue();
            } else {
                values.pushNull();
            }
        } else if (column.nullShare > 0 &&
                   randomInt(context, nullKey(), 0, 999'999) < column.nullShare) {
            values.pushNull();
        } else if (column.appender) {
            std::string& out = values.open();
            // The buffer is shared by the record's values, so start marks where this one begins
            // and finish must leave what is before it alone.
            const std::size_t start = out.size();
            column.appender(context, out);
            finish(column, out, start, recordIndex);
            values.endValue();
        } else if (column.generator) {
            std::string& out = values.open();
            const std::size_t start = out.size();
            out.append(column.generator(context));
            finish(column, out, start, recordIndex);
            values.endValue();
        } else {
            values.endValue();
        }
    }
}

void RecordGenerator::finish(const Column& column, std::string& out, std::size_t start,
                             std::int64_t recordIndex) {
    // The offset goes first, so that later steps measure the shortened value. A 25-byte value
    // ending in "+02:00" keeps 19 bytes; one of 19 or fewer stays as it is.
    if (column.dropOffset && out.size() - start > 19) {
        out.resize(start + 19); // YYYY-MM-DDTHH:MM:SS
    }
    // At most one of these applies. Numbering and name shortening belong to different unique forms
    // and see to the limit themselves, so a plain cut after them could only take away the number.
    if (column.uniquify) {
        uniquifyValue(out, start, recordIndex, column.maxLength);
    } else if (column.shortenName) {
        shortenName(out, start, column.maxLength);
    } else if (column.maxLength > 0) {
        cutToLength(out, start, column.maxLength);
    }
}

GeneratedRecord RecordGenerator::record(std::int64_t recordIndex) const {
    RecordValues values;
    generate(recordIndex, values);
    GeneratedRecord record;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // For a repeated name the first value stays, and the later column holds a copy of it
        // anyway.
        record.values.emplace(columns_[i].name, values[i]);
    }
    return record;
}

std::vector<GeneratedRecord> generateRecords(const std::vector<FieldMapping>& mappings,
                                             const std::vector<AnyMockProvider>& providers,
                                             std::int64_t count, SupportedLocale locale,
                                             std::uint64_t seed) {
    std::vector<GeneratedRecord> records;
    if (count < 1) {
        return records;
    }
    const RecordGenerator generator(mappings, providers, locale, seed);
    // Reserves for at most 4096 records up front, so that a huge count does not claim its memory
    // before the first record; the vector grows from there.
    records.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 4096)));
    for (std::int64_t r = 0; r < count; ++r) {
        records.push_back(generator.record(r));
    }
    return records;
}

} // namespace pelto
