/*
 * Runs non-blocking IPv4 sockets on one epoll thread and hands their events to owners as queued
 * records. The loop reads, accepts and finishes connects, adds records to the socket's inbox and,
 * with its locks released, notifies the target; the owner then takes records until none is left
 * and gives each back. Sends run on the caller's thread, and what the system does not take waits
 * for the loop. Notifications gathered under locks travel in a Pending to Finish, or through Defer
 * when they arise in an owner's call.
 */
#include "wnetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

namespace nexel32 {

namespace {

// Read buffers come in two sizes. Any datagram fits the small one. A TCP read
// takes the large one when more has arrived than the small one holds, so that
// the consumer's large packets lie whole in one record (read in place) rather
// than cut in two (copied together), while a small read never holds a large
// buffer.
constexpr size_t kSmallReadChunk = 64 * 1024;
constexpr size_t kLargeReadChunk = 256 * 1024;
// Caps the reads for one socket in one event, so that a busy one cannot hold up the others.
// Polling is level-triggered, so what is left is reported on the next wait.
constexpr int kReadsPerWake = 16;
constexpr int kAcceptsPerWake = 64;
// 65535 less 20 bytes of IPv4 header and 8 of UDP header.
constexpr DWORD kMaxDatagram = 65507;
// Reads at least this long keep their read buffer as the record's storage.
constexpr size_t kKeepWholeRead = 16 * 1024;
// Bytes of read buffers kept for reuse, per buffer size.
constexpr size_t kPoolBytes = 4 * 1024 * 1024;

// The steady clock does not jump when the system time is set, so deadlines and probe times are
// unaffected by that.
uint64_t NowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The address is taken in network byte order as it stands, while the port is in host order and is
// swapped here.
sockaddr_in MakeAddr(DWORD ip, WORD port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = htons(port);
    return a;
}

// On failure both outputs keep what they held, which is 0 for a new Sock.
void LocalAddr(int fd, DWORD* ip, WORD* port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && a.sin_family == AF_INET) {
        *ip = a.sin_addr.s_addr;
        *port = ntohs(a.sin_port);
    }
}

// Of the destination fields, just the one the kind selects is compared, so differences in the
// others do not make two targets distinct.
bool SameTarget(const GRAIN_NOTIFY& a, const GRAIN_NOTIFY& b) {
    if (a.kind != b.kind || a.message != b.message || a.userData != b.userData) return false;
    switch (a.kind) {
        case GRAIN_NOTIFY_THREAD:
            return a.threadId == b.threadId;
        case GRAIN_NOTIFY_CALLBACK:
            return a.proc == b.proc;
        default:
            return a.event == b.event;
    }
}

}  // namespace

// A record together with the storage its data points into. Take lends out the address of rec, so a
// Message stays at one heap address for its whole life and is passed around by unique_ptr.
struct CWNetwork::Message {
    GRAIN_MSG rec{};
    std::unique_ptr<BYTE[]> bytes;
    // Recycle picks the pool by this size; it is 0 for a record without storage.
    size_t capacity = 0;
};

// Locks of a socket, taken in this order: send (send queue and sending),
// receive (reading, on the loop thread), then state (record queue, notify
// record, flags, poll interest). System calls run under the send or receive
// lock only, so sending, reading and taking records do not wait for one
// another; closing takes all three, so the descriptor is never closed under a
// call in progress.
struct CWNetwork::Sock {
    std::mutex sendMu;
    std::mutex recvMu;
    std::mutex mu;
    DWORD handle = 0;
    Kind kind = Kind::Tcp;
    int fd = -1;
    std::atomic<bool> closed{false};  // closed by its owner
    std::atomic<bool> dead{false};    // no more I/O; the fd stays until the owner closes
    // A send was refused: no more sending, and the reader ends the socket once
    // it has taken what had arrived.
    std::atomic<bool> sendRefused{false};
    std::atomic<bool> connecting{false};
    // Set by PauseRead: new reads stop, while queued records can still be taken.
    bool paused = false;
    // Set when a notification is queued and cleared when Take finds the inbox empty, so a run of
    // records costs one notification.
    bool announced = false;
    // What epoll holds for fd at present; UpdateInterest compares with registered and events to
    // spare needless system calls.
    bool registered = false;
    uint32_t events = 0;
    GRAIN_NOTIFY notify{};
    DWORD userData = 0;
    std::deque<std::unique_ptr<Message>> inbox;
    // Sum of rec.length over the inbox; records without data count as 0.
    size_t inboxBytes = 0;
    size_t recvQueueLimit = kDefaultRecvQueue;
    // Under sendMu; outBytes is also read for the poll interest.
    std::deque<std::vector<BYTE>> outq;
    // Bytes of the first outq entry already sent. outBytes is the sum of the entry sizes less
    // this.
    size_t outHead = 0;
    std::atomic<size_t> outBytes{0};
    std::atomic<size_t> sendQueueLimit{kDefaultSendQueue};
    // Under sendMu: a send was turned away for lack of room, and the owner is owed a
    // WNET_TCP_WRITABLE.
    bool wantWritable = false;
    DWORD localIp = 0;
    DWORD remoteIp = 0;
    WORD localPort = 0;
    WORD remotePort = 0;
    DWORD probeIp = 0;
    uint64_t startMs = 0;

    // Closes what the owner left open. CloseSock sets fd to -1, so a descriptor is not closed
    // twice.
    ~Sock() {
        if (fd >= 0) close(fd);
    }
    // An empty inbox takes a read whatever the limit, so a limit of 0, or one smaller than a
    // packet, slows the socket without stopping it.
    bool WantsRead() const { return !paused && (inbox.empty() || inboxBytes < recvQueueLimit); }
};

// Returns the object with one reference, or null. A start that fails halfway is undone by the
// destructor, reached through Release.
CWNetwork* CWNetwork::Create() {
    CWNetwork* net = new (std::nothrow) CWNetwork();
    if (net == nullptr) return nullptr;
    if (!net->Start()) {
        net->Release();
        return nullptr;
    }
    return net;
}

CWNetwork::CWNetwork() = default;

bool CWNetwork::Start() {
    m_epfd = epoll_create1(EPOLL_CLOEXEC);
    m_wakefd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epfd < 0 || m_wakefd < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    // 0 marks the wake descriptor; Insert gives no socket that handle.
    ev.data.u64 = 0;
    if (epoll_ctl(m_epfd, EPOLL_CTL_ADD, m_wakefd, &ev) != 0) return false;
    try {
        m_loop = std::thread([this] { Loop(); });
    } catch (...) {
        return false;
    }
    return true;
}

