// Stand-in renderer of the remote participants' video: its renders take
// media frame messages, decode coded pictures and hand the frames to their
// callbacks on a media thread; it tells the streaming component which
// stream needs a key frame.
#pragma once

#include "medley/mediainterfaces.h"
#include "medley/picturefeedback.h"
#include "medleycomponent.h"
#include "renderset.h"

namespace medley {

// Offers one CRenderSet to other components through two COM interfaces: IVideoRenderManager
// creates, sets up and feeds the renders, and IMedleyPictureFeedback sets the key request and
// sound clock and drops pictures. The methods forward to the set, so handles, results and locking
// are those of CRenderSet. InputFrame only queues a message; the frame callback runs later on the
// set's media thread. DestroyRender, SetFrameCallback and DropPictures wait for a running
// callback, so a callback must not call them.
class CRemoteRender : public IVideoRenderManager, public IMedleyPictureFeedback, public CMedleyComponent {
public:
    CRemoteRender(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"RemoteRender", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        // Each interface is a base of its own, so the cast has to name the one asked for.
        if (out && iid == IID_IVideoRenderManager) return GetInterface(static_cast<IVideoRenderManager*>(this), out);
        if (out && iid == IID_IMedleyPictureFeedback)
            return GetInterface(static_cast<IMedleyPictureFeedback*>(this), out);
        return QueryCommon(iid, out);
    }
    DWORD GetRenderedCount() override { return m_renders.Rendered(); }
    int CreateRender(DWORD, const GRAIN_NOTIFY* notify) override { return m_renders.Create(notify); }
    HRESULT DestroyRender(int render) override { return m_renders.Destroy(render); }
    HRESULT SetRenderRect(int render, int x, int y, int w, int h) override {
        return m_renders.SetRect(render, x, y, w, h);
    }
    HRESULT SetRenderMode(int render, int mode) override { return m_renders.SetMode(render, mode); }
    HRESULT SetFrameCallback(int render, void* userData, VIDEO_FRAME_CALLBACK callback) override {
        return m_renders.SetCallback(render, userData, callback);
    }
    DWORD GetStreamID(int render) override { return m_renders.Stream(render); }
    HRESULT GetRenderStat(int render, VIDEO_RENDER_STAT* stat) override { return m_renders.Stat(render, stat); }
    HRESULT InputFrame(int render, const BYTE* data, DWORD length) override {
        return m_renders.Input(render, data, length);
    }
    void SetKeyRequest(KeyRequest request) override { m_renders.SetKeyRequest(std::move(request)); }
    void SetSoundClock(SoundClock clock) override { m_renders.SetSoundClock(std::move(clock)); }
    void DropPictures(int render) override { m_renders.Drop(render); }

private:
    // Its destructor joins the media thread, so no frame callback runs after this object is gone.
    CRenderSet m_renders;
};

}  // namespace medley
