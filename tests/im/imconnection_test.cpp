// The connection against the local IM server: sign-in, routing by packageId,
// time-outs, pushes, heartbeat, reconnect and the stop.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "im/imcommand.h"
#include "im/impkgheadercodec.h"
#include "imtesthelpers.h"

using namespace imtest;

namespace {

// Runs the IM client service against an in-process server and checks what comes back through
// callbacks, signals, trace lines and the server's own record of requests. Most tests sign in
// first through the fixture, change how the server answers (delay, silence, repeats, cut
// connections), then wait for the effect and compare. That sign-in takes packageId 1, and several
// tests count on from it. The server is declared before the client, so it is started before its
// port is read and outlives the client at teardown.
struct Fixture {
    ImPeer peer;
    Client client;
    explicit Fixture(ImPeerConfig config = demoConfig(), quint64 user = 1001) : peer(std::move(config)), client(user) {
        EXPECT_TRUE(peer.start(0));
        client.service->setServerInfo(credentialOf("alice-demo"), "127.0.0.1", peer.port());
        client.service->setReconnectInterval(20);
    }
    // Connects, signs in and waits for the answer, and may be called repeatedly on one fixture. It
    // returns the server's result_code, or -1 with a recorded failure if no answer comes in time.
    int login(const QString& credential, bool force = false) {
        client.service->connectToServer(3);
        int result = -1;
        client.service->userLogin(credential, 3, force, [&](Im::ImResponseStatus s, const Im::User::UserLoginRsp& r) {
            // The offset keeps a failed request apart from a refused sign-in: response status 1
            // gives 1001, while a refused credential gives plain 1.
            result = s == 0 ? r.result_code() : 1000 + s;
        });
        EXPECT_TRUE(waitFor([&] { return result != -1; }));
        return result;
    }
};

TEST(ImConnection, LoginResults) {
    ImPeerConfig config = demoConfig();
    // User 1001 counts as being in a meeting elsewhere, so a correct credential gives 257 until
    // the sign-in is forced. A wrong credential still gives 1, not 257.
    config.inMeetingElsewhere.append(1001);
    Fixture f(config);
    EXPECT_EQ(f.login(credentialOf("wrong")), 1);
    EXPECT_EQ(f.login(credentialOf("alice-demo")), 257);
    EXPECT_EQ(f.login(credentialOf("alice-demo"), true), 0);
    Im::User::UserLoginReq sent;
    // The server keeps the body of the newest 0x100 request, here the third and forced one.
    ASSERT_TRUE(sent.ParseFromString(f.peer.lastRequestBody(0x100).toStdString()));
    EXPECT_EQ(sent.mac_address(), "00:11:22:33:44:55");
    EXPECT_TRUE(sent.force_login());
    // The password digest must not show up in any trace line, even after three sign-ins that
    // handled credentials.
    for (const QByteArray& t : f.client.traces) EXPECT_FALSE(t.contains(ImPeer::md5Hex("alice-demo")));
}

// What an external (Google, Facebook) sign-in sends: the digest of the
// password digest the REST server handed over, for a listed account or for
// one the REST server made up from the shared secret.
TEST(ImConnection, ExternalSignInsAreAccepted) {
    const ImPeerConfig config = demoConfig();
    const auto twice = [](const QByteArray& digest) { return QString::fromLatin1(ImPeer::md5Hex(digest)); };
    const auto external = [&](DWORD id) {
        return twice(QByteArray::fromStdString(config.base.ExternalAccountDigest(id)));
    };
    const DWORD first = conferencepeer::ConferencePeerConfig::kFirstExternalId;
    // Each row changes one thing against an accepted sign-in. The digest belongs to one id, so the
    // one made for first fails for first + 1. The digest must be hashed once more before it is
    // sent, so the clear one fails too. The id just below first lies outside the made-up range and
    // is refused even with a matching digest.
    const struct {
        const char* what;
        quint64 user;
        QString credential;
        int result;
    } cases[] = {
        {"listed account, password", 1001, credentialOf("alice-demo"), 0},
        {"listed account, external", 1001, twice(ImPeer::md5Hex("alice-demo")), 0},
        {"listed account, wrong digest", 1001, twice(ImPeer::md5Hex("wrong")), 1},
        {"made-up account", first, external(first), 0},
        {"made-up account, another's digest", first + 1, external(first), 1},
        {"made-up account, clear digest", first, QString::fromStdString(config.base.ExternalAccountDigest(first)), 1},
        {"guest range", first - 1, external(first - 1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server and client for each row, so no session or packageId carries over from the
        // row before.
        Fixture f(config, c.user);
        EXPECT_EQ(c.result, f.login(c.credential));
    }
}

TEST(ImConnection, RepliesReachTheirOwnRequest) {
    Fixture f;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    // Set only after the sign-in, so that just the two requests below are affected.
    f.peer.shaping().reorderReplies = true;
    QMap<quint32, quint32> seen;  // packageId of the call -> packageId of the reply
    quint32 a = 0, b = 0;
    // The lambda captures a by reference and reads it when the reply comes, by which time the call
    // has returned and stored the id. Each callback files the reply's id under its own request's
    // id, so swapped replies would show as a mismatch.
    a = f.client.service->getChatMsg(0, 1002, 0, 20, [&](quint32 id, Im::ImResponseStatus s, const auto&) {
        EXPECT_EQ(s, 0);
        seen[a] = id;
    });
    b = f.client.service->getChatMsg(0, 1003, 0, 20, [&](quint32 id, Im::ImResponseStatus s, const auto&) {
        EXPECT_EQ(s, 0);
        seen[b] = id;
    });
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.value(a), a);
    EXPECT_EQ(seen.value(b), b);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(f.client.service->pendingCount(), 0);
}

TEST(ImConnection, LateAndRepeatedRepliesAreDropped) {
    Fixture f;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    // The time-out of 100 ms runs out well before the reply at 400 ms, so the reply finds its
    // request already gone.
    f.client.service->setRequestTimeout(100);
    f.peer.shaping().delayMs = 400;
    QSignalSpy timeouts(f.client.service.get(), &ImMicroservice::sgl_requestTimeout);
    int calls = 0;
    // Starts as success so that the time-out value checked below can only have come from the
    // callback.
    Im::ImResponseStatus status = Im::ImResponseSuccess;
    ImSendMsgData data;
    data.msgContent = "hi";
    data.destUserId = 1002;
    data.srcUserId = 1001;
    const quint32 id = f.client.service->sendChatMsg(data, [&](quint32, Im::ImResponseStatus s, const auto&) {
        ++calls;
        status = s;
    });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(timeouts.wait(3000));
    EXPECT_EQ(timeouts.at(0).at(0).value<quint32>(), id);
    EXPECT_EQ(timeouts.at(0).at(1).value<quint16>(), 0x401);
    EXPECT_EQ(status, Im::ImResponseTimeout);
    // The late reply has to have arrived before the calls are counted; otherwise a count of 1
    // would prove nothing.
    ASSERT_TRUE(waitFor([&] { return f.client.traced("matches no pending request"); }));
    EXPECT_EQ(calls, 1);

    f.peer.shaping().delayMs = 0;
    f.peer.shaping().repeatReplies = true;
    // Long enough that the second half can't see a time-out, which would also run the callback.
    f.client.service->setRequestTimeout(30000);
    calls = 0;
    f.client.service->userSetState(1, [&](Im::ImResponseStatus, const Im::ImResponsePkgHeader&) { ++calls; });
    // Waiting for the callback alone could end after the first copy of the reply. The newest trace
    // must also name 0x10d before the count is checked again.
    ASSERT_TRUE(
        waitFor([&] { return f.client.traces.size() >= 2 && calls == 1 && f.client.traces.last().contains("0x10d"); }));
    EXPECT_EQ(calls, 1);
}

TEST(ImConnection, StatusMapping) {
    Fixture f;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    f.peer.shaping().silent = true;
    // Pairs of the status on the wire and the status the callback gets. 0 to 3 and -1 pass
    // unchanged, while the unlisted 7 becomes 1. The header handed over still holds the raw value,
    // 7 in that case.
    const std::vector<std::pair<qint16, int>> table = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 1}, {-1, -1}};
    int sentCount = 0;
    for (const auto& [sent, expected] : table) {
        // 99 is in neither column of the table, so it can stand for no answer yet.
        int got = 99;
        ++sentCount;
        Im::ImResponsePkgHeader header;
        f.client.service->modifyFriendInfo(1002, "B", [&](Im::ImResponseStatus s, const Im::ImResponsePkgHeader& h) {
            got = s;
            header = h;
        });
        ASSERT_TRUE(waitFor([&] { return f.peer.requestCount(0x208) == sentCount; }));
        // The request just sent has the newest packageId: answer it by hand.
        const quint32 id = static_cast<quint32>(f.peer.requestCount(0x208) + 1);
        // The sign-in took packageId 1, so the first 0x208 request has 2, the second 3, and so on:
        // the count plus one. Another request sent in this test before the loop would break that
        // sum.
        f.peer.sendRaw(1001, ImPeer::frame(0x209, id, 1001, 1002, sent, {}));
        ASSERT_TRUE(waitFor([&] { return got != 99; })) << sent;
        EXPECT_EQ(got, expected) << sent;
        EXPECT_EQ(header.status, sent);
        EXPECT_EQ(header.destUserId, 1002u);
    }
}

