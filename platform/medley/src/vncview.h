// The viewer of a remote shared screen. It logs in to the media server at
// the address Start is given, as the local user, on a streaming component
// and render of its own, and receives the sharing user's screen stream
// (kScreenShareChannel). Each picture is drawn into the native window of
// the record's field 0 on the viewer's drawing thread, fitted to the
// window keeping its aspect ratio, or at the zoom of field 11 (percent; 0
// fits). Stop ends the stream; nothing is drawn after it. While the
// record's fields 6 and 7 (Field[5], Field[6]) say this client controls the
// screen, the canvas's pointer and key events (IMedleyRemoteInput) go to
// the sharer in pixels of the last picture shown.
#pragma once

#include <atomic>
#include <mutex>

#include "medley/mediainterfaces.h"
#include "medley/remoteinput.h"
#include "medleycomponent.h"
#include "windowpicture.h"

namespace medley {

class CVncView : public IVncViewMP, public IMedleyRemoteInput, public CMedleyComponent {
public:
    CVncView(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"VncViewMP", outer, host) {}
    ~CVncView() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    HRESULT Init(ISessionManager2* sessions, const GRAIN_NOTIFY*) override;
    HRESULT Start(const GUID& server, DWORD userId, DWORD remoteUserId, DWORD checkCode, WORD appId, const char* addr,
                  const VNCViewConfig* config) override;
    HRESULT Stop() override;
    HRESULT GetViewConfig(VNCViewConfig* config) override;
    HRESULT SetViewConfig(const VNCViewConfig* config) override;
    HRESULT SendPointer(InputType type, int button, int x, int y, int winW, int winH) override;
    HRESULT SendKey(bool press, uint32_t keysym) override;

private:
    static int OnFrame(void* self, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size);
    void Drop();
    bool Controlling() const { return m_config.Field[5] != 0 && m_config.Field[6] != 0; }
    HRESULT SendInput(const InputEvent& event);

    bool m_init = false;
    ISessionManager2* m_sessions = nullptr;  // not held: the container's
    VNCViewConfig m_config;
    IMultiAVMP* m_media = nullptr;            // own, from Start to Stop
    IVideoRenderManager* m_render = nullptr;  // own, from Start to Stop
    int m_handle = 0;
    DWORD m_remoteUserId = 0;
    WindowPicture m_picture;
    std::atomic<int> m_pictureW{0}, m_pictureH{0};  // of the last picture received
};

}  // namespace medley
