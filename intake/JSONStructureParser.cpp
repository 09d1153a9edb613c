#include "JSONStructureParser.h"

#include "DateRecognisers.h"
#include "engine/NameCollation.h"
#include "engine/Text.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <numeric>

namespace pelto {

namespace {

constexpr double sampleConfidence = 0.8;
constexpr double schemaPropertyConfidence = 0.9;
constexpr double schemaNonObjectConfidence = 0.3;

// ---------------------------------------------------------------------------------------
// Candidate texts

// Length in bytes of the White_Space character at `position`, or 0 when there is none.
// White_Space is the set a regular-expression "\s" matches.
std::size_t whitespaceLength(std::string_view text, std::size_t position) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto next = static_cast<int32_t>(position);
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) {
        return 0;
    }
    return static_cast<std::size_t>(next) - position;
}

// The text with trailing commas removed, or nothing when there is no trailing comma
// (so the common case copies nothing). Each whitespace run is scanned at most twice.
std::optional<std::string> cleanedOfTrailingCommas(std::string_view text) {
    std::optional<std::string> result;
    std::size_t copiedUpTo = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ',') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size()) {
            const std::size_t width = whitespaceLength(text, j);
            if (width == 0) {
                break;
            }
            j += width;
        }
        if (j < text.size() && (text[j] == ']' || text[j] == '}')) {
            if (!result) {
                result.emplace();
                result->reserve(text.size());
            }
            result->append(text.substr(copiedUpTo, i - copiedUpTo));
            copiedUpTo = j;
            i = j + 1;
        } else {
            ++i;
        }
    }
    if (result) {
        result->append(text.substr(copiedUpTo));
    }
    return result;
}

// The ordered, duplicate-free candidate list. Entries are views into the caller's text or
// into `storage`, which owns the cleaned forms (a deque never moves its elements).
class CandidateList {
public:
    explicit CandidateList(std::string_view input) {
        const std::string_view text = trimmed(input);
        if (text.empty()) {
            return;
        }
        add(text);
        if (auto fenced = fencedContent(text)) {
            add(*fenced);
        }
        const std::vector<std::string_view> snapshot = entries_;
        for (std::string_view entry : snapshot) {
            if (auto value = JSONStructureParser::firstBalancedValue(entry)) {
                add(*value);
            }
        }
    }

    const std::vector<std::string_view>& entries() const { return entries_; }

private:
    void add(std::string_view candidate) {
        candidate = trimmed(candidate);
        if (candidate.empty() || holds(candidate)) {
            return;
        }
        entries_.push_back(candidate);
        if (auto cleaned = cleanedOfTrailingCommas(candidate); cleaned && !holds(*cleaned)) {
            storage_.push_back(std::move(*cleaned));
            entries_.push_back(storage_.back());
        }
    }

    bool holds(std::string_view candidate) const {
        return std::find(entries_.begin(), entries_.end(), candidate) != entries_.end();
    }

    // The lines between an opening and a closing line that both start with three
    // backquotes (after spaces and tabs), joined by line feeds. Splitting at line feeds and
    // joining the inner lines again is the same as taking the text between the first and
    // the last line feed.
    static std::optional<std::string_view> fencedContent(std::string_view text) {
        const std::size_t firstBreak = text.find('\n');
        const std::size_t lastBreak = text.rfind('\n');
        if (firstBreak == std::string_view::npos || firstBreak == lastBreak) {
            return std::nullopt;
        }
        auto opensFence = [](std::string_view line) {
            const std::size_t start = line.find_first_not_of(" \t");
            return start != std::string_view::npos && line.substr(start).starts_with("```");
        };
        if (!opensFence(text.substr(0, firstBreak)) || !opensFence(text.substr(lastBreak + 1))) {
            return std::nullopt;
        }
        return text.substr(firstBreak + 1, lastBreak - firstBreak - 1);
    }

    std::vector<std::string_view> entries_;
    std::deque<std::string> storage_;
};

// ---------------------------------------------------------------------------------------
// Reading one candidate

enum class JSONType { null, boolean, integer, number, string, array, object };

