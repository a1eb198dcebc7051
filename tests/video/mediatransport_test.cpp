// How media travels: the send queue's ranks and its dropping of stale
// pictures up to a key frame; the media server keeping a receiver's sound
// ahead of a picture backlog, passing key-frame requests to the sender and
// starting a late joiner at a key frame, telling a sender whether anybody
// receives its pictures; and the streaming component sending pictures only
// while somebody does, stamping its messages, telling its notify record
// when the server can be reached and when not, and asking again for its
// streams after the server comes back; remote control's events reaching
// only the sharer, whose screen host replays only the holder's, only while
// control is granted.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../support/eventwait.h"
#include "componenthost.h"
#include "mediamessages.h"
#include "mediapeer.h"
#include "medley/linelimiter.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/mediaqueue.h"
#include "medley/medleycontrol.h"
#include "medley/remoteinput.h"
#include "medley/streamkeepalive.h"
#include "nexel32/grainnotify.h"
#include "nexel32/host.h"
#include "support/xscreen.h"
#include "velmora_test_paths.h"

namespace {

using medley::MediaFrameHead;
using medley::MediaSendQueue;

// A picture of stream (user, channel): coded, key or not, with `tag` as its
// sequence so the drained order can be read back.
std::string Picture(uint32_t user, uint8_t channel, bool key, uint32_t tag, size_t bytes = 40) {
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.width = 64;
    head.height = 48;
    head.fourcc = medley::kFourCCH264;
    head.flags = key ? medley::kMediaFlagKeyFrame : 0;
    head.sequence = tag;
    const std::string payload(bytes, '\x11');
    return medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

using mediatest::Sound;

std::string Control(uint32_t fourcc, uint32_t user, uint8_t channel = 0, uint8_t kind = medley::kMediaKindVideo) {
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.kind = kind;
    head.fourcc = fourcc;
    return medley::EncodeMediaFrame(head, nullptr, 0);
}

MediaFrameHead HeadOf(const std::string& message) {
    MediaFrameHead head;
    size_t used = 0;
    medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used);
    return head;
}

// "P<tag>" for a picture, "S<tag>" for sound, the FourCC for control.
std::string Name(const MediaFrameHead& head) {
    if (medley::IsPictureFourCC(head.fourcc)) return "P" + std::to_string(head.sequence);
    if (head.fourcc == medley::kFourCCOpus) return "S" + std::to_string(head.sequence);
    return std::string(reinterpret_cast<const char*>(&head.fourcc), 4);
}

// Everything the queue gives at `now`, message by message.
std::vector<std::string> Drain(MediaSendQueue& queue, uint32_t now) {
    std::vector<std::string> out;
    const char* data = nullptr;
    size_t size = 0;
    while (queue.Front(now, &data, &size)) {
        out.push_back(Name(HeadOf(std::string(data, size))));
        queue.Consumed(size);
    }
    return out;
}

TEST(MediaSendQueue, ControlThenSoundThenPicturesAndAMessageUnderWayIsFinished) {
    MediaSendQueue queue;
    queue.Push(Picture(7, 0, true, 1, 5000), 0);
    queue.Push(Sound(7, 1), 0);
    queue.Push(Picture(7, 0, false, 2), 0);
    queue.Push(Control(medley::kFourCCKeyRequest, 9), 0);
    queue.Push(Sound(7, 2), 0);
    EXPECT_EQ(Drain(queue, 10), (std::vector<std::string>{"KEYR", "S1", "S2", "P1", "P2"}));

    // Sound that comes while a picture is half written waits for its end,
    // then goes before the next picture.
    queue.Push(Picture(7, 0, true, 3, 5000), 20);
    queue.Push(Picture(7, 0, false, 4), 20);
    const char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(queue.Front(20, &data, &size));
    const std::string first(data, 100);
    queue.Consumed(100);
    queue.Push(Sound(7, 3), 21);
    ASSERT_TRUE(queue.Front(21, &data, &size));
    const std::string picture = first + std::string(data, size);
    EXPECT_EQ(picture, Picture(7, 0, true, 3, 5000));
    queue.Consumed(size);
    EXPECT_EQ(Drain(queue, 22), (std::vector<std::string>{"S3", "P4"}));
    EXPECT_TRUE(queue.Empty());
}

TEST(MediaSendQueue, StalePicturesGoUpToTheNextKeyFrameBeforeAnySound) {
    struct Push {
        std::string message;
        uint32_t at;
    };
    struct Case {
        const char* what;
        std::vector<Push> pushes;
        uint32_t now;
        std::vector<std::string> sent;
        std::vector<MediaSendQueue::StreamId> keyWanted;
        uint64_t soundDropped;
    };
    const Case cases[] = {
        {"fresh pictures stay", {{Picture(1, 0, true, 1), 0}, {Picture(1, 0, false, 2), 10}}, 200, {"P1", "P2"}, {}, 0},
        {"a stale picture takes its stream's followers until a key one",
         {{Picture(1, 0, true, 1), 0},
          {Picture(1, 0, false, 2), 10},
          {Picture(1, 0, false, 3), 20},
          {Picture(1, 0, false, 4), 150},
          {Picture(1, 0, true, 5), 160},
          {Picture(1, 0, false, 6), 170}},
         230,
         {"P5", "P6"},
         {},
         0},
        {"without a key one queued the sender is asked, and later pictures wait for it",
         {{Picture(1, 0, true, 1), 0},
          {Picture(1, 0, false, 2), 100},
          {Picture(1, 0, false, 3), 202},  // the push that finds picture 1 stale
          {Picture(1, 0, false, 4), 203},
          {Picture(1, 0, true, 5), 204},
          {Picture(1, 0, false, 6), 205}},
         206,
         {"P5", "P6"},
         {{1, 0}},
         0},
        {"another stream keeps its pictures",
         {{Picture(1, 0, true, 1), 0}, {Picture(2, 3, false, 2), 100}, {Picture(1, 1, false, 3), 100}},
         250,
         {"P2", "P3"},
         {{1, 0}},
         0},
        {"stale sound stays while pictures are queued (they give way first)",
         {{Sound(1, 1), 0}, {Picture(1, 0, true, 2), 150}},
         300,
         {"S1", "P2"},
         {},
         0},
        {"stale sound goes once no picture is left",
         {{Sound(1, 1), 0}, {Sound(1, 2), 10}, {Picture(1, 0, true, 3), 20}, {Sound(1, 3), 250}},
         260,
         {"S3"},
         {{1, 0}},
         2},
        {"the clock may wrap",
         {{Picture(1, 0, true, 1), 0xFFFFFFC0u}, {Picture(1, 0, false, 2), 0xFFFFFFF0u}},
         50,
         {"P1", "P2"},
         {},
         0},
    };
    for (const Case& c : cases) {
        MediaSendQueue queue(200);
        for (const Push& p : c.pushes) queue.Push(p.message, p.at);
        EXPECT_EQ(Drain(queue, c.now), c.sent) << c.what;
        EXPECT_EQ(queue.TakeKeyWanted(), c.keyWanted) << c.what;
        EXPECT_EQ(queue.SoundDropped(), c.soundDropped) << c.what;
        EXPECT_TRUE(queue.TakeKeyWanted().empty()) << c.what;
    }
}

TEST(MediaSendQueue, AJoinerWaitsForAKeyFrameAndAStoppedStreamIsForgotten) {
    MediaSendQueue queue;
    queue.WaitForKey({4, 0});
    EXPECT_EQ(queue.TakeKeyWanted(), (std::vector<MediaSendQueue::StreamId>{{4, 0}}));
    queue.Push(Picture(4, 0, false, 1), 0);
    queue.Push(Picture(4, 0, true, 2), 1);
    queue.Push(Picture(4, 0, false, 3), 2);
    queue.Push(Picture(5, 0, false, 4), 3);
    queue.Forget({5, 0});
    EXPECT_EQ(Drain(queue, 4), (std::vector<std::string>{"P2", "P3"}));
    // Raw pictures decode on their own.
    queue.WaitForKey({4, 0});
    MediaFrameHead raw;
    raw.user = 4;
    raw.width = 2;
    raw.height = 2;
    raw.fourcc = medley::kFourCCI420;
    raw.sequence = 9;
    queue.Push(medley::EncodeMediaFrame(raw, nullptr, medley::I420Size(2, 2)), 5);
    EXPECT_EQ(Drain(queue, 5), (std::vector<std::string>{"P9"}));
}

TEST(MediaSendQueue, LargePicturesGoInPiecesThatSoundPassesBetweenAndThatJoinAgain) {
    MediaSendQueue queue;
    queue.SetPieceBytes(4096);
    const std::string big = Picture(7, 2, true, 1, 10000);  // 10032 bytes: three pieces
    const std::string small = Picture(7, 2, false, 2, 100);
    queue.Push(big, 0);
    queue.Push(small, 0);
    medley::MediaPartJoiner joiner;
    std::vector<std::string> names, whole;
    const char* data = nullptr;
    size_t size = 0;
    for (int i = 0; queue.Front(1, &data, &size); ++i) {
        const std::string message(data, size);
        queue.Consumed(size);
        if (i == 0) queue.Push(Sound(7, 5), 1);  // arrives while the first piece is written
        const MediaFrameHead head = HeadOf(message);
        std::string joined;
        if (head.fourcc == medley::kFourCCPart) {
            names.push_back("part" + std::to_string(head.length));
            if (joiner.Take(head, reinterpret_cast<const uint8_t*>(message.data()) + medley::kMediaFrameHeadSize,
                            &joined))
                whole.push_back(joined);
        } else {
            names.push_back(Name(head));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"part4096", "S5", "part4096", "part1840", "P2"}));
    EXPECT_EQ(whole, std::vector<std::string>{big});

