// The media stand-ins and the stand-in media server: the frame message's
// exact bytes and reader, the server's fan-out with receive start and stop
// (pictures and sound apart), and, through the real host, renders calling
// back on a media thread with their rates, a test-pattern camera's frames
// reaching another participant's render through the server, and a
// microphone's tone reaching another participant through Opus until muted,
// and a shared screen reaching a viewer's window.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/eventwait.h"
#include "componenthost.h"
#include "heardsound.h"
#include "mediapeer.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"
#include "medley/picturefeedback.h"
#include "medley/remoteinput.h"
#include "medley/rendernotify.h"
#include "medley/testpattern.h"
#include "nexel32/grainnotify.h"
#include "nexel32/host.h"
#include "support/xscreen.h"
#include "velmora_test_paths.h"

namespace {

using medley::MediaFrameHead;
using medley::MediaFrameParse;

std::string Hex(const std::string& bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n && i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

MediaFrameHead Head(uint32_t user, uint8_t channel, uint16_t w, uint16_t h, uint32_t fourcc) {
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.width = w;
    head.height = h;
    head.fourcc = fourcc;
    return head;
}

std::string Pattern(uint32_t user, uint32_t counter, int w, int h, uint8_t channel = 0, uint32_t captureMs = 0) {
    std::vector<uint8_t> planes(medley::I420Size(w, h));
    const size_t y = static_cast<size_t>(w) * h;
    const size_t c = (planes.size() - y) / 2;
    medley::DrawTestPattern(planes.data(), planes.data() + y, planes.data() + y + c, w, h, user, counter);
    MediaFrameHead head = Head(user, channel, static_cast<uint16_t>(w), static_cast<uint16_t>(h), medley::kFourCCI420);
    head.captureMs = captureMs;
    return medley::EncodeMediaFrame(head, planes.data(), planes.size());
}

// The code in the luma plane of a frame.
bool ReadLuma(const uint8_t* y, int w, int h, uint32_t* user, uint32_t* counter) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(y[i]) << 8;
    return medley::ReadTestPattern(pixels.data(), w, h, static_cast<size_t>(w), user, counter);
}

TEST(MediaFrame, HeadBytesAreExact) {
    const std::vector<uint8_t> planes(medley::I420Size(3, 3), 0x55);  // 9 + 4 + 4
    const uint8_t access[] = {0, 0, 0, 1, 0x65};
    MediaFrameHead picture = Head(0x01020304, 3, 3, 3, medley::kFourCCYV12);
    picture.sequence = 0x0A0B0C0D;
    picture.captureMs = 0xFFFFFFFE;
    MediaFrameHead coded = Head(7, 1, 640, 480, medley::kFourCCH264);
    coded.flags = medley::kMediaFlagKeyFrame;
    coded.sequence = 1;
    coded.captureMs = 1000;
    MediaFrameHead sound = Head(9, 2, 0, 0, medley::kFourCCOpus);
    sound.kind = medley::kMediaKindAudio;
    sound.sequence = 0x100;
    MediaFrameHead keyRequest = Head(0x20, 4, 0, 0, medley::kFourCCKeyRequest);
    struct Case {
        const char* what;
        MediaFrameHead head;
        const uint8_t* payload;
        size_t size;
        const char* hex;
    };
    const Case cases[] = {
        {"raw picture", picture, planes.data(), planes.size(),
         "564c4d4602030000040302010300030059563132110000000d0c0b0afeffffff"},
        {"coded key picture", coded, access, sizeof access,
         "564c4d4602010001070000008002e001483236340500000001000000e8030000"},
        {"sound", sound, access, 3, "564c4d460202010009000000000000004f505553030000000001000000000000"},
        {"key request", keyRequest, nullptr, 0, "564c4d460204000020000000000000004b455952000000000000000000000000"},
    };
    for (const Case& c : cases) {
        const std::string m = medley::EncodeMediaFrame(c.head, c.payload, c.size);
        ASSERT_EQ(m.size(), 32u + c.size) << c.what;
        EXPECT_EQ(Hex(m, 32), c.hex) << c.what;
        MediaFrameHead back;
        size_t used = 0;
        ASSERT_EQ(medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(m.data()), m.size(), &back, &used),
                  MediaFrameParse::Ok)
            << c.what;
        EXPECT_EQ(used, m.size()) << c.what;
        EXPECT_EQ(back.flags, c.head.flags) << c.what;
        EXPECT_EQ(back.sequence, c.head.sequence) << c.what;
        EXPECT_EQ(back.captureMs, c.head.captureMs) << c.what;
        EXPECT_EQ(back.kind, c.head.kind) << c.what;
    }
    // The viewers notice: the count is its 4-byte payload.
    const std::string viewers = medley::EncodeViewers(0x14, 241, 3);
    EXPECT_EQ(Hex(viewers, 36), "564c4d4602f1000014000000000000005649455704000000000000000000000003000000");
    EXPECT_EQ(medley::ViewersCount(reinterpret_cast<const uint8_t*>(viewers.data()) + 32), 3u);
    EXPECT_EQ(medley::I420Size(640, 480), 460800u);
    EXPECT_EQ(medley::I420Size(5, 3), 15u + 2u * 3u * 2u);
}