// The loop thread has to end before the table and the descriptors go, since it works on both.
CWNetwork::~CWNetwork() {
    m_stop = true;
    if (m_loop.joinable()) {
        // m_stop is already set, so the woken loop sees it and leaves.
        Wake();
        m_loop.join();
    }
    m_socks.clear();
    if (m_wakefd >= 0) close(m_wakefd);
    if (m_epfd >= 0) close(m_epfd);
}

HRESULT CWNetwork::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IWNetwork) {
        *out = static_cast<IWNetwork*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CWNetwork::AddRef() { return ++m_ref; }

ULONG CWNetwork::Release() {
    ULONG n = --m_ref;
    if (n == 0) delete this;
    return n;
}

// ---- table, deadlines, delivery ----

std::shared_ptr<CWNetwork::Sock> CWNetwork::Find(DWORD handle) {
    std::lock_guard<std::mutex> lock(m_tableMu);
    auto it = m_socks.find(handle);
    return it != m_socks.end() ? it->second : nullptr;
}

// Handles count upwards, passing over 0 and those in use, so a handle just closed is not soon
// given out again. m_tableMu is taken here inside a socket's state lock; no socket lock may
// therefore be taken while m_tableMu is held.
DWORD CWNetwork::Insert(const std::shared_ptr<Sock>& sock) {
    std::lock_guard<std::mutex> lock(m_tableMu);
    DWORD h = m_nextHandle;
    while (h == 0 || m_socks.count(h) != 0) ++h;
    m_nextHandle = h + 1;
    sock->handle = h;
    m_socks[h] = sock;
    return h;
}

// Closes a socket of whatever kind. It leaves the table first, so one caller wins and a second
// gets E_INVALIDARG. Unread records and unsent bytes are dropped, while records already lent by
// Take belong to m_lent and stay valid until given back.
HRESULT CWNetwork::CloseSock(DWORD handle) {
    std::shared_ptr<Sock> s;
    {
        std::lock_guard<std::mutex> lock(m_tableMu);
        auto it = m_socks.find(handle);
        if (it == m_socks.end()) return E_INVALIDARG;
        s = it->second;
        m_socks.erase(it);
    }
    std::deque<std::unique_ptr<Message>> dropped;
    {
        std::lock_guard<std::mutex> sendLock(s->sendMu);
        std::lock_guard<std::mutex> recvLock(s->recvMu);
        std::lock_guard<std::mutex> lock(s->mu);
        s->closed = true;
        if (s->registered) epoll_ctl(m_epfd, EPOLL_CTL_DEL, s->fd, nullptr);
        s->registered = false;
        if (s->fd >= 0) close(s->fd);
        s->fd = -1;
        dropped.swap(s->inbox);
        s->inboxBytes = 0;
        s->outq.clear();
        s->outBytes = 0;
    }
    for (auto& m : dropped) Recycle(std::move(m));
    return S_OK;
}

void CWNetwork::Wake() {
    uint64_t one = 1;
    // If the counter is full the write is refused, but the descriptor is then readable already and
    // the loop wakes all the same.
    ssize_t n = write(m_wakefd, &one, sizeof one);
    (void)n;
}

// For calls made by owners: the notifications are handed to the loop thread, so a callback does
// not run inside the call that caused it.
void CWNetwork::Defer(Pending& pending) {
    for (DWORD h : pending.closes) CloseSock(h);
    pending.closes.clear();
    if (pending.notes.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_deferMu);
        m_deferred.insert(m_deferred.end(), pending.notes.begin(), pending.notes.end());
    }
    pending.notes.clear();
    Wake();
}

// Runs on the loop thread with no lock held.
void CWNetwork::Finish(Pending& pending) {
    // CloseSock takes all three socket locks, so EndProbe, which runs under a state lock, lists
    // the handle for closing here.
    for (DWORD h : pending.closes) CloseSock(h);
    if (!pending.probes.empty()) {
        std::lock_guard<std::mutex> lock(m_pingMu);
        for (const ProbeDone& p : pending.probes) {
            auto it = m_pings.find(p.ip);
            // StopPing may have removed the entry, or a newer probe may have taken its place; a
            // stale result is dropped.
            if (it == m_pings.end() || it->second.probe != p.socket) continue;
            PingEntry& e = it->second;
            e.probe = 0;
            // A probe that went unanswered notifies nobody; GetPingResult then reports E_FAIL.
            if (!p.answered) continue;
            e.hasResult = true;
            e.ms = p.ms;
            ++e.answered;
            for (const GRAIN_NOTIFY& n : e.notifies) pending.notes.push_back({n, static_cast<LPARAM>(p.ip), 0});
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_deferMu);
        // Notifications deferred by other threads go out ahead of those from this pass.
        pending.notes.insert(pending.notes.begin(), m_deferred.begin(), m_deferred.end());
        m_deferred.clear();
    }
    for (const Note& n : pending.notes) {
        // socket is 0 for ping results, which have no inbox to announce again.
        if (GrainNotify(n.notify, 0, n.lParam) || n.socket == 0) continue;
        // Nobody heard it: announce again with the next record.
        if (auto s = Find(n.socket)) {
            std::lock_guard<std::mutex> lock(s->mu);
            s->announced = false;
        }
    }
}

// The loop may be asleep with a later timeout or with none, so a new earliest deadline wakes it
// and NextTimeout is asked again.
void CWNetwork::AddDeadline(DWORD handle, uint64_t when) {
    bool earliest;
    {
        std::lock_guard<std::mutex> lock(m_timerMu);
        earliest = m_deadlines.empty() || when < m_deadlines.begin()->first;
        m_deadlines.emplace(when, handle);
    }
    if (earliest) Wake();
}

int CWNetwork::NextTimeout() {
    std::lock_guard<std::mutex> lock(m_timerMu);
    if (m_deadlines.empty()) return -1;
    uint64_t now = NowMs();
    uint64_t first = m_deadlines.begin()->first;
    // The cap of one minute keeps the value within an int; a deadline further off costs an extra
    // wake.
    return first <= now ? 0 : static_cast<int>(std::min<uint64_t>(first - now, 60000));
}

