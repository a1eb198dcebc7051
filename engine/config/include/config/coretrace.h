// The core's trace logger. The conference container makes it through the
// component factory when it starts; every record of the core (configuration
// and conference) goes to it as a UTF-16 printf-style text, and nothing is
// written while none is kept.
#pragma once

#include "platform/wintypes.h"

constexpr char16_t kCoreTraceModule[] = u"VavirudAvov";
constexpr int kCoreTraceRecordLevel = 3;
constexpr int kCoreTraceModuleLevel = 2;

// Makes the logger through the factory's trace-logger manager unless one is
// kept already (then 0); otherwise the manager's query or creation result.
HRESULT CreateCoreTraceLogger(IUnknown* factory);
// Drops the kept logger. Returns 0.
int ReleaseCoreTraceLogger();
