/*
 * Builds working providers from custom definitions and resolves the references between them.
 * makeCustomProvider checks one definition and wraps its settings in a generator; a composite
 * copies the generators of its references, so those must already be in the table. Resolver ensures
 * that order: it walks references depth first on its own stack and builds an id once its
 * dependencies are done. Providers, failures and the work allowance live in the caller's
 * CustomResolution, so later calls reuse earlier results.
 */
#include "CustomMockProvider.h"

#include "Random.h"
#include "Text.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace pelto {

namespace {

using Kind = CustomValidationError::Kind;

CustomValidationError failure(Kind kind) {
    return CustomValidationError{kind, {}};
}

// N placeholders give N + 1 literals, so the list is never empty once filled: "a{{uuid}}b" gives
// "a" and "b", and a lone "{{uuid}}" gives two empty texts.
struct TemplateParts {
    std::vector<std::string> literals; // the texts around each "{{uuid}}"
};

// A composite's parts: a literal (no generator) or a referenced provider's generator.
struct CompositePart {
    std::string literal;
    MockGenerator generator;
};

// The list sits behind a shared_ptr, so copies of the generator share it. makeCustomProvider has
// already refused an empty list.
MockGenerator staticListGenerator(std::vector<std::string> values, std::string key) {
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(values));
    return [shared, key = std::move(key)](const GenerationContext& context) {
        return randomElement(context, key, *shared);
    };
}

MockGenerator templateGenerator(const std::string& templateText, std::string key) {
    static constexpr std::string_view placeholder = "{{uuid}}";
    auto parts = std::make_shared<TemplateParts>();
    std::size_t start = 0;
    for (auto found = templateText.find(placeholder); found != std::string::npos;
         found = templateText.find(placeholder, start)) {
        parts->literals.push_back(templateText.substr(start, found - start));
        start = found + placeholder.size();
    }
    parts->literals.push_back(templateText.substr(start));
    return [parts = std::shared_ptr<const TemplateParts>(std::move(parts)),
            key = std::move(key)](const GenerationContext& context) {
        if (parts->literals.size() == 1) {
            return parts->literals.front();
        }
        char uuid[36];
        // Drawn once per value, so "{{uuid}}/{{uuid}}" repeats the same UUID on both sides. The
        // buffer has no terminating zero, which is why append is given its size.
        randomUUID(context, key).writeUppercase(uuid);
        std::string text = parts->literals.front();
        for (std::size_t i = 1; i < parts->literals.size(); ++i) {
            text.append(uuid, sizeof uuid);
            text += parts->literals[i];
        }
        return text;
    };
}

// The length of every value of a template: each placeholder becomes a 36-character UUID.
std::uint64_t templateLength(std::string_view templateText) {
    static constexpr std::string_view placeholder = "{{uuid}}";
    std::uint64_t length = templateText.size();
    for (auto found = templateText.find(placeholder); found != std::string_view::npos;
         found = templateText.find(placeholder, found + placeholder.size())) {
        // "id-{{uuid}}" has 11 bytes; its one placeholder adds 36 - 8 = 28, giving 39. The search
        // must step like the one in templateGenerator for the length to match.
        length += 36 - placeholder.size();
    }
    return length;
}

MockGenerator uuidGenerator(std::string key) {
    return [key = std::move(key)](const GenerationContext& context) {
        return randomUUID(context, key).uppercaseString();
    };
}

MockGenerator numberRangeGenerator(std::int64_t minimum, std::int64_t maximum, std::string key) {
    return [minimum, maximum, key = std::move(key)](const GenerationContext& context) {
        return std::to_string(randomInt(context, key, minimum, maximum));
    };
}

// The composite holds copies of the generators, so no table is needed when a value is made.
MockGenerator compositeGenerator(std::vector<CompositePart> parts) {
    auto shared = std::make_shared<const std::vector<CompositePart>>(std::move(parts));
    return [shared](const GenerationContext& context) {
        std::string text;
        for (const auto& part : *shared) {
            if (part.generator) {
                text += part.generator(context);
            } else {
                text += part.literal;
            }
        }
        return text;
    };
}

