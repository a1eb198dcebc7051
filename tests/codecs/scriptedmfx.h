// A scripted Media SDK session for the hardware pipelines' loops (the SDK
// runtime needs the GPU): every call is recorded and answered by a hook
// the test sets, or by a default that succeeds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mfxsession.h"
#include "renderpresenter.h"

namespace codectest {

// Stands in for a hardware session. A logging method appends its name to calls before it runs its
// hook, so a hook that looks at calls already finds its own entry. QueryVersion, QueryIMPL,
// DecodeQuery, EncodeGetVideoParam and the two IOSurf queries leave no entry, so an expected call
// list must not contain them.
struct ScriptedMfx : hwcodec::IMfxSession {
    std::vector<std::string> calls;
    std::vector<mfxIMPL> initImpls;
    mfxVersion version{{35, 1}};
    mfxIMPL impl = MFX_IMPL_HARDWARE;
    // Answers both the encoder's and the decoder's surface query, as minimum and as suggestion
    // alike.
    mfxU16 suggestedSurfaces = 4;

    // Each hook may stay empty; the method then tests it and returns its default instead of
    // calling an empty std::function, which would throw.
    std::function<mfxStatus(mfxIMPL)> init;
    std::function<void()> closed;
    std::function<mfxStatus()> loadPlugin;
    std::function<mfxStatus(mfxSyncPoint, mfxU32)> sync;
    std::function<mfxStatus(mfxVideoParam*)> encodeInit;
    std::function<mfxStatus(mfxVideoParam*)> encodeGetVideoParam;
    std::function<mfxStatus(mfxFrameSurface1*, mfxBitstream*, mfxSyncPoint*)> encodeFrame;
    std::function<mfxStatus(mfxBitstream*, mfxVideoParam*)> decodeHeader;
    std::function<mfxStatus(mfxVideoParam*)> decodeInit;
    std::function<mfxStatus(mfxBitstream*, mfxFrameSurface1*, mfxFrameSurface1**, mfxSyncPoint*)> decodeFrame;

