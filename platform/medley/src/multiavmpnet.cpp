// The streaming component's transport: the stream connection to the media
// server (connect, serve, reconnect), the datagram path beside it (hellos,
// the pacer, reading and sending datagrams), and what each incoming message
// is handed to. Feedback and rate control are HopControl's; the component's
// interface, its senders, receivers and viewers are in multiavmp.cpp.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "medley/datagramproof.h"
#include "medley/mediaaddress.h"
#include "medley/mediaframe.h"
#include "medley/streamkeepalive.h"
#include "multiavmp.h"

namespace medley {

namespace {
// What may wait to be sent, from capture: sound older than this is no use
// to a listener, and pictures give way first.
constexpr uint32_t kMaxSendAgeMs = 200;
// Bytes the kernel holds unsent before it asks for more, and the most handed
// to it at once: sound queued behind them waits at most that long.
constexpr int kKernelUnsent = 8 << 10;
// Pauses between connection attempts: from the first to the longest.
constexpr int kFirstRetryMs = 500;
// Doubling from kFirstRetryMs gives pauses of 500, 1000, 2000, 4000 and 8000 ms, then 8000 for
// each further failure; a connection made puts it back to 500.
constexpr int kLongestRetryMs = 8000;
// How long one connection attempt may take.
constexpr int kConnectMs = 5000;
// Larger pictures go in pieces of this size, so that sound passes between.
constexpr size_t kPieceBytes = 4 << 10;

// The steady clock does not jump when the wall clock is set, so differences between two readings
// hold. HopControl is given its times from here, in microseconds, while the queues work with the
// milliseconds of NowMs.
int64_t SteadyNowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Takes one whole encoded message. Sound and pictures are numbered and stamped, then go by
// datagram while that path is on; all else, and media at other times, waits in m_queue for Serve
// to write. It takes m_netLock itself, so a caller must not hold it.
void CMultiAVMP::Send(std::string message) {
    MediaFrameHead head;
    size_t used = 0;
    // Only a message that parses as complete goes on, since everything below depends on its head;
    // others are dropped silently.
    if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(message.data()), message.size(), &head, &used) !=
        MediaFrameParse::Ok)
        return;
    const bool media = head.fourcc == kFourCCOpus || IsPictureFourCC(head.fourcc);
    const uint32_t now = NowMs();
    std::lock_guard<std::mutex> lock(m_netLock);
    // StopNetwork clears this flag and closes the wake descriptors under the same lock, so past
    // this test m_wakeFd[1] is still open.
    if (!m_netRunning) return;
    if (media) {
        // Stamped here, on one clock for sound and pictures: the receiver
        // lines them up by it.
        head.kind = StreamKind(head);
        // Each (channel, kind) counts for itself, from 0. The number is taken under the same lock
        // that orders the sending, so numbers and sending order agree. StartQueueLocked leaves the
        // counts alone: they run on over a reconnect.
        head.sequence = m_sequence[{head.channel, head.kind}]++;
        head.captureMs = now;
        // The stamp changed the head, so the message is encoded anew around the same payload,
        // which starts kMediaFrameHeadSize bytes in.
        message =
            EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(message.data()) + kMediaFrameHeadSize, head.length);
        if (m_udpPath.state() == DatagramPath::State::On) {
            head.length = static_cast<uint32_t>(message.size() - kMediaFrameHeadSize);
            SendDatagramsLocked(head, message);
            if (IsPictureFourCC(head.fourcc)) {
                // The network thread paces them out.
                const char c = 1;
                (void)!::write(m_wakeFd[1], &c, 1);
            }
            // Done here: a message that went by datagram must not also enter the stream's queue.
            return;
        }
    }
    m_queue.Push(std::move(message), now);
    // Collected right after the push, so that a key frame wanted because of dropped pictures is
    // noted before the thread wakes and reaches CallKeySources.
    AskKeyFramesLocked();
    const char c = 1;
    (void)!::write(m_wakeFd[1], &c, 1);
}

