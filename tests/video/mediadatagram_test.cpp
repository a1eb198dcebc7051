// Media by datagram beside the stream connection: pictures split into pieces
// and joined again whatever their order, a missing piece losing only its
// picture; the media server taking datagrams only with a session's token from
// the address that session proved; two streaming components whose tone and
// pictures cross both ways by datagram; a call that stays on the stream
// connection where the server offers no datagrams or the path drops them;
// a lost piece resent, and one lost for good that brings a key-frame request
// and then pictures again.
#include "medley/mediadatagram.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../support/eventwait.h"
#include "componenthost.h"
#include "mediamessages.h"
#include "mediapeer.h"
#include "medley/datagramproof.h"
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
std::string Picture(uint32_t sequence, size_t bytes, bool key = false, uint8_t channel = 1) {
    MediaFrameHead head;
    head.user = 20;
    head.channel = channel;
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

// ---- the client's datagram path over time ----

// Runs a path from its first hello at `start` for `span` ms on a clock of
// its own, looking whenever it asks to; a hello said while `passes` (ms
// since start) holds is answered answerMs later, and challenged
// challengeMs later where that is given. The events, by ms since start.
std::vector<std::string> RunPath(uint32_t start, uint32_t span, const std::function<bool(uint32_t)>& passes,
                                 uint32_t answerMs = 20, int challengeMs = -1) {
    medley::DatagramPath path;
    std::vector<std::string> out;
    std::multimap<uint32_t, bool> coming;  // when -> an answer (else a challenge)
    const auto hello = [&](uint32_t at) {
        if (!passes(at)) return;
        coming.emplace(at + answerMs, true);
        if (challengeMs >= 0) coming.emplace(at + static_cast<uint32_t>(challengeMs), false);
    };
    path.Probe(start);
    hello(0);
    uint32_t at = 0;
    while (at < span) {
        int due = -1;
        const medley::DatagramPath::Event event = path.Tick(start + at, &due);
        const char* names[] = {"", "", "refused", "lost", "retry"};
        if (event > medley::DatagramPath::Event::Hello)
            out.push_back(std::to_string(at) + " " + names[static_cast<int>(event)]);
        if (event == medley::DatagramPath::Event::Hello) hello(at);
        if (event == medley::DatagramPath::Event::Retry) {
            path.Probe(start + at);
            hello(at);
            due = static_cast<int>(medley::DatagramPath::kHelloMs);
        }
        const uint32_t next = due < 0 ? span : at + static_cast<uint32_t>(due);
        if (!coming.empty() && coming.begin()->first <= next) {
            at = coming.begin()->first;
            const bool answer = coming.begin()->second;
            coming.erase(coming.begin());
            if (!answer)
                path.Challenged(start + at);
            else if (path.Answered(start + at))
                out.push_back(std::to_string(at) + " on");
        } else {
            at = next;
        }
    }
    return out;
}

TEST(DatagramPath, GoesBackToTheStreamWhenHellosStayUnansweredAndTriesAgainLater) {
    using Events = std::vector<std::string>;
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t span;
        std::function<bool(uint32_t)> passes;
        Events events;
    };
    const Case cases[] = {
        // Answers to its own hellos keep the path, whatever media go by.
        {"a quiet call that keeps its path", 0, 120000, [](uint32_t) { return true; }, Events{"20 on"}},
        {"a path that never answers", 0, 120000, [](uint32_t) { return false; }, Events{"2000 refused"}},
        // The last answer at 9020: lost 3 s later; tried again after 5, 10,
        // 20 s, each try given 2 s.
        {"a path lost for good", 0, 60000, [](uint32_t t) { return t < 10000; },
         Events{"20 on", "12020 lost", "17020 retry", "19020 refused", "29020 retry", "31020 refused", "51020 retry",
                "53020 refused"}},
        {"the same across the clock's wrap", 0xFFFFF000u, 60000, [](uint32_t t) { return t < 10000; },
         Events{"20 on", "12020 lost", "17020 retry", "19020 refused", "29020 retry", "31020 refused", "51020 retry",
                "53020 refused"}},
        {"a path that opens again", 0, 60000, [](uint32_t t) { return t < 10000 || t >= 25000; },
         Events{"20 on", "12020 lost", "17020 retry", "19020 refused", "29020 retry", "29040 on"}},
        // Held for a minute since: the pauses start from the first again.
        {"a path lost again long after", 0, 100000, [](uint32_t t) { return t < 10000 || (t >= 15000 && t < 90000); },
         Events{"20 on", "12020 lost", "17020 retry", "17040 on", "92040 lost", "97040 retry", "99040 refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunPath(c.start, c.span, c.passes), c.events);
    }
}

TEST(DatagramPath, ChallengesComingBackGiveASlowProofMoreTimeButNotForever) {
    using Events = std::vector<std::string>;
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t answerMs;
        int challengeMs;
        Events events;
    };
    const Case cases[] = {
        // A thin link's queue: the challenge 1.5 s on the way, the answer
        // after a second round trip.
        {"a slow proof", 0, 3100, 1500, Events{"3100 on"}},
        {"the same across the clock's wrap", 0xFFFFFC00u, 3100, 1500, Events{"3100 on"}},
        {"a slow answer with no challenge seen", 0, 3100, -1, Events{"2000 refused"}},
        // Challenged all along but never proved: given up ten seconds in.
        {"a proof that never comes", 0, 60000, 100, Events{"10000 refused"}},
    };
    const auto always = [](uint32_t) { return true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunPath(c.start, 20000, always, c.answerMs, c.challengeMs), c.events);
    }
    // A probe given up though challenged says so (the log tells it apart
    // from datagrams blocked on the way); the next starts afresh.
    medley::DatagramPath path;
    path.Probe(0);
    path.Challenged(100);
    int due = -1;
    EXPECT_EQ(path.Tick(medley::DatagramPath::kProvingMs, &due), medley::DatagramPath::Event::Refused);
    EXPECT_TRUE(path.WasChallenged());
    path.Probe(20000);
    EXPECT_FALSE(path.WasChallenged());
}

