/*
 * Relays pictures and sound between clients on one poll thread. Bytes from a connection pass
 * through FrameReader to OnMessage, which keeps the subscriptions and forwards frames to their
 * receivers, by stream queue or, once a client has proved an address and said it is ready, by UDP.
 * Feedback on those datagrams becomes rate messages to the senders. While the loop runs, only its
 * thread uses the client table; subscriptions, user numbers, the request log and the per-user
 * counts are shared with callers under m_lock. Start opens the sockets before the thread exists,
 * and Stop joins the thread before closing them.
 */
#include "mediapeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace mediapeer {

namespace {
// What may wait for a receiver before pictures, then sound, give way.
constexpr uint32_t kMaxAgeMs = 200;
// Bytes the kernel holds unsent per receiver, and the most handed to it at
// once: sound waits behind at most that much.
constexpr int kKernelUnsent = 8 << 10;
// Pieces of pictures to receivers that take them.
constexpr size_t kPieceBytes = 4 << 10;
// Challenges a session may have out at once (its own address moving, and
// whoever repeats its token from elsewhere).
constexpr size_t kOpenChallenges = 4;
// How long one challenge stays open to answers from its address.
constexpr int64_t kChallengeLifeUs = 10000000;
// The most pictures wait off the stream while a session's first datagram
// set-up is under way: its client's answer time and a margin.
constexpr int64_t kSetUpHoldUs = 3000000;

// Only family, address and port count, so two storages that differ in padding or other fields
// still match. A family other than IPv4 and IPv6 never matches, not even itself.
bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_addr.s_addr == y.sin_addr.s_addr && x.sin_port == y.sin_port;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0 && x.sin6_port == y.sin6_port;
    }
    return false;
}

socklen_t AddressLength(const sockaddr_storage& addr) {
    return addr.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

unsigned short PortOf(const sockaddr_storage& addr) {
    return ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(addr).sin6_port
                                            : reinterpret_cast<const sockaddr_in&>(addr).sin_port);
}

// Senders hear their rate this often at most.
constexpr int64_t kRatesUs = 500000;

// Challenge lifetimes, the picture hold and the feedback timing run on this clock and not on
// Now(), so a clock set through m_clock does not move them.
int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Appends what arrived and hands on the complete messages; a partial one stays buffered until a
// later call completes it. The payload pointer given to onMessage points into m_buffer and holds
// only during that call. False means the bytes can no longer be parsed: m_broken stays set, so
// later calls fail too, and Run closes the connection.
bool FrameReader::Feed(const uint8_t* data, size_t size,
                       const std::function<void(const medley::MediaFrameHead&, const uint8_t*)>& onMessage) {
    if (m_broken) return false;
    m_buffer.append(reinterpret_cast<const char*>(data), size);
    for (;;) {
        medley::MediaFrameHead head;
        size_t used = 0;
        const auto* at = reinterpret_cast<const uint8_t*>(m_buffer.data()) + m_start;
        const medley::MediaFrameParse r = medley::ParseMediaFrame(at, m_buffer.size() - m_start, &head, &used);
        if (r == medley::MediaFrameParse::Broken) {
            m_broken = true;
            m_buffer.clear();
            return false;
        }
        if (r == medley::MediaFrameParse::NeedMore) break;
        // A dropped message is counted but still skipped by its size, so parsing goes on at the
        // next one.
        if (r == medley::MediaFrameParse::Dropped)
            ++m_dropped;
        else
            onMessage(head, at + medley::kMediaFrameHeadSize);
        m_start += used;
    }
    // Consumed bytes are cut off only once they make up half of the buffer, which keeps the moving
    // of the rest cheap. With 10,000 bytes held, 4,000 consumed ones stay (8,000 is less than
    // 10,000), while 6,000 are erased.
    if (m_start > 0 && m_start * 2 >= m_buffer.size()) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    return true;
}

MediaPeer::~MediaPeer() { Stop(); }

std::string MediaPeer::AddrLink() const {
    return (m_family == AF_INET6 ? "TCP:[::1]:" : "TCP:127.0.0.1:") + std::to_string(m_port);
}

// Fills in the loopback address of the family in use and returns the length that bind needs for
// it. Port 0 leaves the choice to the kernel, and the caller reads the number back with
// getsockname.
socklen_t MediaPeer::Loopback(unsigned short port, sockaddr_storage* addr) const {
    *addr = sockaddr_storage{};
    if (m_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(addr);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_loopback;
        in6->sin6_port = htons(port);
        return sizeof(sockaddr_in6);
    }
    auto* in = reinterpret_cast<sockaddr_in*>(addr);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in->sin_port = htons(port);
    return sizeof(sockaddr_in);
}

// The loop may be asleep in poll, so a byte in the wake pipe makes it look at the flag. After Stop
// the pipe ends are -1 and nothing is written; a flag set then is cleared by the next Start.
void MediaPeer::SetFrozen(bool frozen) {
    m_frozen = frozen;
    const char c = 1;
    if (m_wake[1] >= 0) (void)!::write(m_wake[1], &c, 1);
}

// Sets everything up before the thread exists, so Run finds its descriptors ready and the bound
// port is known when this returns. On failure whatever was opened is closed again and no thread
// runs.
bool MediaPeer::Start(unsigned short port) {
    m_listen = ::socket(m_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_storage addr{};
    const socklen_t size = Loopback(port, &addr);
    socklen_t len = sizeof(addr);
    // pipe2 comes last in the chain, so when one of these steps fails the listening socket is the
    // only descriptor to close.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), size) != 0 || ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = PortOf(addr);
    // A negative m_datagramPortWanted leaves datagrams off. 0 tries the number of the stream port
    // first, which is why m_port has to be known by now.
    if (m_datagramPortWanted >= 0 && !OpenDatagrams()) {
        for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
            ::close(*fd);
            *fd = -1;
        }
        return false;
    }
    m_stop = false;
    m_frozen = false;
    m_thread = std::thread(&MediaPeer::Run, this);
    return true;
}

