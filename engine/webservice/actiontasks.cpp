#include "webservice/actiontasks.h"

#include <cstdio>

#include "webservice/signinstore.h"
#include "webservice/webservice.h"

uint32_t CActionTasks::Post(CWebService* webService, CCMDBase& cmd, IWebServiceCallback* callback, int kind) {
    if (webService == nullptr) return 0;
    // Held across the post: the worker may report before AsyncRequest
    // returns, and Take must find the kind by then.
    std::lock_guard<std::mutex> lock(m_mu);
    const uint32_t id = webService->AsyncRequest(&cmd, callback);
    if (id != 0) {
        m_kinds[id] = kind;
        m_pWebService = webService;
    }
    return id;
}

int CActionTasks::Take(uint32_t taskId, int fallback) {
    std::lock_guard<std::mutex> lock(m_mu);
    auto it = m_kinds.find(taskId);
    if (it == m_kinds.end()) return fallback;
    const int kind = it->second;
    m_kinds.erase(it);
    return kind;
}

void CActionTasks::Withdraw(IWebServiceCallback* callback) {
    CWebService* webService = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mu);
        webService = m_pWebService;
    }
    // Not under m_mu: a running callback may be waiting in Take.
    if (webService == nullptr) return;
    webService->WithdrawCallback(callback);
    // Nothing on that worker refers to the callback any more: forget the
    // worker, which may be gone before the action is.
    std::lock_guard<std::mutex> lock(m_mu);
    if (m_pWebService == webService) m_pWebService = nullptr;
}

int ReplyCode(int result, const void* out, const char* code) {
    if (result != 0) return 0;
    int value = 0;
    if (out == nullptr || !ParseServiceCode(code, &value)) return -1;
    return value;
}

std::string JsonEscape(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\b':
                escaped += "\\b";
                break;
            case '\f':
                escaped += "\\f";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof(buffer), "\\u%04x", static_cast<unsigned>(c));
                    escaped += buffer;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}
