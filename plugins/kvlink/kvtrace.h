// Trace records of the session plug-in: level-2 printf-style records with the
// source as folder/name (such as "sessionmanager/wsession") and the line.
// Nothing is written while no logger is bound.
#pragma once

#include <functional>
#include <string>

namespace kvlink {

void TraceWrite(int level, const char* source, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

// Test hook: receives every formatted record (also while no logger is bound).
using TraceSink = std::function<void(int level, const char* source, const std::string& text)>;
void SetTraceSink(TraceSink sink);

}  // namespace kvlink

#define KVTRACE(source, ...) ::kvlink::TraceWrite(2, source, __LINE__, __VA_ARGS__)