// Needs m_netLock held. It only notes the wishes; CallKeySources acts on them later from Serve,
// without the lock. Streams of other users are taken from the queue's list too, but left unnoted.
void CMultiAVMP::AskKeyFramesLocked() {
    // Pictures the queue dropped as stale: the link is slower than the
    // stream, so besides a key frame the source may lower its rate.
    for (const auto& stream : m_queue.TakeKeyWanted())
        if (stream.first == m_userId) {
            m_ownKeyWanted.insert(stream.second);
            // Noted only here. A receiver's key request, handled in Serve, sets m_ownKeyWanted
            // alone, so a loss further on is not mistaken for a slow uplink.
            m_ownCongested.insert(stream.second);
        }
}

// Holds m_audioLock and m_netLock (in that order).
void CMultiAVMP::StartQueueLocked() {
    // A new connection starts clean: who this is, then every stream asked for.
    m_queue = MediaSendQueue(kMaxSendAgeMs);
    // The piece size belongs to the queue object just replaced, so it has to be set again for each
    // connection.
    m_queue.SetPieceBytes(kPieceBytes);
    const uint32_t now = NowMs();
    MediaFrameHead hello;
    hello.user = m_userId;
    hello.fourcc = kFourCCHello;
    // Tells the server what this end can take: pictures in parts, media by datagram, and feedback
    // on those datagrams. The hello sent later by datagram carries no flags.
    hello.flags = kMediaFlagTakesParts | kMediaFlagTakesDatagrams | kMediaFlagTakesFeedback;
    m_queue.Push(EncodeMediaFrame(hello, nullptr, 0), now);
    // A cap told on the last connection must not hold on this one; the server tells its own with a
    // kFourCCRate message.
    m_hop.OnServerCap(0);
    for (const auto& entry : m_recv) {
        MediaFrameHead recv;
        recv.user = entry.first.first;
        recv.channel = entry.first.second;
        recv.fourcc = kFourCCRecv;
        m_queue.Push(EncodeMediaFrame(recv, nullptr, 0), now);
    }
    // The same for sound, told apart by the kind in the head. This loop is why the caller must
    // hold m_audioLock as well.
    for (const auto& entry : m_audioRecv) {
        MediaFrameHead recv;
        recv.user = entry.first.first;
        recv.channel = entry.first.second;
        recv.kind = kMediaKindAudio;
        recv.fourcc = kFourCCRecv;
        m_queue.Push(EncodeMediaFrame(recv, nullptr, 0), now);
    }
    // Picture numbers seen before the break say nothing about what the new connection brings, so
    // both the last numbers and the pictures held back for order are forgotten.
    m_lastSeen.clear();
    m_pictureOrder.clear();
}

// Ends the thread and waits for it; does nothing when none was started. Must be called neither
// from the network thread, which cannot join itself, nor with m_netLock held, which that thread
// needs in order to see m_netStop.
void CMultiAVMP::StopNetwork() {
    if (!m_net.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        // Flag first, then the byte: a thread woken from poll finds the flag set once it gets the
        // lock.
        m_netStop = true;
        const char c = 1;
        (void)!::write(m_wakeFd[1], &c, 1);
    }
    m_net.join();
    std::lock_guard<std::mutex> lock(m_netLock);
    // Cleared in the same locked stretch that closes the descriptors, so a Send waiting for the
    // lock gives up instead of writing to a closed one.
    m_netRunning = false;
    ::close(m_wakeFd[0]);
    ::close(m_wakeFd[1]);
    m_wakeFd[0] = m_wakeFd[1] = -1;
    m_queue = MediaSendQueue(kMaxSendAgeMs);
    // Reset for the next thread, which would otherwise stop in its first round.
    m_netStop = false;
    m_haveNotify = false;
}

// Looks at picture streams only; the sound asked for is in m_audioRecv. It locks and unlocks by
// itself, so the answer may be outdated if StopRecv comes in between.
bool CMultiAVMP::AskedFor(const MediaFrameHead& head) {
    std::lock_guard<std::mutex> lock(m_netLock);
    return m_recv.count({head.user, head.channel}) != 0;
}

