// Trace records of the configuration, written through the core's trace
// logger as "config <level>: <text>"; without a logger nothing is written.
// Callers never pass a password, key or digest.
#pragma once

enum class ConfigTraceLevel { Info = 1, Warning = 2, Error = 3 };

void ConfigTrace(ConfigTraceLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
