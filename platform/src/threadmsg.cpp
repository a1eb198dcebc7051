/*
 * Gives each thread a message queue and lets a thread sleep until an event is set, a message
 * arrives or time runs out. Queues are found through a table from thread id to Waiter; a thread
 * enters it on its first use of a queue function and leaves it at exit. An event wakes threads in
 * two ways: through its own condition variable for Wait, and through the Waiters listed with it
 * for MsgWaitForEvent.
 */
#include "platform/threadmsg.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <unordered_map>

namespace platform {

// One thread's message queue; also what an event wakes when the thread waits
// on both.
class Waiter {
public:
    std::mutex mu;
    std::condition_variable cv;
    std::deque<MSG> queue;
    bool woken = false;

    // Callers hold a reference, so the notification may follow the unlock
    // (the woken thread then does not block on the lock still held).
    void wake() {
        {
            std::lock_guard<std::mutex> lk(mu);
            woken = true;
        }
        cv.notify_all();
    }
};

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<DWORD> g_nextThreadId{1};

std::mutex g_registryMu;
std::unordered_map<DWORD, std::shared_ptr<Waiter>>& registry() {
    // Never destroyed, so a ThreadState destructor that runs late in process exit still finds the
    // table.
    static auto* r = new std::unordered_map<DWORD, std::shared_ptr<Waiter>>();
    return *r;
}

struct ThreadState {
    DWORD id = 0;
    std::shared_ptr<Waiter> queue;
    // Takes the id out of the table, after which PostThreadMessage returns FALSE for it; a poster
    // that already holds the Waiter keeps it alive.
    ~ThreadState() {
        if (queue) {
            std::lock_guard<std::mutex> lk(g_registryMu);
            registry().erase(id);
        }
    }
};

thread_local ThreadState t_state;

std::shared_ptr<Waiter> ownQueue() {
    EnsureThreadQueue();
    return t_state.queue;
}

bool matches(const MSG& m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi); }

Clock::time_point deadlineFor(DWORD ms) {
    if (ms == INFINITE) return Clock::time_point::max();
    return Clock::now() + std::chrono::milliseconds(ms);
}

template <class Pred>
bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lk, Clock::time_point dl, Pred pred) {
    // An endless wait does not hand the extreme time point to wait_until, where clock arithmetic
    // could overflow.
    if (dl == Clock::time_point::max()) {
        cv.wait(lk, pred);
        return true;
    }
    return cv.wait_until(lk, dl, pred);
}

}  // namespace

DWORD CurrentThreadId() {
    if (t_state.id == 0) t_state.id = g_nextThreadId.fetch_add(1);
    return t_state.id;
}

// Until a thread has been through here, posts to its id return FALSE.
void EnsureThreadQueue() {
    if (t_state.queue) return;
    DWORD id = CurrentThreadId();
    auto q = std::make_shared<Waiter>();
    {
        std::lock_guard<std::mutex> lk(g_registryMu);
        registry()[id] = q;
    }
    t_state.queue = std::move(q);
}

// TRUE means queued, not handled: the target may exit between the lookup and the push, and the
// shared pointer then only keeps the queue alive.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Waiter> q;
    {
        std::lock_guard<std::mutex> lk(g_registryMu);
        auto it = registry().find(threadId);
        if (it == registry().end()) return FALSE;
        q = it->second;
    }
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    {
        std::lock_guard<std::mutex> lk(q->mu);
        q->queue.push_back(m);
    }
    q->cv.notify_all();
    return TRUE;
}

// Takes the first match and leaves the order of the rest alone. Unlike GetMessage it returns TRUE
// for WM_QUIT as well.
BOOL PeekMessage(MSG* msg, bool remove, UINT filterMin, UINT filterMax) {
    auto q = ownQueue();
    std::lock_guard<std::mutex> lk(q->mu);
    for (auto it = q->queue.begin(); it != q->queue.end(); ++it) {
        if (!matches(*it, filterMin, filterMax)) continue;
        if (msg) *msg = *it;
        if (remove) q->queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessage(MSG* msg) {
    auto q = ownQueue();
    std::unique_lock<std::mutex> lk(q->mu);
    q->cv.wait(lk, [&] { return !q->queue.empty(); });
    MSG m = q->queue.front();
    q->queue.pop_front();
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

size_t PendingMessageCount() {
    auto q = ownQueue();
    std::lock_guard<std::mutex> lk(q->mu);
    return q->queue.size();
}

DWORD MsgWaitForEvent(Event& event, DWORD ms) {
    auto q = ownQueue();
    // Listed before the first check, so a Set() that comes after the check finds this queue in its
    // copy of the list.
    event.addWaiter(q);
    const auto dl = deadlineFor(ms);
    DWORD result = WAIT_TIMEOUT;
    {
        std::unique_lock<std::mutex> lk(q->mu);
        // The event is checked while holding the queue lock: a Set() that
        // comes after the check must take this lock to wake us, so no
        // wake-up is lost.
        auto ready = [&] {
            std::lock_guard<std::mutex> elk(event.m_mu);
            // The event comes before the messages when both are ready. A message is only reported
            // here and stays queued.
            if (event.m_state) {
                event.consumeLocked();
                result = WAIT_OBJECT_0;
                return true;
            }
            if (!q->queue.empty()) {
                result = WAIT_OBJECT_0 + 1;
                return true;
            }
            return false;
        };
        if (!waitUntil(q->cv, lk, dl, ready)) result = WAIT_TIMEOUT;
        q->woken = false;
    }
    event.removeWaiter(q);
    return result;
}

Event::Event(bool manualReset, bool initialState) : m_manual(manualReset), m_state(initialState) {}

Event::~Event() = default;

bool Event::consumeLocked() {
    if (!m_state) return false;
    // An auto-reset event lets one waiter through; the others that Set() woke find m_state false
    // and sleep on.
    if (!m_manual) m_state = false;
    return true;
}

void Event::Set() {
    std::vector<std::weak_ptr<Waiter>> waiters;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_state = true;
        waiters = m_waiters;
        m_cv.notify_all();
    }
    // Woken after m_mu is released: MsgWaitForEvent takes the queue lock first and m_mu second, so
    // holding m_mu here while wake() takes the queue lock could deadlock.
    for (auto& w : waiters) {
        if (auto s = w.lock()) s->wake();
    }
}

void Event::Reset() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_state = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_state;
}

DWORD Event::Wait(DWORD ms) {
    std::unique_lock<std::mutex> lk(m_mu);
    bool ok = waitUntil(m_cv, lk, deadlineFor(ms), [&] { return m_state; });
    if (!ok) return WAIT_TIMEOUT;
    consumeLocked();
    return WAIT_OBJECT_0;
}

void Event::addWaiter(const std::shared_ptr<Waiter>& w) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_waiters.push_back(w);
}

void Event::removeWaiter(const std::shared_ptr<Waiter>& w) {
    std::lock_guard<std::mutex> lk(m_mu);
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        auto s = it->lock();
        if (!s || s == w)
            it = m_waiters.erase(it);
        else
            ++it;
    }
}

DWORD GetTickCount() {
    using namespace std::chrono;
    // Time counts from the first call, which returns about 1000. A 32-bit DWORD wraps after about
    // 49.7 days, so compare times by subtraction.
    static const auto start = steady_clock::now();
    // Start at a non-zero value so that 0 never looks like "no time yet".
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count() + 1000);
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
