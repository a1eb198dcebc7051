// IWebServiceCallback: the result of one queued web-service command. Called
// on the web-service worker's thread; implementations pass the result on to
// their own thread.
#pragma once

#include <cstdint>

class CCMDBase;

class IWebServiceCallback {
public:
    // result: 0 on success, -1 without proxy, else the SOAP runtime's code.
    // The command (the worker's clone) and its reply are valid only during
    // the call.
    virtual void OnRequestResult(uint32_t taskId, int result, CCMDBase* cmd) {
        (void)taskId;
        (void)result;
        (void)cmd;
    }

protected:
    IWebServiceCallback() = default;
    IWebServiceCallback(const IWebServiceCallback&) = default;
    IWebServiceCallback& operator=(const IWebServiceCallback&) = default;
    // Never freed through the interface.
    ~IWebServiceCallback() = default;
};
