/*
 * Runs queued file jobs one by one on a single thread and posts each result to the transfer's
 * queue. The list is kept sorted by priority, so the thread takes the front task, and callers
 * steer it by moving tasks. A task leaves the list only after its job ends, just before its result
 * is posted.
 */
#include "filetaskthread.h"

#include "gzipjob.h"

namespace kvreelplay {

namespace {
// How long an idle job thread waits before it looks at its list again.
constexpr DWORD kIdlePollMs = 20;
}  // namespace

// RunJob is pure here, so the derived destructors stop the thread themselves before their part of
// the object is gone.
CFileTaskThread::~CFileTaskThread() { StopTasks(); }

// The caller holds m_lock. Equal priorities keep their arrival order: a new 99 in the list 100,
// 99, -1 goes third.
void CFileTaskThread::InsertLocked(FileTask task) {
    auto it = m_tasks.begin();
    while (it != m_tasks.end() && it->priority >= task.priority) ++it;
    m_tasks.insert(it, std::move(task));
}

int CFileTaskThread::AddTask(int32_t index, const std::string& source, const std::string& destination,
                             int32_t priority) {
    GRAINLIB::WAutoLock lock(&m_lock);
    m_tasks.remove_if([index](const FileTask& t) { return t.index == index; });
    FileTask task;
    task.index = index;
    task.priority = priority;
    task.source = source;
    task.destination = destination;
    InsertLocked(std::move(task));
    return 1;
}

int CFileTaskThread::SetTaskPriority(int32_t index, int32_t priority) {
    GRAINLIB::WAutoLock lock(&m_lock);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->index != index) continue;
        // An unchanged priority leaves the task where it is instead of moving it behind its
        // equals.
        if (it->priority != priority) {
            FileTask task = std::move(*it);
            m_tasks.erase(it);
            task.priority = priority;
            InsertLocked(std::move(task));
        }
        return 1;
    }
    return 0;
}

void CFileTaskThread::RemoveTask(int32_t index) {
    GRAINLIB::WAutoLock lock(&m_lock);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->index == index) {
            m_tasks.erase(it);
            return;
        }
    }
}

size_t CFileTaskThread::TaskCount() {
    GRAINLIB::WAutoLock lock(&m_lock);
    return m_tasks.size();
}

void CFileTaskThread::SetMessageQueue(MsgPool* pool, MsgQueue* queue) {
    m_pool = pool;
    m_queue = queue;
}

bool CFileTaskThread::StartTasks() {
    // A flag left from an earlier stop would end the thread's loop at once.
    m_stop = 0;
    return StartThread(true);
}

void CFileTaskThread::StopTasks() {
    m_stop = 1;
    // Waits without holding m_lock, which the thread may need to finish its current pass.
    StopThread();
    GRAINLIB::WAutoLock lock(&m_lock);
    m_tasks.clear();
}

int CFileTaskThread::PostJobResult(uint32_t failed, int32_t index) {
    if (!m_pool || !m_queue) return 0;
    CMsgMpNode* node = m_pool->Alloc();
    if (!node) return 0;
    node->message = MSG_JOB_RESULT;
    node->param1 = failed;
    node->param2 = static_cast<uint32_t>(index);
    node->param3 = 0;
    node->object = nullptr;
    if (!m_queue->Push(node)) {
        m_pool->Free(node);
        return 0;
    }
    return 1;
}

unsigned CFileTaskThread::ThreadProcEx() {
    while (!m_stop) {
        FileTask task;
        bool have = false;
        {
            // The copy runs; the task stays in the list meanwhile.
            GRAINLIB::WAutoLock lock(&m_lock);
            if (!m_tasks.empty()) {
                // A copy is needed because another thread may move or replace the list entry
                // during the job.
                task = m_tasks.front();
                have = true;
            }
        }
        if (!have) {
            // Nothing to do: look again shortly, or end at once on a stop.
            if (WaitForStop(kIdlePollMs) == kStopped) break;
            continue;
        }
        const bool ok = RunJob(task);
        if (m_stop) break;
        // Removed before posting, so TaskCount no longer includes this job when the transfer
        // handles its result. The search is by index because the task may have moved.
        RemoveTask(task.index);
        PostJobResult(ok ? 0 : 1, task.index);
    }
    return 0;
}

bool CFileEncryptThread::RunJob(const FileTask& task) {
    return compressFile(task.source.c_str(), task.destination.c_str(), 1, StopFlag()) != 0;
}

bool CFileDecryptThread::RunJob(const FileTask& task) {
    return decompressFile(task.source.c_str(), task.destination.c_str(), 1, StopFlag()) != 0;
}

}  // namespace kvreelplay
