// IWebServiceCallback: the asynchronous result of a web-service request.
// Called on the UI thread.
#pragma once

class CCMDBase;

class IWebServiceCallback {
public:
    // `command` carries the reply; valid only during the call.
    virtual void OnRequestResult(int requestId, int result, CCMDBase* command) = 0;

protected:
    IWebServiceCallback() = default;
    ~IWebServiceCallback() = default;
};
