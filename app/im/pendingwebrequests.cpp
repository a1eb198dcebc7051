#include "im/pendingwebrequests.h"

#include <QTimer>

PendingWebRequests::PendingWebRequests() = default;

PendingWebRequests::~PendingWebRequests() = default;

void PendingWebRequests::add(uint32_t taskId, int timeoutMs, std::function<void()> onTimeout) {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [this, taskId, onTimeout = std::move(onTimeout)] {
        // Forget the request before telling anyone: the callback may post anew.
        if (take(taskId)) onTimeout();
    });
    timer->start(timeoutMs > 0 ? timeoutMs : 0);
    m_pending[taskId] = std::move(timer);
}

bool PendingWebRequests::take(uint32_t taskId) {
    auto it = m_pending.find(taskId);
    if (it == m_pending.end()) return false;
    // The timer may be the one whose signal is running: delete it later.
    QTimer* timer = it->second.release();
    timer->stop();
    timer->deleteLater();
    m_pending.erase(it);
    return true;
}

void PendingWebRequests::clear() {
    while (!m_pending.empty()) take(m_pending.begin()->first);
}
