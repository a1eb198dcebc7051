// IWNetwork that records what is sent and answers with a chosen send code.
#pragma once

#include <vector>

#include "nexel32/iwnetwork.h"

// Stands in for the network in tests. TcpSend and UdpSend both go through Record, which appends a
// SentPacket to the public list in call order, and then return whatever sendResult holds, so a
// test can make a send report failure and still inspect its bytes. ReleaseTcpMessage only notes
// the record it is given; the other socket calls do no work and return 0, a null pointer or
// E_NOTIMPL.
struct SentPacket {
    bool tcp;
    DWORD socket;
    std::vector<BYTE> bytes;
    DWORD ip;
    WORD port;
};

class FakeNetwork final : public IWNetwork {
public:
    std::vector<SentPacket> sent;
    DWORD sendResult = WNET_SEND_OK;
    // Pointers are stored in call order and never followed or freed here; a record handed back
    // twice appears twice.
    std::vector<GRAIN_MSG*> releasedRecords;  // handed back by ReleaseTcpMessage

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is fixed at 1 and Release deletes nothing, so the lifetime belongs to whoever
    // created the object, which may therefore be a local variable or a member.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    DWORD TcpSend(DWORD socket, const void* data, DWORD length) override {
        // A TCP send names no destination, so ip and port are stored as 0.
        Record(true, socket, data, length, 0, 0);
        return sendResult;
    }
    DWORD UdpSend(DWORD socket, const void* data, DWORD length, DWORD ip, WORD port) override {
        Record(false, socket, data, length, ip, port);
        return sendResult;
    }

    HRESULT SetProxy(const WNET_PROXY_PARAM*) override { return E_NOTIMPL; }
    DWORD TcpListen(DWORD, WORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT CloseTcpListen(DWORD) override { return E_NOTIMPL; }
    DWORD TcpConnect(DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    HRESULT SetSockNotify(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT PauseRead(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetSockUserData(DWORD, DWORD) override { return E_NOTIMPL; }
    GRAIN_MSG* GetTcpMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseTcpMessage(DWORD, GRAIN_MSG* record) override {
        releasedRecords.push_back(record);
        return S_OK;
    }
    HRESULT SetTcpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetTcpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseTcp(DWORD) override { return E_NOTIMPL; }
    DWORD CreateUdp(DWORD, WORD, DWORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT SetUdpNotify(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    GRAIN_MSG* GetUdpMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseUdpMessage(DWORD, GRAIN_MSG*) override { return E_NOTIMPL; }
    HRESULT SetUdpOption(DWORD, DWORD, const void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetUdpOption(DWORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT CloseUdp(DWORD) override { return E_NOTIMPL; }
    HRESULT StartPing(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT GetPingResult(DWORD, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT StopPing(DWORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT GetMode(DWORD*) override { return E_NOTIMPL; }

private:
    void Record(bool tcp, DWORD socket, const void* data, DWORD length, DWORD ip, WORD port) {
        const BYTE* p = static_cast<const BYTE*>(data);
        // The bytes are copied, so the record stays valid when the caller reuses its buffer after
        // the send. A length of 0 stores an empty vector.
        sent.push_back({tcp, socket, std::vector<BYTE>(p, p + length), ip, port});
    }
};