    // Pieces that do not make a picture of their stream are dropped.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t user;
    };
    std::string broken = big;
    broken[20] ^= 1;  // the length no longer matches
    const Case cases[] = {
        {"another stream's picture", big, 8},
        {"a broken picture", broken, 7},
        {"sound", Sound(7, 1), 7},
    };
    for (const Case& c : cases) {
        MediaFrameHead part;
        part.user = c.user;
        part.channel = 2;
        part.fourcc = medley::kFourCCPart;
        part.flags = medley::kMediaFlagLastPart;
        part.length = static_cast<uint32_t>(c.bytes.size());
        std::string joined;
        const uint64_t before = joiner.Dropped();
        EXPECT_FALSE(joiner.Take(part, reinterpret_cast<const uint8_t*>(c.bytes.data()), &joined)) << c.what;
        EXPECT_EQ(joiner.Dropped(), before + 1) << c.what;
    }
}

// ---- the media server ----

// A raw connection to the media server; reads without blocking past `ms`.
class Peer {
public:
    Peer(unsigned short port, uint32_t user, int receiveBuffer = 0, bool takesParts = false) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (!m_ok) return;
        MediaFrameHead hello;
        hello.user = user;
        hello.fourcc = medley::kFourCCHello;
        hello.flags = takesParts ? medley::kMediaFlagTakesParts : 0;
        Send(medley::EncodeMediaFrame(hello, nullptr, 0));
    }
    ~Peer() { ::close(m_fd); }
    bool ok() const { return m_ok; }
    void Send(const std::string& bytes) {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `enough` holds for the messages so far or nothing comes
    // for `ms`.
    bool ReadUntil(const std::function<bool(const std::vector<MediaFrameHead>&)>& enough, int ms = 10000) {
        char buffer[1 << 16];
        while (!enough(m_heads)) {
            pollfd p = {m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return false;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            if (!m_reader.Feed(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n),
                               [&](const MediaFrameHead& head, const uint8_t* payload) {
                                   std::string whole;
                                   if (head.fourcc == medley::kFourCCViewers)
                                       m_viewers.emplace_back(head.channel, medley::ViewersCount(payload));
                                   if (head.fourcc != medley::kFourCCPart)
                                       m_heads.push_back(head);
                                   else if (m_joiner.Take(head, payload, &whole))
                                       m_heads.push_back(HeadOf(whole));
                                   m_bytes.emplace_back(head.fourcc, medley::kMediaFrameHeadSize + head.length);
                               }))
                return false;
        }
        return true;
    }
    const std::vector<MediaFrameHead>& heads() const { return m_heads; }
    // The FourCC and size of each message read, pieces apart.
    const std::vector<std::pair<uint32_t, size_t>>& sizes() const { return m_bytes; }
    // (channel, count) of each "VIEW" read.
    const std::vector<std::pair<uint8_t, uint32_t>>& viewers() const { return m_viewers; }

private:
    int m_fd = -1;
    bool m_ok = false;
    mediapeer::FrameReader m_reader;
    medley::MediaPartJoiner m_joiner;
    std::vector<MediaFrameHead> m_heads;
    std::vector<std::pair<uint32_t, size_t>> m_bytes;
    std::vector<std::pair<uint8_t, uint32_t>> m_viewers;
};

