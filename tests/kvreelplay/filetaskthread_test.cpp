// The compression job threads: the order jobs run in, replacement and
// re-prioritising while a job runs, the result nodes, and a stop that leaves
// a running job unreported.
#include "filetaskthread.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

using namespace kvreelplay;

namespace {

// Runs nothing; each job waits until the test opens the gate for it, and
// stops waiting when the stop flag rises.
class GatedJobs : public CFileTaskThread {
public:
    // Must stop the threads here and not leave it to the base class: RunJob uses the mutex, the
    // condition variable and the list of this class, which are gone by the time the base
    // destructor runs.
    ~GatedJobs() override { StopTasks(); }

    // Sources in the order their jobs started. Written under the mutex; the tests read it without
    // the lock once the results are in or the threads have stopped.
    std::vector<std::string> ran;
    int gates = 0;  // jobs allowed to finish
    // The source whose job reports failure. RunJob reads it on the job thread, so it is set before
    // StartTasks.
    std::string failing;

    void Open(int n = 1) {
        std::lock_guard<std::mutex> lk(mu);
        gates += n;
        cv.notify_all();
    }
    // Waits until `n` jobs have started.
    bool Started(size_t n) {
        // The time limit turns a job that never starts into a failed test instead of one that
        // hangs.
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, std::chrono::seconds(10), [&] { return ran.size() >= n; });
    }

protected:
    bool RunJob(const FileTask& task) override {
        std::unique_lock<std::mutex> lk(mu);
        // Noted before the wait, so that Started can see a job that is still running.
        ran.push_back(task.source);
        cv.notify_all();
        while (gates == 0 && !StopFlag()->load()) cv.wait_for(lk, std::chrono::milliseconds(5));
        // Each finished job uses up one gate. A job released by the stop flag finds none and
        // leaves the count at zero. The loop above wakes every 5 ms because raising the flag does
        // not notify this condition variable.
        if (gates > 0) --gates;
        return task.source != failing;
    }

private:
    std::mutex mu;
    std::condition_variable cv;
};

// The two values copied out of a result node, so the node can go back to the pool at once.
struct Result {
    uint32_t failed;
    uint32_t index;
};

// Takes up to n results in the order they were posted. If a wait runs out it returns what it has,
// which is why callers check the size before indexing. Nodes popped from the queue belong to the
// caller and are freed to the pool here.
std::vector<Result> Take(MsgPool& pool, MsgQueue& queue, size_t n) {
    std::vector<Result> out;
    while (out.size() < n) {
        CMsgMpNode* node = queue.Pop(10000);
        if (!node) break;
        EXPECT_EQ(node->message, MSG_JOB_RESULT);
        out.push_back({node->param1, node->param2});
        pool.Free(node);
    }
    return out;
}

}  // namespace

TEST(FileTaskThread, RaisedJobsRunFirstAndEqualOnesInTheOrderAdded) {
    MsgPool pool;
    MsgQueue queue(64);
    GatedJobs jobs;
    jobs.SetMessageQueue(&pool, &queue);
    jobs.failing = "c";
    jobs.AddTask(0, "a", "a.out", -1);
    ASSERT_TRUE(jobs.StartTasks());
    // Without this wait the jobs added next could be in the list before the thread picks its first
    // one, and the raised job might run ahead of "a".
    ASSERT_TRUE(jobs.Started(1));
    // While "a" runs (and stays in the list):
    jobs.AddTask(1, "b", "b.out", -1);
    jobs.AddTask(2, "c", "c.out", -1);
    jobs.AddTask(3, "d-old", "d.out", -1);
    jobs.AddTask(3, "d", "d.out", -1);  // replaces the waiting one
    // The running "a" and the waiting "b", "c" and "d". The second job with index 3 took the place
    // of "d-old" and did not add a fifth.
    EXPECT_EQ(jobs.TaskCount(), 4u);
    // Returns 1 if a job has that index and 0 if none does. At 100 this job passes "b" and "c",
    // which wait at -1.
    EXPECT_EQ(jobs.SetTaskPriority(3, 100), 1);
    EXPECT_EQ(jobs.SetTaskPriority(9, 100), 0);
    jobs.Open(4);
    const auto results = Take(pool, queue, 4);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(jobs.ran, (std::vector<std::string>{"a", "d", "b", "c"}));
    // Pairs of failed flag and index, in the order run: "a" is 0, "d" is 3, "b" is 1, and "c" is 2
    // and is the one set to fail.
    const uint32_t expected[][2] = {{0, 0}, {0, 3}, {0, 1}, {1, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].failed, expected[i][0]) << i;
        EXPECT_EQ(results[i].index, expected[i][1]) << i;
    }
    EXPECT_EQ(jobs.TaskCount(), 0u);
}

