// CWebService: the client of the account and room web service. Until the
// SOAP client lands it keeps its address and queues nothing.
//
// Thread: the UI thread.
#pragma once

#include <string>

class CCMDBase;
class IWebServiceCallback;

class CWebService {
public:
    CWebService() = default;
    CWebService(const CWebService&) = delete;
    CWebService& operator=(const CWebService&) = delete;

    void SetRequestMode(int mode) { m_requestMode = mode; }
    int GetRequestMode() const { return m_requestMode; }
    // Non-zero when the address is an http or https address with a host.
    int Init(const std::string& address);
    const std::string& Address() const { return m_address; }
    // The request id, 0 when not queued (always, until the SOAP worker exists).
    unsigned int AsyncRequest(CCMDBase* command, IWebServiceCallback* callback);
    void StopAsyncThread() { m_stopped = true; }
    bool IsStopped() const { return m_stopped; }

private:
    int m_requestMode = 0;
    std::string m_address;
    bool m_stopped = false;
};
