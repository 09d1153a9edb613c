/*
 * Runs the Qt server and the plain client together in one process, to show that commands, answers
 * and the report of the running app cross the socket unchanged. The client calls block, so they
 * run on another thread while the test thread runs the event loop that lets the server answer.
 * Each test takes the instance lock before it calls listen().
 */
#include "app/InstanceServer.h"

#include "platform/SessionCapabilities.h"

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
        // Called directly, the client would block the thread whose event loop has to serve it, and
        // would end in its timeout.
        auto reply = std::async(std::launch::async, [command] {
            return sendInstanceCommand(command, std::chrono::seconds(10));
        });
        // Waits 15 seconds, longer than the client's own 10, so a lost answer ends as the client's
        // error with its message.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            15000));
        const auto answer = reply.get();
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_EQ(*answer, "ok");
    }
    // One client after another, so the order is fixed, and the 25 of the batch must arrive with
    // its command.
    EXPECT_EQ(received, (std::vector<InstanceCommand>{
                            InstanceCommand{Kind::openBatch, 25}, InstanceCommand{Kind::palette},
                            InstanceCommand{Kind::openQuick}, InstanceCommand{Kind::show}}));
}

// `pelto doctor` asks the running app what it was granted: a consent given to the running app
// (GNOME's remote desktop) is what doctor reports, marked as the running one's, while what doctor
// itself provides stays its own.
TEST(InstanceServer, DoctorAdoptsWhatTheRunningAppWasGranted) {
    // All rungs share the detail "why", so a longer text further down can only have been added by
    // adopt.
    const auto rung = [](const char* name, bool works, bool lastResort = false) {
        return CapabilityRung{
            QString::fromUtf8(name), works, QStringLiteral("why"), {}, lastResort};
    };
    SessionCapabilities running;
    running.set({SessionCapabilities::typing,
                 {rung("RemoteDesktop portal", true), rung("copy only", true, true)}});
    running.set({SessionCapabilities::shortcut, {rung("desktop shortcut", true, true)}});
    running.set({SessionCapabilities::clipboard, {rung("Qt clipboard", true)}});
    auto lock = InstanceLock::tryAcquire();
    ASSERT_TRUE(lock && *lock);
    // The second callback writes the report when a client asks for it; the command handler has
    // nothing to do here.
    InstanceServer server([](const InstanceCommand&) {},
                          [&] { return running.toJson().toStdString(); });
    ASSERT_TRUE(server.listen());
    auto reply = std::async(std::launch::async,
                            [] { return requestInstanceReport(std::chrono::seconds(10)); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        15000));
    const auto answer = reply.get();
    ASSERT_TRUE(answer);
    const auto theirs = SessionCapabilities::fromJson(QByteArray::fromStdString(*answer));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(*theirs, running.capabilities()) << "the report crosses byte for byte";

    SessionCapabilities doctor;
    // Doctor's own portal does not work and leaves only the last resort, "copy only", while the
    // running app has a working portal.
    doctor.set({SessionCapabilities::typing,
                {rung("RemoteDesktop portal", false), rung("copy only", true, true)}});
    doctor.set({SessionCapabilities::shortcut, {rung("GNOME custom shortcut", true)}});
    doctor.set({SessionCapabilities::clipboard, {rung("Qt clipboard", true)}});
    doctor.adopt(*theirs);
    // The running app's portal replaces doctor's last resort, and the added text names where it
    // comes from.
    EXPECT_EQ(doctor.find(SessionCapabilities::typing)->inUse()->detail,
              QStringLiteral("why (in the running Pelto)"));
    EXPECT_EQ(doctor.find(SessionCapabilities::shortcut)->inUse()->name,
              QStringLiteral("GNOME custom shortcut"))
        << "its own binding, read just now, beats the running one's last resort";
    // Both sides have a working clipboard, so doctor keeps its own and the detail stays plain
    // "why".
    EXPECT_EQ(doctor.find(SessionCapabilities::clipboard)->inUse()->detail, QStringLiteral("why"));
    EXPECT_TRUE(doctor.canTypeAndOpenByShortcut());
    // "ok" is the answer to an ordinary command and must not be taken for an empty report.
    EXPECT_FALSE(SessionCapabilities::fromJson("ok"));
}

TEST(InstanceServer, ReplacesTheSocketOfAnAppThatDied) {
    // A plain file at the socket's path plays the part of the one left behind; its own block
    // closes it before the server starts.
    const std::string path = instanceSocketPath()->string();
    { std::ofstream stale(path); }
    auto lock = InstanceLock::tryAcquire();
    ASSERT_TRUE(lock && *lock);
    InstanceServer server([](const InstanceCommand&) {});
    // The path is already taken, so this succeeds only if the server clears it away before it
    // binds.
    EXPECT_TRUE(server.listen());
}

} // namespace
