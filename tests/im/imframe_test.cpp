// Reassembly of IM packages however TCP splits or joins them.
#include <gtest/gtest.h>

#include <QTimer>

#include "im/imframereader.h"
#include "im/impkgheadercodec.h"
#include "imtesthelpers.h"

using namespace imtest;

namespace {

QByteArray chatPush(int i, int contentSize = 8) {
    Im::User::IMMsgData msg;
    msg.set_msg_type(0);
    msg.set_msg_id(static_cast<quint64>(i));
    msg.set_msg_content(std::string(static_cast<size_t>(contentSize), 'c'));
    return ImPeer::frame(0x402, 0, 1, 0, 0, QByteArray::fromStdString(msg.SerializeAsString()));
}

struct Split {
    const char* name;
    int packages;
    int piece;    // bytes per read; 0: everything in one read
    int splitAt;  // > 0: one cut at this offset instead
};

TEST(ImFrameReader, SplitsAndJoins) {
    const std::vector<Split> splits = {
        {"one byte per read", 3, 1, 0}, {"header split", 1, 0, 17},   {"two in one read", 2, 0, 0},
        {"ten in one read", 10, 0, 0},  {"body split", 2, 0, 38 + 5}, {"odd pieces", 10, 7, 0},
    };
    for (const Split& s : splits) {
        QByteArray stream;
        for (int i = 0; i < s.packages; ++i) stream += chatPush(i + 1);
        std::vector<QByteArray> reads;
        if (s.splitAt > 0) {
            reads = {stream.left(s.splitAt), stream.mid(s.splitAt)};
        } else if (s.piece > 0) {
            for (int at = 0; at < stream.size(); at += s.piece) reads.push_back(stream.mid(at, s.piece));
        } else {
            reads = {stream};
        }
        // Both ways out of the reader: copied frames, and views that point
        // into the read itself whenever a whole package lies in it.
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(inPlace ? "views" : "copies");
            ImFrameReader reader;
            std::vector<quint64> ids;
            int wholeInRead = 0;
            int viewedInRead = 0;
            auto parsed = [&](const Im::ImPkgHeader& h, const char* body, int size) {
                Im::User::IMMsgData msg;
                ASSERT_TRUE(msg.ParseFromArray(body, size)) << s.name;
                EXPECT_EQ(h.commandId, 0x402);
                ids.push_back(msg.msg_id());
            };
            for (const QByteArray& r : reads) {
                qint64 at = 0;
                while (at < r.size()) {
                    if (inPlace) {
                        ImFrameReader::FrameView f;
                        const bool whole = reader.wanted() == 38 && r.size() - at >= chatPush(1).size();
                        at += reader.next(r.constData() + at, r.size() - at, &f);
                        if (f.complete) {
                            const bool inRead =
                                f.body.data() >= r.constData() && f.body.data() < r.constData() + r.size();
                            wholeInRead += whole;
                            viewedInRead += inRead;
                            parsed(f.header, f.body.data(), int(f.body.size()));
                        }
                    } else {
                        at += reader.feed(r.constData() + at, r.size() - at);
                        while (reader.hasFrame()) {
                            const ImFrameReader::Frame f = reader.takeFrame();
                            parsed(f.header, f.body.constData(), f.body.size());
                        }
                    }
                    EXPECT_LE(reader.buffered(), 38 + qint64(reader.maxBodyLength()));
                }
            }
            ASSERT_EQ(ids.size(), size_t(s.packages)) << s.name;
            for (int i = 0; i < s.packages; ++i) EXPECT_EQ(ids[size_t(i)], quint64(i + 1)) << s.name;
            EXPECT_EQ(reader.buffered(), 0) << s.name;
            EXPECT_EQ(viewedInRead, wholeInRead) << s.name;
        }
    }
}

// A package whose body is split is copied once; the next whole one is again
// read in place, and a bodyless one in between has an empty body.
TEST(ImFrameReader, ViewsAfterASplitBody) {
    const QByteArray stream = chatPush(1, 300) + ImPeer::frame(0x003, 5, 1, 0, 0, {}) + chatPush(2);
    ImFrameReader reader;
    ImFrameReader::FrameView f;
    EXPECT_EQ(reader.next(stream.constData(), 100, &f), 100);
    EXPECT_FALSE(f.complete);
    const QByteArray rest = stream.mid(100);
    qint64 at = reader.next(rest.constData(), rest.size(), &f);
    ASSERT_TRUE(f.complete);
    Im::User::IMMsgData msg;
    ASSERT_TRUE(msg.ParseFromArray(f.body.data(), int(f.body.size())));
    EXPECT_EQ(msg.msg_content(), std::string(300, 'c'));
    at += reader.next(rest.constData() + at, rest.size() - at, &f);
    ASSERT_TRUE(f.complete);
    EXPECT_EQ(f.header.packageId, 5u);
    EXPECT_TRUE(f.body.empty());
    at += reader.next(rest.constData() + at, rest.size() - at, &f);
    ASSERT_TRUE(f.complete);
    EXPECT_EQ(f.body.data(), rest.constData() + rest.size() - f.body.size());
    ASSERT_TRUE(msg.ParseFromArray(f.body.data(), int(f.body.size())));
    EXPECT_EQ(msg.msg_id(), 2u);
    EXPECT_EQ(at, rest.size());
}

