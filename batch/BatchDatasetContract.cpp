/*
 * Checks generated records against a batch's contract: which columns must be filled, which must
 * not repeat, and whether each value is of its column's type. A ContractValidator is built from
 * mappings and rules, fed records through add(), and asked for its tallies with result(); a
 * column's position in the mappings is its index throughout. Records can also be checked in parts:
 * withoutUniqueChecks() makes the part validators, merge() joins their verdicts, and addUnique()
 * brings in the values for the repeat check. The remaining functions prepare a run: they derive
 * default rules and seeds, and word notes and a summary for the user.
 */
#include "BatchDatasetContract.h"

#include "DeclaredValues.h"
#include "engine/Text.h"
#include "engine/ValueShape.h"
#include "intake/ValueFit.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <locale.h>
#include <memory>
#include <unordered_map>

namespace pelto {

namespace {

// strtod in the C locale, whatever the process locale is.
locale_t cLocale() {
    // Made once, on the first call, and kept for the life of the process, so checking a value
    // costs no locale set-up. With the process locale instead, a decimal comma could make "1.5"
    // fail.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isDecimal(std::string_view value) {
    // strtod skips leading white space by itself, so " 1.5" would pass without this test. Trailing
    // space needs no test: strtod stops before it and the end comparison fails.
    if (value.empty() || value.front() == ' ' || (value.front() >= '\t' && value.front() <= '\r')) {
        return false;
    }
    // strtod needs a terminated text; an embedded NUL then leaves bytes unread.
    const std::string text(value);
    char* end = nullptr;
    strtod_l(text.c_str(), &end, cLocale());
    return end == text.c_str() + text.size() && end != text.c_str();
}

// "true", "false" in any letter case, "0" or "1". Or-ing 0x20 folds only the upper-case letters
// onto the lower-case ones the words are made of.
bool isBoolean(std::string_view value) {
    // Reads four bytes at once, so the caller must have checked that four are there; the size
    // cases below do. Both sides of each comparison are loaded the same way, so the machine's byte
    // order does not matter.
    const auto word = [value](std::size_t at) {
        std::uint32_t bytes;
        std::memcpy(&bytes, value.data() + at, sizeof bytes);
        return bytes | 0x20202020U;
    };
    const auto text = [](const char* letters) {
        std::uint32_t bytes;
        std::memcpy(&bytes, letters, sizeof bytes);
        return bytes;
    };
    switch (value.size()) {
    case 1:
        return value[0] == '0' || value[0] == '1';
    case 4:
        return word(0) == text("true");
    case 5:
        // The first four letters go through word() and the fifth is folded alone: "FALSE" is
        // compared as "fals" and then 'e'.
        return word(0) == text("fals") && (value[4] | 0x20) == 'e';
    default:
        return false;
    }
}

// For these kinds a non-empty value needs no parsing, so their columns can stay out of the
// per-value check unless a declaration asks for it.
bool anyTextFits(FieldValueKind kind) {
    return kind != FieldValueKind::integer && kind != FieldValueKind::decimal &&
           kind != FieldValueKind::boolean;
}

// Whether the values must be compared with the declaration: a provider whose stated shape
// fits it (mapping compares the two) makes only values that do, and so do the values made
// from the declaration, but a provider chosen by hand, or one of unknown shape, may not.
bool declarationNeedsCheck(const FieldMapping& mapping) {
    const auto& field = mapping.field;
    if (field.declaration.isEmpty()) {
        return false;
    }
    // Without a provider, the answer is yes only under the declaration rule with no enum values
    // listed. With enum values, or under another rule, the column is not compared with its
    // declaration.
    if (!mapping.providerID) {
        return mapping.rule == MappingRule::declaration && !field.declaration.enumValues.empty()
                   ? false
                   : mapping.rule == MappingRule::declaration;
    }
    const auto shape = builtInValueShape(*mapping.providerID);
    return !shape || !shapeFits(*shape, field, builtInValueFormat(*mapping.providerID),
                                builtInShortestLimit(*mapping.providerID));
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

// Reads an optional sign and then decimal digits only: "+5" and "007" pass, while "", "-", " 5"
// and "5.0" give nothing. A number outside the 64-bit range also gives nothing instead of
// wrapping.
std::optional<std::int64_t> parseInt64(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulate as a negative number so that the minimum value fits.
    std::int64_t value = 0;
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds toward
        // zero, which makes the bound exact: at -922337203685477580 a further digit 8 gives a
        // bound of -922337203685477580 and is accepted, landing on the minimum, while a 9 gives
        // -922337203685477579 and is refused.
        if (value < (minimum + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
        // refused here; negating it would overflow.
        if (value == minimum) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

// What is known of one column. The first four members are settled at construction; the two "Holds"
// flags start true and can only turn false, so one bad value decides the column for the whole
// batch.
struct ContractValidator::Column {
    bool required = true;
    bool unique = false;
    FieldValueKind kind = FieldValueKind::string;
    // The field, when its values are checked against its declaration.
    std::shared_ptr<const ParsedField> field;
    bool requiredHolds = true;
    bool typeHolds = true;
    DistinctValueSet seen;
};

// The look-up holds views and pointers into fieldRules, which is fine because it ends with the
// constructor. A field without a rule is required and not unique.
ContractValidator::ContractValidator(const std::vector<FieldMapping>& mappings,
                                     const std::vector<BatchFieldRule>& fieldRules) {
    // Exact-name look-up; with repeated names the first rule wins.
    std::unordered_map<std::string_view, const BatchFieldRule*> rules;
    for (const auto& rule : fieldRules) {
        rules.emplace(rule.fieldName, &rule);
    }
    columns_.reserve(mappings.size());
    for (const auto& mapping : mappings) {
        Column column;
        const auto rule = rules.find(mapping.field.name);
        const BatchFieldRule* found = rule == rules.end() ? nullptr : rule->second;
        column.required = found == nullptr || !found->isNullable;
        column.unique = found != nullptr && found->isUnique;
        column.kind = mapping.field.valueKind;
        if (column.required == false && mapping.field.declaration.isRequired()) {
            column.required = true; // the source refuses a missing value, whatever the rule
        }
        // A column enters kindChecked_ at most once: with its field when the declaration must be
        // checked, otherwise only for integer, decimal and boolean kinds. Columns left out are
        // judged by emptiness alone.
        if (declarationNeedsCheck(mapping)) {
            column.field = std::make_shared<const ParsedField>(mapping.field);
            kindChecked_.push_back(columns_.size());
        } else if (!anyTextFits(column.kind)) {
            kindChecked_.push_back(columns_.size());
        }
        if (column.unique) {
            uniqueColumns_.push_back(columns_.size());
        }
        columns_.push_back(std::move(column));
    }
}

// These are defined here because Column is complete only in this file, and destroying or moving
// the column list needs the complete type.
ContractValidator::ContractValidator() = default;
ContractValidator::~ContractValidator() = default;
ContractValidator::ContractValidator(ContractValidator&&) noexcept = default;
ContractValidator& ContractValidator::operator=(ContractValidator&&) noexcept = default;

// Values are matched to columns by position. A record shorter than the column list counts as empty
// in the missing places; values beyond the last column are ignored.
void ContractValidator::add(const RecordValues& values) {
    ++recordCount_;
    const std::size_t present = std::min(columns_.size(), values.size());
    bool anyEmpty = present < columns_.size();
    for (std::size_t i = 0; i < present; ++i) {
        anyEmpty |= values.isEmpty(i);
    }
    // Most of the work on emptiness is skipped for a fully filled record. Otherwise an empty value
    // fails a required column, and unless it is null it fails the type of its column too, even for
    // text kinds.
    if (anyEmpty) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i >= present || values.isEmpty(i)) {
                columns_[i].requiredHolds = columns_[i].requiredHolds && !columns_[i].required;
                // "" is of no kind; a null is of every kind, where it is allowed.
                if (i >= present || !values.isNull(i)) {
                    columns_[i].typeHolds = false;
                }
            }
        }
    }
    // Any other text is of the text kinds: only numbers and booleans need a look.
    for (const std::size_t i : kindChecked_) {
        auto& column = columns_[i];
        // Once a column has failed, its values are no longer parsed, as nothing can turn the flag
        // back.
        if (column.typeHolds && !values.isNull(i) && i < present) {
            column.typeHolds = column.field ? valueFitsDeclaration(values[i], *column.field)
                                            : valueMatchesKind(values[i], column.kind);
        }
    }
    // Nulls stay out of the set, so several nulls are not a repeat, whereas an empty text is added
    // like other values.
    for (const std::size_t i : uniqueColumns_) {
        if (!values.isNull(i)) {
            columns_[i].seen.add(i < present ? values[i] : std::string_view());
        }
    }
}

// Feeds only the repeat check: neither the record count nor the other flags change. The index must
// be that of an existing column; it is not checked.
void ContractValidator::addUnique(std::size_t column, const DistinctValueSet::Batch& values) {
    columns_[column].seen.addAll(values);
}

// Only a hint for sizing the sets. A negative count becomes 0, and 5,000,000 is cut to 2,097,152.
void ContractValidator::expectRecords(std::int64_t count) {
    // Two million values take 32 MB of table; past that the table grows as values come.
    constexpr std::int64_t limit = std::int64_t{1} << 21;
    for (auto column : uniqueColumns_) {
        columns_[column].seen.reserve(
            static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, limit)));
    }
}

// The copy has the same columns in the same order, so the indices in kindChecked_ stay valid. Its
// flags start fresh, without failures already seen here, and its uniqueness list stays empty, so
// its add() collects no distinct values.
ContractValidator ContractValidator::withoutUniqueChecks() const {
    ContractValidator part;
    for (const auto& column : columns_) {
        auto& copy = part.columns_.emplace_back();
        copy.required = column.required;
        copy.kind = column.kind;
        copy.field = column.field;
    }
    part.kindChecked_ = kindChecked_;
    return part;
}

// Columns are paired by position, so the part must come from the same mappings. A failure in
// either side stands, which makes the order of merging irrelevant. The sets of seen values are not
// joined: values for unique columns have to reach this validator through add() or addUnique().
void ContractValidator::merge(const ContractValidator& part) {
    recordCount_ += part.recordCount_;
    for (std::size_t i = 0; i < columns_.size() && i < part.columns_.size(); ++i) {
        columns_[i].requiredHolds = columns_[i].requiredHolds && part.columns_[i].requiredHolds;
        columns_[i].typeHolds = columns_[i].typeHolds && part.columns_[i].typeHolds;
    }
}

// Changes nothing, so it can be asked between records. Without records each column passes.
// Required and unique totals count only columns with that rule, while types count them all.
BatchContractValidation ContractValidator::result() const {
    BatchContractValidation validation;
    for (const auto& column : columns_) {
        if (column.required) {
            ++validation.requiredTotal;
            validation.requiredPassed += column.requiredHolds ? 1 : 0;
        }
        if (column.unique) {
            ++validation.uniqueTotal;
            validation.uniquePassed += column.seen.hasRepeat() ? 0 : 1;
        }
        ++validation.typesTotal;
        validation.typesPassed += column.typeHolds ? 1 : 0;
    }
    return validation;
}

BatchContractValidation validateContract(const std::vector<GeneratedRecord>& records,
                                         const std::vector<FieldMapping>& mappings,
                                         const std::vector<BatchFieldRule>& fieldRules) {
    ContractValidator validator(mappings, fieldRules);
    RecordValues values;
    for (const auto& record : records) {
        values.clear();
        // Values are pushed in mapping order because the validator knows columns by position only;
        // a field the record lacks still takes its place, or later values would shift.
        for (const auto& mapping : mappings) {
            const auto found = record.values.find(mapping.field.name);
            values.push(found == record.values.end() ? std::string_view() : found->second);
        }
        validator.add(values);
    }
    return validator.result();
}

// Rebuilds the rules to one per mapping, in mapping order. A rule whose name matches in any letter
// case is carried over unchanged, and rules for fields no longer mapped are dropped. The new list
// is built apart because the look-up points into the old one.
void syncFieldRules(BatchDatasetContract& contract, const std::vector<FieldMapping>& mappings) {
    std::unordered_map<std::string, const BatchFieldRule*> current;
    for (const auto& rule : contract.fieldRules) {
        current.emplace(lowercased(rule.fieldName), &rule);
    }
    std::vector<BatchFieldRule> rules;
    rules.reserve(mappings.size());
    for (const auto& mapping : mappings) {
        const std::string key = lowercased(mapping.field.name);
        if (const auto found = current.find(key); found != current.end()) {
            rules.push_back(*found->second);
            continue;
        }
        const auto& declaration = mapping.field.declaration;
        // One declared key anywhere in the schema turns off guessing by name for all fields.
        // Without any, "id" and "user_id" become unique, but "userid" does not.
        const bool keysDeclared = std::any_of(mappings.begin(), mappings.end(), [](const auto& m) {
            return m.field.declaration.isPrimaryKey || m.field.declaration.isUnique;
        });
        const bool unique =
            keysDeclared ? isKeyField(declaration) : key == "id" || endsWith(key, "_id");
        // A primary key is never nullable, then a stated nullability decides, and only then the
        // name: "company_name" becomes nullable, "city" does not.
        const bool nullable = declaration.isPrimaryKey ? false
                              : declaration.isNullable ? *declaration.isNullable
                                                       : key.find("company") != std::string::npos;
        rules.push_back(BatchFieldRule{mapping.field.name, unique, nullable, 0});
    }
    contract.fieldRules = std::move(rules);
}

bool valueMatchesKind(std::string_view value, FieldValueKind kind) {
    switch (kind) {
    case FieldValueKind::integer:
        return parseInt64(value).has_value();
    case FieldValueKind::decimal:
        return isDecimal(value);
    case FieldValueKind::boolean:
        return isBoolean(value);
    case FieldValueKind::string:
    case FieldValueKind::date:
    case FieldValueKind::dateTime:
    case FieldValueKind::unknown:
        // Dates are not parsed here; a non-empty text is enough.
        return !value.empty();
    }
    return false;
}

// The local calendar day written as one number, so runs on the same day share a seed. tm_year
// counts from 1900 and tm_mon from 0: 100, 2 and 5 give 20000305.
std::uint64_t defaultSeed() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 1;
    }
    return static_cast<std::uint64_t>(local.tm_year + 1900) * 10000 +
           static_cast<std::uint64_t>(local.tm_mon + 1) * 100 +
           static_cast<std::uint64_t>(local.tm_mday);
}