// Does nothing when no thread runs, so the destructor may follow an explicit call. The order
// matters: the byte gets the loop out of poll, and only after the join may this thread touch
// m_clients and close the descriptors the loop was using. The request log and the per-user counts
// are kept and can still be read afterwards.
void MediaPeer::Stop() {
    if (!m_thread.joinable()) return;
    m_stop = true;
    const char c = 1;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
    for (auto& entry : m_clients) ::close(entry.first);
    m_clients.clear();
    {
        // The connections' numbers may come again for others.
        std::lock_guard<std::mutex> lock(m_lock);
        m_subs.clear();
        m_users.clear();
    }
    ::close(m_listen);
    if (m_udp >= 0) ::close(m_udp);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    // SetFrozen and OfferDatagrams test for negative descriptors, so a later run without datagrams
    // makes no offers on the strength of an old socket number.
    m_listen = m_udp = m_wake[0] = m_wake[1] = -1;
    m_datagramPort = 0;
    m_datagramSessions = 0;
}

std::vector<std::string> MediaPeer::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

namespace {
// Turns connection numbers into user numbers and gives (receiver, sender, channel) for one kind of
// stream. Two connections of one user that take the same stream fall together into a single entry.
// Callers hold m_lock for both containers.
std::set<std::tuple<uint32_t, uint32_t, uint8_t>> SubscriptionsOf(
    const std::set<std::tuple<int, uint32_t, uint8_t, uint8_t>>& subs, std::map<int, uint32_t>& users, uint8_t kind) {
    std::set<std::tuple<uint32_t, uint32_t, uint8_t>> out;
    for (const auto& s : subs)
        if (std::get<3>(s) == kind) out.emplace(users[std::get<0>(s)], std::get<1>(s), std::get<2>(s));
    return out;
}
uint64_t CountOf(const std::map<uint32_t, uint64_t>& counts, uint32_t user) {
    auto it = counts.find(user);
    return it == counts.end() ? 0 : it->second;
}
}  // namespace

std::set<std::tuple<uint32_t, uint32_t, uint8_t>> MediaPeer::Subscriptions() {
    std::lock_guard<std::mutex> lock(m_lock);
    return SubscriptionsOf(m_subs, m_users, medley::kMediaKindVideo);
}

std::set<std::tuple<uint32_t, uint32_t, uint8_t>> MediaPeer::AudioSubscriptions() {
    std::lock_guard<std::mutex> lock(m_lock);
    return SubscriptionsOf(m_subs, m_users, medley::kMediaKindAudio);
}

uint64_t MediaPeer::FramesFrom(uint32_t user) {
    std::lock_guard<std::mutex> lock(m_lock);
    return CountOf(m_framesFrom, user);
}

uint64_t MediaPeer::VoiceFrom(uint32_t user) {
    std::lock_guard<std::mutex> lock(m_lock);
    return CountOf(m_voiceFrom, user);
}

uint64_t MediaPeer::BytesFrom(uint32_t user, uint8_t kind) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_bytesFrom.find({user, kind});
    return it == m_bytesFrom.end() ? 0 : it->second;
}

// m_lock is released while pred runs, so pred may call the getters here, which lock it themselves;
// the mutex is not recursive. When the time is up pred is asked once more, and that answer is the
// result.
bool MediaPeer::WaitFor(const std::function<bool()>& pred, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        lock.unlock();
        if (pred()) return true;
        lock.lock();
        if (m_changed.wait_until(lock, until) == std::cv_status::timeout) {
            lock.unlock();
            return pred();
        }
    }
}

void MediaPeer::Changed() { m_changed.notify_all(); }

