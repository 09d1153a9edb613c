#include "app/InstanceServer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

using namespace pelto;
using Kind = InstanceCommand::Kind;

namespace {

// The plain client against the Qt server, as `pelto open batch 25` reaches a running app.
TEST(InstanceServer, DeliversCommandsFromThePlainClient) {
    auto lock = InstanceLock::tryAcquire();
    ASSERT_TRUE(lock && *lock);
    std::vector<InstanceCommand> received;
    InstanceServer server([&](const InstanceCommand& command) { received.push_back(command); });
    ASSERT_TRUE(server.listen());

    for (const InstanceCommand& command :
         {InstanceCommand{Kind::openBatch, 25}, InstanceCommand{Kind::palette},
          InstanceCommand{Kind::openQuick}, InstanceCommand{Kind::show}}) {
        auto reply = std::async(std::launch::async, [command] {
            return sendInstanceCommand(command, std::chrono::seconds(10));
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            15000));
        const auto answer = reply.get();
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_EQ(*answer, "ok");
    }
    EXPECT_EQ(received, (std::vector<InstanceCommand>{
                            InstanceCommand{Kind::openBatch, 25}, InstanceCommand{Kind::palette},
                            InstanceCommand{Kind::openQuick}, InstanceCommand{Kind::show}}));
}

TEST(InstanceServer, ReplacesTheSocketOfAnAppThatDied) {
    const std::string path = instanceSocketPath()->string();
    { std::ofstream stale(path); }
    auto lock = InstanceLock::tryAcquire();
    ASSERT_TRUE(lock && *lock);
    InstanceServer server([](const InstanceCommand&) {});
    EXPECT_TRUE(server.listen());
}

} // namespace
