/*
 * Completes a registry load at once from a list held in memory, so a test decides what the next
 * reload yields. The list is copied into each result and stays in place, so repeated loads give
 * the same providers until set() replaces it. fixedProvider() builds entries for that list with
 * predictable values.
 */
#pragma once

#include "engine/RegistryLoading.h"

#include <mutex>

// Hands the registry whatever list the test set last, at once.
class FakeRegistryLoader final : public pelto::RegistryLoading {
public:
    void set(std::vector<pelto::AnyMockProvider> providers) {
        std::lock_guard lock(mutex_);
        providers_ = std::move(providers);
    }
    void loadRegistry(pelto::RegistryLoadCompletion completion) override {
        pelto::RegistryLoadResult result;
        {
            std::lock_guard lock(mutex_);
            result.providers = providers_;
        }
        // The lock has been released by now, so a completion that calls set() or loadRegistry()
        // again does not deadlock on this non-recursive mutex.
        completion(std::move(result));
    }

private:
    std::mutex mutex_;
    std::vector<pelto::AnyMockProvider> providers_;
};

// A provider whose values are "<text>" followed by a running number.
inline pelto::AnyMockProvider fixedProvider(std::uint64_t number, std::string name,
                                            std::string text) {
    // Copies of the closure below share this counter, so the numbers run on across them: the text
    // "a" gives "a1", then "a2".
    auto counter = std::make_shared<std::atomic<int>>(0);
    return pelto::AnyMockProvider{
        pelto::Uuid::fromHalves(0x20000000'0000'4000ull, 0x8000'000000000000ull + number),
        std::move(name),
        pelto::MockCategory::custom,
        {},
        false,
        [text, counter](const pelto::GenerationContext&) {
            return text + std::to_string(++*counter);
        }};
}
