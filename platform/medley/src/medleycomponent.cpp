#include "medleycomponent.h"

#include <algorithm>
#include <cstdio>

#include "medley/mediainterfaces.h"

namespace medley {

std::vector<std::string> CMedleyComponent::CallLog() {
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_log;
}

void CMedleyComponent::ClearCallLog() {
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log.clear();
}

void CMedleyComponent::Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log.emplace_back(line);
}

HRESULT CMedleyComponent::QueryCommon(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IMedleyInspect) return GetInterface(static_cast<IMedleyInspect*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

std::string Narrow(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void CopyName(const std::u16string& text, char16_t* out) {
    if (!out) return;
    const size_t n = std::min<size_t>(text.size(), AV_DEVICE_NAME_CHARS - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

}  // namespace medley
