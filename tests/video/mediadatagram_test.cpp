// Media by datagram beside the stream connection: pictures split into pieces
// and joined again whatever their order, a missing piece losing only its
// picture; the media server taking datagrams only with a session's token from
// the address that session proved; two streaming components whose tone and
// pictures cross both ways by datagram; a call that stays on the stream
// connection where the server offers no datagrams or the path drops them;
// and a lost piece that brings a key-frame request and then pictures again.
#include "medley/mediadatagram.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "../support/eventwait.h"
#include "componenthost.h"
#include "mediapeer.h"
#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "medley/medleycontrol.h"

namespace datagramtest {
namespace {

using medley::DatagramJoiner;
using medley::DatagramToken;
using medley::MediaFrameHead;

const DatagramToken kToken = {1, 2, 3, 4, 5, 6, 7, 8};

// A coded picture of (user 20, channel 1) whose payload bytes count up.
std::string Picture(uint32_t sequence, size_t bytes, bool key = false) {
    MediaFrameHead head;
    head.user = 20;
    head.channel = 1;
    head.width = 320;
    head.height = 240;
    head.fourcc = medley::kFourCCH264;
    head.flags = key ? medley::kMediaFlagKeyFrame : 0;
    head.sequence = sequence;
    head.captureMs = 1000 + sequence;
    std::string payload(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) payload[i] = static_cast<char>(i * 7 + sequence);
    return medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

MediaFrameHead HeadOfDatagram(const std::string& datagram, const uint8_t** payload = nullptr) {
    DatagramToken token;
    MediaFrameHead head;
    const uint8_t* at = nullptr;
    EXPECT_TRUE(
        medley::ParseDatagram(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size(), &token, &head, &at));
    EXPECT_TRUE(medley::SameToken(token, kToken));
    if (payload) *payload = at;
    return head;
}

TEST(MediaDatagram, SmallMessagesGoWholeAndLargePicturesInNumberedPieces) {
    struct Case {
        const char* what;
        std::string message;
        size_t datagrams;
    };
    MediaFrameHead sound;
    sound.kind = medley::kMediaKindAudio;
    sound.fourcc = medley::kFourCCOpus;
    const std::string opus(medley::kMaxOpusPacket, '\x55');
    for (const Case& c : {
             Case{"the largest sound packet",
                  medley::EncodeMediaFrame(sound, reinterpret_cast<const uint8_t*>(opus.data()), opus.size()), 1},
             Case{"a picture at the piece size", Picture(1, medley::kMaxDatagramPiece), 1},
             // 32 + 1201 bytes: two pieces of the whole message.
             Case{"a picture one byte over", Picture(2, medley::kMaxDatagramPiece + 1), 2},
             Case{"a key frame of 30 KB", Picture(3, 30000, true), 26},
         }) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> out = medley::EncodeDatagrams(kToken, c.message);
        ASSERT_EQ(out.size(), c.datagrams);
        if (c.datagrams == 1) {
            EXPECT_EQ(out[0], std::string(reinterpret_cast<const char*>(kToken.data()), kToken.size()) + c.message);
            continue;
        }
        std::string joined;
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t* payload = nullptr;
            const MediaFrameHead head = HeadOfDatagram(out[i], &payload);
            EXPECT_EQ(head.fourcc, medley::kFourCCFragment);
            EXPECT_EQ(head.width, i);
            EXPECT_EQ(head.height, out.size());
            EXPECT_LE(out[i].size(),
                      medley::kDatagramTokenSize + medley::kMediaFrameHeadSize + medley::kMaxDatagramPiece);
            joined.append(reinterpret_cast<const char*>(payload), head.length);
        }
        EXPECT_EQ(joined, c.message);
    }
    // Only whole valid messages are sent.
    EXPECT_TRUE(medley::EncodeDatagrams(kToken, Picture(4, 100).substr(0, 60)).empty());
}

TEST(MediaDatagram, PiecesJoinInAnyOrderAndAPictureWithOneMissingNeverComesOut) {
    // Pictures 10, 11, 12 of three pieces each; the order in which their
    // pieces arrive ("10.2" is piece 2 of picture 10) and the pictures out.
    struct Case {
        const char* what;
        std::vector<std::string> arrivals;
        std::vector<uint32_t> out;
        uint64_t lost;
    };
    const Case cases[] = {
        {"in order", {"10.0", "10.1", "10.2", "11.0", "11.1", "11.2"}, {10, 11}, 0},
        {"reversed and interleaved", {"11.2", "10.2", "11.1", "10.0", "10.1", "11.0"}, {10, 11}, 0},
        {"a piece lost", {"10.0", "10.2", "11.0", "11.1", "11.2", "12.0", "12.1", "12.2"}, {11, 12}, 1},
        {"a piece twice", {"10.0", "10.0", "10.1", "10.2"}, {10}, 0},
        {"a late copy after its picture", {"11.0", "11.1", "11.2", "11.1", "10.0", "10.1", "10.2"}, {11}, 0},
    };
    std::map<uint32_t, std::vector<std::string>> pieces;
    for (uint32_t sequence : {10u, 11u, 12u}) {
        pieces[sequence] = medley::EncodeDatagrams(kToken, Picture(sequence, 3000));
        ASSERT_EQ(pieces[sequence].size(), 3u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatagramJoiner joiner;
        std::vector<uint32_t> out;
        for (const std::string& arrival : c.arrivals) {
            const uint32_t sequence = static_cast<uint32_t>(std::stoul(arrival.substr(0, 2)));
            const size_t index = std::stoul(arrival.substr(3));
            const uint8_t* payload = nullptr;
            const MediaFrameHead head = HeadOfDatagram(pieces[sequence][index], &payload);
            std::string whole;
            if (!joiner.Take(head, payload, &whole)) continue;
            EXPECT_EQ(whole, Picture(sequence, 3000));
            out.push_back(sequence);
        }
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(joiner.Dropped(), c.lost);
        EXPECT_EQ(joiner.OpenPictures(), 0u);
    }

    // Pieces that never finish hold only a few pictures open.
    DatagramJoiner joiner;
    for (uint32_t sequence = 100; sequence < 120; ++sequence) {
        const std::vector<std::string> some = medley::EncodeDatagrams(kToken, Picture(sequence, 3000));
        const uint8_t* payload = nullptr;
        const MediaFrameHead head = HeadOfDatagram(some[0], &payload);
        std::string whole;
        EXPECT_FALSE(joiner.Take(head, payload, &whole));
    }
    EXPECT_EQ(joiner.OpenPictures(), DatagramJoiner::kOpenPictures);
    EXPECT_EQ(joiner.Dropped(), 20u - DatagramJoiner::kOpenPictures);
}

// ---- the media server ----

// A participant of the media server speaking its stream connection and
// datagrams by hand.
class RawSession {
public:
    RawSession(const mediapeer::MediaPeer& server, uint32_t user) : m_user(user) {
        m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(server.Port());
        if (::connect(m_tcp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        addr.sin_port = htons(server.DatagramPort());
        if (::connect(m_udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        MediaFrameHead hello;
        hello.user = user;
        hello.fourcc = medley::kFourCCHello;
        hello.flags = medley::kMediaFlagTakesDatagrams;
        SendStream(medley::EncodeMediaFrame(hello, nullptr, 0));
        // The offer: the token and the datagram port.
        std::string in;
        char buffer[256];
        while (in.size() < medley::kMediaFrameHeadSize + medley::kDatagramOfferLength) {
            pollfd p = {m_tcp, POLLIN, 0};
            if (::poll(&p, 1, testsupport::kRoadWaitMs) <= 0) return;
            const ssize_t n = ::recv(m_tcp, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            in.append(buffer, static_cast<size_t>(n));
        }
        MediaFrameHead offer;
        size_t used = 0;
        if (medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &offer, &used) !=
                medley::MediaFrameParse::Ok ||
            offer.fourcc != medley::kFourCCDatagramOffer)
            return;
        std::copy(in.begin() + medley::kMediaFrameHeadSize,
                  in.begin() + medley::kMediaFrameHeadSize + medley::kDatagramTokenSize, m_token.begin());
        const auto* port = reinterpret_cast<const uint8_t*>(in.data()) + medley::kMediaFrameHeadSize + 8;
        m_ok = (port[0] | port[1] << 8) == server.DatagramPort();
    }
    ~RawSession() {
        ::close(m_tcp);
        ::close(m_udp);
    }
    bool ok() const { return m_ok; }
    const DatagramToken& token() const { return m_token; }
    void SendStream(const std::string& bytes) {
        ASSERT_EQ(::send(m_tcp, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void SendDatagrams(const std::string& message, const DatagramToken& token) {
        for (const auto& d : medley::EncodeDatagrams(token, message))
            ASSERT_EQ(::send(m_udp, d.data(), d.size(), 0), static_cast<ssize_t>(d.size()));
    }
    void SendDatagrams(const std::string& message) { SendDatagrams(message, m_token); }
    void SayHello(uint32_t asUser) {
        MediaFrameHead hello;
        hello.user = asUser;
        hello.fourcc = medley::kFourCCHello;
        SendDatagrams(medley::EncodeMediaFrame(hello, nullptr, 0));
    }
    // Proves the address and waits for the server's answer; then asks for
    // media by datagram.
    bool Prove() {
        SayHello(m_user);
        std::vector<MediaFrameHead> heads;
        if (!ReadDatagrams([](const std::vector<MediaFrameHead>& h) { return !h.empty(); }, &heads) ||
            heads[0].fourcc != medley::kFourCCHello)
            return false;
        MediaFrameHead ready;
        ready.user = m_user;
        ready.fourcc = medley::kFourCCDatagramReady;
        SendStream(medley::EncodeMediaFrame(ready, nullptr, 0));
        return true;
    }
    // Reads datagrams until enough holds or none comes for ms.
    bool ReadDatagrams(const std::function<bool(const std::vector<MediaFrameHead>&)>& enough,
                       std::vector<MediaFrameHead>* heads, int ms = testsupport::kRoadWaitMs) {
        uint8_t buffer[2048];
        while (!enough(*heads)) {
            pollfd p = {m_udp, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return false;
            const ssize_t n = ::recv(m_udp, buffer, sizeof buffer, 0);
            DatagramToken token;
            MediaFrameHead head;
            const uint8_t* payload = nullptr;
            if (n > 0 && medley::ParseDatagram(buffer, static_cast<size_t>(n), &token, &head, &payload) &&
                medley::SameToken(token, m_token))
                heads->push_back(head);
        }
        return true;
    }

private:
    uint32_t m_user;
    int m_tcp = -1;
    int m_udp = -1;
    bool m_ok = false;
    DatagramToken m_token{};
};

std::string Sound(uint32_t user, uint32_t sequence) {
    MediaFrameHead head;
    head.user = user;
    head.kind = medley::kMediaKindAudio;
    head.fourcc = medley::kFourCCOpus;
    head.sequence = sequence;
    const uint8_t packet[] = {0xF8, 0xFF, 0xFE};
    return medley::EncodeMediaFrame(head, packet, sizeof packet);
}

std::string Control(uint32_t fourcc, uint32_t user, uint8_t channel, uint8_t kind) {
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.kind = kind;
    head.fourcc = fourcc;
    return medley::EncodeMediaFrame(head, nullptr, 0);
}

TEST(MediaPeerDatagrams, OnlyASessionsTokenFromTheAddressItProvedIsTaken) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    EXPECT_EQ(server.DatagramPort(), server.Port());  // the same number, for one rule in a firewall
    RawSession sender(server, 20), receiver(server, 30);
    ASSERT_TRUE(sender.ok() && receiver.ok());
    EXPECT_FALSE(medley::SameToken(sender.token(), receiver.token()));
    receiver.SendStream(Control(medley::kFourCCRecv, 20, 0, medley::kMediaKindAudio));
    receiver.SendStream(Control(medley::kFourCCRecv, 20, 1, medley::kMediaKindVideo));
    ASSERT_TRUE(server.WaitFor([&] { return server.AudioSubscriptions().size() == 1; }, testsupport::kRoadWaitMs));
    ASSERT_TRUE(receiver.Prove());
    ASSERT_TRUE(server.WaitFor([&] { return server.DatagramSessions() == 1; }, testsupport::kRoadWaitMs));

    // Nothing is taken from the sender before it proved its address.
    sender.SendDatagrams(Sound(20, 1));
    // Someone else's token, or one made up, or a hello for another user.
    DatagramToken madeUp = sender.token();
    madeUp[7] ^= 1;
    RawSession other(server, 40);
    ASSERT_TRUE(other.ok());
    other.SendDatagrams(Sound(20, 2), sender.token());  // a third party's address
    other.SendDatagrams(Sound(20, 3), madeUp);
    sender.SayHello(30);
    ASSERT_TRUE(server.WaitFor([&] { return server.DatagramsRejected() >= 4; }, testsupport::kRoadWaitMs));
    EXPECT_EQ(server.VoiceFrom(20), 0u);

    // Proved: its sound and a picture in pieces reach the receiver by datagram.
    ASSERT_TRUE(sender.Prove());
    sender.SendDatagrams(Sound(20, 4));
    const std::string picture = Picture(5, 5000, true);
    sender.SendDatagrams(picture);
    std::vector<MediaFrameHead> heads;
    ASSERT_TRUE(receiver.ReadDatagrams(
        [](const std::vector<MediaFrameHead>& h) {
            return std::count_if(h.begin(), h.end(), [](const MediaFrameHead& m) {
                       return m.fourcc == medley::kFourCCFragment && m.width + 1 == m.height;
                   }) == 1;
        },
        &heads));
    EXPECT_EQ(server.VoiceFrom(20), 1u);
    EXPECT_EQ(server.FramesFrom(20), 1u);
    std::vector<std::string> got;
    for (const auto& h : heads)
        got.push_back(h.fourcc == medley::kFourCCOpus       ? "S" + std::to_string(h.sequence)
                      : h.fourcc == medley::kFourCCFragment ? "F"
                                                            : "?");
    EXPECT_EQ(got, (std::vector<std::string>{"S4", "F", "F", "F", "F", "F"}));
    server.Stop();
}

// ---- the streaming components ----

// The sound a data sink hears: 20 ms blocks, and how many of them hold the
// test tone.
struct Ear : IMediaDataSink {
    std::atomic<int> blocks{0};
    std::atomic<int> tone{0};
    long OnMediaData(BYTE, BYTE, BYTE* data, DWORD length, DWORD, DWORD) override {
        const auto* samples = reinterpret_cast<const int16_t*>(data);
        const size_t n = length / 2;
        // The share of the block's energy at 1 kHz (a whole number of cycles
        // in 20 ms at 16 kHz).
        double re = 0, im = 0, all = 0;
        for (size_t i = 0; i < n; ++i) {
            const double phase = 2 * M_PI * 1000.0 * static_cast<double>(i) / medley::kVoiceRate;
            re += samples[i] * std::cos(phase);
            im += samples[i] * std::sin(phase);
            all += static_cast<double>(samples[i]) * samples[i];
        }
        ++blocks;
        if (all > 0 && 2 * (re * re + im * im) / (static_cast<double>(n) * all) > 0.8) ++tone;
        return 0;
    }
};

struct Tile {
    std::atomic<int> shown{0};
    static int callback(void* self, const BITMAPINFOHEADER*, const BYTE*, DWORD) {
        ++static_cast<Tile*>(self)->shown;
        return 0;
    }
};

// What went by datagram, per (in: from / else to user, FourCC), and what a
// test has the path drop.
struct Wire {
    std::mutex lock;
    std::map<std::tuple<bool, uint32_t, uint32_t>, int> count;
    std::function<bool(bool in, uint32_t user, const MediaFrameHead&)> drop;

    mediapeer::MediaPeer::DatagramFilter Filter() {
        return [this](bool in, uint32_t user, const MediaFrameHead& head) {
            std::lock_guard<std::mutex> hold(lock);
            ++count[{in, user, head.fourcc}];
            return !(drop && drop(in, user, head));
        };
    }
    void Drop(std::function<bool(bool, uint32_t, const MediaFrameHead&)> what) {
        std::lock_guard<std::mutex> hold(lock);
        drop = std::move(what);
    }
    int Count(bool in, uint32_t user, uint32_t fourcc) {
        std::lock_guard<std::mutex> hold(lock);
        return count[{in, user, fourcc}];
    }
    int Pictures(bool in, uint32_t user) {
        return Count(in, user, medley::kFourCCH264) + Count(in, user, medley::kFourCCFragment);
    }
};

class DatagramCall : public ComponentHostTest {
protected:
    struct Party {
        IAudioDevice* mic = nullptr;
        IVideoDevice* camera = nullptr;
        IVideoRenderManager* render = nullptr;
        IMultiAVMP* media = nullptr;
        Ear ear;
        Tile tile;
    };

    void SetUp() override {
        ComponentHostTest::SetUp();
        medley::SetMicrophoneToneHz(1000);
    }
    void TearDown() override {
        Leave();
        ComponentHostTest::TearDown();
        medley::ResetDevices();
    }

    void StartServer(int datagramPort = 0) {
        m_wire = std::make_unique<Wire>();
        m_server = std::make_unique<mediapeer::MediaPeer>();
        m_server->SetDatagramPort(datagramPort);
        m_server->SetDatagramFilter(m_wire->Filter());
        ASSERT_TRUE(m_server->Start(0));
    }
    void Leave() {
        for (auto& p : m_parties) {
            if (p->media) p->media->Shutdown();
            if (p->camera) p->camera->StopCapture();
            if (p->mic) p->mic->CloseAllDevices();
        }
        m_parties.clear();
        if (m_server) m_server->Stop();
    }

    // A participant of the fixture's (so that it outlives a failed test
    // body), sending its microphone (when asked) and camera, and hearing and
    // seeing `from`.
    Party& NewParty() {
        m_parties.push_back(std::make_unique<Party>());
        return *m_parties.back();
    }
    void Join(Party& p, DWORD user, DWORD from, bool sound, int width) {
        p.mic = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
        p.camera = make<IVideoDevice>(CLSID_VideoDevice, IID_IVideoDevice);
        p.render = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
        p.media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
        ASSERT_TRUE(p.mic && p.camera && p.render && p.media);
        ASSERT_EQ(p.media->Init(p.mic, p.render, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
        const std::string addr = "MEDIA:127.0.0.1:" + std::to_string(m_server->Port());
        ASSERT_EQ(p.media->SetMediaServer(GUID_NULL, user, 0, 0, addr.c_str(), nullptr), S_OK);
        if (sound) {
            ASSERT_EQ(p.mic->OpenCaptureDev(0), S_OK);
            ASSERT_EQ(p.media->AddStreamSource(MEDIA_KIND_AUDIO, 0, p.mic), S_OK);
        }
        Video_CapEnc_Param param{};
        param.Width = static_cast<DWORD>(width);
        param.Height = static_cast<DWORD>(width * 3 / 4);
        param.CaptureFrameRate = 15;
        param.Encoder = 3;
        param.Bitrate = 360000;
        ASSERT_EQ(p.camera->StartCapture(&param), S_OK);
        ASSERT_EQ(p.media->AddStreamSource(MEDIA_KIND_VIDEO, 0, p.camera), S_OK);
        ASSERT_EQ(p.media->StartRecv(from, MEDIA_KIND_AUDIO, 0, 1), S_OK);
        ASSERT_EQ(p.media->SetMediaDataSink(from, 0, MEDIA_KIND_AUDIO, 0, &p.ear), S_OK);
        const int tile = p.render->CreateRender(0, nullptr);
        ASSERT_EQ(p.render->SetFrameCallback(tile, &p.tile, &Tile::callback), S_OK);
        ASSERT_EQ(p.media->StartRecv(from, MEDIA_KIND_VIDEO, 0, static_cast<DWORD>(tile)), S_OK);
    }

    std::unique_ptr<Wire> m_wire;
    std::unique_ptr<mediapeer::MediaPeer> m_server;
    std::vector<std::unique_ptr<Party>> m_parties;
    int m_sessionsDummy = 0;
};

TEST_F(DatagramCall, ToneAndPicturesCrossBothWaysByDatagram) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    Party &a = NewParty(), &b = NewParty();
    ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, true, 160));
    ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, true, 160));
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs));
    // Counted from here: what arrives now came by datagram.
    const int heardA = a.ear.tone, heardB = b.ear.tone, seenA = a.tile.shown, seenB = b.tile.shown;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return a.ear.tone - heardA >= 25 && b.ear.tone - heardB >= 25 && a.tile.shown - seenA >= 5 &&
               b.tile.shown - seenB >= 5;
    })) << "A heard "
        << a.ear.tone - heardA << " and saw " << a.tile.shown - seenA << ", B heard " << b.ear.tone - heardB
        << " and saw " << b.tile.shown - seenB;
    for (uint32_t user : {20u, 30u}) {
        SCOPED_TRACE(user);
        EXPECT_GE(m_wire->Count(true, user, medley::kFourCCOpus), 25);
        EXPECT_GE(m_wire->Count(false, user, medley::kFourCCOpus), 25);
        EXPECT_GE(m_wire->Pictures(true, user), 5);
        EXPECT_GE(m_wire->Pictures(false, user), 5);
    }
}

TEST_F(DatagramCall, WithoutDatagramsTheCallStaysOnTheStreamConnection) {
    struct Case {
        const char* what;
        int datagramPort;
        bool pathDrops;
    };
    for (const Case& c : {Case{"no datagrams offered", -1, false}, Case{"the path drops them", 0, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartServer(c.datagramPort));
        if (c.pathDrops) m_wire->Drop([](bool in, uint32_t, const MediaFrameHead&) { return in; });
        Party &a = NewParty(), &b = NewParty();
        ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, true, 160));
        ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, false, 160));
        // Three seconds of A's sound: past the two A waits for an answer.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return b.ear.tone >= 150 && b.tile.shown >= 5; }))
            << "B heard " << b.ear.tone << " and saw " << b.tile.shown;
        EXPECT_EQ(m_server->DatagramSessions(), 0u);
        EXPECT_EQ(m_wire->Count(false, 30, medley::kFourCCOpus), 0);
        // A said hello every quarter of a second for two seconds, then gave up.
        const int hellos = m_wire->Count(true, 20, medley::kFourCCHello);
        EXPECT_LE(hellos, c.pathDrops ? 9 : 0);
        if (c.pathDrops) {
            EXPECT_GE(hellos, 2);
        }
        Leave();
    }
}

