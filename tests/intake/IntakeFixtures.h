/*
 * Turns parser output into plain values that tests can compare with literal tables and that
 * GoogleTest can print. rows() copies fields without their random ids, keeping their order, while
 * names() keeps just the names for ordering checks. The stream operators give readable text when
 * an expectation fails.
 */
#pragma once

#include "batch/SourceExample.h"
#include "intake/ParsedSchema.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The batch workspace's three example sources, as the user sees them.
namespace examples {

inline const std::string json(pelto::sourceText(pelto::SourceExample::json));
inline const std::string sql(pelto::sourceText(pelto::SourceExample::sql));
inline const std::string typeScript(pelto::sourceText(pelto::SourceExample::typescript));

} // namespace examples

// A field without its random id, for comparing readings with expected tables.
struct FieldRow {
    std::string name;
    pelto::FieldValueKind kind = pelto::FieldValueKind::unknown;
    std::optional<std::string> sourceType;
    double confidence = 0;

    // Confidence is compared exactly, so a table must write the same double the parser stores,
    // such as 0.8.
    friend bool operator==(const FieldRow&, const FieldRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FieldRow& row) {
        // A present source type is printed in quotes, so the text "absent" cannot be mistaken for
        // a missing one.
        return out << "{" << row.name << ", " << pelto::rawValue(row.kind) << ", "
                   << (row.sourceType ? "\"" + *row.sourceType + "\"" : std::string("absent"))
                   << ", " << row.confidence << "}";
    }
};

inline std::vector<FieldRow> rows(const std::vector<pelto::ParsedField>& fields) {
    std::vector<FieldRow> result;
    for (const auto& field : fields) {
        result.push_back({field.name, field.valueKind, field.sourceType, field.confidence});
    }
    return result;
}

inline std::vector<std::string> names(const std::vector<pelto::ParsedField>& fields) {
    std::vector<std::string> result;
    for (const auto& field : fields) {
        result.push_back(field.name);
    }
    return result;
}

namespace pelto {
// These operators sit in namespace pelto so that argument-dependent lookup finds them from inside
// GoogleTest.
inline std::ostream& operator<<(std::ostream& out, ParsedInputKind kind) {
    return out << statusLabel(kind);
}
inline std::ostream& operator<<(std::ostream& out, FieldValueKind kind) {
    return out << rawValue(kind);
}
} // namespace pelto
