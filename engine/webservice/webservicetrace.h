// Trace records of the web-service client, written through the core's trace
// logger; without a logger nothing is written. Callers never pass a
// password, key code, digest or vendor constant.
#pragma once

void WebServiceTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