// Passes on changes only: three failed attempts in a row give a single 0. As m_reported starts at
// -1, the first word is heard whichever it is.
void CMultiAVMP::Report(bool connected) {
    GRAIN_NOTIFY notify{};
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        if (m_reported == (connected ? 1 : 0)) return;
        m_reported = connected ? 1 : 0;
        // The state is noted above even with no record to tell, so m_reported follows the
        // connection either way.
        if (!m_haveNotify) return;
        notify = m_notify;
    }
    // Called on a copy and after the lock is released, so that whatever the notification sets off
    // may call into this component again.
    GrainNotify(notify, connected ? 1 : 0, 0);
}

// The byte read merely ends the wait; whether to stop is decided by m_netStop, since Send writes
// to the same descriptor.
bool CMultiAVMP::Pause(int ms) {
    pollfd wake = {m_wakeFd[0], POLLIN, 0};
    if (::poll(&wake, 1, ms) > 0) {
        char buffer[64];
        (void)!::read(m_wakeFd[0], buffer, sizeof buffer);
    }
    std::lock_guard<std::mutex> lock(m_netLock);
    return !m_netStop;
}

// The thread's body: look the name up, try its addresses in turn, serve the first that connects,
// then pause and begin again. It returns only when asked to stop, and the stop is noticed in the
// lookup, in Serve or in Pause.
void CMultiAVMP::RunNetwork(std::string host, unsigned short port) {
    m_serverHost = host;
    int retryMs = kFirstRetryMs;
    // Handed to the name lookup together with the wake descriptor. It empties the descriptor
    // before looking at the flag, so that a byte left by Send does not keep it readable.
    const auto stopped = [this] {
        char buffer[64];
        (void)!::read(m_wakeFd[0], buffer, sizeof buffer);
        std::lock_guard<std::mutex> lock(m_netLock);
        return m_netStop;
    };
    for (;;) {
        // A name is looked up again each time: the server may have moved.
        std::vector<sockaddr_storage> addrs;
        std::string why;
        if (!ResolveMediaHost(host, port, m_wakeFd[0], stopped, &addrs, &why)) {
            // A lookup ended by StopNetwork ends the thread without a report or a pause; any other
            // failure is logged and tried again.
            if (why == "stopped") return;
            Log("media server name %s not found (%s); trying again in %d ms", host.c_str(), why.c_str(), retryMs);
        }
        int fd = -1;
        bool connected = false;
        for (const sockaddr_storage& addr : addrs) {
            fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), AddrLength(addr)) == 0) {
                connected = true;
            } else if (fd >= 0 && errno == EINPROGRESS) {
                // The socket does not block, so the connection is still being made here. The wake
                // descriptor is watched too, so that StopNetwork need not sit out kConnectMs.
                pollfd fds[2] = {{m_wakeFd[0], POLLIN, 0}, {fd, POLLOUT, 0}};
                if (::poll(fds, 2, kConnectMs) > 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
                    // Being writable says only that the attempt is over; SO_ERROR says whether it
                    // succeeded.
                    int error = 0;
                    socklen_t len = sizeof error;
                    connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
                }
            }
            if (connected) {
                // Kept for OpenDatagramsLocked, which sends datagrams to this very address with
                // the offered port in place of the stream's.
                m_serverAddr = addr;
                break;
            }
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        if (connected) {
            retryMs = kFirstRetryMs;
            {
                // m_audioLock before m_netLock, the order StartQueueLocked asks for; taking them
                // the other way round elsewhere could deadlock.
                std::lock_guard<std::mutex> audioLock(m_audioLock);
                std::lock_guard<std::mutex> lock(m_netLock);
                StartQueueLocked();
            }
            // Reported reached once the server says something: a hung one
            // still takes connections into its kernel's backlog.
            const bool goOn = Serve(fd);
            // The token, key and path state came with this connection's offer, so the datagram
            // path ends with it.
            CloseDatagrams();
            ::close(fd);
            // The viewer counts came from the server just lost. Until a new one sends its own, the
            // picture sources are to be idle.
            ForgetViewers();
            if (!goOn) return;
            Log("media server %s:%u dropped the connection", host.c_str(), port);
        } else if (!addrs.empty()) {
            Log("media server %s:%u unreachable; trying again in %d ms", host.c_str(), port, retryMs);
        }
        // Reached alike after a failed lookup, a failed connect and a dropped connection; Report
        // drops the repeats.
        Report(false);
        if (!Pause(retryMs)) return;
        retryMs = std::min(retryMs * 2, kLongestRetryMs);
    }
}

