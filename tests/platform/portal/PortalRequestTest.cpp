#include "platform/portal/PortalRequest.h"

#include "platform/portal/RemoteDesktopSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace pelto;

namespace {

// A stand-in portal on a private bus: its method's name says how it answers. "AnswerFirst"
// emits the Response before the call returns the request's path, "Answer" after; "Dismiss"
// answers 1; "Silent" never answers; "Refuse" returns a D-Bus error. Each answer carries the
// options it was given, and the remote desktop's CreateSession and Start what a desktop adds.
// Keys (NotifyKeyboardKeysym) are answered 20 ms late, as a busy desktop does, and noted with
// how many were unanswered when each came.
class StandInPortal final : public QDBusVirtualObject {
public:
    struct Key {
        int keysym;
        uint pressed;
        int unanswered;
    };
    // In order of arrival and never cleared, so the count of six expected below relies on one test
    // alone sending keys.
    std::vector<Key> keys;

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt that the call was dealt with here; on false it would send an error
    // reply of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString method = message.member();
        if (method == QLatin1String("NotifyKeyboardKeysym")) {
            // Keysym and state are the third and fourth arguments. The count is stored before it
            // is raised, so a key that comes while nothing is pending is noted with 0, and one
            // sent 5 ms after another with 1.
            keys.push_back({message.arguments().value(2).toInt(),
                            message.arguments().value(3).toUInt(), unansweredKeys_++});
            // The reply is made now and captured by value, since the message is only a reference
            // that may be gone when the timer fires.
            QTimer::singleShot(20, [this, connection, reply = message.createReply()] {
                // Lowered before the reply leaves, so a key sent in response to it already meets
                // the lower count.
                --unansweredKeys_;
                QDBusConnection(connection).send(reply);
            });
            return true;
        }
        if (method == QLatin1String("Refuse")) {
            connection.send(message.createErrorReply(QStringLiteral("org.example.Error.Refused"),
                                                     QStringLiteral("not here")));
            return true;
        }
        QVariantMap options;
        // The options are taken from the last argument, whatever comes before them. With no
        // arguments at all this gives an invalid value and so an empty map.
        const QVariant argument = message.arguments().value(message.arguments().size() - 1);
        // A map that came over the bus is still packed in a QDBusArgument and has to be unpacked
        // first.
        if (argument.userType() == qMetaTypeId<QDBusArgument>()) {
            argument.value<QDBusArgument>() >> options;
        } else {
            options = argument.toMap();
        }
        // The request path follows from the caller's bus name and token, so a client can work it
        // out before calling. The sender :1.5 with the token abc gives a path ending in
        // request/1_5/abc.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        if (method == QLatin1String("CreateSession")) {
            options.insert(QStringLiteral("session_handle"),
                           QStringLiteral("/org/freedesktop/portal/desktop/session/stand_in"));
        } else if (method == QLatin1String("Start")) {
            options.insert(QStringLiteral("devices"), 1U); // the keyboard
        }
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The code must go out as an unsigned number followed by the map, which is the signature
        // of a portal Response; a plain int would change it.
        response << uint(method == QLatin1String("Dismiss") ? 1 : 0) << options;
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
        if (method == QLatin1String("AnswerFirst")) {
            connection.send(response);
            connection.send(reply);
        } else {
            // Any method without a case of its own is answered like "Answer": first the path, then
            // a Response with code 0.
            connection.send(reply);
            if (method != QLatin1String("Silent")) {
                connection.send(response);
            }
        }
        return true;
    }

private:
    int unansweredKeys_ = 0;
};

