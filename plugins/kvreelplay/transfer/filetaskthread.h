// The compression job threads of a transfer: a priority-ordered list of file
// jobs run one at a time on a thread of their own, each result handed back to
// the transfer as a MSG_JOB_RESULT node on its queue. CFileEncryptThread
// compresses (sending side), CFileDecryptThread decompresses (receiving
// side); neither encrypts.
//
// Threads: the list operations from any thread (under the list lock); the
// jobs on the job thread, without the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "base/msgmpnode.h"
#include "base/welementallocator.h"
#include "base/wlock.h"
#include "base/wmsgqueue.h"
#include "base/wthread.h"

namespace kvreelplay {

// A finished job: param1 0 done / 1 failed, param2 the file index.
constexpr uint32_t MSG_JOB_RESULT = 1127;

using MsgPool = GRAINLIB::WElementAllocator<CMsgMpNode>;
using MsgQueue = GRAINLIB::WMsgQueue<CMsgMpNode>;

struct FileTask {
    int32_t index = 0;     // the file's index in its set
    int32_t priority = 0;  // larger runs first; -1 for jobs queued in bulk
    std::string source;
    std::string destination;
};

class CFileTaskThread : public GRAINLIB::WThread {
public:
    CFileTaskThread() = default;
    // Stops the thread and empties the list.
    ~CFileTaskThread() override;

    // Replaces any task of that index, then inserts the new one before the
    // first task of lower priority. 1.
    int AddTask(int32_t index, const std::string& source, const std::string& destination, int32_t priority);
    // 1 when a task of that index waits (moved when its priority changes),
    // else 0.
    int SetTaskPriority(int32_t index, int32_t priority);
    // Removes the first task of that index.
    void RemoveTask(int32_t index);
    // Tasks in the list, the running one included.
    size_t TaskCount();

    // Where results go; set before StartTasks.
    void SetMessageQueue(MsgPool* pool, MsgQueue* queue);
    // Clears the stop flag and starts the thread.
    bool StartTasks();
    // Raises the stop flag (a running job stops at its next block and is not
    // reported), waits for the thread and empties the list.
    void StopTasks();
    // 0 without a pool and queue or when they refuse; else pushes the result
    // node and 1.
    int PostJobResult(uint32_t failed, int32_t index);

    unsigned ThreadProcEx() override;

protected:
    // True when the job succeeded.
    virtual bool RunJob(const FileTask& task) = 0;
    const std::atomic<uint32_t>* StopFlag() const { return &m_stop; }

private:
    void InsertLocked(FileTask task);

    GRAINLIB::WLock m_lock;
    std::list<FileTask> m_tasks;
    std::atomic<uint32_t> m_stop{0};
    MsgPool* m_pool = nullptr;
    MsgQueue* m_queue = nullptr;
};

class CFileEncryptThread : public CFileTaskThread {
public:
    ~CFileEncryptThread() override { StopTasks(); }

protected:
    bool RunJob(const FileTask& task) override;
};

class CFileDecryptThread : public CFileTaskThread {
public:
    ~CFileDecryptThread() override { StopTasks(); }

protected:
    bool RunJob(const FileTask& task) override;
};

}  // namespace kvreelplay