std::string_view sourceTypeName(JSONType type) {
    switch (type) {
    case JSONType::null:
        return "null";
    case JSONType::boolean:
        return "boolean";
    case JSONType::integer:
        return "integer";
    case JSONType::number:
        return "number";
    case JSONType::string:
        return "string";
    case JSONType::array:
        return "array";
    case JSONType::object:
        break;
    }
    return "object";
}

// The kind a sample value gives; `text` is read only for strings.
FieldValueKind sampleKind(JSONType type, std::string_view text) {
    switch (type) {
    case JSONType::boolean:
        return FieldValueKind::boolean;
    case JSONType::integer:
        return FieldValueKind::integer;
    case JSONType::number:
        return FieldValueKind::decimal;
    case JSONType::string:
        if (isInternetDateTime(text)) {
            return FieldValueKind::dateTime;
        }
        return isCalendarDate(text) ? FieldValueKind::date : FieldValueKind::string;
    case JSONType::null:
    case JSONType::array:
    case JSONType::object:
        break;
    }
    return FieldValueKind::unknown;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return caseFolded(a) == caseFolded(b);
}

// Positions of records by name, for last-one-wins de-duplication of member names. Open
// addressing over stored hashes: a pasted object may hold hundreds of thousands of members,
// where a node-based map spends most of the reading time allocating and chasing nodes.
class NameIndex {
public:
    // The position of the record named `name`, or, when there is none, `next` (which the
    // caller must then fill) and true. `nameAt(position)` gives a stored record's name.
    template <class NameAt>
    std::pair<std::size_t, bool> findOrInsert(std::string_view name, std::size_t next,
                                              NameAt nameAt) {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::uint64_t hash = std::hash<std::string_view>()(name);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.position == 0) {
                slot = Slot{hash, next + 1};
                ++count_;
                return {next, true};
            }
            if (slot.hash == hash && nameAt(slot.position - 1) == name) {
                return {slot.position - 1, false};
            }
        }
    }

    void clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t position = 0; // record position + 1; 0 marks an empty slot
    };

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.position != 0) {
                std::size_t i = slot.hash & mask;
                while (slots_[i].position != 0) {
                    i = (i + 1) & mask;
                }
                slots_[i] = slot;
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// A SAX consumer that keeps only what the reader looks at: the top-level members with the
// JSON type of their values (plus the "type" text and the "properties" entries of a
// schema-like document), or, for a top-level array, the merged members of its object
// elements. Everything deeper is only counted, so memory does not grow with nesting and
// nothing here recurses. Duplicate member names: the last one wins, as in a parsed tree.
class ShapeCollector {
public:
    using json = nlohmann::json;

    enum class Top { none, scalar, object, array };

    struct Member {
        std::string name;
        JSONType type = JSONType::null;
        FieldValueKind kind = FieldValueKind::unknown;
        // Kept for the "type" member only (the schema-like test reads it).
        std::string text;
    };

    struct Property {
        std::string name;
        bool isObject = false;
        std::optional<std::string> type;
        std::optional<std::string> format;
    };

    struct MergedMember {
        std::string name;
        JSONType type = JSONType::null;
        FieldValueKind kind = FieldValueKind::unknown;
        bool stored = false;
        // The value the current record gives (the last one when a record repeats a name).
        JSONType pendingType = JSONType::null;
        FieldValueKind pendingKind = FieldValueKind::unknown;
        std::uint64_t pendingRecord = 0;
    };

    // SAX interface.
    bool null() { return value(JSONType::null, {}); }
    bool boolean(bool) { return value(JSONType::boolean, {}); }
    bool number_integer(json::number_integer_t) { return value(JSONType::integer, {}); }
    bool number_unsigned(json::number_unsigned_t) { return value(JSONType::integer, {}); }
    bool number_float(json::number_float_t, const json::string_t& written) {
        // An integer literal too large for 64 bits arrives here too; it is still an integer.
        const bool hasFraction = written.find_first_of(".eE") != json::string_t::npos;
        return value(hasFraction ? JSONType::number : JSONType::integer, {});
    }
    bool string(json::string_t& text) { return value(JSONType::string, text); }
    // Never produced by JSON text; present because the interface requires it.
    bool binary(json::binary_t&) { return value(JSONType::null, {}); }
    bool start_object(std::size_t) {
        value(JSONType::object, {});
        ++depth_;
        return true;
    }
    bool start_array(std::size_t) {
        value(JSONType::array, {});
        ++depth_;
        return true;
    }
    bool end_object() { return end(); }
    bool end_array() { return end(); }
    bool key(json::string_t& name) {
        if (depth_ < keys_.size()) {
            keys_[depth_] = name;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    Top top() const { return top_; }
    const std::vector<Member>& members() const { return members_; }
    const Member* member(std::string_view name) const {
        const auto found = std::find_if(members_.begin(), members_.end(),
                                        [&](const Member& member) { return member.name == name; });
        return found == members_.end() ? nullptr : &*found;
    }
    const std::vector<Property>& properties() const { return properties_; }
    const std::vector<MergedMember>& merged() const { return merged_; }
    std::uint64_t recordCount() const { return records_; }

private:
    // A value (or the start of a container) at the current depth.
    bool value(JSONType type, std::string_view text) {
        const std::size_t level = depth_;
        if (level == 0) {
            top_ = type == JSONType::object  ? Top::object
                   : type == JSONType::array ? Top::array
                                             : Top::scalar;
            return true;
        }
        if (top_ == Top::object) {
            objectValue(level, type, text);
        } else if (top_ == Top::array) {
            arrayValue(level, type, text);
        }
        return true;
    }

    void objectValue(std::size_t level, JSONType type, std::string_view text) {
        if (level == 1) {
            const std::string& name = keys_[1];
            const auto [position, inserted] = memberIndex_.findOrInsert(
                name, members_.size(), [&](std::size_t i) { return members_[i].name; });
            if (inserted) {
                members_.push_back(Member{name, {}, {}, {}});
            }
            Member& stored = members_[position];
            stored.type = type;
            stored.kind = sampleKind(type, text);
            stored.text = type == JSONType::string && name == "type" ? std::string(text) : "";
            if (type == JSONType::object && name == "properties") {
                properties_.clear();
                propertyIndex_.clear();
                inProperties_ = true;
            }
        } else if (level == 2 && inProperties_) {
            const std::string& name = keys_[2];
            const auto [position, inserted] = propertyIndex_.findOrInsert(
                name, properties_.size(), [&](std::size_t i) { return properties_[i].name; });
            if (inserted) {
                properties_.push_back(Property{name, false, {}, {}});
            }
            Property& stored = properties_[position];
            stored = Property{name, type == JSONType::object, {}, {}};
            if (type == JSONType::object) {
                currentProperty_ = position;
            }
        } else if (level == 3 && currentProperty_) {
            Property& property = properties_[*currentProperty_];
            const std::string& name = keys_[3];
            std::optional<std::string> textValue;
            if (type == JSONType::string) {
                textValue = std::string(text);
            }
            if (name == "type") {
                property.type = std::move(textValue);
            } else if (name == "format") {
                property.format = std::move(textValue);
            }
        }
    }

    void arrayValue(std::size_t level, JSONType type, std::string_view text) {
        if (level == 1) {
            if (type == JSONType::object) {
                ++records_;
                inRecord_ = true;
            }
        } else if (level == 2 && inRecord_) {
            const std::string& name = keys_[2];
            const auto [position, inserted] = mergedIndex_.findOrInsert(
                name, merged_.size(), [&](std::size_t i) { return merged_[i].name; });
            if (inserted) {
                merged_.push_back(MergedMember{name, {}, {}, false, {}, {}, 0});
            }
            MergedMember& entry = merged_[position];
            if (entry.pendingRecord != records_) {
                entry.pendingRecord = records_;
                touched_.push_back(position);
            }
            entry.pendingType = type;
            entry.pendingKind = sampleKind(type, text);
        }
    }

    bool end() {
        --depth_;
        if (depth_ == 2) {
            currentProperty_.reset();
        } else if (depth_ == 1) {
            inProperties_ = false;
            if (inRecord_) {
                mergeRecord();
                inRecord_ = false;
            }
        }
        return true;
    }

    // The first record that gives a name a known kind decides it; later records never
    // change a known kind.
    void mergeRecord() {
        for (std::size_t index : touched_) {
            MergedMember& entry = merged_[index];
            if (!entry.stored || (entry.kind == FieldValueKind::unknown &&
                                  entry.pendingKind != FieldValueKind::unknown)) {
                entry.type = entry.pendingType;
                entry.kind = entry.pendingKind;
                entry.stored = true;
            }
        }
        touched_.clear();
    }

    Top top_ = Top::none;
    std::size_t depth_ = 0;
    // The last key seen at depths 1 to 3; deeper keys are not needed.
    std::array<std::string, 4> keys_;

    std::vector<Member> members_;
    NameIndex memberIndex_;
    std::vector<Property> properties_;
    NameIndex propertyIndex_;
    bool inProperties_ = false;
    std::optional<std::size_t> currentProperty_;

    std::vector<MergedMember> merged_;
    NameIndex mergedIndex_;
    std::vector<std::size_t> touched_;
    std::uint64_t records_ = 0;
    bool inRecord_ = false;
};

FieldValueKind schemaKind(const std::optional<std::string>& type,
                          const std::optional<std::string>& format) {
    if (format && equalsIgnoringCase(*format, "date-time")) {
        return FieldValueKind::dateTime;
    }
    if (format && equalsIgnoringCase(*format, "date")) {
        return FieldValueKind::date;
    }
    if (!type) {
        return FieldValueKind::unknown;
    }
    static constexpr std::pair<std::string_view, FieldValueKind> typeKinds[] = {
        {"string", FieldValueKind::string},
        {"integer", FieldValueKind::integer},
        {"number", FieldValueKind::decimal},
        {"boolean", FieldValueKind::boolean}};
    const std::string folded = caseFolded(*type);
    for (const auto& [name, kind] : typeKinds) {
        if (folded == name) {
            return kind;
        }
    }
    return FieldValueKind::unknown;
}

bool isSchemaLike(const ShapeCollector& shape) {
    if (shape.members().empty()) {
        return false;
    }
    const auto* type = shape.member("type");
    const auto* properties = shape.member("properties");
    return type && type->type == JSONType::string && equalsIgnoringCase(type->text, "object") &&
           properties && properties->type == JSONType::object;
}

ParsedSchema schemaFromShape(const ShapeCollector& shape) {
    ParsedSchema schema;
    if (isSchemaLike(shape)) {
        schema.inputKind = ParsedInputKind::jsonSchemaLike;
        schema.fields.reserve(shape.properties().size());
        for (const auto& property : shape.properties()) {
            if (property.isObject) {
                schema.fields.push_back(
                    ParsedField::create(property.name, schemaKind(property.type, property.format),
                                        property.type, schemaPropertyConfidence));
            } else {
                schema.fields.push_back(ParsedField::create(property.name, FieldValueKind::unknown,
                                                            std::nullopt,
                                                            schemaNonObjectConfidence));
            }
        }
    } else {
        schema.inputKind = ParsedInputKind::jsonSample;
        schema.fields.reserve(shape.members().size());
        for (const auto& member : shape.members()) {
            schema.fields.push_back(ParsedField::create(member.name, member.kind,
                                                        std::string(sourceTypeName(member.type)),
                                                        sampleConfidence));
        }
    }
    sortFieldsByName(schema.fields);
    return schema;
}

Expected<ParsedSchema, JSONStructureParserError> readCandidate(std::string_view candidate) {
    ShapeCollector shape;
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(candidate.begin(), candidate.end(), &shape,
                                           nlohmann::json::input_format_t::json, true, false);
    } catch (const nlohmann::json::exception&) {
        parsed = false;
    }
    if (!parsed) {
        return unexpected(JSONStructureParserError::invalidJSON);
    }
    switch (shape.top()) {
    case ShapeCollector::Top::object:
        return schemaFromShape(shape);
    case ShapeCollector::Top::array: {
        if (shape.recordCount() == 0) {
            return unexpected(JSONStructureParserError::unsupportedTopLevel);
        }
        ParsedSchema schema;
        schema.inputKind = ParsedInputKind::jsonSample;
        schema.fields.reserve(shape.merged().size());
        for (const auto& member : shape.merged()) {
            schema.fields.push_back(ParsedField::create(member.name, member.kind,
                                                        std::string(sourceTypeName(member.type)),
                                                        sampleConfidence));
        }
        sortFieldsByName(schema.fields);
        return schema;
    }
    case ShapeCollector::Top::none:
    case ShapeCollector::Top::scalar:
        break;
    }
    return unexpected(JSONStructureParserError::unsupportedTopLevel);
}

} // namespace

// -----------------------------------------------------------------------------------------

Expected<ParsedSchema, JSONStructureParserError>
JSONStructureParser::parse(std::string_view text) const {
    if (text.size() > maxTextLength) {
        return unexpected(JSONStructureParserError::invalidJSON);
    }
    std::string repaired;
    if (!isValidUTF8(text)) {
        repaired = validUTF8(text);
        text = repaired;
    }
    const CandidateList candidates(text);
    Expected<ParsedSchema, JSONStructureParserError> result =
        unexpected(JSONStructureParserError::invalidJSON);
    for (std::string_view candidate : candidates.entries()) {
        result = readCandidate(candidate);
        if (result) {
            break;
        }
    }
    return result;
}

std::vector<std::string> JSONStructureParser::candidateTexts(std::string_view text) {
    if (text.size() > maxTextLength) {
        return {std::string()};
    }
    const CandidateList candidates(text);
    if (candidates.entries().empty()) {
        return {std::string()};
    }
    return {candidates.entries().begin(), candidates.entries().end()};
}

std::optional<std::string_view> JSONStructureParser::firstBalancedValue(std::string_view text) {
    const std::size_t start = text.find_first_of("{[");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const char opening = text[start];
    const char closing = opening == '{' ? '}' : ']';
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == opening) {
            ++depth;
        } else if (c == closing) {
            if (depth == 1) {
                return text.substr(start, i - start + 1);
            }
            --depth;
        }
    }
    return std::nullopt;
}