TEST_F(DatagramCall, ALostPieceBringsAKeyFrameRequestAndPicturesAgain) {
    // Pictures with motion: large enough to go in pieces.
    medley::SetTestCameraMoving(true);
    ASSERT_NO_FATAL_FAILURE(StartServer());
    Party &a = NewParty(), &b = NewParty();
    ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, false, 640));
    ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, false, 160));
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return b.tile.shown >= 3; }));

    // One piece of the next picture in pieces to B is lost.
    const size_t asked = m_server->Requests().size();
    std::atomic<bool> lost{false};
    std::atomic<uint32_t> lostSequence{0};
    m_wire->Drop([&](bool in, uint32_t user, const MediaFrameHead& head) {
        if (in || user != 30 || head.fourcc != medley::kFourCCFragment || head.width != 1 || lost) return false;
        lostSequence = head.sequence;
        lost = true;
        return true;
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return lost.load(); }));
    const int shownAtLoss = b.tile.shown;
    const auto keyAsked = [&] {
        const std::vector<std::string> lines = m_server->Requests();
        return std::find(lines.begin() + static_cast<std::ptrdiff_t>(asked), lines.end(), "KEYR 30:20/0") !=
               lines.end();
    };
    ASSERT_TRUE(m_server->WaitFor(keyAsked, testsupport::kRoadWaitMs)) << "B never asked for a key frame";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return b.tile.shown >= shownAtLoss + 3; }))
        << "no pictures at B after the key frame asked for";
}

}  // namespace
}  // namespace datagramtest