size_t CountOf(const std::vector<MediaFrameHead>& heads, uint32_t fourcc) {
    size_t n = 0;
    for (const auto& h : heads) n += h.fourcc == fourcc;
    return n;
}

TEST(MediaPeerQueues, APictureBacklogNeverHoldsBackSound) {
    // A receiver that takes whole pictures of a few kilobytes, and one that
    // takes pieces of pictures of 100 KB (one of which alone would hold sound
    // back longer than the whole backlog of the first).
    struct Case {
        const char* what;
        bool takesParts;
        size_t pictureBytes;
        size_t bytesBeforeSound;  // at most
    };
    for (const Case& c :
         {Case{"whole pictures", false, 4000, 200u << 10}, Case{"pictures in pieces", true, 100000, 64u << 10}}) {
        SCOPED_TRACE(c.what);
        std::atomic<uint32_t> clock{1000};
        mediapeer::MediaPeer server;
        server.SetClock([&] { return clock.load(); });
        ASSERT_TRUE(server.Start(0));
        Peer sender(server.Port(), 20);
        Peer slow(server.Port(), 30, 4096, c.takesParts);  // reads nothing until the end
        ASSERT_TRUE(sender.ok() && slow.ok());
        slow.Send(Control(medley::kFourCCRecv, 20));
        slow.Send(Control(medley::kFourCCRecv, 20, 0, medley::kMediaKindAudio));
        ASSERT_TRUE(server.WaitFor(
            [&] { return server.Subscriptions().size() == 1 && server.AudioSubscriptions().size() == 1; },
            testsupport::kRoadWaitMs));

        // Far more pictures than the link holds: the receiver's queue backs up.
        constexpr uint32_t kPictures = 60;
        for (uint32_t i = 0; i < kPictures; ++i) sender.Send(Picture(20, 0, i % 20 == 0, i, c.pictureBytes));
        ASSERT_TRUE(server.WaitFor([&] { return server.FramesFrom(20) == kPictures; }, testsupport::kRoadWaitMs));
        // A quarter of a second later sound comes: the pictures are stale now.
        clock += 250;
        for (uint32_t i = 0; i < 5; ++i) sender.Send(Sound(20, i));
        ASSERT_TRUE(server.WaitFor([&] { return server.VoiceFrom(20) == 5; }, testsupport::kRoadWaitMs));

        ASSERT_TRUE(
            slow.ReadUntil([](const std::vector<MediaFrameHead>& h) { return CountOf(h, medley::kFourCCOpus) == 5; }));
        // Before the sound only what the kernel's buffers already held and
        // the rest of the message under way: some dozens of kilobytes, not
        // the megabytes sent.
        size_t bytesBefore = 0;
        std::vector<uint32_t> sound;
        for (const auto& h : slow.heads())
            if (h.fourcc == medley::kFourCCOpus) sound.push_back(h.sequence);
        EXPECT_EQ(sound, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
        for (const auto& message : slow.sizes()) {
            if (message.first == medley::kFourCCOpus) break;
            bytesBefore += message.second;
        }
        EXPECT_LT(bytesBefore, c.bytesBeforeSound);
        EXPECT_GT(server.StalePictures(), kPictures / 2);
        EXPECT_EQ(server.StaleSound(), 0u);
        server.Stop();
    }
}

TEST(MediaPeerQueues, KeyRequestsReachTheSenderAndALateJoinerStartsAtAKeyFrame) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    Peer sender(server.Port(), 20), early(server.Port(), 30);
    ASSERT_TRUE(sender.ok() && early.ok());
    early.Send(Control(medley::kFourCCRecv, 20, 2));
    // The server asks on the new receiver's behalf (after telling the
    // sender that somebody watches).
    const auto keyRequests = [&](size_t n) {
        return sender.ReadUntil(
            [n](const std::vector<MediaFrameHead>& h) { return CountOf(h, medley::kFourCCKeyRequest) == n; });
    };
    const auto lastKeyRequest = [&] {
        MediaFrameHead last;
        for (const auto& h : sender.heads())
            if (h.fourcc == medley::kFourCCKeyRequest) last = h;
        return last;
    };
    ASSERT_TRUE(keyRequests(1));
    EXPECT_EQ(lastKeyRequest().user, 20u);
    EXPECT_EQ(lastKeyRequest().channel, 2);
    sender.Send(Picture(20, 2, true, 1));
    sender.Send(Picture(20, 2, false, 2));
    sender.Send(Picture(20, 2, false, 3));
    ASSERT_TRUE(early.ReadUntil([](const std::vector<MediaFrameHead>& h) { return h.size() == 3; }));

    // A joiner mid-stream gets nothing until the key frame it asked for.
    Peer late(server.Port(), 40);
    ASSERT_TRUE(late.ok());
    late.Send(Control(medley::kFourCCRecv, 20, 2));
    ASSERT_TRUE(keyRequests(2));
    sender.Send(Picture(20, 2, false, 4));
    sender.Send(Picture(20, 2, true, 5));
    sender.Send(Picture(20, 2, false, 6));
    ASSERT_TRUE(late.ReadUntil([](const std::vector<MediaFrameHead>& h) { return h.size() == 2; }));
    EXPECT_EQ(late.heads()[0].sequence, 5u);
    EXPECT_TRUE(medley::IsKeyFrame(late.heads()[0]));
    EXPECT_EQ(late.heads()[1].sequence, 6u);
    ASSERT_TRUE(early.ReadUntil([](const std::vector<MediaFrameHead>& h) { return h.size() == 6; }));

    // A receiver's own request reaches the sender (and only the sender).
    early.Send(Control(medley::kFourCCKeyRequest, 20, 2));
    ASSERT_TRUE(keyRequests(3));
    EXPECT_EQ(lastKeyRequest().channel, 2);
    EXPECT_EQ(server.Requests().back(), "KEYR 30:20/2");
    EXPECT_EQ(CountOf(late.heads(), medley::kFourCCKeyRequest), 0u);
    server.Stop();
}

