/*
 * Checks which reload results a RegistryManager makes visible, and when, using a loader whose
 * loads the tests hold back and, in the last test, a RegistryLoader reading a temporary custom
 * file. A load ends on a thread other than the main one, while the tests expect its effects from
 * the main event loop. Each test therefore starts a reload, lets the load finish, then pumps
 * events until a signal counter moves. The counters are plain locals without locks, so the tests
 * rely on signals being emitted on the main thread.
 */
#include "engine/RegistryManager.h"

#include "CustomMockFixture.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace pelto;

namespace {

// Runs the main thread's event loop until `done` holds (false after a generous bound).
bool processUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    // The condition is tested before the deadline, so a condition that already holds succeeds even
    // with a bound of 0.
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Without WaitForMoreEvents this returns at once when nothing is pending; the sleep after
        // it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The condition never holds, so this pumps for the whole time, giving an unwanted signal the
// chance to show up before a test asserts its absence.
void processFor(int milliseconds) {
    processUntil([] { return false; }, milliseconds);
}

// A loader that holds every load until the test releases it, in any order.
class GatedLoader final : public RegistryLoading {
public:
    // Returns without completing the load. A completion's index is its order of arrival, and
    // threads_ uses the same index.
    void loadRegistry(RegistryLoadCompletion completion) override {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(completion));
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }

    // The count is cumulative because released loads stay in pending_: the third load is awaited
    // with 3, even after two releases.
    bool waitForLoads(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return pending_.size() >= count; });
    }

    // Completes load `index` from a thread of its own, as a real loader would.
    void release(std::size_t index, RegistryLoadResult result) {
        RegistryLoadCompletion completion;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock but called outside it, so a completion that started another
            // load would not deadlock on mutex_. at() throws if the load has not arrived, hence
            // waitForLoads first.
            completion = pending_.at(index);
        }
        // Joining keeps the captured references valid and means the completion has returned;
        // whatever it queued for the main thread still needs pumping.
        std::thread([&] { completion(std::move(result)); }).join();
    }

    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    // Mutable so that the const threads() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RegistryLoadCompletion> pending_;
    std::vector<std::thread::id> threads_;
};

// Ids restart at 1 for each result, so "Second" and "First" share an id and the tests tell results
// apart by name.
RegistryLoadResult resultNamed(std::vector<std::string> names, std::vector<std::string> messages) {
    RegistryLoadResult result;
    int n = 0;
    for (auto& name : names) {
        result.providers.push_back(AnyMockProvider{*Uuid::parse(fixture::id(++n)),
                                                   std::move(name),
                                                   MockCategory::custom,
                                                   {"token"},
                                                   false,
                                                   {}});
    }
    result.messages = std::move(messages);
    return result;
}

std::vector<std::string> namesOf(const std::vector<AnyMockProvider>& providers) {
    std::vector<std::string> names;
    for (const auto& provider : providers) {
        names.push_back(provider.displayName);
    }
    return names;
}

} // namespace

TEST(RegistryManager, StartsEmpty) {
    RegistryManager manager(std::make_shared<GatedLoader>());
    EXPECT_TRUE(manager.providers().empty());
    EXPECT_TRUE(manager.customLoadErrors().empty());
    EXPECT_EQ(manager.reloadGeneration(), 0);
    // A built-in id is unknown too before the first load, since built-ins arrive with a load
    // result.
    EXPECT_FALSE(manager.provider(*Uuid::parse(fixture::emailID)));
    EXPECT_TRUE(manager.property("providers").toList().isEmpty());
    EXPECT_TRUE(manager.property("customLoadErrors").toStringList().isEmpty());
}

