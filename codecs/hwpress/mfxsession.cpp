/*
 * Forwards the session interface to the Media SDK's C functions and holds the one session handle
 * they work on. Init must succeed first: while the handle is null, calls that return a status give
 * MFX_ERR_NOT_INITIALIZED without reaching the SDK, and Close and UnloadHevcPlugin do nothing.
 * OpenHardwareSession adds the choice of implementation on top, and works with any IMfxSession.
 */
#include "mfxsession.h"

#include <mfx/mfxplugin.h>

namespace hwcodec {

namespace {

// The plug-in calls and identifiers are marked deprecated by the SDK (its
// newer API has no plug-ins); the hardware HEVC codecs of API 1.x need them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
const mfxPluginUID& HevcPluginId(bool encoder) { return encoder ? MFX_PLUGINID_HEVCE_HW : MFX_PLUGINID_HEVCD_HW; }
// The last argument is the plug-in version asked for.
mfxStatus LoadPlugin(mfxSession s, const mfxPluginUID& uid) { return MFXVideoUSER_Load(s, &uid, 1); }
mfxStatus UnloadPlugin(mfxSession s, const mfxPluginUID& uid) { return MFXVideoUSER_UnLoad(s, &uid); }
#pragma GCC diagnostic pop

}  // namespace

CMfxSession::~CMfxSession() { Close(); }

// Closes an earlier session first, so Init can be repeated on one object without leaking a handle;
// OpenHardwareSession depends on this for its second try.
mfxStatus CMfxSession::Init(mfxIMPL impl, mfxVersion version, bool gpuCopy) {
    Close();
    mfxInitParam par{};
    par.Implementation = impl;
    par.Version = version;
    // False leaves the choice to the SDK's default; it does not force GPU copying off.
    par.GPUCopy = gpuCopy ? MFX_GPUCOPY_ON : MFX_GPUCOPY_DEFAULT;
    const mfxStatus sts = MFXInitEx(par, &m_session);
    // Only errors clear the handle. After a warning the session is open and usable, and Close must
    // still release it.
    if (sts < MFX_ERR_NONE) m_session = nullptr;
    return sts;
}

// Clearing the handle makes a second Close harmless, such as the destructor's after an explicit
// one.
void CMfxSession::Close() {
    if (m_session) MFXClose(m_session);
    m_session = nullptr;
}

mfxStatus CMfxSession::QueryVersion(mfxVersion* version) {
    return m_session ? MFXQueryVersion(m_session, version) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::QueryIMPL(mfxIMPL* impl) {
    return m_session ? MFXQueryIMPL(m_session, impl) : MFX_ERR_NOT_INITIALIZED;
}

// Loads into the current session only, so a new Init needs the plug-in loaded again before HEVC is
// initialised.
mfxStatus CMfxSession::LoadHevcPlugin(bool encoder) {
    return m_session ? LoadPlugin(m_session, HevcPluginId(encoder)) : MFX_ERR_NOT_INITIALIZED;
}

// Has to run before Close, since without a handle there is nothing to unload from. The SDK's
// status is dropped.
void CMfxSession::UnloadHevcPlugin(bool encoder) {
    if (m_session) UnloadPlugin(m_session, HevcPluginId(encoder));
}

mfxStatus CMfxSession::SyncOperation(mfxSyncPoint syncp, mfxU32 waitMs) {
    return m_session ? MFXVideoCORE_SyncOperation(m_session, syncp, waitMs) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::EncodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) {
    return m_session ? MFXVideoENCODE_QueryIOSurf(m_session, par, request) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::EncodeInit(mfxVideoParam* par) {
    return m_session ? MFXVideoENCODE_Init(m_session, par) : MFX_ERR_NOT_INITIALIZED;
}

// Ends the encoder only; the session stays open for another EncodeInit.
mfxStatus CMfxSession::EncodeClose() { return m_session ? MFXVideoENCODE_Close(m_session) : MFX_ERR_NOT_INITIALIZED; }

mfxStatus CMfxSession::EncodeGetVideoParam(mfxVideoParam* par) {
    return m_session ? MFXVideoENCODE_GetVideoParam(m_session, par) : MFX_ERR_NOT_INITIALIZED;
}

// A null surface asks the SDK for the pictures it still buffers. The output is complete only after
// SyncOperation on the returned sync point.
mfxStatus CMfxSession::EncodeFrameAsync(mfxEncodeCtrl* ctrl, mfxFrameSurface1* surface, mfxBitstream* bs,
                                        mfxSyncPoint* syncp) {
    return m_session ? MFXVideoENCODE_EncodeFrameAsync(m_session, ctrl, surface, bs, syncp) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::DecodeHeader(mfxBitstream* bs, mfxVideoParam* par) {
    return m_session ? MFXVideoDECODE_DecodeHeader(m_session, bs, par) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::DecodeQuery(mfxVideoParam* in, mfxVideoParam* out) {
    return m_session ? MFXVideoDECODE_Query(m_session, in, out) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::DecodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) {
    return m_session ? MFXVideoDECODE_QueryIOSurf(m_session, par, request) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::DecodeInit(mfxVideoParam* par) {
    return m_session ? MFXVideoDECODE_Init(m_session, par) : MFX_ERR_NOT_INITIALIZED;
}

mfxStatus CMfxSession::DecodeClose() { return m_session ? MFXVideoDECODE_Close(m_session) : MFX_ERR_NOT_INITIALIZED; }

// A null bitstream drains the decoder's remaining pictures. The surface returned in out may differ
// from work, because pictures leave in display order.
mfxStatus CMfxSession::DecodeFrameAsync(mfxBitstream* bs, mfxFrameSurface1* work, mfxFrameSurface1** out,
                                        mfxSyncPoint* syncp) {
    return m_session ? MFXVideoDECODE_DecodeFrameAsync(m_session, bs, work, out, syncp) : MFX_ERR_NOT_INITIALIZED;
}

std::unique_ptr<IMfxSession> MakeMfxSession() { return std::make_unique<CMfxSession>(); }

mfxStatus OpenHardwareSession(IMfxSession& session, bool gpuCopy) {
    // The initialiser lists the minor number first, so this is 1.0.
    const mfxVersion v1{{0, 1}};
    mfxStatus sts = session.Init(MFX_IMPL_HARDWARE_ANY, v1, gpuCopy);
    // A warning also leads here, not just an error. Init then closes the session the first try may
    // have opened, and the second status alone is returned.
    if (sts != MFX_ERR_NONE) sts = session.Init(MFX_IMPL_HARDWARE, v1, gpuCopy);
    return sts;
}

}  // namespace hwcodec