TEST(MediaFrame, ParseTable) {
    const std::vector<uint8_t> four(medley::I420Size(4, 4), 1);
    struct Case {
        const char* what;
        std::string bytes;
        MediaFrameParse result;
        size_t consumed;
    };
    std::string badMagic = medley::EncodeMediaFrame(Head(1, 0, 4, 4, medley::kFourCCI420), four.data(), four.size());
    badMagic[0] = 'X';
    std::string badVersion = badMagic;
    badVersion[0] = 'V';
    badVersion[4] = 1;  // the 24-byte head of old
    std::string laterVersion = badVersion;
    laterVersion[4] = 3;
    std::string huge = medley::EncodeMediaFrame(Head(1, 0, 4, 4, medley::kFourCCI420), nullptr, 0);
    huge[23] = '\x7f';
    const std::string ok = medley::EncodeMediaFrame(Head(1, 0, 4, 4, medley::kFourCCI420), four.data(), four.size());
    const std::string sound(medley::kMaxOpusPacket + 1, '\x42');
    const auto soundOf = [&](size_t n, uint16_t w = 0) {
        return medley::EncodeMediaFrame(Head(1, 0, w, 0, medley::kFourCCOpus),
                                        reinterpret_cast<const uint8_t*>(sound.data()), n);
    };
    MediaFrameHead oddKind = Head(5, 1, 0, 0, medley::kFourCCRecv);
    oddKind.kind = 2;
    const auto coded = [&](uint32_t fourcc, uint16_t w, uint16_t h, size_t n) {
        MediaFrameHead head = Head(1, 0, w, h, fourcc);
        head.flags = medley::kMediaFlagKeyFrame;
        return medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(sound.data()), n);
    };
    const auto part = [&](size_t n, uint8_t kind = medley::kMediaKindVideo) {
        MediaFrameHead head = Head(1, 0, 0, 0, medley::kFourCCPart);
        head.kind = kind;
        return medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(sound.data()), n);
    };
    std::string viewersOfSound = medley::EncodeViewers(5, 0, 1);
    viewersOfSound[6] = static_cast<char>(medley::kMediaKindAudio);
    MediaFrameHead soundKeyRequest = Head(5, 1, 0, 0, medley::kFourCCKeyRequest);
    soundKeyRequest.kind = medley::kMediaKindAudio;
    const Case cases[] = {
        {"whole frame", ok, MediaFrameParse::Ok, ok.size()},
        {"control", medley::EncodeMediaFrame(Head(5, 1, 0, 0, medley::kFourCCRecv), nullptr, 0), MediaFrameParse::Ok,
         32},
        {"head only", ok.substr(0, 32), MediaFrameParse::NeedMore, 0},
        {"short head", ok.substr(0, 10), MediaFrameParse::NeedMore, 0},
        {"length too short for 4x4", medley::EncodeMediaFrame(Head(1, 0, 4, 4, medley::kFourCCI420), four.data(), 23),
         MediaFrameParse::Dropped, 55},
        {"control with payload", medley::EncodeMediaFrame(Head(1, 0, 0, 0, medley::kFourCCStop), four.data(), 2),
         MediaFrameParse::Dropped, 34},
        {"unknown kind", medley::EncodeMediaFrame(Head(1, 0, 0, 0, medley::FourCC('A', 'B', 'C', 'D')), nullptr, 0),
         MediaFrameParse::Dropped, 32},
        {"width 0", medley::EncodeMediaFrame(Head(1, 0, 0, 4, medley::kFourCCI420), nullptr, 0),
         MediaFrameParse::Dropped, 32},
        {"too wide", medley::EncodeMediaFrame(Head(1, 0, 8193, 1, medley::kFourCCI420), nullptr, 0),
         MediaFrameParse::Dropped, 32},
        {"bad magic", badMagic, MediaFrameParse::Broken, 0},
        {"bad magic early", badMagic.substr(0, 2), MediaFrameParse::Broken, 0},
        {"old version", badVersion, MediaFrameParse::Broken, 0},
        {"later version", laterVersion, MediaFrameParse::Broken, 0},
        {"length past the limit", huge, MediaFrameParse::Broken, 0},
        {"sound packet", soundOf(3), MediaFrameParse::Ok, 35},
        {"largest sound packet", soundOf(medley::kMaxOpusPacket), MediaFrameParse::Ok, 32 + medley::kMaxOpusPacket},
        {"sound past the packet limit", soundOf(medley::kMaxOpusPacket + 1), MediaFrameParse::Dropped,
         32 + medley::kMaxOpusPacket + 1},
        {"empty sound", soundOf(0), MediaFrameParse::Dropped, 32},
        {"sound with a width", soundOf(3, 4), MediaFrameParse::Dropped, 35},
        {"request of an unknown kind", medley::EncodeMediaFrame(oddKind, nullptr, 0), MediaFrameParse::Dropped, 32},
        {"H.264 access unit", coded(medley::kFourCCH264, 640, 480, 700), MediaFrameParse::Ok, 732},
        {"MPEG-4 frame", coded(medley::kFourCCMP4V, 352, 288, 1), MediaFrameParse::Ok, 33},
        {"empty H.264", coded(medley::kFourCCH264, 640, 480, 0), MediaFrameParse::Dropped, 32},
        {"H.264 without a size", coded(medley::kFourCCH264, 0, 480, 5), MediaFrameParse::Dropped, 37},
        {"MPEG-4 too tall", coded(medley::kFourCCMP4V, 16, 8193, 5), MediaFrameParse::Dropped, 37},
        {"key request", medley::EncodeMediaFrame(Head(5, 1, 0, 0, medley::kFourCCKeyRequest), nullptr, 0),
         MediaFrameParse::Ok, 32},
        {"key request with payload",
         medley::EncodeMediaFrame(Head(5, 1, 0, 0, medley::kFourCCKeyRequest), four.data(), 1),
         MediaFrameParse::Dropped, 33},
        {"key request for sound", medley::EncodeMediaFrame(soundKeyRequest, nullptr, 0), MediaFrameParse::Dropped, 32},
        {"piece of a picture", part(1000), MediaFrameParse::Ok, 1032},
        {"empty piece", part(0), MediaFrameParse::Dropped, 32},
        {"piece of sound", part(10, medley::kMediaKindAudio), MediaFrameParse::Dropped, 42},
        {"viewers", medley::EncodeViewers(5, 241, 2), MediaFrameParse::Ok, 36},
        {"viewers without a count", medley::EncodeMediaFrame(Head(5, 1, 0, 0, medley::kFourCCViewers), nullptr, 0),
         MediaFrameParse::Dropped, 32},
        {"viewers of sound", viewersOfSound, MediaFrameParse::Dropped, 36},
    };
    for (const Case& c : cases) {
        MediaFrameHead head;
        size_t used = 99;
        EXPECT_EQ(
            medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &head, &used),
            c.result)
            << c.what;
        EXPECT_EQ(used, c.consumed) << c.what;
    }
}

TEST(MediaFrame, ReaderTakesMessagesAcrossAnySplitAndCountsDrops) {
    const std::string stream = Pattern(7, 1, 16, 8) +
                               medley::EncodeMediaFrame(Head(7, 0, 16, 8, medley::kFourCCI420), nullptr, 5) +
                               Pattern(7, 2, 16, 8);
    for (size_t chunk : {size_t(1), size_t(7), size_t(32), stream.size()}) {
        mediapeer::FrameReader reader;
        std::vector<uint32_t> counters;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            const size_t n = std::min(chunk, stream.size() - at);
            ASSERT_TRUE(reader.Feed(reinterpret_cast<const uint8_t*>(stream.data()) + at, n,
                                    [&](const MediaFrameHead& h, const uint8_t* payload) {
                                        uint32_t user = 0, counter = 0;
                                        ASSERT_TRUE(ReadLuma(payload, h.width, h.height, &user, &counter));
                                        counters.push_back(counter);
                                    }));
        }
        EXPECT_EQ(counters, (std::vector<uint32_t>{1, 2})) << chunk;
        EXPECT_EQ(reader.Dropped(), 1u) << chunk;
        const uint8_t junk[] = {'X', 'Y'};
        EXPECT_FALSE(reader.Feed(junk, 2, [](const MediaFrameHead&, const uint8_t*) {}));
        EXPECT_FALSE(reader.Feed(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
                                 [](const MediaFrameHead&, const uint8_t*) { FAIL(); }));
    }
}

// A raw client of the media server.
class Client {
public:
    explicit Client(unsigned short port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~Client() { ::close(m_fd); }
    bool ok() const { return m_ok; }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    void control(uint32_t fourcc, uint32_t user, uint8_t channel = 0, uint8_t kind = medley::kMediaKindVideo) {
        MediaFrameHead head = Head(user, channel, 0, 0, fourcc);
        head.kind = kind;
        send(medley::EncodeMediaFrame(head, nullptr, 0));
    }
    std::string receive(size_t n) {
        std::string out;
        char buffer[4096];
        while (out.size() < n) {
            const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

TEST(MediaPeer, FansOutToReceiversThatAskedAndChecksTheSender) {
    mediapeer::MediaPeer peer;
    ASSERT_TRUE(peer.Start(0));
    Client a(peer.Port()), b(peer.Port());
    ASSERT_TRUE(a.ok() && b.ok());
    a.control(medley::kFourCCHello, 20);
    b.control(medley::kFourCCHello, 30);
    b.control(medley::kFourCCRecv, 20, 0);
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Subscriptions().count({30u, 20u, uint8_t(0)}) == 1; }, 5000));

    a.send(Pattern(99, 1, 16, 8));  // claims another user's stream
    a.send(medley::EncodeMediaFrame(Head(20, 0, 16, 8, medley::kFourCCI420), nullptr, 3));  // length disagrees
    const std::string frame = Pattern(20, 5, 16, 8);
    a.send(frame);
    EXPECT_EQ(b.receive(frame.size()), frame);
    EXPECT_EQ(peer.Dropped(), 2u);
    EXPECT_EQ(peer.FramesOut(), 1u);

    b.control(medley::kFourCCStop, 20, 0);
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Subscriptions().empty(); }, 5000));
    a.send(Pattern(20, 6, 16, 8));
    ASSERT_TRUE(peer.WaitFor([&] { return peer.FramesIn() == 2; }, 5000));
    EXPECT_EQ(peer.FramesOut(), 1u);
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{"RECV 30:20/0", "STOP 30:20/0"}));
    peer.Stop();
}

