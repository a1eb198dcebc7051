/*
 * Gives a component a message window built on a Qt object: what is posted to it is queued as a Qt
 * event and then handed to OnMessage, or run as a task, on the thread of the window object.
 * Creation ties together the object that receives events and timers, a handle through which posts
 * travel, and a broadcast receiver that posts through the same handle. The handle stays in a
 * static table after the window is gone, and its mutex orders posting against detaching. Timers
 * bypass the handle and work on the window object directly.
 */
#include "conference/notifywnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/broadcast.h"

namespace {

// Posted messages below QEvent::User travel under one registered type.
QEvent::Type LowMessageType() {
    // registerEventType hands out a new number at each call, so the static keeps one for the whole
    // process.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type TaskType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A number in Qt's user range, 1000 to 65535, becomes the event type itself: 1024 stays 1024,
// while WM_TIMER (275) goes under the shared low type. The two registered types are excepted so
// that a posted message never takes on the type of a task.
QEvent::Type TypeOf(UINT message) {
    if (message >= static_cast<UINT>(QEvent::User) && message <= static_cast<UINT>(QEvent::MaxUser) &&
        message != static_cast<UINT>(LowMessageType()) && message != static_cast<UINT>(TaskType()))
        return static_cast<QEvent::Type>(message);
    return LowMessageType();
}

// Keeps the original message number beside the Qt type, because several numbers can share the low
// type and OnMessage needs the real one.
class CNotifyEvent : public QEvent {
public:
    CNotifyEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(TypeOf(message)), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

class CTaskEvent : public QEvent {
public:
    explicit CTaskEvent(std::function<void()> task) : QEvent(TaskType()), m_task(std::move(task)) {}
    std::function<void()> m_task;
};

}  // namespace

// The window proper: takes the posted events and timers on its thread.
class CNotifyWindowObject : public QObject {
public:
    explicit CNotifyWindowObject(CNotifyWnd* owner) : m_owner(owner) {}

    bool event(QEvent* e) override {
        if (auto* task = dynamic_cast<CTaskEvent*>(e)) {
            Q_ASSERT(QThread::currentThread() == thread());
            // Calling an empty std::function throws, so an empty task is skipped and still counts
            // as handled.
            if (task->m_task) task->m_task();
            return true;
        }
        if (auto* message = dynamic_cast<CNotifyEvent*>(e)) {
            Q_ASSERT(QThread::currentThread() == thread());
            m_owner->OnMessage(message->m_message, message->m_wParam, message->m_lParam);
            return true;
        }
        return QObject::event(e);
    }

    UINT SetTimer(UINT id, UINT ms) {
        QTimer*& timer = m_timers[id];
        if (!timer) {
            timer = new QTimer(this);
            // Connected once, when the timer is created: connecting again at each SetTimer would
            // deliver every timeout several times.
            QObject::connect(timer, &QTimer::timeout, this, [this, id] {
                Q_ASSERT(QThread::currentThread() == thread());
                m_owner->OnMessage(WM_TIMER, id, 0);
            });
        }
        // Starting a running timer restarts it, so a second SetTimer with the same id replaces the
        // interval.
        timer->start(static_cast<int>(ms));
        return id;
    }

    BOOL KillTimer(UINT id) {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return FALSE;
        delete it->second;
        m_timers.erase(it);
        return TRUE;
    }

    bool IsTimerRunning(UINT id) const {
        auto it = m_timers.find(id);
        return it != m_timers.end() && it->second->isActive();
    }

private:
    CNotifyWnd* m_owner;
    std::map<UINT, QTimer*> m_timers;  // children of this object
};

// What a component holds: it outlives the window, and after the window is
// gone a post is refused.
class CNotifyWndHandle : public IGrainMessageWindow {
public:
    BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return Post(new CNotifyEvent(message, wParam, lParam));
    }

    // Takes over the event in both outcomes: it is deleted here when refused.
    BOOL Post(QEvent* e) {
        // The lock is held through postEvent, so Detach cannot slip in between the null test and
        // the post and leave a deleted object as the target.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_target) {
            delete e;
            return FALSE;
        }
        QCoreApplication::postEvent(m_target, e);  // Qt owns the event from here
        return TRUE;
    }

    void Attach(QObject* target) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_target = target;
    }

    void Detach() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_target = nullptr;
    }

    // Entries are not removed while the program runs, which keeps the pointer valid for a
    // component that still holds it after the window is destroyed.
    static CNotifyWndHandle* Make() {
        static std::mutex tableLock;
        static std::deque<std::unique_ptr<CNotifyWndHandle>> table;
        std::lock_guard<std::mutex> lock(tableLock);
        table.push_back(std::make_unique<CNotifyWndHandle>());
        return table.back().get();
    }

private:
    std::mutex m_lock;
    QObject* m_target = nullptr;
};

CNotifyWnd::CNotifyWnd() = default;

CNotifyWnd::~CNotifyWnd() { DestroyNotifyWnd(); }

// The object belongs to the thread that calls this, so messages, tasks and timers run there. A
// second call while a window exists returns 0 and changes nothing.
int CNotifyWnd::CreateNotifyWnd(HWND, const std::u16string& className) {
    if (m_pWindow) return 0;
    m_pWindow = new CNotifyWindowObject(this);
    m_pWindow->setObjectName(QString::fromStdU16String(className));
    m_pHandle = CNotifyWndHandle::Make();
    m_pHandle->Attach(m_pWindow);
    // A top-level window: it hears what the system broadcasts (device changes).
    CNotifyWndHandle* handle = m_pHandle;
    // The lambda captures the handle and not this, so a late broadcast is refused by the handle.
    m_broadcast = platform::AddBroadcastReceiver(
        [handle](UINT message, WPARAM wParam, LPARAM lParam) { handle->PostMessage(message, wParam, lParam); });
    return 1;
}

void CNotifyWnd::DestroyNotifyWnd() {
    if (!m_pWindow) return;
    platform::RemoveBroadcastReceiver(m_broadcast);
    m_broadcast = 0;
    m_pHandle->Detach();  // no post reaches the window from here on
    delete m_pWindow;     // drops what was queued for it
    m_pWindow = nullptr;
    m_pHandle = nullptr;
}

// The window handle given out is the posting handle, not the Qt object.
HWND CNotifyWnd::GetNotifyWnd() const { return m_pHandle ? static_cast<IGrainMessageWindow*>(m_pHandle) : nullptr; }

int CNotifyWnd::OnMessage(UINT, WPARAM, LPARAM) { return 0; }

BOOL CNotifyWnd::PostNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pHandle ? m_pHandle->PostMessage(message, wParam, lParam) : FALSE;
}

BOOL CNotifyWnd::PostTask(std::function<void()> task) {
    return m_pHandle ? m_pHandle->Post(new CTaskEvent(std::move(task))) : FALSE;
}

// Id 0 is refused because 0 is the failure result. Call it on the window's thread, since a QTimer
// cannot be started from another one.
UINT CNotifyWnd::SetTimer(UINT id, UINT ms) { return m_pWindow && id ? m_pWindow->SetTimer(id, ms) : 0; }

BOOL CNotifyWnd::KillTimer(UINT id) { return m_pWindow ? m_pWindow->KillTimer(id) : FALSE; }

bool CNotifyWnd::IsTimerRunning(UINT id) const { return m_pWindow && m_pWindow->IsTimerRunning(id); }

bool CNotifyWnd::IsWindowThread() const { return m_pWindow && QThread::currentThread() == m_pWindow->thread(); }
