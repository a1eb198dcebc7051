// The Media SDK calls the hardware pipelines make, behind one interface so
// that the pipelines' loops run against a scripted session in tests (the SDK
// runtime needs the GPU). CMfxSession is the real one, over the dispatcher.
//
// Threads: one session is driven from one thread at a time.
#pragma once

#include <mfx/mfxvideo.h>

#include <functional>
#include <memory>

namespace hwcodec {

class IMfxSession {
public:
    virtual ~IMfxSession() = default;

    // Opens the session; a status other than 0 leaves it closed or open
    // as the SDK leaves it (Close is always safe).
    virtual mfxStatus Init(mfxIMPL impl, mfxVersion version, bool gpuCopy) = 0;
    virtual void Close() = 0;
    virtual mfxStatus QueryVersion(mfxVersion* version) = 0;
    virtual mfxStatus QueryIMPL(mfxIMPL* impl) = 0;
    // The SDK's hardware HEVC plug-in of the encoder or the decoder.
    virtual mfxStatus LoadHevcPlugin(bool encoder) = 0;
    virtual void UnloadHevcPlugin(bool encoder) = 0;
    virtual mfxStatus SyncOperation(mfxSyncPoint syncp, mfxU32 waitMs) = 0;

    virtual mfxStatus EncodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) = 0;
    virtual mfxStatus EncodeInit(mfxVideoParam* par) = 0;
    virtual mfxStatus EncodeClose() = 0;
    virtual mfxStatus EncodeGetVideoParam(mfxVideoParam* par) = 0;
    virtual mfxStatus EncodeFrameAsync(mfxEncodeCtrl* ctrl, mfxFrameSurface1* surface, mfxBitstream* bs,
                                       mfxSyncPoint* syncp) = 0;

    virtual mfxStatus DecodeHeader(mfxBitstream* bs, mfxVideoParam* par) = 0;
    virtual mfxStatus DecodeQuery(mfxVideoParam* in, mfxVideoParam* out) = 0;
    virtual mfxStatus DecodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) = 0;
    virtual mfxStatus DecodeInit(mfxVideoParam* par) = 0;
    virtual mfxStatus DecodeClose() = 0;
    virtual mfxStatus DecodeFrameAsync(mfxBitstream* bs, mfxFrameSurface1* work, mfxFrameSurface1** out,
                                       mfxSyncPoint* syncp) = 0;
};

using MfxSessionFactory = std::function<std::unique_ptr<IMfxSession>()>;

// A session over the Media SDK dispatcher (libmfx).
class CMfxSession : public IMfxSession {
public:
    ~CMfxSession() override;

    mfxStatus Init(mfxIMPL impl, mfxVersion version, bool gpuCopy) override;
    void Close() override;
    mfxStatus QueryVersion(mfxVersion* version) override;
    mfxStatus QueryIMPL(mfxIMPL* impl) override;
    mfxStatus LoadHevcPlugin(bool encoder) override;
    void UnloadHevcPlugin(bool encoder) override;
    mfxStatus SyncOperation(mfxSyncPoint syncp, mfxU32 waitMs) override;

    mfxStatus EncodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) override;
    mfxStatus EncodeInit(mfxVideoParam* par) override;
    mfxStatus EncodeClose() override;
    mfxStatus EncodeGetVideoParam(mfxVideoParam* par) override;
    mfxStatus EncodeFrameAsync(mfxEncodeCtrl* ctrl, mfxFrameSurface1* surface, mfxBitstream* bs,
                               mfxSyncPoint* syncp) override;

    mfxStatus DecodeHeader(mfxBitstream* bs, mfxVideoParam* par) override;
    mfxStatus DecodeQuery(mfxVideoParam* in, mfxVideoParam* out) override;
    mfxStatus DecodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) override;
    mfxStatus DecodeInit(mfxVideoParam* par) override;
    mfxStatus DecodeClose() override;
    mfxStatus DecodeFrameAsync(mfxBitstream* bs, mfxFrameSurface1* work, mfxFrameSurface1** out,
                               mfxSyncPoint* syncp) override;

private:
    mfxSession m_session = nullptr;
};

// The factory of real sessions.
std::unique_ptr<IMfxSession> MakeMfxSession();

// Opens a session as both plug-ins do: implementation 4 (hardware on any
// adapter), API 1.0; on a status other than 0 again with implementation 2
// (hardware). Returns the final status.
mfxStatus OpenHardwareSession(IMfxSession& session, bool gpuCopy);

// How long one wait for a finished picture may block the host's thread.
// A wait that runs out fails that picture only.
constexpr mfxU32 kSyncWaitMs = 5000;

}  // namespace hwcodec
