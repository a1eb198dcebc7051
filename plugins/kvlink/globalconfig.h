// The host services every part of the plug-in shares, the packet writer, the
// event pool, the notify-first flag and the clock sessions keep time by.
#pragma once

#include <atomic>

#include "base/wlock.h"
#include "kvlink/elementallocator.h"
#include "kvlink/msgwriter.h"
#include "kvlink/serverselector.h"
#include "kvlink/sessionevent.h"
#include "kvlink/tickclock.h"
#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"
#include "nexel32/iwtimer.h"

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

    IWNetwork* Network() const { return network_; }
    IWMsgBufferAllocator* Allocator() const { return allocator_; }
    CMsgWriter& Writer() { return writer_; }
    CServerSelector& Selector() { return selector_; }
    DWORD NotifyFirst() const { return notifyFirst_; }

    // A cleared event, or null when the pool cannot grow.
    SESSION_EVENT2* GetEvent();
    // Releases the event's buffer, hands its host record back and pools it.
    void ReleaseEvent(SESSION_EVENT2* e);
    // Pools an event that holds nothing.
    void PutEvent(SESSION_EVENT2* e) { events_.Put(e); }

    // Milliseconds, wrapping at 2^32 (GetTickCount unless replaced).
    DWORD Now() const { return clock_(); }
    void SetClock(Clock clock);

    // The weakest session cipher this client takes from a server (0 none,
    // 1 XOR, 2 AES): the setting read by Init (0 unless configured), or what
    // was set after it.
    void SetMinSecurityKind(BYTE kind) { minSecurityKind_ = kind; }
    BYTE MinSecurityKind() const { return minSecurityKind_.load(); }

    // The owner's session-table lock: threads that call into a session on
    // their own (connector, reconnector) take it first.
    void SetSessionLock(GRAINLIB::WLock* lock) { sessionLock_ = lock; }
    GRAINLIB::WLock* SessionLock() const { return sessionLock_; }

private:
    IWNetwork* network_ = nullptr;
    IWMsgBufferAllocator* allocator_ = nullptr;
    IWTimerService* timer_ = nullptr;
    CMsgWriter writer_;
    CServerSelector selector_;
    GRAINLIB::WElementAllocator<SESSION_EVENT2> events_{10};
    DWORD notifyFirst_ = 0;
    Clock clock_;
    GRAINLIB::WLock* sessionLock_ = nullptr;
    std::atomic<BYTE> minSecurityKind_{0};
    // Counted among the started configurations of the process.
    bool started_ = false;
};