std::string normalizeSeedText(std::string_view text) {
    std::string result;
    int kept = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length && kept < 20;) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past the whole character, also past malformed bytes, for which c is negative and
        // nothing is kept.
        U8_NEXT(bytes, i, length, c);
        // Any character Unicode gives a numeric type is kept in its original bytes, so "12-a½"
        // becomes "12½". The limit of 20 therefore counts characters, not bytes.
        if (c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) {
            result.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            ++kept;
        }
    }
    return result;
}

std::vector<std::string> contractNotes(const std::vector<FieldMapping>& mappings,
                                       const std::vector<BatchFieldRule>& fieldRules,
                                       std::int64_t rows) {
    std::unordered_map<std::string_view, const BatchFieldRule*> rules;
    for (const auto& rule : fieldRules) {
        rules.emplace(rule.fieldName, &rule);
    }
    std::vector<std::string> notes;
    const auto tooFew = [&](const std::string& what, std::int64_t distinct) {
        notes.push_back(what + " has " + std::to_string(distinct) + " distinct values; " +
                        std::to_string(rows) + " unique rows were asked for.");
    };
    for (const auto& mapping : mappings) {
        const auto& field = mapping.field;
        const auto found = rules.find(field.name);
        const bool unique = found != rules.end() && found->second->isUnique;
        const auto shape =
            mapping.providerID ? builtInValueShape(*mapping.providerID) : std::nullopt;
        // This note does not depend on uniqueness, so it comes before the test that skips other
        // fields. Key fields fed by an integer provider are exempt.
        if (mapping.providerID && !field.declaration.isEmpty() && shape &&
            !shapeFits(*shape, field, builtInValueFormat(*mapping.providerID),
                       builtInShortestLimit(*mapping.providerID)) &&
            !(isKeyField(field.declaration) && shape->kind == ValueKind::integer)) {
            notes.push_back(mapping.providerDisplayName.value_or("The provider") +
                            " values do not fit " + field.name + "'s declared type.");
        }
        if (!unique) {
            continue;
        }
        // Distinct counts of text shapes are not compared, so no shortage is reported for them.
        if (shape && shape->distinctValues && shape->kind != ValueKind::text &&
            *shape->distinctValues < rows) {
            tooFew(mapping.providerDisplayName.value_or(field.name), *shape->distinctValues);
        } else if (!mapping.providerID && mapping.rule == MappingRule::declaration) {
            const auto& declaration = field.declaration;
            if (!declaration.enumValues.empty() &&
                static_cast<std::int64_t>(declaration.enumValues.size()) < rows) {
                tooFew(field.name, static_cast<std::int64_t>(declaration.enumValues.size()));
            } else if (effectiveDeclaredKind(field) == DeclaredKind::integer &&
                       declaration.enumValues.empty()) {
                // Counts from 1, or from the type's lower bound when that is higher. A range of
                // -128 to 127 thus offers 127 values: 127 rows pass without a note, 128 get one.
                const IntegerRange range = integerTypeRange(declaration);
                const double width = static_cast<double>(range.upper) -
                                     static_cast<double>(std::max<std::int64_t>(range.lower, 1)) +
                                     1;
                if (width < static_cast<double>(rows)) {
                    tooFew(field.name, static_cast<std::int64_t>(width));
                }
            }
        }
    }
    return notes;
}

// The field count is the caller's and need not equal the number of mappings. Confidences 0.9, 0.7,
// 0.4 and 0, the last without a provider or declaration rule, give "4 fields | 2 high confidence |
// 1 medium | 1 unmapped".
std::string qualitySummary(const std::vector<FieldMapping>& mappings, std::int64_t fieldCount) {
    if (mappings.empty()) {
        return "Waiting for schema";
    }
    std::int64_t high = 0, medium = 0, unmapped = 0;
    for (const auto& mapping : mappings) {
        if (mapping.confidence >= 0.7) {
            ++high;
        } else if (mapping.confidence > 0) {
            ++medium;
        }
        // Counted apart from confidence, so one mapping can add to both a confidence group and the
        // unmapped ones.
        if (!mapping.providerID && mapping.rule != MappingRule::declaration) {
            ++unmapped;
        }
    }
    std::string summary =
        std::to_string(fieldCount) + " fields | " + std::to_string(high) + " high confidence";
    if (medium > 0) {
        summary += " | " + std::to_string(medium) + " medium";
    }
    if (unmapped > 0) {
        summary += " | " + std::to_string(unmapped) + " unmapped";
    }
    return summary;
}

} // namespace pelto
