// A thread that the host wakes with a thread message when a socket has
// records; it takes them all and hands each to its callback.
#pragma once

#include <atomic>

#include "base/wthread.h"
#include "networkmsgcallback.h"
#include "platform/threadmsg.h"

class CWorkingThread : public GRAINLIB::WThread {
public:
    CWorkingThread() = default;
    ~CWorkingThread() override;

    // 0 when either is null; otherwise starts the thread and returns 1.
    int Init(IWNetwork* network, INetworkMsgCallback* callback);
    // The notify record that makes the host report a socket to this thread.
    GRAIN_NOTIFY GetTcpNotify() const { return MakeThreadNotify(GetThreadID(), KVLINK_MSG_TCP_READY); }
    GRAIN_NOTIFY GetUdpNotify() const { return MakeThreadNotify(GetThreadID(), KVLINK_MSG_UDP_READY); }
    // Between two thread messages the thread waits while paused.
    void Pause(bool on);
    bool IsPaused() const { return m_paused.load(); }
    void Stop();

protected:
    unsigned ThreadProcEx() override;

private:
    void HandleMessage(const MSG& msg);

    std::atomic<DWORD> m_paused{0};
    platform::Event m_pauseEvent{true, true};
    INetworkMsgCallback* m_callback = nullptr;
    IWNetwork* m_network = nullptr;
};