TEST(MediaPeerViewers, ASenderHearsOfItsStreamsFirstReceiverAndOfItsLastGoing) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    Peer sender(server.Port(), 20);
    auto first = std::make_unique<Peer>(server.Port(), 30);
    auto second = std::make_unique<Peer>(server.Port(), 40);
    ASSERT_TRUE(sender.ok() && first->ok() && second->ok());
    using Told = std::vector<std::pair<uint8_t, uint32_t>>;
    const auto toldCount = [&](size_t n) {
        return sender.ReadUntil(
            [n](const std::vector<MediaFrameHead>& h) { return CountOf(h, medley::kFourCCViewers) == n; });
    };

    first->Send(Control(medley::kFourCCRecv, 20, 2));
    ASSERT_TRUE(toldCount(1));
    EXPECT_EQ(sender.viewers(), (Told{{2, 1}}));
    // A second receiver, a stop of the first, and sound of the same channel
    // change nothing the sender needs to know; a receiver that drops away
    // without a stop was the last.
    second->Send(Control(medley::kFourCCRecv, 20, 2));
    second->Send(Control(medley::kFourCCRecv, 20, 2, medley::kMediaKindAudio));
    // (The two connections' messages come in no set order.)
    ASSERT_TRUE(
        server.WaitFor([&] { return server.Subscriptions().size() == 2 && server.AudioSubscriptions().size() == 1; },
                       testsupport::kRoadWaitMs));
    first->Send(Control(medley::kFourCCStop, 20, 2));
    ASSERT_TRUE(server.WaitFor(
        [&] {
            return server.Subscriptions() == std::set<std::tuple<uint32_t, uint32_t, uint8_t>>{{40, 20, 2}};
        },
        testsupport::kRoadWaitMs));
    second.reset();
    ASSERT_TRUE(toldCount(2));
    EXPECT_EQ(sender.viewers(), (Told{{2, 1}, {2, 0}}));

    // A sender that comes after its receivers hears at once how many each
    // of its streams has; only its own.
    first->Send(Control(medley::kFourCCRecv, 50, 1));
    first->Send(Control(medley::kFourCCRecv, 50, 241));
    first->Send(Control(medley::kFourCCRecv, 60, 0));
    second = std::make_unique<Peer>(server.Port(), 40);
    second->Send(Control(medley::kFourCCRecv, 50, 1));
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().size() == 4; }, testsupport::kRoadWaitMs));
    Peer late(server.Port(), 50);
    ASSERT_TRUE(
        late.ReadUntil([](const std::vector<MediaFrameHead>& h) { return CountOf(h, medley::kFourCCViewers) == 2; }));
    EXPECT_EQ(late.viewers(), (Told{{1, 2}, {241, 1}}));
    EXPECT_TRUE(std::all_of(late.heads().begin(), late.heads().end(), [](const MediaFrameHead& h) {
        return h.fourcc != medley::kFourCCViewers || h.user == 50u;
    }));
    EXPECT_EQ(server.Dropped(), 0u);
    server.Stop();
}

// ---- the streaming component ----

class StreamingComponent : public ComponentHostTest {
protected:
    int m_sessionsDummy = 0;
};

// What a notify record heard, in order.
struct Heard {
    static std::mutex lock;
    static std::vector<WPARAM> said;
    static HRESULT Proc(const void*, DWORD, WPARAM wParam, LPARAM, DWORD, DWORD) {
        std::lock_guard<std::mutex> hold(lock);
        said.push_back(wParam);
        return S_OK;
    }
    static std::vector<WPARAM> Said() {
        std::lock_guard<std::mutex> hold(lock);
        return said;
    }
};
std::mutex Heard::lock;
std::vector<WPARAM> Heard::said;

TEST_F(StreamingComponent, TellsWhenTheServerIsReachedOrLostAndAsksAgainAfterItComesBack) {
    // A port with nobody on it yet.
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    const unsigned short port = server.Port();
    server.Stop();

    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    Heard::said.clear();
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&Heard::Proc, 1127, 0);
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(media->SetMediaServer(GUID_NULL, 30, 0, 0, addr.c_str(), &notify), S_OK);
    ASSERT_TRUE(testsupport::WaitUntil([] { return !Heard::Said().empty(); }));
    EXPECT_EQ(Heard::Said(), std::vector<WPARAM>{0});  // not "logged in" before there is a connection
    ASSERT_EQ(media->StartRecv(20, MEDIA_KIND_VIDEO, 1, 7), S_OK);
    ASSERT_EQ(media->StartRecv(20, MEDIA_KIND_AUDIO, 0, 8), S_OK);

    // The server comes: the component connects on its own and asks for both.
    ASSERT_TRUE(server.Start(port));
    ASSERT_TRUE(
        server.WaitFor([&] { return server.Subscriptions().size() == 1 && server.AudioSubscriptions().size() == 1; },
                       testsupport::kRoadWaitMs));
    ASSERT_TRUE(testsupport::WaitUntil([] { return Heard::Said().size() == 2; }));
    EXPECT_EQ(Heard::Said(), (std::vector<WPARAM>{0, 1}));

    // It goes and comes back: told both times, and the streams asked again.
    server.Stop();
    ASSERT_TRUE(testsupport::WaitUntil([] { return Heard::Said().size() == 3; }));
    ASSERT_TRUE(server.Start(port));
    ASSERT_TRUE(server.WaitFor(
        [&] {
            return server.Subscriptions().count({30u, 20u, uint8_t(1)}) == 1 &&
                   server.AudioSubscriptions().count({30u, 20u, uint8_t(0)}) == 1;
        },
        testsupport::kRoadWaitMs));
    ASSERT_TRUE(testsupport::WaitUntil([] { return Heard::Said().size() == 4; }));
    EXPECT_EQ(Heard::Said(), (std::vector<WPARAM>{0, 1, 0, 1}));
    media->Shutdown();
    server.Stop();
}

