#include "kvlink/globalconfig.h"

#include <mutex>

#include "kvlink/securitysettings.h"
#include "kvlink/sessionsecurity.h"
#include "platform/threadmsg.h"

namespace {

// The ciphers are shared by the whole process: they are set up from the
// settings only while no configuration (and so no session) is started.
std::mutex g_startedMu;
int g_started = 0;

}  // namespace

CGlobalConfig::CGlobalConfig() : clock_([] { return platform::GetTickCount(); }) {}

CGlobalConfig::~CGlobalConfig() { Stop(); }

HRESULT CGlobalConfig::Init(IUnknown* host, DWORD notifyFirst) {
    if (!host) return E_POINTER;
    if (!started_) {
        SessionSecuritySettings settings = ReadSessionSecuritySettings();
        minSecurityKind_ = settings.minSecurityKind;
        std::lock_guard<std::mutex> lock(g_startedMu);
        if (g_started == 0) ConfigureSessionSecurity(settings.xorMask, settings.aesKey);
        ++g_started;
        started_ = true;
        settings = SessionSecuritySettings{};
    }
    HRESULT hr = S_OK;
    if (!network_) hr = host->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&network_));
    if (FAILED(hr)) return hr;
    if (!allocator_) hr = host->QueryInterface(IID_IWMsgBufferAllocator, reinterpret_cast<void**>(&allocator_));
    if (FAILED(hr)) return hr;
    if (!timer_) hr = host->QueryInterface(IID_IWTimerService, reinterpret_cast<void**>(&timer_));
    if (FAILED(hr)) return hr;
    writer_.Init(network_, allocator_);
    selector_.Init(network_, &writer_);
    selector_.Start();
    notifyFirst_ = notifyFirst;
    return S_OK;
}

void CGlobalConfig::Stop() {
    if (started_) {
        std::lock_guard<std::mutex> lock(g_startedMu);
        --g_started;
        started_ = false;
    }
    selector_.Stop();
    writer_.Uninit();
    events_.FreeStorage();
    if (timer_) timer_->Release();
    if (allocator_) allocator_->Release();
    if (network_) network_->Release();
    timer_ = nullptr;
    allocator_ = nullptr;
    network_ = nullptr;
}

SESSION_EVENT2* CGlobalConfig::GetEvent() {
    SESSION_EVENT2* e = events_.Get();
    if (e) e->Clear();
    return e;
}

void CGlobalConfig::ReleaseEvent(SESSION_EVENT2* e) {
    if (!e) return;
    if (e->buffer) e->buffer->Release();
    if (e->hostMsg && network_) {
        if (e->tcp)
            network_->ReleaseTcpMessage(e->socket, e->hostMsg);
        else
            network_->ReleaseUdpMessage(e->socket, e->hostMsg);
    }
    e->buffer = nullptr;
    e->hostMsg = nullptr;
    events_.Put(e);
}

void CGlobalConfig::SetClock(Clock clock) {
    if (clock)
        clock_ = std::move(clock);
    else
        clock_ = [] { return platform::GetTickCount(); };
    selector_.SetClock(clock_);
}
