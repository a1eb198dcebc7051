// A fixed set of worker threads with one shared FIFO queue. The REST actions
// commit each exchange here. Built, used and destroyed from any thread except
// one of its own workers; Commit is safe from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <type_traits>
#include <vector>

class CThreadPool {
public:
    // A count of 0 would leave committed tasks waiting for ever: one worker is
    // started instead.
    explicit CThreadPool(uint16_t threadCount = 4);
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // Queues the bound call. The handle is empty (no shared state) when the
    // pool is stopping; callers check valid() before waiting.
    template <class F, class... Args>
    auto Commit(F&& f, Args&&... args) -> std::future<std::invoke_result_t<F, Args...>> {
        using R = std::invoke_result_t<F, Args...>;
        auto task =
            std::make_shared<std::packaged_task<R()>>(std::bind(std::forward<F>(f), std::forward<Args>(args)...));
        std::future<R> handle;
        {
            // Checked under the lock: a task queued once the workers have
            // drained the queue and left would never run.
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_stop.load()) {
                handle = task->get_future();
                m_tasks.emplace([task]() { (*task)(); });
            }
        }
        m_condition.notify_one();
        return handle;
    }

    int GetIdlThreadNum() const { return m_idleCount.load(); }

private:
    void CreatePool(uint16_t threadCount);
    void WorkerLoop();

    std::vector<std::thread> m_workers;
    std::queue<std::function<void()>> m_tasks;
    std::mutex m_lock;
    std::condition_variable m_condition;
    std::atomic<bool> m_stop{false};
    std::atomic<uint16_t> m_idleCount{0};
};
