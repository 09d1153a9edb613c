/*
 * Converts a category to its raw text and back; the reverse lookup tries rawValue on
 * allMockCategories, so both directions share one set of strings.
 */
#include "MockCategory.h"

namespace pelto {

std::string_view rawValue(MockCategory category) {
    switch (category) {
    case MockCategory::identity:
        return "identity";
    case MockCategory::internet:
        return "internet";
    case MockCategory::location:
        return "location";
    case MockCategory::finance:
        return "finance";
    case MockCategory::company:
        return "company";
    case MockCategory::dateTime:
        return "dateTime";
    case MockCategory::text:
        return "text";
    case MockCategory::numeric:
        return "numeric";
    case MockCategory::custom:
        return "custom";
    }
    return {};
}

// The match is exact, so "dateTime" is found and "datetime" gives nothing. An enumerator left out
// of allMockCategories would not be found.
std::optional<MockCategory> mockCategoryFromRawValue(std::string_view raw) {
    for (MockCategory category : allMockCategories) {
        if (rawValue(category) == raw) {
            return category;
        }
    }
    return std::nullopt;
}

} // namespace pelto
