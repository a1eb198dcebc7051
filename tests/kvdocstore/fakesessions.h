// A session component for the file-list message tests and the fuzz target:
// CreateSession answers a chosen id, SendData keeps each frame (or refuses
// with a chosen code), GetSessionInfo reports a chosen server address or
// fails. No event ever comes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kvlink/isessionmanager.h"

namespace kvdoctest {

// Behaviour is steered through the plain fields below. Much of the wide interface just answers
// E_NOTIMPL, 0 or null, so code that starts to depend on such a call gets a refusal rather than an
// invented success.
class FakeSessions : public ISessionManager2 {
public:
    HRESULT sendResult = S_OK;    // what SendData answers
    bool infoKnown = true;        // GetSessionInfo succeeds
    DWORD remoteIp = 0x01A1A8C0;  // 192.168.161.1 (first octet in the low byte)
    DWORD remotePort = 4001;

    // Stays 0 unless a test sets it; a test that wants a login to proceed gives a non-zero id,
    // such as 9.
    WORD nextSession = 0;  // what CreateSession answers
    // Held only while SendData stores a frame. A reader on another thread than the sender must
    // take it as well.
    std::mutex mu;
    std::vector<std::vector<uint8_t>> frames;  // frames sent, in order

    // An unknown interface sets the output to null before failing. No reference is added, because
    // lifetimes are not counted here.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_ISessionManager2 || iid == IID_IUnknown ? static_cast<ISessionManager2*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Start(DWORD) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    DWORD AddUdpListen(DWORD, WORD, DWORD) override { return 0; }
    HRESULT RemoveUdpListen(DWORD) override { return E_NOTIMPL; }
    DWORD AddTcpListen(DWORD, WORD, DWORD) override { return 0; }
    HRESULT RemoveTcpListen(DWORD) override { return E_NOTIMPL; }
    HRESULT GetListenAddrLink(char*, DWORD*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT RegisterApplication(WORD, const GRAIN_NOTIFY*, BYTE) override { return E_NOTIMPL; }
    HRESULT UnregisterApplication(WORD) override { return E_NOTIMPL; }
    DWORD RegisterRawApplication(const RAW_APPLICATION_INFO*, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT UnregisterRawApplication(DWORD) override { return E_NOTIMPL; }
    GRAIN_MSG* GetRawMessage(DWORD) override { return nullptr; }
    HRESULT ReleaseRawMessage(DWORD, GRAIN_MSG*) override { return E_NOTIMPL; }
    // Repeated calls get the same id, and the notify record is dropped, which is why no session
    // event can follow.
    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY*) override { return nextSession; }
    HRESULT SendData(WORD, const BYTE* data, DWORD length) override {
        // A refused frame is not stored, so a test can tell a frame that was sent later from the
        // first, refused attempt.
        if (FAILED(sendResult)) return sendResult;
        std::lock_guard<std::mutex> lk(mu);
        // The bytes are copied, so the record does not depend on the caller's buffer after the
        // call.
        frames.emplace_back(data, data + length);
        return S_OK;
    }
    HRESULT GetSessionInfo(WORD, SESSION_INFO* info) override {
        if (!info) return E_POINTER;
        // On this path the caller's structure is left untouched; on success it is cleared first,
        // so fields not set below read as zero.
        if (!infoKnown) return E_FAIL;
        *info = SESSION_INFO{};
        info->remoteIp = remoteIp;
        info->remotePort = remotePort;
        return S_OK;
    }
    HRESULT SetSessionNotify(WORD, const GRAIN_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT SetSessionUserData(WORD, DWORD, DWORD) override { return E_NOTIMPL; }
    SESSION_EVENT* GetSessionEvent(WORD) override { return nullptr; }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT*) override { return E_NOTIMPL; }
    HRESULT SetSessionTimeout(WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT SetSessionOption(WORD, DWORD, const void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetSessionOption(WORD, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    // Zero is S_OK: closing succeeds, unlike the neighbouring calls that are not implemented.
    HRESULT CloseSession(WORD) override { return 0; }
    HRESULT SetPreferAddr(DWORD) override { return E_NOTIMPL; }
    WORD CreateSessionOnUdpListen(const char*, DWORD, WORD, const GRAIN_NOTIFY*, DWORD) override { return 0; }
    WORD CreateSessionEx(const char*, DWORD, WORD, const GRAIN_NOTIFY*, DWORD, DWORD) override { return 0; }
    DWORD SelectServers(const char*, DWORD, DWORD, HANDLE, ServerEndpoint**) override { return 0; }
    HRESULT FreeServerList(ServerEndpoint*) override { return E_NOTIMPL; }
};

}  // namespace kvdoctest