// Null segments mean the key was absent and count as empty. References are looked up only in the
// given table, not resolved here, so their providers must have been built earlier.
Expected<std::pair<MockGenerator, CompositeExtent>, CustomValidationError>
compositeProvider(const std::vector<CompositeSegment>* segments, const ProviderTable& available) {
    if (!segments || segments->empty()) {
        return unexpected(failure(Kind::emptyComposite));
    }
    // A reference counts as content even if it may yield nothing; a composite of empty literals
    // alone could produce only empty text.
    const bool hasContent = std::any_of(segments->begin(), segments->end(), [](const auto& s) {
        return s.kind == CompositeSegment::Kind::providerReference || !s.text.empty();
    });
    if (!hasContent) {
        return unexpected(failure(Kind::emptyComposite));
    }
    std::vector<CompositePart> parts;
    parts.reserve(segments->size());
    CompositeExtent extent{1, 0};
    for (const auto& segment : *segments) {
        if (segment.kind == CompositeSegment::Kind::literal) {
            parts.push_back({segment.text, {}});
            extent.segments += 1;
            // Clamping each addend to one above the limit keeps the sum from growing out of range,
            // while a single oversized text still pushes it over the limit. Lengths are in bytes.
            extent.length +=
                std::min<std::uint64_t>(segment.text.size(), maximumCompositeLength + 1);
            continue;
        }
        const auto found = available.find(segment.providerID);
        if (found == available.end()) {
            return unexpected(CustomValidationError::missingReference(segment.providerID));
        }
        const auto& referenced = found->second;
        // A provider without a generator contributes the empty text, like a literal.
        parts.push_back({{}, referenced.provider.generator});
        extent.depth = std::max(extent.depth, referenced.extent.depth + 1);
        // Adds the reference's whole expansion, and again for each use: within the limit, two
        // references to a provider of 8 segments add 16. This catches composites that double at
        // each level while staying shallow.
        extent.segments += std::min(referenced.extent.segments, maximumCompositeSegments + 1);
        extent.length += std::min(referenced.extent.length, maximumCompositeLength + 1);
    }
    // Checked after every reference, so a missing provider is reported first.
    if (extent.depth > maximumCompositeDepth) {
        return unexpected(failure(Kind::compositeTooDeep));
    }
    if (extent.segments > maximumCompositeSegments) {
        return unexpected(failure(Kind::compositeTooLarge));
    }
    if (extent.length > maximumCompositeLength) {
        return unexpected(failure(Kind::compositeTooLong));
    }
    return std::pair{compositeGenerator(std::move(parts)), extent};
}

} // namespace

// emplace keeps the first provider when an id occurs twice. Each entry gets the default extent.
ProviderTable providerTable(const std::vector<AnyMockProvider>& providers) {
    ProviderTable table;
    table.reserve(providers.size());
    for (const auto& provider : providers) {
        table.emplace(provider.id, AvailableProvider{provider, {}});
    }
    return table;
}

Expected<AvailableProvider, CustomValidationError>
makeCustomProvider(const CustomMockDefinition& definition, const ProviderTable& available) {
    const std::string name(trimmed(definition.displayName));
    if (name.empty()) {
        return unexpected(failure(Kind::missingDisplayName));
    }
    // Made from the id, not the name, so renaming a provider leaves the key of its random draws
    // unchanged. Only one case below runs, so the key can be moved there.
    std::string key = definition.id.uppercaseString();
    MockGenerator generator;
    CompositeExtent extent;
    switch (definition.generatorType) {
    case CustomGeneratorType::staticList: {
        if (!definition.values) {
            return unexpected(failure(Kind::missingStaticValues));
        }
        // Empty values are dropped and duplicates kept: "", "a", "a" leaves "a", "a". If nothing
        // remains, the list counts as missing.
        std::vector<std::string> kept;
        for (const auto& value : *definition.values) {
            if (!value.empty()) {
                kept.push_back(value);
            }
        }
        if (kept.empty()) {
            return unexpected(failure(Kind::missingStaticValues));
        }
        // The longest value is the bound, 4 for "a" and "abcd". It has to be taken before the list
        // is moved into the generator.
        for (const auto& value : kept) {
            extent.length = std::max<std::uint64_t>(extent.length, value.size());
        }
        generator = staticListGenerator(std::move(kept), std::move(key));
        break;
    }
    case CustomGeneratorType::template_:
        if (!definition.templateText || definition.templateText->empty()) {
            return unexpected(failure(Kind::missingTemplate));
        }
        extent.length = templateLength(*definition.templateText);
        generator = templateGenerator(*definition.templateText, std::move(key));
        break;
    case CustomGeneratorType::uuid:
        extent.length = 36;
        generator = uuidGenerator(std::move(key));
        break;
    case CustomGeneratorType::numberRange:
        if (!definition.minimum || !definition.maximum) {
            return unexpected(failure(Kind::missingNumberRange));
        }
        if (*definition.minimum > *definition.maximum) {
            return unexpected(failure(Kind::invalidNumberRange));
        }
        // The bound for every int64, used even for a range such as 1 to 9.
        extent.length = 20; // "-9223372036854775808"
        generator = numberRangeGenerator(*definition.minimum, *definition.maximum, std::move(key));
        break;
    case CustomGeneratorType::composite: {
        auto built =
            compositeProvider(definition.segments ? &*definition.segments : nullptr, available);
        if (!built) {
            return unexpected(built.error());
        }
        generator = std::move(built->first);
        extent = built->second;
        break;
    }
    }
    return AvailableProvider{AnyMockProvider{definition.id, name, definition.category,
                                             definition.searchTokens, false, std::move(generator)},
                             extent};
}