// One round: note what is due, poll until the earliest of it, read datagrams, write one stretch of
// the queue, handle the messages received, then tell the sources. True means connect again, false
// that StopNetwork asked to end. The caller closes fd.
bool CMultiAVMP::Serve(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Keeps the backlog in m_queue, where sound can still pass pictures and old messages can be
    // dropped, rather than in the kernel, where the order is fixed.
    const int unsent = kKernelUnsent;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof(unsent));
    // Holds the bytes of a message not yet complete from one read to the next.
    std::string in;
    std::vector<char> buffer(1 << 16);
    // Local to the connection, so pictures half joined when it drops are not continued with parts
    // from the next one.
    MediaPartJoiner joiner;
    StreamKeepalive keepalive;
    keepalive.Start(NowMs());
    bool heard = false;
    for (;;) {
        bool wantWrite = false;
        int keepaliveDue = -1;
        {
            std::lock_guard<std::mutex> lock(m_netLock);
            if (m_netStop) return false;
            const StreamKeepalive::Event event = keepalive.Tick(NowMs(), &keepaliveDue);
            if (event == StreamKeepalive::Event::Dead) {
                Log("media server %s silent for %u ms; connecting again", m_serverHost.c_str(),
                    StreamKeepalive::kDeadMs);
                return true;
            }
            if (event == StreamKeepalive::Event::Ping) {
                MediaFrameHead ping;
                ping.user = m_userId;
                ping.fourcc = kFourCCKeepalive;
                // The ping goes through the queue like other control, pushed before wantWrite is
                // read so that this same round already polls for writing.
                m_queue.Push(EncodeMediaFrame(ping, nullptr, 0), NowMs());
            }
            wantWrite = !m_queue.Empty();
        }
        // Both calls take m_netLock when they need it, so they stand outside the locked block
        // above.
        const int datagramDue = DatagramTick();
        const int picturesDue = FlushPictures();
        int waitMs = wantWrite ? static_cast<int>(kMaxSendAgeMs) : -1;
        // The shortest wait wins, and -1 means nothing is due. With messages waiting (200), a
        // datagram due in 35 ms, no picture held (-1) and the keepalive due in 4000 ms, poll waits
        // 35 ms.
        if (datagramDue >= 0 && (waitMs < 0 || datagramDue < waitMs)) waitMs = datagramDue;
        if (picturesDue >= 0 && (waitMs < 0 || picturesDue < waitMs)) waitMs = picturesDue;
        if (waitMs < 0 || keepaliveDue < waitMs) waitMs = keepaliveDue;
        pollfd fds[3] = {{m_wakeFd[0], POLLIN, 0},
                         {fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {m_udp, POLLIN, 0}};  // a negative fd is skipped
        if (::poll(fds, 3, waitMs) < 0 && errno != EINTR) return true;
        // Takes up to the whole buffer at once, so many Sends between two rounds cost one wake-up.
        if (fds[0].revents & POLLIN) (void)!::read(m_wakeFd[0], buffer.data(), buffer.size());
        if (fds[2].revents & POLLIN) ReadDatagrams();
        if (fds[1].revents & POLLOUT) {
            std::lock_guard<std::mutex> lock(m_netLock);
            const char* data = nullptr;
            size_t size = 0;
            // The time is passed because what waits is judged by its age at the moment of sending.
            if (m_queue.Front(NowMs(), &data, &size)) {
                const ssize_t n =
                    ::send(fd, data, std::min(size, static_cast<size_t>(kKernelUnsent)), MSG_NOSIGNAL | MSG_DONTWAIT);
                // The kernel may take less than offered; only what it took leaves the queue, and
                // the rest goes on at the next POLLOUT.
                if (n > 0) m_queue.Consumed(static_cast<size_t>(n));
                if (n < 0 && errno != EAGAIN && errno != EINTR) return true;
            }
            AskKeyFramesLocked();
        }
        // A hang-up or error is read as well: recv then gives the bytes still there, the end of
        // the stream or the error itself.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
            if (n > 0) {
                in.append(buffer.data(), static_cast<size_t>(n));
                keepalive.Heard(NowMs());
                // Only the first bytes of a connection count as reached; the assignment also
                // passes true to Report.
                if (!heard) Report(heard = true);
            }
            // Handles every complete message in the buffer. With two and a half messages in it,
            // two are handled, and the half stays at the front for the next read to complete.
            size_t at = 0;
            for (;;) {
                MediaFrameHead head;
                size_t used = 0;
                const MediaFrameParse r =
                    ParseMediaFrame(reinterpret_cast<const uint8_t*>(in.data()) + at, in.size() - at, &head, &used);
                if (r == MediaFrameParse::NeedMore) break;
                if (r == MediaFrameParse::Broken) return true;  // no way to find the next message: connect again
                std::string whole;
                if (r == MediaFrameParse::Ok && IsPictureFourCC(head.fourcc)) {
                    OnReceived(in.substr(at, used), head);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCPart && AskedFor(head) &&
                           joiner.Take(head, reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize,
                                       &whole)) {
                    // The joined message has a head of its own; the head at hand is only that of
                    // its last part.
                    MediaFrameHead picture;
                    size_t wholeSize = 0;
                    ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), &picture, &wholeSize);
                    OnReceived(whole, picture);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCOpus) {
                    OnVoice(head, reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCDatagramOffer) {
                    OnDatagramOffer(head, reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCRate && head.user == m_userId) {
                    std::lock_guard<std::mutex> lock(m_netLock);
                    // The picture rate takes this cap into account from the next CallRateSources
                    // on.
                    m_hop.OnServerCap(
                        detail::Get32(reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize));
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCKeyRequest && head.user == m_userId) {
                    std::lock_guard<std::mutex> lock(m_netLock);
                    // Only a key frame is wanted here. The channel does not enter m_ownCongested,
                    // because the request does not say that our own link is slow.
                    m_ownKeyWanted.insert(head.channel);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCInput) {
                    m_inputSink.Deliver(head.user, head.channel,
                                        reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize);
                } else if (r == MediaFrameParse::Ok && head.fourcc == kFourCCViewers && head.user == m_userId) {
                    OnViewers(head.channel,
                              ViewersCount(reinterpret_cast<const uint8_t*>(in.data()) + at + kMediaFrameHeadSize));
                }
                // Also steps over messages no branch took, so a kind unknown here is skipped and
                // the stream stays in step.
                at += used;
            }
            // Erased once after the loop rather than per message, which would move the remaining
            // bytes each time.
            in.erase(0, at);
        }
        // Told here with no lock held, because a source may answer with a picture at once and Send
        // takes m_netLock.
        CallKeySources();
        CallViewedSources();
        CallRateSources();
    }
}

