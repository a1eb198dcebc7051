// What the mail, invitation, template and version actions share: posting a
// command while remembering what was asked (so that a failure is reported
// with the kind the caller requested), withdrawing the action's callback from
// the worker, the result word of a reply and JSON text for request values.
// Post runs on the caller's thread, Take on the worker thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class CCMDBase;
class CWebService;
class IWebServiceCallback;

class CActionTasks {
public:
    // Posts `cmd` with `callback`; the task id (0 when nothing was queued).
    // `kind` is handed back by Take for that task.
    uint32_t Post(CWebService* webService, CCMDBase& cmd, IWebServiceCallback* callback, int kind = 0);
    // The kind posted with a task, forgotten afterwards; `fallback` when
    // the task is unknown.
    int Take(uint32_t taskId, int fallback);
    // Withdraws `callback` from the worker it posted on, waiting for a
    // running callback (not from the worker thread itself), and forgets that
    // worker until the next post.
    void Withdraw(IWebServiceCallback* callback);

private:
    std::mutex m_mu;
    std::map<uint32_t, int> m_kinds;
    CWebService* m_pWebService = nullptr;
};

// The service's code of a reply. A failed call gives 0; a successful call
// without content or without a whole decimal code gives -1, which is no
// success (the word's low half is then 0xFFFF).
int ReplyCode(int result, const void* out, const char* code);

// `value` as the inside of a JSON string: quote, backslash and control
// characters escaped, everything else (UTF-8 included) as it is.
std::string JsonEscape(const std::string& value);