TEST(MediaPeer, SoundAndPicturesOfOneChannelGoOnlyToThoseAskingForThatKind) {
    mediapeer::MediaPeer peer;
    ASSERT_TRUE(peer.Start(0));
    Client a(peer.Port()), hears(peer.Port()), sees(peer.Port());
    ASSERT_TRUE(a.ok() && hears.ok() && sees.ok());
    a.control(medley::kFourCCHello, 20);
    hears.control(medley::kFourCCHello, 30);
    sees.control(medley::kFourCCHello, 40);
    hears.control(medley::kFourCCRecv, 20, 0, medley::kMediaKindAudio);
    sees.control(medley::kFourCCRecv, 20, 0);
    ASSERT_TRUE(peer.WaitFor(
        [&] {
            return peer.AudioSubscriptions().count({30u, 20u, uint8_t(0)}) == 1 &&
                   peer.Subscriptions().count({40u, 20u, uint8_t(0)}) == 1;
        },
        5000));
    EXPECT_EQ(peer.Subscriptions().size(), 1u);

    const uint8_t packet[] = {0xF8, 0xFF, 0xFE};
    const std::string sound = medley::EncodeMediaFrame(Head(20, 0, 0, 0, medley::kFourCCOpus), packet, sizeof packet);
    const std::string picture = Pattern(20, 1, 16, 8);
    a.send(sound);
    a.send(picture);
    EXPECT_EQ(hears.receive(sound.size()), sound);
    EXPECT_EQ(sees.receive(picture.size()), picture);
    EXPECT_EQ(peer.VoiceFrom(20), 1u);
    EXPECT_EQ(peer.FramesFrom(20), 1u);

    hears.control(medley::kFourCCStop, 20, 0, medley::kMediaKindAudio);
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AudioSubscriptions().empty(); }, 5000));
    EXPECT_EQ(peer.Subscriptions().size(), 1u);
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{"RECV 30:20/0 audio", "RECV 40:20/0", "STOP 30:20/0 audio"}));
    EXPECT_EQ(peer.Dropped(), 0u);
    peer.Stop();
}

// ---- the stand-in components through the real host ----