// The payload is the token, two bytes of port with the low one first, then the key up to
// kDatagramOfferLength, all of which must be there. Port bytes 0x34 0x12 give 0x1234, or 4660.
void CMultiAVMP::OnDatagramOffer(const MediaFrameHead& head, const uint8_t* payload) {
    DatagramToken token;
    std::copy(payload, payload + kDatagramTokenSize, token.begin());
    const unsigned short port =
        static_cast<unsigned short>(payload[kDatagramTokenSize] | payload[kDatagramTokenSize + 1] << 8);
    std::lock_guard<std::mutex> lock(m_netLock);
    // One offer per connection is taken up; another is ignored while a path or socket exists.
    // CloseDatagrams resets both for the next connection. Port 0 means no datagrams.
    if (m_udpPath.state() != DatagramPath::State::Off || m_udp >= 0 || port == 0) return;
    // Set before the socket is opened, as OpenDatagramsLocked builds the joiner from it.
    m_serverFeedback = (head.flags & kMediaFlagTakesFeedback) != 0;
    m_udpToken = token;
    std::copy(payload + kDatagramTokenSize + 2, payload + kDatagramOfferLength, m_udpKey.begin());
    m_udpPort = port;
    // Without a socket the path stays off and media remain on the stream connection.
    if (!OpenDatagramsLocked()) return;
    m_udpPath.Probe(NowMs());
    SayDatagramHelloLocked();
}