TEST(FileTaskThread, AStopLeavesTheRunningJobUnreportedAndEmptiesTheList) {
    MsgPool pool;
    MsgQueue queue(64);
    GatedJobs jobs;
    jobs.SetMessageQueue(&pool, &queue);
    jobs.AddTask(0, "a", "a.out", 0);
    jobs.AddTask(1, "b", "b.out", 0);
    ASSERT_TRUE(jobs.StartTasks());
    ASSERT_TRUE(jobs.Started(1));
    // No gate was opened, so "a" can end only through the stop flag. RunJob then returns true, yet
    // no result may reach the queue, and "b" must not start.
    jobs.StopTasks();
    EXPECT_EQ(jobs.TaskCount(), 0u);
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(jobs.ran, std::vector<std::string>{"a"});
}

TEST(FileTaskThread, ResultsNeedAPoolAndAQueueThatTakesThem) {
    GatedJobs jobs;
    EXPECT_EQ(jobs.PostJobResult(1, 4), 0);
    MsgPool pool;
    // Room for a single node, so the first result fills the queue and the second is refused.
    MsgQueue queue(1);
    jobs.SetMessageQueue(&pool, &queue);
    EXPECT_EQ(jobs.PostJobResult(1, 4), 1);
    EXPECT_EQ(jobs.PostJobResult(0, 5), 0);  // full: the node goes back
    // Exactly one node is out of the pool, the one waiting in the queue. A node lost on the
    // refused post would make the difference two.
    EXPECT_EQ(pool.FreeCount() + 1, pool.Total());
    CMsgMpNode* node = queue.Pop(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->message, 1127u);
    EXPECT_EQ(node->param1, 1u);
    EXPECT_EQ(node->param2, 4u);
    pool.Free(node);
}

TEST(FileTaskThread, CompressionAndDecompressionJobsReportTheirFiles) {
    std::string templ = ::testing::TempDir() + "jobsXXXXXX";
    // Replaces the XXXXXX in the string itself, so it needs a writable buffer, and the name is
    // copied to dir afterwards.
    ASSERT_NE(mkdtemp(&templ[0]), nullptr);
    const std::string dir = templ;
    // The unnamed stream is closed at the end of the statement, so the file is complete before a
    // job opens it.
    std::ofstream(dir + "/src") << std::string(100000, 'q');
    std::ofstream(dir + "/notgz") << "";
    MsgPool pool;
    MsgQueue queue(16);
    {
        // The scope ends the packer and its thread before the unpacker reads src.gz. This job is
        // added before the start, those of the unpacker after it.
        CFileEncryptThread packer;
        packer.SetMessageQueue(&pool, &queue);
        packer.AddTask(5, dir + "/src", dir + "/src.gz", -1);
        ASSERT_TRUE(packer.StartTasks());
        const auto r = Take(pool, queue, 1);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].failed, 0u);
        EXPECT_EQ(r[0].index, 5u);
    }
    {
        CFileDecryptThread unpacker;
        unpacker.SetMessageQueue(&pool, &queue);
        ASSERT_TRUE(unpacker.StartTasks());
        unpacker.AddTask(6, dir + "/src.gz", dir + "/out", -1);
        unpacker.AddTask(7, dir + "/notgz", dir + "/out2", -1);
        // Both jobs have the same priority, so their results come in the order added, and the
        // first can be matched to index 6.
        const auto r = Take(pool, queue, 2);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].failed, 0u);
        EXPECT_EQ(r[0].index, 6u);
        EXPECT_EQ(r[1].failed, 1u);  // nothing to decompress
        EXPECT_EQ(r[1].index, 7u);
    }
    std::ifstream in(dir + "/out", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              std::string(100000, 'q'));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
