// A session manager that keeps every message handed to SendData and answers
// with scripted results (S_OK unless told otherwise). Nothing else works.
#pragma once

#include <deque>
#include <vector>

#include "kvlink/isessionmanager.h"

class RecordingSessions : public ISessionManager {
public:
    struct Sent {
        WORD session;
        std::vector<BYTE> bytes;
    };
    std::vector<Sent> sent;
    std::deque<HRESULT> results;
    std::vector<WORD> closed;

    HRESULT SendData(WORD sessionId, const BYTE* data, DWORD length) override {
        HRESULT hr = S_OK;
        if (!results.empty()) {
            hr = results.front();
            results.pop_front();
        }
        if (hr == S_OK) sent.push_back({sessionId, std::vector<BYTE>(data, data + length)});
        return hr;
    }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Start(DWORD) override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    DWORD AddUdpListen(DWORD, WORD) override { return 0; }
    HRESULT RemoveUdpListen(DWORD) override { return S_OK; }
    DWORD AddTcpListen(DWORD, WORD) override { return 0; }
    HRESULT RemoveTcpListen(DWORD) override { return S_OK; }
    HRESULT GetListenAddrLink(char*, DWORD*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT RegisterApplication(WORD, const GRAIN_NOTIFY*, BYTE) override { return S_OK; }
    HRESULT UnregisterApplication(WORD) override { return S_OK; }
    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY*) override { return 0; }
    HRESULT GetSessionInfo(WORD, SESSION_INFO*) override { return E_NOTIMPL; }
    HRESULT SetSessionNotify(WORD, const GRAIN_NOTIFY*) override { return S_OK; }
    HRESULT SetSessionUserData(WORD, DWORD, DWORD) override { return S_OK; }
    SESSION_EVENT* GetSessionEvent(WORD) override { return nullptr; }
    HRESULT ReleaseSessionEvent(WORD, SESSION_EVENT*) override { return S_OK; }
    HRESULT SetSessionTimeout(WORD, DWORD) override { return S_OK; }
    HRESULT CloseSession(WORD sessionId) override {
        closed.push_back(sessionId);
        return S_OK;
    }
};