// The milliseconds are cut to 32 bits and start over at 0 after about 49.7 days, so only the
// difference between two nearby values means anything.
uint32_t MediaPeer::Now() const {
    if (m_clock) return m_clock();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Queues the request on every connection that said hello as this user. If there is none, the
// request is gone: nothing keeps it for a sender that comes later. m_keyRequestsOut counts the
// messages queued, not the calls.
void MediaPeer::AskKeyFrame(uint32_t user, uint8_t channel) {
    medley::MediaFrameHead ask;
    ask.user = user;
    ask.channel = channel;
    ask.fourcc = medley::kFourCCKeyRequest;
    const std::string message = medley::EncodeMediaFrame(ask, nullptr, 0);
    for (auto& entry : m_clients)
        if (entry.second.hello && entry.second.user == user) {
            entry.second.out.Push(message, Now());
            ++m_keyRequestsOut;
        }
}

// Passes on what a client's queue noted while it was filled or emptied: key frames it wants are
// asked of their senders, and its drops go into the totals. The seen fields hold the counts as of
// the last call, so with 7 pictures dropped and 5 already seen, 2 are added.
void MediaPeer::Settle(Client& client) {
    for (const auto& stream : client.out.TakeKeyWanted()) AskKeyFrame(stream.first, stream.second);
    const uint64_t pictures = client.out.PicturesDropped(), sound = client.out.SoundDropped();
    if (pictures != client.picturesSeen || sound != client.soundSeen) {
        m_stalePictures += pictures - client.picturesSeen;
        m_staleSound += sound - client.soundSeen;
        client.picturesSeen = pictures;
        client.soundSeen = sound;
        Changed();
    }
}

// Handles one message of a client, whether it came by the stream, was joined from parts or arrived
// from a proved address by datagram. Control messages are sorted out first and return; what is
// left is media. Must be called without m_lock, which is taken here for short spans and again
// inside helpers such as RestartPictures.
void MediaPeer::OnMessage(Client& from, const medley::MediaFrameHead& head, const uint8_t* payload) {
    if (head.fourcc == medley::kFourCCHello) {
        from.user = head.user;
        from.hello = true;
        from.out.SetPieceBytes((head.flags & medley::kMediaFlagTakesParts) ? kPieceBytes : 0);
        from.feedback = (head.flags & medley::kMediaFlagTakesFeedback) != 0;
        from.pieces = medley::DatagramJoiner(from.feedback);
        // The offer carries the user and the feedback flag, so both are set before this.
        if (head.flags & medley::kMediaFlagTakesDatagrams) OfferDatagrams(from);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Subscriptions are taken only after a hello, so each connection found in m_subs has
            // an entry here and SubscriptionsOf can name its user.
            m_users[from.fd] = head.user;
            Changed();
        }
        TellViewersOnHello(from);
        return;
    }
    if (!from.hello) {
        ++m_dropped;  // nobody yet: nothing is taken from it
        return;
    }
    if (head.fourcc == medley::kFourCCRecv || head.fourcc == medley::kFourCCStop) {
        const bool start = head.fourcc == medley::kFourCCRecv;
        const uint8_t kind = medley::StreamKind(head);
        // Only picture subscriptions are counted, so a request for sound leaves the two numbers
        // equal and the sender hears nothing. For pictures, the first receiver moves the count
        // from 0 to 1 and the sender is told 1; a second one, from 1 to 2, goes untold; the last
        // one leaving, from 1 to 0, is told as 0.
        uint32_t viewersBefore = 0, viewersAfter = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // As m_subs is a set, a repeated RECV or a STOP for a stream not received changes no
            // count, though it still goes into the request log.
            const auto key = std::make_tuple(from.fd, head.user, head.channel, kind);
            viewersBefore = ViewersLocked(head.user, head.channel);
            if (start)
                m_subs.insert(key);
            else
                m_subs.erase(key);
            viewersAfter = ViewersLocked(head.user, head.channel);
            m_requests.push_back(std::string(start ? "RECV " : "STOP ") + std::to_string(from.user) + ":" +
                                 std::to_string(head.user) + "/" + std::to_string(head.channel) +
                                 (kind == medley::kMediaKindAudio ? " audio" : ""));
            // The log function runs with m_lock held, here and in the branches below, so it must
            // not call Requests() or another getter that locks.
            if (m_log) m_log(m_requests.back());
            Changed();
        }
        // The sender hears of its first receiver and of the last one going.
        if ((viewersAfter == 0) != (viewersBefore == 0)) TellViewers(head.user, head.channel, viewersAfter);
        if (kind == medley::kMediaKindVideo) {
            // A picture stream joined mid-way starts at a key frame.
            if (start)
                from.out.WaitForKey({head.user, head.channel});
            else
                from.out.Forget({head.user, head.channel});
            // Sends the queue's wish for a key frame on to the sender now, without waiting for the
            // next frame to pass through.
            Settle(from);
        }
        return;
    }
    if (head.fourcc == medley::kFourCCKeyRequest) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.push_back("KEYR " + std::to_string(from.user) + ":" + std::to_string(head.user) + "/" +
                                 std::to_string(head.channel));
            if (m_log) m_log(m_requests.back());
        }
        AskKeyFrame(head.user, head.channel);
        Changed();
        return;
    }
    if (head.fourcc == medley::kFourCCKeepalive) {
        ++m_keepalivesIn;
        from.out.Push(medley::EncodeMediaFrame(head, nullptr, 0), Now());
        return;
    }
    if (head.fourcc == medley::kFourCCInput) {
        // Remote control: only to the sharer it names, marked with the
        // viewer it came from; whether that viewer holds control is the
        // sharer's to judge.
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.push_back("INPT " + std::to_string(from.user) + ":" + std::to_string(head.user));
            if (m_log) m_log(m_requests.back());
        }
        // The user field changes its meaning here: coming in it names the sharer, going out the
        // viewer. Input from user 7 that names user 3 reaches the connections of user 3 with 7 in
        // its head.
        medley::MediaFrameHead passed = head;
        passed.user = from.user;
        const std::string message = medley::EncodeMediaFrame(passed, payload, head.length);
        for (auto& entry : m_clients)
            if (entry.second.hello && entry.second.user == head.user && entry.first != from.fd)
                entry.second.out.Push(message, Now());
        Changed();
        return;
    }
    if (head.fourcc == medley::kFourCCDatagramReady) {
        // Only an address the session proved gets its media.
        if (from.proven && !from.datagrams) {
            // Set before EndHold because RestartPictures chooses by this flag: with it on, key
            // frames are asked for directly and go out by datagram; with it off, the stream queue
            // would be set to wait for them.
            from.datagrams = true;
            ++m_datagramSessions;
            EndHold(from);
            Changed();
        }
        return;
    }
    if (head.fourcc == medley::kFourCCDatagramOff) {
        // Its datagrams are lost on the way (or never got through): media by
        // the stream until it proves an address again.
        EndHold(from);
        from.proven = false;
        // A session with datagrams on had its hold ended by the ready message, so EndHold above
        // did nothing for it and its pictures are restarted once, not twice.
        if (from.datagrams) {
            from.datagrams = false;
            --m_datagramSessions;
            RestartPictures(from);
        }
        return;
    }
    // A frame or sound: only of the sender's own stream.
    if (head.user != from.user) {
        ++m_dropped;
        return;
    }
    if (head.fourcc == medley::kFourCCPart) {
        std::string whole;
        // The joiner keeps a running count of drops, so only what this part added goes into
        // m_dropped.
        const uint64_t before = from.joiner.Dropped();
        if (from.joiner.Take(head, payload, &whole)) {
            medley::MediaFrameHead picture;
            size_t used = 0;
            medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), &picture, &used);
            // The joined bytes are an encoded frame with a head of its own. Passing it through
            // OnMessage again puts it under the same checks as a frame that came whole, the one on
            // the sender's own stream included.
            OnMessage(from, picture, reinterpret_cast<const uint8_t*>(whole.data()) + medley::kMediaFrameHeadSize);
        }
        m_dropped += from.joiner.Dropped() - before;
        return;
    }
    const uint8_t kind = medley::StreamKind(head);
    ++m_framesIn;
    // The receivers are copied out because the sending below runs without m_lock: Holding can end
    // a hold and so reach RestartPictures, which takes that lock.
    std::vector<int> receivers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++(kind == medley::kMediaKindAudio ? m_voiceFrom : m_framesFrom)[head.user];
        m_bytesFrom[{head.user, kind}] += medley::kMediaFrameHeadSize + head.length;
        for (const auto& s : m_subs)
            if (std::get<1>(s) == head.user && std::get<2>(s) == head.channel && std::get<3>(s) == kind)
                receivers.push_back(std::get<0>(s));
    }
    if (receivers.empty()) {
        Changed();  // the counts moved: a test may wait on them
        return;
    }
    const std::string message = medley::EncodeMediaFrame(head, payload, head.length);
    const uint32_t now = Now();
    const bool picture = medley::IsPictureFourCC(head.fourcc);
    for (int fd : receivers) {
        auto it = m_clients.find(fd);
        if (it == m_clients.end()) continue;
        // A held picture is thrown away, not stored, while sound still goes out. The streams begin
        // again at a key frame when the hold ends, so nothing has to be made up for.
        if (picture && Holding(it->second)) {
            ++m_picturesHeld;
            continue;
        }
        // This path goes round the send queue, so the queue's age limit does not apply and there
        // is nothing for Settle to pick up.
        if (it->second.datagrams) {
            SendDatagrams(it->second, head, message);
            ++m_framesOut;
            continue;
        }
        it->second.out.Push(message, now);
        ++m_framesOut;
        Settle(it->second);
    }
    Changed();
}

