// The notification queue and listener registry behind IWhiteBoard::PostNotify.
//
// Thread: posting from any thread (the queue is locked); listeners are added,
// removed and called on the GUI thread.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "wbmodel/ipage.h"

namespace velmora {

class CVLNotifyMsgDispatch {
public:
    virtual ~CVLNotifyMsgDispatch() = default;

    // Takes the oldest message; `first`, then each listener in registration
    // order, until one returns true.
    virtual void Dispatch(INotifyMessageListener* first);
    virtual void AddListener(INotifyMessageListener* listener);
    virtual void RemoveListener(INotifyMessageListener* listener);
    virtual void Post(int docId, int type, int64_t p1, int64_t p2);

private:
    std::vector<INotifyMessageListener*> m_listeners;
    std::deque<WBNotifyMsg> m_queue;
    std::mutex m_lock;
};

}  // namespace velmora
