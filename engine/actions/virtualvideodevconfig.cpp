#include "actions/virtualvideodevconfig.h"

#include <algorithm>
#include <cstring>

#include "medley/mediainterfaces.h"

CVirtualVideoDevConfig::~CVirtualVideoDevConfig() = default;

int CVirtualVideoDevConfig::Init(IConfDataContainer* container, IVideoDevice* device) {
    if (!container || !device) return 0;
    m_pairs.clear();
    const int count = device->GetCaptureDevCount();
    for (int i = 0; i < count; ++i) {
        const int subs = std::max(1, device->GetSubDevCount(i));
        for (int s = 0; s < subs; ++s) {
            Pair pair;
            pair.param = Video_CapEnc_Param();
            pair.captureIndex = i;
            pair.subDevice = s;
            pair.param.CaptureIndex = static_cast<DWORD>(i);
            pair.param.Width = 640;
            pair.param.Height = 480;
            pair.param.CaptureFrameRate = 15;
            pair.param.EncodeFrameRate = 15;
            pair.param.Bitrate = 256000;
            m_pairs.push_back(pair);
        }
    }
    m_pDevice = device;
    m_pContainer = container;
    return 1;
}

void CVirtualVideoDevConfig::Release() {
    m_pairs.clear();
    m_pDevice = nullptr;
    m_pContainer = nullptr;
}