std::string JSONStructureParser::withoutTrailingCommas(std::string_view text) {
    auto cleaned = cleanedOfTrailingCommas(text);
    return cleaned ? std::move(*cleaned) : std::string(text);
}

void sortFieldsByName(std::vector<ParsedField>& fields, std::string_view locale) {
    if (fields.size() < 2) {
        return;
    }
    const NameCollation& collation = NameCollation::forLocale(locale);
    struct Entry {
        // The key's first eight bytes, big-endian, zero-padded: most comparisons end here.
        std::uint64_t prefix;
        std::size_t keyStart;
        std::size_t keyLength;
        std::size_t index;
    };
    std::string keys;
    std::vector<Entry> entries;
    entries.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t start = keys.size();
        collation.appendSortKey(fields[i].name, keys);
        std::uint64_t prefix = 0;
        for (std::size_t byte = 0; byte < 8; ++byte) {
            const std::size_t at = start + byte;
            prefix = prefix << 8 | (at < keys.size() ? static_cast<unsigned char>(keys[at]) : 0u);
        }
        entries.push_back(Entry{prefix, start, keys.size() - start, i});
    }
    const std::string_view allKeys = keys;
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const auto keyA = allKeys.substr(a.keyStart, a.keyLength);
        const auto keyB = allKeys.substr(b.keyStart, b.keyLength);
        if (keyA != keyB) {
            return keyA < keyB;
        }
        return fields[a.index].name < fields[b.index].name;
    });
    std::vector<ParsedField> sorted;
    sorted.reserve(fields.size());
    for (const Entry& entry : entries) {
        sorted.push_back(std::move(fields[entry.index]));
    }
    fields = std::move(sorted);
}

} // namespace pelto
