// ICoreServices: the long-lived objects of the core and the application that
// any subsystem looks up (the core's container and event sink, the web
// service, the thread pool, the launch-link handler, the QML engine, the
// collector of finished objects). The top implements it; each lookup asks
// the application object at call time, so the answer is the object it holds
// now. CoreServices:: is how a caller asks: null or false while nothing is
// installed (no application object).
//
// Thread: installed on the UI thread before other threads start; the lookups
// are as thread-safe as the objects they return.
#pragma once

class CConfEventSink;
class CThreadPool;
class CWebService;
class IConfDataContainer;
class QQmlEngine;
class VelmoraGcData;
class WebUrlMeet;

class ICoreServices {
public:
    virtual IConfDataContainer* dataContainer() = 0;
    virtual CConfEventSink* confEventSink() = 0;
    virtual CWebService* webService() = 0;
    virtual CThreadPool* threadPool() = 0;
    virtual WebUrlMeet* webUrlMeet() = 0;
    // The application's QML engine (the one its windows and image providers
    // live in).
    virtual QQmlEngine* qmlEngine() = 0;
    // Hands a finished object to the application's collector, which owns it
    // from then on; false (the caller keeps it) without an application
    // object. Any thread.
    virtual bool addGcData(VelmoraGcData* data) = 0;

protected:
    ~ICoreServices() = default;
};

namespace CoreServices {
// The object must outlive every call (the top's); null takes it out.
void install(ICoreServices* services);

IConfDataContainer* dataContainer();
CConfEventSink* confEventSink();
CWebService* webService();
CThreadPool* threadPool();
WebUrlMeet* webUrlMeet();
QQmlEngine* qmlEngine();
bool addGcData(VelmoraGcData* data);
}  // namespace CoreServices