    mfxStatus Init(mfxIMPL i, mfxVersion, bool) override {
        calls.push_back("Init");
        // One entry per attempt, failed ones too, so the order in which implementations are tried
        // can be checked. The requested version and the flag are not kept.
        initImpls.push_back(i);
        return init ? init(i) : MFX_ERR_NONE;
    }
    void Close() override {
        calls.push_back("Close");
        if (closed) closed();
    }
    mfxStatus QueryVersion(mfxVersion* v) override {
        *v = version;
        return MFX_ERR_NONE;
    }
    mfxStatus QueryIMPL(mfxIMPL* i) override {
        *i = impl;
        return MFX_ERR_NONE;
    }
    mfxStatus LoadHevcPlugin(bool) override {
        calls.push_back("LoadPlugin");
        return loadPlugin ? loadPlugin() : MFX_ERR_NONE;
    }
    void UnloadHevcPlugin(bool) override { calls.push_back("UnloadPlugin"); }
    mfxStatus SyncOperation(mfxSyncPoint s, mfxU32 wait) override {
        calls.push_back("Sync");
        return sync ? sync(s, wait) : MFX_ERR_NONE;
    }
    mfxStatus EncodeQueryIOSurf(mfxVideoParam*, mfxFrameAllocRequest* r) override {
        // Only the two counts are written; the request's other fields keep what the caller put
        // there.
        r->NumFrameSuggested = r->NumFrameMin = suggestedSurfaces;
        return MFX_ERR_NONE;
    }
    mfxStatus EncodeInit(mfxVideoParam* p) override {
        calls.push_back("EncodeInit");
        return encodeInit ? encodeInit(p) : MFX_ERR_NONE;
    }
    mfxStatus EncodeClose() override {
        calls.push_back("EncodeClose");
        return MFX_ERR_NONE;
    }
    mfxStatus EncodeGetVideoParam(mfxVideoParam* p) override {
        return encodeGetVideoParam ? encodeGetVideoParam(p) : MFX_ERR_NONE;
    }
    mfxStatus EncodeFrameAsync(mfxEncodeCtrl*, mfxFrameSurface1* s, mfxBitstream* bs, mfxSyncPoint* sp) override {
        calls.push_back("Encode");
        // Without a hook the encoder asks for more input. The bitstream and the sync point stay
        // untouched, so a test that wants output must set the hook and fill both.
        return encodeFrame ? encodeFrame(s, bs, sp) : MFX_ERR_MORE_DATA;
    }
    mfxStatus DecodeHeader(mfxBitstream* bs, mfxVideoParam* p) override {
        calls.push_back("DecodeHeader");
        return decodeHeader ? decodeHeader(bs, p) : MFX_ERR_NONE;
    }
    mfxStatus DecodeQuery(mfxVideoParam*, mfxVideoParam*) override { return MFX_ERR_NONE; }
    mfxStatus DecodeQueryIOSurf(mfxVideoParam*, mfxFrameAllocRequest* r) override {
        r->NumFrameSuggested = r->NumFrameMin = suggestedSurfaces;
        return MFX_ERR_NONE;
    }
    mfxStatus DecodeInit(mfxVideoParam* p) override {
        calls.push_back("DecodeInit");
        return decodeInit ? decodeInit(p) : MFX_ERR_NONE;
    }
    mfxStatus DecodeClose() override {
        calls.push_back("DecodeClose");
        return MFX_ERR_NONE;
    }
    mfxStatus DecodeFrameAsync(mfxBitstream* bs, mfxFrameSurface1* w, mfxFrameSurface1** o, mfxSyncPoint* sp) override {
        calls.push_back("Decode");
        // As with encoding, the default yields no picture: neither the output surface pointer nor
        // the sync point is written.
        return decodeFrame ? decodeFrame(bs, w, o, sp) : MFX_ERR_MORE_DATA;
    }
};

// A factory handing out scripted sessions; last points at the newest while
// its owner keeps it.
struct ScriptedFactory {
    // Not owning: the pointer dangles as soon as the owner destroys the session, and each new
    // session overwrites it.
    ScriptedMfx* last = nullptr;
    std::function<void(ScriptedMfx&)> setup;
    // The returned function captures this, so the ScriptedFactory must outlive it and must not be
    // moved meanwhile.
    hwcodec::MfxSessionFactory make() {
        return [this]() -> std::unique_ptr<hwcodec::IMfxSession> {
            auto s = std::make_unique<ScriptedMfx>();
            // Runs before the session is handed out, so its hooks are in place for the very first
            // Init. During this call last still holds its earlier value.
            if (setup) setup(*s);
            last = s.get();
            return s;
        };
    }
};

// Turns a number into an opaque handle to compare in hooks. It points at nothing and must not be
// dereferenced; Sp(0) is null.
inline mfxSyncPoint Sp(uintptr_t n) { return reinterpret_cast<mfxSyncPoint>(n); }

// A presenter that records what the window device asks of it.
struct RecordingPresenter : hwcodec::IRenderPresenter {
    struct DrawCall {
        RECT source, target, present;
    };
    RECT client{0, 0, 1920, 1080};
    int screenW = 1920, screenH = 1080;
    int creates = 0, resets = 0, releases = 0;
    std::vector<std::pair<int, int>> resetSizes;
    mfxStatus resetResult = MFX_ERR_NONE;
    // Stays as the test sets it; a successful ResetDevice does not clear it.
    bool lost = false;
    std::vector<DrawCall> draws;

    bool ClientRect(HWND, RECT* r) override {
        *r = client;
        return true;
    }
    void ScreenSize(int* w, int* h) override {
        *w = screenW;
        *h = screenH;
    }
    mfxStatus CreateDevice(HWND, int, int, int) override {
        ++creates;
        return MFX_ERR_NONE;
    }
    mfxStatus ResetDevice(int w, int h) override {
        // The attempt and its size are recorded before resetResult is returned, so failed resets
        // count too.
        ++resets;
        resetSizes.emplace_back(w, h);
        return resetResult;
    }
    bool DeviceLost(HWND) override { return lost; }
    mfxStatus Draw(const mfxFrameSurface1&, const RECT& s, const RECT& t, const RECT& p) override {
        // Copies the three rectangles, since the references need not outlive the call. The surface
        // itself is not kept.
        draws.push_back({s, t, p});
        return MFX_ERR_NONE;
    }
    void ReleaseDevice() override { ++releases; }
};

}  // namespace codectest