// Deadlines are not withdrawn when a connect succeeds or a socket closes. Each one that falls due
// is therefore checked against the socket's present state and skipped if there is nothing left to
// time out.
void CWNetwork::ExpireDeadlines(Pending& pending) {
    std::vector<DWORD> due;
    {
        std::lock_guard<std::mutex> lock(m_timerMu);
        uint64_t now = NowMs();
        while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
            due.push_back(m_deadlines.begin()->second);
            m_deadlines.erase(m_deadlines.begin());
        }
    }
    for (DWORD h : due) {
        auto s = Find(h);
        if (!s) continue;
        std::lock_guard<std::mutex> sendLock(s->sendMu);
        std::lock_guard<std::mutex> lock(s->mu);
        if (s->closed || s->dead) continue;
        if (s->kind == Kind::Probe) {
            EndProbe(*s, false, pending);
        } else if (s->kind == Kind::Tcp && s->connecting) {
            s->connecting = false;
            s->dead = true;
            s->outq.clear();
            s->outBytes = 0;
            Queue(*s, WNET_TCP_CONNECT_FAILED, pending);
            UpdateInterest(*s);
        }
    }
}

// ---- record storage ----

std::vector<std::unique_ptr<CWNetwork::Message>>* CWNetwork::PoolFor(size_t capacity) {
    if (capacity == kSmallReadChunk) return &m_smallPool;
    if (capacity == kLargeReadChunk) return &m_largePool;
    return nullptr;
}

std::unique_ptr<CWNetwork::Message> CWNetwork::NewReadMessage(size_t capacity) {
    {
        std::lock_guard<std::mutex> lock(m_poolMu);
        auto* pool = PoolFor(capacity);
        if (pool != nullptr && !pool->empty()) {
            std::unique_ptr<Message> m = std::move(pool->back());
            pool->pop_back();
            return m;
        }
    }
    auto m = std::make_unique<Message>();
    // A plain new leaves the bytes unset; make_unique would first zero the whole buffer, up to 256
    // KiB.
    m->bytes.reset(new BYTE[capacity]);
    m->capacity = capacity;
    return m;
}

// A read of `length` bytes into `m` becomes a record. Short reads move to a
// buffer of their own size, so that many small records do not hold a read
// buffer each; the read buffer goes back to the pool.
std::unique_ptr<CWNetwork::Message> CWNetwork::Keep(std::unique_ptr<Message> m, size_t length) {
    // A read of 20000 bytes stays in its read buffer. One of 1000 is copied to a buffer of 1000,
    // whose size matches no pool, so Recycle later frees it.
    if (length >= kKeepWholeRead) {
        m->rec.data = m->bytes.get();
        m->rec.length = static_cast<DWORD>(length);
        return m;
    }
    auto small = std::make_unique<Message>();
    small->rec = m->rec;
    small->bytes.reset(new BYTE[length]);
    small->capacity = length;
    std::memcpy(small->bytes.get(), m->bytes.get(), length);
    small->rec.data = small->bytes.get();
    small->rec.length = static_cast<DWORD>(length);
    Recycle(std::move(m));
    return small;
}

void CWNetwork::Recycle(std::unique_ptr<Message> m) {
    if (!m) return;
    // Cleared before pooling, so a reused message carries no addresses or data pointer from its
    // last use.
    m->rec = GRAIN_MSG{};
    std::lock_guard<std::mutex> lock(m_poolMu);
    auto* pool = PoolFor(m->capacity);
    // 4 MiB allows 64 small or 16 large buffers. A message that is not kept is freed on return.
    if (pool != nullptr && (pool->size() + 1) * m->capacity <= kPoolBytes) pool->push_back(std::move(m));
}

// ---- per-socket work (state lock held unless said otherwise) ----

void CWNetwork::Queue(Sock& s, DWORD kind, Pending& pending) { Queue(s, kind, std::make_unique<Message>(), pending); }

void CWNetwork::Queue(Sock& s, DWORD kind, std::unique_ptr<Message> m, Pending& pending) {
    m->rec.kind = kind;
    m->rec.socket = s.handle;
    m->rec.remoteIp = s.remoteIp;
    m->rec.remotePort = s.remotePort;
    m->rec.localIp = s.localIp;
    m->rec.localPort = s.localPort;
    Queue(s, std::move(m), pending);
}

// Announces a record if no announcement is outstanding. Of three records queued in a row, the
// first causes a notification; the owner must call Take until it returns null, here the fourth
// time, or later records arrive without a new notification.
void CWNetwork::Queue(Sock& s, std::unique_ptr<Message> msg, Pending& pending) {
    s.inboxBytes += msg->rec.length;
    s.inbox.push_back(std::move(msg));
    if (!s.announced) {
        s.announced = true;
        pending.notes.push_back({s.notify, static_cast<LPARAM>(s.handle), s.handle});
    }
}

// The send queue is left to whoever holds the send lock next: it is dropped
// there once the socket is dead.
void CWNetwork::QueueClosed(Sock& s, Pending& pending) {
    // dead stops further I/O, yet the handle stays in the table, so the owner can still take the
    // queued records and has to close the socket.
    s.dead = true;
    Queue(s, s.kind == Kind::Udp ? WNET_UDP_CLOSED : WNET_TCP_CLOSED, pending);
}

// A refused send ends a TCP connection, but what the peer sent before it went
// away (its last messages, a logout) may still wait unread: telling the owner
// of the end now would make it close the socket on them. The reader tells it
// once it has taken what had arrived, after those records.
void CWNetwork::SendRefused(Sock& s) {
    s.sendRefused = true;
    UpdateInterest(s);
}

// Brings epoll in line with the socket's state. It has to run after a change to the inbox, the
// send queue, the pause, connecting or dead flag, or the loop would miss events or be woken for
// nothing.
void CWNetwork::UpdateInterest(Sock& s) {
    uint32_t want = 0;
    if (!s.closed && !s.dead && s.fd >= 0) {
        switch (s.kind) {
            case Kind::TcpListen:
                want = EPOLLIN;
                break;
            case Kind::Tcp:
                // While connecting, EPOLLOUT reports the outcome, good or bad.
                if (s.connecting) {
                    want = EPOLLOUT;
                } else {
                    if (s.WantsRead()) want |= EPOLLIN;
                    if (s.outBytes.load() > 0) want |= EPOLLOUT;
                    // Ready at once: the reader comes to the socket even when
                    // nothing more arrives.
                    if (s.sendRefused && s.WantsRead()) want |= EPOLLOUT;
                }
                break;
            case Kind::Udp:
                if (s.WantsRead()) want = EPOLLIN;
                break;
            case Kind::Probe:
                want = EPOLLOUT;
                break;
        }
    }
    // Removed rather than left with an empty mask: epoll reports EPOLLERR and EPOLLHUP regardless
    // of the mask and would wake the loop over and over while reading is held back.
    if (want == 0) {
        if (s.registered && s.fd >= 0) epoll_ctl(m_epfd, EPOLL_CTL_DEL, s.fd, nullptr);
        s.registered = false;
        s.events = 0;
        return;
    }
    if (s.registered && want == s.events) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = s.handle;
    if (epoll_ctl(m_epfd, s.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, s.fd, &ev) == 0) {
        s.registered = true;
        s.events = want;
    }
}

