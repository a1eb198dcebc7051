// CWebService: the client of the account web service, as much as the core's
// actions use of it: a command is queued and its result comes back later
// through IWebServiceCallback. Until the service's transport is part of this
// build nothing can be queued, and AsyncRequest says so with 0.
//
// Thread: created and called on the UI thread; results on the UI thread.
#pragma once

#include <memory>
#include <string>

#include "webservice/cmdbase.h"
#include "webservice/iwebservicecallback.h"

class CWebService {
public:
    CWebService() = default;
    CWebService(const CWebService&) = delete;
    CWebService& operator=(const CWebService&) = delete;
    virtual ~CWebService() = default;

    int requestMode = 2;
    void SetRequestMode(int mode) { requestMode = mode; }
    int GetRequestMode() const { return requestMode; }

    // Non-zero when the address is an http or https address with a host.
    virtual int Init(const std::string& address);
    // Queues the command; a non-zero request id, or 0 when it was not queued.
    virtual int AsyncRequest(std::shared_ptr<CCMDBase> command, IWebServiceCallback* callback);
    virtual void StopAsyncThread() { m_stopped = true; }
    bool IsStopped() const { return m_stopped; }
    const std::string& Address() const { return m_address; }

protected:
    std::string m_address;
    bool m_stopped = false;
};