// Used for the offer and for each retry. Needs m_netLock and no socket open, since m_udp is
// overwritten; on failure m_udp is left as it was.
bool CMultiAVMP::OpenDatagramsLocked() {
    const int fd = ::socket(m_serverAddr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_storage addr = WithPort(m_serverAddr, m_udpPort);
    // Connected: the kernel takes datagrams from the server's address only.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), AddrLength(addr)) != 0) {
        if (fd >= 0) ::close(fd);
        Log("no datagram socket to the media server (%d); sound and pictures stay on the TCP connection", errno);
        return false;
    }
    // A key frame goes out as a burst of pieces.
    const int buffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    m_udp = fd;
    // A new joiner for each socket: pieces of pictures begun on an earlier one are given up.
    m_udpPieces = DatagramJoiner(m_serverFeedback);
    return true;
}

// A hello is neither sound nor picture, so it leaves at once, unpaced and unnumbered, and does not
// need the path to be on yet.
void CMultiAVMP::SayDatagramHelloLocked() {
    MediaFrameHead hello;
    hello.user = m_userId;
    hello.fourcc = kFourCCHello;
    SendDatagramsLocked(hello, EncodeMediaFrame(hello, nullptr, 0));
}

// Run once per round of Serve. It moves the path on, sends the paced pictures and feedback reports
// that are due, and returns the earliest time any of them needs it again. What must go by Send
// waits until the lock is released.
int CMultiAVMP::DatagramTick() {
    bool lost = false;
    int due = -1;
    {
        std::lock_guard<std::mutex> lock(m_netLock);
        const uint32_t now = NowMs();
        // Read before Tick, which may change the pause: a pause already set means an earlier
        // attempt failed, and the log then says so.
        const bool retried = m_udpPath.PauseMs() != 0;
        switch (m_udpPath.Tick(now, &due)) {
            case DatagramPath::Event::None:
                break;
            case DatagramPath::Event::Hello:
                SayDatagramHelloLocked();
                break;
            case DatagramPath::Event::Refused:
                if (retried)
                    Log("datagrams to the media server %s:%u still unanswered; trying again in %d ms",
                        m_serverHost.c_str(), m_udpPort, due);
                else if (m_udpPath.WasChallenged())
                    Log("the media server %s:%u challenged our datagrams but did not take our answer in %u ms; sound "
                        "and pictures stay on the TCP connection",
                        m_serverHost.c_str(), m_udpPort, DatagramPath::kProvingMs);
                else
                    Log("no answer by datagram from the media server %s:%u in %u ms (UDP blocked or dropped on the "
                        "way); sound and pictures stay on the TCP connection",
                        m_serverHost.c_str(), m_udpPort, DatagramPath::kAnswerMs);
                ::close(m_udp);
                // From here poll skips the descriptor, and SendDatagramLocked sends nothing.
                m_udp = -1;
                m_hop.Stop();
                // The server holds pictures by the stream until told.
                lost = true;
                break;
            case DatagramPath::Event::Lost:
                Log("datagrams to the media server %s:%u unanswered for %u ms (a NAT or firewall on the way stopped "
                    "them); sound and pictures go by the TCP connection, datagrams again in %d ms",
                    m_serverHost.c_str(), m_udpPort, DatagramPath::kLostMs, due);
                ::close(m_udp);
                m_udp = -1;
                m_hop.Stop();
                lost = true;
                break;
            case DatagramPath::Event::Retry:
                // A new socket: a new port, so a new mapping in a NAT.
                if (OpenDatagramsLocked()) {
                    m_udpPath.Probe(now);
                    SayDatagramHelloLocked();
                    // The hello has just gone, so the next round is due when the following one is,
                    // not at the time Tick gave for the retry.
                    due = static_cast<int>(DatagramPath::kHelloMs);
                }
                break;
        }
        // Pictures still waiting in the pacer when the path goes are dropped, so that they do not
        // come out late on a later socket.
        if (m_udpPath.state() != DatagramPath::State::On) m_udpPacer = DatagramPacer(kPacerFloor, kPacerBurst);
        // Pictures go out a quarter faster than the link leaves them, so
        // that a key frame does not wait long.
        m_udpPacer.SetLinkRate(static_cast<uint64_t>(m_hop.on() ? m_hop.PictureBudget() : 0) * 5 / 4 / 8);
        // The rate just set is in bytes: a PictureBudget of 800000 bits gives 800000 * 5 / 4 / 8 =
        // 125000. The 64-bit cast keeps the multiplication by 5 from overflowing.
        const int paced = SendPacedLocked(now);
        if (paced >= 0 && (due < 0 || paced < due)) due = paced;
        if (m_udp >= 0) {
            std::vector<std::string> reports;
            // Reports on what arrived from the server. They are sent as non-media, so they are not
            // themselves numbered and do not wait in the pacer.
            const int reportDue = m_hop.Due(SteadyNowUs(), &reports);
            for (const std::string& report : reports)
                for (const std::string& datagram : EncodeDatagrams(m_udpToken, report))
                    SendDatagramLocked(datagram, false, false);
            if (reportDue >= 0 && (due < 0 || reportDue < due)) due = reportDue;
        }
    }
    // Outside the locked block, because Send locks m_netLock and the mutex cannot be taken twice
    // by one thread.
    if (lost) {
        // The server sends this client's media by the stream (again).
        MediaFrameHead off;
        off.user = m_userId;
        off.fourcc = kFourCCDatagramOff;
        // As control it goes by the stream. Serve has already read wantWrite for this round, but
        // the byte Send writes ends the coming poll at once, and the next round asks for writing.
        Send(EncodeMediaFrame(off, nullptr, 0));
    }
    return due;
}