// Drains a pacer on its own clock from `from`, looking whenever it asks to;
// the send times of the datagrams, by their first byte.
std::vector<std::pair<uint32_t, char>> Drain(medley::DatagramPacer& pacer, uint32_t from) {
    std::vector<std::pair<uint32_t, char>> sent;
    uint32_t now = from;
    for (;;) {
        std::string datagram;
        int waitMs = -1;
        if (pacer.Next(now, &datagram, &waitMs)) {
            sent.emplace_back(now - from, datagram[0]);
            continue;
        }
        if (waitMs < 0) return sent;
        now += static_cast<uint32_t>(waitMs);
    }
}

TEST(DatagramPacer, PicturesGoAtHalfAgainTheirOwnRateAfterAShortBurst) {
    constexpr uint32_t kPiece = 1000;
    constexpr uint32_t kBurst = 4 * kPiece;
    struct Case {
        const char* what;
        uint32_t floor;
        bool stream;    // 500 bytes every 50 ms for the second before
        int keyPieces;  // then at once
        uint32_t rate;  // bytes a second that follow (0: all at once)
    };
    const Case cases[] = {
        // 40 kB in the window: 30 kB/s.
        {"a key frame alone", 20000, false, 40, 30000},
        {"a key frame alone, under the floor", 50000, false, 40, 50000},
        // 10 kB + 40 kB: 37.5 kB/s.
        {"a key frame in a stream", 20000, true, 40, 37500},
        {"a small picture", 20000, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        medley::DatagramPacer pacer(c.floor, kBurst);
        const uint32_t start = 0xFFFFFF00u;  // across the clock's wrap
        for (uint32_t i = 0; c.stream && i < 20; ++i) {
            pacer.Push(std::string(500, 's'), start + i * 50);
            const auto sent = Drain(pacer, start + i * 50);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, 0u);
        }
        const uint32_t at = start + 1000;
        for (int i = 0; i < c.keyPieces; ++i) pacer.Push(std::string(kPiece, 'k'), at);
        const auto sent = Drain(pacer, at);
        ASSERT_EQ(sent.size(), static_cast<size_t>(c.keyPieces));
        EXPECT_EQ(pacer.Dropped(), 0u);
        if (c.rate == 0) {
            EXPECT_EQ(sent.back().first, 0u);
            continue;
        }
        // No span sends more than the burst and the rate allow, and the
        // last piece is not held longer than the rate needs.
        for (size_t i = 0; i < sent.size(); ++i)
            for (size_t j = i; j < sent.size(); ++j)
                EXPECT_LE((j - i + 1) * kPiece,
                          kBurst + kPiece + uint64_t{c.rate} * (sent[j].first - sent[i].first) / 1000)
                    << i << ".." << j;
        const uint32_t needed = (c.keyPieces * kPiece - kBurst) * 1000 / c.rate;
        EXPECT_GE(sent.back().first + kPiece * 1000 / c.rate + 1, needed);
        EXPECT_LE(sent.back().first, needed + static_cast<uint32_t>(c.keyPieces));
    }
}

TEST(DatagramPacer, DropsWhatASenderHeldUpLeftWaiting) {
    medley::DatagramPacer pacer(10000, 2000);
    for (int i = 0; i < 10; ++i) pacer.Push(std::string(1000, 'k'), 5);
    std::string datagram;
    int waitMs = 0;
    ASSERT_TRUE(pacer.Next(5, &datagram, &waitMs));
    // Looked at again only long after: what waited that long is no use.
    EXPECT_FALSE(pacer.Next(5 + medley::DatagramPacer::kMaxWaitMs, &datagram, &waitMs));
    EXPECT_EQ(waitMs, -1);
    EXPECT_EQ(pacer.Dropped(), 9u);
}

