// The stand-in media server on loopback: media components connect, say who
// they are ("HELO"), ask for other participants' streams ("RECV", "STOP")
// and send their own frames and sound, which the server fans out to every
// connection that asked for that user's channel of that kind. Messages are the media frame messages
// of medley/mediaframe.h. A frame must come from the user its connection
// said it is; anything else, and any message whose length disagrees with its
// head, is dropped and counted.
//
// Each receiver has a send queue of its own (medley/mediaqueue.h): sound
// before pictures, nothing older than 200 ms on the server's clock, stale
// pictures dropped up to the next key frame. A key-frame request ("KEYR")
// from a receiver goes to the connection of the stream's sender; the server
// sends one itself when a receiver starts a picture stream (whose first
// picture is then a key frame) and when it dropped pictures of a stream.
// Pictures may come in pieces ("PART"); they go out in pieces to receivers
// whose "HELO" said they take them, whole to the others. A sender hears
// ("VIEW") when one of its picture streams gets its first receiver and
// when it loses its last, and the count of every stream with receivers when
// its "HELO" comes. A remote-control event ("INPT") goes only to the
// connections of the user it names, marked with the user it came from.
//
// Sound and pictures may also go by datagram: to a component whose "HELO"
// says it speaks them, the server hands a random session token ("UDPO");
// datagrams carrying a token it did not hand out are dropped unseen. A
// datagram "HELO" with the token proves the session's address (the server
// answers it there), and after the component's "UDPR" its sound and
// pictures go to that address by datagram, until its "UDPX" says they are
// lost on the way. Control stays on the stream. The token is in every
// datagram in clear, so a hello from an address the session has not proved
// (the first, or a NAT that moved it) only brings a fresh challenge ("UDPC")
// there; the answer ("UDPA") proved with the session key of the offer moves
// the session's media to it (medley/datagramproof.h). Hellos repeated from
// that address while the answer is on its way bring the same challenge
// again (for ten seconds), so that a slow round trip still proves it. From
// the offer until the component's "UDPR" or "UDPX" (three seconds at most)
// no pictures go to it by the stream: on a thin downlink they would queue
// ahead of the set-up's datagrams; its picture streams then start again at
// a key frame, as they do when its datagrams are lost later ("UDPX").
//
// A "PING" on the stream connection is answered with one.
//
// With a component that speaks feedback (medley/mediafeedback.h) the server
// is the receiving end of its uplink (reports every 50 ms, missing
// datagrams asked for again) and the sending end of its downlink (numbers
// its datagrams, keeps pictures' half a second to resend, estimates what
// the downlink carries from the component's reports). Each sender hears
// ("RATE") the most its pictures may take: the thinnest downlink among the
// receivers of its picture streams, shared among the streams each receives.
//
// Serves from its own thread; every method may be called from any thread.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "medley/datagramproof.h"
#include "medley/mediadatagram.h"
#include "medley/mediafeedback.h"
#include "medley/mediaframe.h"
#include "medley/mediaqueue.h"

namespace mediapeer {

// Reads messages from a byte stream as it arrives.
class FrameReader {
public:
    // Appends bytes and hands every whole valid message to onMessage.
    // False once the stream is broken (not this format); it stays broken.
    bool Feed(const uint8_t* data, size_t size,
              const std::function<void(const medley::MediaFrameHead&, const uint8_t* payload)>& onMessage);
    uint64_t Dropped() const { return m_dropped; }

private:
    std::string m_buffer;
    size_t m_start = 0;
    bool m_broken = false;
    uint64_t m_dropped = 0;
};

class MediaPeer {
public:
    MediaPeer() = default;
    ~MediaPeer();
    MediaPeer(const MediaPeer&) = delete;
    MediaPeer& operator=(const MediaPeer&) = delete;

    // The clock the send queues age by (milliseconds, wrapping); set before
    // Start. Steady time unless a test sets its own.
    void SetClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }
    // The datagram port, set before Start: 0 (the default) the stream
    // port's number (or any free one when that is taken), -1 none: no
    // datagrams are offered.
    void SetDatagramPort(int port) { m_datagramPortWanted = port; }
    unsigned short DatagramPort() const { return m_datagramPort; }
    // The datagram port told to a user, where not the server's own (0): a
    // relay's in between, as a port forwarded to this one; set before Start.
    void SetOfferedDatagramPort(std::function<unsigned short(uint32_t user)> port) { m_offeredPort = std::move(port); }
    // Passes or stops each datagram (in: from, else to, `user`); for tests
    // of loss and of blocked paths; set before Start. One stopped on its
    // way out has its number: the receiver sees it lost.
    using DatagramFilter = std::function<bool(bool in, uint32_t user, const medley::MediaFrameHead&)>;
    void SetDatagramFilter(DatagramFilter filter) { m_filter = std::move(filter); }
    // Listens on ::1 instead of 127.0.0.1 (streams and datagrams); set
    // before Start.
    void SetIpv6(bool on) { m_family = on ? AF_INET6 : AF_INET; }
    // Listens on 127.0.0.1:port (0: any free port); false when it cannot.
    bool Start(unsigned short port = 0);
    // A frozen server takes connections into the kernel's backlog but reads,
    // answers and sends nothing, as a hung process; for tests.
    void SetFrozen(bool frozen);
    // Ends every connection and forgets who asked for what; Start may
    // follow again.
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    unsigned short Port() const { return m_port; }
    // "TCP:127.0.0.1:<port>"
    std::string AddrLink() const;