TEST(ImConnection, DestUserIdIsPerRequest) {
    Fixture f;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    bool done = false;
    f.client.service->modifyFriendInfo(1002, "Bobby", [](auto, const auto&) {});
    // Only this second reply is awaited. Both requests travel on one connection in order, so the
    // server has seen the first by then. The 0 expected for it shows that 1002 doesn't stick from
    // the call before.
    f.client.service->getFriendList(0, 0, 100, 1, [&](auto, const auto&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(f.peer.lastDestUserId(0x208), 1002u);
    EXPECT_EQ(f.peer.lastDestUserId(0x20A), 0u);
}

TEST(ImConnection, PushesGoByCommand) {
    Fixture f;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    f.peer.shaping().silent = true;
    // With the server silent this request stays open, which gives the pushes below a live
    // packageId to collide with.
    const quint32 pending = f.client.service->request(0x202, nullptr, 0, nullptr);
    ASSERT_NE(pending, 0u);
    // The spies store signal arguments as QVariant, which needs the message types registered with
    // Qt's meta-type system.
    ImMicroservice::registerMetaTypes();
    QSignalSpy kicked(f.client.service.get(), &ImMicroservice::sgl_userKicked);
    QSignalSpy states(f.client.service.get(), &ImMicroservice::sgl_userSyncState);
    QSignalSpy meetings(f.client.service.get(), &ImMicroservice::sgl_recvMeetingMsg);
    QSignalSpy friends(f.client.service.get(), &ImMicroservice::sgl_modifyFriendList);
    QSignalSpy chats(f.client.service.get(), &ImMicroservice::sgl_reciveChatMsg);
    Im::User::Meeting2Info info;
    info.set_room_id(5001);
    Im::User::IMMsgData meeting;
    // The three 0x402 pushes differ in msg_type, which picks the signal: 1025 the meeting one, 769
    // the friend list one, 0 the chat one. The unknown command 0x777 must disturb none of them.
    meeting.set_msg_type(1025);
    meeting.set_msg_content(info.SerializeAsString());
    Im::User::IMMsgData change;
    change.set_msg_type(769);
    Im::User::IMMsgData chat;
    chat.set_msg_type(0);
    auto body = [](const google::protobuf::MessageLite& m) { return QByteArray::fromStdString(m.SerializeAsString()); };
    // Pushes carrying the pending request's packageId leave it pending.
    f.peer.sendRaw(1001, ImPeer::frame(0x402, pending, 1001, 0, 0, body(meeting)) +
                             ImPeer::frame(0x402, pending, 1001, 0, 0, body(change)) +
                             ImPeer::frame(0x402, pending, 1001, 0, 0, body(chat)) +
                             ImPeer::frame(0x777, pending, 1001, 0, 0, {}));
    f.peer.pushPresence(1001, 1002, 2);
    // Sent last on purpose: packages arrive in order, so once the kick is seen the earlier pushes
    // have been handled and the counts are final.
    f.peer.pushKick(1001, 0);
    ASSERT_TRUE(waitFor([&] { return kicked.size() == 1; }));
    EXPECT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings.at(0).at(2).value<Im::User::Meeting2Info>().room_id(), 5001u);
    EXPECT_EQ(friends.size(), 1);
    EXPECT_EQ(chats.size(), 1);
    EXPECT_EQ(states.size(), 1);
    EXPECT_TRUE(f.client.service->isPending(pending));
}

TEST(ImConnection, HeartbeatLossAbortsAndReconnects) {
    Fixture f;
    f.client.service->setHeartbeatTimeout(100);
    f.client.service->setRequestTimeout(100);
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    QSignalSpy lost(f.client.service.get(), &NetworkService::sig_hostDisconnected);
    // Created after the first sign-in, so it records only the sign-in the service makes by itself
    // after the loss.
    QSignalSpy relogin(f.client.service.get(), &ImMicroservice::sgl_userLogin);
    // The server still receives and counts heartbeats but no longer answers, so the loss has to be
    // noticed by the client.
    f.peer.shaping().silent = true;
    ASSERT_TRUE(lost.wait(3000));
    EXPECT_GE(f.peer.requestCount(0x002), 1);
    EXPECT_TRUE(f.client.traced("Im lost heart beat"));
    f.peer.shaping().silent = false;
    ASSERT_TRUE(waitFor([&] { return relogin.size() == 1; }));
    EXPECT_TRUE(relogin.at(0).at(0).toBool());
    EXPECT_TRUE(relogin.at(0).at(2).toBool());
    Im::User::UserLoginReq sent;
    ASSERT_TRUE(sent.ParseFromString(f.peer.lastRequestBody(0x100).toStdString()));
    // The automatic sign-in reuses the stored credential but doesn't force its way in.
    EXPECT_FALSE(sent.force_login());
    EXPECT_EQ(QString::fromStdString(sent.credential()), credentialOf("alice-demo"));
    EXPECT_FALSE(f.client.service->isReconnecting());
}

TEST(ImConnection, ReconnectOnlyWhileSignedInAndStopEndsIt) {
    Fixture f;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    QSignalSpy lost(f.client.service.get(), &NetworkService::sig_hostDisconnected);
    // With this flag off, a dropped connection must not start the reconnect cycle.
    f.client.signedIn = false;
    f.peer.cutAll();
    ASSERT_TRUE(lost.wait(3000));
    EXPECT_FALSE(f.client.service->isReconnecting());

    f.client.signedIn = true;
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    const int logins = f.peer.requestCount(0x100);
    f.peer.cutAll();
    // QSignalSpy::wait needs a new emission, so the loss recorded earlier doesn't satisfy it.
    ASSERT_TRUE(lost.wait(3000));
    EXPECT_TRUE(f.client.service->isReconnecting());
    f.client.service->stop();
    EXPECT_FALSE(f.client.service->isReconnecting());
    // After the stop a request is refused with id 0, as it is when there is no connection.
    EXPECT_EQ(f.client.service->request(0x10C, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(f.peer.requestCount(0x100), logins);
}

TEST(ImConnection, ReconnectWaitStaysTheSame) {
    // Held by pointer so that the test can destroy the server while the client lives on.
    auto peer = std::make_unique<ImPeer>(demoConfig());
    ASSERT_TRUE(peer->start(0));
    Client client(1001);
    EXPECT_EQ(client.service->reconnectInterval(), 3000);
    client.service->setServerInfo(credentialOf("alice-demo"), "127.0.0.1", peer->port());
    client.service->setReconnectInterval(100);
    client.service->connectToServer(3);
    bool in = false;
    client.service->userLogin(credentialOf("alice-demo"), 3, false, [&](auto s, const auto&) { in = s == 0; });
    ASSERT_TRUE(waitFor([&] { return in; }));
    QSignalSpy lost(client.service.get(), &NetworkService::sig_hostDisconnected);
    peer.reset();  // the server goes away: every attempt fails
    // Each failed attempt schedules the next one after the same wait, never a longer one.
    std::vector<int> waits;
    // If a loss fails to come within 5 seconds the loop ends early, and the shorter list then
    // fails the comparison with four waits of 100.
    for (int i = 0; i < 4 && lost.wait(5000); ++i) {
        waits.push_back(client.service->scheduledReconnectMs());
        lost.clear();
    }
    EXPECT_EQ(waits, std::vector<int>(4, 100));
    EXPECT_TRUE(client.service->isReconnecting());
}

TEST(ImConnection, LengthOverTheCapDropsAndReconnects) {
    Fixture f;
    f.client.service->setMaxBodyLength(1000);
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);
    QSignalSpy relogin(f.client.service.get(), &ImMicroservice::sgl_userLogin);
    QByteArray header;
    // Only a header is sent, announcing 5000 body bytes against the cap of 1000. The connection
    // must be given up on the announced length, without waiting for the body.
    ImPkgHeaderCodec::writeHeader(ImPkgHeaderCodec::makeHeader(0, 0x402, 5000, 1001, 0), &header);
    f.peer.sendRaw(1001, header);
    ASSERT_TRUE(waitFor([&] { return relogin.size() == 1; }));
    EXPECT_TRUE(f.client.traced("over the limit"));
    // 1038 is the cap of 1000 plus the 38 bytes of a header.
    EXPECT_LE(f.client.service->bufferedBytes(), 1038);
}

TEST(ImConnection, PackageIdsCountWrittenRequestsAcrossFailures) {
    Fixture f;
    EXPECT_EQ(f.client.service->request(0x108, nullptr, 0, nullptr), 0u);  // not connected: nothing written
    ASSERT_EQ(f.login(credentialOf("alice-demo")), 0);                     // packageId 1
    EXPECT_EQ(f.client.service->request(0x108, nullptr, 0, nullptr), 2u);
    // The counter belongs to the service rather than to one connection, so it runs on over the
    // cut: 2 before it, 3 for the automatic sign-in, 4 after.
    QSignalSpy relogin(f.client.service.get(), &ImMicroservice::sgl_userLogin);
    f.peer.cutAll();
    ASSERT_TRUE(waitFor([&] { return relogin.size() == 1; }));  // the re-login took 3
    EXPECT_EQ(f.client.service->request(0x108, nullptr, 0, nullptr), 4u);
}

TEST(ImConnection, TwoClientsChatAndInviteThroughTheServer) {
    ImPeer peer(demoConfig());
    ASSERT_TRUE(peer.start(0));
    Client alice(1001), bob(1002);
    alice.service->setServerInfo(credentialOf("alice-demo"), "127.0.0.1", peer.port());
    bob.service->setServerInfo(credentialOf("bob-demo"), "127.0.0.1", peer.port());
    int signedIn = 0;
    // Adds one only when the request succeeded and the server accepted the sign-in, so a refusal
    // leaves the sum below 2 and the wait fails.
    for (Client* c : {&alice, &bob}) {
        c->service->connectToServer(3);
        c->service->userLogin(
            c == &alice ? credentialOf("alice-demo") : credentialOf("bob-demo"), 3, false,
            [&](Im::ImResponseStatus s, const auto& r) { signedIn += s == 0 && r.result_code() == 0; });
    }
    ASSERT_TRUE(waitFor([&] { return signedIn == 2; }));
    std::vector<Im::User::IMMsgData> bobGot, aliceGot;
    // The signal passes a reference, so the messages are copied into the vectors to be examined
    // after the slot returns.
    QObject::connect(bob.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                     [&](bool, const Im::User::IMMsgData& m, quint16) { bobGot.push_back(m); });
    QObject::connect(alice.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                     [&](bool, const Im::User::IMMsgData& m, quint16) { aliceGot.push_back(m); });
    ImSendMsgData chat;
    chat.msgContent = "hello bob";
    chat.srcUserId = 1001;
    chat.destUserId = 1002;
    chat.srcUserDeviceType = 3;
    ImMeetingInviteData invite;
    invite.msgType = 256;
    invite.msgSource = 2;
    invite.srcUserDeviceType = 3;
    invite.srcUserId = invite.inviterId = 1002;
    invite.destUserId = 1001;
    invite.meetingId = 88000001;
    invite.inviterName = "Bob Demo";
    invite.inviterEmail = "bob@demo.velmora.test";
    invite.meetingTopic = "Demo room";
    invite.inviteeIds = {1001};
    Im::User::IMMsgData chatConfirm, inviteConfirm;
    const quint32 chatId = alice.service->sendChatMsg(chat, [&](quint32, auto s, const auto& m) {
        EXPECT_EQ(s, 0);
        chatConfirm = m;
    });
    ASSERT_TRUE(bob.service->inviteMeeting(invite, [&](quint32, auto s, const auto& m) {
        EXPECT_EQ(s, 0);
        inviteConfirm = m;
    }));
    ASSERT_NE(chatId, 0u);
    // Pushes and confirmations travel on two connections with no fixed order between them, so all
    // four are awaited together. A non-zero msg_id shows that a confirmation has been filled in.
    ASSERT_TRUE(waitFor(
        [&] { return bobGot.size() == 1 && aliceGot.size() == 1 && chatConfirm.msg_id() && inviteConfirm.msg_id(); }));
    EXPECT_EQ(chatConfirm.msg_content(), "hello bob");
    EXPECT_EQ(inviteConfirm.msg_type(), 256);
    EXPECT_EQ(inviteConfirm.meeting_id(), 88000001u);
    EXPECT_NE(chatConfirm.msg_id(), inviteConfirm.msg_id());
    EXPECT_GT(chatConfirm.msg_time(), 0u);
    EXPECT_EQ(bobGot[0].msg_content(), "hello bob");
    Im::User::MeetingInviteReq got;
    // The invitation travels as a serialized message inside msg_content, so it takes a second
    // parse to read it.
    ASSERT_TRUE(got.ParseFromString(aliceGot[0].msg_content()));
    EXPECT_EQ(got.inviter_name(), "Bob Demo");
    // A field that was not set for the invitation must stay absent, not arrive as an empty value.
    EXPECT_FALSE(got.has_number4());
    EXPECT_TRUE(got.has_meeting_info());
    EXPECT_EQ(got.meeting_info().meeting_topic(), "Demo room");
    EXPECT_EQ(got.invitee_id_size(), 1);
}

}  // namespace
