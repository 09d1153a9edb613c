#pragma once

#include "engine/AnyMockProvider.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// A provider with its search score; only used while ranking.
struct RankedProvider {
    AnyMockProvider provider;
    std::ptrdiff_t score = 0;
};

// Ranks providers against what the user typed: exact word 100, prefix 80,
// substring 50, substring ignoring underscores 40. Ties go by display name,
// case-insensitively in the user's locale; equal names keep their given order.
class FuzzySearch {
public:
    explicit FuzzySearch(std::vector<std::string> commonProviderNames = defaultCommonNames());

    // At most `limit` providers (all matches without a limit). An empty query gives
    // the common providers first, then the rest in the order given.
    std::vector<AnyMockProvider> search(std::string_view query,
                                        const std::vector<AnyMockProvider>& providers,
                                        std::optional<std::size_t> limit = std::nullopt) const;

    const std::vector<std::string>& commonProviderNames() const { return commonProviderNames_; }

    // "Email", "Full Name", "UUID", "Company Name", "Phone Number".
    static std::vector<std::string> defaultCommonNames();

private:
    std::vector<std::string> commonProviderNames_;
};

// Trimmed, lower-cased, "-" and " " replaced by "_".
std::string normalizeSearchText(std::string_view text);

// Extra search words for a few built-in display names ("Email" -> "mail", …).
const std::vector<std::string_view>& displayNameAliases(std::string_view displayName);

} // namespace pelto