TEST_F(StreamingComponent, WithoutAnAddressItSaysSoAtOnce) {
    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    Heard::said.clear();
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&Heard::Proc, 1127, 0);
    for (const char* addr : {"", "TCP:127.0.0.1:1", "MEDIA:127.0.0.1:0"})
        EXPECT_EQ(media->SetMediaServer(GUID_NULL, 30, 0, 0, addr, &notify), E_INVALIDARG) << addr;
    EXPECT_EQ(Heard::Said(), (std::vector<WPARAM>{0, 0, 0}));
    media->Shutdown();
}

TEST_F(StreamingComponent, NoticesAServerThatHungAndComesBackWhenItAnswersAgain) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    Heard::said.clear();
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&Heard::Proc, 1127, 0);
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(server.Port());
    ASSERT_EQ(media->SetMediaServer(GUID_NULL, 30, 0, 0, addr.c_str(), &notify), S_OK);
    ASSERT_TRUE(testsupport::WaitUntil([] { return !Heard::Said().empty(); }));
    // An idle connection stays up past the time a silent one is given.
    const uint64_t idlePings = medley::StreamKeepalive::kDeadMs / medley::StreamKeepalive::kPingMs + 2;
    ASSERT_TRUE(server.WaitFor([&] { return server.KeepalivesIn() >= idlePings; }, testsupport::kRoadWaitMs));
    EXPECT_EQ(Heard::Said(), std::vector<WPARAM>{1});

    // The server hangs (its kernel still takes connections): told within
    // seconds, and reached again once it answers.
    server.SetFrozen(true);
    ASSERT_TRUE(testsupport::WaitUntil([] { return Heard::Said().size() == 2; }));
    server.SetFrozen(false);
    ASSERT_TRUE(testsupport::WaitUntil([] { return Heard::Said().size() == 3; }));
    EXPECT_EQ(Heard::Said(), (std::vector<WPARAM>{1, 0, 1}));
    media->Shutdown();
    server.Stop();
}

TEST_F(StreamingComponent, ReachesTheServerByNameAndByIPv6WithDatagramsToo) {
    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    struct Case {
        const char* host;
        bool ipv6;
    };
    for (const Case& c : {Case{"localhost", false}, Case{"::1", true}, Case{"[::1]", true}}) {
        SCOPED_TRACE(c.host);
        mediapeer::MediaPeer server;
        server.SetIpv6(c.ipv6);
        ASSERT_TRUE(server.Start(0));
        Heard::said.clear();
        const GRAIN_NOTIFY notify = MakeCallbackNotify(&Heard::Proc, 1127, 0);
        const std::string addr = std::string("MEDIA:") + c.host + ":" + std::to_string(server.Port());
        ASSERT_EQ(media->SetMediaServer(GUID_NULL, 30, 0, 0, addr.c_str(), &notify), S_OK);
        ASSERT_EQ(media->StartRecv(20, MEDIA_KIND_VIDEO, 1, 7), S_OK);
        ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().size() == 1 && server.DatagramSessions() == 1; },
                                   testsupport::kRoadWaitMs));
        EXPECT_EQ(Heard::Said(), std::vector<WPARAM>{1});
        EXPECT_EQ(server.AddressesProved(), 1u);
        ASSERT_EQ(media->StopRecv(20, MEDIA_KIND_VIDEO, 1), S_OK);
        media->Shutdown();
        server.Stop();
        ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    }
    media->Shutdown();
}

// The streaming component's log lines reach the host's log file: a flood of
// one kind is cut to a few at once, and the check code is in none.
TEST(MediaTraceLog, TheComponentsLinesReachTheHostsLogAFewOfAKindAtOnce) {
    std::mutex lock;
    std::vector<std::string> lines;
    nexel32::HostOptions options;
    options.pluginFolders = {testpaths::BinDir()};
    options.logSink = [&](const nexel32::LogLine& line) {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line.text);
    };
    IComponentFactory* host = nullptr;
    ASSERT_EQ(nexel32::CreateComponentFactory(options, &host), S_OK);
    IMultiAVMP* media = nullptr;
    ASSERT_EQ(host->CreateComponent(CLSID_MultiAVMP, IID_IMultiAVMP, nullptr, reinterpret_cast<void**>(&media)), S_OK);
    int sessionsDummy = 0;
    ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&sessionsDummy)), S_OK);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(media->SetMediaServer(GUID_NULL, 30, 987654321, 0, "TCP:127.0.0.1:1", nullptr), E_INVALIDARG);
    media->Shutdown();
    media->Release();
    host->Release();
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("SetMediaServer(") != std::string::npos; }),
              static_cast<std::ptrdiff_t>(medley::LineLimiter::kBurst));
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("987654321") != std::string::npos; }));
}