TEST(ImFrameReader, BodylessAndOverCap) {
    ImFrameReader reader(100);
    QByteArray two = ImPeer::frame(0x003, 9, 1, 0, 0, {}) + ImPeer::frame(0x402, 0, 1, 0, 0, QByteArray(101, 'x'));
    EXPECT_EQ(reader.feed(two.constData(), two.size()), 38);
    ASSERT_TRUE(reader.hasFrame());
    EXPECT_EQ(reader.takeFrame().header.packageId, 9u);
    EXPECT_EQ(reader.feed(two.constData() + 38, two.size() - 38), 38);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.rejectedLength(), 101u);
    EXPECT_EQ(reader.feed(two.constData() + 76, 10), 0);  // nothing more taken
}

// The in-place path keeps the cap: a whole over-long package in one read is
// refused, not handed out.
TEST(ImFrameReader, InPlaceKeepsTheCap) {
    ImFrameReader reader(100);
    const QByteArray big = ImPeer::frame(0x402, 0, 1, 0, 0, QByteArray(101, 'x'));
    ImFrameReader::FrameView f;
    EXPECT_EQ(reader.next(big.constData(), big.size(), &f), 38);
    EXPECT_FALSE(f.complete);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.rejectedLength(), 101u);
    EXPECT_EQ(reader.next(big.constData() + 38, 63, &f), 0);
}

// Pushes fed to the protocol engine in pieces reach their signals in order.
TEST(ImFrameDispatch, PushesThroughTheEngineInPieces) {
    Client client(1);
    std::vector<quint64> ids;
    QObject::connect(client.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                     [&](bool ok, const Im::User::IMMsgData& m, quint16 cmd) {
                         EXPECT_TRUE(ok);
                         EXPECT_EQ(cmd, 0x402);
                         ids.push_back(m.msg_id());
                     });
    QByteArray stream;
    for (int i = 1; i <= 10; ++i) stream += chatPush(i);
    for (int at = 0; at < stream.size(); at += 3)
        client.service->receiveBytes(stream.constData() + at, qMin(3, stream.size() - at));
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(ids.back(), 10u);
}

// Chat pushes one after another, whole and in pieces: each reaches the slot
// as exactly the message sent, with nothing left over from the one before
// (fields, content, unknown fields), and one that fails to parse in between
// emits nothing.
TEST(ImFrameDispatch, EachChatPushArrivesAsSent) {
    Im::User::IMMsgData full;
    full.set_msg_type(0);
    full.set_msg_id(1);
    full.set_src_user_id(5);
    full.set_group_id(6);
    full.set_meeting_id(7);
    full.set_msg_content("the first message, longer than the next");
    // Field 99, varint 1: unknown here, kept and written after the known ones.
    const QByteArray first = QByteArray::fromStdString(full.SerializeAsString()) + unhex("98 06 01");
    Im::User::IMMsgData noType;
    noType.set_msg_id(9);
    const QByteArray broken = QByteArray::fromStdString(noType.SerializePartialAsString());
    Im::User::IMMsgData bare;
    bare.set_msg_type(0);
    bare.set_msg_id(2);
    const QByteArray second = QByteArray::fromStdString(bare.SerializeAsString());
    const QByteArray stream = ImPeer::frame(0x402, 0, 1, 0, 0, first) + ImPeer::frame(0x402, 0, 1, 0, 0, broken) +
                              ImPeer::frame(0x402, 0, 1, 0, 0, second) + ImPeer::frame(0x402, 0, 1, 0, 0, first);

    for (const int piece : {0, 1, 7, 60}) {
        SCOPED_TRACE(piece);
        Client client(1);
        std::vector<QByteArray> received;
        QObject::connect(client.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                         [&](bool, const Im::User::IMMsgData& m, quint16) {
                             received.push_back(QByteArray::fromStdString(m.SerializeAsString()));
                         });
        const int step = piece > 0 ? piece : stream.size();
        for (int at = 0; at < stream.size(); at += step)
            client.service->receiveBytes(stream.constData() + at, qMin(step, stream.size() - at));
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(hex(received[0]), hex(first));
        EXPECT_EQ(hex(received[1]), hex(second));
        EXPECT_EQ(hex(received[2]), hex(first));
    }
}

