/*
 * Works out where a picture goes in the window and which part of it is shown, and keeps the
 * presenter's device matched to the window. Init creates the device and must come before drawing.
 * RenderFrame compares the window's client area with the last one, looks at the change flags,
 * refits and resets where needed, and then draws. The flags are cleared after a successful reset,
 * so a failed one is repeated with the next picture.
 */
#include "d3d9device.h"

#include <cmath>
#include <cstdio>

#include "codectrace.h"

namespace hwcodec {

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CD3D9Device::CD3D9Device(std::unique_ptr<IRenderPresenter> presenter) : m_presenter(std::move(presenter)) {}

// Qualified because a virtual call in a destructor does not reach a derived class.
CD3D9Device::~CD3D9Device() { CD3D9Device::Close(); }

void CD3D9Device::BackBufferSize(int* width, int* height) {
    int sw = 0, sh = 0;
    m_presenter->ScreenSize(&sw, &sh);
    if (!m_window) {
        *width = sw;
        *height = sh;
        return;
    }
    // Each side is limited to the screen: a client width of 2560 on a 1920 screen gives 1920. A
    // screen size of 0 sets no limit.
    const int cw = static_cast<int>(Width(m_clientRect)), ch = static_cast<int>(Height(m_clientRect));
    *width = sw > 0 && cw > sw ? sw : cw;
    *height = sh > 0 && ch > sh ? sh : ch;
}

mfxStatus CD3D9Device::Init(HWND window, int mode, int adapter) {
    CodecTrace("CD3D9Device::Init.\n");
    if (mode > 2) return MFX_ERR_UNSUPPORTED;
    if (!m_presenter) return MFX_ERR_DEVICE_FAILED;
    m_window = window;
    m_deviceMode = mode;
    if (window && !m_presenter->ClientRect(window, &m_clientRect)) m_clientRect = RECT{};
    int bw = 0, bh = 0;
    BackBufferSize(&bw, &bh);
    const mfxStatus sts = m_presenter->CreateDevice(window, adapter, bw, bh);
    if (sts < MFX_ERR_NONE) {
        CodecTrace("%d:m_pD3D9->CreateDeviceEx() returned %d.\n", __LINE__, static_cast<int>(sts));
        return MFX_ERR_NULL_PTR;
    }
    m_created = true;
    return MFX_ERR_NONE;
}

mfxStatus CD3D9Device::Reset() {
    if (!m_created) return MFX_ERR_NOT_INITIALIZED;
    int bw = 0, bh = 0;
    // Reads m_clientRect, which RenderFrame updates before it calls Reset.
    BackBufferSize(&bw, &bh);
    CodecTrace("Reset the device.\n");
    const mfxStatus sts = m_presenter->ResetDevice(bw, bh);
    if (sts < MFX_ERR_NONE) {
        CodecTrace("D3DDevice reset failed, hr is %d.\n", static_cast<int>(sts));
        return MFX_ERR_UNDEFINED_BEHAVIOR;
    }
    return MFX_ERR_NONE;
}

// Just records the rectangle; the next RenderFrame sees m_destChanged and refits.
void CD3D9Device::SetDestRect(const RECT& rect) {
    if (SameRect(rect, m_destRect)) return;
    m_destRect = rect;
    m_destChanged = true;
}

void CD3D9Device::SetRenderMode(int mode) {
    // R: the client area where it is narrower or lower than the destination.
    const bool clientSmaller = Width(m_clientRect) < Width(m_destRect) || Height(m_clientRect) < Height(m_destRect);
    RECT r = clientSmaller ? m_clientRect : m_destRect;
    m_renderMode = mode;
    m_presentRect = m_targetRect = r;
    const long long W = m_videoWidth, H = m_videoHeight;
    if (W == 0 || H == 0) {
        // Without a picture size the plain rectangle stands, and the cleared flag makes
        // RenderFrame try the fit again.
        m_fitted = false;
        return;
    }
    m_cropX = m_cropY = 0;
    const long long w = Width(r), h = Height(r);
    // Cross-multiplied, so the aspect ratios are compared without rounding.
    const bool wider = w * H > W * h;  // w/h > W/H
    if (mode == 3) {
        if (wider) {
            // Bars left and right: 640 x 480 in 1000 x 500 is shown 666 wide, so pad is 167 and
            // the rectangle runs from 167 to 833.
            const long long pad = (w - W * h / H) / 2;
            r.left += static_cast<LONG>(pad);
            r.right -= static_cast<LONG>(pad);
        } else if (W > 0) {
            // Bars above and below: 1920 x 1080 in 600 x 600 is shown 337 high, so pad is 131.
            const long long pad = (h - H * w / W) / 2;
            r.top += static_cast<LONG>(pad);
            r.bottom -= static_cast<LONG>(pad);
        }
    } else if (mode == 2 && w > 0 && h > 0) {
        if (wider) {
            // Cuts rows: 640 x 480 into 1000 x 500 shows 320 rows. Half of 161 is 80.5, truncated
            // to 80, plus 1 is 81, made even 80, which goes at top and bottom. Even offsets fall
            // on whole 4:2:0 chroma samples.
            const double shown = static_cast<double>(W) * h / w;
            m_cropY = static_cast<int>(1 - std::trunc(-(static_cast<double>(H) - shown + 1) / 2)) & ~1;
        } else {
            // Cuts columns the same way: 1920 x 1080 into 600 x 600 keeps 1080 columns and cuts
            // 420 on each side. Equal aspect ratios also come here and give 0.
            const double shown = static_cast<double>(H) * w / h;
            m_cropX = static_cast<int>(1 - std::trunc(-(static_cast<double>(W) - shown + 1) / 2)) & ~1;
        }
    }
    m_presentRect = m_targetRect = r;
    m_fitted = true;
}

mfxStatus CD3D9Device::RenderFrame(mfxFrameSurface1* surface, bool haveAllocator) {
    if (m_deviceMode != 1) return MFX_ERR_UNDEFINED_BEHAVIOR;
    if (!surface) return MFX_ERR_NULL_PTR;
    if (!m_created) return MFX_ERR_NOT_INITIALIZED;
    if (!haveAllocator) return MFX_ERR_NULL_PTR;

    RECT client{};
    if (!m_presenter->ClientRect(m_window, &client)) client = RECT{};
    if (!SameRect(client, m_clientRect) || !m_fitted || m_destChanged || m_videoSizeChanged || m_resetFailed) {
        CodecTrace("Render windows size changed,so reset device.\n");
        // Set first, since both the fit and the back buffer size read it.
        m_clientRect = client;
        SetRenderMode(m_renderMode);
        // A failed reset is tried again with the next picture.
        const mfxStatus sts = Reset();
        m_resetFailed = sts < MFX_ERR_NONE;
        if (m_resetFailed) return sts;
        m_destChanged = false;
        m_videoSizeChanged = false;
    } else if (m_presenter->DeviceLost(m_window)) {
        // Window and picture size are unchanged here, so the present fit is kept.
        const mfxStatus sts = Reset();
        m_resetFailed = sts < MFX_ERR_NONE;
        if (m_resetFailed) return sts;
    }

    const mfxFrameInfo& info = surface->Info;
    // Recorded after the fit above, so a new size raises the flag and the next call refits to it.
    if (info.CropW != m_videoWidth || info.CropH != m_videoHeight) {
        m_videoWidth = info.CropW;
        m_videoHeight = info.CropH;
        m_videoSizeChanged = true;
    }
    RECT source{};
    // The offsets come off both sides: a crop height of 480 from row 0 with m_cropY 80 gives rows
    // 80 to 400.
    source.left = info.CropX + m_cropX;
    source.top = info.CropY + m_cropY;
    source.right = info.CropX + info.CropW - m_cropX;
    source.bottom = info.CropY + info.CropH - m_cropY;
    return m_presenter->Draw(*surface, source, m_targetRect, m_presentRect);
}

void CD3D9Device::Close() {
    if (m_created && m_presenter) m_presenter->ReleaseDevice();
    m_created = false;
}

}  // namespace hwcodec
