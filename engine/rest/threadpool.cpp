/*
 * Runs queued tasks on a fixed set of threads, first in, first out. The workers share one queue
 * under m_lock and sleep on m_condition; the destructor stops and joins them.
 */
#include "rest/threadpool.h"

CThreadPool::CThreadPool(uint16_t threadCount) {
    const uint16_t count = threadCount == 0 ? 1 : threadCount;
    // Set before the threads start, because a worker may take a task and lower the count at once.
    m_idleCount = count;
    CreatePool(count);
}

CThreadPool::~CThreadPool() {
    {
        // Under the lock: a worker between its check and its wait would
        // otherwise miss the wake-up and never return.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_condition.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) worker.join();
    }
}

void CThreadPool::CreatePool(uint16_t threadCount) {
    m_workers.reserve(threadCount);
    for (uint16_t i = 0; i < threadCount; ++i) m_workers.emplace_back([this]() { WorkerLoop(); });
}

void CThreadPool::WorkerLoop() {
    while (!m_stop.load()) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_condition.wait(lock, [this]() { return m_stop.load() || !m_tasks.empty(); });
            // When stopping, an empty queue ends the worker here; otherwise it runs one more task
            // and leaves through the loop condition.
            if (m_stop.load() && m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop();
        }
        --m_idleCount;
        // Runs without m_lock, so other workers can take tasks meanwhile. A task must not throw:
        // an exception leaving a thread function ends the process.
        task();
        ++m_idleCount;
    }
}
