// CVirtualVideoDevConfig: one virtual video device per (capture device, input)
// pair of the video device component, in device then input order. Embedded
// in the container, which initialises it after creating the video device
// component and releases it with its components. UI thread.
#pragma once

#include <utility>
#include <vector>

#include "actions/ivirtualvideodevconfig.h"

class IConfDataContainer;
struct IVideoDevice;

class CVirtualVideoDevConfig : public IVirtualVideoDevConfig {
public:
    CVirtualVideoDevConfig() = default;
    virtual ~CVirtualVideoDevConfig();
    CVirtualVideoDevConfig(const CVirtualVideoDevConfig&) = delete;
    CVirtualVideoDevConfig& operator=(const CVirtualVideoDevConfig&) = delete;

    // Probes every capture device for its inputs (at least one each): 0 when
    // either argument is null. Both are borrowed until Release.
    int Init(IConfDataContainer* container, IVideoDevice* device);
    void Release();

    int ParseVirualDevName(const char16_t* name, int& index) override;
    void GetVirtualDevName(char16_t* buffer, UINT size) override;
    int GetCurrentVirtualDev() override;
    int SetCurrentVirtualDev(int index) override;
    int GetVirtualDevCount() override { return static_cast<int>(m_pairs.size()); }

    // (capture device index, input index) of each virtual device.
    const std::vector<std::pair<int, int>>& Pairs() const { return m_pairs; }

private:
    IVideoDevice* m_pDevice = nullptr;
    IConfDataContainer* m_pContainer = nullptr;
    std::vector<std::pair<int, int>> m_pairs;
};