// The caller holds m_lock. Connections are counted, not users: somebody who watches over two
// connections counts as 2. Sound subscriptions are left out.
uint32_t MediaPeer::ViewersLocked(uint32_t user, uint8_t channel) const {
    uint32_t n = 0;
    for (const auto& s : m_subs)
        if (std::get<1>(s) == user && std::get<2>(s) == channel && std::get<3>(s) == medley::kMediaKindVideo) ++n;
    return n;
}

void MediaPeer::TellViewers(uint32_t user, uint8_t channel, uint32_t count) {
    const std::string message = medley::EncodeViewers(user, channel, count);
    for (auto& entry : m_clients)
        if (entry.second.hello && entry.second.user == user) entry.second.out.Push(message, Now());
}

void MediaPeer::TellViewersOnHello(Client& sender) {
    // A sender that comes (back) sends nothing until told who watches.
    std::map<uint8_t, uint32_t> watched;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& s : m_subs)
            if (std::get<1>(s) == sender.user && std::get<3>(s) == medley::kMediaKindVideo) ++watched[std::get<2>(s)];
    }
    // The map holds only streams with at least one viewer, so an unwatched stream gets no message
    // here, not even a 0.
    for (const auto& stream : watched)
        sender.out.Push(medley::EncodeViewers(sender.user, stream.first, stream.second), Now());
}

void MediaPeer::TellViewersAfterClose(const std::set<std::pair<uint32_t, uint8_t>>& streams) {
    for (const auto& stream : streams) {
        uint32_t count = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            count = ViewersLocked(stream.first, stream.second);
        }
        // The set names only picture streams the closed connection received, so 0 means it was the
        // last viewer. A fall from 3 to 2 is not told. When several connections close in one turn
        // they are taken off one by one, and only the last of them brings the count to 0.
        if (count == 0) TellViewers(stream.first, stream.second, 0);
    }
}

