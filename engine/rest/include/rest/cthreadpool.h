// CThreadPool: the REST requests' workers. Until the REST client lands the
// workers only wait; they stop and are joined when the pool is destroyed.
//
// Thread: create and destroy on one thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CThreadPool {
public:
    explicit CThreadPool(unsigned short count);
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    size_t WorkerCount() const { return m_workers.size(); }
    // Stops and joins the workers; a second call does nothing.
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