    // Observations for tests.
    // "RECV <receiver>:<user>/<channel>" and "STOP ..." in arrival order;
    // " audio" follows a request for sound; "KEYR <receiver>:<user>/<channel>"
    // for a key-frame request; "INPT <viewer>:<sharer>" for a remote-control
    // event, which goes only to the sharer's connections.
    std::vector<std::string> Requests();
    // Each request line as it arrives, on the server's thread; set before
    // Start.
    void SetRequestLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }
    // Picture and sound streams asked for now, as (receiver user, sender
    // user, channel).
    std::set<std::tuple<uint32_t, uint32_t, uint8_t>> Subscriptions();
    std::set<std::tuple<uint32_t, uint32_t, uint8_t>> AudioSubscriptions();
    uint64_t FramesIn() const { return m_framesIn; }
    // Pictures and sound packets taken from one sender.
    uint64_t FramesFrom(uint32_t user);
    uint64_t VoiceFrom(uint32_t user);
    // Bytes of whole messages (heads included) taken from one sender's
    // streams of a kind.
    uint64_t BytesFrom(uint32_t user, uint8_t kind);
    uint64_t FramesOut() const { return m_framesOut; }
    uint64_t Dropped() const { return m_dropped; }
    // Pictures and sound dropped from receivers' queues as stale.
    uint64_t StalePictures() const { return m_stalePictures; }
    uint64_t StaleSound() const { return m_staleSound; }
    // Key-frame requests sent to senders, from receivers or the server.
    uint64_t KeyRequestsOut() const { return m_keyRequestsOut; }
    // Datagrams taken from sessions and sent to them; datagrams dropped for
    // a wrong token or address; sessions whose media go by datagram now.
    uint64_t DatagramsIn() const { return m_datagramsIn; }
    uint64_t DatagramsOut() const { return m_datagramsOut; }
    uint64_t DatagramsRejected() const { return m_datagramsRejected; }
    // Challenges sent to addresses a session had not proved, and answers
    // that proved one.
    uint64_t ChallengesOut() const { return m_challengesOut; }
    uint64_t AddressesProved() const { return m_addressesProved; }
    // Keepalives answered.
    uint64_t KeepalivesIn() const { return m_keepalivesIn; }
    // Pictures not sent to receivers whose datagram set-up was under way.
    uint64_t PicturesHeld() const { return m_picturesHeld; }
    size_t DatagramSessions();
    // Picture datagrams sent again because a receiver asked for them.
    uint64_t Resent() const { return m_resent; }
    // Waits (at most ms of real time) until pred holds.
    bool WaitFor(const std::function<bool()>& pred, int ms);