// The listener's state lock is held. Each connection becomes a socket of its own with the
// listener's target, and its WNET_TCP_ACCEPTED record goes into the new socket's inbox, so the
// owner learns the new handle from that notification.
void CWNetwork::AcceptAll(Sock& listener, Pending& pending) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_in ra{};
        socklen_t len = sizeof ra;
        int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&ra), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // These concern an interrupted call or one waiting connection, not the listener
            // itself.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            // Out of descriptors or memory: the owner closes the listener and
            // opens it again later.
            listener.dead = true;
            Queue(listener, WNET_TCP_LISTEN_FAILED, pending);
            return;
        }
        if (ra.sin_family != AF_INET) {
            close(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto s = std::make_shared<Sock>();
        s->kind = Kind::Tcp;
        s->fd = fd;
        s->notify = listener.notify;
        s->remoteIp = ra.sin_addr.s_addr;
        s->remotePort = ntohs(ra.sin_port);
        LocalAddr(fd, &s->localIp, &s->localPort);
        // Nobody else can hold this lock yet, as the socket is not in the table.
        std::lock_guard<std::mutex> lock(s->mu);
        Insert(s);
        Queue(*s, WNET_TCP_ACCEPTED, pending);
        UpdateInterest(*s);
    }
}

// Both locks held.
void CWNetwork::FinishConnect(Sock& s, Pending& pending) {
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR carries the outcome of a non-blocking connect and is cleared by reading it.
    if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err == EINPROGRESS || err == EALREADY) return;
    s.connecting = false;
    if (err != 0) {
        s.dead = true;
        s.outq.clear();
        s.outBytes = 0;
        Queue(s, WNET_TCP_CONNECT_FAILED, pending);
        return;
    }
    LocalAddr(s.fd, &s.localIp, &s.localPort);
    Queue(s, WNET_TCP_CONNECTED, pending);
    // Bytes the owner sent during the connect were queued and go out now. The connected record is
    // already in the inbox, so it comes ahead of a WNET_TCP_WRITABLE.
    if (!s.outq.empty()) {
        const Flush r = WriteQueue(s);
        if (r == Flush::Failed) {
            QueueClosed(s, pending);
        } else if (r == Flush::Drained && s.wantWritable) {
            s.wantWritable = false;
            Queue(s, WNET_TCP_WRITABLE, pending);
        }
    }
}

// Loop thread: reads into record buffers under the receive lock, then queues
// them under the state lock.
void CWNetwork::ReadTcp(Sock& s, Pending& pending) {
    size_t room;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (s.closed || s.dead || !s.WantsRead()) return;
        // With a limit of 100000 and 90000 bytes waiting, room is 10000. It is tested before each
        // read and not within one, so the inbox can pass the limit by part of one read.
        room = s.inboxBytes < s.recvQueueLimit ? s.recvQueueLimit - s.inboxBytes : 0;
        if (room == 0) room = 1;  // an empty queue always takes one read
    }
    // The state lock was let go first, to keep the order of the locks. The socket may have been
    // closed in between, hence the second check.
    std::lock_guard<std::mutex> recvLock(s.recvMu);
    if (s.closed) return;
    std::vector<std::unique_ptr<Message>> got;
    bool ended = false;
    size_t taken = 0;
    for (int i = 0; i < kReadsPerWake && taken < room; ++i) {
        int waiting = 0;
        if (ioctl(s.fd, FIONREAD, &waiting) != 0) waiting = 0;
        // With 70000 bytes waiting the large buffer is taken; with 65536 or fewer, the small one.
        const size_t chunk = static_cast<size_t>(waiting) > kSmallReadChunk ? kLargeReadChunk : kSmallReadChunk;
        std::unique_ptr<Message> m = NewReadMessage(chunk);
        ssize_t n = recv(s.fd, m->bytes.get(), chunk, 0);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            got.push_back(Keep(std::move(m), static_cast<size_t>(n)));
            // A short read has emptied the socket; what comes later is reported by epoll again.
            if (static_cast<size_t>(n) < chunk) break;
            continue;
        }
        Recycle(std::move(m));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ended = s.sendRefused;  // all that had arrived is taken
            break;
        }
        ended = true;  // orderly end or a connection error
        break;
    }
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.closed || s.dead) {
        for (auto& m : got) Recycle(std::move(m));
        return;
    }
    for (auto& m : got) Queue(s, WNET_TCP_DATA, std::move(m), pending);
    // Queued after the data, so the owner gets the last bytes before the closing record.
    if (ended) QueueClosed(s, pending);
    UpdateInterest(s);
}

// Send lock held. Writes as much of the queue as the system takes, several
// entries per call.
CWNetwork::Flush CWNetwork::WriteQueue(Sock& s) {
    constexpr size_t kMaxIov = 64;
    while (!s.outq.empty()) {
        iovec iov[kMaxIov];
        size_t count = 0;
        for (auto it = s.outq.begin(); it != s.outq.end() && count < kMaxIov; ++it, ++count) {
            // Just the first entry can be partly sent already.
            const size_t skip = count == 0 ? s.outHead : 0;
            iov[count].iov_base = it->data() + skip;
            iov[count].iov_len = it->size() - skip;
        }
        msghdr mh{};
        mh.msg_iov = iov;
        mh.msg_iovlen = count;
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a SIGPIPE, which
        // by default ends the process.
        ssize_t n = sendmsg(s.fd, &mh, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Flush::Waiting;
            return Flush::Failed;
        }
        // Takes the sent bytes off the queue. With entries of 100 and 50 bytes, outHead at 20 and
        // 90 bytes sent, the first entry gives up its remaining 80 and is removed, and outHead
        // becomes 10 in the second.
        size_t left = static_cast<size_t>(n);
        s.outBytes -= left;
        while (left > 0) {
            const size_t rest = s.outq.front().size() - s.outHead;
            if (left < rest) {
                s.outHead += left;
                break;
            }
            left -= rest;
            s.outq.pop_front();
            s.outHead = 0;
        }
        if (n == 0) return Flush::Waiting;
    }
    return Flush::Drained;
}

