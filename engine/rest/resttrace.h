// Trace records of the REST client, written through the core's trace logger.
// Callers never pass a body, password, key code, time key or PrivateAuth value.
#pragma once

#include <functional>
#include <string>

void RestTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests watch the records through this hook; null by default.
void SetRestTraceHook(std::function<void(const std::string&)> hook);
