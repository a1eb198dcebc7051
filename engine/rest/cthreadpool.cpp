/*
 * Starts a fixed number of threads that sleep until Stop() sets the flag, wakes and joins them.
 * The destructor calls Stop() again, which then finds no workers.
 */
#include "rest/cthreadpool.h"

CThreadPool::CThreadPool(unsigned short count) {
    m_workers.reserve(count);
    for (unsigned short i = 0; i < count; ++i) m_workers.emplace_back([this] { Run(); });
}

CThreadPool::~CThreadPool() { Stop(); }

void CThreadPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        if (t.joinable()) t.join();
    m_workers.clear();
}

void CThreadPool::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stop; });
}