// Send lock held; takes the state lock.
void CWNetwork::AfterFlush(Sock& s, Flush result, Pending& pending) {
    bool writable = false;
    // The owner is told once, and not until the queue is empty.
    if (result == Flush::Drained && s.wantWritable) {
        s.wantWritable = false;
        writable = true;
    }
    if (result == Flush::Failed) {
        s.outq.clear();
        s.outHead = 0;
        s.outBytes = 0;
    }
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.closed) return;
    if (result == Flush::Failed && !s.dead) SendRefused(s);
    if (writable && !s.dead) Queue(s, WNET_TCP_WRITABLE, pending);
    UpdateInterest(s);
}

// Loop thread, as ReadTcp.
void CWNetwork::ReadUdp(Sock& s, Pending& pending) {
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (s.closed || s.dead || !s.WantsRead()) return;
    }
    std::lock_guard<std::mutex> recvLock(s.recvMu);
    if (s.closed) return;
    std::vector<std::unique_ptr<Message>> got;
    bool failed = false;
    // The size of one datagram does not tell whether more are waiting, so the loop goes on until
    // EAGAIN or 64 reads. The queue limit was tested once, before the batch.
    for (int i = 0; i < kReadsPerWake * 4; ++i) {
        std::unique_ptr<Message> m = NewReadMessage(kSmallReadChunk);
        sockaddr_in from{};
        iovec iov{m->bytes.get(), kSmallReadChunk};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr mh{};
        mh.msg_name = &from;
        mh.msg_namelen = sizeof from;
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        mh.msg_control = control;
        mh.msg_controllen = sizeof control;
        ssize_t n = recvmsg(s.fd, &mh, 0);
        if (n < 0) {
            Recycle(std::move(m));
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // Errors left behind by earlier sends concern those sends only.
            if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) continue;
            failed = true;
            break;
        }
        if (from.sin_family != AF_INET || (mh.msg_flags & MSG_TRUNC) != 0) {
            Recycle(std::move(m));
            continue;
        }
        m->rec.kind = WNET_UDP_DATA;
        m->rec.remoteIp = from.sin_addr.s_addr;
        m->rec.remotePort = ntohs(from.sin_port);
        m->rec.localIp = 0;
        // On a socket bound to no particular address, this control message tells which local
        // address the datagram was sent to.
        for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c != nullptr; c = CMSG_NXTHDR(&mh, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                m->rec.localIp = info.ipi_addr.s_addr;
            }
        }
        if (n > 0) {
            got.push_back(Keep(std::move(m), static_cast<size_t>(n)));
        } else {
            // An empty datagram is a real one, unlike a 0 from recv on TCP, and gets a record
            // without data.
            m->rec.data = nullptr;
            m->rec.length = 0;
            got.push_back(std::move(m));
        }
    }
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.closed || s.dead) {
        for (auto& m : got) Recycle(std::move(m));
        return;
    }
    for (auto& m : got) {
        m->rec.socket = s.handle;
        // Without a control message the bound address has to do.
        if (m->rec.localIp == 0) m->rec.localIp = s.localIp;
        m->rec.localPort = s.localPort;
        Queue(s, std::move(m), pending);
    }
    if (failed) QueueClosed(s, pending);
    UpdateInterest(s);
}

// Runs under the state lock. The result goes through pending rather than straight into the ping
// table, because StartPing takes m_pingMu before a socket's lock and taking it here would reverse
// that order.
void CWNetwork::EndProbe(Sock& s, bool answered, Pending& pending) {
    s.dead = true;
    UpdateInterest(s);
    uint64_t ms = NowMs() - s.startMs;
    // Kept below 0xFFFFFFFF, which GetPingResult returns when there is no result.
    pending.probes.push_back({s.handle, s.probeIp, answered, static_cast<DWORD>(std::min<uint64_t>(ms, 0xFFFFFFFEu))});
    pending.closes.push_back(s.handle);
}

// The shared_ptr keeps the Sock alive even if its owner closes it meanwhile. The first test of the
// flags is made without a lock, so they are tested again under one before the descriptor is used.
void CWNetwork::HandleEvent(DWORD handle, uint32_t events, Pending& pending) {
    auto sp = Find(handle);
    if (!sp) return;
    Sock& s = *sp;
    if (s.closed || s.dead) return;
    switch (s.kind) {
        case Kind::TcpListen: {
            std::lock_guard<std::mutex> lock(s.mu);
            if (!s.closed && !s.dead) AcceptAll(s, pending);
            UpdateInterest(s);
            break;
        }
        case Kind::Tcp:
            if (s.connecting) {
                std::lock_guard<std::mutex> sendLock(s.sendMu);
                std::lock_guard<std::mutex> lock(s.mu);
                if (!s.closed && !s.dead && s.connecting) FinishConnect(s, pending);
                UpdateInterest(s);
                break;
            }
            // A hang-up or error is handled by reading, which yields the data still waiting and
            // then the end or the error.
            if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 || s.sendRefused) ReadTcp(s, pending);
            if ((events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0 && s.outBytes.load() > 0) {
                std::lock_guard<std::mutex> sendLock(s.sendMu);
                if (s.closed) break;
                // ReadTcp may have just ended the socket. Its unsent bytes are dropped under the
                // send lock, and passing Waiting makes AfterFlush do no more than refresh the poll
                // interest.
                if (s.dead) {
                    s.outq.clear();
                    s.outHead = 0;
                    s.outBytes = 0;
                    AfterFlush(s, Flush::Waiting, pending);
                } else if (!s.outq.empty()) {
                    AfterFlush(s, WriteQueue(s), pending);
                }
            }
            break;
        case Kind::Udp:
            ReadUdp(s, pending);
            break;
        case Kind::Probe: {
            std::lock_guard<std::mutex> lock(s.mu);
            if (s.closed || s.dead) break;
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err == EINPROGRESS || err == EALREADY) break;
            // Accepted or refused, the address answered.
            EndProbe(s, err == 0 || err == ECONNREFUSED, pending);
            break;
        }
    }
}