TEST(MediaDatagram, PiecesHeldStayUnderOneBoundAndTheOldestUnfinishedGoFirst) {
    constexpr size_t kBound = 4 * medley::kMaxDatagramPiece;
    DatagramJoiner joiner(false, kBound);
    size_t most = 0;
    std::vector<std::string> out;
    const auto feed = [&](const std::string& picture, const std::vector<size_t>& which) {
        const auto pieces = medley::EncodeDatagrams(kToken, picture);
        for (size_t i : which) {
            const uint8_t* payload = nullptr;
            const MediaFrameHead head = HeadOfDatagram(pieces.at(i), &payload);
            std::string whole;
            if (joiner.Take(head, payload, &whole)) out.push_back(whole);
            most = std::max(most, joiner.OpenBytes());
        }
    };
    // Channel 1 starts a picture of five pieces and never finishes it;
    // channel 2's pictures of three pieces still come through.
    const std::string stalled = Picture(1, 5000, true, 1);
    const std::string first = Picture(1, 3000, true, 2), second = Picture(2, 3000, false, 2);
    feed(stalled, {0, 1, 2});
    feed(first, {0, 1, 2});
    feed(second, {2, 1, 0});
    EXPECT_EQ(out, (std::vector<std::string>{first, second}));
    EXPECT_EQ(joiner.Dropped(), 1u);  // the stalled picture
    EXPECT_EQ(joiner.OpenPictures(), 0u);
    EXPECT_EQ(joiner.OpenBytes(), 0u);
    // A picture larger than the bound is lost, never held past it.
    feed(Picture(3, 6000, true, 2), {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(out.size(), 2u);
    EXPECT_LE(most, kBound);

    // With the default bound, four open pictures of each of many streams
    // (32 MiB each, as their pieces claim) still hold no more than one
    // largest picture.
    DatagramJoiner flooded;
    MediaFrameHead piece;
    piece.fourcc = medley::kFourCCFragment;
    piece.user = 20;
    piece.height = 0xFFFF;
    piece.length = medley::kMaxDatagramPiece;
    const std::string bytes(medley::kMaxDatagramPiece, 'x');
    std::string whole;
    for (uint8_t channel = 0; channel < 8; ++channel)
        for (uint32_t sequence = 1; sequence <= 4; ++sequence)
            for (uint16_t i = 0; i < 1000; ++i) {
                piece.channel = channel;
                piece.sequence = sequence;
                piece.width = i;
                flooded.Take(piece, reinterpret_cast<const uint8_t*>(bytes.data()), &whole);
            }
    EXPECT_LE(flooded.OpenBytes(), DatagramJoiner::kDefaultMaxBytes);
    EXPECT_GT(flooded.Dropped(), 0u);
}

TEST(MediaDatagram, AnAnswerProvesTheSessionOnlyWithItsKeyAndForItsChallenge) {
    const medley::DatagramKey key = {7, 7, 7};
    medley::DatagramKey otherKey = key;
    otherKey[31] = 1;
    const medley::DatagramChallenge challenge = {1, 2, 3, 4}, otherChallenge = {4, 3, 2, 1};
    // HMAC-SHA-256 of the label, token and challenge under the key, by hand.
    const medley::DatagramProof proof = medley::ProveDatagramAddress(key, kToken, challenge);
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), key.data());
    const std::string input = std::string("VLMF datagram address") +
                              std::string(reinterpret_cast<const char*>(kToken.data()), kToken.size()) +
                              std::string(reinterpret_cast<const char*>(challenge.data()), challenge.size());
    hmac_sha256_update(&ctx, input.size(), reinterpret_cast<const uint8_t*>(input.data()));
    medley::DatagramProof expected;
    hmac_sha256_digest(&ctx, expected.size(), expected.data());
    EXPECT_EQ(proof, expected);

    const auto answerOf = [](const medley::DatagramKey& k, const DatagramToken& t, const medley::DatagramChallenge& c) {
        const std::string message = medley::EncodeDatagramAnswer(20, k, t, c.data());
        return std::vector<uint8_t>(message.begin() + medley::kMediaFrameHeadSize, message.end());
    };
    DatagramToken otherToken = kToken;
    otherToken[0] ^= 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        bool proves;
    };
    const Case cases[] = {
        {"the session's key", answerOf(key, kToken, challenge), true},
        {"another key", answerOf(otherKey, kToken, challenge), false},
        {"another session's token", answerOf(key, otherToken, challenge), false},
        {"an answer to an older challenge", answerOf(key, kToken, otherChallenge), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(medley::AnswerProves(key, kToken, challenge, c.answer.data()), c.proves) << c.what;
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
        std::copy(in.begin() + medley::kMediaFrameHeadSize + medley::kDatagramTokenSize + 2,
                  in.begin() + medley::kMediaFrameHeadSize + medley::kDatagramOfferLength, m_key.begin());
        const auto* port = reinterpret_cast<const uint8_t*>(in.data()) + medley::kMediaFrameHeadSize + 8;
        m_ok = (port[0] | port[1] << 8) == server.DatagramPort();
    }
    ~RawSession() {
        ::close(m_tcp);
        ::close(m_udp);
    }
    bool ok() const { return m_ok; }
    const DatagramToken& token() const { return m_token; }
    const medley::DatagramKey& key() const { return m_key; }
    // Speaks with another session's token from here on.
    void Impersonate(const DatagramToken& token) { m_token = token; }
    // The payload of the last datagram read.
    const uint8_t* LastPayload() const { return m_lastPayload.data(); }
    // A new datagram socket: a new port, as a NAT that moved the mapping.
    void Rebind(const mediapeer::MediaPeer& server) {
        ::close(m_udp);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(server.DatagramPort());
        ASSERT_EQ(::connect(m_udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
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
    // Says hello and answers the challenge that comes (with key); true
    // once the server answered with a hello.
    bool Answer(const medley::DatagramKey& key) {
        SayHello(m_user);
        std::vector<MediaFrameHead> heads;
        if (!ReadDatagrams([](const std::vector<MediaFrameHead>& h) { return !h.empty(); }, &heads) ||
            heads[0].fourcc != medley::kFourCCDatagramChallenge)
            return false;
        SendDatagrams(medley::EncodeDatagramAnswer(m_user, key, m_token, m_lastPayload.data()));
        heads.clear();
        return ReadDatagrams([](const std::vector<MediaFrameHead>& h) { return !h.empty(); }, &heads) &&
               heads[0].fourcc == medley::kFourCCHello;
    }
    // Proves the address and waits for the server's answer; then asks for
    // media by datagram.
    bool Prove() {
        if (!Answer(m_key)) return false;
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
                medley::SameToken(token, m_token)) {
                heads->push_back(head);
                m_lastPayload.assign(payload, payload + head.length);
            }
        }
        return true;
    }

    // Reads stream messages until enough holds or none comes for ms.
    bool ReadStream(const std::function<bool(const std::vector<MediaFrameHead>&)>& enough,
                    std::vector<MediaFrameHead>* heads, int ms = testsupport::kRoadWaitMs) {
        uint8_t buffer[4096];
        while (!enough(*heads)) {
            pollfd p = {m_tcp, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return false;
            const ssize_t n = ::recv(m_tcp, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            m_stream.Feed(buffer, static_cast<size_t>(n),
                          [&](const MediaFrameHead& head, const uint8_t*) { heads->push_back(head); });
        }
        return true;
    }

private:
    mediapeer::FrameReader m_stream;
    std::vector<uint8_t> m_lastPayload;
    medley::DatagramKey m_key{};
    uint32_t m_user;
    int m_tcp = -1;
    int m_udp = -1;
    bool m_ok = false;
    DatagramToken m_token{};
};

using mediatest::Sound;

std::string Control(uint32_t fourcc, uint32_t user, uint8_t channel, uint8_t kind) {
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.kind = kind;
    head.fourcc = fourcc;
    return medley::EncodeMediaFrame(head, nullptr, 0);
}

// The sequence of the first picture a session's stream brings (0: none came).
uint32_t FirstPictureOnTheStream(RawSession& session) {
    const auto isPicture = [](const MediaFrameHead& h) { return medley::IsPictureFourCC(h.fourcc); };
    std::vector<MediaFrameHead> heads;
    if (!session.ReadStream(
            [&](const std::vector<MediaFrameHead>& h) { return std::any_of(h.begin(), h.end(), isPicture); }, &heads))
        return 0;
    return std::find_if(heads.begin(), heads.end(), isPicture)->sequence;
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

TEST(MediaPeerDatagrams, AHelloFromAnotherAddressMovesNothingUntilItAnswersAFreshChallenge) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    RawSession sender(server, 20), receiver(server, 30);
    ASSERT_TRUE(sender.ok() && receiver.ok());
    receiver.SendStream(Control(medley::kFourCCRecv, 20, 0, medley::kMediaKindAudio));
    ASSERT_TRUE(server.WaitFor([&] { return server.AudioSubscriptions().size() == 1; }, testsupport::kRoadWaitMs));
    ASSERT_TRUE(sender.Prove());
    ASSERT_TRUE(receiver.Prove());
    ASSERT_TRUE(server.WaitFor([&] { return server.DatagramSessions() == 2; }, testsupport::kRoadWaitMs));
    const auto hears = [&](RawSession& who, uint32_t sequence) {
        std::vector<MediaFrameHead> heads;
        return who.ReadDatagrams(
            [&](const std::vector<MediaFrameHead>& h) {
                return std::any_of(h.begin(), h.end(), [&](const MediaFrameHead& m) {
                    return m.fourcc == medley::kFourCCOpus && m.sequence == sequence;
                });
            },
            &heads);
    };
    sender.SendDatagrams(Sound(20, 1));
    ASSERT_TRUE(hears(receiver, 1));

    // Somebody who saw the receiver's token go by says hello with it from
    // elsewhere: only a challenge goes there, and an answer without the
    // session key is refused.
    medley::DatagramKey guessed = receiver.key();
    guessed[0] ^= 1;
    RawSession stranger(server, 40);
    ASSERT_TRUE(stranger.ok());
    stranger.Impersonate(receiver.token());
    const uint64_t challenged = server.ChallengesOut(), rejected = server.DatagramsRejected();
    stranger.SayHello(30);
    std::vector<MediaFrameHead> heads;
    ASSERT_TRUE(stranger.ReadDatagrams([](const std::vector<MediaFrameHead>& h) { return !h.empty(); }, &heads));
    EXPECT_EQ(heads[0].fourcc, medley::kFourCCDatagramChallenge);
    EXPECT_EQ(server.ChallengesOut(), challenged + 1);
    stranger.SendDatagrams(medley::EncodeDatagramAnswer(30, guessed, receiver.token(), stranger.LastPayload()));
    ASSERT_TRUE(server.WaitFor([&] { return server.DatagramsRejected() == rejected + 1; }, testsupport::kRoadWaitMs));
    sender.SendDatagrams(Sound(20, 2));
    EXPECT_TRUE(hears(receiver, 2)) << "the forged hello moved the receiver's media";
    EXPECT_EQ(server.AddressesProved(), 2u);

    // The receiver's NAT gives it a new port: its hello from there is
    // challenged too, and its answer moves its media.
    ASSERT_NO_FATAL_FAILURE(receiver.Rebind(server));
    ASSERT_TRUE(receiver.Prove());
    EXPECT_EQ(server.AddressesProved(), 3u);
    sender.SendDatagrams(Sound(20, 3));
    EXPECT_TRUE(hears(receiver, 3));
    server.Stop();
}

TEST(MediaPeerDatagrams, HellosRepeatedWhileTheAnswerIsOnItsWayBringTheSameChallenge) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    RawSession session(server, 20), stranger(server, 40);
    ASSERT_TRUE(session.ok() && stranger.ok());
    const auto challenge = [](RawSession& who) {
        std::vector<MediaFrameHead> heads;
        EXPECT_TRUE(who.ReadDatagrams([](const std::vector<MediaFrameHead>& h) { return !h.empty(); }, &heads));
        EXPECT_TRUE(!heads.empty() && heads[0].fourcc == medley::kFourCCDatagramChallenge);
        return std::vector<uint8_t>(who.LastPayload(), who.LastPayload() + medley::kDatagramChallengeSize);
    };
    // On a slow link the hellos said every quarter of a second pass the
    // first challenge on its way back.
    session.SayHello(20);
    const std::vector<uint8_t> first = challenge(session);
    session.SayHello(20);
    session.SayHello(20);
    EXPECT_EQ(challenge(session), first);
    EXPECT_EQ(challenge(session), first);
    // Another address with the token gets a challenge of its own.
    stranger.Impersonate(session.token());
    stranger.SayHello(20);
    EXPECT_NE(challenge(stranger), first);
    // The answer to the first challenge still proves the address.
    session.SendDatagrams(medley::EncodeDatagramAnswer(20, session.key(), session.token(), first.data()));
    std::vector<MediaFrameHead> heads;
    ASSERT_TRUE(session.ReadDatagrams([](const std::vector<MediaFrameHead>& h) { return !h.empty(); }, &heads));
    EXPECT_EQ(heads[0].fourcc, medley::kFourCCHello);
    EXPECT_EQ(server.AddressesProved(), 1u);
    server.Stop();
}

TEST(MediaPeerDatagrams, PicturesWaitOffTheStreamUntilAReceiversDatagramSetUpEnds) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    RawSession sender(server, 20), receiver(server, 30);
    ASSERT_TRUE(sender.ok() && receiver.ok());
    receiver.SendStream(Control(medley::kFourCCRecv, 20, 0, medley::kMediaKindAudio));
    receiver.SendStream(Control(medley::kFourCCRecv, 20, 1, medley::kMediaKindVideo));
    ASSERT_TRUE(
        server.WaitFor([&] { return server.AudioSubscriptions().size() == 1 && server.Subscriptions().size() == 1; },
                       testsupport::kRoadWaitMs));
    const auto isPicture = [](const MediaFrameHead& h) { return medley::IsPictureFourCC(h.fourcc); };

    // Its set-up under way: its sound comes by the stream, pictures do not
    // (on a thin downlink they would queue ahead of the set-up's datagrams).
    sender.SendStream(Picture(1, 3000, true));
    sender.SendStream(Sound(20, 1));
    std::vector<MediaFrameHead> heads;
    ASSERT_TRUE(receiver.ReadStream(
        [](const std::vector<MediaFrameHead>& h) {
            return std::any_of(h.begin(), h.end(), [](const MediaFrameHead& m) {
                return m.fourcc == medley::kFourCCOpus && m.sequence == 1;
            });
        },
        &heads));
    ASSERT_TRUE(server.WaitFor([&] { return server.PicturesHeld() == 1; }, testsupport::kRoadWaitMs));
    EXPECT_TRUE(std::none_of(heads.begin(), heads.end(), isPicture));

    // Its datagrams never got through: the sender is asked for a key frame,
    // and from that one on its pictures come by the stream.
    const uint64_t keys = server.KeyRequestsOut();
    receiver.SendStream(Control(medley::kFourCCDatagramOff, 30, 0, 0));
    ASSERT_TRUE(server.WaitFor([&] { return server.KeyRequestsOut() == keys + 1; }, testsupport::kRoadWaitMs));
    sender.SendStream(Picture(2, 3000));
    sender.SendStream(Picture(3, 3000, true));
    EXPECT_EQ(FirstPictureOnTheStream(receiver), 3u);
    EXPECT_EQ(server.PicturesHeld(), 1u);
    server.Stop();
}

TEST(MediaPeerDatagrams, AReceiverBackOnTheStreamGetsAKeyFrameAskedForAtOnce) {
    mediapeer::MediaPeer server;
    ASSERT_TRUE(server.Start(0));
    RawSession sender(server, 20), receiver(server, 30);
    ASSERT_TRUE(sender.ok() && receiver.ok());
    receiver.SendStream(Control(medley::kFourCCRecv, 20, 1, medley::kMediaKindVideo));
    // A new receiver's stream starts at a key frame: the server asks for one
    // just after it counts the subscription.
    ASSERT_TRUE(server.WaitFor([&] { return server.Subscriptions().size() == 1 && server.KeyRequestsOut() == 1; },
                               testsupport::kRoadWaitMs));
    // Its set-up ends by datagram: a key frame is asked for them.
    const uint64_t keys = server.KeyRequestsOut();
    ASSERT_TRUE(receiver.Prove());
    ASSERT_TRUE(server.WaitFor([&] { return server.DatagramSessions() == 1 && server.KeyRequestsOut() == keys + 1; },
                               testsupport::kRoadWaitMs));
    // Its datagrams lost later: the sender is asked for a key frame at once
    // (the stream's queue would wait for one), and it comes by the stream.
    receiver.SendStream(Control(medley::kFourCCDatagramOff, 30, 0, 0));
    ASSERT_TRUE(server.WaitFor([&] { return server.DatagramSessions() == 0 && server.KeyRequestsOut() == keys + 2; },
                               testsupport::kRoadWaitMs));
    sender.SendStream(Picture(7, 3000));
    sender.SendStream(Picture(8, 3000, true));
    EXPECT_EQ(FirstPictureOnTheStream(receiver), 8u) << "0: the picture never came by the stream";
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

    // The longest run of a sender's sound packets missed, per receiver
    // (packets of 20 ms: the silence it heard, clock-free).
    std::map<uint32_t, uint32_t> lastSound;
    std::map<uint32_t, uint32_t> soundGap;

    mediapeer::MediaPeer::DatagramFilter Filter() {
        return [this](bool in, uint32_t user, const MediaFrameHead& head) {
            std::lock_guard<std::mutex> hold(lock);
            ++count[{in, user, head.fourcc}];
            const bool pass = !(drop && drop(in, user, head));
            if (pass && !in && head.fourcc == medley::kFourCCOpus) {
                auto last = lastSound.find(user);
                if (last != lastSound.end() && static_cast<int32_t>(head.sequence - last->second) > 0)
                    soundGap[user] = std::max(soundGap[user], head.sequence - last->second - 1);
                lastSound[user] = head.sequence;
            }
            return pass;
        };
    }
    uint32_t SoundGap(uint32_t receiver) {
        std::lock_guard<std::mutex> hold(lock);
        return soundGap[receiver];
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

    void StartServer(int datagramPort = 0, std::function<unsigned short(uint32_t)> offered = nullptr) {
        m_wire = std::make_unique<Wire>();
        m_server = std::make_unique<mediapeer::MediaPeer>();
        m_server->SetDatagramPort(datagramPort);
        if (offered) m_server->SetOfferedDatagramPort(std::move(offered));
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

TEST_F(DatagramCall, ALostPieceIsResentAndOneLostForGoodBringsAKeyFrameRequest) {
    // Pictures with motion: large enough to go in pieces.
    medley::SetTestCameraMoving(true);
    ASSERT_NO_FATAL_FAILURE(StartServer());
    Party &a = NewParty(), &b = NewParty();
    ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, false, 640));
    ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, false, 160));
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return b.tile.shown >= 3; }));
    const auto keyAskedSince = [&](size_t asked) {
        const std::vector<std::string> lines = m_server->Requests();
        return std::find(lines.begin() + static_cast<std::ptrdiff_t>(asked), lines.end(), "KEYR 30:20/0") !=
               lines.end();
    };

    // Once: one piece of a picture on its way to B is lost; B asks for it,
    // the server sends it again, and the picture comes with no key frame.
    for (bool forGood : {false, true}) {
        SCOPED_TRACE(forGood ? "every copy lost" : "lost once");
        const size_t asked = m_server->Requests().size();
        const uint64_t resent = m_server->Resent();
        std::atomic<int> copies{0};
        std::atomic<bool> lost{false};
        std::atomic<uint32_t> lostSequence{0};
        m_wire->Drop([&, forGood](bool in, uint32_t user, const MediaFrameHead& head) {
            if (in || user != 30 || head.fourcc != medley::kFourCCFragment || head.width != 1) return false;
            if (!lost) {
                lostSequence = head.sequence;
                lost = true;
            }
            if (head.sequence != lostSequence) return false;
            ++copies;
            return forGood || copies == 1;
        });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return lost.load(); }));
        const int shownAtLoss = b.tile.shown;
        if (forGood) {
            ASSERT_TRUE(m_server->WaitFor([&] { return keyAskedSince(asked); }, testsupport::kRoadWaitMs))
                << "B never asked for a key frame";
            EXPECT_GE(copies.load(), 2) << "the piece was asked for again first";
        } else {
            ASSERT_TRUE(m_server->WaitFor([&] { return m_server->Resent() > resent; }, testsupport::kRoadWaitMs))
                << "the lost piece was never resent";
            ASSERT_TRUE(testsupport::WaitUntil([&] { return b.tile.shown >= shownAtLoss + 10; }));
            EXPECT_FALSE(keyAskedSince(asked)) << "a resent piece needs no key frame";
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return b.tile.shown >= shownAtLoss + 3; }))
            << "no pictures at B after the loss";
        m_wire->Drop([](bool, uint32_t, const MediaFrameHead&) { return false; });
    }
}