// Each turn builds the poll list anew: the wake pipe at 0, the listener at 1, the UDP socket at 2,
// clients from 3 on. After the wait it accepts, reads datagrams, then reads and writes per client.
// Closing comes last, because the client loop looks clients up by the numbers in that list.
void MediaPeer::Run() {
    std::vector<uint8_t> buffer(1 << 16);
    while (!m_stop) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        fds.push_back({m_udp, POLLIN, 0});  // a negative fd is skipped
        // POLLOUT is asked for only when something is queued. An idle socket is writable nearly
        // all the time and would keep poll from ever sleeping.
        for (const auto& entry : m_clients)
            fds.push_back({entry.first, static_cast<short>(POLLIN | (entry.second.out.Empty() ? 0 : POLLOUT)), 0});
        // While frozen only the wake pipe is watched, without a timeout. What clients send piles
        // up in the kernel, and no feedback goes out until SetFrozen or Stop writes a byte.
        if (m_frozen) fds.resize(1);
        const int feedbackDue = m_frozen ? -1 : ServeFeedback();
        if (::poll(fds.data(), fds.size(), feedbackDue) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) {
            char drain[64];
            (void)!::read(m_wake[0], drain, sizeof drain);
            if (m_stop) break;
        }
        // The flag can change during the turn. The size test catches a thaw that came after the
        // list was cut to the wake pipe, when entries 1 and 2 do not exist.
        if (m_frozen || fds.size() < 3) continue;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                // With this mark poll reports the socket writable only while few bytes are unsent.
                // The backlog therefore stays in client.out, where old frames can still be
                // dropped, and does not disappear into the kernel's buffer.
                const int unsent = kKernelUnsent;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof(unsent));
                Client& client = m_clients[fd];
                client.fd = fd;
                client.out = medley::MediaSendQueue(kMaxAgeMs);
            }
        }
        if (fds[2].revents & POLLIN) ReadDatagrams();
        std::vector<int> closed;
        for (size_t i = 3; i < fds.size(); ++i) {
            const int fd = fds[i].fd;
            Client& client = m_clients[fd];
            bool alive = true;
            // Hang-ups and errors go through recv as well, which reports them as 0 or as an error.
            // EAGAIN and EINTR do not mean the connection has ended.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    alive = n < 0 && (errno == EAGAIN || errno == EINTR);
                } else {
                    const uint64_t before = client.reader.Dropped();
                    alive = client.reader.Feed(buffer.data(), static_cast<size_t>(n),
                                               [&](const medley::MediaFrameHead& head, const uint8_t* payload) {
                                                   OnMessage(client, head, payload);
                                               });
                    m_dropped += client.reader.Dropped() - before;
                }
            }
            const char* data = nullptr;
            size_t size = 0;
            if (alive && (fds[i].revents & POLLOUT) && client.out.Front(Now(), &data, &size)) {
                // At most 8192 bytes go out per client and turn. A short write is normal: the
                // queue moves on by the n bytes taken, and the rest follows in a later turn.
                const ssize_t n = ::send(fd, data, std::min(size, static_cast<size_t>(kKernelUnsent)), MSG_NOSIGNAL);
                if (n > 0)
                    client.out.Consumed(static_cast<size_t>(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    alive = false;
                Settle(client);
            }
            if (!alive) closed.push_back(fd);
        }
        for (int fd : closed) {
            ::close(fd);
            // Has to be read before the erase below, which takes the flag away with the client.
            if (m_clients[fd].datagrams) --m_datagramSessions;
            m_clients.erase(fd);
            std::set<std::pair<uint32_t, uint8_t>> unsubscribed;  // picture streams it received
            {
                std::lock_guard<std::mutex> lock(m_lock);
                // Connections are accepted on this same thread, so the closed number cannot come
                // back as a new client before its old subscriptions are gone.
                for (auto it = m_subs.begin(); it != m_subs.end();) {
                    if (std::get<0>(*it) != fd) {
                        ++it;
                        continue;
                    }
                    if (std::get<3>(*it) == medley::kMediaKindVideo)
                        unsubscribed.emplace(std::get<1>(*it), std::get<2>(*it));
                    it = m_subs.erase(it);
                }
                m_users.erase(fd);
                Changed();
            }
            // Called after the block has let go of m_lock, which TellViewersAfterClose takes
            // itself.
            TellViewersAfterClose(unsubscribed);
        }
    }
}

size_t MediaPeer::DatagramSessions() { return m_datagramSessions; }

// Called by Start once the stream port is known. A port asked for by number must be had, or this
// fails and Start with it; only the setting 0 falls back to a port the kernel picks. On failure
// m_udp is -1 again.
bool MediaPeer::OpenDatagrams() {
    m_udp = ::socket(m_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_udp < 0) return false;
    // Bursts of picture pieces to several receivers at once.
    const int buffer = 1 << 20;
    ::setsockopt(m_udp, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(m_udp, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_storage addr{};
    socklen_t size =
        Loopback(m_datagramPortWanted > 0 ? static_cast<unsigned short>(m_datagramPortWanted) : m_port, &addr);
    bool bound = ::bind(m_udp, reinterpret_cast<sockaddr*>(&addr), size) == 0;
    if (!bound && m_datagramPortWanted == 0) {
        // The stream port's number is taken for datagrams: any other.
        size = Loopback(0, &addr);
        bound = ::bind(m_udp, reinterpret_cast<sockaddr*>(&addr), size) == 0;
    }
    socklen_t len = sizeof addr;
    if (!bound || ::getsockname(m_udp, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_udp);
        m_udp = -1;
        return false;
    }
    m_datagramPort = PortOf(addr);
    return true;
}

// Makes the offer once per connection, so a repeated hello does not change the token or the key.
// The token goes on each datagram and tells which session it belongs to; the key goes out only
// here, by the stream, and is what an answer to a challenge is checked with. Without random bytes
// there is no offer and no hold, and the client stays on the stream.
void MediaPeer::OfferDatagrams(Client& client) {
    if (m_udp < 0 || client.offered) return;
    if (::getrandom(client.token.data(), client.token.size(), 0) != static_cast<ssize_t>(client.token.size()) ||
        ::getrandom(client.key.data(), client.key.size(), 0) != static_cast<ssize_t>(client.key.size()))
        return;
    client.offered = true;
    // Pictures by the stream would fill a thin downlink's queue, and the
    // set-up's datagrams would wait behind them past the client's answer
    // time: none go until it is done.
    client.holdUntilUs = SteadyUs() + kSetUpHoldUs;
    uint8_t payload[medley::kDatagramOfferLength];
    std::copy(client.token.begin(), client.token.end(), payload);
    std::copy(client.key.begin(), client.key.end(), payload + medley::kDatagramTokenSize + 2);
    const unsigned short offered = m_offeredPort ? m_offeredPort(client.user) : 0;
    const unsigned short port = offered ? offered : m_datagramPort;
    // The port goes low byte first, between token and key: 5000, which is 0x1388, is written as
    // 0x88 and then 0x13.
    payload[medley::kDatagramTokenSize] = static_cast<uint8_t>(port & 0xFF);
    payload[medley::kDatagramTokenSize + 1] = static_cast<uint8_t>(port >> 8);
    medley::MediaFrameHead offer;
    offer.user = client.user;
    offer.fourcc = medley::kFourCCDatagramOffer;
    offer.flags = client.feedback ? medley::kMediaFlagTakesFeedback : 0;
    client.out.Push(medley::EncodeMediaFrame(offer, payload, sizeof payload), Now());
}

// No timer ends a hold that has run out: that happens here, when the next picture for this client
// comes by. A holdUntilUs of 0 means there is no hold.
bool MediaPeer::Holding(Client& client) {
    if (client.holdUntilUs == 0) return false;
    if (SteadyUs() < client.holdUntilUs) return true;
    EndHold(client);
    return false;
}

void MediaPeer::EndHold(Client& client) {
    if (client.holdUntilUs == 0) return;
    client.holdUntilUs = 0;
    RestartPictures(client);
}

// Makes the picture streams a client receives begin again at a key frame, after a hold or a change
// of path. The client's datagrams flag must already have its new value. The caller must not hold
// m_lock, which is taken here to collect the streams.
void MediaPeer::RestartPictures(Client& client) {
    // By datagram the next key frame asked for; by the stream the queue
    // waits for one (and asks too).
    std::vector<std::pair<uint32_t, uint8_t>> streams;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& s : m_subs)
            if (std::get<0>(s) == client.fd && std::get<3>(s) == medley::kMediaKindVideo)
                streams.emplace_back(std::get<1>(s), std::get<2>(s));
    }
    for (const auto& stream : streams) {
        if (client.datagrams)
            AskKeyFrame(stream.first, stream.second);
        else
            client.out.WaitForKey(stream);
    }
    Settle(client);
    Changed();
}