void CWNetwork::Loop() {
    epoll_event evs[64];
    while (!m_stop) {
        int n = epoll_wait(m_epfd, evs, 64, NextTimeout());
        if (m_stop) break;
        Pending pending;
        for (int i = 0; i < n; ++i) {
            if (evs[i].data.u64 == 0) {
                uint64_t v;
                // One read resets the counter and the next fails with EAGAIN, so several wakes
                // collapse into one.
                while (read(m_wakefd, &v, sizeof v) > 0) {
                }
                continue;
            }
            HandleEvent(static_cast<DWORD>(evs[i].data.u64), evs[i].events, pending);
        }
        // Runs after the events, so a connect that finished in this same pass is no longer taken
        // for a late one.
        ExpireDeadlines(pending);
        Finish(pending);
    }
}

// ---- IWNetwork ----

HRESULT CWNetwork::SetProxy(const WNET_PROXY_PARAM* proxy) {
    if (proxy == nullptr) return E_POINTER;
    m_mode = proxy->proxyType;
    return S_OK;
}

HRESULT CWNetwork::GetMode(DWORD* mode) {
    if (mode == nullptr) return E_POINTER;
    *mode = m_mode;
    return S_OK;
}

// Takes over fd, which from here on is closed with the Sock. The local address is read back from
// the system, since a port of 0 lets the system choose one.
DWORD CWNetwork::AddBound(int fd, Kind kind, const GRAIN_NOTIFY* notify) {
    auto s = std::make_shared<Sock>();
    s->kind = kind;
    s->fd = fd;
    if (notify != nullptr) s->notify = *notify;
    LocalAddr(fd, &s->localIp, &s->localPort);
    std::lock_guard<std::mutex> lock(s->mu);
    DWORD h = Insert(s);
    UpdateInterest(*s);
    return h;
}

DWORD CWNetwork::TcpListen(DWORD ip, WORD port, const GRAIN_NOTIFY* notify) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int one = 1;
    // Lets the port be bound again while connections of an earlier listener linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = MakeAddr(ip, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return 0;
    }
    return AddBound(fd, Kind::TcpListen, notify);
}

HRESULT CWNetwork::CloseTcpListen(DWORD socket) { return CloseSock(socket); }

// Returns 0 only when no descriptor could be had. A connect that fails at once still yields a
// handle, with WNET_TCP_CONNECT_FAILED queued on it, and the owner has to close it like one that
// fails later. The notification may arrive before this call has returned the handle.
DWORD CWNetwork::TcpConnect(DWORD ip, WORD port, const GRAIN_NOTIFY* notify, DWORD timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto s = std::make_shared<Sock>();
    s->kind = Kind::Tcp;
    s->fd = fd;
    s->remoteIp = ip;
    s->remotePort = port;
    if (notify != nullptr) s->notify = *notify;
    Pending pending;
    DWORD h;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        h = Insert(s);
        sockaddr_in a = MakeAddr(ip, port);
        int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (rc == 0) {
            LocalAddr(fd, &s->localIp, &s->localPort);
            Queue(*s, WNET_TCP_CONNECTED, pending);
        } else if (errno == EINPROGRESS) {
            s->connecting = true;
        } else {
            s->dead = true;
            Queue(*s, WNET_TCP_CONNECT_FAILED, pending);
        }
        UpdateInterest(*s);
    }
    if (timeoutMs != 0 && s->connecting) AddDeadline(h, NowMs() + timeoutMs);
    Defer(pending);
    return h;
}

HRESULT CWNetwork::SetNotify(DWORD handle, const GRAIN_NOTIFY* notify) {
    if (notify == nullptr) return E_POINTER;
    auto s = Find(handle);
    if (!s) return E_INVALIDARG;
    Pending pending;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        s->notify = *notify;
        // Records already waiting are announced to the new target at once, because the
        // notification for them may have gone to the old one.
        if (!s->inbox.empty()) {
            s->announced = true;
            pending.notes.push_back({s->notify, static_cast<LPARAM>(handle), handle});
        } else {
            // The old target may not have drained to the end: the next record
            // must still reach the new one.
            s->announced = false;
        }
    }
    Defer(pending);
    return S_OK;
}

HRESULT CWNetwork::SetSockNotify(DWORD socket, const GRAIN_NOTIFY* notify) { return SetNotify(socket, notify); }

HRESULT CWNetwork::SetUdpNotify(DWORD socket, const GRAIN_NOTIFY* notify) { return SetNotify(socket, notify); }

HRESULT CWNetwork::PauseRead(DWORD socket, DWORD pause) {
    auto s = Find(socket);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(s->mu);
    // Bytes that arrive during a pause wait in the system's buffer; on TCP, a full buffer makes
    // the peer slow down.
    s->paused = pause != 0;
    UpdateInterest(*s);
    return S_OK;
}

HRESULT CWNetwork::SetSockUserData(DWORD socket, DWORD userData) {
    auto s = Find(socket);
    if (!s) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(s->mu);
    // Take stamps this on records as it hands them out, so it also applies to those already
    // queued.
    s->userData = userData;
    return S_OK;
}

