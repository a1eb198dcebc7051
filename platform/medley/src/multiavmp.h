// Stand-in streaming component: records every stream it is asked to send
// (sources) and to receive, and answers the media server log-in through its
// notify record. When the server address is a stand-in media server's
// ("MEDIA:host:port"), a thread of its own connects to it, sends the test
// pattern of each video source and the receive requests, and hands the
// frames received to the remote render manager's renders.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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
    HRESULT SetRecvParam(DWORD userId, DWORD kind, DWORD index, DWORD value) override;

private:
    void DropSources();
    void HandVideoSource(DWORD index, IUnknown* device, bool on);
    void Send(const std::string& message);
    void StopNetwork();
    void RunNetwork(std::string host, unsigned short port);
    void OnReceived(const std::string& message, DWORD userId, BYTE channel);

    IVideoRenderManager* m_pRemoteRender = nullptr;  // one reference
    DWORD m_userId = 0;
    std::mutex m_netLock;  // what follows
    std::condition_variable m_netWake;
    std::string m_out;
    bool m_netStop = false;
    bool m_netRunning = false;
    int m_wakeFd[2] = {-1, -1};
    std::map<std::pair<DWORD, BYTE>, int> m_recv;  // (user, channel) -> render
    std::thread m_net;

    bool m_init = false;
    IUnknown* m_devices[3][256] = {};
};

}  // namespace medley