TEST(StreamKeepalive, PingsEverySecondAndCallsAConnectionSilentForFiveDead) {
    using medley::StreamKeepalive;
    // Near the clock's wrap, as a steady millisecond count may be.
    for (const uint32_t start : {1000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        StreamKeepalive keepalive;
        keepalive.Start(start);
        int due = 0;
        EXPECT_EQ(keepalive.Tick(start, &due), StreamKeepalive::Event::Ping);
        EXPECT_EQ(due, 1000);
        EXPECT_EQ(keepalive.Tick(start + 400, &due), StreamKeepalive::Event::None);
        EXPECT_EQ(due, 600);
        EXPECT_EQ(keepalive.Tick(start + 1000, &due), StreamKeepalive::Event::Ping);
        keepalive.Heard(start + 1200);
        // Heard at 1.2 s: dead at 6.2 s, not before.
        EXPECT_EQ(keepalive.Tick(start + 5000, &due), StreamKeepalive::Event::Ping);
        EXPECT_EQ(keepalive.Tick(start + 6000, &due), StreamKeepalive::Event::Ping);
        EXPECT_EQ(due, 200);
        EXPECT_EQ(keepalive.Tick(start + 6199, &due), StreamKeepalive::Event::None);
        EXPECT_EQ(keepalive.Tick(start + 6200, &due), StreamKeepalive::Event::Dead);
    }
}

TEST(LineLimiter, LetsABurstThroughThenALineEveryFewSecondsAndCountsWhatItHeldBack) {
    for (const uint32_t start : {100u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        medley::LineLimiter limiter;
        uint64_t held = 99;
        for (uint32_t i = 0; i < medley::LineLimiter::kBurst; ++i) {
            EXPECT_TRUE(limiter.Admit("path lost", start + i, &held));
            EXPECT_EQ(held, 0u);
        }
        for (uint32_t i = 0; i < 10; ++i) EXPECT_FALSE(limiter.Admit("path lost", start + 10 + i, &held));
        // Another kind has a bucket of its own.
        EXPECT_TRUE(limiter.Admit("rate changed", start + 30, &held));
        // One refill later, one line, telling of the ten held back.
        EXPECT_FALSE(limiter.Admit("path lost", start + medley::LineLimiter::kRefillMs - 1, &held));
        EXPECT_TRUE(limiter.Admit("path lost", start + medley::LineLimiter::kRefillMs, &held));
        EXPECT_EQ(held, 11u);
        EXPECT_FALSE(limiter.Admit("path lost", start + medley::LineLimiter::kRefillMs + 1, &held));
        // A long quiet fills the bucket to the burst, no more.
        const uint32_t later = start + 1000 * medley::LineLimiter::kRefillMs;
        for (uint32_t i = 0; i < medley::LineLimiter::kBurst; ++i)
            EXPECT_TRUE(limiter.Admit("path lost", later, &held)) << i;
        EXPECT_EQ(held, 0u);
        EXPECT_FALSE(limiter.Admit("path lost", later, &held));
    }
}

TEST_F(StreamingComponent, StampsEachStreamsSoundAndPicturesInOrderOnOneClock) {
    medley::SetMicrophoneToneHz(1000);
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    auto* mic = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(mic && camera && media);
    ASSERT_EQ(media->Init(mic, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(server.Port());
    ASSERT_EQ(media->SetMediaServer(GUID_NULL, 20, 0, 0, addr.c_str(), nullptr), S_OK);
    ASSERT_EQ(mic->OpenCaptureDev(0), S_OK);
    ASSERT_EQ(media->AddStreamSource(MEDIA_KIND_AUDIO, 0, mic), S_OK);
    Video_CapEnc_Param param{};
    param.Width = 32;
    param.Height = 32;
    param.CaptureFrameRate = 30;
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    ASSERT_EQ(media->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera), S_OK);

    Peer listener(server.Port(), 30);
    ASSERT_TRUE(listener.ok());
    listener.Send(Control(medley::kFourCCRecv, 20));
    listener.Send(Control(medley::kFourCCRecv, 20, 0, medley::kMediaKindAudio));
    ASSERT_TRUE(listener.ReadUntil([](const std::vector<MediaFrameHead>& h) {
        return CountOf(h, medley::kFourCCOpus) >= 20 &&
               CountOf(h, medley::kFourCCI420) + CountOf(h, medley::kFourCCH264) >= 5;
    }));
    std::map<uint8_t, std::vector<MediaFrameHead>> byKind;
    for (const auto& h : listener.heads()) byKind[h.kind].push_back(h);
    for (const auto& entry : byKind) {
        const auto& heads = entry.second;
        for (size_t i = 1; i < heads.size(); ++i) {
            // The listener joined mid-way: numbers run on from there.
            EXPECT_GT(heads[i].sequence, heads[i - 1].sequence) << int(entry.first) << " at " << i;
            EXPECT_GE(static_cast<int32_t>(heads[i].captureMs - heads[i - 1].captureMs), 0);
        }
        for (const auto& h : heads)
            EXPECT_EQ(h.kind, h.fourcc == medley::kFourCCOpus ? medley::kMediaKindAudio : medley::kMediaKindVideo);
    }
    // Sound and pictures share the clock: their times lie close together.
    const int32_t apart = static_cast<int32_t>(byKind[medley::kMediaKindAudio].back().captureMs -
                                               byKind[medley::kMediaKindVideo].back().captureMs);
    EXPECT_LT(std::abs(apart), 5000);

    media->Shutdown();
    camera->StopCapture();
    mic->CloseCaptureDev();
    server.Stop();
    medley::ResetDevices();
}

// A sender whose microphone runs (sound is never held back) and whose
// picture source is the camera or a screen share; the server's count of
// the sound it took is the clock.
class UnviewedPictures : public StreamingComponent {
protected:
    void SetUp() override {
        StreamingComponent::SetUp();
        medley::SetMicrophoneToneHz(1000);
        ASSERT_TRUE(m_server.Start(0));
        m_mic = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
        m_media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
        ASSERT_TRUE(m_mic && m_media);
        ASSERT_EQ(m_media->Init(m_mic, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
        const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(m_server.Port());
        ASSERT_EQ(m_media->SetMediaServer(GUID_NULL, 20, 0, 0, addr.c_str(), nullptr), S_OK);
        ASSERT_EQ(m_mic->OpenCaptureDev(0), S_OK);
        ASSERT_EQ(m_media->AddStreamSource(MEDIA_KIND_AUDIO, 0, m_mic), S_OK);
    }
    void TearDown() override {
        if (m_media) m_media->Shutdown();
        if (m_mic) m_mic->CloseCaptureDev();
        m_server.Stop();
        medley::ResetDevices();
        StreamingComponent::TearDown();
    }
    // Waits until the server has taken `packets` more of the sender's sound.
    bool SoundPasses(uint64_t packets) {
        const uint64_t until = m_server.VoiceFrom(20) + packets;
        return m_server.WaitFor([&] { return m_server.VoiceFrom(20) >= until; }, testsupport::kRoadWaitMs);
    }
    uint64_t PictureBytes() { return m_server.BytesFrom(20, medley::kMediaKindVideo); }
    // Nothing while nobody views; the first viewer's first picture is the
    // stream's first and decodes on its own; nothing again once it goes.
    void ExpectPicturesOnlyWhileViewed(uint8_t channel) {
        ASSERT_TRUE(SoundPasses(25));  // half a second
        EXPECT_EQ(PictureBytes(), 0u);
        {
            Peer viewer(m_server.Port(), 30);
            ASSERT_TRUE(viewer.ok());
            viewer.Send(Control(medley::kFourCCRecv, 20, channel));
            ASSERT_TRUE(viewer.ReadUntil([](const std::vector<MediaFrameHead>& h) {
                return std::any_of(h.begin(), h.end(),
                                   [](const MediaFrameHead& m) { return medley::IsPictureFourCC(m.fourcc); });
            }));
            const auto first = std::find_if(viewer.heads().begin(), viewer.heads().end(),
                                            [](const MediaFrameHead& m) { return medley::IsPictureFourCC(m.fourcc); });
            EXPECT_TRUE(medley::IsCodedFourCC(first->fourcc));
            EXPECT_TRUE(medley::IsKeyFrame(*first));
            EXPECT_EQ(first->sequence, 0u);
            EXPECT_GT(PictureBytes(), 0u);
        }
        // The viewer gone, what was on its way arrives, then nothing.
        ASSERT_TRUE(SoundPasses(25));
        const uint64_t settled = PictureBytes();
        ASSERT_TRUE(SoundPasses(25));
        EXPECT_EQ(PictureBytes(), settled);
    }
    mediapeer::MediaPeer m_server;
    IAudioDevice* m_mic = nullptr;
    IMultiAVMP* m_media = nullptr;
};

TEST_F(UnviewedPictures, ACameraNobodyReceivesSendsNothing) {
    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    ASSERT_NE(camera, nullptr);
    Video_CapEnc_Param param{};
    param.Width = 160;
    param.Height = 120;
    param.CaptureFrameRate = 15;
    param.Encoder = 3;
    param.EncoderMode = 1;
    param.Bitrate = 360000;
    param.KeyFrameInterval = 100000;  // a key frame only when asked
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    ASSERT_EQ(m_media->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera), S_OK);
    ExpectPicturesOnlyWhileViewed(0);
    m_media->RemoveStreamSource(MEDIA_KIND_VIDEO, 0);
    camera->StopCapture();
}

// Needs an X display (run under xvfb-run).
TEST_F(UnviewedPictures, SharedScreenNobodyViewsSendsNothing) {
    const testsupport::PaintedScreen screen(0x0000FF, 0x00FF00, 200, 100, 60, 40);
    if (!screen.Painted()) GTEST_SKIP() << "no true-colour X display";
    auto* host = make<IVncHostMP>(CLSID_VncHostMP, IID_IVncHostMP);
    ASSERT_NE(host, nullptr);
    VNCHostConfig config;
    config.Word[0] = VNCHostConfig::kCaptureRect;
    config.Word[1] = 180;
    config.Word[2] = 90;
    config.Word[3] = 280;
    config.Word[4] = 150;
    ASSERT_EQ(host->Init(reinterpret_cast<ISessionManager2*>(&m_sessionsDummy), nullptr, m_media, nullptr), S_OK);
    ASSERT_EQ(host->Start(GUID_NULL, 20, 0, 0, "VNC:127.0.0.1:1", &config), S_OK);
    ExpectPicturesOnlyWhileViewed(241);
    host->Stop();
}

// ---- remote control ----

TEST(RemoteInputMessage, KnownBytesAndMalformedEventsRefused) {
    medley::InputEvent down;
    down.type = medley::InputType::Down;
    down.button = 3;
    down.x = 0x102;
    down.y = -1;
    const std::string message = medley::EncodeInputEvent(20, 241, down);
    const std::string payload = message.substr(medley::kMediaFrameHeadSize);
    EXPECT_EQ(payload, std::string("\x02\x03\x00\x00\x02\x01\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00", 16));
    MediaFrameHead head = HeadOf(message);
    EXPECT_EQ(head.fourcc, medley::kFourCCInput);
    EXPECT_EQ(head.user, 20u);
    EXPECT_EQ(head.channel, 241);
    medley::InputEvent back;
    ASSERT_TRUE(medley::DecodeInputEvent(reinterpret_cast<const uint8_t*>(payload.data()), &back));
    EXPECT_EQ(back, down);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string zero(12, '\0');
    const Case bad[] = {
        {"no type", std::string("\x00\x00\x00\x00", 4) + zero},
        {"unknown type", std::string("\x06\x00\x00\x00", 4) + zero},
        {"press without a button", std::string("\x02\x00\x00\x00", 4) + zero},
        {"button past the wheel", std::string("\x03\x06\x00\x00", 4) + zero},
        {"move with a button", std::string("\x01\x01\x00\x00", 4) + zero},
        {"key without a keysym", std::string("\x04\x00\x00\x00", 4) + zero},
    };
    for (const Case& c : bad)
        EXPECT_FALSE(medley::DecodeInputEvent(reinterpret_cast<const uint8_t*>(c.bytes.data()), &back)) << c.what;
    // A head whose length is not an event's is not one.
    MediaFrameHead shortHead = head;
    std::string cut = medley::EncodeMediaFrame(shortHead, reinterpret_cast<const uint8_t*>(payload.data()), 12);
    size_t used = 0;
    EXPECT_EQ(medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &head, &used),
              medley::MediaFrameParse::Dropped);
}

// What the sharer's screen host put on the display, and what it refused.
class RecordingReplay : public medley::IInputReplay {
public:
    void Replay(const medley::InputEvent& event) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_replayed.push_back(event);
    }
    void Refused(DWORD from, const medley::InputEvent& event) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_refused.emplace_back(from, event);
    }
    std::vector<medley::InputEvent> Replayed() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_replayed;
    }
    size_t RefusedCount() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_refused.size();
    }

