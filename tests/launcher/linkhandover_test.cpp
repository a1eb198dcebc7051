// The hand-over of a start argument: only to a loopback port that a socket
// of this user holds alone, looked for every 100 ms for 5 s on a manual
// clock, then dropped; no default port.
#include "linkhandover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QNetworkDatagram>
#include <QSettings>
#include <QUdpSocket>
#include <cstring>

#include "support/eventwait.h"

namespace {

platform::UdpSocketEntry entry(const uint8_t (&address)[4], uint16_t port, uid_t uid, uint32_t rx = 0) {
    platform::UdpSocketEntry e;
    std::memcpy(e.address, address, 4);
    e.port = port;
    e.uid = uid;
    e.rxQueue = rx;
    return e;
}

const uint8_t kLoopback[4] = {127, 0, 0, 1};
const uid_t kUid = 1000;

// A manual clock that each wait moves on, and a scripted world.
struct World {
    int64_t now = 0;
    int looks = 0;
    std::function<int(int look)> port = [](int) { return 0; };
    std::function<std::vector<platform::UdpSocketEntry>(int look)> table = [](int) {
        return std::vector<platform::UdpSocketEntry>();
    };
    std::vector<std::pair<uint16_t, QByteArray>> sent;

    LinkHandOver::Hooks hooks() {
        LinkHandOver::Hooks h;
        h.publishedPort = [this] { return port(looks++); };
        h.udpTable = [this] { return table(looks); };
        h.nowMs = [this] { return now; };
        h.sleepMs = [this](int ms) { now += ms; };
        h.send = [this](uint16_t p, const QByteArray& d, const std::function<void()>& whileOpen) {
            sent.push_back({p, d});
            whileOpen();
            return true;
        };
        h.uid = kUid;
        return h;
    }
};

TEST(LinkHandOverTest, SendsOnlyToAPortThisUserHoldsAlone) {
    const uint8_t any[4] = {0, 0, 0, 0};
    const struct {
        const char* name;
        int port;
        std::vector<platform::UdpSocketEntry> table;
        bool sent;
    } cases[] = {
        {"held by this user on 127.0.0.1", 4000, {entry(kLoopback, 4000, kUid)}, true},
        {"no port published (no default)", 0, {entry(kLoopback, 9085, kUid)}, false},
        {"a stale port nobody holds", 4000, {entry(kLoopback, 4001, kUid)}, false},
        {"another user's", 4000, {entry(kLoopback, 4000, kUid + 1)}, false},
        {"another user's on any address too", 4000, {entry(kLoopback, 4000, kUid), entry(any, 4000, 0)}, false},
        {"this user on any address only", 4000, {entry(any, 4000, kUid)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.port = [&](int) { return c.port; };
        w.table = [&](int) { return c.table; };
        LinkHandOver h(w.hooks());
        EXPECT_EQ(c.sent, h.handOver("velmora://link"));
        if (c.sent) {
            ASSERT_EQ(1u, w.sent.size());
            EXPECT_EQ(4000, w.sent[0].first);
            EXPECT_EQ(QByteArray("velmora://link"), w.sent[0].second);
            EXPECT_EQ(0, w.now);
        } else {
            EXPECT_TRUE(w.sent.empty());
            // Looked for every 100 ms until 5 s had passed.
            EXPECT_EQ(5000, w.now);
            EXPECT_EQ(51, w.looks);
        }
    }
}

// A port published, or bound, late is used once it shows.
TEST(LinkHandOverTest, ALatePublishedPortIsUsed) {
    World w;
    w.port = [](int look) { return look < 7 ? 0 : look < 12 ? 3000 : 4000; };
    w.table = [](int look) {
        std::vector<platform::UdpSocketEntry> t{entry(kLoopback, 3000, kUid + 1)};
        if (look > 20) t.push_back(entry(kLoopback, 4000, kUid));
        return t;
    };
    LinkHandOver h(w.hooks());
    ASSERT_TRUE(h.handOver("x"));
    EXPECT_EQ(4000, h.sentTo());
    EXPECT_EQ(2000, w.now);
}

// After sending, the sender waits while the receiver's queue holds bytes,
// at most 5 s.
TEST(LinkHandOverTest, StaysUntilTheReceiverHasTakenTheDatagram) {
    for (const int takenAfter : {3, 1000}) {
        SCOPED_TRACE(takenAfter);
        World w;
        w.port = [](int) { return 4000; };
        int tableLooks = 0;
        w.table = [&](int) {
            ++tableLooks;
            return std::vector<platform::UdpSocketEntry>{
                entry(kLoopback, 4000, kUid, tableLooks > takenAfter ? 0 : 64)};
        };
        LinkHandOver h(w.hooks());
        ASSERT_TRUE(h.handOver("x"));
        EXPECT_EQ(takenAfter == 3 ? 40 : 5000, w.now);
    }
}

// The real thing on loopback: the port is published in the settings late,
// the datagram holds exactly the argument's bytes (4 KiB, UTF-8, a zero).
TEST(LinkHandOverTest, RealHandOverToALatePublishedPort) {
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const int port = receiver.localPort();
    QByteArray argument = QByteArray("velmora://\xE4\xB8\xAD\xE6\x96\x87 ");
    argument += QByteArray(1, '\0') + QByteArray(4096 - argument.size() - 1, 'k');
    ASSERT_EQ(4096, argument.size());

    std::vector<QByteArray> received;
    LinkHandOver::Hooks hooks = LinkHandOver::realHooks();
    int looks = 0;
    const auto readPort = hooks.publishedPort;
    hooks.publishedPort = [&] {
        if (++looks == 3) {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "WebUrl", QString());
            settings.setValue("port", port);
        }
        return readPort();
    };
    int64_t now = 0;
    hooks.nowMs = [&] { return now; };
    hooks.sleepMs = [&](int ms) {
        now += ms;
        // The receiver takes what arrived, as the main program's loop would.
        while (receiver.hasPendingDatagrams()) received.push_back(receiver.receiveDatagram().data());
    };
    LinkHandOver h(hooks);
    ASSERT_TRUE(h.handOver(argument));
    EXPECT_EQ(port, h.sentTo());
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        while (receiver.hasPendingDatagrams()) received.push_back(receiver.receiveDatagram().data());
        return !received.empty();
    }));
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(argument, received[0]);
}

}  // namespace