private:
    struct Client {
        int fd = -1;
        uint32_t user = 0;
        bool hello = false;
        FrameReader reader;
        medley::MediaSendQueue out;
        medley::MediaPartJoiner joiner;
        uint64_t picturesSeen = 0;  // the queue's drops already counted
        uint64_t soundSeen = 0;
        // Datagrams: offered (token set), address proven, media sent by them.
        bool offered = false;
        bool proven = false;
        bool datagrams = false;
        int64_t holdUntilUs = 0;  // pictures to it wait until its set-up ends, or this (0: none wait)
        medley::DatagramToken token{};
        medley::DatagramKey key{};
        sockaddr_storage address{};
        // Challenges sent to addresses not proved yet, the newest last.
        struct Challenge {
            sockaddr_storage address{};
            medley::DatagramChallenge challenge{};
            int64_t sentUs = 0;  // when first sent (steady clock)
        };
        std::vector<Challenge> challenges;
        medley::DatagramJoiner pieces;
        // Feedback: both ends speak it.
        bool feedback = false;
        medley::ArrivalLog arrivals;  // its datagrams to us
        medley::SendLog sent;         // ours to it
        medley::RateEstimator downlink{600000, 60000, 50000000};
        bool haveDownlink = false;
        int64_t nextReportUs = 0;
        uint32_t toldCap = 0;                              // the "RATE" it heard last
        std::vector<std::pair<int64_t, size_t>> soundOut;  // (sent, bytes) of sound to it, last second
    };
    void Run();
    void OnMessage(Client& from, const medley::MediaFrameHead& head, const uint8_t* payload);
    // Sends a key-frame request for (user, channel) to that sender.
    void AskKeyFrame(uint32_t user, uint8_t channel);
    // Passes on the key frames a receiver's queue wants and counts its drops.
    void Settle(Client& client);
    uint32_t Now() const;
    void Changed();
    bool OpenDatagrams();
    void OfferDatagrams(Client& client);
    void ReadDatagrams();
    void OnDatagram(const sockaddr_storage& from, const uint8_t* data, size_t size);
    // Whether pictures to it wait for its datagram set-up; ends the wait
    // once its time is over.
    bool Holding(Client& client);
    // Its set-up ended: its picture streams start again at a key frame.
    void EndHold(Client& client);
    // Its picture streams start again at a key frame, the way they go now.
    void RestartPictures(Client& client);
    // Sends a fresh challenge to an address a session's hello came from.
    void Challenge(Client& client, const sockaddr_storage& from);
    void SendTo(const Client& client, const sockaddr_storage& to, const std::string& message);
    // A sockaddr of the server's family on the loopback address.
    socklen_t Loopback(unsigned short port, sockaddr_storage* addr) const;
    // Sends one whole message to a receiver whose media go by datagram.
    void SendDatagrams(Client& to, const medley::MediaFrameHead& head, const std::string& message);
    // One datagram to a receiver, numbered when it speaks feedback.
    void SendDatagram(Client& to, const std::string& datagram, bool media, bool picture);
    // Reports and requests due to the components; how long until the next
    // are (-1: none speaks feedback).
    int ServeFeedback();
    // Tells each sender what the thinnest downlink of its receivers takes.
    void TellRates();
    int64_t m_nextRatesUs = 0;
    // Receivers of the picture stream (user, channel); holds m_lock.
    uint32_t ViewersLocked(uint32_t user, uint8_t channel) const;
    // "VIEW" to the sender's connections; the server thread, m_lock free.
    void TellViewers(uint32_t user, uint8_t channel, uint32_t count);
    void TellViewersOnHello(Client& sender);
    // The streams a closed connection received that nobody receives now.
    void TellViewersAfterClose(const std::set<std::pair<uint32_t, uint8_t>>& streams);

    int m_listen = -1;
    int m_udp = -1;
    int m_datagramPortWanted = 0;
    unsigned short m_datagramPort = 0;
    DatagramFilter m_filter;
    std::function<unsigned short(uint32_t)> m_offeredPort;
    std::atomic<uint64_t> m_datagramsIn{0};
    std::atomic<uint64_t> m_datagramsOut{0};
    std::atomic<uint64_t> m_datagramsRejected{0};
    std::atomic<uint64_t> m_resent{0};
    std::atomic<size_t> m_datagramSessions{0};
    std::atomic<uint64_t> m_challengesOut{0};
    std::atomic<uint64_t> m_addressesProved{0};
    std::atomic<uint64_t> m_keepalivesIn{0};
    std::atomic<uint64_t> m_picturesHeld{0};
    std::atomic<bool> m_frozen{false};
    int m_family = AF_INET;
    int m_wake[2] = {-1, -1};
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::map<int, Client> m_clients;  // the server thread only

    std::mutex m_lock;  // what follows
    std::condition_variable m_changed;
    std::vector<std::string> m_requests;
    std::function<void(const std::string&)> m_log;
    std::function<uint32_t()> m_clock;
    std::set<std::tuple<int, uint32_t, uint8_t, uint8_t>> m_subs;  // (receiver fd, user, channel, kind)
    std::map<int, uint32_t> m_users;                               // fd -> user
    std::map<uint32_t, uint64_t> m_framesFrom;                     // sender -> frames taken
    std::map<uint32_t, uint64_t> m_voiceFrom;                      // sender -> sound packets taken
    std::map<std::pair<uint32_t, uint8_t>, uint64_t> m_bytesFrom;  // (sender, kind) -> bytes taken
    std::atomic<uint64_t> m_framesIn{0};
    std::atomic<uint64_t> m_framesOut{0};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_stalePictures{0};
    std::atomic<uint64_t> m_staleSound{0};
    std::atomic<uint64_t> m_keyRequestsOut{0};
};

}  // namespace mediapeer
