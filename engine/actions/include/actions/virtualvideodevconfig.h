// CVirtualVideoDevConfig: one (capture device, sub-device) pair per sub-device
// of every capture device of the video device, each with the default capture
// parameter (640 x 480, 15 fps, 256000 bit/s). UI thread.
#pragma once

#include <vector>

#include "actions/ivirtualvideodevconfig.h"
#include "medley/videocapencparam.h"

class IConfDataContainer;
struct IVideoDevice;

class CVirtualVideoDevConfig : public IVirtualVideoDevConfig {
public:
    struct Pair {
        int captureIndex = 0;
        int subDevice = 0;
        Video_CapEnc_Param param = Video_CapEnc_Param();
    };

    CVirtualVideoDevConfig() = default;
    virtual ~CVirtualVideoDevConfig();

    // 0 when either is null.
    int Init(IConfDataContainer* container, IVideoDevice* device);
    void Release();

    int GetPairCount() const override { return static_cast<int>(m_pairs.size()); }
    const std::vector<Pair>& Pairs() const { return m_pairs; }

private:
    IConfDataContainer* m_pContainer = nullptr;
    IVideoDevice* m_pDevice = nullptr;  // borrowed
    std::vector<Pair> m_pairs;
};