// Splits one message into datagrams. Picture pieces only enter the pacer here and leave through
// SendPacedLocked, so a sound sent meanwhile overtakes them.
void CMultiAVMP::SendDatagramsLocked(const MediaFrameHead& head, const std::string& message) {
    const bool picture = IsPictureFourCC(head.fourcc);
    const bool media = picture || head.fourcc == kFourCCOpus;
    const uint32_t now = NowMs();
    for (auto& datagram : EncodeDatagrams(m_udpToken, head, message)) {
        if (picture)
            m_udpPacer.Push(std::move(datagram), now);
        else
            SendDatagramLocked(datagram, media, false);
    }
}

// Only media are stamped by HopControl, on leaving rather than on queueing, so the time noted does
// not include the wait in the pacer. Without a socket the datagram is dropped.
void CMultiAVMP::SendDatagramLocked(const std::string& datagram, bool media, bool picture) {
    if (m_udp < 0) return;
    // A full socket buffer loses it, as the network would: the receiver
    // conceals the sound, or asks for the picture's piece again.
    const std::string out = media ? m_hop.Stamp(datagram, picture, SteadyNowUs()) : datagram;
    (void)!::send(m_udp, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Sends until the pacer holds the next one back; the wait it then gives becomes part of Serve's
// poll timeout.
int CMultiAVMP::SendPacedLocked(uint32_t now) {
    std::string datagram;
    int waitMs = -1;
    while (m_udpPacer.Next(now, &datagram, &waitMs)) SendDatagramLocked(datagram, true, true);
    return waitMs;
}

void CMultiAVMP::ReadDatagrams() {
    uint8_t buffer[2048];
    // Bounded, so that the stream connection is served between bursts.
    for (int i = 0; i < 256; ++i) {
        // The socket is read until empty. A datagram longer than the buffer would be cut to its
        // size.
        const ssize_t n = ::recv(m_udp, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0) continue;  // an error the network reported for an earlier datagram
        DatagramToken token;
        MediaFrameHead head;
        const uint8_t* payload = nullptr;
        int64_t transport = -1;
        // A datagram that does not parse, or carries another token than the offer's, is skipped
        // before anything in it is used.
        if (!ParseDatagram(buffer, static_cast<size_t>(n), &token, &head, &payload, &transport) ||
            !SameToken(token, m_udpToken))
            continue;
        if (transport >= 0 || head.fourcc == kFourCCFeedback || head.fourcc == kFourCCNack) {
            std::lock_guard<std::mutex> lock(m_netLock);
            const int64_t now = SteadyNowUs();
            // Numbered datagrams are noted before their content is looked at, so the reports to
            // the server also count sound and pictures dropped further down.
            m_hop.Arrived(transport, now);
            if (head.fourcc == kFourCCFeedback) {
                m_hop.OnReport(payload, head.length, now);
                continue;
            }
            if (head.fourcc == kFourCCNack) {
                // Resent pieces go straight to the socket, past the pacer, since a picture at the
                // other end is waiting for them.
                for (const std::string& again : m_hop.Resend(payload, head.length, now))
                    (void)!::send(m_udp, again.data(), again.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                continue;
            }
        }
        // The server's hello is the answer to ours. Later ones keep the path alive; the one that
        // confirms it also starts HopControl and tells the server.
        if (head.fourcc == kFourCCHello) {
            if (head.user != m_userId) continue;
            bool confirmed = false;
            {
                std::lock_guard<std::mutex> lock(m_netLock);
                confirmed = m_udpPath.Answered(NowMs());
            }
            if (confirmed) {
                Log("sound and pictures go by datagram to %s:%u", m_serverHost.c_str(), m_udpPort);
                {
                    std::lock_guard<std::mutex> lock(m_netLock);
                    // Locked apart from the Send below, which takes the same lock.
                    m_hop.Start(m_serverFeedback, SteadyNowUs());
                }
                MediaFrameHead ready;
                ready.user = m_userId;
                ready.fourcc = kFourCCDatagramReady;
                Send(EncodeMediaFrame(ready, nullptr, 0));
            }
        } else if (head.fourcc == kFourCCDatagramChallenge) {
            // The server asks this address to prove the session (a NAT
            // may have moved it): with the key only the stream carried.
            if (head.user != m_userId) continue;
            std::lock_guard<std::mutex> lock(m_netLock);
            if (m_udp < 0) continue;
            // Noted so that, should the path fail all the same, DatagramTick can log that the
            // server was reached but did not take the answer.
            m_udpPath.Challenged(NowMs());
            // Made from the key the offer brought by the stream and the payload of this challenge,
            // so only whoever received that offer can form it.
            const std::string answer = EncodeDatagramAnswer(m_userId, m_udpKey, m_udpToken, payload);
            MediaFrameHead answerHead;
            size_t used = 0;
            // Parsed again only for the head, which SendDatagramsLocked needs beside the message.
            if (ParseMediaFrame(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), &answerHead, &used) ==
                MediaFrameParse::Ok)
                SendDatagramsLocked(answerHead, answer);
        } else if (head.fourcc == kFourCCOpus) {
            OnVoice(head, payload);
        } else if (IsPictureFourCC(head.fourcc)) {
            // The message starts right after the token. It is copied with its head, and marked as
            // come by datagram, so it may wait for an earlier picture being resent.
            OnReceived(std::string(reinterpret_cast<const char*>(buffer) + kDatagramTokenSize,
                                   kMediaFrameHeadSize + head.length),
                       head, true);
        } else if (head.fourcc == kFourCCFragment) {
            // Pieces of a stream nobody here asked for cost nothing.
            std::string whole;
            MediaFrameHead picture;
            // Take gives true only with the piece that completes a picture, and then fills in the
            // whole message and its head.
            if (!AskedFor(head) || !m_udpPieces.Take(head, payload, &whole, &picture)) continue;
            OnReceived(whole, picture, true);
        }
    }
}

// Puts the path back to its first state, so that the next connection's offer is taken up. Serve
// has returned by then, so no poll still watches the socket closed here.
void CMultiAVMP::CloseDatagrams() {
    std::lock_guard<std::mutex> lock(m_netLock);
    if (m_udp >= 0) ::close(m_udp);
    m_udp = -1;
    m_udpPath = DatagramPath();
    m_udpPacer = DatagramPacer(kPacerFloor, kPacerBurst);
    // With the estimate stopped, the next path begins without the figures of this one.
    m_hop.Stop();
}

}  // namespace medley
