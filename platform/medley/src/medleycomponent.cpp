#include "medleycomponent.h"

#include <algorithm>
#include <cstdio>

#include "medley/mediainterfaces.h"
#include "platform/utf16.h"

namespace medley {

std::vector<std::string> CMedleyComponent::CallLog() {
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_log;
}

void CMedleyComponent::ClearCallLog() {
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log.clear();
}

void CMedleyComponent::LogV(const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log.emplace_back(line);
}

void CMedleyComponent::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

HRESULT CMedleyComponent::LogOk(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
    return S_OK;
}

HRESULT CMedleyComponent::QueryCommon(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IMedleyInspect) return GetInterface(static_cast<IMedleyInspect*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

std::string Narrow(const char16_t* text) { return text ? platform::Utf16ToUtf8Lossy(text) : std::string(); }

void CopyName(const std::u16string& text, char16_t* out) {
    if (!out) return;
    const size_t n = std::min<size_t>(text.size(), AV_DEVICE_NAME_CHARS - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

}  // namespace medley
