// Stand-in streaming component: sends and receives nothing, but records every
// stream it is asked to send (sources) and to receive, and answers the media
// server log-in through its notify record.
#pragma once

#include <set>
#include <utility>

#include "medley/mediainterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CMultiAVMP : public IMultiAVMP, public CMedleyComponent {
public:
    CMultiAVMP(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"MultiAVMP", outer, host) {}
    ~CMultiAVMP() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT Init(IAudioDevice* audio, IVideoRenderManager* remoteRender, ISessionManager2* sessions) override;
    HRESULT SetMediaServer(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                           const GRAIN_NOTIFY* notify) override;
    HRESULT Stop() override;
    HRESULT AddStreamSource(DWORD kind, DWORD index, IUnknown* device) override;
    HRESULT RemoveStreamSource(DWORD kind, DWORD index) override;
    HRESULT Shutdown() override;
    HRESULT SetAutoAdjust(DWORD kind, DWORD index, DWORD value) override;
    HRESULT SetVideoLimits(DWORD index, const DWORD* limits) override;
    HRESULT StartRecv(DWORD userId, DWORD kind, DWORD index, DWORD stream) override;
    HRESULT StopRecv(DWORD userId, DWORD kind, DWORD index) override;
    HRESULT GetUnknownAudioUser(DWORD* record) override;
    HRESULT SetReusePort(DWORD reuse) override;
    HRESULT SetMediaDataSink(DWORD userId, DWORD param, BYTE mediaType, BYTE mediaId, IMediaDataSink* sink) override;

private:
    void DropSources();

    bool m_init = false;
    IUnknown* m_devices[3][256] = {};
};

}  // namespace medley