TEST_F(DatagramCall, APathLostMidCallGoesBackToTheStreamAndLaterToDatagramsAgain) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    Party &a = NewParty(), &b = NewParty();
    ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, true, 160));
    ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, true, 160));
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return b.ear.tone >= 25 && a.ear.tone >= 25; }));

    // A's mapping is gone: nothing of A's passes by datagram either way.
    std::atomic<bool> blocked{true};
    m_wire->Drop([&](bool, uint32_t user, const MediaFrameHead&) { return blocked && user == 20; });
    const int heardA = a.ear.tone, heardB = b.ear.tone, shownB = b.tile.shown;
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 1; }, testsupport::kRoadWaitMs))
        << "A never went back to the stream connection";
    // Both hear each other again, and B sees A, A's side by the stream.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return a.ear.tone - heardA >= 50 && b.ear.tone - heardB >= 50 && b.tile.shown - shownB >= 3;
    })) << "A heard "
        << a.ear.tone - heardA << ", B heard " << b.ear.tone - heardB << " and saw " << b.tile.shown - shownB;
    // B missed A for the three seconds A waited for answers, not for good.
    EXPECT_GT(m_wire->SoundGap(30), 0u);
    EXPECT_LE(m_wire->SoundGap(30), 225u) << "B missed " << m_wire->SoundGap(30) * 20 << " ms of A's sound";

    // The path opens again: A comes back to datagrams after its pause.
    blocked = false;
    const int inA = m_wire->Count(true, 20, medley::kFourCCOpus);
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs))
        << "A never tried datagrams again";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return m_wire->Count(true, 20, medley::kFourCCOpus) - inA >= 25; }));
}

