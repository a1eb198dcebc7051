#include "kvlink/workingthread.h"

CWorkingThread::~CWorkingThread() { Stop(); }

int CWorkingThread::Init(IWNetwork* network, INetworkMsgCallback* callback) {
    if (!network || !callback) return 0;
    callback_ = callback;
    network_ = network;
    paused_ = 0;
    pauseEvent_.Set();
    if (!StartThread(true, nullptr)) return 0;
    SetPriority(THREAD_PRIORITY_HIGHEST);  // may be refused without privileges; harmless
    return 1;
}

void CWorkingThread::Pause(bool on) {
    if (on) {
        pauseEvent_.Reset();
        paused_ = 1;
    } else {
        pauseEvent_.Set();
        paused_ = 0;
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
        while (GRAIN_MSG* rec = network_->GetTcpMessage(socket)) {
            int release = 1;
            const int mine = callback_->OnTcpRecvComplete(socket, rec, &release);
            if (release) network_->ReleaseTcpMessage(socket, rec);
            // The socket now reports to another thread: taking on here could
            // put its records out of order.
            if (mine == 0) return;
            // Paused: the socket's further records stay in the host until resumed.
            while (paused_.load()) {
                if (WaitForStop(0) == kStopped) return;
                pauseEvent_.Wait(100);
            }
        }
    } else if (msg.message == KVLINK_MSG_UDP_READY) {
        while (GRAIN_MSG* rec = network_->GetUdpMessage(socket)) {
            int release = 1;
            callback_->OnUdpRecvComplete(socket, rec, &release);
            if (release) network_->ReleaseUdpMessage(socket, rec);
        }
    }
}
