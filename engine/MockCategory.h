#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelto {

// Grouping of a provider; stored and exchanged as its raw text value.
enum class MockCategory {
    identity,
    internet,
    location,
    finance,
    company,
    dateTime,
    text,
    numeric,
    custom
};

inline constexpr std::array allMockCategories{
    MockCategory::identity, MockCategory::internet, MockCategory::location,
    MockCategory::finance,  MockCategory::company,  MockCategory::dateTime,
    MockCategory::text,     MockCategory::numeric,  MockCategory::custom,
};

std::string_view rawValue(MockCategory category);
std::optional<MockCategory> mockCategoryFromRawValue(std::string_view raw);

} // namespace pelto
