#pragma once

#include "intake/ParsedSchema.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The batch workspace's three example sources, as the user sees them.
namespace examples {

inline const std::string json = "const users = [\n"
                                "  {\n"
                                "    \"id\": \"usr_001\",\n"
                                "    \"full_name\": \"Mira Kestrel\",\n"
                                "    \"email\": \"mira.kestrel@example.com\",\n"
                                "    \"company\": \"Analytical Engines Ltd\",\n"
                                "    \"created_at\": \"2026-05-30T10:00:00Z\",\n"
                                "  }\n"
                                "]";

inline const std::string sql = "CREATE TABLE users (\n"
                               "  id UUID PRIMARY KEY,\n"
                               "  full_name TEXT,\n"
                               "  email VARCHAR(255),\n"
                               "  company VARCHAR(255),\n"
                               "  active BOOLEAN,\n"
                               "  created_at TIMESTAMP\n"
                               ");";

inline const std::string typeScript = "interface UserRecord {\n"
                                      "  id: string;\n"
                                      "  full_name: string;\n"
                                      "  email: string;\n"
                                      "  company: string;\n"
                                      "  active: boolean;\n"
                                      "  created_at: Date;\n"
                                      "}";

} // namespace examples

// A field without its random id, for comparing readings with expected tables.
struct FieldRow {
    std::string name;
    pelto::FieldValueKind kind = pelto::FieldValueKind::unknown;
    std::optional<std::string> sourceType;
    double confidence = 0;

    friend bool operator==(const FieldRow&, const FieldRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FieldRow& row) {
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
inline std::ostream& operator<<(std::ostream& out, ParsedInputKind kind) {
    return out << statusLabel(kind);
}
inline std::ostream& operator<<(std::ostream& out, FieldValueKind kind) {
    return out << rawValue(kind);
}
} // namespace pelto