private:
    std::mutex m_lock;
    std::vector<medley::InputEvent> m_replayed;
    std::vector<std::pair<DWORD, medley::InputEvent>> m_refused;
};

medley::InputEvent Pointer(medley::InputType type, int x, int y, uint8_t button = 0) {
    medley::InputEvent e;
    e.type = type;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

// User 20 shares the rectangle (100, 50) to (300, 200); 30 and 40 view it
// and send events over the local media server, as scripted participants.
TEST_F(StreamingComponent, OnlyTheHoldersEventsReachTheSharersScreenAndOnlyWhileControlIsGranted) {
    using medley::InputType;
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    auto* host = make<IVncHostMP>(CLSID_VncHostMP, IID_IVncHostMP);
    ASSERT_TRUE(media && host);
    medley::IMedleyRemoteControl* control = nullptr;
    ASSERT_EQ(host->QueryInterface(medley::IID_IMedleyRemoteControl, reinterpret_cast<void**>(&control)), S_OK);
    m_made.push_back(control);
    RecordingReplay replay;
    control->SetInputReplay(&replay);
    ASSERT_EQ(media->Init(nullptr, nullptr, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(server.Port());
    ASSERT_EQ(media->SetMediaServer(GUID_NULL, 20, 0, 0, addr.c_str(), nullptr), S_OK);
    VNCHostConfig config;
    config.Word[0] = VNCHostConfig::kCaptureRect;
    config.Word[1] = 100;
    config.Word[2] = 50;
    config.Word[3] = 300;
    config.Word[4] = 200;
    ASSERT_EQ(host->Init(reinterpret_cast<ISessionManager2*>(&m_sessionsDummy), nullptr, media, nullptr), S_OK);
    ASSERT_EQ(host->Start(GUID_NULL, 20, 0, 0, "VNC:127.0.0.1:1", &config), S_OK);
    // The sharer's request, made after its "HELO", tells that the server
    // knows its connection.
    ASSERT_EQ(media->StartRecv(30, MEDIA_KIND_VIDEO, 1, 0), S_OK);
    ASSERT_TRUE(server.WaitFor(
        [&] {
            return server.Subscriptions().count({20u, 30u, uint8_t(1)}) == 1;
        },
        testsupport::kRoadWaitMs));

    Peer holder(server.Port(), 30), other(server.Port(), 40);
    ASSERT_TRUE(holder.ok() && other.ok());
    const auto send = [](Peer& from, const medley::InputEvent& e, uint32_t to = 20) {
        from.Send(medley::EncodeInputEvent(to, 241, e));
    };
    // Each refusal is awaited: the events of one connection keep their order.
    const auto refusedAfter = [&](Peer& from, const medley::InputEvent& e) {
        const size_t before = replay.RefusedCount();
        send(from, e);
        return testsupport::WaitUntil([&] { return replay.RefusedCount() > before; });
    };

    // Nobody holds control yet: refused.
    ASSERT_TRUE(refusedAfter(holder, Pointer(InputType::Move, 5, 5)));
    // Named but not let in: refused.
    ASSERT_EQ(control->SetController(30), S_OK);
    ASSERT_TRUE(refusedAfter(holder, Pointer(InputType::Move, 6, 6)));
    EXPECT_TRUE(replay.Replayed().empty());

    // Granted: the holder's events land in the shared rectangle, kept inside
    // it; the other viewer's are refused.
    ASSERT_EQ(host->EnableControl(TRUE), S_OK);
    ASSERT_TRUE(refusedAfter(other, Pointer(InputType::Move, 1, 1)));
    send(holder, Pointer(InputType::Move, 10, 20));
    send(holder, Pointer(InputType::Down, 10, 20, 1));
    send(holder, Pointer(InputType::Move, 500, -5));
    medley::InputEvent key;
    key.type = InputType::KeyDown;
    key.keysym = 0x61;
    send(holder, key);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return replay.Replayed().size() == 4; }));
    std::vector<medley::InputEvent> want = {Pointer(InputType::Move, 110, 70), Pointer(InputType::Down, 110, 70, 1),
                                            Pointer(InputType::Move, 299, 50), key};
    EXPECT_EQ(replay.Replayed(), want);

    // Withdrawn: the button and key still held are let go at once, and the
    // holder's later events are refused.
    ASSERT_EQ(control->SetController(0), S_OK);
    ASSERT_EQ(host->EnableControl(FALSE), S_OK);
    medley::InputEvent keyUp = key;
    keyUp.type = InputType::KeyUp;
    medley::InputEvent buttonUp;
    buttonUp.type = InputType::Up;
    buttonUp.button = 1;
    want.push_back(buttonUp);
    want.push_back(keyUp);
    EXPECT_EQ(replay.Replayed(), want);
    ASSERT_TRUE(refusedAfter(holder, Pointer(InputType::Down, 1, 1, 1)));
    EXPECT_EQ(replay.Replayed().size(), want.size());

    // Granted again, then the share ends: nothing after Stop, even from the
    // holder; a new share starts with nobody in control.
    ASSERT_EQ(control->SetController(30), S_OK);
    ASSERT_EQ(host->EnableControl(TRUE), S_OK);
    send(holder, Pointer(InputType::Move, 0, 0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return replay.Replayed().size() == want.size() + 1; }));
    want.push_back(Pointer(InputType::Move, 100, 50));
    ASSERT_EQ(host->Stop(), S_OK);
    send(holder, Pointer(InputType::Move, 7, 7));
    ASSERT_EQ(host->Start(GUID_NULL, 20, 0, 0, "VNC:127.0.0.1:1", &config), S_OK);
    ASSERT_TRUE(refusedAfter(holder, Pointer(InputType::Move, 8, 8)));
    EXPECT_EQ(replay.Replayed(), want);

    // The server passes an event only to the user it names, marked with
    // its sender: the other viewer got just the one meant for it.
    send(holder, Pointer(InputType::Move, 3, 4), 40);
    ASSERT_TRUE(
        other.ReadUntil([](const std::vector<MediaFrameHead>& h) { return CountOf(h, medley::kFourCCInput) >= 1; }));
    ASSERT_EQ(CountOf(other.heads(), medley::kFourCCInput), 1u);
    const auto in = std::find_if(other.heads().begin(), other.heads().end(),
                                 [](const MediaFrameHead& h) { return h.fourcc == medley::kFourCCInput; });
    EXPECT_EQ(in->user, 30u);

    host->Stop();
    control->SetInputReplay(nullptr);
    media->Shutdown();
    server.Stop();
}

}  // namespace