class MedleyHost : public ComponentHostTest {
protected:
    // Starts a streaming component on this test's media server as `user`.
    void Join(IMultiAVMP* media, IAudioDevice* audio, IVideoRenderManager* render, DWORD user) {
        if (m_server.Port() == 0) {
            ASSERT_TRUE(m_server.Start(0));
        }
        const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(m_server.Port());
        // The stand-in never uses the session manager.
        ASSERT_EQ(media->Init(audio, render, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
        ASSERT_EQ(media->SetMediaServer(GUID_NULL, user, 0, 0, addr.c_str(), nullptr), S_OK);
    }
    // A (user 20) and B (user 30), each a streaming component with a render
    // of its own, on this test's media server.
    void JoinTwo(IMultiAVMP** mediaA, IMultiAVMP** mediaB, IVideoRenderManager** renderB) {
        auto* renderA = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
        *renderB = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
        *mediaA = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
        *mediaB = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
        ASSERT_TRUE(renderA && *renderB && *mediaA && *mediaB);
        ASSERT_NO_FATAL_FAILURE(Join(*mediaA, nullptr, renderA, 20));
        ASSERT_NO_FATAL_FAILURE(Join(*mediaB, nullptr, *renderB, 30));
        ASSERT_NO_FATAL_FAILURE(OnDatagrams(2));
    }
    // The server holds pictures off a session's stream while its datagram
    // set-up runs: tests that count pictures start once every set-up is done.
    void OnDatagrams(size_t sessions) {
        ASSERT_TRUE(
            m_server.WaitFor([&] { return m_server.DatagramSessions() == sessions; }, testsupport::kRoadWaitMs));
    }
    mediapeer::MediaPeer m_server;
    int m_sessionsDummy = 0;
};

struct Received {
    std::mutex lock;
    std::vector<uint32_t> users, counters;
    std::vector<std::pair<int, int>> sizes;
    std::thread::id thread;
    std::atomic<int> count{0};
    static int callback(void* user, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
        auto* self = static_cast<Received*>(user);
        std::lock_guard<std::mutex> lock(self->lock);
        uint32_t u = 0, c = 0;
        if (size >= medley::I420Size(info->biWidth, info->biHeight) &&
            ReadLuma(data, info->biWidth, info->biHeight, &u, &c)) {
            self->users.push_back(u);
            self->counters.push_back(c);
        }
        self->sizes.emplace_back(info->biWidth, info->biHeight);
        self->thread = std::this_thread::get_id();
        ++self->count;
        return 0;
    }
};

// Points a render's pictures at a receiver on the test's stack and takes
// them back when it goes (declared after the receiver): a failed assertion's
// early return leaves no callback into a freed receiver.
class ShownTo {
public:
    ShownTo(IVideoRenderManager* render, int handle, void* user, VIDEO_FRAME_CALLBACK callback)
        : m_render(render), m_handle(handle), m_set(render->SetFrameCallback(handle, user, callback)) {}
    ~ShownTo() { m_render->SetFrameCallback(m_handle, nullptr, nullptr); }
    ShownTo(const ShownTo&) = delete;
    ShownTo& operator=(const ShownTo&) = delete;
    HRESULT Set() const { return m_set; }

private:
    IVideoRenderManager* m_render;
    int m_handle;
    HRESULT m_set;
};

bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) { return testsupport::WaitUntil(pred, ms); }

TEST_F(MedleyHost, RendersCallBackOnAMediaThreadAndMeasureRates) {
    auto* render = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    ASSERT_NE(render, nullptr);
    const int handle = render->CreateRender(0, nullptr);
    ASSERT_NE(handle, 0);
    Received got;
    ShownTo shown(render, handle, &got, &Received::callback);
    ASSERT_EQ(shown.Set(), S_OK);
    const std::string frame = Pattern(44, 3, 32, 16);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(render->InputFrame(handle, reinterpret_cast<const BYTE*>(frame.data()), DWORD(frame.size())), S_OK);
    EXPECT_EQ(render->InputFrame(handle, reinterpret_cast<const BYTE*>(frame.data()), DWORD(frame.size() - 1)),
              E_INVALIDARG);
    EXPECT_EQ(render->InputFrame(handle + 100, reinterpret_cast<const BYTE*>(frame.data()), DWORD(frame.size())),
              E_INVALIDARG);
    ASSERT_TRUE(WaitUntil([&] { return got.count == 3; }));
    {
        std::lock_guard<std::mutex> lock(got.lock);
        EXPECT_NE(got.thread, std::this_thread::get_id());
        EXPECT_EQ(got.users, (std::vector<uint32_t>{44, 44, 44}));
        EXPECT_EQ(got.sizes[0], std::make_pair(32, 16));
    }
    VIDEO_RENDER_STAT stat{0, 0};
    ASSERT_EQ(render->GetRenderStat(handle, &stat), S_OK);
    EXPECT_EQ(stat.FrameRate, 3u);
    EXPECT_EQ(stat.BitRate, 3u * 8u * medley::I420Size(32, 16));
    ASSERT_EQ(render->SetFrameCallback(handle, nullptr, nullptr), S_OK);
    render->InputFrame(handle, reinterpret_cast<const BYTE*>(frame.data()), DWORD(frame.size()));
    ASSERT_TRUE(WaitUntil([&] { return render->GetRenderedCount() == 4; }));
    EXPECT_EQ(got.count, 3);
    EXPECT_EQ(render->DestroyRender(handle), S_OK);
}

TEST_F(MedleyHost, TheCallLogKeepsItsLastLinesOnly) {
    auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_NE(media, nullptr);
    IMedleyInspect* inspect = nullptr;
    ASSERT_EQ(media->QueryInterface(IID_IMedleyInspect, reinterpret_cast<void**>(&inspect)), S_OK);
    // A long call's worth of lines: the oldest give way.
    const DWORD calls = medley::kCallLogLines + 500;
    for (DWORD i = 0; i < calls; ++i) media->SetAutoAdjust(MEDIA_KIND_AUDIO, 0, i);
    const std::vector<std::string> log = inspect->CallLog();
    ASSERT_EQ(log.size(), medley::kCallLogLines);
    EXPECT_EQ(log.front(), "SetAutoAdjust(1,0,500)");
    EXPECT_EQ(log.back(), "SetAutoAdjust(1,0," + std::to_string(calls - 1) + ")");
    inspect->ClearCallLog();
    EXPECT_TRUE(inspect->CallLog().empty());
    media->SetAutoAdjust(MEDIA_KIND_AUDIO, 0, 1);
    EXPECT_EQ(inspect->CallLog(), std::vector<std::string>{"SetAutoAdjust(1,0,1)"});
    inspect->Release();
}

// A picture held for its sound is dropped when the streaming component stops
// feeding its render: the tile's owner frees the tile once the stream has
// stopped, and the sound could still let the picture show a second later.
TEST_F(MedleyHost, APictureHeldForItsSoundNeverShowsOnceItsStreamIsDropped) {
    auto* render = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    ASSERT_NE(render, nullptr);
    medley::IMedleyPictureFeedback* feedback = nullptr;
    ASSERT_EQ(render->QueryInterface(medley::IID_IMedleyPictureFeedback, reinterpret_cast<void**>(&feedback)), S_OK);
    // User 44's sound plays at the capture time `playing`; no other user's does.
    std::atomic<uint32_t> playing{1000};
    std::atomic<int> asked{0};
    feedback->SetSoundClock([&](DWORD user, uint32_t* captureMs) {
        if (user != 44) return false;
        ++asked;
        *captureMs = playing;
        return true;
    });
    const int held = render->CreateRender(0, nullptr);
    const int other = render->CreateRender(0, nullptr);
    Received heldGot, otherGot;
    ShownTo heldShown(render, held, &heldGot, &Received::callback);
    ShownTo otherShown(render, other, &otherGot, &Received::callback);
    ASSERT_EQ(heldShown.Set(), S_OK);
    ASSERT_EQ(otherShown.Set(), S_OK);
    auto input = [&](int handle, const std::string& frame) {
        return render->InputFrame(handle, reinterpret_cast<const BYTE*>(frame.data()), DWORD(frame.size()));
    };

    // Half a second ahead of its sound: the hold asks the sound and keeps it.
    ASSERT_EQ(input(held, Pattern(44, 1, 32, 16, 0, 1500)), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return asked > 0; }));
    feedback->DropPictures(held);
    // Its sound plays; another render's picture makes the media thread show
    // all that is due.
    playing = 2000;
    ASSERT_EQ(input(other, Pattern(45, 1, 32, 16)), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return otherGot.count == 1; }));
    EXPECT_EQ(heldGot.count, 0);

    // The render itself goes on: a picture given after the drop shows.
    ASSERT_EQ(input(held, Pattern(44, 2, 32, 16, 0, 2000)), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return heldGot.count == 1; }));
    {
        std::lock_guard<std::mutex> lock(heldGot.lock);
        EXPECT_EQ(heldGot.counters, (std::vector<uint32_t>{2}));
    }
    feedback->SetSoundClock(nullptr);
    feedback->Release();
}

// A render manager that keeps what the streaming component asks of it.
class FeedbackRender final : public IVideoRenderManager, public medley::IMedleyPictureFeedback {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IVideoRenderManager || iid == IID_IUnknown) {
            *out = static_cast<IVideoRenderManager*>(this);
        } else if (iid == medley::IID_IMedleyPictureFeedback) {
            *out = static_cast<medley::IMedleyPictureFeedback*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD GetRenderedCount() override { return 0; }
    int CreateRender(DWORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT DestroyRender(int) override { return S_OK; }
    HRESULT SetRenderRect(int, int, int, int, int) override { return S_OK; }
    HRESULT SetRenderMode(int, int) override { return S_OK; }
    HRESULT SetFrameCallback(int, void*, VIDEO_FRAME_CALLBACK) override { return S_OK; }
    DWORD GetStreamID(int) override { return 0; }
    HRESULT GetRenderStat(int, VIDEO_RENDER_STAT*) override { return E_NOTIMPL; }
    HRESULT InputFrame(int, const BYTE*, DWORD) override { return S_OK; }
    void SetKeyRequest(KeyRequest) override {}
    void SetSoundClock(SoundClock) override {}
    void DropPictures(int render) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_dropped.push_back(render);
    }
    std::vector<int> Dropped() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<int> out = m_dropped;
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<int> m_dropped;
};