// A NAT in front of one component: what it sends to the NAT's port goes on
// to the server's datagram port from the NAT's outside socket, and what comes
// back there goes to the component. Rebind gives the outside a new port, as
// a NAT whose mapping timed out. What comes back may wait downMs first, in
// order, as behind a thin downlink's full queue.
class Nat {
public:
    explicit Nat(unsigned short serverPort, int downMs = 0) : m_server(Loopback(serverPort)), m_downMs(downMs) {
        m_inside = Bound();
        m_outside = Bound();
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        m_ok = m_inside >= 0 && m_outside >= 0 && ::pipe2(m_wake, O_CLOEXEC) == 0 &&
               ::getsockname(m_inside, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        m_port = ntohs(addr.sin_port);
        if (m_ok) m_thread = std::thread([this] { Run(); });
    }
    ~Nat() {
        if (m_thread.joinable()) {
            m_stop = true;
            (void)!::write(m_wake[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_inside, m_outside, m_wake[0], m_wake[1]})
            if (fd >= 0) ::close(fd);
    }
    bool ok() const { return m_ok; }
    unsigned short Port() const { return m_port; }
    void Rebind() {
        m_rebind = true;
        (void)!::write(m_wake[1], "x", 1);
    }

private:
    static sockaddr_in Loopback(unsigned short port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return addr;
    }
    static int Bound() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr = Loopback(0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    void Run() {
        using Clock = std::chrono::steady_clock;
        uint8_t buffer[2048];
        sockaddr_in component{};
        std::deque<std::pair<Clock::time_point, std::string>> held;
        while (!m_stop) {
            pollfd p[3] = {{m_wake[0], POLLIN, 0}, {m_inside, POLLIN, 0}, {m_outside, POLLIN, 0}};
            int waitMs = -1;
            if (!held.empty())
                waitMs = static_cast<int>(std::max<int64_t>(
                    0,
                    std::chrono::duration_cast<std::chrono::milliseconds>(held.front().first - Clock::now()).count() +
                        1));
            const int ready = ::poll(p, 3, waitMs);
            while (!held.empty() && held.front().first <= Clock::now()) {
                ::sendto(m_inside, held.front().second.data(), held.front().second.size(), 0,
                         reinterpret_cast<sockaddr*>(&component), sizeof component);
                held.pop_front();
            }
            if (ready <= 0) continue;
            if (p[0].revents) (void)!::read(m_wake[0], buffer, sizeof buffer);
            if (m_rebind.exchange(false)) {
                ::close(m_outside);
                m_outside = Bound();
                continue;
            }
            if (p[1].revents & POLLIN) {
                socklen_t len = sizeof component;
                const ssize_t n =
                    ::recvfrom(m_inside, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&component), &len);
                if (n > 0)
                    ::sendto(m_outside, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&m_server),
                             sizeof m_server);
            }
            if (p[2].revents & POLLIN) {
                const ssize_t n = ::recv(m_outside, buffer, sizeof buffer, 0);
                if (n > 0 && m_downMs > 0)
                    held.emplace_back(Clock::now() + std::chrono::milliseconds(m_downMs),
                                      std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n)));
                else if (n > 0)
                    ::sendto(m_inside, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&component),
                             sizeof component);
            }
        }
    }
    sockaddr_in m_server;
    int m_downMs = 0;
    int m_inside = -1;
    int m_outside = -1;
    int m_wake[2] = {-1, -1};
    bool m_ok = false;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_rebind{false};
    std::thread m_thread;
};

