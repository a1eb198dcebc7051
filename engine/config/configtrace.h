// Trace records of the configuration. Until the core's trace logger is bound
// they go to the installed sink, or to standard error. Callers never pass a
// password, key or digest.
#pragma once

#include <functional>
#include <string>

enum class ConfigTraceLevel { Info = 1, Warning = 2, Error = 3 };

using ConfigTraceSink = std::function<void(ConfigTraceLevel level, const std::string& text)>;

// Replaces the sink; an empty one restores the default (standard error).
void SetConfigTraceSink(ConfigTraceSink sink);

void ConfigTrace(ConfigTraceLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
