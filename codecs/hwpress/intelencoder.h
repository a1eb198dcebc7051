// The codec objects of Kvhwpress, one class per codec with the same shape:
// H.264 (index 0) and HEVC (index 1), and their codec tables (slots 0 to 4;
// slots 2 and 3 are shared).
//
// Threads: a handle is driven from one thread at a time.
#pragma once

#include <memory>

#include "codecs/vcodec.h"
#include "encodersettings.h"
#include "pipelineencode.h"

namespace hwcodec {

class CIntelVideoEncode {
public:
    CIntelVideoEncode(int32_t codecId, MfxSessionFactory factory, CEncodingPipeline::Sleeper sleeper);
    virtual ~CIntelVideoEncode();

    // Rebuilds the encoder with new parameters and the format of the open.
    virtual int32_t Reset(const VEncParams& params);
    // 1 when an access unit was written to frame's output.
    virtual int32_t Encode(VCodecFrame* frame);
    virtual void Close();
    // First build; false leaves nothing behind.
    virtual bool Open(const BITMAPINFOHEADER& format, const VEncParams& params);

    bool ready() const { return m_pipeline != nullptr; }
    CEncodingPipeline* pipeline() { return m_pipeline.get(); }

private:
    bool Build(const VEncParams& params);

    int32_t m_codecId;
    MfxSessionFactory m_factory;
    CEncodingPipeline::Sleeper m_sleep;
    std::unique_ptr<CEncodingPipeline> m_pipeline;
    BITMAPINFOHEADER m_format{};
    bool m_opened = false;
};

class CIntelVideoEncodeH264 : public CIntelVideoEncode {
public:
    explicit CIntelVideoEncodeH264(MfxSessionFactory factory = MakeMfxSession, CEncodingPipeline::Sleeper sleeper = {})
        : CIntelVideoEncode(kVCodecIdH264, std::move(factory), std::move(sleeper)) {}
};

class CIntelVideoEncodeH265 : public CIntelVideoEncode {
public:
    explicit CIntelVideoEncodeH265(MfxSessionFactory factory = MakeMfxSession, CEncodingPipeline::Sleeper sleeper = {})
        : CIntelVideoEncode(kVCodecIdHevc, std::move(factory), std::move(sleeper)) {}
};

const VCodecTable& H264EncoderTable();
const VCodecTable& HevcEncoderTable();

}  // namespace hwcodec
