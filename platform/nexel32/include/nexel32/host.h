// In-process use of the host: a component factory made directly, without
// loading the host module (tests, tools), and the entry that the host module
// exports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nexel32/icomponentfactory.h"
#include "nexel32/ilogservice.h"
#include "nexel32/kvdllrecord.h"

namespace nexel32 {

// One written log record.
struct LogLine {
    std::string module;
    int level = 0;
    std::string source;
    int line = 0;
    std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

struct HostOptions {
    // Folders searched for plug-ins (files "*.so" without a "lib" prefix that
    // export "KvDll"), in order.
    std::vector<std::string> pluginFolders;
    // Log file, appended to; empty for none.
    std::string logFile;
    // Receives every written record as well; may be empty.
    LogSink logSink;
    // Level of modules for which none was set.
    int defaultLevel = LOG_LEVEL_INFO;
};

// A new host object with one reference.
HRESULT CreateComponentFactory(const HostOptions& options, IComponentFactory** out);

// What the host module's "KvDll" does.
HRESULT HostEntry(KvDllRecord* record);

}  // namespace nexel32
