/*
 * Shows another user's shared screen and sends this user's pointer and key events back to the
 * sharer. Start builds a private renderer and streaming component; the renderer's callback hands
 * each picture to m_picture, which draws it on its own thread. The size of the last picture is
 * kept in atomics, so SendPointer can map window positions to picture pixels while pictures
 * arrive. Drop takes everything apart in a fixed order and serves Stop, the destructor, a repeated
 * Start and a failed one.
 */
#include "vncview.h"

#include <algorithm>
#include <vector>

#include "inputport.h"
#include "medley/mediaframe.h"
#include "multiavmp.h"
#include "remoterender.h"
#include "vnchost.h"

namespace medley {

namespace {
// A component of this module made for the viewer's own use.
template <class T, class I>
I* MakeOwn(REFIID iid, IUnknown* host) {
    // The caller owns the reference the query hands out and gives it back with Release. When the
    // query fails there is none, so the object is deleted directly.
    HRESULT hr = E_FAIL;
    FRAMEWORKSDK::INonDelegatingUnknown* object = Create<T>(nullptr, host, &hr);
    void* out = nullptr;
    if (!object || FAILED(object->NonDelegatingQueryInterface(iid, &out))) {
        delete object;
        return nullptr;
    }
    // The cast is right only when iid is the id of I; the compiler cannot check that the two
    // match.
    return static_cast<I*>(out);
}
}  // namespace

CVncView::~CVncView() { Drop(); }

HRESULT CVncView::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IVncViewMP) return GetInterface(static_cast<IVncViewMP*>(this), out);
    if (out && iid == IID_IMedleyRemoteInput) return GetInterface(static_cast<IMedleyRemoteInput*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CVncView::Init(ISessionManager2* sessions, const GRAIN_NOTIFY*) {
    Log("Init()");
    m_sessions = sessions;
    m_init = sessions != nullptr;
    return m_init ? S_OK : E_POINTER;
}

HRESULT CVncView::Start(const GUID& server, DWORD userId, DWORD remoteUserId, DWORD checkCode, WORD appId,
                        const char* addr, const VNCViewConfig* config) {
    Log("Start(%u,%u,%u,'%s')", userId, remoteUserId, appId, addr ? addr : "");
    // The config is kept even when Start fails below, so GetViewConfig returns it afterwards.
    if (config) m_config = *config;
    if (!m_init || !addr || !*addr) return E_FAIL;
    // Drop stops the old stream by the old m_remoteUserId, so the new id is stored only further
    // down.
    Drop();
    m_render = MakeOwn<CRemoteRender, IVideoRenderManager>(IID_IVideoRenderManager, GetHost());
    m_media = MakeOwn<CMultiAVMP, IMultiAVMP>(IID_IMultiAVMP, GetHost());
    if (!m_render || !m_media) {
        Drop();
        return E_OUTOFMEMORY;
    }
    // The drawing thread first: the first picture may come as soon as the
    // stream is asked for.
    m_picture.Start(static_cast<uint32_t>(m_config.Field[0]), m_config.Field[11]);
    m_handle = m_render->CreateRender(0, nullptr);
    m_render->SetFrameCallback(m_handle, this, &CVncView::OnFrame);
    m_media->Init(nullptr, m_render, m_sessions);
    m_media->SetMediaServer(server, userId, checkCode, appId, addr, nullptr);
    m_remoteUserId = remoteUserId;
    m_media->StartRecv(remoteUserId, MEDIA_KIND_VIDEO, kScreenShareChannel, static_cast<DWORD>(m_handle));
    return S_OK;
}

int CVncView::OnFrame(void* self, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
    auto* view = static_cast<CVncView*>(self);
    // A bitmap header may carry a negative height for a top-down picture; such a picture is
    // ignored, as the plane sizes below need positive sides.
    if (!info || info->biWidth <= 0 || info->biHeight <= 0) return 0;
    const int w = info->biWidth;
    const int h = info->biHeight;
    view->m_pictureW = w;
    view->m_pictureH = h;
    if (info->biCompression == kFourCCYV12 && size >= I420Size(w, h)) {
        // The converter takes U before V.
        std::vector<uint8_t> planes(data, data + I420Size(w, h));
        // For 640 by 480 the luma is 307200 bytes and each chroma plane 76800. The swap is done in
        // a copy because the data handed in is const.
        const size_t luma = static_cast<size_t>(w) * h;
        const size_t chroma = (planes.size() - luma) / 2;
        std::swap_ranges(planes.begin() + static_cast<std::ptrdiff_t>(luma),
                         planes.begin() + static_cast<std::ptrdiff_t>(luma + chroma),
                         planes.begin() + static_cast<std::ptrdiff_t>(luma + chroma));
        view->m_picture.Show(planes.data(), planes.size(), w, h);
        return 0;
    }
    // A YV12 picture shorter than its size demands ends up here too, and Show drops it by its own
    // length test.
    view->m_picture.Show(data, size, w, h);
    return 0;
}

void CVncView::Drop() {
    if (m_media) {
        m_media->StopRecv(m_remoteUserId, MEDIA_KIND_VIDEO, kScreenShareChannel);
        m_media->Shutdown();
    }
    // Returns once a running call is over: no picture is handed on after it.
    if (m_render && m_handle) m_render->SetFrameCallback(m_handle, nullptr, nullptr);
    // With the callback gone nothing calls Show any more, so the drawing thread can end before the
    // two components are released.
    m_picture.Stop();
    if (m_media) m_media->Release();
    if (m_render) m_render->Release();
    m_media = nullptr;
    m_render = nullptr;
    m_handle = 0;
    // A size of 0 makes SendPointer send nothing until the next stream's first picture.
    m_pictureW = 0;
    m_pictureH = 0;
}

HRESULT CVncView::Stop() {
    Drop();
    return LogOk("Stop()");
}

HRESULT CVncView::GetViewConfig(VNCViewConfig* config) {
    if (!config) return E_POINTER;
    *config = m_config;
    return S_OK;
}

HRESULT CVncView::SetViewConfig(const VNCViewConfig* config) {
    if (!config) return E_POINTER;
    m_config = *config;
    // Only the zoom reaches a running picture; the window in field 0 is read by Start.
    m_picture.SetZoom(config->Field[11]);
    return LogOk("SetViewConfig(%d,%d,%d,%d)", config->Field[5], config->Field[6], config->Field[7], config->Field[11]);
}

HRESULT CVncView::SendInput(const InputEvent& event) {
    // Having no stream or no control is an ordinary state, so it gives S_FALSE and not an error.
    if (!m_media || !Controlling()) return S_FALSE;
    IMedleyInputPort* port = nullptr;
    if (FAILED(m_media->QueryInterface(IID_IMedleyInputPort, reinterpret_cast<void**>(&port))) || !port) return S_FALSE;
    const bool sent = port->SendInput(m_remoteUserId, static_cast<BYTE>(kScreenShareChannel), event);
    port->Release();
    return sent ? S_OK : S_FALSE;
}

HRESULT CVncView::SendPointer(InputType type, int button, int x, int y, int winW, int winH) {
    if (!IsPointerInput(type)) return E_INVALIDARG;
    // A move carries button 0 and the other pointer events a button from 1 to kMaxInputButton;
    // comparing the two conditions refuses a mismatch either way.
    if ((type == InputType::Move) != (button == 0) || button < 0 || button > kMaxInputButton) return E_INVALIDARG;
    const int pw = m_pictureW;
    const int ph = m_pictureH;
    if (pw <= 0 || ph <= 0 || winW <= 0 || winH <= 0) return S_FALSE;
    // The picture's place in the canvas, as the drawing thread puts it.
    const PicturePlace place = PlacePicture(pw, ph, winW, winH, m_config.Field[11]);
    if (place.w <= 0 || place.h <= 0) return S_FALSE;
    InputEvent e;
    e.type = type;
    e.button = static_cast<uint8_t>(button);
    // A 1280 by 720 picture fitted to a 640 by 480 window is 640 by 360 at y 60, so the point
    // (320, 240) becomes x 320 * 1280 / 640 = 640 and y 180 * 720 / 360 = 360. Points on the bars
    // are clamped to the nearest edge of the picture.
    e.x = std::min(std::max(static_cast<int>(static_cast<int64_t>(x - place.x) * pw / place.w), 0), pw - 1);
    e.y = std::min(std::max(static_cast<int>(static_cast<int64_t>(y - place.y) * ph / place.h), 0), ph - 1);
    return SendInput(e);
}

HRESULT CVncView::SendKey(bool press, uint32_t keysym) {
    // Keysym 0 is NoSymbol in X, so there is no key to send.
    if (keysym == 0) return E_INVALIDARG;
    InputEvent e;
    e.type = press ? InputType::KeyDown : InputType::KeyUp;
    e.keysym = keysym;
    return SendInput(e);
}

}  // namespace medley
