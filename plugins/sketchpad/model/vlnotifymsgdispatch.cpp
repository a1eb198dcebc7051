/*
 * Queues notifications under a lock and hands them out one per Dispatch call, until some listener
 * claims the message by returning true. The lock covers the queue but not the listener list.
 */
#include "vlnotifymsgdispatch.h"

#include <algorithm>

namespace velmora {

void CVLNotifyMsgDispatch::Post(int docId, int type, int64_t p1, int64_t p2) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.push_back({docId, type, p1, p2});
}

void CVLNotifyMsgDispatch::AddListener(INotifyMessageListener* listener) {
    if (!listener) return;
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CVLNotifyMsgDispatch::RemoveListener(INotifyMessageListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CVLNotifyMsgDispatch::Dispatch(INotifyMessageListener* first) {
    WBNotifyMsg msg;
    {
        // The lock is held just long enough to take one message. std::mutex is not recursive, so a
        // listener that posts from inside OnNotifyMessage would deadlock if Dispatch still held
        // it.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_queue.empty()) return;
        msg = m_queue.front();
        m_queue.pop_front();
    }
    if (first && first->OnNotifyMessage(msg)) return;
    // A listener may remove itself or another while the message travels: walk
    // a copy, skipping those that left.
    const std::vector<INotifyMessageListener*> listeners = m_listeners;
    for (INotifyMessageListener* l : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end()) continue;
        if (l->OnNotifyMessage(msg)) return;
    }
}

}  // namespace velmora
