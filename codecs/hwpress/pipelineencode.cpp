/*
 * Turns one packed raw picture per call into an encoded access unit. Init opens a session, loads
 * the HEVC plugin where needed and lets ResetComponents build surfaces, encoder and task pool. Run
 * then takes a free task and a free surface, copies the picture, submits it and waits on the due
 * task, which may hold an earlier picture. Tasks form a ring in which a non-null sync point marks
 * a pending output and m_due the one to deliver next, so units leave in the order of submission.
 * Run needs a completed Init; teardown goes from the encoder back to the session.
 */
#include "pipelineencode.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "codectrace.h"
#include "hwdiag.h"
#include "picturecopy.h"

namespace hwcodec {

namespace {

constexpr const char* kSource = "pipeline_encode";
constexpr mfxU32 kSurfaceRetryMs = 10;
// Compared after each pause has been added: a sum of 20000 still allows one more pause, so the
// search gives up after 2001 pauses of 10 ms.
constexpr mfxU32 kSurfaceWaitMs = 20000;
constexpr mfxU32 kBusyRetryMs = 1;

}  // namespace

mfxStatus CEncTaskPool::Init(size_t tasks, size_t bitstreamBytes) {
    Close();
    // Sized once here, so Task pointers handed out later stay valid until the next Init or Close.
    m_tasks.resize(tasks);
    for (Task& t : m_tasks) {
        const mfxStatus sts = t.bitstream.Create(bitstreamBytes);
        if (sts < MFX_ERR_NONE) {
            // One failed buffer empties the pool: it holds either the full number of tasks or
            // none.
            Close();
            return sts;
        }
    }
    return MFX_ERR_NONE;
}

void CEncTaskPool::Close() {
    m_tasks.clear();
    m_due = 0;
}

// Walks the ring from m_due, so new pictures queue behind pending ones. With three tasks, m_due at
// 1 and tasks 1 and 2 pending, the order is 1, 2, 0 and task 0 is returned.
CEncTaskPool::Task* CEncTaskPool::GetFreeTask() {
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        Task& t = m_tasks[(m_due + i) % m_tasks.size()];
        if (!t.syncp) return &t;
    }
    return nullptr;
}

CEncTaskPool::Task* CEncTaskPool::DueTask() { return m_tasks.empty() ? nullptr : &m_tasks[m_due]; }

void CEncTaskPool::ReleaseDueTask() {
    if (m_tasks.empty()) return;
    Task& t = m_tasks[m_due];
    t.syncp = nullptr;
    t.bitstream.bs().DataOffset = 0;
    t.bitstream.bs().DataLength = 0;
    // Stops at the next pending task. With none pending it makes a full turn and m_due ends where
    // it began: two idle tasks give 0, 1, 0.
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        m_due = (m_due + 1) % m_tasks.size();
        if (m_tasks[m_due].syncp) break;
    }
}

