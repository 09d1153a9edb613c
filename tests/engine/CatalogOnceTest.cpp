// Runs in its own process so that the one-time computations really are first used here.
#include "CatalogFixture.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/LocalizedMockCatalog.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace pelto;

// Eight threads make the first call together; equal addresses show that they all got the same
// object, and the log count shows that the load ran once.
TEST(CatalogOnce, ConcurrentFirstUsesComputeOnce) {
    ResourceFolder folder;
    folder.write("providers.manifest.json", R"({"schemaVersion":1,"bundle":"b","providers":[{}]})");
    // Set before any thread starts, because setenv must not run beside a getenv in another thread.
    setenv("PELTO_RESOURCE_DIR", folder.path().c_str(), 1);
    std::atomic<int> logLines{0};
    setLogSink([&logLines](LogLevel, std::string_view, std::string_view) { ++logLines; });

    constexpr int threadCount = 8;
    const std::vector<AnyMockProvider>* catalogues[threadCount] = {};
    const LocaleProfile* profiles[threadCount] = {};
    // Threads spin on this flag until all eight exist, so that their first calls overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            while (!go) {
                std::this_thread::yield();
            }
            // Each thread writes its own slot, and the slots are read after join, so no lock is
            // needed.
            catalogues[i] = &builtInProviders();
            profiles[i] = &LocalizedMockCatalog::profile(SupportedLocale::turkish);
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // The sink holds a reference to logLines and must be gone before that variable is.
    setLogSink({});
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(catalogues[i], catalogues[0]);
        EXPECT_EQ(profiles[i], profiles[0]);
    }
    EXPECT_EQ(catalogues[0]->size(), 22u);
    // One line for the catalogue, one for the locale data (the folder has neither).
    EXPECT_EQ(logLines.load(), 2);
}
