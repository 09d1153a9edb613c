#pragma once

#include "GenerationContext.h"
#include "MockCategory.h"
#include "Uuid.h"
#include "ValueAlphabet.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelto {

// Produces one value for a context. Must be safe to call from any thread: it may
// capture only immutable data (share large captures through shared_ptr<const>).
using MockGenerator = std::function<std::string(const GenerationContext&)>;

// Appends one value to `out`, under the same rules: what a batch writes with, since it needs
// no text of its own per value.
using MockAppender = std::function<void(const GenerationContext&, std::string& out)>;

// A generator that returns what its appender appends to an empty text. Whoever holds the
// generator can reach the appender (and what its values are made of, when that is known)
// through std::function::target and skip the text.
struct AppendingGenerator {
    MockAppender append;
    AlphabetOf alphabet;

    std::string operator()(const GenerationContext& context) const {
        std::string text;
        append(context, text);
        return text;
    }
};

// The common shape of provider records: identity, presentation and a generator.
template <class P>
concept MockDataProvider = requires(const P& provider, const GenerationContext& context) {
    { provider.id } -> std::convertible_to<Uuid>;
    { provider.displayName } -> std::convertible_to<std::string>;
    { provider.isLocked } -> std::convertible_to<bool>;
    { provider.category } -> std::convertible_to<MockCategory>;
    { provider.searchTokens } -> std::convertible_to<std::vector<std::string>>;
    { provider.generate(context) } -> std::same_as<std::string>;
};

// The provider record used everywhere: registry, search, palette, batch mapping.
// An immutable value, copied freely; generating never fails (an empty text at worst).
struct AnyMockProvider {
    Uuid id;
    std::string displayName;
    MockCategory category = MockCategory::custom;
    std::vector<std::string> searchTokens;
    bool isLocked = false;
    MockGenerator generator;

    std::string generate(const GenerationContext& context) const {
        return generator ? generator(context) : std::string();
    }

    // Copies the record's fields; the generator forwards to the record's own.
    template <MockDataProvider P> static AnyMockProvider from(const P& provider) {
        auto shared = std::make_shared<const P>(provider);
        return AnyMockProvider{
            provider.id,
            provider.displayName,
            provider.category,
            provider.searchTokens,
            provider.isLocked,
            [shared](const GenerationContext& context) { return shared->generate(context); }};
    }
};

static_assert(MockDataProvider<AnyMockProvider>);

} // namespace pelto
