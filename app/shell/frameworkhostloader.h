// Loading the framework host (Nexel32) from the program's own folder: its
// entry fills a KvDllRecord, init gets the search path and the data folder,
// start hands out the component factory. One host per process; the loader's
// state is process-wide. Also the main program's trace logger, bound through
// that factory.
//
// Thread: load, start, unload and bind on the UI thread; traceLog from any.
#pragma once

#include "nexel32/icomponentfactory.h"
#include "nexel32/itracelogger.h"

// Folder of the running program with a trailing '/', then ";" and extraPath
// when given; a data folder that does not exist is passed on as "".
HRESULT initFrameworkHost(int flags, const char16_t* extraPath, const char16_t* dataFolder,
                          IComponentFactory** factory);
// Tries each ';'-separated folder of searchPath in order; the first that
// yields a started host wins. With a host running already: S_OK, and the
// running factory (with a reference for the caller) when factory is given.
HRESULT loadFrameworkHostFromPath(int flags, const char16_t* searchPath, const char16_t* dataFolder,
                                  IComponentFactory** factory);
// One folder (absolute; empty or relative gives E_INVALIDARG). A host whose
// entry leaves init or start empty, or whose start gives no factory, fails
// and is unloaded again.
HRESULT loadFrameworkHostFromDir(int flags, const char16_t* searchPath, const char16_t* folder,
                                 const char16_t* dataFolder, IComponentFactory** factory);
// Calls the host's uninit and unloads it; nothing without a host. Returns 0.
int uninitFrameworkHost();
bool isFrameworkHostStarted();

HRESULT bindTraceLogger(IComponentFactory* factory, const char16_t* name, int a, int b);
HRESULT bindTraceLoggerEx(IComponentFactory* factory, const char16_t* name, int a, int b, int c);
int releaseTraceLogger();
// The bound logger or null.
ITraceLogger* traceLogger();
// Writes to the bound logger; nothing while none is bound.
void traceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
