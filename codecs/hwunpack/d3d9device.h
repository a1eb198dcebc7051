// The hardware decoder's window device: fits each decoded picture into a
// destination rectangle by one of three modes (1 stretch, 2 fill with
// cropping, 3 fit inside with bars) and resets the device when the window's
// size, the destination rectangle or the picture size changes, or the
// device is lost. Drawing goes through an IRenderPresenter.
//
// Threads: one per decoder pipeline, used from the thread that decodes.
#pragma once

#include <memory>

#include "renderpresenter.h"

namespace hwcodec {

class CD3D9Device {
public:
    explicit CD3D9Device(std::unique_ptr<IRenderPresenter> presenter);
    virtual ~CD3D9Device();
    CD3D9Device(const CD3D9Device&) = delete;
    CD3D9Device& operator=(const CD3D9Device&) = delete;

    virtual mfxStatus Init(HWND window, int mode, int adapter);
    virtual mfxStatus Reset();
    virtual mfxStatus RenderFrame(mfxFrameSurface1* surface, bool haveAllocator);
    virtual void Close();
    virtual void SetRenderMode(int mode);
    virtual void SetDestRect(const RECT& rect);

    int renderMode() const { return m_renderMode; }
    const RECT& targetRect() const { return m_targetRect; }
    const RECT& presentRect() const { return m_presentRect; }
    int cropOffsetX() const { return m_cropX; }
    int cropOffsetY() const { return m_cropY; }
    bool fitted() const { return m_fitted; }
    IRenderPresenter* presenter() { return m_presenter.get(); }

private:
    void BackBufferSize(int* width, int* height);

    std::unique_ptr<IRenderPresenter> m_presenter;
    bool m_created = false;
    HWND m_window = nullptr;
    int m_deviceMode = 0;
    RECT m_presentRect{};
    RECT m_targetRect{};
    int m_renderMode = 2;
    RECT m_clientRect{};
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    int m_cropX = 0;
    int m_cropY = 0;
    RECT m_destRect{};
    bool m_fitted = false;
    bool m_destChanged = false;
    bool m_videoSizeChanged = false;
    bool m_resetFailed = false;
};

}  // namespace hwcodec
