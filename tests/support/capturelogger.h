// A trace logger that keeps each narrow line it is given, for checking what a
// component writes to the shell's logger (and what it must not write).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "nexel32/itracelogger.h"

class CaptureLogger : public ITraceLogger {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void Write(const char* format, ...) override {
        va_list a;
        va_start(a, format);
        WriteV(format, a);
        va_end(a);
    }
    void WriteV(const char* format, va_list args) override {
        char buf[4096];
        std::vsnprintf(buf, sizeof buf, format, args);
        lines.emplace_back(buf);
    }
    void Write(const char16_t*, ...) override {}
    void WriteV(const char16_t*, va_list) override {}
    bool saw(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};