// A slot that feeds more bytes while it handles a push (a nested read) still
// holds its own message afterwards; the nested push arrives whole.
TEST(ImFrameDispatch, NestedPushLeavesTheOuterMessageAlone) {
    Client client(1);
    std::vector<std::pair<quint64, std::string>> seen;
    const QByteArray inner = chatPush(2, 20);
    QObject::connect(client.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                     [&](bool, const Im::User::IMMsgData& m, quint16) {
                         seen.emplace_back(m.msg_id(), m.msg_content());
                         if (m.msg_id() != 1) return;
                         client.service->receiveBytes(inner.constData(), inner.size());
                         seen.emplace_back(m.msg_id(), m.msg_content());
                     });
    const QByteArray outer = chatPush(1, 10);
    client.service->receiveBytes(outer.constData(), outer.size());
    const std::vector<std::pair<quint64, std::string>> expected = {
        {1, std::string(10, 'c')}, {2, std::string(20, 'c')}, {1, std::string(10, 'c')}};
    EXPECT_EQ(seen, expected);
}

// A slot may delete the service: the message it was given stays readable, and
// the packages after it in the same read are not dispatched.
TEST(ImFrameDispatch, SlotDeletingTheServiceStopsTheRead) {
    Client client(1);
    std::vector<std::string> contents;
    QObject::connect(client.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                     [&](bool, const Im::User::IMMsgData& m, quint16) {
                         client.service.reset();
                         contents.push_back(m.msg_content());
                     });
    const QByteArray stream = chatPush(1, 30) + chatPush(2) + chatPush(3);
    ImMicroservice* service = client.service.get();
    service->receiveBytes(stream.constData(), stream.size());
    EXPECT_EQ(contents, std::vector<std::string>{std::string(30, 'c')});
}

// Replies and pushes over loopback, split by the server into small pieces or
// joined into one write, with a big body arriving while the event loop runs.
TEST(ImFrameDispatch, LoopbackSplitJoinAndBigBody) {
    ImPeer peer(demoConfig());
    ASSERT_TRUE(peer.start(0));
    Client client(1001);
    client.service->setServerInfo(credentialOf("alice-demo"), "127.0.0.1", peer.port());
    client.service->connectToServer(3);
    int loginResult = -1;
    client.service->userLogin(credentialOf("alice-demo"), 3, false,
                              [&](Im::ImResponseStatus s, const Im::User::UserLoginRsp& r) {
                                  loginResult = s == 0 ? r.result_code() : 100 + s;
                              });
    ASSERT_TRUE(waitFor([&] { return loginResult != -1; }));
    ASSERT_EQ(loginResult, 0);

    peer.shaping().splitBytes = 1;
    int states = 0;
    client.service->getUserState({1002, 1003}, [&](Im::ImResponseStatus s, const Im::User::UserStateInfos& r) {
        EXPECT_EQ(s, 0);
        EXPECT_EQ(r.state_info_size(), 2);
        ++states;
    });
    ASSERT_TRUE(waitFor([&] { return states == 1; }));

    peer.shaping().splitBytes = 0;
    peer.shaping().joinCount = 2;
    int answered = 0;
    for (int i = 0; i < 4; ++i) {
        client.service->userSetState(1, [&](Im::ImResponseStatus s, const Im::ImResponsePkgHeader&) {
            EXPECT_EQ(s, 0);
            ++answered;
        });
    }
    ASSERT_TRUE(waitFor([&] { return answered == 4; }));
    peer.shaping().joinCount = 0;

    // 1 MiB of content in 1 KiB pieces; a 0 ms timer keeps ticking meanwhile.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    peer.shaping().splitBytes = 1024;
    bool got = false;
    QObject::connect(client.service.get(), &ImMicroservice::sgl_reciveChatMsg,
                     [&](bool, const Im::User::IMMsgData& m, quint16) { got = m.msg_content().size() == 1024 * 1024; });
    peer.sendRaw(1001, chatPush(77, 1024 * 1024));
    ASSERT_TRUE(waitFor([&] { return got; }, 20000));
    EXPECT_GT(ticks, 100);
    EXPECT_EQ(client.service->bufferedBytes(), 0);
}

}  // namespace