CEncodingPipeline::CEncodingPipeline(MfxSessionFactory factory, Sleeper sleeper)
    : m_factory(std::move(factory)), m_sleep(std::move(sleeper)) {
    if (!m_sleep) m_sleep = [](mfxU32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

CEncodingPipeline::~CEncodingPipeline() { Close(); }

mfxStatus CEncodingPipeline::Init(const EncoderSettings& settings) {
    Close();
    m_settings = settings;
    m_session = m_factory ? m_factory() : nullptr;
    if (!m_session) HW_CHECK_RESULT(MFX_ERR_NULL_PTR, kSource);
    HW_CHECK_RESULT(OpenHardwareSession(*m_session, false), kSource);

    mfxVersion version{};
    HW_CHECK_RESULT(m_session->QueryVersion(&version), kSource);
    // True from API 1.8 on: 1.7 fails, 1.8 and 2.0 pass.
    const bool atLeast18 = version.Major > 1 || (version.Major == 1 && version.Minor >= 8);
    if (atLeast18 && settings.codecId == MFX_CODEC_HEVC) {
        if (m_session->LoadHevcPlugin(true) < MFX_ERR_NONE) {
            CodecTrace("Default plugin cannot be loaded (possibly you have to define plugin explicitly)\n");
            HW_CHECK_RESULT(MFX_ERR_UNSUPPORTED, kSource);
        }
        // Remembered so that Close unloads the plugin just when this load succeeded.
        m_pluginLoaded = true;
    }
    m_params = MakeEncoderVideoParam(settings);
    HW_CHECK_RESULT(ResetComponents(), kSource);
    return MFX_ERR_NONE;
}

// The encoder is closed before the surfaces and frames it works on are released. This also serves
// a half-built pipeline, since EncodeClose depends on m_encoderReady.
void CEncodingPipeline::FreeComponents() {
    if (m_session && m_encoderReady) m_session->EncodeClose();
    m_encoderReady = false;
    m_surfaces.clear();
    m_allocator.Free();
    m_response = mfxFrameAllocResponse{};
    m_tasks.Close();
}

mfxStatus CEncodingPipeline::ResetComponents() {
    FreeComponents();
    mfxFrameAllocRequest request{};
    HW_CHECK_RESULT(m_session->EncodeQueryIOSurf(&m_params, &request), kSource);
    if (request.NumFrameSuggested < m_params.AsyncDepth) HW_CHECK_RESULT(MFX_ERR_MEMORY_ALLOC, kSource);
    // The frames must match the size and format the encoder is initialised with, so this replaces
    // the Info that came back from the query.
    request.Info = m_params.mfx.FrameInfo;
    request.Type = MFX_MEMTYPE_EXTERNAL_FRAME | MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_SYSTEM_MEMORY;
    HW_CHECK_RESULT(m_allocator.Alloc(request, &m_response), kSource);
    m_surfaces.assign(m_response.NumFrameActual, mfxFrameSurface1{});
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        m_surfaces[i].Info = m_params.mfx.FrameInfo;
        m_surfaces[i].Data.MemId = m_response.mids[i];
        // The plane pointers set here serve for the surface's whole life; they end with
        // m_allocator.Free.
        HW_CHECK_RESULT(m_allocator.Lock(m_response.mids[i], &m_surfaces[i].Data), kSource);
    }
    mfxStatus sts = m_session->EncodeInit(&m_params);
    if (sts == MFX_WRN_PARTIAL_ACCELERATION) {
        CodecTrace("WARNING: partial acceleration\n");
        sts = MFX_ERR_NONE;
    }
    HW_CHECK_RESULT(sts, kSource);
    m_encoderReady = true;
    // Four bytes per pixel of the full frame: 1920 x 1088 gives 8355840 bytes per task. Run
    // enlarges a buffer that the encoder finds too small.
    const size_t bitstreamBytes = static_cast<size_t>(m_params.mfx.FrameInfo.Width) * m_params.mfx.FrameInfo.Height * 4;
    HW_CHECK_RESULT(m_tasks.Init(m_params.AsyncDepth, bitstreamBytes), kSource);
    return MFX_ERR_NONE;
}

// The plugin is loaded into the session, so it is unloaded before the session closes. A second
// call finds nothing left to close.
void CEncodingPipeline::Close() {
    FreeComponents();
    if (m_session) {
        if (m_pluginLoaded) m_session->UnloadHevcPlugin(true);
        m_session->Close();
    }
    m_pluginLoaded = false;
    m_session.reset();
}

mfxStatus CEncodingPipeline::Run(const uint8_t* picture, size_t pictureBytes, uint8_t* output, size_t capacity,
                                 int32_t* outLength, bool* keyFrame) {
    if (!m_encoderReady || !m_session) return MFX_ERR_NOT_INITIALIZED;
    // With bounded waits a task can still hold a late picture: when every
    // task does, the due one is delivered first so the pool drains.
    bool delivered = false;
    CEncTaskPool::Task* task = m_tasks.GetFreeTask();
    if (!task) {
        const mfxStatus sts = SyncDueTask(output, capacity, outLength, keyFrame);
        // Includes the positive status of a wait that ran out: the call then ends before its own
        // picture is copied or submitted.
        if (sts != MFX_ERR_NONE) return sts;
        delivered = true;
        task = m_tasks.GetFreeTask();
        if (!task) return MFX_ERR_NOT_FOUND;
    }

    int index = FindFreeSurface(m_surfaces);
    for (mfxU32 waited = 0; index < 0; index = FindFreeSurface(m_surfaces)) {
        if (waited > kSurfaceWaitMs) {
            CodecTrace("ERROR: No free surfaces in pool (during long period)\n");
            return MFX_ERR_MEMORY_ALLOC;
        }
        m_sleep(kSurfaceRetryMs);
        waited += kSurfaceRetryMs;
    }
    mfxFrameSurface1& surface = m_surfaces[static_cast<size_t>(index)];
    // Tested after the surface search because the needed size comes from the surface's crop
    // values.
    if (!picture || pictureBytes < PictureBytes(surface)) return MFX_ERR_NOT_ENOUGH_BUFFER;
    mfxStatus sts = CopyPictureToSurface(picture, m_settings.colorFormat, m_settings.chromaVFirst, &surface);
    if (sts < MFX_ERR_NONE) return sts;

    for (;;) {
        sts = m_session->EncodeFrameAsync(nullptr, &surface, &task->bitstream.bs(), &task->syncp);
        // With MFX_ERR_MORE_DATA the encoder has taken the picture but gives no sync point yet, so
        // SyncDueTask reports MFX_ERR_NOT_FOUND unless an earlier task is pending.
        if (sts == MFX_ERR_MORE_DATA || sts == MFX_ERR_MORE_BITSTREAM) break;
        if (sts == MFX_ERR_NOT_ENOUGH_BUFFER) {
            mfxVideoParam par{};
            sts = m_session->EncodeGetVideoParam(&par);
            if (sts < MFX_ERR_NONE) return sts;
            // The SDK counts this size in units of 1000 bytes, so 500 means 500000. Extend refuses
            // a size that is not larger, which ends the loop if the encoder keeps naming the same
            // one.
            sts = task->bitstream.Extend(static_cast<size_t>(par.mfx.BufferSizeInKB) * 1000);
            if (sts < MFX_ERR_NONE) return sts;
            continue;
        }
        if (sts < MFX_ERR_NONE) return sts;
        if (sts == MFX_ERR_NONE) break;
        // A warning with a sync point means the picture was accepted. Without one the same picture
        // is submitted again, after 1 ms if the device was busy.
        if (task->syncp) {
            CodecTrace("Encoder got some warnings,status code is %d.\n", static_cast<int>(sts));
            break;
        }
        if (sts == MFX_WRN_DEVICE_BUSY) m_sleep(kBusyRetryMs);
    }
    // The output buffer already holds the earlier picture, and a second delivery would overwrite
    // it. The new picture waits in its task for a later call.
    if (delivered) return MFX_ERR_NONE;
    return SyncDueTask(output, capacity, outLength, keyFrame);
}

mfxStatus CEncodingPipeline::SyncDueTask(uint8_t* output, size_t capacity, int32_t* outLength, bool* keyFrame) {
    CEncTaskPool::Task* task = m_tasks.DueTask();
    if (!task || !m_session) return MFX_ERR_NOT_INITIALIZED;
    if (!task->syncp) return MFX_ERR_NOT_FOUND;
    const mfxStatus sts = m_session->SyncOperation(task->syncp, kSyncWaitMs);
    if (sts != MFX_ERR_NONE) {
        CodecTrace("Sync operation got unexpected result, and status code is %d.\n", static_cast<int>(sts));
        // A wait that ran out keeps the picture for a later call; a failed
        // picture is dropped so that its task serves again.
        if (sts < MFX_ERR_NONE) m_tasks.ReleaseDueTask();
        return sts;
    }
    mfxBitstream& bs = task->bitstream.bs();
    const size_t length = bs.DataLength;
    mfxStatus result = MFX_ERR_NONE;
    // The unit must fit the caller's buffer and lie inside the task's own. Otherwise it is
    // dropped, as the task is released either way, and outLength and keyFrame stay untouched.
    if (length > capacity || !output || static_cast<size_t>(bs.DataOffset) + length > task->bitstream.capacity()) {
        result = MFX_ERR_NOT_ENOUGH_BUFFER;
    } else {
        if (length) std::memcpy(output, bs.Data + bs.DataOffset, length);
        if (outLength) *outLength = static_cast<int32_t>(length);
        if (keyFrame) *keyFrame = (bs.FrameType & MFX_FRAMETYPE_I) != 0;
    }
    m_tasks.ReleaseDueTask();
    return result;
}

}  // namespace hwcodec
