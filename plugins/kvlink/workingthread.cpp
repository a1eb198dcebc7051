/*
 * Runs a thread that sleeps until a message names a socket, then takes records from it and hands
 * them to the callback, or passes on a send batch. Init stores both pointers before it starts the
 * thread, which reads them without a lock. Pause sets a flag and an event that the TCP loop checks
 * between records, and Stop lifts a pause before it ends the thread.
 */
#include "workingthread.h"

CWorkingThread::~CWorkingThread() { Stop(); }

int CWorkingThread::Init(IWNetwork* network, INetworkMsgCallback* callback) {
    if (!network || !callback) return 0;
    m_callback = callback;
    m_network = network;
    m_paused = 0;
    m_pauseEvent.Set();
    if (!StartThread(true, nullptr)) return 0;
    SetPriority(THREAD_PRIORITY_HIGHEST);  // runs at normal priority on this platform
    return 1;
}

void CWorkingThread::Pause(bool on) {
    if (on) {
        m_pauseEvent.Reset();
        m_paused = 1;
    } else {
        m_pauseEvent.Set();
        m_paused = 0;
    }
}

void CWorkingThread::Stop() {
    if (!IsRunning()) return;
    Pause(false);
    PostThreadMsg(WM_QUIT, 0, 0);
    StopThread();
}

unsigned CWorkingThread::ThreadProcEx() {
    MSG msg;
    for (;;) {
        const int r = WaitForStopOrMessage(2000, &msg);
        if (r == kStopped) break;
        if (r != kMessage) continue;
        if (msg.message == WM_QUIT) break;
        HandleMessage(msg);
    }
    return 0;
}

void CWorkingThread::HandleMessage(const MSG& msg) {
    const DWORD socket = static_cast<DWORD>(msg.lParam);
    if (msg.message == KVLINK_MSG_TCP_READY) {
        while (GRAIN_MSG* rec = m_network->GetTcpMessage(socket)) {
            // The callback may clear release to keep the record; handing it back is then no longer
            // done here.
            int release = 1;
            const int mine = m_callback->OnTcpRecvComplete(socket, rec, &release);
            if (release) m_network->ReleaseTcpMessage(socket, rec);
            // The socket now reports to another thread: taking on here could
            // put its records out of order.
            if (mine == 0) return;
            // Paused: the socket's further records stay in the host until resumed.
            while (m_paused.load()) {
                // Stop is polled and the wait below is bounded, so a stop request is noticed even
                // if nobody resumes the thread.
                if (WaitForStop(0) == kStopped) return;
                m_pauseEvent.Wait(100);
            }
        }
    } else if (msg.message == KVLINK_MSG_SEND_BATCH) {
        m_callback->OnSendBatch(msg.wParam);
    } else if (msg.message == KVLINK_MSG_UDP_READY) {
        while (GRAIN_MSG* rec = m_network->GetUdpMessage(socket)) {
            int release = 1;
            m_callback->OnUdpRecvComplete(socket, rec, &release);
            if (release) m_network->ReleaseUdpMessage(socket, rec);
        }
    }
}
