/*
 * Finds providers for a typed text. search() normalizes the query and the words of each provider
 * the same way, scores them with score() and keeps the provider's best result, then sorts and
 * applies the limit. An empty query skips scoring and lists common names first. Only positions are
 * sorted; providers are copied when the result is built.
 */
#include "FuzzySearch.h"

#include "engine/NameCollation.h"
#include "engine/Text.h"

#include <algorithm>
#include <memory>

namespace pelto {

namespace {

// Lower-cases ASCII text directly; anything else takes the full Unicode path.
std::string lowercasedFast(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // The first non-ASCII byte discards what was built so far and converts the whole text
            // anew.
            return lowercased(text);
        }
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return lower;
}

std::string withoutUnderscores(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '_') {
            result.push_back(c);
        }
    }
    return result;
}

struct Query {
    std::string text;
    std::string compact; // without underscores
};

// The rules run from strongest to weakest and the first that holds decides. Against
// "phone_number", the query "phone" gives 80, "number" 50 and "phonenumber" 40. The query text
// must not be empty, since each word starts with an empty text; search() sees to that.
std::ptrdiff_t score(const std::string& word, const Query& query) {
    if (word == query.text) {
        return 100;
    }
    if (word.starts_with(query.text)) {
        return 80;
    }
    if (word.find(query.text) != std::string::npos) {
        return 50;
    }
    // An empty text is contained in nothing.
    if (!query.compact.empty() &&
        withoutUnderscores(word).find(query.compact) != std::string::npos) {
        return 40;
    }
    return 0;
}

} // namespace

FuzzySearch::FuzzySearch(std::vector<std::string> commonProviderNames)
    : commonProviderNames_(std::move(commonProviderNames)) {}

std::vector<std::string> FuzzySearch::defaultCommonNames() {
    return {"Email", "Full Name", "UUID", "Company Name", "Phone Number"};
}

std::string normalizeSearchText(std::string_view text) {
    // Trimming comes first so that outer spaces do not turn into underscores: " E-Mail " becomes
    // "e_mail".
    std::string normalized = lowercasedFast(trimmed(text));
    for (char& c : normalized) {
        if (c == '-' || c == ' ') {
            c = '_';
        }
    }
    return normalized;
}

const std::vector<std::string_view>& displayNameAliases(std::string_view displayName) {
    // Names are compared exactly, case included. The words may be written freely because search()
    // normalizes them. Being static, the table keeps the returned references valid.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> table{
        {"Email", {"mail", "e-mail", "email address"}},
        {"Phone Number", {"phone", "mobile", "telephone", "tel"}},
        {"Company Name", {"company", "organization", "business"}},
        {"UUID", {"uuid", "id", "identifier"}},
        {"Date ISO", {"date", "time", "timestamp", "created at", "updated at"}},
        {"Price", {"price", "amount", "total", "money"}},
    };
    static const std::vector<std::string_view> none;
    for (const auto& [name, words] : table) {
        if (name == displayName) {
            return words;
        }
    }
    return none;
}

std::vector<AnyMockProvider> FuzzySearch::search(std::string_view query,
                                                 const std::vector<AnyMockProvider>& providers,
                                                 std::optional<std::size_t> limit) const {
    const std::size_t maximum = limit.value_or(providers.size());
    const Query normalized{normalizeSearchText(query), {}};
    std::vector<AnyMockProvider> result;
    if (normalized.text.empty()) {
        // Common names first (the first bearer of each), then the rest in the order given.
        std::vector<bool> taken(providers.size(), false);
        for (const auto& name : commonProviderNames_) {
            for (std::size_t i = 0; i < providers.size(); ++i) {
                // The taken check keeps one provider from being listed twice when a common name is
                // repeated.
                if (!taken[i] && providers[i].displayName == name) {
                    taken[i] = true;
                    result.push_back(providers[i]);
                    break;
                }
            }
        }
        // Every provider not taken yet; a second bearer of a common name lands here too.
        for (std::size_t i = 0; i < providers.size(); ++i) {
            if (!taken[i]) {
                result.push_back(providers[i]);
            }
        }
        if (result.size() > maximum) {
            result.resize(maximum);
        }
        return result;
    }
    const Query q{normalized.text, withoutUnderscores(normalized.text)};

    // Refers to a provider by its position, so sorting moves two numbers instead of whole
    // providers.
    struct Match {
        std::size_t index;
        std::ptrdiff_t score;
    };
    std::vector<Match> matches;
    for (std::size_t i = 0; i < providers.size(); ++i) {
        const auto& provider = providers[i];
        std::ptrdiff_t best = score(normalizeSearchText(provider.displayName), q);
        const auto consider = [&](std::string_view word) {
            // 100 is the highest score, so once it is reached the remaining words need not be
            // normalized.
            if (best < 100) {
                best = std::max(best, score(normalizeSearchText(word), q));
            }
        };
        consider(rawValue(provider.category));
        for (const auto& token : provider.searchTokens) {
            consider(token);
        }
        for (auto alias : displayNameAliases(provider.displayName)) {
            consider(alias);
        }
        // Zero means that neither the display name nor the category, a token or an alias matched.
        if (best > 0) {
            matches.push_back({i, best});
        }
    }
    const NameCollation& order = NameCollation::forLocale();
    std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return order.less(providers[a.index].displayName, providers[b.index].displayName);
    });
    // The limit is applied after sorting, so the best matches are the ones that stay; a limit of 0
    // gives an empty result.
    for (std::size_t i = 0; i < matches.size() && result.size() < maximum; ++i) {
        result.push_back(providers[matches[i].index]);
    }
    return result;
}

} // namespace pelto