// Stopping a picture stream, or the whole component, drops what its render
// holds of it; a stream never started drops nothing.
TEST_F(MedleyHost, StoppingAPictureStreamDropsWhatItsRenderHolds) {
    struct Case {
        const char* what;
        std::function<void(IMultiAVMP*)> stop;
        std::vector<int> dropped;
    };
    const Case cases[] = {
        {"its stream stops", [](IMultiAVMP* m) { m->StopRecv(20, MEDIA_KIND_VIDEO, 0); }, {5}},
        {"a stream never started stops", [](IMultiAVMP* m) { m->StopRecv(21, MEDIA_KIND_VIDEO, 0); }, {}},
        {"the sound of its sender stops", [](IMultiAVMP* m) { m->StopRecv(20, MEDIA_KIND_AUDIO, 0); }, {}},
        {"the component shuts down", [](IMultiAVMP* m) { m->Shutdown(); }, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeedbackRender render;
        auto* media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
        ASSERT_NE(media, nullptr);
        ASSERT_EQ(media->Init(nullptr, &render, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
        ASSERT_EQ(media->StartRecv(20, MEDIA_KIND_VIDEO, 0, 5), S_OK);
        ASSERT_EQ(media->StartRecv(30, MEDIA_KIND_VIDEO, 1, 6), S_OK);
        c.stop(media);
        EXPECT_EQ(render.Dropped(), c.dropped);
        media->Shutdown();
        // Released here, while the render on the stack is still there.
        m_made.erase(std::find(m_made.begin(), m_made.end(), media));
        media->Release();
    }
}

TEST_F(MedleyHost, CameraPatternReachesAnotherParticipantThroughTheServer) {
    mediapeer::MediaPeer& server = m_server;

    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    ASSERT_NE(camera, nullptr);
    IMultiAVMP *mediaA = nullptr, *mediaB = nullptr;
    IVideoRenderManager* renderB = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinTwo(&mediaA, &mediaB, &renderB));

    Video_CapEnc_Param param{};
    param.Width = 96;
    param.Height = 64;
    param.CaptureFrameRate = 30;
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    ASSERT_EQ(mediaA->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera), S_OK);

    const int handle = renderB->CreateRender(0, nullptr);
    Received got;
    ShownTo shown(renderB, handle, &got, &Received::callback);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(handle)), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().count({30u, 20u, uint8_t(0)}) == 1; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return got.count >= 3; }));
    {
        std::lock_guard<std::mutex> lock(got.lock);
        for (uint32_t u : got.users) EXPECT_EQ(u, 20u);
        for (size_t i = 1; i < got.counters.size(); ++i) EXPECT_GT(got.counters[i], got.counters[i - 1]);
        EXPECT_EQ(got.sizes.back(), std::make_pair(96, 64));
    }
    ASSERT_EQ(mediaB->StopRecv(20, MEDIA_KIND_VIDEO, 0), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().empty(); }, 5000));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"RECV 30:20/0", "STOP 30:20/0"}));
    EXPECT_EQ(server.Dropped(), 0u);

    renderB->SetFrameCallback(handle, nullptr, nullptr);
    mediaA->Shutdown();
    mediaB->Shutdown();
    camera->StopCapture();
    server.Stop();
}

TEST_F(MedleyHost, MicrophoneToneReachesAnotherParticipantThroughOpusUntilMuted) {
    medley::SetMicrophoneToneHz(1000);
    mediapeer::MediaPeer& server = m_server;

    auto* micA = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* speakerB = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    auto* renderB = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    auto* mediaA = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    auto* mediaB = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(micA && speakerB && camera && renderB && mediaA && mediaB);
    ASSERT_NO_FATAL_FAILURE(Join(mediaA, micA, nullptr, 20));
    ASSERT_NO_FATAL_FAILURE(Join(mediaB, speakerB, renderB, 30));
    ASSERT_NO_FATAL_FAILURE(OnDatagrams(2));
    ASSERT_EQ(micA->OpenCaptureDev(0), S_OK);
    ASSERT_EQ(mediaA->AddStreamSource(MEDIA_KIND_AUDIO, 0, micA), S_OK);
    // A's camera is the clock of what has had time to arrive.
    Video_CapEnc_Param param{};
    param.Width = 32;
    param.Height = 32;
    param.CaptureFrameRate = 30;
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    ASSERT_EQ(mediaA->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera), S_OK);

    // B receives A's sound into a playback stream, as the conference core asks.
    ASSERT_EQ(speakerB->OpenPlayDev(0), S_OK);
    const DWORD stream = speakerB->OpenPlayStream(1, 0);
    ASSERT_NE(stream, 0u);
    testsound::Heard heard;
    ASSERT_EQ(mediaB->SetMediaDataSink(20, 0, MEDIA_KIND_AUDIO, 0, &heard), S_OK);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_AUDIO, 0, stream), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.AudioSubscriptions().count({30u, 20u, uint8_t(0)}) == 1; }, 5000));
    EXPECT_TRUE(server.Subscriptions().empty());
    const size_t n = medley::kVoiceRate / 5;  // 200 ms
    ASSERT_TRUE(WaitUntil([&] { return heard.count >= 3 * n; }, 10000));
    EXPECT_GT(heard.Share(1000, n), 0.9);
    EXPECT_LT(heard.Share(400, n), 0.05);
    const int handle = renderB->CreateRender(0, nullptr);
    Received frames;
    ShownTo shown(renderB, handle, &frames, &Received::callback);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(handle)), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return frames.count >= 1; }));

    // Muted, A sends nothing more: once twenty of A's frames have passed, no
    // sound follows while ten more pass.
    ASSERT_EQ(micA->SetMicMute(1), S_OK);
    const int seen = frames.count;
    ASSERT_TRUE(WaitUntil([&] { return frames.count >= seen + 20; }));
    const uint64_t packets = server.VoiceFrom(20);
    const size_t samples = heard.count;
    ASSERT_TRUE(WaitUntil([&] { return frames.count >= seen + 30; }));
    EXPECT_EQ(server.VoiceFrom(20), packets);
    EXPECT_EQ(heard.count, samples);

    // Unmuted it is heard again; once B stops receiving, B is sent nothing.
    ASSERT_EQ(micA->SetMicMute(0), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return heard.count >= samples + n; }));
    ASSERT_EQ(mediaB->StopRecv(20, MEDIA_KIND_AUDIO, 0), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.AudioSubscriptions().empty(); }, 5000));
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"RECV 30:20/0 audio", "RECV 30:20/0", "STOP 30:20/0 audio"}));
    EXPECT_EQ(server.Dropped(), 0u);

    renderB->SetFrameCallback(handle, nullptr, nullptr);
    mediaB->SetMediaDataSink(0, 0, 0, 0, nullptr);
    mediaA->Shutdown();
    mediaB->Shutdown();
    camera->StopCapture();
    micA->CloseCaptureDev();
    server.Stop();
    medley::ResetDevices();
}

// A shared screen's pixels reach a viewer: the host takes the shared
// rectangle of the X screen (a green rectangle on blue) and sends it through
// the media server; moving the rectangle moves what the viewer sees.
// Needs an X display (its own run under xvfb-run); skips offscreen.
struct LastFrame {
    std::mutex lock;
    std::vector<uint8_t> planes;
    int width = 0, height = 0, count = 0;
    static int callback(void* user, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
        auto* self = static_cast<LastFrame*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->planes.assign(data, data + size);
        self->width = info->biWidth;
        self->height = info->biHeight;
        ++self->count;
        return 0;
    }
    // The luma at (x, y) of the latest frame of that size; -1 while none.
    int Luma(int w, int h, int x, int y) {
        std::lock_guard<std::mutex> guard(lock);
        if (width != w || height != h || planes.size() < medley::I420Size(w, h)) return -1;
        return planes[static_cast<size_t>(y) * w + x];
    }
};

// A screen host's record sharing [left, right) x [top, bottom) of the screen.
VNCHostConfig CaptureRect(DWORD left, DWORD top, DWORD right, DWORD bottom) {
    VNCHostConfig config;
    config.Word[0] = VNCHostConfig::kCaptureRect;
    config.Word[1] = left;
    config.Word[2] = top;
    config.Word[3] = right;
    config.Word[4] = bottom;
    return config;
}