// WNET_SEND_OK means the whole message was sent or queued. WNET_SEND_WOULDBLOCK means none of it
// was taken, and the caller has to send it again once WNET_TCP_WRITABLE arrives.
DWORD CWNetwork::TcpSend(DWORD socket, const void* data, DWORD length) {
    if (data == nullptr || length == 0) return WNET_SEND_INVALID;
    auto s = Find(socket);
    if (!s) return WNET_SEND_ERROR;
    if (s->kind != Kind::Tcp) return WNET_SEND_INVALID;
    const BYTE* p = static_cast<const BYTE*>(data);
    Pending pending;
    DWORD result = WNET_SEND_OK;
    {
        std::lock_guard<std::mutex> sendLock(s->sendMu);
        if (s->closed || s->dead || s->sendRefused) return WNET_SEND_ERROR;
        Flush flushed = Flush::Waiting;
        bool drained = false;
        if (!s->connecting && !s->outq.empty()) {
            // Whatever the system takes of the queue now need not wait for
            // the loop thread; an empty queue lets this send go straight out.
            flushed = WriteQueue(*s);
            drained = flushed == Flush::Drained;
        }
        size_t taken = 0;
        if (flushed == Flush::Failed) {
            result = WNET_SEND_ERROR;
        } else if (s->outq.empty() && !s->connecting) {
            // Reached with an empty queue; otherwise these bytes would overtake those still
            // waiting.
            while (taken < length) {
                ssize_t n = send(s->fd, p + taken, length - taken, MSG_NOSIGNAL);
                if (n > 0) {
                    taken += static_cast<size_t>(n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    break;
                } else {
                    result = WNET_SEND_ERROR;
                    break;
                }
            }
        } else if (!s->outq.empty() && s->outBytes.load() + length > s->sendQueueLimit.load()) {
            // With a limit of 1000 and 900 bytes queued, a send of 200 is refused. An empty queue
            // takes a message of whatever size, so one larger than the limit still gets through.
            s->wantWritable = true;
            result = WNET_SEND_WOULDBLOCK;
        }
        // Also reached while connecting, when nothing was taken: the whole message then waits for
        // FinishConnect.
        if (result == WNET_SEND_OK && taken < length) {
            // Only the part the system did not take is copied.
            s->outq.emplace_back(p + taken, p + length);
            s->outBytes += length - taken;
        }
        if (result == WNET_SEND_ERROR) {
            s->outq.clear();
            s->outHead = 0;
            s->outBytes = 0;
        }
        bool writable = false;
        // This call emptied the queue itself, so the loop thread has nothing left to flush and
        // would not queue the record the owner was promised.
        if (drained && s->wantWritable && result == WNET_SEND_OK && s->outq.empty()) {
            s->wantWritable = false;
            writable = true;
        }
        std::lock_guard<std::mutex> lock(s->mu);
        if (s->closed) return WNET_SEND_ERROR;
        if (result == WNET_SEND_ERROR && !s->dead) SendRefused(*s);
        if (writable) Queue(*s, WNET_TCP_WRITABLE, pending);
        UpdateInterest(*s);
    }
    Defer(pending);
    return result;
}

GRAIN_MSG* CWNetwork::Take(DWORD handle) {
    auto s = Find(handle);
    if (!s) return nullptr;
    std::unique_ptr<Message> m;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        if (s->inbox.empty()) {
            // Cleared under the same lock that found the inbox empty, so a record queued right
            // after this is announced anew.
            s->announced = false;
            return nullptr;
        }
        m = std::move(s->inbox.front());
        s->inbox.pop_front();
        s->inboxBytes -= m->rec.length;
        m->rec.userData = s->userData;
        // Removing bytes may bring the inbox back under its limit, and reading then starts again.
        UpdateInterest(*s);
    }
    // The address stays the same when the unique_ptr moves into m_lent, and it is the key by which
    // GiveBack finds the message.
    GRAIN_MSG* rec = &m->rec;
    std::lock_guard<std::mutex> lock(m_lentMu);
    m_lent.emplace(rec, std::move(m));
    return rec;
}

// The pointer is looked up and not followed, so one that is not on loan gets E_INVALIDARG.
HRESULT CWNetwork::GiveBack(GRAIN_MSG* msg) {
    if (msg == nullptr) return E_POINTER;
    std::unique_ptr<Message> m;
    {
        std::lock_guard<std::mutex> lock(m_lentMu);
        auto it = m_lent.find(msg);
        if (it == m_lent.end()) return E_INVALIDARG;
        m = std::move(it->second);
        m_lent.erase(it);
    }
    Recycle(std::move(m));
    return S_OK;
}

GRAIN_MSG* CWNetwork::GetTcpMessage(DWORD socket) { return Take(socket); }

// The socket is not needed, so a record can be given back after its socket was closed.
HRESULT CWNetwork::ReleaseTcpMessage(DWORD /*socket*/, GRAIN_MSG* msg) { return GiveBack(msg); }

GRAIN_MSG* CWNetwork::GetUdpMessage(DWORD socket) { return Take(socket); }

HRESULT CWNetwork::ReleaseUdpMessage(DWORD /*socket*/, GRAIN_MSG* msg) { return GiveBack(msg); }

HRESULT CWNetwork::SetOption(DWORD handle, DWORD option, const void* value, DWORD* length) {
    if (value == nullptr || length == nullptr || *length < sizeof(DWORD)) return E_INVALIDARG;
    DWORD v;
    // Copied bytewise, so value need not be aligned for a DWORD.
    std::memcpy(&v, value, sizeof v);
    auto s = Find(handle);
    if (!s) return E_FAIL;
    std::lock_guard<std::mutex> lock(s->mu);
    if (s->closed || s->fd < 0) return E_FAIL;
    switch (option) {
        case WNET_OPT_SNDBUF:
        case WNET_OPT_RCVBUF: {
            // A value above INT_MAX would not fit the int that setsockopt takes.
            int iv = v > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(v);
            int name = option == WNET_OPT_SNDBUF ? SO_SNDBUF : SO_RCVBUF;
            return setsockopt(s->fd, SOL_SOCKET, name, &iv, sizeof iv) == 0 ? S_OK : E_FAIL;
        }
        case WNET_OPT_SENDQUEUE:
            // This limit is atomic because TcpSend reads it under the send lock, not under the
            // state lock held here.
            s->sendQueueLimit = v;
            return S_OK;
        case WNET_OPT_RECVQUEUE:
            s->recvQueueLimit = v;
            // A higher limit may let a held-back socket read again.
            UpdateInterest(*s);
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

HRESULT CWNetwork::GetOption(DWORD handle, DWORD option, void* value, DWORD* length) {
    if (length == nullptr) return E_INVALIDARG;
    // With no buffer, or one too small, the caller learns the size it needs from length.
    if (value == nullptr || *length < sizeof(DWORD)) {
        *length = sizeof(DWORD);
        return E_INVALIDARG;
    }
    auto s = Find(handle);
    if (!s) return E_FAIL;
    DWORD v = 0;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        if (s->closed || s->fd < 0) return E_FAIL;
        switch (option) {
            case WNET_OPT_SNDBUF:
            case WNET_OPT_RCVBUF: {
                int iv = 0;
                socklen_t len = sizeof iv;
                int name = option == WNET_OPT_SNDBUF ? SO_SNDBUF : SO_RCVBUF;
                if (getsockopt(s->fd, SOL_SOCKET, name, &iv, &len) != 0) return E_FAIL;
                // The system reports twice what was asked for (its own overhead).
                v = static_cast<DWORD>(iv / 2);
                break;
            }
            case WNET_OPT_SENDQUEUE:
                v = static_cast<DWORD>(s->sendQueueLimit);
                break;
            case WNET_OPT_RECVQUEUE:
                v = static_cast<DWORD>(s->recvQueueLimit);
                break;
            case WNET_OPT_LOCALPORT:
                v = s->localPort;
                break;
            default:
                return E_INVALIDARG;
        }
    }
    std::memcpy(value, &v, sizeof v);
    *length = sizeof v;
    return S_OK;
}

HRESULT CWNetwork::SetTcpOption(DWORD socket, DWORD option, const void* value, DWORD* length) {
    return SetOption(socket, option, value, length);
}

HRESULT CWNetwork::GetTcpOption(DWORD socket, DWORD option, void* value, DWORD* length) {
    return GetOption(socket, option, value, length);
}

HRESULT CWNetwork::SetUdpOption(DWORD socket, DWORD option, const void* value, DWORD* length) {
    return SetOption(socket, option, value, length);
}

HRESULT CWNetwork::GetUdpOption(DWORD socket, DWORD option, void* value, DWORD* length) {
    return GetOption(socket, option, value, length);
}

HRESULT CWNetwork::CloseTcp(DWORD socket) { return CloseSock(socket); }

DWORD CWNetwork::CreateUdp(DWORD ip, WORD port, DWORD /*flag*/, const GRAIN_NOTIFY* notify) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int one = 1;
    // Makes recvmsg deliver the control message from which ReadUdp takes the local address.
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    sockaddr_in a = MakeAddr(ip, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return 0;
    }
    return AddBound(fd, Kind::Udp, notify);
}