// Reads until recvfrom reports an error, which includes having nothing left. A datagram of length
// 0 does not end the loop, unlike a read of 0 on a stream, and one longer than the buffer is cut
// to 2048 bytes.
void MediaPeer::ReadDatagrams() {
    uint8_t buffer[2048];
    for (;;) {
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(m_udp, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return;
        OnDatagram(from, buffer, static_cast<size_t>(n));
    }
}

// Used for the set-up messages, which may go to an address not proved yet, so the target is passed
// in and not taken from client.address. They pass neither m_filter nor the numbering in
// SendDatagram.
void MediaPeer::SendTo(const Client& client, const sockaddr_storage& to, const std::string& message) {
    for (const auto& datagram : medley::EncodeDatagrams(client.token, message))
        ::sendto(m_udp, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
                 AddressLength(to));
}

// Keeps at most one open challenge per address and four per session. New ones go to the back, so
// the first in the list is the oldest and gives way. Sending one again does not renew its time:
// hellos at 0 s and 9 s get the same challenge, one at 10 s gets a new one.
void MediaPeer::Challenge(Client& client, const sockaddr_storage& from) {
    auto& open = client.challenges;
    auto it = std::find_if(open.begin(), open.end(),
                           [&](const Client::Challenge& c) { return SameAddress(c.address, from); });
    const int64_t now = SteadyUs();
    if (it != open.end() && now - it->sentUs < kChallengeLifeUs) {
        // The same again: hellos keep coming while the answer is on its
        // way, and on a slow link a new challenge each time would leave
        // every answer to one already replaced.
        SendTo(client, from, medley::EncodeDatagramChallenge(client.user, it->challenge));
        return;
    }
    if (it != open.end()) open.erase(it);
    if (open.size() == kOpenChallenges) open.erase(open.begin());
    Client::Challenge fresh;
    fresh.address = from;
    fresh.sentUs = now;
    if (::getrandom(fresh.challenge.data(), fresh.challenge.size(), 0) != static_cast<ssize_t>(fresh.challenge.size()))
        return;
    open.push_back(fresh);
    ++m_challengesOut;
    SendTo(client, from, medley::EncodeDatagramChallenge(client.user, fresh.challenge));
}

// Finds the session by the token, then sorts by kind: a hello or an answer is taken from any
// address, everything else only from the proved one. Datagrams that fit no session or fail a check
// on user or address are counted as rejected.
void MediaPeer::OnDatagram(const sockaddr_storage& from, const uint8_t* data, size_t size) {
    medley::DatagramToken token;
    medley::MediaFrameHead head;
    const uint8_t* payload = nullptr;
    int64_t transport = -1;
    Client* client = nullptr;
    if (medley::ParseDatagram(data, size, &token, &head, &payload, &transport))
        for (auto& entry : m_clients)
            if (entry.second.offered && medley::SameToken(entry.second.token, token)) client = &entry.second;
    if (!client) {
        ++m_datagramsRejected;
        Changed();
        return;
    }
    // The filter comes before the counting and answering, so a datagram it stops looks lost on the
    // way. Its first argument is true for datagrams coming in and false for those going out.
    if (m_filter && !m_filter(true, client->user, head)) return;
    // When a proved client's address moves, this turns false and its next hello is challenged from
    // the new address. Until the answer arrives client->address is unchanged, so media still go to
    // the old one.
    const bool sameAddress = client->proven && SameAddress(client->address, from);
    if ((head.fourcc == medley::kFourCCHello || head.fourcc == medley::kFourCCDatagramAnswer) &&
        head.user != client->user) {
        ++m_datagramsRejected;
        Changed();
        return;
    }
    medley::MediaFrameHead answer;
    answer.user = client->user;
    answer.fourcc = medley::kFourCCHello;
    if (head.fourcc == medley::kFourCCHello) {
        ++m_datagramsIn;
        // The token is no proof (any datagram shows it): an address not
        // proved yet must answer a challenge first.
        if (sameAddress)
            SendTo(*client, from, medley::EncodeMediaFrame(answer, nullptr, 0));
        else
            Challenge(*client, from);
        Changed();
        return;
    }
    if (head.fourcc == medley::kFourCCDatagramAnswer) {
        auto& open = client->challenges;
        // The challenge is looked up by the source address, so an answer from somewhere other than
        // where the challenge was sent finds none and is rejected.
        auto it = std::find_if(open.begin(), open.end(),
                               [&](const Client::Challenge& c) { return SameAddress(c.address, from); });
        if (it == open.end() || !medley::AnswerProves(client->key, client->token, it->challenge, payload)) {
            ++m_datagramsRejected;
            Changed();
            return;
        }
        // Proved: its media go where this came from (a NAT may have moved it).
        open.erase(it);
        // Proving an address does not yet move media to datagrams; that waits for the ready
        // message on the stream. If they already go by datagram, they go to the new address from
        // here on.
        client->address = from;
        client->proven = true;
        ++m_datagramsIn;
        ++m_addressesProved;
        SendTo(*client, from, medley::EncodeMediaFrame(answer, nullptr, 0));
        Changed();
        return;
    }
    if (!sameAddress) {
        ++m_datagramsRejected;
        Changed();
        return;
    }
    ++m_datagramsIn;
    // For a client that did not ask for feedback this block is skipped; a report or a nack from it
    // then matches none of the kinds below and has no effect.
    if (client->feedback) {
        const int64_t now = SteadyUs();
        // transport is still -1 when the datagram carried no number, and then there is nothing to
        // record as arrived.
        if (transport >= 0) client->arrivals.Take(static_cast<uint32_t>(transport), now);
        if (head.fourcc == medley::kFourCCFeedback) {
            // On what we sent it: its downlink.
            std::vector<medley::FeedbackPacket> packets;
            if (client->sent.Read(payload, head.length, &packets) && !packets.empty()) {
                client->downlink.OnReport(packets, now);
                client->haveDownlink = true;
            }
            return;
        }
        if (head.fourcc == medley::kFourCCNack) {
            for (uint32_t sequence : medley::ParseNacks(payload, head.length)) {
                std::string datagram;
                // The piece goes out through SendDatagram as media again, so it is numbered and
                // recorded like a first sending. A false from Resend leaves the sequence
                // unanswered.
                if (client->sent.Resend(sequence, now, &datagram)) {
                    ++m_resent;
                    Changed();
                    SendDatagram(*client, datagram, true, true);
                }
            }
            return;
        }
    }
    // Only media come by datagram; control stays on the stream.
    if (head.fourcc == medley::kFourCCFragment) {
        // Checked before joining, so that pieces naming another user do not get into this client's
        // joiner.
        if (head.user != client->user) {
            ++m_dropped;
            return;
        }
        std::string whole;
        medley::MediaFrameHead picture;
        if (client->pieces.Take(head, payload, &whole, &picture)) {
            OnMessage(*client, picture, reinterpret_cast<const uint8_t*>(whole.data()) + medley::kMediaFrameHeadSize);
        }
    } else if (head.fourcc == medley::kFourCCOpus || medley::IsPictureFourCC(head.fourcc)) {
        OnMessage(*client, head, payload);
    }
}

void MediaPeer::SendDatagrams(Client& to, const medley::MediaFrameHead& head, const std::string& message) {
    const bool picture = medley::IsPictureFourCC(head.fourcc);
    for (const auto& datagram : medley::EncodeDatagrams(to.token, head, message))
        SendDatagram(to, datagram, true, picture);
}

void MediaPeer::SendDatagram(Client& to, const std::string& datagram, bool media, bool picture) {
    const int64_t now = SteadyUs();
    std::string numbered;
    // Only media get a transport number and an entry in to.sent, which is what the client's
    // reports and nacks are read against. The server's own reports and nacks come with media false
    // and go out unnumbered.
    if (media && to.feedback) {
        numbered = medley::WithTransport(datagram, to.sent.Sent(datagram, picture, now));
        if (!picture) {
            to.soundOut.emplace_back(now, numbered.size());
            // Keeps the sound of the last second, so the sum of the sizes is the sound's rate in
            // bytes per second, which TellRates takes off the downlink. At 3.5 s, entries from
            // before 2.5 s are dropped.
            while (!to.soundOut.empty() && now - to.soundOut.front().first > 1000000)
                to.soundOut.erase(to.soundOut.begin());
        }
    }
    if (m_filter) {
        // Stopped after its number: lost on the way, as the receiver sees it.
        medley::MediaFrameHead head;
        size_t used = 0;
        medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(datagram.data()) + medley::kDatagramTokenSize,
                                datagram.size() - medley::kDatagramTokenSize, &head, &used);
        if (!m_filter(false, to.user, head)) return;
    }
    const std::string& out = numbered.empty() ? datagram : numbered;
    // A full socket buffer loses it, as the network would.
    if (::sendto(m_udp, out.data(), out.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to.address),
                 AddressLength(to.address)) > 0)
        ++m_datagramsOut;
}

