// Common part of the stand-in components: the framework component base and a
// call log that tests read through IMedleyInspect. Each component is used from
// the thread that drives it; the log takes a lock so that a test may read it
// from anywhere.
#pragma once

#include <cstdarg>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "medley/linelimiter.h"
#include "medley/medleycontrol.h"
#include "sdk/frameunknown.h"

namespace medley {

class CMedleyComponent : public IMedleyInspect, public FRAMEWORKSDK::CFrameUnknown {
public:
    CMedleyComponent(const char16_t* name, IUnknown* outer, IUnknown* host) : CFrameUnknown(name, outer, host) {}

    std::vector<std::string> CallLog() override;
    void ClearCallLog() override;

protected:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Logs the call and answers S_OK, for calls the stand-in only records.
    HRESULT LogOk(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Answers IID_IMedleyInspect, then the base.
    HRESULT QueryCommon(REFIID iid, void** out);
    // Also writes the log's lines to the client's log file (the host's trace
    // logger) as source ("folder/name"), each kind of line (its format) at
    // most a few at once: a component that says why a call went bad may say
    // it many times.
    void TraceTo(const char* source) { m_traceSource = source; }

private:
    void LogV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    std::mutex m_logLock;
    std::deque<std::string> m_log;  // the last kCallLogLines
    const char* m_traceSource = nullptr;
    LineLimiter m_limiter;  // under m_logLock
};

// Creation procedure of a class table row.
template <class T>
FRAMEWORKSDK::INonDelegatingUnknown* Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    T* object = new (std::nothrow) T(outer, host);
    if (hr) *hr = object ? S_OK : E_OUTOFMEMORY;
    return object;
}

// Wide text to UTF-8 for log lines and paths.
std::string Narrow(const char16_t* text);
// Copies text into a buffer of AV_DEVICE_NAME_CHARS units.
void CopyName(const std::u16string& text, char16_t* out);

}  // namespace medley

#define MEDLEY_DECLARE_IUNKNOWN                                                                              \
    HRESULT QueryInterface(REFIID iid, void** out) override { return GetOwner()->QueryInterface(iid, out); } \
    ULONG AddRef() override { return GetOwner()->AddRef(); }                                                 \
    ULONG Release() override { return GetOwner()->Release(); }
