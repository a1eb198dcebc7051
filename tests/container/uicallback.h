// An event callback that records each call it receives as one line, and
// whether it came on the UI thread.
#pragma once

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "conference/confeventcallback.h"
#include "support/eventwait.h"

// Turns the events it overrides into short text lines: each override formats its arguments and
// hands them to Note, which appends to calls in order of arrival. Tests poll Has through
// WaitUntil, which keeps the event loop running so that queued events can arrive, and check
// offThread at the end. Lines are never removed, so one recorded earlier satisfies a later wait at
// once; waits in a row need different numbers.
class UiCallback : public IConfEventCallback {
public:
    std::vector<std::string> calls;
    int offThread = 0;

    void Note(const std::string& line) {
        // A call on another thread is counted and still recorded, so the wait succeeds and the
        // thread check fails separately.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offThread;
        calls.push_back(line);
    }
    // Compares whole lines: "Timer 7" does not match a recorded "Timer 77".
    bool Has(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line) return true;
        return false;
    }

    void OnSessionCreated(WORD id) override { Note("Created " + std::to_string(id)); }
    void OnSessionClosed(WORD id) override { Note("Closed " + std::to_string(id)); }
    void OnSessionCreateFailed(WORD id) override { Note("CreateFailed " + std::to_string(id)); }
    void OnAVMPLoginResult(int result) override { Note("AVMPLogin " + std::to_string(result)); }
    void OnTimer(unsigned int id) override { Note("Timer " + std::to_string(id)); }
    void OnUpdateResult(int result) override { Note("Update " + std::to_string(result)); }
    void OnFileServerLoginResult(int result) override { Note("FileLogin " + std::to_string(result)); }
    void OnAllowKnockUserNotify(DWORD userId, int allow) override {
        Note("AllowKnock " + std::to_string(userId) + " " + std::to_string(allow));
    }
    void OnUserLeave(DWORD userId) override { Note("UserLeave " + std::to_string(userId)); }
    void OnAddFile(const WFILELISTITEM*) override { Note("AddFile"); }
    void OnRenameRep(const GUID&, const char16_t*, WORD result) override { Note("Rename " + std::to_string(result)); }
};

// Runs the event loop until pred holds or ms pass; no sleeping.
inline bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) { return testsupport::WaitUntil(pred, ms); }
