// The hardware decoding pipeline of one decoder handle: the session and the
// decoder, the input bitstream that collects the host's compressed data
// until the stream header is read, the decode surfaces, and the window
// device that draws each decoded picture.
//
// Threads: driven from one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "codecs/vcodec.h"
#include "d3d9device.h"
#include "mfxsession.h"
#include "sysmemframes.h"

namespace hwcodec {

struct DecodeLimits {
    size_t initialBuffer = 1048576;
    // Past this the buffered bytes are dropped and reading starts again at
    // the next stream header.
    size_t maxBuffer = 8u << 20;
};

using PresenterFactory = std::function<std::unique_ptr<IRenderPresenter>()>;

class CDecodingPipeline {
public:
    using Sleeper = std::function<void(mfxU32 ms)>;

    explicit CDecodingPipeline(MfxSessionFactory factory = MakeMfxSession, PresenterFactory presenter = {},
                               Sleeper sleeper = {}, DecodeLimits limits = {});
    ~CDecodingPipeline();
    CDecodingPipeline(const CDecodingPipeline&) = delete;
    CDecodingPipeline& operator=(const CDecodingPipeline&) = delete;

    // codecId: MFX_CODEC_AVC or MFX_CODEC_HEVC; format: what the host asks
    // the decoder to deliver (I420 or YV12).
    mfxStatus Init(HWND window, mfxU32 codecId, const BITMAPINFOHEADER& format);
    void Close();

    // One call's input. 0 once the input is submitted to the decoder (every
    // finished picture drawn), -10 while it only completes the stream
    // header, another negative status on failure (the buffered bytes are
    // then dropped and reading resumes at the next header).
    mfxStatus DecodeStep(const uint8_t* data, size_t length);

    void EnableRender(bool on) { m_renderEnabled = on; }
    CD3D9Device* device() { return m_device.get(); }
    // Bytes of the last picture (crop width x crop height x 3 / 2).
    int32_t pictureBytes() const { return m_pictureBytes; }
    bool headerDone() const { return m_headerDone; }
    const BitstreamBuffer& bitstream() const { return m_bitstream; }
    std::vector<mfxFrameSurface1>& surfaces() { return m_surfaces; }
    size_t pictures() const { return m_pictures; }

private:
    mfxStatus ReadHeader(const uint8_t* data, size_t length);
    mfxStatus AllocateAndInit();
    mfxStatus Grow();
    void Resync();
    mfxStatus Render(mfxFrameSurface1* surface);

    MfxSessionFactory m_factory;
    PresenterFactory m_presenterFactory;
    Sleeper m_sleep;
    DecodeLimits m_limits;
    std::unique_ptr<IMfxSession> m_session;
    mfxVideoParam m_params{};
    BitstreamBuffer m_bitstream;
    size_t m_consumed = 0;
    SysMemFrameAllocator m_allocator;
    mfxFrameAllocResponse m_response{};
    std::vector<mfxFrameSurface1> m_surfaces;
    int m_work = -1;
    std::unique_ptr<CD3D9Device> m_device;
    HWND m_window = nullptr;
    BITMAPINFOHEADER m_format{};
    bool m_initialised = false;
    bool m_headerDone = false;
    bool m_decoderReady = false;
    bool m_renderEnabled = true;
    bool m_pluginLoaded = false;
    mfxStatus m_status = MFX_ERR_NONE;
    int32_t m_pictureBytes = 0;
    size_t m_pictures = 0;
};

}  // namespace hwcodec
