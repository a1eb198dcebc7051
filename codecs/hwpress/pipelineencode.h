// The hardware encoding pipeline of one encoder handle: the Media SDK
// session, the encoder, its system-memory surfaces and the task pool of
// bitstreams waiting for their pictures.
//
// Threads: driven from one thread at a time; it blocks that thread while it
// waits for a free surface (at most 20 s) or a finished picture (at most
// kSyncWaitMs).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "encodersettings.h"
#include "mfxsession.h"
#include "sysmemframes.h"

namespace hwcodec {

// One bitstream per unit of asynchronous depth, each with the sync point of
// the picture being encoded into it (null when free), and the index of the
// task whose output is due next.
class CEncTaskPool {
public:
    struct Task {
        BitstreamBuffer bitstream;
        mfxSyncPoint syncp = nullptr;
    };

    mfxStatus Init(size_t tasks, size_t bitstreamBytes);
    void Close();
    // A task without a sync point, searched from the due one; null if none.
    Task* GetFreeTask();
    Task* DueTask();
    // Clears the due task and moves to the next task holding a sync point.
    void ReleaseDueTask();
    size_t size() const { return m_tasks.size(); }
    size_t dueIndex() const { return m_due; }
    Task& task(size_t i) { return m_tasks[i]; }

private:
    std::vector<Task> m_tasks;
    size_t m_due = 0;
};

class CEncodingPipeline {
public:
    using Sleeper = std::function<void(mfxU32 ms)>;

    explicit CEncodingPipeline(MfxSessionFactory factory = MakeMfxSession, Sleeper sleeper = {});
    ~CEncodingPipeline();
    CEncodingPipeline(const CEncodingPipeline&) = delete;
    CEncodingPipeline& operator=(const CEncodingPipeline&) = delete;

    // Builds the session, the encoder, its surfaces and tasks.
    mfxStatus Init(const EncoderSettings& settings);
    void Close();

    // Encodes one packed picture of pictureBytes bytes. On 0 the access
    // unit is in output (at most capacity bytes), its length in *outLength
    // and its key-frame flag in *keyFrame. -9 when the picture is still
    // inside the encoder; a unit larger than capacity gives -5.
    mfxStatus Run(const uint8_t* picture, size_t pictureBytes, uint8_t* output, size_t capacity, int32_t* outLength,
                  bool* keyFrame);

    // What the loops work on, for tests.
    const mfxVideoParam& videoParam() const { return m_params; }
    std::vector<mfxFrameSurface1>& surfaces() { return m_surfaces; }
    CEncTaskPool& tasks() { return m_tasks; }

private:
    mfxStatus ResetComponents();
    void FreeComponents();
    mfxStatus SyncDueTask(uint8_t* output, size_t capacity, int32_t* outLength, bool* keyFrame);

    MfxSessionFactory m_factory;
    Sleeper m_sleep;
    std::unique_ptr<IMfxSession> m_session;
    EncoderSettings m_settings;
    mfxVideoParam m_params{};
    SysMemFrameAllocator m_allocator;
    mfxFrameAllocResponse m_response{};
    std::vector<mfxFrameSurface1> m_surfaces;
    CEncTaskPool m_tasks;
    bool m_encoderReady = false;
    bool m_pluginLoaded = false;
};

}  // namespace hwcodec