// Datagrams are not queued: WNET_SEND_WOULDBLOCK means this one was not sent, and no record tells
// when to try again.
DWORD CWNetwork::UdpSend(DWORD socket, const void* data, DWORD length, DWORD ip, WORD port) {
    if (data == nullptr || length == 0 || length > kMaxDatagram || ip == 0 || port == 0) return WNET_SEND_INVALID;
    auto s = Find(socket);
    if (!s) return WNET_SEND_ERROR;
    if (s->kind != Kind::Udp) return WNET_SEND_INVALID;
    std::lock_guard<std::mutex> sendLock(s->sendMu);
    if (s->closed || s->dead) return WNET_SEND_ERROR;
    sockaddr_in a = MakeAddr(ip, port);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = sendto(s->fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (n >= 0) return WNET_SEND_OK;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return WNET_SEND_WOULDBLOCK;
        if (errno == EMSGSIZE) return WNET_SEND_INVALID;
        // An error left over from an earlier datagram: try this one again.
        if (errno == ECONNREFUSED) continue;
        return WNET_SEND_ERROR;
    }
    return WNET_SEND_ERROR;
}

HRESULT CWNetwork::CloseUdp(DWORD socket) { return CloseSock(socket); }

// Times a TCP connect to kPingPort; a refusal counts as an answer, since it came back from the
// address. One probe runs per address at a time, and a call made meanwhile adds its target to the
// list without starting another.
HRESULT CWNetwork::StartPing(DWORD ip, const GRAIN_NOTIFY* notify) {
    Pending pending;
    HRESULT hr = S_OK;
    DWORD probe = 0;
    {
        std::lock_guard<std::mutex> lock(m_pingMu);
        PingEntry& e = m_pings[ip];
        if (notify != nullptr) {
            bool known = false;
            for (const GRAIN_NOTIFY& n : e.notifies) known = known || SameTarget(n, *notify);
            if (!known) e.notifies.push_back(*notify);
        }
        if (e.probe != 0) return S_OK;
        e.hasResult = false;
        ++e.sent;
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return E_FAIL;
        uint64_t start = NowMs();
        sockaddr_in a = MakeAddr(ip, kPingPort);
        int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The outcome is known at once, so neither a Sock nor a deadline is needed.
        if (rc == 0 || errno == ECONNREFUSED) {
            close(fd);
            e.hasResult = true;
            e.ms = static_cast<DWORD>(NowMs() - start);
            ++e.answered;
            for (const GRAIN_NOTIFY& n : e.notifies) pending.notes.push_back({n, static_cast<LPARAM>(ip), 0});
        } else if (errno == EINPROGRESS) {
            auto s = std::make_shared<Sock>();
            s->kind = Kind::Probe;
            s->fd = fd;
            s->probeIp = ip;
            s->startMs = start;
            // Held until the handle is stored and the socket registered, with m_pingMu outside it;
            // Finish needs m_pingMu too and so cannot look for this probe before e.probe is set.
            std::lock_guard<std::mutex> sockLock(s->mu);
            probe = e.probe = Insert(s);
            UpdateInterest(*s);
        } else {
            close(fd);
            hr = E_FAIL;
        }
    }
    // If the probe has already ended by now, the deadline finds no socket and is skipped.
    if (probe != 0) AddDeadline(probe, NowMs() + kPingTimeoutMs);
    Defer(pending);
    return hr;
}

// Gives E_PENDING while a probe is out and E_FAIL when there is neither a result nor a running
// probe. The counters are filled in either way, with 0 for an unknown address.
HRESULT CWNetwork::GetPingResult(DWORD ip, DWORD* sent, DWORD* answered, DWORD* ms) {
    std::lock_guard<std::mutex> lock(m_pingMu);
    auto it = m_pings.find(ip);
    if (sent != nullptr) *sent = it != m_pings.end() ? it->second.sent : 0;
    if (answered != nullptr) *answered = it != m_pings.end() ? it->second.answered : 0;
    if (it == m_pings.end() || !it->second.hasResult) {
        if (ms != nullptr) *ms = 0xFFFFFFFFu;
        return it != m_pings.end() && it->second.probe != 0 ? E_PENDING : E_FAIL;
    }
    if (ms != nullptr) *ms = it->second.ms;
    return S_OK;
}

// A null notify removes all targets of the address. Once none is left the entry goes too, with its
// counters, so the next StartPing counts from 1 again.
HRESULT CWNetwork::StopPing(DWORD ip, const GRAIN_NOTIFY* notify) {
    DWORD probe = 0;
    {
        std::lock_guard<std::mutex> lock(m_pingMu);
        auto it = m_pings.find(ip);
        if (it == m_pings.end()) return S_FALSE;
        auto& list = it->second.notifies;
        for (auto n = list.begin(); n != list.end();) {
            n = (notify == nullptr || SameTarget(*n, *notify)) ? list.erase(n) : std::next(n);
        }
        if (!list.empty()) return S_OK;
        probe = it->second.probe;
        m_pings.erase(it);
    }
    // A result already on its way finds no matching entry in Finish and is dropped.
    if (probe != 0) CloseSock(probe);
    return S_OK;
}

}  // namespace nexel32
