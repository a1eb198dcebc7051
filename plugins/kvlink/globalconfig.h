// The host services every part of the plug-in shares, the packet writer, the
// event pool, the notify-first flag and the clock sessions keep time by.
#pragma once

#include <atomic>

#include "base/welementallocator.h"
#include "base/wlock.h"
#include "kvlink/sessionevent.h"
#include "msgwriter.h"
#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"
#include "nexel32/iwtimer.h"
#include "serverselector.h"
#include "tickclock.h"

class CGlobalConfig {
public:
    using Clock = TickClock;

    CGlobalConfig();
    ~CGlobalConfig();
    CGlobalConfig(const CGlobalConfig&) = delete;
    CGlobalConfig& operator=(const CGlobalConfig&) = delete;

    // Reads the session cipher settings, then queries IWNetwork, the buffer
    // allocator and the timer service from the host; the first failure is
    // returned (what was obtained is kept until Stop). The mask and key go to
    // the shared ciphers only when no other configuration of the process is
    // started, so that no session can be using them; the minimum cipher is
    // this configuration's own.
    HRESULT Init(IUnknown* host, DWORD notifyFirst);
    void Stop();

    IWNetwork* Network() const { return m_network; }
    IWMsgBufferAllocator* Allocator() const { return m_allocator; }
    CMsgWriter& Writer() { return m_writer; }
    CServerSelector& Selector() { return m_selector; }
    DWORD NotifyFirst() const { return m_notifyFirst; }

    // A cleared event, or null when the pool cannot grow.
    SESSION_EVENT2* GetEvent();
    // Releases the event's buffer, hands its host record back and pools it.
    void ReleaseEvent(SESSION_EVENT2* e);
    // Pools an event that holds nothing.
    void PutEvent(SESSION_EVENT2* e) { m_events.Free(e); }

    // Milliseconds, wrapping at 2^32 (GetTickCount unless replaced).
    DWORD Now() const { return m_clock(); }
    void SetClock(Clock clock);

    // The weakest session cipher this client takes from a server (0 none,
    // 1 XOR, 2 AES): the setting read by Init (0 unless configured), or what
    // was set after it.
    void SetMinSecurityKind(BYTE kind) { m_minSecurityKind = kind; }
    BYTE MinSecurityKind() const { return m_minSecurityKind.load(); }

    // The owner's session-table lock: threads that call into a session on
    // their own (connector, reconnector) take it first.
    void SetSessionLock(GRAINLIB::WLock* lock) { m_sessionLock = lock; }
    GRAINLIB::WLock* SessionLock() const { return m_sessionLock; }

private:
    IWNetwork* m_network = nullptr;
    IWMsgBufferAllocator* m_allocator = nullptr;
    IWTimerService* m_timer = nullptr;
    CMsgWriter m_writer;
    CServerSelector m_selector;
    GRAINLIB::WElementAllocator<SESSION_EVENT2> m_events{10};
    DWORD m_notifyFirst = 0;
    Clock m_clock;
    GRAINLIB::WLock* m_sessionLock = nullptr;
    std::atomic<BYTE> m_minSecurityKind{0};
    // Counted among the started configurations of the process.
    bool m_started = false;
};