TEST_F(MedleyHost, SharedScreenReachesAViewerThroughTheServer) {
    // Blue (luma 41) with a green (luma 145) rectangle at (200, 100), 60 x 40.
    const testsupport::PaintedScreen screen(0x0000FF, 0x00FF00, 200, 100, 60, 40);
    if (!screen.Painted()) GTEST_SKIP() << "no true-colour X display";
    auto* host = make<IVncHostMP>(CLSID_VncHostMP, IID_IVncHostMP);
    ASSERT_NE(host, nullptr);
    IMultiAVMP *mediaA = nullptr, *mediaB = nullptr;
    IVideoRenderManager* renderB = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinTwo(&mediaA, &mediaB, &renderB));
    mediapeer::MediaPeer& server = m_server;

    const DWORD channel = 241;
    const int handle = renderB->CreateRender(0, nullptr);
    LastFrame got;
    ShownTo watched(renderB, handle, &got, &LastFrame::callback);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_VIDEO, channel, static_cast<DWORD>(handle)), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().count({30u, 20u, uint8_t(channel)}) == 1; }, 5000));

    // The rectangle [180, 280) x [90, 150): the green one at (20, 10) in it.
    VNCHostConfig config = CaptureRect(180, 90, 280, 150);
    ASSERT_EQ(host->Init(reinterpret_cast<ISessionManager2*>(&m_sessionsDummy), nullptr, mediaA, nullptr), S_OK);
    ASSERT_EQ(host->Start(GUID_NULL, 20, 0, 0, "VNC:127.0.0.1:1", &config), S_OK);
    // Long bounds: a first start of GStreamer loads its plug-ins, slowly
    // under the sanitizers.
    ASSERT_TRUE(WaitUntil([&] { return got.Luma(100, 60, 0, 0) >= 0; }, testsupport::kRoadWaitMs));
    EXPECT_NEAR(got.Luma(100, 60, 2, 2), 41, 4);
    EXPECT_NEAR(got.Luma(100, 60, 25, 15), 145, 4);
    EXPECT_NEAR(got.Luma(100, 60, 78, 48), 145, 4);
    EXPECT_NEAR(got.Luma(100, 60, 85, 55), 41, 4);

    // Moved so that its top left corner is inside the green one.
    config = CaptureRect(230, 120, 290, 160);
    ASSERT_EQ(host->UpdateConfig(&config), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return got.Luma(60, 40, 0, 0) >= 0; }, testsupport::kRoadWaitMs));
    EXPECT_NEAR(got.Luma(60, 40, 5, 5), 145, 4);
    EXPECT_NEAR(got.Luma(60, 40, 40, 30), 41, 4);

    ASSERT_EQ(host->Stop(), S_OK);
    ASSERT_EQ(mediaB->StopRecv(20, MEDIA_KIND_VIDEO, channel), S_OK);
    renderB->SetFrameCallback(handle, nullptr, nullptr);
    mediaA->Shutdown();
    mediaB->Shutdown();
    server.Stop();
}

// The viewing component shows the shared rectangle in the window it is
// given: fitted keeping its shape (black bars around), fitted again when the
// window is resized, at the zoom the share bar sets; after Stop it draws
// nothing more while the host goes on sending. Needs an X display.
TEST_F(MedleyHost, SharedScreenShowsInAViewersWindow) {
    constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kBlack = 0, kRed = 0xFF0000;
    // Blue with a green rectangle at (200, 100), 60 x 40; the viewer's red
    // window off the shared part.
    const testsupport::PaintedScreen screen(kBlue, kGreen, 200, 100, 60, 40);
    if (!screen.Painted()) GTEST_SKIP() << "no true-colour X display";
    testsupport::PlainWindow window(kRed, 400, 300, 200, 150);
    ASSERT_TRUE(window.Made());
    auto* host = make<IVncHostMP>(CLSID_VncHostMP, IID_IVncHostMP);
    auto* viewer = make<IVncViewMP>(CLSID_VncViewMP, IID_IVncViewMP);
    auto* renderA = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    auto* mediaA = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(host && viewer && renderA && mediaA);
    ASSERT_NO_FATAL_FAILURE(Join(mediaA, nullptr, renderA, 20));
    mediapeer::MediaPeer& server = m_server;
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(server.Port());
    auto* sessions = reinterpret_cast<ISessionManager2*>(&m_sessionsDummy);

    // The rectangle [180, 280) x [90, 150): 100 x 60, the green part at
    // (20, 10) to (80, 50) of it.
    VNCHostConfig share = CaptureRect(180, 90, 280, 150);
    ASSERT_EQ(host->Init(sessions, nullptr, mediaA, nullptr), S_OK);
    ASSERT_EQ(host->Start(GUID_NULL, 20, 0, 0, "VNC:127.0.0.1:1", &share), S_OK);

    // User 30 views user 20's screen, as the meeting window starts it.
    VNCViewConfig view;
    view.Field[0] = static_cast<int32_t>(window.Id());
    view.Field[3] = 200;
    view.Field[4] = 150;
    ASSERT_EQ(viewer->Init(sessions, nullptr), S_OK);
    ASSERT_EQ(viewer->Start(GUID_NULL, 30, 20, 0, 0, addr.c_str(), &view), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().count({30u, 20u, uint8_t(241)}) == 1; }, 5000));

    struct Spot {
        int16_t x, y;
        uint32_t rgb;
    };
    const auto showsAll = [&](std::initializer_list<Spot> spots) {
        for (const Spot& s : spots)
            if (!window.Shows(s.x, s.y, s.rgb)) return false;
        return true;
    };
    const auto expectAll = [&](const char* what, std::initializer_list<Spot> spots) {
        // Long bounds: a first start of GStreamer loads its plug-ins.
        (void)WaitUntil([&] { return showsAll(spots); }, testsupport::kRoadWaitMs);
        for (const Spot& s : spots)
            EXPECT_TRUE(window.Shows(s.x, s.y, s.rgb)) << what << ": (" << s.x << "," << s.y << ") is " << std::hex
                                                       << window.Pixel(s.x, s.y) << " not " << s.rgb;
    };
    // 200 x 150: twice the size, 200 x 120 at y 15, green at (40, 35) to
    // (160, 115).
    expectAll("fitted", {{100, 75, kGreen},
                         {45, 40, kGreen},
                         {10, 20, kBlue},
                         {190, 130, kBlue},
                         {100, 5, kBlack},
                         {100, 144, kBlack}});
    // 100 x 150: the picture's own size at y 45.
    window.Resize(100, 150);
    expectAll("resized", {{50, 75, kGreen}, {5, 50, kBlue}, {50, 20, kBlack}, {50, 130, kBlack}});
    // At half its size, 50 x 30 at (25, 60), green at (35, 65) to (65, 85).
    ASSERT_EQ(viewer->GetViewConfig(&view), S_OK);
    EXPECT_EQ(view.Field[0], static_cast<int32_t>(window.Id()));
    view.Field[11] = 50;
    ASSERT_EQ(viewer->SetViewConfig(&view), S_OK);
    expectAll("zoomed", {{50, 75, kGreen}, {27, 62, kBlue}, {10, 75, kBlack}, {50, 50, kBlack}});

    // Stopped, the viewer asks for no more pictures and draws none while
    // the host sends ten more (to the sharer's own component, which keeps
    // receiving the share so that the host goes on sending).
    ASSERT_EQ(mediaA->StartRecv(20, MEDIA_KIND_VIDEO, 241, 0), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().count({20u, 20u, uint8_t(241)}) == 1; }, 5000));
    ASSERT_EQ(viewer->Stop(), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().size() == 1; }, 5000));
    window.Clear();
    const uint64_t sent = server.FramesFrom(20);
    ASSERT_TRUE(WaitUntil([&] { return server.FramesFrom(20) >= sent + 10; }));
    EXPECT_TRUE(showsAll({{50, 75, kRed}, {10, 75, kRed}})) << std::hex << window.Pixel(50, 75);

    ASSERT_EQ(host->Stop(), S_OK);
    mediaA->Shutdown();
    server.Stop();
}