namespace {

// One id being resolved: which candidate is being tried, and how far its segments are.
struct Frame {
    Uuid id;
    const std::vector<CustomCandidate>* candidates = nullptr;
    std::size_t candidate = 0;
    // Index of the next segment to examine. It is advanced before a reference is followed, so the
    // frame later carries on with the one after it.
    std::size_t segment = 0;
    bool segmentsDone = false;
    // The latest failed reference of the current candidate; while it is set, the candidate is not
    // built.
    std::optional<CustomValidationError> dependencyError;
    // Error of the last candidate that failed, which becomes the id's error when no candidate is
    // left.
    CustomValidationError lastError;
    // Whether anything below this frame ended at an id on the visiting chain (or ran out
    // of work): such a failure depends on where the id was reached from.
    bool contextual = false;
};

// Uses a stack of frames instead of recursion, so a long chain of providers does not use up the
// call stack. Example with A and B referring to each other: resolving A from the top pushes A,
// then B, which meets A on the chain and fails with a cycle. B's failure is kept for this call
// only, while A's is settled. Resolving B later finds A settled, and B is then settled too.
class Resolver {
public:
    Resolver(CustomResolution& resolution, const std::vector<Uuid>& visiting)
        : resolution_(resolution)
        , visiting_(visiting.begin(), visiting.end())
        , fromTop_(visiting.empty()) {}

    Expected<AnyMockProvider, CustomValidationError> resolve(const Uuid& id) {
        resolution_.workLeft = resolution_.workPerResolution;
        Outcome outcome = quick(id);
        if (outcome.state == State::success) {
            return resolution_.providers.at(id).provider;
        }
        if (outcome.state == State::failure) {
            return unexpected(outcome.error);
        }
        if (!push(id)) {
            return unexpected(failure(Kind::dependenciesTooComplex));
        }
        return run();
    }

private:
    enum class State { success, failure, needsFrame };
    struct Outcome {
        State state;
        // Has a meaning only when the state is failure; otherwise it is a filler.
        CustomValidationError error{Kind::dependencyCycle, {}};
        bool contextual = false;
    };

    // The answers that need no candidate to be tried.
    Outcome quick(const Uuid& id) const {
        // The order matters. Built providers answer first, and the chain is tested before the
        // candidates; otherwise a cycle would push the same id again.
        if (resolution_.providers.count(id)) {
            return {State::success};
        }
        if (visiting_.count(id)) {
            // Marked contextual because the id itself has not failed; it just cannot be used from
            // inside its own resolution.
            return {State::failure, failure(Kind::dependencyCycle), true};
        }
        if (const auto settled = resolution_.settledFailures.find(id);
            settled != resolution_.settledFailures.end()) {
            return {State::failure, settled->second};
        }
        if (const auto failed = failedHere_.find(id); failed != failedHere_.end()) {
            // Stays contextual, as the failure it repeats depended on the chain.
            return {State::failure, failed->second, true};
        }
        if (!resolution_.candidates.count(id)) {
            return {State::failure, CustomValidationError::missingReference(id)};
        }
        return {State::needsFrame};
    }

    // Starts trying the candidates of `id`; false (with every candidate failed as too
    // complex) when the work allowance is spent.
    bool push(const Uuid& id) {
        const auto& candidates = resolution_.candidates.at(id);
        if (resolution_.workLeft == 0) {
            for (const auto& candidate : candidates) {
                resolution_.failures.insert_or_assign(candidate.index,
                                                      failure(Kind::dependenciesTooComplex));
            }
            return false;
        }
        // A frame costs one unit and each segment looked at costs another: an id with one
        // candidate of three literals takes 4.
        --resolution_.workLeft;
        Frame frame;
        frame.id = id;
        frame.candidates = &candidates;
        frame.lastError = CustomValidationError::missingReference(id);
        stack_.push_back(std::move(frame));
        visiting_.insert(id);
        return true;
    }

