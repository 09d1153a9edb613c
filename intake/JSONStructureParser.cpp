#include "JSONStructureParser.h"

#include "DateRecognisers.h"
#include "SourceReader.h"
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
#include <unordered_map>

namespace pelto {

namespace {

// Fields read from sample objects or arrays get 0.8. In a schema-like document a property
// described by an object gets 0.9, and one whose entry is anything else gets 0.3.
constexpr double sampleConfidence = 0.8;
constexpr double schemaPropertyConfidence = 0.9;
constexpr double schemaNonObjectConfidence = 0.3;

// ---------------------------------------------------------------------------------------
// Candidate texts

// Length in bytes of the White_Space character at `position`, or 0 when there is none.
// White_Space is the set a regular-expression "\s" matches.
std::size_t whitespaceLength(std::string_view text, std::size_t position) {
    // U8_NEXT works on unsigned bytes with int32_t offsets, hence the casts; the text length must
    // fit in int32_t.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto next = static_cast<int32_t>(position);
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // U8_NEXT gives a negative code point for an ill-formed sequence, which counts here as no
    // whitespace and so ends a run.
    if (c < 0 || !u_isUWhiteSpace(c)) {
        return 0;
    }
    // The width is in bytes, not characters: a plain space gives 1, a no-break space 2 and an
    // ideographic space 3.
    return static_cast<std::size_t>(next) - position;
}

// The text with trailing commas removed, or nothing when there is no trailing comma
// (so the common case copies nothing). Each whitespace run is scanned at most twice.
std::optional<std::string> cleanedOfTrailingCommas(std::string_view text) {
    // For "[1, 2, ]" the comma at 5 is followed by a space and the bracket at 7. The text before
    // the comma, "[1, 2", is copied, copying resumes at 7, and the result is "[1, 2]". The
    // whitespace between comma and bracket goes too.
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
            // Copying resumes at the bracket itself, while the scan can go on behind it because a
            // bracket is not a comma.
            copiedUpTo = j;
            i = j + 1;
        } else {
            ++i;
        }
    }
    // The rest after the last removed comma is still uncopied, and holds at least the closing
    // bracket.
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
        // Blank input leaves the list empty; parse then keeps its initial invalidJSON, and
        // candidateTexts gives one empty string.
        if (text.empty()) {
            return;
        }
        add(text);
        if (auto fenced = fencedContent(text)) {
            add(*fenced);
        }
        // add appends to entries_, which would invalidate a loop running over it, so the loop uses
        // a copy. It also means that balanced values found here are not searched again. The copied
        // views stay valid while storage_ grows.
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
        // Comparison is by content, so a balanced value equal to the whole text is not read a
        // second time.
        if (candidate.empty() || holds(candidate)) {
            return;
        }
        entries_.push_back(candidate);
        // The text as written goes in before its cleaned form, so input that already parses is
        // read unchanged, even when one of its strings contains a comma followed by a bracket.
        if (auto cleaned = cleanedOfTrailingCommas(candidate); cleaned && !holds(*cleaned)) {
            storage_.push_back(std::move(*cleaned));
            // The view must be taken from the stored string, after the move: a short string keeps
            // its characters inside the object, so a view of the local one would dangle.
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
        // Two different line feeds are needed, one ending the opening line and one starting the
        // closing line. With the "```json" line, "{}" and "```", the breaks are at 7 and 10, and
        // the two characters from 8 on are returned.
        if (firstBreak == std::string_view::npos || firstBreak == lastBreak) {
            return std::nullopt;
        }
        auto opensFence = [](std::string_view line) {
            const std::size_t start = line.find_first_not_of(" \t");
            // Only the start of the line is tested, so a language tag after the backquotes is
            // accepted.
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
        // A date-time has at least 20 characters and a calendar date exactly 10, so at most one
        // test passes. A string such as "2023-02-30" fails both, since the day must exist, and
        // stays a string.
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
        // Keeping at least half of the slots empty guarantees that the probe loop below meets an
        // empty slot and ends. The first call grows the table from 0 to 16 slots; with 8 names
        // stored, the next call doubles it to 32.
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::uint64_t hash = std::hash<std::string_view>()(name);
        // Masking replaces a modulo and works because the slot count is a power of two: it starts
        // at 16 and only doubles.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.position == 0) {
                // The index refers to the record before it exists. The caller has to append it at
                // exactly this position before the next lookup, which is why callers pass the
                // current size of their vector as `next`.
                slot = Slot{hash, next + 1};
                ++count_;
                return {next, true};
            }
            // The stored hash screens out most different names cheaply; the name comparison then
            // decides, as two names can share a hash.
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

    // Entries are placed again from their stored hashes, without reading the names. They are known
    // to be distinct, so looking for an empty slot is enough.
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

// What the values at one place of a sample look like (the members of the objects found
// there, the elements of its arrays), merged over every value seen at that place.
struct Shape {
    JSONType type = JSONType::null;
    // A value other than null was seen; the first one decides `type` (an integer widens to a
    // number when a later value has a fraction).
    bool known = false;
    bool nullable = false;
    // The first kind other than unknown that a value here gave.
    FieldValueKind kind = FieldValueKind::unknown;
    // The kind all strings here share (dateTime, date), else string.
    std::uint64_t strings = 0;
    FieldValueKind stringKind = FieldValueKind::string;
    // Objects: how many were merged here; per member, in how many it occurred.
    std::uint64_t objects = 0;
    std::uint64_t seenIn = 0;
    std::uint64_t lastObject = 0;
    std::vector<std::pair<std::string, std::unique_ptr<Shape>>> members;
    NameIndex memberIndex;
    // Arrays: their elements merged.
    std::unique_ptr<Shape> element;

    // Merges one value; true when it is of the shape's own type (so its contents count).
    bool merge(JSONType valueType, std::string_view text) {
        if (valueType == JSONType::null) {
            nullable = true;
            return false;
        }
        if (!known) {
            type = valueType;
            known = true;
        } else if (type == JSONType::integer && valueType == JSONType::number) {
            type = JSONType::number;
        }
        const FieldValueKind valueKind = sampleKind(valueType, text);
        if (kind == FieldValueKind::unknown) {
            kind = valueKind;
        }
        if (valueType == JSONType::string) {
            noteString(valueKind);
        }
        return valueType == type || (type == JSONType::number && valueType == JSONType::integer);
    }

    // Whether every string here is a date-time, or every one a date, or neither.
    void noteString(FieldValueKind valueKind) {
        if (strings++ == 0) {
            stringKind = valueKind;
        } else if (stringKind != valueKind) {
            stringKind = FieldValueKind::string;
        }
    }

    Shape& member(const std::string& name) {
        const auto [position, inserted] = memberIndex.findOrInsert(
            name, members.size(), [&](std::size_t i) { return members[i].first; });
        if (inserted) {
            members.emplace_back(name, std::make_unique<Shape>());
        }
        Shape& shape = *members[position].second;
        // A name repeated in one object counts once.
        if (shape.lastObject != objects) {
            shape.lastObject = objects;
            ++shape.seenIn;
        }
        return shape;
    }
};

// The declaration a sample gives a place: its JSON type, null seen (nullable), and for
// objects and arrays their members and elements, to maxDeclarationDepth.
class SampleDeclarations {
public:
    FieldDeclaration of(const Shape& shape, const std::string& name, int depth) {
        FieldDeclaration declaration;
        if (shape.nullable) {
            declaration.isNullable = true;
        }
        if (!shape.known) {
            declaration.typeName = "null";
            return declaration;
        }
        declaration.typeName = std::string(sourceTypeName(shape.type));
        switch (shape.type) {
        case JSONType::boolean:
            declaration.kind = DeclaredKind::boolean;
            break;
        case JSONType::integer:
            declaration.kind = DeclaredKind::integer;
            break;
        case JSONType::number:
            declaration.kind = DeclaredKind::real;
            break;
        case JSONType::string:
            // Strings that all are internet date-times (which always carry their offset), or
            // all calendar dates, declare that.
            if (shape.stringKind == FieldValueKind::dateTime) {
                declaration.kind = DeclaredKind::dateTime;
                declaration.hasTimeZone = true;
            } else if (shape.stringKind == FieldValueKind::date) {
                declaration.kind = DeclaredKind::date;
            } else {
                declaration.kind = DeclaredKind::text;
            }
            break;
        case JSONType::null:
            break;
        case JSONType::array:
            declaration.kind = DeclaredKind::array;
            if (shape.element && depth < maxDeclarationDepth && take()) {
                declaration.items.push_back(field(*shape.element, name, depth + 1));
            }
            break;
        case JSONType::object:
            declaration.kind = DeclaredKind::object;
            if (depth < maxDeclarationDepth) {
                for (const auto& [memberName, member] : shape.members) {
                    if (!take()) {
                        break;
                    }
                    auto nested = field(*member, memberName, depth + 1);
                    nested.declaration.isOptional = member->seenIn < shape.objects;
                    declaration.fields.push_back(std::move(nested));
                }
            }
            break;
        }
        return declaration;
    }

private:
    ParsedField field(const Shape& shape, const std::string& name, int depth) {
        // Integers and numbers at one place are numbers.
        const FieldValueKind kind =
            shape.type == JSONType::number && shape.kind == FieldValueKind::integer
                ? FieldValueKind::decimal
                : shape.kind;
        auto field = ParsedField::create(
            name, kind, std::string(sourceTypeName(shape.known ? shape.type : JSONType::null)),
            sampleConfidence);
        field.declaration = of(shape, name, depth);
        return field;
    }

    bool take() {
        if (budget_ == 0) {
            return false;
        }
        --budget_;
        return true;
    }

    std::size_t budget_ = maxNestedFields;
};

// A SAX consumer that keeps only what the reader looks at: the top-level members with the
// JSON type of their values (plus the "type" text of a schema-like document), or, for a
// top-level array, the merged members of its object elements; and the merged shape of
// every object and array below them, to maxDeclarationDepth. Anything deeper is only
// counted, so memory does not grow with nesting and nothing here recurses. Duplicate member
// names: the last one wins, as in a parsed tree.
class ShapeCollector {
public:
    using json = nlohmann::json;

    // Stays none until the first value arrives; the value at depth 0 then sets it.
    enum class Top { none, scalar, object, array };

    struct Member {
        std::string name;
        JSONType type = JSONType::null;
        FieldValueKind kind = FieldValueKind::unknown;
        // Kept for the "type" member only (the schema-like test reads it).
        std::string text;
        // The contents of an object or array value.
        std::unique_ptr<Shape> shape;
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
        // Every value of the member merged, for its declaration.
        Shape shape;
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
        if (entered_) {
            ++entered_->objects;
        }
        enter(entered_);
        return true;
    }
    bool start_array(std::size_t) {
        value(JSONType::array, {});
        enter(entered_);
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
    const std::vector<MergedMember>& merged() const { return merged_; }
    std::uint64_t recordCount() const { return records_; }

private:
    // A value (or the start of a container) at the current depth. A container whose
    // contents are merged is left in `entered_`. Always true: reading goes on.
    bool value(JSONType type, std::string_view text) {
        const std::size_t level = depth_;
        entered_ = nullptr;
        if (level == 0) {
            top_ = type == JSONType::object  ? Top::object
                   : type == JSONType::array ? Top::array
                                             : Top::scalar;
            return true;
        }
        if (top_ == Top::object && level == 1) {
            objectValue(type, text);
        } else if (top_ == Top::array && level <= 2) {
            arrayValue(level, type, text);
        } else if (Shape* parent = level < shapes_.size() ? shapes_[level] : nullptr) {
            Shape& shape = parent->type == JSONType::object ? parent->member(keys_[level])
                           : parent->element                ? *parent->element
                                             : *(parent->element = std::make_unique<Shape>());
            if (shape.merge(type, text)) {
                entered_ = &shape;
            }
        }
        if (level >= maxDeclarationDepth) {
            entered_ = nullptr;
        }
        return true;
    }

    void objectValue(JSONType type, std::string_view text) {
        const std::string& name = keys_[1];
        const auto [position, inserted] = memberIndex_.findOrInsert(
            name, members_.size(), [&](std::size_t i) { return members_[i].name; });
        if (inserted) {
            members_.push_back(Member{name, {}, {}, {}, {}});
        }
        Member& stored = members_[position];
        stored.type = type;
        stored.kind = sampleKind(type, text);
        stored.text = type == JSONType::string && name == "type" ? std::string(text) : "";
        stored.shape.reset();
        if (type == JSONType::object || type == JSONType::array) {
            stored.shape = std::make_unique<Shape>();
            stored.shape->merge(type, text);
            entered_ = stored.shape.get();
        }
    }

    void arrayValue(std::size_t level, JSONType type, std::string_view text) {
        if (level == 1) {
            if (type == JSONType::object) {
                ++records_;
                inRecord_ = true;
            }
        } else if (inRecord_) {
            const std::string& name = keys_[2];
            const auto [position, inserted] = mergedIndex_.findOrInsert(
                name, merged_.size(), [&](std::size_t i) { return merged_[i].name; });
            if (inserted) {
                merged_.emplace_back();
                merged_.back().name = name;
            }
            MergedMember& entry = merged_[position];
            if (entry.pendingRecord != records_) {
                entry.pendingRecord = records_;
                touched_.push_back(position);
                ++entry.shape.seenIn;
            }
            entry.pendingType = type;
            entry.pendingKind = sampleKind(type, text);
            if (entry.shape.merge(type, text)) {
                entered_ = &entry.shape;
            }
        }
    }

    void enter(Shape* shape) {
        ++depth_;
        if (depth_ < shapes_.size()) {
            shapes_[depth_] = shape;
        }
    }

    bool end() {
        if (depth_ < shapes_.size()) {
            shapes_[depth_] = nullptr;
        }
        --depth_;
        if (depth_ == 1 && inRecord_) {
            mergeRecord();
            inRecord_ = false;
        }
        return true;
    }

    // The first record that gives a name a known kind decides it; later records never
    // change a known kind.
    void mergeRecord() {
        for (std::size_t index : touched_) {
            MergedMember& entry = merged_[index];
            // For [{"a": null}, {"a": 3}, {"a": "x"}] the first record stores null with an unknown
            // kind, the second replaces it with integer, and the third changes nothing. Type and
            // kind change together, so the source type belongs to the value that gave the kind.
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
    // The last key seen at each depth up to the deepest declared one.
    std::vector<std::string> keys_ = std::vector<std::string>(maxDeclarationDepth + 3);
    // The shape that the container open at each depth merges into (null: not merged).
    std::vector<Shape*> shapes_ = std::vector<Shape*>(maxDeclarationDepth + 3, nullptr);
    Shape* entered_ = nullptr;

    std::vector<Member> members_;
    NameIndex memberIndex_;

    std::vector<MergedMember> merged_;
    NameIndex mergedIndex_;
    // Positions in merged_ that the current record gave a value for. A merge visits these alone,
    // so its cost follows the record and not the number of names seen so far.
    std::vector<std::size_t> touched_;
    std::uint64_t records_ = 0;
    bool inRecord_ = false;
};

FieldValueKind schemaKind(const std::optional<std::string>& type,
                          const std::optional<std::string>& format) {
    // The format is tested before the type and wins over it: type "string" with format "date"
    // gives date, even if the type is missing. Formats other than these two fall through to the
    // type.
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
    // Types outside the table, such as "array" or "object", have no field kind.
    return FieldValueKind::unknown;
}

// ---------------------------------------------------------------------------------------
// Schema documents

using OrderedJSON = nlohmann::ordered_json;

// A JSON Schema or OpenAPI document read as a tree, with `$ref`s within the document
// ("#/definitions/…", "#/$defs/…", "#/components/schemas/…", any local pointer) followed
// and `allOf` parts merged. References met again while being followed are named without
// their contents, so cycles end; nesting stops at maxDeclarationDepth.
class SchemaDocument {
public:
    explicit SchemaDocument(const OrderedJSON& root)
        : root_(root) {}

    // A schema with its `$ref` and `allOf` merged into one object (the schema's own members
    // win over its target's; later `allOf` parts over earlier ones; "properties" and
    // "required" are joined), and what it says beyond that.
    struct Resolved {
        OrderedJSON schema = OrderedJSON::object();
        // The last path segment of the first reference followed ("Address").
        std::optional<std::string> reference;
        // An `anyOf` / `oneOf` alternative is {"type": "null"}.
        bool nullable = false;
        // The schemas the references led to, which the nested fields must not enter again.
        std::vector<const OrderedJSON*> targets;
    };

    Resolved resolve(const OrderedJSON& schema, int depth) {
        Resolved resolved;
        if (!schema.is_object() || depth > maxDeclarationDepth) {
            return resolved;
        }
        if (const auto ref = schema.find("$ref"); ref != schema.end() && ref->is_string()) {
            const std::string& pointer = ref->get_ref<const std::string&>();
            resolved.reference = lastSegment(pointer);
            const OrderedJSON* target = this->target(pointer);
            if (target && depth < maxDeclarationDepth && expansions_ > 0 &&
                std::find(visiting_.begin(), visiting_.end(), target) == visiting_.end() &&
                nodeCount(*target) <= expansionNodes_) {
                --expansions_;
                expansionNodes_ -= nodeCount(*target);
                visiting_.push_back(target);
                Resolved inner = resolve(*target, depth + 1);
                visiting_.pop_back();
                resolved.schema = std::move(inner.schema);
                resolved.nullable = inner.nullable;
                resolved.targets = std::move(inner.targets);
                resolved.targets.push_back(target);
            } else if (target && target->is_object()) {
                // A schema met again inside itself: only its type, without its contents.
                if (const auto type = target->find("type"); type != target->end()) {
                    resolved.schema["type"] = *type;
                }
            }
        }
        if (const auto parts = schema.find("allOf"); parts != schema.end() && parts->is_array()) {
            for (const auto& part : *parts) {
                Resolved inner = resolve(part, depth + 1);
                merge(resolved.schema, inner.schema);
                resolved.nullable = resolved.nullable || inner.nullable;
                resolved.targets.insert(resolved.targets.end(), inner.targets.begin(),
                                        inner.targets.end());
                if (!resolved.reference) {
                    resolved.reference = inner.reference;
                }
            }
        }
        for (const char* keyword : {"anyOf", "oneOf"}) {
            const auto alternatives = schema.find(keyword);
            if (alternatives == schema.end() || !alternatives->is_array()) {
                continue;
            }
            // Only the common form "one schema, or null" declares the one schema.
            std::vector<const OrderedJSON*> others;
            for (const auto& alternative : *alternatives) {
                const auto type =
                    alternative.is_object() ? alternative.find("type") : alternative.end();
                if (type != alternative.end() && *type == "null") {
                    resolved.nullable = true;
                } else {
                    others.push_back(&alternative);
                }
            }
            if (others.size() == 1) {
                Resolved inner = resolve(*others.front(), depth + 1);
                merge(resolved.schema, inner.schema);
                resolved.nullable = resolved.nullable || inner.nullable;
                resolved.targets.insert(resolved.targets.end(), inner.targets.begin(),
                                        inner.targets.end());
                if (!resolved.reference) {
                    resolved.reference = inner.reference;
                }
            }
        }
        if (resolved.schema.empty()) {
            resolved.schema = schema;
        } else {
            merge(resolved.schema, schema);
        }
        for (const char* keyword : {"$ref", "allOf", "anyOf", "oneOf"}) {
            resolved.schema.erase(keyword);
        }
        return resolved;
    }

    // The schema a pointer within the document names, or null; each pointer is followed
    // once (an object's lookup is a linear search, and documents repeat their references).
    const OrderedJSON* target(std::string_view pointer) {
        const auto [entry, inserted] = targets_.try_emplace(std::string(pointer), nullptr);
        if (inserted) {
            entry->second = follow(pointer);
        }
        return entry->second;
    }

    const OrderedJSON* follow(std::string_view pointer) const {
        if (!pointer.starts_with('#')) {
            return nullptr;
        }
        pointer.remove_prefix(1);
        const OrderedJSON* node = &root_;
        while (!pointer.empty()) {
            if (pointer.front() != '/') {
                return nullptr;
            }
            pointer.remove_prefix(1);
            const std::size_t end = std::min(pointer.find('/'), pointer.size());
            const std::string segment = unescaped(pointer.substr(0, end));
            pointer.remove_prefix(end);
            if (node->is_object()) {
                const auto found = node->find(segment);
                if (found == node->end()) {
                    return nullptr;
                }
                node = &*found;
            } else if (node->is_array() && !segment.empty() &&
                       segment.find_first_not_of("0123456789") == std::string::npos &&
                       segment.size() < 10 && std::stoul(segment) < node->size()) {
                node = &(*node)[std::stoul(segment)];
            } else {
                return nullptr;
            }
        }
        return node;
    }

    // The declaration of one property's schema; `name` names array items.
    FieldDeclaration declaration(const Resolved& resolved, const std::string& name, int depth) {
        FieldDeclaration declaration;
        const OrderedJSON& schema = resolved.schema;
        declaration.typeReference = resolved.reference;
        bool nullable = resolved.nullable;
        if (const auto flag = schema.find("nullable");
            flag != schema.end() && flag->is_boolean() && flag->get<bool>()) {
            nullable = true; // OpenAPI 3.0
        }
        std::vector<std::string> types;
        if (const auto type = schema.find("type"); type != schema.end()) {
            if (type->is_string()) {
                types.push_back(type->get<std::string>());
            } else if (type->is_array()) {
                for (const auto& entry : *type) {
                    if (entry.is_string()) {
                        types.push_back(entry.get<std::string>());
                    }
                }
            }
        }
        std::vector<std::string> nonNull;
        for (const auto& type : types) {
            if (caseFolded(type) == "null") {
                nullable = true;
            } else {
                nonNull.push_back(type);
            }
        }
        if (nonNull.size() == 1) {
            declaration.typeName = lowercased(nonNull.front());
            declaration.kind = kindOfType(*declaration.typeName);
        } else if (nonNull.size() > 1) {
            declaration.kind = DeclaredKind::json;
        } else if (schema.contains("properties")) {
            declaration.kind = DeclaredKind::object;
        } else if (schema.contains("items")) {
            declaration.kind = DeclaredKind::array;
        }
        readValues(schema, declaration, nullable);
        // Without a type the enumeration's values tell the kind, else any JSON value fits;
        // a reference that could not be followed says nothing.
        if (types.empty() && declaration.kind == DeclaredKind::none &&
            !(schema.empty() && resolved.reference)) {
            declaration.kind = kindOfValues(schema);
        }
        if (const auto format = schema.find("format");
            format != schema.end() && format->is_string()) {
            declaration.format = format->get<std::string>();
            applyFormat(declaration);
        }
        readBounds(schema, declaration);
        if (const auto pattern = schema.find("pattern");
            pattern != schema.end() && pattern->is_string()) {
            declaration.pattern = pattern->get<std::string>();
        }
        if (const auto value = schema.find("default"); value != schema.end()) {
            declaration.defaultValue =
                value->dump(-1, ' ', false, OrderedJSON::error_handler_t::replace);
        }
        if (nullable) {
            declaration.isNullable = true;
        }
        if (depth >= maxDeclarationDepth) {
            return declaration;
        }
        // The schemas this one was reached through stay entered while its members are read:
        // a member referring back to one of them is named without its contents.
        const std::size_t entered = visiting_.size();
        visiting_.insert(visiting_.end(), resolved.targets.begin(), resolved.targets.end());
        if (const auto properties = schema.find("properties");
            properties != schema.end() && properties->is_object()) {
            declaration.fields = fields(*properties, requiredNames(schema), depth + 1);
        }
        const OrderedJSON* items = nullptr;
        for (const char* keyword : {"items", "prefixItems"}) {
            if (const auto found = schema.find(keyword); !items && found != schema.end()) {
                if (found->is_object()) {
                    items = &*found;
                } else if (found->is_array() && !found->empty() && found->front().is_object()) {
                    items = &found->front(); // a tuple: its first element
                }
            }
        }
        if (items && budget_ > 0) {
            --budget_;
            declaration.items.push_back(field(name, *items, depth + 1));
        }
        visiting_.resize(entered);
        return declaration;
    }

    // The fields of the document's object schema, which its members may refer to ("#").
    std::vector<ParsedField> objectFields(const OrderedJSON& schema) {
        visiting_.push_back(&schema);
        const Resolved resolved = resolve(schema, 0);
        visiting_.insert(visiting_.end(), resolved.targets.begin(), resolved.targets.end());
        std::vector<ParsedField> result;
        if (const auto properties = resolved.schema.find("properties");
            properties != resolved.schema.end() && properties->is_object()) {
            result = fields(*properties, requiredNames(resolved.schema), 1);
        }
        visiting_.clear();
        return result;
    }

    // One field per property, in the document's order, with "required" applied.
    std::vector<ParsedField> fields(const OrderedJSON& properties,
                                    const std::vector<std::string>& required, int depth) {
        std::vector<ParsedField> result;
        for (const auto& [name, property] : properties.items()) {
            // The document's own properties are all read; the budget bounds nested ones.
            if (depth > 1) {
                if (budget_ == 0) {
                    break;
                }
                --budget_;
            }
            result.push_back(field(name, property, depth));
            applyRequired(result.back().declaration, required, name);
        }
        return result;
    }

    // A property as a field: kind and source type by the property's own "type" text and
    // "format"; what its references, type lists and the rest state is in its declaration.
    ParsedField field(const std::string& name, const OrderedJSON& property, int depth) {
        if (!property.is_object()) {
            return ParsedField::create(name, FieldValueKind::unknown, std::nullopt,
                                       schemaNonObjectConfidence);
        }
        const auto type = stringMember(property, "type");
        auto field = ParsedField::create(name, schemaKind(type, stringMember(property, "format")),
                                         type, schemaPropertyConfidence);
        field.declaration = declaration(resolve(property, depth), name, depth);
        return field;
    }

    static std::vector<std::string> requiredNames(const OrderedJSON& schema) {
        std::vector<std::string> names;
        if (const auto required = schema.find("required");
            required != schema.end() && required->is_array()) {
            for (const auto& entry : *required) {
                if (entry.is_string()) {
                    names.push_back(entry.get<std::string>());
                }
            }
        }
        return names;
    }

    // A required property must be present and (unless its type admits null) not null; the
    // others may be left out.
    static void applyRequired(FieldDeclaration& declaration,
                              const std::vector<std::string>& required, const std::string& name) {
        if (std::find(required.begin(), required.end(), name) != required.end()) {
            if (!declaration.isNullable) {
                declaration.isNullable = false;
            }
        } else {
            declaration.isOptional = true;
        }
    }

    static std::optional<std::string> stringMember(const OrderedJSON& schema, const char* key) {
        const auto found = schema.find(key);
        if (found == schema.end() || !found->is_string()) {
            return std::nullopt;
        }
        return found->get<std::string>();
    }

private:
    static std::string unescaped(std::string_view segment) {
        std::string text;
        for (std::size_t i = 0; i < segment.size(); ++i) {
            if (segment[i] == '~' && i + 1 < segment.size() &&
                (segment[i + 1] == '0' || segment[i + 1] == '1')) {
                text.push_back(segment[++i] == '0' ? '~' : '/');
            } else {
                text.push_back(segment[i]);
            }
        }
        return text;
    }

    static std::optional<std::string> lastSegment(std::string_view pointer) {
        const std::size_t slash = pointer.rfind('/');
        if (slash == std::string_view::npos || slash + 1 == pointer.size()) {
            return std::nullopt;
        }
        return unescaped(pointer.substr(slash + 1));
    }

    // Later members over earlier ones; "properties" joined member by member, "required"
    // joined as a set.
    static void merge(OrderedJSON& into, const OrderedJSON& from) {
        for (const auto& [key, value] : from.items()) {
            const auto existing = into.find(key);
            if (existing != into.end() && key == "properties" && existing->is_object() &&
                value.is_object()) {
                // Looked up by a hash: an object's own lookup is a linear search.
                auto& members = static_cast<OrderedJSON::object_t::Container&>(
                    existing->get_ref<OrderedJSON::object_t&>());
                std::unordered_map<std::string, std::size_t> positions;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    positions.try_emplace(members[i].first, i);
                }
                for (const auto& [name, property] : value.items()) {
                    if (const auto found = positions.find(name); found != positions.end()) {
                        members[found->second].second = property;
                    } else {
                        positions.emplace(name, members.size());
                        members.emplace_back(name, property);
                    }
                }
            } else if (existing != into.end() && key == "required" && existing->is_array() &&
                       value.is_array()) {
                for (const auto& name : value) {
                    if (std::find(existing->begin(), existing->end(), name) == existing->end()) {
                        existing->push_back(name);
                    }
                }
            } else {
                into[key] = value;
            }
        }
    }

    static DeclaredKind kindOfType(std::string_view type) {
        static constexpr std::pair<std::string_view, DeclaredKind> kinds[] = {
            {"string", DeclaredKind::text},   {"integer", DeclaredKind::integer},
            {"number", DeclaredKind::real},   {"boolean", DeclaredKind::boolean},
            {"object", DeclaredKind::object}, {"array", DeclaredKind::array}};
        for (const auto& [name, kind] : kinds) {
            if (type == name) {
                return kind;
            }
        }
        return DeclaredKind::none;
    }

    // A schema without a type: the kind its enumeration's values share, else any JSON.
    static DeclaredKind kindOfValues(const OrderedJSON& schema) {
        std::optional<DeclaredKind> kind;
        auto note = [&](const OrderedJSON& value) {
            DeclaredKind of = value.is_string()           ? DeclaredKind::text
                              : value.is_number_integer() ? DeclaredKind::integer
                              : value.is_number()         ? DeclaredKind::real
                              : value.is_boolean()        ? DeclaredKind::boolean
                                                          : DeclaredKind::json;
            if (value.is_null()) {
                return;
            }
            kind = !kind || *kind == of ? of : DeclaredKind::json;
        };
        if (const auto values = schema.find("enum"); values != schema.end() && values->is_array()) {
            for (const auto& value : *values) {
                note(value);
            }
        }
        if (const auto value = schema.find("const"); value != schema.end()) {
            note(*value);
        }
        return kind.value_or(DeclaredKind::json);
    }

    static std::string valueText(const OrderedJSON& value) {
        return value.is_string()
                   ? value.get<std::string>()
                   : value.dump(-1, ' ', false, OrderedJSON::error_handler_t::replace);
    }

    // "enum" and "const" as value texts; a null among them makes the field nullable.
    static void readValues(const OrderedJSON& schema, FieldDeclaration& declaration,
                           bool& nullable) {
        auto add = [&](const OrderedJSON& value) {
            if (value.is_null()) {
                nullable = true;
                return;
            }
            std::string text = valueText(value);
            if (std::find(declaration.enumValues.begin(), declaration.enumValues.end(), text) ==
                declaration.enumValues.end()) {
                declaration.enumValues.push_back(std::move(text));
            }
        };
        if (const auto value = schema.find("const"); value != schema.end()) {
            add(*value);
        } else if (const auto values = schema.find("enum");
                   values != schema.end() && values->is_array()) {
            for (const auto& value : *values) {
                add(value);
            }
        }
    }

    // Formats that name a kind of their own; the others ("email", "uri", "hostname", …) stay
    // text with their format stated.
    static void applyFormat(FieldDeclaration& declaration) {
        if (declaration.kind != DeclaredKind::text && declaration.kind != DeclaredKind::none) {
            return;
        }
        const std::string format = caseFolded(*declaration.format);
        if (format == "date") {
            declaration.kind = DeclaredKind::date;
        } else if (format == "date-time") {
            declaration.kind = DeclaredKind::dateTime;
            declaration.hasTimeZone = true;
        } else if (format == "time") {
            // RFC 3339 full-time: with its offset.
            declaration.kind = DeclaredKind::time;
            declaration.hasTimeZone = true;
        } else if (format == "uuid") {
            declaration.kind = DeclaredKind::uuid;
        } else if (format == "ipv4" || format == "ipv6") {
            declaration.kind = DeclaredKind::ipAddress;
        }
    }

    static std::optional<double> number(const OrderedJSON& schema, const char* key) {
        const auto found = schema.find(key);
        if (found == schema.end() || !found->is_number()) {
            return std::nullopt;
        }
        return found->get<double>();
    }

    static std::optional<std::int64_t> count(const OrderedJSON& schema, const char* key) {
        const auto value = number(schema, key);
        if (!value || *value < 0 || *value > 9.0e18) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(*value);
    }

    // Bounds in both forms: Draft 4's boolean "exclusiveMinimum" beside "minimum", and
    // Draft 6's number "exclusiveMinimum" of its own (the tighter of the two bounds holds).
    static void readBounds(const OrderedJSON& schema, FieldDeclaration& declaration) {
        declaration.minimum = number(schema, "minimum");
        declaration.maximum = number(schema, "maximum");
        auto exclusive = [&](const char* key, std::optional<double>& bound, bool& flag,
                             bool lower) {
            const auto found = schema.find(key);
            if (found == schema.end()) {
                return;
            }
            if (found->is_boolean()) {
                flag = bound && found->get<bool>();
            } else if (found->is_number()) {
                const double value = found->get<double>();
                if (!bound || (lower ? value >= *bound : value <= *bound)) {
                    bound = value;
                    flag = true;
                }
            }
        };
        exclusive("exclusiveMinimum", declaration.minimum, declaration.exclusiveMinimum, true);
        exclusive("exclusiveMaximum", declaration.maximum, declaration.exclusiveMaximum, false);
        declaration.minLength = count(schema, "minLength");
        declaration.maxLength = count(schema, "maxLength");
        declaration.minItems = count(schema, "minItems");
        declaration.maxItems = count(schema, "maxItems");
        if (const auto unique = schema.find("uniqueItems");
            unique != schema.end() && unique->is_boolean()) {
            declaration.uniqueItems = unique->get<bool>();
        }
        if (const auto step = number(schema, "multipleOf"); step && *step > 0) {
            declaration.multipleOf = step;
        }
    }

    // How many values a schema holds, counted once per schema: following a reference copies
    // its target.
    std::size_t nodeCount(const OrderedJSON& schema) {
        const auto [entry, inserted] = nodeCounts_.try_emplace(&schema, 0);
        if (inserted) {
            std::vector<const OrderedJSON*> pending{&schema};
            while (!pending.empty()) {
                const OrderedJSON* node = pending.back();
                pending.pop_back();
                ++entry->second;
                if (node->is_structured()) {
                    for (const auto& child : *node) {
                        pending.push_back(&child);
                    }
                }
            }
        }
        return entry->second;
    }

    const OrderedJSON& root_;
    std::unordered_map<std::string, const OrderedJSON*> targets_;
    std::unordered_map<const OrderedJSON*, std::size_t> nodeCounts_;
    // A large schema referred to by many properties would be copied for each: this bounds the
    // values copied in all.
    std::size_t expansionNodes_ = std::size_t(16) << 20;
    std::vector<const OrderedJSON*> visiting_;
    std::size_t budget_ = maxNestedFields;
    // Schemas whose allOf parts refer to the same schema twice, level after level, expand
    // without making fields: this bounds how often references are followed.
    std::size_t expansions_ = maxNestedFields;
};

// Builds a document's tree in one pass without recursion. Members are appended in document
// order (a repeated name keeps its first place and takes the last value, as a parsed tree
// does), found by a hash once an object has many. Values nested deeper than `maxDepth` are
// kept as null, so copying, writing and destroying the tree never recurse further.
class OrderedTreeBuilder {
public:
    using json = nlohmann::json;
    static constexpr std::size_t maxDepth = 4 * maxDeclarationDepth;

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(json::number_integer_t value) { return add(value); }
    bool number_unsigned(json::number_unsigned_t value) { return add(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(value); }
    bool string(json::string_t& value) { return add(std::move(value)); }
    bool binary(json::binary_t&) { return add(nullptr); }
    bool start_object(std::size_t) { return open(OrderedJSON::object()); }
    bool start_array(std::size_t) { return open(OrderedJSON::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& name) {
        if (skipped_ == 0) {
            key_ = std::move(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    OrderedJSON& root() { return root_; }

private:
    struct Frame {
        OrderedJSON* node;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> positions;
    };

    // Places a value in the open container (or as the root); the place it took, or null when
    // it lies too deep.
    template <class Value> OrderedJSON* place(Value&& value) {
        if (skipped_ > 0) {
            return nullptr;
        }
        if (frames_.empty()) {
            root_ = OrderedJSON(std::forward<Value>(value));
            return &root_;
        }
        Frame& frame = frames_.back();
        if (frame.node->is_array()) {
            auto& elements = frame.node->get_ref<OrderedJSON::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        auto& members = static_cast<OrderedJSON::object_t::Container&>(
            frame.node->get_ref<OrderedJSON::object_t&>());
        std::optional<std::size_t> existing;
        if (frame.positions) {
            if (const auto found = frame.positions->find(key_); found != frame.positions->end()) {
                existing = found->second;
            }
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == key_) {
                    existing = i;
                    break;
                }
            }
        }
        if (existing) {
            members[*existing].second = OrderedJSON(std::forward<Value>(value));
            return &members[*existing].second;
        }
        if (!frame.positions && members.size() >= 8) {
            frame.positions = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i) {
                frame.positions->emplace(members[i].first, i);
            }
        }
        if (frame.positions) {
            frame.positions->emplace(key_, members.size());
        }
        members.emplace_back(std::move(key_), std::forward<Value>(value));
        return &members.back().second;
    }

    template <class Value> bool add(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }

    bool open(OrderedJSON container) {
        if (skipped_ > 0) {
            ++skipped_;
            return true;
        }
        if (frames_.size() >= maxDepth) {
            place(nullptr);
            skipped_ = 1;
            return true;
        }
        frames_.push_back(Frame{place(std::move(container)), nullptr});
        return true;
    }

    bool close() {
        if (skipped_ > 0) {
            --skipped_;
        } else {
            frames_.pop_back();
        }
        return true;
    }

    OrderedJSON root_;
    std::vector<Frame> frames_;
    std::string key_;
    // Containers open below the deepest kept level.
    std::size_t skipped_ = 0;
};

// Every "$ref" string below `node`, without recursion.
void collectReferences(const OrderedJSON& node, std::vector<std::string>& references) {
    std::vector<const OrderedJSON*> pending{&node};
    while (!pending.empty()) {
        const OrderedJSON* current = pending.back();
        pending.pop_back();
        if (current->is_object()) {
            for (const auto& [key, value] : current->items()) {
                if (key == "$ref" && value.is_string()) {
                    references.push_back(value.get<std::string>());
                } else if (value.is_structured()) {
                    pending.push_back(&value);
                }
            }
        } else if (current->is_array()) {
            for (const auto& value : *current) {
                if (value.is_structured()) {
                    pending.push_back(&value);
                }
            }
        }
    }
}

// The object schema a document describes: the document itself when it has "properties";
// the target of its top-level "$ref"; or, for an OpenAPI document (components.schemas), the
// first schema in document order that no other schema refers to (the root of the
// document's types; the first schema when every one is referred to), among those with
// "properties" after their references are followed.
const OrderedJSON* documentSchema(const OrderedJSON& root, SchemaDocument& document) {
    if (!root.is_object()) {
        return nullptr;
    }
    if (root.contains("properties")) {
        return &root;
    }
    if (const auto ref = root.find("$ref"); ref != root.end() && ref->is_string()) {
        return document.target(ref->get<std::string>());
    }
    const auto components = root.find("components");
    if (components == root.end() || !components->is_object()) {
        return nullptr;
    }
    const auto schemas = components->find("schemas");
    if (schemas == components->end() || !schemas->is_object()) {
        return nullptr;
    }
    std::vector<const OrderedJSON*> candidates;
    std::vector<const OrderedJSON*> referred;
    for (const auto& [name, schema] : schemas->items()) {
        if (document.resolve(schema, 0).schema.contains("properties")) {
            candidates.push_back(&schema);
        }
        std::vector<std::string> references;
        collectReferences(schema, references);
        for (const auto& reference : references) {
            const OrderedJSON* target = document.target(reference);
            if (target && target != &schema) {
                referred.push_back(target);
            }
        }
    }
    for (const OrderedJSON* candidate : candidates) {
        if (std::find(referred.begin(), referred.end(), candidate) == referred.end()) {
            return candidate;
        }
    }
    return candidates.empty() ? nullptr : candidates.front();
}

// A schema document's fields: one per property of its object schema, sorted by name.
std::optional<ParsedSchema> readSchemaDocument(std::string_view candidate) {
    OrderedTreeBuilder builder;
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(candidate.begin(), candidate.end(), &builder,
                                           nlohmann::json::input_format_t::json, true, false);
    } catch (const nlohmann::json::exception&) {
        parsed = false;
    }
    if (!parsed) {
        return std::nullopt;
    }
    const OrderedJSON& root = builder.root();
    SchemaDocument document(root);
    const OrderedJSON* schema = documentSchema(root, document);
    if (!schema) {
        return std::nullopt;
    }
    if (schema != &root && !document.resolve(*schema, 0).schema.contains("properties")) {
        return std::nullopt;
    }
    ParsedSchema result;
    result.inputKind = ParsedInputKind::jsonSchemaLike;
    result.fields = document.objectFields(*schema);
    sortFieldsByName(result.fields);
    return result;
}

// Both marks are required. A sample record that merely has a "type" member with the text "object"
// is still read as a sample unless it also holds an object named "properties".
bool isSchemaLike(const ShapeCollector& shape) {
    if (shape.members().empty()) {
        return false;
    }
    const auto* type = shape.member("type");
    const auto* properties = shape.member("properties");
    return type && type->type == JSONType::string && equalsIgnoringCase(type->text, "object") &&
           properties && properties->type == JSONType::object;
}

// A document that describes its types elsewhere in itself: a top-level "$ref" beside
// "definitions" or "$defs", or OpenAPI's "components" (with "openapi" or "swagger", or alone).
bool mayDescribeSchemas(const ShapeCollector& shape) {
    auto isA = [&](const char* name, JSONType type) {
        const auto* member = shape.member(name);
        return member && member->type == type;
    };
    if (isA("$ref", JSONType::string) &&
        (isA("definitions", JSONType::object) || isA("$defs", JSONType::object))) {
        return true;
    }
    return isA("components", JSONType::object) &&
           (isA("openapi", JSONType::string) || isA("swagger", JSONType::string) ||
            shape.members().size() == 1);
}

ParsedField sampleField(const std::string& name, JSONType type, FieldValueKind kind,
                        const Shape* shape, SampleDeclarations& declarations) {
    auto field =
        ParsedField::create(name, kind, std::string(sourceTypeName(type)), sampleConfidence);
    if (shape) {
        field.declaration = declarations.of(*shape, name, 1);
    } else {
        Shape scalar;
        scalar.merge(type, {});
        if (type == JSONType::string) {
            scalar.stringKind = kind;
        }
        field.declaration = declarations.of(scalar, name, 1);
    }
    return field;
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
    SampleDeclarations declarations;
    switch (shape.top()) {
    case ShapeCollector::Top::object: {
        const bool schemaLike = isSchemaLike(shape);
        if (schemaLike || mayDescribeSchemas(shape)) {
            if (auto schema = readSchemaDocument(candidate)) {
                return std::move(*schema);
            }
        }
        ParsedSchema schema;
        schema.inputKind = ParsedInputKind::jsonSample;
        schema.fields.reserve(shape.members().size());
        for (const auto& member : shape.members()) {
            schema.fields.push_back(sampleField(member.name, member.type, member.kind,
                                                member.shape.get(), declarations));
        }
        sortFieldsByName(schema.fields);
        return schema;
    }
    case ShapeCollector::Top::array: {
        if (shape.recordCount() == 0) {
            return unexpected(JSONStructureParserError::unsupportedTopLevel);
        }
        ParsedSchema schema;
        schema.inputKind = ParsedInputKind::jsonSample;
        schema.fields.reserve(shape.merged().size());
        for (const auto& member : shape.merged()) {
            schema.fields.push_back(
                sampleField(member.name, member.type, member.kind, &member.shape, declarations));
            // A member some records leave out may be left out.
            schema.fields.back().declaration.isOptional = member.shape.seenIn < shape.recordCount();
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
    // Overlong text is refused before any copying or scanning.
    if (text.size() > maxTextLength) {
        return unexpected(JSONStructureParserError::invalidJSON);
    }
    // Declared outside the branch because `text`, and later the candidates, may point into it
    // until the function returns.
    std::string repaired;
    if (!isValidUTF8(text)) {
        repaired = validUTF8(text);
        text = repaired;
    }
    const CandidateList candidates(text);
    Expected<ParsedSchema, JSONStructureParserError> result =
        unexpected(JSONStructureParserError::invalidJSON);
    for (std::string_view candidate : candidates.entries()) {
        // Each failure replaces the one before, so the caller sees the error of the last
        // candidate. For "[1] x" the whole text is invalidJSON, then "[1]" parses but holds no
        // object, and the result is unsupportedTopLevel.
        result = readCandidate(candidate);
        if (result) {
            break;
        }
    }
    return result;
}

std::vector<std::string> JSONStructureParser::candidateTexts(std::string_view text) {
    if (text.size() > maxTextLength) {
        // The result has at least one entry, here and for blank text.
        return {std::string()};
    }
    const CandidateList candidates(text);
    if (candidates.entries().empty()) {
        return {std::string()};
    }
    // The views are copied into strings because the storage behind the cleaned forms ends with
    // `candidates`.
    return {candidates.entries().begin(), candidates.entries().end()};
}

std::optional<std::string_view> JSONStructureParser::firstBalancedValue(std::string_view text) {
    const std::size_t start = text.find_first_of("{[");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const char opening = text[start];
    // Only the kind of bracket found first is counted. Mismatched brackets of the other kind do
    // not matter here, as the JSON parser judges the returned text later.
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
            // The loop starts on the opening bracket, so the depth is at least 1 here and cannot
            // drop below zero. In {"a":{"b":1}} the depth goes 1, 2, 1, and the second closing
            // brace ends the value.
            if (depth == 1) {
                return text.substr(start, i - start + 1);
            }
            --depth;
        }
    }
    // The value is cut off before its closing bracket, or a string in it is left open.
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
        // Keys are held as offsets because the shared buffer may move while further keys are
        // appended.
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
            // The unsigned cast keeps bytes above 0x7F from being sign-extended and gives the same
            // byte order as the string_view comparison below. A key of the bytes 41 42 yields
            // 0x4142000000000000, so a shorter key sorts before its extensions or ties and is
            // settled by the full comparison.
            prefix = prefix << 8 | (at < keys.size() ? static_cast<unsigned char>(keys[at]) : 0u);
        }
        entries.push_back(Entry{prefix, start, keys.size() - start, i});
    }
    // Taken once the buffer has stopped growing.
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
        // Different names can share a sort key. Comparing their bytes makes the order independent
        // of the input order, which std::sort does not preserve for equal elements.
        return fields[a.index].name < fields[b.index].name;
    });
    std::vector<ParsedField> sorted;
    sorted.reserve(fields.size());
    for (const Entry& entry : entries) {
        // The fields are moved only after sorting, since the comparison reads their names. Each
        // index occurs once, so no field is moved from twice.
        sorted.push_back(std::move(fields[entry.index]));
    }
    fields = std::move(sorted);
}

} // namespace pelto
