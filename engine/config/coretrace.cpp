/*
 * Forwards the core trace logger's creation and release, supplying the fixed module and levels.
 */
#include "config/coretrace.h"

#include "sdk/tracelog.h"

HRESULT CreateCoreTraceLogger(IUnknown* factory) {
    return FRAMEWORKSDK::CreateTraceLogger(factory, kCoreTraceModule, kCoreTraceRecordLevel, kCoreTraceModuleLevel);
}

int ReleaseCoreTraceLogger() { return FRAMEWORKSDK::ReleaseTraceLogger(); }