// A private session bus with the stand-in portal on it, for the whole suite.
class PortalRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        daemon_ = new QProcess;
        // Without forking the daemon stays this child process, so killing it later really ends it.
        // Its address is printed to standard output, where the next lines read it.
        daemon_->start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_->waitForReadyRead(10000)) << "dbus-daemon did not start";
        const QString address = QString::fromUtf8(daemon_->readLine()).trimmed();
        // The two connection names must differ, because connecting again under a name in use would
        // give back the same connection.
        portalBus_ = new QDBusConnection(
            QDBusConnection::connectToBus(address, QStringLiteral("stand-in-portal")));
        clientBus_ =
            new QDBusConnection(QDBusConnection::connectToBus(address, QStringLiteral("client")));
        ASSERT_TRUE(portalBus_->isConnected() && clientBus_->isConnected());
        portal_ = new StandInPortal;
        ASSERT_TRUE(portalBus_->registerService(QString::fromLatin1(PortalRequest::service)));
        ASSERT_TRUE(portalBus_->registerVirtualObject(
            QString::fromLatin1(PortalRequest::objectPath), portal_));
    }

    static void TearDownTestSuite() {
        // Connections are closed by name, as deleting a QDBusConnection only drops a handle. The
        // portal is deleted once its bus is closed, and the daemon goes last.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-portal"));
        delete clientBus_;
        delete portalBus_;
        delete portal_;
        daemon_->kill();
        daemon_->waitForFinished();
        delete daemon_;
    }

    // Turns the callback into a return value. The error set beforehand survives only if the
    // callback never comes, which tells a lost answer apart from a reported failure.
    static PortalReply ask(const QString& method,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        QEventLoop loop;
        PortalReply reply;
        reply.error = QStringLiteral("no answer at all");
        PortalRequest::call(*clientBus_, QStringLiteral("org.example.StandIn"), method, {},
                            {{QStringLiteral("marker"), QStringLiteral("kept")}}, timeout,
                            [&](const PortalReply& answer) {
                                reply = answer;
                                loop.quit();
                            });
        // Longer than the default timeout of 10 s, so the request's own timeout gets to report
        // first.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return reply;
    }

    // Polls every 10 ms for about 10 s. qWait() handles events meanwhile, without which neither
    // end would make progress. The condition is tested once more at the end, so a change during
    // the last wait still counts.
    static bool waitFor(const std::function<bool()>& done) {
        for (int waited = 0; !done() && waited < 10000; waited += 10) {
            QTest::qWait(10);
        }
        return done();
    }

    static QProcess* daemon_;
    static QDBusConnection* portalBus_;
    static QDBusConnection* clientBus_;
    static StandInPortal* portal_;
};

QProcess* PortalRequestTest::daemon_ = nullptr;
QDBusConnection* PortalRequestTest::portalBus_ = nullptr;
QDBusConnection* PortalRequestTest::clientBus_ = nullptr;
StandInPortal* PortalRequestTest::portal_ = nullptr;

TEST_F(PortalRequestTest, EachWayThePortalAnswersGivesOneReply) {
    struct Row {
        const char* method;
        PortalReply::Status status;
        const char* error;
    };
    const std::vector<Row> rows{
        {"Answer", PortalReply::Status::success, ""},
        // The Response comes before the method's own reply: it was subscribed before the call.
        {"AnswerFirst", PortalReply::Status::success, ""},
        {"Dismiss", PortalReply::Status::cancelled, "The request was dismissed on the desktop"},
        {"Refuse", PortalReply::Status::failed, "The desktop portal refused Refuse: not here"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        const PortalReply reply = ask(QString::fromLatin1(row.method));
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.error, QString::fromUtf8(row.error));
        // A refused call never gets a Response and so has no results, whereas a dismissed one
        // still carries them.
        if (row.status != PortalReply::Status::failed) {
            EXPECT_EQ(reply.results.value(QStringLiteral("marker")), QStringLiteral("kept"));
            EXPECT_TRUE(reply.results.value(QStringLiteral("handle_token"))
                            .toString()
                            .startsWith(QLatin1String("pelto")));
        }
    }
}

TEST_F(PortalRequestTest, APortalThatNeverAnswersTimesOut) {
    const PortalReply reply = ask(QStringLiteral("Silent"), std::chrono::milliseconds(300));
    EXPECT_EQ(reply.status, PortalReply::Status::failed);
    // The timeout is given in whole seconds, so 300 ms reads as 0.
    EXPECT_EQ(reply.error,
              QStringLiteral("The desktop portal did not answer Silent within 0 seconds"));
}

TEST_F(PortalRequestTest, KeysReachTheDesktopOneAtATimeInOrder) {
    // The desktop may handle calls in flight together on separate threads, where a release could
    // overtake its press: the next key goes only once the one before it was answered.
    auto session = RemoteDesktopSession::create(*clientBus_);
    ASSERT_TRUE(session) << session.error();
    (*session)->start();
    // start() only begins the exchange with the portal, so the test waits for the started state
    // before it posts keys.
    ASSERT_TRUE(waitFor([&] {
        return (*session)->state() == RemoteDesktopSession::State::started;
    })) << (*session)->failureReason();
    constexpr int control = 0xffe3, v = 0x76, shift = 0xffe1;
    ASSERT_TRUE((*session)->post({{control, true}, {v, true}, {v, false}, {control, false}}));
    // post() returns before the keys have arrived. At 20 ms for each answer, the sixth comes about
    // 100 ms after the first.
    ASSERT_TRUE(waitFor([&] { return portal_->keys.size() == 6; })) << portal_->keys.size();
    // First the Shift tap that makes the desktop's keyboard, then the chord.
    const std::vector<std::pair<int, uint>> expected{{shift, 1}, {shift, 0}, {control, 1},
                                                     {v, 1},     {v, 0},     {control, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(portal_->keys[i].keysym, expected[i].first);
        EXPECT_EQ(portal_->keys[i].pressed, expected[i].second);
        // Zero for every key shows that each one waited for the answer to the one before; had two
        // been sent together, the second would be noted with 1.
        EXPECT_EQ(portal_->keys[i].unanswered, 0);
    }
}

} // namespace
