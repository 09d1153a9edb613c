#pragma once

#include "AnyMockProvider.h"
#include "CustomMockDefinition.h"
#include "CustomValidationError.h"
#include "Expected.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace pelto {

// How far a provider's value expands when a composite uses it: built-ins and the
// non-composite custom types are one segment at depth 0; a composite is one level
// deeper than the deepest provider it references and counts the segments of all of them.
// `length` bounds a value's bytes: the longest value of a custom type (0 for built-ins,
// whose values are short), the sum over the parts for a composite.
struct CompositeExtent {
    int depth = 0;
    std::uint64_t segments = 1;
    std::uint64_t length = 0;
};

// A provider that a composite may reference.
struct AvailableProvider {
    AnyMockProvider provider;
    CompositeExtent extent;
};

// UUID -> provider, for composite references.
using ProviderTable = std::unordered_map<Uuid, AvailableProvider>;

// The providers keyed by id, each at extent depth 0 (the built-ins).
ProviderTable providerTable(const std::vector<AnyMockProvider>& providers);

// Builds the provider of one definition. `available` holds every provider a composite
// may reference. Checks, in order: a display name that is not blank after trimming, then
// the generator type's own data, then (composites) that every reference is available and
// that nesting and size stay within maximumCompositeDepth, maximumCompositeSegments and
// maximumCompositeLength.
// Every generator draws with the definition's id, upper-case, as its key.
Expected<AvailableProvider, CustomValidationError>
makeCustomProvider(const CustomMockDefinition& definition, const ProviderTable& available);

// One definition among those sharing an id: its index among the decoded definitions.
// The definition itself is owned by the caller and must outlive the resolution.
struct CustomCandidate {
    std::size_t index = 0;
    const CustomMockDefinition* definition = nullptr;
};

// The tables that resolveCustomProvider reads and updates, shared by all the calls for
// one file.
struct CustomResolution {
    // Starts with every built-in; accepted custom providers are added.
    ProviderTable providers;
    // Every custom id with its definitions, in index order.
    std::unordered_map<Uuid, std::vector<CustomCandidate>> candidates;
    // The last error recorded for each failed definition, by index.
    std::map<std::size_t, CustomValidationError> failures;
    // The definition accepted for each id.
    std::unordered_map<Uuid, CustomCandidate> accepted;

    // Ids whose failure cannot change any more: their resolution met no cycle, so
    // resolving them again would record the same errors. Saves re-resolving long
    // failing chains once per definition.
    std::unordered_map<Uuid, CustomValidationError> settledFailures;
    // Resolution steps one top-level resolution may take before the ids it is still
    // resolving fail with dependenciesTooComplex. Real files need a few steps per
    // reference; each resolution starts with the whole allowance, so one tangle never
    // costs the definitions after it.
    std::uint64_t workPerResolution = 1'000'000;
    std::uint64_t workLeft = 0;
};

// Resolves one custom id: an id already in `providers` succeeds at once; an id on the
// `visiting` chain is a dependencyCycle; otherwise its candidates are tried in index
// order, each after resolving the providers its segments reference (a reference to its
// own id is a cycle and ends the look at its segments), until one builds. Failures are
// recorded per index; the first candidate that builds is accepted and added to
// `providers`. Runs iteratively: chains of any length use no call stack.
Expected<AnyMockProvider, CustomValidationError>
resolveCustomProvider(const Uuid& id, const std::vector<Uuid>& visiting,
                      CustomResolution& resolution);

} // namespace pelto
