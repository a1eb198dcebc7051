/*
 * Collects the services the sessions share: it obtains the network, buffer allocator and timer
 * interfaces from the host, hands them to the writer and selector, and runs a pool of session
 * events. Init must succeed before these are used, and Stop undoes it. A process-wide count of
 * started configurations decides when the shared ciphers may be set up.
 */
#include "globalconfig.h"

#include <mutex>

#include "platform/threadmsg.h"
#include "securitysettings.h"
#include "sessionsecurity.h"

namespace {

// The ciphers are shared by the whole process: they are set up from the
// settings only while no configuration (and so no session) is started.
std::mutex g_startedMu;
int g_started = 0;

}  // namespace

CGlobalConfig::CGlobalConfig() : m_clock([] { return platform::GetTickCount(); }) {}

CGlobalConfig::~CGlobalConfig() { Stop(); }

HRESULT CGlobalConfig::Init(IUnknown* host, DWORD notifyFirst) {
    if (!host) return E_POINTER;
    // m_started lets each object count once, however often Init is called.
    if (!m_started) {
        SessionSecuritySettings settings = ReadSessionSecuritySettings();
        m_minSecurityKind = settings.minSecurityKind;
        std::lock_guard<std::mutex> lock(g_startedMu);
        if (g_started == 0) ConfigureSessionSecurity(settings.xorMask, settings.aesKey);
        ++g_started;
        m_started = true;
        settings = SessionSecuritySettings{};
    }
    HRESULT hr = S_OK;
    // Interfaces already held are not queried again, so Init can be repeated after a partial
    // failure without losing a reference; Stop releases whatever was obtained.
    if (!m_network) hr = host->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&m_network));
    if (FAILED(hr)) return hr;
    if (!m_allocator) hr = host->QueryInterface(IID_IWMsgBufferAllocator, reinterpret_cast<void**>(&m_allocator));
    if (FAILED(hr)) return hr;
    if (!m_timer) hr = host->QueryInterface(IID_IWTimerService, reinterpret_cast<void**>(&m_timer));
    if (FAILED(hr)) return hr;
    m_writer.Init(m_network, m_allocator);
    m_selector.Init(m_network, &m_writer);
    m_selector.Start();
    m_notifyFirst = notifyFirst;
    return S_OK;
}

void CGlobalConfig::Stop() {
    if (m_started) {
        std::lock_guard<std::mutex> lock(g_startedMu);
        --g_started;
        m_started = false;
    }
    // The selector and writer were given these interfaces, so they are shut down before the
    // references are released.
    m_selector.Stop();
    m_writer.Uninit();
    m_events.FreeAll();
    if (m_timer) m_timer->Release();
    if (m_allocator) m_allocator->Release();
    if (m_network) m_network->Release();
    m_timer = nullptr;
    m_allocator = nullptr;
    m_network = nullptr;
}

SESSION_EVENT2* CGlobalConfig::GetEvent() {
    SESSION_EVENT2* e = m_events.Alloc();
    if (e) e->Clear();
    return e;
}

void CGlobalConfig::ReleaseEvent(SESSION_EVENT2* e) {
    if (!e) return;
    if (e->buffer) e->buffer->Release();
    // A host message goes back through the network interface by the call matching its transport.
    // After Stop that pointer is null and the step is skipped.
    if (e->hostMsg && m_network) {
        if (e->tcp)
            m_network->ReleaseTcpMessage(e->socket, e->hostMsg);
        else
            m_network->ReleaseUdpMessage(e->socket, e->hostMsg);
    }
    // The event returns to the pool, so its pointers are cleared to keep them from being released
    // twice.
    e->buffer = nullptr;
    e->hostMsg = nullptr;
    m_events.Free(e);
}

void CGlobalConfig::SetClock(Clock clock) {
    if (clock)
        m_clock = std::move(clock);
    else
        m_clock = [] { return platform::GetTickCount(); };
    // The selector holds its own clock setting, so it is told of the change as well.
    m_selector.SetClock(m_clock);
}