    Expected<AnyMockProvider, CustomValidationError> run() {
        for (;;) {
            // Fetched anew each turn, since push and pop change the stack and can leave an older
            // reference dangling.
            Frame& frame = stack_.back();
            if (frame.candidate == frame.candidates->size()) {
                if (auto done = pop(std::nullopt)) {
                    return std::move(*done);
                }
                continue;
            }
            const CustomCandidate& candidate = (*frame.candidates)[frame.candidate];
            const auto* segments =
                candidate.definition->segments ? &*candidate.definition->segments : nullptr;
            if (!frame.segmentsDone && segments && frame.segment < segments->size()) {
                const CompositeSegment& segment = (*segments)[frame.segment++];
                // Looking at segments goes on at zero; only pushing a new frame is refused then.
                if (resolution_.workLeft > 0) {
                    --resolution_.workLeft;
                }
                if (segment.kind != CompositeSegment::Kind::providerReference) {
                    continue;
                }
                // quick would also call this a cycle, but a contextual one. A self-reference fails
                // wherever the id is reached from, so the contextual flag is left alone and the
                // failure can be settled.
                if (segment.providerID == frame.id) {
                    frame.dependencyError = failure(Kind::dependencyCycle);
                    frame.segmentsDone = true;
                    continue;
                }
                const Outcome outcome = quick(segment.providerID);
                if (outcome.state == State::failure) {
                    frame.dependencyError = outcome.error;
                    frame.contextual = frame.contextual || outcome.contextual;
                } else if (outcome.state == State::needsFrame && !push(segment.providerID)) {
                    // A refused push adds nothing to the stack, so the frame reference is still
                    // valid here. After a successful push it may not be, and the loop starts over
                    // at once.
                    frame.dependencyError = failure(Kind::dependenciesTooComplex);
                    frame.contextual = true;
                }
                continue;
            }
            // Every reference of this candidate is resolved: build it or record why not.
            if (!frame.dependencyError) {
                auto built = makeCustomProvider(*candidate.definition, resolution_.providers);
                if (built) {
                    resolution_.accepted.insert_or_assign(frame.id, candidate);
                    resolution_.providers.insert_or_assign(frame.id, std::move(*built));
                    if (auto done = pop(resolution_.providers.at(frame.id).provider)) {
                        return std::move(*done);
                    }
                    continue;
                }
                frame.dependencyError = built.error();
            }
            // Clears the state of this candidate and moves on to the next. The contextual flag is
            // not reset, since it covers all candidates of the id.
            resolution_.failures.insert_or_assign(candidate.index, *frame.dependencyError);
            frame.lastError = *frame.dependencyError;
            frame.dependencyError.reset();
            frame.segmentsDone = false;
            frame.segment = 0;
            ++frame.candidate;
        }
    }

    // Ends the top frame with its provider, or (none) with its last error, and hands the
    // outcome to the frame below. Returns the outcome when no frame is left.
    std::optional<Expected<AnyMockProvider, CustomValidationError>>
    pop(std::optional<AnyMockProvider> provider) {
        Frame finished = std::move(stack_.back());
        stack_.pop_back();
        // Taking the id off the chain lets a second path reach it: when B and C both refer to D,
        // the second visit is no cycle.
        visiting_.erase(finished.id);
        if (provider) {
            // A new provider can let an id that failed on the way here build now.
            failedHere_.clear();
        } else if (!finished.contextual || (stack_.empty() && fromTop_)) {
            // Reached from the top, nothing was on the chain but what this call put there:
            // the outcome is final.
            resolution_.settledFailures.insert_or_assign(finished.id, finished.lastError);
        } else {
            // The failure met the chain: remember it for the rest of this call, so a tangle
            // of references visits each id once instead of once per path.
            failedHere_.insert_or_assign(finished.id, finished.lastError);
        }
        if (stack_.empty()) {
            if (provider) {
                return Expected<AnyMockProvider, CustomValidationError>(std::move(*provider));
            }
            return Expected<AnyMockProvider, CustomValidationError>(unexpected(finished.lastError));
        }
        Frame& parent = stack_.back();
        // Passed on even when a provider was found, because an earlier candidate may have failed
        // only on account of the chain.
        parent.contextual = parent.contextual || finished.contextual;
        if (!provider) {
            // A later failing reference replaces an earlier one.
            parent.dependencyError = finished.lastError;
        }
        return std::nullopt;
    }

    CustomResolution& resolution_;
    std::unordered_set<Uuid> visiting_;
    // True when the caller passed no chain; only then can a contextual failure of the first id be
    // final.
    bool fromTop_;
    std::unordered_map<Uuid, CustomValidationError> failedHere_;
    std::vector<Frame> stack_;
};

} // namespace

// The visiting list holds the ids the caller is already resolving; meeting one that is not yet
// built is a cycle. A fresh Resolver per call starts without the failures that held only for an
// earlier chain.
Expected<AnyMockProvider, CustomValidationError>
resolveCustomProvider(const Uuid& id, const std::vector<Uuid>& visiting,
                      CustomResolution& resolution) {
    return Resolver(resolution, visiting).resolve(id);
}

} // namespace pelto