// Sends the nacks and reports that are due and returns how many milliseconds poll may sleep until
// the next ones. With no proved client that takes feedback the result is -1, and poll waits for
// events alone.
int MediaPeer::ServeFeedback() {
    const int64_t now = SteadyUs();
    int due = -1;
    for (auto& entry : m_clients) {
        Client& client = entry.second;
        if (!client.feedback || !client.proven) continue;
        std::string payload;
        medley::MediaFrameHead head;
        head.user = client.user;
        if (client.arrivals.Nacks(now, &payload)) {
            head.fourcc = medley::kFourCCNack;
            for (const auto& d : medley::EncodeDatagrams(
                     client.token,
                     medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size())))
                SendDatagram(client, d, false, false);
        }
        if (now >= client.nextReportUs) {
            client.nextReportUs = now + static_cast<int64_t>(medley::kFeedbackMs) * 1000;
            if (client.arrivals.Report(now, &payload)) {
                head.fourcc = medley::kFourCCFeedback;
                for (const auto& d : medley::EncodeDatagrams(
                         client.token, medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()),
                                                                payload.size())))
                    SendDatagram(client, d, false, false);
            }
        }
        // A report time that had come was moved ahead just above, so this wait is more than 0. An
        // earlier nack shortens it.
        int64_t waitUs = client.nextReportUs - now;
        const int64_t nack = client.arrivals.NackDueUs(now);
        if (nack >= 0 && nack < waitUs) waitUs = nack;
        // Rounded up to whole milliseconds: 1500 us gives 2 and 1 us gives 1. Rounding down would
        // wake poll before anything is due and spin through the last millisecond with a timeout of
        // 0.
        const int wait = static_cast<int>((waitUs + 999) / 1000);
        if (due < 0 || wait < due) due = wait;
    }
    // The rates have no timer of their own. They are worked out when a turn of the loop finds the
    // half second over, and the sleep returned here does not take them into account.
    if (now >= m_nextRatesUs) {
        m_nextRatesUs = now + kRatesUs;
        TellRates();
    }
    return due;
}

