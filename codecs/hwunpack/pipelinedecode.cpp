/*
 * Feeds a compressed stream, cut at arbitrary points, to the hardware decoder and draws each
 * finished picture. Init prepares session, bitstream buffer and window device; the decoder itself
 * is built in DecodeStep once ReadHeader has found the stream's parameters. Input goes through
 * m_bitstream, which keeps unread bytes between calls, while m_consumed counts what the present
 * call has handed over. m_status carries the decoder's last answer into the next call and decides
 * whether more input or a new surface is needed. Errors lead to Resync, after which decoding
 * starts again at a header.
 */
#include "pipelinedecode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "codectrace.h"
#include "encodersettings.h"
#include "hwdiag.h"

namespace hwcodec {

namespace {

constexpr const char* kSource = "pipe_decode";
constexpr const char* kRenderSource = "decode_render";
constexpr mfxU32 kBusyRetryMs = 1;

// The adapter a hardware implementation runs on.
int AdapterOf(mfxIMPL impl) {
    // MFX_IMPL_BASETYPE strips the interface flags, leaving the device. The second to fourth
    // devices map to adapters 1 to 3, and other values to the first adapter.
    switch (MFX_IMPL_BASETYPE(impl)) {
        case MFX_IMPL_HARDWARE2:
            return 1;
        case MFX_IMPL_HARDWARE3:
            return 2;
        case MFX_IMPL_HARDWARE4:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

CDecodingPipeline::CDecodingPipeline(MfxSessionFactory factory, PresenterFactory presenter, Sleeper sleeper,
                                     DecodeLimits limits)
    : m_factory(std::move(factory)),
      m_presenterFactory(std::move(presenter)),
      m_sleep(std::move(sleeper)),
      m_limits(limits) {
    if (!m_presenterFactory) m_presenterFactory = [] { return std::make_unique<COpaqueWindowPresenter>(); };
    if (!m_sleep) m_sleep = [](mfxU32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // Grow doubles the capacity, and doubling 0 would get nowhere.
    if (m_limits.initialBuffer == 0) m_limits.initialBuffer = 1;
    if (m_limits.maxBuffer < m_limits.initialBuffer) m_limits.maxBuffer = m_limits.initialBuffer;
}

CDecodingPipeline::~CDecodingPipeline() { Close(); }

mfxStatus CDecodingPipeline::Init(HWND window, mfxU32 codecId, const BITMAPINFOHEADER& format) {
    // Codec and format are checked before the early return below: a second Init with unsupported
    // values still fails, while one with supported values keeps the first setup.
    if (codecId != MFX_CODEC_AVC && codecId != MFX_CODEC_HEVC) return MFX_ERR_INCOMPATIBLE_VIDEO_PARAM;
    if (format.biCompression != kFourccI420 && format.biCompression != kFourccYV12) {
        CodecTrace("Not support csp converter.\n");
        return MFX_ERR_INCOMPATIBLE_VIDEO_PARAM;
    }
    if (m_initialised) return MFX_ERR_NONE;
    m_format = format;
    m_session = m_factory ? m_factory() : nullptr;
    if (!m_session) HW_CHECK_RESULT(MFX_ERR_NULL_PTR, kSource);
    HW_CHECK_RESULT(OpenHardwareSession(*m_session, false), kSource);
    m_params = mfxVideoParam{};
    m_params.mfx.CodecId = codecId;
    HW_CHECK_RESULT(m_bitstream.Create(m_limits.initialBuffer), kSource);
    mfxVersion version{};
    HW_CHECK_RESULT(m_session->QueryVersion(&version), kSource);
    mfxIMPL impl = 0;
    HW_CHECK_RESULT(m_session->QueryIMPL(&impl), kSource);
    const bool atLeast18 = version.Major > 1 || (version.Major == 1 && version.Minor >= 8);
    if (atLeast18 && codecId == MFX_CODEC_HEVC) {
        HW_CHECK_RESULT(m_session->LoadHevcPlugin(false), kSource);
        // Makes Close unload the plugin, which it must do before it closes the session.
        m_pluginLoaded = true;
    }
    m_window = window;
    m_device = std::make_unique<CD3D9Device>(m_presenterFactory());
    // Mode 1 is the one in which RenderFrame agrees to draw.
    HW_CHECK_RESULT(m_device->Init(window, 1, AdapterOf(impl)), kSource);
    // Set last: after a failed step DecodeStep refuses to run, while Close still releases whatever
    // was built.
    m_initialised = true;
    return MFX_ERR_NONE;
}

// The decoder goes first because it works on the surfaces, and the surfaces point into the
// allocator's frames. Each part is tested before it is closed, so repeated calls and half-built
// pipelines are fine.
void CDecodingPipeline::Close() {
    if (m_session && m_decoderReady) m_session->DecodeClose();
    m_decoderReady = false;
    m_surfaces.clear();
    m_allocator.Free();
    m_response = mfxFrameAllocResponse{};
    if (m_device) m_device->Close();
    m_device.reset();
    if (m_session) {
        if (m_pluginLoaded) m_session->UnloadHevcPlugin(false);
        m_session->Close();
    }
    m_pluginLoaded = false;
    m_session.reset();
    m_initialised = false;
    m_headerDone = false;
}

mfxStatus CDecodingPipeline::Grow() {
    const size_t cap = m_bitstream.capacity();
    // Tests whether doubling would pass the cap. With a cap of 3000, a buffer of 1000 grows to
    // 2000, and at 2000 it is emptied instead. The success returned then lets the caller go on
    // with the rest of its input.
    if (cap > m_limits.maxBuffer / 2) {
        // No header or picture fits under the cap: drop what is buffered.
        m_bitstream.Clear();
        return MFX_ERR_NONE;
    }
    return m_bitstream.Extend(cap * 2);
}

mfxStatus CDecodingPipeline::ReadHeader(const uint8_t* data, size_t length) {
    for (;;) {
        // m_consumed is shared with DecodeStep, so input left over after the header is later fed
        // to the decoder from the right place.
        if (m_consumed < length) m_consumed += m_bitstream.Append(data + m_consumed, length - m_consumed);
        mfxStatus sts = m_session->DecodeHeader(&m_bitstream.bs(), &m_params);
        if (sts == MFX_ERR_MORE_DATA) {
            // A full buffer without a complete header must grow, or the loop could not add another
            // byte.
            if (m_bitstream.full()) {
                HW_CHECK_RESULT(Grow(), kSource);
                continue;
            }
            // The bytes stay buffered, so a header split across calls is completed by the next
            // one.
            if (m_consumed >= length) return MFX_ERR_MORE_DATA;
            continue;
        }
        HW_CHECK_RESULT(sts, kSource);
        return MFX_ERR_NONE;
    }
}

mfxStatus CDecodingPipeline::AllocateAndInit() {
    m_params.IOPattern = MFX_IOPATTERN_OUT_SYSTEM_MEMORY;
    m_params.AsyncDepth = 2;
    // Input and output are the same structure, so the SDK's corrections land in m_params. The
    // warning accepted below reports such corrections.
    mfxStatus sts = m_session->DecodeQuery(&m_params, &m_params);
    if (sts == MFX_WRN_INCOMPATIBLE_VIDEO_PARAM) sts = MFX_ERR_NONE;
    HW_CHECK_RESULT(sts, kSource);
    mfxFrameAllocRequest request{};
    sts = m_session->DecodeQueryIOSurf(&m_params, &request);
    if (sts == MFX_WRN_PARTIAL_ACCELERATION) sts = MFX_ERR_NONE;
    HW_CHECK_RESULT(sts, kSource);
    // Alloc refuses a request for zero frames.
    request.NumFrameSuggested = std::max<mfxU16>(1, request.NumFrameSuggested);
    request.Type = MFX_MEMTYPE_EXTERNAL_FRAME | MFX_MEMTYPE_FROM_DECODE | MFX_MEMTYPE_SYSTEM_MEMORY;
    request.Info = m_params.mfx.FrameInfo;
    HW_CHECK_RESULT(m_allocator.Alloc(request, &m_response), kSource);
    CodecTrace("mfxFrameSurface1 array number =  %d\n", static_cast<int>(m_response.NumFrameActual));
    m_surfaces.assign(m_response.NumFrameActual, mfxFrameSurface1{});
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        m_surfaces[i].Info = request.Info;
        m_surfaces[i].Data.MemId = m_response.mids[i];
        // The surface keeps these plane pointers until the allocator is freed, which is why the
        // surface list is cleared along with it.
        HW_CHECK_RESULT(m_allocator.Lock(m_response.mids[i], &m_surfaces[i].Data), kSource);
    }
    sts = m_session->DecodeInit(&m_params);
    if (sts == MFX_WRN_PARTIAL_ACCELERATION) sts = MFX_ERR_NONE;
    HW_CHECK_RESULT(sts, kSource);
    m_decoderReady = true;
    return MFX_ERR_NONE;
}

// Drops the decoder, its frames and the buffered bytes but keeps session, plugin and device, so
// the next DecodeStep can begin with a header search and needs no new Init.
void CDecodingPipeline::Resync() {
    m_bitstream.Clear();
    if (m_session && m_decoderReady) m_session->DecodeClose();
    m_decoderReady = false;
    m_surfaces.clear();
    m_allocator.Free();
    m_response = mfxFrameAllocResponse{};
    m_work = -1;
    m_headerDone = false;
    m_status = MFX_ERR_NONE;
}

mfxStatus CDecodingPipeline::Render(mfxFrameSurface1* surface) {
    if (!m_window) return MFX_ERR_UNKNOWN;
    RECT client{};
    // A window without a client area, such as a minimised one, is turned away before RenderFrame
    // could reset the device to an empty size.
    if (!m_device || !m_device->presenter() || !m_device->presenter()->ClientRect(m_window, &client) ||
        client.right - client.left <= 0 || client.bottom - client.top <= 0)
        return MFX_ERR_UNKNOWN;
    HW_CHECK_RESULT(m_device->RenderFrame(surface, true), kRenderSource);
    return MFX_ERR_NONE;
}

mfxStatus CDecodingPipeline::DecodeStep(const uint8_t* data, size_t length) {
    if (!m_initialised) return MFX_ERR_UNSUPPORTED;
    if (!data) length = 0;
    m_consumed = 0;
    // Allows one rebuild for new stream parameters per call, so a stream that keeps reporting them
    // cannot loop here.
    bool headerAgain = false;
    for (;;) {
        if (!m_headerDone) {
            mfxStatus sts = ReadHeader(data, length);
            // Returns without Resync, which would throw away the part of the header gathered so
            // far.
            if (sts == MFX_ERR_MORE_DATA) return MFX_ERR_MORE_DATA;
            if (sts >= MFX_ERR_NONE) sts = AllocateAndInit();
            if (sts < MFX_ERR_NONE) {
                Resync();
                return sts;
            }
            m_headerDone = true;
            m_status = MFX_ERR_NONE;
        }

        // A reference to the member: whichever return is taken, the last status is there for the
        // next call. A call that used up its input leaves MFX_ERR_MORE_DATA, so the next one
        // starts by appending.
        mfxStatus& S = m_status;
        for (;;) {
            if (S == MFX_WRN_DEVICE_BUSY) m_sleep(kBusyRetryMs);
            if (S == MFX_ERR_MORE_DATA) {
                // Success here means the input was taken, not that a picture was finished.
                if (m_consumed >= length) return MFX_ERR_NONE;  // the whole input is in the decoder
                if (m_bitstream.full()) {
                    const mfxStatus grown = Grow();
                    if (grown < MFX_ERR_NONE) {
                        S = grown;
                        break;
                    }
                }
                // Takes as much as fits; the rest follows when the decoder asks for data again. If
                // Grow has emptied the buffer, this fills it from its start.
                m_consumed += m_bitstream.Append(data + m_consumed, length - m_consumed);
                S = MFX_ERR_NONE;
            }
            // Other statuses, such as a busy device, retry with the surface already chosen.
            if (S == MFX_ERR_NONE || S == MFX_ERR_MORE_SURFACE) {
                m_work = FindFreeSurface(m_surfaces);
                if (m_work < 0) {
                    CodecTrace("There is no free surface right now.\n");
                    return MFX_ERR_MEMORY_ALLOC;
                }
            }
            if (m_work < 0 || static_cast<size_t>(m_work) >= m_surfaces.size()) {
                S = MFX_ERR_NOT_INITIALIZED;
                break;
            }
            mfxFrameSurface1* out = nullptr;
            mfxSyncPoint syncp = nullptr;
            S = m_session->DecodeFrameAsync(&m_bitstream.bs(), &m_surfaces[static_cast<size_t>(m_work)], &out, &syncp);
            // Both are requests, not failures; the top of the loop answers them with more input or
            // another surface.
            if (S == MFX_ERR_MORE_DATA || S == MFX_ERR_MORE_SURFACE) continue;
            if (!out) {
                // The decoder has read new parameters it can handle without being rebuilt, so
                // decoding goes on with a free surface.
                if (S == MFX_WRN_VIDEO_PARAM_CHANGED)
                    S = MFX_ERR_NONE;
                else
                    CodecTrace("There are no further decoded frames and status code is %d.\n", static_cast<int>(S));
            } else if (S < MFX_ERR_NONE) {
                CodecTrace("Failed to decode frame,error code is %d.\n", static_cast<int>(S));
            } else if (S > MFX_ERR_NONE && S != MFX_WRN_VIDEO_PARAM_CHANGED) {
                CodecTrace("Decoder give some warnings,status code is %d.\n", static_cast<int>(S));
            } else {
                S = MFX_ERR_NONE;
                const mfxStatus sync = m_session->SyncOperation(syncp, kSyncWaitMs);
                if (sync < MFX_ERR_NONE) {
                    CodecTrace("Failed to sync decode operation,error code is %d.\n", static_cast<int>(sync));
                    S = sync;
                } else if (sync == MFX_ERR_NONE) {
                    // The size of a 4:2:0 picture: 1280 x 720 gives 1382400 bytes. The product is
                    // formed in 64 bits before it is narrowed.
                    m_pictureBytes =
                        static_cast<int32_t>(static_cast<int64_t>(out->Info.CropW) * out->Info.CropH * 3 / 2);
                    ++m_pictures;
                    // The result is ignored: a picture that cannot be drawn does not stop
                    // decoding.
                    if (m_renderEnabled && m_window) Render(out);
                }
                // A wait that ran out skips that picture only.
            }
            // Warnings stay in the loop; errors leave it for the rebuild or the Resync below.
            if (S < MFX_ERR_NONE) break;
        }

        if (S == MFX_ERR_INCOMPATIBLE_VIDEO_PARAM && !headerAgain) {
            // New stream parameters: the next header is in the kept bytes.
            headerAgain = true;
            // Releases the same parts as Resync except the buffered bytes, from which ReadHeader
            // then takes the new parameters.
            if (m_decoderReady) m_session->DecodeClose();
            m_decoderReady = false;
            m_surfaces.clear();
            m_allocator.Free();
            m_work = -1;
            m_headerDone = false;
            S = MFX_ERR_NONE;
            continue;
        }
        // Copied because S refers to m_status, which Resync sets back to MFX_ERR_NONE; returning S
        // would report success.
        const mfxStatus failed = S;
        hwcodec::ReportError(failed, kSource, __LINE__);
        Resync();
        return failed;
    }
}

}  // namespace hwcodec
