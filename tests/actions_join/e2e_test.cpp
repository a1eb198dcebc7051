// The road of a join end to end: the local conference server on a free
// loopback port and two engine instances in this process (each with its own
// configuration, event sink, container and Kvlink32 session manager, on one
// host) join the same room by number, start the in-meeting action on
// success, and hear each other enter, chat and leave through IConfMainNotify.
// A wrong room password ends a third join with 8457, and a server that goes
// away mid-meeting is reported as a reconnecting session.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "actions/confmainaction.h"
#include "conferencepeer.h"
#include "joinengine.h"
#include "mainrecorder.h"
#include "meetingperson.h"
#include "velmora_test_paths.h"

namespace {

using joinengine::JoinEngine;
using joinengine::Person;
using joinengine::WaitUntil;

const char kE2eConfig[] = R"({
  "rooms": [
    { "id": 5001, "number": 88000001, "name": "Open" },
    { "id": 5002, "number": 88000002, "name": "Locked", "password": "secret" }
  ]
})";

class JoinRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_host);
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kE2eConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_host, config);
        ASSERT_TRUE(m_peer->Start(conferencepeer::Options()));
        ASSERT_NE(0, m_peer->Port());
        m_alice = std::make_unique<Person>();
        m_bob = std::make_unique<Person>();
        ASSERT_TRUE(m_alice->engine.Init(m_host, m_peer->AddrLink(), u"Alice"));
        ASSERT_TRUE(m_bob->engine.Init(m_host, m_peer->AddrLink(), u"Bob"));
    }
    void TearDown() override {
        m_alice.reset();
        m_bob.reset();
        m_peer.reset();
        if (m_host) m_host->Release();
    }

    IComponentFactory* m_host = nullptr;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Person> m_alice;
    std::unique_ptr<Person> m_bob;
};

TEST_F(JoinRoadTest, TwoParticipantsSeeEachOtherEnterChatAndLeave) {
    Person& alice = *m_alice;
    Person& bob = *m_bob;
    ASSERT_TRUE(alice.Enter(88000001)) << alice.engine.notify.Ending();
    EXPECT_TRUE(alice.heard.Has("Enter " + std::to_string(alice.id)));  // the local participant first
    ASSERT_TRUE(bob.Enter(88000001)) << bob.engine.notify.Ending();
    ASSERT_NE(alice.id, bob.id);

    const std::string aliceId = std::to_string(alice.id);
    const std::string bobId = std::to_string(bob.id);
    ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("Enter " + bobId); }));
    ASSERT_TRUE(WaitUntil([&] { return bob.heard.Has("Enter " + aliceId); }));
    RoomUserInfo seen;
    EXPECT_EQ(1, alice.engine.container.GetUserManager()->GetUser(bob.id, seen));
    EXPECT_EQ(u"Bob", seen.Name);
    // Bob's microphone channel, announced after his entry, reaches Alice:
    // without it her list shows no microphone for him.
    ASSERT_TRUE(WaitUntil([&] {
        return alice.engine.container.GetUserManager()->GetUser(bob.id, seen) == 1 && seen.Audio.HasAudio == 1;
    }));

    alice.Say(u"hello from Alice");
    bob.Say(u"hi Alice");
    ASSERT_TRUE(WaitUntil([&] { return bob.heard.Has("Chat " + aliceId + " 0 hello from Alice"); }));
    ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("Chat " + bobId + " 0 hi Alice"); }));
    EXPECT_FALSE(alice.heard.HasPrefix("Chat " + aliceId));  // no echo of one's own message

    // Bob leaves; Alice hears it. Bob comes back, Alice leaves; Bob hears it.
    bob.Leave();
    ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("Leave " + bobId); }));
    EXPECT_EQ(0, alice.engine.container.GetUserManager()->GetUser(bob.id, seen));
    bob.heard.calls.clear();
    ASSERT_TRUE(bob.Enter(88000001)) << bob.engine.notify.Ending();
    ASSERT_TRUE(WaitUntil([&] { return bob.heard.Has("Enter " + aliceId); }));
    alice.Leave();
    ASSERT_TRUE(WaitUntil([&] { return bob.heard.Has("Leave " + aliceId); }));
    EXPECT_EQ(std::vector<DWORD>{bob.id}, m_peer->RoomMembers(5001));
}

TEST_F(JoinRoadTest, WrongRoomPasswordEndsTheJoinWith8457) {
    JoinEngine& carol = m_bob->engine;
    ASSERT_TRUE(carol.StartJoin(88000002, [&](joinengine::TestStartupAction&) {
        carol.notify.answers = {"guess", "guess", "guess", "guess"};
    }));
    ASSERT_TRUE(carol.WaitEnded());
    EXPECT_EQ("Result 8457 4", carol.notify.Ending());
    EXPECT_TRUE(carol.NothingLeft());
    EXPECT_TRUE(m_peer->RoomMembers(5002).empty());
}

// The server runs as a program of its own here, so that it can vanish as a
// crashed or unplugged server does: its connections drop without a word.
TEST(JoinRoadServerProcess, ServerGoingAwayMidMeetingIsReportedAsReconnecting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("conference.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kE2eConfig);
    file.close();
    QProcess server;
    server.setProgram(QString::fromStdString(testpaths::BinDir("/peer_conference")));
    server.setArguments({"--port", "0", "--config", file.fileName()});
    server.start();
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(WaitUntil([&] {
        out += server.readAllStandardOutput();
        return out.contains('\n') || server.state() == QProcess::NotRunning;
    }));
    const int at = out.indexOf("PORT ");
    ASSERT_GE(at, 0) << out.constData();
    const int port = out.mid(at + 5, out.indexOf('\n', at) - at - 5).trimmed().toInt();
    ASSERT_GT(port, 0);
    const std::string link = "TCP:127.0.0.1:" + std::to_string(port);

    IComponentFactory* host = joinengine::MakePluginHost(testpaths::BinDir());
    ASSERT_NE(nullptr, host);
    {
        Person alice;
        Person bob;
        ASSERT_TRUE(alice.engine.Init(host, link, u"Alice"));
        ASSERT_TRUE(bob.engine.Init(host, link, u"Bob"));
        ASSERT_TRUE(alice.Enter(88000001)) << alice.engine.notify.Ending();
        ASSERT_TRUE(bob.Enter(88000001)) << bob.engine.notify.Ending();
        ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("Enter " + std::to_string(bob.id)); }));

        server.kill();
        ASSERT_TRUE(server.waitForFinished(5000));
        ASSERT_TRUE(WaitUntil([&] { return alice.heard.Has("Reconnecting") && bob.heard.Has("Reconnecting"); }, 10000));
        EXPECT_FALSE(alice.heard.Has("SessionClosed"));
        EXPECT_FALSE(bob.heard.Has("SessionClosed"));
    }
    host->Release();
}

}  // namespace
