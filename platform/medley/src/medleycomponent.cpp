/*
 * Keeps a bounded call log in memory and repeats its lines in the trace log when a trace source is
 * set. Log and LogOk both go through LogV, which formats first and then holds m_logLock for the
 * log, the limiter and the trace writes. CallLog copies under the same lock, so its caller never
 * touches the live deque. QueryCommon ends the components' interface queries, while Narrow and
 * CopyName convert text.
 */
#include "medleycomponent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "medley/mediainterfaces.h"
#include "platform/utf16.h"
#include "sdk/tracelog.h"

namespace medley {

namespace {
// What the media layer decides is worth a line at the usual level.
constexpr int kTraceLevel = 2;
}  // namespace

std::vector<std::string> CMedleyComponent::CallLog() {
    std::lock_guard<std::mutex> lock(m_logLock);
    return std::vector<std::string>(m_log.begin(), m_log.end());
}

void CMedleyComponent::ClearCallLog() {
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log.clear();
}

void CMedleyComponent::LogV(const char* format, va_list args) {
    char line[512];
    // Longer text is cut to 511 bytes and a terminator, for both logs.
    std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(m_logLock);
    if (m_log.size() == kCallLogLines) m_log.pop_front();
    m_log.emplace_back(line);
    if (!m_traceSource || !FRAMEWORKSDK::TraceEnabled(kTraceLevel)) return;
    const auto now = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    uint64_t suppressed = 0;
    // Limited by format, not finished text, so lines that differ only in their numbers count
    // together.
    if (!m_limiter.Admit(format, now, &suppressed)) return;
    if (suppressed)
        FRAMEWORKSDK::TraceWrite(kTraceLevel, m_traceSource, 0, "%llu lines like the next suppressed\n",
                                 static_cast<unsigned long long>(suppressed));
    FRAMEWORKSDK::TraceWrite(kTraceLevel, m_traceSource, 0, "%s\n", line);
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
    // Leaves room for the terminator: a name of exactly AV_DEVICE_NAME_CHARS units loses its last
    // one.
    const size_t n = std::min<size_t>(text.size(), AV_DEVICE_NAME_CHARS - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

}  // namespace medley