TEST_F(DatagramCall, AComponentWhosePortANatChangedGetsItsMediaThereOnceItAnswersTheChallenge) {
    std::unique_ptr<Nat> nat;
    ASSERT_NO_FATAL_FAILURE(
        StartServer(0, [&](uint32_t user) -> unsigned short { return user == 20 && nat ? nat->Port() : 0; }));
    nat = std::make_unique<Nat>(m_server->DatagramPort());
    ASSERT_TRUE(nat->ok());
    Party &a = NewParty(), &b = NewParty();
    ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, true, 160));
    ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, true, 160));
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return b.ear.tone >= 25 && a.ear.tone >= 25; }));
    const uint64_t proved = m_server->AddressesProved();
    EXPECT_EQ(proved, 2u);

    // The NAT moves A to another port: A's next hello from there is
    // challenged and answered, and both hear each other by datagram again.
    nat->Rebind();
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->AddressesProved() == proved + 1; }, testsupport::kRoadWaitMs))
        << "A's new port never proved";
    const int heardA = a.ear.tone, heardB = b.ear.tone, inA = m_wire->Count(true, 20, medley::kFourCCOpus),
              toA = m_wire->Count(false, 20, medley::kFourCCOpus);
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return a.ear.tone - heardA >= 25 && b.ear.tone - heardB >= 25 &&
               m_wire->Count(true, 20, medley::kFourCCOpus) - inA >= 25 &&
               m_wire->Count(false, 20, medley::kFourCCOpus) - toA >= 25;
    })) << "A heard "
        << a.ear.tone - heardA << ", B heard " << b.ear.tone - heardB;
    EXPECT_EQ(m_server->DatagramSessions(), 2u);
}