// Where the X pointer is on the root window; false without a display.
bool PointerOnScreen(int* x, int* y) {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = testsupport::TrueColourScreen(&c);
    bool ok = false;
    if (screen) {
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
        if (r) {
            *x = r->root_x;
            *y = r->root_y;
            ok = true;
            free(r);
        }
    }
    if (c) xcb_disconnect(c);
    return ok;
}

// Remote control on a real display: the viewer who holds control points at
// a spot of the shared picture in its window, and the sharer's pointer goes
// to that spot of the shared rectangle (XTest). Needs an X display.
TEST_F(MedleyHost, SharedScreenFollowsTheControllingViewersPointer) {
    const testsupport::PaintedScreen screen(0x0000FF, 0x00FF00, 200, 100, 60, 40);
    if (!screen.Painted()) GTEST_SKIP() << "no true-colour X display";
    testsupport::PlainWindow window(0xFF0000, 400, 300, 200, 150);
    ASSERT_TRUE(window.Made());
    auto* host = make<IVncHostMP>(CLSID_VncHostMP, IID_IVncHostMP);
    auto* viewer = make<IVncViewMP>(CLSID_VncViewMP, IID_IVncViewMP);
    auto* renderA = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    auto* mediaA = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(host && viewer && renderA && mediaA);
    medley::IMedleyRemoteControl* control = nullptr;
    medley::IMedleyRemoteInput* input = nullptr;
    ASSERT_EQ(host->QueryInterface(medley::IID_IMedleyRemoteControl, reinterpret_cast<void**>(&control)), S_OK);
    m_made.push_back(control);
    ASSERT_EQ(viewer->QueryInterface(medley::IID_IMedleyRemoteInput, reinterpret_cast<void**>(&input)), S_OK);
    m_made.push_back(input);
    ASSERT_NO_FATAL_FAILURE(Join(mediaA, nullptr, renderA, 20));
    const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(m_server.Port());
    auto* sessions = reinterpret_cast<ISessionManager2*>(&m_sessionsDummy);

    // [180, 280) x [90, 150), shown fitted in the 200 x 150 window: twice
    // its size at y 15.
    VNCHostConfig share = CaptureRect(180, 90, 280, 150);
    ASSERT_EQ(host->Init(sessions, nullptr, mediaA, nullptr), S_OK);
    ASSERT_EQ(host->Start(GUID_NULL, 20, 0, 0, "VNC:127.0.0.1:1", &share), S_OK);
    VNCViewConfig view;
    view.Field[0] = static_cast<int32_t>(window.Id());
    ASSERT_EQ(viewer->Init(sessions, nullptr), S_OK);
    ASSERT_EQ(viewer->Start(GUID_NULL, 30, 20, 0, 0, addr.c_str(), &view), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return window.Shows(100, 75, 0x00FF00); }, testsupport::kRoadWaitMs));

    // Not controlling yet: nothing goes.
    EXPECT_EQ(input->SendPointer(medley::InputType::Move, 0, 100, 75, 200, 150), S_FALSE);
    // Granted on both sides, as the meeting windows do.
    ASSERT_EQ(control->SetController(30), S_OK);
    ASSERT_EQ(host->EnableControl(TRUE), S_OK);
    ASSERT_EQ(viewer->GetViewConfig(&view), S_OK);
    view.Field[5] = view.Field[6] = 1;
    ASSERT_EQ(viewer->SetViewConfig(&view), S_OK);
    struct Spot {
        int winX, winY, screenX, screenY;
    };
    // The window's middle is the rectangle's (50, 30); its corner below the
    // picture is the rectangle's last pixel.
    for (const Spot& spot : {Spot{100, 75, 230, 120}, Spot{10, 25, 185, 95}, Spot{199, 149, 279, 149}}) {
        ASSERT_EQ(input->SendPointer(medley::InputType::Move, 0, spot.winX, spot.winY, 200, 150), S_OK);
        int x = -1, y = -1;
        EXPECT_TRUE(WaitUntil([&] { return PointerOnScreen(&x, &y) && x == spot.screenX && y == spot.screenY; },
                              testsupport::kRoadWaitMs))
            << "pointer at (" << x << "," << y << ") not (" << spot.screenX << "," << spot.screenY << ")";
    }

    ASSERT_EQ(viewer->Stop(), S_OK);
    ASSERT_EQ(host->Stop(), S_OK);
    mediaA->Shutdown();
    m_server.Stop();
}

// The test camera asked to fail (as an unplugged one would) tells each of
// its previews, so that a running client can be seen saying so.
struct CameraFailures {
    static HRESULT Proc(const void*, DWORD, WPARAM wParam, LPARAM, DWORD, DWORD) {
        if (wParam == VIDEO_RENDER_NOTIFY_CAPTURE_FAILED) ++count;
        return S_OK;
    }
    static std::atomic<int> count;
};
std::atomic<int> CameraFailures::count{0};

TEST_F(MedleyHost, TestCameraAskedToFailTellsItsPreviews) {
    CameraFailures::count = 0;
    ASSERT_EQ(setenv(medley::kTestCameraFailsVariable, "1", 1), 0);
    const bool testDevices = medley::TestDevicesAsked();
    ASSERT_EQ(setenv(medley::kTestDevicesVariable, "1", 1), 0);
    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    IVideoRenderManager* previews = nullptr;
    ASSERT_TRUE(camera &&
                SUCCEEDED(camera->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&previews))));
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&CameraFailures::Proc, 1140, 0);
    const int handle = previews->CreateRender(0, &notify);
    Video_CapEnc_Param param{};
    param.Width = 64;
    param.Height = 48;
    param.CaptureFrameRate = 15;
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    // The camera's thread reads the variable as it starts.
    EXPECT_TRUE(WaitUntil([&] { return CameraFailures::count.load() > 0; }, testsupport::kRoadWaitMs));
    unsetenv(medley::kTestCameraFailsVariable);
    if (!testDevices) unsetenv(medley::kTestDevicesVariable);
    camera->StopCapture();
    previews->DestroyRender(handle);
    previews->Release();
}