// Works from receivers back to senders: first what each receiver can take per picture stream, then
// for each sender the lowest total among its receivers, and last a message to the senders whose
// number has moved enough. The first two steps read m_subs and so run under m_lock.
void MediaPeer::TellRates() {
    // Per receiver with an estimate: what each picture stream it receives
    // may take (its downlink less its sound, shared evenly).
    std::map<int, double> perStream;  // receiver fd -> bit/s
    std::map<uint32_t, double> cap;   // sender -> bit/s
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::map<int, int> streams;
        for (const auto& s : m_subs)
            if (std::get<3>(s) == medley::kMediaKindVideo) ++streams[std::get<0>(s)];
        for (const auto& entry : m_clients) {
            const Client& r = entry.second;
            // A receiver counts only with media going by datagram, a report already read and at
            // least one picture stream. Others put no limit on their senders, and the last test
            // also keeps the division below from having a zero divisor.
            if (!r.feedback || !r.haveDownlink || !r.datagrams || !streams.count(entry.first)) continue;
            size_t sound = 0;
            for (const auto& s : r.soundOut) sound += s.second;
            // With a downlink of 1,000,000 bit/s and 5,000 bytes of sound in the last second,
            // 40,000 bits come off and 960,000 are left; three picture streams then get 320,000
            // each. The floor of 30,000 bit/s keeps the result above zero when sound takes up the
            // whole estimate.
            const double left = std::max(30000.0, static_cast<double>(r.downlink.Bps()) - sound * 8.0);
            perStream[entry.first] = left / streams[entry.first];
        }
        for (const auto& s : m_subs) {
            if (std::get<3>(s) != medley::kMediaKindVideo) continue;
            auto it = perStream.find(std::get<0>(s));
            if (it == perStream.end()) continue;
            // A sender's streams at one receiver add up; the thinnest receiver counts.
            double atReceiver = 0;
            // Adds the share once for each picture stream of this sender at this receiver. At
            // 320,000 per stream a sender with two of them gets 640,000; if another receiver
            // allows it only 500,000, the cap becomes 500,000.
            for (const auto& t : m_subs)
                if (std::get<0>(t) == std::get<0>(s) && std::get<1>(t) == std::get<1>(s) &&
                    std::get<3>(t) == medley::kMediaKindVideo)
                    atReceiver += it->second;
            auto c = cap.find(std::get<1>(s));
            if (c == cap.end() || atReceiver < c->second) cap[std::get<1>(s)] = atReceiver;
        }
    }
    for (auto& entry : m_clients) {
        Client& sender = entry.second;
        if (!sender.hello || !sender.feedback) continue;
        auto c = cap.find(sender.user);
        // 0 stands for a sender without a receiver that limits it. If such a sender was told a cap
        // earlier, the 0 is sent to it as well.
        const uint32_t bps = c == cap.end() ? 0 : static_cast<uint32_t>(c->second);
        // A lower rate is told at once, a higher one only when it is more than a twentieth above
        // the last. After 100,000 a new 99,999 is sent, 104,000 is held back and 105,001 is sent,
        // so small swings upward cause no messages.
        const bool moved =
            sender.toldCap == 0 || bps == 0 || bps < sender.toldCap || bps > sender.toldCap + sender.toldCap / 20;
        if (bps == sender.toldCap || !moved) continue;
        sender.toldCap = bps;
        medley::MediaFrameHead head;
        head.user = sender.user;
        head.fourcc = medley::kFourCCRate;
        std::string payload;
        medley::detail::Put32(payload, bps);
        sender.out.Push(
            medley::EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size()), Now());
    }
}

}  // namespace mediapeer