TEST(RegistryManager, OverlappingReloadsPublishOnlyTheLatest) {
    auto loader = std::make_shared<GatedLoader>();
    RegistryManager manager(loader);
    std::vector<std::vector<std::string>> published;
    int errorSignals = 0;
    // Reads the list inside the handler, so the new providers must already be in place when the
    // signal fires.
    QObject::connect(&manager, &RegistryManager::providersChanged,
                     [&] { published.push_back(namesOf(manager.providers())); });
    QObject::connect(&manager, &RegistryManager::customLoadErrorsChanged, [&] { ++errorSignals; });
    std::vector<qint64> finished;
    QObject::connect(&manager, &RegistryManager::reloadFinished, [&](qint64 generation) {
        if (generation == 2) {
            EXPECT_EQ(errorSignals, 1) << "told after the change signals of the applied result";
        }
        finished.push_back(generation);
    });

    // Both calls return their generation while the loads are still held.
    EXPECT_EQ(manager.reload(), 1);
    EXPECT_EQ(manager.reload(), 2);
    EXPECT_EQ(manager.reloadGeneration(), 2);
    ASSERT_TRUE(loader->waitForLoads(2));
    const auto threads = loader->threads();
    EXPECT_EQ(threads[0], threads[1]) << "one dedicated loader thread";
    EXPECT_NE(threads[0], std::this_thread::get_id()) << "never the main thread";

    // The second load finishes first and is published.
    loader->release(1, resultNamed({"Second"}, {"second message"}));
    ASSERT_TRUE(processUntil([&] { return errorSignals == 1; }));
    EXPECT_EQ(namesOf(manager.providers()), std::vector<std::string>{"Second"});
    EXPECT_EQ(manager.customLoadErrors(), std::vector<std::string>{"second message"});
    // Checked without pumping again, so reloadFinished has to arrive in the same round of events
    // as the change signals.
    EXPECT_EQ(finished, std::vector<qint64>{2});

    // The first finishes last and is never published, not even briefly; its end is still told.
    loader->release(0, resultNamed({"First", "Stale"}, {}));
    ASSERT_TRUE(processUntil([&] { return finished.size() == 2; }));
    // Extra time for a stale publication to surface after generation 1 has been reported as
    // finished.
    processFor(100);
    EXPECT_EQ(finished, (std::vector<qint64>{2, 1}));
    EXPECT_EQ(published, std::vector<std::vector<std::string>>{{"Second"}});
    EXPECT_EQ(errorSignals, 1);
    EXPECT_EQ(manager.customLoadErrors(), std::vector<std::string>{"second message"});

    // A later reload is published again.
    manager.reload();
    ASSERT_TRUE(loader->waitForLoads(3));
    loader->release(2, resultNamed({"Third"}, {}));
    ASSERT_TRUE(processUntil([&] { return errorSignals == 2; }));
    EXPECT_EQ(published.back(), std::vector<std::string>{"Third"});
    EXPECT_TRUE(manager.customLoadErrors().empty());

    // QML sees the same lists.
    const auto list = manager.property("providers").toList();
    ASSERT_EQ(list.size(), 1);
    const auto map = list.front().toMap();
    EXPECT_EQ(map.value("displayName").toString(), "Third");
    EXPECT_EQ(map.value("id").toString(), QString::fromStdString(fixture::id(1)));
    EXPECT_EQ(map.value("category").toString(), "custom");
    EXPECT_EQ(map.value("isLocked").toBool(), false);
    EXPECT_EQ(map.value("searchTokens").toStringList(), QStringList{"token"});
}

TEST(RegistryManager, ResultsArrivingAfterDestructionAreDropped) {
    auto loader = std::make_shared<GatedLoader>();
    {
        RegistryManager manager(loader);
        manager.reload();
        // The load must have reached the loader before the manager goes away, or release(0) would
        // find no completion.
        ASSERT_TRUE(loader->waitForLoads(1));
    }
    // The test's own shared pointer keeps the loader and its stored completion alive after the
    // manager is destroyed.
    loader->release(0, resultNamed({"Late"}, {}));
    processFor(50);
}

TEST(RegistryManager, ReloadsTheUsersFile) {
    TempDataHome home;
    auto loader = std::make_shared<RegistryLoader>(home.storage());
    RegistryManager manager(loader);
    int applied = 0;
    // Counting this signal tracks reloads only because each file changes the messages: none, one,
    // two, then none.
    QObject::connect(&manager, &RegistryManager::customLoadErrorsChanged, [&] { ++applied; });
    const std::size_t builtIns = builtInProviders().size();

    // The text is 25 characters long and stops after the open bracket, so the error is reported at
    // column 26.
    home.writeCustomFile("{\"version\": 2, \"mocks\": [");
    manager.reload();
    ASSERT_TRUE(processUntil([&] { return applied == 1; }));
    EXPECT_EQ(manager.providers().size(), builtIns);
    EXPECT_EQ(manager.customLoadErrors(),
              std::vector<std::string>{
                  "The custom provider file is not valid JSON (line 1, column 26)."});
    EXPECT_EQ(manager.property("customLoadErrors").toStringList().size(), 1);

    const std::string kept = fixture::id(1);
    const std::string dropped = fixture::id(2);
    // One provider is added and two messages result: "Dropped" is a template definition given no
    // further fields, and "Twin" repeats the id of "Kept", where the first definition wins.
    home.writeCustomFile(fixture::file({fixture::definition(kept, "Kept", "uuid"),
                                        fixture::definition(dropped, "Dropped", "template"),
                                        fixture::definition(kept, "Twin", "uuid")}));
    manager.reload();
    ASSERT_TRUE(processUntil([&] { return applied == 2; }));
    EXPECT_EQ(manager.providers().size(), builtIns + 1);
    EXPECT_EQ(manager.customLoadErrors().size(), 2u);
    ASSERT_TRUE(manager.provider(*Uuid::parse(kept)));
    EXPECT_EQ(manager.provider(*Uuid::parse(kept))->displayName, "Kept");
    EXPECT_FALSE(manager.provider(*Uuid::parse(dropped)));
    const auto email = manager.provider(*Uuid::parse(fixture::emailID));
    ASSERT_TRUE(email);
    EXPECT_TRUE(email->isLocked);

    home.writeCustomFile(fixture::file({fixture::definition(kept, "Kept", "uuid")}));
    manager.reload();
    ASSERT_TRUE(processUntil([&] { return applied == 3; }));
    EXPECT_TRUE(manager.customLoadErrors().empty()) << "fixing the file clears the messages";
    EXPECT_TRUE(manager.property("customLoadErrors").toStringList().isEmpty());
}

int main(int argc, char** argv) {
    // Must exist before the tests run, as they pump its event loop from this thread.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