// A receiver that joins a running camera stream whose key frames are far
// apart gets one soon (the server asks the sender for it) and shows the
// picture sent: within 30 dB of the test pattern whose counter it carries.
TEST_F(MedleyHost, LateJoinerGetsAKeyFrameAndShowsThePictureSent) {
    mediapeer::MediaPeer& server = m_server;
    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    ASSERT_NE(camera, nullptr);
    IMultiAVMP *mediaA = nullptr, *mediaB = nullptr;
    IVideoRenderManager* renderB = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinTwo(&mediaA, &mediaB, &renderB));

    Video_CapEnc_Param param{};
    param.Width = 160;
    param.Height = 120;
    param.CaptureFrameRate = 15;
    param.Encoder = 3;
    param.EncoderMode = 1;
    param.Bitrate = 360000;
    param.KeyFrameInterval = 100000;
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    ASSERT_EQ(mediaA->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera), S_OK);
    // The stream runs a while before B receives it (A receives its own, so
    // that it is sent at all).
    ASSERT_EQ(mediaA->StartRecv(20, MEDIA_KIND_VIDEO, 0, 0), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return server.FramesFrom(20) >= 10; }, testsupport::kRoadWaitMs));

    const int handle = renderB->CreateRender(0, nullptr);
    LastFrame got;
    ShownTo watched(renderB, handle, &got, &LastFrame::callback);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(handle)), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return got.count >= 3; }, testsupport::kRoadWaitMs));
    std::vector<uint8_t> shown;
    {
        std::lock_guard<std::mutex> guard(got.lock);
        ASSERT_EQ(got.width, 160);
        ASSERT_EQ(got.height, 120);
        shown = got.planes;
    }
    ASSERT_EQ(shown.size(), medley::I420Size(160, 120));
    uint32_t user = 0, counter = 0;
    ASSERT_TRUE(ReadLuma(shown.data(), 160, 120, &user, &counter));
    EXPECT_EQ(user, 20u);
    std::vector<uint8_t> sent(shown.size());
    medley::DrawTestPattern(sent.data(), sent.data() + 160 * 120, sent.data() + 160 * 120 + 80 * 60, 160, 120, 20,
                            counter);
    double squares = 0;
    for (size_t i = 0; i < sent.size(); ++i) squares += (double(sent[i]) - shown[i]) * (double(sent[i]) - shown[i]);
    const double psnr = squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(sent.size()) / squares);
    EXPECT_GE(psnr, 30.0);

    renderB->SetFrameCallback(handle, nullptr, nullptr);
    mediaA->Shutdown();
    mediaB->Shutdown();
    camera->StopCapture();
    server.Stop();
}

// When each test-pattern picture, by its counter, came to a render's callback.
struct PictureTimes {
    std::mutex lock;
    std::map<uint32_t, std::chrono::steady_clock::time_point> at;
    std::atomic<int> count{0};
    static int callback(void* self, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
        const auto now = std::chrono::steady_clock::now();
        auto* times = static_cast<PictureTimes*>(self);
        uint32_t user = 0, counter = 0;
        if (size < medley::I420Size(info->biWidth, info->biHeight) ||
            !ReadLuma(data, info->biWidth, info->biHeight, &user, &counter))
            return 0;
        std::lock_guard<std::mutex> guard(times->lock);
        times->at.emplace(counter, now);
        ++times->count;
        return 0;
    }
    // Milliseconds from the camera's preview to here of the pictures drawn
    // from the counter `from` on.
    std::vector<double> Since(PictureTimes& preview, uint32_t from) {
        std::lock_guard<std::mutex> a(lock);
        std::lock_guard<std::mutex> b(preview.lock);
        std::vector<double> out;
        for (auto it = at.lower_bound(from); it != at.end(); ++it) {
            auto taken = preview.at.find(it->first);
            if (taken != preview.at.end())
                out.push_back(std::chrono::duration<double, std::milli>(it->second - taken->second).count());
        }
        return out;
    }
    uint32_t Last() {
        std::lock_guard<std::mutex> guard(lock);
        return at.empty() ? 0 : at.rbegin()->first;
    }
};

// Lips with the voice: while A's sound plays at B, B draws A's pictures no
// sooner than the sound of the same moment, which waits in B's receive
// buffer (at least its 40 ms hold); once A is muted they are drawn as they
// come rather than waiting for a sound that does not come.
TEST_F(MedleyHost, PicturesWaitForTheSoundOfTheSameMomentWhileItPlays) {
    medley::SetMicrophoneToneHz(1000);
    mediapeer::MediaPeer& server = m_server;
    auto* micA = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* deviceB = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    auto* camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
    auto* renderB = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    auto* mediaA = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    auto* mediaB = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(micA && deviceB && camera && renderB && mediaA && mediaB);
    IVideoRenderManager* preview = nullptr;
    ASSERT_EQ(camera->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&preview)), S_OK);
    m_made.push_back(preview);
    ASSERT_NO_FATAL_FAILURE(Join(mediaA, micA, nullptr, 20));
    ASSERT_NO_FATAL_FAILURE(Join(mediaB, deviceB, renderB, 30));
    ASSERT_NO_FATAL_FAILURE(OnDatagrams(2));
    ASSERT_EQ(micA->OpenCaptureDev(0), S_OK);
    ASSERT_EQ(mediaA->AddStreamSource(MEDIA_KIND_AUDIO, 0, micA), S_OK);
    Video_CapEnc_Param param{};
    param.Width = 160;
    param.Height = 120;
    param.CaptureFrameRate = 15;
    param.Encoder = 3;
    param.Bitrate = 360000;
    param.KeyFrameInterval = 15;
    PictureTimes taken, drawn;
    const int previewHandle = preview->CreateRender(0, nullptr);
    ShownTo previewShown(preview, previewHandle, &taken, &PictureTimes::callback);
    ASSERT_EQ(camera->StartCapture(&param), S_OK);
    ASSERT_EQ(mediaA->AddStreamSource(MEDIA_KIND_VIDEO, 0, camera), S_OK);

    // B plays A's sound on its test speaker, which takes the mix at the pace
    // of B's test microphone.
    ASSERT_EQ(deviceB->OpenPlayDev(0), S_OK);
    ASSERT_EQ(deviceB->OpenCaptureDev(0), S_OK);
    const DWORD stream = deviceB->OpenPlayStream(1, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_AUDIO, 0, stream), S_OK);
    const int handle = renderB->CreateRender(0, nullptr);
    ShownTo drawnShown(renderB, handle, &drawn, &PictureTimes::callback);
    ASSERT_EQ(mediaB->StartRecv(20, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(handle)), S_OK);
    ASSERT_TRUE(server.WaitFor([&] { return server.AudioSubscriptions().size() == 1; }, 5000));

    // A second for the sound to play, then fifteen pictures measured.
    ASSERT_TRUE(WaitUntil([&] { return drawn.count >= 15; }, testsupport::kRoadWaitMs));
    const uint32_t from = drawn.Last() + 1;
    ASSERT_TRUE(WaitUntil([&] { return drawn.Last() >= from + 15; }, testsupport::kRoadWaitMs));
    std::vector<double> waited = drawn.Since(taken, from);
    ASSERT_GE(waited.size(), 10u);
    std::sort(waited.begin(), waited.end());
    EXPECT_GE(waited[waited.size() / 2], 30.0) << "pictures drawn before the sound of their moment";

    // Muted, A sends no sound: B's pictures keep coming.
    ASSERT_EQ(micA->SetMicMute(1), S_OK);
    const uint32_t muted = drawn.Last();
    ASSERT_TRUE(WaitUntil([&] { return drawn.Last() >= muted + 15; }, testsupport::kRoadWaitMs));

    renderB->SetFrameCallback(handle, nullptr, nullptr);
    preview->SetFrameCallback(previewHandle, nullptr, nullptr);
    mediaA->Shutdown();
    mediaB->Shutdown();
    camera->StopCapture();
    micA->CloseCaptureDev();
    deviceB->CloseAllDevices();
    server.Stop();
    medley::ResetDevices();
}

}  // namespace