TEST_F(DatagramCall, AComponentBehindASlowDownlinkStillProvesItsAddressAndGoesToDatagrams) {
    // Everything back to A takes 1.2 s: the challenge's round trip is far
    // longer than A's hellos' pace, and the proof comes past the answer
    // time A gives a path that shows no sign of life.
    std::unique_ptr<Nat> nat;
    ASSERT_NO_FATAL_FAILURE(
        StartServer(0, [&](uint32_t user) -> unsigned short { return user == 20 && nat ? nat->Port() : 0; }));
    nat = std::make_unique<Nat>(m_server->DatagramPort(), 1200);
    ASSERT_TRUE(nat->ok());
    Party &a = NewParty(), &b = NewParty();
    ASSERT_NO_FATAL_FAILURE(Join(a, 20, 30, true, 160));
    ASSERT_NO_FATAL_FAILURE(Join(b, 30, 20, true, 160));
    ASSERT_TRUE(m_server->WaitFor([&] { return m_server->DatagramSessions() == 2; }, testsupport::kRoadWaitMs))
        << "A stayed on the stream connection";
    EXPECT_EQ(m_server->AddressesProved(), 2u);
    const int inA = m_wire->Count(true, 20, medley::kFourCCOpus), toA = m_wire->Count(false, 20, medley::kFourCCOpus),
              heardA = a.ear.tone, heardB = b.ear.tone;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return m_wire->Count(true, 20, medley::kFourCCOpus) - inA >= 25 &&
               m_wire->Count(false, 20, medley::kFourCCOpus) - toA >= 25 && a.ear.tone - heardA >= 25 &&
               b.ear.tone - heardB >= 25;
    })) << "A heard "
        << a.ear.tone - heardA << ", B heard " << b.ear.tone - heardB;
}

// The server's side of one session by hand: its stream connection, its
// datagram port, and a stranger's socket beside it on the same host.
class HandServer {
public:
    HandServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_udp = Bound(SOCK_DGRAM);
        m_stranger = Bound(SOCK_DGRAM);
        sockaddr_in addr = Loopback(0);
        socklen_t len = sizeof addr;
        m_ok = m_listen >= 0 && m_udp >= 0 && m_stranger >= 0 &&
               ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listen, 1) == 0 &&
               ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        m_port = ntohs(addr.sin_port);
    }
    ~HandServer() {
        for (int fd : {m_listen, m_tcp, m_udp, m_stranger})
            if (fd >= 0) ::close(fd);
    }
    bool ok() const { return m_ok; }
    std::string Addr() const { return "MEDIA:127.0.0.1:" + std::to_string(m_port); }
    int udp() const { return m_udp; }
    int stranger() const { return m_stranger; }

    // Takes the component's connection and its "HELO", and offers datagrams.
    bool Offer(const DatagramToken& token) {
        pollfd p = {m_listen, POLLIN, 0};
        if (::poll(&p, 1, testsupport::kRoadWaitMs) <= 0) return false;
        m_tcp = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_tcp < 0 || !WaitStream(medley::kFourCCHello)) return false;
        uint8_t payload[medley::kDatagramOfferLength] = {};
        std::copy(token.begin(), token.end(), payload);
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ::getsockname(m_udp, reinterpret_cast<sockaddr*>(&addr), &len);
        payload[medley::kDatagramTokenSize] = static_cast<uint8_t>(ntohs(addr.sin_port) & 0xFF);
        payload[medley::kDatagramTokenSize + 1] = static_cast<uint8_t>(ntohs(addr.sin_port) >> 8);
        MediaFrameHead offer;
        offer.fourcc = medley::kFourCCDatagramOffer;
        const std::string message = medley::EncodeMediaFrame(offer, payload, sizeof payload);
        return ::send(m_tcp, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
    }
    // Reads the stream connection until a message of that FourCC came;
    // each datagram hello that comes meanwhile goes to onHello.
    bool WaitStream(uint32_t fourcc, const std::function<void(const MediaFrameHead&)>& onHello = nullptr) {
        bool seen = false;
        uint8_t buffer[2048];
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kRoadWaitMs);
        while (!seen) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            pollfd p[2] = {{m_tcp, POLLIN, 0}, {m_udp, POLLIN, 0}};
            if (left <= 0 || ::poll(p, 2, static_cast<int>(left)) <= 0) return false;
            if (p[0].revents) {
                const ssize_t n = ::recv(m_tcp, buffer, sizeof buffer, 0);
                if (n <= 0 ||
                    !m_reader.Feed(buffer, static_cast<size_t>(n), [&](const MediaFrameHead& head, const uint8_t*) {
                        seen = seen || head.fourcc == fourcc;
                    }))
                    return false;
            }
            if (p[1].revents) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(m_udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
                DatagramToken token;
                MediaFrameHead head;
                const uint8_t* payload = nullptr;
                if (n > 0 && medley::ParseDatagram(buffer, static_cast<size_t>(n), &token, &head, &payload) &&
                    head.fourcc == medley::kFourCCHello) {
                    m_client = from;
                    if (onHello) onHello(head);
                }
            }
        }
        return true;
    }
    // Sends a message by datagram to the component's address from fd.
    void SendTo(int fd, const DatagramToken& token, const std::string& message) {
        for (const auto& d : medley::EncodeDatagrams(token, message))
            ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&m_client), sizeof m_client);
    }

private:
    static sockaddr_in Loopback(unsigned short port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return addr;
    }
    static int Bound(int type) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Loopback(0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    int m_listen = -1;
    int m_tcp = -1;
    int m_udp = -1;
    int m_stranger = -1;
    bool m_ok = false;
    unsigned short m_port = 0;
    sockaddr_in m_client{};
    mediapeer::FrameReader m_reader;
};

TEST_F(DatagramCall, TheComponentTakesOnlyItsSessionsDatagramsFromItsServer) {
    HandServer server;
    ASSERT_TRUE(server.ok());
    Party& a = NewParty();
    a.mic = make<IAudioDevice>(CLSID_AudioDevice, IID_IAudioDevice);
    a.render = make<IVideoRenderManager>(CLSID_RemoteVideoRenderManager, IID_IVideoRenderManager);
    a.media = make<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
    ASSERT_TRUE(a.mic && a.render && a.media);
    ASSERT_EQ(a.media->Init(a.mic, a.render, reinterpret_cast<ISessionManager2*>(&m_sessionsDummy)), S_OK);
    ASSERT_EQ(a.media->SetMediaServer(GUID_NULL, 20, 0, 0, server.Addr().c_str(), nullptr), S_OK);
    ASSERT_EQ(a.media->StartRecv(30, MEDIA_KIND_AUDIO, 0, 1), S_OK);
    ASSERT_EQ(a.media->SetMediaDataSink(30, 0, MEDIA_KIND_AUDIO, 0, &a.ear), S_OK);
    const DatagramToken token = {9, 8, 7, 6, 5, 4, 3, 2};
    ASSERT_TRUE(server.Offer(token));

    // The component's hello, answered: it asks for media by datagram, and
    // hears sound that came so.
    const std::string answer = Control(medley::kFourCCHello, 20, 0, 0);
    ASSERT_TRUE(server.WaitStream(medley::kFourCCDatagramReady,
                                  [&](const MediaFrameHead&) { server.SendTo(server.udp(), token, answer); }));
    server.SendTo(server.udp(), token, Sound(30, 1));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return a.ear.blocks == 1; }));

    // From then on each of its hellos gets only datagrams not of its
    // session; none counts as an answer, so it leaves datagrams.
    DatagramToken other = token;
    other[0] ^= 0x80;
    struct Forged {
        const char* what;
        bool stranger;
        bool otherToken;
        std::string message;
    };
    const Forged forged[] = {
        {"another session's token", false, true, answer},
        {"sound with another session's token", false, true, Sound(30, 2)},
        {"an answer for another user", false, false, Control(medley::kFourCCHello, 21, 0, 0)},
        {"an answer from another address", true, false, answer},
        {"sound from another address", true, false, Sound(30, 3)},
        {"a FourCC the component never says", false, false, Control(medley::kFourCCKeyRequest, 20, 0, 0)},
    };
    EXPECT_TRUE(server.WaitStream(medley::kFourCCDatagramOff, [&](const MediaFrameHead&) {
        for (const Forged& f : forged)
            server.SendTo(f.stranger ? server.stranger() : server.udp(), f.otherToken ? other : token, f.message);
    })) << "forged answers kept the component on datagrams";
    EXPECT_EQ(a.ear.blocks, 1);
}

}  // namespace
}  // namespace datagramtest
